// The fight-start process with the round announcement, the versus-match
// counter events before a round, and the ended-streak check after a match.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "hooks/hook_points.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kRoundText = int32_t(0x800B41FC);
constexpr int32_t kNewTag = 2049;
constexpr int32_t kShownTag = 2560;
constexpr int32_t kTagOffset = 0x30;
constexpr int32_t kStreakSide = 0x3FA;   // process halfword
constexpr int32_t kStreakCount = 0x3C8;  // process word
constexpr int32_t kFightSound = 16;
constexpr int32_t kHiddenChance = 40;  // in 1000
constexpr int32_t kBracketKind = 4;
constexpr int32_t kTitlePhase = 1;

void play(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t sound) {
    call2(rdram, ctx, func_800054A8, sound, 0);
}

// Frame of the counter events: the two player states at +0x18 and +0x1A
// while a special mode runs.
using EventFrame = StackFrame<0x20, 0>;
constexpr int32_t kSavedState1 = 0x18;
constexpr int32_t kSavedState2 = 0x1A;

void save_states(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(kSavedState1, ctx->r29) = MEM_H(0, side_state_p1);
    MEM_H(kSavedState2, ctx->r29) = MEM_H(0, side_state_p2);
}

void restore_states(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, side_state_p1) = MEM_H(kSavedState1, ctx->r29);
    MEM_H(0, side_state_p2) = MEM_H(kSavedState2, ctx->r29);
}

// The special mode start `start` with the player states kept around it.
void special_mode(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* start) {
    save_states(rdram, ctx);
    start(rdram, ctx);
    func_8006D380(rdram, ctx);
    restore_states(rdram, ctx);
}

// v0 = 0x8000 when the streak at `streak` reaches the threshold; then the
// streak screen runs for `side`.
bool streak_screen(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t side, int32_t streak) {
    call1(rdram, ctx, func_8005B7A0, MEM_HU(0, streak));
    if (S32(ctx->r2) != kYes) {
        return false;
    }
    const int32_t p = current_process(rdram);
    MEM_H(kStreakSide, p) = side;
    MEM_W(kStreakCount, p) = MEM_HU(0, streak);
    func_8005A910(rdram, ctx);
    return true;
}

}  // namespace

// Ended-streak check when both players have a state.
ZRV_FUNC void func_80039650(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_H(0, side_state_p1) == 0 || MEM_H(0, side_state_p2) == 0) {
        return;
    }
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80039690(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The streak screen for player 1 when its streak reaches the threshold,
// else for player 2; a side that won against a player who is out (state 2)
// is not tested.
ZRV_FUNC void func_80039690(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t s1 = MEM_H(0, side_state_p1), s2 = MEM_H(0, side_state_p2);
    if (s1 == 0 && s2 == 0) {
        return;
    }
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const bool test1 = !(s1 == kPlaying && s2 == 2);
    const bool test2 = !(s2 == kPlaying && s1 == 2);
    if (!(test1 && streak_screen(rdram, ctx, 0, side_counter_p1)) && test2) {
        streak_screen(rdram, ctx, 1, side_counter_p2);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Process 256: by chance the hidden encounter before the first round, the
// round announcement, the process of table entry 11, then sound 16 and
// the end.
ZRV_FUNC void func_80039B78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_8002A820, 19);
    const int32_t c1 = MEM_HU(0, choice_p1), c2 = MEM_HU(0, choice_p2);
    if (MEM_HU(0, round_counter) == 1 && MEM_HU(0, selection_mode) != kBracketKind && MEM_HU(0, game_state) != kTitlePhase &&
        c1 != 30 && c1 != 31 && c2 != 30 && c2 != 31) {
        call1(rdram, ctx, func_8006E50C, kHiddenChance);
        if (S32(ctx->r2) == kYes) {
            func_8003B6AC(rdram, ctx);
        }
    }
    func_80039C54(rdram, ctx);
    call1(rdram, ctx, func_8002A820, 11);
    sleep_ticks(rdram, ctx, 16);
    play(rdram, ctx, kFightSound);
    sleep_ticks(rdram, ctx, 32);
    func_8005A69C(rdram, ctx);
}

// The round's number sound (rounds 1 to 4: 17 to 20; none from round 5)
// and text, shown for 48 ticks.
ZRV_FUNC void func_80039C54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const int32_t round = MEM_HU(0, round_counter);
    if (round < 5) {
        play(rdram, ctx, kFightSound + round);
    }
    call1(rdram, ctx, func_80004650, kRoundText);
    for (int32_t o = MEM_W(0, text_list); o != 0; o = MEM_W(0, o)) {
        if (MEM_HU(kTagOffset, o) == kNewTag) {
            MEM_H(kTagOffset, o) = kShownTag;
        }
    }
    sleep_ticks(rdram, ctx, 48);
    call2(rdram, ctx, func_8006D45C, kShownTag, 0xFFFF);
    call2(rdram, ctx, func_8006D45C, kNewTag, 0xFFFF);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Before a round between two humans: the special modes of the versus
// counter 100 and 50 at a match opening, and of the trigger halfword.
ZRV_FUNC void func_80039CFC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    EventFrame::enter(rdram, ctx);
    trace_match_check(rdram);
    func_8003A09C(rdram, ctx);
    if (S32(ctx->r2) == 2) {
        const bool opening = MEM_HU(0, round_counter) == 0;
        if (opening && MEM_HU(0, versus_counter) == 100) {
            special_mode(rdram, ctx, func_8003B498);
        }
        if (opening && MEM_HU(0, versus_counter) == 50) {
            special_mode(rdram, ctx, func_8003B5D4);
        }
        if (MEM_HU(0, special_trigger) == 1) {
            MEM_H(0, special_trigger) = 0;
            save_states(rdram, ctx);
            call2(rdram, ctx, func_8003B518, MEM_HU(0, rounds_won_p1) != 1 ? 1 : 0, 0);
            func_8006D380(rdram, ctx);
            restore_states(rdram, ctx);
        }
    }
    EventFrame::leave(rdram, ctx);
}
