// The throw moves: each seizes the opponent, plays the grab and the throw
// on both fighters and releases the opponent into a flight, skipping to
// its abort target once the opponent has broken free; then the end of
// the move.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

// Room for the flight runner's two stack words.
using Frame = StackFrame<0x20, 0>;

// On return the thrower's action code is 0x504, its process has noted the opponent's script
// address and object, and the opponent's process has been restarted in the hold loop, waiting on
// that code.
void seize(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own_object(rdram);
    func_80042698(rdram, ctx);
}
// Both script numbers are cut to signed 16 bits on the other side. This seizure sets
// hold_countdown to 48 and does not turn the opponent, so a move that needs the turn makes that
// call itself.
void seize_with(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t own_script, int32_t opponent_script) {
    ctx->r4 = own_object(rdram);
    ctx->r5 = own_script;
    ctx->r6 = opponent_script;
    func_800427D8(rdram, ctx);
}
// Selects script 35 before playing it, so a script chosen by seize_with is replaced when a move
// calls this afterwards.
void grab(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) {
    ctx->r4 = ticks;
    func_80042668(rdram, ctx);
}
void both(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) {
    ctx->r4 = ticks;
    func_80075774(rdram, ctx);
}
void own_frame(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own_object(rdram);
    func_8000D408(rdram, ctx);
}
// The address is sign-extended, 0x80041600 becoming 0xFFFFFFFF80041600, the form a 32-bit address
// takes in a 64-bit MIPS register. The opponent's script cursor is loaded from this process's
// param_table, which the seizure filled, so that field must stay untouched between seizure and
// release.
void release(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t flight) {
    ctx->r4 = S64(int32_t(flight));
    func_80042580(rdram, ctx);
}
// The own object dropped back to the ground, the animation frozen.
void fall(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t h, int32_t v, uint32_t ticks) {
    ctx->r4 = own_object(rdram);
    ctx->r5 = h;
    ctx->r6 = v;
    ctx->r7 = 0x6CCC;
    // The fifth and sixth arguments go on the stack, at 0x10 and 0x14. This helper does not move
    // r29, so they land in the calling move's frame, which must have room for them; the -1 keeps
    // the current script.
    MEM_W(0x10, ctx->r29) = S32(ticks);
    MEM_W(0x14, ctx->r29) = -1;
    func_8006EC50(rdram, ctx);
}
void hop(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The hook is cleared here and not in fall, so a move that calls fall directly keeps its hook
    // running on the way down.
    MEM_W(GameProcess::tick_hook, current(rdram)) = 0;
    fall(rdram, ctx, 0, 0x14666, 0xFFF);
}
bool aborted(uint8_t* rdram) { return opponent_broke_free(rdram); }

// The common shape: seize, [abort], grab g, abort, wait w, [abort], snd4,
// both b, abort, release E; false when it stopped at an abort.
struct Plain {
    // When false, the first test comes only after the grab has run to its end.
    bool abort_after_seize;
    int32_t grab;
    // Ticks slept once, whereas grab and both are ticks per frame.
    int32_t wait;
    // When false, an opponent that breaks free during the wait is noticed only after the sound and
    // both.
    bool abort_after_wait;
    int32_t both;
    // Entry address at which the opponent's process restarts; it must be one of the flight
    // routines, since nothing returns to the hold loop from there.
    uint32_t flight;
};
// With {false, 3, 3, true, 2, kBounce32} the grab runs at 3 ticks per frame, the wait lasts 3
// ticks and both runs at 2, with tests after the grab, the wait and both. A false result means the
// release was not reached, so the callers skip their finish and go straight to the end of the
// move.
bool plain_throw(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const Plain& p) {
    seize(rdram, ctx);
    if (p.abort_after_seize && aborted(rdram)) return false;
    grab(rdram, ctx, p.grab);
    if (aborted(rdram)) return false;
    sleep(rdram, ctx, p.wait);
    if (p.abort_after_wait && aborted(rdram)) return false;
    func_80042898(rdram, ctx);
    both(rdram, ctx, p.both);
    // The release restarts the opponent's process whatever it is doing, so this last test keeps a
    // fighter that is already free from being thrown into the flight.
    if (aborted(rdram)) return false;
    release(rdram, ctx, p.flight);
    return true;
}
// After the release of a plain throw: wait w, the own script to its end
// at f ticks per frame.
void wait_and_finish(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t wait, int32_t finish) {
    sleep(rdram, ctx, wait);
    play_to_end(rdram, ctx, finish);
}

