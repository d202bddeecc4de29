// The attack window (a move's preparation, its lead-in script and one hit
// test a tick), the dash start, and the per-player dash counters and
// timers.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kBlkAction = 0x3F6;
constexpr int32_t kBlkId = 0x40C;
constexpr int32_t kBlkDashCounter = 0x434;  // address of the player's counter
constexpr int32_t kBlkDashTimer = 0x438;    // address of the player's timer
constexpr int32_t kCounters[2] = {int32_t(0x80169994), int32_t(0x80169C68)};
constexpr int32_t kTimers[2] = {int32_t(0x80169B44), int32_t(0x80169EF8)};
constexpr int32_t kSuspendA = int32_t(0x80156A74);
constexpr int32_t kSuspendB = int32_t(0x80257662);
constexpr int32_t kDashPeriods = int32_t(0x800A7E08);  // byte per character
constexpr int32_t kDashScript = 74;
constexpr int32_t kDashSpeed = 0x00066666;
constexpr int32_t kDashSounds = 7;
constexpr int32_t kTimerStart = 40;
constexpr int32_t kYes = 0x8000;
constexpr int32_t kNo = 0x4000;

inline gpr current(uint8_t* rdram) { return MEM_W(0, process_current); }
inline gpr own_object(uint8_t* rdram) { return MEM_W(GameProcess::owner, current(rdram)); }
inline bool suspended(uint8_t* rdram) { return MEM_HU(0, kSuspendA) != 0 || MEM_HU(0, kSuspendB) != 0; }

}  // namespace

// The attack window: preparation by mode a0 (0: func_80050420; 1: that, the
// depth order and script a3 of the first table unless negative; 2: as 1
// without the depth order; 3: func_80050420 and script a3 of the second
// table; 4 and above: none), the action code a2, the lead-in script played
// at a1 ticks a frame, then for the window length (sp+0x10, 0 gives 65536)
// one test a tick of attack sp+0x14. v0 = 0x8000 on a connect, else 0x4000.
ZRV_FUNC void func_8003F298(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r5 & 0xFFFF;
    ctx->r18 = ctx->r6;
    ctx->r19 = S32(int16_t(ctx->r7));
    if (ctx->r16 <= 3) {
        ctx->r4 = own_object(rdram);
        func_80050420(rdram, ctx);
        if (ctx->r16 == 1) {
            func_8003E1A0(rdram, ctx);
        }
        if ((ctx->r16 == 1 || ctx->r16 == 2) && SIGNED(ctx->r19) >= 0) {
            ctx->r4 = 0;
            ctx->r5 = ctx->r19;
            func_8000F910(rdram, ctx);
        } else if (ctx->r16 == 3) {
            ctx->r4 = 1;
            ctx->r5 = ctx->r19;
            func_8000F910(rdram, ctx);
        }
    }
    MEM_H(kBlkAction, current(rdram)) = S32(ctx->r18);
    ctx->r4 = ctx->r17;
    func_8000DB98(rdram, ctx);
    ctx->r16 = MEM_W(0x28 + 0x10, ctx->r29) & 0xFFFF;
    ctx->r17 = MEM_W(0x28 + 0x14, ctx->r29) & 0xFFFF;
    for (;;) {
        ctx->r8 = MEM_W(0, ADD32(cpu_move_tables, S32(MEM_HU(0x38, own_object(rdram)) << 2)));
        ctx->r4 = MEM_W(0, ADD32(ctx->r8, S32(ctx->r17 << 2)));
        ctx->r5 = 0;
        func_8003E620(rdram, ctx);
        if (ctx->r2 == kYes) {
            break;
        }
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
        ctx->r16 = ADD32(ctx->r16, -1) & 0xFFFF;
        if (ctx->r16 == 0) {
            ctx->r2 = kNo;
            break;
        }
    }
    Frame::leave(rdram, ctx);
}

// The dash gate for fighter a0: the controller of the calling process (id
// 1: player 1's) holds bit 0x0004 and a0's player has dash units left; a
// held bit with an empty counter rearms that player's timer.
ZRV_FUNC void func_8003F43C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_HU(0, MEM_HU(kBlkId, current(rdram)) == 1 ? input_p1 : input_p2);
    if ((ctx->r8 & 0x0004) == 0) {
        ctx->r2 = kNo;
        return;
    }
    ctx->r9 = ctx->r4 == gpr(MEM_W(0, fighter_object_p1)) ? 0 : 1;
    if (MEM_HU(0, kCounters[ctx->r9]) != 0) {
        ctx->r2 = kYes;
        return;
    }
    MEM_H(0, kTimers[ctx->r9]) = kTimerStart;
    ctx->r2 = kNo;
}

// Starts the calling fighter's dash toward its opponent: script 74, the
// character's dash period, the push word, the dash sounds.
ZRV_FUNC void func_8003F4E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = kDashScript;
    func_8000F910(rdram, ctx);
    ctx->r4 = MEM_BU(0, ADD32(kDashPeriods, MEM_HU(0x38, own_object(rdram))));
    func_8000E13C(rdram, ctx);
    ctx->r4 = current(rdram);
    ctx->r5 = own_object(rdram);
    ctx->r6 = kDashSpeed;
    func_8006EC00(rdram, ctx);
    ctx->r4 = kDashSounds;
    ctx->r5 = own_object(rdram);
    func_8000507C(rdram, ctx);
    ctx->r4 = kDashSounds;
    func_80004FE4(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The calling fighter's dash counter 0 and timer 40, unless suspended.
ZRV_FUNC void func_8003F558(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (suspended(rdram)) {
        return;
    }
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8003F640(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_H(0, MEM_W(kBlkDashTimer, ctx->r8)) = kTimerStart;
    MEM_H(0, MEM_W(kBlkDashCounter, ctx->r8)) = 0;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// One dash unit of the calling fighter: v0 = 1 when one was taken (or the
// counters are suspended, then nothing changes), 2 when none was left; the
// timer is rearmed either way.
ZRV_FUNC void func_8003F5BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (suspended(rdram)) {
        ctx->r2 = 1;
        return;
    }
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8003F640(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_H(0, MEM_W(kBlkDashTimer, ctx->r8)) = kTimerStart;
    ctx->r9 = MEM_W(kBlkDashCounter, ctx->r8);
    ctx->r10 = MEM_HU(0, ctx->r9);
    if (ctx->r10 != 0) {
        MEM_H(0, ctx->r9) = ADD32(ctx->r10, -1);
        ctx->r2 = 1;
    } else {
        ctx->r2 = 2;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The addresses of the calling fighter's dash counter and timer at +0x434
// and +0x438.
ZRV_FUNC void func_8003F640(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current(rdram);
    ctx->r9 = MEM_W(GameProcess::owner, ctx->r8) == MEM_W(0, fighter_object_p1) ? 0 : 1;
    MEM_W(kBlkDashCounter, ctx->r8) = kCounters[ctx->r9];
    MEM_W(kBlkDashTimer, ctx->r8) = kTimers[ctx->r9];
}
