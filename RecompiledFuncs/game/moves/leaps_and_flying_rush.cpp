// The leaping strike that wraps around the screen and its flight hooks,
// and the low flying rush with its wall carry
// and the guarded rebound of the flying strikes.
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

constexpr int32_t kProcCleared = 0x3CC;
constexpr int32_t kProcStrikeDelay = 0x3DC;
constexpr int32_t kProcEdgeLeft = 0x420;
constexpr int32_t kProcEdgeRight = 0x424;
constexpr int32_t kProcWrapX = 0x42C;
constexpr int32_t kProcPause = 0x440;
constexpr int32_t kProcFallGravity = 0x444;
constexpr int32_t kProcJointObject = 0x440;
constexpr int32_t kProcJointCursor = 0x444;
constexpr int32_t kLeapAway = int32_t(0x80046BD8);
constexpr int32_t kEdgeHook = int32_t(0x80046CAC);
constexpr int32_t kStrikeHook = int32_t(0x80046DB4);
constexpr int32_t kOpponentFall = int32_t(0x80054EC8);

void set_flags(uint8_t* rdram, gpr object, uint32_t set, uint32_t clear) {
    MEM_W(GameObject::flags, object) = S32((U32(MEM_W(GameObject::flags, object)) & ~clear) | set);
}

// The leap's start: action code 0x215, preamble on the spot, stamp, sound.
void leap_start(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_state(rdram, 0x215);
    ctx->r4 = own_object(rdram);
    func_800504A0(rdram, ctx);
    stamp(rdram, ctx, leap_stamps);
    own_sound(rdram, ctx, 12);
}

// The leap's flight at 8 pixels a tick (`h` -0x80000 toward the opponent,
// +0x80000 away), script 8 of bank 1, then the end of the move.
void leap_flight(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t h) {
    arc(rdram, ctx, own_object(rdram), h, int32_t(0xFFFD7334), 0x4400, 3, 0x10008);
    set_flags(rdram, own_object(rdram), 0, 0x0020);
    end_action(rdram, ctx);
}

}  // namespace

// The wrapping leap's entry: start sound and effect when standing still on
// the ground, then the leap away. Never returns.
ZRV_FUNC void func_80046A6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    ctx->r4 = ctx->r16;
    func_8003E07C(rdram, ctx);
    if (U32(ctx->r2) == kNo) {
        own_sound(rdram, ctx, 9);
        ctx->r4 = 30;
        func_8002A820(rdram, ctx);
    }
    set_flags(rdram, ctx->r16, 0x0020, 0x0010);
    restart_current_process(rdram, ctx, kLeapAway);
}

// The leap at the opponent (action code 0x215): the strike hook tests from
// the seventh tick of the flight. Never returns.
ZRV_FUNC void func_80046B14(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    leap_start(rdram, ctx);
    face_opponent(rdram, ctx);
    MEM_W(kProcStrikeDelay, current(rdram)) = 6;
    MEM_W(GameProcess::tick_hook, current(rdram)) = kStrikeHook;
    leap_flight(rdram, ctx, -0x80000);
}

// The leap away (action code 0x215): the camera follows the opponent and
// the fighter flies off with its back turned until the edge hook wraps it
// to the other screen edge. Never returns.
ZRV_FUNC void func_80046BD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    leap_start(rdram, ctx);
    ctx->r4 = camera_follows_opponent_entry;
    func_80046EEC(rdram, ctx);
    face_opponent(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8000E374(rdram, ctx);
    set_flags(rdram, own_object(rdram), 0x0400, 0);
    MEM_W(GameProcess::tick_hook, current(rdram)) = kEdgeHook;
    leap_flight(rdram, ctx, 0x80000);
}

