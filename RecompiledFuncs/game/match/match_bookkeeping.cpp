// The end of a decided match: stage, counters, ladder and the computer
// level; the time-over fade and the arena of a one-player fight.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kLevelRow = int32_t(0x8025768C);
constexpr int32_t kFloors = int32_t(0x800A7640);      // + 2D + 8u
constexpr int32_t kSteps = int32_t(0x800A7668);       // + 2D + 8u
constexpr int32_t kThresholds = int32_t(0x800A7690);  // + 2u
constexpr int32_t kLimitLevels = int32_t(0x800A769C); // + 2u
constexpr int32_t kLossLimits = int32_t(0x800A7698);  // - 2u
constexpr int32_t kArenaList = int32_t(0x800A762C);
constexpr int32_t kTimeOverText = int32_t(0x800A7620);

void set_level(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t level) {
    call1(rdram, ctx, func_8003A9EC, level);
}

}  // namespace

// Next stage, one more versus match, the match's counters cleared, then the
// ladder step and the level adjustment.
ZRV_FUNC void func_8003A568(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8003AC90(rdram, ctx);
    MEM_HU(0, versus_counter) += 1;
    MEM_HU(0, hand_over_flag) = 0;
    MEM_HU(0, int32_t(0x802576F2)) = 0;
    MEM_HU(0, round_counter) = 0;
    call2(rdram, ctx, func_8006D45C, kNewTextTag, kWholeTag);
    MEM_HU(0, int32_t(0x80169C70)) = 0;
    MEM_HU(0, int32_t(0x801699B0)) = 0;
    MEM_HU(0, rounds_won_p1) = 0;
    MEM_HU(0, rounds_won_p2) = 0;
    func_8003A79C(rdram, ctx);
    func_8003A844(rdram, ctx);
}

// Time over: the music stops, motion and sounds hold, the other processes
// end and the text shows for 80 ticks.
ZRV_FUNC void func_8003A640(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80005650, 0);
    MEM_HU(0, int32_t(0x801B3D18)) = 1;
    MEM_HU(0, countdown_done) = 1;
    MEM_W(0, scroll_speeds) = 0;
    func_8000AEE4(rdram, ctx);
    call2(rdram, ctx, func_8005A570, 0, 0x8000);
    ctx->r4 = kTimeOverText;
    ctx->r5 = 160;
    ctx->r6 = 63;
    func_80004220(rdram, ctx);
    sleep_ticks(rdram, ctx, 80);
    call2(rdram, ctx, func_8006D45C, kFightTag, kWholeTag);
}

// The arena of the first list entry naming a computer side's character;
// nothing between two humans or with an empty list.
ZRV_FUNC void func_8003A6BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const bool human1 = MEM_HU(0, side_state_p1) == kPlaying;
    const bool human2 = MEM_HU(0, side_state_p2) == kPlaying;
    if (human1 && human2) {
        return;
    }
    for (int32_t e = kArenaList; MEM_HU(0, e) != 0; e += 4) {
        const uint16_t c = MEM_HU(0, e);
        if ((c == MEM_HU(0, choice_p1) && !human1) || (c == MEM_HU(0, choice_p2) && !human2)) {
            MEM_HU(0, arena_id) = MEM_HU(2, e);
            return;
        }
    }
}

// The computer level after a one-player match: a human's win counts up and
// raises the level by the table's step, or sets the threshold's level at
// once; a loss counts down and lowers it by one, or to 0 past the limit;
// the floor applies except at the threshold.
ZRV_FUNC void func_8003A844(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const bool human1 = MEM_HU(0, side_state_p1) == kPlaying;
    const bool human2 = MEM_HU(0, side_state_p2) == kPlaying;
    const bool human_won = MEM_HU(0, round_result) == 1 ? human1 : human2;
    if (human_won && human1 && human2) {
        return;
    }
    const int32_t u = MEM_H(0, kLevelRow);
    func_8003A818(rdram, ctx);
    const int32_t d = S32(ctx->r2);
    const int32_t cell = 2 * d + 8 * u;
    if (human_won) {
        MEM_H(0, level_counter) += 1;
        if (MEM_H(0, level_counter) >= MEM_H(2 * u, kThresholds)) {
            set_level(rdram, ctx, MEM_H(2 * u, kLimitLevels));
            return;
        }
        set_level(rdram, ctx, MEM_H(0, cpu_level) + MEM_H(cell, kSteps));
    } else {
        MEM_H(0, level_counter) -= 1;
        if (MEM_H(0, level_counter) > -MEM_H(-2 * u, kLossLimits)) {
            set_level(rdram, ctx, MEM_H(0, cpu_level) - 1);
        } else {
            set_level(rdram, ctx, 0);
        }
    }
    if (MEM_H(0, cpu_level) < MEM_H(cell, kFloors)) {
        set_level(rdram, ctx, MEM_H(cell, kFloors));
    }
}

// The level = a0 (signed 16 bits) clamped to 0-9; v0 = the stored level.
ZRV_FUNC void func_8003A9EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    int32_t level = int16_t(ctx->r4);
    level = level < 0 ? 0 : level > 9 ? 9 : level;
    MEM_H(0, cpu_level) = int16_t(level);
    ctx->r2 = level;
}
