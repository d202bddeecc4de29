// The white screen flash, the two vertical view shakes and the spark
// process that plays a one-shot spark at a packed offset from an object.
#include "game/common/game_data.h"
#include "game/effects/spark_steps.h"
#include "game/common/game_addresses.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
using recompiled::game::steps::current;
using recompiled::game::sparks::end_process;
using recompiled::game::sparks::kProcOffset;
using recompiled::game::steps::sleep;

namespace {

constexpr int32_t kWaitedState = 4;

void move_view(uint8_t* rdram, int32_t dy, bool with_follower) {
    MEM_H(0, view_y) = MEM_H(0, view_y) + dy;
    if (with_follower) {
        MEM_H(0, shake_follower) = MEM_H(0, shake_follower) + dy;
    }
}

}  // namespace

// Shake process 259: ten moves of 6 alternating up and down, 3 ticks
// apart, so that the view ends where it started.
ZRV_FUNC void func_8002F6F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = -6;  // the move, kept in s0 and the count in s1 across the sleeps
    for (ctx->r17 = 0; ctx->r17 < 10; ctx->r17 = ctx->r17 + 1) {
        move_view(rdram, S32(ctx->r16), true);
        sleep(rdram, ctx, 3);
        ctx->r16 = SUB32(0, ctx->r16);
    }
    end_process(rdram, ctx);
}

// Shakes the view while the process in +0x440 stays in state 4; ends
// where the last move left it.
ZRV_FUNC void func_8002FD24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = -6;  // the move, kept in s0 across the sleeps
    for (;;) {
        move_view(rdram, S32(ctx->r16), false);
        sleep(rdram, ctx, 3);
        const gpr watched = MEM_W(kProcOffset, current(rdram));
        if (MEM_HU(GameProcess::wait_tag, watched) != kWaitedState) {
            end_process(rdram, ctx);
            return;
        }
        ctx->r16 = SUB32(0, ctx->r16);
    }
}

ZRV_FUNC void func_8002FDAC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8002FDD4(rdram, ctx);
    end_process(rdram, ctx);
}

// Six ticks of white fill; the colour kept is whatever was set on entry,
// so a flash inside a flash restores white.
ZRV_FUNC void func_8002FDD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = MEM_HU(0, fade_colour);  // kept in s0 across the sleep
    MEM_H(0, fade_colour) = 0xFFFF;
    MEM_H(0, white_flash) = 1;
    sleep(rdram, ctx, 6);
    MEM_H(0, fade_colour) = S32(ctx->r16);
    MEM_H(0, white_flash) = 0;
    Frame::leave(rdram, ctx);
}

// Spark process 513: the spark script played once at the inherited
// object's position plus the packed offset in +0x440.
ZRV_FUNC void func_8002FFDC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    recompiled::game::sparks::play_spark(rdram, ctx);
}
