// Knock-back and recovery reactions: the launches, push-backs and falls
// of the knock-back family with the heavy-hit landing, the staggers, the
// split corner push, the wait for the opponent's action to change, the
// move-history pick and the park.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "game/hits/reaction_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::reaction;
using namespace recompiled::game::data;

namespace {

// Plays the launches, falls, landings and staggers of a struck fighter, each script ending in the
// fighter's routine, a landing or a restart at another script's address. Launches run effects, an
// entry and plain_flight before a landing; the staggers share stagger_entry and stagger. The heavy
// landing, func_80059C44, recognises a second entry by the action code it set itself. A few
// helpers do return, among them the split corner push and the wait on the opponent, and they keep
// their values in saved registers or process words across calls. This constant is the address of
// func_8005A14C, handed to entries as their corner push.
constexpr int32_t kSplitPush = int32_t(0x8005A14C);
// A word of the fighter's own process. kSideWord has the same offset but is used on a side
// process, so the two don't collide.
constexpr int32_t kWatchedCode = 0x444;
constexpr int32_t kWaitingTag = 10;
// Doubles as the mark that the heavy landing is already running, so another script that set this
// action code would make func_80059C44 take its second-entry path.
constexpr uint16_t kHeavyLanding = 0x610;
constexpr int32_t kDazedTag = 28;
constexpr int32_t kSideWord = 0x444;  // of the side process started at a low health

// Fixes kind 1 and index 0 for all staggers, where the launches below pass kind 0.
inline void stagger_entry(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t airborne, int32_t pre) {
    entry(rdram, ctx, 1, airborne, 0, pre);
}

// Speed s away from the opponent, then the stagger (rocks, ticks).
inline void stagger(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t s, int32_t rocks, int32_t ticks) {
    speed(rdram, ctx, s);
    call2(rdram, ctx, func_800583F8, rocks, ticks);
}

// Holds the whole body of func_80059FBC and func_8005A01C; an edit here changes both.
inline void airborne_stagger(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    stagger_entry(rdram, ctx, airborne_a_entry, corner_push_a_entry);
    func_80005204(rdram, ctx);
    stagger(rdram, ctx, 0x19999, 3, 2);
}

// The two side effects every launch starts.
inline void launch_effects(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    effect(rdram, ctx, 4);
    effect(rdram, ctx, 1);
}

// The impact sounds and the big shake of a launch.
inline void launch_sounds(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    voice(rdram, ctx, 2);
    func_8000527C(rdram, ctx);
    shake(rdram, ctx, 10, 10);
}

// func_8006D674(owner, 3, 0, cycles, 3): the owner shaken sideways.
inline void shake_owner(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t cycles) {
    // The fifth argument goes on the stack at 0x10, after the four in r4 to r7, so the caller must
    // have entered a frame that covers that slot.
    MEM_W(0x10, ctx->r29) = 3;
    // Widened with its sign because the registers are 64 bits wide and hold 32-bit addresses
    // sign-extended.
    ctx->r4 = S64(S32(current_owner(rdram)));
    ctx->r5 = 3;
    ctx->r6 = 0;
    ctx->r7 = cycles;
    func_8006D674(rdram, ctx);
}

// Any object that isn't player 1's fighter is taken as player 2's, so pass only one of the two
// fighters.
inline int32_t health_of(uint8_t* rdram, gpr object) {
    return MEM_HU(0, S32(object) == MEM_W(0, fighter_object_p1) ? player_health_p1 : player_health_p2);
}

using Frame = StackFrame<0x18, 0>;
using FlightFrame = StackFrame<0x20, 0>;

}  // namespace

// ---- Launches, push-backs and falls (none returns but func_80059908) ----

ZRV_FUNC void func_80059690(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // func_80059908 returns, so its voice and shake play ahead of the entry. The flight then goes
    // at 1.6 sideways with a rise of 6.8.
    FlightFrame::enter(rdram, ctx);
    func_80059908(rdram, ctx);
    entry(rdram, ctx, 0, airborne_flight_entry, 9, 0);
    set_flags(rdram, 0x4);
    func_8000527C(rdram, ctx);
    set_flags(rdram, 0x800);
    effect(rdram, ctx, 4);
    side_process(rdram, ctx, 14);
    plain_flight(rdram, ctx, 0x19999, int32_t(0xFFF93334), 0x6CCC);
    func_800587C0(rdram, ctx);
}

