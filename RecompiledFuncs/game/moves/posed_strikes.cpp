// Fighter routines of posed strikes and pushes: each opens with the lead-in
// sequence, strikes or pushes, hands the opponent a reaction and closes;
// with four of the opponents' reactions.
#include "game/common/game_data.h"
#include "game/moves/action_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::act;
using namespace recompiled::game::data;

namespace {

// Runs each attack as a timed script on the fighter's process and starts the reaction on the
// opponent's process by guest address, after which both advance side by side through their sleeps.
// Inside a reaction, self and object therefore mean the opponent. Fixed tick counts keep the two
// in step, so a changed sleep on one side shifts it against the other. Speeds are 16.16 fixed
// point: 0x80000 is 8 pixels a tick.
constexpr int32_t kStrikeId = 11;

}  // namespace

ZRV_FUNC void func_80017DC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    song(rdram, ctx);
    // Pairs with put_base_back, which has to come before the closing call so that the replaced
    // base does not outlast the move.
    load_keeping_base(rdram, ctx, 14);
    animation(rdram, ctx, 0, 0);
    lead_in(rdram, ctx, 18);
    func_80026E20(rdram, ctx);
    func_8001A020(rdram, ctx);
    push_self_toward(rdram, ctx, 0x80000);
    sleep(rdram, ctx, 8);
    call2(rdram, ctx, func_8005A570, kStrikeId, 0xFFFF);
    pieces::set_flags(rdram, object(rdram), 0, 0x400);
    sleep(rdram, ctx, 72);
    sound(rdram, ctx, 146);
    // The push from above is still in force until here; stopping comes before the height is set,
    // so that no leftover speed carries the fighter off the floor line.
    stop(rdram, ctx, object(rdram));
    func_8006D9E8(rdram, ctx);
    // 0x18 is the object's vertical position; writing the process's floor value lands the fighter
    // exactly, however far the jump had got.
    MEM_H(0x18, object(rdram)) = MEM_H(GameProcess::floor, self(rdram));
    sort_key(rdram, object(rdram), 78);
    run(rdram, ctx, 7);
    opponent_runs(rdram, ctx, int32_t(0x80017F78));
    view_shake(rdram, ctx, 10, 10);
    sleep(rdram, ctx, 4);
    run(rdram, ctx, 3);
    mark_hit(rdram, object(rdram));
    sleep(rdram, ctx, 48);
    pieces::set_flags(rdram, object(rdram), 0x20, 0);
    put_base_back(rdram, ctx);
    close_and_restart(rdram, ctx);
}

ZRV_FUNC void func_80017F78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    voice(rdram, ctx, 9);
    // Three rounds of 6 ticks put the hit sounds and shake of func_80017FD0 18 ticks after the
    // reaction starts.
    for (ctx->r16 = 3; ctx->r16 != 0; ctx->r16 = ctx->r16 - 1) {  // s0 counts across the sleeps
        helper(rdram, ctx, 32);
        sleep(rdram, ctx, 6);
    }
    func_80017FD0(rdram, ctx);
}

// Serves both as the tail of func_80017F78 and as a full reaction that func_800181F0 starts
// directly, so a change here affects both attacks.
ZRV_FUNC void func_80017FD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sound(rdram, ctx, 36);
    sound(rdram, ctx, 37);
    view_shake(rdram, ctx, 10, 10);
    mark_hit(rdram, object(rdram));
    idle(rdram, ctx);
}

ZRV_FUNC void func_80018044(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    song(rdram, ctx);
    animation(rdram, ctx, 1, 7);
    lead_in(rdram, ctx, 18);
    func_80026E20(rdram, ctx);
    sleep(rdram, ctx, 24);
    sound(rdram, ctx, 149);
    push_self_toward(rdram, ctx, 0x26666);
    run(rdram, ctx, 7);
    opponent_runs(rdram, ctx, int32_t(0x80019AC8));
    // Takes the opponent's process and object explicitly because this still runs on the fighter's
    // process; 0x19999 is about 1.6 pixels a tick, slower than the fighter's own 2.4.
    push_away(rdram, ctx, opponent_process(rdram), opponent(rdram), 0x19999);
    run(rdram, ctx, 6);
    stop(rdram, ctx, object(rdram));
    sleep(rdram, ctx, 8);
    // The opponent is stopped 8 ticks after the fighter, so it slides about 13 pixels further (8 x
    // 1.6) and a gap opens.
    stop(rdram, ctx, opponent(rdram));
    call2(rdram, ctx, func_8000E0C0, 5, 16);
    animation(rdram, ctx, 1, 7);
    skip(rdram, ctx, 5);
    step(rdram, ctx, object(rdram));
    // Replaces the reaction started above, returning the opponent to idle while the fighter holds
    // its pose for 40 more ticks.
    opponent_runs(rdram, ctx, idle_entry);
    sleep(rdram, ctx, 40);
    close_and_restart(rdram, ctx);
}

