// The hold-and-shake move (state code 290): a close seize for 32 damage,
// the opponent held in a pose of its own animation and shaken eight times
// while it flashes between two graphics banks, then dropped; out of reach,
// in the air or guarding, a recoil instead.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr uint32_t kBrokenFree = 0x40;
constexpr int32_t held_pose_table = int32_t(0x800AAF8C);  // per character: frame, dx, dy (halfwords)
constexpr int32_t kSeizedRoutine = int32_t(0x8005A1B8);
constexpr int32_t kDropped = int32_t(0x800734CC);
constexpr int32_t kAlternateBank = int32_t(0x8000FD28);
constexpr int32_t kOwnBank = int32_t(0x8000F9B0);
constexpr int32_t kReach = 54;

void set1_animation2(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 1;
    ctx->r5 = 2;
    func_8000F910(rdram, ctx);
}
void draw_own(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own_object(rdram);
    func_8000D408(rdram, ctx);
}
void move_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t dx, int32_t dy) {
    ctx->r4 = dx;
    ctx->r5 = dy;
    func_8006D940(rdram, ctx);
}

}  // namespace

// The move. Never returns.
ZRV_FUNC void func_80073228(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_80050420(rdram, ctx);
    ctx->r4 = 12;
    func_80005760(rdram, ctx);
    ctx->r4 = ADD32(ctx->r29, 0x18);
    ctx->r5 = 0;  // reading: no flags of the move's own
    func_8006CBE4(rdram, ctx);
    if (U32(ctx->r2) != kNo) {
        func_800734F8(rdram, ctx);
        return;
    }
    const int32_t dx = SUB32(MEM_H(GameObject::pos_x, own_object(rdram)), MEM_H(GameObject::pos_x, opponent_object(rdram)));
    if ((dx < 0 ? -dx : dx) > kReach) {
        func_800734F8(rdram, ctx);
        return;
    }
    func_8006CDCC(rdram, ctx);
    if (U32(ctx->r2) != kNo) {
        func_800734F8(rdram, ctx);
        return;
    }
    MEM_H(GameProcess::action_code, current(rdram)) = 290;
    ctx->r4 = 2;
    func_80005140(rdram, ctx);
    ctx->r4 = 5;
    func_80005760(rdram, ctx);
    ctx->r4 = 32;
    ctx->r5 = opponent_object(rdram);
    func_8006D824(rdram, ctx);
    func_8006C5C0(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = S64(kSeizedRoutine);
    func_8006D730(rdram, ctx);
    set1_animation2(rdram, ctx);
    draw_own(rdram, ctx);
    sleep(rdram, ctx, 3);
    if ((MEM_HU(GameProcess::control_bits, MEM_W(GameProcess::opponent_process, current(rdram))) & kBrokenFree) == 0) {
        func_800733F8(rdram, ctx);
        ctx->r4 = 8;
        func_80073378(rdram, ctx);
        ctx->r4 = 0;
        ctx->r5 = S64(kDropped);
        func_8006D730(rdram, ctx);
    }
    end_action(rdram, ctx);
}

// a0 = count: that many 12-tick cycles (at least one) of a shake in the
// opponent's alternate graphics bank and one in its own.
ZRV_FUNC void func_80073378(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) & 0xFFFF;
    do {
        func_800735BC(rdram, ctx);
        ctx->r4 = S64(kAlternateBank);
        func_80073580(rdram, ctx);
        func_800735BC(rdram, ctx);
        ctx->r4 = S64(kOwnBank);
        func_80073580(rdram, ctx);
        ctx->r16 = ADD32(ctx->r16, -1) & 0xFFFF;
    } while (ctx->r16 != 0);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The hold pose: the opponent's object in frame f of its animation 32,
// on the own object, facing the other way, offset by the hold table's
// (dx, dy - 8) of the opponent's character.
ZRV_FUNC void func_800733F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = MEM_W(GameProcess::anim_cursor, current(rdram));
    ctx->r17 = ADD32(held_pose_table, MEM_HU(GameObject::character, opponent_object(rdram)) * 6);
    ctx->r4 = 0;
    ctx->r5 = 32;
    func_8006D8D0(rdram, ctx);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = ADD32(ctx->r2, MEM_H(0, ctx->r17) * 4);  // a signed word count
    ctx->r4 = opponent_object(rdram);
    func_8000D408(rdram, ctx);
    func_8006D980(rdram, ctx);
    move_opponent(rdram, ctx, MEM_H(2, ctx->r17), SUB32(MEM_H(4, ctx->r17), 8));
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(ctx->r16);
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// The released opponent (in its own process): state code 1587 and the fall
// until it lands. Does not come back.
ZRV_FUNC void func_800734CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(GameProcess::action_code, current(rdram)) = 1587;
    func_80058728(rdram, ctx);
}

// The recoil: the blocked move's bookkeeping as the opponent, state code
// 1587, set-1 animation 2 for at most 15 frames at 3 ticks, one more
// frame of it, the end of the action. Never returns.
ZRV_FUNC void func_800734F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = current(rdram);
    MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, ctx->r16);
    func_8006C740(rdram, ctx);
    MEM_W(0, process_current) = S32(ctx->r16);
    MEM_H(GameProcess::action_code, current(rdram)) = 1587;
    set1_animation2(rdram, ctx);
    ctx->r4 = 3;
    ctx->r5 = 15;
    func_8000E0C0(rdram, ctx);
    set1_animation2(rdram, ctx);
    draw_own(rdram, ctx);
    end_action(rdram, ctx);
}

// a0 = routine: run with the opponent's process as the current process.
ZRV_FUNC void func_80073580(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = current(rdram);
    MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, ctx->r16);
    LOOKUP_FUNC(ctx->r4)(rdram, ctx);
    MEM_W(0, process_current) = S32(ctx->r16);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// One shake of 6 ticks: the hold countdown at 10, the opponent down by 4
// and back, an own frame each way.
ZRV_FUNC void func_800735BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(0, hold_countdown) = 10;
    draw_own(rdram, ctx);
    move_opponent(rdram, ctx, 0, 4);
    sleep(rdram, ctx, 3);
    draw_own(rdram, ctx);
    move_opponent(rdram, ctx, 0, -4);
    sleep(rdram, ctx, 3);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
