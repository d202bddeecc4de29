// Launch reactions: a fixed opening, then a flight with its own speeds and
// gravity into a knockdown; the knock-away that deals damage by the combo
// and the corner launch that the airborne fighter takes instead.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "game/hits/reaction_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::reaction;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kCornerLaunch = int32_t(0x80055C48);
constexpr int32_t kDamageDealt = 0x440;

// The fall of the launches at 4.8/-2.8 and the slow gravity.
constexpr int32_t kBackLaunchVx = int32_t(0xFFFD3334);
constexpr int32_t kBackLaunchVy = int32_t(0xFFF93334);

inline void bounce_knockdown(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { func_800587C0(rdram, ctx); }
inline void knockdown(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { func_80058780(rdram, ctx); }

using Frame = StackFrame<0x20, 0>;

}  // namespace

ZRV_FUNC void func_80052E20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_move(rdram, 1573);
    entry(rdram, ctx, 0, 0, 0, 0);
    side_process(rdram, ctx, 54);
    voice(rdram, ctx, 6);
    mark(rdram);
    sleep(rdram, ctx, 2);
    plain_flight(rdram, ctx, 0, int32_t(0xFFF59667), 0x4400, 4, 71);
    stop(rdram, ctx);
    bounce_knockdown(rdram, ctx);
}

ZRV_FUNC void func_80054830(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_move(rdram, 1573);
    entry(rdram, ctx, 0, 0, 0, 0);
    voice(rdram, ctx, 6);
    mark(rdram);
    plain_flight(rdram, ctx, kBackLaunchVx, kBackLaunchVy, 0x5199, 4, 71);
    stop(rdram, ctx);
    bounce_knockdown(rdram, ctx);
}

ZRV_FUNC void func_80054588(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_action(rdram, 537);
    entry(rdram, ctx, 0, 0, 1, 0);
    voice(rdram, ctx, 6);
    mark(rdram);
    func_8000527C(rdram, ctx);
    plain_flight(rdram, ctx, kBackLaunchVx, kBackLaunchVy, 0x5199, 4, 71);
    bounce_knockdown(rdram, ctx);
}

// A high launch that lands on its back and gets up.
ZRV_FUNC void func_80053374(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8000527C(rdram, ctx);
    entry(rdram, ctx, 0, 0, 4, 0);
    voice(rdram, ctx, 2);
    shake(rdram, ctx, 4, 4);
    plain_flight(rdram, ctx, 0x2CCCC, int32_t(0xFFF3F334), 0x6CCC, 5, 30);
    func_80058BA0(rdram, ctx);
    call1(rdram, ctx, func_8000D12C, 30);
    call1(rdram, ctx, func_8000DB98, 6);
    sleep(rdram, ctx, 8);
    call1(rdram, ctx, func_800587FC, 33);
}

ZRV_FUNC void func_80055190(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, 0, 7, 0);
    voice(rdram, ctx, 5);
    speed(rdram, ctx, 0x26666);
    plain_flight(rdram, ctx, 0x2CCCC, int32_t(0xFFFAE667), 0x5199, 4, 30);
    bounce_knockdown(rdram, ctx);
}

ZRV_FUNC void func_800553C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, 0, 1, 0);
    func_80005254(rdram, ctx);
    voice(rdram, ctx, 2);
    shake(rdram, ctx, 5, 5);
    plain_flight(rdram, ctx, 0x4CCCC, int32_t(0xFFFD7334), 0x3666, 5, 30);
    bounce_knockdown(rdram, ctx);
}

// Turned to the opponent and about again, so it flies the other way.
ZRV_FUNC void func_80055508(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, 0, 1, 0);
    voice(rdram, ctx, 2);
    owner_call(rdram, ctx, func_8006D1CC);
    owner_call(rdram, ctx, func_8000E374);
    plain_flight(rdram, ctx, int32_t(0xFFFD999A), int32_t(0xFFF8599A), 0x5199, 5, 30);
    knockdown(rdram, ctx);
}

ZRV_FUNC void func_80055838(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, 0, 2, 0);
    voice(rdram, ctx, 2);
    func_8000527C(rdram, ctx);
    shake(rdram, ctx, 6, 6);
    plain_flight(rdram, ctx, 0x66666, int32_t(0xFFFAE667), 0x5199, 5, 30);
    knockdown(rdram, ctx);
}

ZRV_FUNC void func_800558C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    effect(rdram, ctx, 1);
    opponent_sound(rdram, ctx, 9);
    mark(rdram);
    entry(rdram, ctx, 0, 0, 1, corner_push_entry);
    voice(rdram, ctx, 2);
    plain_flight(rdram, ctx, 0xCCCC, kBackLaunchVy, 0x5199, 5, 30);
    knockdown(rdram, ctx);
}

// The launch out of a corner push.
ZRV_FUNC void func_80055C48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80005254(rdram, ctx);
    voice(rdram, ctx, 6);
    call1(rdram, ctx, func_80056C24, 3);
    plain_flight(rdram, ctx, 0x2CCCC, int32_t(0xFFFAE667), 0x6CCC, 5, 30);
    bounce_knockdown(rdram, ctx);
}

// A recoil on the floor by the height of the frame; in the air the entry
// runs the corner launch instead and this never goes on.
ZRV_FUNC void func_80055B48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, kCornerLaunch, 1, corner_push_entry);
    func_8000522C(rdram, ctx);
    voice(rdram, ctx, 6);
    speed(rdram, ctx, 0x33333);
    func_8006CE9C(rdram, ctx);
    call2(rdram, ctx, func_8000D98C, 3, S32(ctx->r2) > 107 ? 29 : 7);
    stop(rdram, ctx);
    if (computer_controlled(rdram, ctx)) {
        restart_current_process(rdram, ctx, int32_t(0x80060ADC));
        return;
    }
    control(rdram, ctx);
}

// The knock-away with the animation kept: 32 damage for the first four
// hits of a combo, 8 after.
ZRV_FUNC void func_80054EC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    plain_flight(rdram, ctx, int32_t(0xFFF9999A), int32_t(0xFFFAE667), 0x6CCC, 4, -1);
    const gpr p = current_process(rdram);
    const int32_t d = MEM_HU(GameProcess::combo_hits, p) < 4 ? 32 : 8;
    MEM_W(kDamageDealt, p) = d;
    call2(rdram, ctx, func_8006D824, d, S32(current_owner(rdram)));
    MEM_HU(GameProcess::combo_damage, p) = uint16_t(MEM_HU(GameProcess::combo_damage, p) + d);
    bounce_knockdown(rdram, ctx);
}
