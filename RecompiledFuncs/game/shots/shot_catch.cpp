// The shot that catches: the thrower's shot with its three close tests and
// its flight, the caught fighter's reaction with its extra shake, and the
// carry that steers the caught fighter while the thrower holds it.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcSteering = 0x3B8;  // holder: address of the steering halfword
constexpr int32_t kProcHolder = 0x3DC;    // carry process: the holder
constexpr int32_t kProcHeartbeat = 0x414;
constexpr int32_t kProcLink = 0x440;  // holder: the carry; carry: cool-down; caught: 2 while shaking
constexpr int32_t kCaught = 0x50B;
constexpr int32_t kReleased = 0x636;
constexpr int32_t kHolding = 0x30E;
constexpr int32_t kCarryKind = 298;
constexpr int32_t kAlive = 25;
constexpr int32_t kStep = 12;
constexpr int32_t kCoolDown = 4;
constexpr int32_t kShot = int32_t(0x80077064);
constexpr int32_t kCarry = int32_t(0x80077690);
constexpr int32_t kHold = int32_t(0x800775E0);

// func_80077274 with its two stack words (move 29, 3 ticks); the frame's
// stack words must be free.
void close_test(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t x, int32_t w) {
    ctx->r4 = x;
    ctx->r5 = 45;
    ctx->r6 = w;
    ctx->r7 = 17;
    MEM_W(0x10, ctx->r29) = 29;
    MEM_W(0x14, ctx->r29) = 3;
    func_80077274(rdram, ctx);
}

// `ticks` waits of one tick (the count in s5); true as soon as the
// opponent has left its holding state.
bool waited_out_of_hold(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr ticks) {
    for (ctx->r21 = 0; ctx->r21 < ticks; ++ctx->r21) {
        sleep(rdram, ctx, 1);
        if (opponent_state(rdram) != kHolding) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The shot move (state code 46): the shot's process drives +0x440. Never
// returns.
ZRV_FUNC void func_80076FF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 46);
    own_sound(rdram, ctx, 9);
    play_set1(rdram, ctx, 3, 29);
    spawn_driver(rdram, ctx, kShot);
    wind_down(rdram, ctx, 48);
    play_to_end(rdram, ctx, 3);
    end_action(rdram, ctx);
}

// The shot: three growing close tests, else the flight; it steps back from
// the hit and starts the carry against a caught opponent. Never returns.
ZRV_FUNC void func_80077064(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 2>::enter(rdram, ctx);
    ctx->r17 = own_object(rdram);
    select_segment(rdram, ctx, 1, 29, 3);
    property(rdram, ctx, 29);
    ctx->r16 = 0;
    close_test(rdram, ctx, 69, 32);
    if (U32(ctx->r2) == kYes) {
        ctx->r16 = 64;
    } else {
        close_test(rdram, ctx, 87, 35);
        if (U32(ctx->r2) == kYes) {
            ctx->r16 = 51;
        } else {
            close_test(rdram, ctx, 112, 41);
            if (U32(ctx->r2) == kYes) {
                ctx->r16 = 44;
            }
        }
    }
    if (ctx->r16 == 0) {
        push(rdram, ctx, ctx->r17, 0x80000, 3);
        fly(rdram, ctx, ctx->r17, 29);
        stop_object(rdram, ctx->r17);
        ctx->r16 = 19;
    }
    move_by(rdram, ctx, ctx->r17, SUB32(0, ctx->r16), 0);
    stop_object(rdram, ctx->r17);
    ctx->r4 = 0;
    func_8002A820(rdram, ctx);
    set_state(rdram, kHitState);
    ctx->r4 = ctx->r17;
    func_8003DB54(rdram, ctx);
    own_sound(rdram, ctx, 13);
    sleep(rdram, ctx, 2);
    ctx->r8 = opponent_process(rdram);
    if (!has_broken_free(rdram, ctx->r8) && MEM_HU(GameProcess::action_code, ctx->r8) == kCaught) {
        ctx->r4 = kCarryKind;
        ctx->r5 = kCarry;
        func_8005A380(rdram, ctx);
        MEM_W(kProcHolder, ctx->r2) = MEM_W(GameProcess::opponent_process, opponent_process(rdram));
    }
    push(rdram, ctx, ctx->r17, 0x19999, 0);
    select_segment(rdram, ctx, 1, 29, 4);
    play_to_end(rdram, ctx, 5);
    destroy(rdram, ctx, ctx->r17);
}

