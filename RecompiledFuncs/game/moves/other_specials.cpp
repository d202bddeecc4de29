// The other special moves: the strike that air attacks cannot hit (state
// code 279), the visibility toggle, the stomp (275), the sustained attack
// with its effect processes (271), the sweeping attack in two variants
// (277) and the two-part swing (1026).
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

constexpr int32_t kProcSweepHit = 0x3CC;
constexpr int32_t kProcSustainedHit = 0x3D0;
constexpr int32_t kProcSoundTicks = 0x3D4;
constexpr int32_t kProcGuardHalf = 0x404;
constexpr int32_t kProcTickMark = 0x414;
constexpr int32_t kProcCounter = 0x440;
constexpr uint32_t kShown = 0x10;
constexpr uint32_t kHidden = 0x20;
constexpr int32_t kSustainedRefused = int32_t(0x8005559C);
constexpr int32_t kEffectProcess = int32_t(0x80075FA0);

void set_guard_half(uint8_t* rdram, int32_t value) { MEM_H(kProcGuardHalf, current(rdram)) = value; }
// v0 of the hit test of move `move` of the own character.
// The sustained attack's spawn step over the counter in s0: every 16th
// call from the first a process of kind 261.
void spawn_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r16 = ADD32(ctx->r16, -1);
    if (ctx->r16 == 0) {
        ctx->r4 = 261;
        ctx->r5 = S64(kEffectProcess);
        func_8005A380(rdram, ctx);
        ctx->r16 = 16;
    }
}

}  // namespace

// The strike of state code 279 with move 18, not to be hit by air attacks
// while it runs; closing state code 1560. Never returns.
ZRV_FUNC void func_8007487C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, 279);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 0);
    set_guard_half(rdram, 4);
    MEM_H(GameProcess::move_slot, current(rdram)) = 18;
    play_set1(rdram, ctx, 2, 1);
    hit_test(rdram, ctx, 18);  // registers a hit by itself; the answer is not used
    set_state(rdram, 1560);
    play_to_end(rdram, ctx, 4);
    set_guard_half(rdram, 0);
    sleep(rdram, ctx, 8);
    play_to_end(rdram, ctx, 4);
    end_action(rdram, ctx);
}

// The visibility toggle: a hidden fighter is shown, a shown one hidden.
// Never returns.
ZRV_FUNC void func_80074CA4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    start_action(rdram, ctx);
    play_set1(rdram, ctx, 2, 11);
    own_sound(rdram, ctx, 10);
    ctx->r4 = 30;
    func_8002A820(rdram, ctx);
    sleep(rdram, ctx, 6);
    ctx->r8 = own_object(rdram);
    if ((MEM_W(GameObject::flags, ctx->r8) & kHidden) != 0) {
        func_80074D68(rdram, ctx);
        return;
    }
    MEM_W(GameObject::flags, ctx->r8) = (MEM_W(GameObject::flags, ctx->r8) & ~kShown) | kHidden;
    end_action(rdram, ctx);
}

// Shows the fighter again and ends the action. Never returns.
ZRV_FUNC void func_80074D68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = own_object(rdram);
    MEM_W(GameObject::flags, ctx->r8) = (MEM_W(GameObject::flags, ctx->r8) & ~kHidden) | kShown;
    end_action(rdram, ctx);
}

