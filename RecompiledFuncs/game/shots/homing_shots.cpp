// The launch of one or two projectiles, the straight one that speeds up
// leaving a puff every second tick, and the homing one: a step table in
// guest data, then steering toward the opponent with a lock-on marker on
// it and a direction frame chosen from its velocity; a reflecting opponent
// sends it home to its thrower.
#include <climits>

#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcStepTicks = 0x3CC;
constexpr int32_t kProcStepIndex = 0x3D0;
constexpr int32_t kProcPuff = 0x3D4;
constexpr int32_t kProcTimeOut = 0x3D8;
constexpr int32_t kProcMarkerTicks = 0x3DC;
constexpr int32_t kProcMarker = 0x3E0;
constexpr int32_t kProcMarkerScript = 0x3E4;
constexpr int32_t kProcAbsVx = 0x420;
constexpr int32_t kProcAbsVy = 0x424;
constexpr int32_t kProcDirection = 0x434;
constexpr int32_t kProcDirectionLow = 0x436;
constexpr int32_t kProcNewScript = 0x43C;
constexpr int32_t kProcShownScript = 0x440;
constexpr int32_t kProcParameter = 0x444;
constexpr int32_t kObjKind = 0x30;
constexpr uint32_t kMirrored = 0x10;
constexpr int32_t kStepTable = int32_t(0x800AB220);
constexpr int32_t kStraight = int32_t(0x8007C100);
constexpr int32_t kStraightTick = int32_t(0x8007C1E0);
constexpr int32_t kHoming = int32_t(0x8007C25C);
constexpr int32_t kTopSpeed = 734003;
constexpr uint32_t kReflector = 30;
constexpr uint32_t kReflectingState = 0x402;

// The step table's entry `index`.
inline gpr step_entry(gpr index) { return ADD32(kStepTable, S32(U32(index) << 3)); }
inline gpr current_step(uint8_t* rdram) { return step_entry(MEM_W(kProcStepIndex, current(rdram))); }

// kind (0x700 range for player 1's object) | low.
inline int32_t projectile_kind(uint8_t* rdram, int32_t low) {
    return (MEM_HU(kObjKind, own_object(rdram)) == 2 ? 0x800 : 0x700) | low;
}

inline bool opponent_fast(uint8_t* rdram) { return (MEM_HU(GameProcess::control_bits, opponent_process(rdram)) & 0x4) != 0; }

// n / d with the guest's divide-by-zero and overflow traps.
int32_t divide(int32_t n, int32_t d, uint32_t zero_trap, uint32_t overflow_trap) {
    uint64_t lo = 0, hi = 0;
    DIV(n, d, &lo, &hi);
    if (d == 0) {
        do_break(zero_trap);
    }
    if (d == -1 && n == INT32_MIN) {
        do_break(overflow_trap);
    }
    return S32(lo);
}

inline int32_t length(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t a, int32_t b) {
    call2(rdram, ctx, func_8006C9C0, a, b);
    return S32(ctx->r2);
}

// The per-tick steps of the homing flight: the marker, the direction
// frame with its puff, the animation.
inline void homing_tick(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr projectile) {
    func_8007C6F0(rdram, ctx);
    call1(rdram, ctx, func_8007CA34, S32(projectile));
    call1(rdram, ctx, func_8007C7C8, S32(ctx->r2) & 0xFFFF);
    anim_tick(rdram, ctx);
}

inline void launch_homing(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t routine, int32_t two) {
    call2(rdram, ctx, func_8007C068, routine, two);
}

}  // namespace

// ---- The launches ----

// The homing projectile move (state code 8). Never returns.
ZRV_FUNC void func_8007BF38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 8);
    own_sound(rdram, ctx, 12);
    launch_homing(rdram, ctx, kHoming, 0);
}

// One straight projectile (state code 9). Never returns.
ZRV_FUNC void func_8007BF84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 9);
    launch_homing(rdram, ctx, kStraight, 0);
}