// The launch effects start before the restart, and func_80059818 starts effect 4 again, so by this
// way in it is requested twice.
ZRV_FUNC void func_80059754(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    launch_effects(rdram, ctx);
    restart_current_process(rdram, ctx, int32_t(0x80059818));
}

// Leaves flag 0x800 set and then runs the same launch as func_80059754, without its two extra
// effects.
ZRV_FUNC void func_800597B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_flags(rdram, 0x800);
    restart_current_process(rdram, ctx, int32_t(0x80059818));
}

// Characters 30 and 31 played by a person take no special slot.
ZRV_FUNC void func_80059818(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    FlightFrame::enter(rdram, ctx);
    int32_t special = 9;
    const uint16_t who = character(rdram);
    if (who == 30 || who == 31) {
        // Asked only for these two characters; for everyone else slot 9 stands without the call.
        func_8006CD44(rdram, ctx);
        if (uint32_t(ctx->r2) == kYes) {
            special = 0;
        }
    }
    entry(rdram, ctx, 0, 0, special, 0);
    set_flags(rdram, 0x4);
    effect(rdram, ctx, 4);
    voice(rdram, ctx, 2);
    func_8000527C(rdram, ctx);
    side_process(rdram, ctx, 14);
    shake(rdram, ctx, 10, 10);
    // The sideways speed of 8.0 is the highest in this file, with the same rise and pull as
    // func_80059690.
    plain_flight(rdram, ctx, 0x80000, int32_t(0xFFF93334), 0x6CCC);
    func_800587C0(rdram, ctx);
}

// Must return with its frame left, because func_80059690 continues after it.
ZRV_FUNC void func_80059908(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    voice(rdram, ctx, 2);
    shake(rdram, ctx, 6, 6);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80059934(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call2(rdram, ctx, func_8000F910, 0, 28);
    move_cursor(rdram, 4);
    call1(rdram, ctx, func_8000DB98, 4);
    sleep(rdram, ctx, 8);
    control(rdram, ctx);
}

ZRV_FUNC void func_8005998C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // The airborne script is func_80059AE4 below, so the same hit has a sliding version on the
    // ground and a thrown one in the air.
    entry(rdram, ctx, 0, int32_t(0x80059AE4), 1, 0);
    opponent_sound(rdram, ctx, 2);
    voice(rdram, ctx, 9);
    shake(rdram, ctx, 10, 10);
    launch_effects(rdram, ctx);
    speed(rdram, ctx, 0x26666);
    call2(rdram, ctx, func_8000D98C, 4, 32);
    // The slide speed of 2.4 set above would otherwise still be on the owner when func_80059BC4
    // begins.
    stop(rdram, ctx);
    func_80059BC4(rdram, ctx);
}

ZRV_FUNC void func_80059A24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    FlightFrame::enter(rdram, ctx);
    entry(rdram, ctx, 0, 0, 1, 0);
    launch_effects(rdram, ctx);
    launch_sounds(rdram, ctx);
    // A rise of 5.1 against a pull of 0.425 is cancelled by twelve ticks' worth of pull;
    // func_80059AE4 rises at 6.8 and needs sixteen.
    plain_flight(rdram, ctx, 0x4CCCC, int32_t(0xFFFAE667), 0x6CCC);
    func_80058BA0(rdram, ctx);
    call1(rdram, ctx, func_8000D12C, 30);
    call1(rdram, ctx, func_8000DB98, 6);
    sleep(rdram, ctx, 4);
    call1(rdram, ctx, func_800587FC, 33);
}

// Serves as the airborne script of func_8005998C. The effects start before the entry here, while
// func_80059A24 starts them after it.
ZRV_FUNC void func_80059AE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    FlightFrame::enter(rdram, ctx);
    launch_effects(rdram, ctx);
    entry(rdram, ctx, 0, 0, 1, 0);
    launch_sounds(rdram, ctx);
    plain_flight(rdram, ctx, 0x66666, int32_t(0xFFF93334), 0x6CCC);
    func_80058BA0(rdram, ctx);
    call2(rdram, ctx, func_80058C78, 3, 1);
    sleep(rdram, ctx, 4);
    func_80058B18(rdram, ctx);
    func_8003DACC(rdram, ctx);
    call2(rdram, ctx, func_8000D98C, 4, 33);
    control(rdram, ctx);
}

