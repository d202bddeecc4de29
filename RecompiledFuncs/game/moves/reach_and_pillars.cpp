// The thrown grab that sticks to a held opponent, the reaching strike with
// its four boxes of growing reach, the volley of one to three shots, and
// the three pillars that rise from the floor behind warning marks.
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

constexpr int32_t kProcHit = 0x3CC;
constexpr int32_t kProcHeld = 0x414;
constexpr int32_t kProcStep = 0x440;  // pillar spawner: x step; grab: the opponent's object
constexpr int32_t kProcNextX = 0x444;
constexpr int32_t kGrabStamps = int32_t(0x80156A58);
constexpr int32_t kPillarKind = 515;
constexpr uint32_t kHeldByGrab = 9;
constexpr uint32_t kReflector = 30;
constexpr uint32_t kReflectingState = 0x402;
constexpr int32_t kGrabObject = int32_t(0x8007CD18);
constexpr int32_t kReachInAir = int32_t(0x8007CF00);
constexpr int32_t kReachMiss = int32_t(0x8007D1FC);
constexpr int32_t kVolleyShot = int32_t(0x8007D5D0);
constexpr int32_t kPillarSpawner = int32_t(0x8007D794);
constexpr int32_t kPillar = int32_t(0x8007D880);
constexpr int32_t kWarningMark = int32_t(0x8007DA88);

inline bool airborne(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_8003E07C, S32(own_object(rdram)));
    return U32(ctx->r2) == kYes;
}

// func_8007FB7C of move 17 with the box kept in s0-s3, the attached
// object standing in as the own object (the own one kept in s4). v0 = its
// answer.
inline void attached_box_test(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current(rdram);
    ctx->r20 = MEM_W(GameProcess::owner, ctx->r8);
    MEM_W(GameProcess::owner, ctx->r8) = MEM_W(GameProcess::attached, ctx->r8);
    box_test(rdram, ctx, 17);
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r20);
}

inline void volley_shot(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t start_word) {
    call1(rdram, ctx, func_8007D558, start_word);
}

inline gpr pillar_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t entry) {
    const gpr p = start_process(rdram, ctx, kPillarKind, entry);
    call1(rdram, ctx, func_8007D76C, S32(p));
    return p;
}

inline void reach_test(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t x, int32_t y, int32_t w, int32_t h) {
    ctx->r4 = x;
    ctx->r5 = y;
    ctx->r6 = w;
    ctx->r7 = h;
    func_8007D274(rdram, ctx);
}

inline void reach_on_ground(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t state, bool set1) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (airborne(rdram, ctx)) {
        func_8007CF00(rdram, ctx);
        return;
    }
    begin_move(rdram, ctx, 1, state);
    own_sound(rdram, ctx, 0);
    if (set1) {
        play_set1(rdram, ctx, 4, 0);
    } else {
        play_set0(rdram, ctx, 4, 36);
    }
    func_8007D048(rdram, ctx);
}

inline void volley(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t state, int32_t count) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_8007D454, state, count);
}

}  // namespace

// ---- The thrown grab ----

// The thrown grab move (state code 10). Never returns.
ZRV_FUNC void func_8007CC0C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 10);
    func_8007CE38(rdram, ctx);
    stamp(rdram, ctx, kGrabStamps);
    own_sound(rdram, ctx, 5);
    select_animation(rdram, ctx, 1, 1);
    call1(rdram, ctx, func_8007F9E8, S32(own_object(rdram)));
    ctx->r16 = ctx->r2;
    MEM_H(GameObject::sort_key, ctx->r16) = 81;
    to_draw_list(rdram, ctx, ctx->r16);
    move_by(rdram, ctx, ctx->r16, -19, 40);
    spawn_driver(rdram, ctx, kGrabObject);
    func_8007F860(rdram, ctx);
    sleep(rdram, ctx, 26);
    call2(rdram, ctx, func_8000DF4C, 4, 0xFFFF);
    end_action(rdram, ctx);
}

