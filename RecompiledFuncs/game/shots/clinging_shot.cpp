// The clinging shot that holds on to the opponent after a clean hit, the
// arcing drop under gravity, the close burst with its effect ahead, and
// the screen runner that crosses the screen and carries off the opponent
// it catches.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcRunnerFighter = 0x3CC;
constexpr int32_t kProcSavedY = 0x424;
constexpr int32_t kProcTicks = 0x440;
constexpr uint32_t kClinging = 12;
constexpr int32_t kClingObject = int32_t(0x8007A2B4);
constexpr int32_t kDropObject = int32_t(0x8007A4DC);
constexpr int32_t kGravity = int32_t(0x8007A550);
constexpr int32_t kBurstObject = int32_t(0x8007A658);
constexpr int32_t kRunner = int32_t(0x8007A7E8);

// The attached effect object on the fighter, 20 pixels down, and the
// clinging shot's process.
void launch_cling(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr fighter) {
    ctx->r4 = fighter;
    ctx->r5 = MEM_W(GameProcess::attached, current(rdram));
    func_8000DD94(rdram, ctx);
    move_by(rdram, ctx, MEM_W(GameProcess::attached, current(rdram)), 0, 20);
    spawn_driver(rdram, ctx, kClingObject);
    play_to_end(rdram, ctx, 3);
}

}  // namespace

// The clinging shot move: state code 31 in the air (then the fall), 30 on
// the ground. Never returns.
ZRV_FUNC void func_8007A14C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    own_sound(rdram, ctx, 0);
    stamp(rdram, ctx, cling_stamps);
    ctx->r4 = ctx->r16;
    func_8003E07C(rdram, ctx);
    if (U32(ctx->r2) == kYes) {
        begin_move(rdram, ctx, 0, 0);
        set_state(rdram, 31);
        play_set1(rdram, ctx, 2, 0);
        launch_cling(rdram, ctx, ctx->r16);
        func_80040BA0(rdram, ctx);
    } else {
        begin_move(rdram, ctx, 1, 30);
        play_set0(rdram, ctx, 3, 36);
        launch_cling(rdram, ctx, ctx->r16);
        set_state(rdram, kWindingDownState);
        sleep(rdram, ctx, 32);
        play_to_end(rdram, ctx, 3);
    }
    end_action(rdram, ctx);
}

// The clinging shot object (kind 0x706, 0x806 for side 2): the flight with
// move 19; after a clean hit it clings to the opponent while the
// opponent's +0x414 is 12 (at least a tick), then it bounces off up and
// back. Never returns.
ZRV_FUNC void func_8007A2B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    MEM_H(GameProcess::kind, current(rdram)) = MEM_HU(GameObject::id, ctx->r16) == 2 ? 0x806 : 0x706;
    select_segment(rdram, ctx, 0, 36, 4);
    push(rdram, ctx, ctx->r16, 0x66666, 2);
    fly(rdram, ctx, ctx->r16, 19);
    set_state(rdram, kHitState);
    MEM_H(GameObject::sort_key, ctx->r16) = 80;
    if (!guarded(rdram)) {
        own_sound(rdram, ctx, 1);
        stop_object(rdram, ctx->r16);
        do {
            MEM_W(kProcSavedY, current(rdram)) = MEM_W(GameObject::pos_y, ctx->r16);
            func_8006D9E8(rdram, ctx);
            turn(rdram, ctx, ctx->r16);
            MEM_W(GameObject::pos_y, ctx->r16) = MEM_W(kProcSavedY, current(rdram));
            move_by(rdram, ctx, ctx->r16, -38, 0);
            one_step(rdram, ctx, ctx->r16);
            one_step(rdram, ctx, ctx->r16);
            sleep(rdram, ctx, 1);
        } while (MEM_HU(GameProcess::wait_tag, opponent_process(rdram)) == kClinging);
        push(rdram, ctx, ctx->r16, 0x8CCCC, 5);
    }
    own_sound(rdram, ctx, 3);
    frame_delay(rdram, ctx, 2);
    MEM_W(GameObject::vel_y, ctx->r16) = -0x44000;
    MEM_W(GameObject::vel_x, ctx->r16) = SUB32(0, MEM_W(GameObject::vel_x, ctx->r16));
    tick_until_off_screen(rdram, ctx, ctx->r16);
    destroy(rdram, ctx, ctx->r16);
}

