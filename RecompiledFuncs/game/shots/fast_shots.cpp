// The shot with a ground and an air version (the air one recoils the
// fighter), the two-object shot that strikes point-blank or flies, the
// palette shot, and the jumping release of an object that hovers through
// four checks and dives to the floor.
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

constexpr int32_t kProcHandOver = 0x444;
constexpr uint32_t kMirrored = 0x10;
constexpr int32_t kReleaseStamps = int32_t(0x80156A50);
constexpr int32_t kFastPalette = int32_t(0x800BB6B8);
constexpr int32_t kRecoilShot = int32_t(0x8007DC50);
constexpr int32_t kTwoObjectShot = int32_t(0x8007DD84);
constexpr int32_t kPaletteShot = int32_t(0x8007DF70);
constexpr int32_t kHover = int32_t(0x8007E11C);
constexpr int32_t kDiveTick = int32_t(0x8007E1FC);
constexpr uint32_t kLandedFromHover = 515;

inline gpr made(uint8_t* rdram) { return MEM_W(GameProcess::budget, current(rdram)); }

inline void effect_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_8007F7EC, S32(own_object(rdram)));
}

inline void hover_check(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t move) {
    call2(rdram, ctx, func_8007E2A4, S32(object), move);
}

}  // namespace

// The shot with recoil: in the air (state code 22) the fighter is pushed
// back at 4.8, then 3.2; on the ground (state code 14) it stands. Never
// returns.
ZRV_FUNC void func_8007DADC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_8003E07C, S32(own_object(rdram)));
    if (U32(ctx->r2) == kYes) {
        begin_move(rdram, ctx, 0, 22);
        set_state(rdram, 22);
        own_sound(rdram, ctx, 1);
        play_set1(rdram, ctx, 2, 0);
        effect_object(rdram, ctx);
        move_by(rdram, ctx, made(rdram), 0, 13);
        spawn_driver(rdram, ctx, kRecoilShot);
        away(rdram, ctx, 314572);
        sleep(rdram, ctx, 6);
        away(rdram, ctx, 209715);
        play_to_end(rdram, ctx, 4);
        func_80040BFC(rdram, ctx);
        return;
    }
    begin_move(rdram, ctx, 1, 14);
    play_set0(rdram, ctx, 3, 36);
    effect_object(rdram, ctx);
    move_by(rdram, ctx, made(rdram), 12, 46);
    spawn_driver(rdram, ctx, kRecoilShot);
    own_sound(rdram, ctx, 1);
    func_8007F860(rdram, ctx);
    play_to_end(rdram, ctx, 4);
    func_8006D288(rdram, ctx);
    play_to_end(rdram, ctx, 5);
    end_action(rdram, ctx);
}

// The recoil shot: 8.0 with move 17; effect 5 at its integer position at
// the hit. Never returns.
ZRV_FUNC void func_8007DC50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    select_animation(rdram, ctx, 0, 67);
    push(rdram, ctx, ctx->r16, 0x80000, 3);
    fly(rdram, ctx, ctx->r16, 17);
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::budget, ctx->r8) = MEM_H(GameObject::pos_x, ctx->r16);
    MEM_W(kProcHandOver, ctx->r8) = MEM_H(GameObject::pos_y, ctx->r16);
    helper(rdram, ctx, 5);
    destroy(rdram, ctx, ctx->r16);
}

// The two-object shot (state code 1): the effect object stepped with the
// fighter's animation, then its process. Never returns.
ZRV_FUNC void func_8007DCE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 1);
    own_sound(rdram, ctx, 1);
    select_animation(rdram, ctx, 0, 36);
    one_step(rdram, ctx, own_object(rdram));
    sleep(rdram, ctx, 3);
    effect_object(rdram, ctx);
    call1(rdram, ctx, func_8000DC24, 3);
    spawn_driver(rdram, ctx, kTwoObjectShot);
    play_to_end(rdram, ctx, 4);
    stamp(rdram, ctx, shot_stamps);
    wind_down(rdram, ctx, 24);
    end_action(rdram, ctx);
}

