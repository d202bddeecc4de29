// Fighter routines that play long poses, often from an image table loaded
// for the occasion, and copies of the fighter that show the action: one
// with a spark emitter, one that walks up to the opponent.
#include "game/common/game_data.h"
#include "game/moves/action_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::act;
using namespace recompiled::game::data;

namespace {

// Plays a fighter's long poses as straight sequences of sleeps, sounds and animation runs, and
// sets the opponent on its own routine at a fixed point along the way. Other routines work through
// a copy of the fighter, with linked side processes for the sparks or the finish. Object,
// animation cursor, kWord440 and kWord444 belong to the current process, reached through self, so
// one word can hold a pointer in one process and a counter in another. Selecting from set 0 goes
// with a file loaded beforehand.
constexpr int32_t kSparkPalette = int32_t(0x800BF1E4);
// The word stored at this address, not the address itself, goes into an object's +0x58.
constexpr int32_t kLoadedTable = int32_t(0x80257670);
// Shared by the three copies made here; the sparks take 280 instead.
constexpr int32_t kCopyKey = 81;

// The sleep comes first, so a test made after the call sees positions one tick on. The signature
// is the one count_down takes, so the open-ended walk and the counted ones share this step.
void walk_tick(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sleep(rdram, ctx, 1);
    func_80016710(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_80015CB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    song(rdram, ctx);
    // The load has to come before animation selects from set 0; func_80015DC8 uses set 1 and loads
    // nothing.
    load_file(rdram, ctx, 10);
    func_80026E20(rdram, ctx);
    animation(rdram, ctx, 0, 5);
    func_80019E74(rdram, ctx);
    floor_placement(rdram, ctx);
    run(rdram, ctx, 5);
    // The opponent starts only after the first run; from here fixed sleeps of 34, 48 and 32 ticks
    // set the timing, not a signal from its routine.
    opponent_runs(rdram, ctx, int32_t(0x8001DB4C));
    sleep(rdram, ctx, 34);
    sound(rdram, ctx, 135);
    run(rdram, ctx, 5);
    sound(rdram, ctx, 96);
    voice_for_opponent(rdram, ctx, 9);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 48);
    run(rdram, ctx, 4);
    sleep(rdram, ctx, 32);
    close_and_stay(rdram, ctx);
}

ZRV_FUNC void func_80015DC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    song(rdram, ctx);
    animation(rdram, ctx, 1, 5);
    func_80019E74(rdram, ctx);
    move_by(rdram, ctx, object(rdram), -24, 32);
    sleep(rdram, ctx, 30);
    func_80026E20(rdram, ctx);
    func_8001A020(rdram, ctx);
    run(rdram, ctx, 5);
    view_shake(rdram, ctx, 10, 10);
    opponent_runs(rdram, ctx, int32_t(0x80018D94));
    sleep(rdram, ctx, 80);
    // Selected again because the run above has moved through this script; the next call starts
    // from its top.
    animation(rdram, ctx, 1, 5);
    call2(rdram, ctx, func_8000DF4C, 5, 0xFFFF);
    func_80026FC4(rdram, ctx);
    idle(rdram, ctx);
}

ZRV_FUNC void func_80015E80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    song(rdram, ctx);
    load_file(rdram, ctx, 10);
    func_80026E20(rdram, ctx);
    animation(rdram, ctx, 0, 6);
    func_80019E74(rdram, ctx);
    flip(rdram, ctx, object(rdram));
    floor_placement(rdram, ctx);
    sleep(rdram, ctx, 32);
    run(rdram, ctx, 5);
    character_sound(rdram, ctx, 34, 14);
    character_sound(rdram, ctx, 8, 6);
    opponent_runs(rdram, ctx, int32_t(0x80024910));
    sleep(rdram, ctx, 24);
    run(rdram, ctx, 4);
    func_80026FC4(rdram, ctx);
    idle(rdram, ctx);
}