// The arcing drop move (state code 41); the dropped object's process
// inherits the script one segment on. Returns.
ZRV_FUNC void func_8007A44C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 41);
    play_set0(rdram, ctx, 4, 6);
    sleep(rdram, ctx, 4);
    ctx->r16 = MEM_W(GameProcess::anim_cursor, current(rdram));
    func_8000D1A4(rdram, ctx);
    own_sound(rdram, ctx, 5);
    spawn_driver(rdram, ctx, kDropObject);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(ctx->r16);
    play_to_end(rdram, ctx, 5);
    Frame::leave(rdram, ctx);
}

// The dropped object: the flight with move 3 under gravity, then effect 16
// where it hit. Never returns.
ZRV_FUNC void func_8007A4DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    push(rdram, ctx, ctx->r16, 0x80000, 3);
    fly(rdram, ctx, ctx->r16, 3, kGravity);
    ctx->r4 = ctx->r16;
    ctx->r5 = 0;
    ctx->r6 = 0;
    func_8007B7F4(rdram, ctx);
    destroy(rdram, ctx, ctx->r16);
}

// Per tick of the drop: the vertical velocity grows by 0x4400.
ZRV_FUNC void func_8007A550(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = own_object(rdram);
    MEM_W(GameObject::vel_y, ctx->r8) = ADD32(MEM_W(GameObject::vel_y, ctx->r8), 0x4400);
}

// The close burst move (state code 40): the burst object's process, then
// the effect object attached before the move is removed. Returns.
ZRV_FUNC void func_8007A570(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 40);
    play_set0(rdram, ctx, 3, 36);
    ctx->r8 = current(rdram);
    ctx->r16 = MEM_W(GameProcess::anim_cursor, ctx->r8);
    ctx->r17 = MEM_W(GameProcess::attached, ctx->r8);
    own_sound(rdram, ctx, 1);
    select_animation(rdram, ctx, 0, 23);
    ctx->r4 = own_object(rdram);
    func_8007F9E8(rdram, ctx);
    ctx->r18 = ctx->r2;
    to_draw_list(rdram, ctx, ctx->r18);
    move_by(rdram, ctx, ctx->r18, -16, -5);
    spawn_driver(rdram, ctx, kBurstObject);
    sleep(rdram, ctx, 32);
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = S32(ctx->r16);
    MEM_W(GameProcess::attached, ctx->r8) = S32(ctx->r17);
    func_8006D288(rdram, ctx);
    play_to_end(rdram, ctx, 4);
    Frame::leave(rdram, ctx);
}

// The burst object: the flight with move 4, then effect 5 ahead of it.
// Never returns.
ZRV_FUNC void func_8007A658(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    push(rdram, ctx, ctx->r16, 0x80000, 3);
    fly(rdram, ctx, ctx->r16, 4);
    effect5_ahead_then_destroy(rdram, ctx, ctx->r16);
}

// The runner move (state code 28): the runner made from the fighter, its
// process told the fighter's process (+0x3CC). Never returns.
ZRV_FUNC void func_8007A704(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    set_state(rdram, 28);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 6);
    play_set1(rdram, ctx, 4, 3);
    sleep(rdram, ctx, 8);
    ctx->r8 = current(rdram);
    ctx->r16 = MEM_W(GameProcess::anim_cursor, ctx->r8);
    ctx->r17 = MEM_W(GameProcess::attached, ctx->r8);
    MEM_W(GameProcess::budget, ctx->r8) = S32(ctx->r17);
    MEM_W(GameProcess::attached, ctx->r8) = 0;
    select_animation(rdram, ctx, 1, 2);
    ctx->r4 = own_object(rdram);
    func_8007F9E8(rdram, ctx);
    spawn_driver(rdram, ctx, kRunner);
    MEM_W(kProcRunnerFighter, ctx->r2) = S32(current(rdram));
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = S32(ctx->r16);
    MEM_W(GameProcess::budget, ctx->r8) = S32(ctx->r17);
    MEM_W(GameProcess::attached, ctx->r8) = S32(ctx->r17);
    sleep(rdram, ctx, 24);
    play_to_end(rdram, ctx, 3);
    end_action(rdram, ctx);
}

