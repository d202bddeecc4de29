// Fighter routines that close in on the opponent and strike, lift it in
// the air or break it into pieces, with the opponents' reactions.
#include "game/common/game_data.h"
#include "game/moves/action_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::act;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kStrikeId = 11;

void sounds_36_37(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sound(rdram, ctx, 36);
    sound(rdram, ctx, 37);
}
// The opponent held: both stopped after the push, played and left idle.
void hold_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The opponent's process starts func_80019AC8, which loops without an exit, so the idle_entry
    // call below is what ends the hold. A caller that leaves out that second switch keeps the
    // opponent shaking.
    opponent_runs(rdram, ctx, int32_t(0x80019AC8));
    stop(rdram, ctx, object(rdram));
    stop(rdram, ctx, opponent(rdram));
    call2(rdram, ctx, func_8000E0C0, 5, 32);
    opponent_runs(rdram, ctx, idle_entry);
    sleep(rdram, ctx, 8);
}
// The lift: a rise until the object is `rise` above its standing line and
// an approach to within `reach` of the opponent, each at least a tick.
void rise_and_approach(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t rise, int32_t reach) {
    // 0xFFFFE4CD is -0x1B33, about -0.11 pixels per tick squared in 16.16. Y grows downward, so
    // this speeds the object upward. With the floor at 200 and `rise` 47, the loop ends once the
    // object's y is 153 or less.
    MEM_W(0x08, object(rdram)) = int32_t(0xFFFFE4CD);
    do {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
    } while (int32_t(MEM_H(GameProcess::floor, self(rdram))) - int32_t(MEM_H(0x18, object(rdram))) < rise);
    stop(rdram, ctx, object(rdram));
    do {
        sleep(rdram, ctx, 1);
        // The push is renewed on each pass, half a pixel a tick, and the distance is tested only
        // after the sleep. An object already within `reach` therefore still spends one tick here.
        push_self_toward(rdram, ctx, 0x8000);
        func_8000E184(rdram, ctx);
    } while (SIGNED(abs_dx(rdram, object(rdram), opponent(rdram))) > reach);
    stop(rdram, ctx, object(rdram));
    call1(rdram, ctx, func_80019D00, 48);
    // Both objects get the same upward acceleration, 0xFFFF2667 or -0.85, so they climb together.
    // It is still in force when this helper returns, and the callers end the climb with stop_both.
    // func_800196FC also reads the fighter's copy to move the pieces.
    MEM_W(0x08, object(rdram)) = int32_t(0xFFFF2667);
    MEM_W(0x08, opponent(rdram)) = int32_t(0xFFFF2667);
}
void stop_both(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    stop(rdram, ctx, object(rdram));
    stop(rdram, ctx, opponent(rdram));
}
// The first piece of the burst chain and the one after it (0 for none).
gpr first_piece(uint8_t* rdram) { return MEM_W(kFirstPiece, self(rdram)); }
// The word at +4 of a piece links to the next one. The test keeps an empty chain from being
// followed through address 4.
gpr second_piece(uint8_t* rdram, gpr first) { return first != 0 ? gpr(MEM_W(4, first)) : 0; }

}  // namespace

// Closes in at a run and strikes within 76.
ZRV_FUNC void func_80018C10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    song(rdram, ctx);
    load_keeping_base(rdram, ctx, 3);
    animation(rdram, ctx, 0, 0);
    lead_in(rdram, ctx, 18);
    func_80026E20(rdram, ctx);
    func_8001A020(rdram, ctx);
    // 0x80000 is 8 pixels a tick. Against an opponent that stands still, a run from farther away
    // ends between 69 and 76 pixels, because the distance is tested once per tick.
    push_self_toward(rdram, ctx, 0x80000);
    sleep(rdram, ctx, 1);
    call2(rdram, ctx, func_8005A570, kStrikeId, 0xFFFF);
    period(rdram, ctx, 4);
    do {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
    } while (SIGNED(abs_dx(rdram, object(rdram), opponent(rdram))) > 76);
    animation(rdram, ctx, 0, 0);
    func_8000D1A4(rdram, ctx);
    step(rdram, ctx, object(rdram));
    stop(rdram, ctx, object(rdram));
    view_shake(rdram, ctx, 10, 10);
    // func_80018D94 now runs in the opponent's process, while this one sleeps 96 ticks before it
    // changes its pose and puts the base back.
    opponent_runs(rdram, ctx, int32_t(0x80018D94));
    sleep(rdram, ctx, 96);
    animation(rdram, ctx, 0, 0);
    step(rdram, ctx, object(rdram));
    // Pairs with load_keeping_base near the top. The routines here that load this way put the base
    // back just before they close or restart.
    put_base_back(rdram, ctx);
    close_and_stay(rdram, ctx);
}

