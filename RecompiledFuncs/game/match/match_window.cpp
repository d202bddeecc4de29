// The window after a decided match: the winner may still act on the beaten
// fighter while the flow process shows the mark 19 the hand-over move
// looks for.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kWindowMark = 19;
constexpr int32_t kHold1 = int32_t(0x80169FD0);

bool special(uint16_t character) {
    return character == 30 || character == 31;
}

}  // namespace

// v0 = 0x8000 when the window opens: a winning 30 or 31 against an ordinary
// character, any win of 30 or 31 on player 2's side, else a match not
// decided at time over.
ZRV_FUNC void func_8003A2A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    bool open;
    if (special(MEM_HU(0, choice_p1))) {
        open = MEM_HU(0, player_health_p1) != 0 && !special(MEM_HU(0, choice_p2));
    } else if (special(MEM_HU(0, choice_p2))) {
        open = MEM_HU(0, player_health_p2) != 0;
    } else {
        open = MEM_H(0, round_stage) != 0 || MEM_H(0, clock_units) != 0;
    }
    ctx->r2 = open ? kYes : kNo;
}

// Opens the window when it is due: winner code 3, the after-fight track and
// routine, 48 ticks, then 176 unless the round is over, and up to 576 more
// for a finishing action that started in them.
ZRV_FUNC void func_8003A370(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8003A2A0(rdram, ctx);
    if (ctx->r2 != kYes) {
        return;
    }
    MEM_HU(0, round_result) = 3;
    MEM_HU(0, int32_t(0x80169FA2)) = 0;
    func_8003B2AC(rdram, ctx);
    func_8003AC14(rdram, ctx);
    ctx->r4 = 48;
    func_8003A424(rdram, ctx);
    if (MEM_HU(0, round_over) != 0) {
        return;
    }
    ctx->r4 = 176;
    func_8003A424(rdram, ctx);
    if (ctx->r2 == 0) {
        return;
    }
    // The ticks left live in the frame across the sleeps.
    ctx->r29 = ADD32(ctx->r29, -0x18);
    for (MEM_W(0x10, ctx->r29) = 576; MEM_W(0x10, ctx->r29) > 0; MEM_W(0x10, ctx->r29) -= 1) {
        sleep_ticks(rdram, ctx, 1);
        if (MEM_H(0, sequence_cue) == -1) {
            break;
        }
    }
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Waits up to a0 ticks, marking the flow process with 19 during each; v0 =
// the ticks left when a finishing action started, else 0. A knock-out while
// the fighters' hold flag is up keeps the wait at 20.
ZRV_FUNC void func_8003A424(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    const int32_t left = 0x10;
    MEM_HU(left, ctx->r29) = uint16_t(ctx->r4);
    for (;;) {
        MEM_HU(GameProcess::wait_tag, current_process(rdram)) = kWindowMark;
        sleep_ticks(rdram, ctx, 1);
        MEM_HU(GameProcess::wait_tag, current_process(rdram)) = 0;
        if (MEM_H(0, sequence_cue) != 0) {
            ctx->r2 = MEM_HU(left, ctx->r29);
            break;
        }
        if (MEM_HU(0, round_over) != 0) {
            ctx->r2 = 0;
            break;
        }
        const bool knocked_out = (MEM_HU(0, player_health_p1) == 0 && MEM_HU(0, side_state_p2) != 0) ||
                                 (MEM_HU(0, player_health_p2) == 0 && MEM_HU(0, side_state_p1) != 0);
        if (knocked_out && MEM_HU(0, kHold1) != 0 && MEM_HU(0, hold2) == 0) {
            MEM_HU(left, ctx->r29) = 20;
        }
        MEM_HU(left, ctx->r29) -= 1;
        if (MEM_HU(left, ctx->r29) == 0) {
            ctx->r2 = 0;
            break;
        }
    }
    ctx->r29 = ADD32(ctx->r29, 0x18);
}
