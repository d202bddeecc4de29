// Fighter actions with companion objects made from a loaded data block:
// the opponent's image broken into pieces that are taken one after the
// other, held at the front edge of a companion and released; and two short
// reactions of the opponent beside a third object. A companion keeps its
// own script position in its word +4 while it is not the current object.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
namespace st = recompiled::game::steps;

namespace {

constexpr int32_t kProcFighter = 0x3CC;  // the first piece in the opponent's process
constexpr int32_t kProcCompanion = 0x3D0;
constexpr int32_t kProcSecond = 0x3D4;
constexpr int32_t kProcReleased = 0x420;
constexpr int32_t kProcHeld = 0x440;
constexpr int32_t kProcRef = 0x444;
constexpr int32_t kHiddenY = 0x4400;

gpr word(uint8_t* rdram, int32_t offset) { return MEM_W(offset, st::current(rdram)); }
void set_word(uint8_t* rdram, int32_t offset, gpr value) { MEM_W(offset, st::current(rdram)) = S32(value); }

void count_down(uint8_t* rdram, int32_t offset) {
    set_word(rdram, offset, ADD32(word(rdram, offset), -1));
}

// A frame object from the first frame of the selected script of the
// current object, which it replaces as the current object.
gpr frame_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    st::effect_from_frame(rdram, ctx, st::own_object(rdram), st::script_frame(rdram));
    Frame::leave(rdram, ctx);
    return ctx->r2;
}

// The companion's script stepped once on it with its own script position.
void step_companion(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* step) {
    const gpr self = st::current(rdram);
    const gpr kept_object = MEM_W(GameProcess::owner, self), kept_script = MEM_W(GameProcess::anim_cursor, self);
    const gpr h = MEM_W(kProcCompanion, self);
    MEM_W(GameProcess::owner, self) = h;
    MEM_W(GameProcess::anim_cursor, self) = MEM_W(GameObject::owner, h);
    call1(rdram, ctx, step, h);
    MEM_W(GameObject::owner, h) = MEM_W(GameProcess::anim_cursor, self);
    MEM_W(GameProcess::owner, self) = kept_object;
    MEM_W(GameProcess::anim_cursor, self) = kept_script;
}

}  // namespace

// a0 = i: frame object N of animation i of the first table, placed
// relative to the object in +0x444; neither given a depth nor inserted.
ZRV_FUNC void func_8001EFE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    st::select_animation(rdram, ctx, 0, S32(ctx->r4));
    const gpr n = frame_object(rdram, ctx);
    call2(rdram, ctx, func_8006E02C, n, word(rdram, kProcRef));
}

// a0 = block b: companion H made from animation 3 of block b for the
// fighter's side. v0 = the fighter's animation base before the block,
// which stays its base.
ZRV_FUNC void func_8001F29C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = the old base, s1 = the block, s2 = the fighter's object, s3 =
    // its script position.
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    const int32_t block = S32(ctx->r4);
    st::select_animation(rdram, ctx, 1, 13);
    call2(rdram, ctx, func_8000E0C0, 5, 2);
    ctx->r18 = st::own_object(rdram);
    ctx->r16 = MEM_W(0x58, ctx->r18);
    MEM_W(0x58, ctx->r18) = S32(st::load_block(rdram, ctx, block));
    ctx->r17 = MEM_W(0x58, ctx->r18);
    ctx->r19 = word(rdram, GameProcess::anim_cursor);
    set_word(rdram, kProcFighter, ctx->r18);
    set_word(rdram, kProcRef, ctx->r18);
    call1(rdram, ctx, func_8001EFE8, 3);
    const gpr h = st::own_object(rdram);
    MEM_H(0x1C, h) = 180;
    st::move_by(rdram, ctx, h, -20, -1);
    pieces::insert(rdram, ctx, h);
    set_word(rdram, kProcCompanion, h);
    MEM_W(GameObject::owner, h) = word(rdram, GameProcess::anim_cursor);
    set_word(rdram, GameProcess::owner, ctx->r18);
    set_word(rdram, GameProcess::anim_cursor, ctx->r19);
    MEM_W(0x58, ctx->r18) = S32(ctx->r16);
    call2(rdram, ctx, func_8000E0C0, 5, 4);
    MEM_W(0x58, ctx->r18) = S32(ctx->r17);
    const gpr old_base = ctx->r16;
    Frame::leave(rdram, ctx);
    ctx->r2 = old_base;
}