// The edge hook: once the fighter reaches the screen edge it flies toward
// it reappears at the other edge and the strike hook takes over.
ZRV_FUNC void func_80046CAC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    func_8006C7FC(rdram, ctx);
    ctx->r16 = own_object(rdram);
    const int32_t v = S32(MEM_W(GameObject::vel_x, ctx->r16));
    if (v != 0) {
        const int32_t x = MEM_H(0x14, ctx->r16);
        const int32_t c = MEM_H(0, view_x);
        ctx->r8 = current(rdram);
        if (v < 0) {
            MEM_W(kProcEdgeLeft, ctx->r8) = x;
            MEM_W(kProcEdgeRight, ctx->r8) = c;
            MEM_W(kProcWrapX, ctx->r8) = c + 319;
        } else {
            MEM_W(kProcEdgeRight, ctx->r8) = x;
            MEM_W(kProcEdgeLeft, ctx->r8) = c + 319;
            MEM_W(kProcWrapX, ctx->r8) = c;
        }
        if (S32(MEM_W(kProcEdgeRight, ctx->r8)) >= S32(MEM_W(kProcEdgeLeft, ctx->r8))) {
            MEM_H(0x14, ctx->r16) = MEM_W(kProcWrapX, ctx->r8);
            MEM_W(GameProcess::tick_routine, ctx->r8) = kStrikeHook;
            MEM_W(kProcStrikeDelay, ctx->r8) = 0;
            set_flags(rdram, ctx->r16, 0, 0x0420);
        }
    }
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The strike hook: after its delay, attack 23 each tick; a connect shows
// the script's last frame, rebounds when guarded, else pauses (4 ticks
// against an airborne opponent, 6 against a grounded one) and drops. Never
// returns after a connect.
ZRV_FUNC void func_80046DB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    if (MEM_W(kProcStrikeDelay, ctx->r8) != 0) {
        MEM_W(kProcStrikeDelay, ctx->r8) = ADD32(MEM_W(kProcStrikeDelay, ctx->r8), -1);
        StackFrame<0x20, 1>::leave(rdram, ctx);
        return;
    }
    func_8006C7FC(rdram, ctx);
    hit_test(rdram, ctx, 23);
    if (!connected(ctx)) {
        StackFrame<0x20, 1>::leave(rdram, ctx);
        return;
    }
    ctx->r16 = own_object(rdram);
    func_8000D244(rdram, ctx);
    show_frame(rdram, ctx);
    if (guard_flag(rdram) != 0) {
        ctx->r4 = ctx->r16;
        func_800475D4(rdram, ctx);
        return;
    }
    clear_motion(rdram, ctx, ctx->r16);
    func_8006CDCC(rdram, ctx);
    const bool grounded = U32(ctx->r2) == kNo;
    MEM_W(kProcPause, current(rdram)) = grounded ? 6 : 4;
    MEM_W(kProcFallGravity, current(rdram)) = grounded ? 0x6CCC : 0xA333;
    sleep(rdram, ctx, MEM_HU(kProcPause + 2, current(rdram)));
    own_arc(rdram, ctx, 0, 0xD999, S32(MEM_W(kProcFallGravity, current(rdram))), 30);
    end_action(rdram, ctx);
}

// Move 0x211: a low fast flight at the opponent with attack 21 each tick
// (none against characters 30 and 31) until the fighter is below the
// ground level. Never returns.
ZRV_FUNC void func_800472B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x211);
    start_action(rdram, ctx);
    select_animation(rdram, ctx, 1, 1);
    show_frame(rdram, ctx);
    own_sound(rdram, ctx, 2);
    toward(rdram, ctx, 0x99999);
    MEM_W(GameObject::vel_y, ctx->r16) = int32_t(0xFFFE4CCD);
    MEM_W(GameObject::accel_y, ctx->r16) = 0x1E99;
    func_8006C7FC(rdram, ctx);
    MEM_W(kProcCleared, current(rdram)) = 0;
    do {
        sleep(rdram, ctx, 1);
        func_8006C7FC(rdram, ctx);
        ctx->r4 = ctx->r16;
        func_800476D0(rdram, ctx);
        func_80061654(rdram, ctx);
        if (U32(ctx->r2) == kNo) {
            hit_test(rdram, ctx, 21);
            if (connected(ctx)) {
                ctx->r4 = ctx->r16;
                if (guard_flag(rdram) == 1) {
                    func_800475D4(rdram, ctx);
                } else {
                    func_80047434(rdram, ctx);
                }
                return;
            }
        }
    } while (MEM_H(0x18, ctx->r16) <= S32(MEM_HU(GameProcess::floor, current(rdram))));
    clear_motion(rdram, ctx, ctx->r16);
    MEM_H(0x18, ctx->r16) = MEM_H(GameProcess::floor, current(rdram));
    end_action(rdram, ctx);
}

