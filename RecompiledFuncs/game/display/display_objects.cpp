// Display-object records: the game-state reset that rebuilds the pool of 380
// records, allocation, insertion into the ordered display lists, removal and
// bulk freeing, the per-frame ordering pass, the x clamp and the visibility
// test.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// The second copy of the rectangle.
constexpr int32_t kScreenLeft2 = int32_t(0x80156A36);
constexpr int32_t kScreenTop2 = int32_t(0x80156A44);
constexpr int32_t kScreenRight2 = int32_t(0x80156A54);
constexpr int32_t kScreenBottom2 = int32_t(0x80156A64);
// The ten standard palettes, registered in this order.
constexpr uint32_t kStandardPalettes[] = {0x800B8E7C, 0x800B8E10, 0x800B8E58, 0x800B8E34, 0x800B946C,
                                          0x800B9570, 0x800B90AC, 0x800B90D0, 0x800B9154, 0x800B91D8};
constexpr int32_t kStopNotInList = 14;

// ra and s0-s3.
using Frame = StackFrame<0x28, 4>;

// Record a stands behind record b in display order: a greater priority, or
// an equal one with a second key at least as large (both signed).
inline bool stands_behind(uint8_t* rdram, gpr a, gpr b) {
    const int32_t pa = MEM_H(GameObject::sort_key, a);
    const int32_t pb = MEM_H(GameObject::sort_key, b);
    return pa > pb || (pa == pb && MEM_W(GameObject::pos_y, a) >= MEM_W(GameObject::pos_y, b));
}

}  // namespace

// Game-state reset: working variables, input edges, the display setting (1:
// the main loop clears the background), screen rectangle, the ten standard
// palettes and the pool of display-object records.
ZRV_FUNC void func_80001050(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_800012C8(rdram, ctx);
    func_80001340(rdram, ctx);
    MEM_W(0, input_edges_p1) = 0;
    MEM_W(0, input_edges_p2) = 0;
    func_800029EC(rdram, ctx);
    func_80008E94(rdram, ctx);
    MEM_H(0, draw_setting) = 1;
    MEM_H(0, hand_over_flag) = 0;
    MEM_H(0, screen_left) = 0;
    MEM_H(0, screen_top) = 0;
    MEM_H(0, screen_right) = 319;
    MEM_H(0, screen_bottom) = 239;
    MEM_H(0, kScreenLeft2) = 0;
    MEM_H(0, kScreenTop2) = 0;
    MEM_H(0, kScreenRight2) = 319;
    MEM_H(0, kScreenBottom2) = 239;
    for (uint32_t palette : kStandardPalettes) {
        ctx->r4 = S64(S32(palette));
        func_80002AD8(rdram, ctx);
    }
    ctx->r8 = S64(object_pool);
    MEM_W(0, object_free_list) = S32(ctx->r8);
    for (ctx->r9 = 0; S32(ctx->r9) < kObjectCount - 1; ctx->r9 = ADD32(ctx->r9, 1)) {
        ctx->r10 = ADD32(ctx->r8, GameObject::size);
        MEM_W(0, ctx->r8) = S32(ctx->r10);
        ctx->r8 = ctx->r10;
    }
    MEM_W(0, ctx->r8) = 0;
    Frame::leave(rdram, ctx);
}

// Clears the twelve display-list heads.
ZRV_FUNC void func_800012C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r8 = 0; S32(ctx->r8) < 12 * 8; ctx->r8 = ADD32(ctx->r8, 8)) {
        MEM_W(0, ADD32(object_list, ctx->r8)) = 0;
    }
}

// Clears the camera, the scroll state and the per-frame speeds and sums
// (0x8015D650-0x8015D6D7 and the camera's x halfword).
ZRV_FUNC void func_80001340(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r8 = S64(scroll_speeds); S32(ctx->r8) < ADD32(view_x, 4); ctx->r8 = ADD32(ctx->r8, 4)) {
        MEM_W(0, ctx->r8) = 0;
    }
    MEM_W(0, scroll_offset) = 0;
    MEM_H(0, scroll_on) = 0;
}

// v0 = a record from the free list, zero-filled, with no palette and no
// resource and the drawing mode 0x01000100; 0 when the pool is exhausted.
ZRV_FUNC void func_80001208(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = MEM_W(0, object_free_list);
    if (ctx->r16 != 0) {
        MEM_W(0, object_free_list) = MEM_W(0, ctx->r16);
        ctx->r4 = ctx->r16;
        ctx->r5 = 0;
        ctx->r6 = GameObject::size;
        func_80082AE8(rdram, ctx);
        MEM_H(GameObject::palette, ctx->r16) = 0xFFFF;
        MEM_H(GameObject::resource, ctx->r16) = 0xFFFF;
        MEM_W(GameObject::scale, ctx->r16) = 0x01000100;
    }
    ctx->r2 = ctx->r16;
    Frame::leave(rdram, ctx);
}

// Inserts record a0 into the list at a1 before the first record that stands
// behind it.
ZRV_FUNC void func_8000126C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = ctx->r5;
    ctx->r9 = MEM_W(0, ctx->r8);
    while (ctx->r9 != 0 && !stands_behind(rdram, ctx->r9, ctx->r4)) {
        ctx->r8 = ctx->r9;
        ctx->r9 = MEM_W(0, ctx->r8);
    }
    MEM_W(0, ctx->r4) = S32(ctx->r9);
    MEM_W(0, ctx->r8) = S32(ctx->r4);
}

