// The recoiling shot that bounces off a guard, the high shot put on the
// opponent at its hit, and the shot in two variants, the second of which
// wraps around the screen once before it may leave it.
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
constexpr int32_t kProcGuardTime = 0x3E8;
constexpr int32_t kProcVariant = 0x442;  // low half of +0x440
constexpr int32_t kProcChildScript = 0x444;
constexpr int32_t kRecoilingObject = int32_t(0x800779CC);
constexpr int32_t kHighObject = int32_t(0x80077C74);
constexpr int32_t kShotObject = int32_t(0x80077F2C);

inline void character_sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n, int32_t character) {
    ctx->r4 = n;
    ctx->r5 = character;
    func_800058B0(rdram, ctx);
}
// func_80077274 with move 27 and 3 ticks; the caller's frame holds the
// stack words.
void recoil_box_test(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t x) {
    ctx->r4 = x;
    ctx->r5 = 52;
    ctx->r6 = 41;
    ctx->r7 = 10;
    MEM_W(0x10, ctx->r29) = 27;
    MEM_W(0x14, ctx->r29) = 3;
    func_80077274(rdram, ctx);
}
// The animation-67 effect object N of the own object (+0x440), its script
// at +0x444; the fighter's script pointer is kept.
void make_effect_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr fighter) {
    ctx->r18 = MEM_W(GameProcess::anim_cursor, current(rdram));
    select_animation(rdram, ctx, 0, 67);
    MEM_W(kProcChildScript, current(rdram)) = MEM_W(GameProcess::anim_cursor, current(rdram));
    ctx->r4 = fighter;
    func_8007F9E8(rdram, ctx);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(ctx->r18);
}

}  // namespace

// The recoiling shot move (state code 44). Never returns.
ZRV_FUNC void func_80077954(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 44);
    character_sound(rdram, ctx, 2, 6);
    play_set1(rdram, ctx, 4, 28);
    spawn_driver(rdram, ctx, kRecoilingObject);
    wind_down(rdram, ctx, 35);
    play_to_end(rdram, ctx, 4);
    end_action(rdram, ctx);
}

// The recoiling shot: two box tests, the flight with move 27; a guarded
// hit sends it up and back off the screen, else it closes. Never returns.
ZRV_FUNC void func_800779CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    select_segment(rdram, ctx, 1, 28, 3);
    property(rdram, ctx, 27);
    recoil_box_test(rdram, ctx, 64);
    if (U32(ctx->r2) != kYes) {
        recoil_box_test(rdram, ctx, 112);
        if (U32(ctx->r2) != kYes) {
            push(rdram, ctx, ctx->r16, 0x80000, 3);
            fly(rdram, ctx, ctx->r16, 27);
        }
    }
    push(rdram, ctx, ctx->r16, 0x80000, 3);
    set_state(rdram, kHitState);
    MEM_H(GameObject::sort_key, ctx->r16) = 80;
    if (guarded(rdram)) {
        character_sound(rdram, ctx, 4, 6);
        select_segment(rdram, ctx, 1, 28, 3);
        frame_delay(rdram, ctx, 4);
        MEM_W(GameObject::vel_y, ctx->r16) = -0x44000;
        turn(rdram, ctx, ctx->r16);
        move_by(rdram, ctx, ctx->r16, -128, -6);
        MEM_W(GameObject::vel_x, ctx->r16) = SUB32(0, MEM_W(GameObject::vel_x, ctx->r16));
        tick_until_off_screen(rdram, ctx, ctx->r16);
    } else {
        character_sound(rdram, ctx, 3, 6);
        stop_object(rdram, ctx->r16);
        select_segment(rdram, ctx, 1, 28, 4);
        play_to_end(rdram, ctx, 3);
    }
    destroy(rdram, ctx, ctx->r16);
}

