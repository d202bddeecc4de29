// Code entry on the match intro screen: the step direction and the
// panel's insertion.
#include "game/common/game_addresses.h"
#include "game/common/guest_calls.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "game/screens/code_digits.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;

namespace {

constexpr int32_t kBothButtons = int32_t(0x8014C374);  // player 2 high, player 1 low
constexpr int32_t kMainList = int32_t(0x80156A70);
constexpr int32_t kStep = 0x42C;
constexpr int32_t kPositionFlags = int32_t(0x800A618C);  // flag address per position
constexpr int32_t kDigit = 0x04;                         // digit object's word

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

// a0 = the digit object of position +0x420: when that position's flag is
// up its digit steps by +0x42C (wrapping 9 and 0), is stored and gets its
// image; the position advances either way.
ZRV_FUNC void func_800334E8(uint8_t* rdram, zrv_context* ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = current_process(rdram);
    MEM_W(code_digits::kOwn, ctx->r17) = S32(ctx->r16);
    const int32_t i = MEM_W(code_digits::kPosition, ctx->r17);
    if (MEM_H(0, MEM_W(4 * i, kPositionFlags)) != 0) {
        const int32_t d = code_digits::wrap(MEM_W(kDigit, ctx->r16) + MEM_W(kStep, ctx->r17));
        MEM_W(kDigit, ctx->r16) = d;
        code_digits::take(rdram, ctx, S32(ctx->r16), i, d,
                          code_digits::marker(d, "func_800334E8", 0x8003357C, 0x800F8F50));
    }
    MEM_W(code_digits::kPosition, ctx->r17) = ADD32(MEM_W(code_digits::kPosition, ctx->r17), 1);
    Frame::leave(rdram, ctx);
}
