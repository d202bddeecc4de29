// The computer fighter's timed loops: walk towards the opponent until near
// enough, walk away until far enough, walk, stand or wait for at most a
// number of frames while a test routine says so, and the end of a movement.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr uint32_t kYes = 0x8000;
constexpr uint32_t kNo = 0x4000;
constexpr uint32_t kMovementDone = 2;
constexpr uint32_t kTooClose = 64;

inline void face_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = current_owner(rdram);
    func_8006D1CC(rdram, ctx);
}

// True when the fighter faces away from the opponent.
inline bool faces_away(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006CD70(rdram, ctx);
    return ctx->r2 == kNo;
}

inline void sleep_one(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 1;
    func_8005A88C(rdram, ctx);
}

// The step and the tick of a frame.
inline void step_and_tick(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8000E184(rdram, ctx);
    func_80062714(rdram, ctx);
}

// Backing off: too near the wall behind hands the process on.
inline void wall_check(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800614DC(rdram, ctx);
    if (U32(ctx->r2) < kTooClose) {
        func_8005DFB8(rdram, ctx);
    }
}

inline gpr ask(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr test) {
    LOOKUP_FUNC(test)(rdram, ctx);
    return ctx->r2;
}

using cpu::approach_with_budget;

}  // namespace

// ---- Approach and retreat ----

// a0 = address of a u16 frame budget, a1 = distance limit: walks forward
// until nearer than a1 or the budget runs out. v0 = 2.
ZRV_FUNC void func_8005EB2C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = S32(int16_t(ctx->r5));
    face_opponent(rdram, ctx);
    func_80061484(rdram, ctx);
    for (;;) {
        if (faces_away(rdram, ctx)) {
            restart_current_process(rdram, ctx, turn_around_entry);
            return;
        }
        sleep_one(rdram, ctx);
        func_8003DACC(rdram, ctx);
        step_and_tick(rdram, ctx);
        if (SIGNED(fighter_distance(rdram)) < SIGNED(ctx->r17)) {
            break;
        }
        ctx->r8 = MEM_HU(0, ctx->r16);
        MEM_H(0, ctx->r16) = SUB32(ctx->r8, 1);
        if (ctx->r8 == 1) {
            break;
        }
    }
    func_8005EF3C(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// a0 = frames, a1 = distance limit: the approach in place. v0 = 2.
ZRV_FUNC void func_8005EC4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = S32(int16_t(ctx->r5));
    func_8003F4E0(rdram, ctx);
    for (;;) {
        if (faces_away(rdram, ctx)) {
            restart_current_process(rdram, ctx, turn_around_entry);
            return;
        }
        sleep_one(rdram, ctx);
        func_8003F5BC(rdram, ctx);
        func_8003DACC(rdram, ctx);
        step_and_tick(rdram, ctx);
        ctx->r16 = SUB32(ctx->r16, 1) & 0xFFFF;
        if (SIGNED(fighter_distance(rdram)) < SIGNED(ctx->r17) || ctx->r16 == 0) {
            break;
        }
    }
    func_8005EF3C(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// a0 = frames, a1 = distance limit: walks backward until farther than a1.
// v0 = 2.
ZRV_FUNC void func_8005EE08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = S32(int16_t(ctx->r5));
    face_opponent(rdram, ctx);
    func_8006142C(rdram, ctx);
    for (;;) {
        if (faces_away(rdram, ctx)) {
            restart_current_process(rdram, ctx, turn_around_entry);
            return;
        }
        sleep_one(rdram, ctx);
        step_and_tick(rdram, ctx);
        wall_check(rdram, ctx);
        ctx->r16 = SUB32(ctx->r16, 1) & 0xFFFF;
        if (SIGNED(ctx->r17) < SIGNED(fighter_distance(rdram)) || ctx->r16 == 0) {
            break;
        }
    }
    func_8005EF3C(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// a0 = frames, a1 = test routine: in place until the test answers 0x8000.
// v0 = 2.
ZRV_FUNC void func_8005ED68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r5;
    func_8003F4E0(rdram, ctx);
    face_opponent(rdram, ctx);
    do {
        sleep_one(rdram, ctx);
        func_8003F5BC(rdram, ctx);
        func_8003DACC(rdram, ctx);
        step_and_tick(rdram, ctx);
        if (ask(rdram, ctx, ctx->r17) == kYes) {
            break;
        }
        ctx->r16 = SUB32(ctx->r16, 1) & 0xFFFF;
    } while (ctx->r16 != 0);
    func_8005EF3C(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The end of a movement: the owner stopped. v0 = 2.
ZRV_FUNC void func_8005EF3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = current_owner(rdram);
    func_8003DB54(rdram, ctx);
    ctx->r2 = kMovementDone;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Walking while testing ----

// a0 = frames, a1 = test routine: forward until the test answers 0x8000,
// turning round when facing away. v0 = the test's last answer.
ZRV_FUNC void func_8005FBA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r5;
    face_opponent(rdram, ctx);
    func_80061484(rdram, ctx);
    do {
        if (faces_away(rdram, ctx)) {
            func_80060CE0(rdram, ctx);
        }
        sleep_one(rdram, ctx);
        func_8003DACC(rdram, ctx);
        step_and_tick(rdram, ctx);
        ctx->r18 = ask(rdram, ctx, ctx->r17);
        if (ctx->r18 == kYes) {
            break;
        }
        ctx->r16 = SUB32(ctx->r16, 1) & 0xFFFF;
    } while (ctx->r16 != 0);
    ctx->r2 = ctx->r18;
    Frame::leave(rdram, ctx);
}

// The same walking backward, away from the wall behind.
ZRV_FUNC void func_8005FC5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r5;
    face_opponent(rdram, ctx);
    func_8006142C(rdram, ctx);
    do {
        if (faces_away(rdram, ctx)) {
            func_80060CE0(rdram, ctx);
        }
        sleep_one(rdram, ctx);
        step_and_tick(rdram, ctx);
        wall_check(rdram, ctx);
        ctx->r18 = ask(rdram, ctx, ctx->r17);
        if (ctx->r18 == kYes) {
            break;
        }
        ctx->r16 = SUB32(ctx->r16, 1) & 0xFFFF;
    } while (ctx->r16 != 0);
    ctx->r2 = ctx->r18;
    Frame::leave(rdram, ctx);
}

// ---- Standing and waiting ----

// a0 = frames: stands, turning round (for good) when facing away.
ZRV_FUNC void func_8005FD70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    func_80061320(rdram, ctx);
    do {
        func_8000E184(rdram, ctx);
        sleep_one(rdram, ctx);
        func_80062714(rdram, ctx);
        func_8003DACC(rdram, ctx);
        if (faces_away(rdram, ctx)) {
            restart_current_process(rdram, ctx, turn_around_entry);
            return;
        }
        ctx->r16 = SUB32(ctx->r16, 1) & 0xFFFF;
    } while (ctx->r16 != 0);
    Frame::leave(rdram, ctx);
}

// Standing up to a0 frames: 0x8000 as soon as the test a1 answers `until`
// (0x8000 for func_8005FE30, 0x4000 for func_8005FEB4), else 0x4000.
static void stand_while(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t until) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r5;
    func_80061320(rdram, ctx);
    do {
        func_8000E184(rdram, ctx);
        sleep_one(rdram, ctx);
        func_80062714(rdram, ctx);
        if (ask(rdram, ctx, ctx->r17) == until) {
            ctx->r2 = kYes;
            Frame::leave(rdram, ctx);
            return;
        }
        ctx->r16 = SUB32(ctx->r16, 1) & 0xFFFF;
    } while (ctx->r16 != 0);
    ctx->r2 = kNo;
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8005FE30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    stand_while(rdram, ctx, kYes);
}

