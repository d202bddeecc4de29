// The leaping strike whose length follows the distance to the opponent,
// and the low leaping grab that seizes the opponent and carries it along.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcCarryTicks = 0x3CC;
constexpr int32_t kProcSoundTicks = 0x3D0;
constexpr int32_t kProcStepCountdown = 0x3F4;
constexpr int32_t kProcSavedY = 0x43C;
constexpr int32_t kProcFirstTest = 0x440;
constexpr int32_t kProcVariant = 0x440;
constexpr int32_t kProcHeld = 0x440;
constexpr int32_t kProcVariantIn = 0x444;
constexpr int32_t kProcLeapTicks = 0x444;
constexpr int32_t kProcHookDelay = 0x444;
constexpr int32_t kProcHeldCursor = 0x444;
constexpr int32_t kGrabBody = int32_t(0x8004AF04);
constexpr int32_t kLeapHook = int32_t(0x8004B02C);
constexpr int32_t kSeizedOpponent = int32_t(0x8004B42C);
constexpr int32_t kCarriedAway = int32_t(0x800554B8);
constexpr int32_t kLeapScript = 0x10002;  // script 2 of bank 1

// n / d with the guest's divide checks (d is never 0 here).
int32_t divide(int32_t n, int32_t d, uint32_t trap) {
    uint64_t lo = 0, hi = 0;
    DIV(n, d, &lo, &hi);
    if (d == 0 || (d == -1 && n == INT32_MIN)) {
        do_break(trap);
    }
    return S32(lo);
}

inline int32_t apart(uint8_t* rdram, gpr a, gpr b) {
    const int32_t d = MEM_H(0x14, a) - MEM_H(0x14, b);
    return d < 0 ? -d : d;
}

}  // namespace

// The leaping strike (action code 0x20E): 8 pixels a tick at the opponent
// for m = (distance - 8) / 8 ticks, rising at 27.2 / m (at most 3.4)
// pixels a tick, attack 19 from the eighth tick on. Never returns.
ZRV_FUNC void func_8004AB84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x20E);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 2);
    own_sound(rdram, ctx, 5);
    toward(rdram, ctx, 0x80000);
    int32_t e = apart(rdram, ctx->r16, opponent_object(rdram)) - 8;
    if (e <= 0) {
        e = 1;
    }
    int32_t m = divide(e, 8, 0x8004AB84);
    if (m == 0) {
        m = 1;
    }
    MEM_W(kProcLeapTicks, current(rdram)) = m;
    const int32_t rise = divide(0x1B3333, m, 0x8004AB84);
    MEM_W(0x10, ctx->r16) = -(rise < 0x36666 ? rise : 0x36666);
    select_animation(rdram, ctx, 1, 3);
    frame_ticks(rdram, ctx, 1);
    MEM_W(kProcFirstTest, current(rdram)) = 8;
    do {
        sleep(rdram, ctx, 1);
        if (!ticks_left(rdram, kProcFirstTest)) {
            MEM_W(kProcFirstTest, current(rdram)) = 1;
            hit_test(rdram, ctx, 19);
            if (connected(ctx)) {
                set_state(rdram, 0x306);
                if (guard_flag(rdram) != 0) {
                    set_state(rdram, 0x612);
                    ctx->r4 = ctx->r16;
                    func_8004AE34(rdram, ctx);
                    ctx->r4 = 0;
                    func_8000D3C8(rdram, ctx);
                    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) | 0x0004;
                    sleep(rdram, ctx, 10);
                } else {
                    ctx->r4 = ctx->r16;
                    func_8004AE34(rdram, ctx);
                }
                end_action(rdram, ctx);
                return;
            }
        }
        anim_tick(rdram, ctx);
    } while (ticks_left(rdram, kProcLeapTicks));
    own_arc(rdram, ctx, kKeep, kKeep, 0x8800, 0xFFF);
    ctx->r4 = 3;
    func_8000D0B4(rdram, ctx);
    play_to_end(rdram, ctx, 3);
    end_action(rdram, ctx);
}

