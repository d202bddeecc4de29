// The shrinking image: the fighter's image shrinks about an anchor over 64
// ticks, a full-size copy drops onto the floor line, and the opponent is
// turned, shaken and posed by two routines of its own; with the scaled
// sizes from a frame record and the scale pair kept in +0x41C.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kAnchor = 0x3D8;
constexpr uint32_t kScaleStart = 0x01500150;
constexpr uint32_t kScaleEnd = 0x00500050;
constexpr uint32_t kScaleStep = 0x00040004;
// No trap site of their own is known: each traps at its own entry.
constexpr uint32_t kWidthBreak = 0x80023F2C;
constexpr uint32_t kHeightBreak = 0x80023F8C;
constexpr uint32_t kPlaceBreak = 0x80023EB8;

int32_t scaled(uint8_t* rdram, gpr frame, int32_t size_at, int32_t factor_at, uint32_t trap) {
    return guarded_div(MEM_H(size_at, frame) * 256, MEM_HU(factor_at, self(rdram)), trap);
}

}  // namespace

// a0 = frame record: its width scaled by the horizontal factor.
ZRV_FUNC void func_80023F2C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = int16_t(scaled(rdram, ctx->r4, SpriteFrame::width, 0x41E, kWidthBreak));
}

// a0 = frame record: its height scaled by the vertical factor.
ZRV_FUNC void func_80023F8C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = int16_t(scaled(rdram, ctx->r4, SpriteFrame::height, 0x41C, kHeightBreak));
}

// a0 = frame record: the object stands on the floor line at its scaled
// height.
ZRV_FUNC void func_80023EB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t height = scaled(rdram, ctx->r4, SpriteFrame::height, 0x41C, kPlaceBreak);
    MEM_H(GameObject::pos_y, obj(rdram)) = int16_t(MEM_H(0, floor_y) - height + 24);
}

ZRV_FUNC void func_80023A84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<3>::enter(rdram, ctx);
    ctx->r18 = obj(rdram);  // s2: the fighter's first object
    func_80026E34(rdram, ctx);
    call2(rdram, ctx, func_8005A570, 11, 0xFFFF);
    react(rdram, ctx, int32_t(0x80023DC8));
    select(rdram, ctx, 1, 4);
    ctx->r16 = frame_at_script(rdram, ctx->r18);  // s0: the first frame record
    step(rdram, ctx);
    const int32_t width = MEM_H(SpriteFrame::width, ctx->r16);
    const int32_t x = MEM_H(GameObject::pos_x, ctx->r18);
    set_word(rdram, kAnchor, mirrored(rdram, ctx->r18) ? x + width : x + 2 * width);
    char_sound(rdram, ctx, 10);
    set_word(rdram, GameProcess::anim_cursor, S32(kScaleStart));
    while (U32(script(rdram)) != kScaleEnd) {
        MEM_W(GameObject::scale, ctx->r18) = script(rdram);
        call1(rdram, ctx, func_80023F2C, ctx->r16);
        MEM_H(GameObject::pos_x, ctx->r18) = SUB32(word(rdram, kAnchor), ctx->r2);
        call1(rdram, ctx, func_80023EB8, ctx->r16);
        sleep(rdram, ctx, 1);
        set_word(rdram, GameProcess::anim_cursor, SUB32(script(rdram), S32(kScaleStep)));
    }
    set_flags(rdram, ctx->r18, 0x10, 0x20);
    sleep(rdram, ctx, 48);

    func_80001208(rdram, ctx);
    ctx->r17 = ctx->r2;  // s1: the full-size copy
    set_obj(rdram, ctx->r17);
    call2(rdram, ctx, func_80004F50, ctx->r18, ctx->r17);
    set_flags(rdram, ctx->r17, 0x22, 0);
    MEM_H(kObjFacing, ctx->r17) = MEM_HU(kObjFacing, ctx->r17) & ~0x40;
    select(rdram, ctx, 1, 9);
    set_script(rdram, frame_at_script(rdram, ctx->r17));
    call3(rdram, ctx, func_8000E61C, 0, script(rdram), MEM_HU(kObjFacing, ctx->r17));
    insert(rdram, ctx, ctx->r17);
    MEM_W(GameObject::scale, ctx->r17) = 0x01000100;
    MEM_H(GameObject::sort_key, ctx->r17) = 100;
    place_with(rdram, ctx, ctx->r17, opp_obj(rdram));
    move_by(rdram, ctx, ctx->r17, -25, 0);

    ctx->r16 = int16_t(MEM_H(0, floor_y) - MEM_H(GameObject::frame_h, ctx->r17));  // s0: the target line
    MEM_H(GameObject::pos_y, ctx->r17) = ctx->r16 - 180;
    react(rdram, ctx, int32_t(0x80023D58));
    MEM_W(GameObject::vel_y, ctx->r17) = 0x110000;
    do {
        sleep(rdram, ctx, 1);
    } while (MEM_H(GameObject::pos_y, ctx->r17) < S32(ctx->r16));
    MEM_W(GameObject::vel_x, ctx->r17) = 0;
    MEM_W(GameObject::vel_y, ctx->r17) = 0;
    MEM_H(GameObject::pos_y, ctx->r17) = ctx->r16;

    char_sound(rdram, ctx, 8);
    char_sound(rdram, ctx, 9);
    func_8000531C(rdram, ctx);
    view_shake(rdram, ctx, 10, 10);
    sleep(rdram, ctx, 16);
    func_80026FC4(rdram, ctx);
    idle(rdram, ctx);
}

// The opponent turned, the view scrolled to it, then posed and shaken.
ZRV_FUNC void func_80023DC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sleep(rdram, ctx, 6);
    turn_to_opponent(rdram, ctx);
    const gpr object = obj(rdram);
    const int32_t kept = MEM_H(GameObject::pos_x, object);
    move_by(rdram, ctx, object, 172, 0);
    const int32_t left = MEM_H(GameObject::pos_x, obj(rdram)) - (mirrored(rdram, obj(rdram)) ? 0 : 319);
    call1(rdram, ctx, func_8006E0B4, left);
    MEM_H(GameObject::pos_x, obj(rdram)) = kept;
    sleep(rdram, ctx, 64);
    voice(rdram, ctx, 9);
    call2(rdram, ctx, func_8000DA0C, 0, 76);
    func_8000F9B0(rdram, ctx);
    shake_object(rdram, ctx, obj(rdram), 4, 0, 9, 3);
    idle(rdram, ctx);
}

ZRV_FUNC void func_80023D58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    select(rdram, ctx, 0, 4);
    run(rdram, ctx, 3);
    hide(rdram, obj(rdram));
    helper(rdram, ctx, 33);
    idle(rdram, ctx);
}