// The opponent knocked away in a leap with the push speed of its side.
ZRV_FUNC void func_80018D94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    particle(rdram, ctx, 1);
    view_shake(rdram, ctx, 6, 6);
    voice(rdram, ctx, 9);
    func_800053E4(rdram, ctx);
    push_away(rdram, ctx, self(rdram), object(rdram), 0xF3333);
    // The horizontal speed at +0x0C comes from the global for the object's side and replaces
    // whatever push_away left there, so this line has to follow that call.
    MEM_W(0x0C, object(rdram)) = MEM_W(0, side(rdram, object(rdram)) == 0 ? fighter_speed_p1 : fighter_speed_p2);
    // Clears the per-tick hook, so that one set by an earlier routine does not go on running
    // during the leap.
    MEM_W(GameProcess::tick_hook, self(rdram)) = 0;
    leap(rdram, ctx, object(rdram), 13, int32_t(0xFFF93334), 0x5199, 4, 30);
    func_80058BA0(rdram, ctx);
    call2(rdram, ctx, func_80058C78, 3, 1);
    sleep(rdram, ctx, 4);
    idle(rdram, ctx);
}

// The lift over the shoulder.
ZRV_FUNC void func_80018E90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    song(rdram, ctx);
    load_keeping_base(rdram, ctx, 18);
    func_80026E20(rdram, ctx);
    animation(rdram, ctx, 0, 0);
    lead_in(rdram, ctx, 10);
    call2(rdram, ctx, func_8000E0C0, 3, 16);
    opponent_runs(rdram, ctx, int32_t(0x800190BC));
    func_80019FD8(rdram, ctx);
    func_8006D9E8(rdram, ctx);
    flip(rdram, ctx, object(rdram));
    move_by(rdram, ctx, object(rdram), -32, -61);
    func_8001A020(rdram, ctx);
    func_8006CECC(rdram, ctx);
    // The opponent is pushed away from the fighter and the fighter toward the opponent, both at
    // 0x26666, or 2.4 pixels a tick. They travel the same way and the gap between them holds.
    push_away(rdram, ctx, opponent_process(rdram), opponent(rdram), 0x26666);
    push_self_toward(rdram, ctx, 0x26666);
    animation(rdram, ctx, 0, 0);
    func_8000D1A4(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    call2(rdram, ctx, func_8000E0C0, 4, 26);
    mark_hit(rdram, opponent(rdram));
    stop(rdram, ctx, object(rdram));
    sleep(rdram, ctx, 64);
    func_80026FC4(rdram, ctx);
    call2(rdram, ctx, func_8005A570, kStrikeId, 0xFFFF);
    func_8000F9B0(rdram, ctx);
    call2(rdram, ctx, func_8000DA0C, 0, 0);
    func_8000F978(rdram, ctx);
    const gpr o = object(rdram);
    // The halfword writes change only the whole pixels of the 16.16 position and leave the
    // fraction alone. X is set from the view, not from the old place: with view_x at 100 the
    // object lands at 176. The speed below, 0xFFFE4CCD, is 1.7 pixels a tick upward.
    MEM_H(0x18, o) = MEM_H(0x18, o) + 122;
    MEM_H(0x14, o) = MEM_H(0, view_x) + 76;
    MEM_W(0x10, o) = int32_t(0xFFFE4CCD);
    put_base_back(rdram, ctx);
    restart_base(rdram, ctx);
}

