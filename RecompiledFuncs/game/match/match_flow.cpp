// The flow process's steps of a one-on-one match: the start, who plays, the
// flow of the match kind, the rounds against the ladder or the other
// player with the group opponents' tag-ins, and the end of the match.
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

constexpr int32_t kFlowProcess = 7;
constexpr int32_t kKindFlows = int32_t(0x800A758C);
constexpr int32_t kGroupMember = 0x420;
constexpr int32_t kSavedKind = 0x424;
constexpr int32_t kHumanSide = 0x448;

constexpr int32_t kKindFlow = int32_t(0x8003745C);
constexpr int32_t kReEnter = int32_t(0x80037904);

int32_t players(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8003A09C(rdram, ctx);
    return S32(ctx->r2);
}

bool match_won(uint8_t* rdram) {
    return MEM_HU(0, rounds_won_p1) == 2 || MEM_HU(0, rounds_won_p2) == 2;
}

void play_round(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80038A48(rdram, ctx);
    MEM_HU(0, last_round) = uint16_t(ctx->r2);
}

// While the human has just beaten a group entry, the group's next member
// comes in; the group's end stops it.
void group_tag_ins(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (;;) {
        func_80038688(rdram, ctx);
        if (ctx->r2 != kYes) {
            return;
        }
        func_80038744(rdram, ctx);
        MEM_W(kGroupMember, current_process(rdram)) = S32(ctx->r2);
        if ((ctx->r2 & 0xFFFF) == 0xFFFF) {
            return;
        }
        call1(rdram, ctx, func_8003860C, S32(ctx->r2));
    }
}

// A side has won the match: the streaks, the status display and, unless
// the clock ran out, the window after the match with its winner code.
void decided(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8003A240(rdram, ctx);
    func_80003238(rdram, ctx);
    if (MEM_H(0, round_stage) != 0 || MEM_H(0, clock_units) != 0) {
        func_8003A370(rdram, ctx);
        func_8003846C(rdram, ctx);
    }
}

void after_round(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_HU(0, round_over) = 1;
    func_80010160(rdram, ctx);
}

}  // namespace

// Match start: the flow process is 7, phase 4, the entering players play,
// and a one-player match uses a continue (never below 0).
ZRV_FUNC void func_800372EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_HU(GameProcess::kind, current_process(rdram)) = kFlowProcess;
    MEM_HU(0, game_state) = 4;
    func_80031314(rdram, ctx);
    func_80039784(rdram, ctx);
    MEM_HU(0, int32_t(0x8012C640)) = 0;
    MEM_HU(0, special_trigger) = 0xFFFF;
    func_80006720(rdram, ctx);
    if (players(rdram, ctx) == 1 && MEM_HU(0, code_flag_a) == 0) {
        MEM_H(0, continues) -= 1;
    }
    if (MEM_H(0, continues) < 0) {
        MEM_H(0, continues) = 0;
    }
    restart_current_process(rdram, ctx, fight_start_entry);
}

// The match is over when nobody plays, else the match kind's flow.
ZRV_FUNC void func_800373C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    restart_current_process(rdram, ctx, players(rdram, ctx) == 0 ? match_over_entry : kKindFlow);
}

// Goes on at the flow of the match kind (game data).
ZRV_FUNC void func_8003745C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    restart_current_process(rdram, ctx, MEM_W(4 * MEM_HU(0, selection_mode), kKindFlows));
}

// Kind 0: the opening checks, the next ladder opponent for one player, one
// round with the group tag-ins, then the accounting (or the routine the
// fighters' code left for after the round).
ZRV_FUNC void func_800374BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80038410(rdram, ctx);
    func_80039CFC(rdram, ctx);
    const int32_t n = players(rdram, ctx);
    if (n == 0) {
        restart_current_process(rdram, ctx, match_over_entry);
        return;
    }
    if (n == 1) {
        func_800388EC(rdram, ctx);
        MEM_HU(0, game_state) = 7;
        func_8003A0E0(rdram, ctx);
        if (ctx->r2 == kYes) {
            restart_current_process(rdram, ctx, match_over_entry);
            return;
        }
    }
    MEM_HU(0, kind_round_runs) = 1;
    MEM_HU(0, reset_entries) = 0;
    play_round(rdram, ctx);
    group_tag_ins(rdram, ctx);
    const int32_t next = MEM_W(0, after_round_hook);
    restart_current_process(rdram, ctx, next != 0 ? next : round_accounting_entry);
}

