// Callbacks reached through the script command table and other function
// pointers, each doing one thing for the current process, and the process
// that plays a sprite's frame script for ever.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kBlkCompanion = 0x3C4;
constexpr int32_t kBlkObjectWord = 0x440;
constexpr int32_t kBlkFrameDelay = 0x442;
constexpr int32_t kBlkSaved = 0x444;

inline gpr current_block(uint8_t* rdram) {
    return MEM_W(0, process_current);
}

// Moves the object held at block + `field` by (dx, dy).
inline void move_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t field, int32_t dx, int32_t dy) {
    ctx->r4 = MEM_W(field, current_block(rdram));
    ctx->r5 = dx;
    ctx->r6 = dy;
    func_8000DD3C(rdram, ctx);
}

}  // namespace

// Effect 2 of the first table.
ZRV_FUNC void func_8000CE74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 2;
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
}

// Effect 5 for the current process's object.
ZRV_FUNC void func_8000CE98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 5;
    func_80005760(rdram, ctx);
}

// The companion moved by (57, 27).
ZRV_FUNC void func_8000CF10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    move_object(rdram, ctx, kBlkCompanion, 57, 27);
}

// The object held at +0x440 moved by (0, -9); two identical functions.
ZRV_FUNC void func_8000D008(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    move_object(rdram, ctx, kBlkObjectWord, 0, -9);
}
ZRV_FUNC void func_8000D038(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    move_object(rdram, ctx, kBlkObjectWord, 0, -9);
}

// The companion's draw order set to 1.
ZRV_FUNC void func_8000D068(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(kBlkCompanion, current_block(rdram));
    MEM_H(0x1C, ctx->r8) = 1;
}

// The companion and the animated object's index handed to func_80002BC4.
ZRV_FUNC void func_8000D084(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current_block(rdram);
    ctx->r4 = MEM_W(kBlkCompanion, ctx->r8);
    ctx->r5 = MEM_H(0x38, MEM_W(GameProcess::owner, ctx->r8));
    func_80002BC4(rdram, ctx);
}

// Process: plays the sprite's frame script for ever, the halfword at
// +0x442 frames per step, starting again from the stream saved at +0x444.
ZRV_FUNC void func_8000AE80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = current_block(rdram);
    MEM_W(kBlkSaved, ctx->r8) = MEM_W(GameProcess::anim_cursor, ctx->r8);
    for (;;) {
        ctx->r8 = current_block(rdram);
        ctx->r4 = MEM_HU(kBlkFrameDelay, ctx->r8);
        func_8000E59C(rdram, ctx);
        ctx->r8 = current_block(rdram);
        MEM_W(GameProcess::anim_cursor, ctx->r8) = MEM_W(kBlkSaved, ctx->r8);
    }
}
