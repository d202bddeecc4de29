// The dive strike from the air, the rising flight that leaves the screen
// and comes back up from below beside the opponent, and the dive from
// above that carries the opponent down and bounces on it.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kDiveHook = int32_t(0x800477D4);
constexpr int32_t kRiseVy = int32_t(0xFFF93334);
constexpr int32_t kRiseGravity = int32_t(0xFFFF2667);
constexpr int32_t kProcDiveAttack = 0x420;
constexpr int32_t kProcStartX = 0x444;
constexpr int32_t kDiveFromAboveHook = int32_t(0x8004A8E8);
constexpr int32_t kCarryHook = int32_t(0x8004AAC8);
constexpr int32_t kBouncedOpponent = int32_t(0x80055238);
constexpr uint32_t kDownOpponent = 0x30B;

// The climb (s0 = own): sleep and animate until the fighter is 197 or
// more pixels above its ground level.
void climb(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    do {
        sleep(rdram, ctx, 1);
        anim_tick(rdram, ctx);
    } while (S32(MEM_HU(GameProcess::floor, current(rdram))) - MEM_H(0x18, ctx->r16) < 197);
}

// The hold countdown set as the carried dive's ending does (s1 = 1).
void carried_countdown(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t value) {
    if (ctx->r17 != 0) {
        MEM_H(0, hold_countdown) = value;
    }
}

// The ending of the dive from above (s0 = own, s1 = 1 after a carried
// dive): against a downed opponent (action code 0x30B) two more bounces,
// the first sending it to its bounce routine; else a rest, 8 ticks longer
// against characters 30 and 31. Never returns.
// Reading: the carried dive's countdown of 0 comes before either end.
void dive_ending(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(GameProcess::action_code, opponent_process(rdram)) != kDownOpponent) {
        set_state(rdram, 0x20F);
        MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) | 0x0004;
        sleep(rdram, ctx, 12);
        show_frame(rdram, ctx);
        sleep(rdram, ctx, 4);
        func_80061654(rdram, ctx);
        if (connected(ctx)) {
            sleep(rdram, ctx, 8);
        }
        carried_countdown(rdram, ctx, 0);
        end_action(rdram, ctx);
        return;
    }
    show_frame(rdram, ctx);
    sleep(rdram, ctx, 4);
    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) | 0x0080;
    ctx->r4 = ctx->r16;
    func_8004AB2C(rdram, ctx);
    carried_countdown(rdram, ctx, 10);
    ctx->r4 = 0;
    ctx->r5 = kBouncedOpponent;
    func_8004A7E4(rdram, ctx);
    show_frame(rdram, ctx);
    sleep(rdram, ctx, 4);
    carried_countdown(rdram, ctx, 10);
    ctx->r4 = 0x4CCCC;
    func_8006CBB4(rdram, ctx);
    ctx->r4 = ctx->r2;
    ctx->r5 = 0;
    func_8004A7E4(rdram, ctx);
    show_frame(rdram, ctx);
    sleep(rdram, ctx, 4);
    carried_countdown(rdram, ctx, 0);
    end_action(rdram, ctx);
}

}  // namespace

// The dive strike (action code 0x20C): down at the opponent with the dive
// hook testing once the script has ended, then the landing. Never returns.
ZRV_FUNC void func_80047734(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    set_state(rdram, 0x20C);
    ctx->r4 = own_object(rdram);
    func_800504A0(rdram, ctx);
    ctx->r4 = 0;
    func_80004FE4(rdram, ctx);
    own_sound(rdram, ctx, 0);
    MEM_W(GameProcess::tick_hook, current(rdram)) = kDiveHook;
    arc(rdram, ctx, own_object(rdram), int32_t(0xFFF9999A), 0x28CCC, 0x3666, 2, 25);
    func_80076E48(rdram, ctx);
    end_action(rdram, ctx);
}

