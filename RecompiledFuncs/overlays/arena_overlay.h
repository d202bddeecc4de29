#pragma once
// What the arena overlays share: the words of section 0 they read and the
// calls they make most (image lists into the arena's window, objects from
// image descriptors, processes).
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/common/texture_slot.h"
#include "recompiled/funcs.h"

namespace recompiled::overlays {

using namespace recompiled::game;

// Camera and layer positions (16.16; the integer halfword first).
inline constexpr int32_t kLayerBC = int32_t(0x8015D6BC);
inline constexpr int32_t kLayerC4 = int32_t(0x8015D6C4);
inline constexpr int32_t kLayerC8 = int32_t(0x8015D6C8);
inline constexpr int32_t kLayerD0 = int32_t(0x8015D6D0);
inline constexpr int32_t kLayerD4 = int32_t(0x8015D6D4);

inline constexpr int32_t kBackdropGroup = 10;

// func_800807B4(list, base, start, size): v0 the end of what it loaded.
inline void load_images(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t list, int32_t base, int32_t start, int32_t size) {
    ctx->r4 = list;
    ctx->r5 = base;
    ctx->r6 = start;
    ctx->r7 = size;
    func_800807B4(rdram, ctx);
}

// Two or more lists into one window: each next list starts at the end the
// previous one returned, with what is left of the window.
inline void load_next_images(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t list, int32_t base, int32_t window_end) {
    const int32_t start = int32_t(ctx->r2);
    load_images(rdram, ctx, list, base, start, window_end - start);
}

// func_8006DBC8(descriptor, image memory, 0, 0, [sp+0x10] 1): the new
// object, also the current process's. The caller's frame holds sp+0x10.
inline void make_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t descriptor, int32_t images) {
    ctx->r4 = descriptor;
    ctx->r5 = images;
    ctx->r6 = 0;
    ctx->r7 = 0;
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DBC8(rdram, ctx);
}

// The object a maker just left in v0 takes the texture slot of its
// descriptor's image, as the game gives every object it makes before it is
// drawn; v0 stays the object.
inline void give_texture_slot(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t descriptor) {
    const int32_t object = S32(ctx->r2);
    take_texture_slot(rdram, ctx, object, MEM_W(recompiled::game::data::SpriteFrame::image, descriptor));
    ctx->r2 = object;
}

inline void make_object_with_slot(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t descriptor, int32_t images) {
    make_object(rdram, ctx, descriptor, images);
    give_texture_slot(rdram, ctx, descriptor);
}

inline void start_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t group, int32_t entry) {
    call2(rdram, ctx, func_8005A380, group, entry);
}

// The current process's script plays on its object at `period` frames a
// step (func_8000E59C).
inline void play_script(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t script, int32_t period) {
    MEM_W(recompiled::game::data::GameProcess::anim_cursor, MEM_W(0, recompiled::game::data::process_current)) = script;
    call1(rdram, ctx, func_8000E59C, period);
}

// The camera's sideways following of a falling fighter: within 6 of the
// layer position + 159 scrolling stops; right of it the layers scroll with
// direction 0 up to the right limit, left of it with direction 1 down to
// the left limit.
inline void follow_sideways(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr fighter) {
    ctx->r8 = SUB32(MEM_H(recompiled::game::data::GameObject::pos_x, fighter), ADD32(MEM_H(0, recompiled::game::data::view_x), 159));
    if (S32(ctx->r8) > -6 && S32(ctx->r8) < 6) {
        func_8000AEE4(rdram, ctx);
    } else if (S32(ctx->r8) > 0) {
        if (MEM_H(0, recompiled::game::data::view_x) < MEM_H(0, recompiled::game::data::arena_right)) {
            call1(rdram, ctx, func_8000BA94, 0);
        } else {
            func_8000AEE4(rdram, ctx);
        }
    } else if (MEM_H(0, recompiled::game::data::view_x) > MEM_H(0, recompiled::game::data::arena_left)) {
        call1(rdram, ctx, func_8000BA94, 1);
    } else {
        func_8000AEE4(rdram, ctx);
    }
}

// The lift of arenas 0 and 12 (fighter in s0): the fighter flies up to 217
// above the floor, stops, and at the larger scale leaves the fighters' list
// (the object the free list gets back is taken off it again); its player
// word holds it again and its palette is renewed. The caller puts it into
// its layer.
inline void lift_fighter(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const auto current = [rdram] { return MEM_W(0, recompiled::game::data::process_current); };
    const auto wait1 = [rdram, ctx](int32_t n) { call1(rdram, ctx, func_8005A88C, n); };
    MEM_W(0x3E0, current()) = MEM_W(recompiled::game::data::GameObject::pos_x, ctx->r16);
    call1(rdram, ctx, func_80004FE4, 9);
    call2(rdram, ctx, func_8005A570, 8, 0xFFFF);
    call2(rdram, ctx, func_8005A570, 11, 0xFFFF);
    call2(rdram, ctx, func_8005A570, 28, 0xFFFF);
    MEM_W(recompiled::game::data::GameObject::vel_y, ctx->r16) = int32_t(0xFFF26667);
    call2(rdram, ctx, func_8000F910, 0, 30);
    call1(rdram, ctx, func_8000E13C, 6);
    while (MEM_H(recompiled::game::data::GameProcess::floor, current()) - MEM_H(recompiled::game::data::GameObject::pos_y, ctx->r16) < 217) {
        func_8000E184(rdram, ctx);
        wait1(1);
    }
    call1(rdram, ctx, func_8003DB54, S32(ctx->r16));
    MEM_W(recompiled::game::data::GameObject::flags, ctx->r16) = S32(U32(MEM_W(recompiled::game::data::GameObject::flags, ctx->r16)) & ~0x10u);
    call1(rdram, ctx, func_8002A820, 41);
    wait1(80);
    MEM_W(0x440, current()) = S32(ctx->r16);
    call2(rdram, ctx, func_8000DA0C, 2, 30);
    MEM_W(recompiled::game::data::GameObject::scale, ctx->r16) = 0x01C001C0;
    MEM_W(recompiled::game::data::GameObject::flags, ctx->r16) = S32(U32(MEM_W(recompiled::game::data::GameObject::flags, ctx->r16)) & ~0x10u);
    ctx->r8 = MEM_HU(recompiled::game::data::GameProcess::kind, current()) == 1 ? recompiled::game::data::fighter_object_p1 : recompiled::game::data::fighter_object_p2;
    MEM_W(0x10, ctx->r29) = S32(ctx->r8);
    call2(rdram, ctx, func_80001768, MEM_W(0, ctx->r8), recompiled::game::data::object_list);
    ctx->r8 = MEM_W(0, recompiled::game::data::object_free_list);
    MEM_W(0, recompiled::game::data::object_free_list) = MEM_W(0, ctx->r8);
    MEM_W(0, MEM_W(0x10, ctx->r29)) = S32(ctx->r16);
    func_8000FD28(rdram, ctx);
    func_8000F9B0(rdram, ctx);
}

}  // namespace recompiled::overlays
