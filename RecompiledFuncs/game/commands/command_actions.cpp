// The command actions: each decides whether the fighter's main process may
// start a move now, restarts it at the move routine if so, and ends the
// calling command process either way; and the timed dispatch of a kind.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/commands/command_action_kinds.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kControlled = 0x3D8;

void end_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8005A69C(rdram, ctx);
}

// |own x - opponent x| of the command process's objects, as s16 values.
int32_t distance(uint8_t* rdram) {
    const gpr k = current_process(rdram);
    const int32_t d = MEM_H(0x14, MEM_W(GameProcess::owner, k)) - MEM_H(0x14, MEM_W(GameProcess::opponent, k));
    return int16_t(d < 0 ? -d : d);
}

// The finishing-window test (the effects-off halfword only when asked),
// then kind 0.
void finishing_window(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool effects_off_test) {
    const int32_t routine = S32(ctx->r4);
    const gpr k = current_process(rdram);
    if (effects_off_test && MEM_H(0, effects_off) != 0) {
        end_process(rdram, ctx);
        return;
    }
    if (MEM_HU(0, round_result) != 3 || MEM_H(0, sequence_cue) != 0) {
        end_process(rdram, ctx);
        return;
    }
    func_8006CDCC(rdram, ctx);
    if (uint32_t(ctx->r2) == 0x8000 || MEM_HU(0x414, MEM_W(GameProcess::opponent_process, k)) != 2) {
        end_process(rdram, ctx);
        return;
    }
    ctx->r4 = 0;
    ctx->r5 = routine;
    func_8004FDDC(rdram, ctx);
}

}  // namespace

// a0 = kind, a1 = routine, a2 = stamp pair, a3 = frames: returns (v0 = the
// frames elapsed) until more than a3 frames have passed since the side's
// stamp; then performs the kind's action (8 and above as 0).
ZRV_FUNC void func_8004E964(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint32_t kind = uint32_t(ctx->r4) & 0xFFFF;
    const int32_t routine = S32(ctx->r5);
    const int32_t frames = S32(ctx->r7) & 0xFFFF;
    ctx->r4 = ctx->r6;
    ctx->r5 = current_owner(rdram);
    func_8006D7E0(rdram, ctx);
    if (frames >= S32(ctx->r2)) {
        return;
    }
    if (kind >= 8) {
        kind = 0;
    }
    perform_action(rdram, ctx, kind, routine, "func_8004E964", 0x8004E9C8, 0x800F91C0);
}

// a0 = smallest, a1 = largest distance, a2 = routine: within the window,
// as kind 2.
ZRV_FUNC void func_8004FB64(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t d = distance(rdram);
    if (d < int16_t(ctx->r4) || d > int16_t(ctx->r5)) {
        end_process(rdram, ctx);
        return;
    }
    ctx->r4 = ctx->r6;
    func_8004FCB4(rdram, ctx);
}

// Kind 5: at most 64 apart with the hand-over flag set, then as kind 2.
ZRV_FUNC void func_8004FBF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr routine = ctx->r4;
    if (distance(rdram) > 64) {
        end_process(rdram, ctx);
        return;
    }
    func_80051D18(rdram, ctx);
    if (uint32_t(ctx->r2) != 0x8000) {
        end_process(rdram, ctx);
        return;
    }
    ctx->r4 = routine;
    func_8004FCB4(rdram, ctx);
}

// Kind 4: as kind 2.
ZRV_FUNC void func_8004FC78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8004FCB4(rdram, ctx);
}

// Kind 2: the finishing-window test, then kind 0.
ZRV_FUNC void func_8004FCB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    finishing_window(rdram, ctx, true);
}

// Kinds 3, 6 and 7: the test without the effects-off halfword.
ZRV_FUNC void func_8004FD50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    finishing_window(rdram, ctx, false);
}

// a0 = mode, a1 = routine: kind 0 (at rest, free, standing), kind 1 (free,
// standing) or any other mode (standing) restarts the fighter's main
// process at the routine; the command process ends.
ZRV_FUNC void func_8004FDDC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t mode = uint32_t(ctx->r4) & 0xFFFF;
    const int32_t routine = S32(ctx->r5);
    const gpr k = current_process(rdram);
    const gpr main = MEM_W(kControlled, k);
    if (mode == 0) {
        MEM_W(0, process_current) = S32(main);
        ctx->r4 = MEM_W(GameProcess::owner, main);
        func_8003E07C(rdram, ctx);
        MEM_W(0, process_current) = S32(k);
        if (uint32_t(ctx->r2) == 0x8000) {
            end_process(rdram, ctx);
            return;
        }
    }
    if ((mode == 0 || mode == 1) && (MEM_HU(GameProcess::control_bits, main) & 0x001C) != 0) {
        end_process(rdram, ctx);
        return;
    }
    const bool player1 = MEM_W(0, fighter_object_p1) == MEM_W(GameProcess::owner, k);
    if (MEM_HU(0, player1 ? player_health_p1 : player_health_p2) != 0) {
        ctx->r4 = main;
        ctx->r5 = routine;
        func_8006D3B4(rdram, ctx);
    }
    end_process(rdram, ctx);
}

// v0 = 0x8000 while the hand-over flag 0x80156A34 is set.
ZRV_FUNC void func_80051D18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_HU(0, hand_over_flag) != 0 ? 0x8000 : 0x4000;
}
