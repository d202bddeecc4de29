// The hover steered by the player's controller at about 182 pixels above
// the floor, with its stances and its drop back to the ground, and the
// rising rush strike through the air.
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

constexpr int32_t kProcStance = 0x3D4;
constexpr int32_t kProcTurnStance = 0x420;
constexpr int32_t kProcShiftedVx = 0x424;
constexpr int32_t kProcHeight = 0x434;
constexpr int32_t kProcAcceleration = 0x438;
constexpr int32_t kProcRiseSpeed = 0x440;
constexpr int32_t kProcPush = 0x444;
constexpr int32_t kStanceTicks = int32_t(0x800A8270);
constexpr uint32_t kTowardLargerX = 0x2000;
constexpr uint32_t kTowardSmallerX = 0x8000;
constexpr uint32_t kHigher = 0x1000;
constexpr int32_t kMaxPush = 0x66666;
constexpr int32_t kMaxRise = 0x28CCC;

bool held(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t mask) {
    ctx->r4 = current(rdram);
    ctx->r5 = mask;
    func_8003E13C(rdram, ctx);
    return connected(ctx);
}
inline int32_t height_above_floor(uint8_t* rdram, gpr object) {
    return MEM_H(0, floor_y) - MEM_H(0x18, object);
}
void stance(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    ctx->r4 = n;
    func_80049F9C(rdram, ctx);
}
void hover_tick(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = ctx->r16;
    func_80049F48(rdram, ctx);
}
// A push of `push` into the speed, then the turn test (s0 = own).
void steer(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t push) {
    MEM_W(kProcPush, current(rdram)) = push;
    ctx->r4 = ctx->r16;
    ctx->r5 = push;
    func_80049EE8(rdram, ctx);
    ctx->r4 = ctx->r16;
    func_80049E00(rdram, ctx);
}

}  // namespace

// The hover's rising entry (action code 0x203): up at an ever faster rise
// until 163 pixels above the floor, then the settling and the hover.
// Never returns.
ZRV_FUNC void func_800499C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x203);
    start_action(rdram, ctx);
    select_animation(rdram, ctx, 1, 2);
    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) | 0x0080;
    stance(rdram, ctx, 0);
    own_sound(rdram, ctx, 5);
    MEM_W(GameObject::accel_y, ctx->r16) = int32_t(0xFFFFAE67);
    MEM_W(kProcRiseSpeed, current(rdram)) = 0x51999;
    MEM_W(kProcPush, current(rdram)) = 166;
    do {
        hover_tick(rdram, ctx);
    } while (height_above_floor(rdram, ctx->r16) < 163);
    func_8006C3B0(rdram, ctx);
    set_state(rdram, 0x203);
    stance(rdram, ctx, 0);
    func_8000D1A4(rdram, ctx);
    MEM_W(GameObject::accel_y, ctx->r16) = 0x4400;
    ctx->r4 = ctx->r16;
    func_80049D70(rdram, ctx);
    func_80049B28(rdram, ctx);
}

// The hover's direct entry (action code 0x203). Never returns.
ZRV_FUNC void func_80049AC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_800504A0(rdram, ctx);
    select_animation(rdram, ctx, 1, 2);
    func_8000D1A4(rdram, ctx);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, current(rdram)), 24);
    func_8006C3B0(rdram, ctx);
    set_state(rdram, 0x203);
    func_80049B28(rdram, ctx);
}

// The hover loop: the direction bits push left or right (0x2000 before
// 0x8000), without them the speed decays by 1/16; the height settles at
// 182 pixels above the floor (191 with the jump bit) at a rise of at most
// 2.55 pixels a tick; the guard bit ends it on a hover tick. Never
// returns.
ZRV_FUNC void func_80049B28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    for (;;) {
        MEM_W(kProcHeight, current(rdram)) = height_above_floor(rdram, ctx->r16);
        if (held(rdram, ctx, kTowardLargerX)) {
            steer(rdram, ctx, 0x6666);
        } else if (held(rdram, ctx, kTowardSmallerX)) {
            steer(rdram, ctx, -0x6666);
        } else {
            const int32_t v = S32(MEM_W(GameObject::vel_x, ctx->r16));
            if (v != 0) {
                MEM_W(kProcShiftedVx, current(rdram)) = v >> 4;
                const int32_t shifted = v >> 4;
                side_speed(rdram, ctx, ctx->r16, shifted == 0 || shifted == -1 ? 0 : v - shifted);
            }
            // Reading: the fast stances end whether or not the fighter still moves.
            const int32_t n = S32(MEM_W(kProcStance, current(rdram)));
            if (n == 1 || n == 2) {
                stance(rdram, ctx, n + 2);
            }
        }
        MEM_W(kProcAcceleration, current(rdram)) = 0x3666;
        const int32_t height = S32(MEM_W(kProcHeight, current(rdram)));
        int32_t acceleration = 0;
        if (!held(rdram, ctx, kHigher)) {
            if (height == 182) {
                hover_tick(rdram, ctx);
                continue;
            }
            acceleration = height > 181 ? 0x1B33 : int32_t(0xFFFFD734);
        } else {
            acceleration = height > 190 ? 0x1B33 : int32_t(0xFFFF5CCD);
        }
        MEM_W(kProcAcceleration, current(rdram)) = acceleration;
        MEM_W(GameObject::accel_y, ctx->r16) = acceleration;
        const int32_t vy = S32(MEM_W(GameObject::vel_y, ctx->r16));
        MEM_W(GameObject::vel_y, ctx->r16) = vy < -kMaxRise ? -kMaxRise : vy > kMaxRise ? kMaxRise : vy;
        hover_tick(rdram, ctx);
    }
}