// The ending of the slide in func_8005998C, which has already stopped the owner; it moves on to
// action 0x620 and then gives control back.
ZRV_FUNC void func_80059BC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_action(rdram, 0x620);
    call2(rdram, ctx, func_8000F910, 0, 37);
    call2(rdram, ctx, func_8000E0C0, 5, 16);
    control(rdram, ctx);
}

// Only adds a side process and a sound on the opponent's side before the heavy landing takes over.
ZRV_FUNC void func_80059C14(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    side_process(rdram, ctx, 3);
    opponent_sound(rdram, ctx, 5);
    func_80059C44(rdram, ctx);
}

// The heavy-hit landing: a second entry while it runs hands the opponent
// the same landing and skips it here.
ZRV_FUNC void func_80059C44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Landing = StackFrame<0x20, 1>;
    Landing::enter(rdram, ctx);
    func_800704EC(rdram, ctx);
    set_move(rdram, 6);
    func_80058014(rdram, ctx);
    func_8006D288(rdram, ctx);
    call1(rdram, ctx, func_8006C568, S32(current_process(rdram)));
    // This test must come before the action code is set further down, otherwise every first entry
    // would look like a repeat. The repeat leaves by func_80059E10 without the shaking or the long
    // wait.
    if (MEM_HU(GameProcess::action_code, current_process(rdram)) == kHeavyLanding) {
        call2(rdram, ctx, func_8006D730, 0, int32_t(0x80059C44));
        func_80059E10(rdram, ctx);
        return;
    }
    stop(rdram, ctx);
    set_flags(rdram, 0x4);
    func_8003E1A0(rdram, ctx);
    // True for a health of 0 to 8.
    if (health_of(rdram, current_owner(rdram)) < 9) {
        side_process(rdram, ctx, 23);
        // r2 still holds the side process that was just started, so no call may come between these
        // two lines.
        MEM_W(kSideWord, ctx->r2) = kDazedTag;
    }
    set_action(rdram, kHeavyLanding);
    clear_flags(rdram, 0x8);
    func_8000FD28(rdram, ctx);
    if (character(rdram) == 10) {
        // The cursor stays where it stood unless it lay past the first four
        // frames of set-1 animation 1 and not beyond that animation's end.
        ctx->r16 = MEM_W(GameProcess::anim_cursor, current_process(rdram));
        call2(rdram, ctx, func_8000F910, 1, 1);
        const uint32_t start = uint32_t(ctx->r2);
        func_8000D1A4(rdram, ctx);
        const uint32_t end = uint32_t(MEM_W(GameProcess::anim_cursor, current_process(rdram)));
        const uint32_t kept = uint32_t(ctx->r16);
        // With a start of 0x1000 and an end of 0x1040, a cursor of 0x100C or 0x1044 is written
        // back, while 0x1010 up to and including 0x1040 goes to the other branch. The comparison
        // is unsigned, as these are addresses with the top bit set.
        if (kept < start + 16 || end < kept) {
            MEM_W(GameProcess::anim_cursor, current_process(rdram)) = S32(kept);
        } else {
            call2(rdram, ctx, func_8000DAC4, 0, 1);
        }
    }
    // Two shakes in a row, a short one of 2 cycles and then one of 8, before the 96 ticks of
    // waiting.
    shake_owner(rdram, ctx, 2);
    shake_owner(rdram, ctx, 8);
    sleep(rdram, ctx, 96);
    func_80059E10(rdram, ctx);
}

// Back to the fighter's routine on the floor, or a fall to it first.
ZRV_FUNC void func_80059E10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    FlightFrame::enter(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    owner_call(rdram, ctx, func_8003E07C);
    // Only the exact answer kNo leads straight back to the fighter's routine; any other answer
    // takes the fall.
    if (uint32_t(ctx->r2) == kNo) {
        control(rdram, ctx);
        return;
    }
    // No sideways speed and a positive 0.85 upward-axis value, so the owner drops straight down
    // from the first tick.
    plain_flight(rdram, ctx, 0, 0xD999, 0x6CCC);
    func_800587C0(rdram, ctx);
}

// ---- Staggers, the split push, the waits and the park ----

ZRV_FUNC void func_80059EA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The shake happens before the restart, so a script that goes to func_80059EFC directly gets
    // the same stagger without it.
    Frame::enter(rdram, ctx);
    shake(rdram, ctx, 4, 4);
    restart_current_process(rdram, ctx, int32_t(0x80059EFC));
}

ZRV_FUNC void func_80059EFC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    stagger_entry(rdram, ctx, 0, corner_push_a_entry);
    func_800051DC(rdram, ctx);
    stagger(rdram, ctx, 0x30000, 3, 2);
}

