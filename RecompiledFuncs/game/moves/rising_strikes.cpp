// The jumping rising strike, the sliding strike, and the vanishing rise
// that comes back up past the opponent and may turn into the drop throw.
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
constexpr int32_t kProcFinisher = 0x3CC;
constexpr int32_t kProcSlideTicks = 0x444;
constexpr int32_t kThrownImpact = int32_t(0x8004B938);
constexpr int32_t kUp68 = int32_t(0xFFF93334);
constexpr uint32_t kCrouching = 0x302;

// The effect of entry 1 with +0x444 = `value`.
void effect_1(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t value) {
    ctx->r4 = 1;
    func_8002A820(rdram, ctx);
    MEM_W(0x444, ctx->r2) = value;
}
inline int32_t above_ground(uint8_t* rdram, gpr object) {
    return S32(MEM_HU(GameProcess::floor, current(rdram))) - MEM_H(0x18, object);
}
// The opponent object takes `own`'s velocities.
void carry_along(uint8_t* rdram, gpr own) {
    const gpr opp = opponent_object(rdram);
    MEM_W(GameObject::vel_x, opp) = MEM_W(GameObject::vel_x, own);
    MEM_W(GameObject::vel_y, opp) = MEM_W(GameObject::vel_y, own);
}

}  // namespace

// The rising strike (action code 0x221): a jump forward and up with attack
// 17 until it connects once (never against a crouching opponent); a clean
// hit freezes the fighter 6 ticks, a guarded one keeps an eighth of its
// speed; from 80 pixels up it falls and lands. Never returns.
ZRV_FUNC void func_8004B460(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 4>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x221);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 4);
    play_set1(rdram, ctx, 4, 0);
    MEM_W(GameObject::vel_y, ctx->r16) = int32_t(0xFFF5CCCD);
    MEM_W(GameObject::accel_y, ctx->r16) = 0x9599;
    away(rdram, ctx, int32_t(0xFFF80000));
    MEM_W(kProcConnected, current(rdram)) = 0;
    effect_1(rdram, ctx, 0);
    do {
        sleep(rdram, ctx, 1);
        MEM_H(0, hold_countdown) = 3;
        if (MEM_W(kProcConnected, current(rdram)) == 0 &&
            MEM_HU(GameProcess::action_code, opponent_process(rdram)) != kCrouching) {
            hit_test(rdram, ctx, 17);
            if (connected(ctx)) {
                MEM_W(kProcConnected, current(rdram)) = 1;
                ctx->r19 = MEM_W(GameObject::vel_x, ctx->r16);  // v
                if (guard_flag(rdram) != 0) {
                    clear_motion(rdram, ctx, ctx->r16);
                    away(rdram, ctx, S32(ctx->r19) / 8);
                } else {
                    ctx->r17 = MEM_W(GameObject::vel_y, ctx->r16);
                    ctx->r18 = MEM_W(GameObject::accel_y, ctx->r16);
                    clear_motion(rdram, ctx, ctx->r16);
                    away(rdram, ctx, 1);
                    MEM_H(0, hold_countdown) = 8;
                    sleep(rdram, ctx, 6);
                    MEM_W(GameObject::vel_y, ctx->r16) = S32(ctx->r17);
                    MEM_W(GameObject::accel_y, ctx->r16) = S32(ctx->r18);
                    away(rdram, ctx, SIGNED(ctx->r19) < 0 ? S32(ctx->r19) : -S32(ctx->r19));
                }
            }
        }
        MEM_W(GameObject::accel_y, ctx->r16) = ADD32(MEM_W(GameObject::accel_y, ctx->r16), -0x1B33);
    } while (above_ground(rdram, ctx->r16) < 80);
    set_state(rdram, 0x637);
    MEM_W(GameObject::accel_y, ctx->r16) = 0x14666;
    while (S32(MEM_W(GameObject::vel_y, ctx->r16)) <= 0) {
        away(rdram, ctx, -(S32(MEM_W(GameObject::vel_x, ctx->r16)) >> 1));
        MEM_H(0, hold_countdown) = 3;
        sleep(rdram, ctx, 1);
    }
    clear_motion(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 12);
    ctx->r4 = 3;
    ctx->r5 = 0;
    func_8000DAC4(rdram, ctx);
    func_80040BFC(rdram, ctx);
}

// The sliding strike at 4.8 pixels a tick for 20 ticks.
ZRV_FUNC void func_8004B6DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 0;
    func_8004B71C(rdram, ctx);
}

// The sliding strike at 6.0 pixels a tick for 24 ticks.
ZRV_FUNC void func_8004B6FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 1;
    func_8004B71C(rdram, ctx);
}

