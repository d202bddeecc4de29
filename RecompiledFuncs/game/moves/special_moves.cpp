// The special-move dispatch by move number and three special moves: the
// floor strike (an object rises under the opponent), the sliding catch
// (a catcher slides out, seizes, drags and throws the opponent) and the
// stance strike (a 128-tick stance with a hit test each tick).
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcOwnerProcess = 0x3CC;  // in the catcher; the frame counter of the stance strike
constexpr int32_t kProcResult = 0x3E8;        // the floor strike child's result; the thrown one's speed
constexpr int32_t kProcEdgeLeft = 0x434;
constexpr int32_t kProcEdgeRight = 0x438;
constexpr int32_t kProcHookToInstall = 0x438;
constexpr int32_t kProcCounter = 0x440;
constexpr int32_t kProcParameter = 0x444;
constexpr uint32_t kStopDrag = 0x40;
constexpr int32_t kMoveRoutines = int32_t(0x800AAF00);
constexpr int32_t kFloorChild = int32_t(0x80072190);
constexpr int32_t kCatcher = int32_t(0x80072580);
constexpr int32_t kThrown = int32_t(0x80072794);
constexpr int32_t kHeldAside = int32_t(0x80072838);

inline bool drag_stopped(uint8_t* rdram) { return (MEM_HU(GameProcess::control_bits, current(rdram)) & kStopDrag) != 0; }

void run_script(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = object;
    func_8000D408(rdram, ctx);
}
void character_sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n, int32_t character) {
    ctx->r4 = n;
    ctx->r5 = character;
    func_800058B0(rdram, ctx);
}
// v0 of the hit test of the entry at `offset` of `object`'s character's
// move properties.
void hit_test_entry(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t offset) {
    ctx->r8 = MEM_W(0, ADD32(cpu_move_tables, MEM_HU(GameObject::character, object) * 4));
    ctx->r4 = MEM_W(offset, ctx->r8);
    ctx->r5 = 0;
    func_8003E620(rdram, ctx);
}
// The catcher's object leaves: its palette slot and its place in the main
// display list go, two ticks, the process ends.
void remove_and_end(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = MEM_HU(GameObject::palette, object);
    func_80002C14(rdram, ctx);
    ctx->r4 = object;
    ctx->r5 = S64(object_list);
    func_80001730(rdram, ctx);
    sleep(rdram, ctx, 2);
    func_8005A69C(rdram, ctx);
}

}  // namespace

// a0 = move number: the special move's routine from the table at
// 0x800AAF00 (a0 still the number), then the end of the action; a zero
// routine word stops the thread for good. Never returns.
ZRV_FUNC void func_80072020(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = U32(ctx->r4) & 0xFFFF;
    ctx->r8 = MEM_W(0, ADD32(kMoveRoutines, U32(ctx->r4) * 4));
    if (ctx->r8 == 0) {
        pause_self(rdram);
        return;
    }
    LOOKUP_FUNC(ctx->r8)(rdram, ctx);
    end_action(rdram, ctx);
}

// The floor strike (state code 291): an object made from the fighter rises
// at the opponent's place, driven by its own process; 32 more ticks of
// recovery unless it hit clean. Never returns.
ZRV_FUNC void func_8007207C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    set_state(rdram, 291);
    ctx->r4 = own_object(rdram);
    func_80050420(rdram, ctx);
    stamp(rdram, ctx, shot_stamps);
    ctx->r16 = MEM_H(GameObject::pos_x, opponent_object(rdram));
    ctx->r4 = 2;
    ctx->r5 = 12;
    func_8000D9CC(rdram, ctx);
    select_animation(rdram, ctx, 1, 31);
    ctx->r4 = own_object(rdram);
    func_8007F9E8(rdram, ctx);
    ctx->r17 = ctx->r2;
    ctx->r4 = ctx->r17;
    ctx->r5 = S64(object_list);
    func_8000126C(rdram, ctx);
    MEM_H(GameObject::pos_x, ctx->r17) = S32(ctx->r16);
    MEM_H(GameObject::pos_y, ctx->r17) = MEM_H(GameProcess::floor, opponent_process(rdram));
    ctx->r4 = S64(kFloorChild);
    func_8007F014(rdram, ctx);
    ctx->r16 = ctx->r2;
    set_state(rdram, 1589);
    do {
        sleep(rdram, ctx, 1);
    } while (MEM_W(kProcResult, ctx->r16) == 0);
    if (MEM_W(kProcResult, ctx->r16) != 1) {
        sleep(rdram, ctx, 32);
    }
    ctx->r4 = 2;
    ctx->r5 = 12;
    func_8000DFA8(rdram, ctx);
    end_action(rdram, ctx);
}

