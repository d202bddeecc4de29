// The flying strike with its pose on the opponent, the ticking shot in two
// speeds, and the trail shot in four flight modes that leaves after-images
// as it flies.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcFlightRoutine = 0x3CC;
constexpr int32_t kProcTrailCountdown = 0x3D0;
constexpr int32_t kProcMode = 0x3E8;
constexpr int32_t kProcCountdown = 0x440;  // ticking shot: the speed, then the sound countdown
constexpr int32_t kStrikeObject = int32_t(0x80079880);
constexpr int32_t kTickingObject = int32_t(0x80079B68);
constexpr int32_t kTicking = int32_t(0x80079C30);
constexpr int32_t kTrailObject = int32_t(0x80079DE0);
constexpr int32_t kTrailFlight = int32_t(0x80079EF4);
constexpr int32_t kTrail = int32_t(0x80079F88);
constexpr int32_t kAfterImage = int32_t(0x80079FEC);
constexpr int32_t kAfterImageKind = 286;
constexpr int32_t kRecoil = -167116;

void strike_box(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t x) {
    ctx->r4 = x;
    ctx->r5 = 23;
    ctx->r6 = 41;
    ctx->r7 = 10;
    func_800799C8(rdram, ctx);
}

void ticking_shot(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t stamps, int32_t speed) {
    stamp(rdram, ctx, stamps);
    set_state(rdram, 34);
    ctx->r4 = speed;
    func_80079B0C(rdram, ctx);
}

void trail_shot(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t mode) {
    ctx->r4 = mode;
    func_80079D04(rdram, ctx);
}

}  // namespace

// The flying strike move (state code 35). Never returns.
ZRV_FUNC void func_80079800(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 35);
    own_sound(rdram, ctx, 8);
    play_set1(rdram, ctx, 3, 6);
    spawn_driver(rdram, ctx, kStrikeObject);
    set_state(rdram, kWindingDownState);
    sleep(rdram, ctx, 31);
    play_to_end(rdram, ctx, 4);
    end_action(rdram, ctx);
}

// The strike object: two box tests, then the flight with move 18. Never
// returns.
ZRV_FUNC void func_80079880(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    property(rdram, ctx, 18);
    select_segment(rdram, ctx, 1, 6, 3);
    strike_box(rdram, ctx, 75);
    strike_box(rdram, ctx, 120);
    push(rdram, ctx, ctx->r16, 0x66666, 3);
    fly(rdram, ctx, ctx->r16, 18);
    func_80079920(rdram, ctx);
}

// The strike's end: effect 47 on the opponent, the pose, then the end of
// the object. Never returns.
ZRV_FUNC void func_80079920(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    set_state(rdram, kHitState);
    ctx->r16 = own_object(rdram);
    stop_object(rdram, ctx->r16);
    MEM_W(GameProcess::budget, current(rdram)) = opponent_object(rdram);
    select_animation(rdram, ctx, 1, 7);
    ctx->r4 = 47;
    func_8002A820(rdram, ctx);
    onto_opponent_turned(rdram, ctx, ctx->r16, -153);
    select_segment(rdram, ctx, 1, 6, 4);
    play_to_end(rdram, ctx, 3);
    destroy(rdram, ctx, ctx->r16);
}

// a0-a3 = box (x, y, width, height): one animation step, 2 ticks, then the
// box test with move 18; a hit (not on character 16 under its guard) ends
// the strike and does not return.
ZRV_FUNC void func_800799C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x30, 4>;
    Frame::enter(rdram, ctx);
    keep_box(ctx);
    one_step(rdram, ctx, own_object(rdram));
    sleep(rdram, ctx, 2);
    ctx->r4 = own_object(rdram);
    ctx->r5 = 18;
    ctx->r6 = ctx->r16;
    ctx->r7 = ctx->r17;
    MEM_W(0x10, ctx->r29) = S32(ctx->r18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r19);
    func_8003E2A0(rdram, ctx);
    if (U32(ctx->r2) == kYes) {
        func_8007F5C0(rdram, ctx);
        if (U32(ctx->r2) == kNo) {
            func_80079920(rdram, ctx);
            return;
        }
    }
    Frame::leave(rdram, ctx);
}

// The fast ticking shot (5.6 per tick).
ZRV_FUNC void func_80079A5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ticking_shot(rdram, ctx, fast_stamps, 0x59999);
}

// The slow ticking shot (2.4 per tick).
ZRV_FUNC void func_80079AB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ticking_shot(rdram, ctx, slow_stamps, 0x26666);
}

// a0 = speed: the ticking shot's body; the object's process gets the
// speed in +0x440. Never returns.
ZRV_FUNC void func_80079B0C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    play_set1(rdram, ctx, 3, 5);
    spawn_driver(rdram, ctx, kTickingObject);
    MEM_W(kProcCountdown, ctx->r2) = S32(ctx->r16);
    sleep(rdram, ctx, 8);
    play_to_end(rdram, ctx, 4);
    end_action(rdram, ctx);
}

// The ticking shot object: the flight with move 17 and its sound every 3
// ticks, then the closing animation. Never returns.
ZRV_FUNC void func_80079B68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    select_segment(rdram, ctx, 1, 5, 3);
    push(rdram, ctx, ctx->r16, MEM_W(kProcCountdown, current(rdram)), 3);
    MEM_W(kProcCountdown, current(rdram)) = 3;
    fly(rdram, ctx, ctx->r16, 17, kTicking);
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    MEM_W(GameObject::vel_x, ctx->r16) = MEM_W(GameObject::vel_y, ctx->r16);
    own_sound(rdram, ctx, 5);
    select_segment(rdram, ctx, 1, 5, 4);
    play_to_end(rdram, ctx, 3);
    destroy(rdram, ctx, ctx->r16);
}