// The dive's hook: attack 18 once the script shows its last frame; a
// guarded connect bounces up and away, a clean one drops from rest after
// 6 ticks. Returns while nothing connects.
ZRV_FUNC void func_800477D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    if (MEM_W(0, MEM_W(GameProcess::anim_cursor, current(rdram))) != 0) {
        StackFrame<0x20, 0>::leave(rdram, ctx);
        return;
    }
    hit_test(rdram, ctx, 18);
    if (!connected(ctx)) {
        StackFrame<0x20, 0>::leave(rdram, ctx);
        return;
    }
    clear_motion(rdram, ctx, own_object(rdram));
    if (guard_flag(rdram) == 1) {
        set_state(rdram, 0x60F);
        select_past_first(rdram, ctx, 0, 27);
        own_arc(rdram, ctx, 0x3333, int32_t(0xFFFA0CCD), 0x5199, 3);
        func_80076D70(rdram, ctx);
        return;
    }
    sleep(rdram, ctx, 6);
    func_80076CE8(rdram, ctx);
}

// The rising flight, leaving the screen once.
ZRV_FUNC void func_800478D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 0;
    func_80047918(rdram, ctx);
}

// The rising flight, leaving the screen twice.
ZRV_FUNC void func_800478F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 1;
    func_80047918(rdram, ctx);
}

// a0 = 1 for two climbs: the rising flight (action code 0x206): up off the
// screen, back from below beside the opponent up to 13 pixels under the
// ground level; a player's fighter then lands, a computer's goes on in a
// follow-up attack. Never returns.
ZRV_FUNC void func_80047918(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r17 = ctx->r4;  // v
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x206);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 4);
    select_animation(rdram, ctx, 1, 0);
    show_frame(rdram, ctx);
    frame_ticks(rdram, ctx, 2);
    MEM_W(GameObject::vel_y, ctx->r16) = kRiseVy;
    MEM_W(GameObject::accel_y, ctx->r16) = kRiseGravity;
    climb(rdram, ctx);
    if (U32(ctx->r17) == 1) {
        MEM_H(0x18, ctx->r16) = MEM_H(0, floor_y) - 81;
        MEM_W(GameObject::vel_y, ctx->r16) = kRiseVy;
        MEM_W(GameObject::accel_y, ctx->r16) = kRiseGravity;
        climb(rdram, ctx);
    }
    func_80049910(rdram, ctx);
    face_opponent(rdram, ctx);
    MEM_H(0x18, ctx->r16) = MEM_H(0, floor_y) - 81;
    MEM_W(GameObject::accel_y, ctx->r16) = 0x6CCC;
    MEM_W(GameObject::vel_y, ctx->r16) = int32_t(0xFFF78000);
    do {
        sleep(rdram, ctx, 1);
    } while (MEM_H(0x18, ctx->r16) - 13 > S32(MEM_HU(GameProcess::floor, current(rdram))));
    func_8006CD44(rdram, ctx);
    if (!connected(ctx)) {
        ctx->r4 = S32(MEM_W(0, rng_word)) >= 0 ? 1 : 0;
        func_800764A4(rdram, ctx);
        return;
    }
    ctx->r4 = ctx->r16;
    ctx->r5 = stand_status;
    func_8003DA3C(rdram, ctx);
    ctx->r4 = 0;
    func_8000D0B4(rdram, ctx);
    own_arc(rdram, ctx, 0, S32(MEM_W(GameObject::vel_y, ctx->r16)), S32(MEM_W(GameObject::accel_y, ctx->r16)), 5);
    end_action(rdram, ctx);
}

// The dive from above (action code 0x20F): up at least 197 pixels above the
// ground level, over the x the opponent had when the move began, and down
// with the dive hook testing every tick. Never returns.
ZRV_FUNC void func_8004A5FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x20F);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 0);
    select_animation(rdram, ctx, 1, 0);
    show_frame(rdram, ctx);
    MEM_W(kProcStartX, current(rdram)) = MEM_W(0x14, opponent_object(rdram));
    MEM_W(GameObject::vel_y, ctx->r16) = kRiseVy;
    MEM_W(GameObject::accel_y, ctx->r16) = kRiseGravity;
    do {
        sleep(rdram, ctx, 1);
    } while (S32(MEM_HU(GameProcess::floor, current(rdram))) - MEM_H(0x18, ctx->r16) < 197);
    MEM_W(0x14, ctx->r16) = MEM_W(kProcStartX, current(rdram));
    select_animation(rdram, ctx, 1, 0);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, current(rdram)), 8);
    MEM_W(GameProcess::tick_hook, current(rdram)) = kDiveFromAboveHook;
    arc(rdram, ctx, ctx->r16, 0, 0x51999, 0x6CCC, 2);
    func_8004A890(rdram, ctx);
    ctx->r17 = 0;
    dive_ending(rdram, ctx);
}

