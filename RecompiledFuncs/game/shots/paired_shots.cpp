// The paired shots (one or two) that burst high over the opponent, and the
// reaching strike: five growing reach steps, a tip that flies on when all
// miss, and the hit object on the opponent.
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

constexpr int32_t kProcFast = 0x444;  // fighter: 1 after a 0x507 start; shot: its speed
constexpr uint32_t kStunned = 0x507;
constexpr int32_t kShotObject = int32_t(0x8007AC30);
constexpr int32_t kTip = int32_t(0x8007B000);
constexpr int32_t kHitObject = int32_t(0x8007B094);
constexpr int32_t kReachClose = int32_t(0x8007AEC8);
constexpr int32_t kSlow = 0x66666;
constexpr int32_t kFastSpeed = 0x80000;
constexpr uint32_t kSecondForm = 21;

void paired_shot(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 36;
    func_8000D12C(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8007F9E8(rdram, ctx);
    spawn_driver(rdram, ctx, kShotObject);
    MEM_W(kProcFast, ctx->r2) = MEM_W(kProcFast, current(rdram)) == 1 ? kFastSpeed : kSlow;
}

void reach_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t x, int32_t w) {
    ctx->r4 = x;
    ctx->r5 = 38;
    ctx->r6 = w;
    ctx->r7 = 13;
    func_8007AF4C(rdram, ctx);
}

// Character 21's segment of its own animation (17 of set 1), the others'
// of animation 36 of set 0.
void reach_segment(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t own_k, int32_t other_k) {
    if (MEM_HU(GameObject::character, own_object(rdram)) == kSecondForm) {
        select_segment(rdram, ctx, 1, 17, own_k);
    } else {
        select_segment(rdram, ctx, 0, 36, other_k);
    }
}

inline void hit_sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 4;
    ctx->r5 = 3;
    func_800056B0(rdram, ctx);
}

}  // namespace

// The paired shot, one shot.
ZRV_FUNC void func_8007AA68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 0;
    func_8007AAA8(rdram, ctx);
}

// The paired shot, two shots.
ZRV_FUNC void func_8007AA88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 1;
    func_8007AAA8(rdram, ctx);
}

// a0 = 1 for two shots: the paired shot move (state code 27), faster
// against an opponent in state 0x507. Never returns.
ZRV_FUNC void func_8007AAA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) & 0xFFFF;
    begin_move(rdram, ctx, 1, 27);
    own_sound(rdram, ctx, 2);
    if (opponent_state(rdram) == kStunned) {
        MEM_W(kProcFast, current(rdram)) = 1;
        play_set0(rdram, ctx, 1, 36);
    } else {
        MEM_W(kProcFast, current(rdram)) = 0;
        play_set0(rdram, ctx, 3, 36);
    }
    paired_shot(rdram, ctx);
    if (ctx->r16 == 1) {
        sleep(rdram, ctx, 10);
        paired_shot(rdram, ctx);
    }
    set_state(rdram, kWindingDownState);
    sleep(rdram, ctx, ctx->r16 == 1 ? 48 : 32);
    ctx->r4 = 4;
    ctx->r5 = 36;
    func_8000DF4C(rdram, ctx);
    end_action(rdram, ctx);
}

// The paired shot object: a box test, else the flight with move 21; at the
// hit its burst high over the opponent. Never returns.
ZRV_FUNC void func_8007AC30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    ctx->r17 = MEM_W(kProcFast, current(rdram));
    property(rdram, ctx, 21);
    move_by(rdram, ctx, ctx->r16, 6, 27);
    to_draw_list(rdram, ctx, ctx->r16);
    ctx->r4 = ctx->r17 == kSlow ? 3 : 1;
    ctx->r5 = 1;
    func_8000E0C0(rdram, ctx);
    ctx->r4 = 21;
    ctx->r5 = 60;
    ctx->r6 = 5;
    ctx->r7 = 32;
    MEM_W(0x10, ctx->r29) = 16;
    func_8007FB7C(rdram, ctx);
    if (U32(ctx->r2) == kNo) {
        frame_delay(rdram, ctx, 4);
        push(rdram, ctx, ctx->r16, S32(ctx->r17), 4);
        fly(rdram, ctx, ctx->r16, 21);
    }
    own_sound(rdram, ctx, 3);
    ctx->r4 = opponent_object(rdram);
    ctx->r5 = ctx->r16;
    func_8000DD94(rdram, ctx);
    turn(rdram, ctx, ctx->r16);
    move_by(rdram, ctx, ctx->r16, -102, 0);
    MEM_H(GameObject::pos_y, ctx->r16) = ADD32(MEM_H(0, floor_y), -190);
    ctx->r4 = 4;
    ctx->r5 = 8;
    func_8002A750(rdram, ctx);
    stop_object(rdram, ctx->r16);
    ctx->r4 = 67;
    func_8000D12C(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = ADD32(MEM_W(GameProcess::anim_cursor, ctx->r8), 12);
    play_to_end(rdram, ctx, 2);
    destroy(rdram, ctx, ctx->r16);
}

