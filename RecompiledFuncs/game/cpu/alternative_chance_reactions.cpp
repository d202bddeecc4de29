// The computer fighter's reactions gated by the alternative chance (or its
// negation) and by the move history: when the gate says no the reaction
// declines and the interrupted action goes on; otherwise a move test, an
// approach, the character's special response or a hand-over by distance.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::data;

namespace {

constexpr int32_t history_limits = int32_t(0x800A98E0);  // byte per level
constexpr int32_t character_specials_a = int32_t(0x800A9A04);
constexpr int32_t kRiseTest = int32_t(0x800662C8);
constexpr int32_t kAttackJump = int32_t(0x8005F2CC);
constexpr uint32_t kHistoryCode = 531;

// The alternative chance's draw says yes.
inline bool alternative(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    return yes(rdram, ctx, func_80068428);
}

// Its negation says yes (the reaction declines).
inline bool not_alternative(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    return yes(rdram, ctx, func_80066304);
}

// Move slot 8, move slot 4, then attack choice B when far; the action ends.
inline void move_tests_then_end(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (not_alternative(rdram, ctx)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    func_80061144(rdram, ctx);
    func_8006111C(rdram, ctx);
    if (distance(rdram) > 115) {
        func_8005F478(rdram, ctx);
    }
    end_action(rdram, ctx);
}

// Move slot 8, then `answer`.
inline void slot8_then(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* answer) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (not_alternative(rdram, ctx)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    func_80061144(rdram, ctx);
    answer(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The special response when near, then `answer`.
inline void special_then(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* answer) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!alternative(rdram, ctx)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    if (distance(rdram) < 128) {
        func_80065E34(rdram, ctx);
    }
    answer(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

}  // namespace

// ---- Gates and tests ----

ZRV_FUNC void func_80066304(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80068428(rdram, ctx);
    ctx->r2 = ctx->r2 == kNo ? kYes : kNo;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// 0x8000 while the opponent is less than 55 above its floor line.
ZRV_FUNC void func_800662C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = opponent_rise(rdram) < 55 ? kYes : kNo;
}

// The character's special response, unless its projectile is out; a
// response that returns lets the calling reaction go on.
ZRV_FUNC void func_80065E34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8007F628(rdram, ctx);
    if (ctx->r2 != kYes) {
        LOOKUP_FUNC(MEM_W(0, ADD32(character_specials_a, S32(own_character(rdram) << 2))))(rdram, ctx);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Reactions ----

// The history of code 531 against the level's limit, then the alternative
// chance; either answers with the pose, else the reaction declines.
ZRV_FUNC void func_80063F1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = kHistoryCode;
    func_80068520(rdram, ctx);
    if (U32(ctx->r2 & 0xFFFF) >= MEM_BU(0, ADD32(history_limits, level(rdram)))) {
        func_80061204(rdram, ctx);
        return;
    }
    if (alternative(rdram, ctx)) {
        func_80061204(rdram, ctx);
        return;
    }
    decline_and_leave(rdram, ctx);
}

ZRV_FUNC void func_80064FE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    move_tests_then_end(rdram, ctx);
}

ZRV_FUNC void func_80065A4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    move_tests_then_end(rdram, ctx);
}

ZRV_FUNC void func_800659F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    slot8_then(rdram, ctx, func_8006070C);
}

ZRV_FUNC void func_80065AF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    slot8_then(rdram, ctx, func_8006070C);
}

ZRV_FUNC void func_80065B54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    slot8_then(rdram, ctx, func_80061008);
}

ZRV_FUNC void func_80065BB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!alternative(rdram, ctx)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    if (distance(rdram) > 68) {
        func_8005F11C(rdram, ctx);
    }
    func_80060344(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80065CC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    special_then(rdram, ctx, func_8005F11C);
}

ZRV_FUNC void func_80065D60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    special_then(rdram, ctx, func_80065DF8);
}

// Approach with 48 frames until nearer than 51, then the air answer or the
// close attack.
ZRV_FUNC void func_80065EEC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 0>;
    Frame::enter(rdram, ctx);
    if (!alternative(rdram, ctx)) {
        decline_and_leave<Frame>(rdram, ctx);
        return;
    }
    approach_with_budget(rdram, ctx, 48, 51);
    if (yes(rdram, ctx, func_8006CDCC)) {
        func_800606E4(rdram, ctx);
    } else {
        func_8005F1C0(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80066038(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (not_alternative(rdram, ctx)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    continue_as(rdram, ctx, distance(rdram) < 167 ? jump_at_near_entry : attack_choice_b_entry);
}

ZRV_FUNC void func_8006611C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (not_alternative(rdram, ctx)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    func_80066254(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80066170(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (not_alternative(rdram, ctx)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    continue_as(rdram, ctx, distance(rdram) <= 140 ? kAttackJump : attack_choice_b_entry);
}

// ---- Answers ----

ZRV_FUNC void func_80065DF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006111C(rdram, ctx);
    decline_and_leave(rdram, ctx);
}

// Approach with 48 frames, step up to 48 frames until the opponent is low,
// then common routine 22.
ZRV_FUNC void func_80066254(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    approach_with_budget(rdram, ctx, 48, 51);
    ctx->r4 = 48;
    ctx->r5 = kRiseTest;
    func_8005FE30(rdram, ctx);
    continue_as(rdram, ctx, common_routine22_entry);
}