// The companion maker without a block: H from animation 14 of the second
// table, placed relative to +0x444.
ZRV_FUNC void func_8001F158(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    st::select_animation(rdram, ctx, 1, 13);
    call2(rdram, ctx, func_8000E0C0, 5, 2);
    const gpr kept_object = word(rdram, GameProcess::owner), kept_script = word(rdram, GameProcess::anim_cursor);
    call1(rdram, ctx, func_8000D0B4, 14);
    const gpr h = frame_object(rdram, ctx);
    call2(rdram, ctx, func_8006E02C, h, word(rdram, kProcRef));
    MEM_H(0x1C, h) = 100;
    st::move_by(rdram, ctx, h, -6, -10);
    pieces::insert(rdram, ctx, h);
    set_word(rdram, kProcCompanion, h);
    MEM_W(GameObject::owner, h) = word(rdram, GameProcess::anim_cursor);
    set_word(rdram, GameProcess::owner, kept_object);
    set_word(rdram, GameProcess::anim_cursor, kept_script);
    call2(rdram, ctx, func_8000E0C0, 5, 4);
}

// H's script run to its end at 4 ticks a frame; H stays the current object.
ZRV_FUNC void func_8001ED00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr h = word(rdram, kProcCompanion);
    set_word(rdram, GameProcess::owner, h);
    set_word(rdram, GameProcess::anim_cursor, MEM_W(GameObject::owner, h));
    st::to_marker(rdram, ctx, 4);
    MEM_W(GameObject::owner, word(rdram, kProcCompanion)) = word(rdram, GameProcess::anim_cursor);
}

ZRV_FUNC void func_8001EECC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    step_companion(rdram, ctx, func_8000E20C);
}

ZRV_FUNC void func_8001EEA4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8001EECC(rdram, ctx);
    st::sleep(rdram, ctx, 2);
}

// One step of the current object M and the held piece in +0x440 put at its
// front edge (x + width unless M is mirrored), centred on its height; 2
// ticks. With no piece held only M steps.
ZRV_FUNC void func_8001EF50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr m = st::own_object(rdram);
    call1(rdram, ctx, func_8000E20C, m);
    const gpr p = word(rdram, kProcHeld);
    if (p != 0) {
        int32_t x = MEM_H(0x14, m);
        if ((MEM_HU(0x50, m) & 0x10) == 0) {
            x += MEM_H(0x4A, m);
        }
        MEM_H(0x14, p) = x - (MEM_H(0x4A, p) >> 1);
        MEM_H(0x18, p) = MEM_H(0x18, m) + (MEM_H(0x48, m) >> 1) - (MEM_H(0x48, p) >> 1);
    }
    st::sleep(rdram, ctx, 2);
}

// One piece taken, held, dropped and released; G hidden at y 0x4400 with
// its y kept in its word +4. A chain that has run out holds nothing.
ZRV_FUNC void func_8001ED54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 counts the four holds.
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    st::sound(rdram, ctx, 37);
    func_8001EF50(rdram, ctx);
    set_word(rdram, kProcRef, 5);
    do {
        func_8001EF50(rdram, ctx);
        count_down(rdram, kProcRef);
    } while (word(rdram, kProcRef) != 0);
    for (ctx->r16 = 4; ctx->r16 != 0; ctx->r16 = ctx->r16 - 1) {
        func_8001EECC(rdram, ctx);
        func_8001EF50(rdram, ctx);
    }
    st::sound(rdram, ctx, 36);
    call1(rdram, ctx, func_80005140, 9);
    const gpr p = word(rdram, kProcHeld);
    set_word(rdram, kProcReleased, p);
    if (p != 0) {
        set_word(rdram, kProcHeld, MEM_W(GameObject::owner, p));
        pieces::release(rdram, ctx, p);
    }
    const gpr g = word(rdram, kProcSecond);
    MEM_W(GameObject::owner, g) = MEM_H(0x18, g);
    MEM_H(0x18, g) = kHiddenY;
    set_word(rdram, kProcRef, 7);
    do {
        func_8001EEA4(rdram, ctx);
        count_down(rdram, kProcRef);
    } while (word(rdram, kProcRef) != 0);
    Frame::leave(rdram, ctx);
}

// a0 = k: H plays animation 3 to its end, G comes back to its kept y with
// animation k and the next piece is taken.
ZRV_FUNC void func_8001EC48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = the kept script position, s1 = k.
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r17 = S32(ctx->r4);
    ctx->r16 = word(rdram, GameProcess::anim_cursor);
    st::select_animation(rdram, ctx, 0, 3);
    const gpr h = word(rdram, kProcCompanion);
    set_word(rdram, GameProcess::owner, h);
    MEM_W(GameObject::owner, h) = word(rdram, GameProcess::anim_cursor);
    func_8001ED00(rdram, ctx);
    set_word(rdram, GameProcess::anim_cursor, ctx->r16);
    st::select_animation(rdram, ctx, 0, S32(ctx->r17));
    const gpr g = word(rdram, kProcSecond);
    set_word(rdram, GameProcess::owner, g);
    MEM_H(0x18, g) = MEM_W(GameObject::owner, g);
    st::to_marker(rdram, ctx, 1);
    func_800051DC(rdram, ctx);
    st::sleep(rdram, ctx, 8);
    func_8001ED54(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Companions H and G, the opponent broken into pieces, three of them taken
// and released; idle.
ZRV_FUNC void func_8001EB38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    call1(rdram, ctx, func_8001F29C, 19);
    func_8001ED00(rdram, ctx);
    call1(rdram, ctx, func_8001EFE8, 0);
    const gpr g = st::own_object(rdram);
    MEM_H(0x1C, g) = 100;
    st::move_by(rdram, ctx, g, -18, 0);
    pieces::insert(rdram, ctx, g);
    set_word(rdram, kProcSecond, g);
    st::to_marker(rdram, ctx, 1);
    func_800051DC(rdram, ctx);
    st::opponent_runs(rdram, ctx, int32_t(0x8001F0A8));
    st::sleep(rdram, ctx, 6);
    st::sound(rdram, ctx, 37);
    const gpr opponent = st::opponent_process(rdram);
    set_word(rdram, kProcReleased, opponent);
    set_word(rdram, kProcHeld, MEM_W(kProcFighter, opponent));
    func_8001ED54(rdram, ctx);
    st::sleep(rdram, ctx, 8);
    call1(rdram, ctx, func_8001EC48, 1);
    call1(rdram, ctx, func_8001EC48, 2);
    st::sleep(rdram, ctx, 32);
    func_80026FC4(rdram, ctx);
    func_8006D628(rdram, ctx);
}

