// The computer fighter's small tests of the situation: distances to the
// opponent and to the arena edges, the opponent's vertical speed and rise
// above its floor line, characters, the opponent's announced action and
// whether the opponent moves towards the owner. Tests answer 0x8000 (yes)
// or 0x4000 (no).
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr uint32_t kYes = 0x8000;
constexpr uint32_t kNo = 0x4000;
constexpr uint32_t kFacesLeft = 0x10;

inline gpr answer(bool yes) {
    return yes ? kYes : kNo;
}

inline gpr opponent(uint8_t* rdram) {
    return MEM_W(GameProcess::opponent, current_process(rdram));
}

inline gpr opponent_process(uint8_t* rdram) {
    return MEM_W(GameProcess::opponent_process, current_process(rdram));
}

inline gpr opponent_action(uint8_t* rdram) {
    return MEM_HU(GameProcess::action_code, opponent_process(rdram));
}

inline bool owner_faces_left(uint8_t* rdram) {
    return (MEM_HU(GameObject::draw_flags, current_owner(rdram)) & kFacesLeft) != 0;
}

// How far the opponent's y lies above its floor line.
inline int32_t opponent_rise(uint8_t* rdram) {
    return MEM_H(GameProcess::floor, opponent_process(rdram)) - MEM_H(GameObject::pos_y, opponent(rdram));
}

inline bool is_boss(gpr character) {
    const int16_t c = int16_t(character);
    return c == 30 || c == 31;
}

// The opponent's vertical speed through func_800615E8.
inline int32_t measured_vel_y(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800615E8(rdram, ctx);
    return SIGNED(ctx->r2);
}

inline int32_t abs_signed(int32_t v) {
    return v < 0 ? int32_t(0u - uint32_t(v)) : v;
}

// Body of a test built on callees: the frame around it, v0 from `yes`.
template <typename F>
inline void framed_test(uint8_t* __restrict rdram, zrv_context* __restrict ctx, F yes) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const bool r = yes();
    ctx->r2 = answer(r);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

}  // namespace

// ---- Edge distances ----

ZRV_FUNC void func_800614DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006CAD4(rdram, ctx);
    const gpr p = current_process(rdram);
    if (U32(MEM_W(GameProcess::edge_dist_right, p)) < U32(MEM_W(GameProcess::edge_dist_left, p))) {
        MEM_W(GameProcess::edge_dist_left, p) = MEM_W(GameProcess::edge_dist_right, p);
    }
    ctx->r2 = MEM_W(GameProcess::edge_dist_left, p);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The edge in front of the owner.
ZRV_FUNC void func_8006152C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006CAD4(rdram, ctx);
    const gpr p = current_process(rdram);
    ctx->r8 = MEM_W(GameProcess::edge_dist_left, p);
    MEM_W(GameProcess::edge_dist_left, p) = MEM_W(GameProcess::edge_dist_right, p);
    MEM_W(GameProcess::edge_dist_right, p) = S32(ctx->r8);
    if (owner_faces_left(rdram)) {
        MEM_W(GameProcess::edge_dist_left, p) = MEM_W(GameProcess::edge_dist_right, p);
    }
    ctx->r2 = MEM_W(GameProcess::edge_dist_left, p);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The edge behind the owner.
ZRV_FUNC void func_80061598(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006CAD4(rdram, ctx);
    const gpr p = current_process(rdram);
    if (owner_faces_left(rdram)) {
        MEM_W(GameProcess::edge_dist_left, p) = MEM_W(GameProcess::edge_dist_right, p);
    }
    ctx->r2 = MEM_W(GameProcess::edge_dist_left, p);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80061B2C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    framed_test(rdram, ctx, [&] {
        func_80061598(rdram, ctx);
        return U32(ctx->r2) < 116;
    });
}

// ---- The opponent's vertical speed and rise ----

ZRV_FUNC void func_800615E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(GameObject::vel_y, opponent(rdram));
    MEM_W(GameProcess::scratch_value, current_process(rdram)) = S32(ctx->r2);
}

ZRV_FUNC void func_80061628(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = answer(MEM_W(GameObject::vel_y, opponent(rdram)) > 0);
}

