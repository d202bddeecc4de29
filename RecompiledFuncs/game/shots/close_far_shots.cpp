// The shots that test the opponent at close range before they fly, the
// holding throw that leaves after-images and bounces off its held
// opponent, the throws whose projectile puffs every 3 ticks and ends in an
// impact at the opponent, and the strike that drops an object from above.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcEntry = 0x3B8;
constexpr int32_t kProcImageTicks = 0x3D0;
constexpr int32_t kProcThrowVariant = 0x3D8;
constexpr int32_t kProcPuffTicks = 0x3DC;
constexpr int32_t kProcHeld = 0x414;
constexpr int32_t kProcTraced = 0x440;
constexpr int32_t kProcOffset = 0x444;
constexpr int32_t kProcOffsetLow = 0x446;
constexpr int32_t kShotPalette = int32_t(0x800BB2DC);
constexpr int32_t kThrowStamps = int32_t(0x80156A84);
constexpr uint32_t kHeldByThrow = 12;
constexpr int32_t kAfterImageKind = 277;
constexpr int32_t kCloseShot = int32_t(0x8007E848);
constexpr int32_t kTripleTestShot = int32_t(0x8007E9B0);
constexpr int32_t kHoldingObject = int32_t(0x8007E5FC);
constexpr int32_t kHoldingTick = int32_t(0x8007E468);
constexpr int32_t kAfterImage = int32_t(0x8007E4DC);
constexpr int32_t kPuffingShot = int32_t(0x8007F098);
constexpr int32_t kPuffTick = int32_t(0x8007F220);
constexpr int32_t kFallingObject = int32_t(0x8007ED1C);

inline bool close_hit(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t move) {
    move_hits(rdram, ctx, object, move);
    return U32(ctx->r2) == kYes;
}

// Set-0 animation `number` and one interpreter step.
inline void set0_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t number) { call1(rdram, ctx, func_8000D3C8, number); }

inline void falling_strike(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t left_offset) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_8006D228, S32(current(rdram)));
    MEM_W(kProcOffset, current(rdram)) = U32(ctx->r2) == kYes ? left_offset : -left_offset;
    func_8007EC98(rdram, ctx);
}

}  // namespace

// ---- Close-or-far shots ----

// The close-or-far shot move (state code 2). Never returns.
ZRV_FUNC void func_8007E3F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 2);
    own_sound(rdram, ctx, 0);
    play_set0(rdram, ctx, 3, 36);
    spawn_driver(rdram, ctx, kCloseShot);
    wind_down(rdram, ctx, 35);
    end_action(rdram, ctx);
}

// The shot: the other palette, a close test of move 19, else the flight
// with move 18; then effect 0 and a slow drift as it plays out. Never
// returns.
ZRV_FUNC void func_8007E848(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    call2(rdram, ctx, func_8006D5DC, kShotPalette, S32(ctx->r16));
    if (close_hit(rdram, ctx, ctx->r16, 19)) {
        move_by(rdram, ctx, ctx->r16, -12, 0);
    } else {
        select_animation(rdram, ctx, 0, 67);
        push(rdram, ctx, ctx->r16, 419430, 3);
        fly(rdram, ctx, ctx->r16, 18);
        stop_object(rdram, ctx->r16);
        move_by(rdram, ctx, ctx->r16, 10, 0);
    }
    helper(rdram, ctx, 0);
    call2(rdram, ctx, func_800056B0, 1, 2);
    set_state(rdram, kHitState);
    push(rdram, ctx, ctx->r16, 104857, 0);
    select_segment(rdram, ctx, 0, 67, 2);
    play_to_end(rdram, ctx, 4);
    destroy(rdram, ctx, ctx->r16);
}

// The second close-or-far move (state code 7). Never returns.
ZRV_FUNC void func_8007E950(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 7);
    play_set0(rdram, ctx, 3, 36);
    spawn_driver(rdram, ctx, kTripleTestShot);
    wind_down(rdram, ctx, 24);
    end_action(rdram, ctx);
}

