// Timed special moves: the two forms of state code 285 that test their hit
// each tick for a fixed time, the vanishing move (780), the flashing
// process with its helpers, and the sustained attack (283) with the
// effect process it puts out every 12 ticks.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcCounter = 0x440;  // in the effect processes: the spawner
constexpr int32_t kProcSecond = 0x444;   // in the effect process of 283: the fighter's object
constexpr uint32_t kForced = 0x4;
constexpr uint32_t kAlternateBank = 0x20;
constexpr int32_t kFirstFormStamps = int32_t(0x80156B10);
constexpr int32_t kSecondFormStamps = int32_t(0x80156ACC);
constexpr int32_t kFlashStamps = int32_t(0x80156A9C);
constexpr int32_t kFlashing = int32_t(0x80073A10);
constexpr int32_t kEffect = int32_t(0x80073D38);

bool count_down(uint8_t* rdram, int32_t field) {
    MEM_W(field, current(rdram)) = ADD32(MEM_W(field, current(rdram)), -1);
    return MEM_W(field, current(rdram)) == 0;
}
// The sustained attack's spawn step: +0x444 counted down, at 0 reloaded
// with 12 and an effect process (kind 270) started.
void spawn_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (count_down(rdram, kProcSecond)) {
        MEM_W(kProcSecond, current(rdram)) = 12;
        ctx->r4 = 270;
        ctx->r5 = S64(kEffect);
        func_8005A380(rdram, ctx);
    }
}

}  // namespace

// State code 285, first form: up to 16 ticks of hit tests with move 26
// (none against characters 30 and 31); a clean hit recovers after 8 ticks,
// a guarded hit or none with state code 1578 after 48. Never returns.
ZRV_FUNC void func_80073628(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    set_state(rdram, 285);
    start_action(rdram, ctx);
    play_set1(rdram, ctx, 2, 12);
    own_sound(rdram, ctx, 15);
    ctx->r4 = 3;
    ctx->r5 = 8;
    func_8002A750(rdram, ctx);
    MEM_W(kProcCounter, current(rdram)) = 16;
    for (;;) {
        sleep(rdram, ctx, 1);
        func_80061654(rdram, ctx);
        if (U32(ctx->r2) != kYes) {
            hit_test(rdram, ctx, 26);
            if (U32(ctx->r2) == kYes) {
                stamp(rdram, ctx, kFirstFormStamps);
                if (MEM_HU(0, alt_sound_switch) != 0) {
                    set_state(rdram, 1578);
                    ctx->r16 = 48;
                } else {
                    ctx->r16 = 8;
                }
                break;
            }
        }
        if (count_down(rdram, kProcCounter)) {
            set_state(rdram, 1578);
            ctx->r16 = 48;
            break;
        }
    }
    sleep(rdram, ctx, S32(ctx->r16));
    ctx->r4 = 2;
    ctx->r5 = 12;
    func_8000DFA8(rdram, ctx);
    end_action(rdram, ctx);
}

// State code 285, second form: up to 32 ticks of hit tests with move 24
// (none against character 30); after a hit (state code 1577) 32 more ticks
// against an opponent on the floor, 8 against one in the air. Never
// returns.
ZRV_FUNC void func_80073778(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, 285);
    start_action(rdram, ctx);
    play_set1(rdram, ctx, 2, 5);
    ctx->r4 = 2;
    func_8000E13C(rdram, ctx);
    MEM_W(kProcSecond, current(rdram)) = 32;
    for (;;) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        if (MEM_HU(GameObject::character, MEM_W(GameProcess::opponent, current(rdram))) != 30) {
            hit_test(rdram, ctx, 24);
            if (U32(ctx->r2) == kYes) {
                set_state(rdram, 1577);
                func_8006CDCC(rdram, ctx);
                MEM_W(kProcSecond, current(rdram)) = U32(ctx->r2) == kYes ? 8 : 32;
                do {
                    sleep(rdram, ctx, 1);
                    func_8000E184(rdram, ctx);
                } while (!count_down(rdram, kProcSecond));
                break;
            }
        }
        if (count_down(rdram, kProcSecond)) {
            break;
        }
    }
    func_8006D288(rdram, ctx);
    stamp(rdram, ctx, kSecondFormStamps);
    ctx->r4 = 1;
    ctx->r5 = 5;
    func_8000F910(rdram, ctx);
    ctx->r4 = 3;
    func_8000D1F4(rdram, ctx);
    ctx->r4 = 2;
    func_8000DB98(rdram, ctx);
    end_action(rdram, ctx);
}

// The vanishing move (state code 780): the fighter's object is hidden
// after 10 ticks. Never returns.
ZRV_FUNC void func_80073918(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, 780);
    start_action(rdram, ctx);
    play_set1(rdram, ctx, 2, 1);
    ctx->r4 = 30;
    func_8002A820(rdram, ctx);
    own_sound(rdram, ctx, 9);
    sleep(rdram, ctx, 10);
    ctx->r8 = own_object(rdram);
    MEM_W(GameObject::flags, ctx->r8) = (MEM_W(GameObject::flags, ctx->r8) & ~0x10) | 0x20;
    end_action(rdram, ctx);
}