// The high shot move (state code 42): an effect object above the fighter,
// stepped with the fighter's animation, then its process. Never returns.
ZRV_FUNC void func_80077B84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 3>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 42);
    own_sound(rdram, ctx, 2);
    play_set0(rdram, ctx, 3, 36);
    ctx->r16 = own_object(rdram);
    make_effect_object(rdram, ctx, ctx->r16);
    ctx->r17 = ctx->r2;
    move_by(rdram, ctx, ctx->r17, 0, -10);
    to_draw_list(rdram, ctx, ctx->r17);
    ctx->r4 = 4;
    func_8000DC24(rdram, ctx);
    spawn_driver(rdram, ctx, kHighObject);
    sleep(rdram, ctx, 28);
    one_step(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 4);
    end_action(rdram, ctx);
}

// The high shot object: two tests of move 22, the flight with move 23,
// then its hit animation on the opponent. Never returns.
ZRV_FUNC void func_80077C74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    property(rdram, ctx, 22);
    MEM_H(GameObject::sort_key, ctx->r16) = 80;
    ctx->r4 = 67;
    func_8000D12C(rdram, ctx);
    one_step(rdram, ctx, ctx->r16);
    move_hits(rdram, ctx, ctx->r16, 22);
    if (U32(ctx->r2) != kYes) {
        sleep(rdram, ctx, 3);
        one_step(rdram, ctx, ctx->r16);
        move_hits(rdram, ctx, ctx->r16, 22);
        if (U32(ctx->r2) != kYes) {
            property(rdram, ctx, 23);
            push(rdram, ctx, ctx->r16, 0x80000, 4);
            fly(rdram, ctx, ctx->r16, 23);
        }
    }
    set_state(rdram, kHitState);
    own_sound(rdram, ctx, guarded(rdram) ? 4 : 3);
    MEM_H(GameObject::sort_key, ctx->r16) = 80;
    stop_object(rdram, ctx->r16);
    onto_opponent_turned(rdram, ctx, ctx->r16, -102);
    select_segment(rdram, ctx, 0, 67, 3);
    play_to_end(rdram, ctx, 3);
    destroy(rdram, ctx, ctx->r16);
}

// The shot move, variant 0.
ZRV_FUNC void func_80077DB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 0;
    func_80077DF8(rdram, ctx);
}

// The shot move, variant 1 (turned, wrapping).
ZRV_FUNC void func_80077DD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 1;
    func_80077DF8(rdram, ctx);
}

// a0 = variant: the shot move (state code 43; 49 turned around for
// variant 1) with its effect object and the object's process. Never
// returns.
ZRV_FUNC void func_80077DF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 3>::enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) & 0xFFFF;
    ctx->r17 = own_object(rdram);
    if (ctx->r16 == 1) {
        begin_move(rdram, ctx, 1, 49);
        turn(rdram, ctx, ctx->r17);
    } else {
        begin_move(rdram, ctx, 1, 43);
    }
    select_animation(rdram, ctx, 0, 67);
    ctx->r4 = ctx->r17;
    func_8007F9E8(rdram, ctx);
    ctx->r18 = ctx->r2;
    to_draw_list(rdram, ctx, ctx->r18);
    MEM_W(kProcChildScript, current(rdram)) = MEM_W(GameProcess::anim_cursor, current(rdram));
    MEM_H(GameObject::sort_key, ctx->r18) = ADD32(MEM_HU(GameObject::sort_key, ctx->r17), 1);
    own_sound(rdram, ctx, 2);
    select_animation(rdram, ctx, 0, 36);
    ctx->r4 = 3;
    func_8000DC24(rdram, ctx);
    spawn_driver(rdram, ctx, kShotObject);
    MEM_W(GameProcess::budget, ctx->r2) = S32(ctx->r16);
    if (ctx->r16 == 1) {
        sleep(rdram, ctx, 48);
        ctx->r4 = ctx->r17;
        func_8006D1CC(rdram, ctx);
    } else {
        sleep(rdram, ctx, 36);
    }
    end_action(rdram, ctx);
}

