// The untouchable rising strike: a clean hit seizes the opponent and
// carries it upward 48 pixels in front of the fighter and 32 higher, then
// lets it go; a guarded hit or a miss falls back.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcSoundTicks = 0x3D0;
constexpr int32_t kProcHeld = 0x440;
constexpr int32_t kFallHook = int32_t(0x80049124);

// The fall after the move (s0 = own): the arc from rest with gravity
// 0x6CCC, the landing and the end of the move.
void fall(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t vy, int32_t period) {
    own_arc(rdram, ctx, 0, vy, 0x6CCC, period);
    func_80076E48(rdram, ctx);
    ctx->r4 = ctx->r16;
    func_8004C13C(rdram, ctx);
}

inline int32_t height_above_floor(uint8_t* rdram, gpr object) {
    return MEM_H(0, floor_y) - MEM_H(0x18, object);
}

// Both the fighter and the held object given the vertical speed `vy`.
void both_vy(uint8_t* rdram, gpr own, int32_t vy) {
    MEM_W(GameObject::vel_y, own) = vy;
    MEM_W(GameObject::vel_y, MEM_W(kProcHeld, current(rdram))) = vy;
}

// The end of the carry: the third part of script 1 of bank 1, the frame
// one word into script 22, a turn to the opponent, the fall (s0 = own).
void release_fall(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    select_animation(rdram, ctx, 1, 1);
    ctx->r4 = 3;
    func_8000D1F4(rdram, ctx);
    play_to_end(rdram, ctx, 4);
    ctx->r4 = 1;
    ctx->r5 = 22;
    func_8000DA0C(rdram, ctx);
    face_opponent(rdram, ctx);
    fall(rdram, ctx, 0x1B333, 0xFFF);
}

}  // namespace

// The rising strike (action code 0x204): untouchable, rising ever faster
// at the opponent with attack 20 each tick (none while the opponent
// crouches or crouch-guards) until 163 pixels above the floor, then the
// fall. Never returns.
ZRV_FUNC void func_80048CD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x204);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 3);
    own_sound(rdram, ctx, 5);
    play_set1(rdram, ctx, 2, 1);
    frame_ticks(rdram, ctx, 4);
    toward(rdram, ctx, 0x33333);
    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) | 0x0100;
    MEM_W(GameObject::vel_y, ctx->r16) = int32_t(0xFFFE4CCD);
    MEM_W(GameObject::accel_y, ctx->r16) = int32_t(0xFFFF5CCD);
    do {
        sleep(rdram, ctx, 1);
        func_8006C7FC(rdram, ctx);
        const uint32_t code = MEM_HU(GameProcess::action_code, opponent_process(rdram));
        if (code != 0x302 && code != 0x701) {
            hit_test(rdram, ctx, 20);
            if (connected(ctx)) {
                ctx->r4 = ctx->r16;
                func_80048E8C(rdram, ctx);
                return;
            }
        }
        anim_tick(rdram, ctx);
    } while (height_above_floor(rdram, ctx->r16) < 163);
    set_state(rdram, 0x611);
    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) & ~0x0100;
    MEM_W(GameProcess::tick_hook, current(rdram)) = kFallHook;
    arc(rdram, ctx, ctx->r16, kKeep, kKeep, 0x8800, 4);
    end_action(rdram, ctx);
}

