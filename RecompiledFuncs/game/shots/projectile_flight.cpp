// The flight loop that carries a projectile until its move hits (or
// destroys it off screen), with its tests: on screen in the direction of
// travel, the move's hit tests plain and with a box, the opponents that
// cannot be hit or turn projectiles back, the turn-back itself, and the
// marker processes of either fighter.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcFlightRoutine = 0x3CC;
constexpr int32_t kProcState = 0x3F6;
constexpr int32_t kProcMarker = 0x420;
constexpr int32_t kProcEdge = 0x430;
constexpr int32_t kProcRoutineToInstall = 0x438;
constexpr int32_t kScreenWidth = 320;
constexpr uint32_t kFrameBox = 0x2;
constexpr uint32_t kMirrored = 0x10;
constexpr uint32_t kReflector = 30;
constexpr uint32_t kGuardedCharacter = 16;
constexpr uint32_t kGuardKind = 287;
constexpr uint32_t kReflectingState = 0x402;
constexpr int32_t kYes = 0x8000;
constexpr int32_t kNo = 0x4000;

inline gpr current(uint8_t* rdram) { return MEM_W(0, process_current); }
inline gpr own_object(uint8_t* rdram) { return MEM_W(GameProcess::owner, current(rdram)); }
inline gpr opponent(uint8_t* rdram) { return MEM_W(GameProcess::opponent, current(rdram)); }

// The property entry of move `move` of `object`'s character.
inline gpr property_entry(uint8_t* rdram, gpr object, gpr move) {
    const gpr table = MEM_W(0, ADD32(cpu_move_tables, MEM_HU(GameObject::character, object) * 4));
    return MEM_W(0, ADD32(table, (U32(move) & 0xFFFF) * 4));
}

// The opponent cannot be hit: character 30, or character 16 under its
// guard process.
bool opponent_excluded(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8007FB1C(rdram, ctx);
    if (S32(ctx->r2) == kYes) {
        return true;
    }
    func_8007F5C0(rdram, ctx);
    return S32(ctx->r2) == kYes;
}

// The marker process (kind 293 for player 1's object, else 294) whose own
// object is `object`: into +0x420, v0 = 0x8000; else 0x4000.
void find_marker(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = object;
    ctx->r4 = S32(object) == MEM_W(0, fighter_object_p1) ? 293 : 294;
    ctx->r5 = 0xFFFF;
    func_8005A614(rdram, ctx);
    if (ctx->r2 != 0 && MEM_W(GameProcess::owner, ctx->r2) == S32(ctx->r16)) {
        MEM_W(kProcMarker, current(rdram)) = S32(ctx->r2);
        ctx->r2 = kYes;
    } else {
        ctx->r2 = kNo;
    }
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

}  // namespace

// a0 = object, a1 = move number: the flight, one pass a tick (animation
// tick, the per-tick routine of +0x438, the screen test), until the move
// hits (v0 = 0x8000). Off screen the object and its process end, unless
// the per-tick routine is 0x80078070. Character 30 or an opponent in state
// 0x402 turns a connecting projectile back.
ZRV_FUNC void func_8007F2C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r8 = current(rdram);
    MEM_W(kProcFlightRoutine, ctx->r8) = MEM_W(kProcRoutineToInstall, ctx->r8);
    ctx->r4 = ctx->r17;
    func_8007F7A8(rdram, ctx);
    do {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
        func_8000E184(rdram, ctx);
        ctx->r2 = MEM_W(kProcFlightRoutine, current(rdram));
        if (ctx->r2 != 0) {
            LOOKUP_FUNC(ctx->r2)(rdram, ctx);
        }
        ctx->r4 = ctx->r16;
        func_8007F8F4(rdram, ctx);
        if (S32(ctx->r2) == kNo && MEM_W(kProcFlightRoutine, current(rdram)) != stays_off_screen_entry) {
            ctx->r4 = ctx->r16;
            func_8007F75C(rdram, ctx);
            return;
        }
        ctx->r8 = current(rdram);
        if (MEM_HU(GameObject::character, MEM_W(GameProcess::opponent, ctx->r8)) == kReflector ||
            MEM_HU(kProcState, MEM_W(GameProcess::opponent_process, ctx->r8)) == kReflectingState) {
            ctx->r4 = property_entry(rdram, ctx->r16, ctx->r17);
            ctx->r5 = 1;
            func_8003E620(rdram, ctx);
            if (S32(ctx->r2) == kYes) {
                ctx->r4 = ctx->r16;
                func_8007F440(rdram, ctx);
                ctx->r2 = kNo;
                continue;
            }
        }
        ctx->r4 = ctx->r17;
        func_8007F7A8(rdram, ctx);
        ctx->r4 = ctx->r16;
        ctx->r5 = ctx->r17;
        func_8007F878(rdram, ctx);
    } while (S32(ctx->r2) == kNo);
    ctx->r2 = kYes;
    Frame::leave(rdram, ctx);
}

