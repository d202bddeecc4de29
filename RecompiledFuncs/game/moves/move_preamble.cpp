// The attack-start preamble (with and without the ground-level step), the
// character change, two attack entries and the hand-over entry to the
// final sequence of a fight.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kBlkAction = 0x3F6;
constexpr int32_t kBlkGround = 0x3F8;
constexpr int32_t kBlkFlags = 0x3FA;
constexpr int32_t kBlkFlowProcess = 0x420;
constexpr int32_t kCompanionEntry = 31;

inline gpr current(uint8_t* rdram) { return MEM_W(0, process_current); }
inline gpr own_object(uint8_t* rdram) { return MEM_W(GameProcess::owner, current(rdram)); }

// The preamble on object a0; `ground` puts it on the ground level.
inline void preamble(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool ground) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    func_8003DB54(rdram, ctx);
    if (ground) {
        MEM_H(0x18, ctx->r16) = MEM_HU(kBlkGround, current(rdram));
    }
    ctx->r4 = ctx->r16;
    func_8006D1CC(rdram, ctx);
    MEM_W(0x24, ctx->r16) = S32(MEM_W(0x24, ctx->r16) | 0x0004);
    func_8003E170(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_H(kBlkFlags, ctx->r8) = S32(MEM_HU(kBlkFlags, ctx->r8) | 0x0010);
    ctx->r4 = own_object(rdram);
    ctx->r5 = S64(held_hit_areas);
    func_8003DA3C(rdram, ctx);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// Preamble, the attack routine, the end of the move.
inline void attack_entry(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* attack) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_80050420(rdram, ctx);
    attack(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8004C13C(rdram, ctx);
}

}  // namespace

// Attack-start preamble for the fighter a0: motion stopped, on the ground
// level, turned to the opponent, flag 0x0004, the higher display order, the
// palette, the process's attack flag 0x0010 and the side's status record.
ZRV_FUNC void func_80050420(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { preamble(rdram, ctx, true); }
// The same with the fighter's y kept.
ZRV_FUNC void func_800504A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { preamble(rdram, ctx, false); }

ZRV_FUNC void func_8004FAE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { attack_entry(rdram, ctx, func_8007A44C); }
ZRV_FUNC void func_8004FB24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { attack_entry(rdram, ctx, func_8007A570); }

// The character change into a0 (u16): the change script of the present
// character, then the fighter becomes a0 on its floor, with its graphics,
// the status records, its first frame and the side's change stamp; 14 and
// 22 get their companion process. Ends in the end of the move.
ZRV_FUNC void func_80050318(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = own_object(rdram);
    MEM_H(kBlkAction, current(rdram)) = 0x0401;
    ctx->r4 = ctx->r17;
    func_80050420(rdram, ctx);
    ctx->r4 = ctx->r17;
    func_8003DB54(rdram, ctx);
    ctx->r4 = 4;
    func_80005760(rdram, ctx);
    ctx->r4 = 1;
    ctx->r5 = ctx->r16;
    func_8000F910(rdram, ctx);
    MEM_W(0x24, ctx->r17) = S32(MEM_W(0x24, ctx->r17) | 0x0004);
    ctx->r4 = 4;
    func_8000DB98(rdram, ctx);
    MEM_H(0x38, ctx->r17) = S32(ctx->r16);
    func_8000F978(rdram, ctx);
    ctx->r4 = ctx->r17;
    func_8000F8D8(rdram, ctx);
    MEM_H(kBlkGround, current(rdram)) = MEM_HU(0x18, ctx->r17);
    func_8000F9B0(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = 0;
    func_8003FBDC(rdram, ctx);
    func_8000419C(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = 0;
    func_8000F910(rdram, ctx);
    ctx->r4 = ctx->r17;
    func_8000D408(rdram, ctx);
    ctx->r4 = S64(change_stamps);
    ctx->r5 = ctx->r17;
    func_8006D010(rdram, ctx);
    if (ctx->r16 == 14 || ctx->r16 == 22) {
        ctx->r4 = kCompanionEntry;
        func_8002A820(rdram, ctx);
    }
    ctx->r4 = ctx->r17;
    func_8004C13C(rdram, ctx);
}

// Hand-over: with the flow process (id 7) in state 19 it restarts at
// func_80039110, the winner code becomes 3 and this process continues at
// func_800393D4; otherwise this process restarts at 0x8005C300.
ZRV_FUNC void func_80052044(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80051DD0(rdram, ctx);
    if (ctx->r2 == 0x4000) {
        restart_current_process(rdram, ctx, base_routine);
        return;
    }
    ctx->r4 = MEM_W(kBlkFlowProcess, current(rdram));
    ctx->r5 = S64(int32_t(0x80039110));
    func_8006D3B4(rdram, ctx);
    MEM_H(0, round_result) = 3;
    MEM_H(0, hand_over_flag) = 1;
    restart_current_process(rdram, ctx, int32_t(0x800393D4));
}