// Two straight projectiles, 10 ticks apart (state code 9). Never returns.
ZRV_FUNC void func_8007BFC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 9);
    launch_homing(rdram, ctx, kStraight, 1);
}

// a0 = the shot's routine, a1 = 1 for two shots: the pose, the shots, the
// wind-down (48 ticks after two, else 32) and the end of the move. Never
// returns.
ZRV_FUNC void func_8007C068(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = U32(ctx->r5) & 0xFFFF;
    call1(rdram, ctx, func_8007CE70, S32(own_object(rdram)));
    call1(rdram, ctx, func_8007C00C, S32(ctx->r16));
    if (ctx->r17 == 1) {
        sleep(rdram, ctx, 10);
        call1(rdram, ctx, func_8007C00C, S32(ctx->r16));
    }
    wind_down(rdram, ctx, ctx->r17 == 1 ? 48 : 32);
    func_8007CECC(rdram, ctx);
    end_action(rdram, ctx);
}

// a0 = routine: the move's effect object at (5, 38), priority 0, driven by
// a child running the routine.
ZRV_FUNC void func_8007C00C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    call1(rdram, ctx, func_8007F7EC, S32(own_object(rdram)));
    ctx->r8 = MEM_W(GameProcess::budget, current(rdram));
    MEM_H(GameObject::sort_key, ctx->r8) = 0;
    move_by(rdram, ctx, ctx->r8, 5, 38);
    spawn_driver(rdram, ctx, S32(ctx->r16));
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// a0 = own object: the launch pose with sound 11, set-1 animation 0 at 2
// ticks a frame against a fast opponent (flag 0x4), else at 4.
ZRV_FUNC void func_8007CE70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    own_sound(rdram, ctx, 11);
    select_animation(rdram, ctx, 1, 0);
    play_to_end(rdram, ctx, opponent_fast(rdram) ? 2 : 4);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- The straight projectile ----

// Speeds up by a sixteenth a tick with move 18; bursts at the hit. Never
// returns.
ZRV_FUNC void func_8007C100(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    MEM_H(GameProcess::kind, current(rdram)) = projectile_kind(rdram, 0x05);
    own_sound(rdram, ctx, 3);
    select_segment(rdram, ctx, 0, 67, 4);
    func_8007FB4C(rdram, ctx);
    push(rdram, ctx, ctx->r16, U32(ctx->r2) == kYes ? 367001 : 209715, 3);
    MEM_W(kProcPuff, current(rdram)) = 0;
    fly(rdram, ctx, ctx->r16, 18, kStraightTick);
    call1(rdram, ctx, func_8007C9F0, S32(ctx->r16));
}

