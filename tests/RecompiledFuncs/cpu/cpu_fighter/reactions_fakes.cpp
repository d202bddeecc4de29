// The callees of the reaction routines that live elsewhere, as their own
// texts give them: hand-overs, endings and moves never return; waits,
// walks, tests and poses return a scripted v0.
#include "fakes.h"
#include "recompiled/funcs.h"

// Stands in for the routines that reaction code calls, so a test can run one reaction through its
// real body and stop where it hands over. The macros serve callees whose result can be scripted or
// whose call ends the run. The function at the end is written out because its answer comes from
// game memory.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_80068628)
ZRV_FAKE_NORETURN(func_80045050)
ZRV_FAKE_NORETURN(func_80076F70)
ZRV_FAKE_NORETURN(func_80072020)
ZRV_FAKE_NORETURN(func_80076DA0)
ZRV_FAKE_NORETURN(func_8004EE20)
ZRV_FAKE_NORETURN(func_8004EEC0)
ZRV_FAKE_NORETURN(func_8004EEE0)
ZRV_FAKE_NORETURN(func_8004FFF8)
ZRV_FAKE_NORETURN(func_80050038)
ZRV_FAKE_NORETURN(func_80050098)
ZRV_FAKE_NORETURN(func_80050118)
ZRV_FAKE_NORETURN(func_800502D8)
ZRV_FAKE_NORETURN(func_8005F0DC)
ZRV_FAKE_NORETURN(func_8005F11C)
ZRV_FAKE_NORETURN(func_8005F31C)
ZRV_FAKE_NORETURN(func_8005F478)
ZRV_FAKE_NORETURN(func_8005F4C8)
ZRV_FAKE_NORETURN(func_800600FC)
ZRV_FAKE_NORETURN(func_800601F4)
ZRV_FAKE_NORETURN(func_800603B4)
ZRV_FAKE_NORETURN(func_80060424)
ZRV_FAKE_NORETURN(func_80060520)
ZRV_FAKE_NORETURN(func_80060608)
ZRV_FAKE_NORETURN(func_8006069C)
ZRV_FAKE_NORETURN(func_80061038)
ZRV_FAKE_NORETURN(func_80061204)
ZRV_FAKE_NORETURN(func_800612B0)
ZRV_FAKE_NORETURN(func_80063BE0)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8003DCC4)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_80050834)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8005EB2C)
ZRV_FAKE(func_8005EC4C)
ZRV_FAKE(func_8005ED68)
ZRV_FAKE(func_8005FBA8)
ZRV_FAKE(func_8005FC5C)
ZRV_FAKE(func_8005FE30)
ZRV_FAKE(func_8005FEB4)
ZRV_FAKE(func_8005FF38)
ZRV_FAKE(func_8005FF88)
ZRV_FAKE(func_80061808)
ZRV_FAKE(func_80061878)
ZRV_FAKE(func_80061B2C)
ZRV_FAKE(func_80068428)
ZRV_FAKE(func_8006844C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_800763C0)
ZRV_FAKE(func_8007F628)

// v0 = the opponent's vertical speed, also kept in scratch_value.
extern "C" void func_800615E8(uint8_t* rdram, zrv_context* ctx) {
    kit::fakes().enter("func_800615E8", rdram, ctx);
    // Two pointers must be set before this runs: the process at 0x8014C31C, and the record at its
    // +0x3BC, whose +0x10 holds the speed.
    const uint32_t p = zrv::mem_wu(rdram, 0x8014C31C);
    const uint32_t v = zrv::mem_wu(rdram, zrv::mem_wu(rdram, p + 0x3BC) + 0x10);
    zrv::mem_wu(rdram, p + 0x420) = v;
    kit::Fakes::scramble(ctx);
    // Set after the scramble so that the answer stands. The word is sign-extended to the
    // register's 64 bits: 0xFFFF0000 becomes 0xFFFFFFFFFFFF0000.
    ctx->r2 = gpr(int64_t(int32_t(v)));
}
