// The arena overlays that only build a backdrop (sections 1, 3, 5, 7 and
// 10 to 15): image lists into the arena's window, looping backdrop
// processes and animated objects from spawn tables. All load at 0x803F0F30.
#include "game/common/game_data.h"
#include "overlays/arena_overlay.h"

using namespace recompiled::overlays;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kTextRecord03 = int32_t(0x800C7DF4);
constexpr int32_t kTextColour03 = 0x21080800;
constexpr int32_t kSoundGroundBase = 184;  // + random 1..2: sound 185 or 186
constexpr int32_t kParked = 4095;

// Sound 185 or 186.
void random_sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_8006E490, 2);
    call2(rdram, ctx, func_800054A8, ADD32(ctx->r2, kSoundGroundBase), 0);
}

}  // namespace

// Section 1: the image list into the window, a group-10 process at section
// 0's 0x8000CCCC and the spawn table's objects.
ZRV_FUNC void func_803F0F30_s01(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    load_images(rdram, ctx, int32_t(0x803F0F90), int32_t(0x803F1A9C), int32_t(0x803F1FD0), 0xDC00);
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x8000CCCC));
    call3(rdram, ctx, func_8000CB70, int32_t(0x803F1FB0), int32_t(0x803F1A9C), 0);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Section 3: the text panel process; never returns.
ZRV_FUNC void func_803F0F30_s03(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_8005A88C, 24);
    MEM_W(GameProcess::palette, MEM_W(0, process_current)) = kTextColour03;
    call2(rdram, ctx, func_80002C9C, kTextRecord03, 0);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_803F0F7C_s03(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    start_process(rdram, ctx, 22, int32_t(0x803F0F30));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Section 5: section 0's images and backdrop, with a group-10 process at
// 0x8000AE28.
ZRV_FUNC void func_803F0F30_s05(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    load_images(rdram, ctx, int32_t(0x800F688C), int32_t(0x800F6B78), int32_t(0x803F1360), 0x12C00);
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x8000AE28));
    func_8000A7E4(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_803F0F30_s07(uint8_t*, zrv_context*) {}

// Section 10: the image list and the objects of a 20-byte spawn table.
ZRV_FUNC void func_803F0F30_s10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    load_images(rdram, ctx, int32_t(0x803F0F90), int32_t(0x803F19BC), int32_t(0x803F1D70), 0x12C00);
    call3(rdram, ctx, func_8000CA4C, int32_t(0x803F1D40), int32_t(0x803F19BC), 0);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Section 11: a screen-fixed object with its own process, then four objects
// of one of six descriptor tables picked at random, along the layer.
// Readings: the random index 1..6 picks the word 0x803FC4DC + 4 * index; the
// screen-fixed object goes into the same list as the four, at the position
// the maker gives it.
ZRV_FUNC void func_803F0F30_s11(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int32_t kImages = int32_t(0x803FBA94);
    StackFrame<0x28, 3>::enter(rdram, ctx);
    load_images(rdram, ctx, int32_t(0x803F1380), kImages, int32_t(0x803FC510), 0x6000);
    make_object_with_slot(rdram, ctx, int32_t(0x803F1230), kImages);
    ctx->r8 = MEM_W(GameObject::flags, ctx->r2);
    MEM_W(GameObject::flags, ctx->r2) = S32(ctx->r8 | 0x1);
    call2(rdram, ctx, func_8000126C, S32(ctx->r2), object_list_88);
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F1180));
    call1(rdram, ctx, func_8006E490, 6);
    ctx->r16 = MEM_W(0, ADD32(int32_t(0x803FC4DC), S32(ctx->r2) * 4));  // descriptor table
    for (ctx->r17 = 0; ctx->r17 < 4; ctx->r17 = ADD32(ctx->r17, 1)) {
        make_object_with_slot(rdram, ctx, MEM_W(0, ADD32(ctx->r16, S32(ctx->r17) * 4)), kImages);
        ctx->r18 = ctx->r2;
        MEM_H(GameObject::pos_x, ctx->r18) = int16_t(MEM_H(0, ADD32(int32_t(0x803FC4F8), S32(ctx->r17) * 2)) + MEM_H(0, kLayerD4));
        MEM_H(GameObject::pos_y, ctx->r18) = int16_t(MEM_H(0, floor_y) - 75);
        call2(rdram, ctx, func_8000126C, S32(ctx->r18), object_list_88);
    }
    StackFrame<0x28, 3>::leave(rdram, ctx);
}

// Forever: 63 + 1..64 frames, then the script at 8 frames a step.
ZRV_FUNC void func_803F1180_s11(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    for (;;) {
        call1(rdram, ctx, func_8006E490, 64);
        call1(rdram, ctx, func_8005A88C, ADD32(ctx->r2, 63));
        play_script(rdram, ctx, int32_t(0x803F11F0), 8);
    }
}

ZRV_FUNC void func_803F0F30_s12(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    load_images(rdram, ctx, int32_t(0x803F1090), int32_t(0x803F1BA0), int32_t(0x803F1F10), 0x19000);
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F0F7C));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// An object at height 74 that plays its script after a sound, then hides
// (height 13926) for 48 frames.
ZRV_FUNC void func_803F0F7C_s12(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    make_object(rdram, ctx, int32_t(0x803F10CC), int32_t(0x803F1BA0));
    ctx->r16 = ctx->r2;
    MEM_H(GameObject::pos_y, ctx->r16) = 74;
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list_c8);
    for (;;) {
        random_sound(rdram, ctx);
        play_script(rdram, ctx, int32_t(0x803F1090), 3);
        MEM_H(GameObject::pos_y, ctx->r16) = 13926;
        call1(rdram, ctx, func_8005A88C, 48);
        MEM_H(GameObject::pos_y, ctx->r16) = 74;
    }
}

