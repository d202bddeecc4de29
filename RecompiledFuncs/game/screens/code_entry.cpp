// Code entry on the match intro screen: the step direction and the
// panel's insertion.
#include "game/common/game_addresses.h"
#include "game/common/guest_calls.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;

namespace {

constexpr int32_t kBothButtons = int32_t(0x8014C374);  // player 2 high, player 1 low
constexpr int32_t kMainList = int32_t(0x80156A70);
constexpr int32_t kStep = 0x42C;

}  // namespace

// Process word +0x42C = -1 when the buttons word has a bit of a0, else +1.
ZRV_FUNC void func_80033480(uint8_t* rdram, zrv_context* ctx) {
    const bool back = (MEM_W(0, kBothButtons) & S32(ctx->r4)) != 0;
    MEM_W(kStep, current_process(rdram)) = back ? -1 : 1;
}

// Inserts display object a0 into the main display list.
ZRV_FUNC void func_800334C4(uint8_t* rdram, zrv_context* ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r5 = kMainList;
    func_8000126C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
