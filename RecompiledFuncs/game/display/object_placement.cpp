// Objects moved about: placed on another with the frame's hot spot,
// centred on an x, between world and screen coordinates, shaken, their
// horizontal speed halved, marker bits on the fighters, and the falling
// loop of the current process's object with its landing test.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr uint32_t kMirrored = 0x10;
constexpr uint32_t kFlipped = 0x20;
constexpr uint32_t kFighterStyle = 0x2;
constexpr int32_t kFightPaletteSlot = int32_t(0x8014C3E6);
constexpr int32_t kUnchanged = 22;  // the plain falling loop's "keep it"

inline void set_flags(uint8_t* rdram, gpr object, uint32_t set, uint32_t clear) {
    MEM_W(GameObject::flags, object) = S32((U32(MEM_W(GameObject::flags, object)) & ~clear) | set);
}

inline void sleep_one(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 1;
    func_8005A88C(rdram, ctx);
}

// The object's frame counts once more, and its vertical speed grows by the
// gravity; true once it no longer rises and the landing test says landed.
inline bool fall_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, gpr gravity) {
    MEM_W(GameObject::vel_y, object) = ADD32(MEM_W(GameObject::vel_y, object), gravity);
    if (SIGNED(MEM_W(GameObject::vel_y, object)) < 0) {
        return false;
    }
    ctx->r4 = object;
    func_8006E348(rdram, ctx);
    return ctx->r2 == 0x8000;
}

}  // namespace

// ---- Placing ----

// a0 on the reference a1: its position words and mirrored bit, less the
// frame's hot spot (mirrored: width - x; flipped: -y).
ZRV_FUNC void func_8006E02C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(GameObject::pos_x, ctx->r4) = MEM_W(GameObject::pos_x, ctx->r5);
    MEM_W(GameObject::pos_y, ctx->r4) = MEM_W(GameObject::pos_y, ctx->r5);
    ctx->r8 = (MEM_HU(GameObject::draw_flags, ctx->r4) & 0xFFEF) | (MEM_HU(GameObject::draw_flags, ctx->r5) & kMirrored);
    MEM_H(GameObject::draw_flags, ctx->r4) = S32(ctx->r8);
    ctx->r9 = MEM_W(GameObject::frame, ctx->r4);
    ctx->r10 = MEM_H(SpriteFrame::hot_x, ctx->r9);
    ctx->r11 = MEM_H(SpriteFrame::hot_y, ctx->r9);
    if ((ctx->r8 & kMirrored) != 0) {
        ctx->r10 = SUB32(MEM_HU(SpriteFrame::width, ctx->r9), ctx->r10);
    }
    if ((ctx->r8 & kFlipped) != 0) {
        ctx->r11 = SUB32(0, ctx->r11);
    }
    MEM_H(GameObject::pos_x, ctx->r4) = SUB32(MEM_H(GameObject::pos_x, ctx->r4), ctx->r10);
    MEM_H(GameObject::pos_y, ctx->r4) = SUB32(MEM_H(GameObject::pos_y, ctx->r4), ctx->r11);
}

// a0 centred on the x a1 by its frame width.
ZRV_FUNC void func_8006C9F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameObject::pos_x, ctx->r4) = SUB32(S32(int16_t(ctx->r5)), SIGNED(MEM_H(GameObject::frame_w, ctx->r4)) >> 1);
}

// ---- Screen and world ----

// *a1, *a2 = the object's screen position.
ZRV_FUNC void func_8006CE0C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, ctx->r5) = SUB32(MEM_H(GameObject::pos_x, ctx->r4), MEM_H(0, view_x));
    MEM_H(0, ctx->r6) = SUB32(MEM_H(GameObject::pos_y, ctx->r4), MEM_H(0, view_y));
}

ZRV_FUNC void func_8006CE3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameObject::pos_x, ctx->r4) = ADD32(MEM_H(GameObject::pos_x, ctx->r4), MEM_H(0, view_x));
    MEM_H(GameObject::pos_y, ctx->r4) = ADD32(MEM_H(GameObject::pos_y, ctx->r4), MEM_H(0, view_y));
}

ZRV_FUNC void func_8006CE6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameObject::pos_x, ctx->r4) = SUB32(MEM_H(GameObject::pos_x, ctx->r4), MEM_H(0, view_x));
    MEM_H(GameObject::pos_y, ctx->r4) = SUB32(MEM_H(GameObject::pos_y, ctx->r4), MEM_H(0, view_y));
}

// ---- Shaking and speed ----

// a0 = object, moved by (a1, a2) and back a3 times (0: 65536), sleeping
// the 5th argument's frames after each move.
ZRV_FUNC void func_8006D674(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 5>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = S32(int16_t(ctx->r5));
    ctx->r18 = S32(int16_t(ctx->r6));
    ctx->r19 = ctx->r7 & 0xFFFF;
    ctx->r20 = MEM_HU(0x28 + 0x10 + 2, ctx->r29);
    do {
        MEM_H(GameObject::pos_x, ctx->r16) = ADD32(MEM_H(GameObject::pos_x, ctx->r16), ctx->r17);
        MEM_H(GameObject::pos_y, ctx->r16) = ADD32(MEM_H(GameObject::pos_y, ctx->r16), ctx->r18);
        ctx->r4 = ctx->r20;
        func_8005A88C(rdram, ctx);
        MEM_H(GameObject::pos_x, ctx->r16) = SUB32(MEM_H(GameObject::pos_x, ctx->r16), ctx->r17);
        MEM_H(GameObject::pos_y, ctx->r16) = SUB32(MEM_H(GameObject::pos_y, ctx->r16), ctx->r18);
        ctx->r4 = ctx->r20;
        func_8005A88C(rdram, ctx);
        ctx->r19 = SUB32(ctx->r19, 1) & 0xFFFF;
    } while (ctx->r19 != 0);
    Frame::leave(rdram, ctx);
}