// The grab object: flies with move 17, then sticks to the opponent while
// the opponent's +0x414 is 9 (checked after each tick). Never returns.
ZRV_FUNC void func_8007CD18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    select_animation(rdram, ctx, 1, 1);
    MEM_W(GameObject::vel_y, ctx->r16) = 27852;
    push(rdram, ctx, ctx->r16, 0x4CCCC, 2);
    fly(rdram, ctx, ctx->r16, 17);
    stop_object(rdram, ctx->r16);
    select_segment(rdram, ctx, 1, 1, 2);
    frame_delay(rdram, ctx, 4);
    MEM_W(kProcStep, current(rdram)) = MEM_W(GameProcess::opponent, current(rdram));
    do {
        call2(rdram, ctx, func_8000DD94, MEM_W(kProcStep, current(rdram)), S32(ctx->r16));
        turn(rdram, ctx, ctx->r16);
        move_by(rdram, ctx, ctx->r16, -25, 56);
        sleep(rdram, ctx, 1);
        anim_tick(rdram, ctx);
    } while (MEM_HU(kProcHeld, opponent_process(rdram)) == kHeldByGrab);
    call2(rdram, ctx, func_8000507C, 8, MEM_W(GameProcess::opponent, current(rdram)));
    own_sound(rdram, ctx, 21);
    select_segment(rdram, ctx, 1, 1, 3);
    play_to_end(rdram, ctx, 2);
    destroy(rdram, ctx, ctx->r16);
}

// ---- The reaching strike ----

// The reaching strike in the air (state code 21). Never returns.
ZRV_FUNC void func_8007CF00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 0, 21);
    set_state(rdram, 21);
    own_sound(rdram, ctx, 0);
    play_set1(rdram, ctx, 2, 1);
    func_8007D048(rdram, ctx);
}

// The reaching strike from set-1 animation 0 (state code 20), or in the
// air. Never returns.
ZRV_FUNC void func_8007CF68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { reach_on_ground(rdram, ctx, 20, true); }

// The reaching strike from set-0 animation 36 (state code 19), or in the
// air. Never returns.
ZRV_FUNC void func_8007CFD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { reach_on_ground(rdram, ctx, 19, false); }

// The four boxes of growing reach, stopping at the first hit; the hit or
// the flight of the reaching object; the recovery. Never returns.
ZRV_FUNC void func_8007D048(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x30, 5>::enter(rdram, ctx);
    ctx->r16 = 45;
    ctx->r17 = 7;
    ctx->r18 = 32;
    ctx->r19 = 27;
    attached_box_test(rdram, ctx);
    if (U32(ctx->r2) != kYes) {
        reach_test(rdram, ctx, 102, 11, 90, 16);
    }
    if (U32(ctx->r2) != kYes) {
        reach_test(rdram, ctx, 131, 13, 76, 16);
    }
    if (U32(ctx->r2) != kYes) {
        reach_test(rdram, ctx, 166, 13, 90, 16);
    }
    if (U32(ctx->r2) == kYes) {
        func_8007D2F0(rdram, ctx);
    } else {
        spawn_driver(rdram, ctx, kReachMiss);
    }
    if (airborne(rdram, ctx)) {
        select_segment(rdram, ctx, 1, 1, 3);
        play_to_end(rdram, ctx, 2);
        func_80040BA0(rdram, ctx);
        return;
    }
    func_8007F860(rdram, ctx);
    func_8006D038(rdram, ctx);
    if (U32(ctx->r2) == kYes) {
        sleep(rdram, ctx, 24);
        select_segment(rdram, ctx, 1, 0, 3);
    } else {
        sleep(rdram, ctx, 16);
        select_segment(rdram, ctx, 0, 36, 3);
    }
    play_to_end(rdram, ctx, 4);
    end_action(rdram, ctx);
}

// a0-a3 = box: one animation step, a wait of 4, the box test of move 17
// from the attached object. v0 = 0x8000 on a hit, else 0x4000.
ZRV_FUNC void func_8007D274(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x30, 5>::enter(rdram, ctx);
    keep_box(ctx);
    one_step(rdram, ctx, own_object(rdram));
    sleep(rdram, ctx, 4);
    attached_box_test(rdram, ctx);
    StackFrame<0x30, 5>::leave(rdram, ctx);
}

// The reach hit: the impact effect at the reaching object (+0x440), then
// the attached object goes.
ZRV_FUNC void func_8007D2F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    ctx->r16 = MEM_W(GameProcess::owner, ctx->r8);
    MEM_W(GameProcess::owner, ctx->r8) = MEM_W(GameProcess::budget, ctx->r8);
    func_8007D338(rdram, ctx);
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    func_8006D288(rdram, ctx);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The reach missed: the reaching object flies on at 6.4 with move 17; at
// its hit sound 1 or 3 and the impact effect. Never returns.
ZRV_FUNC void func_8007D1FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    push(rdram, ctx, ctx->r16, 419430, 4);
    fly(rdram, ctx, ctx->r16, 17);
    call2(rdram, ctx, func_800056B0, 1, 3);
    func_8007D338(rdram, ctx);
    destroy(rdram, ctx, ctx->r16);
}