// The floor strike's child (own object: the rising object): its animation
// with a hit test each tick (none against character 30) until it hits or
// the animation ends; +0x3E8 = 1 for a clean hit, 2 otherwise. Never
// returns.
ZRV_FUNC void func_80072190(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    MEM_H(GameObject::sort_key, ctx->r16) = 130;
    ctx->r4 = ctx->r16;
    func_8000E374(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = -44;
    ctx->r6 = -70;
    func_8000DD3C(rdram, ctx);
    select_animation(rdram, ctx, 1, 31);
    play_to_end(rdram, ctx, 4);
    character_sound(rdram, ctx, 13, 3);
    MEM_W(kProcResult, current(rdram)) = 0;
    ctx->r4 = 4;
    func_8000E13C(rdram, ctx);
    MEM_W(kProcParameter, current(rdram)) = 15;
    for (;;) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        if (MEM_HU(GameObject::character, opponent_object(rdram)) != 30) {
            hit_test_entry(rdram, ctx, ctx->r16, 0x70);
            if (U32(ctx->r2) == kYes) {
                MEM_W(kProcResult, current(rdram)) = MEM_HU(0, alt_sound_switch) != 0 ? 2 : 1;
                break;
            }
        }
        if (MEM_W(0, MEM_W(GameProcess::anim_cursor, current(rdram))) == 0) {
            MEM_W(kProcResult, current(rdram)) = 2;
            break;
        }
    }
    ctx->r4 = 12;
    ctx->r5 = 6;
    func_8002A750(rdram, ctx);
    func_80005394(rdram, ctx);
    sleep(rdram, ctx, 3);
    func_8006D288(rdram, ctx);
    select_animation(rdram, ctx, 1, 31);
    ctx->r4 = 3;
    func_8000D1F4(rdram, ctx);
    play_to_end(rdram, ctx, 5);
    ctx->r4 = ctx->r16;
    func_8007F75C(rdram, ctx);
}

// The sliding catch (state code 45): starts the catcher process with this
// fighter's opponent and floor line, then recovers. Never returns.
ZRV_FUNC void func_80072320(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, 45);
    ctx->r4 = own_object(rdram);
    func_80050420(rdram, ctx);
    stamp(rdram, ctx, leap_stamps);
    ctx->r4 = 0;
    ctx->r5 = 0;
    func_8000DA0C(rdram, ctx);
    sleep(rdram, ctx, 3);
    ctx->r4 = 295;
    ctx->r5 = S64(kCatcher);
    func_8005A380(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(kProcOwnerProcess, ctx->r2) = S32(ctx->r8);
    MEM_W(GameProcess::opponent, ctx->r2) = MEM_W(GameProcess::opponent, ctx->r8);
    MEM_W(GameProcess::opponent_process, ctx->r2) = MEM_W(GameProcess::opponent_process, ctx->r8);
    MEM_H(GameProcess::floor, ctx->r2) = MEM_H(GameProcess::floor, ctx->r8);
    MEM_H(GameProcess::kind, ctx->r2) = MEM_HU(GameObject::id, own_object(rdram)) == 2 ? 297 : 296;
    set_state(rdram, 1588);
    ctx->r4 = own_object(rdram);
    func_8003DB54(rdram, ctx);
    sleep(rdram, ctx, 8);
    end_action(rdram, ctx);
}

