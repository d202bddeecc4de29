// Arena overlay section 4 (arena 7): the fighter is thrown high and falls
// past a lower backdrop that leap-frogs below the camera, onto a floor of
// pieces.
#include "game/common/game_data.h"
#include "overlays/arena_overlay.h"

using namespace recompiled::overlays;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kImages = int32_t(0x803F34A0);
constexpr int32_t kLowerArena = int32_t(0x803F3DB0);
constexpr int32_t kPieceA = int32_t(0x803F1A80);
constexpr int32_t kPieceB = int32_t(0x803F1A60);
constexpr int32_t kPieceC = int32_t(0x803F1A70);
constexpr int32_t kFloorPiece = int32_t(0x803F1A90);
constexpr int32_t kBackdropLayer = 1000;
constexpr int32_t kDrop = 364;

// Words of the fighter's process.
constexpr int32_t kThrown = 0x3E4;
constexpr int32_t kThrowSpeed = 0x420;
constexpr int32_t kNextX = 0x42C;  // also the facing toggle
constexpr int32_t kPieceX = 0x438;
constexpr int32_t kPieceY = 0x43C;
constexpr int32_t kCounter = 0x440;

int32_t current(uint8_t* rdram) {
    return MEM_W(0, process_current);
}

void wait(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t frames) {
    call1(rdram, ctx, func_8005A88C, frames);
}

int32_t height_above_floor(uint8_t* rdram, gpr fighter) {
    return MEM_H(GameProcess::floor, current(rdram)) - MEM_H(GameObject::pos_y, fighter);
}

}  // namespace

ZRV_FUNC void func_803F0F30_s04(uint8_t*, zrv_context*) {}

// Arena 7's special sequence: the fighter is thrown to reach x 480 in 80
// frames while the hook takes over the fall.
ZRV_FUNC void func_803F0F38_s04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = MEM_W(GameProcess::owner, current(rdram));
    MEM_W(kThrown, current(rdram)) = S32(ctx->r16);
    call1(rdram, ctx, func_80004FE4, 9);
    MEM_W(GameObject::flags, ctx->r16) = S32(U32(MEM_W(GameObject::flags, ctx->r16)) & ~0x10u);
    func_8006E0EC(rdram, ctx);
    call2(rdram, ctx, func_8002A750, 6, 10);
    call2(rdram, ctx, func_8005A570, 11, 0xFFFF);
    MEM_W(kThrowSpeed, current(rdram)) = S32(int32_t(uint32_t(480 - MEM_H(GameObject::pos_x, ctx->r16)) << 16) / 80);
    MEM_W(GameProcess::tick_hook, current(rdram)) = int32_t(0x803F102C);
    ctx->r4 = ctx->r16;
    ctx->r5 = MEM_W(kThrowSpeed, current(rdram));
    ctx->r6 = int32_t(0xFFF0B334);
    ctx->r7 = 20889;
    MEM_W(0x10, ctx->r29) = 5;
    MEM_W(0x14, ctx->r29) = 30;
    func_8006EC50(rdram, ctx);
    ctx->r16 = MEM_W(kThrown, current(rdram));
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    MEM_W(GameObject::vel_x, ctx->r16) = 0;
    func_8006D628(rdram, ctx);
}

