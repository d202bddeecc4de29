// Fighter routines with 25 pieces scattered over the floor, a dropped and
// raised object, two objects crossing the view and a copy thrown up out of
// it.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

namespace {

// Runs fighter routines that leave the moving objects to side processes: the fighter's process
// starts them, plays its own animation with fixed sleeps and then restarts in a closing or base
// routine. A side process builds its object from a script frame, places it, inserts it and drives
// it by speeds in 16.16 fixed point, here 0x26666 or 2.4 a tick. Some objects are left in place
// when their process ends, others are released first. The fighter does not wait for these
// processes, so the sleeps on both sides have to fit together.
constexpr int32_t kCrossSpeed = 0x26666;
// Distance from view_x, in whole pixels, well beyond the width of the view.
constexpr int32_t kCrossRange = 700;

// Lets one process animate several objects: object and cursor are loaded into the process, one
// step is made, and the advanced cursor goes back through the reference. Afterwards the process's
// object is still the one stepped, not the fighter.
void frame_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr& object, gpr& position) {
    set_obj(rdram, object);
    set_script(rdram, position);
    call1(rdram, ctx, func_8000E20C, object);
    position = script(rdram);
}

}  // namespace

ZRV_FUNC void func_80028F98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    select(rdram, ctx, 1, 6);
    run(rdram, ctx, 5);
    restart(rdram, ctx, kClosingRoutine);
}

ZRV_FUNC void func_800291E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, 10, int32_t(0x8002926C));
    select(rdram, ctx, 1, 11);
    step(rdram, ctx);
    sleep(rdram, ctx, 32);
    run(rdram, ctx, 3);
    restart(rdram, ctx, kClosingRoutine);
}

ZRV_FUNC void func_8002929C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Set 0 is selected next, so its file has to be loaded first.
    load_file(rdram, ctx, 0);
    select(rdram, ctx, 0, 0);
    char_sound(rdram, ctx, 0);
    start(rdram, ctx, 256, int32_t(0x80028B84));
    run(rdram, ctx, 5);
    idle(rdram, ctx);
}

// a0 = sound, a1 = kind: a character sound of another kind.
ZRV_FUNC void func_8002932C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t sound = S32(ctx->r4) & 0xFFFF;
    const int32_t kind = S32(ctx->r5) & 0xFFFF;
    const gpr object = obj(rdram);
    const uint32_t kept = MEM_HU(GameObject::character, object);
    MEM_H(GameObject::character, object) = kind;
    char_sound(rdram, ctx, sound);
    MEM_H(GameObject::character, object) = kept;
}

// 25 scatter processes in one tick.
ZRV_FUNC void func_80028FFC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The counter lives in the process record and is tested after it is lowered, so it must start
    // above 0.
    set_word(rdram, kProcWord440, 25);
    do {
        start(rdram, ctx, kSideProcess, int32_t(0x800290B0));
        set_word(rdram, kProcWord440, SUB32(word(rdram, kProcWord440), 1));
    } while (word(rdram, kProcWord440) != 0);
    // Longer than the pieces' own delay of 20 ticks plus a small random part, so they appear
    // before the fighter returns to its base routine.
    sleep(rdram, ctx, 48);
    func_80026FC4(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    restart(rdram, ctx, base_routine);
}

// One scattered piece at a random x of the screen (not of the stage) on the
// floor line; it stays.
ZRV_FUNC void func_800290B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The random part keeps the 25 pieces, all started in the same tick, from appearing together.
    sleep(rdram, ctx, 20 + random(rdram, ctx, 10));
    select(rdram, ctx, 1, 7);
    const gpr piece = frame_object(rdram, ctx, 81);
    // Flag 1 goes with positions given on the screen, which is why x is drawn from the screen's
    // width without adding view_x.
    set_flags(rdram, piece, 0, 1);
    MEM_H(GameObject::pos_x, piece) = random(rdram, ctx, 319);
    func_8001A08C(rdram, ctx);
    // Added to the y found after func_8001A08C, so the pieces do not lie in one exact row.
    MEM_H(GameObject::pos_y, piece) = MEM_H(GameObject::pos_y, piece) + random(rdram, ctx, 4);
    MEM_H(GameObject::sort_key, piece) = 81;
    insert(rdram, ctx, piece);
    // Back to the script's start after frame_object has used it; the random argument below is at
    // least 3.
    select(rdram, ctx, 1, 7);
    call1(rdram, ctx, func_8000E59C, random(rdram, ctx, 6) + 3);
    end_process(rdram, ctx);
}

