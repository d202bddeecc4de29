// Arena overlay section 8 (arena 3): a flying object that a player can set
// off, and the special sequence that throws the fighter far below the floor
// while a restarted camera process follows it down.
#include "game/common/game_data.h"
#include "game/common/match_globals.h"
#include "overlays/arena_overlay.h"

using namespace recompiled::overlays;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kImages = int32_t(0x803F1CD8);
constexpr int32_t kSetOffRecord = int32_t(0x803F33C0);
constexpr int32_t kFlyingSpeed = 0x19999;
constexpr int32_t kCameraRoutine = int32_t(0x803F1230);
constexpr int32_t kSignal = 20;

int32_t current(uint8_t* rdram) {
    return MEM_W(0, process_current);
}

void wait(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t frames) {
    call1(rdram, ctx, func_8005A88C, frames);
}

}  // namespace

// The flying object: twice across the screen at 1.6 a frame; while it is
// 21 to 239 into the screen a press of 0x100 sets it off once.
ZRV_FUNC void func_803F0F30_s08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    wait(rdram, ctx, 32);
    call1(rdram, ctx, func_8006E490, 4);
    ctx->r8 = ADD32(int32_t(0x803F1DD8), SUB32(ctx->r2, 1) * 4);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(ctx->r8);
    MEM_W(0x434, current(rdram)) = MEM_W(0, ctx->r8);
    make_object(rdram, ctx, MEM_W(0x434, current(rdram)), kImages);
    ctx->r16 = ctx->r2;
    take_texture_slot(rdram, ctx, S32(ctx->r16), MEM_W(SpriteFrame::image, MEM_W(0x434, current(rdram))));
    MEM_H(GameObject::pos_x, ctx->r16) = int16_t(MEM_H(0, view_x) - 60);
    MEM_W(GameObject::vel_x, ctx->r16) = kFlyingSpeed;
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list_98);
    MEM_W(0x440, current(rdram)) = 2;
    while (MEM_W(0x440, current(rdram)) != 0) {
        while (MEM_H(GameObject::pos_x, ctx->r16) < MEM_H(0, view_x) + 319) {
            ctx->r8 = SUB32(MEM_H(GameObject::pos_x, ctx->r16), MEM_H(0, view_x));
            if (((MEM_HU(0, input_p2) | MEM_HU(0, input_p1)) & 0x100) != 0 && MEM_H(0, special_trigger) == 0 &&
                S32(ctx->r8) > 20 && S32(ctx->r8) < 240) {
                MEM_H(0, special_trigger) = 1;
                call2(rdram, ctx, func_800054A8, 142, 0);
                call1(rdram, ctx, func_8006FCC8, kSetOffRecord);
            }
            wait(rdram, ctx, 1);
        }
        MEM_H(GameObject::pos_x, ctx->r16) = -70;
        MEM_W(GameObject::vel_x, ctx->r16) = 0;
        wait(rdram, ctx, 288);
        MEM_W(GameObject::vel_x, ctx->r16) = kFlyingSpeed;
        MEM_W(0x440, current(rdram)) = SUB32(MEM_W(0x440, current(rdram)), 1);
    }
    call1(rdram, ctx, func_80002C14, MEM_HU(GameObject::palette, ctx->r16));
    call2(rdram, ctx, func_80001730, S32(ctx->r16), object_list_98);
    func_8005A69C(rdram, ctx);
}

// The backdrop, and with the chance 100 in 1000 in a two-player match
// before round 2 the flying object.
ZRV_FUNC void func_803F118C_s08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    load_images(rdram, ctx, int32_t(0x803F1680), kImages, int32_t(0x803F33E0), 0x14000);
    call3(rdram, ctx, func_8000CB70, int32_t(0x803F3390), kImages, 0);
    call1(rdram, ctx, func_8006E50C, 100);
    if (U32(ctx->r2) == 0x8000) {
        func_8003A09C(rdram, ctx);
        if (ctx->r2 == 2 && MEM_H(0, round_counter) < 2) {
            start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F0F30));
            MEM_H(0, special_trigger) = 0;
        }
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The restarted group-8 process (the fighter in +0x444): the camera follows
// sideways within the limits and, after 8 frames, down with the fighter
// until it is 378 below the reference height; then it signals 20 for good.
// The group-9 process's words are set only when there is one.
ZRV_FUNC void func_803F1230_s08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = MEM_W(GameProcess::palette, current(rdram));
    func_8000AEE4(rdram, ctx);
    MEM_W(0, scroll_speeds) = 0;
    func_8002FDD4(rdram, ctx);
    call2(rdram, ctx, func_8005A614, 9, 0xFFFF);
    if (ctx->r2 != 0) {
        MEM_W(0x440, ctx->r2) = 1;
        MEM_W(0x3CC, ctx->r2) = 0;
    }
    MEM_W(0x440, current(rdram)) = 8;
    for (;;) {
        follow_sideways(rdram, ctx, ctx->r16);
        if (MEM_W(0x440, current(rdram)) > 0) {
            MEM_W(0x440, current(rdram)) = SUB32(MEM_W(0x440, current(rdram)), 1);
        } else {
            MEM_W(0, scroll_speeds) = MEM_W(GameObject::vel_y, ctx->r16);
            if (MEM_H(GameObject::pos_y, ctx->r16) >= MEM_H(0, floor_y) + 378) {
                break;
            }
        }
        wait(rdram, ctx, 1);
    }
    MEM_W(0, scroll_speeds) = 0;
    func_8000AEE4(rdram, ctx);
    for (;;) {
        MEM_H(GameProcess::wait_tag, current(rdram)) = kSignal;
        wait(rdram, ctx, 10);
    }
}