// a0 = own: the landing after a connect of the leaping strike: 20 ticks
// in the air at rest, the fall, the second part of script 3 of bank 1.
ZRV_FUNC void func_8004AE34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    set_state(rdram, 0x612);
    clear_motion(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 20);
    own_arc(rdram, ctx, 0, 0, 0x8800, 0xFFF);
    ctx->r4 = 3;
    func_8000D0B4(rdram, ctx);
    play_to_end(rdram, ctx, 3);
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

// The leaping grab, variant 0.
ZRV_FUNC void func_8004AEB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(kProcVariantIn, current(rdram)) = 0;
    func_8004AF04(rdram, ctx);
}

// The leaping grab, variant 1.
ZRV_FUNC void func_8004AED8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(kProcVariantIn, current(rdram)) = 1;
    func_8004AF04(rdram, ctx);
}

// The leaping grab (action code 0x20D; variant in +0x444): a low leap at
// 7.2 (variant 0) or 8.8 (variant 1, with a voice and an effect) pixels a
// tick with the grab hook. Never returns.
ZRV_FUNC void func_8004AF04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = MEM_W(kProcVariantIn, current(rdram));  // v
    set_state(rdram, 0x20D);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 4);
    ctx->r17 = int32_t(0xFFF8CCCD);  // s
    if (ctx->r16 == 1) {
        ctx->r4 = 15;
        ctx->r5 = 20;
        func_800058B0(rdram, ctx);
        ctx->r4 = 1;
        func_8002A820(rdram, ctx);
        MEM_W(0x444, ctx->r2) = 0;
        ctx->r17 = int32_t(0xFFF73334);
    }
    away(rdram, ctx, S32(ctx->r17));
    ctx->r8 = current(rdram);
    MEM_W(kProcVariant, ctx->r8) = S32(ctx->r16);
    MEM_W(GameProcess::tick_hook, ctx->r8) = kLeapHook;
    MEM_W(kProcHookDelay, ctx->r8) = ctx->r16 == 1 ? 4 : 6;
    arc(rdram, ctx, own_object(rdram), S32(ctx->r17), int32_t(0xFFFD0667), 0x28CC, 4, kLeapScript);
    end_action(rdram, ctx);
}

