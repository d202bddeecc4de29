// The last group of the computer fighter's reaction routines: entries that
// hand a fixed or the opponent's code to the reaction choice with a choice
// pair, and routines that look at the distance, the opponent's move or a
// chance before they choose, hand the process over or decline.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kNearPair = int32_t(0x800A9B84);
constexpr int32_t kFittingMovePair = int32_t(0x800A9B8C);
constexpr int32_t kPair94 = int32_t(0x800A9B94);
constexpr int32_t kPair9C = int32_t(0x800A9B9C);
constexpr int32_t kPairA4 = int32_t(0x800A9BA4);
constexpr int32_t kPairAC = int32_t(0x800A9BAC);
constexpr int32_t kPairB4 = int32_t(0x800A9BB4);
constexpr uint32_t kLowKickCode = 0x104;
constexpr int32_t kMoveAnswer = int32_t(0x80067DE0);
constexpr int32_t kGuardAnswer = int32_t(0x80061008);
constexpr int32_t kStanceAnswer = int32_t(0x80061038);

// A fixed code with `pair` to the reaction choice.
inline void choose_for(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr code, int32_t pair) {
    ctx->r4 = code;
    ctx->r5 = pair;
    func_8006844C(rdram, ctx);
}

// The opponent's code with `pair` to the reaction choice.
inline void plain_entry(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t pair) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    choose(rdram, ctx, pair);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// A fixed code to `body`.
inline void fixed_entry(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t code, zrv_func_t* body) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = code;
    body(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

inline bool opponent_move_fits(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    return yes(rdram, ctx, func_8006191C);
}

}  // namespace

// ---- Entries with a fixed code ----

ZRV_FUNC void func_80067B18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    fixed_entry(rdram, ctx, 0x101, func_80067B58);
}

ZRV_FUNC void func_80067B38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    fixed_entry(rdram, ctx, 0x102, func_80067B58);
}

ZRV_FUNC void func_80067C24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    fixed_entry(rdram, ctx, 0x111, func_80067D80);
}

ZRV_FUNC void func_80067C04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    fixed_entry(rdram, ctx, 0x112, func_80067D80);
}

ZRV_FUNC void func_80067D40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    fixed_entry(rdram, ctx, 0x103, func_80067D80);
}

ZRV_FUNC void func_80067D60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    fixed_entry(rdram, ctx, kLowKickCode, func_80067D80);
}

// ---- Plain entries ----

ZRV_FUNC void func_80067EEC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    plain_entry(rdram, ctx, kPair94);
}

ZRV_FUNC void func_80067F48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    plain_entry(rdram, ctx, kPair9C);
}

ZRV_FUNC void func_80068008(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    plain_entry(rdram, ctx, kPairA4);
}

ZRV_FUNC void func_800681D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    plain_entry(rdram, ctx, kPairB4);
}

// ---- Routines with decisions of their own ----

// a0 = code: the choice when nearer than 77; farther, the code may trigger
// the reaction again on the next tick. Either way it declines after.
ZRV_FUNC void func_80067B58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    if (distance(rdram) < 77) {
        choose_for(rdram, ctx, ctx->r4 & 0xFFFF, kNearPair);
    } else {
        MEM_H(GameProcess::last_reaction_code, current_process(rdram)) = 0;
    }
    decline_and_leave<Frame>(rdram, ctx);
}

// a0 = code: the choice when the opponent's move fits, then the slot-4
// test; declines when both return.
ZRV_FUNC void func_80067D80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    if (opponent_move_fits(rdram, ctx)) {
        choose_for(rdram, ctx, ctx->r16, kFittingMovePair);
    }
    func_8006111C(rdram, ctx);
    decline_and_leave<Frame>(rdram, ctx);
}

ZRV_FUNC void func_80067A2C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!chance(rdram, ctx, alternative_chances)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    continue_as(rdram, ctx, distance(rdram) < 166 ? close_attack_entry : pose_entry);
}

ZRV_FUNC void func_80067C44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (distance(rdram) >= 167) {
        decline_and_leave(rdram, ctx);
        return;
    }
    if (opponent_move_fits(rdram, ctx)) {
        continue_as(rdram, ctx, kMoveAnswer);
        return;
    }
    stop_owner(rdram, ctx);
    func_8006111C(rdram, ctx);
    continue_as(rdram, ctx, attack_choice_b_entry);
}

// Reached by hand-over only.
ZRV_FUNC void func_80067DE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (opponent_code(rdram) == kLowKickCode) {
        continue_as(rdram, ctx, kGuardAnswer);
        return;
    }
    ctx->r4 = move_record(rdram, own_character(rdram), 8);
    ctx->r5 = 1;
    func_8003E620(rdram, ctx);
    continue_as(rdram, ctx, ctx->r2 == kYes ? kStanceAnswer : throw_answer_entry);
}

ZRV_FUNC void func_80067F20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    two_calls(rdram, ctx, func_800610F4, func_8005F6B8);
}

// Below level 4 a walk-in of at most 192 frames to within 112 and the
// slot-4 test; then a stand when far, and attack choice B.
ZRV_FUNC void func_80067F7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 0>;
    Frame::enter(rdram, ctx);
    if (level(rdram) < 4) {
        approach_with_budget(rdram, ctx, 192, 112);
        func_8006111C(rdram, ctx);
    }
    if (distance(rdram) > 101) {
        ctx->r4 = 16;
        func_8005FD70(rdram, ctx);
    }
    func_8005F478(rdram, ctx);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8006803C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (distance(rdram) < 115) {
        continue_as(rdram, ctx, pose_entry);
        return;
    }
    if (yes(rdram, ctx, func_80068428)) {
        continue_as(rdram, ctx, attack_choice_b_entry);
        return;
    }
    func_800667A4(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80068110(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!opponent_move_fits(rdram, ctx)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    choose(rdram, ctx, kPairAC);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8006817C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006111C(rdram, ctx);
    continue_as(rdram, ctx, pose_entry);
}

ZRV_FUNC void func_80068208(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!opponent_move_fits(rdram, ctx)) {
        func_800667A4(rdram, ctx);
        return;
    }
    continue_as(rdram, ctx, pose_entry);
}
