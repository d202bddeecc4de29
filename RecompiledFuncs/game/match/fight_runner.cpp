// One fight: its set-up, the round clock with the knock-out watch, the
// round's result from the healths, and the accounting of a round.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/process_restart.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kDemonstration = 1;
constexpr int32_t kClockFrozen = int32_t(0x80169FAA);
constexpr int32_t kTensRecord = int32_t(0x80169B6C);
constexpr int32_t kUnitsRecord = int32_t(0x80169B72);
constexpr int32_t kTimeOver = 3;
constexpr int32_t kDraw = 2;

bool demonstration(uint8_t* rdram) {
    return MEM_HU(0, game_state) == kDemonstration;
}

void start_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t id, uint32_t entry) {
    call2(rdram, ctx, func_8005A380, id, int32_t(entry));
}

void draw_digit(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t record, int32_t x, int32_t digit) {
    ctx->r4 = record;
    ctx->r5 = x;
    ctx->r6 = 23;
    ctx->r7 = digit;
    func_800034BC(rdram, ctx);
}

void draw_units(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    draw_digit(rdram, ctx, kUnitsRecord, 160, MEM_H(0, clock_units));
}

void draw_tens(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    draw_digit(rdram, ctx, kTensRecord, 149, MEM_H(0, round_stage));
}

void sleep_while_set(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t flag, bool set) {
    while ((MEM_HU(0, flag) != 0) == set) {
        sleep_ticks(rdram, ctx, 1);
    }
}

}  // namespace

// Sets up one fight, starts its processes and fighters, waits for them and
// for the announcement, then runs the round; v0 = the round's result.
ZRV_FUNC void func_80038A48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_HU(0, int32_t(0x80169980)) = MEM_HU(0, choice_p1);
    MEM_HU(0, int32_t(0x80169C50)) = MEM_HU(0, choice_p2);
    call1(rdram, ctx, func_80005650, 0);
    MEM_W(0, after_round_hook) = 0;
    if (!demonstration(rdram)) {
        MEM_HU(0, game_state) = 6;
        func_8006D2FC(rdram, ctx);
    }
    func_80001050(rdram, ctx);
    func_80002FE0(rdram, ctx);
    MEM_HU(0, screen_ready) = 0;
    call1(rdram, ctx, func_80093DF0, 1);
    func_8003A6BC(rdram, ctx);
    func_800397AC(rdram, ctx);
    func_80003520(rdram, ctx);
    func_800035EC(rdram, ctx);
    func_80003238(rdram, ctx);
    MEM_HU(0, hud_ready) = 1;
    func_8003B378(rdram, ctx);
    call1(rdram, ctx, func_80008E30, MEM_HU(0, arena_id));
    sleep_ticks(rdram, ctx, 1);
    start_process(rdram, ctx, 11, 0x80070A08);
    start_process(rdram, ctx, 8, 0x8000B20C);
    func_8000E7D4(rdram, ctx);
    func_8006E14C(rdram, ctx);
    if (!demonstration(rdram)) {
        MEM_HU(0, game_state) = 7;
    }
    func_8003B270(rdram, ctx);
    MEM_HU(0, fighters_ready) = 0;
    start_process(rdram, ctx, 256, 0x80039B78);
    call1(rdram, ctx, func_8000210C, 32);
    sleep_while_set(rdram, ctx, fighters_ready, false);
    if (!demonstration(rdram)) {
        if (MEM_HU(0, int32_t(0x8014C36A)) != 0) {
            MEM_HU(0, player_health_p1) = 1;
            MEM_HU(0, player_health_p2) = 1;
        }
        if (MEM_HU(0, int32_t(0x80169FAE)) != 0) {
            MEM_HU(0, rounds_won_p1) = 1;
            MEM_HU(0, rounds_won_p2) = 1;
        }
    }
    sleep_while_set(rdram, ctx, announcing, true);
    func_80038C94(rdram, ctx);
}