// Per tick of the straight projectile: the puff, then the speed plus a
// sixteenth, at most 734003 (the push takes v >> 4 as its frame delay).
ZRV_FUNC void func_8007C1E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_8007C7C8, 3);
    const gpr projectile = own_object(rdram);
    const int32_t v = S32(MEM_W(GameObject::vel_x, projectile));
    int32_t speed = S32(ADD32(v, v >> 4));
    speed = speed < 0 ? S32(SUB32(0, speed)) : speed;
    if (speed > kTopSpeed || speed < 0) {
        speed = kTopSpeed;
    }
    push(rdram, ctx, projectile, speed, (v >> 4) & 0xFFFF);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = parameter: every second call a puff (effect 4, the parameter in its
// +0x444).
ZRV_FUNC void func_8007C7C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(kProcPuff, ctx->r8) = S32(U32(MEM_W(kProcPuff, ctx->r8)) ^ 1);
    // The puff comes on the calls that turn the toggle back to 0.
    if (MEM_W(kProcPuff, ctx->r8) == 0) {
        MEM_W(kProcParameter, ctx->r8) = S32(U32(ctx->r4) & 0xFFFF);
        helper(rdram, ctx, 4);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- The homing projectile ----

// The set-up, the lock-on marker, then a step of the table each tick; the
// end of the table ends the flight. Never returns.
ZRV_FUNC void func_8007C25C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    MEM_H(GameProcess::kind, current(rdram)) = projectile_kind(rdram, 0x04);
    own_sound(rdram, ctx, 4);
    MEM_W(kProcTimeOut, current(rdram)) = 128;
    push(rdram, ctx, ctx->r16, 314572, 3);
    ctx->r8 = current(rdram);
    MEM_W(kProcShownScript, ctx->r8) = 0;
    MEM_W(GameProcess::anim_cursor, ctx->r8) = 0;
    MEM_W(kProcParameter, ctx->r8) = 18;
    property(rdram, ctx, 18);
    ctx->r8 = current(rdram);
    MEM_W(kProcPuff, ctx->r8) = 0;
    MEM_W(kProcStepIndex, ctx->r8) = 0;
    MEM_W(kProcStepTicks, ctx->r8) = MEM_HU(6, step_entry(0));
    MEM_H(GameObject::sort_key, ctx->r16) = 81;
    // The marker: the first frame of set-1 animation 5, a sprite of the
    // projectile's graphics (the sprite is the own object only while made).
    select_animation(rdram, ctx, 1, 5);
    effect_from_frame(rdram, ctx, ctx->r16, script_frame(rdram));
    ctx->r17 = ctx->r2;
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    to_draw_list(rdram, ctx, ctx->r17);
    ctx->r8 = current(rdram);
    MEM_W(kProcMarkerTicks, ctx->r8) = 5;
    MEM_W(kProcMarker, ctx->r8) = S32(ctx->r17);
    MEM_W(kProcMarkerScript, ctx->r8) = MEM_W(GameProcess::anim_cursor, ctx->r8);
    MEM_H(GameObject::sort_key, ctx->r17) = 81;
    func_8007C6F0(rdram, ctx);
    for (;;) {
        sleep(rdram, ctx, 1);
        homing_tick(rdram, ctx, ctx->r16);
        if (ticks_left(rdram, kProcStepTicks)) {
            LOOKUP_FUNC(MEM_W(0, current_step(rdram)))(rdram, ctx);
            continue;
        }
        ctx->r8 = current(rdram);
        MEM_W(kProcStepIndex, ctx->r8) = ADD32(MEM_W(kProcStepIndex, ctx->r8), 1);
        MEM_W(kProcStepTicks, ctx->r8) = MEM_HU(6, current_step(rdram));
        if (MEM_W(kProcStepTicks, ctx->r8) == 0) {
            call1(rdram, ctx, func_8007C894, S32(ctx->r16));
            return;
        }
    }
}

// A step: steering toward the opponent at 5 a tick until it is within 6,
// the stop flag is set or the 128 ticks of the time-out are over; then the
// end of the flight. Never returns.
ZRV_FUNC void func_8007C4AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    for (;;) {
        const gpr target = opponent_object(rdram);
        const int32_t dx = MEM_H(GameObject::pos_x, target) - MEM_H(GameObject::pos_x, ctx->r16);
        const int32_t dy = MEM_H(GameObject::pos_y, target) - MEM_H(GameObject::pos_y, ctx->r16) + 54;
        if (length(rdram, ctx, dx, dy) < 6) {
            break;
        }
        const int32_t a = S32(U32(209715) * U32(dx));
        const int32_t b = S32(U32(209715) * U32(dy));
        int32_t l = length(rdram, ctx, a, b) >> 16;
        const int32_t ux = divide(a, l, 0x8007C570, 0x8007C588);
        const int32_t uy = divide(b, l, 0x8007C5A4, 0x8007C5BC);
        const int32_t vx = S32(MEM_W(GameObject::vel_x, ctx->r16));
        const int32_t vy = S32(MEM_W(GameObject::vel_y, ctx->r16));
        const int32_t nx = S32(SUB32(ADD32(vx, ux), vx >> 4));
        const int32_t ny = S32(SUB32(ADD32(vy, uy), vy >> 4));
        l = length(rdram, ctx, nx, ny) >> 16;
        MEM_W(GameObject::vel_x, ctx->r16) = S32(U32(divide(nx, l, 0x8007C600, 0x8007C618)) * 5);
        MEM_W(GameObject::vel_y, ctx->r16) = S32(U32(divide(ny, l, 0x8007C63C, 0x8007C654)) * 5);
        sleep(rdram, ctx, 1);
        homing_tick(rdram, ctx, ctx->r16);
        if (MEM_HU(0, sequence_cue) != 0 || !ticks_left(rdram, kProcTimeOut)) {
            break;
        }
    }
    call1(rdram, ctx, func_8007C894, S32(ctx->r16));
}