// Three close tests (moves 19, 20, 20) a step and 3 ticks apart, else the
// flight at 8.0 with move 18; then the end at the opponent. Never returns.
ZRV_FUNC void func_8007E9B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    select_segment(rdram, ctx, 0, 36, 2);
    one_step(rdram, ctx, ctx->r16);
    if (!close_hit(rdram, ctx, ctx->r16, 19)) {
        sleep(rdram, ctx, 3);
        one_step(rdram, ctx, ctx->r16);
        if (!close_hit(rdram, ctx, ctx->r16, 20)) {
            sleep(rdram, ctx, 3);
            one_step(rdram, ctx, ctx->r16);
            if (!close_hit(rdram, ctx, ctx->r16, 20)) {
                sleep(rdram, ctx, 3);
                push(rdram, ctx, ctx->r16, 0x80000, 4);
                fly(rdram, ctx, ctx->r16, 18);
            }
        }
    }
    call1(rdram, ctx, func_8007EAA4, S32(ctx->r16));
}

// a0 = object: stopped, put 200 from the opponent facing it, played out,
// destroyed. Never returns.
ZRV_FUNC void func_8007EAA4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    stop_object(rdram, ctx->r16);
    call2(rdram, ctx, func_8007FA98, S32(ctx->r16), -200);
    select_segment(rdram, ctx, 0, 36, 3);
    play_to_end(rdram, ctx, 3);
    destroy(rdram, ctx, ctx->r16);
}

// ---- The holding throw ----

// The holding throw move (state code 12). Never returns.
ZRV_FUNC void func_8007E7D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 12);
    own_sound(rdram, ctx, 1);
    play_set0(rdram, ctx, 3, 36);
    spawn_driver(rdram, ctx, kHoldingObject);
    play_to_end(rdram, ctx, 3);
    play_to_end(rdram, ctx, 5);
    end_action(rdram, ctx);
}

// The thrown object: the flight with after-images and move 17; at the hit
// it holds on to the opponent while the opponent's +0x414 is 12 (not in
// the global mode), then bounces back off the screen. Never returns.
ZRV_FUNC void func_8007E5FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    select_segment(rdram, ctx, 0, 36, 4);
    ctx->r17 = MEM_W(GameProcess::anim_cursor, current(rdram));
    one_step(rdram, ctx, ctx->r16);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(ctx->r17);
    MEM_W(GameObject::vel_y, ctx->r16) = -111411;
    push(rdram, ctx, ctx->r16, 419430, 4);
    MEM_W(kProcImageTicks, current(rdram)) = 1;
    fly(rdram, ctx, ctx->r16, 17, kHoldingTick);
    set_state(rdram, kHitState);
    MEM_H(GameObject::sort_key, ctx->r16) = 80;
    if (!guarded(rdram)) {
        own_sound(rdram, ctx, 2);
        stop_object(rdram, ctx->r16);
        while (MEM_HU(kProcHeld, opponent_process(rdram)) == kHeldByThrow) {
            call2(rdram, ctx, func_8007FA98, S32(ctx->r16), -83);
            anim_tick(rdram, ctx);
            sleep(rdram, ctx, 1);
        }
        push(rdram, ctx, ctx->r16, 576716, 5);
    }
    own_sound(rdram, ctx, 3);
    select_segment(rdram, ctx, 0, 36, 5);
    frame_delay(rdram, ctx, 4);
    MEM_W(GameObject::vel_y, ctx->r16) = -0x44000;
    turn(rdram, ctx, ctx->r16);
    move_by(rdram, ctx, ctx->r16, -128, -6);
    MEM_W(GameObject::vel_x, ctx->r16) = SUB32(0, MEM_W(GameObject::vel_x, ctx->r16));
    tick_until_off_screen(rdram, ctx, ctx->r16);
    destroy(rdram, ctx, ctx->r16);
}

