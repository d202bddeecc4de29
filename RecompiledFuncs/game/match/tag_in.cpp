// A knocked-out side's newcomer walking in from the screen edge, the wait
// for its health bar, and the extra round after the hand-over move with
// the fighters restarted at their idle routine.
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

constexpr int32_t kArenaColours = int32_t(0x800F93A0);
constexpr int32_t kNewcomerEntry = int32_t(0x8005B9F0);
constexpr int32_t kFighterRestart = int32_t(0x800393D4);
constexpr int32_t kNoColour = 444;
constexpr int32_t kNewcomerProcess = 42;
constexpr int32_t kRefillBudget = 192;
constexpr int32_t kEntrySpeed = 0x20000;

// Process fields.
constexpr int32_t kWork = 0x440;
constexpr int32_t kReplaced = 0x440;
constexpr int32_t kReplacedObject = 0x444;
constexpr uint16_t kBeingReplaced = 0x40;
constexpr uint16_t kSecondMember = 0x100;
constexpr uint16_t kThirdMember = 0x400;

int32_t own_object(uint8_t* rdram) {
    return MEM_W(GameProcess::owner, current_process(rdram));
}

}  // namespace

// The hand-over move's extra round: the knocked-out side gets 5 health,
// the other side's rounds won drop to 1, the clock shows at least 40, both
// fighters restart, and one more round goes on to the kind's accounting.
ZRV_FUNC void func_80039110(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_HU(0, round_over) = 0;
    MEM_HU(0, selection_active) = 0;
    const bool first_stands = MEM_HU(0, player_health_p1) != 0;
    MEM_W(kWork, current_process(rdram)) = MEM_HU(0, first_stands ? choice_p1 : choice_p2);
    const int32_t streak = first_stands ? side_counter_p1 : side_counter_p2;
    if (MEM_HU(0, streak) != 0) {
        MEM_HU(0, streak) -= 1;
    }
    call2(rdram, ctx, func_800393B0, player_health_p1, rounds_won_p2);
    call2(rdram, ctx, func_800393B0, player_health_p2, rounds_won_p1);
    if (MEM_H(0, round_stage) < 4) {
        MEM_H(0, round_stage) = 4;
    }
    func_80003520(rdram, ctx);
    func_800035EC(rdram, ctx);
    func_80003238(rdram, ctx);
    MEM_HU(0, hud_ready) = 1;
    call1(rdram, ctx, func_8002A820, 29);
    MEM_W(kWork, S32(ctx->r2)) = MEM_W(kWork, current_process(rdram));
    MEM_HU(0, game_state) = 7;
    sleep_ticks(rdram, ctx, 64);
    call2(rdram, ctx, func_8006D3B4, MEM_W(0, fighter_process_p1), kFighterRestart);
    call2(rdram, ctx, func_8006D3B4, MEM_W(0, fighter_process_p2), kFighterRestart);
    sleep_ticks(rdram, ctx, 64);
    MEM_HU(0, round_result) = 0;
    MEM_W(0, fade_level) = 0x10000;
    const uint32_t v = MEM_HU(0, MEM_W(4 * MEM_HU(0, arena_id), kArenaColours));
    if (v != kNoColour) {
        MEM_HU(0, fade_colour) = uint16_t((v << 11) | ((v & 0x3E0) << 1) | ((v & 0x7C00) >> 9) | 1);
    }
    func_80038C94(rdram, ctx);
    MEM_W(kWork, current_process(rdram)) = S32(ctx->r2);
    MEM_HU(0, last_round) = uint16_t(ctx->r2);
    const uint32_t kind = MEM_HU(0, selection_mode);
    restart_current_process(rdram, ctx,
                            kind == 1 ? int32_t(0x80037AA8) : kind == 4 ? int32_t(0x80037E88) : round_accounting_entry);
}

// a0 = health, a1 = a halfword: a health of exactly 0 becomes 5 and the
// halfword 1.
ZRV_FUNC void func_800393B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, S32(ctx->r4)) == 0) {
        MEM_HU(0, S32(ctx->r4)) = 5;
        MEM_HU(0, S32(ctx->r5)) = 1;
    }
}

