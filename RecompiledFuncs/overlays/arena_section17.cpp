// Arena overlay section 17 (arena 0): rows of backdrop pieces, two object
// chains that a process flickers between, a procession across the screen,
// and the special sequence that lifts the fighter into a backdrop layer.
#include "game/common/game_data.h"
#include "overlays/arena_overlay.h"

using namespace recompiled::overlays;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kImages = int32_t(0x803F6D9C);
constexpr int32_t kLayerC0 = int32_t(0x8015D6C0);
constexpr int32_t kProcessionTag = 256;

int32_t current(uint8_t* rdram) {
    return MEM_W(0, process_current);
}

void wait(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t frames) {
    call1(rdram, ctx, func_8005A88C, frames);
}

// func_8006DCD8(descriptor, image memory, 0, palette key, [sp+0x10] 1): an
// object with the key's palette, or the descriptor's own when it names one.
void make_palette_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t descriptor, int32_t key) {
    ctx->r4 = descriptor;
    ctx->r5 = kImages;
    ctx->r6 = 0;
    ctx->r7 = key;
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DCD8(rdram, ctx);
}

void place(uint8_t* rdram, gpr object, int32_t x, int32_t y) {
    MEM_H(GameObject::pos_x, object) = int16_t(x);
    MEM_H(GameObject::pos_y, object) = int16_t(y);
}

void random_wait(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t base, int32_t n) {
    call1(rdram, ctx, func_8006E490, n);
    wait(rdram, ctx, ADD32(ctx->r2, base));
}

}  // namespace

// The backdrop: four palette objects, the piece rows, the two chains and
// the flicker process.
ZRV_FUNC void func_803F0F30_s17(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    const int32_t objects[4][3] = {{int32_t(0x803F1BB0), 480, 176}, {int32_t(0x803F1BB0), 641, 176},
                                   {int32_t(0x803F1BC0), 480, 195}, {int32_t(0x803F1BC0), 641, 195}};
    for (const auto& o : objects) {
        make_palette_object(rdram, ctx, o[0], 0);
        give_texture_slot(rdram, ctx, o[0]);
        place(rdram, ctx->r2, o[1], o[2]);
        call2(rdram, ctx, func_8000126C, S32(ctx->r2), object_list_b8);
    }
    const int32_t pieces[5][2] = {{object_list_c8, 315}, {object_list_c8, 673}, {object_list_c8, 1031}, {object_list_c0, 494}, {object_list_c0, 852}};
    for (const auto& p : pieces) {
        call3(rdram, ctx, func_803F11FC_s17, p[0], p[1], 176);
        call3(rdram, ctx, func_803F11FC_s17, p[0], p[1], 195);
    }
    call1(rdram, ctx, func_803F13D4_s17, int32_t(0x803F7B70));
    MEM_W(0x440, current(rdram)) = S32(ctx->r2);
    MEM_W(0, object_list_b0) = S32(ctx->r2);
    call1(rdram, ctx, func_803F13D4_s17, int32_t(0x803F7A10));
    MEM_W(0x444, current(rdram)) = S32(ctx->r2);
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F128C));
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

// (a0 list head, a1 x, a2 height): one backdrop piece.
ZRV_FUNC void func_803F11FC_s17(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    make_object_with_slot(rdram, ctx, int32_t(0x803F1BD0), kImages);
    place(rdram, ctx->r2, S32(ctx->r17), S32(ctx->r18));
    call2(rdram, ctx, func_8000126C, S32(ctx->r2), S32(ctx->r16));
    StackFrame<0x28, 3>::leave(rdram, ctx);
}

// Forever: five quick swaps between chain A and chain B, then chain A shown
// with the list 0x80156AC8 restored for 33 to 64 frames.
ZRV_FUNC void func_803F128C_s17(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x30, 5>::enter(rdram, ctx);
    wait(rdram, ctx, 64);
    ctx->r16 = MEM_W(0, object_list_c8);
    for (;;) {
        for (ctx->r17 = 0; S32(ctx->r17) < 5; ctx->r17 = ADD32(ctx->r17, 1)) {
            call2(rdram, ctx, func_803F1370_s17, MEM_W(0x440, current(rdram)), S32(ctx->r16));
            call2(rdram, ctx, func_803F1370_s17, MEM_W(0x444, current(rdram)), 0);
        }
        MEM_W(0, object_list_c8) = S32(ctx->r16);
        MEM_W(0, object_list_b0) = MEM_W(0x440, current(rdram));
        random_wait(rdram, ctx, 32, 32);
    }
}

