// Three short fighter actions: one that breaks the opponent into pieces,
// one that replays a section of the opponent's own animation on its figure,
// slower and slower, and one whose reaction flashes and bounces.
#include "game/common/game_data.h"
#include "game/moves/action_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::act;
using namespace recompiled::game::data;

namespace {

void opponent_voice(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t g) { call1(rdram, ctx, func_80005140, g); }

}  // namespace

ZRV_FUNC void func_8001C038(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    animation(rdram, ctx, 1, 1);
    step(rdram, ctx, object(rdram));
    sleep(rdram, ctx, 48);
    run(rdram, ctx, 5);
    opponent_voice(rdram, ctx, 9);
    call1(rdram, ctx, func_80005760, 0);
    opponent_runs(rdram, ctx, burst_entry);
    sleep(rdram, ctx, 16);
    call2(rdram, ctx, func_8000D98C, 6, 13);
    sleep(rdram, ctx, 16);
    run(rdram, ctx, 6);
    func_80026FC4(rdram, ctx);
    idle(rdram, ctx);
}

// The opponent's figure plays a section of its own animation 73 in step
// with the fighter, slower each time, and is pushed off.
ZRV_FUNC void func_8001C0DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = object(rdram);  // kept in s0
    func_80026E34(rdram, ctx);
    func_8006CA64(rdram, ctx);
    animation(rdram, ctx, 1, 2);
    run(rdram, ctx, 6);
    sleep(rdram, ctx, 16);
    run(rdram, ctx, 4);
    call1(rdram, ctx, func_80005760, 0);
    opponent_voice(rdram, ctx, 9);
    func_8003E1A0(rdram, ctx);
    opponent_runs(rdram, ctx, idle_entry);
    const gpr kept = MEM_W(GameProcess::anim_cursor, self(rdram));
    call2(rdram, ctx, func_8006D8D0, 0, 73);
    MEM_W(GameProcess::anim_cursor, self(rdram)) = S32(ctx->r2);
    MEM_W(kWord444, self(rdram)) = S32(ctx->r2);
    func_8000D1A4(rdram, ctx);
    MEM_W(kKeep, self(rdram)) = MEM_W(GameProcess::anim_cursor, self(rdram));
    MEM_W(GameProcess::anim_cursor, self(rdram)) = S32(kept);
    MEM_W(kWord440, self(rdram)) = S32(opponent(rdram));
    func_8006D980(rdram, ctx);
    call1(rdram, ctx, func_8000DC24, 6);
    MEM_W(kWord440, self(rdram)) = S32(opponent(rdram));
    particle(rdram, ctx, 15);
    call1(rdram, ctx, func_8001C290, 2);
    call1(rdram, ctx, func_8001C290, 4);
    call1(rdram, ctx, func_8001C290, 6);
    opponent_voice(rdram, ctx, 6);
    call1(rdram, ctx, func_8001C290, 8);
    sleep(rdram, ctx, 48);
    opponent_voice(rdram, ctx, 6);
    call1(rdram, ctx, func_8001C290, 8);
    sleep(rdram, ctx, 8);
    func_80026E20(rdram, ctx);
    MEM_W(0x10, opponent(rdram)) = 55705;
    push_away(rdram, ctx, opponent_process(rdram), opponent(rdram), -52428);
    sleep(rdram, ctx, 14);
    stop(rdram, ctx, opponent(rdram));
    func_80026FC4(rdram, ctx);
    idle(rdram, ctx);
}

// a0 = ticks a frame: the kept section replayed on the opponent's figure.
ZRV_FUNC void func_8001C290(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(kWord444, self(rdram)) = MEM_W(kKeep, self(rdram));
    ctx->r4 = S32(ctx->r4) & 0xFFFF;
    func_8000DC84(rdram, ctx);
}

ZRV_FUNC void func_8001C2C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    func_8003DCC4(rdram, ctx);
    sleep(rdram, ctx, 48);
    call2(rdram, ctx, func_8000D98C, 2, 11);
    opponent_runs(rdram, ctx, int32_t(0x8001C378));
    view_shake(rdram, ctx, 8, 12);
    sleep(rdram, ctx, 48);
    run(rdram, ctx, 4);
    sleep(rdram, ctx, 48);
    func_80026FC4(rdram, ctx);
    restart_base(rdram, ctx);
}

ZRV_FUNC void func_8001C378(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sound(rdram, ctx, 1);
    call1(rdram, ctx, func_8001C3A4, 1);
}
