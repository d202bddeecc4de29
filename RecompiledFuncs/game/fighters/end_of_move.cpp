// The end of a fighter's move: down to the ground, motion stopped, the
// move's bookkeeping reset, the character-change check, and the main
// process restarted afresh at the idle entry its flags choose.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kBlkFlags = 0x3FA;
constexpr int32_t kBlkCommand = 0x412;
constexpr uint32_t kFlagHeld = 0x0040;
constexpr uint32_t kFlagPlayer = 0x0001;

}  // namespace

// a0 = the fighter's object; never returns.
ZRV_FUNC void func_8004C13C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    func_8003E07C(rdram, ctx);
    if (ctx->r2 == 0x8000) {
        // The fall never returns: its get-up restarts the process.
        ctx->r4 = ctx->r16;
        func_80058728(rdram, ctx);
        return;
    }
    ctx->r4 = ctx->r16;
    func_8003DB54(rdram, ctx);
    func_8006C3B0(rdram, ctx);
    func_8006E554(rdram, ctx);
    ctx->r8 = MEM_W(0, process_current);
    ctx->r9 = MEM_HU(kBlkFlags, ctx->r8);
    if ((ctx->r9 & kFlagHeld) != 0) {
        restart_current_process(rdram, ctx, stand_routine);
    } else if ((ctx->r9 & kFlagPlayer) != 0) {
        MEM_H(kBlkCommand, ctx->r8) = 1;
        restart_current_process(rdram, ctx, player_routine);
    } else {
        restart_current_process(rdram, ctx, default_decision_entry);
    }
}
