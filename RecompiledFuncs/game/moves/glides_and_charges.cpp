// The homing glide at an airborne opponent, the burrowing strike from
// under the floor, the low slide with its bounce, the charge in two
// strengths and the long rush whose speed decays.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcConnected = 0x3CC;
constexpr int32_t kProcStartVx = 0x3CC;
constexpr int32_t kProcGuardedAtConnect = 0x3D0;
constexpr int32_t kProcState = 0x414;
constexpr int32_t kProcVx = 0x420;
constexpr int32_t kProcOpponentTravel = 0x424;
constexpr int32_t kProcStartSign = 0x434;
constexpr int32_t kProcSign = 0x438;
constexpr int32_t kProcTarget = 0x440;
constexpr int32_t kProcScriptStart = 0x440;
constexpr int32_t kRisingStrikeHook = int32_t(0x80048564);

// 12 x (n / d) with the guest's divide checks.
int32_t twelve_times(int32_t n, int32_t d, uint32_t trap) {
    uint64_t lo = 0, hi = 0;
    DIV(n, d, &lo, &hi);
    if (d == 0) {
        do_break(trap);
    }
    if (d == -1 && n == INT32_MIN) {
        do_break(trap);
    }
    return S32(U32(lo) * 12);
}

}  // namespace

// The homing glide (action code 0x209): at 12 pixels a tick along the
// line to the airborne opponent, re-aimed every tick, until the opponent
// is on the ground or six ticks within 56 pixels of it; then the drop.
// On the opponent's very spot the glide keeps the velocities it had.
// Never returns.
ZRV_FUNC void func_8004812C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x209);
    ctx->r4 = ctx->r16;
    func_800504A0(rdram, ctx);
    own_sound(rdram, ctx, 35);
    ctx->r4 = 6;
    func_8000D0B4(rdram, ctx);
    show_frame(rdram, ctx);
    sleep(rdram, ctx, 3);
    frame_ticks(rdram, ctx, 4);
    ctx->r17 = opponent_object(rdram);
    MEM_W(kProcTarget, current(rdram)) = S32(ctx->r17);
    ctx->r18 = 6;  // k
    for (;;) {
        MEM_H(kProcState, current(rdram)) = 3;
        sleep(rdram, ctx, 1);
        MEM_H(kProcState, current(rdram)) = 0;
        anim_tick(rdram, ctx);
        const int32_t dx = S32(U32(MEM_H(0x14, ctx->r17) - MEM_H(0x14, ctx->r16)) << 16);
        const int32_t dy = S32(U32(MEM_H(0x18, ctx->r17) - MEM_H(0x18, ctx->r16)) << 16);
        ctx->r4 = dx;
        ctx->r5 = dy;
        func_8006C9C0(rdram, ctx);
        const int32_t d = S32(ctx->r2) >> 16;
        if (d != 0) {
            MEM_W(GameObject::vel_x, ctx->r16) = twelve_times(dx, d, 0x8004812C);
            MEM_W(GameObject::vel_y, ctx->r16) = twelve_times(dy, d, 0x8004812C);
        }
        side_speed(rdram, ctx, ctx->r16, S32(MEM_W(GameObject::vel_x, ctx->r16)));
        func_8006CDCC(rdram, ctx);
        if (U32(ctx->r2) == kNo) {
            break;
        }
        const int32_t apart = MEM_H(0x14, ctx->r16) - MEM_H(0x14, ctx->r17);
        if ((apart < 0 ? -apart : apart) < 56) {
            ctx->r18 = ADD32(ctx->r18, -1);
            if (SIGNED(ctx->r18) < 1) {
                break;
            }
        }
    }
    ctx->r4 = 0;
    ctx->r5 = 25;
    func_8000DA0C(rdram, ctx);
    own_arc(rdram, ctx, kKeep, kKeep, 0x6CCC, 0xFFF);
    func_80076E48(rdram, ctx);
    end_action(rdram, ctx);
}

