// A fighter action that throws twenty copies of the fighter, each by its
// own process with a random speed and two bounces, then idles the
// opponent, fills the view with seventy dots, gives both players new
// objects and plays a closing animation; and the reset that keeps the
// process of id 7 alive.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "game/fighters/fighter_access.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
namespace st = recompiled::game::steps;

namespace {

constexpr int32_t kProcSound = 0x420;
constexpr int32_t kProcCopy = 0x440;
constexpr int32_t kProcCount = 0x444;

gpr word(uint8_t* rdram, int32_t offset) { return MEM_W(offset, st::current(rdram)); }
void set_word(uint8_t* rdram, int32_t offset, gpr value) { MEM_W(offset, st::current(rdram)) = S32(value); }

gpr new_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80001208(rdram, ctx);
    return ctx->r2;
}

}  // namespace

// The reset of every process whose id lacks bit 0x8000, the process of
// id 7 kept through it when there is one.
ZRV_FUNC void func_800209C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr kept = find_other_process(rdram, ctx, 7);
    if (kept != 0) {
        MEM_H(GameProcess::kind, kept) = MEM_HU(GameProcess::kind, kept) | 0x8000;
    }
    func_8006D2FC(rdram, ctx);
    if (kept != 0) {
        MEM_H(GameProcess::kind, kept) = 7;
    }
}

ZRV_FUNC void func_800205F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = +0x444 on entry, s1 = the fighter's object F, s2 = its script
    // position (later a kept one), s3 = F's base, s4 = F's +0x5C, s5 counts.
    using Frame = StackFrame<0x38, 6>;
    Frame::enter(rdram, ctx);
    ctx->r16 = word(rdram, kProcCount);
    ctx->r17 = st::own_object(rdram);
    ctx->r18 = word(rdram, GameProcess::anim_cursor);
    func_80026E34(rdram, ctx);
    call1(rdram, ctx, func_8007CE38, ctx->r17);
    ctx->r19 = MEM_W(0x58, ctx->r17);
    ctx->r20 = MEM_W(0x5C, ctx->r17);
    for (ctx->r21 = 20; ctx->r21 != 0; ctx->r21 = ctx->r21 - 1) {
        st::select_animation(rdram, ctx, 1, 4);
        call1(rdram, ctx, func_8007F9E8, ctx->r17);
        const gpr x = word(rdram, kProcCopy);
        pieces::insert(rdram, ctx, x);
        MEM_H(0x1C, x) = 81;
        st::move_by(rdram, ctx, x, 0, 34);
        set_word(rdram, GameProcess::owner, ctx->r17);
        set_word(rdram, GameProcess::anim_cursor, ctx->r18);
        set_word(rdram, kProcCount, ctx->r16);
        st::start_process(rdram, ctx, 10, int32_t(0x80020A08));
        st::sleep(rdram, ctx, 10);
    }
    st::sleep(rdram, ctx, 48);
    call1(rdram, ctx, func_8007CECC, ctx->r17);
    st::opponent_runs(rdram, ctx, idle_entry);
    MEM_H(0, game_state) = 17;
    call1(rdram, ctx, func_800020E0, 30);
    func_800209C8(rdram, ctx);
    const gpr marked = find_other_process(rdram, ctx, 0x8007);
    set_word(rdram, kProcSound, marked);
    if (marked != 0) {
        MEM_H(GameProcess::kind, marked) = MEM_HU(GameProcess::kind, marked) & 0x7FFF;
    }
    MEM_W(0, backdrop) = plain_backdrop;

    // Seventy 2-by-2 dots at random places, with no sleep between.
    for (set_word(rdram, kProcCopy, 70); word(rdram, kProcCopy) != 0;
         set_word(rdram, kProcCopy, ADD32(word(rdram, kProcCopy), -1))) {
        call3(rdram, ctx, func_8006EFA0, 0xFFFF, 2, 2);
        const gpr dot = ctx->r2;
        call1(rdram, ctx, func_8006E490, 320);
        MEM_H(0x14, dot) = S32(ctx->r2);
        call1(rdram, ctx, func_8006E490, 217);
        MEM_H(0x18, dot) = S32(ctx->r2);
        pieces::insert(rdram, ctx, dot);
    }

    // New player objects with the fighter's tables.
    const gpr o1 = new_object(rdram, ctx);
    MEM_W(0, fighter_object_p1) = o1;
    const gpr o2 = new_object(rdram, ctx);
    MEM_W(0, fighter_object_p2) = o2;
    MEM_W(0x58, o2) = S32(ctx->r19);
    MEM_W(0x58, o1) = S32(ctx->r19);
    MEM_W(0x5C, o2) = S32(ctx->r20);
    MEM_W(0x5C, o1) = S32(ctx->r20);
    set_word(rdram, GameProcess::owner, o1);
    MEM_H(0x38, o2) = 14;
    MEM_H(0x38, o1) = 14;
    call2(rdram, ctx, func_80006138, 8, 0);
    MEM_W(0x58, o1) = ctx->r2;
    st::select_animation(rdram, ctx, 0, 0);
    call2(rdram, ctx, func_8006DA14, S32(ctx->r20), MEM_W(0x58, o1));
    const gpr k = st::own_object(rdram);
    MEM_W(0x24, k) = MEM_W(0x24, k) | 1;
    MEM_H(0x14, k) = 157;
    MEM_H(0x18, k) = 108;
    MEM_H(0x1C, k) = 100;
    pieces::insert(rdram, ctx, k);
    ctx->r18 = word(rdram, GameProcess::anim_cursor);
    call1(rdram, ctx, func_80002184, 10);
    set_word(rdram, GameProcess::anim_cursor, ctx->r18);
    st::sound(rdram, ctx, 135);
    pieces::shake(rdram, ctx, st::own_object(rdram), 4, 0, 8, 3);
    st::play_to_end(rdram, ctx, 5);
    st::sound(rdram, ctx, 0);
    st::sound(rdram, ctx, 1);
    func_8002FDD4(rdram, ctx);
    func_8002FDD4(rdram, ctx);
    pieces::release(rdram, ctx, st::own_object(rdram));
    st::view_shake(rdram, ctx, 8, 16);
    st::sleep(rdram, ctx, 48);
    func_80026FC4(rdram, ctx);
    func_8006D628(rdram, ctx);
}

