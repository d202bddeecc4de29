// Piece processes that throw their object up and let it fall onto the
// floor line: closing on a vanishing animation, lying where they landed or
// bouncing; and the scatter of a row of pieces from the scatter table.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::pieces;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcBounces = 0x3CC;
constexpr int32_t kProcWord440 = 0x440;
constexpr int32_t kProcGravity = 0x444;
constexpr int32_t kKeepSpeed = 13;
constexpr int32_t kGravity = 0x4000;
constexpr int32_t kVanishScript = int32_t(0x800EB360);
constexpr int32_t scatter_table = int32_t(0x800A5C80);
constexpr int32_t scatter_script_table = int32_t(0x800A5D08);

gpr random_upto(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call1(rdram, ctx, func_8006E490, n);
    return ctx->r2;
}
// The debris launch (func_8002FC54): horizontal speed kept, vertical speed `rise`,
// gravity 0x4000, animation period 2; returns when landed.
void launch(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr rise) {
    ctx->r4 = kKeepSpeed;
    ctx->r5 = rise;
    ctx->r6 = kGravity;
    ctx->r7 = 2;
    func_8002FC54(rdram, ctx);
}
// Upward at a random 3.4 to 6.8 pixels a tick.
void high_launch(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    launch(rdram, ctx, SUB32(0, ADD32(222821, random_upto(rdram, ctx, 222822))));
}
void stop_own(uint8_t* rdram) {
    MEM_W(GameObject::vel_y, own(rdram)) = 0;
    MEM_W(GameObject::vel_x, own(rdram)) = 0;
}
// The piece released and taken out of the list; its process ends.
void vanish(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    release(rdram, ctx, own(rdram));
    func_8005A69C(rdram, ctx);
}
// The closing animation at 3 ticks a frame, then vanish.
void close_and_vanish(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(GameProcess::anim_cursor, current(rdram)) = kVanishScript;
    call1(rdram, ctx, func_8000E59C, 3);
    vanish(rdram, ctx);
}
void fall(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { func_8002F678(rdram, ctx); }

// The bounce of a0 = spread, a1 = base: upward speed base .. base +
// spread/2 - 1, landing with no vertical speed. Uses s0, which each caller's
// frame saves.
void bounce(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r16 = ctx->r5;
    const gpr r = random_upto(rdram, ctx, S32(U32(ctx->r4) >> 1));
    launch(rdram, ctx, SUB32(SUB32(1, ctx->r16), r));
    MEM_W(GameObject::vel_y, own(rdram)) = 0;
}

}  // namespace

// A bounce with a random sound of the fixed list.
ZRV_FUNC void func_8002FA30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    func_800052A4(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = ctx->r17;
    bounce(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The same bounce without the sound.
ZRV_FUNC void func_8002FA94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    bounce(rdram, ctx);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8002F7C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    stop_own(rdram);
    func_800052A4(rdram, ctx);
    close_and_vanish(rdram, ctx);
}

ZRV_FUNC void func_8002F780(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_8002FA30, 222822, 222822);
    call2(rdram, ctx, func_8002FA30, 167116, 167116);
    func_8002F7C0(rdram, ctx);
}

// The piece makes two more, each in its own process, then bounces on.
ZRV_FUNC void func_8002F850(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_8002FA30, 209715, 222822);
    MEM_W(kProcWord440, current(rdram)) = S32(own(rdram));
    func_8002F8E0(rdram, ctx);
    func_8002F8E0(rdram, ctx);
    MEM_W(GameProcess::owner, current(rdram)) = MEM_W(kProcWord440, current(rdram));
    func_8002F8AC(rdram, ctx);
}

ZRV_FUNC void func_8002F8AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_8002FA30, 209715, 222822);
    func_8002F7C0(rdram, ctx);
}

// A second bouncing piece in process 275, on the object in +0x440.
ZRV_FUNC void func_8002F8E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    call2(rdram, ctx, func_8005A380, 275, int32_t(0x8002F8AC));
    ctx->r16 = ctx->r2;
    if (ctx->r16 != 0) {
        ctx->r4 = int32_t(0x800EB428);
        ctx->r5 = drop_object_word;
        ctx->r6 = 0;
        ctx->r7 = 0;
        MEM_W(0x10, ctx->r29) = 1;
        func_8006DBC8(rdram, ctx);
        const gpr n = ctx->r2;
        const gpr at = MEM_W(kProcWord440, current(rdram));
        MEM_H(GameObject::pos_x, n) = MEM_H(GameObject::pos_x, at);
        MEM_H(GameObject::pos_y, n) = MEM_H(GameObject::pos_y, at);
        insert(rdram, ctx, n);
        MEM_W(GameProcess::anim_cursor, ctx->r16) = int32_t(0x800EB2F0);
        MEM_H(GameProcess::floor, ctx->r16) = MEM_H(GameProcess::floor, current(rdram));
        MEM_W(GameProcess::owner, ctx->r16) = S32(n);
    }
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8002F998(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_8002FA94, 111411, 111411);
    stop_own(rdram);
    close_and_vanish(rdram, ctx);
}

