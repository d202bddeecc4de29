// The fighter state switch: the calling process starts afresh, on an
// empty stack, at the state routine that the game's table lists for a
// number; numbers past the table end the move instead.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kStateTable = int32_t(0x800AB140);
constexpr uint32_t kStateCount = 56;

}  // namespace

// a0 = state number (low 16 bits). Never returns.
ZRV_FUNC void func_80076F70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = U32(ctx->r4) & 0xFFFF;
    if (U32(ctx->r4) < kStateCount) {
        restart_current_process(rdram, ctx, MEM_W(0, ADD32(kStateTable, U32(ctx->r4) * 4)));
        return;
    }
    ctx->r4 = MEM_W(GameProcess::owner, MEM_W(0, process_current));
    func_8004C13C(rdram, ctx);
}
