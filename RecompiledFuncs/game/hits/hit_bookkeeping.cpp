// The bookkeeping of a hit sequence (hit counters, damage, the per-player
// tally, the report and the reset at its end), damage to a player, and the
// routines by which one fighter drives the other: its animation, its
// restart at a routine, the placing of the two objects on each other and
// the waits for the opponent's state.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kLocalArea = 0x3B8;  // the fighter's process-local bytes
constexpr int32_t kLocalSize = 0x54;
constexpr int32_t kReportRoutine = 13;
constexpr int32_t kFullHealth = 166;
constexpr uint32_t kOnTheGround = 1552;

// Player index of an object: 0 for player 1's object, 1 for any other.
inline gpr player_of(uint8_t* rdram, gpr object) {
    return S32(object) == MEM_W(0, fighter_object_p1) ? 0 : 1;
}

// A hit counted in the u16 at `counter`, and the tally of the attacking
// player (the other one than the victim's object) credited by the
// victim's move_id with the amounts {257/258, 278, other}; 292 credits
// nothing, nor does the attacker's non-zero hit_tally_block entry.
inline void take_hit(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr victim, int32_t counter, gpr victim_object,
                     const int32_t (&amounts)[3]) {
    MEM_H(counter, victim) = ADD32(MEM_HU(counter, victim), 1);
    const gpr attacker = player_of(rdram, victim_object) ^ 1;
    const gpr move = MEM_HU(GameProcess::move_id, victim);
    if (MEM_HU(0, ADD32(meter_busy, S32(attacker << 1))) != 0 || move == 292) {
        return;
    }
    ctx->r4 = move == 257 || move == 258 ? amounts[0] : move == 278 ? amounts[1] : amounts[2];
    ctx->r5 = attacker;
    func_8006C580(rdram, ctx);
}

// One call with the opponent's process current; process_current back after.
template <typename F>
inline void as_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx, F call) {
    const gpr self = current_process(rdram);
    MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, self);
    call();
    MEM_W(0, process_current) = S32(self);
}

}  // namespace

// ---- A hit sequence ----

