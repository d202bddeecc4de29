// A closing action: ten figures leap onto the scene in pairs symmetric
// about the middle of the view and run to the middle on a signal, while
// both fighters' processes are hidden from the reset, the opponent goes
// quiet, the background turns black and the scene's lists are reset.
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

constexpr int32_t kFigureEntry = int32_t(0x8001E444);
constexpr int32_t kProcRoot = 0x3CC;
// Changes meaning: in the main process the place for the next figure, in a figure first its own
// place and later the x it runs to.
constexpr int32_t kProcPlace = 0x440;
// Counts the rounds down to 0 and then, set to 1, is the go signal that the figures poll.
constexpr int32_t kProcRound = 0x444;

// The figure gets a link back to its starter so that it can poll the signal there. If no process
// is available the pair is simply incomplete; the main action waits on fixed sleeps, not on
// figures.
void start_figure(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr figure = st::start_process(rdram, ctx, 513, kFigureEntry);
    if (figure != 0) {
        MEM_W(kProcRoot, figure) = st::current(rdram);
    }
}

// Sets bits first and masks afterwards. The two calls do not cancel out: a kind of 0x0105 becomes
// 0x8105 and then 0x0100, as the second mask also drops the low byte.
void fighter_ids(uint8_t* rdram, uint32_t set, uint32_t keep) {
    for (int32_t word : {fighter_process_p1, fighter_process_p2}) {
        const gpr process = MEM_W(0, word);
        MEM_H(GameProcess::kind, process) = (MEM_HU(GameProcess::kind, process) | set) & keep;
    }
}

}  // namespace

ZRV_FUNC void func_8001E13C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 counts the repeated steps.
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    st::start_action(rdram, ctx);
    func_80026E34(rdram, ctx);
    MEM_H(0, game_state) = 17;
    func_8001A050(rdram, ctx);
    call2(rdram, ctx, func_8000D98C, 5, 13);
    st::sleep(rdram, ctx, 8);
    st::view_shake(rdram, ctx, 4, 32);
    for (ctx->r16 = 2; ctx->r16 != 0; ctx->r16 = ctx->r16 - 1) {
        st::own_sound(rdram, ctx, 15);
        st::sleep(rdram, ctx, 48);
    }
    func_8001A020(rdram, ctx);
    st::sound(rdram, ctx, 0);
    st::sound(rdram, ctx, 1);
    func_8002FDD4(rdram, ctx);

    // Five rounds of two figures at r and 319 - r from the view's left.
    for (MEM_W(kProcRound, st::current(rdram)) = 5; SIGNED(MEM_W(kProcRound, st::current(rdram))) >= 1;
         MEM_W(kProcRound, st::current(rdram)) = ADD32(MEM_W(kProcRound, st::current(rdram)), -1)) {
        call1(rdram, ctx, func_8006E490, 121);
        const gpr r = ctx->r2;
        // The place goes into the starter's own word before the start, since the figure reads it
        // from its process and start_figure hands over only the link. For r = 30 the pair stands
        // at 30 and 289.
        MEM_W(kProcPlace, st::current(rdram)) = r;
        start_figure(rdram, ctx);
        MEM_W(kProcPlace, st::current(rdram)) = SUB32(319, r);
        start_figure(rdram, ctx);
        st::sleep(rdram, ctx, 8);
    }
    st::sleep(rdram, ctx, 64);
    // The last pair has had 8 + 64 = 72 ticks to leap and land by now. The word then stays at 1,
    // and the eight ticks that follow cover the figures' three-tick poll.
    MEM_W(kProcRound, st::current(rdram)) = 1;
    st::sleep(rdram, ctx, 8);

    call1(rdram, ctx, func_80002094, 8);
    MEM_H(0, fade_colour) = 0;
    // The high bit is up only while func_800209C8 runs; both calls have to stay around it.
    fighter_ids(rdram, 0x8000, 0xFFFF);
    func_800209C8(rdram, ctx);
    fighter_ids(rdram, 0, 0x7F00);
    st::opponent_runs(rdram, ctx, idle_entry);
    for (ctx->r16 = 7; ctx->r16 != 0; ctx->r16 = ctx->r16 - 1) {
        func_8000527C(rdram, ctx);
        st::sleep(rdram, ctx, 8);
    }
    st::sleep(rdram, ctx, 16);
    func_80005630(rdram, ctx);
    st::sleep(rdram, ctx, 3);
    for (ctx->r16 = 3; ctx->r16 != 0; ctx->r16 = ctx->r16 - 1) {
        func_800053E4(rdram, ctx);
        st::sleep(rdram, ctx, 10);
    }
    st::sound(rdram, ctx, 36);
    st::sleep(rdram, ctx, 16);
    // for_opponent takes no argument for the function it is given, so the 9 is put into r4 by hand
    // and no call may come between.
    ctx->r4 = 9;
    pieces::for_opponent(rdram, ctx, func_80004FE4);
    st::sleep(rdram, ctx, 32);

    func_80001050(rdram, ctx);
    func_800209C8(rdram, ctx);
    // Set after func_800209C8, so these values stand whatever that call leaves behind.
    MEM_W(0, backdrop) = plain_backdrop;
    MEM_H(0, fade_colour) = 0;
    func_80026FC4(rdram, ctx);
    func_8006D628(rdram, ctx);
}

