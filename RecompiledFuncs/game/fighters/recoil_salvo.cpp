// A fighter action whose reaction makes the opponent shudder, turn away
// and recoil, while a salvo process fires eight helper effects with sounds.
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

ZRV_FUNC void func_8001DA00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    func_80026E20(rdram, ctx);
    st::play_set1(rdram, ctx, 6, 6);
    st::sound(rdram, ctx, 96);
    st::opponent_runs(rdram, ctx, int32_t(0x8001DB4C));
    st::sound(rdram, ctx, 135);
    st::sleep(rdram, ctx, 112);
    st::play_set1(rdram, ctx, 4, 24);
    st::start_process(rdram, ctx, 513, int32_t(0x8001DAC8));
    st::sleep(rdram, ctx, 112);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// The salvo: eight rounds of a helper effect and two sounds, 6 ticks each.
ZRV_FUNC void func_8001DAC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0x440, st::current(rdram)) = 8;
    do {
        st::helper(rdram, ctx, 49);
        st::sleep(rdram, ctx, 3);
        func_800053E4(rdram, ctx);
        st::sleep(rdram, ctx, 3);
        func_800053E4(rdram, ctx);
        const gpr self = st::current(rdram);
        MEM_W(0x440, self) = ADD32(MEM_W(0x440, self), -1);
    } while (MEM_W(0x440, st::current(rdram)) != 0);
    func_8005A69C(rdram, ctx);
}

// The opponent shudders, turns away (the move follows the new facing) and
// recoils; idle.
ZRV_FUNC void func_8001DB4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80026E20(rdram, ctx);
    call1(rdram, ctx, func_8006D1CC, st::own_object(rdram));
    pieces::shake(rdram, ctx, st::own_object(rdram), 2, 2, 8, 3);
    call1(rdram, ctx, func_8000E374, st::own_object(rdram));
    st::move_by(rdram, ctx, st::own_object(rdram), -43, 0);
    st::select_animation(rdram, ctx, 0, 87);
    st::play_to_end(rdram, ctx, 5);
    pieces::set_flags(rdram, st::own_object(rdram), 0x10, 0x20);
    func_8006D628(rdram, ctx);
}