// Per tick of the holding throw's flight: every 2nd tick an after-image
// (the countdown starts at 1), and gravity 10444.
ZRV_FUNC void func_8007E468(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!ticks_left(rdram, kProcImageTicks)) {
        start_process(rdram, ctx, kAfterImageKind, kAfterImage);
        MEM_W(kProcImageTicks, current(rdram)) = 2;
    }
    ctx->r8 = own_object(rdram);
    MEM_W(GameObject::vel_y, ctx->r8) = ADD32(MEM_W(GameObject::vel_y, ctx->r8), 10444);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// An after-image: a sprite of the traced object's set-1 animation 1 on it,
// its frames 4 ticks each to the end of the segment, then removed. Never
// returns.
ZRV_FUNC void func_8007E4DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    MEM_W(kProcTraced, current(rdram)) = S32(ctx->r16);
    MEM_H(GameObject::character, ctx->r16) = 9;
    select_animation(rdram, ctx, 1, 1);
    effect_from_frame(rdram, ctx, ctx->r16, script_frame(rdram));
    ctx->r17 = ctx->r2;
    call2(rdram, ctx, func_8006E02C, S32(ctx->r17), S32(ctx->r16));
    to_draw_list(rdram, ctx, ctx->r17);
    to_marker(rdram, ctx, 4);
    remove_sprite(rdram, ctx, ctx->r17);
    func_8005A69C(rdram, ctx);
}

// ---- The puffing throws ----

// The throw move (state code 3). Never returns.
ZRV_FUNC void func_8007EE4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 3);
    call1(rdram, ctx, func_8007EF58, S32(own_object(rdram)));
    stamp(rdram, ctx, kThrowStamps);
    wind_down(rdram, ctx, 22);
    end_action(rdram, ctx);
}

// The double throw move (state code 4): a second projectile (+0x3D8 = 1)
// and a second push back. Never returns.
ZRV_FUNC void func_8007EAF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 4);
    call1(rdram, ctx, func_8007EF58, S32(own_object(rdram)));
    one_step(rdram, ctx, own_object(rdram));
    sleep(rdram, ctx, 6);
    own_sound(rdram, ctx, 0);
    spawn_driver(rdram, ctx, kPuffingShot);
    MEM_W(kProcThrowVariant, current(rdram)) = 1;
    away(rdram, ctx, 0x33333);
    one_step(rdram, ctx, own_object(rdram));
    sleep(rdram, ctx, 32);
    stamp(rdram, ctx, kThrowStamps);
    clear_motion(rdram, ctx, own_object(rdram));
    play_to_end(rdram, ctx, 7);
    end_action(rdram, ctx);
}

// a0 = own object: the wind-up, the projectile (+0x3D8 = 0), the push back
// at 3.2 while the animation plays out, then the fighter stops.
ZRV_FUNC void func_8007EF58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    set0_step(rdram, ctx, 36);
    sleep(rdram, ctx, 6);
    own_sound(rdram, ctx, 0);
    one_step(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 4);
    spawn_driver(rdram, ctx, kPuffingShot);
    MEM_W(kProcThrowVariant, current(rdram)) = 0;
    away(rdram, ctx, 209715);
    play_to_end(rdram, ctx, 4);
    clear_motion(rdram, ctx, ctx->r16);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The projectile: a test of move 19 at once, else after 3 ticks the flight
// at 6.4 with move 18 and a puff every 3 ticks; then its end. Never
// returns.
ZRV_FUNC void func_8007F098(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set0_step(rdram, ctx, 67);
    property(rdram, ctx, 19);
    ctx->r4 = MEM_W(kProcEntry, current(rdram));
    ctx->r5 = 0;
    func_8003E620(rdram, ctx);
    if (U32(ctx->r2) != kYes) {
        sleep(rdram, ctx, 3);
        MEM_W(kProcPuffTicks, current(rdram)) = 3;
        push(rdram, ctx, ctx->r16, 419430, 4);
        fly(rdram, ctx, ctx->r16, 18, kPuffTick);
    }
    call1(rdram, ctx, func_8007F168, S32(ctx->r16));
}

