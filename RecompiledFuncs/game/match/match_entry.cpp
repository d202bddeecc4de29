// A player's start request by the game's phase and the player's state:
// the title start, the pause menu, a challenger entry, the search for the
// selection screen of an entering player, and the selection loop that
// turns the start process into the flow process.
#include <cstdio>

#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kSavedState1 = int32_t(0x8016992C);
constexpr int32_t kSavedState2 = int32_t(0x8016992E);

constexpr int32_t kFlowProcess = 7;
constexpr int32_t kOptionsKind = 3;
constexpr int32_t kBracket = int32_t(0x80038138);
constexpr int32_t kSelectionResume = int32_t(0x800086F8);

// Process words of the entering-player search.
constexpr int32_t kFound = 0x420;
constexpr int32_t kFoundRecord = 0x424;
constexpr int32_t kMask = 0x434;
constexpr int32_t kValue = 0x438;
constexpr int32_t kSecondId = 0x444;
constexpr int32_t kThirdId = 0x448;
constexpr int32_t kSelecting = 14;

// s0 = the player record, s1 = the player index, across the waits.
using EntryFrame = StackFrame<0x20, 2>;

int32_t record(zrv_context* ctx) { return S32(ctx->r16); }
int32_t index(zrv_context* ctx) { return S32(ctx->r17); }

[[noreturn]] void end_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8005A69C(rdram, ctx);
    pause_self(rdram);  // not reached: the process has ended
}

// A path the game does not take: the process parks for good.
[[noreturn]] void park(uint8_t* rdram, const char* what, uint32_t value) {
    MEM_HU(0, request_seen) = 1;
    std::fprintf(stderr, "func_80036AB8: %s %u is not a path the game takes; the process parks\n", what, value);
    pause_self(rdram);
}

void reset_entries_if_asked(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, reset_entries) == 1) {
        func_8003A770(rdram, ctx);
    }
}

void select(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_800371C0, record(ctx), index(ctx));
}

// A newcomer during or around a fight: the stage moves on, the match is
// reset with both players' states kept, and the newcomer selects.
void challenger(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, record(ctx)) == kPlaying || MEM_H(0, sequence_cue) > 0) {
        end_process(rdram, ctx);
    }
    MEM_HU(0, scene_number) = 0xFFFF;
    func_8006C810(rdram, ctx);
    func_8006D380(rdram, ctx);
    func_8003AC90(rdram, ctx);
    MEM_HU(0, kSavedState1) = MEM_HU(0, side_state_p1);
    MEM_HU(0, kSavedState2) = MEM_HU(0, side_state_p2);
    func_80038914(rdram, ctx);
    MEM_HU(0, side_state_p1) = MEM_HU(0, kSavedState1);
    MEM_HU(0, side_state_p2) = MEM_HU(0, kSavedState2);
    MEM_HU(0, fade_colour) = 0;
    reset_entries_if_asked(rdram, ctx);
    MEM_HU(0, record(ctx)) = 3;
    select(rdram, ctx);
}

// The player's selection process (ids by match kind and player) resumes
// when it shows the player's value and the player's start bit is held.
void find_entering(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t p = current_process(rdram);
    const bool second = index(ctx) != 0;
    int32_t ids[3] = {0, 0, 0};
    switch (MEM_HU(0, selection_mode)) {
        case 0: ids[0] = second ? 14 : 13; break;
        case 1: ids[0] = second ? 15 : 13; ids[1] = second ? 16 : 14; break;
        case 4: ids[0] = second ? 15 : 13; ids[1] = second ? 16 : 14; ids[2] = second ? 18 : 17; break;
        default: return;
    }
    MEM_W(kMask, p) = second ? 0x10000000 : 0x1000;
    MEM_W(kValue, p) = second ? 26 : 23;
    MEM_W(kFound, p) = ids[0];
    MEM_W(kSecondId, p) = ids[1];
    MEM_W(kThirdId, p) = ids[2];
    int32_t found = 0;
    for (int32_t slot : {kFound, kSecondId, kThirdId}) {
        const int32_t id = MEM_W(slot, p);
        if (id == 0) {
            return;
        }
        call2(rdram, ctx, func_8005A614, id, 0xFFFF);
        found = S32(ctx->r2);
        if (found != 0) {
            break;
        }
    }
    if (found == 0) {
        return;
    }
    MEM_W(kFound, p) = found;
    if (MEM_HU(GameProcess::wait_tag, found) != kSelecting) {
        return;
    }
    MEM_W(kFoundRecord, p) = MEM_W(GameProcess::saved_param_table, found);
    if (MEM_W(kValue, p) == MEM_HU(0, MEM_W(kFoundRecord, p)) && (MEM_W(0, input_p2) & MEM_W(kMask, p)) != 0) {
        call2(rdram, ctx, func_8006D3B4, found, kSelectionResume);
    }
}