// a0 = own: hover ticks until the rise has topped out within 190 pixels of
// the floor, then a slight upward pull until the float is slower than
// 0.85 pixels a tick.
ZRV_FUNC void func_80049D70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    while (S32(MEM_W(GameObject::vel_y, ctx->r16)) < 0 || height_above_floor(rdram, ctx->r16) > 190) {
        hover_tick(rdram, ctx);
    }
    MEM_W(GameObject::accel_y, ctx->r16) = int32_t(0xFFFFAE67);
    for (;;) {
        const int32_t vy = S32(MEM_W(GameObject::vel_y, ctx->r16));
        if ((vy < 0 ? -vy : vy) < 0xD99A) {
            break;
        }
        hover_tick(rdram, ctx);
    }
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// a0 = own: the turn test: moving faster than 4.8 pixels a tick outside a
// fast stance, the fighter faces the opponent and takes stance 1 when it
// pushes toward it, 2 when away.
ZRV_FUNC void func_80049E00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const int32_t v = S32(MEM_W(GameObject::vel_x, ctx->r4));
    const int32_t n = S32(MEM_W(kProcStance, current(rdram)));
    if ((v < 0 ? -v : v) >= 0x4CCCD && n != 1 && n != 2) {
        MEM_W(kProcTurnStance, current(rdram)) = 1;
        ctx->r4 = current(rdram);
        if (S32(MEM_W(kProcPush, current(rdram))) >= 0) {
            func_8006D228(rdram, ctx);
        } else {
            func_8006D258(rdram, ctx);
        }
        if (U32(ctx->r2) == kNo) {
            MEM_W(kProcTurnStance, current(rdram)) = 2;
        }
        face_opponent(rdram, ctx);
        stance(rdram, ctx, S32(MEM_W(kProcTurnStance, current(rdram))));
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = own, a1 = push: the side speed = velocity + push, within 6.4 pixels
// a tick either way.
ZRV_FUNC void func_80049EE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const int32_t s = S32(ADD32(MEM_W(GameObject::vel_x, ctx->r4), ctx->r5));
    side_speed(rdram, ctx, ctx->r4, s < -kMaxPush ? -kMaxPush : s > kMaxPush ? kMaxPush : s);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = own: one hover tick; the guard bit leaves the hover (no return).
ZRV_FUNC void func_80049F48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    MEM_H(0, hold_countdown) = 2;
    sleep(rdram, ctx, 1);
    anim_tick(rdram, ctx);
    func_8003DA68(rdram, ctx);
    if (connected(ctx)) {
        ctx->r4 = ctx->r16;
        func_80049FF8(rdram, ctx);
        return;
    }
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// a0 = stance n: +0x3D4 = n, script n + 2 of bank 1 at the stance's ticks
// per step.
ZRV_FUNC void func_80049F9C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) & 0xFFFF;
    MEM_W(kProcStance, current(rdram)) = S32(ctx->r16);
    select_animation(rdram, ctx, 1, S32(ctx->r16) + 2);
    frame_ticks(rdram, ctx, MEM_HU(0, ADD32(kStanceTicks, ctx->r16 * 2)));
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// a0 = own: out of the hover: stance 0 facing the opponent, the drop to
// the ground and the landing routine. Never returns.
ZRV_FUNC void func_80049FF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    stance(rdram, ctx, 0);
    face_opponent(rdram, ctx);
    MEM_W(GameProcess::tick_hook, current(rdram)) = 0;
    arc(rdram, ctx, ctx->r16, kKeep, kKeep, 0x8800, 4);
    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) & ~0x0080;
    restart_current_process(rdram, ctx, landing_and_end_entry);
}

// Stance 0 at 6 ticks a step.
ZRV_FUNC void func_8004A0A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(kProcStance, current(rdram)) = 0;
    MEM_H(GameProcess::anim_period, current(rdram)) = 6;
}

// The rising rush strike (action code 0x207): straight up until 81 pixels
// above the ground level, then 8 pixels a tick at the opponent for up to
// 26 ticks of attack 17, and the drop. Never returns.
ZRV_FUNC void func_8004A0C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x207);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 4);
    select_animation(rdram, ctx, 0, 22);
    func_8000D244(rdram, ctx);
    show_frame(rdram, ctx);
    MEM_W(GameObject::vel_y, ctx->r16) = int32_t(0xFFF5CCCD);
    do {
        sleep(rdram, ctx, 1);
    } while (S32(MEM_HU(GameProcess::floor, current(rdram))) - MEM_H(0x18, ctx->r16) < 81);
    ctx->r4 = 0;
    func_80004FE4(rdram, ctx);
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    select_animation(rdram, ctx, 1, 3);
    frame_ticks(rdram, ctx, 3);
    toward(rdram, ctx, 0x80000);
    face_opponent(rdram, ctx);
    ctx->r17 = 26;
    do {
        sleep(rdram, ctx, 1);
        anim_tick(rdram, ctx);
        hit_test(rdram, ctx, 17);
        if (connected(ctx)) {
            clear_motion(rdram, ctx, ctx->r16);
            ctx->r4 = 2;
            ctx->r5 = 24;
            func_8000DA0C(rdram, ctx);
            sleep(rdram, ctx, 10);
            away(rdram, ctx, 0x19999);
            break;
        }
        ctx->r17 = ADD32(ctx->r17, -1);
    } while (ctx->r17 != 0);
    ctx->r4 = 1;
    ctx->r5 = 22;
    func_8000DA0C(rdram, ctx);
    face_opponent(rdram, ctx);
    own_arc(rdram, ctx, 0, 0x1B333, 0x6CCC, 0xFFF);
    func_80076E48(rdram, ctx);
    end_action(rdram, ctx);
}