// a0 = side speed, a1 = entry or 0: one bounce: the shake, a frame, the
// jump of 8.5 pixels a tick up; the opponent's process restarted at the
// entry; the landing effects.
ZRV_FUNC void func_8004A7E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = own_object(rdram);
    ctx->r4 = 8;
    ctx->r5 = 8;
    func_8002A750(rdram, ctx);
    show_frame(rdram, ctx);
    side_speed(rdram, ctx, ctx->r18, S32(ctx->r16));
    own_arc(rdram, ctx, kKeep, int32_t(0xFFF78000), 0xA333, 2);
    if (ctx->r17 != 0) {
        ctx->r4 = opponent_process(rdram);
        ctx->r5 = ctx->r17;
        func_8006D3B4(rdram, ctx);
    }
    func_8004A890(rdram, ctx);
    StackFrame<0x28, 3>::leave(rdram, ctx);
}

// The dive's landing effects: sound 1, a shake, the hold countdown at 18
// and the second part of script 0 of bank 1 at 3 ticks a frame.
ZRV_FUNC void func_8004A890(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    own_sound(rdram, ctx, 1);
    ctx->r4 = 7;
    ctx->r5 = 4;
    func_8002A750(rdram, ctx);
    MEM_H(0, hold_countdown) = 18;
    ctx->r4 = 0;
    func_8000D0B4(rdram, ctx);
    play_to_end(rdram, ctx, 3);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The dive's hook: attack 18 (19 against characters 30 and 31) each tick;
// a connect carries the opponent down and ends the move. Returns while
// nothing connects.
ZRV_FUNC void func_8004A8E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    func_8006C7FC(rdram, ctx);
    func_80061654(rdram, ctx);
    MEM_W(kProcDiveAttack, current(rdram)) = connected(ctx) ? 19 : 18;
    hit_test(rdram, ctx, S32(MEM_W(kProcDiveAttack, current(rdram))));
    if (!connected(ctx)) {
        StackFrame<0x20, 2>::leave(rdram, ctx);
        return;
    }
    ctx->r16 = own_object(rdram);
    MEM_W(GameProcess::tick_hook, current(rdram)) = kCarryHook;
    arc(rdram, ctx, ctx->r16, 0, kKeep, kKeep, kKeep);
    func_8004A890(rdram, ctx);
    ctx->r17 = 1;
    dive_ending(rdram, ctx);
}

// The carried fall's hook: an airborne opponent hangs 20 pixels below the
// fighter; one on the ground stands at the fighter's x.
ZRV_FUNC void func_8004AAC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006CDCC(rdram, ctx);
    if (connected(ctx)) {
        clear_motion(rdram, ctx, opponent_object(rdram));
        func_8006D9BC(rdram, ctx);
        ctx->r4 = 0;
        ctx->r5 = 20;
        func_8006D940(rdram, ctx);
    } else {
        ctx->r4 = own_object(rdram);
        func_8004AB2C(rdram, ctx);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = own: the opponent stops and stands at own's x on its ground level.
ZRV_FUNC void func_8004AB2C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    clear_motion(rdram, ctx, opponent_object(rdram));
    ctx->r8 = opponent_object(rdram);
    MEM_W(0x14, ctx->r8) = MEM_W(0x14, ctx->r16);
    MEM_H(0x18, ctx->r8) = MEM_H(GameProcess::floor, opponent_process(rdram));
    StackFrame<0x18, 1>::leave(rdram, ctx);
}