// The opponent put behind the attacker at its own height and broken into
// pieces; +0x3CC names the first piece. Idle.
ZRV_FUNC void func_8001F0A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    gpr o = st::own_object(rdram);
    set_word(rdram, kProcRef, MEM_H(0x18, o));
    func_8006D9E8(rdram, ctx);
    o = st::own_object(rdram);
    call1(rdram, ctx, func_8000E374, o);
    st::move_by(rdram, ctx, o, -160, 0);
    MEM_H(0x18, o) = word(rdram, kProcRef);
    set_word(rdram, kProcHeld, o);
    pieces::set_flags(rdram, o, 0x10, 0x20);
    st::select_animation(rdram, ctx, 0, 81);
    set_word(rdram, kProcFighter, MEM_W(0, object_free_list));
    func_800189D0(rdram, ctx);
    func_8006D628(rdram, ctx);
}

// Companion H, object K of block 20 beside the fighter, and two short
// reactions of the opponent; idle.
ZRV_FUNC void func_8001F3E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = the fighter's object, s1 = its script position, s2 = its old base.
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    ctx->r16 = word(rdram, GameProcess::owner);
    ctx->r17 = word(rdram, GameProcess::anim_cursor);
    set_word(rdram, kProcRef, ctx->r16);
    call1(rdram, ctx, func_8001F29C, 19);
    ctx->r18 = ctx->r2;
    func_8001ED00(rdram, ctx);
    const gpr h = st::own_object(rdram);
    call2(rdram, ctx, func_80006138, 20, st::side_of(rdram, ctx->r16));
    MEM_W(0x58, h) = ctx->r2;
    st::select_animation(rdram, ctx, 0, 0);
    call2(rdram, ctx, func_8006DA14, MEM_W(0x5C, ctx->r16), MEM_W(0x58, h));
    const gpr k = st::own_object(rdram);
    call2(rdram, ctx, func_8000DD94, ctx->r16, k);
    st::move_by(rdram, ctx, k, -19, -4);
    MEM_H(0x1C, k) = 100;
    pieces::insert(rdram, ctx, k);
    st::opponent_runs(rdram, ctx, int32_t(0x8001F564));
    st::play_to_end(rdram, ctx, 5);
    st::opponent_runs(rdram, ctx, int32_t(0x8001F5F0));
    st::play_to_end(rdram, ctx, 5);
    set_word(rdram, GameProcess::owner, ctx->r16);
    set_word(rdram, GameProcess::anim_cursor, ctx->r17);
    st::sleep(rdram, ctx, 48);
    MEM_W(0x58, ctx->r16) = S32(ctx->r18);
    func_80026FC4(rdram, ctx);
    func_8006D628(rdram, ctx);
}

// The opponent put in front of the attacker at its own height; two sounds
// of the attacker's character; idle.
ZRV_FUNC void func_8001F564(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    gpr o = st::own_object(rdram);
    const int32_t y = MEM_H(0x18, o);
    func_8006D9E8(rdram, ctx);
    o = st::own_object(rdram);
    st::move_by(rdram, ctx, o, 73, 0);
    call1(rdram, ctx, func_8006D1CC, o);
    MEM_H(0x18, o) = y;
    call1(rdram, ctx, func_80005810, 19);
    st::sleep(rdram, ctx, 13);
    call1(rdram, ctx, func_80005810, 16);
    func_8006D628(rdram, ctx);
}

ZRV_FUNC void func_8001F5F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    pieces::set_flags(rdram, st::own_object(rdram), 0x10, 0x20);
    set_word(rdram, kProcHeld, 5);
    st::helper(rdram, ctx, 20);
    st::voice(rdram, ctx, 9);
    func_8006D628(rdram, ctx);
}
