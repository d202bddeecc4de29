// Airborne attacks: the rising charge, the bouncing flight that turns at
// the screen's margins, the rush strike with its follow-through and
// bounce-off, and the drop from above the screen onto the opponent.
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

constexpr int32_t kProcDropVy = 0x424;
constexpr int32_t kProcDropGravity = 0x428;
constexpr int32_t kProcCounter = 0x440;
constexpr int32_t kProcTicks = 0x444;
constexpr int32_t kRushStamps = int32_t(0x80156AB4);
constexpr int32_t kRushFollowUp = int32_t(0x80046150);
constexpr int32_t kBounceOff = int32_t(0x800461CC);
constexpr int32_t kDropHook = int32_t(0x80046430);

// The start of both flights: action code, preamble, sound 4, and the
// fighter cannot be grabbed.
void flight_start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t code) {
    set_state(rdram, code);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 4);
    MEM_W(GameObject::flags, own_object(rdram)) = MEM_W(GameObject::flags, own_object(rdram)) | 0x0008;
}

// The hit ending of both flights: the arc of (h, v) for a clean or a
// guarded hit, the landing and the end of the move.
void flight_hit(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t clean_h, int32_t clean_v, int32_t guarded_h,
                int32_t guarded_v) {
    set_state(rdram, 0x602);
    ctx->r4 = 7;
    ctx->r5 = 8;
    func_80005708(rdram, ctx);
    const bool guarded = guard_flag(rdram) != 0;
    own_arc(rdram, ctx, guarded ? guarded_h : clean_h, guarded ? guarded_v : clean_v, 0x5199, 2);
    func_80076E48(rdram, ctx);
    end_action(rdram, ctx);
}

// The descent after a flight without a connect: gravity 1.27 down with
// the side speed decaying until the fall begins, then the fall to the
// ground level, the landing and the end of the move.
void flight_descent(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_state(rdram, 0x62D);
    MEM_W(GameObject::accel_y, own_object(rdram)) = 0x14666;
    do {
        sleep(rdram, ctx, 1);
        ctx->r4 = own_object(rdram);
        func_80045B60(rdram, ctx);
        anim_tick(rdram, ctx);
    } while (S32(MEM_W(GameObject::vel_y, own_object(rdram))) < 0);
    side_speed(rdram, ctx, own_object(rdram), 0);
    MEM_W(GameObject::accel_y, own_object(rdram)) = 0x4400;
    own_arc(rdram, ctx, kKeep, kKeep, kKeep, 2);
    func_80076D70(rdram, ctx);
}

// A random 16.16 speed base + (1..10 pixels), negated unless `chance`
// thousandths came up.
int32_t random_speed(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t chance, int32_t base) {
    ctx->r4 = chance;
    func_8006E50C(rdram, ctx);
    const bool positive = connected(ctx);
    ctx->r4 = 10;
    func_8006E490(rdram, ctx);
    const int32_t s = base + S32(ctx->r2 << 16);
    return positive ? s : -s;
}

}  // namespace

// The rising charge (action code 0x21A): toward the opponent, faster at
// one that is moving, rising ever faster for 10 ticks of attack 19.
// Never returns.
ZRV_FUNC void func_800458AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    flight_start(rdram, ctx, 0x21A);
    ctx->r16 = own_object(rdram);
    func_8006CDCC(rdram, ctx);
    toward(rdram, ctx, U32(ctx->r2) == kNo ? 0x59999 : 0x73333);
    MEM_W(GameObject::vel_y, ctx->r16) = -0x28CCC;
    MEM_W(GameObject::accel_y, ctx->r16) = -0xD999;
    move_by(rdram, ctx, ctx->r16, 0, 14);
    select_past_first(rdram, ctx, 0, 26);
    frame_ticks(rdram, ctx, 3);
    MEM_W(kProcTicks, current(rdram)) = 10;
    do {
        sleep(rdram, ctx, 1);
        hit_test(rdram, ctx, 19);
        if (connected(ctx)) {
            flight_hit(rdram, ctx, 0, -0x7A666, 0x26666, -0x6CCCC);
            return;
        }
        anim_tick(rdram, ctx);
    } while (ticks_left(rdram, kProcTicks));
    flight_descent(rdram, ctx);
}