// The grab's hook: after its delay, attack 20 (variant 1) or 18 each tick;
// a guarded connect bounces back, a clean one seizes the opponent and
// carries it for 48 ticks (less when it breaks free), then sends it
// flying. Returns while nothing connects.
ZRV_FUNC void func_8004B02C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    if (MEM_W(kProcHookDelay, ctx->r8) != 0) {
        MEM_W(kProcHookDelay, ctx->r8) = ADD32(MEM_W(kProcHookDelay, ctx->r8), -1);
        StackFrame<0x28, 3>::leave(rdram, ctx);
        return;
    }
    hit_test(rdram, ctx, MEM_W(kProcVariant, ctx->r8) != 0 ? 20 : 18);
    if (!connected(ctx)) {
        StackFrame<0x28, 3>::leave(rdram, ctx);
        return;
    }
    ctx->r16 = own_object(rdram);
    ctx->r17 = opponent_object(rdram);
    clear_motion(rdram, ctx, ctx->r16);
    func_800704D8(rdram, ctx);
    if (guard_flag(rdram) != 0) {
        set_state(rdram, 0x61D);
        MEM_W(GameProcess::anim_cursor, current(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, current(rdram)), 4);
        own_arc(rdram, ctx, 0xCCCC, int32_t(0xFFFBC000), 0x3666, 4, kLeapScript);
        func_80076D70(rdram, ctx);
        return;
    }
    ctx->r4 = 0x20D;
    func_8005769C(rdram, ctx);
    MEM_W(GameObject::flags, ctx->r17) = MEM_W(GameObject::flags, ctx->r17) & ~0x0020;
    ctx->r4 = 0;
    ctx->r5 = kSeizedOpponent;
    func_8006D730(rdram, ctx);
    func_8006EE1C(rdram, ctx);
    if (U32(ctx->r2) == kNo) {
        ctx->r4 = ctx->r17;
        func_8000E374(rdram, ctx);
    }
    func_8006CDCC(rdram, ctx);
    if (connected(ctx)) {
        if (apart(rdram, ctx->r16, ctx->r17) < 39) {
            ctx->r8 = current(rdram);
            MEM_W(kProcHeld, ctx->r8) = S32(ctx->r17);
            MEM_W(kProcSavedY, ctx->r8) = MEM_W(0x18, ctx->r17);
            func_8006D980(rdram, ctx);
            MEM_W(0x18, ctx->r17) = MEM_W(kProcSavedY, current(rdram));
            ctx->r4 = -25;
            ctx->r5 = 0;
            func_8006D940(rdram, ctx);
        }
    } else {
        func_8006D980(rdram, ctx);
        MEM_H(0x18, ctx->r17) = MEM_H(GameProcess::floor, opponent_process(rdram));
        ctx->r4 = -25;
        ctx->r5 = 0;
        func_8006D940(rdram, ctx);
    }
    ctx->r4 = 0;
    ctx->r5 = 32;
    func_8006D8D0(rdram, ctx);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(ctx->r2);
    func_8000D1A4(rdram, ctx);
    MEM_W(kProcHeldCursor, current(rdram)) = MEM_W(GameProcess::anim_cursor, current(rdram));
    away(rdram, ctx, int32_t(0xFFFC0000));
    ctx->r4 = opponent_process(rdram);
    ctx->r5 = ctx->r17;
    ctx->r6 = 0x40000;
    func_8006EBB0(rdram, ctx);
    sleep(rdram, ctx, 1);
    MEM_W(kProcHeld, current(rdram)) = S32(ctx->r17);
    select_animation(rdram, ctx, 1, 2);
    frame_ticks(rdram, ctx, 3);
    MEM_W(kProcSoundTicks, current(rdram)) = 8;
    MEM_W(kProcCarryTicks, current(rdram)) = 48;
    for (;;) {
        anim_tick(rdram, ctx);
        if (!ticks_left(rdram, kProcSoundTicks)) {
            func_80005254(rdram, ctx);
            MEM_W(kProcSoundTicks, current(rdram)) = 8;
        }
        if (MEM_HU(kProcStepCountdown, current(rdram)) == 3) {
            ctx->r4 = 3;
            ctx->r5 = 3;
            func_8002A750(rdram, ctx);
            ctx->r8 = current(rdram);
            ctx->r18 = MEM_W(GameProcess::anim_cursor, ctx->r8);
            MEM_W(GameProcess::anim_cursor, ctx->r8) = MEM_W(kProcHeldCursor, ctx->r8);
            ctx->r4 = ctx->r17;
            func_8000D408(rdram, ctx);
            ctx->r8 = current(rdram);
            MEM_W(kProcHeldCursor, ctx->r8) = MEM_W(GameProcess::anim_cursor, ctx->r8);
            MEM_W(GameProcess::anim_cursor, ctx->r8) = S32(ctx->r18);
        }
        if (MEM_W(GameObject::vel_x, ctx->r17) == 0 && apart(rdram, ctx->r17, ctx->r16) < 39) {
            clear_motion(rdram, ctx, ctx->r16);
        }
        sleep(rdram, ctx, 1);
        func_8006C7FC(rdram, ctx);
        if (opponent_broke_free(rdram)) {
            break;
        }
        if (!ticks_left(rdram, kProcCarryTicks)) {
            ctx->r4 = 0;
            ctx->r5 = kCarriedAway;
            func_8006D730(rdram, ctx);
            break;
        }
    }
    own_arc(rdram, ctx, 0, 0, 0x3666, 4);
    func_8003F558(rdram, ctx);
    end_action(rdram, ctx);
}

// The seized opponent's process during the carry: the hit counted, its
// attacker's move noted, then waiting until the carrier's action changes.
ZRV_FUNC void func_8004B42C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006C684(rdram, ctx);
    MEM_H(GameProcess::move_id, current(rdram)) = 0x20D;
    func_8005A1B8(rdram, ctx);
}