// Keeps the lock-on marker on the opponent (-12, 27 from it), its next
// frame every 5th call; the own object and script are the marker's for
// the while (its advanced script goes back to +0x3E4).
ZRV_FUNC void func_8007C6F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 3>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(kProcShownScript, ctx->r8) = MEM_W(GameProcess::opponent, ctx->r8);
    ctx->r16 = MEM_W(GameProcess::owner, ctx->r8);
    ctx->r17 = MEM_W(GameProcess::anim_cursor, ctx->r8);
    ctx->r18 = MEM_W(kProcMarker, ctx->r8);
    MEM_W(GameProcess::owner, ctx->r8) = S32(ctx->r18);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = MEM_W(kProcMarkerScript, ctx->r8);
    if (!ticks_left(rdram, kProcMarkerTicks)) {
        MEM_W(kProcMarkerTicks, current(rdram)) = 5;
        call1(rdram, ctx, func_8000E20C, S32(ctx->r18));
    }
    call2(rdram, ctx, func_8006E02C, S32(ctx->r18), MEM_W(GameProcess::opponent, current(rdram)));
    move_by(rdram, ctx, ctx->r18, -12, 27);
    ctx->r8 = current(rdram);
    MEM_W(kProcMarkerScript, ctx->r8) = MEM_W(GameProcess::anim_cursor, ctx->r8);
    MEM_W(GameProcess::owner, ctx->r8) = S32(ctx->r16);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = S32(ctx->r17);
    StackFrame<0x20, 3>::leave(rdram, ctx);
}

// Step routine: vertical velocity less the step's parameter.
ZRV_FUNC void func_8007C81C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = own_object(rdram);
    MEM_W(GameObject::vel_y, ctx->r8) = SUB32(MEM_W(GameObject::vel_y, ctx->r8), MEM_H(4, current_step(rdram)));
}

// Step routine: vertical velocity plus the step's parameter.
ZRV_FUNC void func_8007C854(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = own_object(rdram);
    MEM_W(GameObject::vel_y, ctx->r8) = ADD32(MEM_W(GameObject::vel_y, ctx->r8), MEM_H(4, current_step(rdram)));
}

// Step routine that does nothing.
ZRV_FUNC void func_8007C88C(uint8_t*, zrv_context*) {}