// a0 = display object: its side speed word = seven eighths of its
// velocity.
ZRV_FUNC void func_80045B60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    decay_side_speed(rdram, ctx, ctx->r4);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The bouncing flight (action code 0x20B): 30 to 59 ticks of attack 19 at
// a random speed and direction, turning at the side margins, the floor
// band and the top of the screen. Never returns.
ZRV_FUNC void func_80045B88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    flight_start(rdram, ctx, 0x20B);
    ctx->r16 = own_object(rdram);
    move_by(rdram, ctx, ctx->r16, 0, 14);
    select_past_first(rdram, ctx, 0, 26);
    frame_ticks(rdram, ctx, 3);
    ctx->r4 = camera_follows_opponent_entry;
    func_80046EEC(rdram, ctx);
    ctx->r17 = random_speed(rdram, ctx, 500, 0xA6666);  // s
    side_speed(rdram, ctx, ctx->r16, S32(ctx->r17));
    MEM_W(GameObject::vel_y, ctx->r16) = random_speed(rdram, ctx, 400, 0x88000);
    MEM_W(GameObject::accel_y, ctx->r16) = 0;
    ctx->r4 = 30;
    func_8006E490(rdram, ctx);
    MEM_W(kProcTicks, current(rdram)) = ADD32(ctx->r2, 29);
    do {
        sleep(rdram, ctx, 1);
        const int32_t c = MEM_H(0, view_x);
        const int32_t x = MEM_H(0x14, ctx->r16);
        if ((x > c + 255 && S32(ctx->r17) > 0) || (x < c + 64 && S32(ctx->r17) < 0)) {
            ctx->r17 = SUB32(0, ctx->r17);
            side_speed(rdram, ctx, ctx->r16, S32(ctx->r17));
        }
        const int32_t band = S32(MEM_HU(GameProcess::floor, current(rdram))) + 48;
        if (MEM_H(0x18, ctx->r16) > band) {
            MEM_H(0x18, ctx->r16) = band;
            MEM_W(GameObject::vel_y, ctx->r16) = -S32(MEM_W(GameObject::vel_y, ctx->r16));
        }
        if (MEM_H(0x18, ctx->r16) < MEM_H(0, view_y)) {
            MEM_W(GameObject::vel_y, ctx->r16) = -S32(MEM_W(GameObject::vel_y, ctx->r16));
        }
        hit_test(rdram, ctx, 19);
        if (connected(ctx)) {
            flight_hit(rdram, ctx, 0x40000, -0x6CCCC, 0xCCCC, -0x6CCCC);
            return;
        }
        anim_tick(rdram, ctx);
    } while (ticks_left(rdram, kProcTicks));
    flight_descent(rdram, ctx);
}

// The rush strike (action code 0x219): 8 pixels a tick at the opponent
// for 28 ticks of attack 22, each tested before the tick's sleep. Never
// returns.
ZRV_FUNC void func_80045EF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, 0x219);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 10);
    ctx->r4 = 4;
    func_8000D3C8(rdram, ctx);
    sleep(rdram, ctx, 3);
    select_past_first(rdram, ctx, 0, 26);
    move_by(rdram, ctx, own_object(rdram), 0, 62);
    frame_ticks(rdram, ctx, 2);
    toward(rdram, ctx, 0x80000);
    MEM_W(kProcCounter, current(rdram)) = 24;
    MEM_W(kProcTicks, current(rdram)) = 5;
    do {
        anim_tick(rdram, ctx);
        func_8006C7FC(rdram, ctx);
        hit_test(rdram, ctx, 22);
        if (connected(ctx)) {
            func_80046064(rdram, ctx);
            return;
        }
        sleep(rdram, ctx, 1);
        if (!ticks_left(rdram, kProcTicks)) {
            MEM_W(kProcTicks, current(rdram)) = 1;
            if (!ticks_left(rdram, kProcCounter)) {
                break;
            }
        }
    } while (true);
    func_80046150(rdram, ctx);
}

// After a connect of the rush: a guarded one (guard flag exactly 1) or
// one against characters 30 and 31 bounces off; otherwise 11 ticks of
// follow-through and the finish. Never returns.
ZRV_FUNC void func_80046064(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (guard_flag(rdram) == 1) {
        restart_current_process(rdram, ctx, kBounceOff);
        return;
    }
    func_80061654(rdram, ctx);
    if (connected(ctx)) {
        restart_current_process(rdram, ctx, kBounceOff);
        return;
    }
    MEM_W(kProcCounter, current(rdram)) = 11;
    do {
        anim_tick(rdram, ctx);
        sleep(rdram, ctx, 1);
    } while (ticks_left(rdram, kProcCounter));
    restart_current_process(rdram, ctx, kRushFollowUp);
}