// a0 = variant: the sliding strike (action code 0x222) with attack 16 in
// its last 13 ticks. Never returns.
ZRV_FUNC void func_8004B71C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) & 0xFFFF;  // variant
    set_state(rdram, 0x222);
    start_action(rdram, ctx);
    select_animation(rdram, ctx, 1, 1);
    away(rdram, ctx, ctx->r16 == 1 ? int32_t(0xFFFA0000) : int32_t(0xFFFB3334));
    own_sound(rdram, ctx, 1);
    effect_1(rdram, ctx, S32(ctx->r16));
    frame_ticks(rdram, ctx, 2);
    MEM_W(kProcSlideTicks, current(rdram)) = ctx->r16 == 1 ? 24 : 20;
    do {
        anim_tick(rdram, ctx);
        if (S32(MEM_W(kProcSlideTicks, current(rdram))) < 14) {
            hit_test(rdram, ctx, 16);
            if (connected(ctx)) {
                func_8004B888(rdram, ctx);
                return;
            }
        }
        sleep(rdram, ctx, 1);
    } while (ticks_left(rdram, kProcSlideTicks));
    set_state(rdram, 0);
    clear_motion(rdram, ctx, own_object(rdram));
    set_state(rdram, 0x638);
    sleep(rdram, ctx, 12);
    func_8004B8F4(rdram, ctx);
}

// The slide's connect: its last frame held 20 ticks, then the close.
// Never returns.
ZRV_FUNC void func_8004B888(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    select_animation(rdram, ctx, 1, 1);
    func_8000D244(rdram, ctx);
    clear_motion(rdram, ctx, own_object(rdram));
    set_state(rdram, 0x638);
    show_frame(rdram, ctx);
    sleep(rdram, ctx, 20);
    func_8004B8F4(rdram, ctx);
}

// The slide's close: the second part of script 1 of bank 1 at 3 ticks a
// frame, the end of the move. Never returns.
ZRV_FUNC void func_8004B8F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 1;
    func_8000D0B4(rdram, ctx);
    play_to_end(rdram, ctx, 3);
    end_action(rdram, ctx);
}

// The drop-thrown fighter's process: the impact on its ground level, 15
// points of damage, a bounce and the knockdown. Never returns.
ZRV_FUNC void func_8004B938(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    MEM_H(0x18, ctx->r16) = MEM_H(GameProcess::floor, current(rdram));
    ctx->r4 = 30;
    func_8000D12C(rdram, ctx);
    show_frame(rdram, ctx);
    ctx->r4 = 2;
    func_80004FE4(rdram, ctx);
    func_8000531C(rdram, ctx);
    ctx->r4 = 8;
    ctx->r5 = 8;
    func_8002A750(rdram, ctx);
    set_state(rdram, 0x639);
    ctx->r4 = 15;
    ctx->r5 = ctx->r16;
    func_8006D824(rdram, ctx);
    func_8006C684(rdram, ctx);
    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) | 0x1000;
    own_arc(rdram, ctx, 0x19999, int32_t(0xFFF6A667), 0x6CCC, 4);
    func_800587C0(rdram, ctx);
}

// The drop throw: the opponent seized with its combo kept (and 15 more
// damage), both up and then sinking 68 pixels below the ground level,
// 293 pixels higher again and down to the ground, where the opponent's
// process takes the impact (or the finishing sequence when +0x3CC is 1).
// Never returns.
ZRV_FUNC void func_8004BA08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x30, 5>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    ctx->r17 = opponent_process(rdram);  // O
    ctx->r18 = MEM_W(kProcFinisher, current(rdram));
    face_opponent(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = 35;
    func_8000DA0C(rdram, ctx);
    ctx->r19 = MEM_HU(GameProcess::combo_hits, ctx->r17);
    ctx->r20 = MEM_HU(GameProcess::combo_damage, ctx->r17);
    MEM_H(GameProcess::combo_hits, ctx->r17) = 0;
    MEM_H(GameProcess::combo_damage, ctx->r17) = 0;
    ctx->r4 = ctx->r16;
    func_80042698(rdram, ctx);
    MEM_H(GameProcess::combo_hits, ctx->r17) = S32(ctx->r19);
    MEM_H(GameProcess::combo_damage, ctx->r17) = ADD32(ctx->r20, 15);
    MEM_W(GameObject::vel_y, ctx->r16) = kUp68;
    MEM_W(GameObject::vel_y, opponent_object(rdram)) = kUp68;
    select_animation(rdram, ctx, 0, 35);
    play_to_end(rdram, ctx, 1);
    func_8000E3CC(rdram, ctx);
    sleep(rdram, ctx, 2);
    func_8000E3CC(rdram, ctx);
    sleep(rdram, ctx, 2);
    MEM_W(GameObject::accel_y, ctx->r16) = 0x11000;
    MEM_W(GameObject::accel_y, opponent_object(rdram)) = 0x11000;
    for (;;) {
        sleep(rdram, ctx, 1);
        func_8006C7FC(rdram, ctx);
        if (S32(MEM_W(GameObject::vel_y, ctx->r16)) >= 0) {
            carry_along(rdram, ctx->r16);
        }
        const int32_t d = MEM_H(0x18, ctx->r16) - S32(MEM_HU(GameProcess::floor, current(rdram)));
        if ((d < 0 ? -d : d) >= 68) {
            break;
        }
    }
    MEM_H(0x18, ctx->r16) = MEM_H(0x18, ctx->r16) - 293;
    ctx->r8 = opponent_object(rdram);
    MEM_H(0x18, ctx->r8) = MEM_H(0x18, ctx->r8) - 293;
    do {
        sleep(rdram, ctx, 1);
        func_8006C7FC(rdram, ctx);
        carry_along(rdram, ctx->r16);
    } while (MEM_H(0x18, ctx->r16) < S32(MEM_HU(GameProcess::floor, current(rdram))));
    if (ctx->r18 == 1) {
        ctx->r4 = opponent_object(rdram);
        func_8001B338(rdram, ctx);
        return;
    }
    clear_motion(rdram, ctx, opponent_object(rdram));
    ctx->r4 = 0;
    ctx->r5 = kThrownImpact;
    func_8006D730(rdram, ctx);
    clear_motion(rdram, ctx, ctx->r16);
    MEM_H(0x18, ctx->r16) = MEM_H(GameProcess::floor, current(rdram));
    end_action(rdram, ctx);
}