// Per tick of the projectile: every 3rd tick effect 15.
ZRV_FUNC void func_8007F220(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!ticks_left(rdram, kProcPuffTicks)) {
        MEM_W(kProcPuffTicks, current(rdram)) = 3;
        helper(rdram, ctx, 15);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = object: the projectile's end, a shake (not in the global mode), the
// impact put on the opponent 143 back (and (-20, -31) more when the
// process's +0x3D8 is 1), played out and destroyed. Never returns.
ZRV_FUNC void func_8007F168(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    if (!guarded(rdram)) {
        view_shake(rdram, ctx, 5, 5);
    }
    call2(rdram, ctx, func_800056B0, 1, 2);
    stop_object(rdram, ctx->r16);
    func_8006D9E8(rdram, ctx);
    move_by(rdram, ctx, ctx->r16, -143, 0);
    if (MEM_W(kProcThrowVariant, current(rdram)) == 1) {
        move_by(rdram, ctx, ctx->r16, -20, -31);
    }
    select_segment(rdram, ctx, 0, 67, 2);
    play_to_end(rdram, ctx, 4);
    destroy(rdram, ctx, ctx->r16);
}

// ---- The falling strike ----

// Dropped 76 beyond the opponent (seen from the fighter). Never returns.
ZRV_FUNC void func_8007EBC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { falling_strike(rdram, ctx, 76); }
// Dropped 76 before the opponent. Never returns.
ZRV_FUNC void func_8007EC18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { falling_strike(rdram, ctx, -76); }

// Dropped right onto the opponent. Never returns.
ZRV_FUNC void func_8007EC70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(kProcOffset, current(rdram)) = 0;
    func_8007EC98(rdram, ctx);
}

// The falling strike move (state code 6): the falling object's process
// with the offset in +0x444. Never returns.
ZRV_FUNC void func_8007EC98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 6);
    own_sound(rdram, ctx, 19);
    play_set1(rdram, ctx, 3, 32);
    play_to_end(rdram, ctx, 2);
    spawn_driver(rdram, ctx, kFallingObject);
    play_to_end(rdram, ctx, 3);
    func_8006D288(rdram, ctx);
    call2(rdram, ctx, func_8000DFA8, 3, 32);
    end_action(rdram, ctx);
}

// The falling object: at the opponent's x plus the offset, 367 above the
// second stage line, it falls at 9.35 until move 30 hits (then slower) or
// it reaches the floor line - 163; then played out. Never returns.
ZRV_FUNC void func_8007ED1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    property(rdram, ctx, 30);
    func_8000D1A4(rdram, ctx);
    MEM_H(GameObject::pos_x, ctx->r16) = MEM_H(GameObject::pos_x, opponent_object(rdram)) + MEM_H(kProcOffsetLow, current(rdram));
    one_step(rdram, ctx, ctx->r16);
    MEM_H(GameObject::pos_y, ctx->r16) = MEM_H(0, second_line) - 367;
    sleep(rdram, ctx, 8);
    own_sound(rdram, ctx, 20);
    MEM_H(GameObject::pos_y, ctx->r16) = MEM_H(GameObject::pos_y, ctx->r16) + 217;
    MEM_W(GameObject::vel_y, ctx->r16) = 612761;
    for (;;) {
        sleep(rdram, ctx, 1);
        if (close_hit(rdram, ctx, ctx->r16, 30)) {
            call2(rdram, ctx, func_800056B0, 21, 22);
            MEM_W(GameObject::vel_y, ctx->r16) = 222822;
            break;
        }
        const int32_t stop_line = MEM_H(0, floor_y) - 163;
        if (MEM_H(GameObject::pos_y, ctx->r16) >= stop_line) {
            stop_object(rdram, ctx->r16);
            MEM_H(GameObject::pos_y, ctx->r16) = stop_line;
            break;
        }
    }
    play_to_end(rdram, ctx, 3);
    destroy(rdram, ctx, ctx->r16);
}