// What the player's state asks for in the phases 1, 3, 4 and 11.
void by_state(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t phase) {
    const uint32_t state = MEM_HU(0, record(ctx));
    if (state >= 6) {
        switch_error("func_80036AB8", 0x80036B90, 0x800F9008);
    }
    switch (state) {
        case 0:
            reset_entries_if_asked(rdram, ctx);
            if (phase == 4) {
                call1(rdram, ctx, func_800063A8, record(ctx));
                end_process(rdram, ctx);
            }
            select(rdram, ctx);
            return;
        case 2: {
            const uint32_t kind = MEM_HU(0, selection_mode);
            if (kind == 0) {
                func_8003A09C(rdram, ctx);
                if (S32(ctx->r2) == 0 && MEM_H(0, continues) <= 0 && MEM_HU(0, code_flag_a) == 0) {
                    end_process(rdram, ctx);
                }
            }
            if (kind == 0 || kind == 1 || kind == 4) {
                MEM_HU(0, record(ctx)) = 3;
                reset_entries_if_asked(rdram, ctx);
                select(rdram, ctx);
                return;
            }
            if (kind == 2) {
                restart_current_process(rdram, ctx, kBracket);
                return;
            }
            park(rdram, "match kind", kind);
        }
        case 3:
            find_entering(rdram, ctx);
            end_process(rdram, ctx);
        default:  // 1, 4, 5
            end_process(rdram, ctx);
    }
}

// The title sequence or the match-over screens give way to a new match.
void start_from_title(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8008B048(rdram, ctx);
    MEM_HU(0, mode_flag) = 0;
    MEM_HU(0, title_shown) = 0;
    reset_entries_if_asked(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    MEM_HU(0, screen_ready) = 1;
    call1(rdram, ctx, func_80093DF0, 0);
    func_80038914(rdram, ctx);
}

}  // namespace

// a0 = player record, a1 = player index: the start request in the game's
// phase; never returns.
ZRV_FUNC void func_80036AB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    EntryFrame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    MEM_HU(0, request_seen) = 1;
    const uint32_t phase = MEM_HU(0, game_state);
    if (phase > 21) {
        switch_error("func_80036AB8", 0x80036AF4, 0x800F8FB0);
    }
    switch (phase) {
        case 1:
        case 11:
            start_from_title(rdram, ctx);
            by_state(rdram, ctx, phase);
            return;
        case 3:
        case 4:
            by_state(rdram, ctx, phase);
            return;
        case 2:
            if (MEM_HU(0, record(ctx)) != kPlaying) {
                challenger(rdram, ctx);
                return;
            }
            if (MEM_H(0, freeze_level) == 0 && MEM_HU(0, round_result) != 3 &&
                MEM_H(0, round_stage) + MEM_H(0, clock_units) != 0) {
                call1(rdram, ctx, func_8003ACD8, index(ctx));
                call1(rdram, ctx, func_8003AEB8, index(ctx));
            }
            end_process(rdram, ctx);
        case 5:
        case 6:
        case 7:
            challenger(rdram, ctx);
            return;
        default:
            end_process(rdram, ctx);
    }
}

// a0 = player record, a1 = player index: the selection (options screens
// send it round again), then the match flow from its start as process 7.
ZRV_FUNC void func_800371C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r5 & 0xFFFF;
    for (;;) {
        MEM_W(0, frame_routine) = 0;
        MEM_HU(GameProcess::kind, current_process(rdram)) = kFlowProcess;
        if (ctx->r16 == 0) {
            MEM_HU(0, rounds_since_entry_p1) = 0;
            MEM_HU(0, side_counter_p1) = 0;
        } else {
            MEM_HU(0, rounds_since_entry_p2) = 0;
            MEM_HU(0, side_counter_p2) = 0;
        }
        func_800035EC(rdram, ctx);
        func_80031644(rdram, ctx);
        if (MEM_HU(0, selection_mode) != kOptionsKind) {
            break;
        }
        func_80010830(rdram, ctx);
        MEM_HU(0, selection_mode) = 0;
    }
    restart_current_process(rdram, ctx, match_start_entry);
}
