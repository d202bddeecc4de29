// Juggle and hover reactions: bounces on the spot (up with an upward
// pull, down hard to the floor, a landing shake), four of them before the
// process parks or one before a launch; and the hover that drifts back and
// forth around a mark for a limited number of ticks.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "game/hits/reaction_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::reaction;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kHoverTicks = 0x3E8;
constexpr int32_t kMarkA = 0x440;
constexpr int32_t kMarkB = 0x444;

inline gpr owner(uint8_t* rdram) { return current_owner(rdram); }
inline void stand_on_floor(uint8_t* rdram) {
    MEM_H(GameObject::pos_y, owner(rdram)) = MEM_H(GameProcess::floor, current_process(rdram));
}
// The horizontal speed of the owner's player.
inline void drift(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t s) {
    call2(rdram, ctx, func_8003DB80, S32(owner(rdram)), s);
}
// The owner's x less the mark in word `mark`, unsigned.
inline uint32_t x_less(uint8_t* rdram, int32_t mark) {
    return uint32_t(SUB32(MEM_H(GameObject::pos_x, owner(rdram)), word(rdram, mark)));
}
// One bounce: up for eight ticks, down to the floor, the landing.
inline void bounce(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_8005411C, 8);
    func_8005418C(rdram, ctx);
}

using Frame = StackFrame<0x20, 0>;

}  // namespace

// ---- Bounce steps (all return) ----

ZRV_FUNC void func_800540F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call2(rdram, ctx, func_8000DA0C, 0, 32);
    voice(rdram, ctx, 2);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80054094(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_800540F0(rdram, ctx);
    MEM_W(GameObject::vel_y, owner(rdram)) = int32_t(0xFFFE4CCD);
    MEM_W(0x10, ctx->r29) = 2;
    ctx->r4 = S64(S32(owner(rdram)));
    ctx->r5 = 3;
    ctx->r6 = 3;
    ctx->r7 = 4;
    func_8006D674(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The rise: a0 = ticks.
ZRV_FUNC void func_8005411C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    const gpr o = owner(rdram);
    MEM_W(GameObject::vel_y, o) = int32_t(0xFFFC999A);
    MEM_W(GameObject::accel_y, o) = int32_t(0xFFFD7334);
    sleep(rdram, ctx, S32(ctx->r4 & 0xFFFF));
    call1(rdram, ctx, func_8000D12C, 30);
    show(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The drop: a tick at a time until the owner reaches its floor.
ZRV_FUNC void func_8005418C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    MEM_W(GameObject::accel_y, owner(rdram)) = 0x6CCCC;
    do {
        sleep(rdram, ctx, 1);
    } while (MEM_H(GameObject::pos_y, owner(rdram)) < int32_t(MEM_HU(GameProcess::floor, current_process(rdram))));
    stop(rdram, ctx);
    stand_on_floor(rdram);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80053F2C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    voice(rdram, ctx, 9);
    call1(rdram, ctx, func_8000D12C, 30);
    func_8000D244(rdram, ctx);
    show(rdram, ctx);
    shake(rdram, ctx, 8, 5);
    call2(rdram, ctx, func_800054A8, 129, 0);
    sleep(rdram, ctx, 3);
    func_800540F0(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// ---- Juggles (neither returns) ----

ZRV_FUNC void func_80053E30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Juggle = StackFrame<0x20, 1>;
    Juggle::enter(rdram, ctx);
    func_8006E0EC(rdram, ctx);
    func_80054094(rdram, ctx);
    for (ctx->r16 = 4; ctx->r16 != 0; ctx->r16 = SUB32(ctx->r16, 1)) {
        bounce(rdram, ctx);
        func_80053F2C(rdram, ctx);
    }
    clear_flags(rdram, 0x10);
    set_flags(rdram, 0x20);
    side_process(rdram, ctx, 24);
    set_flags(rdram, 0x100);
    sleep(rdram, ctx, 8);
    stand_on_floor(rdram);
    func_8006D628(rdram, ctx);
}

ZRV_FUNC void func_80053F94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, 0, 0, 0);
    func_80054094(rdram, ctx);
    bounce(rdram, ctx);
    call2(rdram, ctx, func_8006D824, 9, S32(owner(rdram)));
    call1(rdram, ctx, func_8000D12C, 30);
    move_cursor(rdram, 4);
    show(rdram, ctx);
    shake(rdram, ctx, 8, 12);
    call1(rdram, ctx, func_8006C568, S32(current_process(rdram)));
    func_8000531C(rdram, ctx);
    voice(rdram, ctx, 2);
    sleep(rdram, ctx, 8);
    plain_flight(rdram, ctx, int32_t(0xFFFD3334), int32_t(0xFFF93334), 0x5199, 4, 71);
    stop(rdram, ctx);
    func_800587C0(rdram, ctx);
}

// ---- Hover ----

// v0 = the fighter's hover process (kind 2055 for player 1's, else 1799).
ZRV_FUNC void func_8005453C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    find_other_process(rdram, ctx, MEM_HU(GameObject::id, owner(rdram)) == 1 ? 2055 : 1799);
    Frame::leave(rdram, ctx);
}

// One hover tick; control once the ticks run out.
ZRV_FUNC void func_800544E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    sleep(rdram, ctx, 1);
    tick(rdram, ctx);
    if (count_down(rdram, kHoverTicks) == 0) {
        control(rdram, ctx);
        return;
    }
    Frame::leave(rdram, ctx);
}

// Drifts at 0.8 toward mark B, then back and forth: both phases end when
// 0 <= x - B <= 4, so once there it swings around B a tick each way (the
// game's own way).
ZRV_FUNC void func_8005434C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Hover = StackFrame<0x20, 1>;
    Hover::enter(rdram, ctx);
    entry(rdram, ctx, 0, 0, 0, 0);
    if (computer_controlled(rdram, ctx)) {
        func_8005453C(rdram, ctx);
        if (ctx->r2 == 0 || uint32_t(MEM_W(kMarkB, ctx->r2)) < 33) {
            control(rdram, ctx);
            return;
        }
    }
    set_move(rdram, 38);
    set_flags(rdram, 0x4);
    stand_on_floor(rdram);
    set_action(rdram, 1576);
    call1(rdram, ctx, func_8000D12C, 32);
    func_8006CD44(rdram, ctx);
    set_word(rdram, kHoverTicks, uint32_t(ctx->r2) == kYes ? 80 : 56);
    voice(rdram, ctx, 8);
    frame_period(rdram, ctx, 4);
    // s0: 1 in a right phase, 0 in a left one.
    ctx->r16 = x_less(rdram, kMarkB) < x_less(rdram, kMarkA) ? 0 : 1;
    for (;;) {
        drift(rdram, ctx, ctx->r16 != 0 ? 0xCCCC : int32_t(0xFFFF3334));
        do {
            func_800544E4(rdram, ctx);
        } while (x_less(rdram, kMarkB) > 4);
        ctx->r16 = ctx->r16 ^ 1;
    }
}
