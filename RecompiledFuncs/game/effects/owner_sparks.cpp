// Short-lived spark and glow objects placed on an owner object: one object
// with a one-shot animation, freed with its process when the animation ends.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::pieces;
using namespace recompiled::game::data;

namespace {

// Creates one spark or glow object for the current process, plays its animation, then frees the
// object and ends the process. Each routine builds the object, places it on the object the process
// started with or at coordinates held in the process, and inserts it. Making the object replaces
// the process's own object, so a routine that still needs the old one saves it first. The process
// words +0x440 and +0x444 hold objects in some routines and packed coordinates in others.
constexpr int32_t kProcWord438 = 0x438;
constexpr int32_t kProcWord440 = 0x440;
constexpr int32_t kProcWord444 = 0x444;
constexpr int32_t kBigSpark = int32_t(0x800CC77C);
constexpr int32_t kSmallSpark = int32_t(0x800CC7F8);
constexpr uint16_t kSparkDrawFlags = 0xBF01;

void set_id(uint8_t* rdram, int32_t id) { MEM_H(GameProcess::kind, current(rdram)) = id; }

// Steps 1 and 2: S from the spark script, unlinked, with its sort key.
gpr make_spark(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t script, int32_t key) {
    MEM_W(GameProcess::anim_cursor, current(rdram)) = script;
    call2(rdram, ctx, func_8006DA14, spark_image_word, 0);
    // Read after the call, because the process's object is now the new spark. A caller that wants
    // the previous object must fetch it before make_spark.
    const gpr s = own(rdram);
    MEM_W(GameObject::owner, s) = 0;
    MEM_H(GameObject::sort_key, s) = key;
    return s;
}
// S on the object `on`, then `down` lower.
void place_on(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr s, gpr on, int32_t down) {
    call2(rdram, ctx, func_8000DD94, on, s);
    ctx->r4 = s;
    ctx->r5 = 0;
    ctx->r6 = down;
    func_8000DD3C(rdram, ctx);
}
// Step 3's end: S inserted and drawn at its fading level.
void show(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr s) {
    insert(rdram, ctx, s);
    // The flags are ORed in, so bits 1 to 7 and bit 14 keep their values, among them the facing
    // bit 0x10.
    MEM_HU(kObjFacing, s) = MEM_HU(kObjFacing, s) | kSparkDrawFlags;
}
// Step 4: the animation played out, then S and the process end.
void play_and_free(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) {
    call1(rdram, ctx, func_8000DB98, ticks);
    // Frees whatever the process's object is at this point, so the spark must still be in that
    // field when the animation ends.
    call1(rdram, ctx, func_8007F75C, own(rdram));
}

// The drop below the owner's position by its kind.
int32_t spark_drop(uint32_t kind) {
    // Kinds 24 and 25 lie between the tested values and get the default: 23 gives 113, 24 gives
    // 122, 26 gives 113 again.
    if (kind == 30 || kind == 31) return 149;
    if ((kind >= 18 && kind <= 23) || kind == 26) return 113;
    return 122;
}

// The cast to int16_t keeps the sign: 0x0010FFF0 gives -16 here and 16 from high_half.
int16_t low_half(gpr w) { return int16_t(U32(w) & 0xFFFF); }
int16_t high_half(gpr w) { return int16_t(U32(w) >> 16); }

}  // namespace

ZRV_FUNC void func_8002DFF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_8002A750, 8, 8);
    // Continues the same process at the address of func_8002E050, which makes the spark.
    restart_current_process(rdram, ctx, int32_t(0x8002E050));
}

ZRV_FUNC void func_8002E050(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Taken before make_spark, which puts the spark in this field; the position and the drop below
    // both depend on the old object.
    const gpr owner = own(rdram);
    MEM_W(kProcWord440, current(rdram)) = S32(owner);
    set_id(rdram, 269);
    const gpr s = make_spark(rdram, ctx, kBigSpark, 81);
    place_on(rdram, ctx, s, owner, spark_drop(MEM_HU(GameObject::character, owner)));
    show(rdram, ctx, s);
    play_and_free(rdram, ctx, 3);
}

ZRV_FUNC void func_8002E168(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_8002A750, 8, 8);
    const gpr owner = own(rdram);
    MEM_W(kProcWord440, current(rdram)) = S32(owner);
    set_id(rdram, 276);
    const gpr s = make_spark(rdram, ctx, kBigSpark, 81);
    MEM_W(kProcWord444, current(rdram)) = S32(s);
    // A fixed drop of 8, whatever the owner's kind.
    place_on(rdram, ctx, s, owner, 8);
    show(rdram, ctx, s);
    play_and_free(rdram, ctx, 4);
}