// Sound 1 and effect 16 at (width, 13) from the own object. v0 = the
// effect process.
ZRV_FUNC void func_8007D338(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    own_sound(rdram, ctx, 1);
    call1(rdram, ctx, func_8000DF14, S32(own_object(rdram)));
    ctx->r16 = ctx->r2;
    call1(rdram, ctx, func_8000DEE4, S32(own_object(rdram)));
    int32_t w = S32(SUB32(ctx->r16, ctx->r2));
    w = w < 0 ? -w : w;
    call3(rdram, ctx, func_8007B7F4, S32(own_object(rdram)), w, 13);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// ---- The volleys ----

// A volley of one shot (state code 16). Never returns.
ZRV_FUNC void func_8007D3E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { volley(rdram, ctx, 16, 1); }
// A volley of two shots (state code 17). Never returns.
ZRV_FUNC void func_8007D40C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { volley(rdram, ctx, 17, 2); }
// A volley of three shots (state code 18). Never returns.
ZRV_FUNC void func_8007D430(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { volley(rdram, ctx, 18, 3); }

// a0 = state code, a1 = shot count (1 to 3): the shots 8 ticks apart, the
// first from the animation's start, the others from its word 3; the
// recovery steps and the end of the move. Never returns.
ZRV_FUNC void func_8007D454(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    // The further shots: at most two.
    ctx->r16 = S32(ctx->r5) > 3 ? 2 : ADD32(ctx->r5, -1);
    begin_move(rdram, ctx, 1, S32(ctx->r4));
    volley_shot(rdram, ctx, 0);
    while (S32(ctx->r16) > 0) {
        ctx->r16 = ADD32(ctx->r16, -1);
        sleep(rdram, ctx, 8);
        volley_shot(rdram, ctx, 3);
    }
    func_8007F860(rdram, ctx);
    sleep(rdram, ctx, 8);
    call2(rdram, ctx, func_8000DA0C, 1, 36);
    sleep(rdram, ctx, 4);
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = ADD32(MEM_W(GameProcess::anim_cursor, ctx->r8), -8);
    one_step(rdram, ctx, own_object(rdram));
    sleep(rdram, ctx, 4);
    end_action(rdram, ctx);
}

// a0 = start word: sound 3, set-0 animation 36 from that word played at
// 3, the shot's process and the shot stamp.
ZRV_FUNC void func_8007D558(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    own_sound(rdram, ctx, 3);
    select_animation(rdram, ctx, 0, 36);
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = ADD32(MEM_W(GameProcess::anim_cursor, ctx->r8), S32(U32(ctx->r16) << 2));
    play_to_end(rdram, ctx, 3);
    spawn_driver(rdram, ctx, kVolleyShot);
    stamp(rdram, ctx, shot_stamps);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The volley shot: a point-blank box of move 17 (not against a reflector,
// nor when the opponent has broken free), else the flight; the impact
// effect at (52, 29) or (116, 29). Never returns.
ZRV_FUNC void func_8007D5D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    select_animation(rdram, ctx, 0, 67);
    property(rdram, ctx, 17);
    bool close = false;
    if (MEM_HU(GameObject::character, opponent_object(rdram)) != kReflector && opponent_state(rdram) != kReflectingState) {
        ctx->r4 = 17;
        ctx->r5 = 69;
        ctx->r6 = 17;
        ctx->r7 = 65;
        MEM_W(0x10, ctx->r29) = 18;
        func_8007FB7C(rdram, ctx);
        close = U32(ctx->r2) == kYes && !opponent_broke_free(rdram);
    }
    if (close) {
        call3(rdram, ctx, func_8007B7F4, S32(ctx->r16), 52, 29);
    } else {
        push(rdram, ctx, ctx->r16, 419430, 4);
        fly(rdram, ctx, ctx->r16, 17);
        call3(rdram, ctx, func_8007B7F4, S32(ctx->r16), 116, 29);
    }
    call2(rdram, ctx, func_800056B0, 2, 6);
    destroy(rdram, ctx, ctx->r16);
}

// ---- The pillars ----

// The pillar move (state code 15): the spawner with the opponent links.
// Never returns.
ZRV_FUNC void func_8007D6E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 15);
    play_set1(rdram, ctx, 3, 30);
    own_sound(rdram, ctx, 1);
    pillar_process(rdram, ctx, kPillarSpawner);
    play_to_end(rdram, ctx, 3);
    sleep(rdram, ctx, 16);
    play_to_end(rdram, ctx, 2);
    end_action(rdram, ctx);
}

// a0 = process: the current process's opponent links copied to it.
ZRV_FUNC void func_8007D76C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::opponent, ctx->r4) = MEM_W(GameProcess::opponent, ctx->r8);
    MEM_W(GameProcess::opponent_process, ctx->r4) = MEM_W(GameProcess::opponent_process, ctx->r8);
}