// The round clock from 99: one unit per 11 steps of 3 ticks (22 for match
// kinds 1 and 4), sound 23 under 20, a knock-out ends the round at the next
// step; v0 = 0, 1 or 2 by the healths, or 3 at time over. The
// demonstration's process ends here.
ZRV_FUNC void func_80038C94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_HU(0, selection_active) = 1;
    if (demonstration(rdram)) {
        func_8005A69C(rdram, ctx);
        return;
    }
    MEM_HU(0, game_state) = 2;
    MEM_H(0, round_stage) = 9;
    MEM_H(0, clock_units) = 9;
    draw_units(rdram, ctx);
    draw_tens(rdram, ctx);
    for (;;) {
        draw_units(rdram, ctx);
        if (MEM_H(0, round_stage) < 2) {
            call2(rdram, ctx, func_800054A8, 23, 0);
        }
        if (MEM_H(0, round_stage) == 0 && MEM_H(0, clock_units) == 0) {
            MEM_H(0, round_stage) = 0;
            MEM_H(0, clock_units) = 0;
            func_8006D19C(rdram, ctx);
            func_80039E78(rdram, ctx);
            ctx->r2 = kTimeOver;
            return;
        }
        const uint16_t kind = MEM_HU(0, selection_mode);
        MEM_W(GameProcess::owner, current_process(rdram)) = kind == 1 || kind == 4 ? 22 : 11;
        while (MEM_W(GameProcess::owner, current_process(rdram)) > 0) {
            sleep_ticks(rdram, ctx, 3);
            if (MEM_HU(0, player_health_p1) == 0 || MEM_HU(0, player_health_p2) == 0) {
                func_800390B8(rdram, ctx);
                return;
            }
            MEM_W(GameProcess::owner, current_process(rdram)) -= 1;
        }
        const bool frozen = MEM_HU(0, kClockFrozen) != 0;
        if (!frozen) {
            MEM_H(0, clock_units) -= 1;
        }
        if (MEM_H(0, clock_units) < 0) {
            MEM_H(0, clock_units) = 9;
            if (!frozen) {
                MEM_H(0, round_stage) -= 1;
            }
            draw_tens(rdram, ctx);
        }
    }
}

// Accounts a round (a0): time over is first decided by the healths; a win
// adds to the winner's rounds; a human's second round against the last
// opponent of the ladder goes on to the closing sequence.
ZRV_FUNC void func_80038ED4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    int32_t result = S32(ctx->r4 & 0xFFFF);
    if (result == kTimeOver) {
        MEM_HU(0, round_over) = 1;
        func_8003A640(rdram, ctx);
        func_800390B8(rdram, ctx);
        result = S32(ctx->r2);
    }
    int32_t won;
    int32_t state;
    if (result == 0) {
        MEM_HU(0, round_result) = 1;
        MEM_HU(0, rounds_won_p1) += 1;
        MEM_HU(0, rounds_since_entry_p1) += 1;
        won = rounds_won_p1;
        state = side_state_p1;
    } else if (result == 1) {
        MEM_HU(0, round_result) = 2;
        MEM_HU(0, rounds_won_p2) += 1;
        MEM_HU(0, rounds_since_entry_p2) += 1;
        won = rounds_won_p2;
        state = side_state_p2;
    } else {
        return;
    }
    func_80003520(rdram, ctx);
    if (MEM_HU(0, won) != 2 || MEM_HU(0, state) != kPlaying) {
        return;
    }
    func_8003A09C(rdram, ctx);
    const int32_t ladder = MEM_W(0, ladder_table);
    if (ctx->r2 == 2 || ladder == 0) {
        return;
    }
    if (MEM_HU(2 * (MEM_HU(0, ladder_position) + 1), ladder) != 0xFFFF) {
        return;
    }
    func_8003A770(rdram, ctx);
    MEM_HU(0, game_state) = 11;
    restart_current_process(rdram, ctx, int32_t(0x80033988));
}

// v0 = the round's result by the healths: 2 equal, 1 player 2's greater,
// else 0; first the fight-start process ends and an idle round ends the
// match.
ZRV_FUNC void func_800390B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006D19C(rdram, ctx);
    func_80039E78(rdram, ctx);
    const uint16_t h1 = MEM_HU(0, player_health_p1);
    const uint16_t h2 = MEM_HU(0, player_health_p2);
    ctx->r2 = h1 == h2 ? kDraw : h2 > h1 ? 1 : 0;
}

// Ends the match (restart at its end) after an idle round (both healths
// full) or from the fifth round on.
ZRV_FUNC void func_80039E78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, player_health_p1) + MEM_HU(0, player_health_p2) == 2 * kFullHealth || MEM_HU(0, round_counter) >= 5) {
        restart_current_process(rdram, ctx, match_over_entry);
    }
}
