// The end of a round: the fight's processes and objects end, then the
// winner's name (or the draw text) is shown.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kFullEnergy = 166;
constexpr int32_t kDrawText = int32_t(0x800A3940);
constexpr int32_t kRoundProcessKind = 284;
constexpr int32_t kFightObjectKinds[] = {26, 27, 256, 2049};
// The masks are not given; read: the whole kind.
constexpr int32_t kWholeKind = 0xFFFF;

inline void call2(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f, int32_t a0, int32_t a1) {
    ctx->r4 = a0;
    ctx->r5 = a1;
    f(rdram, ctx);
}

}  // namespace

// Mode 5; the per-player halfwords cleared (func_80003BA0); the process of
// kind 284 ended when there is one; the objects of kinds 26, 27, 256 and
// 2049 ended. Different energies: the winner's name at (160, 55), 64
// frames, then effect 114 when either energy is full. Equal energies: the
// text at 0x800A3940 at (160, 63) and 112 frames.
ZRV_FUNC void func_80010160(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(0, game_state) = 5;
    func_80003BA0(rdram, ctx);
    call2(rdram, ctx, func_8005A614, kRoundProcessKind, kWholeKind);
    if (ctx->r2 != 0) {
        call2(rdram, ctx, func_8005A570, kRoundProcessKind, kWholeKind);
    }
    for (int32_t kind : kFightObjectKinds) {
        call2(rdram, ctx, func_8006D45C, kind, kWholeKind);
    }
    if (MEM_H(0, player_health_p1) != MEM_H(0, player_health_p2)) {
        func_80010640(rdram, ctx);
        ctx->r4 = ctx->r2;
        ctx->r5 = 160;
        ctx->r6 = 55;
        func_80004220(rdram, ctx);
        ctx->r4 = 64;
        func_8005A88C(rdram, ctx);
        if (MEM_H(0, player_health_p1) == kFullEnergy || MEM_H(0, player_health_p2) == kFullEnergy) {
            call2(rdram, ctx, func_800054A8, 114, 0);
        }
    } else {
        ctx->r4 = kDrawText;
        ctx->r5 = 160;
        ctx->r6 = 63;
        func_80004220(rdram, ctx);
        ctx->r4 = 112;
        func_8005A88C(rdram, ctx);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
