// The burst shot with its effect ahead of the hit, the lingering hazard
// that watches the opponent for 80 ticks, the first start of the reaching
// strike, and the toss on the ground or in the air with its tossed object.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcTicksLeft = 0x444;
constexpr int32_t kHazardStamps = int32_t(0x80156ABC);
constexpr uint32_t kStunned = 0x507;
constexpr uint32_t kReacting = 0x628;
constexpr int32_t kBurstObject = int32_t(0x800783CC);
constexpr int32_t kHazardWatch = int32_t(0x80078538);
constexpr int32_t kHazardHit = int32_t(0x80078688);
constexpr int32_t kHazardClose = int32_t(0x80078730);
constexpr int32_t kGroundToss = int32_t(0x80078960);
constexpr int32_t kAirToss = int32_t(0x8007893C);

// The tossed object's process with the fighter as its own object.
void spawn_toss(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t routine) {
    spawn_driver(rdram, ctx, routine);
    MEM_W(GameProcess::owner, ctx->r2) = own_object(rdram);
}

}  // namespace

// The burst shot move (state code 39). Never returns.
ZRV_FUNC void func_800782C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 39);
    select_animation(rdram, ctx, 1, 27);
    func_8007839C(rdram, ctx);
    ctx->r4 = U32(ctx->r2) == kYes ? 2 : 4;
    ctx->r5 = 3;
    func_8000E0C0(rdram, ctx);
    own_sound(rdram, ctx, 9);
    select_animation(rdram, ctx, 0, 36);
    ctx->r4 = own_object(rdram);
    func_8007F9E8(rdram, ctx);
    ctx->r16 = ctx->r2;
    to_draw_list(rdram, ctx, ctx->r16);
    move_by(rdram, ctx, ctx->r16, -32, -13);
    spawn_driver(rdram, ctx, kBurstObject);
    wind_down(rdram, ctx, 35);
    end_action(rdram, ctx);
}

// v0 = 0x8000 when the opponent's state code is 0x507, else 0x4000.
ZRV_FUNC void func_8007839C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = opponent_state(rdram) == kStunned ? kYes : kNo;
}

// The burst object: the flight with move 25 (faster against a stunned
// opponent), then effect 5 ahead of it. Never returns.
ZRV_FUNC void func_800783CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    func_8007839C(rdram, ctx);
    push(rdram, ctx, ctx->r16, U32(ctx->r2) == kYes ? 0xA6666 : 0x80000, 3);
    fly(rdram, ctx, ctx->r16, 25);
    own_sound(rdram, ctx, 13);
    effect5_ahead_then_destroy(rdram, ctx, ctx->r16);
}

// The hazard move (state code 38): the watch process, kind 0x707 (0x807
// for side 2). Never returns.
ZRV_FUNC void func_80078498(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 38);
    own_sound(rdram, ctx, 14);
    play_set1(rdram, ctx, 3, 16);
    spawn_driver(rdram, ctx, kHazardWatch);
    MEM_H(GameProcess::kind, ctx->r2) = MEM_HU(GameObject::id, own_object(rdram)) == 2 ? 0x807 : 0x707;
    stamp(rdram, ctx, kHazardStamps);
    wind_down(rdram, ctx, 32);
    end_action(rdram, ctx);
}

// The hazard's watch: a move-24 test each tick for 80 ticks (none against
// characters 30 and 31; cut short by the flag at 0x802576A8). Never
// returns.
ZRV_FUNC void func_80078538(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    set_state(rdram, 0);
    ctx->r16 = own_object(rdram);
    MEM_H(GameObject::sort_key, ctx->r16) = 78;
    select_segment(rdram, ctx, 1, 16, 3);
    play_to_end(rdram, ctx, 3);
    MEM_W(kProcTicksLeft, current(rdram)) = 80;
    do {
        sleep(rdram, ctx, 1);
        func_80061654(rdram, ctx);
        if (U32(ctx->r2) == kNo) {
            if (MEM_HU(0, round_result) != 0) {
                break;
            }
            move_hits(rdram, ctx, ctx->r16, 24);
            if (U32(ctx->r2) == kYes) {
                restart_current_process(rdram, ctx, kHazardHit);
                return;
            }
        }
        ctx->r8 = current(rdram);
        MEM_W(kProcTicksLeft, ctx->r8) = ADD32(MEM_W(kProcTicksLeft, ctx->r8), -1);
    } while (MEM_W(kProcTicksLeft, current(rdram)) != 0);
    restart_current_process(rdram, ctx, kHazardClose);
}

