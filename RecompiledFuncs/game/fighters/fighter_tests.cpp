// Short tests on the pair of fighters: sides and facing, wall distances and
// arena limits, the opponent in the air, rising or ready, the controller
// bits, and the height above the ground line.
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
constexpr uint32_t kMirrored = 0x10;
constexpr int32_t kReadyBlock = int32_t(0x80156A30);
constexpr int32_t kScreenWidth = 319;  // the right wall lies this far past arena_right
constexpr int32_t kBackWall = 83;

inline gpr answer(bool yes) {
    return yes ? kYes : kNo;
}

// Wall distances of the object into the current process's edge words.
inline void wall_distances(uint8_t* rdram, gpr object) {
    const gpr x = MEM_H(GameObject::pos_x, object);
    const gpr p = current_process(rdram);
    MEM_W(GameProcess::edge_dist_left, p) = S32(abs32(SUB32(x, MEM_H(0, arena_left))));
    MEM_W(GameProcess::edge_dist_right, p) = S32(abs32(SUB32(ADD32(MEM_H(0, arena_right), kScreenWidth), x)));
}

// The back-wall test once the distances are in place.
inline void back_wall(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006D228(rdram, ctx);
    const gpr p = current_process(rdram);
    if (ctx->r2 == kNo) {
        MEM_W(GameProcess::edge_dist_left, p) = MEM_W(GameProcess::edge_dist_right, p);
    }
    MEM_W(GameProcess::scratch_value, p) = 0x40000;
    ctx->r2 = answer(U32(MEM_W(GameProcess::edge_dist_left, p)) < uint32_t(kBackWall));
}

}  // namespace

// ---- Sides and facing ----

// a0 = a process: 0x8000 when its owner's x word is below its opponent's.
ZRV_FUNC void func_8006D228(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(GameObject::pos_x, MEM_W(GameProcess::owner, ctx->r4));
    ctx->r9 = MEM_W(GameObject::pos_x, MEM_W(GameProcess::opponent, ctx->r4));
    ctx->r2 = answer(SIGNED(ctx->r8) < SIGNED(ctx->r9));
}

ZRV_FUNC void func_8006D258(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(GameObject::pos_x, MEM_W(GameProcess::owner, ctx->r4));
    ctx->r9 = MEM_W(GameObject::pos_x, MEM_W(GameProcess::opponent, ctx->r4));
    ctx->r2 = answer(!(SIGNED(ctx->r8) < SIGNED(ctx->r9)));
}

// 0x8000 when the current owner's mirrored bit is the one that faces the
// opponent (clear with the opponent to the right, set otherwise).
ZRV_FUNC void func_8006CD70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = current_process(rdram);
    func_8006D228(rdram, ctx);
    ctx->r8 = ctx->r2 == kYes ? 0 : kMirrored;
    ctx->r9 = MEM_HU(GameObject::draw_flags, MEM_W(GameProcess::owner, current_process(rdram))) & kMirrored;
    ctx->r2 = answer(ctx->r8 == ctx->r9);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = an object, turned toward the current process's opponent.
ZRV_FUNC void func_8006D1CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r4 = current_process(rdram);
    func_8006D228(rdram, ctx);
    ctx->r8 = ctx->r2 == kYes ? 0 : kMirrored;
    if ((MEM_HU(GameObject::draw_flags, ctx->r16) & kMirrored) != ctx->r8) {
        ctx->r4 = ctx->r16;
        func_8000E374(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// ---- The opponent's state ----

// 0x8000 when the opponent moves vertically or stands off its floor.
ZRV_FUNC void func_8006CDCC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    ctx->r8 = MEM_W(GameProcess::opponent, p);
    ctx->r9 = MEM_HU(GameObject::pos_y, ctx->r8);
    ctx->r10 = MEM_HU(GameProcess::floor, MEM_W(GameProcess::opponent_process, p));
    ctx->r2 = answer(MEM_W(GameObject::vel_y, ctx->r8) != 0 || ctx->r9 != ctx->r10);
}

// 0x4000 only while the opponent rises (negative vertical speed).
ZRV_FUNC void func_8006B318(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(GameObject::vel_y, MEM_W(GameProcess::opponent, current_process(rdram)));
    ctx->r2 = answer(SIGNED(ctx->r8) >= 0);
}

// 0x8000 when a person plays the current fighter.
ZRV_FUNC void func_8006CD44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = answer((MEM_HU(GameProcess::control_bits, current_process(rdram)) & kControlPlayer) != 0);
}

// 0x8000 when a person plays the opponent.
ZRV_FUNC void func_8006CD14(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(GameProcess::opponent_process, current_process(rdram));
    ctx->r2 = answer((MEM_HU(GameProcess::control_bits, ctx->r8) & kControlPlayer) != 0);
}

// 0x8000 when the fighters stand 102 to 166 apart with the opponent on the
// ground.
ZRV_FUNC void func_8006BC24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = fighter_distance(rdram);
    ctx->r2 = kNo;
    if (SIGNED(ctx->r16) >= 102 && SIGNED(ctx->r16) <= 166) {
        func_8006CDCC(rdram, ctx);
        ctx->r2 = answer(ctx->r2 == kNo);
    }
    Frame::leave(rdram, ctx);
}