// a0 = own: the connect of the rising strike. Guarded: the fall. Clean:
// the shake, the hold, up to 32 ticks of carry upward (until 190 pixels
// above the floor), 16 ticks of slowing, the release, then the fall; the
// opponent breaking free (flag 0x40) goes straight to the fall. Never
// returns.
ZRV_FUNC void func_80048E8C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    set_state(rdram, 0x611);
    ctx->r8 = opponent_object(rdram);
    MEM_W(GameObject::flags, ctx->r8) = MEM_W(GameObject::flags, ctx->r8) & ~0x0020;
    if (guard_flag(rdram) == 1) {
        fall(rdram, ctx, int32_t(0xFFFAE667), 4);
        return;
    }
    ctx->r4 = 3;
    ctx->r5 = 48;
    func_8002A750(rdram, ctx);
    ctx->r4 = 32;
    func_8006DDA8(rdram, ctx);
    ctx->r8 = current(rdram);
    ctx->r9 = MEM_W(0x444, ctx->r8);
    while (MEM_W(0, ctx->r9) != 0) {
        ctx->r9 = ADD32(ctx->r9, 4);
    }
    MEM_W(0x444, ctx->r8) = ADD32(ctx->r9, 4);
    func_8000E3CC(rdram, ctx);
    ctx->r4 = 0;
    func_800425B4(rdram, ctx);
    func_8006C5C0(rdram, ctx);
    clear_motion(rdram, ctx, ctx->r16);
    clear_motion(rdram, ctx, opponent_object(rdram));
    frame_ticks(rdram, ctx, 4);
    MEM_W(kProcSoundTicks, current(rdram)) = 1;
    toward(rdram, ctx, 0x26666);
    both_vy(rdram, ctx->r16, int32_t(0xFFFD7334));
    ctx->r17 = 32;
    do {
        sleep(rdram, ctx, 1);
        if (opponent_broke_free(rdram)) {
            release_fall(rdram, ctx);
            return;
        }
        ctx->r4 = ctx->r16;
        func_80049138(rdram, ctx);
        ctx->r17 = ADD32(ctx->r17, -1);
    } while (height_above_floor(rdram, ctx->r16) <= 190 && ctx->r17 != 0);
    toward(rdram, ctx, 0xCCCC);
    both_vy(rdram, ctx->r16, 0x6CCC);
    ctx->r17 = 16;
    do {
        sleep(rdram, ctx, 1);
        ctx->r4 = ctx->r16;
        func_80049138(rdram, ctx);
        ctx->r17 = ADD32(ctx->r17, -1);
    } while (ctx->r17 != 0);
    ctx->r4 = 0x103;
    ctx->r5 = 0xFFFF;
    func_8005A570(rdram, ctx);
    ctx->r4 = 1;
    func_800762A0(rdram, ctx);
    MEM_H(GameProcess::action_code, opponent_process(rdram)) = 0x61A;
    release_fall(rdram, ctx);
}

// The fall's hook: the hold countdown kept at 3.
ZRV_FUNC void func_80049124(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, hold_countdown) = 3;
}

// a0 = own: one tick of the carry: the carry sound every 7 ticks (the
// first at once), the opponent held 48 pixels in front and 32 up with the
// fighter's motion, its script stepped whenever the fighter's shows a new
// frame.
ZRV_FUNC void func_80049138(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    MEM_H(0, hold_countdown) = 3;
    ctx->r8 = current(rdram);
    MEM_W(kProcSoundTicks, ctx->r8) = ADD32(MEM_W(kProcSoundTicks, ctx->r8), -1);
    if (MEM_W(kProcSoundTicks, ctx->r8) == 0) {
        func_8000522C(rdram, ctx);
        MEM_W(kProcSoundTicks, current(rdram)) = 7;
    }
    func_8006D980(rdram, ctx);
    ctx->r4 = -48;
    ctx->r5 = -32;
    func_8006D940(rdram, ctx);
    ctx->r8 = MEM_W(kProcHeld, current(rdram));
    MEM_W(GameObject::accel_y, ctx->r8) = MEM_W(GameObject::accel_y, ctx->r16);
    MEM_W(GameObject::vel_x, ctx->r8) = MEM_W(GameObject::vel_x, ctx->r16);
    MEM_W(GameObject::vel_y, ctx->r8) = MEM_W(GameObject::vel_y, ctx->r16);
    ctx->r17 = MEM_W(GameProcess::anim_cursor, current(rdram));
    anim_tick(rdram, ctx);
    if (U32(MEM_W(GameProcess::anim_cursor, current(rdram))) != U32(ctx->r17)) {
        func_8006C4D4(rdram, ctx);
    }
    StackFrame<0x20, 2>::leave(rdram, ctx);
}
