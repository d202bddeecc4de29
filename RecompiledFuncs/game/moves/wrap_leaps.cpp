// The wrap-around leap: the fighter leaps away, leaves the screen at one
// side and comes back in at the other; touching the opponent then, it
// drops on it and the opponent bursts into pieces.
#include "game/common/game_data.h"
#include "game/effects/spark_steps.h"
#include "game/moves/action_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::act;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kHook = 0x3D8;
constexpr int32_t kCompared = 0x420;
constexpr int32_t kLimit = 0x424;
constexpr int32_t kWrappedX = 0x42C;
constexpr int32_t kDropAccel = 41779;
constexpr int32_t kViewWidth = 319;

}  // namespace

ZRV_FUNC void func_8001AB24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    sleep(rdram, ctx, 16);
    call1(rdram, ctx, func_80005760, 12);
    call1(rdram, ctx, func_80046EEC, camera_follows_opponent_entry);
    turn_to_opponent(rdram, ctx, object(rdram));
    flip(rdram, ctx, object(rdram));
    pieces::set_flags(rdram, object(rdram), 0, 0x400);
    MEM_W(GameProcess::tick_hook, self(rdram)) = int32_t(0x8001AC08);
    leap(rdram, ctx, object(rdram), 0x80000, -0x36666, 0x4400, 3, 0x10008);
    func_80026FC4(rdram, ctx);
    restart_base(rdram, ctx);
}

// The wrap hook: at the edge the fighter comes back in at the other side,
// once; then the contact hook takes over.
ZRV_FUNC void func_8001AC08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006C7FC(rdram, ctx);
    const gpr p = self(rdram);
    const gpr o = object(rdram);
    const int32_t vx = MEM_W(0x0C, o);
    if (vx == 0) {
        return;
    }
    const int32_t left = MEM_H(0, view_x);
    MEM_W(kCompared, p) = MEM_H(0x14, o);
    bool wrapped = false;
    if (vx < 0) {
        MEM_W(kLimit, p) = left;
        if (SIGNED(MEM_W(kLimit, p)) >= SIGNED(MEM_W(kCompared, p))) {
            MEM_W(kWrappedX, p) = left + kViewWidth;
            wrapped = true;
        }
    } else {
        MEM_W(kLimit, p) = left + kViewWidth;
        if (SIGNED(MEM_W(kCompared, p)) >= SIGNED(MEM_W(kLimit, p))) {
            MEM_W(kWrappedX, p) = left;
            wrapped = true;
        }
    }
    if (wrapped) {
        MEM_H(0x14, o) = MEM_W(kWrappedX, p);
        MEM_W(kHook, p) = int32_t(0x8001AD08);
        pieces::set_flags(rdram, o, 0x420, 0);
    }
}

// The contact hook: on contact the fighter drops on the opponent and the
// action ends here.
ZRV_FUNC void func_8001AD08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8006C7FC(rdram, ctx);
    ctx->r4 = steps::move_entry(rdram, object(rdram), 0x5C);
    ctx->r5 = 1;
    func_8003E620(rdram, ctx);
    if (U32(ctx->r2) == steps::kNo) {
        Frame::leave(rdram, ctx);
        return;
    }
    stop(rdram, ctx, object(rdram));
    opponent_runs(rdram, ctx, int32_t(0x8001AE04));
    MEM_W(kWord444, self(rdram)) = kDropAccel;
    sleep(rdram, ctx, 4);
    MEM_W(GameProcess::tick_hook, self(rdram)) = 0;
    leap(rdram, ctx, object(rdram), 0, 55705, MEM_W(kWord444, self(rdram)), 30, -1);
    func_80026FC4(rdram, ctx);
    restart_base(rdram, ctx);
}

// The opponent bursts: its first piece gets a spark and is marked.
ZRV_FUNC void func_8001AE04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sound(rdram, ctx, 0);
    sound(rdram, ctx, 1);
    view_shake(rdram, ctx, 6, 8);
    func_80018948(rdram, ctx);
    set_object(rdram, MEM_W(kFirstPiece, self(rdram)));
    MEM_W(kWord440, self(rdram)) = 16;
    sparks::spark(rdram, ctx);
    sleep(rdram, ctx, 1);
    if (object(rdram) != 0) {
        mark_hit(rdram, object(rdram));
    }
    idle(rdram, ctx);
}