// 0x8000 when both func_80061A7C and then func_800617A8 answer 0x8000.
ZRV_FUNC void func_8006BFD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80061A7C(rdram, ctx);
    if (ctx->r2 == kYes) {
        func_800617A8(rdram, ctx);
        ctx->r2 = answer(ctx->r2 == kYes);
    } else {
        ctx->r2 = kNo;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Opponent readiness: a0 = address of a u16 flag (cleared, set to 1 for a
// low guard), a1 = options (bit 1: a standing guard does not count).
ZRV_FUNC void func_8006CBE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5 & 0xFFFF;
    MEM_H(0, ctx->r16) = 0;
    if (MEM_HU(0, kReadyBlock) != 0) {
        ctx->r2 = kNo;
        Frame::leave(rdram, ctx);
        return;
    }
    func_8006CD14(rdram, ctx);
    if (ctx->r2 == kNo) {
        ctx->r8 = MEM_HU(GameProcess::action_code, MEM_W(GameProcess::opponent_process, current_process(rdram)));
        if (ctx->r8 == 1793) {
            MEM_H(0, ctx->r16) = 1;
        }
        ctx->r2 = answer(ctx->r8 == 1792 || ctx->r8 == 1793);
        Frame::leave(rdram, ctx);
        return;
    }
    func_8006CDCC(rdram, ctx);
    if (ctx->r2 == kYes || (MEM_W(GameObject::flags, MEM_W(GameProcess::opponent, current_process(rdram))) & 0x4) != 0) {
        ctx->r2 = kNo;
        Frame::leave(rdram, ctx);
        return;
    }
    func_8003DA98(rdram, ctx);
    if (ctx->r2 == kNo) {
        Frame::leave(rdram, ctx);
        return;
    }
    ctx->r8 = MEM_HU(0, MEM_W(GameProcess::input_ptr, MEM_W(GameProcess::opponent_process, current_process(rdram))));
    if ((ctx->r8 & 0x4000) != 0) {
        MEM_H(0, ctx->r16) = 1;
        ctx->r2 = kYes;
    } else {
        ctx->r2 = answer((ctx->r17 & 0x2) == 0);
    }
    Frame::leave(rdram, ctx);
}

// ---- Height above the ground line ----

// v0 = the ground line less the top of the current owner's frame.
ZRV_FUNC void func_8006CE9C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = MEM_W(GameProcess::owner, current_process(rdram));
    func_8000DE80(rdram, ctx);
    ctx->r2 = SUB32(MEM_H(0, floor_y), ctx->r2);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8006D038(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006CE9C(rdram, ctx);
    ctx->r2 = answer(SIGNED(ctx->r2) < 87);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// As func_8006D038; process_current and the current owner are written back
// as they were.
ZRV_FUNC void func_8006D068(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    ctx->r17 = MEM_W(GameProcess::owner, ctx->r16);
    func_8006D038(rdram, ctx);
    MEM_W(0, process_current) = S32(ctx->r16);
    MEM_W(GameProcess::owner, ctx->r16) = S32(ctx->r17);
    Frame::leave(rdram, ctx);
}

// ---- Walls ----

ZRV_FUNC void func_8006CA64(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, arena_left) = -1280;
    MEM_H(0, arena_right) = 1280;
}

ZRV_FUNC void func_8006CAD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    wall_distances(rdram, MEM_W(GameProcess::owner, current_process(rdram)));
}

ZRV_FUNC void func_8006CB44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    wall_distances(rdram, MEM_W(GameProcess::opponent, current_process(rdram)));
}

// v0 = the nearer wall's distance (also left in edge_dist_left), 16 bits.
ZRV_FUNC void func_8006CA84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006CAD4(rdram, ctx);
    const gpr p = current_process(rdram);
    ctx->r8 = MEM_W(GameProcess::edge_dist_left, p);
    ctx->r9 = MEM_W(GameProcess::edge_dist_right, p);
    if (U32(ctx->r9) < U32(ctx->r8)) {
        ctx->r8 = ctx->r9;
    }
    MEM_W(GameProcess::edge_dist_left, p) = S32(ctx->r8);
    ctx->r2 = ctx->r8 & 0xFFFF;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// v0 = a0 nearer the left wall, else -a0.
ZRV_FUNC void func_8006CBB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    const bool left = U32(MEM_W(GameProcess::edge_dist_left, p)) < U32(MEM_W(GameProcess::edge_dist_right, p));
    ctx->r2 = left ? S64(S32(ctx->r4)) : SUB32(0, ctx->r4);
}

// a0 = a process (the current one): 0x8000 when the current owner stands
// within 83 of the wall behind it.
ZRV_FUNC void func_8006D0AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    wall_distances(rdram, MEM_W(GameProcess::owner, current_process(rdram)));
    back_wall(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = a process (the opponent's): the same for the opponent object.
ZRV_FUNC void func_8006D124(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    wall_distances(rdram, MEM_W(GameProcess::opponent, current_process(rdram)));
    back_wall(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