// The epilogue after the endless loop above; nothing jumps here.
ZRV_FUNC void func_803F1350_s17(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x30, 5>::leave(rdram, ctx);
}

// (a0 chain, a1 head for the list 0x80156AC8): one flicker step of 3 to 7
// frames.
ZRV_FUNC void func_803F1370_s17(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(0, object_list_b0) = S32(ctx->r4);
    MEM_W(0, object_list_c8) = S32(ctx->r5);
    random_wait(rdram, ctx, 2, 5);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// (a0 chain table): the chain's objects linked in table order, in no
// display list; v0 the first, or 0 for an empty table.
ZRV_FUNC void func_803F13D4_s17(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;  // entry
    ctx->r17 = 0;        // previous object
    ctx->r18 = 0;        // first object
    MEM_W(0x420, current(rdram)) = MEM_W(0, object_free_list);
    for (; MEM_W(0, ctx->r16) != 0; ctx->r16 = ADD32(ctx->r16, 16)) {
        MEM_W(0x434, current(rdram)) = MEM_W(0, ctx->r16);
        MEM_W(0x438, current(rdram)) = MEM_W(4, ctx->r16);
        make_palette_object(rdram, ctx, MEM_W(0x434, current(rdram)), MEM_W(0x438, current(rdram)));
        place(rdram, ctx->r2, MEM_H(10, ctx->r16), MEM_H(8, ctx->r16));
        MEM_W(0x10, ctx->r29) = S32(ctx->r2);
        take_texture_slot(rdram, ctx, MEM_W(0x10, ctx->r29), MEM_W(SpriteFrame::image, MEM_W(0x434, current(rdram))));
        if (MEM_W(12, ctx->r16) == 1) {
            call1(rdram, ctx, func_8000E564, MEM_W(0x10, ctx->r29));
        }
        if (ctx->r17 != 0) {
            MEM_W(0, ctx->r17) = MEM_W(0x10, ctx->r29);
        } else {
            ctx->r18 = MEM_W(0x10, ctx->r29);
        }
        ctx->r17 = MEM_W(0x10, ctx->r29);
    }
    if (ctx->r17 != 0) {
        MEM_W(0, ctx->r17) = 0;
    }
    ctx->r2 = ctx->r18;
    StackFrame<0x28, 3>::leave(rdram, ctx);
}

namespace {

// One procession object from the entry at s0, `x` far; the newest in s1.
void procession_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t x) {
    const int32_t descriptor = MEM_W(0, ADD32(int32_t(0x803F7D1C), SUB32(MEM_HU(0, ctx->r16), 1) * 4));
    make_palette_object(rdram, ctx, descriptor, 0);
    give_texture_slot(rdram, ctx, descriptor);
    ctx->r17 = ctx->r2;
    MEM_H(GameObject::id, ctx->r17) = kProcessionTag;
    MEM_W(GameObject::flags, ctx->r17) = S32(U32(MEM_W(GameObject::flags, ctx->r17)) | 0x2000);
    place(rdram, ctx->r17, x, 67);
    MEM_W(GameObject::vel_x, ctx->r17) = 0x4CCCC;
    if (MEM_H(4, ctx->r16) == 1) {
        call1(rdram, ctx, func_8000E564, S32(ctx->r17));
    }
    call2(rdram, ctx, func_8000126C, S32(ctx->r17), object_list_a0);
    ctx->r16 = ADD32(ctx->r16, 6);
}

}  // namespace

// The procession: objects from the list 0x803F7CD0 walk right in the list
// 0x80156AA0, each the entry's distance behind the one before; the last
// leaves beyond 318 past the layer; the process ends with the list empty.
ZRV_FUNC void func_803F1508_s17(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 2>::enter(rdram, ctx);
    ctx->r16 = int32_t(0x803F7CD0);
    ctx->r17 = 0;
    if (MEM_HU(0, ctx->r16) != 0) {
        procession_object(rdram, ctx, MEM_H(2, ctx->r16) + MEM_H(0, kLayerC0));
    }
    for (;;) {
        if (MEM_W(0, object_list_a0) == 0) {
            func_8005A69C(rdram, ctx);
            return;
        }
        ctx->r8 = MEM_W(0, object_list_a0);
        while (MEM_W(0, ctx->r8) != 0) {
            ctx->r8 = MEM_W(0, ctx->r8);
        }
        MEM_W(0x424, current(rdram)) = S32(ctx->r8);
        if (MEM_H(GameObject::pos_x, ctx->r8) - MEM_H(0, kLayerC0) > 318 && ctx->r17 != 0 &&
            MEM_H(GameObject::id, ctx->r17) == kProcessionTag) {
            call2(rdram, ctx, func_80001730, MEM_W(0x424, current(rdram)), object_list_a0);
        }
        if (MEM_HU(0, ctx->r16) != 0 && ctx->r17 != 0 && MEM_H(GameObject::pos_x, ctx->r17) >= MEM_H(0, kLayerC0) - 16) {
            procession_object(rdram, ctx, MEM_H(GameObject::pos_x, ctx->r17) - MEM_H(2, ctx->r16));
        }
        wait(rdram, ctx, 1);
    }
}