// The hook of the throw: from 225 above the floor on, the whole fall past
// the lower backdrop and the landing; it ends by parking.
ZRV_FUNC void func_803F102C_s04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int32_t kFrame = 0x48;
    constexpr int32_t kSavedLayers = 0x18;  // eight words
    StackFrame<kFrame, 3>::enter(rdram, ctx);
    ctx->r16 = MEM_W(kThrown, current(rdram));
    if (height_above_floor(rdram, ctx->r16) < 225) {
        StackFrame<kFrame, 3>::leave(rdram, ctx);
        return;
    }
    call1(rdram, ctx, func_8003DB54, S32(ctx->r16));
    MEM_H(GameObject::pos_x, ctx->r16) = 176;
    wait(rdram, ctx, 80);

    // The fall back down.
    ctx->r17 = MEM_W(GameProcess::opponent, current(rdram));
    MEM_W(GameObject::flags, ctx->r17) = S32(U32(MEM_W(GameObject::flags, ctx->r17)) | 0x400);
    MEM_W(GameObject::vel_y, ctx->r16) = 0xA3333;
    MEM_W(GameObject::accel_y, ctx->r16) = 0;
    call2(rdram, ctx, func_8003DB80, S32(ctx->r16), 0);
    while (height_above_floor(rdram, ctx->r16) > 13) {
        wait(rdram, ctx, 1);
    }
    call2(rdram, ctx, func_8005A570, 9, 0xFFFF);
    call2(rdram, ctx, func_8005A570, 8, 0xFFFF);
    func_8000AEE4(rdram, ctx);

    // The lower backdrop, built with the layers as they were.
    for (int32_t i = 0; i < 8; ++i) {
        MEM_W(kSavedLayers + 4 * i, ctx->r29) = MEM_W(4 * i, kLayerBC);
    }
    call1(rdram, ctx, func_800090CC, kLowerArena);
    MEM_H(0, view_y) = int16_t(MEM_H(0, view_y) - 68);
    func_800097A4(rdram, ctx);
    MEM_H(0, view_y) = int16_t(MEM_H(0, view_y) + 68);
    for (int32_t i = 0; i < 8; ++i) {
        MEM_W(4 * i, kLayerBC) = MEM_W(kSavedLayers + 4 * i, ctx->r29);
    }
    ctx->r18 = current(rdram);
    MEM_W(kPieceY, ctx->r18) = 0;
    for (ctx->r8 = MEM_W(0, object_list_90); ctx->r8 != 0; ctx->r8 = MEM_W(0, ctx->r8)) {
        MEM_H(GameObject::pos_y, ctx->r8) = int16_t(MEM_H(GameObject::pos_y, ctx->r8) + kDrop);
        ctx->r9 = ADD32(MEM_H(GameObject::pos_y, ctx->r8), MEM_H(GameObject::frame_h, ctx->r8));
        if (S32(ctx->r9) > MEM_W(kPieceY, ctx->r18)) {
            MEM_W(kPieceY, ctx->r18) = S32(ctx->r9);
        }
    }
    MEM_W(kPieceX, ctx->r18) = MEM_H(0, view_words);
    MEM_W(kNextX, ctx->r18) = 0;
    func_803F1798_s04(rdram, ctx);
    func_803F17BC_s04(rdram, ctx);
    func_803F1804_s04(rdram, ctx);
    MEM_W(kNextX, ctx->r18) = MEM_W(kNextX, ctx->r18) == 0 ? 1 : 0;
    func_803F1798_s04(rdram, ctx);

    // The camera follows the fighter down.
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    start_process(rdram, ctx, 256, int32_t(0x803F19B4));
    MEM_W(GameProcess::owner, ctx->r2) = S32(ctx->r16);
    MEM_W(0, scroll_speeds) = 0xA3333;
    while (MEM_H(0, view_y) < 239) {
        wait(rdram, ctx, 1);
    }
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    ctx->r17 = MEM_W(GameProcess::opponent, current(rdram));
    MEM_W(GameObject::flags, ctx->r17) = S32((U32(MEM_W(GameObject::flags, ctx->r17)) & ~0x10u) | 0x20);
    if (MEM_H(0, scroll_on) != 0) {
        call1(rdram, ctx, func_80002C14, MEM_HU(0, back_palette));
    }
    MEM_H(0, scroll_on) = 0;
    for (ctx->r17 = object_list_98; S32(ctx->r17) <= object_list_c8; ctx->r17 = ADD32(ctx->r17, 8)) {
        call1(rdram, ctx, func_8006DFC4, S32(ctx->r17));
    }
    MEM_W(kCounter, current(rdram)) = MEM_H(0, view_y);
    MEM_W(0, kLayerBC) = MEM_W(0, view_words);

    // A copy of the lower backdrop 364 further down, as the next list. With
    // no free object the copy stops short.
    ctx->r17 = MEM_W(0, object_list_90);
    ctx->r18 = object_list_98;  // where the next link goes
    while (ctx->r17 != 0) {
        func_80001208(rdram, ctx);
        if (ctx->r2 == 0) {
            break;
        }
        ctx->r19 = ctx->r2;
        call2(rdram, ctx, func_80004F50, S32(ctx->r17), S32(ctx->r19));
        MEM_H(GameObject::pos_y, ctx->r19) = int16_t(MEM_H(GameObject::pos_y, ctx->r19) + kDrop);
        MEM_W(0, ctx->r18) = S32(ctx->r19);
        ctx->r18 = ctx->r19;
        ctx->r17 = MEM_W(0, ctx->r17);
    }
    MEM_W(0, ctx->r18) = 0;

    // Leap-frog the two copies below the camera.
    func_803F1958_s04(rdram, ctx);
    call1(rdram, ctx, func_803F192C_s04, object_list_90);
    func_803F1958_s04(rdram, ctx);
    call1(rdram, ctx, func_803F192C_s04, object_list_98);
    MEM_W(0, scroll_speeds) = 0xD9999;
    func_803F1958_s04(rdram, ctx);
    call1(rdram, ctx, func_803F1664_s04, object_list_98);
    call1(rdram, ctx, func_803F1664_s04, object_list_90);
    call1(rdram, ctx, func_803F192C_s04, object_list_90);
    func_803F1958_s04(rdram, ctx);
    call1(rdram, ctx, func_803F192C_s04, object_list_98);
    func_803F1958_s04(rdram, ctx);

    // The floor.
    MEM_W(kCounter, current(rdram)) = 14;
    MEM_W(kNextX, current(rdram)) = MEM_H(0, view_x);
    while (MEM_W(kCounter, current(rdram)) != 0) {
        call1(rdram, ctx, func_803F15A8_s04, 0);
        call1(rdram, ctx, func_803F15A8_s04, 100);
        MEM_W(kCounter, current(rdram)) = SUB32(MEM_W(kCounter, current(rdram)), 1);
    }
    wait(rdram, ctx, 5);
    MEM_W(0, scroll_speeds) = 0;

    // The landing.
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    while (MEM_H(GameObject::pos_y, ctx->r16) < 2230) {
        wait(rdram, ctx, 1);
    }
    func_800053E4(rdram, ctx);
    call1(rdram, ctx, func_80004FE4, 9);
    call1(rdram, ctx, func_8000D12C, 30);
    call1(rdram, ctx, func_8000D408, S32(ctx->r16));
    MEM_W(GameObject::vel_y, ctx->r16) = 0x88000;
    do {
        wait(rdram, ctx, 1);
        MEM_W(GameObject::vel_y, ctx->r16) = MEM_W(GameObject::vel_y, ctx->r16) / 16;
    } while (MEM_W(GameObject::vel_y, ctx->r16) >= 0xD99A);
    MEM_H(0, floor_y) = int16_t(MEM_H(GameObject::pos_y, ctx->r16) + 217);
    call1(rdram, ctx, func_80042934, 10);
    wait(rdram, ctx, 10);
    func_80026FC4(rdram, ctx);
    MEM_W(GameObject::vel_x, ctx->r16) = 0;
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    func_8006D628(rdram, ctx);
}