// The reaching strike, second start (state code 26). Never returns.
ZRV_FUNC void func_8007ADA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 26);
    own_sound(rdram, ctx, 0);
    play_set0(rdram, ctx, 3, 36);
    reach_on(rdram, ctx);
}

// The reach: five steps of growing boxes; when all miss, the tip flies on
// and the fighter closes the move. Never returns.
ZRV_FUNC void func_8007AE38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    reach_step(rdram, ctx, 76, 32);
    reach_step(rdram, ctx, 76, 32);
    reach_step(rdram, ctx, 108, 64);
    reach_step(rdram, ctx, 131, 86);
    reach_step(rdram, ctx, 144, 81);
    spawn_driver(rdram, ctx, kTip);
    func_8007AEC8(rdram, ctx);
}

// The reaching strike's close: 16 ticks, then the closing animation.
// Never returns.
ZRV_FUNC void func_8007AEC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    sleep(rdram, ctx, 16);
    reach_segment(rdram, ctx, 3, 4);
    play_to_end(rdram, ctx, 4);
    end_action(rdram, ctx);
}

// a0-a3 = box (x, y, width, height): one animation step of the effect
// object (+0x440), then the box test with move 19: 3 ticks and back on a
// miss; on a hit the hit object and the close, never returning.
ZRV_FUNC void func_8007AF4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x30, 4>;
    Frame::enter(rdram, ctx);
    keep_box(ctx);
    ctx->r8 = current(rdram);
    ctx->r9 = MEM_W(GameProcess::owner, ctx->r8);
    MEM_W(GameProcess::owner, ctx->r8) = MEM_W(GameProcess::budget, ctx->r8);
    MEM_W(0x18, ctx->r29) = S32(ctx->r9);
    one_step(rdram, ctx, MEM_W(GameProcess::budget, ctx->r8));
    MEM_W(GameProcess::owner, current(rdram)) = MEM_W(0x18, ctx->r29);
    box_test(rdram, ctx, 19);
    if (U32(ctx->r2) == kNo) {
        sleep(rdram, ctx, 3);
        Frame::leave(rdram, ctx);
        return;
    }
    hit_sound(rdram, ctx);
    spawn_driver(rdram, ctx, kHitObject);
    func_8007AEC8(rdram, ctx);
}

// The tip: the flight with move 19, then the hit object. Never returns.
ZRV_FUNC void func_8007B000(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    frame_delay(rdram, ctx, 4);
    push(rdram, ctx, ctx->r16, 0x80000, 0xFFFF);
    fly(rdram, ctx, ctx->r16, 19);
    restart_current_process(rdram, ctx, kHitObject);
}

// The hit object on the opponent at its own height, its closing
// animation, then the end of it. Never returns.
ZRV_FUNC void func_8007B094(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    property(rdram, ctx, 19);
    hit_sound(rdram, ctx);
    set_state(rdram, kHitState);
    stop_object(rdram, ctx->r16);
    ctx->r17 = MEM_H(GameObject::pos_y, ctx->r16);
    onto_opponent_turned(rdram, ctx, ctx->r16, -115);
    MEM_H(GameObject::pos_y, ctx->r16) = S32(ctx->r17);
    reach_segment(rdram, ctx, 5, 3);
    play_to_end(rdram, ctx, 4);
    destroy(rdram, ctx, ctx->r16);
}