// Starts the flashing process (kind 287) for the current fighter.
ZRV_FUNC void func_800739B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    start_action(rdram, ctx);
    ctx->r4 = 287;
    ctx->r5 = S64(kFlashing);
    func_8005A380(rdram, ctx);
    MEM_W(kProcCounter, ctx->r2) = S32(current(rdram));
    stamp(rdram, ctx, kFlashStamps);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The flashing process: ten 6-tick flashes between the flash bank and the
// fighter's own; it ends early once its fighter is forced elsewhere.
ZRV_FUNC void func_80073A10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    for (ctx->r16 = 10; ctx->r16 != 0; ctx->r16 = ADD32(ctx->r16, -1) & 0xFFFF) {
        ctx->r4 = S64(flash_palette);
        ctx->r5 = own_object(rdram);
        func_8006D5DC(rdram, ctx);
        ctx->r8 = MEM_W(kProcCounter, current(rdram));
        MEM_H(GameProcess::control_bits, ctx->r8) = MEM_HU(GameProcess::control_bits, ctx->r8) | kAlternateBank;
        func_80073AAC(rdram, ctx);
        func_80073AF8(rdram, ctx);
        func_80073AAC(rdram, ctx);
        own_sound(rdram, ctx, 12);
    }
    func_8005A69C(rdram, ctx);
}

// Three ticks; a spawner forced into another routine gets its own graphics
// back and this process ends.
ZRV_FUNC void func_80073AAC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    sleep(rdram, ctx, 3);
    if ((MEM_HU(GameProcess::control_bits, MEM_W(kProcCounter, current(rdram))) & kForced) != 0) {
        func_80073AF8(rdram, ctx);
        func_8005A69C(rdram, ctx);
        return;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The spawner's own graphics bank back, run as the spawner.
ZRV_FUNC void func_80073AF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = current(rdram);
    MEM_W(0, process_current) = MEM_W(kProcCounter, ctx->r16);
    func_8000F9B0(rdram, ctx);
    MEM_W(0, process_current) = S32(ctx->r16);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The sustained attack (state code 283): up to 192 ticks of hit tests with
// move 18, then 16 more ticks (80 after a guarded hit); an effect process
// from the first tick, then every 12, in both phases. Never returns.
ZRV_FUNC void func_80073B34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, 283);
    start_action(rdram, ctx);
    play_set1(rdram, ctx, 4, 1);
    ctx->r4 = 1;
    func_8000E13C(rdram, ctx);
    ctx->r8 = own_object(rdram);
    MEM_W(GameObject::flags, ctx->r8) = MEM_W(GameObject::flags, ctx->r8) | 0x4;
    own_sound(rdram, ctx, 2);
    MEM_W(kProcCounter, current(rdram)) = 192;
    MEM_W(kProcSecond, current(rdram)) = 1;
    for (;;) {
        sleep(rdram, ctx, 1);
        hit_test(rdram, ctx, 18);
        if (U32(ctx->r2) == kYes) {
            break;
        }
        spawn_step(rdram, ctx);
        func_8000E184(rdram, ctx);
        if (count_down(rdram, kProcCounter)) {
            break;
        }
    }
    MEM_W(kProcCounter, current(rdram)) = MEM_HU(0, alt_sound_switch) != 0 ? 80 : 16;
    do {
        sleep(rdram, ctx, 1);
        spawn_step(rdram, ctx);
        func_8000E184(rdram, ctx);
    } while (!count_down(rdram, kProcCounter));
    ctx->r4 = 1;
    ctx->r5 = 1;
    func_8000F910(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    ctx->r4 = 4;
    func_8000DB98(rdram, ctx);
    func_8006C3B0(rdram, ctx);
    end_action(rdram, ctx);
}

// The sustained attack's effect process (kind 270): one effect object from
// the fighter's animation 1 of set 1 after three segments, placed on the
// fighter and played out at 4 ticks per frame, then released. Reading: the
// frame is the animation data plus the offset word at the script pointer,
// created with flag 1, and its graphics slot keyed by the frame's image
// as an animation step takes it. Never returns.
ZRV_FUNC void func_80073D38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);  // the fighter's object
    MEM_W(kProcSecond, current(rdram)) = S32(ctx->r16);
    ctx->r4 = 1;
    ctx->r5 = 1;
    func_8000F910(rdram, ctx);
    ctx->r4 = 4;
    func_8000D1F4(rdram, ctx);
    ctx->r17 = ADD32(MEM_W(GameObject::anim_base, ctx->r16), MEM_W(0, MEM_W(GameProcess::anim_cursor, current(rdram))));  // frame
    effect_from_frame(rdram, ctx, ctx->r16, ctx->r17);
    ctx->r17 = ctx->r2;  // the effect object from here on
    ctx->r4 = ctx->r17;
    ctx->r5 = ctx->r16;
    func_8006E02C(rdram, ctx);
    ctx->r4 = ctx->r17;
    ctx->r5 = S64(object_list);
    func_8000126C(rdram, ctx);
    ctx->r4 = 4;
    func_8000E59C(rdram, ctx);
    ctx->r4 = MEM_HU(GameObject::palette, ctx->r17);
    func_80002C14(rdram, ctx);
    ctx->r4 = ctx->r17;
    ctx->r5 = S64(object_list);
    func_80001730(rdram, ctx);
    func_8005A69C(rdram, ctx);
}
