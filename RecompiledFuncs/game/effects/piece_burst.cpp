// The piece burst: a fighter's figure replaced by the pieces its animation
// 81 lists, which fly off in two arcs; the routines that make an opponent
// burst, and the throw that carries the opponent across the view first.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "game/fighters/fighter_access.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
using steps::kNo;
using steps::kYes;
using steps::select_animation;
using steps::sleep;
using namespace recompiled::game::pieces;

namespace {

constexpr int32_t kProcThrowSpeed = 0x3CC;
constexpr int32_t kProcFirstPiece = 0x3D0;
constexpr int32_t kProcBursting = 0x440;
constexpr int32_t kProcKeyCountdown = 0x444;
constexpr int32_t kGravity = 0x5199;
constexpr int32_t kSecondArc = int32_t(0xFFFE4CCD);

gpr dx_to_opponent(uint8_t* rdram) {
    const gpr p = current_process(rdram);
    return SUB32(MEM_H(GameObject::pos_x, MEM_W(GameProcess::owner, p)), MEM_H(GameObject::pos_x, MEM_W(GameProcess::opponent, p)));
}
uint32_t wait_while(bool wait) { return wait ? kNo : kYes; }

void push_toward_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t amount) {
    ctx->r4 = current_process(rdram);
    ctx->r5 = current_owner(rdram);
    ctx->r6 = amount;
    func_8006EC00(rdram, ctx);
}
void move_own(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t dx, int32_t dy) {
    ctx->r4 = current_owner(rdram);
    ctx->r5 = dx;
    ctx->r6 = dy;
    func_8000DD3C(rdram, ctx);
}
// The object on the opponent's place, turned round and moved by (dx, dy).
void behind_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t dx, int32_t dy) {
    func_8006D9E8(rdram, ctx);
    call1(rdram, ctx, func_8000E374, current_owner(rdram));
    move_own(rdram, ctx, dx, dy);
}

// Both burst routines: shake, sound, particle effect 1, the burst and its
// flight with the first vertical speed `rise`.
void burst_routine(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t shake, zrv_func_t* sound, int32_t rise) {
    call2(rdram, ctx, func_8002A750, shake, 8);
    sound(rdram, ctx);
    call1(rdram, ctx, func_80042934, 1);
    func_80018948(rdram, ctx);
    call2(rdram, ctx, func_80018AF8, 0xCCCC, rise);
}

}  // namespace

ZRV_FUNC void func_800185A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 0>;
    Frame::enter(rdram, ctx);
    func_80019F40(rdram, ctx);
    const gpr own = current_owner(rdram);
    MEM_W(0x18, ctx->r29) = MEM_W(GameObject::anim_base, own);  // kept across the throw
    call2(rdram, ctx, func_80006138, 2, U32(own) == U32(MEM_W(0, fighter_object_p1)) ? 0 : 1);
    MEM_W(GameObject::anim_base, current_owner(rdram)) = S32(ctx->r2);
    func_8001A050(rdram, ctx);
    select_animation(rdram, ctx, 0, 0);
    call1(rdram, ctx, func_80019D94, 18);
    func_80026E20(rdram, ctx);
    MEM_W(GameObject::flags, current_owner(rdram)) = S32(U32(MEM_W(GameObject::flags, current_owner(rdram))) | 0x400);
    call1(rdram, ctx, func_8000E13C, 4);
    call1(rdram, ctx, func_80005760, 32);
    MEM_W(GameObject::accel_y, current_owner(rdram)) = int32_t(0xFFFFE4CD);
    push_toward_opponent(rdram, ctx, 0x66666);
    call1(rdram, ctx, func_80018B94, int32_t(0x80018868));
    behind_opponent(rdram, ctx, -319, -54);
    call1(rdram, ctx, func_80005760, 32);
    push_toward_opponent(rdram, ctx, 0x80000);
    call1(rdram, ctx, func_80018BC4, int32_t(0x80018820));
    call2(rdram, ctx, func_8006D730, 0, burst_entry);
    MEM_W(kProcThrowSpeed, MEM_W(GameProcess::opponent_process, current_process(rdram))) =
        MEM_W(GameObject::vel_x, current_owner(rdram));
    call1(rdram, ctx, func_80018BC4, int32_t(0x800187D8));
    sleep(rdram, ctx, 64);
    call1(rdram, ctx, func_8003DB54, current_owner(rdram));
    behind_opponent(rdram, ctx, -76, -239);
    MEM_W(GameObject::vel_y, current_owner(rdram)) = 0x44000;
    call1(rdram, ctx, func_80018B94, int32_t(0x800187A0));
    MEM_H(GameObject::pos_y, current_owner(rdram)) = MEM_H(GameProcess::floor, current_process(rdram));
    MEM_W(GameObject::anim_base, current_owner(rdram)) = MEM_W(0x18, ctx->r29);
    call1(rdram, ctx, func_80019F60, 0);
}

