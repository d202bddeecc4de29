// Fighter routines with block 11's poses, a falling object whose palette
// cycles for good, block 15's endless leaps and a burst of 40 scattering
// frame objects.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kPoseEnd = int32_t(0x80028614);
constexpr int32_t kCyclePalettes = int32_t(0x800A5460);
constexpr int32_t kKeptScript = 0x434;
using LeapFrame = Keep<2>;

void pose(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t animation) {
    func_80028720(rdram, ctx);
    select(rdram, ctx, 0, animation);
    set_word(rdram, kKeptScript, script(rdram));
    restart(rdram, ctx, kPoseEnd);
}

}  // namespace

// Block 11 as the animation base (kept), then animation 1 played at 6.
ZRV_FUNC void func_80028720(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    load_file(rdram, ctx, 11);
    func_8006E0EC(rdram, ctx);
    select(rdram, ctx, 0, 1);
    step(rdram, ctx);
    sleep(rdram, ctx, 16);
    set_word(rdram, kProcWord444, obj(rdram));
    run(rdram, ctx, 6);
}

ZRV_FUNC void func_800284A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    pose(rdram, ctx, 3);
}

ZRV_FUNC void func_80028518(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    pose(rdram, ctx, 2);
}

ZRV_FUNC void func_80028588(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_flags(rdram, obj(rdram), 0x20, 0);
    pose(rdram, ctx, 0);
}

// The selected pose as a frame object on the fighter while the opponent
// runs its copy-and-leap routine.
ZRV_FUNC void func_80028614(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    main_sound(rdram, ctx, 146);
    view_shake(rdram, ctx, 6, 6);
    react(rdram, ctx, int32_t(0x800169DC));
    const gpr image = frame_object(rdram, ctx, 100);
    place_with(rdram, ctx, image, word(rdram, kProcWord444));
    insert(rdram, ctx, image);
    call1(rdram, ctx, func_8000E59C, 4);
    sleep(rdram, ctx, 48);
    func_80026FC4(rdram, ctx);
    idle(rdram, ctx);
}

ZRV_FUNC void func_80028988(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    view_shake(rdram, ctx, 6, 16);
    sleep(rdram, ctx, 32);
    start(rdram, ctx, kSideProcess, int32_t(0x800287BC));
    sleep(rdram, ctx, 112);
    main_sound(rdram, ctx, 184);
    call2(rdram, ctx, func_8005A570, 28, 0xFFFF);
    sleep(rdram, ctx, 80);
    restart(rdram, ctx, kClosingRoutine);
}

// Block 11's animation 5 dropped from above the view centre onto the floor,
// its palette cycling through the list at 0x800A5460 every 13 ticks.
ZRV_FUNC void func_800287BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<4>::enter(rdram, ctx);
    ctx->r16 = obj(rdram);                 // s0: O
    ctx->r17 = MEM_W(GameObject::anim_base, ctx->r16);  // s1: O's base
    load_file(rdram, ctx, 11);
    select(rdram, ctx, 0, 5);
    ctx->r19 = frame_object(rdram, ctx, 81);  // s3: N
    set_flags(rdram, ctx->r19, 0, 1);
    MEM_H(GameObject::pos_x, ctx->r19) = 160;
    MEM_H(GameObject::pos_y, ctx->r19) = -64;
    insert(rdram, ctx, ctx->r19);
    MEM_W(GameObject::anim_base, ctx->r16) = ctx->r17;
    MEM_W(GameObject::accel_y, ctx->r19) = 27852;
    do {
        sleep(rdram, ctx, 1);
        MEM_W(GameObject::vel_y, ctx->r19) = ADD32(MEM_W(GameObject::vel_y, ctx->r19), MEM_W(GameObject::accel_y, ctx->r19));
        MEM_W(GameObject::pos_y, ctx->r19) = ADD32(MEM_W(GameObject::pos_y, ctx->r19), MEM_W(GameObject::vel_y, ctx->r19));
    } while (MEM_H(GameObject::pos_y, ctx->r19) < MEM_H(0, floor_y) - MEM_H(GameObject::frame_h, ctx->r19));
    MEM_W(GameObject::vel_y, ctx->r19) = 0;
    MEM_W(GameObject::vel_x, ctx->r19) = 0;
    func_800051DC(rdram, ctx);
    for (ctx->r18 = kCyclePalettes;; ctx->r18 = ADD32(ctx->r18, 4)) {  // s2: the entry
        if (MEM_W(0, ctx->r18) == 0) {
            ctx->r18 = kCyclePalettes;
        }
        if (MEM_W(0, ctx->r18) != 0) {  // an empty list only waits
            call1(rdram, ctx, func_80002C14, MEM_HU(GameObject::palette, ctx->r19));
            call1(rdram, ctx, func_80002AD8, MEM_W(0, ctx->r18));
            MEM_H(GameObject::palette, ctx->r19) = ctx->r2;
        }
        sleep(rdram, ctx, 13);
    }
}

