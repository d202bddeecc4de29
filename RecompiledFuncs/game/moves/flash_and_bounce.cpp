// The flash-and-bounce reaction: the opponent flashes and is marked; in
// the long form a copy of its figure drops and bounces to rest.
#include "game/common/game_data.h"
#include "game/moves/action_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::act;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kGravity = 20889;
constexpr int32_t kLineAboveFloor = 17;

}  // namespace

// a0 = long form (low 16 bits non-zero).
ZRV_FUNC void func_8001C3A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = S32(ctx->r4) & 0xFFFF;  // the flag, kept in s0
    func_8002FDD4(rdram, ctx);
    mark_hit(rdram, object(rdram));
    helper(rdram, ctx, 24);
    if (ctx->r16 == 0) {
        idle(rdram, ctx);
        return;
    }
    sleep(rdram, ctx, 160);
    const gpr figure = object(rdram);
    MEM_W(kWord440, self(rdram)) = S32(figure);
    animation(rdram, ctx, 0, 81);
    const gpr copy = copy_from_script(rdram, ctx);
    func_8001A2B0(rdram, ctx);
    place_on(rdram, ctx, copy, MEM_W(kWord440, self(rdram)));
    add_to_list(rdram, ctx, copy);
    sort_key(rdram, copy, 20);
    MEM_H(0x14, copy) = MEM_H(0x14, MEM_W(kWord440, self(rdram)));
    MEM_H(0x18, copy) = MEM_H(0, view_y) - 54;
    period(rdram, ctx, 5);
    call2(rdram, ctx, func_8001C540, 334233, 26214);
    call2(rdram, ctx, func_8001C540, -334233, 19660);
    call2(rdram, ctx, func_8001C540, -222822, 13107);
    call2(rdram, ctx, func_8001C540, -111411, 13107);
    idle(rdram, ctx);
}

// a0 = first vertical speed, a1 = horizontal speed: the process's object
// falls to the landing line, at least one tick.
ZRV_FUNC void func_8001C540(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_speeds(rdram, object(rdram), S32(ctx->r5), S32(ctx->r4));
    int16_t y;
    do {
        sleep(rdram, ctx, 1);
        y = MEM_H(0x18, object(rdram));
        MEM_W(0x10, object(rdram)) = ADD32(MEM_W(0x10, object(rdram)), kGravity);
    } while (y < int16_t(MEM_H(0, floor_y) - kLineAboveFloor));
    sound(rdram, ctx, 24);
    set_speeds(rdram, object(rdram), 0, 0);
    MEM_H(0x18, object(rdram)) = MEM_H(0, floor_y) - kLineAboveFloor;
}
