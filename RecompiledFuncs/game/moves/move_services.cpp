// The move-script services every move routine is written in: begin a move,
// the winding-down state code, a child process that drives the object made
// last, objects copied from a template, the push in the facing direction,
// a move's property entry, placing beside the opponent, effect 16 at an
// offset, the recovery poses, and the end of an object with its process.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcEntry = 0x3B8;
constexpr int32_t kProcState = 0x3F6;
constexpr int32_t kProcMade = 0x440;
constexpr int32_t kProcChildWord = 0x444;
constexpr int32_t kObjDriver = 0x04;
constexpr int32_t kObjKind = 0x30;
constexpr uint32_t kMirrored = 0x10;
constexpr int32_t kWindingDown = 0x604;
constexpr int32_t kPlayer1Made = 0x700;
constexpr int32_t kPlayer2Made = 0x800;

inline gpr current(uint8_t* rdram) { return MEM_W(0, process_current); }
inline gpr own_object(uint8_t* rdram) { return MEM_W(GameProcess::owner, current(rdram)); }
inline bool mirrored(uint8_t* rdram, gpr object) { return (MEM_HU(GameObject::draw_flags, object) & kMirrored) != 0; }

}  // namespace

// a0 = mode (1: state code a1 and onto the ground line; 2: the ground line
// alone; 0: keeping the height; else nothing), a1 = state code, a2 = 1 to
// turn around, a3 = object.
ZRV_FUNC void func_8007EEB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r7;
    ctx->r17 = ctx->r6;
    if (U32(ctx->r4) == 1) {
        MEM_H(kProcState, current(rdram)) = S32(ctx->r5);
    }
    if (U32(ctx->r4) == 1 || U32(ctx->r4) == 2) {
        ctx->r4 = ctx->r16;
        func_80050420(rdram, ctx);
    } else if (U32(ctx->r4) == 0) {
        ctx->r4 = ctx->r16;
        func_800504A0(rdram, ctx);
    }
    if ((U32(ctx->r17) & 0xFFFF) == 1) {
        ctx->r4 = ctx->r16;
        func_8000E374(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// a0 = ticks: the winding-down state code, then a wait.
ZRV_FUNC void func_8007EFDC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(kProcState, current(rdram)) = kWindingDown;
    func_8005A88C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The winding-down state code.
ZRV_FUNC void func_8007F860(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(kProcState, current(rdram)) = kWindingDown;
}

// a0 = routine: v0 = a child process (kind 0x700, 0x800 for player 2's
// fighter) that runs it and drives the object made last (+0x440), with the
// caller's opponent. The caller's attached effect is cleared.
ZRV_FUNC void func_8007F014(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r5 = ctx->r4;
    ctx->r4 = MEM_HU(kObjKind, own_object(rdram)) == 2 ? kPlayer2Made : kPlayer1Made;
    func_8005A380(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::opponent, ctx->r2) = MEM_W(GameProcess::opponent, ctx->r8);
    MEM_W(GameProcess::opponent_process, ctx->r2) = MEM_W(GameProcess::opponent_process, ctx->r8);
    MEM_W(kProcEntry, ctx->r2) = 0;
    MEM_W(GameProcess::owner, ctx->r2) = MEM_W(kProcMade, ctx->r8);
    MEM_W(GameProcess::attached, ctx->r8) = 0;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = object, a1 = speed, a2 = frame delay: the speed in the object's
// facing direction (a mirrored object moves left at a positive speed) and
// the current process's frame delay.
ZRV_FUNC void func_8007F27C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(GameObject::vel_x, ctx->r4) = mirrored(rdram, ctx->r4) ? SUB32(0, ctx->r5) : S32(ctx->r5);
    ctx->r4 = U32(ctx->r6) & 0xFFFF;
    func_8000E13C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = move number: +0x3B8 = that move's property entry of the own
// character.
ZRV_FUNC void func_8007F7A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current(rdram);
    ctx->r9 = MEM_W(0, ADD32(cpu_move_tables, MEM_HU(GameObject::character, MEM_W(GameProcess::owner, ctx->r8)) * 4));
    MEM_W(kProcEntry, ctx->r8) = MEM_W(0, ADD32(ctx->r9, (U32(ctx->r4) & 0xFFFF) * 4));
}

// a0 = template: v0 = a new object with the template's graphics and
// animations at its place and facing, draw priority 81, kind 0x700 (0x800
// for any template but player 1's fighter); it is also the current
// process's attached effect and +0x440. The own object stays as it was.
ZRV_FUNC void func_8007F9E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r4 = MEM_W(GameObject::create_param, ctx->r16);
    ctx->r5 = MEM_W(GameObject::anim_base, ctx->r16);
    func_8006DA14(rdram, ctx);
    ctx->r8 = current(rdram);
    ctx->r17 = MEM_W(GameProcess::owner, ctx->r8);
    MEM_W(kProcMade, ctx->r8) = S32(ctx->r17);
    MEM_W(kObjDriver, ctx->r17) = 0;
    MEM_W(GameProcess::owner, ctx->r8) = S32(ctx->r16);
    MEM_H(GameObject::character, ctx->r17) = MEM_HU(GameObject::character, ctx->r16);
    MEM_W(GameProcess::attached, ctx->r8) = S32(ctx->r17);
    MEM_H(GameObject::sort_key, ctx->r17) = 81;
    MEM_H(kObjKind, ctx->r17) = MEM_HU(kObjKind, ctx->r16) == 1 ? kPlayer1Made : kPlayer2Made;
    ctx->r4 = ctx->r16;
    ctx->r5 = ctx->r17;
    func_8000DD94(rdram, ctx);
    MEM_W(kProcMade, current(rdram)) = S32(ctx->r17);
    ctx->r2 = ctx->r17;
    Frame::leave(rdram, ctx);
}

// a0 = template: the move's effect object from animation 67 (its script at
// +0x444 for the child), in the main draw list; the current animation is
// kept.
ZRV_FUNC void func_8007F7EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = MEM_W(GameProcess::anim_cursor, current(rdram));
    ctx->r4 = 0;
    ctx->r5 = 67;
    func_8000F910(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(kProcChildWord, ctx->r8) = MEM_W(GameProcess::anim_cursor, ctx->r8);
    ctx->r4 = ctx->r16;
    func_8007F9E8(rdram, ctx);
    ctx->r4 = ctx->r2;
    ctx->r5 = S64(object_list);
    func_8000126C(rdram, ctx);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(ctx->r17);
    Frame::leave(rdram, ctx);
}

// a0 = object: ends the process that drives it (not the current one), its
// palette slot and its place in the main draw list go, then the current
// process ends. Never returns.
ZRV_FUNC void func_8007F75C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r4 = MEM_W(kObjDriver, ctx->r16);
    func_8005A488(rdram, ctx);
    ctx->r4 = MEM_HU(GameObject::palette, ctx->r16);
    func_80002C14(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = S64(object_list);
    func_80001730(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

// a0 = object, a1 = dx, a2 = dy: v0 = effect process 16 started at the
// object's position plus the offset (dx in the facing direction), handed
// over in +0x440 (y:x) and +0x444 (dy:dx).
ZRV_FUNC void func_8007B7F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r5 = int16_t(ctx->r5);
    if (mirrored(rdram, ctx->r4)) {
        ctx->r5 = SUB32(0, ctx->r5);
    }
    ctx->r8 = current(rdram);
    MEM_W(kProcChildWord, ctx->r8) = S32((U32(ctx->r6) << 16) | (U32(ctx->r5) & 0xFFFF));
    MEM_W(kProcMade, ctx->r8) = S32((U32(MEM_HU(GameObject::pos_y, ctx->r4)) << 16) | MEM_HU(GameObject::pos_x, ctx->r4));
    ctx->r4 = 16;
    func_8002A820(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = own object, a1 = dx, a2 = dy: onto the opponent's object, turned
// around, then moved by (dx, dy) in the new facing direction.
ZRV_FUNC void func_8007FAD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    func_8006D9E8(rdram, ctx);
    ctx->r4 = ctx->r16;
    func_8000E374(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = int16_t(ctx->r17);
    ctx->r6 = int16_t(ctx->r18);
    func_8000DD3C(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// a0 = own object, a1 = dx: the same with dy 0, at the object's own height.
ZRV_FUNC void func_8007FA98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = MEM_H(GameObject::pos_y, ctx->r16);
    ctx->r6 = 0;
    func_8007FAD8(rdram, ctx);
    MEM_H(GameObject::pos_y, ctx->r16) = S32(ctx->r17);
    Frame::leave(rdram, ctx);
}

// The recovery pose with sound 11: set-1 animation 0 played to its end at
// 4 ticks per frame. a0 is not used.
ZRV_FUNC void func_8007CE38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 11;
    func_80005760(rdram, ctx);
    ctx->r4 = 1;
    ctx->r5 = 0;
    func_8000F910(rdram, ctx);
    ctx->r4 = 4;
    func_8000DB98(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The recovery pose without sound: set-1 animation 0 run at 4 ticks per
// frame, no new animation chosen by the runner. a0 is not used.
ZRV_FUNC void func_8007CECC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 1;
    ctx->r5 = 0;
    func_8000F910(rdram, ctx);
    ctx->r4 = 4;
    ctx->r5 = 0xFFFF;
    func_8000DF4C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