// Block 15's leaps, for good, with animation 0's frames before and after
// each.
ZRV_FUNC void func_80028A24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    LeapFrame::enter(rdram, ctx);
    load_file(rdram, ctx, 15);
    func_8001A020(rdram, ctx);
    select(rdram, ctx, 0, 0);
    call2(rdram, ctx, func_8000E0C0, 4, 3);
    sleep(rdram, ctx, 16);
    start(rdram, ctx, 256, int32_t(0x80028B84));
    set_word(rdram, kProcWord440, SUB32(script(rdram), 4));
    set_word(rdram, kProcWord444, script(rdram));
    for (;;) {
        set_script(rdram, word(rdram, kProcWord444));
        step(rdram, ctx);
        set_word(rdram, GameProcess::tick_hook, 0);
        ctx->r4 = obj(rdram);
        ctx->r5 = 0;
        ctx->r6 = -0x88000;
        ctx->r7 = 31334;
        MEM_W(0x10, ctx->r29) = 4095;
        MEM_W(0x14, ctx->r29) = -1;
        func_8006EC50(rdram, ctx);
        main_sound(rdram, ctx, 12);
        set_script(rdram, word(rdram, kProcWord440));
        step(rdram, ctx);
        sleep(rdram, ctx, 1);
    }
}

// The leap routine's return sequence, which its endless loop never
// reaches.
ZRV_FUNC void func_80028B70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    LeapFrame::leave(rdram, ctx);
}

ZRV_FUNC void func_80028BB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sleep(rdram, ctx, 128);
    func_80026FC4(rdram, ctx);
    restart(rdram, ctx, kClosingRoutine);
}

ZRV_FUNC void func_80028C14(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    pieces::for_opponent(rdram, ctx, func_8006E0EC);
    call2(rdram, ctx, func_8000D9CC, 5, 8);
    sleep(rdram, ctx, 112);
    func_8006D288(rdram, ctx);
    call1(rdram, ctx, func_8000D0B4, 6);
    run(rdram, ctx, 4);
    restart(rdram, ctx, kClosingRoutine);
}

ZRV_FUNC void func_80028CB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, kSideProcess, int32_t(0x80028CDC));
}

// 40 scattering objects, one every 3 ticks, counted down in +0x440.
ZRV_FUNC void func_80028CDC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_word(rdram, kProcWord440, 40);
    do {
        start(rdram, ctx, 256, int32_t(0x80028D58));
        sleep(rdram, ctx, 3);
        set_word(rdram, kProcWord440, SUB32(word(rdram, kProcWord440), 1));
    } while (word(rdram, kProcWord440) != 0);
    end_process(rdram, ctx);
}

// One scattering object: a frame of animation 8 thrown at a random speed
// ahead and up or down, played out after 21 to 50 ticks and released.
ZRV_FUNC void func_80028D58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    const gpr fighter = obj(rdram);
    call1(rdram, ctx, func_8000D0B4, 8);
    set_word(rdram, kProcWord444, fighter);
    ctx->r16 = frame_object(rdram, ctx, 0);  // s0: N
    place_with(rdram, ctx, ctx->r16, word(rdram, kProcWord444));
    insert(rdram, ctx, ctx->r16);
    set_script(rdram, ADD32(script(rdram), 4));
    call1(rdram, ctx, func_8000E59C, 1);
    const int32_t r = random(rdram, ctx, 0x26666);
    call3(rdram, ctx, func_8007F27C, ctx->r16, r + 0x19999, 0xFFFF);
    call1(rdram, ctx, func_8006E4DC, 0x1B333);
    MEM_W(GameObject::vel_y, ctx->r16) = ctx->r2;
    sleep(rdram, ctx, 20 + random(rdram, ctx, 30));
    func_80005204(rdram, ctx);
    call1(rdram, ctx, func_8000E59C, 4);
    release(rdram, ctx, ctx->r16);
    end_process(rdram, ctx);
}