// The catcher (kind 296 or 297): a catcher object slides out from the
// fighter for up to 32 ticks; seizing the opponent begins the drag.
// Reading: the object func_8006DA5C makes stays the process's own object.
// Never returns.
ZRV_FUNC void func_80072580(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);  // the fighter's object
    MEM_H(GameProcess::kind, current(rdram)) = MEM_HU(GameObject::id, ctx->r16) == 2 ? 297 : 296;
    character_sound(rdram, ctx, 1, 12);
    select_animation(rdram, ctx, 0, 74);
    ctx->r4 = MEM_W(GameObject::create_param, ctx->r16);
    ctx->r5 = MEM_W(GameObject::anim_base, ctx->r16);
    ctx->r6 = 1;
    func_8006DA5C(rdram, ctx);
    ctx->r17 = own_object(rdram);  // the catcher object O
    MEM_H(GameObject::character, ctx->r17) = 23;
    func_8000F978(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = ctx->r17;
    func_8000DD94(rdram, ctx);
    MEM_H(GameObject::sort_key, ctx->r17) = ADD32(MEM_H(GameObject::sort_key, ctx->r16), 20);
    MEM_H(GameProcess::control_bits, current(rdram)) = MEM_HU(GameProcess::control_bits, current(rdram)) | 0x20;
    func_8000F9B0(rdram, ctx);
    ctx->r4 = ctx->r17;
    ctx->r5 = S64(object_list);
    func_8000126C(rdram, ctx);
    select_animation(rdram, ctx, 0, 74);
    ctx->r4 = ctx->r17;
    ctx->r5 = 0xA6666;
    ctx->r6 = 3;
    func_8007F27C(rdram, ctx);

    MEM_W(kProcCounter, current(rdram)) = 32;
    for (;;) {
        sleep(rdram, ctx, 1);
        run_script(rdram, ctx, ctx->r17);
        func_80072414(rdram, ctx);
        if (U32(ctx->r2) == kYes) {
            ctx->r4 = ADD32(ctx->r29, 0x18);
            ctx->r5 = 1;
            func_8006CBE4(rdram, ctx);
            bool refused = false;
            if (U32(ctx->r2) == kYes) {
                func_8007F69C(rdram, ctx);
                refused = U32(ctx->r2) == kNo;
            }
            if (refused || (MEM_HU(GameProcess::control_bits, opponent_process(rdram)) & kStopDrag) != 0) {
                break;
            }
            MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r17);
            func_80072868(rdram, ctx);
            return;
        }
        ctx->r4 = ctx->r17;
        func_8007F8F4(rdram, ctx);
        if (U32(ctx->r2) == kNo) {
            remove_and_end(rdram, ctx, ctx->r17);
            return;
        }
        ctx->r8 = current(rdram);
        MEM_W(kProcCounter, ctx->r8) = ADD32(MEM_W(kProcCounter, ctx->r8), -1);
        if (MEM_W(kProcCounter, ctx->r8) == 0) {
            break;
        }
    }
    MEM_W(GameObject::vel_y, ctx->r17) = 0;
    MEM_W(GameObject::flags, ctx->r17) = (MEM_W(GameObject::flags, ctx->r17) & ~0x10) | 0x20;
    MEM_W(GameObject::vel_x, ctx->r17) = 0;
    ctx->r4 = 53;
    func_8002A820(rdram, ctx);
    sleep(rdram, ctx, 1);
    character_sound(rdram, ctx, 21, 8);
    remove_and_end(rdram, ctx, ctx->r17);
}