// a0 = object: faces it along its velocity (right only when vx > 0) and
// switches to the direction frame of set-0 animation 67: 0 up to 3 across
// in steps of the slope, 4 more when it moves down. v0 = the index.
ZRV_FUNC void func_8007CA34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    const int32_t vx = S32(MEM_W(GameObject::vel_x, ctx->r16));
    const bool mirrored = (MEM_HU(GameObject::draw_flags, ctx->r16) & kMirrored) != 0;
    if ((vx > 0) == mirrored) {
        turn(rdram, ctx, ctx->r16);
    }
    const int32_t vy = S32(MEM_W(GameObject::vel_y, ctx->r16));
    const int32_t ax = vx < 0 ? S32(SUB32(0, vx)) : vx;
    const int32_t ay = vy < 0 ? S32(SUB32(0, vy)) : vy;
    ctx->r8 = current(rdram);
    MEM_W(kProcAbsVx, ctx->r8) = ax;
    MEM_W(kProcAbsVy, ctx->r8) = ay;
    int32_t index = 0;
    if (ay < (S32(U32(ax) * 7) >> 1)) {
        index = 1;
        if (ay < ax) {
            index = 2;
            if ((S32(U32(ay) * 7) >> 1) < ax) {
                index = 3;
            }
        }
    }
    if (vy > 0) {
        index += 4;
    }
    MEM_W(kProcDirection, ctx->r8) = index;
    ctx->r16 = MEM_W(GameProcess::anim_cursor, ctx->r8);
    select_segment(rdram, ctx, 0, 67, index + 1);
    ctx->r8 = current(rdram);
    MEM_W(kProcNewScript, ctx->r8) = MEM_W(GameProcess::anim_cursor, ctx->r8);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = S32(ctx->r16);
    if (MEM_W(kProcNewScript, ctx->r8) != MEM_W(kProcShownScript, ctx->r8)) {
        MEM_W(GameProcess::anim_cursor, ctx->r8) = MEM_W(kProcNewScript, ctx->r8);
        MEM_W(kProcShownScript, ctx->r8) = MEM_W(kProcNewScript, ctx->r8);
    }
    ctx->r2 = MEM_HU(kProcDirectionLow, ctx->r8);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// a0 = projectile: a reflecting opponent that connects sends it home to
// its thrower (the homing starts again); else one hit test of move 18, the
// marker goes and the projectile bursts. Never returns.
ZRV_FUNC void func_8007C894(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 3>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r8 = current(rdram);
    if (MEM_HU(GameObject::character, MEM_W(GameProcess::opponent, ctx->r8)) == kReflector ||
        MEM_HU(GameProcess::action_code, MEM_W(GameProcess::opponent_process, ctx->r8)) == kReflectingState) {
        ctx->r4 = move_entry(rdram, ctx->r16, 18 * 4);
        ctx->r5 = 1;
        func_8003E620(rdram, ctx);
        if (U32(ctx->r2) == kYes) {
            func_8007C988(rdram, ctx);
            call1(rdram, ctx, func_8007F488, MEM_W(GameProcess::opponent, current(rdram)));
            // The new target's facing; the projectile keeps its place.
            ctx->r17 = MEM_W(GameObject::pos_x, ctx->r16);
            ctx->r18 = MEM_W(GameObject::pos_y, ctx->r16);
            call2(rdram, ctx, func_8000DD94, MEM_W(GameProcess::opponent, current(rdram)), S32(ctx->r16));
            MEM_W(GameObject::pos_x, ctx->r16) = S32(ctx->r17);
            MEM_W(GameObject::pos_y, ctx->r16) = S32(ctx->r18);
            func_8007C25C(rdram, ctx);
            return;
        }
    }
    move_hits(rdram, ctx, ctx->r16, 18);
    func_8007C988(rdram, ctx);
    call1(rdram, ctx, func_8007C9F0, S32(ctx->r16));
}

// The lock-on marker sprite removed.
ZRV_FUNC void func_8007C988(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    remove_sprite(rdram, ctx, MEM_W(kProcMarker, current(rdram)));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = object: the burst, sound 10 and effect 5 at its integer position
// (+0x440 x, +0x444 y), then the object goes. Never returns.
ZRV_FUNC void func_8007C9F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    own_sound(rdram, ctx, 10);
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::budget, ctx->r8) = MEM_H(GameObject::pos_x, ctx->r16);
    MEM_W(kProcParameter, ctx->r8) = MEM_H(GameObject::pos_y, ctx->r16);
    helper(rdram, ctx, 5);
    destroy(rdram, ctx, ctx->r16);
}