ZRV_FUNC void func_80018164(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    song(rdram, ctx);
    animation(rdram, ctx, 1, 11);
    lead_in(rdram, ctx, 18);
    sleep(rdram, ctx, 48);
    sound(rdram, ctx, 146);
    run(rdram, ctx, 4);
    opponent_runs(rdram, ctx, int32_t(0x800191B0));
    view_shake(rdram, ctx, 10, 10);
    sleep(rdram, ctx, 64);
    run(rdram, ctx, 4);
    sleep(rdram, ctx, 48);
    close_and_stay(rdram, ctx);
}

ZRV_FUNC void func_800181F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    song(rdram, ctx);
    load_keeping_base(rdram, ctx, 21);
    animation(rdram, ctx, 0, 0);
    lead_in(rdram, ctx, 18);
    run(rdram, ctx, 5);
    opponent_runs(rdram, ctx, int32_t(0x80017FD0));
    view_shake(rdram, ctx, 10, 10);
    sleep(rdram, ctx, 32);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 64);
    put_base_back(rdram, ctx);
    close_and_stay(rdram, ctx);
}

ZRV_FUNC void func_800182D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    song(rdram, ctx);
    animation(rdram, ctx, 1, 4);
    lead_in(rdram, ctx, 18);
    run(rdram, ctx, 5);
    opponent_runs(rdram, ctx, int32_t(0x80018334));
    // Leaves time for func_80018334 to play on the opponent's process before the move closes.
    sleep(rdram, ctx, 192);
    close_and_restart(rdram, ctx);
}

// The opponent pushed away, posed and shaken with a colour effect.
ZRV_FUNC void func_80018334(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    turn_to_opponent(rdram, ctx, object(rdram));
    // The same call as in func_80018044, but here the process and object are the current ones,
    // since the opponent itself is running.
    push_away(rdram, ctx, self(rdram), object(rdram), 0x33333);
    func_800053E4(rdram, ctx);
    voice(rdram, ctx, 2);
    call2(rdram, ctx, func_8000D98C, 5, 32);
    stop(rdram, ctx, object(rdram));
    voice(rdram, ctx, 9);
    call2(rdram, ctx, func_8000DA0C, 0, 76);
    // r4 to r7 are the argument registers a0 to a3; they are filled right before the call because
    // earlier calls may overwrite them.
    ctx->r4 = MEM_HU(0x40, object(rdram));
    ctx->r5 = 6;
    ctx->r6 = 3;
    ctx->r7 = int32_t(0x800A4E18);
    func_80001DA0(rdram, ctx);
    pieces::shake(rdram, ctx, object(rdram), 3, 0, 20, 3);
    mark_hit(rdram, object(rdram));
    helper(rdram, ctx, 21);
    idle(rdram, ctx);
}

ZRV_FUNC void func_80018434(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    song(rdram, ctx);
    load_keeping_base(rdram, ctx, 22);
    animation(rdram, ctx, 0, 0);
    lead_in(rdram, ctx, 18);
    push_self_toward(rdram, ctx, 0x66666);
    run(rdram, ctx, 4);
    opponent_runs(rdram, ctx, int32_t(0x80018524));
    // The fighter keeps its 6.4 pixels a tick through the strike and halts only once the opponent
    // has been launched.
    stop(rdram, ctx, object(rdram));
    sleep(rdram, ctx, 16);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 16);
    put_base_back(rdram, ctx);
    close_and_stay(rdram, ctx);
}

// The opponent thrown up in a leap and landed.
ZRV_FUNC void func_80018524(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using LeapFrame = StackFrame<0x18, 0>;
    LeapFrame::enter(rdram, ctx);
    particle(rdram, ctx, 1);
    view_shake(rdram, ctx, 6, 6);
    voice(rdram, ctx, 9);
    func_800053E4(rdram, ctx);
    // Clears the per-tick hook before the leap, so one left by an earlier action does not keep
    // running during the flight.
    MEM_W(GameProcess::tick_hook, self(rdram)) = 0;
    // Negative is upward: 0xFFEE2667 is about -17.85 pixels a tick, against 2.4 sideways.
    leap(rdram, ctx, object(rdram), 0x26666, int32_t(0xFFEE2667), 0x4400, 4, 30);
    func_800587C0(rdram, ctx);
    // Unlike the other three reactions, this one does not finish in idle, so it must release the
    // frame it entered, with the same size.
    LeapFrame::leave(rdram, ctx);
}
