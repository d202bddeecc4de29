// Arena background overlays (sections 18, 19, 21 and 22): extra images,
// background sprites and the processes that animate them.
#include "game/common/game_data.h"
#include "overlays/arena_overlay.h"

using namespace recompiled::overlays;
using namespace recompiled::game::data;

namespace {

int32_t current(uint8_t* rdram) {
    return MEM_W(0, process_current);
}

void place(uint8_t* rdram, gpr object, int32_t x, int32_t y) {
    MEM_H(GameObject::pos_x, object) = int16_t(x);
    MEM_H(GameObject::pos_y, object) = int16_t(y);
}

}  // namespace

// Section 18: one sprite at (587, 78) with its animation process.
ZRV_FUNC void func_803F0F30_s18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    make_object(rdram, ctx, int32_t(0x803F10B8), int32_t(0x803F8050));
    place(rdram, ctx->r2, 587, 78);
    call2(rdram, ctx, func_8000126C, S32(ctx->r2), object_list_b8);
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F0FD8));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_803F0FD8_s18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    for (;;) {
        play_script(rdram, ctx, int32_t(0x803F1060), 4);
    }
}

ZRV_FUNC void func_803F1024_s18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call3(rdram, ctx, func_8000CB70, int32_t(0x803F9010), int32_t(0x803F8050), 0);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Section 19: ten sprite pairs 120 apart from x 9, each with a process that
// plays the second sprite's script once.
ZRV_FUNC void func_803F0F30_s19(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int32_t kImages = int32_t(0x803F1FCC);
    StackFrame<0x20, 1>::enter(rdram, ctx);
    load_images(rdram, ctx, int32_t(0x803F11D0), kImages, int32_t(0x803F2428), 0x12800);
    MEM_W(0x440, current(rdram)) = 10;
    MEM_W(0x444, current(rdram)) = -1;
    while (MEM_W(0x440, current(rdram)) != 0) {
        make_object_with_slot(rdram, ctx, int32_t(0x803F12B8), kImages);
        ctx->r16 = ctx->r2;
        place(rdram, ctx->r16, MEM_H(0x446, current(rdram)) + 10, 184);
        call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list_a0);
        make_object_with_slot(rdram, ctx, int32_t(0x803F1284), kImages);
        place(rdram, ctx->r2, MEM_H(GameObject::pos_x, ctx->r16) + 5, MEM_H(GameObject::pos_y, ctx->r16) - 10);
        call2(rdram, ctx, func_8000126C, S32(ctx->r2), object_list_a0);
        start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F1168));
        MEM_W(0x440, current(rdram)) = SUB32(MEM_W(0x440, current(rdram)), 1);
        MEM_W(0x444, current(rdram)) = ADD32(MEM_W(0x444, current(rdram)), 120);
    }
    call3(rdram, ctx, func_8000CB70, int32_t(0x803F23D0), kImages, 0);
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

// After 1..10 frames the script once at 4 or 5 frames a step, then idle.
ZRV_FUNC void func_803F1168_s19(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_8006E490, 10);
    call1(rdram, ctx, func_8005A88C, S32(ctx->r2));
    MEM_W(GameProcess::anim_cursor, current(rdram)) = int32_t(0x803F1220);
    call1(rdram, ctx, func_8006E490, 2);
    call1(rdram, ctx, func_8000E59C, ADD32(ctx->r2, 3));
    func_8006D628(rdram, ctx);
}

