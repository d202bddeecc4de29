// The start-of-fight set-up by character and stage, and the companion
// processes it starts: a held button combination that redirects the
// player's main process (id 0x33), and the colour-level drift and form
// change of character 27 (id 0x36).
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// Records of 16 bytes, indexed by mode, each hold an 8-byte entry for player 1 and then one for
// player 2: a button mask, the value the masked buttons must equal, and at +4 the address to
// redirect to.
constexpr int32_t kCombinations = int32_t(0x800A7E28);
constexpr int32_t kCombinationProcess = int32_t(0x8003F828);
// In process 0x33 this word first selects the combination, then is reused as the countdown.
constexpr int32_t kMode = 0x444;
constexpr int32_t kFormTimer = 0x3CC;
constexpr int32_t kLevelHold = 0x3D0;

// The mode is stored after creation, so it has to be in place before the new process first runs
// and reads it.
gpr start_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t id, int32_t entry, int32_t mode) {
    call2(rdram, ctx, func_8005A380, id, entry);
    const gpr record = ctx->r2;
    MEM_W(kMode, record) = mode;
    return record;
}

// A stage's combination process, unless one player plays `character` alone.
void stage_combination(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t character, int32_t mode) {
    // When neither side has chosen the character, the call is skipped and the process starts
    // unconditionally.
    if (MEM_HU(0, choice_p1) == character || MEM_HU(0, choice_p2) == character) {
        func_8003A09C(rdram, ctx);
        if (ctx->r2 == 1) {
            return;
        }
    }
    start_process(rdram, ctx, 0x33, kCombinationProcess, mode);
}

bool is_player1(uint8_t* rdram, gpr object) {
    return MEM_W(0, fighter_object_p1) == S32(object);
}

// Callers rely on a draw from 1 to n, not from 0.
uint32_t random(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call1(rdram, ctx, func_8006E490, n);
    return uint32_t(ctx->r2);
}

// A colour level target: 0x0800-0x8700, or 0x4800-0xC700 in mode 1.
int16_t level_target(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t mode) {
    // A draw of 128 in mode 0 gives 135 * 256 = 0x8700, which is negative as int16_t, so levels
    // compare and step as signed values. The low byte is 0.
    return int16_t((random(rdram, ctx, 128) + (mode == 1 ? 0x47 : 7)) * 256);
}

}  // namespace

// Start-of-fight set-up of the calling fighter by character and stage.
ZRV_FUNC void func_8003F6A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    switch (MEM_HU(0x38, current_owner(rdram))) {
        case 12: MEM_H(GameProcess::control_bits, p) = MEM_HU(GameProcess::control_bits, p) | 0x0200; break;
        case 14:
            call1(rdram, ctx, func_8002A820, 31);
            func_8006CD44(rdram, ctx);
            if (uint32_t(ctx->r2) == 0x8000) {
                start_process(rdram, ctx, 0x33, kCombinationProcess, 0);
            }
            break;
        case 22: call1(rdram, ctx, func_8002A820, 31); break;
        case 27:
            // Set before the start, because process 0x36 ends at its first loop test if this flag
            // is clear.
            MEM_H(GameProcess::control_bits, p) = MEM_HU(GameProcess::control_bits, p) | 0x0800;
            start_process(rdram, ctx, 0x36, colour_process_entry, 0);
            break;
        default: break;
    }
    const uint32_t stage = MEM_HU(0, arena_id);
    // Unsigned arithmetic lets one test reject both ends: stage 3 wraps to 0xFFFFFFFF, and stage
    // 20 gives 16.
    if (stage - 4 >= 16) {
        return;
    }
    switch (stage) {
        case 4: case 14: case 18: stage_combination(rdram, ctx, 30, 2); break;
        case 10: case 13: case 19: stage_combination(rdram, ctx, 31, 1); break;
        case 5: case 6: case 7: case 8: case 9: case 11: case 12: case 15: case 16: case 17: break;
        default: switch_error("func_8003F6A0", 0x8003F774, 0x800F9154);
    }
}

