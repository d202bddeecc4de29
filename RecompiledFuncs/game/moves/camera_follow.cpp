// The camera process turned to follow the opponent of a fighter's move.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcCameraTarget = 0x3CC;
constexpr int32_t kProcCameraMover = 0x3D0;
constexpr int32_t kCameraProcess = 8;

}  // namespace

// a0 = entry: the camera process (id 8) restarts there on its next turn,
// following this process's opponent.
ZRV_FUNC void func_80046EEC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r4 = kCameraProcess;
    func_8006CA1C(rdram, ctx);
    ctx->r8 = MEM_W(0, process_current);
    MEM_W(kProcCameraTarget, ctx->r2) = MEM_W(GameProcess::opponent, ctx->r8);
    MEM_W(kProcCameraMover, ctx->r2) = S32(ctx->r8);
    ctx->r4 = ctx->r2;
    ctx->r5 = ctx->r16;
    func_8006D3B4(rdram, ctx);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}
