// Arena overlay section 2 (arena 25): the text panel, the blinking pair,
// two walkers, and the special sequence that launches a fighter up past a
// column while the camera follows.
#include "game/common/game_data.h"
#include "game/common/match_globals.h"
#include "overlays/arena_overlay.h"

using namespace recompiled::overlays;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kImages = int32_t(0x803F4088);
constexpr int32_t kBlinkPositions = int32_t(0x803F5C70);
constexpr int32_t kBlinkColours = int32_t(0x803F5C90);
constexpr int32_t kWork = 0x444;
constexpr int32_t kSequenceCameraRoutine = int32_t(0x803F1488);
constexpr int32_t kSequenceHook = int32_t(0x803F1744);
constexpr int32_t kPieceStep = 44;
constexpr int32_t kPieceSpacing = 56;
constexpr int32_t kPieces = 7;

int32_t current(uint8_t* rdram) {
    return MEM_W(0, process_current);
}

void insert(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t list) {
    call2(rdram, ctx, func_8000126C, S32(object), list);
}

// A 2 by 2 rectangle of colour 0xFFFF fixed to the screen, layer 999.
void blink_rectangle(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t x, int32_t y) {
    call3(rdram, ctx, func_8006EFA0, 0xFFFF, 2, 2);
    ctx->r8 = MEM_W(GameObject::flags, ctx->r2);
    MEM_W(GameObject::flags, ctx->r2) = S32((U32(ctx->r8) | 0x21) & ~0x10u);
    MEM_H(GameObject::sort_key, ctx->r2) = 999;
    MEM_H(GameObject::pos_x, ctx->r2) = int16_t(x);
    MEM_H(GameObject::pos_y, ctx->r2) = int16_t(y);
}

// One walker: created at (a1, a2) with its speed, then forever placed
// there with its script, stepped every 6 frames until `done` holds, and
// paused. s0 the object, s1 and s2 the place.
template <typename Done>
void walk(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t speed, int32_t x, int32_t y, int32_t script, bool turn,
          Done done) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    ctx->r17 = x;
    ctx->r18 = y;
    call3(rdram, ctx, func_803F11F4_s02, speed, S32(ctx->r17), S32(ctx->r18));
    ctx->r16 = MEM_W(GameProcess::owner, current(rdram));
    if (turn) {
        call1(rdram, ctx, func_8000E564, S32(ctx->r16));
    }
    for (;;) {
        call2(rdram, ctx, func_803F119C_s02, S32(ctx->r17), S32(ctx->r18));
        MEM_W(GameProcess::anim_cursor, current(rdram)) = script;
        call1(rdram, ctx, func_8000E13C, 1);
        do {
            func_8000E184(rdram, ctx);
            call1(rdram, ctx, func_8005A88C, 6);
        } while (!done(MEM_H(0, kLayerC8), MEM_H(GameObject::pos_x, ctx->r16)));
        func_803F129C_s02(rdram, ctx);
    }
}

}  // namespace

// The text panel process; never returns.
ZRV_FUNC void func_803F0F30_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_8005A88C, 24);
    MEM_W(GameProcess::palette, current(rdram)) = 0x2D0B0600;
    call2(rdram, ctx, func_80002C9C, int32_t(0x800C86A8), 0);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_803F0F7C_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    start_process(rdram, ctx, 22, int32_t(0x803F0F30));
    call3(rdram, ctx, func_8000CB70, int32_t(0x803F5C30), kImages, 0);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The blinking pair at the table entry of the process's +0x444, then
// forever: a random pause and eight colours two frames each.
ZRV_FUNC void func_803F0FBC_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r8 = ADD32(kBlinkPositions, MEM_W(kWork, current(rdram)) * 4);
    ctx->r9 = MEM_H(0, ctx->r8);                                    // x
    ctx->r10 = ADD32(MEM_H(0, view_y), MEM_H(2, ctx->r8));   // height
    MEM_W(0x10, ctx->r29) = S32(ctx->r9);
    MEM_W(0x14, ctx->r29) = S32(ctx->r10);
    blink_rectangle(rdram, ctx, SUB32(MEM_W(0x10, ctx->r29), 4), MEM_W(0x14, ctx->r29));
    ctx->r16 = ctx->r2;
    insert(rdram, ctx, ctx->r16, object_list_90);
    blink_rectangle(rdram, ctx, ADD32(MEM_W(0x10, ctx->r29), 4), MEM_W(0x14, ctx->r29));
    ctx->r17 = ctx->r2;
    insert(rdram, ctx, ctx->r17, object_list_90);
    for (;;) {
        call1(rdram, ctx, func_8006E490, 48);
        call1(rdram, ctx, func_8005A88C, ADD32(ctx->r2, 63));
        MEM_W(kWork, current(rdram)) = 8;
        while (MEM_W(kWork, current(rdram)) != 0) {
            ctx->r8 = MEM_HU(0, ADD32(kBlinkColours, MEM_W(kWork, current(rdram)) * 2));
            MEM_H(0x42, ctx->r16) = int16_t(ctx->r8);
            MEM_H(0x42, ctx->r17) = int16_t(ctx->r8);
            call1(rdram, ctx, func_8005A88C, 2);
            MEM_W(kWork, current(rdram)) = SUB32(MEM_W(kWork, current(rdram)), 1);
        }
    }
}