// Process 0x33: a combination held for 32 ticks before control is given
// redirects the player's main process to the combination's entry.
ZRV_FUNC void func_8003F828(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr self = current_process(rdram);
    const bool player1 = is_player1(rdram, current_owner(rdram));
    // Must be computed before the mode word is overwritten below. Mode 2 for player 2 gives 2 * 16
    // + 8 = 40 bytes into the table.
    const gpr entry = ADD32(kCombinations, MEM_W(kMode, self) * 16 + (player1 ? 0 : 8));
    const int32_t pad = player1 ? input_p1 : input_p2;
    const gpr main = MEM_W(0, player1 ? fighter_process_p1 : fighter_process_p2);
    MEM_W(kMode, self) = 32;
    do {
        call1(rdram, ctx, func_8005A88C, 1);
        // Buttons outside the mask are ignored; one inside it but absent from the expected value
        // must stay released. A single mismatch ends the attempt.
        if ((MEM_HU(0, pad) & MEM_HU(0, entry)) != MEM_HU(2, entry)) {
            func_8005A69C(rdram, ctx);
            return;
        }
        MEM_W(kMode, self) = MEM_W(kMode, self) - 1;
    } while (MEM_W(kMode, self) != 0);
    if (MEM_HU(0, selection_active) == 0) {
        call2(rdram, ctx, func_8006D3B4, main, MEM_W(4, entry));
    }
    func_8005A69C(rdram, ctx);
}

// Process 0x36: the fighter's colour level drifts between random targets,
// and now and then a fighter standing idle takes form 15, 16 or 17, while
// its main process keeps flag 0x0800.
ZRV_FUNC void func_8003FC88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr self = current_process(rdram);
    const gpr own = current_owner(rdram);
    const gpr main = MEM_W(0, is_player1(rdram, own) ? fighter_process_p1 : fighter_process_p2);
    const uint32_t mode = MEM_HU(kMode + 2, self);
    // Both timers start at 1 and level equals target, so the first pass already draws a new target
    // and tries a form change.
    MEM_W(kFormTimer, self) = 1;
    MEM_W(kLevelHold, self) = 1;
    int16_t step = 0;
    int16_t target = level_target(rdram, ctx, mode);
    int16_t level = target;
    do {
        const int32_t d = int32_t(target) - int32_t(level);
        // Less than two 0x100 units away, the level snaps to the target, and only then does the
        // hold count down.
        if ((d >> 8) >= 2 || (d >> 8) <= -2) {
            level = int16_t(level + step);
        } else {
            level = target;
            MEM_W(kLevelHold, self) = MEM_W(kLevelHold, self) - 1;
            if (MEM_W(kLevelHold, self) == 0) {
                target = level_target(rdram, ctx, mode);
                // An eighth of the distance: 0x1000 to 0x3000 gives steps of 0x400, arriving after
                // eight passes.
                step = int16_t((int32_t(target) - int32_t(level)) >> 3);
                // Holds the new target for 16 to 31 passes once reached.
                MEM_W(kLevelHold, self) = S32(random(rdram, ctx, 16) + 15);
            }
        }
        // Only the high byte carries the level; the low byte is kept, with bit 0 set while the
        // drift runs.
        MEM_H(0x50, own) = (uint16_t(level) & 0xFF00) | (MEM_HU(0x50, own) & 0x00FF) | 1;
        MEM_W(kFormTimer, self) = MEM_W(kFormTimer, self) - 1;
        if (MEM_W(kFormTimer, self) == 0) {
            // The check runs with the main process as current; self must be put back before the
            // wait below.
            MEM_W(0, process_current) = S32(main);
            call1(rdram, ctx, func_8003E07C, MEM_W(GameProcess::owner, main));
            if (uint32_t(ctx->r2) == 0x8000 || (MEM_HU(GameProcess::control_bits, main) & 0x0014) != 0) {
                // Not idle, so try again next tick rather than waiting out a full interval of 64
                // to 127.
                MEM_W(kFormTimer, self) = 1;
            } else {
                MEM_W(kFormTimer, self) = S32(random(rdram, ctx, 64) + 63);
                uint32_t form;
                // Redraws until the form differs from the present one.
                do {
                    form = 14 + random(rdram, ctx, 3);
                } while (form == MEM_HU(0x38, own));
                MEM_H(0x38, own) = form;
            }
            MEM_W(0, process_current) = S32(self);
        }
        call1(rdram, ctx, func_8005A88C, 1);
    } while ((MEM_HU(GameProcess::control_bits, main) & 0x0800) != 0);
    MEM_H(0x50, own) = MEM_HU(0x50, own) & ~1u;
    func_8005A69C(rdram, ctx);
}
