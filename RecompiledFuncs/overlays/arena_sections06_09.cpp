// Arena overlay sections 6 (arena 12) and 9 (arena 17): their backdrops, a
// cycling palette and a text panel, and the two special sequences.
#include "game/common/game_data.h"
#include "game/common/match_globals.h"
#include "overlays/arena_overlay.h"

using namespace recompiled::overlays;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kFacing = 0x10;

int32_t current(uint8_t* rdram) {
    return MEM_W(0, process_current);
}

void wait(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t frames) {
    call1(rdram, ctx, func_8005A88C, frames);
}

void set_flag(uint8_t* rdram, gpr object, uint32_t bits) {
    MEM_W(GameObject::flags, object) = S32(U32(MEM_W(GameObject::flags, object)) | bits);
}

bool both_hold(uint8_t* rdram, uint32_t bits) {
    return (MEM_HU(0, input_p2) & bits) != 0 && (MEM_HU(0, input_p1) & bits) != 0;
}

// The text panel of a section: 24 frames, then the panel in its colour.
void text_panel(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t colour, int32_t text) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    wait(rdram, ctx, 24);
    MEM_W(GameProcess::palette, current(rdram)) = colour;
    call2(rdram, ctx, func_80002C9C, text, 0);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_803F0F30_s06(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call3(rdram, ctx, func_8000CA4C, int32_t(0x803F3B00), int32_t(0x803F3320), 0);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Forever: the cycling palette slot moves to the next key of the list, 3 +
// 1..9 frames apart, back to the first after the last.
ZRV_FUNC void func_803F0F60_s06(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int32_t kKeys = int32_t(0x803F3B6C);
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = kKeys;
    for (;;) {
        call1(rdram, ctx, func_80002C14, MEM_HU(0, back_palette));
        call1(rdram, ctx, func_80002AD8, MEM_W(0, ctx->r16));
        MEM_H(0, back_palette) = int16_t(ctx->r2);
        call1(rdram, ctx, func_8006E490, 9);
        wait(rdram, ctx, ADD32(ctx->r2, 3));
        ctx->r16 = ADD32(ctx->r16, 4);
        if (MEM_W(0, ctx->r16) == 0) {
            ctx->r16 = kKeys;
        }
    }
}

ZRV_FUNC void func_803F0FE8_s06(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    start_process(rdram, ctx, 22, int32_t(0x803F0F60));
    call3(rdram, ctx, func_8000CB70, int32_t(0x803F3B3C), int32_t(0x803F3320), 0);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Arena 12's special sequence: the fighter flies up, is moved onto a
// screen-fixed list, drops to height 127 beside the opponent and plays its
// script; the button pairs add a sound and a routine.
ZRV_FUNC void func_803F1028_s06(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    MEM_H(0, floor_images) = 0;
    ctx->r16 = MEM_W(GameProcess::owner, current(rdram));
    lift_fighter(rdram, ctx);
    MEM_H(GameObject::pos_y, ctx->r16) = 0;
    set_flag(rdram, ctx->r16, 0x1);
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list_98);

    // Beside the opponent, 102 towards the middle, never left of 102.
    ctx->r8 = SUB32(MEM_H(GameObject::pos_x, MEM_W(GameProcess::opponent, current(rdram))), MEM_H(0, view_x));
    ctx->r8 = S32(ctx->r8) >= 160 ? SUB32(ctx->r8, 102) : ADD32(ctx->r8, 102);
    if (S32(ctx->r8) < 102) {
        ctx->r8 = 102;
    }
    MEM_H(GameObject::pos_x, ctx->r16) = int16_t(ctx->r8);
    call1(rdram, ctx, func_80004FE4, 2);
    MEM_W(GameObject::vel_y, ctx->r16) = 0x1B333;
    MEM_W(GameObject::accel_y, ctx->r16) = 0x5199;
    while (MEM_H(GameObject::pos_y, ctx->r16) < 127) {
        wait(rdram, ctx, 1);
    }

    call2(rdram, ctx, func_8002A750, 4, 6);
    call2(rdram, ctx, func_800054A8, 95, 0);
    call1(rdram, ctx, func_8003DB54, S32(ctx->r16));
    if ((MEM_HU(GameObject::draw_flags, ctx->r16) & kFacing) != 0) {
        call1(rdram, ctx, func_8000E374, S32(ctx->r16));
    }
    // Half the scaled width to the left, with the guest's division checks.
    ctx->r8 = S32(MEM_H(0x28, ctx->r16) * 256);
    ctx->r9 = MEM_H(0x4E, ctx->r16);
    if (ctx->r9 == 0) {
        do_break(0x803F12D8);
    }
    if (S32(ctx->r9) == -1 && S32(ctx->r8) == INT32_MIN) {
        do_break(0x803F12F0);
    }
    ctx->r8 = S32(ctx->r8) / S32(ctx->r9);
    MEM_H(GameObject::pos_x, ctx->r16) = int16_t(MEM_H(GameObject::pos_x, ctx->r16) - S32(ctx->r8) / 2);

    MEM_W(GameObject::scale, ctx->r16) = 0x01000100;
    MEM_W(GameProcess::anim_cursor, current(rdram)) = int32_t(0x803F144C);
    call2(rdram, ctx, func_8006D5DC, int32_t(0x800C0F14), S32(ctx->r16));
    call1(rdram, ctx, func_8000E59C, 5);
    MEM_H(GameObject::pos_y, ctx->r16) = 3840;
    wait(rdram, ctx, 32);
    if (both_hold(rdram, 0x4)) {
        call2(rdram, ctx, func_800054A8, 102, 0);
        wait(rdram, ctx, 64);
    }
    if (both_hold(rdram, 0x10)) {
        MEM_W(GameProcess::palette, current(rdram)) = 29;
        call1(rdram, ctx, func_8002A820, 52);
        wait(rdram, ctx, 72);
    }
    func_80026FC4(rdram, ctx);
    func_8006D628(rdram, ctx);
}

ZRV_FUNC void func_803F0F30_s09(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    text_panel(rdram, ctx, 0x010F0600, int32_t(0x800C7A28));
}

ZRV_FUNC void func_803F0F7C_s09(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    start_process(rdram, ctx, 22, int32_t(0x803F0F30));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The landing object: its script once with sound 182, then freed; the
// process ends.
ZRV_FUNC void func_803F0FA4_s09(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_800054A8, 182, 0);
    play_script(rdram, ctx, int32_t(0x803F1400), 4);
    call1(rdram, ctx, func_80002C14, MEM_HU(GameObject::palette, MEM_W(GameProcess::owner, current(rdram))));
    call2(rdram, ctx, func_80001730, MEM_W(GameProcess::owner, current(rdram)), object_list);
    func_8005A69C(rdram, ctx);
}

// (a0 n): for n - 1 frames the fighter (+0x440) stops whenever it is less
// than 48 from either arena limit.
ZRV_FUNC void func_803F1018_s09(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = SUB32(ctx->r4, 1);
    while (S32(ctx->r16) > 0) {
        func_8006CAD4(rdram, ctx);
        ctx->r8 = current(rdram);
        if (U32(MEM_W(GameProcess::edge_dist_right, ctx->r8)) < 48 || U32(MEM_W(GameProcess::edge_dist_left, ctx->r8)) < 48) {
            MEM_W(GameObject::vel_x, MEM_W(0x440, ctx->r8)) = 0;
        }
        wait(rdram, ctx, 1);
        ctx->r16 = SUB32(ctx->r16, 1);
    }
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

// Arena 17's special sequence: the fighter is thrown back from the limit it
// faces, a landing object plays where it falls, and a second object drifts
// towards the nearer limit.
ZRV_FUNC void func_803F1098_s09(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    constexpr int32_t kImages = int32_t(0x803F475C);
    StackFrame<0x28, 3>::enter(rdram, ctx);
    MEM_H(0, floor_images) = 0;
    func_8006E0EC(rdram, ctx);
    call1(rdram, ctx, func_80004FE4, 9);
    call2(rdram, ctx, func_8002A750, 6, 6);
    func_8006CAD4(rdram, ctx);
    ctx->r16 = MEM_W(GameProcess::owner, current(rdram));
    if ((MEM_HU(GameObject::draw_flags, ctx->r16) & kFacing) == 0) {
        MEM_W(GameProcess::edge_dist_right, current(rdram)) = MEM_W(GameProcess::edge_dist_left, current(rdram));
    }
    if (MEM_W(GameProcess::edge_dist_right, current(rdram)) < 243) {
        MEM_H(GameProcess::floor, current(rdram)) = int16_t(MEM_H(GameProcess::floor, current(rdram)) - 8);
        ctx->r17 = 71;
    } else {
        MEM_H(GameProcess::floor, current(rdram)) = int16_t(MEM_H(GameProcess::floor, current(rdram)) - 32);
        ctx->r17 = 30;
    }
    MEM_W(GameProcess::tick_hook, current(rdram)) = 0;
    ctx->r4 = ctx->r16;
    ctx->r5 = int32_t(0xFFFCCCCD);
    ctx->r6 = int32_t(0xFFF5CCCD);
    ctx->r7 = 20889;
    MEM_W(0x10, ctx->r29) = 5;
    MEM_W(0x14, ctx->r29) = S32(ctx->r17);
    func_8006EC50(rdram, ctx);

    // The landing object with its own process.
    make_object(rdram, ctx, int32_t(0x803F1458), kImages);
    ctx->r17 = ctx->r2;
    call2(rdram, ctx, func_8006E02C, S32(ctx->r17), S32(ctx->r16));
    MEM_H(GameObject::sort_key, ctx->r17) = 100;
    call2(rdram, ctx, func_8000126C, S32(ctx->r17), object_list);
    start_process(rdram, ctx, kBackdropGroup, int32_t(0x803F0FA4));
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);

    MEM_H(GameObject::pos_y, ctx->r16) = int16_t(MEM_H(GameObject::pos_y, ctx->r16) + 10);
    wait(rdram, ctx, 4);
    MEM_W(GameObject::flags, ctx->r16) = S32((U32(MEM_W(GameObject::flags, ctx->r16)) & ~0x10u) | 0x20);
    wait(rdram, ctx, 80);

    // The drifting object. Reading: the nearer limit by the fighter's x
    // against the limit halfwords; its x is the maker's.
    MEM_W(0x440, current(rdram)) = S32(ctx->r16);
    make_object(rdram, ctx, int32_t(0x803F14D4), kImages);
    ctx->r17 = ctx->r2;
    MEM_H(GameObject::pos_y, ctx->r17) = 208;
    ctx->r8 = MEM_H(GameObject::pos_x, ctx->r16);
    ctx->r9 = SUB32(ctx->r8, MEM_H(0, arena_left));
    ctx->r10 = SUB32(MEM_H(0, arena_right), ctx->r8);
    MEM_W(GameObject::vel_x, ctx->r17) = S32(ctx->r9) < S32(ctx->r10) ? int32_t(0xFFFF999A) : 0x6666;
    call2(rdram, ctx, func_8000126C, S32(ctx->r17), object_list);

    func_80026FC4(rdram, ctx);
    play_script(rdram, ctx, int32_t(0x803F1424), 5);
    call2(rdram, ctx, func_800054A8, 183, 0);
    call1(rdram, ctx, func_8000E59C, 5);

    call1(rdram, ctx, func_803F1018_s09, 32);
    if (both_hold(rdram, 0x4000)) {
        call2(rdram, ctx, func_800054A8, 184, 0);
    } else {
        call1(rdram, ctx, func_8006E50C, 200);
        if (U32(ctx->r2) == 0x8000) {
            call2(rdram, ctx, func_800054A8, 184, 0);
        }
    }
    call1(rdram, ctx, func_803F1018_s09, 512);
    func_8006D628(rdram, ctx);
}
