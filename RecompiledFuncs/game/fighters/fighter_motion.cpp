// Fighter motion: nudges of the second object, pushes toward or away from
// the opponent through the player speed words, the flight that runs a jump
// or a fall tick by tick until the floor line, and the facing question
// asked of the opponent.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcFlightHook = 0x3D8;
constexpr int32_t kProcHookToInstall = 0x438;
constexpr uint32_t kKeep = 13;
constexpr uint32_t kYes = 0x8000;

inline gpr current(uint8_t* rdram) { return MEM_W(0, process_current); }

// dx, dy of the current process's second object, in its facing direction.
void move_second_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t dx, int32_t dy) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = MEM_W(GameProcess::attached, current(rdram));
    ctx->r5 = dx;
    ctx->r6 = dy;
    func_8000DD3C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The player speed of a1 := a2, negated when func_8006D228(a0) answers
// `negate_on`.
void push_player(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t negate_on) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r5;
    ctx->r17 = ctx->r6;
    func_8006D228(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = U32(ctx->r2) == negate_on ? SUB32(0, ctx->r17) : S32(ctx->r17);
    func_8003DB80(rdram, ctx);
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// The landing loop of s0's flight: one pass at least (sleep a tick, the
// per-tick hook, an animation tick) while s0 is above the floor line, then
// gravity off, the object stopped and put on the line.
void fly_until_landing(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    do {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
        ctx->r2 = MEM_W(kProcFlightHook, current(rdram));
        if (ctx->r2 != 0) {
            LOOKUP_FUNC(ctx->r2)(rdram, ctx);
        }
        func_8000E184(rdram, ctx);
    } while (MEM_H(GameObject::pos_y, ctx->r16) < MEM_H(GameProcess::floor, current(rdram)));
    MEM_W(GameObject::accel_y, ctx->r16) = 0;
    ctx->r4 = ctx->r16;
    func_8003DB54(rdram, ctx);
    MEM_H(GameObject::pos_y, ctx->r16) = MEM_H(GameProcess::floor, current(rdram));
}

}  // namespace

// The second object (+0x3C4) by (32, -34) in its facing direction.
ZRV_FUNC void func_8006EB50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    move_second_object(rdram, ctx, 32, -34);
}

// The second object (+0x3C4) by (23, 40) in its facing direction.
ZRV_FUNC void func_8006EB80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    move_second_object(rdram, ctx, 23, 40);
}

// a0 = process, a1 = object, a2 = speed: a positive speed moves a1 away
// from a0's opponent. Objects of neither player are left alone (by
// func_8003DB80).
ZRV_FUNC void func_8006EBB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    push_player(rdram, ctx, kYes);
}

// The same, a positive speed moving toward the opponent.
ZRV_FUNC void func_8006EC00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    push_player(rdram, ctx, 0x4000);
}

// a0 = object, a1 = speed, a2 = vertical velocity, a3 = gravity, sp+0x10
// = frame delay (low half), sp+0x14 = animation (negative: keep; high half
// set: set 1 with the low half, else set 0 with the low 12 bits). 13 keeps
// a value. Runs the flight until the object lands on the floor line.
ZRV_FUNC void func_8006EC50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = MEM_W(0x28 + 0x10, ctx->r29);
    ctx->r19 = MEM_W(0x28 + 0x14, ctx->r29);
    if (U32(ctx->r6) != kKeep) {
        MEM_W(0x10, ctx->r16) = S32(ctx->r6);
    }
    if (U32(ctx->r7) != kKeep) {
        MEM_W(GameObject::accel_y, ctx->r16) = S32(ctx->r7);
    }
    if (U32(ctx->r17) != kKeep) {
        ctx->r4 = current(rdram);
        ctx->r5 = ctx->r16;
        ctx->r6 = ctx->r17;
        func_8006EBB0(rdram, ctx);
    }
    if (S32(ctx->r19) >= 0) {
        if ((U32(ctx->r19) >> 16) != 0) {
            ctx->r4 = 1;
            ctx->r5 = int16_t(ctx->r19);
        } else {
            ctx->r4 = 0;
            ctx->r5 = U32(ctx->r19) & 0xFFF;
        }
        func_8000F910(rdram, ctx);
    }
    if ((U32(ctx->r18) & 0xFFFF) != kKeep) {
        ctx->r4 = U32(ctx->r18) & 0xFFFF;
        func_8000E13C(rdram, ctx);
    }
    ctx->r8 = current(rdram);
    MEM_W(kProcFlightHook, ctx->r8) = MEM_W(kProcHookToInstall, ctx->r8);
    if (MEM_H(GameObject::pos_y, ctx->r16) > MEM_H(GameProcess::floor, ctx->r8)) {
        MEM_H(GameObject::pos_y, ctx->r16) = MEM_H(GameProcess::floor, ctx->r8);
    }
    fly_until_landing(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// a0 = object: runs a motion already under way until it lands.
ZRV_FUNC void func_8006ED94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    fly_until_landing(rdram, ctx);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// v0 = 0x8000 when the opponent faces the current fighter: its facing test
// asked with the opponent's process made current for the call.
ZRV_FUNC void func_8006EE1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = current(rdram);
    MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, ctx->r16);
    func_8006CD70(rdram, ctx);
    MEM_W(0, process_current) = S32(ctx->r16);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}
