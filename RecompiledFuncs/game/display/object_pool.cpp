// The game's sprite objects: the pool of 380 records, creation for the
// running process with its palette, the twelve object lists (deletion by id
// under a mask, freeing, splicing, renaming), palette replacement, the
// object attached to a process, and the palette-cycling process.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// A frame of 0x30 bytes keeping ra and s0-s4; sp + 0x10 holds a fifth
// argument for a callee.
inline void frame_enter(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x30);
    MEM_W(0x2C, ctx->r29) = S32(ctx->r31);
    MEM_W(0x28, ctx->r29) = S32(ctx->r20);
    MEM_W(0x24, ctx->r29) = S32(ctx->r19);
    MEM_W(0x20, ctx->r29) = S32(ctx->r18);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r17);
    MEM_W(0x18, ctx->r29) = S32(ctx->r16);
}
inline void frame_leave(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r16 = MEM_W(0x18, ctx->r29);
    ctx->r17 = MEM_W(0x1C, ctx->r29);
    ctx->r18 = MEM_W(0x20, ctx->r29);
    ctx->r19 = MEM_W(0x24, ctx->r29);
    ctx->r20 = MEM_W(0x28, ctx->r29);
    ctx->r31 = MEM_W(0x2C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x30);
}
// The caller's fifth argument word, inside frame_enter's frame.
inline gpr fifth_argument_low(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    return MEM_HU(0x30 + 0x12, ctx->r29);
}

// The palette source for a new object: the frame's palette source when it
// holds an address from 0x80000000 to 0x80400000, else `fallback`.
inline gpr palette_source(uint8_t* rdram, gpr frame, gpr fallback) {
    const uint32_t w = MEM_WU(SpriteFrame::palette_source, frame);
    return (w >= 0x80000000u && w <= 0x80400000u) ? gpr(S64(S32(w))) : fallback;
}

// Releases a record's image resource and palette.
inline void release_image_and_palette(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr record) {
    ctx->r4 = MEM_HU(GameObject::resource, record);
    func_800806E8(rdram, ctx);
    ctx->r4 = MEM_HU(GameObject::palette, record);
    func_80002C14(rdram, ctx);
}

// Allocates an object into s3 and makes it the running process's owner
// (also when there is none); none stops the game, and false is returned.
inline bool allocate_owned_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80001208(rdram, ctx);
    ctx->r19 = ctx->r2;
    ctx->r8 = MEM_W(0, process_current);
    MEM_W(GameProcess::owner, ctx->r8) = S32(ctx->r19);
    if (ctx->r19 == 0) {
        ctx->r4 = kStopNoObject;
        func_80082B24(rdram, ctx);
        return false;
    }
    return true;
}

}  // namespace

// Pool reset: the twelve lists empty, every record free in address order.
ZRV_FUNC void func_8006DE14(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, draw_setting) = 0;
    for (ctx->r8 = 0; S32(ctx->r8) < 12 * 8; ctx->r8 = ADD32(ctx->r8, 8)) {
        MEM_W(0, ADD32(object_list, ctx->r8)) = 0;
    }
    ctx->r8 = S64(object_pool);
    MEM_W(0, object_free_list) = S32(ctx->r8);
    for (ctx->r9 = 0; S32(ctx->r9) < kObjectCount - 1; ctx->r9 = ADD32(ctx->r9, 1)) {
        ctx->r10 = ADD32(ctx->r8, GameObject::size);
        MEM_W(0, ctx->r8) = S32(ctx->r10);
        ctx->r8 = ctx->r10;
    }
    MEM_W(0, ctx->r8) = 0;
}

// a0 = frame, a1 = palette source, a2 = load a palette when its low
// halfword is non-zero; v0 = a new object, made the running process's owner.
ZRV_FUNC void func_8006DC34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    if (!allocate_owned_object(rdram, ctx)) {
        return;
    }
    if ((ctx->r18 & 0xFFFF) != 0) {
        ctx->r4 = palette_source(rdram, ctx->r16, ctx->r17);
        func_80002AD8(rdram, ctx);
        MEM_H(GameObject::palette, ctx->r19) = S32(ctx->r2);
    }
    MEM_H(GameObject::sort_key, ctx->r19) = 0;
    ctx->r2 = ctx->r19;
    frame_leave(rdram, ctx);
}