// The runner (kind 0x206): it enters near one edge of the screen and
// crosses it, testing for a catch each tick; it may leave the screen only
// after its first 16 ticks. Never returns.
ZRV_FUNC void func_8007A7E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    MEM_H(GameProcess::kind, current(rdram)) = 0x206;
    MEM_H(GameObject::pos_y, ctx->r16) = MEM_H(0, floor_y);
    turn(rdram, ctx, ctx->r16);
    MEM_H(GameObject::pos_x, ctx->r16) = ADD32(MEM_H(0, view_x), 159);
    move_by(rdram, ctx, ctx->r16, -153, 0);
    to_draw_list(rdram, ctx, ctx->r16);
    select_animation(rdram, ctx, 1, 2);
    push(rdram, ctx, ctx->r16, 0x66666, 2);
    own_sound(rdram, ctx, 5);
    MEM_W(kProcTicks, current(rdram)) = 16;
    do {
        sleep(rdram, ctx, 1);
        func_8007A910(rdram, ctx);
        func_8000E184(rdram, ctx);
        ctx->r8 = current(rdram);
        MEM_W(kProcTicks, ctx->r8) = ADD32(MEM_W(kProcTicks, ctx->r8), -1);
    } while (MEM_W(kProcTicks, current(rdram)) != 0);
    for (;;) {
        sleep(rdram, ctx, 1);
        func_8007A910(rdram, ctx);
        ctx->r4 = ctx->r16;
        func_8007F8F4(rdram, ctx);
        if (U32(ctx->r2) == kNo) {
            break;
        }
        func_8000E184(rdram, ctx);
    }
    destroy(rdram, ctx, ctx->r16);
}

// The runner's catch test: nothing against characters 30 and 31; the
// runner vanishes when its fighter has flag 0x04; on a catch with move 19
// (kind 0x207) it rides the opponent while it reacts (state 0x503), then
// leaves at 12.8 per tick. Returns when nothing is caught.
ZRV_FUNC void func_8007A910(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    func_80061654(rdram, ctx);
    if (U32(ctx->r2) == kYes) {
        Frame::leave(rdram, ctx);
        return;
    }
    if ((MEM_HU(GameProcess::control_bits, MEM_W(kProcRunnerFighter, current(rdram))) & 0x04) != 0) {
        destroy(rdram, ctx, ctx->r16);
        return;
    }
    hit_test(rdram, ctx, 19);
    if (U32(ctx->r2) == kNo) {
        Frame::leave(rdram, ctx);
        return;
    }
    MEM_H(GameProcess::kind, current(rdram)) = 0x207;
    own_sound(rdram, ctx, 5);
    stop_object(rdram, ctx->r16);
    ctx->r17 = MEM_H(GameObject::pos_y, ctx->r16);
    ctx->r4 = opponent_object(rdram);
    ctx->r5 = ctx->r16;
    func_8000DD94(rdram, ctx);
    MEM_H(GameObject::pos_y, ctx->r16) = S32(ctx->r17);
    for (;;) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        func_800617A8(rdram, ctx);
        if (U32(ctx->r2) != kYes || opponent_broke_free(rdram)) {
            break;
        }
    }
    push(rdram, ctx, ctx->r16, 0xCCCCC, 0xFFFF);
    do {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        ctx->r4 = ctx->r16;
        func_8007F8F4(rdram, ctx);
    } while (U32(ctx->r2) != kNo);
    destroy(rdram, ctx, ctx->r16);
}