// The two-object shot: a point-blank box of move 21 (then moved by
// (44, 27)), else the flight at 6.4 (then moved by (10, 0)); the impact
// played out. Never returns.
ZRV_FUNC void func_8007DD84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    ctx->r4 = 21;
    ctx->r5 = 76;
    ctx->r6 = 2;
    ctx->r7 = 54;
    MEM_W(0x10, ctx->r29) = 28;
    func_8007FB7C(rdram, ctx);
    if (U32(ctx->r2) == kYes) {
        move_by(rdram, ctx, ctx->r16, 44, 27);
    } else {
        select_segment(rdram, ctx, 0, 67, 2);
        push(rdram, ctx, ctx->r16, 419430, 1);
        fly(rdram, ctx, ctx->r16, 21);
        stop_object(rdram, ctx->r16);
        move_by(rdram, ctx, ctx->r16, 10, 0);
    }
    call2(rdram, ctx, func_800056B0, 2, 3);
    set_state(rdram, kHitState);
    select_segment(rdram, ctx, 0, 67, 3);
    play_to_end(rdram, ctx, 4);
    destroy(rdram, ctx, ctx->r16);
}

// The palette shot (state code 5): against a fast opponent (flag 0x4, read
// once) the animation runs at 1 and the shot takes the other palette.
// Never returns.
ZRV_FUNC void func_8007DE78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 3>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 5);
    own_sound(rdram, ctx, 0);
    func_8007FB4C(rdram, ctx);
    ctx->r16 = U32(ctx->r2) == kYes ? 1 : 0;
    play_set0(rdram, ctx, ctx->r16 ? 1 : 3, 36);
    ctx->r8 = current(rdram);
    ctx->r17 = MEM_W(GameProcess::attached, ctx->r8);
    ctx->r18 = MEM_W(GameProcess::budget, ctx->r8);
    effect_object(rdram, ctx);
    if (ctx->r16) {
        call2(rdram, ctx, func_8006D5DC, kFastPalette, S32(made(rdram)));
    }
    spawn_driver(rdram, ctx, kPaletteShot);
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::budget, ctx->r8) = S32(ctx->r18);
    MEM_W(GameProcess::attached, ctx->r8) = S32(ctx->r17);
    func_8007F860(rdram, ctx);
    play_to_end(rdram, ctx, 3);
    wind_down(rdram, ctx, 1);
    end_action(rdram, ctx);
}

// The palette shot: 8.0 with move 18, then played out. Never returns.
ZRV_FUNC void func_8007DF70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    select_segment(rdram, ctx, 0, 36, 3);
    one_step(rdram, ctx, ctx->r16);
    own_sound(rdram, ctx, 1);
    push(rdram, ctx, ctx->r16, 0x80000, 4);
    fly(rdram, ctx, ctx->r16, 18);
    call2(rdram, ctx, func_800056B0, 3, 4);
    stop_object(rdram, ctx->r16);
    select_segment(rdram, ctx, 0, 36, 4);
    play_to_end(rdram, ctx, 4);
    destroy(rdram, ctx, ctx->r16);
}

// The jumping release (state code 11): the hovering object takes the
// attached object through +0x444; then the fighter comes down. Never
// returns.
ZRV_FUNC void func_8007E020(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = MEM_HU(GameProcess::action_code, current(rdram));
    begin_move(rdram, ctx, 0, 11);
    own_sound(rdram, ctx, 2);
    play_set1(rdram, ctx, 2, 7);
    set_state(rdram, 11);
    ctx->r8 = current(rdram);
    MEM_W(kProcHandOver, ctx->r8) = MEM_W(GameProcess::attached, ctx->r8);
    spawn_driver(rdram, ctx, kHover);
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::attached, ctx->r8) = MEM_W(kProcHandOver, ctx->r8);
    stamp(rdram, ctx, kReleaseStamps);
    func_8007F860(rdram, ctx);
    play_to_end(rdram, ctx, 5);
    func_8006D288(rdram, ctx);
    play_to_end(rdram, ctx, 2);
    MEM_W(GameObject::vel_y, own_object(rdram)) = 55705;
    if (ctx->r16 == kLandedFromHover) {
        call1(rdram, ctx, func_80045050, 11);
        return;
    }
    func_80076CE8(rdram, ctx);
}

