// The screen sequence's sub-screens that switch on the level, the processes
// they start, the per-frame callback and the closing sub-screen. Only their
// roles are known: each body is a reading built from the sequence's own
// globals. The three jump tables' guest addresses are not known; their
// switch errors name the function's entry and no table.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kCallbackProcess = int32_t(0x800127A4);
constexpr int32_t kArenaProcess = int32_t(0x80012DC8);
constexpr int32_t kSequenceArena = 34;
constexpr int32_t kSequenceFrames = 64;

// Starts a process of the calling process's kind at entry a1.
inline void start_sibling(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(0, process_current);
    ctx->r4 = MEM_HU(GameProcess::kind, ctx->r8);
    func_8005A380(rdram, ctx);
}

// The level's jump table in `func` at `entry`: cases 0 to 4 take one path;
// another value is the switch error.
inline void level_table(uint8_t* rdram, const char* func, uint32_t entry) {
    gpr jr_addend = S32(MEM_H(0, code_level) << 2);
    switch (jr_addend >> 2) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: return;
        default: switch_error(func, entry, 0);
    }
}

}  // namespace

// Sub-screen (a reading): the level's cases 0 to 4 share one path; it
// installs the sequence's per-frame callback and starts the process that
// lasts while a callback is installed.
ZRV_FUNC void func_800124BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    level_table(rdram, __func__, 0x800124BC);
    MEM_W(0, frame_routine) = sequence_callback_entry;
    ctx->r5 = S64(kCallbackProcess);
    start_sibling(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Process (a reading): a frame at a time while a per-frame callback is
// installed, then it ends.
ZRV_FUNC void func_800127A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    while (MEM_W(0, frame_routine) != 0) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
    func_8005A69C(rdram, ctx);
}

// Process (a reading): a frame at a time while the arena is the
// sequence's, then it ends.
ZRV_FUNC void func_80012DC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    while (MEM_H(0, scene_number) == kSequenceArena) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
    func_8005A69C(rdram, ctx);
}

// Sub-screen (a reading): the level's cases 0 to 4 share one path; it
// starts the process that lasts while the sequence's arena is set.
ZRV_FUNC void func_80012F10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    level_table(rdram, __func__, 0x80012F10);
    ctx->r5 = S64(kArenaProcess);
    start_sibling(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Sub-screen (a reading): the level's cases 0 to 4 share one path; it
// sets the sequence's arena again.
ZRV_FUNC void func_80013390(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    level_table(rdram, __func__, 0x80013390);
    MEM_H(0, scene_number) = kSequenceArena;
}

// The sequence's per-frame callback (a reading): v0 is the game clock
// divided by the level; a level of 0 reaches the division's break, whose
// guest address is not known (the entry stands for it).
ZRV_FUNC void func_800136F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint64_t hi = 0, lo = 0;
    ctx->r8 = MEM_HU(0, frame_stamp);
    ctx->r9 = MEM_H(0, code_level);
    DIV(ctx->r8, ctx->r9, &lo, &hi);
    if (S32(ctx->r9) == 0) {
        do_break(0x800136F4);
    }
    ctx->r2 = lo;
}

// Closing sub-screen (a reading): holds for the sequence's 64 frames
// divided by the level; a level of 0 reaches the division's break (the
// entry stands for its guest address).
ZRV_FUNC void func_800139C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint64_t hi = 0, lo = 0;
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    ctx->r8 = kSequenceFrames;
    ctx->r9 = MEM_H(0, code_level);
    DIV(ctx->r8, ctx->r9, &lo, &hi);
    if (S32(ctx->r9) == 0) {
        do_break(0x800139C8);
    }
    ctx->r4 = lo;
    func_8005A88C(rdram, ctx);
    Frame::leave(rdram, ctx);
}
