// The computer fighter's small reaction choices, its own hit reactions
// (push-back, jump-back flight, knockdown), two routine ends that park the
// process, and the two special sequences that take hold of the opponent:
// the hold and the throw sequence.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/behaviour_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::cpu::behaviour;
using namespace recompiled::game::data;

namespace {

using Frame = StackFrame<0x20, 0>;

// Offset into a process, not an address. The code reads it through the opponent's process, and the
// word there is the address of the object the throw carries.
constexpr int32_t kHeldObject = 0x3D0;
// The cast turns the address into a negative 32-bit number, so widening it to a register
// sign-extends it, the form in which 32-bit addresses are kept there.
constexpr int32_t kNotRising = int32_t(0x8006B318);
// This list and kRepeatList are handed to pick by address and start 12 bytes apart, so this one
// cannot grow in place without running into the other.
constexpr int32_t kCloseList = int32_t(0x800AA4B0);
constexpr int32_t kRepeatList = int32_t(0x800AA4BC);
// The address of func_8006C110 below. A process is restarted by address and not by C++ function,
// so the number and that routine belong together.
constexpr int32_t kForcedRoutine = int32_t(0x8006C110);

// The way out for a reaction choice that is not taken. It undoes the caller's Frame::enter, so the
// caller must have entered that frame and must return straight afterwards.
inline void restore_and_return(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    decline(rdram);
    Frame::leave(rdram, ctx);
}

// The answer comes back in r2 and counts as true only when its low 32 bits equal kYes; another
// nonzero value means no.
inline bool in_air(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_8003E07C, S32(current_owner(rdram)));
    return U32(ctx->r2) == kYes;
}

// Speeds are 16.16 fixed point: 0x40000 is 4.0, 0x33333 about 3.2 and 0xCCCC about 0.8. Process
// and owner are looked up on each call, so nothing has to be kept across a sleep.
inline void push(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t speed) {
    away(rdram, ctx, current_process(rdram), current_owner(rdram), speed);
}
inline void shake(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t a, int32_t b) { call2(rdram, ctx, func_8002A750, a, b); }
// Both arguments are plain integers, so a swap would still compile: play(4, 32) means 4 ticks with
// animation 32.
inline void play(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks, int32_t animation) {
    call2(rdram, ctx, func_8000D98C, ticks, animation);
}
inline void steps(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t a0, int32_t a1) { call2(rdram, ctx, func_8000E0C0, a0, a1); }
inline void hit_sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { random_sound(rdram, ctx, 2, 3); }

// The flight at frame period 5 with animation 30.
inline void flight(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t vx, int32_t vy, int32_t g) {
    leap(rdram, ctx, vx, vy, g, 5, 30);
}

// A person waits 16 frames, the computer stands 16 to 31.
inline void pause_after_hit(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (yes(rdram, ctx, func_8006CD44)) {
        sleep(rdram, ctx, 16);
    } else {
        // The draw gives 1 to 16, so the stand lasts 15 + 1 = 16 to 15 + 16 = 31 frames, never
        // less than a person's wait.
        stand(rdram, ctx, 15 + random_upto(rdram, ctx, 16));
    }
}

// The short push-back on animation 28 of the two pushed reactions.
inline void pushed_steps(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t speed) {
    push(rdram, ctx, speed);
    // The two stepping calls below name no animation, so 28 has to be selected before them.
    select_animation(rdram, ctx, 0, 28);
    steps(rdram, ctx, 3, 2);
    sleep(rdram, ctx, 6);
    play_to_end(rdram, ctx, 3);
}

// A fighter hit in the air goes to the jump-back flight and knockdown
// (which never return); true then.
inline bool jumped_back(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The callers ask this before their own sound, shake and push, so a fighter hit in the air
    // skips all of those.
    if (!in_air(rdram, ctx)) {
        return false;
    }
    // The flight takes the process over, which is why callers return on true without leaving their
    // frame.
    func_8006B820(rdram, ctx);
    return true;
}

