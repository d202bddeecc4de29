// The flow process's steps of the team kinds (two and three fighters a
// side, a newcomer tagged in for each knocked-out member) and of the
// eight-character bracket; the idle trap and the empty stub at the seam.
#include <cstdio>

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

// The character slots in selection order, and their saved copies S0-S5.
constexpr int32_t kSlots[6] = {choice_p1, choice_p2, int32_t(0x80169930),
                               int32_t(0x80169932), int32_t(0x80169934), int32_t(0x80169936)};
constexpr int32_t kSaved = int32_t(0x8012C642);
constexpr int32_t kP1First = kSlots[0], kP2First = kSlots[1], kP1Second = kSlots[2], kP2Second = kSlots[3];
constexpr int32_t kP1Third = kSlots[4], kP2Third = kSlots[5];

constexpr int32_t kMessageTemplate = int32_t(0x800B42E4);
constexpr int32_t kMessageFormat = int32_t(0x800A75A0);
constexpr int32_t kBracketFights = int32_t(0x800A75D8);
constexpr int32_t kBracketWinners = int32_t(0x8015D640);
constexpr int32_t kNewTextTag = 2049;
constexpr int32_t kFightIndex = 0x440;

constexpr int32_t kTwoLoop = int32_t(0x80037AA8);
constexpr int32_t kThreeLoop = int32_t(0x80037E88);

constexpr uint16_t kSecondMember = 0x100;
constexpr uint16_t kThirdMember = 0x400;

int32_t saved(uint8_t* rdram, int i) { return MEM_HU(2 * i, kSaved); }

void save_slots(uint8_t* rdram, int n) {
    for (int i = 0; i < n; ++i) {
        MEM_HU(2 * i, kSaved) = MEM_HU(0, kSlots[i]);
    }
}

void restore_slots(uint8_t* rdram, int n) {
    for (int i = 0; i < n; ++i) {
        MEM_HU(0, kSlots[i]) = MEM_HU(2 * i, kSaved);
    }
}

// The first fight of a team fight; its result in 0x80169ADC.
void first_fight(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80038410(rdram, ctx);
    MEM_HU(0, reset_entries) = 0;
    func_80038A48(rdram, ctx);
    MEM_HU(0, last_round) = uint16_t(ctx->r2);
}

// The tag-in loop of a team fight of `members` a side: each knocked-out
// member's side brings its next member in until a side's last member
// loses, the clock runs out or a draw ends the match.
void team_loop(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int members) {
    for (;;) {
        uint32_t r = MEM_HU(0, last_round);
        if (r == 2) {
            restart_current_process(rdram, ctx, match_over_entry);
            return;
        }
        if (r == 3) {
            MEM_HU(0, round_over) = 1;
            func_8003A640(rdram, ctx);
            func_800390B8(rdram, ctx);
            MEM_HU(0, last_round) = uint16_t(ctx->r2);
            break;
        }
        const bool first_lost = r == 1;
        const int32_t process = MEM_W(0, first_lost ? fighter_process_p1 : fighter_process_p2);
        const bool on_second = (MEM_HU(GameProcess::control_bits, process) & kSecondMember) != 0;
        const uint16_t last = members == 2 ? kSecondMember : kThirdMember;
        if (MEM_HU(GameProcess::control_bits, process) & last) {
            break;
        }
        const bool third = members == 3 && on_second;
        const int32_t message = (first_lost ? 3 : 4) + (third ? 2 : 0);
        const int32_t member = first_lost ? (third ? kP1Third : kP1Second) : (third ? kP2Third : kP2Second);
        for (int i = 0; i < 16; i += 4) {
            MEM_W(i, text_style) = MEM_W(i, kMessageTemplate);
        }
        MEM_H(4, text_style) = 160;
        MEM_H(6, text_style) = 120;
        call2(rdram, ctx, func_80004790, kMessageFormat, message);
        call2(rdram, ctx, func_800394D4, process, MEM_HU(0, member));
        MEM_HU(GameProcess::control_bits, S32(ctx->r2)) |= kControlPlayer;
        call1(rdram, ctx, func_80039434, first_lost ? player_health_p1 : player_health_p2);
        call2(rdram, ctx, func_8006D45C, kNewTextTag, 0xFFFF);
        func_80038C94(rdram, ctx);
        MEM_HU(0, last_round) = uint16_t(ctx->r2);
    }
    restore_slots(rdram, members == 2 ? 4 : 6);
    restart_current_process(rdram, ctx, round_accounting_entry);
}

int32_t entrant_character(uint8_t* rdram, int32_t entrant) {
    return MEM_HU(2 * (entrant - 1), entrants);
}

// Entrant number of side `side` (0 A, 1 B) of bracket fight i.
int32_t entrant(uint8_t* rdram, int32_t i, int side) {
    return MEM_HU(0, MEM_W(8 * i + 4 * side, kBracketFights));
}

}  // namespace

