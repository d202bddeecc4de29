// The computer winner's finishing plans at a round that ends with result
// 3: the choice of a plan, the walk to a chosen distance from the dazed
// opponent, the wait for its dazed wait and the special move that
// follows, or the victory pose; and the choice by the nearer arena edge.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/behaviour_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::cpu::behaviour;
using namespace recompiled::game::data;

namespace {

using Frame = StackFrame<0x20, 1>;

constexpr uint32_t kNoFinish = 0x800;
constexpr int32_t kTargetDistance = 0x446;
constexpr int32_t kDazedTest = int32_t(0x800617D8);
constexpr int32_t kFinishList = int32_t(0x800A9284);
constexpr int32_t kTargets1 = int32_t(0x800A9294);
constexpr int32_t kTargets2 = int32_t(0x800A92CC);
constexpr int32_t kMixedTargets = int32_t(0x800A9304);

constexpr int32_t kPlainPlan = int32_t(0x80061D1C);
constexpr int32_t kArenaPlan = int32_t(0x80061DF8);
constexpr int32_t kArenaHit = int32_t(0x8002701C);
constexpr int32_t kCloseMove = int32_t(0x80028ED8);
constexpr int32_t kSpecialMove = int32_t(0x80015C00);
constexpr int32_t kScriptedMove = int32_t(0x8005CF6C);
constexpr int32_t kMoveA = int32_t(0x8001A148);
constexpr int32_t kMoveB = int32_t(0x8001A1A0);
constexpr int32_t kEdgeJump = int32_t(0x80060FD8);

// The arenas with a sequence of their own for the hit of the arena plan.
inline bool arena_with_sequence(uint32_t arena) {
    return arena == 0 || arena == 7 || arena == 10 || arena == 12 || arena == 17 || arena == 25;
}

// Up to 64 frames for the opponent's dazed wait: true when it came.
inline bool opponent_dazed(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    return wait_on(rdram, ctx, func_8005FE30, 64, kDazedTest) == kYes;
}

// The wait; without the dazed opponent the victory pose, else `then`.
inline void wait_then(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t then) {
    if (!opponent_dazed(rdram, ctx)) {
        func_800625FC(rdram, ctx);
        return;
    }
    continue_as(rdram, ctx, then);
}

inline int32_t character_entry(uint8_t* rdram, int32_t table, int32_t width) {
    return MEM_H(0, ADD32(table, S32(own_character(rdram) * width)));
}

}  // namespace

ZRV_FUNC void func_80061BBC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_80068650, 17);
    const bool free = MEM_H(0, effects_off) == 0 &&
                      (MEM_HU(GameProcess::control_bits, current_process(rdram)) & kNoFinish) == 0;
    if (free) {
        if (draw(rdram, ctx, 350)) {
            func_800620B4(rdram, ctx);
            return;
        }
        if (draw(rdram, ctx, 400) && arena_with_sequence(MEM_HU(0, arena_id))) {
            continue_as(rdram, ctx, kArenaPlan);
            return;
        }
    }
    continue_as(rdram, ctx, kPlainPlan);
}

ZRV_FUNC void func_80061D1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8006226C(rdram, ctx);
    if (!opponent_dazed(rdram, ctx)) {
        func_800625FC(rdram, ctx);
        return;
    }
    pick(rdram, ctx, kFinishList);
}

ZRV_FUNC void func_80061DF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8006226C(rdram, ctx);
    wait_then(rdram, ctx, kArenaHit);
}

ZRV_FUNC void func_80061D70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    stand(rdram, ctx, 16);
    func_8003DCC4(rdram, ctx);
    sleep(rdram, ctx, 8);
    if (!yes(rdram, ctx, func_800617D8)) {
        end_action(rdram, ctx);
        return;
    }
    continue_as(rdram, ctx, common_routine22_entry);
}

ZRV_FUNC void func_80061F1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_800622E8, character_entry(rdram, kTargets1, 2));
    continue_as(rdram, ctx, kCloseMove);
}

// Reading: "the wait of func_80061D1C" with its victory pose on 0x4000.
ZRV_FUNC void func_80061F94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_800622E8, character_entry(rdram, kTargets2, 2));
    wait_then(rdram, ctx, kSpecialMove);
}

ZRV_FUNC void func_80062034(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_800622E8, 64);
    wait_then(rdram, ctx, kScriptedMove);
}

// The mixed plan; the last random word's sign (kept in s0) chooses the
// target distance and the move.
ZRV_FUNC void func_800620B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (draw(rdram, ctx, 180)) {
        if (random_word(rdram, ctx) < 0) {
            func_80061E78(rdram, ctx);
        } else {
            func_80061F1C(rdram, ctx);
        }
        return;
    }
    if (draw(rdram, ctx, 75)) {
        func_80061F94(rdram, ctx);
        return;
    }
    if (draw(rdram, ctx, 300)) {
        func_80062034(rdram, ctx);
        return;
    }
    ctx->r16 = random_word(rdram, ctx);
    const int32_t offset = SIGNED(ctx->r16) < 0 ? 0 : 2;
    call1(rdram, ctx, func_800622E8, character_entry(rdram, ADD32(kMixedTargets, offset), 4));
    wait_then(rdram, ctx, SIGNED(ctx->r16) < 0 ? kMoveA : kMoveB);
}

// Jumps in from beyond 203, then walks in until nearer than 50 (a budget
// of 32000 frames in the halfword at budget). Returns.
ZRV_FUNC void func_8006226C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (distance(rdram) > 203) {
        func_8005F8D0(rdram, ctx);
    }
    const gpr p = current_process(rdram);
    MEM_H(GameProcess::budget, p) = 32000;
    call2(rdram, ctx, func_8005EB2C, S32(ADD32(p, GameProcess::budget)), 50);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = target distance: walks in to it (jumping in from beyond 203; the
// victory pose when the walk runs out), or away when not nearer. Returns.
ZRV_FUNC void func_800622E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(kTargetDistance, current_process(rdram)) = S32(ctx->r4);
    if (MEM_H(kTargetDistance, current_process(rdram)) < distance(rdram)) {
        if (distance(rdram) > 203) {
            func_8005F8D0(rdram, ctx);
        }
        call2(rdram, ctx, func_800623B4, 192, MEM_H(kTargetDistance, current_process(rdram)));
        if (U32(ctx->r2) == kNo) {
            func_800625FC(rdram, ctx);
            return;
        }
    } else {
        func_800624A0(rdram, ctx);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The nearer arena edge behind the owner: the edge jump, else the jump
// back.
ZRV_FUNC void func_80060E38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    const int32_t x = MEM_H(GameObject::pos_x, current_owner(rdram));
    const int32_t l = int16_t(x - MEM_H(0, arena_left));
    const int32_t r = int16_t(MEM_H(0, arena_right) + 319 - x);
    const int32_t left = int16_t(l < 0 ? -l : l);
    const int32_t right = int16_t(r < 0 ? -r : r);
    call1(rdram, ctx, func_8006D228, S32(current_process(rdram)));
    const uint32_t behind = left < right ? kYes : kNo;
    continue_as(rdram, ctx, U32(ctx->r2) == behind ? kEdgeJump : jump_away_entry);
}

ZRV_FUNC void func_80060FD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8005F8D0(rdram, ctx);
    func_8003DACC(rdram, ctx);
    func_8005F618(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