// Section 13: the backdrop only with the chance 222 in 1000. Reading: its
// spawn table has the 16-byte rows.
ZRV_FUNC void func_803F0F30_s13(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int32_t kStart = int32_t(0x803F1AB0);
    constexpr int32_t kImages = int32_t(0x803F1854);
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_8006E50C, 222);
    if (U32(ctx->r2) == 0x8000) {
        load_images(rdram, ctx, int32_t(0x803F0FD0), kImages, kStart, 0x16800);
        load_next_images(rdram, ctx, int32_t(0x803F0FF0), kImages, kStart + 0x16800);
        call3(rdram, ctx, func_8000CB70, int32_t(0x803F1A80), kImages, 0);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Section 14: two lists into one window and the spawn table's objects.
ZRV_FUNC void func_803F0F30_s14(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int32_t kStart = int32_t(0x803F2210);
    constexpr int32_t kImages = int32_t(0x803F1844);
    StackFrame<0x18, 0>::enter(rdram, ctx);
    load_images(rdram, ctx, int32_t(0x803F0FC0), kImages, kStart, 0x19000);
    load_next_images(rdram, ctx, int32_t(0x803F0FE0), kImages, kStart + 0x19000);
    call3(rdram, ctx, func_8000CB70, int32_t(0x803F21E0), kImages, 0);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_803F0FB4_s14(uint8_t*, zrv_context*) {}

namespace {
constexpr int32_t kImages15 = int32_t(0x803F1DB0);
}

// Section 15: an object by the layer that hides for 112 frames, sounds,
// comes back and plays its script twice.
ZRV_FUNC void func_803F0F30_s15(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    make_object(rdram, ctx, int32_t(0x803F137C), kImages15);
    ctx->r16 = ctx->r2;
    ctx->r17 = ADD32(MEM_H(0, kLayerBC), 155);
    ctx->r18 = 110;
    MEM_H(GameObject::pos_x, ctx->r16) = int16_t(ctx->r17);
    MEM_H(GameObject::pos_y, ctx->r16) = int16_t(ctx->r18);
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list_98);
    for (;;) {
        MEM_H(GameObject::pos_x, ctx->r16) = kParked;
        MEM_H(GameObject::pos_y, ctx->r16) = kParked;
        call1(rdram, ctx, func_8005A88C, 112);
        random_sound(rdram, ctx);
        MEM_H(GameObject::pos_x, ctx->r16) = int16_t(ctx->r17);
        MEM_H(GameObject::pos_y, ctx->r16) = int16_t(ctx->r18);
        play_script(rdram, ctx, int32_t(0x803F1340), 3);
        play_script(rdram, ctx, int32_t(0x803F1340), 3);
    }
}

// (a0 descriptor, a1 x, a2 y, a3 layer): an object at (layer position
// 0x8015D6C4 + x, y) in the list 0x80156AB0; v0 the object.
ZRV_FUNC void func_803F10B4_s15(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    ctx->r16 = ctx->r5;
    ctx->r17 = ctx->r6;
    ctx->r18 = ctx->r7;
    make_object_with_slot(rdram, ctx, S32(ctx->r4), kImages15);
    MEM_H(GameObject::pos_x, ctx->r2) = int16_t(ADD32(MEM_H(0, kLayerC4), ctx->r16));
    MEM_H(GameObject::pos_y, ctx->r2) = int16_t(ctx->r17);
    MEM_H(GameObject::sort_key, ctx->r2) = int16_t(ctx->r18);
    ctx->r16 = ctx->r2;
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list_b0);
    ctx->r2 = ctx->r16;
    StackFrame<0x28, 3>::leave(rdram, ctx);
}

ZRV_FUNC void func_803F1160_s15(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    for (;;) {
        play_script(rdram, ctx, int32_t(0x803F135C), 6);
    }
}

// The epilogue after the endless loop above; nothing jumps here.
ZRV_FUNC void func_803F11B0_s15(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

namespace {

void object15(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t descriptor, int32_t x, int32_t y, int32_t layer) {
    ctx->r4 = descriptor;
    ctx->r5 = x;
    ctx->r6 = y;
    ctx->r7 = layer;
    func_803F10B4_s15(rdram, ctx);
}

void scroller15(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t w3cc, int32_t w3d0) {
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x8000A70C));
    MEM_W(0x3CC, ctx->r2) = w3cc;
    MEM_W(0x3D0, ctx->r2) = w3d0;
    MEM_W(0x3D4, ctx->r2) = object_list_b0;
}

}  // namespace

// Section 15's setup: three lists into one window, two section-0 background
// processes, three objects and the looping processes. Reading: the
// processes are started after all three objects, in the order listed.
ZRV_FUNC void func_803F11C4_s15(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int32_t kStart = int32_t(0x803F2370);
    constexpr int32_t kEnd = kStart + 0x17C00;
    StackFrame<0x18, 0>::enter(rdram, ctx);
    load_images(rdram, ctx, int32_t(0x803F1340), kImages15, kStart, 0x17C00);
    load_next_images(rdram, ctx, int32_t(0x803F135C), kImages15, kEnd);
    load_next_images(rdram, ctx, int32_t(0x800F5A44), int32_t(0x800F5AB8), kEnd);
    scroller15(rdram, ctx, 0x0058018C, 0x005B018A);
    scroller15(rdram, ctx, 0x00580212, 0x005B0210);
    object15(rdram, ctx, int32_t(0x803F1420), 128, 129, 1);
    object15(rdram, ctx, int32_t(0x803F13C8), 128, 111, 2);
    object15(rdram, ctx, int32_t(0x803F13C8), 179, 111, 2);
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F1160));
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F1160));
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F0F30));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