// A plain sprite object: a0 = frame, or an offset added to a2 when below
// 0x80000000; a1 kept; a2 = base; a3 = palette source; fifth argument
// bit 0 = load a palette. v0 = the object.
ZRV_FUNC void func_8006DBC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) < 0x80000000u ? gpr(ADD32(ctx->r4, ctx->r6)) : ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r4 = ctx->r16;
    ctx->r5 = ctx->r7;
    ctx->r6 = fifth_argument_low(rdram, ctx) & 1;
    func_8006DC34(rdram, ctx);
    MEM_W(GameObject::anim_base, ctx->r2) = S32(ctx->r18);
    MEM_W(GameObject::create_param, ctx->r2) = S32(ctx->r17);
    MEM_W(GameObject::frame, ctx->r2) = S32(ctx->r16);
    MEM_W(GameObject::image, ctx->r2) = MEM_W(SpriteFrame::image, ctx->r16);
    MEM_W(GameObject::frame_size, ctx->r2) = MEM_W(SpriteFrame::size, ctx->r16);
    frame_leave(rdram, ctx);
}

// A sprite object that always gets a palette: a0 = frame, a1 and a2 kept,
// a3 = palette source. v0 = the object.
ZRV_FUNC void func_8006DCD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r20 = ctx->r7;
    if (!allocate_owned_object(rdram, ctx)) {
        return;
    }
    MEM_W(GameObject::anim_base, ctx->r19) = S32(ctx->r18);
    MEM_W(GameObject::create_param, ctx->r19) = S32(ctx->r17);
    ctx->r4 = palette_source(rdram, ctx->r16, ctx->r20);
    func_80002AD8(rdram, ctx);
    MEM_H(GameObject::palette, ctx->r19) = S32(ctx->r2);
    MEM_H(GameObject::sort_key, ctx->r19) = 0;
    MEM_W(GameObject::frame, ctx->r19) = S32(ctx->r16);
    MEM_W(GameObject::image, ctx->r19) = MEM_W(SpriteFrame::image, ctx->r16);
    MEM_H(GameObject::draw_flags, ctx->r19) = MEM_HU(GameObject::draw_flags, ctx->r19) & 0xFFF0;
    MEM_W(GameObject::frame_size, ctx->r19) = MEM_W(SpriteFrame::size, ctx->r16);
    ctx->r2 = ctx->r19;
    frame_leave(rdram, ctx);
}

// A fighter-style object: a0 = address of the animation table's base word,
// a1 = palette source, a2 kept, a3 = offset; fifth argument: bit 0 load a
// palette, bit 1 player fighter, bit 2 player 2. v0 = the object.
ZRV_FUNC void func_8006DAF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r6;
    ctx->r18 = ctx->r7;
    ctx->r20 = fifth_argument_low(rdram, ctx);
    ctx->r4 = ADD32(MEM_W(0, ctx->r16), ctx->r18);
    ctx->r6 = ctx->r20 & 1;
    func_8006DC34(rdram, ctx);
    ctx->r19 = ctx->r2;
    MEM_W(GameObject::anim_base, ctx->r19) = S32(ctx->r18);
    MEM_W(GameObject::create_param, ctx->r19) = S32(ctx->r17);
    MEM_W(GameObject::flags, ctx->r19) = MEM_W(GameObject::flags, ctx->r19) | 0x2;
    if ((ctx->r20 & 2) != 0) {
        MEM_H(GameObject::draw_flags, ctx->r19) = MEM_HU(GameObject::draw_flags, ctx->r19) | 0x40;
        MEM_W(0, (ctx->r20 & 4) != 0 ? fighter_object_p2 : fighter_object_p1) = S32(ctx->r19);
    } else {
        MEM_H(GameObject::draw_flags, ctx->r19) = MEM_HU(GameObject::draw_flags, ctx->r19) & ~0x40u;
    }
    MEM_W(GameObject::frame, ctx->r19) = ADD32(ctx->r19, GameObject::own_frame);
    ctx->r4 = ctx->r19;
    ctx->r5 = ctx->r16;
    func_8000D2A4(rdram, ctx);
    ctx->r2 = ctx->r19;
    frame_leave(rdram, ctx);
}