// The throw's hook: keeps the horizontal speed in +0x444 and caps the fall.
ZRV_FUNC void func_803F1410_s08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(GameProcess::owner, current(rdram));
    MEM_W(GameProcess::palette, current(rdram)) = MEM_W(GameObject::vel_x, ctx->r8);
    if (MEM_W(GameObject::vel_y, ctx->r8) >= 0x6CCCC) {
        MEM_W(GameObject::accel_y, ctx->r8) = 0;
        MEM_W(GameObject::vel_y, ctx->r8) = 0xF4CCC;
    }
}

// Arena 3's special sequence. Without a group-8 process there is no camera
// to restart or wait for; the fall goes on.
ZRV_FUNC void func_803F1468_s08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 2>::enter(rdram, ctx);
    ctx->r16 = MEM_W(GameProcess::owner, current(rdram));
    call1(rdram, ctx, func_80026E84, 2);
    call2(rdram, ctx, func_8003DA3C, MEM_W(GameProcess::opponent, current(rdram)), held_hit_areas);
    call1(rdram, ctx, func_80004FE4, 9);
    call2(rdram, ctx, func_8005A614, 8, 0xFFFF);
    ctx->r17 = ctx->r2;
    if (ctx->r17 != 0) {
        call2(rdram, ctx, func_8006D3B4, S32(ctx->r17), kCameraRoutine);
        MEM_W(GameProcess::palette, ctx->r17) = S32(ctx->r16);
    }
    MEM_H(GameProcess::floor, current(rdram)) = int16_t(MEM_H(GameProcess::floor, current(rdram)) - 550);
    ctx->r8 = MEM_H(GameObject::pos_x, ctx->r16);
    MEM_W(GameProcess::tick_hook, current(rdram)) = int32_t(0x803F1410);
    ctx->r4 = ctx->r16;
    ctx->r5 = S32(ctx->r8) >= 360 && S32(ctx->r8) <= 601 ? kFlyingSpeed : 0x6666;
    ctx->r6 = int32_t(0xFFED4CCD);
    ctx->r7 = 24371;
    MEM_W(0x10, ctx->r29) = 5;
    MEM_W(0x14, ctx->r29) = 30;
    func_8006EC50(rdram, ctx);
    MEM_W(GameObject::vel_y, ctx->r16) = 0x120000;
    MEM_W(GameObject::vel_x, ctx->r16) = MEM_W(GameProcess::palette, current(rdram));
    if (ctx->r17 != 0) {
        while (MEM_H(GameProcess::wait_tag, ctx->r17) != kSignal) {
            wait(rdram, ctx, 1);
        }
    }
    func_800053E4(rdram, ctx);
    call1(rdram, ctx, func_80004FE4, 9);
    call1(rdram, ctx, func_8000D12C, 30);
    call1(rdram, ctx, func_8000D408, S32(ctx->r16));
    while (MEM_H(GameObject::pos_y, ctx->r16) - MEM_H(GameProcess::floor, current(rdram)) < 50) {
        wait(rdram, ctx, 1);
    }
    MEM_W(GameObject::vel_x, ctx->r16) = 0;
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    call1(rdram, ctx, func_80042934, 10);
    MEM_H(0, floor_y) = int16_t(MEM_H(GameObject::pos_y, ctx->r16) + 136);
    call1(rdram, ctx, func_8000DB98, 5);
    ctx->r4 = ctx->r16;
    ctx->r5 = 5;
    ctx->r6 = 0;
    ctx->r7 = 3;
    MEM_W(0x10, ctx->r29) = 3;
    func_8006D674(rdram, ctx);
    wait(rdram, ctx, 48);
    func_80026FC4(rdram, ctx);
    func_8006D628(rdram, ctx);
}