// The finish of the rush: motion cleared, back on the ground level facing
// the opponent, the stamp, stand up, end of the move. Never returns.
ZRV_FUNC void func_80046150(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    clear_motion(rdram, ctx, ctx->r16);
    MEM_H(0x18, ctx->r16) = MEM_H(GameProcess::floor, current(rdram));
    face_opponent(rdram, ctx);
    stamp(rdram, ctx, kRushStamps);
    func_8003DC90(rdram, ctx);
    end_action(rdram, ctx);
}

// The bounce-off (action code 0x61E): 32 pixels past the opponent at the
// height it had, up at 9.35 pixels a tick and slowly away until it is
// back above the ground level, then the fall and the landing. Never
// returns.
ZRV_FUNC void func_800461CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x61E);
    MEM_W(kProcTicks, current(rdram)) = MEM_W(0x18, ctx->r16);
    func_8006D9E8(rdram, ctx);
    move_by(rdram, ctx, ctx->r16, 32, 0);
    face_opponent(rdram, ctx);
    MEM_W(0x18, ctx->r16) = MEM_W(kProcTicks, current(rdram));
    select_past_first(rdram, ctx, 0, 26);
    MEM_W(GameObject::vel_y, ctx->r16) = -0x95999;
    MEM_W(GameObject::accel_y, ctx->r16) = 0x5199;
    frame_ticks(rdram, ctx, 2);
    away(rdram, ctx, 0x8000);
    do {
        sleep(rdram, ctx, 1);
        anim_tick(rdram, ctx);
    } while (MEM_H(0x18, ctx->r16) > S32(MEM_HU(GameProcess::floor, current(rdram))));
    own_arc(rdram, ctx, kKeep, kKeep, kKeep, 2);
    func_80076D70(rdram, ctx);
}

// The drop from above (action code 0x219): the fighter falls until it is
// more than 212 pixels below the top of the screen, reappears 27 pixels
// above it beside the opponent and comes down with attack 21 tested by the
// arc's hook. Never returns.
ZRV_FUNC void func_800462DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    ctx->r17 = MEM_H(0, view_y);  // T
    set_state(rdram, 0x219);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 7);
    select_animation(rdram, ctx, 0, 18);
    show_frame(rdram, ctx);
    MEM_W(GameObject::vel_y, ctx->r16) = 0x44000;
    sleep(rdram, ctx, 1);
    while (MEM_H(0x18, ctx->r16) <= S32(ctx->r17) + 212) {
        MEM_W(GameObject::vel_y, ctx->r16) = ADD32(MEM_W(GameObject::vel_y, ctx->r16), 0x5199);
        sleep(rdram, ctx, 1);
    }
    func_8006D9E8(rdram, ctx);
    ctx->r4 = ctx->r16;
    func_8000E374(rdram, ctx);
    move_by(rdram, ctx, ctx->r16, -64, 0);
    MEM_H(0x18, ctx->r16) = S32(ctx->r17) - 27;
    select_animation(rdram, ctx, 0, 25);
    func_8000D244(rdram, ctx);
    show_frame(rdram, ctx);
    MEM_W(GameProcess::tick_hook, current(rdram)) = kDropHook;
    toward(rdram, ctx, 0x33333);
    arc(rdram, ctx, ctx->r16, kKeep, kKeep, 0x8800, 0xFFF);
    ctx->r4 = 3;
    ctx->r5 = 4;
    func_8000D98C(rdram, ctx);
    sleep(rdram, ctx, 8);
    end_action(rdram, ctx);
}

// The drop's per-tick hook: attack 21; a connect rebounds away from the
// opponent (higher and lighter when guarded), lands and ends the move
// without returning. Returns when nothing connected.
ZRV_FUNC void func_80046430(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    hit_test(rdram, ctx, 21);
    if (!connected(ctx)) {
        StackFrame<0x20, 0>::leave(rdram, ctx);
        return;
    }
    set_state(rdram, 0x627);
    ctx->r8 = current(rdram);
    const bool guarded = guard_flag(rdram) != 0;
    MEM_W(kProcDropVy, ctx->r8) = guarded ? -0x51999 : -0x44000;
    MEM_W(kProcDropGravity, ctx->r8) = guarded ? 0x4400 : 0x8800;
    ctx->r4 = 3;
    func_8000D1F4(rdram, ctx);
    own_arc(rdram, ctx, 0xCCCC, S32(MEM_W(kProcDropVy, current(rdram))),
            S32(MEM_W(kProcDropGravity, current(rdram))), 6);
    func_80076D70(rdram, ctx);
}