// Kind 0 after a round: the round accounted; unless a side has two rounds,
// the next round; else the match's end, the loser out, the after-match
// screens, and the next match (or its end when nobody can go on).
ZRV_FUNC void func_80037684(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80038ED4, MEM_HU(0, last_round));
    MEM_HU(0, kind_round_runs) = 0;
    if (match_won(rdram)) {
        decided(rdram, ctx);
    }
    after_round(rdram, ctx);
    if (!match_won(rdram)) {
        restart_current_process(rdram, ctx, kKindFlow);
        return;
    }
    func_8003A568(rdram, ctx);
    // The players still playing at the match's end, kept across the
    // after-match screens.
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x10, ctx->r29) = players(rdram, ctx);
    func_8003A600(rdram, ctx);
    if (MEM_W(0x10, ctx->r29) == 1 && MEM_H(0, continues) == 0 && players(rdram, ctx) == 0) {
        func_80039650(rdram, ctx);
        restart_current_process(rdram, ctx, match_over_entry);
        return;
    }
    func_80039650(rdram, ctx);
    func_80030DA0(rdram, ctx);
    if (MEM_W(0x10, ctx->r29) != 1) {
        func_80039690(rdram, ctx);
    }
    func_8003A17C(rdram, ctx);
    if ((ctx->r2 & 0xFFFF) == 0xFFFF) {
        restart_current_process(rdram, ctx, match_over_entry);
        return;
    }
    const int32_t flow = current_process(rdram);
    const uint16_t kind = MEM_HU(0, selection_mode);
    MEM_W(kSavedKind, flow) = kind;
    MEM_HU(0, selection_mode) = 0;
    restart_current_process(rdram, ctx, kind == 1 || kind == 4 ? kReEnter : fight_start_entry);
}

// Both players enter again for a new match (after team kinds).
ZRV_FUNC void func_80037904(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_HU(0, side_counter_p2) = 0;
    MEM_HU(0, side_counter_p1) = 0;
    MEM_HU(0, rounds_since_entry_p2) = 0;
    MEM_HU(0, rounds_since_entry_p1) = 0;
    MEM_HU(0, side_state_p1) = 3;
    MEM_HU(0, side_state_p2) = 3;
    restart_current_process(rdram, ctx, match_start_entry);
}

// Before a match's first round: the intro screen and the per-player
// halfwords of a new match.
ZRV_FUNC void func_80038410(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, round_counter) != 0) {
        return;
    }
    func_80032550(rdram, ctx);
    for (uint32_t a : {0x80169BD8u, 0x8016993Au, 0x80169BE0u, 0x8016993Cu}) {
        MEM_HU(0, int32_t(a)) = 0xFFFF;
    }
}

// Winner code 1 while player 1 has health, else 2.
ZRV_FUNC void func_8003846C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_HU(0, round_result) = MEM_HU(0, player_health_p1) != 0 ? 1 : 2;
}

// A best-of-three match in one call: rounds until a side has two.
ZRV_FUNC void func_8003849C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    do {
        MEM_HU(0, kind_round_runs) = 0;
        play_round(rdram, ctx);
        group_tag_ins(rdram, ctx);
        func_8003A0E0(rdram, ctx);
        call1(rdram, ctx, func_80038ED4, MEM_HU(0, last_round));
        MEM_HU(0, kind_round_runs) = 0;
        if (match_won(rdram)) {
            decided(rdram, ctx);
        }
        after_round(rdram, ctx);
    } while (!match_won(rdram));
}

// Character a0 comes in for the side that lost the last round; the round
// goes on to its result.
ZRV_FUNC void func_8003860C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const bool first_lost = MEM_HU(0, last_round) == 1;
    const int32_t character = S32(ctx->r4);
    call2(rdram, ctx, func_800394D4, MEM_W(0, first_lost ? fighter_process_p1 : fighter_process_p2), character);
    call1(rdram, ctx, func_80039434, first_lost ? player_health_p1 : player_health_p2);
    func_80038C94(rdram, ctx);
    MEM_HU(0, last_round) = uint16_t(ctx->r2);
}

// v0 = 0x8000 when the one human has just beaten the current ladder entry
// and it is an opponent group, else 0x4000.
ZRV_FUNC void func_80038688(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t ladder = MEM_W(0, ladder_table);
    if (players(rdram, ctx) != 1 || ladder == 0) {
        ctx->r2 = kNo;
        return;
    }
    const int32_t flow = current_process(rdram);
    const int32_t entry = MEM_H(2 * MEM_HU(0, ladder_position), ladder);
    MEM_W(kGroupMember, flow) = entry;
    if ((entry & 0x80) == 0) {
        ctx->r2 = kNo;
        return;
    }
    MEM_W(kHumanSide, flow) = MEM_HU(0, side_state_p1) == kPlaying ? 0 : 1;
    ctx->r2 = MEM_HU(0, last_round) == MEM_W(kHumanSide, flow) ? kYes : kNo;
}

// v0 = the next member of the current opponent group (0xFFFF at its end).
ZRV_FUNC void func_80038744(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t flow = current_process(rdram);
    MEM_W(kGroupMember, flow) &= 0x7F;
    MEM_W(GameProcess::attached, flow) += 1;
    const int32_t group = MEM_W(kGroupMember, flow);
    ctx->r2 = MEM_HU(2 * MEM_W(GameProcess::attached, flow), MEM_W(4 * group, group_lists));
}