// Thrown up once; the piece stays lying in the list.
ZRV_FUNC void func_8002FAE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    high_launch(rdram, ctx);
    stop_own(rdram);
    call2(rdram, ctx, func_800054A8, 24, 0);
    func_8005A69C(rdram, ctx);
}

ZRV_FUNC void func_8002FBD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800053BC(rdram, ctx);
    high_launch(rdram, ctx);
    vanish(rdram, ctx);
}

ZRV_FUNC void func_8002FB60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr o = own(rdram);
    MEM_W(GameObject::vel_x, o) = 0;
    MEM_W(GameObject::vel_y, o) = 83558;
    shake(rdram, ctx, o, 4, 0, 4, 3);
    vanish(rdram, ctx);
}

// The row of the scatter table around the owner, each piece in its own
// process; the table ends at kind -1.
ZRV_FUNC void func_80030300(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    call2(rdram, ctx, func_8002A750, 9, 9);
    MEM_W(kProcWord440, current(rdram)) = S32(own(rdram));
    for (ctx->r16 = scatter_table; MEM_H(0, ctx->r16) != -1; ctx->r16 = ADD32(ctx->r16, 8)) {
        call1(rdram, ctx, func_80030548, MEM_H(0, ctx->r16));
        const gpr p = ctx->r2;
        call2(rdram, ctx, func_8000DD94, MEM_W(kProcWord440, current(rdram)), p);
        ctx->r4 = p;
        ctx->r5 = MEM_H(2, ctx->r16);
        ctx->r6 = MEM_H(4, ctx->r16);
        func_8000DD3C(rdram, ctx);
        call2(rdram, ctx, func_8005A380, 513,
              MEM_H(6, ctx->r16) != 0 ? int32_t(0x80030420) : int32_t(0x800303F4));
    }
    func_8005A69C(rdram, ctx);
}

ZRV_FUNC void func_800303F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_80030450, ADD32(52427, random_upto(rdram, ctx, 52428)));
}

ZRV_FUNC void func_80030420(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_80030450, SUB32(0, ADD32(52427, random_upto(rdram, ctx, 52428))));
}

// A scattered piece: one bounce, one more one time in two, then it rests
// where it landed.
ZRV_FUNC void func_80030450(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r5 = ctx->r4;
    ctx->r4 = own(rdram);
    ctx->r6 = 3;
    func_8007F27C(rdram, ctx);
    MEM_W(kProcBounces, current(rdram)) = 3;
    MEM_W(kProcGravity, current(rdram)) = ADD32(6962, random_upto(rdram, ctx, 13926));
    MEM_H(GameProcess::floor, current(rdram)) = ADD32(SUB32(MEM_H(0, floor_y), MEM_H(GameObject::frame_h, own(rdram))), 27);
    call1(rdram, ctx, func_8000E13C, 3);
    fall(rdram, ctx);
    call1(rdram, ctx, func_8006D870, own(rdram));
    MEM_W(GameObject::vel_y, own(rdram)) = -167116;
    fall(rdram, ctx);
    func_8006E454(rdram, ctx);
    if (SIGNED(S32(ctx->r2)) < 0) {
        MEM_W(GameObject::vel_y, own(rdram)) = -111411;
        fall(rdram, ctx);
    }
    stop_own(rdram);
    func_8005A69C(rdram, ctx);
}

// A scattered piece of kind a0 from the scatter scripts, keyed 82. v0 = it.
ZRV_FUNC void func_80030548(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 0>;
    Frame::enter(rdram, ctx);
    const gpr script = MEM_W(0, ADD32(scatter_script_table, 4 * S32(ctx->r4)));
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(script);
    const gpr p = object_from_frame(rdram, ctx, MEM_W(0, script), scatter_image_word, 0);
    MEM_H(GameObject::sort_key, p) = 82;
    insert(rdram, ctx, p);
    ctx->r2 = p;
    Frame::leave(rdram, ctx);
}