ZRV_FUNC void func_800636A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    framed_test(rdram, ctx, [&] { return measured_vel_y(rdram, ctx) >= 0; });
}

ZRV_FUNC void func_80062F98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    framed_test(rdram, ctx, [&] { return abs_signed(measured_vel_y(rdram, ctx)) < 111412; });
}

ZRV_FUNC void func_8006338C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    framed_test(rdram, ctx, [&] { return abs_signed(measured_vel_y(rdram, ctx)) < 55706; });
}

// a0 = height: falling or still, and no higher than a0 above the floor.
ZRV_FUNC void func_800616E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t height = int16_t(ctx->r4);
    ctx->r2 = answer(MEM_W(GameObject::vel_y, opponent(rdram)) >= 0 && opponent_rise(rdram) <= height);
}

ZRV_FUNC void func_800616C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 68;
    func_800616E4(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80063444(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    framed_test(rdram, ctx, [&] { return measured_vel_y(rdram, ctx) >= 0 && opponent_rise(rdram) < 96; });
}

ZRV_FUNC void func_80063918(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = answer(opponent_rise(rdram) < 69);
}

// The opponent below its floor line; both read values stay in +0x420 and
// +0x424 for the caller.
ZRV_FUNC void func_80061740(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    MEM_W(GameProcess::scratch_value, p) = MEM_H(GameObject::pos_y, opponent(rdram));
    if (MEM_W(GameProcess::scratch_value, p) < 0) {
        ctx->r2 = kNo;
        return;
    }
    MEM_W(0x424, p) = MEM_H(GameProcess::floor, opponent_process(rdram));
    ctx->r2 = answer(MEM_H(0x426, p) < MEM_H(0x422, p));
}

// ---- Characters ----

ZRV_FUNC void func_80061654(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = answer(is_boss(MEM_HU(GameObject::character, opponent(rdram))));
}

ZRV_FUNC void func_8006168C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = answer(is_boss(MEM_HU(GameObject::character, current_owner(rdram))));
}

ZRV_FUNC void func_80061840(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = answer(MEM_HU(GameObject::character, opponent(rdram)) == (ctx->r4 & 0xFFFF));
}

// ---- The opponent's announced action ----

ZRV_FUNC void func_800617A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = answer(opponent_action(rdram) == 0x503);
}

ZRV_FUNC void func_80061AD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = answer(opponent_action(rdram) == 0);
}

// The opponent is busy: action category 1 or 2.
ZRV_FUNC void func_80061808(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr category = opponent_action(rdram) & 0xFF00;
    ctx->r2 = answer(category == 0x100 || category == 0x200);
}

// The opponent waits dazed.
ZRV_FUNC void func_800617D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = answer(MEM_HU(GameProcess::wait_tag, opponent_process(rdram)) == 2);
}

// The opponent player's horizontal speed points at the owner.
ZRV_FUNC void func_80061878(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const int32_t speed = MEM_W(0, S32(opponent(rdram)) == MEM_W(0, fighter_object_p1) ? fighter_speed_p1 : fighter_speed_p2);
    if (speed == 0) {
        ctx->r2 = kNo;
    } else {
        ctx->r4 = current_process(rdram);
        func_8006D228(rdram, ctx);
        // Moving right (positive) comes towards an owner that is not left
        // of the opponent; moving left towards one that is.
        ctx->r2 = answer(speed > 0 ? ctx->r2 == kNo : ctx->r2 == kYes);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_800619A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    framed_test(rdram, ctx, [&] {
        func_800671D0(rdram, ctx);
        return ctx->r2 == kNo || SIGNED(fighter_distance(rdram)) < 99;
    });
}

ZRV_FUNC void func_80061A10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    framed_test(rdram, ctx, [&] {
        func_800671D0(rdram, ctx);
        return ctx->r2 == kNo || SIGNED(fighter_distance(rdram)) < 102;
    });
}

// ---- Distances to the opponent ----

ZRV_FUNC void func_800634EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = answer(SIGNED(fighter_distance(rdram)) <= 140);
}

ZRV_FUNC void func_800635BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = answer(SIGNED(fighter_distance(rdram)) < 90);
}

ZRV_FUNC void func_80063788(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = answer(SIGNED(fighter_distance(rdram)) < 103);
}