ZRV_FUNC void func_8005FEB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    stand_while(rdram, ctx, kNo);
}

// a0 = frames, a1 = test: a bare wait, 0x8000 as soon as the test says so.
ZRV_FUNC void func_8005FF88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r5;
    do {
        sleep_one(rdram, ctx);
        if (ask(rdram, ctx, ctx->r17) == kYes) {
            ctx->r2 = kYes;
            Frame::leave(rdram, ctx);
            return;
        }
        ctx->r16 = SUB32(ctx->r16, 1) & 0xFFFF;
    } while (ctx->r16 != 0);
    ctx->r2 = kNo;
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_8005FF38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 80;
    ctx->r5 = S64(opponent_busy_test_entry);
    func_8005FEB4(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8005FF60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 80;
    ctx->r5 = S64(opponent_busy_test_entry);
    func_8005FE30(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Actions made of them (none returns) ----

// One extra attack fewer; stands 48 to 175 frames; the action ends.
ZRV_FUNC void func_8005FD24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(0, cpu_extra_attacks) = SUB32(MEM_HU(0, cpu_extra_attacks), 1);
    ctx->r4 = 128;
    func_8006E490(rdram, ctx);
    ctx->r4 = ADD32(ctx->r2, 47);
    func_8005FD70(rdram, ctx);
    func_80068628(rdram, ctx);
}

ZRV_FUNC void func_8005EADC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    approach_with_budget(rdram, ctx, 48, 59);
    func_80068628(rdram, ctx);
}

ZRV_FUNC void func_8005F00C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    approach_with_budget(rdram, ctx, 6400, 51);
    func_8005E388(rdram, ctx);
}

// The approach for 64 frames: the action ends when they ran out, else the
// jump at the opponent.
ZRV_FUNC void func_800603DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    if (approach_with_budget(rdram, ctx, 64, 51)) {
        func_80068628(rdram, ctx);
        return;
    }
    func_80060424(rdram, ctx);
}
