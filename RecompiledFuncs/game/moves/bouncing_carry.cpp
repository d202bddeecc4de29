// The bouncing carry: the fighter seizes the opponent and bounces with it
// across the floor seven times, each bounce higher and faster, then drops
// it; and the hook that lets a companion follow the fighter's speeds.
#include "game/common/game_data.h"
#include "game/moves/action_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::act;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kBounces = 7;
constexpr int32_t kFirstLaunch = -0x12B333;
constexpr int32_t kFirstGravity = 0x8800;

}  // namespace

ZRV_FUNC void func_8001B200(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    MEM_W(kKeep, self(rdram)) = 1;
    func_8004BBF0(rdram, ctx);
    idle(rdram, ctx);
}

// The dropped opponent.
ZRV_FUNC void func_8001B23C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr o = object(rdram);
    MEM_W(0x10, o) = 0;
    MEM_W(0x0C, o) = MEM_W(0x10, o);
    mark_hit(rdram, o);
    helper(rdram, ctx, 24);
    pieces::set_flags(rdram, object(rdram), 0, 0x100);
    sleep(rdram, ctx, 8);
    MEM_H(0x18, object(rdram)) = MEM_H(GameProcess::floor, self(rdram));
    idle(rdram, ctx);
}

// The follow hook: the companion in +0x440 takes the object's speeds.
ZRV_FUNC void func_8001B2EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006C7FC(rdram, ctx);
    const gpr companion = MEM_W(kWord440, self(rdram));
    MEM_W(0x10, companion) = MEM_W(0x10, object(rdram));
    MEM_W(0x0C, companion) = MEM_W(0x0C, object(rdram));
}

// a0 = the seized object Q: seven bounces with Q held at its offset.
ZRV_FUNC void func_8001B338(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Q, the offset, the launch speed, the gravity and the count live in
    // s0-s5 for the whole carry.
    StackFrame<0x38, 6>::enter(rdram, ctx);
    ctx->r16 = S32(ctx->r4);
    const gpr fighter = object(rdram);
    ctx->r17 = int16_t(MEM_H(0x14, fighter) - MEM_H(0x14, ctx->r16));
    ctx->r18 = int16_t(MEM_H(0x18, fighter) - MEM_H(0x18, ctx->r16));
    pieces::set_flags(rdram, fighter, 0, 0x80);
    pieces::set_flags(rdram, ctx->r16, 0, 0x80);
    ctx->r19 = kFirstLaunch;
    ctx->r20 = kFirstGravity;
    for (ctx->r21 = kBounces; ctx->r21 != 0; ctx->r21 = ctx->r21 - 1) {
        view_shake(rdram, ctx, 10, 4);
        voice(rdram, ctx, 9);
        gpr f = object(rdram);
        MEM_W(0x0C, f) = 0;
        set_speeds(rdram, ctx->r16, 0, 0);
        MEM_W(0x10, f) = S32(ctx->r19);
        MEM_H(0x14, ctx->r16) = MEM_H(0x14, f) - S32(ctx->r17);
        MEM_H(0x18, ctx->r16) = MEM_H(0x18, f) - S32(ctx->r18);
        push_toward(rdram, ctx, self(rdram), f, 0x19999);
        do {
            func_8006C7FC(rdram, ctx);
            f = object(rdram);
            MEM_W(0x10, f) = ADD32(MEM_W(0x10, f), ctx->r20);
            MEM_H(0x14, ctx->r16) = MEM_H(0x14, f) - S32(ctx->r17) + (S32(MEM_W(0x0C, f)) >> 16);
            MEM_W(0x0C, ctx->r16) = MEM_W(0x0C, f);
            MEM_W(0x10, ctx->r16) = MEM_W(0x10, f);
            sleep(rdram, ctx, 1);
            f = object(rdram);
        } while (!(MEM_H(GameProcess::floor, self(rdram)) < MEM_H(0x18, f) && SIGNED(S32(MEM_W(0x10, f))) > 0));
        sound(rdram, ctx, 129);
        ctx->r20 = ADD32(ctx->r20, S32(ctx->r20) >> 1);
        ctx->r19 = ADD32(ctx->r19, S32(ctx->r19) >> 2);
    }
    opponent_runs(rdram, ctx, int32_t(0x8001B23C));
    stop(rdram, ctx, object(rdram));
    MEM_H(0x18, object(rdram)) = MEM_H(GameProcess::floor, self(rdram));
    func_80026FC4(rdram, ctx);
    restart_base(rdram, ctx);
}