// (a0 layer): one floor piece at (+0x42C, 2296) in the list 0x80156A70;
// +0x42C grows by 12.
ZRV_FUNC void func_803F15A8_s04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    make_object_with_slot(rdram, ctx, kFloorPiece, kImages);
    ctx->r8 = current(rdram);
    MEM_H(GameObject::pos_x, ctx->r2) = int16_t(MEM_W(kNextX, ctx->r8));
    MEM_H(GameObject::pos_y, ctx->r2) = 2296;
    MEM_H(GameObject::sort_key, ctx->r2) = int16_t(ctx->r16);
    MEM_W(kNextX, ctx->r8) = ADD32(MEM_W(kNextX, ctx->r8), 12);
    call2(rdram, ctx, func_8000126C, S32(ctx->r2), object_list);
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

// (a0 list head): from the first object of layer 1000 up to four objects
// become lower-backdrop pieces side by side. Nothing changes without such an
// object or without one two links after it, which gives the height.
ZRV_FUNC void func_803F1664_s04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    for (ctx->r16 = MEM_W(0, ctx->r4); ctx->r16 != 0; ctx->r16 = MEM_W(0, ctx->r16)) {
        if (MEM_H(GameObject::sort_key, ctx->r16) == kBackdropLayer) {
            break;
        }
    }
    if (ctx->r16 != 0 && MEM_W(0, ctx->r16) != 0 && MEM_W(0, MEM_W(0, ctx->r16)) != 0) {
        ctx->r18 = current(rdram);
        MEM_W(kPieceY, ctx->r18) = MEM_H(GameObject::pos_y, MEM_W(0, MEM_W(0, ctx->r16)));
        MEM_W(kPieceX, ctx->r18) = MEM_H(0, view_words);
        MEM_W(kNextX, ctx->r18) = 0;
        for (ctx->r17 = 0; ctx->r17 < 4 && ctx->r16 != 0; ctx->r17 = ADD32(ctx->r17, 1)) {
            MEM_W(GameObject::create_param, ctx->r16) = kImages;
            MEM_W(GameObject::frame, ctx->r16) = kPieceA;
            if (MEM_W(kNextX, ctx->r18) != 0) {
                call1(rdram, ctx, func_8000E564, S32(ctx->r16));
            }
            MEM_H(GameObject::pos_x, ctx->r16) = int16_t(MEM_W(kPieceX, ctx->r18));
            MEM_H(GameObject::pos_y, ctx->r16) = int16_t(MEM_W(kPieceY, ctx->r18));
            MEM_W(kPieceX, ctx->r18) = ADD32(MEM_W(kPieceX, ctx->r18), MEM_H(GameObject::frame_w, ctx->r16));
            MEM_W(kNextX, ctx->r18) = MEM_W(kNextX, ctx->r18) == 0 ? 1 : 0;
            ctx->r16 = MEM_W(0, ctx->r16);
        }
    }
    StackFrame<0x28, 3>::leave(rdram, ctx);
}

