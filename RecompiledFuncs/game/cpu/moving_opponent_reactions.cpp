// The computer fighter's reaction to a moving opponent: whether it answers
// at all by level and chance, then by how the opponent moves and how far
// it is: the character's opener, an answer while the opponent is not
// falling, the distance bands, or a step forward.
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kReactChance = int32_t(0x800A97CC);
constexpr int32_t kOpenerChance5 = int32_t(0x800A97E0);
constexpr int32_t kNotFallingRoutines = int32_t(0x800A97F4);  // word per character
constexpr int32_t kRandomList = int32_t(0x800A986C);
// Address of the test that func_80062DC4 hands to its wait.
constexpr int32_t kSpeedTest = int32_t(0x80062F98);

// The address of func_800629E4 below, needed as a number because continue_as takes an address.
constexpr int32_t kOpeners = int32_t(0x800629E4);

inline gpr opponent_character(uint8_t* rdram) {
    return MEM_HU(GameObject::character, MEM_W(GameProcess::opponent, current_process(rdram)));
}

}  // namespace

ZRV_FUNC void func_8006282C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Above level 0, a repeat counter of 11 or more skips the draw; a counter of 10, or level 0
    // with any counter, leaves it to the chance table.
    const bool act = (level(rdram) != 0 && MEM_HU(0, repeat_counter) > 10) || chance(rdram, ctx, kReactChance);
    if (!act) {
        decline_and_leave(rdram, ctx);
        return;
    }
    gpr p = current_process(rdram);
    // Sideways speed alone counts: an opponent moving straight up or down is treated as standing
    // still. Of the declines here, this is the one preceded by clearing last_reaction_code.
    if (MEM_W(GameObject::vel_x, MEM_W(GameProcess::opponent, p)) == 0) {
        MEM_H(GameProcess::last_reaction_code, p) = 0;
        decline_and_leave(rdram, ctx);
        return;
    }
    if (yes(rdram, ctx, func_80061878)) {
        func_80062C04(rdram, ctx);
        // When func_80062C04 returns, it has left its own frame and no other, so this function
        // still has to decline for itself.
        decline_and_leave(rdram, ctx);
        return;
    }
    if (yes(rdram, ctx, func_80061A7C)) {
        func_80062DC4(rdram, ctx);
        return;
    }
    // Distances up to 75 are answered on the spot, 76 to 139 go to the character's opener, and 140
    // or more is declined.
    if (distance(rdram) < 76) {
        func_8005F0DC(rdram, ctx);
        end_action(rdram, ctx);
        return;
    }
    if (distance(rdram) < 140) {
        continue_as(rdram, ctx, kOpeners);
        return;
    }
    decline_and_leave(rdram, ctx);
}

// The owner character's opener.
ZRV_FUNC void func_800629E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Must come before the switch: for the listed opponents control passes on inside this call, so
    // the opponent's character takes precedence over the owner's.
    func_80062B68(rdram, ctx);
    switch (own_character(rdram)) {
        case 21:
            call1(rdram, ctx, func_80062B34, 6);
            return;
        case 5:
            // The draw is made for character 5 alone: success starts routine 49, failure 25.
            call1(rdram, ctx, func_80062B34, chance(rdram, ctx, kOpenerChance5) ? 49 : 25);
            return;
        case 13:
            func_80062B08(rdram, ctx);
            return;
        default:
            continue_as(rdram, ctx, attack_choice_b_entry);
            return;
    }
}

// Opponents 17, 18, 20 and 23 get the close-in attack.
ZRV_FUNC void func_80062B68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr character = opponent_character(rdram);
    if (character == 17 || character == 18 || character == 20 || character == 23) {
        continue_as(rdram, ctx, close_in_attack_entry);
    }
}

// a0 = a common routine number: that routine, then the end of the action.
ZRV_FUNC void func_80062B34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The number is cut to 16 bits, so 0x10006 would start routine 6.
    ctx->r4 = ctx->r4 & 0xFFFF;
    func_80076F70(rdram, ctx);
    end_action(rdram, ctx);
}

// func_80062B34 with the number fixed at 22; func_80062AE0 does the same with 40.
ZRV_FUNC void func_80062B08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_80076F70, 22);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80062AE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_80076F70, 40);
    end_action(rdram, ctx);
}

// Unless the opponent falls: a close move, a jump move, or the character's
// own routine (the reaction ends when it returns or there is none).
ZRV_FUNC void func_80062C04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800615E8(rdram, ctx);
    // The result is read as a signed 32-bit value: above 0 means falling and declines, while 0 and
    // negative values go on to the distance tests.
    if (SIGNED(S32(ctx->r2)) > 0) {
        decline_and_leave(rdram, ctx);
        return;
    }
    // Character 13 skips the close move, so at 80 it gets the jump move while the others get the
    // close move. From 102 to 114 everyone gets the jump move, and from 115 the table decides.
    if (own_character(rdram) != 13 && distance(rdram) < 102) {
        continue_as(rdram, ctx, close_move_entry);
        return;
    }
    if (distance(rdram) < 115) {
        continue_as(rdram, ctx, jump_move_entry);
        return;
    }
    // One word per character: 13 reads 0x800A97F4 + 52 = 0x800A9828. A 0 entry means no routine,
    // so it must be tested before the lookup.
    ctx->r8 = MEM_W(0, ADD32(kNotFallingRoutines, S32(own_character(rdram) << 2)));
    if (ctx->r8 != 0) {
        LOOKUP_FUNC(ctx->r8)(rdram, ctx);
    }
    decline_and_leave(rdram, ctx);
}

// Splits the distance into bands: up to 56 routine 22, 57 to 107 the step attack, 108 to 152 a
// draw, and 153 or more a wait. Its frame is 0x20, as in the other callers of
// approach_with_budget, where its neighbours use 0x18.
ZRV_FUNC void func_80062DC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    if (distance(rdram) < 57) {
        continue_as(rdram, ctx, common_routine22_entry);
        return;
    }
    if (distance(rdram) < 108) {
        continue_as(rdram, ctx, step_attack_entry);
        return;
    }
    if (distance(rdram) < 153) {
        call1(rdram, ctx, func_8006E50C, 500);
        // A successful draw attacks at once; otherwise the fighter approaches and the action ends
        // without an attack.
        if (ctx->r2 == kYes) {
            continue_as(rdram, ctx, attack_choice_b_entry);
            return;
        }
        approach_with_budget(rdram, ctx, 128, 128);
        end_action(rdram, ctx);
        return;
    }
    // The wait's result is not read, so attack choice B follows even when the speed test did not
    // succeed within it.
    call2(rdram, ctx, func_8005FE30, 64, kSpeedTest);
    continue_as(rdram, ctx, attack_choice_b_entry);
}

// Approaches for up to 48 frames with a limit of 89, then runs func_80060608 and ends the action.
ZRV_FUNC void func_80062D90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_8005EC4C, 48, 89);
    func_80060608(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80062FF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Nothing follows the pick, neither end_action nor leaving the frame, so the routine chosen
    // from the list has to carry the action to its end.
    pick(rdram, ctx, kRandomList);
}

ZRV_FUNC void func_80062BE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Left without closing the frame, like the numbered starts of the fixed reactions that use
    // this same routine.
    call1(rdram, ctx, func_80045050, 37);
}