// The stomp (state code 275): 21 damage to an opponent on the floor
// anywhere, characters 30 and 31 excepted, without a hit test; closing
// state code 1540. Never returns.
ZRV_FUNC void func_80074DC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, 275);
    start_action(rdram, ctx);
    play_set1(rdram, ctx, 4, 0);
    sleep(rdram, ctx, 6);
    ctx->r4 = 2;
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
    ctx->r4 = 0;
    func_80004FE4(rdram, ctx);
    play_to_end(rdram, ctx, 3);
    func_8006CDCC(rdram, ctx);
    if (U32(ctx->r2) == kNo) {
        func_80061654(rdram, ctx);
        if (U32(ctx->r2) != kYes) {
            ctx->r4 = 21;
            ctx->r5 = MEM_W(GameProcess::opponent, current(rdram));
            func_8006D824(rdram, ctx);
            ctx->r4 = 0;
            ctx->r5 = S64(stomp_reaction_entry);
            func_8006D730(rdram, ctx);
        }
    }
    ctx->r4 = 9;
    ctx->r5 = 14;
    func_8002A750(rdram, ctx);
    own_sound(rdram, ctx, 4);
    set_state(rdram, 1540);
    play_to_end(rdram, ctx, 3);
    func_8006D288(rdram, ctx);
    func_8003DC90(rdram, ctx);
    end_action(rdram, ctx);
}

// The sustained attack (state code 271): 80 ticks of hit tests with move
// 17, at most one hit (then 31 more ticks without tests; 40 when guarded),
// an effect process from the first tick every 16. Against an opponent in
// state 1557 the process continues at 0x8005559C. Never returns.
ZRV_FUNC void func_80075D18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    set_state(rdram, 271);
    start_action(rdram, ctx);
    play_set1(rdram, ctx, 3, 0);
    if (MEM_HU(GameProcess::action_code, MEM_W(GameProcess::opponent_process, current(rdram))) == 1557) {
        restart_current_process(rdram, ctx, kSustainedRefused);
        return;
    }
    MEM_W(kProcSustainedHit, current(rdram)) = 0;
    ctx->r4 = 3;
    func_8000E13C(rdram, ctx);
    MEM_W(kProcSoundTicks, current(rdram)) = 1;
    ctx->r4 = 6;
    func_8002A820(rdram, ctx);
    MEM_W(kProcCounter, ctx->r2) = S32(current(rdram));
    ctx->r16 = 1;   // spawn counter
    ctx->r17 = 80;  // main counter
    while (S32(int16_t(ctx->r17)) > 0) {
        MEM_H(kProcTickMark, current(rdram)) = 4;
        sleep(rdram, ctx, 1);
        MEM_H(kProcTickMark, current(rdram)) = 0;
        func_8000E184(rdram, ctx);
        ctx->r8 = current(rdram);
        MEM_W(kProcSoundTicks, ctx->r8) = ADD32(MEM_W(kProcSoundTicks, ctx->r8), -1);
        if (MEM_W(kProcSoundTicks, ctx->r8) == 0) {
            own_sound(rdram, ctx, 1);
            MEM_W(kProcSoundTicks, current(rdram)) = 88;
        }
        if (MEM_W(kProcSustainedHit, current(rdram)) == 0) {
            hit_test(rdram, ctx, 17);
            if (U32(ctx->r2) == kYes) {
                if (MEM_HU(0, alt_sound_switch) != 0) {
                    ctx->r8 = own_object(rdram);
                    MEM_W(GameObject::flags, ctx->r8) = MEM_W(GameObject::flags, ctx->r8) | 0x4;
                    // Reading: this tick's spawn step is skipped; the tail's
                    // steps go on counting.
                    MEM_W(kProcCounter, current(rdram)) = 40;
                    for (int i = 0; i < 40; ++i) {
                        sleep(rdram, ctx, 1);
                        spawn_step(rdram, ctx);
                        func_8000E184(rdram, ctx);
                    }
                    break;
                }
                ctx->r17 = 32;
                MEM_W(kProcSustainedHit, current(rdram)) = 1;
                ctx->r4 = MEM_W(GameProcess::opponent_process, current(rdram));
                func_8006C568(rdram, ctx);
            }
        }
        spawn_step(rdram, ctx);
        ctx->r17 = ADD32(ctx->r17, -1) & 0xFFFF;
    }
    select_animation(rdram, ctx, 1, 0);
    func_8000D1A4(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    func_8006D288(rdram, ctx);
    play_to_end(rdram, ctx, 3);
    end_action(rdram, ctx);
}

