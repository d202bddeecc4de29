// The descending figure: a figure of its own comes down from above the
// view onto the opponent, lifts it up with it and lets it go, while a
// sound process rings.
#include "game/common/game_data.h"
#include "game/moves/action_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::act;
using namespace recompiled::game::data;

namespace {

bool below(uint8_t* rdram, gpr o, int32_t line) { return MEM_H(0x18, o) >= int16_t(MEM_H(0, floor_y) - line); }
bool above(uint8_t* rdram, gpr o, int32_t line) { return MEM_H(0x18, o) <= int16_t(MEM_H(0, floor_y) - line); }

}  // namespace

ZRV_FUNC void func_8001B534(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    sound(rdram, ctx, 135);
    view_shake(rdram, ctx, 12, 12);
    call2(rdram, ctx, func_8000D9CC, 2, 12);
    start_linked(rdram, ctx, 256, int32_t(0x8001AFC0));
    sleep(rdram, ctx, 256);
    call2(rdram, ctx, func_8000DFA8, 2, 12);
    sleep(rdram, ctx, 10);
    func_80026FC4(rdram, ctx);
    restart_base(rdram, ctx);
}

// The figure process: descent, hold, lift with the opponent, release.
ZRV_FUNC void func_8001AFC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    const gpr figure = pieces::object_from_frame(rdram, ctx, image_frame, image_param, 0);
    sort_key(rdram, figure, 85);
    add_to_list(rdram, ctx, figure);
    place_on(rdram, ctx, figure, opponent(rdram));
    move_by(rdram, ctx, figure, -104, 0);
    MEM_H(0x18, figure) = MEM_H(0, view_y) - 26;
    MEM_W(0x10, figure) = 0x22000;
    func_8001A050(rdram, ctx);
    ctx->r16 = start(rdram, ctx, 256, int32_t(0x8001AF28));  // the sound process, kept in s0
    MEM_W(GameProcess::anim_cursor, self(rdram)) = image_script;
    period(rdram, ctx, 6);
    do {
        func_8000E184(rdram, ctx);
        sleep(rdram, ctx, 1);
    } while (!below(rdram, object(rdram), 84));
    set_speeds(rdram, object(rdram), 0, 0);
    call1(rdram, ctx, func_8001AEB8, 5);
    opponent_runs(rdram, ctx, int32_t(0x8001CC78));
    call1(rdram, ctx, func_8001AEB8, 4);
    MEM_W(0x10, object(rdram)) = -111411;
    MEM_W(0x10, opponent(rdram)) = -111411;
    period(rdram, ctx, 3);
    do {
        func_8000E184(rdram, ctx);
        sleep(rdram, ctx, 1);
    } while (!above(rdram, object(rdram), 160));
    set_speeds(rdram, object(rdram), 0, 0);
    MEM_W(0x10, opponent(rdram)) = 0;
    MEM_W(0x0C, opponent(rdram)) = MEM_W(0x10, opponent(rdram));
    call1(rdram, ctx, func_8001AEB8, 2);
    opponent_runs(rdram, ctx, int32_t(0x80024708));
    call1(rdram, ctx, func_8001AEB8, 1);
    if (ctx->r16 != 0) {
        MEM_W(kWord440, ctx->r16) = 1;
    }
    MEM_W(GameProcess::anim_cursor, self(rdram)) = image_script;
    func_8000D1A4(rdram, ctx);
    to_marker(rdram, ctx, 3);
    remove(rdram, ctx, object(rdram));
    end_process(rdram, ctx);
}

// The sound process: sound 7 on its first tick and every 14 after, until
// its stop flag is set.
ZRV_FUNC void func_8001AF28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(kWord440, self(rdram)) = 0;
    MEM_W(kWord444, self(rdram)) = 1;
    do {
        MEM_W(kWord444, self(rdram)) = ADD32(MEM_W(kWord444, self(rdram)), -1);
        if (MEM_W(kWord444, self(rdram)) == 0) {
            sound(rdram, ctx, 7);
            MEM_W(kWord444, self(rdram)) = 14;
        }
        sleep(rdram, ctx, 1);
    } while (MEM_W(kWord440, self(rdram)) == 0);
    end_process(rdram, ctx);
}

// a0 = ticks a frame: 20 animation ticks, one a tick.
ZRV_FUNC void func_8001AEB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    period(rdram, ctx, S32(ctx->r4) & 0xFFFF);
    count_down(rdram, ctx, kWord444, 20, [](uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
    });
}