// The sound is started before the steps because pushed_steps sleeps and would hold it back.
inline void pushed_hit(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t speed) {
    func_8000527C(rdram, ctx);
    hit_sound(rdram, ctx);
    pushed_steps(rdram, ctx, speed);
}

// The common end of the two special sequences: the opponent falls and
// parks, the sequence state pulses, and the victory follows.
void hold(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    stand(rdram, ctx, 24);
    // Raised before the opponent is restarted, so the flag is already set when the fall routine
    // first runs.
    MEM_H(0, round_over) = 1;
    opponent_restarts(rdram, ctx, fall_and_park_entry);
    stand(rdram, ctx, 8);
    // The cue reads as -1 for one sleep of 1 frame. That sleep gives the other processes a turn to
    // see it; clearing it at once would overwrite the value before they ran.
    MEM_H(0, sequence_cue) = int16_t(0xFFFF);
    sleep(rdram, ctx, 1);
    MEM_H(0, sequence_cue) = 0;
    // The process goes on in another routine here, so a caller has nothing left to do after hold
    // and only returns.
    continue_as(rdram, ctx, base_routine);
}

// The approach with a 256-frame budget until nearer than `limit`.
inline void approach(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t limit) {
    approach_with_budget(rdram, ctx, 256, limit);
}

// The held object E placed on the owner, moved by (dx, dy) along its
// facing, after one step of the owner's animation.
inline void carry_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t dx, int32_t dy) {
    // The owner steps first, so the object is placed by the position the owner has after the step.
    step_owner(rdram, ctx);
    const gpr o = current_owner(rdram);
    const gpr e = MEM_W(kHeldObject, opponent_process_of(rdram));
    // Copying the owner's position each time makes the offsets absolute and not cumulative: after
    // (-35, 24), a call with (-15, -13) leaves the object 15 from the owner, not 50.
    MEM_H(GameObject::pos_x, e) = MEM_H(GameObject::pos_x, o);
    MEM_H(GameObject::pos_y, e) = MEM_H(GameObject::pos_y, o);
    call3(rdram, ctx, func_8000DD3C, S32(e), dx, dy);
}

}  // namespace

// ---- Reaction choices ----

ZRV_FUNC void func_8006B22C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Only the declining path gives the frame back. The three moves are each the last call on
    // their path, so code placed after them must not count on being reached.
    Frame::enter(rdram, ctx);
    if (!draw(rdram, ctx, 700)) {
        restore_and_return(rdram, ctx);
        return;
    }
    // From 116 on the far move is taken at once, without the wait below.
    if (distance(rdram) > 115) {
        func_80068CC4(rdram, ctx);
        return;
    }
    wait_on(rdram, ctx, func_8005FE30, 64, kNotRising);
    // The distance is read again because the fighters can move during the wait. At 90 the first
    // move is taken, at 89 the second.
    if (distance(rdram) >= 90) {
        func_8006A128(rdram, ctx);
        return;
    }
    func_8006A5E0(rdram, ctx);
}

// A chain of tests in which the first match decides: a fighter that leads declines, then
// func_80061878 chooses between the close list and the distance test at the end.
ZRV_FUNC void func_8006B344(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (yes(rdram, ctx, func_8006AD30)) {
        restore_and_return(rdram, ctx);
        return;
    }
    if (yes(rdram, ctx, func_80061878)) {
        if (distance(rdram) >= 90) {
            // This refusal also clears the stored reaction; the other two in this function leave
            // it as it is.
            clear_last_reaction(rdram);
            restore_and_return(rdram, ctx);
            return;
        }
        pick(rdram, ctx, kCloseList);
        return;
    }
    // 102 still reacts, 103 declines.
    if (distance(rdram) > 102) {
        restore_and_return(rdram, ctx);
        return;
    }
    func_80061204(rdram, ctx);
}