// a0 = own: the clean hit of move 0x211: the opponent is carried toward
// the wall, both play the joint script and the opponent's process falls
// from where the script left it. Never returns.
ZRV_FUNC void func_80047434(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = opponent_object(rdram);
    func_8006152C(rdram, ctx);
    if (SIGNED(ctx->r2) < 179) {
        set_flags(rdram, ctx->r17, 0x0400, 0);
    }
    own_sound(rdram, ctx, 4);
    clear_motion(rdram, ctx, ctx->r17);
    for (;;) {
        sleep(rdram, ctx, 1);
        func_8006C7FC(rdram, ctx);
        ctx->r4 = ctx->r16;
        func_800476F8(rdram, ctx);
        func_8006CA84(rdram, ctx);
        if (SIGNED(ctx->r2) < 77) {
            break;
        }
        const int32_t d = MEM_H(0x14, ctx->r16) - MEM_H(0x14, ctx->r17);
        if ((d < 0 ? -d : d) >= 39) {
            break;
        }
    }
    func_8006D980(rdram, ctx);
    ctx->r4 = 1;
    ctx->r5 = 30;
    func_8000DA70(rdram, ctx);
    ctx->r4 = 51;
    ctx->r5 = 0;
    func_8006D940(rdram, ctx);
    clear_motion(rdram, ctx, ctx->r16);
    MEM_H(0x18, ctx->r16) = MEM_H(GameProcess::floor, current(rdram));
    clear_motion(rdram, ctx, ctx->r17);
    ctx->r4 = 0;
    ctx->r5 = 70;
    func_8006D8D0(rdram, ctx);
    MEM_W(kProcJointCursor, current(rdram)) = S32(ctx->r2);
    MEM_W(kProcJointObject, current(rdram)) = S32(ctx->r17);
    select_animation(rdram, ctx, 1, 1);
    func_8000D1A4(rdram, ctx);
    ctx->r4 = 4;
    func_80004FE4(rdram, ctx);
    func_8000536C(rdram, ctx);
    ctx->r4 = 3;
    func_8000DC24(rdram, ctx);
    ctx->r8 = opponent_process(rdram);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = MEM_W(kProcJointCursor, current(rdram));
    ctx->r4 = ctx->r8;
    ctx->r5 = kOpponentFall;
    func_8006D3B4(rdram, ctx);
    show_frame(rdram, ctx);
    sleep(rdram, ctx, 10);
    play_to_end(rdram, ctx, 6);
    ctx->r4 = ctx->r16;
    func_8004C13C(rdram, ctx);
}

// a0 = own: the rebound after a guarded flying strike: off the opponent's
// place 12 pixels back against the flight, up 6.8 and away 0.8 pixels a
// tick, then the landing routine. Never returns.
ZRV_FUNC void func_800475D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    set_state(rdram, 0x61E);
    func_8006D9E8(rdram, ctx);
    MEM_H(GameObject::draw_flags, ctx->r16) = MEM_HU(GameObject::draw_flags, ctx->r16) & ~0x0010;
    move_by(rdram, ctx, ctx->r16, S32(MEM_W(GameObject::vel_x, ctx->r16)) < 0 ? 12 : -12, 0);
    face_opponent(rdram, ctx);
    select_past_first(rdram, ctx, 0, 26);
    own_arc(rdram, ctx, 0xCCCC, int32_t(0xFFF93334), 0x5199, 2);
    restart_current_process(rdram, ctx, landing_and_end_entry);
}

// a0 = display object: its side speed word = 63/64 of its velocity.
ZRV_FUNC void func_800476D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const int32_t v = S32(MEM_W(GameObject::vel_x, ctx->r4));
    side_speed(rdram, ctx, ctx->r4, v - (v >> 6));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = own: once it has come down to the ground level it stands on it,
// without gravity, and the opponent stops falling.
ZRV_FUNC void func_800476F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t floor = MEM_HU(GameProcess::floor, current(rdram));
    if (MEM_H(0x18, ctx->r4) >= floor) {
        MEM_H(0x18, ctx->r4) = floor;
        MEM_W(GameObject::accel_y, ctx->r4) = 0;
        MEM_W(GameObject::vel_y, opponent_object(rdram)) = 0;
    }
}