// A spark on the object in +0x440, left shown; it is the process's object
// and +0x444 when this returns.
ZRV_FUNC void func_8002E308(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    set_id(rdram, 267);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = kSmallSpark;
    call2(rdram, ctx, func_8006DA14, spark_image_word, 0);
    const gpr s = own(rdram);
    MEM_W(GameObject::anim_base, s) = 0;
    MEM_W(kProcWord444, current(rdram)) = S32(s);
    MEM_W(GameObject::owner, s) = 0;
    MEM_H(GameObject::sort_key, s) = 78;
    // The target comes from +0x440, since the process's object is already the spark. The caller
    // must have stored it there.
    place_on(rdram, ctx, s, MEM_W(kProcWord440, current(rdram)), 40);
    show(rdram, ctx, s);
    // The frame is left here because control returns to a caller, which then plays and frees the
    // spark.
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8002E254(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Saved before func_8002E308 runs, which replaces the process's object and reads its target
    // from +0x440.
    MEM_W(kProcWord440, current(rdram)) = S32(own(rdram));
    call2(rdram, ctx, func_8002A750, 8, 8);
    call1(rdram, ctx, func_80005760, 13);
    func_8002E308(rdram, ctx);
    play_and_free(rdram, ctx, 4);
}

ZRV_FUNC void func_8002E2B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(kProcWord440, current(rdram)) = S32(own(rdram));
    call1(rdram, ctx, func_80005760, 14);
    func_8002E308(rdram, ctx);
    // Runs while the spark is already shown and is the process's object.
    func_8000D1A4(rdram, ctx);
    play_and_free(rdram, ctx, 2);
}

// A spark at the packed position in +0x440, moved by the packed offset in +0x444.
ZRV_FUNC void func_8002E950(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_id(rdram, 267);
    const gpr s = make_spark(rdram, ctx, kSmallSpark, 81);
    const gpr at = MEM_W(kProcWord440, current(rdram));
    // The low half is x and the high half is y: 0x00500078 gives x = 120 and y = 80.
    MEM_H(GameObject::pos_x, s) = low_half(at);
    MEM_H(GameObject::pos_y, s) = high_half(at);
    const gpr offset = MEM_W(kProcWord444, current(rdram));
    ctx->r4 = s;
    // Both halves are signed, so an offset of 0xFFF80004 passes 4 across and -8 down.
    ctx->r5 = low_half(offset);
    ctx->r6 = high_half(offset);
    func_8000DD3C(rdram, ctx);
    show(rdram, ctx, s);
    play_and_free(rdram, ctx, 4);
}

// A spark at x = low half of +0x440, y = low half of +0x444.
ZRV_FUNC void func_8002EA38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_id(rdram, 267);
    const gpr s = make_spark(rdram, ctx, kSmallSpark, 81);
    MEM_W(GameObject::anim_base, s) = 0;
    // Each coordinate has a word of its own here; the high halves are ignored.
    MEM_H(GameObject::pos_x, s) = low_half(MEM_W(kProcWord440, current(rdram)));
    MEM_H(GameObject::pos_y, s) = low_half(MEM_W(kProcWord444, current(rdram)));
    show(rdram, ctx, s);
    play_and_free(rdram, ctx, 4);
}

// A glow of kind 21's animation 33 centred on the owner's current frame.
ZRV_FUNC void func_8002FE28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_id(rdram, 283);
    const gpr o = own(rdram);
    const gpr b = MEM_W(GameObject::anim_base, o);
    // The four edges are read while the owner still has its own animation data, before the swap
    // below.
    call1(rdram, ctx, func_8000DEE4, o);
    const int32_t l = S32(ctx->r2);
    call1(rdram, ctx, func_8000DE80, o);
    const int32_t t = S32(ctx->r2);
    call1(rdram, ctx, func_8000DF14, o);
    const int32_t r = S32(ctx->r2);
    call1(rdram, ctx, func_8000DEB0, o);
    const int32_t bottom = S32(ctx->r2);
    // The halving drops the fraction: edges 100 and 141 give 100 + 41 / 2 = 120.
    const int32_t cx = l + std::abs(l - r) / 2;
    const int32_t cy = t + std::abs(t - bottom) / 2;
    const gpr p = current(rdram);
    MEM_W(kProcWord444, p) = S32(o);
    MEM_W(kProcWord438, p) = MEM_HU(GameObject::character, o);
    const int32_t kind21 = MEM_HU(0, int32_t(0x8016993A)) == 21 ? int32_t(0x802B5C80) : int32_t(0x80326160);
    // The owner borrows kind 21 and its data for the next call. Its real base stays in b and its
    // real kind in +0x438, and both must be put back.
    MEM_W(GameObject::anim_base, o) = kind21;
    MEM_H(GameObject::character, o) = 21;
    call2(rdram, ctx, func_8000F910, 1, 33);
    MEM_H(GameObject::character, o) = MEM_W(kProcWord438, current(rdram));
    call2(rdram, ctx, func_8006DA14, kind21 - 256, kind21);
    const gpr s = own(rdram);
    // Written through o, because the process's object is now the glow.
    MEM_W(GameObject::anim_base, o) = S32(b);
    MEM_W(GameObject::owner, s) = 0;
    MEM_H(GameObject::character, s) = 21;
    MEM_H(GameObject::pos_x, s) = cx;
    MEM_H(GameObject::pos_y, s) = cy;
    MEM_H(GameObject::sort_key, s) = 82;
    insert(rdram, ctx, s);
    // The same call as before, but now with the glow as the process's object, after it has been
    // given kind 21.
    call2(rdram, ctx, func_8000F910, 1, 33);
    play_and_free(rdram, ctx, 3);
}