// The chance 100 when ahead on health and rounds, else 500.
ZRV_FUNC void func_8006B6C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    const int32_t chance = yes(rdram, ctx, func_8006AD30) ? 100 : 500;
    // The draw's answer stays in r2 as this function's own result. func_8006B5F0 tests it;
    // func_8006B46C, func_8006B494 and func_8006B538 go on whichever way it falls.
    call1(rdram, ctx, func_8006E50C, chance);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8006B46C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8006B6C0(rdram, ctx);
    func_80061204(rdram, ctx);
}

ZRV_FUNC void func_8006B494(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8006B6C0(rdram, ctx);
    // 89 takes up the pose. From 90 on the stored reaction is cleared and the choice is declined.
    if (distance(rdram) < 90) {
        continue_as(rdram, ctx, pose_entry);
        return;
    }
    clear_last_reaction(rdram);
    restore_and_return(rdram, ctx);
}

ZRV_FUNC void func_8006B538(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8006B6C0(rdram, ctx);
    // Both targets are routine addresses. The near one, below 90, is the routine that
    // func_8006B22C calls directly at the same distance.
    continue_as(rdram, ctx, distance(rdram) < 90 ? int32_t(0x8006A5E0) : int32_t(0x80069F58));
}

ZRV_FUNC void func_8006B5F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // A failed draw declines and keeps the stored reaction, while an opponent beyond 110 clears it
    // as well.
    if (!yes(rdram, ctx, func_8006B6C0)) {
        restore_and_return(rdram, ctx);
        return;
    }
    if (distance(rdram) <= 110) {
        continue_as(rdram, ctx, int32_t(0x8006B704));
        return;
    }
    clear_last_reaction(rdram);
    restore_and_return(rdram, ctx);
}

ZRV_FUNC void func_8006B704(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    face_opponent(rdram, ctx);
    func_800763C0(rdram, ctx);
    call1(rdram, ctx, func_80060B0C, 64);
    // Measured after the calls above, so the follow-up depends on where the fighters stand now:
    // 101 goes on, 102 ends the action.
    if (distance(rdram) < 102) {
        continue_as(rdram, ctx, int32_t(0x8006A2F0));
        return;
    }
    end_action(rdram, ctx);
}

// ---- Hit reactions ----

ZRV_FUNC void func_8006B7A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // This reaction has no air test, unlike func_8006B880, which otherwise runs the same steps
    // with a stronger push, about 4.8 against 4.0.
    Frame::enter(rdram, ctx);
    func_8000527C(rdram, ctx);
    hit_sound(rdram, ctx);
    shake(rdram, ctx, 6, 6);
    push(rdram, ctx, 0x40000);
    play(rdram, ctx, 4, 32);
    // The stand of 16 to 31 frames is used here for a person as well, since pause_after_hit is not
    // asked.
    stand(rdram, ctx, 15 + random_upto(rdram, ctx, 16));
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8006B880(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (jumped_back(rdram, ctx)) {
        return;
    }
    func_8000527C(rdram, ctx);
    hit_sound(rdram, ctx);
    shake(rdram, ctx, 6, 6);
    push(rdram, ctx, 0x4CCCC);
    play(rdram, ctx, 4, 32);
    pause_after_hit(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8006B944(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (jumped_back(rdram, ctx)) {
        return;
    }
    pushed_hit(rdram, ctx, 0x33333);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8006B9DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (jumped_back(rdram, ctx)) {
        return;
    }
    pushed_hit(rdram, ctx, 0xCCCC);
    // The count is read after the push-back has played. Counts 0 to 2 end the action; from 3 on
    // the fighter answers with a choice from the repeat list.
    if (MEM_HU(GameProcess::combo_hits, current_process(rdram)) < 3) {
        end_action(rdram, ctx);
        return;
    }
    pick(rdram, ctx, kRepeatList);
}

// A lighter variant: there is no shake, the push is about 1.6, and func_80005254 stands in the
// place where the other reactions call func_8000527C.
ZRV_FUNC void func_8006BA88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (jumped_back(rdram, ctx)) {
        return;
    }
    func_80005254(rdram, ctx);
    hit_sound(rdram, ctx);
    push(rdram, ctx, 0x19999);
    select_animation(rdram, ctx, 0, 28);
    play(rdram, ctx, 3, 28);
    end_action(rdram, ctx);
}

// The first half of a two-part reaction. It runs on into func_8006BB70, which pushes again at the
// same 3.2 and can also be entered alone, without the shake.
ZRV_FUNC void func_8006BB10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_80056C24, 2);
    shake(rdram, ctx, 6, 6);
    func_8000527C(rdram, ctx);
    push(rdram, ctx, 0x33333);
    play(rdram, ctx, 3, 32);
    func_8006BB70(rdram, ctx);
}