// Kind 1's team fight: the picks in fight order (swapped in the second
// team fight), the first fight, then the tag-in loop.
ZRV_FUNC void func_80037994(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    save_slots(rdram, 4);
    if (MEM_HU(0, round_counter) == 1) {
        MEM_HU(0, kP1First) = saved(rdram, 1);
        MEM_HU(0, kP1Second) = saved(rdram, 0);
        MEM_HU(0, kP2First) = saved(rdram, 3);
        MEM_HU(0, kP2Second) = saved(rdram, 2);
    } else {
        MEM_HU(0, kP1Second) = saved(rdram, 1);
        MEM_HU(0, kP2First) = saved(rdram, 2);
    }
    first_fight(rdram, ctx);
    restart_current_process(rdram, ctx, kTwoLoop);
}

// Kind 1's tag-in loop.
ZRV_FUNC void func_80037AA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    team_loop(rdram, ctx, 2);
}

// Kind 4's team fight: the picks in fight order (rotated by one and two in
// the second and third team fights), the first fight, the tag-in loop.
ZRV_FUNC void func_80037CF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    save_slots(rdram, 6);
    // Fight order of the slots 997C, 9930, 9934, 9C20, 9932, 9936 by S.
    static constexpr int orders[2][6] = {{1, 4, 0, 3, 5, 2}, {4, 0, 1, 5, 2, 3}};
    const uint32_t round = MEM_HU(0, round_counter);
    if (round == 1 || round == 2) {
        const int* o = orders[round - 1];
        const int32_t slots[6] = {kP1First, kP1Second, kP1Third, kP2First, kP2Second, kP2Third};
        for (int i = 0; i < 6; ++i) {
            MEM_HU(0, slots[i]) = saved(rdram, o[i]);
        }
    } else {
        MEM_HU(0, kP1Second) = saved(rdram, 1);
        MEM_HU(0, kP2First) = saved(rdram, 2);
    }
    first_fight(rdram, ctx);
    restart_current_process(rdram, ctx, kThreeLoop);
}

// Kind 4's tag-in loop.
ZRV_FUNC void func_80037E88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    team_loop(rdram, ctx, 3);
}

// The bracket: seven fights between the entrants its table names, each
// winner kept for the later fights; a draw ends the match; the champion
// on both sides, its text, then the item grid.
ZRV_FUNC void func_80038138(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(kFightIndex, current_process(rdram)) = 0;
    for (int i = 0; i < 7; ++i) {
        MEM_HU(2 * i, kBracketWinners) = 0;
    }
    for (; MEM_W(kFightIndex, current_process(rdram)) < 7; MEM_W(kFightIndex, current_process(rdram)) += 1) {
        call1(rdram, ctx, func_80032268, MEM_W(kFightIndex, current_process(rdram)));
        const int32_t i = MEM_W(kFightIndex, current_process(rdram));
        MEM_HU(0, choice_p1) = entrant_character(rdram, entrant(rdram, i, 0));
        MEM_HU(0, choice_p2) = entrant_character(rdram, entrant(rdram, i, 1));
        func_80032550(rdram, ctx);
        MEM_HU(0, round_counter) = 0;
        MEM_HU(0, rounds_won_p1) = 0;
        MEM_HU(0, rounds_won_p2) = 0;
        MEM_HU(0, reset_entries) = 0;
        func_80038A48(rdram, ctx);
        MEM_HU(0, last_round) = uint16_t(ctx->r2);
        call1(rdram, ctx, func_80038ED4, MEM_HU(0, last_round));
        MEM_HU(0, round_over) = 1;
        func_80010160(rdram, ctx);
        if (MEM_HU(0, last_round) == 3) {
            func_800390B8(rdram, ctx);
            MEM_HU(0, last_round) = uint16_t(ctx->r2);
        }
        const uint32_t r = MEM_HU(0, last_round);
        if (r == 2) {
            restart_current_process(rdram, ctx, match_over_entry);
            return;
        }
        const int32_t fight = MEM_W(kFightIndex, current_process(rdram));
        MEM_HU(2 * fight, kBracketWinners) = entrant(rdram, fight, r == 0 ? 0 : 1);
        MEM_HU(0, int32_t(0x80169BD8)) = 0xFFFF;
        MEM_HU(0, int32_t(0x8016993A)) = 0xFFFF;
        func_8003AC90(rdram, ctx);
    }
    call1(rdram, ctx, func_80032268, 7);
    func_8006D2FC(rdram, ctx);
    MEM_W(0, backdrop) = plain_backdrop;
    const int32_t champion = entrant_character(rdram, MEM_HU(2 * 6, kBracketWinners));
    MEM_HU(0, choice_p2) = champion;
    MEM_HU(0, choice_p1) = champion;
    func_80010640(rdram, ctx);
    call3(rdram, ctx, func_80004220, S32(ctx->r2), 160, 103);
    sleep_ticks(rdram, ctx, 64);
    func_8006D2FC(rdram, ctx);
    func_80035C70(rdram, ctx);
}

// A path the game does not take: the caller parks for good.
ZRV_FUNC void func_8003879C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    std::fprintf(stderr, "func_8003879C: the flow reached its idle trap; the process parks\n");
    pause_self(rdram);
}

// Returns at once.
ZRV_FUNC void func_800387B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {}