// The opponent's side of func_80018E90. The loop has no exit and no sleep of its own, so it relies
// on func_8000D98C to let time pass and lasts until the opponent's process is given another
// routine.
ZRV_FUNC void func_800190BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sleep(rdram, ctx, 8);
    voice(rdram, ctx, 9);
    for (;;) {
        call2(rdram, ctx, func_8000D98C, 3, 28);
    }
}

// Runs the animation in two parts. The opponent's burst, func_800191B0, starts after the first,
// and the second follows 48 ticks later.
ZRV_FUNC void func_800190F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    song(rdram, ctx);
    animation(rdram, ctx, 1, 6);
    lead_in(rdram, ctx, 18);
    func_80026E20(rdram, ctx);
    sound(rdram, ctx, 146);
    sleep(rdram, ctx, 48);
    run(rdram, ctx, 5);
    view_shake(rdram, ctx, 8, 8);
    opponent_runs(rdram, ctx, int32_t(0x800191B0));
    sounds_36_37(rdram, ctx);
    sleep(rdram, ctx, 48);
    run(rdram, ctx, 5);
    close_and_stay(rdram, ctx);
}

// The opponent bursts into pieces; the first two are marked.
ZRV_FUNC void func_800191B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    view_shake(rdram, ctx, 6, 6);
    voice(rdram, ctx, 9);
    func_800053E4(rdram, ctx);
    particle(rdram, ctx, 8);
    func_80018948(rdram, ctx);
    // The chain is read after func_80018948 has run, as in func_800196FC. A chain of one piece
    // gives 0 for the second, and the loop skips it.
    const gpr first = first_piece(rdram);
    const gpr second = second_piece(rdram, first);
    for (gpr piece : {first, second}) {
        if (piece != 0) {
            mark_hit(rdram, piece);
        }
    }
    idle(rdram, ctx);
}

ZRV_FUNC void func_8001925C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    song(rdram, ctx);
    load_keeping_base(rdram, ctx, 10);
    animation(rdram, ctx, 0, 4);
    func_80019E74(rdram, ctx);
    sleep(rdram, ctx, 18);
    animation(rdram, ctx, 0, 4);
    func_8000D1A4(rdram, ctx);
    func_80026E20(rdram, ctx);
    sleep(rdram, ctx, 48);
    sound(rdram, ctx, 149);
    push_self_toward(rdram, ctx, 0x19999);
    run(rdram, ctx, 5);
    hold_opponent(rdram, ctx);
    // Puts the fighter's whole-pixel height back on its process's floor line before the base
    // returns.
    MEM_H(0x18, object(rdram)) = MEM_H(GameProcess::floor, self(rdram));
    put_base_back(rdram, ctx);
    close_and_restart(rdram, ctx);
}

// The same approach and hold as func_8001925C, but nothing is loaded over the base, so there is no
// put_base_back at the end.
ZRV_FUNC void func_80019A08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    song(rdram, ctx);
    animation(rdram, ctx, 1, 10);
    lead_in(rdram, ctx, 18);
    func_80026E20(rdram, ctx);
    sleep(rdram, ctx, 48);
    push_self_toward(rdram, ctx, 0x19999);
    run(rdram, ctx, 5);
    hold_opponent(rdram, ctx);
    close_and_restart(rdram, ctx);
}

ZRV_FUNC void func_80019B90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    song(rdram, ctx);
    load_keeping_base(rdram, ctx, 1);
    animation(rdram, ctx, 0, 0);
    lead_in(rdram, ctx, 18);
    func_80026E20(rdram, ctx);
    sleep(rdram, ctx, 24);
    sound(rdram, ctx, 149);
    push_self_toward(rdram, ctx, 0x19999);
    run(rdram, ctx, 5);
    opponent_runs(rdram, ctx, int32_t(0x80019AC8));
    // The opponent moves off at 0x19999, the speed of the fighter's own approach, so the two slide
    // along together. The fighter stops first; over the 8 ticks until the opponent's stop, 1.6
    // pixels a tick carries it about 13 pixels further if nothing else changes its speed.
    push_away(rdram, ctx, opponent_process(rdram), opponent(rdram), 0x19999);
    call2(rdram, ctx, func_8000E0C0, 6, 2);
    stop(rdram, ctx, object(rdram));
    sleep(rdram, ctx, 8);
    stop(rdram, ctx, opponent(rdram));
    call2(rdram, ctx, func_8000E0C0, 7, 10);
    animation(rdram, ctx, 0, 0);
    skip(rdram, ctx, 4);
    step(rdram, ctx, object(rdram));
    opponent_runs(rdram, ctx, idle_entry);
    sleep(rdram, ctx, 40);
    put_base_back(rdram, ctx);
    close_and_restart(rdram, ctx);
}

