// Effects whose pieces are frames of the owner's own animation data: a ring
// of pieces around the owner while a watched process stays in state 2, a
// spray of pieces thrown up and falling, and a radial burst of 36 pieces.
#include <bit>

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

constexpr int32_t kProcWatched = 0x3CC;
constexpr int32_t kProcSpeed = 0x420;
constexpr int32_t kProcRise = 0x424;
constexpr int32_t kProcWord438 = 0x438;
constexpr int32_t kProcWord440 = 0x440;
constexpr int32_t kProcWord444 = 0x444;
constexpr int32_t kRingId = 268;
constexpr int32_t kRingTag = 768;
constexpr int32_t ring_offset_table = int32_t(0x800A5BDC);
constexpr int32_t burst_direction_table = int32_t(0x800A5D2C);
constexpr uint32_t kYes = 0x8000;
constexpr uint32_t kNo = 0x4000;

void sleep(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr ticks) { call1(rdram, ctx, func_8005A88C, S32(ticks)); }
gpr random_upto(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call1(rdram, ctx, func_8006E490, n);
    return ctx->r2;
}
bool ring_alive(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8002E920(rdram, ctx);
    return U32(ctx->r2) == kYes;
}
gpr start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t id, int32_t routine) {
    call2(rdram, ctx, func_8005A380, id, routine);
    return ctx->r2;
}
// The piece of the owner's frame at the script position.
gpr piece_at_script(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr owner) {
    return piece_of(rdram, ctx, owner, MEM_W(0, MEM_W(GameProcess::anim_cursor, current(rdram))));
}
// Turned to face the way it moves.
void face_motion(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr p) {
    const bool left = (MEM_HU(kObjFacing, p) & 0x10) != 0;
    if ((MEM_W(GameObject::vel_x, p) >= 0) == left) call1(rdram, ctx, func_8000E564, p);
}
// Released, out of the list, and the process ends.
void free_and_end(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr p) {
    release(rdram, ctx, p);
    func_8005A69C(rdram, ctx);
}
// Speed times a direction factor in single precision, truncated toward zero.
int32_t scaled(gpr speed, int32_t factor_address, uint8_t* rdram) {
    const float f = std::bit_cast<float>(U32(MEM_W(0, factor_address)));
    return TRUNC_W_S(float(S32(speed)) * f);
}

}  // namespace

ZRV_FUNC void func_8002E920(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_HU(GameProcess::wait_tag, MEM_W(kProcWatched, current(rdram))) == 2 ? kYes : kNo;
}

// The whole ring ends: its processes, its pieces, and the caller.
ZRV_FUNC void func_8002E8E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_8005A570, kRingId, 0xFFFF);
    call2(rdram, ctx, func_8006D45C, kRingTag, 0xFFFF);
    func_8005A69C(rdram, ctx);
}

ZRV_FUNC void func_8002E5D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(kProcWord440, current(rdram)) = S32(own(rdram));
    for (int32_t k = 1; k <= 6; ++k) {
        const gpr p = start(rdram, ctx, kRingId, int32_t(0x8002E6C8));
        if (p == 0) continue;
        MEM_W(kProcWord444, p) = 7 - k;
        MEM_W(kProcWatched, p) = MEM_W(kProcWatched, current(rdram));
    }
    do {
        call1(rdram, ctx, func_80005760, S32(ADD32(14, random_upto(rdram, ctx, 3))));
        sleep(rdram, ctx, ADD32(17, random_upto(rdram, ctx, 10)));
    } while (ring_alive(rdram, ctx));
    func_8002E8E8(rdram, ctx);
}