ZRV_FUNC void func_803F1194_s02(uint8_t*, zrv_context*) {}

// (a0, a1): the current process's object at (layer position + a0, camera
// height + a1).
ZRV_FUNC void func_803F119C_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(GameProcess::owner, current(rdram));
    MEM_H(GameObject::pos_x, ctx->r8) = int16_t(ADD32(MEM_H(0, kLayerC8), ctx->r4));
    MEM_H(GameObject::pos_y, ctx->r8) = int16_t(ADD32(MEM_H(0, view_y), ctx->r5));
}

// (a0 speed, a1, a2): the process's walker, placed and in its list.
ZRV_FUNC void func_803F11F4_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    make_object_with_slot(rdram, ctx, int32_t(0x803F1A14), kImages);
    MEM_W(GameObject::vel_x, ctx->r2) = S32(ctx->r16);
    ctx->r16 = ctx->r2;
    call2(rdram, ctx, func_803F119C_s02, S32(ctx->r17), S32(ctx->r18));
    insert(rdram, ctx, ctx->r16, object_list_b0);
    StackFrame<0x28, 3>::leave(rdram, ctx);
}

// The walker stands still for 96 frames, then walks on.
ZRV_FUNC void func_803F129C_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = MEM_W(GameProcess::owner, current(rdram));
    ctx->r17 = MEM_W(GameObject::vel_x, ctx->r16);
    MEM_W(GameObject::vel_x, ctx->r16) = 0;
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    call1(rdram, ctx, func_8005A88C, 96);
    MEM_W(GameObject::vel_x, ctx->r16) = S32(ctx->r17);
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// Walker going left at -1.6 a frame from (320, 68) until it is 83 behind
// the layer.
ZRV_FUNC void func_803F12F8_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    walk(rdram, ctx, int32_t(0xFFFE6667), 320, 68, int32_t(0x803F19C4), false,
         [](int32_t layer, int32_t x) { return layer - x >= 83; });
}

// The epilogue after the endless loop above; nothing jumps here.
ZRV_FUNC void func_803F13B0_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::leave(rdram, ctx);
}

// Walker going right at 0.8 a frame from (-51, 81), turned, until it is
// 370 beyond the layer.
ZRV_FUNC void func_803F13C8_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    walk(rdram, ctx, 0xCCCC, -51, 81, int32_t(0x803F19EC), true,
         [](int32_t layer, int32_t x) { return x - layer >= 370; });
}

// The restarted group-8 process: the camera climbs until it is 40 from
// the base height, then stops, and the process parks.
ZRV_FUNC void func_803F1488_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8000AEE4(rdram, ctx);
    for (;;) {
        ctx->r8 = SUB32(MEM_H(0, view_y), MEM_H(0, second_line));
        if (S32(ctx->r8) >= 40 || S32(ctx->r8) <= -40) {
            break;
        }
        MEM_W(0, scroll_speeds) = int32_t(0xFFFD7334);
        call1(rdram, ctx, func_8005A88C, 1);
    }
    MEM_W(0, scroll_speeds) = 0;
    func_8006D628(rdram, ctx);
}