// The shot object: two tests of move 16 (18 for variant 1), the flight
// with move 17 (19, wrapping once), then the hit. Never returns.
ZRV_FUNC void func_80077F2C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    ctx->r17 = MEM_HU(kProcVariant, current(rdram));
    property(rdram, ctx, ctx->r17 == 1 ? 19 : 17);
    ctx->r4 = 67;
    func_8000D12C(rdram, ctx);
    play_to_end(rdram, ctx, 2);
    ctx->r4 = ctx->r17 == 1 ? 18 : 16;
    func_80078230(rdram, ctx);
    if (U32(ctx->r2) != kYes) {
        ctx->r4 = ctx->r17 == 1 ? 18 : 16;
        func_80078230(rdram, ctx);
        if (U32(ctx->r2) != kYes) {
            push(rdram, ctx, ctx->r16, 0x80000, 3);
            MEM_W(kProcGuardTime, current(rdram)) = 0;
            fly(rdram, ctx, ctx->r16, ctx->r17 == 1 ? 19 : 17, ctx->r17 == 1 ? stays_off_screen_entry : 0);
        }
    }
    ctx->r4 = ctx->r17;
    func_80078124(rdram, ctx);
}

// Per tick in the flight of variant 1: the first exit from the screen puts
// the shot just outside the opposite edge, then a 10-tick guard, after
// which the routine removes itself.
ZRV_FUNC void func_80078070(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    if (MEM_W(kProcGuardTime, ctx->r8) != 0) {
        MEM_W(kProcGuardTime, ctx->r8) = ADD32(MEM_W(kProcGuardTime, ctx->r8), -1);
        if (MEM_W(kProcGuardTime, ctx->r8) == 0) {
            MEM_W(kProcFlightRoutine, ctx->r8) = 0;
        }
    } else {
        ctx->r16 = own_object(rdram);
        ctx->r4 = ctx->r16;
        func_8007F8F4(rdram, ctx);
        if (U32(ctx->r2) == kNo) {
            const int32_t left = MEM_H(0, view_x);
            const int32_t width = MEM_H(GameObject::frame_w, ctx->r16);
            MEM_H(GameObject::pos_x, ctx->r16) = S32(MEM_W(GameObject::vel_x, ctx->r16)) > 0 ? left - width : left + width + 319;
            MEM_W(kProcGuardTime, current(rdram)) = 10;
        }
    }
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// a0 = variant: the shot's hit animation following the opponent's object
// to the animation's end, then the end of the shot. Never returns.
ZRV_FUNC void func_80078124(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 3>::enter(rdram, ctx);
    ctx->r17 = U32(ctx->r4) & 0xFFFF;
    ctx->r16 = own_object(rdram);
    set_state(rdram, kHitState);
    character_sound(rdram, ctx, guarded(rdram) ? 4 : 3, 24);
    stop_object(rdram, ctx->r16);
    ctx->r4 = 67;
    func_8000D12C(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    ctx->r18 = opponent_object(rdram);
    func_8006D9E8(rdram, ctx);
    if (ctx->r17 == 0) {
        turn(rdram, ctx, ctx->r16);
    }
    move_by(rdram, ctx, ctx->r16, -115, 0);
    frame_delay(rdram, ctx, 4);
    for (;;) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        if (MEM_W(0, MEM_W(GameProcess::anim_cursor, current(rdram))) == 0) {
            break;
        }
        MEM_W(GameObject::vel_x, ctx->r16) = MEM_W(GameObject::vel_x, ctx->r18);
        MEM_W(GameObject::vel_y, ctx->r16) = MEM_W(GameObject::vel_y, ctx->r18);
    }
    destroy(rdram, ctx, ctx->r16);
}

// a0 = move: one animation step, then the move's hit test on each of the
// next two ticks. v0 = 0x8000 on a hit, else 0x4000.
ZRV_FUNC void func_80078230(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) & 0xFFFF;
    one_step(rdram, ctx, own_object(rdram));
    sleep(rdram, ctx, 1);
    move_hits(rdram, ctx, own_object(rdram), S32(ctx->r16));
    if (U32(ctx->r2) != kYes) {
        sleep(rdram, ctx, 1);
        move_hits(rdram, ctx, own_object(rdram), S32(ctx->r16));
    }
    StackFrame<0x20, 1>::leave(rdram, ctx);
}