// The two bounce entries differ only in the damage they pass on, 32 and 25. The two flying ones
// take their damage from the table by the thrower's character; the farther one has the higher
// horizontal speed, 0x73333 against 0x66666, and the weaker fall, 0x4400 against 0x5199.
constexpr uint32_t kBounce32 = 0x80041600;
constexpr uint32_t kBounce25 = 0x800415E0;
constexpr uint32_t kFlyFar = 0x80040F48;
constexpr uint32_t kFlyFarther = 0x80040FA0;

}  // namespace

ZRV_FUNC void func_800404A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (plain_throw(rdram, ctx, {false, 3, 3, true, 2, kBounce32})) wait_and_finish(rdram, ctx, 10, 2);
    // Reached on both paths, after an abort as well as after the finish. The frame is not left
    // because end_action does not come back.
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8004056C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (plain_throw(rdram, ctx, {true, 3, 3, true, 2, kFlyFar})) wait_and_finish(rdram, ctx, 10, 2);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8004064C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (plain_throw(rdram, ctx, {false, 3, 2, true, 2, kBounce32})) {
        // Instead of playing its script to the end, the thrower shows two single frames of 8 ticks
        // each.
        own_frame(rdram, ctx);
        sleep(rdram, ctx, 8);
        own_frame(rdram, ctx);
        sleep(rdram, ctx, 8);
    }
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80040720(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (plain_throw(rdram, ctx, {false, 4, 3, true, 3, kBounce32})) sleep(rdram, ctx, 10);
    // From here on the steps run after an abort too; only the 10-tick wait depends on the release.
    // The first call is the one the seizure makes on the opponent, here made on the own object.
    ctx->r4 = own_object(rdram);
    func_8006D1CC(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = 0;
    func_8000DA0C(rdram, ctx);
    func_8000F978(rdram, ctx);
    sleep(rdram, ctx, 2);
    end_action(rdram, ctx);
}

// Tests the opponent only once, before the release.
ZRV_FUNC void func_80040800(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    seize(rdram, ctx);
    grab(rdram, ctx, 3);
    func_80042898(rdram, ctx);
    both(rdram, ctx, 3);
    if (!aborted(rdram)) {
        release(rdram, ctx, kBounce32);
        wait_and_finish(rdram, ctx, 10, 8);
    }
    end_action(rdram, ctx);
}

// Released, the thrower keeps its push and vertical speed on the way down
// and lands.
ZRV_FUNC void func_80040884(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    seize(rdram, ctx);
    if (!aborted(rdram)) {
        grab(rdram, ctx, 2);
        if (!aborted(rdram)) {
            own_sound(rdram, ctx, 5);
            both(rdram, ctx, 3);
            if (!aborted(rdram)) {
                release(rdram, ctx, kBounce32);
                // Uses fall and not hop, so the tick hook is left as it is. The last argument, 2,
                // is ticks per frame, where hop passes 0xFFF to freeze the animation.
                fall(rdram, ctx, 13, 13, 2);
                func_80076E48(rdram, ctx);
            }
        }
    }
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80040968(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    seize(rdram, ctx);
    if (!aborted(rdram)) {
        // The seizure has already made this call as its first step, so a move that gets this far
        // asks for a group 3 sound twice.
        func_80042878(rdram, ctx);
        grab(rdram, ctx, 3);
        if (!aborted(rdram)) {
            sleep(rdram, ctx, 3);
            if (!aborted(rdram)) {
                func_80042898(rdram, ctx);
                both(rdram, ctx, 4);
                if (!aborted(rdram)) {
                    // This flight takes its damage from the table by the thrower's character, not
                    // from a fixed number.
                    release(rdram, ctx, 0x80040A58);
                    own_frame(rdram, ctx);
                    wait_and_finish(rdram, ctx, 16, 8);
                }
            }
        }
    }
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80040C68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (plain_throw(rdram, ctx, {false, 3, 3, false, 3, kFlyFar})) wait_and_finish(rdram, ctx, 10, 3);
    end_action(rdram, ctx);
}

// Three single frames of both scripts before the throw.
ZRV_FUNC void func_80040D10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // The steps sit in a lambda so that a return at any test leaves only the throw and still falls
    // through to end_action.
    [&] {
        seize(rdram, ctx);
        if (aborted(rdram)) return;
        grab(rdram, ctx, 3);
        if (aborted(rdram)) return;
        sleep(rdram, ctx, 3);
        func_80042898(rdram, ctx);
        func_8003E1A0(rdram, ctx);
        // The test comes before each frame, so the one after the loop covers the last wait.
        // Uninterrupted, the three frames take 4 + 4 + 10 = 18 ticks.
        for (int32_t wait : {4, 4, 10}) {
            if (aborted(rdram)) return;
            func_8000E3CC(rdram, ctx);
            sleep(rdram, ctx, wait);
        }
        if (aborted(rdram)) return;
        both(rdram, ctx, 3);
        if (aborted(rdram)) return;
        // This flight adds 35 to the combo damage already counted, where the plain bounce leaves
        // that count alone.
        release(rdram, ctx, 0x80041528);
        own_frame(rdram, ctx);
        wait_and_finish(rdram, ctx, 10, 6);
    }();
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80040E84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (plain_throw(rdram, ctx, {true, 3, 3, false, 4, kFlyFar})) wait_and_finish(rdram, ctx, 16, 8);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80041620(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // The flight named here deals a fixed 20 and ends in its own get-up, not in the usual
    // knockdown.
    if (plain_throw(rdram, ctx, {true, 4, 3, false, 3, 0x800416E4})) wait_and_finish(rdram, ctx, 10, 4);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80041868(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // This flight also deals 20, but after the long arc it plays script 30 to its end and finishes
    // the opponent's action itself.
    if (plain_throw(rdram, ctx, {true, 3, 3, true, 3, 0x800417CC})) wait_and_finish(rdram, ctx, 8, 4);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80041A28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (plain_throw(rdram, ctx, {true, 3, 3, true, 3, kBounce32})) wait_and_finish(rdram, ctx, 10, 8);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80041B08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (plain_throw(rdram, ctx, {true, 3, 3, true, 3, kBounce32})) wait_and_finish(rdram, ctx, 10, 8);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80041BE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    [&] {
        seize(rdram, ctx);
        if (aborted(rdram)) return;
        grab(rdram, ctx, 3);
        if (aborted(rdram)) return;
        sleep(rdram, ctx, 3);
        if (aborted(rdram)) return;
        // One extra frame is shown and held for 8 ticks before the throw, with its own test
        // afterwards because the opponent can break free during that sleep.
        func_8000E3CC(rdram, ctx);
        sleep(rdram, ctx, 8);
        if (aborted(rdram)) return;
        func_8003E1A0(rdram, ctx);
        func_80042898(rdram, ctx);
        both(rdram, ctx, 3);
        if (aborted(rdram)) return;
        release(rdram, ctx, kBounce32);
        sleep(rdram, ctx, 12);
        own_frame(rdram, ctx);
        sleep(rdram, ctx, 5);
    }();
    end_action(rdram, ctx);
}

ZRV_FUNC void func_800420FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (plain_throw(rdram, ctx, {false, 4, 2, true, 4, kBounce32})) wait_and_finish(rdram, ctx, 10, 8);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_800421C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    [&] {
        // Played before the seizure, so it is heard even when the first test stops the move.
        own_sound(rdram, ctx, 0);
        seize(rdram, ctx);
        if (aborted(rdram)) return;
        grab(rdram, ctx, 1);
        if (aborted(rdram)) return;
        sleep(rdram, ctx, 3);
        if (aborted(rdram)) return;
        both(rdram, ctx, 4);
        if (aborted(rdram)) return;
        release(rdram, ctx, kBounce32);
        wait_and_finish(rdram, ctx, 8, 4);
    }();
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80042498(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    [&] {
        seize(rdram, ctx);
        own_sound(rdram, ctx, 0);
        if (aborted(rdram)) return;
        grab(rdram, ctx, 1);
        if (aborted(rdram)) return;
        // Takes the place of the fixed wait of the plain throws, so the pause here depends on the
        // length of the script.
        play_to_end(rdram, ctx, 2);
        if (aborted(rdram)) return;
        own_sound(rdram, ctx, 1);
        both(rdram, ctx, 3);
        if (aborted(rdram)) return;
        release(rdram, ctx, kBounce32);
        own_sound(rdram, ctx, 2);
        play_to_end(rdram, ctx, 3);
    }();
    end_action(rdram, ctx);
}

// The throw after a seizure, shared by two moves; returns to its caller.
ZRV_FUNC void func_80040274(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // Neither caller tests after its seizure, so the first test is the one after the grab.
    [&] {
        grab(rdram, ctx, 3);
        if (aborted(rdram)) return;
        sleep(rdram, ctx, 3);
        if (aborted(rdram)) return;
        func_80042898(rdram, ctx);
        both(rdram, ctx, 3);
        if (aborted(rdram)) return;
        release(rdram, ctx, kFlyFarther);
    }();
    // Outside the lambda on purpose of order: the wait and the finish also run after an abort,
    // unlike in the moves built on plain_throw.
    wait_and_finish(rdram, ctx, 8, 3);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80040234(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    seize(rdram, ctx);
    func_80040274(rdram, ctx);
    end_action(rdram, ctx);
}

// The seizure looks up the opponent's script as character 18's.
ZRV_FUNC void func_800401C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    const gpr own = own_object(rdram);
    // Kept in r16, which the seizure saves and restores, so the real character is still there
    // afterwards. This is why the frame saves one register.
    ctx->r16 = MEM_HU(GameObject::character, own);
    // The seizure indexes its script table by this field, so it reads the entry at 0x800A7F98 + 18
    // * 2 = 0x800A7FBC.
    MEM_H(GameObject::character, own) = 18;
    seize(rdram, ctx);
    // Must be put back before the release: the flight used by the shared throw looks up its damage
    // by the thrower's character and would otherwise take the entry of character 18.
    MEM_H(GameObject::character, own_object(rdram)) = S32(ctx->r16);
    func_80040274(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_800403CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    [&] {
        // Tested before seizing, so an opponent already free is not put in the hold loop; the hop
        // at the end still runs.
        if (aborted(rdram)) return;
        seize_with(rdram, ctx, 6, 69);
        ctx->r16 = current(rdram);
        // seize_with leaves the opponent unturned, so the call is made here with the opponent's
        // process as the current one. The own process waits in r16 and must be restored before
        // grab, which works on whichever process is current.
        MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, ctx->r16);
        ctx->r4 = MEM_W(GameProcess::opponent, ctx->r16);
        func_8006D1CC(rdram, ctx);
        MEM_W(0, process_current) = S32(ctx->r16);
        grab(rdram, ctx, 4);
        sleep(rdram, ctx, 3);
        if (aborted(rdram)) return;
        func_80042898(rdram, ctx);
        both(rdram, ctx, 3);
        if (aborted(rdram)) return;
        release(rdram, ctx, kBounce32);
        sleep(rdram, ctx, 10);
    }();
    // No end_action is needed here, because this routine makes the hop and the landing and then
    // ends the move itself.
    func_80040BFC(rdram, ctx);
}

ZRV_FUNC void func_80040AD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    [&] {
        if (aborted(rdram)) return;
        seize_with(rdram, ctx, 6, 69);
        func_8006D980(rdram, ctx);
        func_8000E3CC(rdram, ctx);
        sleep(rdram, ctx, 6);
        if (aborted(rdram)) return;
        both(rdram, ctx, 3);
        if (aborted(rdram)) return;
        release(rdram, ctx, kBounce25);
        sleep(rdram, ctx, 10);
    }();
    // This variant of the hop and landing returns, so the move has to be ended separately.
    func_80040BA0(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8003FFF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    [&] {
        if (aborted(rdram)) return;
        seize_with(rdram, ctx, 0, 65);
        func_8006D980(rdram, ctx);
        func_8000E3CC(rdram, ctx);
        sleep(rdram, ctx, 8);
        if (aborted(rdram)) return;
        ctx->r4 = 2;
        func_8000DC24(rdram, ctx);
        // No test stands between the preceding call and the release; the last one is after the
        // 8-tick sleep.
        release(rdram, ctx, 0x8004031C);
        sleep(rdram, ctx, 10);
    }();
    // Runs after an abort as well, so the thrower is brought back to the ground on every path.
    hop(rdram, ctx);
    func_80076E48(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_800400D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    [&] {
        if (aborted(rdram)) return;
        seize_with(rdram, ctx, 10, 56);
        func_80042898(rdram, ctx);
        func_8006D980(rdram, ctx);
        func_8000D1A4(rdram, ctx);
        MEM_W(GameObject::accel_y, own_object(rdram)) = 0x3666;
        // The seizure stored the opponent's object in the thrower's budget field, so this line is
        // valid only after seize_with. Both fighters get the same value, 0x3666.
        MEM_W(GameObject::accel_y, MEM_W(GameProcess::budget, current(rdram))) = 0x3666;
        both(rdram, ctx, 3);
        if (aborted(rdram)) return;
        release(rdram, ctx, kFlyFarther);
    }();
    hop(rdram, ctx);
    // The move closes with this call in place of the landing routine that the other hopping throws
    // use.
    ctx->r4 = 3;
    ctx->r5 = 33;
    func_8000D98C(rdram, ctx);
    end_action(rdram, ctx);
}