// Section 21 (a0 frames per step): the script stepped on the three sprites
// in step; only the first sprite's step ends it.
ZRV_FUNC void func_803F6470_s21(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    for (;;) {
        ctx->r17 = MEM_W(GameProcess::owner, current(rdram));
        call1(rdram, ctx, func_8000E20C, S32(ctx->r17));
        if (U32(ctx->r2) == 0x8000) {
            break;
        }
        MEM_W(GameProcess::anim_cursor, current(rdram)) = SUB32(MEM_W(GameProcess::anim_cursor, current(rdram)), 4);
        call1(rdram, ctx, func_8000E20C, MEM_W(0x444, current(rdram)));
        MEM_W(GameProcess::anim_cursor, current(rdram)) = SUB32(MEM_W(GameProcess::anim_cursor, current(rdram)), 4);
        call1(rdram, ctx, func_8000E20C, MEM_W(0x440, current(rdram)));
        MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r17);
        call1(rdram, ctx, func_8005A88C, S32(ctx->r16));
    }
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// (a0 x, a1 y): a sprite of the section in the list 0x80156AC8; v0 it.
ZRV_FUNC void func_803F6548_s21(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    make_object_with_slot(rdram, ctx, int32_t(0x803F0F84), int32_t(0x803F5B34));
    place(rdram, ctx->r2, S32(ctx->r16), S32(ctx->r17));
    ctx->r16 = ctx->r2;
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list_c8);
    ctx->r2 = ctx->r16;
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// Three sprites that every 129 to 320 frames play their animation with
// sound 181.
ZRV_FUNC void func_803F65E8_s21(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_803F6548_s21, 295, 85);
    MEM_W(0x444, current(rdram)) = S32(ctx->r2);
    call2(rdram, ctx, func_803F6548_s21, 532, 85);
    MEM_W(0x440, current(rdram)) = S32(ctx->r2);
    call2(rdram, ctx, func_803F6548_s21, 763, 85);
    for (;;) {
        call1(rdram, ctx, func_8006E490, 192);
        call1(rdram, ctx, func_8005A88C, ADD32(ctx->r2, 128));
        call2(rdram, ctx, func_800054A8, 181, 0);
        MEM_W(GameProcess::anim_cursor, current(rdram)) = int32_t(0x803F0F30);
        call1(rdram, ctx, func_803F6470_s21, 5);
    }
}

ZRV_FUNC void func_803F668C_s21(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    load_images(rdram, ctx, int32_t(0x803F0F30), int32_t(0x803F5B34), int32_t(0x803F66E0), 0x10400);
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F65E8));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Section 22.
ZRV_FUNC void func_803FC120_s22(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x803FC148));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

namespace {

// Every object of a list takes the image memory; the two layers given take
// images of the row.
void reimage(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t list, int32_t layer_a, int32_t image_a, int32_t layer_b,
             int32_t image_b) {
    for (ctx->r17 = MEM_W(0, list); ctx->r17 != 0; ctx->r17 = MEM_W(0, ctx->r17)) {
        MEM_W(GameObject::anim_base, ctx->r17) = 0;
        MEM_W(GameObject::create_param, ctx->r17) = int32_t(0x803FBBAC);
        ctx->r8 = MEM_H(GameObject::sort_key, ctx->r17);
        if (S32(ctx->r8) == layer_a) {
            call2(rdram, ctx, func_803FC290_s22, MEM_W(image_a, ctx->r16), S32(ctx->r17));
        } else if (S32(ctx->r8) == layer_b) {
            call2(rdram, ctx, func_803FC290_s22, MEM_W(image_b, ctx->r16), S32(ctx->r17));
        }
    }
}

}  // namespace

// Cycles the objects of the lists 0x80156AB8 and 0x80156AB0 through the
// frame table, 8 frames a row, back to the first row after the last.
ZRV_FUNC void func_803FC148_s22(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int32_t kFrames = int32_t(0x803F0F30);
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = kFrames;
    for (;;) {
        reimage(rdram, ctx, object_list_b8, 2, 4, 1, 0);
        reimage(rdram, ctx, object_list_b0, 0, 12, 1, 8);
        call1(rdram, ctx, func_8005A88C, 8);
        ctx->r16 = ADD32(ctx->r16, 16);
        if (MEM_W(0, ctx->r16) == 0) {
            ctx->r16 = kFrames;
        }
    }
}

// (a0 image descriptor, a1 object): the object's new image, at its old
// place. Reading: the drawing flags passed are the object's own.
ZRV_FUNC void func_803FC290_s22(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r5;
    ctx->r17 = MEM_W(GameObject::pos_x, ctx->r16);
    MEM_W(0x10, ctx->r29) = MEM_W(GameObject::pos_y, ctx->r16);
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    ctx->r5 = ctx->r4;
    ctx->r4 = 1;
    ctx->r6 = MEM_HU(GameObject::draw_flags, ctx->r16);
    func_8000E61C(rdram, ctx);
    MEM_W(GameObject::pos_x, ctx->r16) = S32(ctx->r17);
    MEM_W(GameObject::pos_y, ctx->r16) = MEM_W(0x10, ctx->r29);
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// Section 20: two four-piece chains that scroll across and wrap around.
namespace {

constexpr int32_t kPieceTable = int32_t(0x803F3D00);
constexpr int32_t kWrapTable = int32_t(0x803F3CEC);
constexpr int32_t kChainImages = int32_t(0x803F377C);

void chain_keeper(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t words) {
    ctx->r4 = words;
    ctx->r5 = words + 4;
    ctx->r6 = words + 8;
    ctx->r7 = words + 12;
    func_803F0FEC_s20(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_803F0F30_s20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F13CC));
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x8000A70C));
    MEM_W(0x3CC, ctx->r2) = 0x4501CA;
    MEM_W(0x3D0, ctx->r2) = 0x4801C8;
    MEM_W(0x3D4, ctx->r2) = int32_t(0x80156AA8);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// (a0 reference piece, a1 piece): the piece just left of the reference when