// The burrowing strike (action code 0x208): down through the floor, up
// again under where the opponent is heading, with one strike tried near
// the ground level and while still rising. Never returns.
ZRV_FUNC void func_80048368(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x208);
    ctx->r4 = ctx->r16;
    func_800504A0(rdram, ctx);
    own_sound(rdram, ctx, 7);
    select_animation(rdram, ctx, 0, 13);
    func_8000D244(rdram, ctx);
    show_frame(rdram, ctx);
    MEM_W(GameObject::vel_y, ctx->r16) = 0x5F333;
    MEM_W(GameObject::accel_y, ctx->r16) = 0x9599;
    do {
        sleep(rdram, ctx, 1);
    } while (MEM_H(0x18, ctx->r16) < MEM_H(0, floor_y));
    func_8006D9E8(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(kProcOpponentTravel, ctx->r8) = S32(U32(MEM_W(GameObject::vel_x, opponent_object(rdram))) << 4) >> 16;
    move_by(rdram, ctx, ctx->r16, S32(MEM_W(kProcOpponentTravel, ctx->r8)) - 12, 0);
    face_opponent(rdram, ctx);
    MEM_W(GameObject::vel_y, ctx->r16) = int32_t(0xFFF8599A);
    MEM_W(GameObject::accel_y, ctx->r16) = int32_t(0xFFFFAE67);
    MEM_H(0x18, ctx->r16) = MEM_H(0, floor_y);
    select_animation(rdram, ctx, 1, 3);
    frame_ticks(rdram, ctx, 5);
    MEM_W(kProcConnected, current(rdram)) = 0;
    MEM_W(kProcGuardedAtConnect, current(rdram)) = 0;
    do {
        sleep(rdram, ctx, 1);
        anim_tick(rdram, ctx);
        if (MEM_H(0x18, ctx->r16) - S32(MEM_HU(GameProcess::floor, current(rdram))) <= 40) {
            func_8004859C(rdram, ctx);
        }
    } while (MEM_H(0x18, ctx->r16) > S32(MEM_HU(GameProcess::floor, current(rdram))));
    MEM_W(GameObject::accel_y, ctx->r16) = MEM_W(kProcGuardedAtConnect, current(rdram)) != 0 ? 0xB000 : 0xF000;
    MEM_W(GameProcess::tick_hook, current(rdram)) = kRisingStrikeHook;
    arc(rdram, ctx, ctx->r16, 0, kKeep, kKeep, MEM_HU(GameProcess::anim_period, current(rdram)));
    func_80076E48(rdram, ctx);
    end_action(rdram, ctx);
}