// v0 = 0x8000 when the catcher may seize the opponent now: not characters
// 30 and 31, not flagged 0x8, on the floor, less than 49 apart, not in
// state 772; a player-driven catcher also needs more than 90 pixels to the
// screen edge behind it.
ZRV_FUNC void func_80072414(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r2 = kNo;
    func_80061654(rdram, ctx);
    if (U32(ctx->r2) == kYes || (MEM_W(GameObject::flags, opponent_object(rdram)) & 0x8) != 0) {
        ctx->r2 = kNo;
        StackFrame<0x18, 0>::leave(rdram, ctx);
        return;
    }
    func_8006CDCC(rdram, ctx);
    const int32_t dx = SUB32(MEM_H(GameObject::pos_x, own_object(rdram)), MEM_H(GameObject::pos_x, opponent_object(rdram)));
    if (U32(ctx->r2) == kYes || (dx < 0 ? -dx : dx) >= 49 ||
        MEM_HU(GameProcess::action_code, opponent_process(rdram)) == 772) {
        ctx->r2 = kNo;
        StackFrame<0x18, 0>::leave(rdram, ctx);
        return;
    }
    func_8006CD44(rdram, ctx);
    if (U32(ctx->r2) != kYes) {
        ctx->r2 = kYes;
        StackFrame<0x18, 0>::leave(rdram, ctx);
        return;
    }
    ctx->r4 = current(rdram);
    func_8006D228(rdram, ctx);
    const int32_t x = MEM_H(GameObject::pos_x, own_object(rdram));
    const int32_t behind = U32(ctx->r2) == kYes ? x - MEM_H(0, arena_left) : MEM_H(0, arena_right) + 319 - x;
    ctx->r2 = behind <= 90 ? kNo : kYes;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The drag and throw (own object: the catcher object): the seized opponent
// is dragged along at three quarters of the slide until near a screen edge
// (or the drag is stopped), then thrown with the held pair's animation.
// Never returns.
ZRV_FUNC void func_80072868(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x38, 4>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);                  // O
    ctx->r17 = MEM_W(GameObject::vel_x, ctx->r16);            // v
    ctx->r18 = opponent_object(rdram);             // the seized object
    ctx->r4 = ctx->r16;
    func_8003DB54(rdram, ctx);
    ctx->r4 = ctx->r16;
    func_80042698(rdram, ctx);
    ctx->r4 = -1164;
    ctx->r5 = 1;
    func_8006C580(rdram, ctx);
    ctx->r4 = ctx->r18;
    ctx->r5 = S64(held_hit_areas);
    func_8003DA3C(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(kProcParameter, ctx->r8) = MEM_HU(GameProcess::action_code, ctx->r8);
    MEM_H(GameProcess::control_bits, ctx->r8) = MEM_HU(GameProcess::control_bits, ctx->r8) | 0x4;
    ctx->r4 = 1;  // reading: the seized opponent waits aside in its pause routine
    ctx->r5 = S64(kHeldAside);
    func_8006D730(rdram, ctx);
    select_animation(rdram, ctx, 0, 35);
    run_script(rdram, ctx, ctx->r16);

    MEM_W(GameObject::flags, ctx->r18) = MEM_W(GameObject::flags, ctx->r18) | 0x400;
    MEM_W(GameObject::vel_x, ctx->r16) = SUB32(ctx->r17, S32(ctx->r17) >> 2);
    ctx->r19 = SUB32(MEM_H(GameObject::pos_x, ctx->r16), MEM_H(GameObject::pos_x, ctx->r18));  // d
    for (;;) {
        MEM_H(GameObject::pos_x, ctx->r18) = SUB32(MEM_H(GameObject::pos_x, ctx->r16), ctx->r19);
        sleep(rdram, ctx, 1);
        if (drag_stopped(rdram)) break;
        func_8006CB44(rdram, ctx);
        ctx->r8 = current(rdram);
        if (S32(MEM_W(GameObject::vel_x, ctx->r16)) < 0 ? U32(MEM_W(kProcEdgeLeft, ctx->r8)) < 80
                                            : U32(MEM_W(kProcEdgeRight, ctx->r8)) < 80) {
            break;
        }
        ctx->r9 = MEM_W(GameProcess::opponent, ctx->r8);
        if (S32(ctx->r9) != S32(ctx->r18)) {
            const int32_t apart = SUB32(MEM_H(GameObject::pos_x, ctx->r9), MEM_H(GameObject::pos_x, ctx->r18));
            if ((apart < 0 ? -apart : apart) > 210) break;
        }
    }
    ctx->r4 = ctx->r16;
    func_8003DB54(rdram, ctx);
    MEM_W(GameObject::flags, ctx->r18) = MEM_W(GameObject::flags, ctx->r18) & ~0x400;
    MEM_H(0, hold_countdown) = 32;

    if (!drag_stopped(rdram)) {
        ctx->r4 = 3;
        func_80042668(rdram, ctx);
    }
    if (!drag_stopped(rdram)) sleep(rdram, ctx, 3);
    if (!drag_stopped(rdram)) func_80042898(rdram, ctx);
    while (!drag_stopped(rdram)) {
        ctx->r8 = current(rdram);
        ctx->r9 = MEM_W(GameProcess::opponent_process, ctx->r8);
        ctx->r10 = MEM_W(GameProcess::opponent, ctx->r8);
        ctx->r11 = MEM_W(GameProcess::opponent_process, ctx->r9);
        MEM_W(GameProcess::opponent, ctx->r8) = S32(ctx->r16);
        MEM_W(GameProcess::opponent_process, ctx->r9) = S32(ctx->r8);
        MEM_W(0x18, ctx->r29) = S32(ctx->r10);
        MEM_W(0x1C, ctx->r29) = S32(ctx->r11);
        func_8000E3CC(rdram, ctx);
        ctx->r8 = current(rdram);
        MEM_W(GameProcess::opponent, ctx->r8) = MEM_W(0x18, ctx->r29);
        MEM_W(GameProcess::opponent_process, MEM_W(GameProcess::opponent_process, ctx->r8)) = MEM_W(0x1C, ctx->r29);
        if ((U32(ctx->r2) & 3) == 2) {
            MEM_H(0, hold_countdown) = 32;
            if (!drag_stopped(rdram)) {
                ctx->r4 = S64(kThrown);
                func_80042580(rdram, ctx);
                // Reading: the speed goes to the thrown fighter's process,
                // where its routine reads it.
                MEM_W(kProcResult, opponent_process(rdram)) = S32(ctx->r17);
                sleep(rdram, ctx, 8);
            }
            break;
        }
        sleep(rdram, ctx, 3);
    }

    play_to_end(rdram, ctx, 3);
    MEM_W(GameObject::vel_x, ctx->r16) = S32(ctx->r17);
    select_animation(rdram, ctx, 0, 74);
    do {
        run_script(rdram, ctx, ctx->r16);
        sleep(rdram, ctx, 2);
        ctx->r4 = ctx->r16;
        func_8007F8F4(rdram, ctx);
    } while (U32(ctx->r2) == kYes);
    remove_and_end(rdram, ctx, ctx->r16);
}

// The thrown opponent (in its own process): 2.8 away along the catcher's
// slide, a high flight with animation 26, 8 damage and the knock-down.
ZRV_FUNC void func_80072794(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    ctx->r4 = own_object(rdram);
    ctx->r5 = S32(MEM_W(kProcResult, current(rdram))) < 0 ? 183500 : -183500;
    func_8003DB80(rdram, ctx);
    MEM_W(kProcHookToInstall, current(rdram)) = 0;
    ctx->r4 = own_object(rdram);
    ctx->r5 = 13;
    ctx->r6 = S32(0xFFF6399A);
    ctx->r7 = 27852;
    MEM_W(0x10, ctx->r29) = 2;
    MEM_W(0x14, ctx->r29) = 26;
    func_8006EC50(rdram, ctx);
    ctx->r4 = 8;
    ctx->r5 = own_object(rdram);
    func_8006D824(rdram, ctx);
    func_800587C0(rdram, ctx);
    StackFrame<0x20, 0>::leave(rdram, ctx);
}

// The seized opponent's wait: a 56-tick pause request, then asleep for
// good (until another process restarts it).
ZRV_FUNC void func_80072838(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800704EC(rdram, ctx);
    for (;;) {
        sleep(rdram, ctx, 1);
    }
}

// The stance strike (state code 289): 128 ticks of stance with the hit
// test of the entry at +0x50 each tick; a hit starts the follow-up. Never
// returns.
ZRV_FUNC void func_80072BB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_80050420(rdram, ctx);
    select_animation(rdram, ctx, 1, 0);
    play_to_end(rdram, ctx, 4);
    ctx->r8 = current(rdram);
    MEM_H(GameProcess::action_code, ctx->r8) = 289;
    MEM_H(GameProcess::move_slot, ctx->r8) = 20;
    MEM_W(kProcOwnerProcess, ctx->r8) = 0;
    ctx->r4 = 2;
    func_8000E13C(rdram, ctx);
    MEM_W(kProcCounter, current(rdram)) = 1;
    MEM_W(kProcParameter, current(rdram)) = 128;
    do {
        sleep(rdram, ctx, 1);
        ctx->r4 = 1;
        ctx->r5 = 2;
        ctx->r6 = 7;
        func_80072CD8(rdram, ctx);
        func_8000E184(rdram, ctx);
        hit_test_entry(rdram, ctx, own_object(rdram), 0x50);
        if (U32(ctx->r2) == kYes) {
            func_80072D68(rdram, ctx);
            return;
        }
        ctx->r8 = current(rdram);
        MEM_W(kProcParameter, ctx->r8) = ADD32(MEM_W(kProcParameter, ctx->r8), -1);
    } while (MEM_W(kProcParameter, current(rdram)) != 0);
    func_80072E44(rdram, ctx);
}

