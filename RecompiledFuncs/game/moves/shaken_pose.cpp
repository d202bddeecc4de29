// Shaken poses: the opponent frozen in a pose of its own animation 37 and
// shaken while the screen flashes; the opponent broken into pieces; and a
// figure taken off its image slot and left lying on its standing line.
#include "game/common/game_data.h"
#include "game/moves/action_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::act;
using namespace recompiled::game::data;

namespace {

}  // namespace

ZRV_FUNC void func_8001CCE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    func_80026E20(rdram, ctx);
    call2(rdram, ctx, func_8000D9CC, 6, 6);
    sound(rdram, ctx, 96);
    for_opponent(rdram, ctx, func_8000F9B0);
    const gpr kept = MEM_W(GameProcess::anim_cursor, self(rdram));
    const uint32_t kind = MEM_HU(0x38, opponent(rdram));
    call2(rdram, ctx, func_8000DA70, kind == 7 || kind == 8 || kind == 14 ? 7 : 0, 37);
    MEM_W(GameProcess::anim_cursor, self(rdram)) = S32(kept);
    opponent_runs(rdram, ctx, idle_entry);
    sleep(rdram, ctx, 64);
    opponent_runs(rdram, ctx, int32_t(0x8001CE18));
    run(rdram, ctx, 4);
    sleep(rdram, ctx, 80);
    sleep(rdram, ctx, 80);
    func_80026FC4(rdram, ctx);
    restart_base(rdram, ctx);
}

ZRV_FUNC void func_8001CE18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    animation(rdram, ctx, 0, 86);
    func_8001CF50(rdram, ctx);
    func_8001CF50(rdram, ctx);
    func_8001CF50(rdram, ctx);
    mark_hit(rdram, object(rdram));
    helper(rdram, ctx, 24);
    func_8002FDD4(rdram, ctx);
    idle(rdram, ctx);
}

// The figure's image slot released; it lies on its standing line.
ZRV_FUNC void func_8001CE98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    mark_hit(rdram, object(rdram));
    call1(rdram, ctx, func_800806E8, MEM_HU(0x52, object(rdram)));
    const gpr p = helper(rdram, ctx, 51);
    if (p != 0) {
        MEM_W(kWord440, p) = 0x180000;
    }
    pieces::set_flags(rdram, object(rdram), 0, 0x100);
    sleep(rdram, ctx, 3);
    MEM_H(0x18, object(rdram)) = MEM_H(GameProcess::floor, self(rdram));
    pieces::set_flags(rdram, object(rdram), 0, 0x8000);
    idle(rdram, ctx);
}

// One shake: sounds, a voice, a step and eight diagonal shakes.
ZRV_FUNC void func_8001CF50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using ShakeFrame = StackFrame<0x18, 0>;
    ShakeFrame::enter(rdram, ctx);
    sound(rdram, ctx, 36);
    sound(rdram, ctx, 37);
    voice(rdram, ctx, 9);
    step(rdram, ctx, object(rdram));
    pieces::shake(rdram, ctx, object(rdram), 3, 3, 8, 3);
    ShakeFrame::leave(rdram, ctx);
}

ZRV_FUNC void func_8001CFBC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    call2(rdram, ctx, func_8000DAC4, 0, 5);
    func_80026E20(rdram, ctx);
    sleep(rdram, ctx, 16);
    call2(rdram, ctx, func_8000E0C0, 5, 4);
    opponent_runs(rdram, ctx, burst_entry);
    step(rdram, ctx, object(rdram));
    sleep(rdram, ctx, 16);
    func_80026FC4(rdram, ctx);
    restart_base(rdram, ctx);
}
