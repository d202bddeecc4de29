// The scrolling background: the scroll step and its per-frame routine, and
// the rows copied from the source image into the row buffer.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kRowBytes = 320;
constexpr int32_t kSourceRowBytes = 960;

}  // namespace

// Scrolling background. "While the halfword at 0x80257736 is set" is read
// as a test once per frame: the step runs when it is set. No rows are
// copied while no background image is loaded (source word 0, as from power
// on until the first scene set-up): they would be read through address 0.
ZRV_FUNC void func_80001B40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x30, 5>;
    Frame::enter(rdram, ctx);
    if (MEM_H(0, scroll_on) != 0) {
        ctx->r8 = MEM_W(0, MEM_W(0, back_word16));
        MEM_W(0, scroll_offset) = SUB32(MEM_W(0, scroll_offset), ctx->r8);
        ctx->r9 = MEM_W(0, back_word20);
        LOOKUP_FUNC(ctx->r9)(rdram, ctx);
    }
    if (SUB32(MEM_H(0, back_top), MEM_H(0, view_y)) <= 240 && MEM_W(0, back_draw) != 0) {
        ctx->r16 = MEM_W(0, scroll_offset);                 // offset of row k
        ctx->r17 = MEM_W(0, back_draw);                  // source row k
        ctx->r18 = S64(row_buffer);                         // buffer row k
        ctx->r19 = ADD32(MEM_H(0, back_rows), 12);              // rows left
        for (; SIGNED(ctx->r19) > 0; ctx->r19 = ADD32(ctx->r19, -1)) {
            ctx->r4 = ctx->r18;
            ctx->r5 = SUB32(ctx->r17, S32(SIGNED(ctx->r16) >> 16));
            ctx->r6 = kRowBytes;
            func_80093D50(rdram, ctx);
            ctx->r16 = ADD32(ctx->r16, MEM_W(0, row_step));
            ctx->r17 = ADD32(ctx->r17, kSourceRowBytes);
            ctx->r18 = ADD32(ctx->r18, kRowBytes);
        }
    }
    Frame::leave(rdram, ctx);
}