// Per tick of the ticking shot: sound 18 every third tick.
ZRV_FUNC void func_80079C30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(kProcCountdown, ctx->r8) = ADD32(MEM_W(kProcCountdown, ctx->r8), -1);
    if (MEM_W(kProcCountdown, ctx->r8) == 0) {
        MEM_W(kProcCountdown, ctx->r8) = 3;
        own_sound(rdram, ctx, 18);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The trail shot that bounces once at the screen edge.
ZRV_FUNC void func_80079C80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    trail_shot(rdram, ctx, 1);
}

// The trail shot bending down.
ZRV_FUNC void func_80079CA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    trail_shot(rdram, ctx, 0x4400);
}

// The trail shot bending up.
ZRV_FUNC void func_80079CC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    trail_shot(rdram, ctx, int32_t(0xFFFF5CCD));
}

// The straight trail shot.
ZRV_FUNC void func_80079CE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    trail_shot(rdram, ctx, 0);
}

// a0 = flight mode: the trail shot move (state code 32); the object's
// process gets the mode in +0x3E8. Never returns.
ZRV_FUNC void func_80079D04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    begin_move(rdram, ctx, 1, 32);
    own_sound(rdram, ctx, 0);
    own_sound(rdram, ctx, 3);
    own_sound(rdram, ctx, 4);
    ctx->r4 = 0;
    ctx->r5 = 2;
    func_8000DAC4(rdram, ctx);
    sleep(rdram, ctx, 6);
    play_to_end(rdram, ctx, 4);
    push(rdram, ctx, MEM_W(GameProcess::attached, current(rdram)), 0x73333, 0xFFFF);
    spawn_driver(rdram, ctx, kTrailObject);
    MEM_W(kProcMode, ctx->r2) = S32(ctx->r16);
    set_state(rdram, kWindingDownState);
    sleep(rdram, ctx, 32);
    play_to_end(rdram, ctx, 3);
    end_action(rdram, ctx);
}

// The trail shot object: the flight with move 20 and its per-tick routine;
// after the hit it recoils up and back when guarded, else flies on
// through, until it leaves the screen. Never returns.
ZRV_FUNC void func_80079DE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    MEM_W(kProcTrailCountdown, current(rdram)) = 2;
    select_animation(rdram, ctx, 1, 4);
    push(rdram, ctx, ctx->r16, 0x73333, 2);
    fly(rdram, ctx, ctx->r16, 20, kTrailFlight);
    if (MEM_HU(0, alt_sound_switch) == 1) {
        frame_delay(rdram, ctx, 2);
        MEM_W(GameObject::vel_y, ctx->r16) = kRecoil;
        MEM_W(GameObject::vel_x, ctx->r16) = SUB32(0, MEM_W(GameObject::vel_x, ctx->r16));
    } else {
        set_state(rdram, kHitState);
        MEM_H(GameObject::sort_key, ctx->r16) = 80;
    }
    tick_until_off_screen(rdram, ctx, ctx->r16);
    destroy(rdram, ctx, ctx->r16);
}

// Per tick of the trail shot: the trail; mode 1 turns back once at the
// screen edge (the trail stays), other modes bend the path by the mode.
ZRV_FUNC void func_80079EF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    func_80079F88(rdram, ctx);
    ctx->r16 = MEM_W(kProcMode, current(rdram));
    if (ctx->r16 == 1) {
        ctx->r4 = own_object(rdram);
        func_8007F8F4(rdram, ctx);
        if (U32(ctx->r2) != kYes) {
            ctx->r8 = own_object(rdram);
            MEM_W(GameObject::vel_x, ctx->r8) = SUB32(0, MEM_W(GameObject::vel_x, ctx->r8));
            MEM_W(kProcFlightRoutine, current(rdram)) = kTrail;
        }
    } else if (ctx->r16 != 0) {
        ctx->r8 = own_object(rdram);
        MEM_W(GameObject::vel_y, ctx->r8) = ADD32(MEM_W(GameObject::vel_y, ctx->r8), ctx->r16);
    }
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The trail: every second tick an after-image process (kind 286).
ZRV_FUNC void func_80079F88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(kProcTrailCountdown, ctx->r8) = ADD32(MEM_W(kProcTrailCountdown, ctx->r8), -1);
    if (MEM_W(kProcTrailCountdown, ctx->r8) == 0) {
        ctx->r4 = kAfterImageKind;
        ctx->r5 = kAfterImage;
        func_8005A380(rdram, ctx);
        MEM_W(kProcTrailCountdown, current(rdram)) = 2;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The after-image: a sprite of the shot's second animation segment on the
// shot, played once, then gone with its process. Never returns.
ZRV_FUNC void func_80079FEC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);  // the shot
    MEM_W(GameProcess::budget, current(rdram)) = S32(ctx->r16);
    MEM_H(GameObject::character, ctx->r16) = 16;
    select_segment(rdram, ctx, 1, 4, 2);
    ctx->r8 = ADD32(MEM_W(GameObject::anim_base, ctx->r16), MEM_W(0, MEM_W(GameProcess::anim_cursor, current(rdram))));
    effect_from_frame(rdram, ctx, ctx->r16, ctx->r8);
    ctx->r17 = ctx->r2;
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = ADD32(MEM_W(GameProcess::anim_cursor, ctx->r8), 4);
    ctx->r4 = ctx->r17;
    ctx->r5 = ctx->r16;
    func_8006E02C(rdram, ctx);
    to_draw_list(rdram, ctx, ctx->r17);
    ctx->r4 = 3;
    func_8000E59C(rdram, ctx);
    remove_sprite(rdram, ctx, ctx->r17);
    func_8005A69C(rdram, ctx);
}