// Ring piece i (u16 +0x446): appears at its offset from the owner again
// and again while the watched process stays in state 2.
ZRV_FUNC void func_8002E6C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The piece is kept in s0 across the sleeps.
    StackFrame<0x20, 1>::enter(rdram, ctx);
    sleep(rdram, ctx, random_upto(rdram, ctx, 30));
    if (!ring_alive(rdram, ctx)) {
        func_8002E8E8(rdram, ctx);
        return;
    }
    const gpr o = MEM_W(kProcWord440, current(rdram));
    call2(rdram, ctx, func_8000F910, 1, 2);
    ctx->r16 = piece_at_script(rdram, ctx, o);
    MEM_H(GameObject::id, ctx->r16) = kRingTag;
    MEM_H(GameObject::character, ctx->r16) = MEM_HU(GameObject::character, o);
    MEM_H(GameObject::sort_key, ctx->r16) = 81;
    insert(rdram, ctx, ctx->r16);
    do {
        const gpr offset = ADD32(ring_offset_table, 4 * (MEM_HU(kProcWord444 + 2, current(rdram)) - 1));
        call2(rdram, ctx, func_8006E02C, ctx->r16, MEM_W(kProcWord440, current(rdram)));
        ctx->r4 = ctx->r16;
        ctx->r5 = MEM_H(0, offset);
        ctx->r6 = MEM_H(2, offset);
        func_8000DD3C(rdram, ctx);
        call2(rdram, ctx, func_8000F910, 1, 2);
        call1(rdram, ctx, func_8000E59C, S32(ADD32(2, random_upto(rdram, ctx, 4))));
        MEM_H(GameObject::pos_y, ctx->r16) = 3840;
        sleep(rdram, ctx, ADD32(16, random_upto(rdram, ctx, 30)));
    } while (ring_alive(rdram, ctx));
    free_and_end(rdram, ctx, ctx->r16);
}

ZRV_FUNC void func_8002EAF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    for (int i = 0; i < 8; ++i) start(rdram, ctx, 522, int32_t(0x8002EBF4));
    for (int i = 0; i < 8; ++i) start(rdram, ctx, 522, int32_t(0x8002EB74));
    func_8005A69C(rdram, ctx);
}

// A spray piece from (range, base) of its horizontal and its upward speed.
ZRV_FUNC void func_8002ED14(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r19 = ctx->r7;
    const gpr o = own(rdram);
    MEM_W(kProcWord440, current(rdram)) = S32(o);
    call2(rdram, ctx, func_8000F910, 0, 36);
    call1(rdram, ctx, func_8000D1F4, 3);
    const gpr p = piece_at_script(rdram, ctx, o);
    MEM_H(GameObject::character, p) = MEM_HU(GameObject::character, o);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, current(rdram)), 4);
    call2(rdram, ctx, func_8006E02C, p, o);
    ctx->r4 = p;
    ctx->r5 = 102;
    ctx->r6 = 54;
    func_8000DD3C(rdram, ctx);
    insert(rdram, ctx, p);
    MEM_W(kProcSpeed, current(rdram)) = ADD32(ctx->r17, random_upto(rdram, ctx, S32(ctx->r16)));
    // The period handed along is the spray's fall period, 8.
    ctx->r4 = p;
    ctx->r5 = MEM_W(kProcSpeed, current(rdram));
    ctx->r6 = 8;
    func_8007F27C(rdram, ctx);
    MEM_H(GameProcess::floor, current(rdram)) = MEM_H(0, floor_y);
    MEM_W(kProcRise, current(rdram)) = SUB32(0, ADD32(ctx->r19, random_upto(rdram, ctx, S32(ctx->r18))));
    Frame::leave(rdram, ctx);
}

namespace {
void spray_piece(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool negate) {
    ctx->r4 = 314572;
    ctx->r5 = 104857;
    ctx->r6 = 445644;
    ctx->r7 = 0x44000;
    func_8002ED14(rdram, ctx);
    if (negate) MEM_W(GameObject::vel_x, own(rdram)) = SUB32(0, MEM_W(GameObject::vel_x, own(rdram)));
    MEM_W(kProcWord440, current(rdram)) = ADD32(20889, random_upto(rdram, ctx, 10444));
    MEM_W(kProcSpeed, current(rdram)) = 8;
    func_8002EC5C(rdram, ctx);
}
}  // namespace

