// The throw with repeated strikes: the held opponent struck up to four
// times, a player-steered thrower only while its player keeps pressing,
// then thrown away.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

// Offsets into the current process. The hold-and-pummel move keeps its stale mark in the same word
// 0x3CC, so these meanings hold only while this throw runs.
constexpr int32_t kStartStamp = 0x3CC;
constexpr int32_t kStopped = 0x3D0;
constexpr int32_t kStrikesLeft = 0x3D4;
// An age of 12 ticks still counts as pressing, 13 does not.
constexpr int32_t kFresh = 13;

void strike_frame(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t phase) {
    ctx->r4 = phase;
    func_800412E8(rdram, ctx);
}
void press_check(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) {
    ctx->r4 = ticks;
    func_8004137C(rdram, ctx);
}
void flip(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = object;
    func_8000E374(rdram, ctx);
}

// Steps 1 to 5 of the throw; false at an abort.
bool strikes(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr own = own_object(rdram);
    ctx->r4 = own;
    func_80042698(rdram, ctx);
    const gpr opponent = opponent_object(rdram);
    MEM_W(GameObject::flags, opponent) = S32(U32(MEM_W(GameObject::flags, opponent)) | 0x80);
    ctx->r4 = 3;
    func_80042668(rdram, ctx);
    if (opponent_broke_free(rdram)) return false;
    sleep(rdram, ctx, 3);
    // Checked again after the sleep, since the opponent can break free while this process waits.
    if (opponent_broke_free(rdram)) return false;
    ctx->r4 = own_object(rdram);
    func_800413F8(rdram, ctx);
    // The second stamp at the start is the baseline for each press check, so it must be stored,
    // and the stop mark cleared, before the first one.
    MEM_W(kStartStamp, current(rdram)) = S32(ctx->r2);
    MEM_W(kStopped, current(rdram)) = 0;
    MEM_W(kStrikesLeft, current(rdram)) = 4;
    func_80042898(rdram, ctx);
    for (;;) {
        func_8000E3CC(rdram, ctx);
        press_check(rdram, ctx, 3);
        if (opponent_broke_free(rdram)) return false;
        // The pair is stepped until the cursor reaches the zero word; only then does the strike
        // below land.
        if (MEM_W(0, MEM_W(GameProcess::anim_cursor, current(rdram))) != 0) continue;
        own_sound(rdram, ctx, 5);
        ctx->r4 = 2;
        func_80005140(rdram, ctx);
        ctx->r4 = 9;
        ctx->r5 = 9;
        func_8002A750(rdram, ctx);
        ctx->r4 = 10;
        func_8006C53C(rdram, ctx);
        ctx->r4 = 10;
        ctx->r5 = opponent_object(rdram);
        func_8006D824(rdram, ctx);
        func_8006C5C0(rdram, ctx);
        func_8006CD44(rdram, ctx);
        // The stop mark counts only when func_8006CD44 answers yes; otherwise all four strikes
        // follow. It is tested after the damage, so a player who stops pressing early still lands
        // the strike under way.
        if (U32(ctx->r2) == kYes && MEM_W(kStopped, current(rdram)) != 0) break;
        MEM_W(kStrikesLeft, current(rdram)) = ADD32(MEM_W(kStrikesLeft, current(rdram)), -1);
        // From 4 the count reaches 0 after the fourth strike, which leaves the loop without
        // another wind-up.
        if (MEM_W(kStrikesLeft, current(rdram)) == 0) break;
        if (opponent_broke_free(rdram)) return false;
        press_check(rdram, ctx, 4);
        if (opponent_broke_free(rdram)) return false;
        MEM_H(0, hold_countdown) = 48;
        // The wind-up runs the phases backwards, then both fighters are flipped and phase 2 is
        // shown once more before stepping resumes.
        for (int32_t phase : {4, 3, 2}) {
            strike_frame(rdram, ctx, phase);
            if (opponent_broke_free(rdram)) return false;
        }
        flip(rdram, ctx, own_object(rdram));
        ctx->r4 = own_object(rdram);
        ctx->r5 = -12;
        ctx->r6 = 0;
        func_8000DD3C(rdram, ctx);
        flip(rdram, ctx, MEM_W(GameProcess::budget, current(rdram)));
        strike_frame(rdram, ctx, 2);
        if (opponent_broke_free(rdram)) return false;
    }
    if (opponent_broke_free(rdram)) return false;
    ctx->r4 = S64(int32_t(0x80041428));
    func_80042580(rdram, ctx);
    sleep(rdram, ctx, 10);
    return true;
}

}  // namespace

ZRV_FUNC void func_80041040(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The result is not needed: an abort skips the final routine and its 10-tick wait, and both
    // outcomes share the closing animation.
    strikes(rdram, ctx);
    select_animation(rdram, ctx, 0, 35);
    ctx->r4 = 3;
    func_8000D1F4(rdram, ctx);
    play_to_end(rdram, ctx, 5);
    end_action(rdram, ctx);
}

// a0 = phase n: one strike frame, own script 35 from its word n + 1 and
// the opponent's script 40 from its word 3n, then the press check.
ZRV_FUNC void func_800412E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) & 0xFFFF;
    ctx->r4 = 0;
    ctx->r5 = 40;
    func_8006D8D0(rdram, ctx);
    MEM_W(GameProcess::param_table, current(rdram)) = S32(ctx->r2);
    MEM_W(GameProcess::budget, current(rdram)) = MEM_W(GameProcess::opponent, current(rdram));
    ctx->r4 = 35;
    func_8000D12C(rdram, ctx);
    const gpr p = current(rdram);
    // One word per phase for the thrower, three for the opponent: phase 2 moves the cursor by 8
    // bytes and param_table by 24.
    MEM_W(GameProcess::anim_cursor, p) = ADD32(MEM_W(GameProcess::anim_cursor, p), ctx->r16 * 4);
    MEM_W(GameProcess::param_table, p) = ADD32(MEM_W(GameProcess::param_table, p), ctx->r16 * 12);
    func_8000E3CC(rdram, ctx);
    press_check(rdram, ctx, 3);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// a0 = ticks: a sleep, then +0x3D0 = 1 unless the player's first stamp is
// fresh and its second unchanged.
ZRV_FUNC void func_8004137C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    sleep(rdram, ctx, U32(ctx->r4) & 0xFFFF);
    ctx->r4 = frame_countdown;
    // This frame_countdown is the global stamp table, not the process field of that name.
    ctx->r5 = own_object(rdram);
    func_8006D7E0(rdram, ctx);
    bool pressing = SIGNED(ctx->r2) < kFresh;
    // The second stamp is compared only when the first is fresh; any change from the stored
    // baseline also counts as stopping.
    if (pressing) {
        ctx->r4 = own_object(rdram);
        func_800413F8(rdram, ctx);
        pressing = U32(ctx->r2) == U32(MEM_W(kStartStamp, current(rdram)));
    }
    // The mark is only ever set here, so one failed check lasts until the throw starts anew.
    if (!pressing) MEM_W(kStopped, current(rdram)) = 1;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = fighter object: v0 = its player's second stamp.
ZRV_FUNC void func_800413F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Id 1 reads the first halfword of the table, any other id the second, 2 bytes on.
    const int32_t player = MEM_HU(GameObject::id, ctx->r4) == 1 ? 0 : 1;
    ctx->r2 = MEM_HU(0, ADD32(second_stamps, player * 2));
}
