// The computer fighter's shortest reactions: one fixed action each, with
// no test: a numbered routine of a common table, or a short action.
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;

namespace {

// `routine`(n); none of the numbered starts returns.
inline void start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* routine, int32_t n) {
    // No leave follows the call: the frame stays entered because control does not come back here.
    // A routine that did return would hand its caller a stack pointer still lowered by this frame.
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = n;
    routine(rdram, ctx);
}

// For an action that may return: the frame is left afterwards, so the caller gets its own stack
// back. An action passed here takes no number, as r4 is not set.
inline void then(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* action) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    action(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

}  // namespace

// Goes through func_80062B34, which runs func_80076F70 with 23 and then ends the action.
ZRV_FUNC void func_80064C34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, func_80062B34, 23);
}

ZRV_FUNC void func_80064C54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, func_80072020, 4);
}

// Calls func_80076F70 directly with 18, without the end_action that func_80062B34 would add after
// it.
ZRV_FUNC void func_80064C7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, func_80076F70, 18);
}

ZRV_FUNC void func_80064CA4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, func_80072020, 11);
}

ZRV_FUNC void func_80064CCC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, func_80072020, 10);
}

ZRV_FUNC void func_80064CF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, func_80072020, 28);
}

// The number 10 goes to func_80045050 here but to func_80072020 in func_80064CCC, so a number has
// to be read together with the routine that receives it.
ZRV_FUNC void func_80064D1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, func_80045050, 10);
}

ZRV_FUNC void func_80064D44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, func_80045050, 29);
}

ZRV_FUNC void func_80065E84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, func_80072020, 9);
}

ZRV_FUNC void func_80065ECC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, func_80045050, 13);
}

ZRV_FUNC void func_80065EA4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    then(rdram, ctx, func_8004EEE0);
}

// The flashing process for this fighter, then the close attack.
ZRV_FUNC void func_80064E08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    two_calls(rdram, ctx, func_800739B4, func_8005F1C0);
}

ZRV_FUNC void func_800659D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    then(rdram, ctx, func_8006070C);
}

ZRV_FUNC void func_80066A08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    then(rdram, ctx, func_80061204);
}

// The same code as func_80066A08 at an address of its own.
ZRV_FUNC void func_80066DA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    then(rdram, ctx, func_80061204);
}

// The action of func_80066A08 with func_8005FD70(6) run first, inside the same frame. The 6 is
// meant for the first call; r4 is not set again before func_80061204.
ZRV_FUNC void func_80066A28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 6;
    func_8005FD70(rdram, ctx);
    func_80061204(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