// A figure: it leaps up from its place, lands on its standing line, waits
// for the go signal and runs to the middle of the view; idle.
ZRV_FUNC void func_8001E444(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr self = st::current(rdram);
    // Read before the word is cleared below; the source object is likewise fetched before
    // func_8006DA5C, after which the process owns the new figure.
    const int32_t x = int16_t(MEM_W(kProcPlace, self));
    const gpr source = MEM_W(GameProcess::owner, self);
    call3(rdram, ctx, func_8006DA5C, MEM_W(0x5C, source), MEM_W(0x58, source), 1);
    MEM_W(kProcPlace, st::current(rdram)) = 0;
    gpr f = st::own_object(rdram);
    MEM_H(0x38, f) = 18;
    func_8000F978(rdram, ctx);
    MEM_H(0x14, f) = x + MEM_H(0, view_x);
    MEM_H(GameProcess::control_bits, self) = MEM_HU(GameProcess::control_bits, self) | 0x20;
    MEM_H(GameProcess::control_bits, self) = MEM_HU(GameProcess::control_bits, self) & ~0xA00;
    func_8000F9B0(rdram, ctx);
    pieces::insert(rdram, ctx, f);
    MEM_H(0x18, f) = MEM_H(0, floor_y);
    call2(rdram, ctx, func_8000DA0C, 1, 22);
    func_8000F978(rdram, ctx);
    // The y reached after the pose was set from floor_y becomes the landing line; the figure then
    // goes back to floor_y to start its leap.
    MEM_H(GameProcess::floor, self) = MEM_H(0x18, f);
    MEM_H(0x18, f) = MEM_H(0, floor_y);
    st::own_sound(rdram, ctx, 10);
    MEM_H(0x1C, f) = 81;
    // -13.6 pixels a tick in 16.16. With 0x8800 (about 0.53) added each tick, the speed turns
    // non-negative on the 26th tick, and a fall back to the starting height takes about 51 in all.
    MEM_W(0x10, f) = -891289;
    for (;;) {
        st::sleep(rdram, ctx, 1);
        f = st::own_object(rdram);
        MEM_W(0x10, f) = ADD32(MEM_W(0x10, f), 0x8800);
        // The speed test keeps the leap from ending at once, as the figure may start on or below
        // its landing line.
        if (SIGNED(MEM_W(0x10, f)) >= 0 && MEM_H(0x18, f) >= MEM_H(GameProcess::floor, st::current(rdram))) {
            break;
        }
    }
    MEM_W(0x0C, f) = 0;
    MEM_W(0x10, f) = 0;
    call2(rdram, ctx, func_8000DA0C, 1, 22);
    st::sleep(rdram, ctx, 4);
    call2(rdram, ctx, func_8000D98C, 5, 13);
    do {
        // The round count is non-zero while pairs are still being started, so a figure must not
        // get here before it reaches 0. The first pair's leap of about 51 ticks outlasts the five
        // rounds of 8; a shorter leap could let it run early.
        st::sleep(rdram, ctx, 3);
    } while (MEM_W(kProcRound, MEM_W(kProcRoot, st::current(rdram))) == 0);

    const int32_t middle = MEM_H(0, view_x) + 159;
    MEM_W(kProcPlace, st::current(rdram)) = middle;
    f = st::own_object(rdram);
    // Both sides get the same positive speed of 4.8 pixels a tick below, so a figure right of the
    // middle has to be turned before that call.
    if (middle < MEM_H(0x14, f)) {
        call1(rdram, ctx, func_8000E374, f);
    }
    call3(rdram, ctx, func_8007F27C, st::own_object(rdram), 314572, 5);
    st::select_animation(rdram, ctx, 0, 74);
    call1(rdram, ctx, func_8000E13C, 3);
    for (;;) {
        st::sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        const gpr self_now = st::current(rdram);
        // Sixteen pixels on either side is wider than one step, so a figure cannot jump over the
        // window. From 129 pixels away it stops after about 24 ticks.
        if (abs32(SUB32(MEM_H(0x14, MEM_W(GameProcess::owner, self_now)), MEM_W(kProcPlace, self_now))) <= 16) {
            break;
        }
    }
    f = st::own_object(rdram);
    MEM_W(0x0C, f) = 0;
    MEM_W(0x10, f) = 0;
    func_8006D628(rdram, ctx);
}