// Removes record a0 from the list at a1, releasing its sprite resource.
ZRV_FUNC void func_80001730(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r4 = MEM_HU(GameObject::resource, ctx->r16);
    func_800806E8(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = ctx->r17;
    func_80001768(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Unlinks record a0 from the list at a1 and frees it; a record that is not
// in the list halts the game with code 14.
ZRV_FUNC void func_80001768(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = ctx->r5;
    ctx->r9 = MEM_W(0, ctx->r8);
    while (ctx->r9 != ctx->r4) {
        if (ctx->r9 == 0) {
            ctx->r4 = kStopNotInList;
            func_80082B24(rdram, ctx);
            return;
        }
        ctx->r8 = ctx->r9;
        ctx->r9 = MEM_W(0, ctx->r8);
    }
    MEM_W(0, ctx->r8) = MEM_W(0, ctx->r4);
    MEM_W(0, ctx->r4) = MEM_W(0, object_free_list);
    MEM_W(0, object_free_list) = S32(ctx->r4);
}

// Frees every record of the list at a2 whose group flags masked with a1
// equal a0 masked with a1, releasing their resources.
ZRV_FUNC void func_800017D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & ctx->r5 & 0xFFFF;
    ctx->r17 = ctx->r5 & 0xFFFF;
    ctx->r18 = ctx->r6;                 // the link that points at s3
    ctx->r19 = MEM_W(0, ctx->r18);
    while (ctx->r19 != 0) {
        if ((MEM_HU(GameObject::id, ctx->r19) & ctx->r17) == ctx->r16) {
            ctx->r4 = MEM_HU(GameObject::resource, ctx->r19);
            func_800806E8(rdram, ctx);
            ctx->r8 = MEM_W(0, ctx->r19);
            MEM_W(0, ctx->r18) = S32(ctx->r8);
            MEM_W(0, ctx->r19) = MEM_W(0, object_free_list);
            MEM_W(0, object_free_list) = S32(ctx->r19);
            ctx->r19 = ctx->r8;
        } else {
            ctx->r18 = ctx->r19;
            ctx->r19 = MEM_W(0, ctx->r18);
        }
    }
    Frame::leave(rdram, ctx);
}

// One ordering pass over each of the first three display lists; v0 = the
// number of lists that changed.
ZRV_FUNC void func_8000192C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r17 = 0;
    for (ctx->r16 = 0; S32(ctx->r16) < 3 * 8; ctx->r16 = ADD32(ctx->r16, 8)) {
        ctx->r4 = ADD32(object_list, ctx->r16);
        func_80001980(rdram, ctx);
        ctx->r17 = ADD32(ctx->r17, ctx->r2);
    }
    ctx->r2 = ctx->r17;
    Frame::leave(rdram, ctx);
}

// One ordering pass over the list at a0: a record standing before one with
// a smaller key moves behind it. v0 = 1 when the list changed, else 0.
ZRV_FUNC void func_80001980(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = 0;
    ctx->r8 = ctx->r4;
    for (;;) {
        ctx->r9 = MEM_W(0, ctx->r8);
        if (ctx->r9 == 0) {
            break;
        }
        ctx->r10 = MEM_W(0, ctx->r9);
        if (ctx->r10 == 0) {
            break;
        }
        if (!stands_behind(rdram, ctx->r10, ctx->r9)) {
            MEM_W(0, ctx->r8) = S32(ctx->r10);
            MEM_W(0, ctx->r9) = MEM_W(0, ctx->r10);
            MEM_W(0, ctx->r10) = S32(ctx->r9);
            ctx->r2 = 1;
            ctx->r8 = ctx->r10;
        } else {
            ctx->r8 = ctx->r9;
        }
    }
}

// Keeps record a0's x between a1 and a2 (unless flag 0x400 of +0x24 is
// set), clearing an outward x velocity at a bound; then applies the y
// acceleration.
ZRV_FUNC void func_80001894(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if ((MEM_W(GameObject::flags, ctx->r4) & 0x400) == 0) {
        ctx->r8 = MEM_H(GameObject::pos_x, ctx->r4);
        ctx->r9 = MEM_W(GameObject::vel_x, ctx->r4);
        if (SIGNED(ctx->r8) < S32(ctx->r5)) {
            MEM_W(GameObject::pos_x, ctx->r4) = S32(ctx->r5 << 16);
            if (S32(ctx->r9) < 0) {
                MEM_W(GameObject::vel_x, ctx->r4) = 0;
            }
        } else if (SIGNED(ctx->r8) > S32(ctx->r6)) {
            MEM_W(GameObject::pos_x, ctx->r4) = S32(ctx->r6 << 16);
            if (S32(ctx->r9) > 0) {
                MEM_W(GameObject::vel_x, ctx->r4) = 0;
            }
        }
    }
    MEM_W(GameObject::vel_y, ctx->r4) = ADD32(MEM_W(GameObject::vel_y, ctx->r4), MEM_W(GameObject::accel_y, ctx->r4));
}

// Visibility: v0 = 2 when record a0's box, relative to the camera,
// overlaps the screen rectangle, else 1.
ZRV_FUNC void func_80001CE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = SUB32(MEM_H(GameObject::pos_x, ctx->r4), MEM_H(0, view_x));
    ctx->r9 = SUB32(MEM_H(GameObject::pos_y, ctx->r4), MEM_H(0, view_y));
    ctx->r10 = ADD32(ctx->r8, MEM_HU(GameObject::frame_w, ctx->r4));
    ctx->r11 = ADD32(ctx->r9, MEM_HU(GameObject::frame_h, ctx->r4));
    const bool overlaps = SIGNED(ctx->r10) > MEM_H(0, screen_left) && SIGNED(ctx->r8) <= MEM_H(0, screen_right) &&
                          SIGNED(ctx->r11) > MEM_H(0, screen_top) && SIGNED(ctx->r9) <= MEM_H(0, screen_bottom);
    ctx->r2 = overlaps ? 2 : 1;
}