ZRV_FUNC void func_8002EBF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    spray_piece(rdram, ctx, false);
}

ZRV_FUNC void func_8002EB74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    spray_piece(rdram, ctx, true);
}

// The spray piece falls to the floor line and closes on animation 36.
ZRV_FUNC void func_8002EC5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr p = own(rdram);
    face_motion(rdram, ctx, p);
    MEM_W(kProcWord438, current(rdram)) = 0;
    const gpr self = current(rdram);
    ctx->r4 = MEM_HU(kProcSpeed + 2, self);
    ctx->r5 = MEM_W(kProcRise, self);
    ctx->r6 = MEM_W(kProcWord440, self);
    func_8006E1AC(rdram, ctx);
    call2(rdram, ctx, func_8000F910, 0, 36);
    call1(rdram, ctx, func_8000D1F4, 4);
    call1(rdram, ctx, func_8000E59C, 4);
    free_and_end(rdram, ctx, own(rdram));
}

ZRV_FUNC void func_800305FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_8002A750, 10, 10);
    for (int32_t n = 0; n < 36; ++n) {
        const gpr p = start(rdram, ctx, 295, int32_t(0x80030668));
        if (p != 0) MEM_W(kProcWord440, p) = n;
    }
    func_8005A69C(rdram, ctx);
}

// A radial piece: animation 7 of the owner's second table with the burst
// palette, placed on the owner and inserted. v0 = the piece.
ZRV_FUNC void func_8003073C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 0>;
    Frame::enter(rdram, ctx);
    const gpr o = MEM_W(kProcWord440, current(rdram));
    call2(rdram, ctx, func_8000F910, 1, 7);
    const gpr p = piece_at_script(rdram, ctx, o);
    call2(rdram, ctx, func_8006D5DC, burst_palette, p);
    MEM_H(GameObject::character, p) = MEM_HU(GameObject::character, o);
    call2(rdram, ctx, func_8006E02C, p, o);
    insert(rdram, ctx, p);
    ctx->r2 = p;
    Frame::leave(rdram, ctx);
}

// Radial piece n flies in direction n mod 24 until it leaves the view or
// the band 1..288 below view_y; no gravity.
ZRV_FUNC void func_80030668(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The piece is kept in s0 across the sleeps.
    StackFrame<0x20, 1>::enter(rdram, ctx);
    const uint32_t n = U32(MEM_W(kProcWord440, current(rdram))) & 0xFFFF;
    MEM_W(kProcWord440, current(rdram)) = S32(own(rdram));
    func_8003073C(rdram, ctx);
    ctx->r16 = ctx->r2;
    const int32_t direction = ADD32(burst_direction_table, 8 * int32_t(n % 24));
    const gpr s = ADD32(0x5FFFF, random_upto(rdram, ctx, 0x40000));
    MEM_W(GameObject::vel_x, ctx->r16) = scaled(s, direction, rdram);
    MEM_H(GameProcess::floor, current(rdram)) = ADD32(MEM_H(0, floor_y), 90);
    const gpr u = ADD32(334232, random_upto(rdram, ctx, 222822));
    const int32_t rise = scaled(u, direction + 4, rdram);
    MEM_W(kProcRise, current(rdram)) = rise;
    MEM_W(GameObject::vel_y, ctx->r16) = rise;
    face_motion(rdram, ctx, ctx->r16);
    for (;;) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        call1(rdram, ctx, func_8007F8F4, ctx->r16);
        if (U32(ctx->r2) != kYes) break;
        const int32_t below = MEM_H(GameObject::pos_y, ctx->r16) - MEM_H(0, view_y);
        if (below < 1 || below > 288) break;
    }
    free_and_end(rdram, ctx, ctx->r16);
}