// The hazard's hit: its edges handed to the opponent (+0x440 left, +0x444
// right), then 6-tick waits while the opponent reacts (state 0x628).
// Never returns.
ZRV_FUNC void func_80078688(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = opponent_process(rdram);
    ctx->r4 = own_object(rdram);
    func_8000DEE4(rdram, ctx);
    MEM_W(GameProcess::budget, ctx->r16) = S32(ctx->r2);
    ctx->r4 = own_object(rdram);
    func_8000DF14(rdram, ctx);
    MEM_W(GameProcess::param_table, ctx->r16) = S32(ctx->r2);
    do {
        sleep(rdram, ctx, 6);
    } while (MEM_HU(GameProcess::action_code, ctx->r16) == kReacting);
    restart_current_process(rdram, ctx, kHazardClose);
}

// The hazard's close (state code 0x500). Never returns.
ZRV_FUNC void func_80078730(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, kHitState);
    select_segment(rdram, ctx, 1, 16, 4);
    play_to_end(rdram, ctx, 4);
    destroy(rdram, ctx, own_object(rdram));
}

// The reaching strike, first start (state code 26). Never returns.
ZRV_FUNC void func_80078784(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 26);
    own_sound(rdram, ctx, 11);
    play_set1(rdram, ctx, 4, 17);
    reach_on(rdram, ctx);
}

// The toss: in the air (state code 37) it falls after the throw, on the
// ground (36) it winds down for 37 ticks. Never returns.
ZRV_FUNC void func_8007881C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    own_sound(rdram, ctx, 8);
    ctx->r4 = ctx->r16;
    func_8003E07C(rdram, ctx);
    if (U32(ctx->r2) == kYes) {
        begin_move(rdram, ctx, 0, 37);
        set_state(rdram, 37);
        ctx->r4 = 20;
        func_8000D0B4(rdram, ctx);
        one_step(rdram, ctx, ctx->r16);
        sleep(rdram, ctx, 5);
        play_to_end(rdram, ctx, 3);
        spawn_toss(rdram, ctx, kAirToss);
        sleep(rdram, ctx, 5);
        play_to_end(rdram, ctx, 3);
        func_80040BA0(rdram, ctx);
    } else {
        begin_move(rdram, ctx, 1, 36);
        ctx->r4 = 0;
        ctx->r5 = 20;
        func_8000DAC4(rdram, ctx);
        sleep(rdram, ctx, 7);
        play_to_end(rdram, ctx, 3);
        spawn_toss(rdram, ctx, kGroundToss);
        set_state(rdram, kWindingDownState);
        sleep(rdram, ctx, 37);
    }
    end_action(rdram, ctx);
}

// The object tossed in the air.
ZRV_FUNC void func_8007893C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 20;
    ctx->r5 = 13;
    func_80078984(rdram, ctx);
}

// The object tossed on the ground.
ZRV_FUNC void func_80078960(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 46;
    ctx->r5 = 18;
    func_80078984(rdram, ctx);
}

// a0 = dx, a1 = dy: the tossed object made from the fighter (the process's
// own object at the start) at that offset, flying with move 23 until it
// hits. Never returns.
ZRV_FUNC void func_80078984(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 3>::enter(rdram, ctx);
    ctx->r17 = int16_t(ctx->r4);
    ctx->r18 = int16_t(ctx->r5);
    select_animation(rdram, ctx, 1, 21);
    ctx->r4 = own_object(rdram);
    func_8007F9E8(rdram, ctx);
    ctx->r16 = ctx->r2;
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    move_by(rdram, ctx, ctx->r16, S32(ctx->r17), S32(ctx->r18));
    to_draw_list(rdram, ctx, ctx->r16);
    push(rdram, ctx, ctx->r16, 0x8CCCC, 4);
    MEM_W(GameProcess::budget, current(rdram)) = 3;
    fly(rdram, ctx, ctx->r16, 23);
    stop_object(rdram, ctx->r16);
    ctx->r4 = 21;
    func_8000D0B4(rdram, ctx);
    play_to_end(rdram, ctx, 3);
    destroy(rdram, ctx, ctx->r16);
}