// The burrowing strike's hook: the strike while the fighter still rises.
ZRV_FUNC void func_80048564(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (S32(MEM_W(GameObject::vel_y, own_object(rdram))) < 0) {
        func_8004859C(rdram, ctx);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The burrowing strike's one connect: attack 19 (action code 0x622) until
// it connects; then +0x3CC = 1 and +0x3D0 = the guard flag.
ZRV_FUNC void func_8004859C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (MEM_W(kProcConnected, current(rdram)) == 0) {
        set_state(rdram, 0x622);
        hit_test(rdram, ctx, 19);
        if (connected(ctx)) {
            MEM_W(kProcGuardedAtConnect, current(rdram)) = S32(guard_flag(rdram));
            MEM_W(kProcConnected, current(rdram)) = 1;
        }
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The low slide (action code 0x20B): 13 pixels low at 8 pixels a tick for
// 26 ticks, attack 19 from the seventh. Never returns.
ZRV_FUNC void func_80048628(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 4);
    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) | 0x0008;
    set_state(rdram, 0x20B);
    toward(rdram, ctx, 0x80000);
    move_by(rdram, ctx, ctx->r16, 0, 13);
    select_past_first(rdram, ctx, 0, 26);
    frame_ticks(rdram, ctx, 3);
    ctx->r17 = 26;  // n
    do {
        sleep(rdram, ctx, 1);
        if (SIGNED(ctx->r17) <= 20) {
            hit_test(rdram, ctx, 19);
            if (connected(ctx)) {
                ctx->r4 = ctx->r16;
                func_80048764(rdram, ctx);
                return;
            }
        }
        anim_tick(rdram, ctx);
        ctx->r17 = ADD32(ctx->r17, -1);
    } while (ctx->r17 != 0);
    clear_motion(rdram, ctx, ctx->r16);
    MEM_H(0x18, ctx->r16) = MEM_H(GameProcess::floor, current(rdram));
    end_action(rdram, ctx);
}

// a0 = own: the slide's bounce (action code 0x602): back from the opponent
// at 4.0 pixels a tick after a clean hit, 0.8 after a guarded one, 6.8 up.
// Never returns.
ZRV_FUNC void func_80048764(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    set_state(rdram, 0x602);
    ctx->r4 = 6;
    ctx->r5 = 7;
    func_80005708(rdram, ctx);
    MEM_W(GameProcess::tick_hook, current(rdram)) = 0;
    arc(rdram, ctx, ctx->r16, guard_flag(rdram) != 0 ? 0xCCCC : 0x40000, int32_t(0xFFF93334), 0x5199, 2);
    func_80076E48(rdram, ctx);
    ctx->r4 = ctx->r16;
    func_8004C13C(rdram, ctx);
}

// The weak charge.
ZRV_FUNC void func_80048828(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 0;
    func_80048868(rdram, ctx);
}

// The strong charge.
ZRV_FUNC void func_80048848(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 1;
    func_80048868(rdram, ctx);
}

// a0 = form: the charge (action code 0x214) after two wind-up frames: 9.0
// pixels a tick for 24 ticks of attack 22 (strong) or 7.2 for 20 ticks of
// attack 17 (weak). Never returns.
ZRV_FUNC void func_80048868(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 3>::enter(rdram, ctx);
    ctx->r17 = ctx->r4 != 0 ? 1 : 0;  // strong
    ctx->r18 = ctx->r4;
    set_state(rdram, 0x214);
    start_action(rdram, ctx);
    select_animation(rdram, ctx, 1, 4);
    own_sound(rdram, ctx, 8);
    ctx->r4 = 1;
    func_8002A820(rdram, ctx);
    MEM_W(0x444, ctx->r2) = S32(ctx->r18);
    ctx->r8 = own_object(rdram);
    MEM_W(GameObject::flags, ctx->r8) = MEM_W(GameObject::flags, ctx->r8) & ~0x0010;
    toward(rdram, ctx, 1);
    show_frame(rdram, ctx);
    sleep(rdram, ctx, 2);
    show_frame(rdram, ctx);
    sleep(rdram, ctx, 2);
    toward(rdram, ctx, ctx->r17 != 0 ? 0x90000 : 0x73333);
    show_frame(rdram, ctx);
    ctx->r16 = ctx->r17 != 0 ? 24 : 20;
    do {
        sleep(rdram, ctx, 1);
        hit_test(rdram, ctx, ctx->r17 != 0 ? 22 : 17);
        if (connected(ctx)) {
            ctx->r4 = own_object(rdram);
            func_800489CC(rdram, ctx);
            return;
        }
        ctx->r16 = ADD32(ctx->r16, -1);
    } while (ctx->r16 != 0);
    end_action(rdram, ctx);
}

// a0 = own: the charge's connect: stop, 16 ticks, the second part of
// script 4 of bank 1, the end of the move. Never returns.
ZRV_FUNC void func_800489CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    clear_motion(rdram, ctx, ctx->r16);
    set_state(rdram, 0x605);
    sleep(rdram, ctx, 16);
    ctx->r4 = 4;
    func_8000D0B4(rdram, ctx);
    play_to_end(rdram, ctx, 3);
    ctx->r4 = ctx->r16;
    func_8004C13C(rdram, ctx);
}

