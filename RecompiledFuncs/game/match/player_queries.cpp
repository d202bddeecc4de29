// Who plays, the next opponent of the one-player ladder, and the per-match
// counters of the winner and the loser.
#include <cstdio>

#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/match_globals.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr uint32_t kNoCharacter = 0xFFFF;

bool playing(uint8_t* rdram, int32_t state) {
    return MEM_HU(0, state) == kPlaying;
}

// The entry of `ladder` at `position`; a group entry (bit 0x80, the
// terminator included) gives the group's first member and starts the group
// at position 0 in the process word +0x3C4.
gpr ladder_entry(uint8_t* rdram, int32_t ladder, uint32_t position) {
    const int32_t entry = MEM_H(2 * position, ladder);
    if ((entry & 0x80) == 0) {
        return entry;
    }
    MEM_W(GameProcess::attached, MEM_W(0, process_current)) = 0;
    return MEM_H(0, MEM_W(4 * (entry & 0x7F), group_lists));
}

}  // namespace

// v0 = the number of players in state 1 (states 2 and 3 do not count).
ZRV_FUNC void func_8003A09C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = int32_t(playing(rdram, side_state_p1)) + int32_t(playing(rdram, side_state_p2));
}

// Takes the next opponent into the computer side: v0 = 0x8000 when the
// ladder is at its end, else 0x4000. Without a ladder the characters stay,
// unless one player plays and the computer side has none (0xFFFF, the
// selection's mark for a side that never joined, as in a one-player game
// from the select menu): that side takes the first entry of the first
// preset start's fight table, so no fighter is built without a character.
// The game stays without a ladder: that table holds one opponent, and as a
// ladder its first win would end it in the closing sequence.
ZRV_FUNC void func_8003A0E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const bool one = playing(rdram, side_state_p1), two = playing(rdram, side_state_p2);
    if (MEM_W(0, ladder_table) == 0 && one != two && MEM_HU(0, one ? choice_p2 : choice_p1) == kNoCharacter) {
        MEM_H(0, one ? choice_p2 : choice_p1) = S32(ladder_entry(rdram, first_fight_table, 0));
    }
    func_8003A17C(rdram, ctx);
    // The end is the terminator's 16 bits, whatever the sign extension.
    if ((ctx->r2 & 0xFFFF) == 0xFFFF) {
        ctx->r2 = kYes;
        return;
    }
    if (MEM_W(0, ladder_table) != 0) {
        const int32_t entry = S32(ctx->r2);
        func_8003A144(rdram, ctx);
        MEM_H(0, ctx->r2) = int16_t(entry);
    }
    ctx->r2 = kNo;
}

// v0 = the computer side's character halfword.
ZRV_FUNC void func_8003A144(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8003A1E8(rdram, ctx);
    ctx->r2 = ctx->r2 == 1 ? choice_p2 : choice_p1;
}

// v0 = the current ladder entry (0 without a ladder); a group entry (bit
// 0x80, the terminator included) gives the group's first member and starts
// the group at position 0 in the process word +0x3C4.
ZRV_FUNC void func_8003A17C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t ladder = MEM_W(0, ladder_table);
    ctx->r2 = ladder == 0 ? 0 : ladder_entry(rdram, ladder, MEM_HU(0, ladder_position));
}

// v0 = 2 when only player 2 plays, else 1; with both playing the caller
// parks in the idle trap (no caller asks then), said once on stderr.
ZRV_FUNC void func_8003A1E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const bool one = playing(rdram, side_state_p1);
    const bool two = playing(rdram, side_state_p2);
    if (one && two) {
        std::fprintf(stderr, "func_8003A1E8: both players are playing; the calling process parks\n");
        pause_self(rdram);
    }
    ctx->r2 = two ? 2 : 1;
}

// The winner's consecutive wins: one more for a playing winner, else 0.
ZRV_FUNC void func_8003A240(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const bool first = MEM_HU(0, round_result) == 1;
    const int32_t counter = first ? side_counter_p1 : side_counter_p2;
    if (playing(rdram, first ? side_state_p1 : side_state_p2)) {
        MEM_HU(0, counter) += 1;
    } else {
        MEM_HU(0, counter) = 0;
    }
}

// The loser's state 1 becomes 2 (may come back).
ZRV_FUNC void func_8003A600(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t loser = MEM_HU(0, round_result) == 1 ? side_state_p2 : side_state_p1;
    if (playing(rdram, loser)) {
        MEM_HU(0, loser) = 2;
    }
}

// No ladder, position 0, level-change counter 0, five continues.
ZRV_FUNC void func_8003A770(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_HU(0, ladder_position) = 0;
    MEM_W(0, ladder_table) = 0;
    MEM_H(0, level_counter) = 0;
    MEM_H(0, continues) = 5;
}

// With one human: the ladder moves on when the human won, else the loss
// count rises.
ZRV_FUNC void func_8003A79C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (playing(rdram, side_state_p1) && playing(rdram, side_state_p2)) {
        return;
    }
    const int32_t human = playing(rdram, side_state_p1) ? 1 : 2;
    if (human == MEM_HU(0, round_result)) {
        MEM_HU(0, ladder_position) += 1;
    } else {
        MEM_HU(0, ladder_losses) += 1;
    }
}

// v0 = the difficulty setting, 1 when above 3, as its low 16 bits.
ZRV_FUNC void func_8003A818(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t setting = MEM_H(0, int32_t(0x802576BE));
    ctx->r2 = (setting > 3 ? 1 : setting) & 0xFFFF;
}