// a0-a3 = box (x, y, width, height), sp+0x10 = move, sp+0x14 = ticks: one
// animation step, the wait, then the box test. v0 = 0x8000 on a hit, else
// 0x4000.
ZRV_FUNC void func_80077274(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x30, 4>;
    Frame::enter(rdram, ctx);
    keep_box(ctx);
    one_step(rdram, ctx, own_object(rdram));
    sleep(rdram, ctx, MEM_W(0x30 + 0x14, ctx->r29));
    box_test(rdram, ctx, MEM_W(0x30 + 0x10, ctx->r29));
    ctx->r2 = U32(ctx->r2) == kYes ? kYes : kNo;
    Frame::leave(rdram, ctx);
}

// The caught reaction (state code 0x50B, then 0x636): a shake, a longer
// one while the catcher holds, then the fall or the floor line. Never
// returns.
ZRV_FUNC void func_8007741C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = 0;
    ctx->r6 = 0;
    ctx->r7 = 0;
    func_80057538(rdram, ctx);
    set_state(rdram, kCaught);
    ctx->r16 = own_object(rdram);
    select_animation(rdram, ctx, 0, 30);
    one_step(rdram, ctx, ctx->r16);
    func_80005394(rdram, ctx);
    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) | 0x800;
    ctx->r4 = ctx->r16;
    ctx->r5 = 5;
    ctx->r6 = 5;
    ctx->r7 = 6;
    MEM_W(0x10, ctx->r29) = 3;
    func_8006D674(rdram, ctx);
    ctx->r8 = S32(ctx->r16) == MEM_W(0, fighter_object_p1) ? player_health_p1 : player_health_p2;
    if (!has_broken_free(rdram, current(rdram)) && !opponent_broke_free(rdram) && MEM_HU(0, ctx->r8) != 0 &&
        opponent_state(rdram) == kHolding) {
        MEM_W(kProcLink, current(rdram)) = 2;
        ctx->r4 = ctx->r16;
        ctx->r5 = 5;
        ctx->r6 = 2;
        ctx->r7 = 7;
        func_800772E0(rdram, ctx);
    }
    set_state(rdram, kReleased);
    if (!has_broken_free(rdram, current(rdram))) {
        sleep(rdram, ctx, 8);
        if (!has_broken_free(rdram, current(rdram))) {
            ctx->r4 = ctx->r16;
            func_8003E07C(rdram, ctx);
            if (U32(ctx->r2) == kYes) {
                MEM_W(GameProcess::tick_hook, current(rdram)) = 0;
                ctx->r4 = ctx->r16;
                ctx->r5 = 0;
                ctx->r6 = 0;
                ctx->r7 = 0x8800;
                MEM_W(0x10, ctx->r29) = 4095;
                MEM_W(0x14, ctx->r29) = -1;
                func_8006EC50(rdram, ctx);
                func_800587C0(rdram, ctx);
            } else {
                MEM_H(GameObject::pos_y, ctx->r16) = MEM_H(GameProcess::floor, current(rdram));
            }
        }
    }
    end_action(rdram, ctx);
}

// a0 = object, a1 = offset, a2 = repetitions, a3 = ticks per half: the
// object shaken by (offset, offset) with sound 12 of character 16 while
// the opponent holds. v0 = 0x4000 when all are done, 0x8000 as soon as
// the hold is over.
ZRV_FUNC void func_800772E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x30, 6>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = int16_t(ctx->r5);
    ctx->r18 = U32(ctx->r6) & 0xFFFF;
    ctx->r19 = U32(ctx->r7) & 0xFFFF;
    for (ctx->r20 = 0; ctx->r20 < ctx->r18; ++ctx->r20) {
        MEM_H(GameObject::pos_x, ctx->r16) = ADD32(MEM_H(GameObject::pos_x, ctx->r16), ctx->r17);
        MEM_H(GameObject::pos_y, ctx->r16) = ADD32(MEM_H(GameObject::pos_y, ctx->r16), ctx->r17);
        if (waited_out_of_hold(rdram, ctx, ctx->r19)) {
            ctx->r2 = kYes;
            Frame::leave(rdram, ctx);
            return;
        }
        ctx->r4 = 12;
        ctx->r5 = 16;
        func_800058B0(rdram, ctx);
        MEM_H(GameObject::pos_x, ctx->r16) = SUB32(MEM_H(GameObject::pos_x, ctx->r16), ctx->r17);
        MEM_H(GameObject::pos_y, ctx->r16) = SUB32(MEM_H(GameObject::pos_y, ctx->r16), ctx->r17);
        if (waited_out_of_hold(rdram, ctx, ctx->r19)) {
            ctx->r2 = kYes;
            Frame::leave(rdram, ctx);
            return;
        }
    }
    ctx->r2 = kNo;
    Frame::leave(rdram, ctx);
}