// The spawner: three pillars 18 ticks apart, from 230 ahead toward the
// opponent and 76 nearer each. Never returns.
ZRV_FUNC void func_8007D794(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_8006D228, S32(current(rdram)));
    ctx->r8 = current(rdram);
    const int32_t x = MEM_H(GameObject::pos_x, own_object(rdram));
    if (U32(ctx->r2) == kYes) {
        MEM_W(kProcNextX, ctx->r8) = x + 230;
        MEM_W(kProcStep, ctx->r8) = -76;
    } else {
        MEM_W(kProcNextX, ctx->r8) = x - 230;
        MEM_W(kProcStep, ctx->r8) = 76;
    }
    func_8007D834(rdram, ctx);
    func_8007D834(rdram, ctx);
    func_8007D834(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

// One pillar's process at +0x444, then after 18 ticks the x steps on.
ZRV_FUNC void func_8007D834(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    pillar_process(rdram, ctx, kPillar);
    sleep(rdram, ctx, 18);
    ctx->r8 = current(rdram);
    MEM_W(kProcNextX, ctx->r8) = ADD32(MEM_W(kProcNextX, ctx->r8), MEM_W(kProcStep, ctx->r8));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// A pillar: the warning mark 13 above the floor line at x = +0x444, then
// the pillar rising from it, testing move 18 until it has hit once, until
// it has left the top of the screen. Never returns.
ZRV_FUNC void func_8007D880(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    select_animation(rdram, ctx, 1, 31);
    call1(rdram, ctx, func_8007F9E8, S32(own_object(rdram)));
    ctx->r16 = ctx->r2;
    MEM_H(GameObject::pos_x, ctx->r16) = MEM_W(kProcNextX, current(rdram));
    MEM_H(GameObject::pos_y, ctx->r16) = MEM_H(0, floor_y) - 13;
    to_draw_list(rdram, ctx, ctx->r16);
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    play_to_end(rdram, ctx, 4);
    start_process(rdram, ctx, kPillarKind, kWarningMark);
    select_animation(rdram, ctx, 1, 31);
    call1(rdram, ctx, func_8007F9E8, S32(ctx->r16));
    ctx->r16 = ctx->r2;
    to_draw_list(rdram, ctx, ctx->r16);
    call1(rdram, ctx, func_8000D1F4, 3);
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    set_state(rdram, 15);
    MEM_W(GameObject::vel_y, ctx->r16) = -445644;
    frame_delay(rdram, ctx, 4);
    MEM_W(kProcHit, current(rdram)) = 0;
    do {
        sleep(rdram, ctx, 1);
        if (MEM_W(kProcHit, current(rdram)) == 0) {
            func_80061654(rdram, ctx);
            if (U32(ctx->r2) != kYes) {
                hit_test(rdram, ctx, 18);
                if (U32(ctx->r2) == kYes) {
                    MEM_W(kProcHit, current(rdram)) = 1;
                }
            }
        }
        anim_tick(rdram, ctx);
        call1(rdram, ctx, func_8000DEB0, S32(ctx->r16));
    } while (MEM_H(0, view_y) < S32(ctx->r2));
    destroy(rdram, ctx, ctx->r16);
}

// The warning mark: character 12, sound 0, a shake, its animation played
// out, then it goes. Never returns.
ZRV_FUNC void func_8007DA88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    MEM_H(GameObject::character, ctx->r16) = 12;
    own_sound(rdram, ctx, 0);
    view_shake(rdram, ctx, 6, 6);
    play_to_end(rdram, ctx, 4);
    destroy(rdram, ctx, ctx->r16);
}
