// Small routines on the current process, reached by address: the animation
// period, the form and palette flags of +0x3FA, and the walks. Which routine
// does which of these is a reading; each says so.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcWalkPeriod = 0x420;
constexpr int32_t kProcWalkKind = 0x428;
constexpr uint32_t kPaletteDue = 0x20;
constexpr uint32_t kForm12 = 0x200;
constexpr uint32_t kForm27 = 0x800;

inline gpr block(uint8_t* rdram) { return MEM_W(0, process_current); }

// +0x3FA = (+0x3FA & ~clear) | set.
inline void change_flags(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t set, uint32_t clear) {
    ctx->r8 = block(rdram);
    ctx->r9 = MEM_HU(GameProcess::control_bits, ctx->r8);
    MEM_H(GameProcess::control_bits, ctx->r8) = S32((ctx->r9 & ~gpr(clear)) | set);
}

// A walk: the set-up `set_up` answers the walk animation, which is
// selected in the first table; the step period of +0x420 drives it.
inline void start_walk(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* set_up) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_up(rdram, ctx);
    ctx->r5 = ctx->r2;
    ctx->r4 = 0;
    func_8000F910(rdram, ctx);
    ctx->r4 = MEM_W(kProcWalkPeriod, block(rdram));
    func_8000E13C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

}  // namespace

// Own form back (read): flag 0x20 set, 0x800 and 0x200 cleared, then the
// palette by the flags (func_8000F9B0).
ZRV_FUNC void func_8000FF5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    change_flags(rdram, ctx, kPaletteDue, kForm27 | kForm12);
    func_8000F9B0(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Animation period 3 (read).
ZRV_FUNC void func_8000FF94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameProcess::anim_period, block(rdram)) = 3;
}

// Forward walk (read): func_8000FBF8, its animation, its step period.
ZRV_FUNC void func_8000FFAC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { start_walk(rdram, ctx, func_8000FBF8); }

// Form flag 0x200 set, 0x800 cleared (read).
ZRV_FUNC void func_80010028(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { change_flags(rdram, ctx, kForm12, kForm27); }

// Form flag 0x800 set, 0x200 cleared (read).
ZRV_FUNC void func_80010054(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { change_flags(rdram, ctx, kForm27, kForm12); }

// Animation period 5 (read).
ZRV_FUNC void func_80010080(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameProcess::anim_period, block(rdram)) = 5;
}

// No walk (read): the walk kind +0x428 of the move set-ups is 0.
ZRV_FUNC void func_80010098(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(kProcWalkKind, block(rdram)) = 0;
}

// Palette by the flags (read): flag 0x20 set, then func_8000F9B0.
ZRV_FUNC void func_800100B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    change_flags(rdram, ctx, kPaletteDue, 0);
    func_8000F9B0(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Backward walk (read): func_8000FC90, its animation, its step period.
ZRV_FUNC void func_800100E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { start_walk(rdram, ctx, func_8000FC90); }