// The copy with sparks: the copy replays one section of its script while a
// side process throws sparks.
ZRV_FUNC void func_80015F6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80016F44(rdram, ctx);
    // Saved before the copy is made, because the copy is placed from the fighter's object further
    // down.
    MEM_W(kWord444, self(rdram)) = S32(object(rdram));
    animation(rdram, ctx, 1, 25);
    const gpr copy = copy_from_script(rdram, ctx);
    sort_key(rdram, copy, kCopyKey);
    place_on(rdram, ctx, copy, MEM_W(kWord444, self(rdram)));
    // The offset is relative to the fighter's position, so it must follow place_on.
    move_by(rdram, ctx, copy, -32, 27);
    floor_placement(rdram, ctx);
    add_to_list(rdram, ctx, copy);
    // The cursor now stands at the section to repeat, and each pass puts it back here before
    // to_marker plays on. The section runs 3 times alone and 2 more after the emitter starts, 5 in
    // all.
    MEM_W(kWord440, self(rdram)) = MEM_W(GameProcess::anim_cursor, self(rdram));
    for (ctx->r16 = 3; ctx->r16 != 0; ctx->r16 = ctx->r16 - 1) {  // s0 counts across the runs
        MEM_W(GameProcess::anim_cursor, self(rdram)) = MEM_W(kWord440, self(rdram));
        to_marker(rdram, ctx, 5);
    }
    start_linked(rdram, ctx, kSideId, int32_t(0x80016140));
    for (ctx->r16 = 2; ctx->r16 != 0; ctx->r16 = ctx->r16 - 1) {
        MEM_W(GameProcess::anim_cursor, self(rdram)) = MEM_W(kWord440, self(rdram));
        to_marker(rdram, ctx, 5);
    }
    opponent_runs(rdram, ctx, int32_t(0x8002711C));
    sleep(rdram, ctx, 48);
    close_and_stay(rdram, ctx);
}

// The spark emitter: 60 sparks, 2 ticks apart.
ZRV_FUNC void func_80016140(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Each round sleeps before it starts a spark, so the first appears after 2 ticks and the last
    // after 60 * 2 = 120.
    count_down(rdram, ctx, kWord444, 60, [](uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
        sleep(rdram, ctx, 2);
        start_linked(rdram, ctx, kSideId, int32_t(0x800161D4));
    });
    end_process(rdram, ctx);
}

// One spark: thrown up and forward from the copy, removed 12 ticks after
// its marker frame.
ZRV_FUNC void func_800161D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // Read on entry, while the process's object is still the copy; by the end, object(rdram) is
    // the spark to remove.
    MEM_W(kWord444, self(rdram)) = S32(object(rdram));
    MEM_W(GameProcess::anim_cursor, self(rdram)) = piece_script;
    const gpr spark = pieces::object_from_frame(rdram, ctx, MEM_W(0, piece_script), 0, 0);
    call2(rdram, ctx, func_8006D5DC, kSparkPalette, S32(spark));
    const gpr from = MEM_W(kWord444, self(rdram));
    MEM_H(0x18, spark) = MEM_H(0x18, from);
    MEM_H(0x14, spark) = MEM_H(0x14, from);
    // A mirrored copy throws a mirrored spark, shifted 16 to the right.
    if ((MEM_HU(0x50, from) & 0x10) != 0) {
        mirror(rdram, ctx, spark);
        MEM_H(0x14, spark) = MEM_H(0x14, spark) + 16;
    }
    add_to_list(rdram, ctx, spark);
    // Speeds are 16.16 fixed point: 0xCCCC plus a random part up to 0x26666 gives about 0.8 to 3.2
    // forward. The upward speed is 0.85 to 2.55, negated because y grows downwards. Each result
    // must be taken from r2 before another call replaces it.
    call1(rdram, ctx, func_8006E490, 0x26666);
    speed(rdram, ctx, spark, S32(ADD32(ctx->r2, 0xCCCC)), 0xFFFF);
    call1(rdram, ctx, func_8006E490, 0x1B333);
    MEM_W(0x10, spark) = SUB32(0, ADD32(ctx->r2, 0xD999));
    sort_key(rdram, spark, 280);
    to_marker(rdram, ctx, 6);
    sleep(rdram, ctx, 12);
    remove(rdram, ctx, object(rdram));
    end_process(rdram, ctx);
}