// a1 = modulus, a2 = period: every period-th call the counter at +0x3CC
// steps on (wrapping at the modulus) with a random sound.
ZRV_FUNC void func_80072CD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current(rdram);
    MEM_W(kProcCounter, ctx->r8) = ADD32(MEM_W(kProcCounter, ctx->r8), -1);
    if (MEM_W(kProcCounter, ctx->r8) != 0) {
        return;
    }
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(kProcCounter, ctx->r8) = S32(ctx->r6);
    ctx->r9 = ADD32(MEM_W(kProcOwnerProcess, ctx->r8), 1);
    MEM_W(kProcOwnerProcess, ctx->r8) = U32(ctx->r9) >= U32(ctx->r5) ? 0 : S32(ctx->r9);
    func_80005344(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The stance strike's follow-up after a hit: 48 ticks of cycling, the
// push back when the opponent is at an edge, the end. Never returns.
ZRV_FUNC void func_80072D68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    if (MEM_HU(0, alt_sound_switch) == 0) {
        MEM_W(kProcCounter, current(rdram)) = S32(current(rdram));
        ctx->r4 = 13;
        func_80042934(rdram, ctx);
    }
    ctx->r4 = 2;
    func_8000E13C(rdram, ctx);
    MEM_W(kProcParameter, current(rdram)) = 48;
    MEM_W(kProcCounter, current(rdram)) = 7;
    for (ctx->r16 = 0; S32(ctx->r16) < 48; ctx->r16 = ADD32(ctx->r16, 1)) {
        ctx->r4 = 160;
        ctx->r5 = 3;
        ctx->r6 = 5;
        func_80072CD8(rdram, ctx);
        func_8000E184(rdram, ctx);
        sleep(rdram, ctx, 1);
    }
    set_state(rdram, 0);
    ctx->r4 = opponent_process(rdram);
    func_8006D124(rdram, ctx);
    if (U32(ctx->r2) == kYes) {
        func_80057390(rdram, ctx);
    }
    func_80072E44(rdram, ctx);
}

// The end of the stance strike: state code 0, the first frame of set-1
// animation 0, 6 ticks, the end of the action. Never returns.
ZRV_FUNC void func_80072E44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, 0);
    select_animation(rdram, ctx, 1, 0);
    run_script(rdram, ctx, own_object(rdram));
    sleep(rdram, ctx, 6);
    end_action(rdram, ctx);
}