ZRV_FUNC void func_803F1798_s04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_803F184C_s04, kPieceA);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_803F17BC_s04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_803F184C_s04, kPieceB);
    MEM_H(GameObject::pos_y, ctx->r2) = int16_t(MEM_H(GameObject::pos_y, ctx->r2) - 21);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_803F1804_s04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_803F184C_s04, kPieceC);
    MEM_H(GameObject::pos_y, ctx->r2) = int16_t(MEM_H(GameObject::pos_y, ctx->r2) - 21);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// (a0 image descriptor): a lower-backdrop piece at (+0x438, +0x43C), layer
// 1000, turned when +0x42C is set; +0x438 advances by its width. v0 the
// object.
ZRV_FUNC void func_803F184C_s04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    make_object_with_slot(rdram, ctx, S32(ctx->r4), kImages);
    ctx->r16 = ctx->r2;
    ctx->r17 = current(rdram);
    if (MEM_W(kNextX, ctx->r17) != 0) {
        call1(rdram, ctx, func_8000E564, S32(ctx->r16));
    }
    MEM_H(GameObject::pos_x, ctx->r16) = int16_t(MEM_W(kPieceX, ctx->r17));
    MEM_H(GameObject::pos_y, ctx->r16) = int16_t(MEM_W(kPieceY, ctx->r17));
    MEM_H(GameObject::sort_key, ctx->r16) = kBackdropLayer;
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list_90);
    MEM_W(kPieceX, ctx->r17) = ADD32(MEM_W(kPieceX, ctx->r17), MEM_H(GameObject::frame_w, ctx->r16));
    ctx->r2 = ctx->r16;
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// (a0 list head): every object of the list 728 down.
ZRV_FUNC void func_803F192C_s04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r8 = MEM_W(0, ctx->r4); ctx->r8 != 0; ctx->r8 = MEM_W(0, ctx->r8)) {
        MEM_H(GameObject::pos_y, ctx->r8) = int16_t(MEM_H(GameObject::pos_y, ctx->r8) + 2 * kDrop);
    }
}

// Waits until the camera is 364 below the mark in +0x440, then moves the
// mark on by 364. Reading: the mark advances by the step, not to the camera.
ZRV_FUNC void func_803F1958_s04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    while (MEM_H(0, view_y) - MEM_W(kCounter, current(rdram)) < kDrop) {
        wait(rdram, ctx, 1);
    }
    MEM_W(kCounter, current(rdram)) = ADD32(MEM_W(kCounter, current(rdram)), kDrop);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Six flashes with sounds 35 frames apart, a last sound, and the end.
ZRV_FUNC void func_803F19B4_s04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    wait(rdram, ctx, 3);
    MEM_W(kCounter, current(rdram)) = 6;
    while (MEM_W(kCounter, current(rdram)) != 0) {
        call2(rdram, ctx, func_8002A750, 5, 5);
        call2(rdram, ctx, func_800054A8, 1, 0);
        call1(rdram, ctx, func_80004FE4, 2);
        wait(rdram, ctx, 35);
        MEM_W(kCounter, current(rdram)) = SUB32(MEM_W(kCounter, current(rdram)), 1);
    }
    wait(rdram, ctx, 1);
    call2(rdram, ctx, func_800054A8, 11, 0);
    func_8005A69C(rdram, ctx);
}
