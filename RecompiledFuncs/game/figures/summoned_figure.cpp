// The summoned figure: a figure from a loaded animation set seizes the
// opponent beside the fighter and jolts it seven times, driven by a
// process of its own.
#include "game/common/game_data.h"
#include "game/moves/action_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::act;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kFigureId = 10;
constexpr int32_t kJolt = 9;

void jolt_all(uint8_t* rdram, gpr figure, gpr target, int32_t d) {
    MEM_H(0x14, figure) = MEM_H(0x14, figure) + d;
    MEM_H(0x18, figure) = MEM_H(0x18, figure) + d;
    MEM_H(0x14, target) = MEM_H(0x14, target) + d;
    MEM_H(0x18, target) = MEM_H(0x18, target) + d;
}

}  // namespace

ZRV_FUNC void func_8001C8C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    call2(rdram, ctx, func_8000D9CC, 2, 12);
    ctx->r17 = object(rdram);                 // the fighter's object, kept in s1
    ctx->r16 = MEM_W(0x58, ctx->r17);         // its animation base, kept in s0
    call2(rdram, ctx, func_80006138, 12, side(rdram, ctx->r17));
    MEM_W(0x58, ctx->r17) = S32(ctx->r2);
    animation(rdram, ctx, 0, 0);
    MEM_W(kWord444, self(rdram)) = MEM_W(GameProcess::anim_cursor, self(rdram));
    call2(rdram, ctx, func_8006DA14, MEM_W(0x5C, ctx->r17), MEM_W(0x58, ctx->r17));
    const gpr figure = object(rdram);
    MEM_W(kWord440, self(rdram)) = S32(figure);
    set_object(rdram, ctx->r17);
    call2(rdram, ctx, func_8000DD94, S32(ctx->r17), S32(figure));
    move_by(rdram, ctx, figure, 94, 0);
    MEM_H(0x18, figure) = MEM_H(0, floor_y) - 8;
    start_linked(rdram, ctx, kFigureId, int32_t(0x8001CA60));
    MEM_W(0x58, ctx->r17) = S32(ctx->r16);
    sleep(rdram, ctx, 112);
    call2(rdram, ctx, func_8000DFA8, 2, 12);
    sleep(rdram, ctx, 30);
    sound(rdram, ctx, 29);
    func_80026FC4(rdram, ctx);
    restart_base(rdram, ctx);
}

// The figure process: the figure seizes the opponent, jolts it seven
// times and is taken away.
ZRV_FUNC void func_8001CA60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_object(rdram, MEM_W(kWord440, self(rdram)));
    sound(rdram, ctx, 135);
    add_to_list(rdram, ctx, object(rdram));
    sort_key(rdram, object(rdram), 2580);
    run(rdram, ctx, 5);
    opponent_runs(rdram, ctx, int32_t(0x8001CC78));
    run(rdram, ctx, 5);
    opponent_runs(rdram, ctx, idle_entry);
    view_shake(rdram, ctx, 15, 6);
    mark_hit(rdram, opponent(rdram));
    for (ctx->r16 = 7; ctx->r16 != 0; ctx->r16 = ctx->r16 - 1) {  // s0 counts the jolts
        jolt_all(rdram, object(rdram), opponent(rdram), kJolt);
        sleep(rdram, ctx, 2);
        jolt_all(rdram, object(rdram), opponent(rdram), -kJolt);
        sleep(rdram, ctx, 2);
    }
    sound(rdram, ctx, 36);
    sound(rdram, ctx, 37);
    call1(rdram, ctx, func_80005140, 9);
    animation(rdram, ctx, 0, 0);
    skip(rdram, ctx, 3);
    run(rdram, ctx, 5);
    view_shake(rdram, ctx, 12, 6);
    remove(rdram, ctx, object(rdram));
    end_process(rdram, ctx);
}

// The opponent's held pose: still, facing the fighter, shaken diagonally.
ZRV_FUNC void func_8001CC78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8006E0EC(rdram, ctx);
    func_800271E8(rdram, ctx);
    sort_key(rdram, object(rdram), 10);
    pieces::shake(rdram, ctx, object(rdram), 7, 7, 8, 3);
    idle(rdram, ctx);
}
