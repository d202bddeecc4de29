// A fighter action with an extra animation set: the opponent is hit,
// shaken and pushed back, then a volley of sixty projectiles flies at it,
// two a tick, each clinging to it for ten ticks once it has reached it.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "game/fighters/fighter_access.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
namespace st = recompiled::game::steps;

namespace {

constexpr int32_t kProjectileEntry = int32_t(0x8001DDFC);
constexpr int32_t kProcParam = 0x440;
constexpr int32_t kProcTarget = 0x444;

void count_down(uint8_t* rdram) {
    const gpr self = st::current(rdram);
    MEM_W(kProcParam, self) = ADD32(MEM_W(kProcParam, self), -1);
}
bool counted_out(uint8_t* rdram) {
    return MEM_W(kProcParam, st::current(rdram)) == 0;
}

}  // namespace

ZRV_FUNC void func_8001DBE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The kept animation base in s0, the script word in s1.
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    ctx->r16 = MEM_W(0x58, st::own_object(rdram));
    const gpr block = st::load_block(rdram, ctx, 16);
    MEM_W(0x58, st::own_object(rdram)) = block;
    st::select_animation(rdram, ctx, 0, 0);
    MEM_W(kProcParam, st::current(rdram)) = ctx->r2;
    call2(rdram, ctx, func_8000E0C0, 3, 36);
    st::sleep(rdram, ctx, 10);
    ctx->r17 = MEM_W(kProcParam, st::current(rdram));
    st::opponent_runs(rdram, ctx, int32_t(0x8001DFE4));
    MEM_W(kProcParam, st::current(rdram)) = ctx->r17;
    MEM_W(GameProcess::anim_cursor, st::current(rdram)) = ctx->r17;
    func_8000D1A4(rdram, ctx);
    st::play_to_end(rdram, ctx, 5);
    const gpr volley = st::start_process(rdram, ctx, 513, int32_t(0x8001DD64));
    if (volley != 0) {
        MEM_W(kProcTarget, volley) = st::opponent_object(rdram);
    }
    call2(rdram, ctx, func_8000E0C0, 5, 21);
    st::sleep(rdram, ctx, 16);
    MEM_W(0x58, st::own_object(rdram)) = ctx->r16;
    call1(rdram, ctx, func_8000D0B4, 6);
    MEM_W(GameProcess::anim_cursor, st::current(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, st::current(rdram)), 8);
    st::play_to_end(rdram, ctx, 5);
    st::sleep(rdram, ctx, 80);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// The volley: thirty rounds of two projectiles a tick apart and a sound.
ZRV_FUNC void func_8001DD64(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(kProcParam, st::current(rdram)) = 30;
    do {
        st::start_process(rdram, ctx, 513, kProjectileEntry);
        st::sleep(rdram, ctx, 1);
        st::start_process(rdram, ctx, 513, kProjectileEntry);
        st::sleep(rdram, ctx, 1);
        func_80005204(rdram, ctx);
        count_down(rdram);
    } while (!counted_out(rdram));
    func_8005A69C(rdram, ctx);
}

// A projectile: made from the fourth section of animation 0, it flies at a
// random downward slant until it is within 10 pixels of its target's x,
// clings there for ten ticks and is removed. One that never comes that
// close keeps flying.
ZRV_FUNC void func_8001DDFC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr fighter = st::own_object(rdram);
    MEM_W(kProcParam, st::current(rdram)) = fighter;
    st::select_animation(rdram, ctx, 0, 0);
    call1(rdram, ctx, func_8000D1F4, 4);
    st::effect_from_frame(rdram, ctx, fighter, st::script_frame(rdram));
    const gpr p = ctx->r2;
    call2(rdram, ctx, func_8006E02C, p, MEM_W(kProcParam, st::current(rdram)));
    st::move_by(rdram, ctx, p, 33, -5);
    MEM_H(0x1C, p) = 81;
    pieces::insert(rdram, ctx, p);
    call3(rdram, ctx, func_8007F27C, p, 629145, 0xFFFF);
    call1(rdram, ctx, func_8006E490, 0x44000);
    MEM_W(0x10, p) = ctx->r2;
    auto distance = [&] {
        const gpr self = st::current(rdram);
        return abs32(SUB32(MEM_H(0x14, MEM_W(GameProcess::owner, self)), MEM_H(0x14, MEM_W(kProcTarget, self))));
    };
    do {
        st::sleep(rdram, ctx, 1);
    } while (distance() > 10);
    func_8006E454(rdram, ctx);
    if (SIGNED(ctx->r2) < 0) {
        func_800053E4(rdram, ctx);
    }
    gpr projectile = st::own_object(rdram);
    MEM_W(0x0C, projectile) = 0;
    MEM_W(0x10, projectile) = 0;
    MEM_W(kProcParam, st::current(rdram)) = 10;
    do {
        st::sleep(rdram, ctx, 1);
        const gpr self = st::current(rdram);
        projectile = MEM_W(GameProcess::owner, self);
        MEM_H(0x14, projectile) = MEM_H(0x14, MEM_W(kProcTarget, self));
        st::move_by(rdram, ctx, projectile, -12, 0);
        count_down(rdram);
    } while (!counted_out(rdram));
    pieces::release(rdram, ctx, st::own_object(rdram));
    func_8005A69C(rdram, ctx);
}

// The opponent's reaction: shaken, a pulse process and a view shake,
// pushed back and stopped; idle.
ZRV_FUNC void func_8001DFE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800271E8(rdram, ctx);
    pieces::shake(rdram, ctx, st::own_object(rdram), 7, 7, 8, 3);
    st::start_process(rdram, ctx, 513, int32_t(0x8001E0D0));
    st::view_shake(rdram, ctx, 6, 16);
    pieces::shake(rdram, ctx, st::own_object(rdram), 4, 0, 3, 3);
    call3(rdram, ctx, func_8006EBB0, st::current(rdram), st::own_object(rdram), 209715);
    const gpr object = st::own_object(rdram);
    MEM_W(0x24, object) = MEM_W(0x24, object) | 0x400;
    func_8001A020(rdram, ctx);
    pieces::shake(rdram, ctx, st::own_object(rdram), 4, 0, 20, 3);
    call1(rdram, ctx, func_8003DB54, st::own_object(rdram));
    func_8006D628(rdram, ctx);
}

// The pulse: ten effects, 2 ticks apart.
ZRV_FUNC void func_8001E0D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(kProcParam, st::current(rdram)) = 10;
    do {
        st::sleep(rdram, ctx, 2);
        call1(rdram, ctx, func_80042934, 5);
        count_down(rdram);
    } while (!counted_out(rdram));
    func_8005A69C(rdram, ctx);
}
