// The leap throw: the thrower leaps high with the held opponent, comes
// down past the ground level and slams it.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kSlam = int32_t(0x80041448);
// Y grows downward: the leap starts with a negative vel_y, and the descent ends once pos_y reaches
// the floor plus this. With the floor at 200 the loop goes on at 212 and stops at 213 or beyond.
constexpr int32_t kPastGround = 13;

void follow(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own_object(rdram);
    func_80042444(rdram, ctx);
}
void stop(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = object;
    func_8003DB54(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_800422A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_80042698(rdram, ctx);
    ctx->r4 = 3;
    func_80042668(rdram, ctx);
    sleep(rdram, ctx, 4);
    own_sound(rdram, ctx, 7);
    ctx->r4 = 4;
    func_8000E13C(rdram, ctx);
    ctx->r4 = current(rdram);
    ctx->r5 = own_object(rdram);
    ctx->r6 = 0x19999;
    func_8006EBB0(rdram, ctx);
    MEM_W(GameObject::vel_y, own_object(rdram)) = int32_t(0xFFEB999A);
    MEM_W(GameObject::accel_y, own_object(rdram)) = 0x16199;
    // The speeds must be set before this call, which copies them to the held opponent so that both
    // rise together.
    follow(rdram, ctx);
    do {
        sleep(rdram, ctx, 1);
        // An opponent that breaks free gets no more of the thrower's speeds or animation steps,
        // but the loop goes on so that the thrower still comes down.
        if (!opponent_broke_free(rdram)) {
            follow(rdram, ctx);
            const gpr p = current(rdram);
            // At 0 the countdown is reloaded from the period, so a period of 4 steps the pair
            // every fourth tick. A zero word at the cursor ends the script, and stepping stops
            // there.
            MEM_H(GameProcess::frame_countdown, p) = ADD32(MEM_HU(GameProcess::frame_countdown, p), -1);
            if (MEM_HU(GameProcess::frame_countdown, p) == 0) {
                MEM_H(GameProcess::frame_countdown, p) = MEM_H(GameProcess::anim_period, p);
                if (MEM_W(0, MEM_W(GameProcess::anim_cursor, p)) != 0) func_8000E3CC(rdram, ctx);
            }
        }
    } while (MEM_H(GameObject::pos_y, own_object(rdram)) < ADD32(MEM_H(GameProcess::floor, current(rdram)), kPastGround));
    MEM_H(0, hold_countdown) = 64;
    ctx->r4 = 8;
    ctx->r5 = 8;
    func_8002A750(rdram, ctx);
    func_8000531C(rdram, ctx);
    ctx->r4 = 2;
    func_80005140(rdram, ctx);
    stop(rdram, ctx, own_object(rdram));
    stop(rdram, ctx, opponent_object(rdram));
    if (!opponent_broke_free(rdram)) {
        ctx->r4 = S64(kSlam);
        func_80042580(rdram, ctx);
    }
    sleep(rdram, ctx, 14);
    ctx->r4 = own_object(rdram);
    func_8006D1CC(rdram, ctx);
    // Takes back the overshoot of 13 or more that ended the descent, so the thrower finishes at
    // floor level.
    MEM_H(GameObject::pos_y, own_object(rdram)) = MEM_H(GameProcess::floor, current(rdram));
    func_8003DC90(rdram, ctx);
    end_action(rdram, ctx);
}

// a0 = the thrower's object: the held opponent takes its speeds, and its
// player's push word the horizontal one.
ZRV_FUNC void func_80042444(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The budget field holds the held opponent's object here, not an amount.
    const gpr held = MEM_W(GameProcess::budget, current(rdram));
    MEM_W(GameObject::vel_x, held) = MEM_W(GameObject::vel_x, ctx->r4);
    MEM_W(GameObject::vel_y, held) = MEM_W(GameObject::vel_y, ctx->r4);
    // Read while r4 is still the thrower, before it is replaced by the held object.
    ctx->r5 = MEM_W(GameObject::vel_x, ctx->r4);
    ctx->r4 = held;
    func_8003DB80(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