// that is from x 362 on, else hidden far below.
ZRV_FUNC void func_803F0F8C_s20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_HU(GameObject::pos_x, ctx->r4);
    ctx->r9 = MEM_HU(GameObject::pos_y, ctx->r5) & 0xFFF;
    if (U32(SUB32(ctx->r8, 362)) < 32764u) {
        MEM_H(GameObject::pos_y, ctx->r5) = int16_t(ctx->r9);
        MEM_H(0x44, ctx->r5) = 0;
        MEM_H(GameObject::pos_x, ctx->r5) = int16_t(ctx->r8 - MEM_H(GameObject::frame_w, ctx->r5));
    } else {
        MEM_H(GameObject::pos_y, ctx->r5) = int16_t(ctx->r9 + 0x4000);
    }
}

// (a0-a3 addresses of the chain's four piece words): a fourth piece past x
// 556 wraps to the first's place and becomes the first; the rest follow.
ZRV_FUNC void func_803F0FEC_s20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 4>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r19 = ctx->r7;
    ctx->r8 = MEM_W(0, ctx->r19);
    if (MEM_H(GameObject::pos_x, ctx->r8) > 556) {
        ctx->r9 = MEM_W(0, ctx->r16);
        ctx->r10 = ADD32(kWrapTable, MEM_W(GameObject::owner, ctx->r8) * 4);
        MEM_H(0x44, ctx->r8) = 0;
        MEM_H(GameObject::pos_x, ctx->r8) = int16_t(MEM_H(GameObject::pos_x, ctx->r9) + MEM_H(0, ctx->r10));
        MEM_H(GameObject::pos_y, ctx->r8) = int16_t(MEM_H(GameObject::pos_y, ctx->r9) + MEM_H(2, ctx->r10));
        MEM_W(0, ctx->r19) = MEM_W(0, ctx->r18);
        MEM_W(0, ctx->r18) = MEM_W(0, ctx->r17);
        MEM_W(0, ctx->r17) = S32(ctx->r9);
        MEM_W(0, ctx->r16) = S32(ctx->r8);
    }
    call2(rdram, ctx, func_803F0F8C_s20, MEM_W(0, ctx->r16), MEM_W(0, ctx->r17));
    call2(rdram, ctx, func_803F0F8C_s20, MEM_W(0, ctx->r17), MEM_W(0, ctx->r18));
    MEM_H(0x44, MEM_W(0, ctx->r18)) = 0;
    MEM_H(0x44, MEM_W(0, ctx->r19)) = 0;
    StackFrame<0x28, 4>::leave(rdram, ctx);
}

// (a0 speed, a1 x, a2 y, a3 index): one chain piece, not yet in a list.
ZRV_FUNC void func_803F10E4_s20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x30, 4>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r19 = ctx->r7;
    make_object_with_slot(rdram, ctx, int32_t(0x803F1654), kChainImages);
    MEM_H(GameObject::draw_flags, ctx->r2) = int16_t(MEM_HU(GameObject::draw_flags, ctx->r2) | 0x80);
    place(rdram, ctx->r2, S32(ctx->r17), S32(ctx->r18));
    MEM_W(GameObject::owner, ctx->r2) = S32(ctx->r19);
    MEM_W(GameObject::vel_x, ctx->r2) = S32(ctx->r16);
    StackFrame<0x30, 4>::leave(rdram, ctx);
}