namespace {

// func_8006DAF4(W + a1, 0, a0, a1, fifth) with W the word at the address in
// the running process's word +0x41C; v0 = 0. A W that puts W + a1 outside
// guest memory is taken as 0, the start of the animation data: a selection
// preview's cursor is its selector's, which names the selector's cursor
// object, and that object's first word is its list link; when the other
// selector's cursor follows it, W + a1 would be read past the memory.
inline void rebuild_fighter_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr fifth) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    MEM_W(0x10, ctx->r29) = S32(fifth);
    ctx->r8 = MEM_W(0, process_current);
    ctx->r8 = MEM_W(0, MEM_W(GameProcess::anim_cursor, ctx->r8));
    if (U32(ADD32(ctx->r8, ctx->r5)) - zrv::kGuestBase >= zrv::kGuestMemorySize) {
        ctx->r8 = 0;
    }
    ctx->r6 = ctx->r4;
    ctx->r7 = ctx->r5;
    ctx->r4 = ADD32(ctx->r8, ctx->r5);
    ctx->r5 = 0;
    func_8006DAF4(rdram, ctx);
    ctx->r2 = 0;
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

}  // namespace

ZRV_FUNC void func_8006DA14(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    rebuild_fighter_object(rdram, ctx, 1);
}

ZRV_FUNC void func_8006DA5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    rebuild_fighter_object(rdram, ctx, ctx->r6);
}

// Deletes the objects of the list at a0 whose id under the mask a2 equals
// the key a1 (compared as given).
ZRV_FUNC void func_8006D4B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r16 = ctx->r4;             // predecessor's link
    ctx->r18 = ctx->r5 & 0xFFFF;    // key
    ctx->r19 = ctx->r6 & 0xFFFF;    // mask
    ctx->r17 = MEM_W(0, ctx->r16);
    while (ctx->r17 != 0) {
        if ((MEM_HU(GameObject::id, ctx->r17) & ctx->r19) == ctx->r18) {
            ctx->r4 = MEM_HU(GameObject::resource, ctx->r17);
            func_800806E8(rdram, ctx);
            MEM_H(GameObject::resource, ctx->r17) = 0xFFFF;
            ctx->r4 = MEM_HU(GameObject::palette, ctx->r17);
            func_80002C14(rdram, ctx);
            MEM_W(0, ctx->r16) = MEM_W(0, ctx->r17);
            MEM_W(0, ctx->r17) = MEM_W(0, object_free_list);
            MEM_W(0, object_free_list) = S32(ctx->r17);
        } else {
            ctx->r16 = ctx->r17;
        }
        ctx->r17 = MEM_W(0, ctx->r16);
    }
    frame_leave(rdram, ctx);
}

// func_8006D4B8 on object lists 0, 1 and 2.
ZRV_FUNC void func_8006D45C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    for (ctx->r18 = 0; S32(ctx->r18) < 3 * 8; ctx->r18 = ADD32(ctx->r18, 8)) {
        ctx->r4 = ADD32(object_list, ctx->r18);
        ctx->r5 = ctx->r16;
        ctx->r6 = ctx->r17;
        func_8006D4B8(rdram, ctx);
    }
    frame_leave(rdram, ctx);
}

// Frees every object of the list at a0; the list becomes empty.
ZRV_FUNC void func_8006DFC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r16 = MEM_W(0, ctx->r4);
    MEM_W(0, ctx->r4) = 0;
    while (ctx->r16 != 0) {
        ctx->r17 = MEM_W(0, ctx->r16);
        release_image_and_palette(rdram, ctx, ctx->r16);
        MEM_W(0, ctx->r16) = MEM_W(0, object_free_list);
        MEM_W(0, object_free_list) = S32(ctx->r16);
        ctx->r16 = ctx->r17;
    }
    frame_leave(rdram, ctx);
}