// The hovering object: four checks (moves 18, 18, 19, 19), then a
// diagonal dive at 6.8 with move 20. Never returns.
ZRV_FUNC void func_8007E11C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    property(rdram, ctx, 18);
    effect_object(rdram, ctx);
    ctx->r16 = made(rdram);
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    select_animation(rdram, ctx, 0, 67);
    hover_check(rdram, ctx, ctx->r16, 18);
    hover_check(rdram, ctx, ctx->r16, 18);
    hover_check(rdram, ctx, ctx->r16, 19);
    move_by(rdram, ctx, ctx->r16, 7, 7);
    hover_check(rdram, ctx, ctx->r16, 19);
    MEM_W(GameObject::vel_y, ctx->r16) = 445644;
    push(rdram, ctx, ctx->r16, 419430, 4);
    fly(rdram, ctx, ctx->r16, 20, kDiveTick);
    call1(rdram, ctx, func_8007E35C, S32(ctx->r16));
}

// a0 = object, a1 = move: one animation step, then a tick and a hit test
// of the move, four times; a hit ends the check in the dive hit.
ZRV_FUNC void func_8007E2A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 3>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    one_step(rdram, ctx, ctx->r16);
    for (ctx->r18 = 0; S32(ctx->r18) < 4; ctx->r18 = ADD32(ctx->r18, 1)) {
        sleep(rdram, ctx, 1);
        move_hits(rdram, ctx, ctx->r16, S32(ctx->r17));
        if (U32(ctx->r2) == kYes) {
            call1(rdram, ctx, func_8007E35C, S32(ctx->r16));
            return;
        }
    }
    StackFrame<0x20, 3>::leave(rdram, ctx);
}

// Per tick of the dive: within 115 of the floor line the object lands 113
// above it.
ZRV_FUNC void func_8007E1FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    const int32_t floor = MEM_H(0, floor_y);
    if (floor - MEM_H(GameObject::pos_y, ctx->r16) <= 115) {
        MEM_H(GameObject::pos_y, ctx->r16) = floor - 113;
        own_sound(rdram, ctx, 3);
        call1(rdram, ctx, func_8007E258, S32(ctx->r16));
        return;
    }
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// a0 = object: the landing, a shake (4, 8), then played out. Never
// returns.
ZRV_FUNC void func_8007E258(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    view_shake(rdram, ctx, 4, 8);
    stop_object(rdram, ctx->r16);
    select_segment(rdram, ctx, 0, 67, 2);
    play_to_end(rdram, ctx, 2);
    destroy(rdram, ctx, ctx->r16);
}

// a0 = object: the dive hit, sound 3 (4 when guarded), the object put at
// its front and bottom edges and moved by (-102, -108), then the landing.
// Never returns.
ZRV_FUNC void func_8007E35C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    own_sound(rdram, ctx, guarded(rdram) ? 4 : 3);
    ctx->r4 = ctx->r16;
    if ((MEM_HU(GameObject::draw_flags, ctx->r16) & kMirrored) != 0) {
        func_8000DEE4(rdram, ctx);
    } else {
        func_8000DF14(rdram, ctx);
    }
    MEM_H(GameObject::pos_x, ctx->r16) = S32(ctx->r2);
    call1(rdram, ctx, func_8000DEB0, S32(ctx->r16));
    MEM_H(GameObject::pos_y, ctx->r16) = S32(ctx->r2);
    move_by(rdram, ctx, ctx->r16, -102, -108);
    call1(rdram, ctx, func_8007E258, S32(ctx->r16));
}