// (a0 speed, a1 x, a2 y): piece 4 at (x, y), then pieces 3, 2 and 1 each
// from the previous one by its piece-table row; left in +0x418, +0x41C,
// +0x440 and +0x444, first to last. Reading: the image is set with the
// piece's own drawing flags.
ZRV_FUNC void func_803F1194_s20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int32_t kFrame = 0x40;
    StackFrame<kFrame, 5>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r4 = ctx->r16;
    ctx->r7 = 4;
    func_803F10E4_s20(rdram, ctx);
    ctx->r17 = ctx->r2;  // previous piece
    MEM_W(0x18, ctx->r29) = S32(ctx->r2);
    for (ctx->r18 = 3; S32(ctx->r18) >= 1; ctx->r18 = SUB32(ctx->r18, 1)) {
        ctx->r19 = ADD32(kPieceTable, SUB32(ctx->r18, 1) * 8);
        ctx->r4 = ctx->r16;
        ctx->r5 = MEM_H(GameObject::pos_x, ctx->r17);
        ctx->r6 = MEM_H(GameObject::pos_y, ctx->r17);
        ctx->r7 = ctx->r18;
        func_803F10E4_s20(rdram, ctx);
        ctx->r20 = ctx->r2;
        ctx->r4 = 1;
        ctx->r5 = MEM_W(0, ctx->r19);
        ctx->r6 = MEM_HU(GameObject::draw_flags, ctx->r20);
        func_8000E61C(rdram, ctx);
        if ((MEM_HU(4, ctx->r19) & 0x8000) != 0) {
            call1(rdram, ctx, func_8000E564, S32(ctx->r20));
        }
        MEM_H(GameObject::pos_x, ctx->r20) = int16_t((MEM_HU(4, ctx->r19) + MEM_H(GameObject::pos_x, ctx->r17)) & 0x7FFF);
        MEM_H(GameObject::pos_y, ctx->r20) = int16_t(MEM_H(GameObject::pos_y, ctx->r17) + MEM_H(6, ctx->r19));
        MEM_W(0, ctx->r17) = S32(ctx->r20);
        MEM_W(0x18 + 4 * (4 - S32(ctx->r18)), ctx->r29) = S32(ctx->r20);
        ctx->r17 = ctx->r20;
    }
    MEM_W(0, ctx->r17) = 0;
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::owner, ctx->r8) = MEM_W(0x18, ctx->r29);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = MEM_W(0x1C, ctx->r29);
    MEM_W(0x440, ctx->r8) = MEM_W(0x20, ctx->r29);
    MEM_W(0x444, ctx->r8) = MEM_W(0x24, ctx->r29);
    StackFrame<kFrame, 5>::leave(rdram, ctx);
}

// The chains' process: the images, chain 1 (the list 0x80156A98) and chain
// 2 (0x80156A90), chain 1 advanced 200 steps, then both kept every 2 frames.
// The chains' piece words live in this frame.
ZRV_FUNC void func_803F13CC_s20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int32_t kFrame = 0x48;
    constexpr int32_t kChain1 = 0x18;
    constexpr int32_t kChain2 = 0x28;
    constexpr int32_t kStart = int32_t(0x803F3D20);
    StackFrame<kFrame, 1>::enter(rdram, ctx);
    load_images(rdram, ctx, int32_t(0x803F1640), kChainImages, kStart, 0x17400);
    load_next_images(rdram, ctx, int32_t(0x800F5A44), int32_t(0x800F5AB8), kStart + 0x17400);
    const int32_t chains[2][4] = {{0x26666, 328, 59, object_list_98}, {0x13333, 366, 24, object_list_90}};
    for (int i = 0; i < 2; ++i) {
        call3(rdram, ctx, func_803F1194_s20, chains[i][0], chains[i][1], chains[i][2]);
        const int32_t words = i == 0 ? kChain1 : kChain2;
        ctx->r8 = current(rdram);
        MEM_W(words, ctx->r29) = MEM_W(GameProcess::owner, ctx->r8);
        MEM_W(words + 4, ctx->r29) = MEM_W(GameProcess::anim_cursor, ctx->r8);
        MEM_W(words + 8, ctx->r29) = MEM_W(0x440, ctx->r8);
        MEM_W(words + 12, ctx->r29) = MEM_W(0x444, ctx->r8);
        MEM_W(0, chains[i][3]) = MEM_W(words, ctx->r29);
    }
    for (ctx->r16 = 0; S32(ctx->r16) < 200; ctx->r16 = ADD32(ctx->r16, 1)) {
        ctx->r8 = MEM_W(kChain1, ctx->r29);
        MEM_W(GameObject::pos_x, ctx->r8) = ADD32(MEM_W(GameObject::pos_x, ctx->r8), MEM_W(GameObject::vel_x, ctx->r8));
        chain_keeper(rdram, ctx, S32(ADD32(ctx->r29, kChain1)));
    }
    for (;;) {
        chain_keeper(rdram, ctx, S32(ADD32(ctx->r29, kChain1)));
        chain_keeper(rdram, ctx, S32(ADD32(ctx->r29, kChain2)));
        call1(rdram, ctx, func_8005A88C, 2);
    }
}