ZRV_FUNC void func_8006BB70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    push(rdram, ctx, 0x33333);
    play(rdram, ctx, 4, 32);
    func_8006C3B0(rdram, ctx);
    pause_after_hit(rdram, ctx);
    end_action(rdram, ctx);
}

// The jump-back flight and the knockdown with a bounce.
ZRV_FUNC void func_8006B820(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // About 3.2 sideways and -3.4 vertically. The last value, about 0.32, has the opposite sign
    // and uses up the rise in some 11 steps (3.4 / 0.32).
    flight(rdram, ctx, 0x33333, int32_t(0xFFFC999A), 0x5199);
    func_800587C0(rdram, ctx);
}

ZRV_FUNC void func_8006BCEC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_80042934, 1);
    shake(rdram, ctx, 6, 6);
    func_8000527C(rdram, ctx);
    voice(rdram, ctx, 2);
    // The high flight: the vertical speed is -10.2, so at 0.32 a step the rise lasts about 32
    // steps, while the sideways speed is only 1.6.
    flight(rdram, ctx, 0x19999, int32_t(0xFFF5CCCD), 0x5199);
    func_80058780(rdram, ctx);
}

// In the air: the low flight and knockdown; on the ground it returns.
ZRV_FUNC void func_8006BF9C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (in_air(rdram, ctx)) {
        // This path ends in the knockdown, so whatever a caller places after its call to this
        // function runs for a fighter on the ground only.
        func_8006BE9C(rdram, ctx);
        return;
    }
    Frame::leave(rdram, ctx);
}

// Three entries lead to one low flight: this one adds shake and voice, func_8006BE9C has the voice
// alone, and func_8006BEC4 goes straight to the flight.
ZRV_FUNC void func_8006BE60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    shake(rdram, ctx, 6, 6);
    func_8000527C(rdram, ctx);
    voice(rdram, ctx, 6);
    func_8006BE9C(rdram, ctx);
}

ZRV_FUNC void func_8006BE9C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    voice(rdram, ctx, 6);
    func_8006BEC4(rdram, ctx);
}

ZRV_FUNC void func_8006BEC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // The start speed is -2.55 against a pull of about 0.27. By v * v / 2g it peaks near 12, where
    // the flight of func_8006B820 reaches about 18.
    flight(rdram, ctx, 0x33333, int32_t(0xFFFD7334), 0x4400);
    func_800587C0(rdram, ctx);
}

ZRV_FUNC void func_8006BD70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    shake(rdram, ctx, 6, 6);
    func_8000527C(rdram, ctx);
    voice(rdram, ctx, 6);
    func_8006BF9C(rdram, ctx);
    // func_80057F94 gets no argument, so the speed is left in the process for it and must be
    // stored first: 4.0 here, 3.2 in func_8006BDC0.
    MEM_W(GameProcess::push_speed, current_process(rdram)) = 0x40000;
    func_80057F94(rdram, ctx);
}

ZRV_FUNC void func_8006BDC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8006BF9C(rdram, ctx);
    MEM_W(GameProcess::push_speed, current_process(rdram)) = 0x33333;
    func_80057F94(rdram, ctx);
}