ZRV_FUNC void func_8006C380(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = ADD32(current_process(rdram), kLocalArea);
    ctx->r5 = 0;
    ctx->r6 = kLocalSize;
    func_80082AE8(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// End of a hit sequence: the report process for two hits or more, the
// counters, the action and move cleared, the owner's state restored.
ZRV_FUNC void func_8006C3B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    ctx->r17 = MEM_HU(GameProcess::combo_hits, ctx->r16);
    if (ctx->r17 > 1) {
        ctx->r4 = kReportRoutine;
        func_8002A820(rdram, ctx);
        ctx->r16 = current_process(rdram);
        MEM_W(GameProcess::param_table, ctx->r2) = S32(ctx->r17);
        ctx->r8 = S32(MEM_HU(GameProcess::combo_damage, ctx->r16) << 16);
        DIV(ctx->r8, kFullHealth, &ctx->lo, &ctx->hi);
        MULT(ctx->lo, 100, &ctx->lo, &ctx->hi);
        MEM_W(GameProcess::budget, ctx->r2) = S32(SIGNED(ctx->lo) >> 16);
    }
    MEM_H(GameProcess::combo_hits, ctx->r16) = 0;
    MEM_H(GameProcess::second_hits, ctx->r16) = 0;
    MEM_H(GameProcess::hits_404, ctx->r16) = 0;
    MEM_H(GameProcess::combo_damage, ctx->r16) = 0;
    MEM_H(GameProcess::action_code, ctx->r16) = 0;
    MEM_H(GameProcess::move_slot, ctx->r16) = 0;
    ctx->r17 = MEM_W(GameProcess::owner, ctx->r16);
    ctx->r4 = ctx->r17;
    func_8000F8D8(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    func_8006D288(rdram, ctx);
    ctx->r8 = MEM_W(GameObject::flags, ctx->r17) & ~0x1D0C;
    if ((ctx->r8 & 0x20) == 0) {
        ctx->r8 |= 0x10;
    }
    MEM_W(GameObject::flags, ctx->r17) = S32(ctx->r8);
    MEM_H(GameObject::draw_flags, ctx->r17) = S32(MEM_HU(GameObject::draw_flags, ctx->r17) & ~0x20);
    ctx->r16 = current_process(rdram);
    MEM_H(GameProcess::control_bits, ctx->r16) = S32(MEM_HU(GameProcess::control_bits, ctx->r16) & 0xFFE1);
    Frame::leave(rdram, ctx);
}

// The opponent's combo_damage += a0; v0 = the new value.
ZRV_FUNC void func_8006C53C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(GameProcess::opponent_process, current_process(rdram));
    ctx->r2 = ADD32(MEM_HU(GameProcess::combo_damage, ctx->r8), ctx->r4) & 0xFFFF;
    MEM_H(GameProcess::combo_damage, ctx->r8) = S32(ctx->r2);
}

// a0 = a process: v0 = its combo_hits, one less afterwards unless 0.
ZRV_FUNC void func_8006C568(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_HU(GameProcess::combo_hits, ctx->r4);
    if (ctx->r2 != 0) {
        MEM_H(GameProcess::combo_hits, ctx->r4) = SUB32(ctx->r2, 1);
    }
}

// hit_tally[a1] += a0 (16 bits); v0 = the new value.
ZRV_FUNC void func_8006C580(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = ADD32(meter_value, S32((ctx->r5 & 0xFFFF) << 1));
    ctx->r2 = S32(int16_t(ADD32(MEM_H(0, ctx->r8), ctx->r4)));
    MEM_H(0, ctx->r8) = S32(ctx->r2);
}

// The opponent takes a hit.
ZRV_FUNC void func_8006C5C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr p = current_process(rdram);
    take_hit(rdram, ctx, MEM_W(GameProcess::opponent_process, p), GameProcess::combo_hits, MEM_W(GameProcess::opponent, p), {291, 582, 1164});
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The current fighter takes a hit.
ZRV_FUNC void func_8006C684(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr p = current_process(rdram);
    take_hit(rdram, ctx, p, GameProcess::combo_hits, MEM_W(GameProcess::owner, p), {291, 582, 1164});
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The current fighter takes a hit of the second kind.
ZRV_FUNC void func_8006C740(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr p = current_process(rdram);
    take_hit(rdram, ctx, p, GameProcess::second_hits, MEM_W(GameProcess::owner, p), {582, 776, 2328});
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = damage, a1 = an object: the damage dealt to that object's player.
ZRV_FUNC void func_8006D824(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 0>;
    Frame::enter(rdram, ctx);
    MEM_H(0x18, ctx->r29) = S32(ctx->r4);
    ctx->r4 = player_of(rdram, ctx->r5);
    ctx->r5 = ADD32(ctx->r29, 0x18);
    func_8003EB54(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// ---- Driving the opponent ----

// a0 = 1 also starts the hold countdown; the opponent is stopped, given the
// held hit areas, reset and restarted at the routine a1 on its next turn.
ZRV_FUNC void func_8006D730(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r5;
    if ((ctx->r4 & 0xFFFF) == 1) {
        MEM_H(0, hold_countdown) = 64;
    }
    ctx->r4 = MEM_W(GameProcess::opponent, current_process(rdram));
    func_8003DB54(rdram, ctx);
    ctx->r4 = MEM_W(GameProcess::opponent, current_process(rdram));
    ctx->r5 = S64(held_hit_areas);
    func_8003DA3C(rdram, ctx);
    ctx->r17 = current_process(rdram);
    ctx->r8 = MEM_W(GameProcess::opponent_process, ctx->r17);
    MEM_W(0, process_current) = S32(ctx->r8);
    MEM_H(GameProcess::action_code, ctx->r8) = 0;
    MEM_H(GameProcess::control_bits, ctx->r8) = S32(MEM_HU(GameProcess::control_bits, ctx->r8) | 0x4);
    func_8000F9B0(rdram, ctx);
    func_8006D288(rdram, ctx);
    MEM_W(0, process_current) = S32(ctx->r17);
    ctx->r4 = MEM_W(GameProcess::opponent_process, ctx->r17);
    ctx->r5 = ctx->r16;
    func_8006D3B4(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// v0 = the cursor func_8000F910(a0, a1) gives the opponent's process; its
// own cursor stays as it was.
ZRV_FUNC void func_8006D8D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    ctx->r17 = MEM_W(GameProcess::opponent_process, ctx->r16);
    ctx->r18 = MEM_W(GameProcess::anim_cursor, ctx->r17);
    MEM_W(0, process_current) = S32(ctx->r17);
    func_8000F910(rdram, ctx);
    ctx->r2 = MEM_W(GameProcess::anim_cursor, ctx->r17);
    MEM_W(GameProcess::anim_cursor, ctx->r17) = S32(ctx->r18);
    MEM_W(0, process_current) = S32(ctx->r16);
    Frame::leave(rdram, ctx);
}

// a0 = an animation: +0x444 = its script for the opponent, +0x440 = the
// opponent's object; the own cursor stays.
ZRV_FUNC void func_8006DDA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    ctx->r17 = MEM_W(GameProcess::anim_cursor, ctx->r16);
    ctx->r5 = S64(S32(int16_t(ctx->r4)));
    ctx->r4 = 0;
    func_8006D8D0(rdram, ctx);
    MEM_W(GameProcess::param_table, ctx->r16) = S32(ctx->r2);
    MEM_W(GameProcess::budget, ctx->r16) = MEM_W(GameProcess::opponent, ctx->r16);
    MEM_W(GameProcess::anim_cursor, ctx->r16) = S32(ctx->r17);
    Frame::leave(rdram, ctx);
}

// One step of the script in +0x444 on the object in +0x440, run as the
// opponent; +0x444 advances, and so does the opponent's own cursor.
ZRV_FUNC void func_8006C4D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    ctx->r17 = MEM_W(GameProcess::anim_cursor, ctx->r16);
    ctx->r8 = MEM_W(GameProcess::opponent_process, ctx->r16);
    MEM_W(0, process_current) = S32(ctx->r8);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = MEM_W(GameProcess::param_table, ctx->r16);
    ctx->r4 = MEM_W(GameProcess::budget, ctx->r16);
    func_8000D408(rdram, ctx);
    ctx->r8 = current_process(rdram);
    MEM_W(GameProcess::param_table, ctx->r16) = MEM_W(GameProcess::anim_cursor, ctx->r8);
    MEM_W(0, process_current) = S32(ctx->r16);
    MEM_W(GameProcess::anim_cursor, ctx->r16) = S32(ctx->r17);
    Frame::leave(rdram, ctx);
}

// ---- The two objects on each other ----

// The opponent's object moved by (a0, a1), a0 along its facing.
ZRV_FUNC void func_8006D940(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r6 = S64(S32(int16_t(ctx->r5)));
    ctx->r5 = S64(S32(int16_t(ctx->r4)));
    ctx->r4 = MEM_W(GameProcess::opponent, current_process(rdram));
    func_8000DD3C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The opponent's object on the owner's place.
ZRV_FUNC void func_8006D9BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr p = current_process(rdram);
    ctx->r4 = MEM_W(GameProcess::owner, p);
    ctx->r5 = MEM_W(GameProcess::opponent, p);
    func_8000DD94(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The same, and the opponent's object turned round.
ZRV_FUNC void func_8006D980(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006D9BC(rdram, ctx);
    ctx->r4 = MEM_W(GameProcess::opponent, current_process(rdram));
    func_8000E374(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The owner on the opponent's place.
ZRV_FUNC void func_8006D9E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr p = current_process(rdram);
    ctx->r4 = MEM_W(GameProcess::opponent, p);
    ctx->r5 = MEM_W(GameProcess::owner, p);
    func_8000DD94(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Waits for the opponent ----

// A pass at a time until the opponent's action is 1552 or it is down.
ZRV_FUNC void func_8006CF48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    for (;;) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
        ctx->r8 = MEM_W(GameProcess::opponent_process, current_process(rdram));
        if (MEM_HU(GameProcess::action_code, ctx->r8) == kOnTheGround) {
            break;
        }
        func_8006CDCC(rdram, ctx);
        if (ctx->r2 == 0x4000) {
            break;
        }
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// A pass at a time until the opponent stands no more than a0 above its
// floor. Reading: the opponent's process and object are taken once, their
// floor and y read each pass.
ZRV_FUNC void func_8006CFB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = S64(S32(ctx->r4));
    ctx->r17 = MEM_W(GameProcess::opponent_process, current_process(rdram));
    ctx->r18 = MEM_W(GameProcess::owner, ctx->r17);
    do {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    } while (SIGNED(SUB32(MEM_HU(GameProcess::floor, ctx->r17), MEM_H(GameObject::pos_y, ctx->r18))) > SIGNED(ctx->r16));
    Frame::leave(rdram, ctx);
}
