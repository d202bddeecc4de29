// Hidden-character fights: an armed entry routine puts the hidden
// character in place of the player who lost, resets the fight state and
// restarts the calling process at the fight start.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// In this table and the next two, index 0 is player 1 and index 1 is player 2, so one index
// reaches a side's halfwords.
constexpr int32_t kMode[] = {side_state_p1, side_state_p2};
constexpr int32_t kCharacters[2][2] = {{int32_t(0x80169980), choice_p1},
                                       {int32_t(0x80169C50), choice_p2}};
constexpr int32_t kWins[] = {rounds_won_p1, rounds_won_p2};

void clear_wins(uint8_t* rdram) {
    MEM_H(0, kWins[1]) = 0;
    MEM_H(0, kWins[0]) = 0;
}

void decide(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, round_over) = 1;
    func_80010160(rdram, ctx);
}

}  // namespace

// The set-up with hidden character a0; never returns to its caller.
ZRV_FUNC void func_80070638(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the character, s1 the setting kept.
    ctx->r16 = ctx->r4 & 0xFFFF;
    call1(rdram, ctx, func_80038ED4, MEM_HU(0, last_round));
    decide(rdram, ctx);
    // Index of the side to replace: 0 when player 1 has no health, even if player 2 has none
    // either, else 1.
    const int32_t replaced = MEM_HU(0, player_health_p1) != 0 ? 1 : 0;
    MEM_H(0, kMode[replaced]) = 0;
    MEM_H(0, kCharacters[replaced][0]) = S32(ctx->r16);
    // While a choice holds 30 or 31, func_80039B78 skips its chance draw for the hidden encounter.
    MEM_H(0, kCharacters[replaced][1]) = S32(ctx->r16);
    clear_wins(rdram);
    func_8006D2FC(rdram, ctx);
    MEM_H(0, int32_t(0x80169BD8)) = 0xFFFF;
    MEM_H(0, int32_t(0x8016993A)) = 0xFFFF;
    // Kept in s1 because the level may change for the round: 27 is played as 7, then 27 is written
    // back.
    ctx->r17 = MEM_HU(0, cpu_level);
    MEM_W(0, int32_t(0x80169948)) = 0x0000FFFF;
    clear_wins(rdram);
    func_800707F4(rdram, ctx);
    if (ctx->r17 == 27) {
        MEM_H(0, cpu_level) = 7;
    }
    func_80038A48(rdram, ctx);
    // The store leaves v0 alone, so the next call gets this same round result.
    MEM_H(0, last_round) = S32(ctx->r2);
    call1(rdram, ctx, func_80038ED4, S32(ctx->r2));
    MEM_H(0, cpu_level) = S32(ctx->r17);
    decide(rdram, ctx);
    func_800707F4(rdram, ctx);
    func_8003AC90(rdram, ctx);
    // The resets keep both modes, so this still tells who plays: mode 1 for player 1 puts player 2
    // out (2), anything else puts player 1 out.
    if (MEM_HU(0, kMode[0]) == 1) {
        MEM_H(0, kMode[1]) = 2;
    } else {
        MEM_H(0, kMode[0]) = 2;
    }
    func_80030DA0(rdram, ctx);
    func_8003AC90(rdram, ctx);
    // The process starts over here, so s0 and s1 were overwritten without being saved.
    restart_current_process(rdram, ctx, fight_start_entry);
}

// func_80038914 with both players' mode halfwords kept.
ZRV_FUNC void func_800707F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    // The frame saves s0 and s1, in which func_80070638 holds the character and the level across
    // this call.
    Frame::enter(rdram, ctx);
    ctx->r16 = MEM_HU(0, kMode[0]);
    ctx->r17 = MEM_HU(0, kMode[1]);
    func_80038914(rdram, ctx);
    MEM_H(0, kMode[0]) = S32(ctx->r16);
    MEM_H(0, kMode[1]) = S32(ctx->r17);
    Frame::leave(rdram, ctx);
}

// Defines an entry routine that takes no arguments and passes its fixed character as a0.
#define HIDDEN_FIGHT(name, character)                 \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { \
        using Frame = StackFrame<0x18, 0>;              \
        Frame::enter(rdram, ctx);                       \
        call1(rdram, ctx, func_80070638, character);    \
        Frame::leave(rdram, ctx);                       \
    }
HIDDEN_FIGHT(func_80070598, 22)
HIDDEN_FIGHT(func_800705B8, 23)
HIDDEN_FIGHT(func_800705D8, 31)
HIDDEN_FIGHT(func_800705F8, 27)
HIDDEN_FIGHT(func_80070618, 30)