// The held opponent: posed, then shaken with sparks for good.
ZRV_FUNC void func_80019AC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    voice(rdram, ctx, 9);
    turn_to_opponent(rdram, ctx, object(rdram));
    call2(rdram, ctx, func_8000D98C, 3, 30);
    run(rdram, ctx, 3);
    // Repeats until the attacker's routine switches this process to idle_entry, as hold_opponent
    // and func_80019B90 do.
    for (;;) {
        particle(rdram, ctx, 7);
        voice(rdram, ctx, 9);
        sound(rdram, ctx, 36);
        shake_object(rdram, ctx, 3, 0, 5);
        particle(rdram, ctx, 7);
        sound(rdram, ctx, 37);
        shake_object(rdram, ctx, 5, 0, 3);
    }
}

ZRV_FUNC void func_800193AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    opponent_runs(rdram, ctx, idle_entry);
    call2(rdram, ctx, func_8000DA70, 0, 76);
    func_80019FD8(rdram, ctx);
    song(rdram, ctx);
    animation(rdram, ctx, 1, 5);
    lead_in(rdram, ctx, 64);
    func_80026E20(rdram, ctx);
    sound(rdram, ctx, 38);
    run(rdram, ctx, 5);
    move_by(rdram, ctx, object(rdram), 25, 0);
    // The process's object is swapped for the opponent so that the particle call works on that
    // one. It must be restored at once, because the later steps find the fighter through
    // object(rdram).
    const gpr kept = object(rdram);
    set_object(rdram, opponent(rdram));
    particle(rdram, ctx, 6);
    set_object(rdram, kept);
    // The opponent shakes in its own process through func_800194BC while the fighter calls the
    // same func_800194E4 directly, so both shake over the same stretch.
    opponent_runs(rdram, ctx, int32_t(0x800194BC));
    func_800194E4(rdram, ctx);
    animation(rdram, ctx, 1, 5);
    skip(rdram, ctx, 3);
    run(rdram, ctx, 5);
    opponent_runs(rdram, ctx, stand_routine);
    sleep(rdram, ctx, 48);
    close_and_stay(rdram, ctx);
}

ZRV_FUNC void func_800194BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800194E4(rdram, ctx);
    idle(rdram, ctx);
}

// Unlike the routines that finish in idle or a close, this one returns to its caller, so it must
// leave the frame it entered.
ZRV_FUNC void func_800194E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using ShakeFrame = StackFrame<0x18, 0>;
    ShakeFrame::enter(rdram, ctx);
    shake_object(rdram, ctx, 6, 0, 16);
    ShakeFrame::leave(rdram, ctx);
}

// The lift and hold: the fighter rises, closes in, lifts the opponent with
// it and lets an effect finish it.
ZRV_FUNC void func_80019520(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    song(rdram, ctx);
    animation(rdram, ctx, 1, 6);
    lead_in(rdram, ctx, 1);
    func_80026E20(rdram, ctx);
    period(rdram, ctx, 5);
    rise_and_approach(rdram, ctx, 47, 6);
    call1(rdram, ctx, func_80019D00, 24);
    stop_both(rdram, ctx);
    voice_for_opponent(rdram, ctx, 9);
    sleep(rdram, ctx, 48);
    call1(rdram, ctx, func_80019D48, 27);
    // The result is copied out of r2 before another call can overwrite it; 0 means there is no
    // effect process to set up. Otherwise the effect gets the fighter, object and process, as its
    // opponent.
    const gpr effect = ctx->r2;
    if (effect != 0) {
        MEM_W(GameProcess::opponent, effect) = S32(object(rdram));
        MEM_W(GameProcess::opponent_process, effect) = S32(self(rdram));
    }
    view_shake(rdram, ctx, 8, 12);
    sounds_36_37(rdram, ctx);
    sleep(rdram, ctx, 32);
    sounds_36_37(rdram, ctx);
    sleep(rdram, ctx, 16);
    close_and_stay(rdram, ctx);
}

