// The command conditions that the command entries name: whether a
// recognised command may start its move, from the distance between the
// fighters, the buttons held, the winner code, the opponent's main process,
// other processes and the frames since a side's stamp. Each answers
// v0 = 0x8000 (yes) or 0x4000 (no) and, but for the process that
// func_80051DD0 keeps and the wall distances func_8006CB44 refreshes,
// changes nothing.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/match_globals.h"
#include "game/commands/command_condition_rows.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::conditions;
using namespace recompiled::game::data;

namespace {

constexpr uint32_t kYes = 0x8000;
constexpr uint32_t kNo = 0x4000;
// The per-player halfwords the damage reads as boosts.
constexpr int32_t kDamageBoost1 = meter_busy;
constexpr int32_t kDamageBoost2 = meter_busy + 2;
constexpr int32_t kProcStateNumber = 0x414;

uint32_t ask(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f) {
    f(rdram, ctx);
    return uint32_t(ctx->r2);
}

bool side2(uint8_t* rdram) { return MEM_HU(GameObject::id, current_owner(rdram)) == 2; }

gpr opponent_process(uint8_t* rdram) { return MEM_W(GameProcess::opponent_process, current_process(rdram)); }

// Frames since the own side stamped the pair at `pair`.
int32_t since_stamp(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t pair) {
    ctx->r4 = int32_t(pair);
    ctx->r5 = current_owner(rdram);
    func_8006D7E0(rdram, ctx);
    return S32(ctx->r2);
}

bool passes(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const Step& s) {
    switch (s.check) {
        case Check::kComboAtMost: return MEM_HU(GameProcess::combo_hits, opponent_process(rdram)) <= s.a;
        case Check::kActionNot: return MEM_HU(GameProcess::action_code, opponent_process(rdram)) != s.a;
        case Check::kSince: return since_stamp(rdram, ctx, s.a) >= S32(s.b);
        case Check::kNoProcess: return find_other_process(rdram, ctx, side2(rdram) ? s.b : s.a) == 0;
        case Check::kOpponentFlag: return ask(rdram, ctx, func_8006CD14) == kYes;
        case Check::kOpponentOffWall: return ask(rdram, ctx, func_80061A7C) != kYes;
        case Check::kOwnOffWall: return ask(rdram, ctx, func_80061B2C) != kYes;
        case Check::kNotCharacter: return ask(rdram, ctx, func_80061654) != kYes;
        case Check::kWallsSigned: {
            func_8006CB44(rdram, ctx);
            const gpr k = current_process(rdram);
            return MEM_H(GameProcess::edge_dist_left + 2, k) >= S32(s.a) && MEM_H(GameProcess::edge_dist_right + 2, k) >= S32(s.a);
        }
        case Check::kWallsUnsigned: {
            func_8006CB44(rdram, ctx);
            const gpr k = current_process(rdram);
            return uint32_t(MEM_W(GameProcess::edge_dist_left, k)) >= s.a && uint32_t(MEM_W(GameProcess::edge_dist_right, k)) >= s.a;
        }
        case Check::kDistanceAtLeast: return SIGNED(S32(fighter_distance(rdram))) >= SIGNED(S32(s.a));
        case Check::kDistanceBelow: return SIGNED(S32(fighter_distance(rdram))) < SIGNED(S32(s.a));
        case Check::kButtons:
            ctx->r4 = current_owner(rdram);
            ctx->r5 = s.a;
            ctx->r6 = s.a;
            return ask(rdram, ctx, func_8004EA64) == kYes;
        case Check::kCrouch:
            ctx->r4 = current_process(rdram);
            ctx->r5 = 0x4000;
            return ask(rdram, ctx, func_8003E13C) == kYes;
        case Check::kFlag: return ask(rdram, ctx, func_80051D18) == kYes;
    }
    return false;
}

// The tests in order, the first failing one answering no; then the tail.
template <size_t N>
void run_row(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const Step (&steps)[N], const Tail& tail) {
    for (const Step& s : steps) {
        if (!passes(rdram, ctx, s)) {
            ctx->r2 = kNo;
            return;
        }
    }
    if (tail.f == nullptr) {
        ctx->r2 = kYes;
        return;
    }
    if (tail.args) {
        ctx->r4 = tail.a0;
        ctx->r5 = tail.a1;
    }
    tail.f(rdram, ctx);
}

// Whether the distance lies in the window of a0/a1 (s16, both ends in).
bool in_window(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int64_t d = SIGNED(S32(fighter_distance(rdram)));
    return d >= int16_t(ctx->r4) && d <= int16_t(ctx->r5);
}

// No while the side's stamp in the pair 0x80257748 is set (side 1 the
// first halfword, any other side the second); else the winner code.
void side_stamp_clear(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const bool side1 = MEM_HU(GameObject::id, current_owner(rdram)) == 1;
    if (MEM_HU(use_stamps::player1, side1 ? stamps_a : stamps_a + use_stamps::player2) != 0) {
        ctx->r2 = kNo;
        return;
    }
    func_80050B74(rdram, ctx);
}

}  // namespace