// Within 3 of the standing line.
ZRV_FUNC void func_800187A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    const gpr above = SUB32(MEM_H(GameProcess::floor, p), MEM_H(GameObject::pos_y, MEM_W(GameProcess::owner, p)));
    ctx->r2 = wait_while(SIGNED(above) > 3);
}

ZRV_FUNC void func_800187D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = wait_while(SIGNED(abs32(dx_to_opponent(rdram))) < 239);
}

ZRV_FUNC void func_80018820(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = wait_while(SIGNED(abs32(dx_to_opponent(rdram))) >= 26);
}

ZRV_FUNC void func_80018868(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = wait_while(SIGNED(abs32(dx_to_opponent(rdram))) < 229);
}

ZRV_FUNC void func_800188B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    burst_routine(rdram, ctx, 8, func_8000527C, int32_t(0xFFF93334));
}

ZRV_FUNC void func_800188FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    burst_routine(rdram, ctx, 6, func_800053E4, kSecondArc);
}

// The object's figure becomes the pieces of its animation 81; the first
// piece is the head of the free list now, kept in +0x3D0.
ZRV_FUNC void func_80018948(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_80004FE4, 9);
    const gpr own = current_owner(rdram);
    MEM_W(kProcBursting, current_process(rdram)) = S32(own);
    MEM_W(GameObject::flags, own) = S32((U32(MEM_W(GameObject::flags, own)) & ~0x10u) | 0x20u);
    select_animation(rdram, ctx, 0, 81);
    MEM_W(kProcFirstPiece, current_process(rdram)) = MEM_W(0, object_free_list);
    func_800189D0(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// One piece per entry of the script, keyed 10, 9, ... after insertion and
// chained through +4 in creation order.
ZRV_FUNC void func_800189D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = MEM_W(0, object_free_list);  // prev
    const gpr p0 = current_process(rdram);
    MEM_W(kProcKeyCountdown, p0) = 10;
    ctx->r17 = MEM_W(GameProcess::anim_cursor, p0);  // script position
    for (;;) {
        const gpr e = MEM_W(0, ctx->r17);
        ctx->r17 = ADD32(ctx->r17, 4);
        if (e == 0) break;
        const gpr piece = pieces::piece_of(rdram, ctx, current_owner(rdram), e);
        func_8001A2B0(rdram, ctx);
        // The first piece is prev itself: a lone piece is not linked to
        // itself, so that its chain ends.
        if (ctx->r16 != piece) MEM_W(GameObject::owner, ctx->r16) = S32(piece);
        ctx->r16 = piece;
        const gpr p = current_process(rdram);
        call2(rdram, ctx, func_8006E02C, piece, MEM_W(kProcBursting, p));
        call2(rdram, ctx, func_8000126C, piece, object_list);
        MEM_H(GameObject::sort_key, piece) = MEM_W(kProcKeyCountdown, current_process(rdram));
        MEM_W(kProcKeyCountdown, current_process(rdram)) = ADD32(MEM_W(kProcKeyCountdown, current_process(rdram)), -1);
    }
    Frame::leave(rdram, ctx);
}

// The first piece flies in a high and a low arc, mirrored by its own facing.
ZRV_FUNC void func_80018AF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    const gpr p = current_process(rdram);
    const gpr piece = MEM_W(kProcFirstPiece, p);
    MEM_W(GameProcess::owner, p) = S32(piece);
    MEM_W(GameObject::vel_x, piece) = S32((MEM_HU(kObjFacing, piece) & 0x10) != 0 ? SUB32(0, ctx->r4) : ctx->r4);
    MEM_H(GameObject::sort_key, piece) = ADD32(MEM_H(GameObject::sort_key, piece), 80);
    call2(rdram, ctx, func_80022F98, S32(ctx->r5), kGravity);
    func_800053E4(rdram, ctx);
    call2(rdram, ctx, func_80022F98, kSecondArc, kGravity);
    func_800053E4(rdram, ctx);
    func_8006D628(rdram, ctx);
}

// Each tick: sleep 1, the animation tick and the test at a0, while it
// answers 0x4000.
ZRV_FUNC void func_80018BC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    do {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        LOOKUP_FUNC(ctx->r16)(rdram, ctx);
    } while (U32(ctx->r2) == kNo);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80018B94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_80018BC4(rdram, ctx);
    call1(rdram, ctx, func_8003DB54, current_owner(rdram));
    Frame::leave(rdram, ctx);
}