// The sustained attack's effect process (kind 261): one effect object from
// the fighter's animation 1 of set 1 at the fighter, played once, then
// destroyed with its process. Never returns.
ZRV_FUNC void func_80075FA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(kProcCounter, ctx->r8) = MEM_W(GameProcess::owner, ctx->r8);
    select_animation(rdram, ctx, 1, 1);
    ctx->r8 = MEM_W(kProcCounter, current(rdram));
    ctx->r4 = MEM_W(GameObject::create_param, ctx->r8);
    ctx->r5 = MEM_W(GameObject::anim_base, ctx->r8);
    func_8006DA14(rdram, ctx);
    ctx->r4 = MEM_W(kProcCounter, current(rdram));
    ctx->r5 = own_object(rdram);
    func_8000DD94(rdram, ctx);
    ctx->r4 = own_object(rdram);
    ctx->r5 = S64(object_list);
    func_8000126C(rdram, ctx);
    play_to_end(rdram, ctx, 5);
    ctx->r4 = own_object(rdram);
    func_8007F75C(rdram, ctx);
}

// The sweeping attack, first variant: the opponent's object marked 0x800,
// then the sweep at 2 ticks per frame with animation 2 and a pause of 4.
ZRV_FUNC void func_80076040(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = MEM_W(GameProcess::opponent, current(rdram));
    MEM_W(GameObject::flags, ctx->r8) = MEM_W(GameObject::flags, ctx->r8) | 0x800;
    MEM_W(kProcSweepHit, current(rdram)) = 1;
    ctx->r4 = 2;
    ctx->r5 = 2;
    ctx->r6 = 4;
    func_800760C4(rdram, ctx);
}

// The sweeping attack, second variant: at 3 ticks per frame with
// animation 2 and a pause of 10.
ZRV_FUNC void func_80076090(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(kProcSweepHit, current(rdram)) = 0;
    ctx->r4 = 3;
    ctx->r5 = 2;
    ctx->r6 = 10;
    func_800760C4(rdram, ctx);
}

// a0 = ticks per frame, a1 = animation of set 1, a2 = closing pause: the
// sweep (state code 277) with move 21 hitting at most once while its
// animation runs; closing state code 1564. Never returns.
ZRV_FUNC void func_800760C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 3>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    set_state(rdram, 277);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 5);
    set_guard_half(rdram, 4);
    play_set1(rdram, ctx, S32(ctx->r16), S32(ctx->r17));
    MEM_W(kProcSweepHit, current(rdram)) = 0;
    ctx->r4 = 3;
    func_8000E13C(rdram, ctx);
    while (MEM_W(0, MEM_W(GameProcess::anim_cursor, current(rdram))) != 0) {
        sleep(rdram, ctx, 1);
        if (MEM_W(kProcSweepHit, current(rdram)) == 0) {
            hit_test(rdram, ctx, 21);
            if (U32(ctx->r2) == kYes) {
                MEM_W(kProcSweepHit, current(rdram)) = 1;
            }
        }
        func_8000E184(rdram, ctx);
    }
    set_state(rdram, 1564);
    set_guard_half(rdram, 0);
    sleep(rdram, ctx, S32(ctx->r18));
    func_8006D288(rdram, ctx);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, current(rdram)), 4);
    play_to_end(rdram, ctx, 2);
    end_action(rdram, ctx);
}

// The two-part swing: state code 1026, animation 3 of set 1 played out
// twice at 5, then state code 1550 and its next segments at 4. Never
// returns.
ZRV_FUNC void func_80076214(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, 1026);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 7);
    select_animation(rdram, ctx, 1, 3);
    play_to_end(rdram, ctx, 5);
    play_to_end(rdram, ctx, 5);
    set_state(rdram, 1550);
    func_8006D288(rdram, ctx);
    ctx->r4 = 3;
    func_8000D0B4(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    play_to_end(rdram, ctx, 4);
    end_action(rdram, ctx);
}