// Appends the list at a0 to the end of the list at a1; a0's becomes empty.
ZRV_FUNC void func_8006DF8C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(0, ctx->r4);
    ctx->r9 = ctx->r5;
    while (MEM_W(0, ctx->r9) != 0) {
        ctx->r9 = MEM_W(0, ctx->r9);
    }
    MEM_W(0, ctx->r9) = S32(ctx->r8);
    MEM_W(0, ctx->r4) = 0;
}

// Every object of the list at a0 with id a1 gets id a2.
ZRV_FUNC void func_8006D588(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r8 = MEM_W(0, ctx->r4); ctx->r8 != 0; ctx->r8 = MEM_W(0, ctx->r8)) {
        if (MEM_HU(GameObject::id, ctx->r8) == (ctx->r5 & 0xFFFF)) {
            MEM_H(GameObject::id, ctx->r8) = S32(ctx->r6);
        }
    }
}

// Replaces the palette of the object a1 with the source a0; v0 = the slot.
ZRV_FUNC void func_8006D5DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r4 = MEM_HU(GameObject::palette, ctx->r17);
    func_80002C14(rdram, ctx);
    ctx->r4 = ctx->r16;
    func_80002AD8(rdram, ctx);
    MEM_H(GameObject::palette, ctx->r17) = S32(ctx->r2);
    frame_leave(rdram, ctx);
}

// Deletes the object attached to the running process (its word +0x3C4),
// with the object's process when it is a fighter-style object.
ZRV_FUNC void func_8006D288(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r8 = MEM_W(0, process_current);
    ctx->r16 = MEM_W(GameProcess::attached, ctx->r8);
    if (ctx->r16 != 0) {
        if ((MEM_W(GameObject::flags, ctx->r16) & 0x2) != 0) {
            ctx->r4 = MEM_W(GameObject::owner, ctx->r16);
            func_8005A488(rdram, ctx);
        }
        ctx->r4 = MEM_HU(GameObject::palette, ctx->r16);
        func_80002C14(rdram, ctx);
        ctx->r4 = ctx->r16;
        ctx->r5 = S64(object_list);
        func_80001730(rdram, ctx);
        ctx->r8 = MEM_W(0, process_current);
        MEM_W(GameProcess::attached, ctx->r8) = 0;
    }
    frame_leave(rdram, ctx);
}

// Process entry: cycles colours 1 to 25 of a loaded palette through the
// record in the process's word +0x444, a step every few passes. Never
// returns.
ZRV_FUNC void func_8006C850(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r8 = MEM_W(0, process_current);
    ctx->r16 = MEM_W(GameProcess::palette, ctx->r8);   // the cycle record
    ctx->r17 = MEM_W(0, ctx->r16);             // palette source
    ctx->r18 = MEM_HU(4, ctx->r16);            // passes per step
    ctx->r4 = ctx->r17;
    func_800029A4(rdram, ctx);
    ctx->r19 = ctx->r2 & 0xFFFF;
    if (ctx->r19 == 0xFFFF) {
        ctx->r4 = kStopPaletteMissing;
        func_80082B24(rdram, ctx);
        return;
    }
    for (;;) {
        ctx->r20 = ADD32(ctx->r16, 6);
        do {
            ctx->r8 = MEM_HU(0, ctx->r20);
            MEM_H(6, ctx->r17) = S32(ctx->r8);
            for (ctx->r9 = 8; S32(ctx->r9) <= 54; ctx->r9 = ADD32(ctx->r9, 2)) {
                MEM_H(0, ADD32(ctx->r17, ctx->r9)) = S32(ctx->r8);
            }
            ctx->r4 = ctx->r19;
            ctx->r5 = ctx->r17;
            func_80002EA8(rdram, ctx);
            ctx->r4 = ctx->r18;
            func_8005A88C(rdram, ctx);
            ctx->r20 = ADD32(ctx->r20, 2);
        } while (MEM_HU(0, ctx->r20) != 0);
    }
}