// The carry (kind 298): the holder switched to its holding routine, the
// caught fighter's object steered 12 pixels at a time by the holder's
// steering halfword, until either side lets go. Never returns.
ZRV_FUNC void func_80077690(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 4>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    ctx->r16 = MEM_W(kProcHolder, ctx->r8);
    MEM_W(GameProcess::opponent, ctx->r8) = MEM_W(GameProcess::opponent, ctx->r16);
    MEM_W(GameProcess::opponent_process, ctx->r8) = MEM_W(GameProcess::opponent_process, ctx->r16);
    func_800704EC(rdram, ctx);
    ctx->r17 = opponent_object(rdram);
    ctx->r4 = ctx->r16;
    ctx->r5 = kHold;
    func_8006D3B4(rdram, ctx);
    MEM_W(kProcLink, ctx->r16) = S32(current(rdram));
    MEM_W(kProcLink, current(rdram)) = 0;
    MEM_H(kProcHeartbeat, current(rdram)) = kAlive;
    sleep(rdram, ctx, 1);
    MEM_H(kProcHeartbeat, current(rdram)) = 0;
    ctx->r18 = 0;  // sound countdown
    for (;;) {
        if (opponent_broke_free(rdram) || MEM_HU(GameProcess::action_code, ctx->r16) != kHolding) {
            break;
        }
        ctx->r19 = MEM_W(kProcLink, current(rdram));  // g
        if (ctx->r19 != 0) {
            ctx->r19 = SUB32(ctx->r19, 1);
            MEM_W(kProcLink, current(rdram)) = S32(ctx->r19);
        }
        if (ctx->r18 == 0) {
            ctx->r4 = 12;
            ctx->r5 = 16;
            func_800058B0(rdram, ctx);
            ctx->r18 = 14;
        }
        ctx->r10 = MEM_HU(0, MEM_W(kProcSteering, ctx->r16));
        bool rise = false;
        if (ctx->r19 == 0) {
            rise = (ctx->r10 & 0x1000) != 0;
            if (!rise && (MEM_HU(GameProcess::control_bits, ctx->r16) & 1) == 0) {
                ctx->r4 = 500;
                func_8006E50C(rdram, ctx);
                rise = U32(ctx->r2) == kYes;
            }
        }
        ctx->r9 = ctx->r19;  // the new cool-down
        if (rise) {
            const int32_t top = MEM_H(0, view_y) - 32;
            const int32_t y = MEM_H(GameObject::pos_y, ctx->r17) - kStep;
            MEM_H(GameObject::pos_y, ctx->r17) = y < top ? top : y;
            ctx->r9 = kCoolDown;
        } else if ((MEM_HU(0, MEM_W(kProcSteering, ctx->r16)) & 0x4000) != 0 && ctx->r19 == 0) {
            const int32_t floor = MEM_H(GameProcess::floor, MEM_W(GameProcess::opponent_process, ctx->r16));
            const int32_t y = MEM_H(GameObject::pos_y, ctx->r17) + kStep;
            MEM_H(GameObject::pos_y, ctx->r17) = y > floor ? floor : y;
            ctx->r9 = kCoolDown;
        }
        ctx->r10 = MEM_HU(0, MEM_W(kProcSteering, ctx->r16));
        const int32_t left = MEM_H(0, view_x);
        if ((ctx->r10 & 0x2000) != 0 && ctx->r19 == 0) {
            const int32_t x = MEM_H(GameObject::pos_x, ctx->r17) + kStep;
            MEM_H(GameObject::pos_x, ctx->r17) = x > left + 287 ? left + 287 : x;
            ctx->r9 = kCoolDown;
        } else if ((ctx->r10 & 0x8000) != 0 && ctx->r19 == 0) {
            const int32_t x = MEM_H(GameObject::pos_x, ctx->r17) - kStep;
            MEM_H(GameObject::pos_x, ctx->r17) = x < left + 32 ? left + 32 : x;
            ctx->r9 = kCoolDown;
        }
        MEM_W(kProcLink, current(rdram)) = S32(ctx->r9);
        if (opponent_state(rdram) != kCaught) {
            break;
        }
        MEM_H(kProcHeartbeat, current(rdram)) = kAlive;
        sleep(rdram, ctx, 1);
        MEM_H(kProcHeartbeat, current(rdram)) = 0;
        ctx->r18 = SUB32(ctx->r18, 1);
    }
    func_8005A69C(rdram, ctx);
}

// The catcher's holding routine (state code 0x30E) while its carry lives.
// Never returns.
ZRV_FUNC void func_800775E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8003DB54(rdram, ctx);
    func_8000FAC0(rdram, ctx);
    set_state(rdram, kHolding);
    for (;;) {
        sleep(rdram, ctx, 1);
        if (opponent_broke_free(rdram)) {
            break;
        }
        if (has_broken_free(rdram, current(rdram))) {
            func_8006D628(rdram, ctx);
        }
        if (MEM_HU(kProcHeartbeat, MEM_W(kProcLink, current(rdram))) != kAlive) {
            break;
        }
    }
    end_action(rdram, ctx);
}
