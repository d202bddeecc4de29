// The sequence of screens shown in place of the match intro, and the
// sub-screens that install and remove its per-frame callback (the others
// are in sequence_subscreens.cpp).
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

}  // namespace

// The screen sequence: arena 34, request 592 unless a ladder is set, the
// sub-screens in address order, request 593 and 64 frames.
ZRV_FUNC void func_80012300(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    MEM_H(0, scene_number) = 34;
    if (MEM_W(0, ladder_table) == 0) {
        ctx->r4 = 592;
        func_80005A90(rdram, ctx);
    }
    func_800124BC(rdram, ctx);
    func_800127E0(rdram, ctx);
    func_80012F10(rdram, ctx);
    func_80013094(rdram, ctx);
    func_80013390(rdram, ctx);
    func_800139C8(rdram, ctx);
    ctx->r4 = 593;
    func_80005A90(rdram, ctx);
    ctx->r4 = 64;
    func_8005A88C(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Sub-screen: installs the sequence's per-frame callback.
ZRV_FUNC void func_800127E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, frame_routine) = sequence_callback_entry;
}

// Sub-screen: removes the per-frame callback.
ZRV_FUNC void func_80013094(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, frame_routine) = 0;
}
