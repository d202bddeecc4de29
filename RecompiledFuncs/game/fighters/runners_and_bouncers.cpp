// Fighter routines with block 13's poses and copies at the fighter, three
// runners across the view and an object that bounces along the floor.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

namespace {

// Entry of a process that sleeps 128 ticks, runs the closing step and ends itself, so closing
// overlaps the routine that started it.
constexpr int32_t kCloser = int32_t(0x8002926C);
// 16.16 pixels a tick: 314572 / 65536 is about 4.8.
constexpr int32_t kRunnerSpeed = 314572;
constexpr int32_t kRunnerRange = 700;

// Called before the poses, so its 128 ticks count from the start of the routine and not from the
// end of its animations.
void closer(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, 10, kCloser);
}

// A copy of the frame at the script position put on the fighter in +0x440
// and moved by (dx, dy); it becomes the process's object.
gpr copy_on_fighter(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t dx, int32_t dy) {
    // +0x440 must already hold the fighter: once the copy is the process's object, obj() no longer
    // leads to the fighter.
    const gpr fighter = word(rdram, kProcWord440);
    const gpr copy = image_from_script(rdram, ctx, fighter);
    place_on(rdram, ctx, word(rdram, kProcWord440), copy);
    if (dx != 0 || dy != 0) {
        move_by(rdram, ctx, copy, dx, dy);
    }
    // Inserted last, when the copy already stands at its final position.
    insert(rdram, ctx, copy);
    return copy;
}

}  // namespace

// File 13 is loaded before the second process starts, because func_80029C18 selects from the same
// block and loads nothing itself. The two then run side by side, the fighter pausing 80 ticks and
// the copy 64.
ZRV_FUNC void func_80029B4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    load_file(rdram, ctx, 13);
    start(rdram, ctx, 10, int32_t(0x80029C18));
    select(rdram, ctx, 0, 0);
    step(rdram, ctx);
    sleep(rdram, ctx, 80);
    run(rdram, ctx, 5);
    restart(rdram, ctx, kClosingRoutine);
}

ZRV_FUNC void func_80029C18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    char_sound(rdram, ctx, 33);
    // Saved before copy_on_fighter, which reads the fighter from this word and then replaces the
    // process's object.
    set_word(rdram, kProcWord440, obj(rdram));
    select(rdram, ctx, 0, 1);
    copy_on_fighter(rdram, ctx, 0, 0);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 64);
    run(rdram, ctx, 5);
    end_process(rdram, ctx);
}

ZRV_FUNC void func_80029CB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    load_file(rdram, ctx, 13);
    closer(rdram, ctx);
    select(rdram, ctx, 0, 2);
    run(rdram, ctx, 10);
    restart(rdram, ctx, kClosingRoutine);
}

// The routine runs alongside four processes: the closer, the repeated sound, the runner across the
// view and the thrown runner. Its own pauses add up to 96 + 48 = 144 ticks, so the closer's 128
// run out before the restart.
ZRV_FUNC void func_80029D70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    closer(rdram, ctx);
    start(rdram, ctx, 10, int32_t(0x80029EB8));
    start(rdram, ctx, 10, int32_t(0x80029E40));
    select(rdram, ctx, 1, 8);
    run(rdram, ctx, 4);
    start(rdram, ctx, 10, int32_t(0x8002A074));
    sleep(rdram, ctx, 96);
    main_sound(rdram, ctx, 139);
    run(rdram, ctx, 4);
    sleep(rdram, ctx, 48);
    run(rdram, ctx, 8);
    restart(rdram, ctx, kClosingRoutine);
}

// The sounds fall 8, 24, 40, 56 and 72 ticks after the start; the process ends at 88.
ZRV_FUNC void func_80029E40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    sleep(rdram, ctx, 8);
    for (ctx->r16 = 5; ctx->r16 != 0; ctx->r16 = ctx->r16 - 1) {  // s0 counts the sounds
        main_sound(rdram, ctx, 138);
        sleep(rdram, ctx, 16);
    }
    end_process(rdram, ctx);
}

// A runner across the view in the fighter's facing direction, from just
// outside the edge it faces away from, until 700 or more from view_x.
ZRV_FUNC void func_80029EB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    // The facing test below needs the fighter, so it is kept here before the runner is made.
    set_word(rdram, kProcWord440, obj(rdram));
    select(rdram, ctx, 1, 9);
    ctx->r16 = frame_object(rdram, ctx, 100);  // s0: N
    if (mirrored(rdram, word(rdram, kProcWord440))) {
        MEM_W(GameObject::vel_x, ctx->r16) = -kRunnerSpeed;
        MEM_H(GameObject::pos_x, ctx->r16) = MEM_H(0, view_x) + 357;
        call1(rdram, ctx, func_8000E564, ctx->r16);
    } else {
        MEM_W(GameObject::vel_x, ctx->r16) = kRunnerSpeed;
        MEM_H(GameObject::pos_x, ctx->r16) = MEM_H(0, view_x) - 38;
    }
    MEM_H(GameObject::pos_y, ctx->r16) = MEM_H(0, floor_y) - 27;
    MEM_H(GameObject::sort_key, ctx->r16) = 100;
    insert(rdram, ctx, ctx->r16);
    select(rdram, ctx, 1, 9);
    call1(rdram, ctx, func_8000E13C, 3);
    for (;;) {
        func_8000E184(rdram, ctx);
        sleep(rdram, ctx, 1);
        // view_x is read again each tick, so scrolling counts too. With a still view the mirrored
        // runner covers 357 + 700 = 1057 pixels, about 220 ticks, and the other 38 + 700 = 738,
        // about 154.
        const int32_t d = MEM_H(0, view_x) - MEM_H(GameObject::pos_x, ctx->r16);
        if ((d < 0 ? -d : d) >= kRunnerRange) {
            break;
        }
    }
    // The process idles instead of ending and its object stays, so both speeds are cleared to stop
    // it moving on.
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    MEM_W(GameObject::vel_x, ctx->r16) = 0;
    idle(rdram, ctx);
}