// The vanishing rise (action code 0x220): up at least 197 pixels, beside
// the opponent at 81 pixels above the floor, then rising past it with
// attack 32 (never against characters 30 and 31): a clean hit, or a
// guarded one against an opponent with 3 health points or fewer, becomes
// the drop throw; another guarded one rebounds. Never returns.
ZRV_FUNC void func_8004BBF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x220);
    start_action(rdram, ctx);
    stamp(rdram, ctx, image_stamps);
    own_sound(rdram, ctx, 4);
    ctx->r4 = 1;
    func_8002A820(rdram, ctx);
    select_animation(rdram, ctx, 0, 13);
    show_frame(rdram, ctx);
    frame_ticks(rdram, ctx, 2);
    MEM_W(GameObject::vel_y, ctx->r16) = kUp68;
    MEM_W(GameObject::accel_y, ctx->r16) = int32_t(0xFFFF2667);
    away(rdram, ctx, 1);
    do {
        sleep(rdram, ctx, 1);
        anim_tick(rdram, ctx);
    } while (above_ground(rdram, ctx->r16) < 197);
    func_80049910(rdram, ctx);
    face_opponent(rdram, ctx);
    MEM_H(0x18, ctx->r16) = MEM_H(0, floor_y) - 81;
    MEM_W(GameObject::accel_y, ctx->r16) = 0x6CCC;
    MEM_W(GameObject::vel_y, ctx->r16) = int32_t(0xFFF78000);
    away(rdram, ctx, 0);
    do {
        sleep(rdram, ctx, 1);
    } while (MEM_H(0x18, ctx->r16) - 13 > S32(MEM_HU(GameProcess::floor, current(rdram))));
    select_animation(rdram, ctx, 0, 13);
    face_opponent(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = 35;
    func_8000DA0C(rdram, ctx);
    away(rdram, ctx, -1);
    for (;;) {
        sleep(rdram, ctx, 1);
        const uint32_t character = MEM_HU(GameObject::character, opponent_object(rdram));
        if (S32(MEM_W(GameObject::vel_y, ctx->r16)) < 0 && character != 30 && character != 31) {
            hit_test(rdram, ctx, 32);
            if (connected(ctx)) {
                const gpr health = U32(opponent_object(rdram)) == U32(MEM_W(0, fighter_object_p1)) ? S64(player_health_p1)
                                                                                       : S64(player_health_p2);
                if (guard_flag(rdram) == 1 && MEM_HU(0, health) > 3) {
                    ctx->r4 = ctx->r16;
                    func_800475D4(rdram, ctx);
                } else {
                    func_8004BA08(rdram, ctx);
                }
                return;
            }
        }
        if (S32(MEM_W(GameObject::vel_y, ctx->r16)) >= 0 && MEM_H(0x18, ctx->r16) >= S32(MEM_HU(GameProcess::floor, current(rdram)))) {
            break;
        }
    }
    clear_motion(rdram, ctx, ctx->r16);
    MEM_H(0x18, ctx->r16) = MEM_H(GameProcess::floor, current(rdram));
    end_action(rdram, ctx);
}