// A fighter after the extra round's restart: its move state reset, facing
// the opponent with the neutral code, standing until the fight may go on.
ZRV_FUNC void func_800393D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006C3B0(rdram, ctx);
    call1(rdram, ctx, func_8006D1CC, own_object(rdram));
    call2(rdram, ctx, func_8003DA3C, own_object(rdram), held_hit_areas);
    func_8006CEFC(rdram, ctx);
    call1(rdram, ctx, func_8004C13C, own_object(rdram));
}

// a0 = health: waits while the newcomer's health bar fills; ticks count
// only while a newcomer is entering, 192 of them at most.
ZRV_FUNC void func_80039434(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    MEM_W(kWork, current_process(rdram)) = kRefillBudget;
    for (;;) {
        sleep_ticks(rdram, ctx, 1);
        const int32_t p = current_process(rdram);
        if (MEM_HU(0, entering) == 0) {
            MEM_W(kWork, p) += 1;
        }
        if (MEM_HU(0, S32(ctx->r16)) != 0) {
            break;
        }
        MEM_W(kWork, p) -= 1;
        if (MEM_W(kWork, p) == 0) {
            break;
        }
    }
    MEM_HU(0, entering) = 0;
    Frame::leave(rdram, ctx);
}

// a0 = the knocked-out fighter's process, a1 = the newcomer's character:
// the newcomer's object enters from the edge away from the opponent in a
// new process 42 that takes over the side; v0 = that process.
ZRV_FUNC void func_800394D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = the old process, s1 = the new object, s2 = the camera x, s3 =
    // the new process.
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    const int32_t old = S32(ctx->r16);
    call3(rdram, ctx, func_8000ED20, S32(ctx->r5), 0, MEM_W(0x5C, MEM_W(GameProcess::owner, old)));
    ctx->r17 = ctx->r2;
    ctx->r18 = MEM_H(0, view_x);
    const int32_t flow = current_process(rdram);
    MEM_W(GameProcess::opponent_process, flow) = old;
    MEM_W(GameProcess::opponent, flow) = MEM_W(GameProcess::owner, old);
    MEM_HU(GameProcess::control_bits, old) |= kBeingReplaced;
    call2(rdram, ctx, func_8006D730, 0, knocked_out_entry);
    const int32_t object = S32(ctx->r17), camera = S32(ctx->r18);
    int32_t x = camera, speed = kEntrySpeed;
    if (MEM_H(0x14, MEM_W(GameProcess::opponent, old)) - camera < 159) {
        x = camera + 319;
        speed = -kEntrySpeed;
        call1(rdram, ctx, func_8000E374, object);
    }
    MEM_W(0x0C, object) = speed;
    MEM_H(0x14, object) = x;
    call1(rdram, ctx, func_800806E8, MEM_HU(0x52, object));
    call2(rdram, ctx, func_8005A380, kNewcomerProcess, kNewcomerEntry);
    ctx->r19 = ctx->r2;
    call3(rdram, ctx, func_80082AE8, ADD32(S32(ctx->r19), 0x3B8), 0, 84);
    const int32_t np = S32(ctx->r19);
    MEM_W(kWork, current_process(rdram)) = np;
    MEM_W(GameProcess::attached, np) = 0;
    MEM_HU(GameProcess::control_bits, np) |= kSecondMember;
    if (MEM_HU(GameProcess::control_bits, old) & kSecondMember) {
        MEM_HU(GameProcess::control_bits, np) |= kThirdMember;
    }
    MEM_W(GameProcess::opponent, np) = MEM_W(GameProcess::opponent, old);
    MEM_W(GameProcess::opponent_process, np) = MEM_W(GameProcess::opponent_process, old);
    MEM_W(GameProcess::input_ptr, np) = MEM_W(GameProcess::input_ptr, old);
    MEM_HU(GameProcess::control_bits, old) |= kBeingReplaced;
    MEM_HU(0x30, object) = MEM_HU(0x30, MEM_W(GameProcess::owner, old));
    MEM_W(kReplaced, np) = old;
    MEM_W(kReplacedObject, np) = MEM_W(GameProcess::owner, old);
    ctx->r2 = np;
    Frame::leave(rdram, ctx);
}