ZRV_FUNC void func_80029388(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    select(rdram, ctx, 1, 2);
    run(rdram, ctx, 8);
    start(rdram, ctx, 273, int32_t(0x80029430));
    // The same script again, but stepped only once: the fighter holds its first pose for 32 ticks
    // while the side process works.
    select(rdram, ctx, 1, 2);
    step(rdram, ctx);
    sleep(rdram, ctx, 32);
    func_80026FC4(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    restart(rdram, ctx, base_routine);
}

// An object dropped from below the fighter, then posed at (134, 247) and
// raised; it stays.
ZRV_FUNC void func_80029430(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The number matches the s registers used: one here for s0, four in func_800296B8 for s0 to
    // s3. They hold values across the sleeps.
    Keep<1>::enter(rdram, ctx);
    const gpr fighter = obj(rdram);
    char_sound(rdram, ctx, 0);
    set_word(rdram, kProcWord444, fighter);
    select(rdram, ctx, 1, 3);
    ctx->r16 = frame_object(rdram, ctx, 0);  // s0: N
    const gpr source = word(rdram, kProcWord444);
    MEM_H(GameObject::pos_x, ctx->r16) = MEM_H(GameObject::pos_x, source);
    MEM_H(GameObject::pos_y, ctx->r16) = MEM_H(GameObject::pos_y, source) + 54;
    MEM_H(GameObject::sort_key, ctx->r16) = MEM_H(GameObject::sort_key, source) + 8250;
    insert(rdram, ctx, ctx->r16);
    // A fall of 4.25 a tick, lasting as long as the animation call below.
    MEM_W(GameObject::vel_y, ctx->r16) = 0x44000;
    select(rdram, ctx, 1, 3);
    call1(rdram, ctx, func_8000E59C, 2);
    // Both speeds are cleared before the object changes to a screen position, or it would drift
    // away from (134, 247) during the 8 ticks of waiting.
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    MEM_W(GameObject::vel_x, ctx->r16) = 0;
    set_flags(rdram, ctx->r16, 0, 1);
    select(rdram, ctx, 1, 4);
    call1(rdram, ctx, func_8000E20C, ctx->r16);
    MEM_H(GameObject::pos_x, ctx->r16) = 134;
    MEM_H(GameObject::pos_y, ctx->r16) = 247;
    sleep(rdram, ctx, 8);
    // About -6.8 a tick: over 16 ticks it rises some 109 pixels, from y 247 to about 138, where
    // the cleared speed leaves it.
    MEM_W(GameObject::vel_y, ctx->r16) = -445644;
    sleep(rdram, ctx, 16);
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    MEM_W(GameObject::vel_x, ctx->r16) = 0;
    end_process(rdram, ctx);
}

ZRV_FUNC void func_800295B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, 10, int32_t(0x80029688));
    start(rdram, ctx, 10, int32_t(0x800296B8));
    select(rdram, ctx, 1, 7);
    step(rdram, ctx);
    // Only a mirrored fighter is turned, so the rest of the pose has the same facing on either
    // side.
    if (mirrored(rdram, obj(rdram))) {
        turn_around(rdram, ctx, obj(rdram));
    }
    run(rdram, ctx, 5);
    char_sound(rdram, ctx, 8);
    sleep(rdram, ctx, 64);
    run(rdram, ctx, 5);
    restart(rdram, ctx, kClosingRoutine);
}

