// The frame's drawing steps after the prologue: the background clear, the
// frame's command list and the two combiner resets reached by address.
#include "game/common/display_list.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// Pipe sync, the default colour combine and a primitive colour of 0: the
// set-up the sprite drawer leaves when its combiner state is 0.
inline void restore_default_combiner(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    append_command(rdram, ctx, 0xE7000000, 0);
    append_command(rdram, ctx, 0xFCFFFFFF, 0xFFFCF279);
    append_command(rdram, ctx, 0xFA000000, 0);
    MEM_H(0, combiner_state) = 0;
}

}  // namespace

// Background clear: the whole frame in the background colour that the
// arena's set-up left at 0x8025772A. Nothing is cleared while a reset is
// pending (the word at 0x80169C04 is 1).
ZRV_FUNC void func_80013D80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    if (MEM_W(0, reset_pending) != 1) {
        ctx->r4 = MEM_HU(0, fade_colour);
        ctx->r5 = 0;
        ctx->r6 = 240;
        func_80084510(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// Combiner reset (reached by address). The commands are fixed; the combine
// and colour words are read as the sprite drawer's default set-up.
ZRV_FUNC void func_80014580(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    restore_default_combiner(rdram, ctx);
}

// The second combiner reset (reached by address), read as the same set-up.
ZRV_FUNC void func_800145F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    restore_default_combiner(rdram, ctx);
}

// The frame's command list at the word 0x802576FC (0: none): pairs of words
// {kind, value} up to kind 0. Kind -1 calls the routine at value; any other
// kind draws the display list at value with kind as its camera.
ZRV_FUNC void func_8001465C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = MEM_W(0, backdrop);
    if (ctx->r16 != 0) {
        for (;;) {
            ctx->r4 = MEM_W(0, ctx->r16);
            if (ctx->r4 == 0) {
                break;
            }
            ctx->r5 = MEM_W(4, ctx->r16);
            if (S32(ctx->r4) == -1) {
                LOOKUP_FUNC(ctx->r5)(rdram, ctx);
            } else {
                func_80001498(rdram, ctx);
            }
            ctx->r16 = ADD32(ctx->r16, 8);
        }
    }
    Frame::leave(rdram, ctx);
}