// a0 = object: the projectile turned back, flying on at the same speed in
// its new facing direction.
ZRV_FUNC void func_8007F440(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    func_8007F488(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = MEM_W(GameObject::vel_x, ctx->r16);
    if (S32(ctx->r5) < 0) {
        ctx->r5 = SUB32(0, ctx->r5);
    }
    ctx->r6 = MEM_HU(GameProcess::anim_period, current(rdram));
    func_8007F27C(rdram, ctx);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// a0 = object: the projectile goes over to the other side (the opponent
// process's opponent links) and turns around in place, its front edge kept
// where it was.
ZRV_FUNC void func_8007F488(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r8 = current(rdram);
    ctx->r9 = MEM_W(GameProcess::opponent_process, ctx->r8);
    ctx->r10 = MEM_W(GameProcess::opponent_process, ctx->r9);
    MEM_W(GameProcess::opponent, ctx->r8) = MEM_W(GameProcess::opponent, ctx->r9);
    MEM_W(GameProcess::opponent_process, ctx->r8) = S32(ctx->r10);
    ctx->r4 = ctx->r16;
    func_8007F710(rdram, ctx);
    ctx->r17 = ctx->r2;  // front edge before the turn
    ctx->r4 = ctx->r16;
    if ((MEM_W(GameObject::flags, ctx->r16) & kFrameBox) != 0) {
        func_8000E374(rdram, ctx);
    } else {
        func_8000E564(rdram, ctx);
    }
    ctx->r4 = ctx->r16;
    func_8007F710(rdram, ctx);
    MEM_W(kProcEdge, current(rdram)) = S32(ctx->r2);
    ctx->r17 = SUB32(ctx->r2, ctx->r17);
    if (S32(ctx->r17) < 0) {
        ctx->r17 = SUB32(0, ctx->r17);
    }
    ctx->r4 = ctx->r16;
    func_8000DF14(rdram, ctx);
    MEM_W(kProcEdge, current(rdram)) = S32(ctx->r2);
    ctx->r4 = ctx->r16;
    func_8000DEE4(rdram, ctx);
    ctx->r18 = SUB32(MEM_H(kProcEdge + 2, current(rdram)), ctx->r2);
    if (S32(ctx->r18) < 0) {
        ctx->r18 = SUB32(0, ctx->r18);
    }
    ctx->r4 = ctx->r16;
    ctx->r5 = SUB32(ctx->r18, ctx->r17);
    ctx->r6 = 0;
    func_8000DD3C(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// a0 = object: v0 = its front edge (left when mirrored, else right).
ZRV_FUNC void func_8007F710(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if ((MEM_HU(GameObject::draw_flags, ctx->r4) & kMirrored) != 0) {
        func_8000DEE4(rdram, ctx);
    } else {
        func_8000DF14(rdram, ctx);
    }
    ctx->r2 = int16_t(ctx->r2);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = object: v0 = 0x8000 while it is on screen in its direction of
// travel (velocity 0 counts as right), 0x4000 once it has left.
ZRV_FUNC void func_8007F8F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    const int32_t left = MEM_H(0, view_x);
    const int32_t right = left + kScreenWidth - 1;
    const bool moving_left = S32(MEM_W(GameObject::vel_x, ctx->r16)) < 0;
    bool on_screen;
    if ((MEM_W(GameObject::flags, ctx->r16) & kFrameBox) != 0) {
        if (moving_left) {
            func_8000DF14(rdram, ctx);
            on_screen = S32(ctx->r2) > left;
        } else {
            func_8000DEE4(rdram, ctx);
            on_screen = S32(ctx->r2) <= right;
        }
    } else {
        const int32_t x = MEM_H(GameObject::pos_x, ctx->r16);
        on_screen = moving_left ? x + MEM_H(GameObject::frame_w, ctx->r16) >= left : x <= right;
    }
    ctx->r2 = on_screen ? kYes : kNo;
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// a0 = object, a1 = move number: v0 = 0x8000 when the move connects with
// the opponent (never for the opponents that cannot be hit).
ZRV_FUNC void func_8007F878(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    if (opponent_excluded(rdram, ctx)) {
        ctx->r2 = kNo;
    } else {
        ctx->r4 = property_entry(rdram, ctx->r16, ctx->r17);
        ctx->r5 = 0;
        func_8003E620(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// a0 = move number, a1-a3 and sp+0x10 = the box (x, y, width, height):
// v0 = 0x8000 when the own object's move connects through that box.
ZRV_FUNC void func_8007FB7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x30, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = int16_t(ctx->r4);
    ctx->r17 = int16_t(ctx->r5);
    ctx->r18 = int16_t(ctx->r6);
    ctx->r19 = int16_t(ctx->r7);
    if (opponent_excluded(rdram, ctx)) {
        ctx->r2 = kNo;
    } else {
        ctx->r4 = own_object(rdram);
        ctx->r5 = ctx->r16;
        ctx->r6 = ctx->r17;
        ctx->r7 = ctx->r18;
        MEM_W(0x10, ctx->r29) = S32(ctx->r19);
        MEM_W(0x14, ctx->r29) = int16_t(MEM_W(0x30 + 0x10, ctx->r29));
        func_8003E2A0(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// v0 = 0x8000 when the opponent's object is character 30.
ZRV_FUNC void func_8007FB1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_HU(GameObject::character, opponent(rdram)) == kReflector ? kYes : kNo;
}

// v0 = 0x8000 when the opponent's object is character 16 and a guard
// process (kind 287) drives it.
ZRV_FUNC void func_8007F5C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = opponent(rdram);
    ctx->r2 = kNo;
    if (MEM_HU(GameObject::character, ctx->r8) != kGuardedCharacter) {
        return;
    }
    for (ctx->r9 = MEM_W(0, process_active_list); ctx->r9 != 0; ctx->r9 = MEM_W(0, ctx->r9)) {
        if (MEM_HU(GameProcess::kind, ctx->r9) == kGuardKind && MEM_W(GameProcess::owner, ctx->r9) == S32(ctx->r8)) {
            ctx->r2 = kYes;
            return;
        }
    }
}

// v0 = 0x8000 when the opponent process's flags have 0x4.
ZRV_FUNC void func_8007FB4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = (MEM_HU(GameProcess::control_bits, MEM_W(GameProcess::opponent_process, current(rdram))) & 0x4) != 0 ? kYes : kNo;
}

// The own object's marker process: v0 = 0x8000 and +0x420 when found.
ZRV_FUNC void func_8007F628(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    find_marker(rdram, ctx, own_object(rdram));
}

// The opponent object's marker process: v0 = 0x8000 and +0x420 when found.
ZRV_FUNC void func_8007F69C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    find_marker(rdram, ctx, opponent(rdram));
}