// (a0 x): a column piece, its top on layer 0 of the list 0x80156AC8 and its
// foot on layer 130 of the list 0x80156A70 moved with the fighters' layer.
ZRV_FUNC void func_803F1524_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    make_object_with_slot(rdram, ctx, int32_t(0x803F1AEC), kImages);
    ctx->r17 = ctx->r2;
    MEM_H(GameObject::pos_x, ctx->r17) = int16_t(ctx->r16);
    MEM_H(GameObject::pos_y, ctx->r17) = int16_t(MEM_H(0, second_line) - 64);
    MEM_H(GameObject::sort_key, ctx->r17) = 0;
    insert(rdram, ctx, ctx->r17, object_list_c8);
    make_object_with_slot(rdram, ctx, int32_t(0x803F1ADC), kImages);
    ctx->r17 = ctx->r2;
    MEM_H(GameObject::pos_x, ctx->r17) = int16_t(ctx->r16 - MEM_H(0, kLayerD0) + MEM_H(0, view_x));
    MEM_H(GameObject::pos_y, ctx->r17) = int16_t(MEM_H(0, second_line) - 36);
    MEM_H(GameObject::sort_key, ctx->r17) = 130;
    insert(rdram, ctx, ctx->r17, object_list);
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// Seven column pieces from the first x of 324, 368, ... not below the layer
// position - 44, 56 apart; the per-frame list installed.
ZRV_FUNC void func_803F1674_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    MEM_H(0, hud_ready) = 0;
    MEM_W(0, backdrop) = int32_t(0x803F5AB0);
    ctx->r16 = 324;
    while (S32(ctx->r16) < MEM_H(0, kLayerD0) - kPieceStep) {
        ctx->r16 = ADD32(ctx->r16, kPieceStep);
    }
    ctx->r18 = MEM_W(GameProcess::owner, current(rdram));
    for (ctx->r17 = 0; S32(ctx->r17) < kPieces; ctx->r17 = ADD32(ctx->r17, 1)) {
        call1(rdram, ctx, func_803F1524_s02, ADD32(ctx->r16, S32(ctx->r17) * kPieceSpacing));
    }
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r18);
    StackFrame<0x28, 3>::leave(rdram, ctx);
}

// The sequence's per-frame hook: once the fighter is above base height - 39
// it is caught at the top, then (always with both players' 0x4000 held, else
// with the chance 150 in 1000) dropped again; otherwise effect 14.
ZRV_FUNC void func_803F1744_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = MEM_W(GameProcess::owner, current(rdram));
    if (!(MEM_H(GameObject::pos_y, ctx->r16) < MEM_H(0, second_line) - 39)) {
        if (MEM_H(GameProcess::floor, current(rdram)) - MEM_H(GameObject::pos_y, ctx->r16) > 131) {
            MEM_H(0, floor_images) = 0;
        }
        StackFrame<0x20, 1>::leave(rdram, ctx);
        return;
    }
    func_800053E4(rdram, ctx);
    call1(rdram, ctx, func_80004FE4, 9);
    call1(rdram, ctx, func_8003DB54, S32(ctx->r16));
    call2(rdram, ctx, func_8002A750, 8, 8);
    call2(rdram, ctx, func_8000F910, 0, 30);
    func_8000D1A4(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    call1(rdram, ctx, func_8000D408, S32(ctx->r16));
    call3(rdram, ctx, func_8000DD3C, S32(ctx->r16), 0, -54);
    func_80026FC4(rdram, ctx);
    const bool both = (MEM_HU(0, input_p2) & 0x4000) != 0 && (MEM_HU(0, input_p1) & 0x4000) != 0;
    if (!both) {
        call1(rdram, ctx, func_8006E50C, 150);
        if (U32(ctx->r2) != 0x8000) {
            call1(rdram, ctx, func_80042934, 14);
            func_8006D628(rdram, ctx);
            return;
        }
    }
    call1(rdram, ctx, func_8005A88C, 128);
    MEM_W(GameObject::vel_y, ctx->r16) = 6963;
    call1(rdram, ctx, func_8005A88C, 112);
    call1(rdram, ctx, func_80004FE4, 2);
    MEM_W(GameProcess::tick_hook, current(rdram)) = 0;
    ctx->r4 = ctx->r16;
    ctx->r5 = 0;
    ctx->r6 = 0x1B333;
    ctx->r7 = 27852;
    MEM_W(0x10, ctx->r29) = 4095;
    MEM_W(0x14, ctx->r29) = -1;
    func_8006EC50(rdram, ctx);
    func_80058BA0(rdram, ctx);
    func_8006D628(rdram, ctx);
}

// Arena 25's special sequence, run by the fighter's process. The group-8
// process is restarted as the camera only when there is one.
ZRV_FUNC void func_803F18B4_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    func_803F1674_s02(rdram, ctx);
    call2(rdram, ctx, func_8005A614, 8, 0xFFFF);
    ctx->r16 = ctx->r2;
    if (ctx->r16 != 0) {
        call2(rdram, ctx, func_8006D3B4, S32(ctx->r16), kSequenceCameraRoutine);
        MEM_W(kWork, ctx->r16) = MEM_W(GameProcess::owner, current(rdram));
    }
    MEM_W(GameProcess::tick_hook, current(rdram)) = kSequenceHook;
    ctx->r4 = MEM_W(GameProcess::owner, current(rdram));
    ctx->r5 = 0xCCCC;
    ctx->r6 = int32_t(0xFFF4199A);
    ctx->r7 = 6963;
    MEM_W(0x10, ctx->r29) = 5;
    MEM_W(0x14, ctx->r29) = 30;
    func_8006EC50(rdram, ctx);
    func_8006D628(rdram, ctx);
}

// The two walkers.
ZRV_FUNC void func_803F1950_s02(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F12F8));
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F13C8));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