// The walking copy: it walks up to the opponent, a side process shows the
// finish, and it walks on.
ZRV_FUNC void func_80016358(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    load_file(rdram, ctx, 10);
    func_80016F44(rdram, ctx);
    MEM_W(kWord444, self(rdram)) = S32(object(rdram));
    animation(rdram, ctx, 0, 2);
    ctx->r16 = copy_from_script(rdram, ctx);  // the copy, kept in s0
    sort_key(rdram, ctx->r16, kCopyKey);
    place_on(rdram, ctx, ctx->r16, MEM_W(kWord444, self(rdram)));
    floor_placement(rdram, ctx);
    add_to_list(rdram, ctx, ctx->r16);
    call1(rdram, ctx, func_800169B0, 0x19999);
    // Holds the opponent's object only until the walk ends; the count_down calls below reuse the
    // word as their counter.
    MEM_W(kWord440, self(rdram)) = S32(opponent(rdram));
    animation(rdram, ctx, 0, 2);
    frame_step(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 16);
    period(rdram, ctx, 5);
    // At least one tick is walked, even when the two already touch. A distance of 7 walks on, 6
    // ends the loop.
    do {
        walk_tick(rdram, ctx);
    } while (abs_dx(rdram, ctx->r16, MEM_W(kWord440, self(rdram))) > 6);
    start_linked(rdram, ctx, kSideId, int32_t(0x800165E0));
    func_8001A050(rdram, ctx);
    set_speeds(rdram, ctx->r16, 0, 0);
    // The copy stands for 16 ticks while the finish process plays, then walks on for 32.
    count_down(rdram, ctx, kWord440, 16, walk_tick);
    call1(rdram, ctx, func_800169B0, 0x19999);
    count_down(rdram, ctx, kWord440, 32, walk_tick);
    set_speeds(rdram, ctx->r16, 0, 0);
    // The fighter must be the process's object again before the +0x58 write, which goes through
    // object(rdram) and would otherwise change the copy.
    set_object(rdram, MEM_W(kWord444, self(rdram)));
    func_80026FC4(rdram, ctx);
    MEM_W(0x58, object(rdram)) = MEM_W(0, kLoadedTable);
    idle(rdram, ctx);
}

// The finish of the walking copy: a second copy on its x hands the
// opponent its reaction.
ZRV_FUNC void func_800165E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    MEM_W(kWord444, self(rdram)) = S32(object(rdram));
    animation(rdram, ctx, 0, 3);
    const gpr finish = copy_from_script(rdram, ctx);
    sort_key(rdram, finish, kCopyKey);
    // Only x comes from the walking copy; the height is left to floor_placement.
    MEM_H(0x14, finish) = MEM_H(0x14, MEM_W(kWord444, self(rdram)));
    floor_placement(rdram, ctx);
    add_to_list(rdram, ctx, finish);
    // Selected a second time so that to_marker plays from the script's start, wherever building
    // the copy left the cursor.
    animation(rdram, ctx, 0, 3);
    to_marker(rdram, ctx, 5);
    sleep(rdram, ctx, 32);
    opponent_runs(rdram, ctx, int32_t(0x80016750));
    remove(rdram, ctx, object(rdram));
    end_process(rdram, ctx);
}

// The opponent's reaction to the walking copy.
ZRV_FUNC void func_80016750(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    voice(rdram, ctx, 9);
    mark_hit(rdram, object(rdram));
    helper(rdram, ctx, 24);
    // self is the process running this routine, so the word is the opponent's own +0x444, not the
    // walking copy's.
    set_object(rdram, MEM_W(kWord444, self(rdram)));
    func_8002FDD4(rdram, ctx);
    idle(rdram, ctx);
}
