// A fighter action that makes the opponent's figure move in step with the
// fighter: first with one of its own animations, then, switched over to
// the fighter's animation set, with a section of the fighter's animation,
// faster and faster; the opponent is pushed off and the screen flashes.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
namespace st = recompiled::game::steps;

namespace {

void opponent_voice(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t group) {
    call1(rdram, ctx, func_80005140, group);
}
void both_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t steps, int32_t ticks) {
    call2(rdram, ctx, func_8001D930, steps, ticks);
}

}  // namespace

ZRV_FUNC void func_8001D6EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    func_80026E20(rdram, ctx);
    st::select_animation(rdram, ctx, 1, 10);
    st::play_to_end(rdram, ctx, 4);
    const gpr opponent = st::opponent_object(rdram);
    MEM_W(0x24, opponent) = MEM_W(0x24, opponent) | 0x400;
    st::opponent_runs(rdram, ctx, int32_t(0x8001D984));
    call1(rdram, ctx, func_8006DDA8, 72);
    func_8006D980(rdram, ctx);
    func_8000E3CC(rdram, ctx);
    pieces::shake(rdram, ctx, st::own_object(rdram), 3, 0, 5, 3);
    opponent_voice(rdram, ctx, 8);
    both_step(rdram, ctx, 6, 4);
    both_step(rdram, ctx, 10, 3);
    opponent_voice(rdram, ctx, 8);
    both_step(rdram, ctx, 31, 2);
    opponent_voice(rdram, ctx, 8);

    // The opponent's figure takes the fighter's set, at its third section.
    const gpr self = st::current(rdram);
    const gpr kept = MEM_W(GameProcess::anim_cursor, self);
    st::select_animation(rdram, ctx, 1, 10);
    call1(rdram, ctx, func_8000D1F4, 3);
    const gpr own = st::own_object(rdram), other = st::opponent_object(rdram);
    MEM_W(0x5C, other) = MEM_W(0x5C, own);
    MEM_W(0x58, other) = MEM_W(0x58, own);
    MEM_W(0x444, self) = MEM_W(GameProcess::anim_cursor, self);
    MEM_W(GameProcess::anim_cursor, self) = kept;

    both_step(rdram, ctx, 30, 2);
    opponent_voice(rdram, ctx, 9);
    both_step(rdram, ctx, 70, 1);
    pieces::for_opponent(rdram, ctx, func_8001D8C8);
    func_8002FDD4(rdram, ctx);
    call1(rdram, ctx, func_8000D0B4, 10);
    call2(rdram, ctx, func_8000E0C0, 3, 32);
    call2(rdram, ctx, func_8000DFA8, 4, 10);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// a0 = steps, a1 = ticks: one step of both figures and a sleep, a0 times;
// the count is tested after it is decreased, so 0 runs 65536 times.
ZRV_FUNC void func_8001D930(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = S32(ctx->r4) & 0xFFFF;
    ctx->r17 = S32(ctx->r5) & 0xFFFF;
    do {
        func_8000E3CC(rdram, ctx);
        st::sleep(rdram, ctx, S32(ctx->r17));
        ctx->r16 = S32(ctx->r16 - 1) & 0xFFFF;
    } while (ctx->r16 != 0);
    Frame::leave(rdram, ctx);
}

// On the current process: its object shown, moved by (102, 0), helper 24.
ZRV_FUNC void func_8001D8C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = st::own_object(rdram);
    pieces::set_flags(rdram, object, 0x10, 0x20);
    st::move_by(rdram, ctx, object, 102, 0);
    st::helper(rdram, ctx, 24);
}

// The opponent's reaction: a sound, a voice and six effects 4 ticks apart.
ZRV_FUNC void func_8001D984(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800053E4(rdram, ctx);
    st::voice(rdram, ctx, 9);
    MEM_W(0x440, st::current(rdram)) = 6;
    do {
        call1(rdram, ctx, func_80042934, 5);
        st::sleep(rdram, ctx, 4);
        const gpr self = st::current(rdram);
        MEM_W(0x440, self) = ADD32(MEM_W(0x440, self), -1);
    } while (MEM_W(0x440, st::current(rdram)) != 0);
    func_8006D628(rdram, ctx);
}