// A copy thrown in its facing direction at 0.4 to 7.6 a tick: a first
// landing and two bounces on floor_y - 17, halving its speed each time.
ZRV_FUNC void func_80020A08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr x = word(rdram, kProcCopy);
    set_word(rdram, GameProcess::owner, x);
    call1(rdram, ctx, func_8006E490, 471859);
    call3(rdram, ctx, func_8007F27C, x, ADD32(ctx->r2, 26214), 1);
    MEM_H(GameProcess::floor, st::current(rdram)) = MEM_H(0, floor_y) - 17;
    call1(rdram, ctx, func_8000E13C, 3);
    st::select_animation(rdram, ctx, 1, 4);
    MEM_W(0x10, x) = 0;
    call1(rdram, ctx, func_80020B18, x);
    call2(rdram, ctx, func_80020AE4, st::own_object(rdram), -0x44000);
    call2(rdram, ctx, func_80020AE4, st::own_object(rdram), -167116);
    const gpr thrown = st::own_object(rdram);
    MEM_W(0x10, thrown) = 0;
    MEM_W(0x0C, thrown) = 0;
    func_8005A69C(rdram, ctx);
}

// a0 = X, a1 = v: a bounce at vertical speed v until X lands again.
ZRV_FUNC void func_80020AE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = X.
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    MEM_W(0x10, ctx->r16) = S32(ctx->r5);
    st::sleep(rdram, ctx, 1);
    call1(rdram, ctx, func_80020B18, S32(ctx->r16));
    Frame::leave(rdram, ctx);
}

// a0 = X: ticks of fall until X, no longer rising, reaches the landing
// line; the landing sound and X's horizontal speed halved.
ZRV_FUNC void func_80020B18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = X.
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    for (;;) {
        st::sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        set_word(rdram, kProcCount, ADD32(word(rdram, kProcCount), -1));
        MEM_W(0x10, ctx->r16) = ADD32(MEM_W(0x10, ctx->r16), 27852);
        if (SIGNED(MEM_W(0x10, ctx->r16)) >= 0 &&
            MEM_H(0x18, ctx->r16) >= MEM_H(GameProcess::floor, st::current(rdram))) {
            break;
        }
    }
    set_word(rdram, kProcSound, word(rdram, 0x3D0) == 1 ? 8 : 9);
    st::own_sound(rdram, ctx, S32(word(rdram, kProcSound)));
    MEM_W(0x0C, ctx->r16) = MEM_W(0x0C, ctx->r16) >> 1;
    Frame::leave(rdram, ctx);
}