// The stronger form of func_80059EA0: it runs in one piece, at 3.8 instead of 3.0, with four rocks
// of three ticks instead of three of two.
ZRV_FUNC void func_80059F54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    shake(rdram, ctx, 4, 4);
    stagger_entry(rdram, ctx, 0, corner_push_a_entry);
    func_800051DC(rdram, ctx);
    stagger(rdram, ctx, 0x3CCCC, 4, 3);
}

ZRV_FUNC void func_80059FBC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    airborne_stagger(rdram, ctx);
}

// The same script as func_80059FBC under an entry of its own.
ZRV_FUNC void func_8005A01C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    airborne_stagger(rdram, ctx);
}

ZRV_FUNC void func_8005A07C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80005204(rdram, ctx);
    stagger_entry(rdram, ctx, 0, kSplitPush);
    func_8006D038(rdram, ctx);
    // The speed depends on r2 from func_8006D038, read before the stagger makes further calls:
    // exactly 0x8000 gives 4.0, anything else 2.4.
    stagger(rdram, ctx, ctx->r2 == 0x8000 ? 0x40000 : 0x26666, 2, 3);
}

// The same opening as func_8005A07C, but the speed is always 1.6 and the rocking is three by two.
ZRV_FUNC void func_8005A0F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80005204(rdram, ctx);
    stagger_entry(rdram, ctx, 0, kSplitPush);
    stagger(rdram, ctx, 0x19999, 3, 2);
}

// Runs as a step of an entry, so unlike the scripts around it, it has to return. It fixes the
// threshold at 3.
ZRV_FUNC void func_8005A14C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r4 = 3;
    func_8005A16C(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The corner push (threshold a0) counted on the second hit counter.
ZRV_FUNC void func_8005A16C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    // func_80056C24 reads combo_hits, so the second counter is lent to it under that name. With 5
    // combo hits and 2 second hits it sees 2, and afterwards the 5 is put back. Anything it writes
    // to combo_hits itself is lost.
    ctx->r16 = MEM_HU(GameProcess::combo_hits, current_process(rdram));
    MEM_HU(GameProcess::combo_hits, current_process(rdram)) = MEM_HU(GameProcess::second_hits, current_process(rdram));
    ctx->r4 &= 0xFFFF;
    func_80056C24(rdram, ctx);
    MEM_HU(GameProcess::combo_hits, current_process(rdram)) = uint16_t(ctx->r16);
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

// Waits for the opponent's action to change, then passes the owner to the fighter's routine.
ZRV_FUNC void func_8005A1B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8005A1E8(rdram, ctx);
    ctx->r4 = S64(S32(current_owner(rdram)));
    func_8004C13C(rdram, ctx);
}

// Returns after a pass in which the opponent's action code differs from
// the one seen first.
ZRV_FUNC void func_8005A1E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    const gpr p = current_process(rdram);
    // The code is kept in the process, not in a register, so it is still there after the waits in
    // the loop.
    MEM_W(kWatchedCode, p) = MEM_HU(GameProcess::action_code, MEM_W(GameProcess::opponent_process, p));
    do {
        // The tag is present only while the wait runs and is cleared before the test, so it never
        // outlasts this routine.
        MEM_HU(GameProcess::wait_tag, current_process(rdram)) = kWaitingTag;
        ctx->r4 = 2;
        func_8005A88C(rdram, ctx);
        MEM_HU(GameProcess::wait_tag, current_process(rdram)) = 0;
    } while (uint32_t(MEM_HU(GameProcess::action_code, MEM_W(GameProcess::opponent_process, current_process(rdram)))) ==
             uint32_t(MEM_W(kWatchedCode, current_process(rdram))));
    Frame::leave(rdram, ctx);
}

// a0 = a fighter object: its move-history buffer into +0x420.
ZRV_FUNC void func_8005A260(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Stores the address of the buffer, not its contents. As in health_of, any object other than
    // player 1's fighter selects player 2's.
    MEM_W(GameProcess::scratch_value, current_process(rdram)) =
        S32(ctx->r4) == MEM_W(0, fighter_object_p1) ? move_history_p1 : move_history_p2;
}

// Parks the process through func_8006D628, the same call that ends func_80053E30, so no
// Frame::leave follows.
ZRV_FUNC void func_8005A2A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8006D628(rdram, ctx);
}