// The opponent breaks while lifted: its first two pieces rise with the
// attacker until it lets go, then the first bounces on a lowered floor.
ZRV_FUNC void func_800196FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    view_shake(rdram, ctx, 6, 6);
    voice(rdram, ctx, 9);
    sounds_36_37(rdram, ctx);
    particle(rdram, ctx, 8);
    func_80018948(rdram, ctx);
    ctx->r16 = first_piece(rdram);  // the two pieces, kept in s0 and s1
    ctx->r17 = second_piece(rdram, ctx->r16);
    for (gpr piece : {ctx->r16, ctx->r17}) {
        if (piece != 0) {
            // The pieces start with no vertical speed, so their climb is built only from the
            // acceleration added in the loop below.
            MEM_W(0x10, piece) = 0;
        }
    }
    // This runs in the broken opponent's process, so opponent(rdram) is the attacker.
    // func_80019874 ends the loop by setting this process's kKeep word to 1.
    while (MEM_W(kKeep, self(rdram)) == 0) {
        for (gpr piece : {ctx->r16, ctx->r17}) {
            if (piece != 0) {
                // Speed is updated before position. At -0.85 per tick squared the steps are 0.85,
                // 1.7 and 2.55 pixels, 5.1 upward after three ticks. The full word at +0x18 is
                // used so that the fractions add up.
                MEM_W(0x10, piece) = ADD32(MEM_W(0x10, piece), MEM_W(0x08, opponent(rdram)));
                MEM_W(0x18, piece) = ADD32(MEM_W(0x18, piece), MEM_W(0x10, piece));
            }
        }
        sleep(rdram, ctx, 1);
    }
    sleep(rdram, ctx, 48);
    set_object(rdram, ctx->r16);
    if (ctx->r16 != 0) {
        // floor_y is global, so later readers see the new line too. Y grows downward: taking 20
        // from a floor of 200 gives 180, which is higher on the screen.
        MEM_H(0, floor_y) = MEM_H(0, floor_y) - MEM_H(0x48, ctx->r16);
    }
    period(rdram, ctx, 5);
    // The speeds passed are 5.1 downward, then 5.1, 3.4 and 1.7 upward, so the rebounds die away.
    call2(rdram, ctx, func_8001C540, 0x51999, 0x6666);
    call2(rdram, ctx, func_8001C540, int32_t(0xFFFAE667), 0x4CCC);
    call2(rdram, ctx, func_8001C540, int32_t(0xFFFC999A), 0x3333);
    call2(rdram, ctx, func_8001C540, int32_t(0xFFFE4CCD), 0x3333);
    idle(rdram, ctx);
}

// The lift and break.
ZRV_FUNC void func_80019874(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    song(rdram, ctx);
    animation(rdram, ctx, 1, 6);
    func_8000D1A4(rdram, ctx);
    func_80019E74(rdram, ctx);
    animation(rdram, ctx, 1, 6);
    func_80026E20(rdram, ctx);
    period(rdram, ctx, 5);
    rise_and_approach(rdram, ctx, 40, 12);
    // Must come after rise_and_approach, which sets the acceleration that func_800196FC copies to
    // the pieces.
    opponent_runs(rdram, ctx, int32_t(0x800196FC));
    call1(rdram, ctx, func_80019D00, 24);
    stop_both(rdram, ctx);
    // Releases the pieces from their climb once both fighters have stopped. The opponent's routine
    // then waits 48 ticks of its own, so its bounces begin at about the end of the first sleep
    // below.
    MEM_W(kKeep, opponent_process(rdram)) = 1;
    sleep(rdram, ctx, 48);
    sleep(rdram, ctx, 32);
    close_and_stay(rdram, ctx);
}