ZRV_FUNC void func_8006BDF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80005254(rdram, ctx);
    shake(rdram, ctx, 4, 4);
    voice(rdram, ctx, 6);
    // Shake and voice have already started, so a fighter in the air gets them too; the push and
    // animation below are for the ground.
    func_8006BF9C(rdram, ctx);
    push(rdram, ctx, 0x33333);
    play(rdram, ctx, 4, 28);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8006BF24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8000527C(rdram, ctx);
    func_8006BF9C(rdram, ctx);
    // Placed after the air test because the airborne path starts voice 6 by itself.
    voice(rdram, ctx, 6);
    pushed_steps(rdram, ctx, 0x26666);
    end_action(rdram, ctx);
}

// ---- Routine ends that park ----

ZRV_FUNC void func_8006BBF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    play(rdram, ctx, 3, 30);
    // Parking is the last act of the routine, so the frame is not left.
    func_8006D628(rdram, ctx);
}

ZRV_FUNC void func_8006BCB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    play(rdram, ctx, 3, 30);
    func_80058BA0(rdram, ctx);
    // The animation runs out before the process parks, so it does not stop halfway through.
    play_to_end(rdram, ctx, 3);
    func_8006D628(rdram, ctx);
}

// ---- Special sequences ----

// After 32 frames: with the chance 150 (outside the special mode) the
// approach and the squeeze sequence, which returns; else the hold.
ZRV_FUNC void func_8006C02C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    stand(rdram, ctx, 32);
    // When effects_off is set the draw is skipped altogether, so no chance is used up and the hold
    // follows.
    if (MEM_HU(0, effects_off) != 0 || !draw(rdram, ctx, 150)) {
        hold(rdram, ctx);
        return;
    }
    approach(rdram, ctx, 140);
    func_80021980(rdram, ctx);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8006C29C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    stand(rdram, ctx, 32);
    // The same choice as in func_8006C02C, but with the chance 125 and an approach to nearer than
    // 51 instead of 140, since the throw has to reach the opponent.
    if (MEM_HU(0, effects_off) == 0 && draw(rdram, ctx, 125)) {
        approach(rdram, ctx, 51);
        func_8006C160(rdram, ctx);
        return;
    }
    hold(rdram, ctx);
}

// The throw sequence: the opponent forced into its held routine, its held
// object carried along three offsets, the sequence state ended; parks.
ZRV_FUNC void func_8006C160(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    func_80026E20(rdram, ctx);
    own_sound(rdram, ctx, 2);
    func_8003E1A0(rdram, ctx);
    call1(rdram, ctx, func_8003DB54, S32(opponent_object(rdram)));
    play(rdram, ctx, 3, 7);
    opponent_restarts(rdram, ctx, kForcedRoutine);
    // The opponent's process makes the held object in its restarted routine. It needs this time to
    // run before carry_step reads the object from it.
    sleep(rdram, ctx, 40);
    carry_step(rdram, ctx, -35, 24);
    const gpr e = MEM_W(kHeldObject, opponent_process_of(rdram));
    // One above the owner's key puts the object next to the owner in the sort order. The sum is
    // stored in 16 bits, so a key of 0xFFFF would wrap to 0.
    MEM_H(GameObject::sort_key, e) = ADD32(MEM_HU(GameObject::sort_key, current_owner(rdram)), 1);
    sleep(rdram, ctx, 4);
    carry_step(rdram, ctx, -15, -13);
    sleep(rdram, ctx, 4);
    carry_step(rdram, ctx, -18, -18);
    sleep(rdram, ctx, 4);
    // Reached after 40 + 3 * 4 = 52 frames of sleep, once the last offset has been held for its 4
    // frames.
    func_80026FC4(rdram, ctx);
    func_8006D628(rdram, ctx);
}

// The opponent's routine during the throw sequence: its held object made
// and coloured; parks.
ZRV_FUNC void func_8006C110(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_80042934, 3);
    call2(rdram, ctx, func_800054A8, 36, 0);
    // Here the budget field takes the address of the process's own object, not a frame count. It
    // is stored ahead of the next two calls, which get no arguments.
    MEM_W(GameProcess::budget, current_process(rdram)) = S32(current_owner(rdram));
    func_80018948(rdram, ctx);
    func_8001A2B0(rdram, ctx);
    func_8006D628(rdram, ctx);
}
