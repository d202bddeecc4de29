// A fighter action that holds a pose while the opponent is pulled in with
// a growing speed until it is within 6 pixels, and a process repeats two
// character sounds until the pose ends.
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

constexpr int32_t kProcSpeed = 0x440;

}  // namespace

ZRV_FUNC void func_8002301C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = the sound process.
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    func_80026E20(rdram, ctx);
    st::own_sound(rdram, ctx, 6);
    func_800231F8(rdram, ctx);
    st::view_shake(rdram, ctx, 4, 32);
    st::opponent_runs(rdram, ctx, int32_t(0x80023104));
    ctx->r16 = st::start_process(rdram, ctx, 256, int32_t(0x80023228));
    st::select_animation(rdram, ctx, 1, 3);
    call2(rdram, ctx, func_8000E0C0, 3, 48);
    func_8000F9B0(rdram, ctx);
    func_800231F8(rdram, ctx);
    call1(rdram, ctx, func_800057C0, 6);
    call1(rdram, ctx, func_800057C0, 7);
    call1(rdram, ctx, func_8005A488, S32(ctx->r16));
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// The opponent pulled in, its speed growing by 0.1 a tick from 0.2, until
// it is within 6 pixels of the fighter's x; idle.
ZRV_FUNC void func_80023104(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8000F9B0(rdram, ctx);
    func_8003E1A0(rdram, ctx);
    MEM_W(kProcSpeed, st::current(rdram)) = 13107;
    for (;;) {
        st::sleep(rdram, ctx, 1);
        const gpr self = st::current(rdram);
        MEM_W(kProcSpeed, self) = ADD32(MEM_W(kProcSpeed, self), 6553);
        call3(rdram, ctx, func_8006EC00, self, MEM_W(GameProcess::owner, self), MEM_W(kProcSpeed, self));
        if (fighter_distance(rdram) <= 6) {
            break;
        }
    }
    const gpr o = st::own_object(rdram);
    pieces::set_flags(rdram, o, 0x10, 0x20);
    call1(rdram, ctx, func_8003DB54, o);
    call1(rdram, ctx, func_8006D1CC, o);
    st::helper(rdram, ctx, 36);
    func_8006D628(rdram, ctx);
}

// Up to 32 steps of animation 2 of the second table, a tick apart.
ZRV_FUNC void func_800231F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    st::select_animation(rdram, ctx, 1, 2);
    call2(rdram, ctx, func_8000E0C0, 1, 32);
}

// The two character sounds at once and every 64 ticks, until ended.
ZRV_FUNC void func_80023228(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (;;) {
        st::own_sound(rdram, ctx, 6);
        st::own_sound(rdram, ctx, 7);
        st::sleep(rdram, ctx, 64);
    }
}