// The long rush (action code 0x205): 8 pixels a tick at the opponent for
// 8 ticks of attack 16, then 16 ticks of a speed decaying by 1/32 that
// never reverses, attack 16 on the first 12 of them. Never returns.
ZRV_FUNC void func_80048A20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x205);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 3);
    select_animation(rdram, ctx, 1, 2);
    MEM_W(kProcScriptStart, current(rdram)) = MEM_W(GameProcess::anim_cursor, current(rdram));
    ctx->r4 = 3;
    ctx->r5 = 2;
    func_8000E0C0(rdram, ctx);
    toward(rdram, ctx, 0x80000);
    show_frame(rdram, ctx);
    ctx->r17 = 8;
    do {
        sleep(rdram, ctx, 1);
        hit_test(rdram, ctx, 16);
        if (connected(ctx)) {
            ctx->r4 = ctx->r16;
            func_80048BE8(rdram, ctx);
            return;
        }
        ctx->r17 = ADD32(ctx->r17, -1);
    } while (ctx->r17 != 0);
    MEM_W(kProcStartVx, current(rdram)) = MEM_W(GameObject::vel_x, ctx->r16);
    ctx->r17 = 16;  // n
    do {
        sleep(rdram, ctx, 1);
        ctx->r8 = current(rdram);
        MEM_W(kProcVx, ctx->r8) = MEM_W(GameObject::vel_x, ctx->r16);
        MEM_W(kProcSign, ctx->r8) = S32(MEM_W(kProcVx, ctx->r8)) >> 31;
        MEM_W(kProcStartSign, ctx->r8) = S32(MEM_W(kProcStartVx, ctx->r8)) >> 31;
        if (MEM_W(kProcSign, ctx->r8) != MEM_W(kProcStartSign, ctx->r8)) {
            MEM_W(kProcVx, ctx->r8) = 0;
        }
        const int32_t v = S32(MEM_W(kProcVx, ctx->r8));
        side_speed(rdram, ctx, ctx->r16, v - (v >> 5));
        if (SIGNED(ctx->r17) < 5) {
            set_state(rdram, 0x62C);
        } else {
            hit_test(rdram, ctx, 16);
            if (connected(ctx)) {
                ctx->r4 = ctx->r16;
                func_80048BE8(rdram, ctx);
                return;
            }
        }
        ctx->r17 = ADD32(ctx->r17, -1);
    } while (ctx->r17 != 0);
    ctx->r4 = ctx->r16;
    func_80048C94(rdram, ctx);
}

// a0 = own: the long rush's connect: a guarded one stops the fighter; a
// clean one caps the speed at 3.2 pixels a tick and holds the opponent
// 32 ticks; then 4 ticks and the ending. Never returns.
ZRV_FUNC void func_80048BE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    if (guard_flag(rdram) != 0) {
        set_state(rdram, 0x605);
        clear_motion(rdram, ctx, ctx->r16);
    } else {
        const int32_t v = S32(MEM_W(GameObject::vel_x, ctx->r16));
        if ((v < 0 ? -v : v) > 0x33333) {
            toward(rdram, ctx, 0x33333);
        }
        MEM_H(0, hold_countdown) = 32;
    }
    sleep(rdram, ctx, 4);
    ctx->r4 = ctx->r16;
    func_80048C94(rdram, ctx);
}

// a0 = own: the long rush's ending: action code 0x605, the second part of
// script 2 of bank 1 at 5 ticks a frame, the end of the move. Never
// returns.
ZRV_FUNC void func_80048C94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    set_state(rdram, 0x605);
    ctx->r4 = 2;
    func_8000D0B4(rdram, ctx);
    play_to_end(rdram, ctx, 5);
    ctx->r4 = ctx->r16;
    func_8004C13C(rdram, ctx);
}