// A runner thrown up and ahead from the fighter; it keeps moving.
ZRV_FUNC void func_8002A074(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_word(rdram, kProcWord440, obj(rdram));
    select(rdram, ctx, 1, 10);
    const gpr runner = frame_object(rdram, ctx, 0);
    place_on(rdram, ctx, word(rdram, kProcWord440), runner);
    move_by(rdram, ctx, runner, 64, 13);
    insert(rdram, ctx, runner);
    // About 3.4 pixels a tick upward; y grows downward.
    MEM_W(GameObject::vel_y, runner) = -222822;
    call3(rdram, ctx, func_8007F27C, runner, 0x80000, 2);
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002A19C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    closer(rdram, ctx);
    select(rdram, ctx, 1, 13);
    run(rdram, ctx, 5);
    restart(rdram, ctx, kClosingRoutine);
}

ZRV_FUNC void func_8002A210(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    closer(rdram, ctx);
    select(rdram, ctx, 1, 5);
    run(rdram, ctx, 5);
    char_sound(rdram, ctx, 6);
    // With no new select, this goes on from where the first run stopped.
    run(rdram, ctx, 5);
    restart(rdram, ctx, kClosingRoutine);
}

// An object at the fighter's x on the floor line that bounces twice in
// place and five times moving on.
ZRV_FUNC void func_8002A294(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    closer(rdram, ctx);
    main_sound(rdram, ctx, 140);
    helper(rdram, ctx, 30);
    sleep(rdram, ctx, 8);
    hide(rdram, obj(rdram));
    set_word(rdram, kProcWord440, obj(rdram));
    select(rdram, ctx, 1, 35);
    ctx->r16 = frame_object(rdram, ctx, 0);  // s0: N
    MEM_H(GameObject::pos_x, ctx->r16) = MEM_H(GameObject::pos_x, word(rdram, kProcWord440));
    // The same 27 as in func_8002A444's landing test, so the first bounce starts exactly on the
    // floor line: with floor_y 200, y is 173.
    MEM_H(GameObject::pos_y, ctx->r16) = MEM_H(0, floor_y) - 27;
    insert(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 64);
    func_8002A444(rdram, ctx);
    func_8002A444(rdram, ctx);
    // About 2.4 pixels a tick, set once; func_8002A444 writes only vel_y, so it lasts through all
    // five bounces.
    MEM_W(GameObject::vel_x, ctx->r16) = 0x26666;
    // The fighter is no longer needed, so its word becomes the bounce counter; s0 still holds the
    // object.
    set_word(rdram, kProcWord440, 5);
    do {
        func_8002A444(rdram, ctx);
        set_word(rdram, kProcWord440, SUB32(word(rdram, kProcWord440), 1));
    } while (word(rdram, kProcWord440) != 0);
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    MEM_W(GameObject::vel_x, ctx->r16) = 0;
    idle(rdram, ctx);
}

// One bounce of the process's object: up at 3.4 to 6.8 pixels a tick, the
// speed of the step before stored each tick, until y + 27 reaches the floor.
ZRV_FUNC void func_8002A444(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = Keep<1>;
    // The caller keeps its object in s0, which holds the speed here, so the frame must save and
    // restore it.
    Frame::enter(rdram, ctx);
    ctx->r16 = gpr(int64_t(-(random(rdram, ctx, 222822) + 222821)));  // s0: v
    MEM_W(GameObject::vel_y, obj(rdram)) = ctx->r16;
    // On the floor line the test below would already be false; these ticks lift the object clear
    // first.
    sleep(rdram, ctx, 2);
    do {
        sleep(rdram, ctx, 1);
        // Stored before the addition, so the launch speed lasts four ticks in all. Each later tick
        // adds 27852, about 0.43 pixels: a launch at -222821 is down to -5 after eight additions,
        // then turns into a fall.
        MEM_W(GameObject::vel_y, obj(rdram)) = ctx->r16;
        ctx->r16 = gpr(int64_t(ADD32(ctx->r16, 27852)));
    } while (MEM_H(GameObject::pos_y, obj(rdram)) + 27 < MEM_H(0, floor_y));
    main_sound(rdram, ctx, 113);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8002A4F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, 10, int32_t(0x8002A58C));
    select(rdram, ctx, 1, 12);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 32);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 10);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 48);
    restart(rdram, ctx, kClosingRoutine);
}

ZRV_FUNC void func_8002A58C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_word(rdram, kProcWord440, obj(rdram));
    select(rdram, ctx, 1, 13);
    // Placed 40 pixels above the fighter.
    copy_on_fighter(rdram, ctx, 0, -40);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 32);
    run(rdram, ctx, 4);
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002A63C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    closer(rdram, ctx);
    call1(rdram, ctx, func_8007CE38, obj(rdram));
    // Read before file 13 is loaded and written back before the restart, so the base routine finds
    // the fighter's own animations again.
    ctx->r16 = MEM_W(GameObject::anim_base, obj(rdram));  // s0: the kept base
    load_file(rdram, ctx, 13);
    select(rdram, ctx, 0, 3);
    run(rdram, ctx, 5);
    char_sound(rdram, ctx, 34);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 16);
    run(rdram, ctx, 5);
    func_8006D288(rdram, ctx);
    MEM_W(GameObject::anim_base, obj(rdram)) = ctx->r16;
    call1(rdram, ctx, func_8007CECC, obj(rdram));
    restart(rdram, ctx, base_routine);
}