ZRV_FUNC void func_803F1740_s17(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x8000CCCC));
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x8000AE28));
    func_8000A7E4(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Arena 0's special sequence: lifted into the layer of the list 0x80156AA0,
// the fighter drops, rises again while the procession starts, and is thrown
// out.
ZRV_FUNC void func_803F1780_s17(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = MEM_W(GameProcess::owner, current(rdram));
    lift_fighter(rdram, ctx);
    place(rdram, ctx->r16, MEM_H(0, kLayerC0) + 159, 0);
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list_a0);

    call1(rdram, ctx, func_80004FE4, 2);
    MEM_W(GameObject::vel_y, ctx->r16) = 0x28CCC;
    MEM_W(GameObject::accel_y, ctx->r16) = 0x5199;
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F1B20));
    while (MEM_H(GameObject::pos_y, ctx->r16) < 122) {
        wait(rdram, ctx, 1);
    }
    func_80058BA0(rdram, ctx);
    call1(rdram, ctx, func_8003DB54, S32(ctx->r16));
    wait(rdram, ctx, 24);
    MEM_H(GameObject::pos_y, ctx->r16) = int16_t(197 - MEM_H(GameObject::frame_h, ctx->r16));
    call2(rdram, ctx, func_8000DA0C, 0, 37);
    MEM_W(GameObject::vel_y, ctx->r16) = int32_t(0xFFFD7334);
    while (MEM_H(GameObject::pos_y, ctx->r16) > 87) {
        wait(rdram, ctx, 1);
    }
    call1(rdram, ctx, func_8003DB54, S32(ctx->r16));

    call2(rdram, ctx, func_8000F910, 0, 37);
    call1(rdram, ctx, func_8000E13C, 5);
    for (int32_t part = 0; part < 2; ++part) {
        MEM_W(0x440, current(rdram)) = part == 0 ? 21 : 28;
        while (MEM_W(0x440, current(rdram)) != 0) {
            func_8000E184(rdram, ctx);
            wait(rdram, ctx, 1);
            MEM_W(0x440, current(rdram)) = SUB32(MEM_W(0x440, current(rdram)), 1);
        }
        if (part == 0) {
            start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F1508));
        }
    }

    call1(rdram, ctx, func_80004FE4, 9);
    call2(rdram, ctx, func_800054A8, 131, 0);
    call2(rdram, ctx, func_8000DA0C, 2, 30);
    MEM_H(GameObject::pos_y, ctx->r16) = int16_t(MEM_H(GameObject::pos_y, ctx->r16) - 27);
    MEM_W(GameObject::vel_x, ctx->r16) = 0x66666;
    MEM_W(GameObject::vel_y, ctx->r16) = int32_t(0xFFFD7334);
    MEM_W(GameObject::accel_y, ctx->r16) = 0x5199;
    call2(rdram, ctx, func_8002A750, 5, 5);
    wait(rdram, ctx, 48);
    func_80026FC4(rdram, ctx);
    wait(rdram, ctx, 32);
    func_8006D628(rdram, ctx);
}

// Sound 132, four times sound 133 56 frames apart, sound 134, and the end.
ZRV_FUNC void func_803F1B20_s17(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    call2(rdram, ctx, func_800054A8, 132, 0);
    wait(rdram, ctx, 16);
    for (ctx->r16 = 0; S32(ctx->r16) < 4; ctx->r16 = ADD32(ctx->r16, 1)) {
        call2(rdram, ctx, func_800054A8, 133, 0);
        wait(rdram, ctx, 56);
    }
    call2(rdram, ctx, func_800054A8, 134, 0);
    func_8005A69C(rdram, ctx);
}