// Yes while the window after a decided match is open (winner code 3).
ZRV_FUNC void func_80050B74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_HU(0, round_result) == 3 ? kYes : kNo;
}

// a0/a1 = the window: no outside it, else the winner code.
ZRV_FUNC void func_80050AE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (!in_window(rdram, ctx)) {
        ctx->r2 = kNo;
        return;
    }
    func_80050B74(rdram, ctx);
}

// a0/a1 = the window: no outside it, else func_80051CDC.
ZRV_FUNC void func_80051878(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (!in_window(rdram, ctx)) {
        ctx->r2 = kNo;
        return;
    }
    func_80051CDC(rdram, ctx);
}

// The hand-over flag set, then the winner code.
ZRV_FUNC void func_80051CDC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (ask(rdram, ctx, func_80051D18) == kNo) {
        ctx->r2 = kNo;
        return;
    }
    func_80050B74(rdram, ctx);
}

ZRV_FUNC void func_80051BAC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    side_stamp_clear(rdram, ctx);
}

// A second copy of func_80051BAC.
ZRV_FUNC void func_80051C74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    side_stamp_clear(rdram, ctx);
}

// Stages 0, 7, 10, 12, 17 and 25 with the effects-off halfword clear: the
// window 4-56 for the characters 7, 8 and 14, else 25-57.
ZRV_FUNC void func_80051484(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t stage = MEM_HU(0, arena_id);
    const bool stage_ok = stage == 0 || stage == 7 || stage == 10 || stage == 12 || stage == 17 || stage == 25;
    if (!stage_ok || MEM_H(0, effects_off) != 0) {
        ctx->r2 = kNo;
        return;
    }
    const uint32_t character = MEM_HU(GameObject::character, current_owner(rdram));
    if (character == 7 || character == 8 || character == 14) {
        ctx->r4 = 4;
        ctx->r5 = 56;
        func_80050AE0(rdram, ctx);
        return;
    }
    func_800509E4(rdram, ctx);
}

// Yes when a process 0x700 (side 1) / 0x800 (side 2) exists.
ZRV_FUNC void func_8004FECC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = find_other_process(rdram, ctx, side2(rdram) ? 0x800 : 0x700) != 0 ? kYes : kNo;
}

// The character change may go ahead: no process 0x203, no process
// 0x700 / 0x800 of the side, and the player's damage boost clear.
ZRV_FUNC void func_80050834(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (find_other_process(rdram, ctx, 0x203) != 0 || find_other_process(rdram, ctx, side2(rdram) ? 0x800 : 0x700) != 0) {
        ctx->r2 = kNo;
        return;
    }
    const bool player1 = MEM_W(0, fighter_object_p1) == S32(current_owner(rdram));
    ctx->r2 = MEM_HU(0, player1 ? kDamageBoost1 : kDamageBoost2) != 0 ? kNo : kYes;
}

// The flow process (id 7), kept in +0x420 when it exists; yes when its
// state number is 19.
ZRV_FUNC void func_80051DD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr flow = find_other_process(rdram, ctx, 7);
    if (flow == 0) {
        ctx->r2 = kNo;
        return;
    }
    MEM_W(GameProcess::scratch_value, current_process(rdram)) = S32(flow);
    ctx->r2 = MEM_HU(kProcStateNumber, flow) == 19 ? kYes : kNo;
}

// The hand-over to the final sequence: the flow process in state 19, the
// flag clear, at least 128 apart, 0x80169922 not 1, both players with a
// round won, 48 frames since the pair 0x8012C660; then the winner code.
ZRV_FUNC void func_8005190C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (ask(rdram, ctx, func_80051DD0) != kYes || MEM_HU(0, hand_over_flag) != 0 ||
        SIGNED(S32(fighter_distance(rdram))) < 128 || MEM_HU(0, reset_entries) == 1 ||
        MEM_HU(0, rounds_won_p1) == 0 || MEM_HU(0, rounds_won_p2) == 0 ||
        since_stamp(rdram, ctx, 0x8012C660) < 48) {
        ctx->r2 = kNo;
        return;
    }
    func_80050B74(rdram, ctx);
}

#define X(name, base, min, max)                            \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { \
        ctx->r4 = min;                                     \
        ctx->r5 = max;                                     \
        base(rdram, ctx);                                  \
    }
ZRV_WINDOW_CONDITIONS(X)
#undef X

#define X(name, constant)                                  \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { \
        ctx->r4 = constant;                                \
        func_80050834(rdram, ctx);                         \
    }
ZRV_GATE_CONDITIONS(X)
#undef X

#define X(name, tail, ...)                                 \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { \
        static constexpr Step kSteps[] = {__VA_ARGS__};    \
        run_row(rdram, ctx, kSteps, tail);                 \
    }
ZRV_DISTANCE_ROWS(X)
ZRV_OPPONENT_ROWS(X)
ZRV_COOLDOWN_ROWS(X)
#undef X