// The horizontal speed of a0 halved (the player's speed word for a fighter
// object); v0 = the new value.
ZRV_FUNC void func_8006D870(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (S32(ctx->r4) == MEM_W(0, fighter_object_p1)) {
        ctx->r8 = S64(fighter_speed_p1);
    } else if (S32(ctx->r4) == MEM_W(0, fighter_object_p2)) {
        ctx->r8 = S64(fighter_speed_p2);
    } else {
        ctx->r8 = ADD32(ctx->r4, GameObject::vel_x);
    }
    ctx->r2 = S32(MEM_W(0, ctx->r8)) >> 1;
    MEM_W(0, ctx->r8) = S32(ctx->r2);
}

// ---- Marker bits ----

ZRV_FUNC void func_8006C960(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_flags(rdram, MEM_W(GameProcess::attached, current_process(rdram)), 0, 0x20);
}

ZRV_FUNC void func_8006C984(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_flags(rdram, MEM_W(GameProcess::attached, current_process(rdram)), 0x20, 0x10);
}

ZRV_FUNC void func_8006CECC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_flags(rdram, MEM_W(0, fighter_object_p1), 0x400, 0);
    set_flags(rdram, MEM_W(0, fighter_object_p2), 0x400, 0);
}

ZRV_FUNC void func_8006E14C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(0, floor_images) = 1;
    set_flags(rdram, MEM_W(0, fighter_object_p1), 0x10, 0);
    set_flags(rdram, MEM_W(0, fighter_object_p2), 0x10, 0);
    ctx->r4 = S64(burst_palette);
    func_80002AD8(rdram, ctx);
    MEM_H(0, kFightPaletteSlot) = S32(ctx->r2);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Falling ----

// a0 = frame period, a1 = starting vertical speed, a2 = gravity a frame:
// the current owner rises and falls until it lands on its floor. A plain
// object treats 22 as "keep it".
ZRV_FUNC void func_8006E1AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = MEM_W(GameProcess::owner, current_process(rdram));
    ctx->r17 = ctx->r6;
    if ((MEM_W(GameObject::flags, ctx->r16) & kFighterStyle) != 0) {
        MEM_W(GameProcess::tick_routine, current_process(rdram)) = MEM_W(GameProcess::tick_hook, current_process(rdram));
        if (S32(ctx->r5) != 0) {
            MEM_W(GameObject::vel_y, ctx->r16) = S32(ctx->r5);
        }
        func_8000E13C(rdram, ctx);
        do {
            sleep_one(rdram, ctx);
            ctx->r18 = MEM_W(GameProcess::tick_routine, current_process(rdram));
            if (ctx->r18 != 0) {
                LOOKUP_FUNC(ctx->r18)(rdram, ctx);
            }
            func_8000E184(rdram, ctx);
        } while (!fall_step(rdram, ctx, ctx->r16, ctx->r17));
        ctx->r4 = ctx->r16;
        func_8003DB54(rdram, ctx);
        const gpr p = current_process(rdram);
        MEM_H(GameObject::pos_y, ctx->r16) = MEM_HU(GameProcess::floor, p);
        MEM_H(GameProcess::combo_hits, p) = 0;
    } else {
        if (S32(ctx->r5) != kUnchanged) {
            MEM_W(GameObject::vel_y, ctx->r16) = S32(ctx->r5);
        }
        if (S32(ctx->r4) != kUnchanged) {
            func_8000E13C(rdram, ctx);
        }
        if (MEM_W(GameProcess::tick_hook, current_process(rdram)) != kUnchanged) {
            MEM_W(GameProcess::tick_routine, current_process(rdram)) = MEM_W(GameProcess::tick_hook, current_process(rdram));
        }
        do {
            sleep_one(rdram, ctx);
            if (MEM_W(GameProcess::anim_cursor, current_process(rdram)) != kUnchanged) {
                func_8000E184(rdram, ctx);
            }
        } while (!fall_step(rdram, ctx, ctx->r16, ctx->r17));
        MEM_W(GameObject::vel_y, ctx->r16) = 0;
        MEM_W(GameObject::vel_x, ctx->r16) = 0;
    }
    Frame::leave(rdram, ctx);
}

// a0 = object: 0x4000 while its foot (y + frame_h) is more than 8 above
// the current process's floor, else 0x8000.
ZRV_FUNC void func_8006E348(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = ADD32(MEM_H(GameObject::pos_y, ctx->r4), MEM_H(GameObject::frame_h, ctx->r4));
    ctx->r9 = SUB32(MEM_H(GameProcess::floor, current_process(rdram)), 8);
    ctx->r2 = SIGNED(ctx->r8) < SIGNED(ctx->r9) ? 0x4000 : 0x8000;
}