// Two objects crossing the view from its left edge, stepped every 3 ticks,
// until the first is 700 or more from view_x.
ZRV_FUNC void func_800296B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<4>::enter(rdram, ctx);
    set_word(rdram, GameProcess::opponent, obj(rdram));
    sleep(rdram, ctx, 80);
    select(rdram, ctx, 1, 9);
    // Taken before frame_object, so the first frame_step begins at the script's start; S2 is kept
    // the same way.
    ctx->r17 = script(rdram);                 // s1: S1
    ctx->r16 = frame_object(rdram, ctx, 100);  // s0: N1
    MEM_H(GameObject::pos_x, ctx->r16) = MEM_H(0, view_x) - 38;
    MEM_H(GameObject::pos_y, ctx->r16) = MEM_H(0, floor_y) - 27;
    MEM_W(GameObject::vel_x, ctx->r16) = kCrossSpeed;
    insert(rdram, ctx, ctx->r16);
    select(rdram, ctx, 1, 8);
    ctx->r19 = script(rdram);                 // s3: S2
    ctx->r18 = frame_object(rdram, ctx, 200);  // s2: N2
    place_on(rdram, ctx, ctx->r16, ctx->r18);
    move_by(rdram, ctx, ctx->r18, -62, -15);
    // The same speed as N1, so the offset of (-62, -15) holds all the way across.
    MEM_W(GameObject::vel_x, ctx->r18) = kCrossSpeed;
    insert(rdram, ctx, ctx->r18);
    for (;;) {
        sleep(rdram, ctx, 3);
        frame_step(rdram, ctx, ctx->r16, ctx->r17);
        frame_step(rdram, ctx, ctx->r18, ctx->r19);
        // view_x is read afresh each pass, so scrolling counts too. With a still view N1 goes from
        // -38 to 700, 738 pixels at 2.4 a tick, and the test made every 3 ticks ends the loop
        // after about 309.
        const int32_t d = MEM_H(0, view_x) - MEM_H(GameObject::pos_x, ctx->r16);
        if ((d < 0 ? -d : d) >= kCrossRange) {
            break;
        }
    }
    release(rdram, ctx, ctx->r16);
    release(rdram, ctx, ctx->r18);
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002997C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    select(rdram, ctx, 1, 11);
    run(rdram, ctx, 5);
    func_800051DC(rdram, ctx);
    view_shake(rdram, ctx, 3, 3);
    const gpr child = start(rdram, ctx, 10, int32_t(0x80029A54));
    // The attached copy is passed in the child's cursor field, which the child reads as K. This
    // has to be done before the child first runs, so no sleep may come between; the field here is
    // cleared afterwards, leaving the copy to the child.
    MEM_W(GameProcess::anim_cursor, child) = word(rdram, GameProcess::attached);
    set_word(rdram, kProcWord440, child);
    set_word(rdram, GameProcess::attached, 0);
    step(rdram, ctx);
    sleep(rdram, ctx, 16);
    run(rdram, ctx, 5);
    char_sound(rdram, ctx, 9);
    sleep(rdram, ctx, 64);
    restart(rdram, ctx, kClosingRoutine);
}

// The thrown copy K (+0x41C): ahead and up out of the view, released 100
// pixels above it. Without a copy the process only ends.
ZRV_FUNC void func_80029A54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    // K must be read before select below, which overwrites the cursor it was passed in.
    ctx->r16 = script(rdram);  // s0: K
    if (ctx->r16 == 0) {
        end_process(rdram, ctx);
        return;
    }
    // The facing is the fighter's, so it is tested before set_obj makes K the process's object. K
    // moves 8 a tick sideways and 8.5 up.
    MEM_W(GameObject::vel_x, ctx->r16) = mirrored(rdram, obj(rdram)) ? -0x80000 : 0x80000;
    MEM_W(GameObject::vel_y, ctx->r16) = -0x88000;
    set_obj(rdram, ctx->r16);
    select(rdram, ctx, 1, 12);
    skip_section(rdram, ctx);
    call1(rdram, ctx, func_8000E13C, 2);
    do {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
    } while (MEM_H(0, view_y) < MEM_H(GameObject::pos_y, ctx->r16) + 100);
    release(rdram, ctx, ctx->r16);
    end_process(rdram, ctx);
}
