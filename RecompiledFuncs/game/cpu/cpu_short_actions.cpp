// The computer fighter's short actions: one move of the owner, or a wait
// for the opponent, and the end of the action; and the two follow-ups that
// attack when the jump that named them brings the owner near enough.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::data;

namespace {

// Byte offset, within the process, of the word where func_80060548 leaves a routine address.
constexpr int32_t kFollowUp = 0x438;
// The address of func_8006063C below, passed on as a number instead of being called here, so the
// two must stay in step.
constexpr int32_t kMoveFollowUp = int32_t(0x8006063C);
constexpr int32_t kAfterThrowList = int32_t(0x800A9258);

// The first sleep comes before the first test, so even an idle opponent costs one pass. With 128,
// a busy one is slept through for at most 128 passes and tested 127 times.
inline void wait_while_busy(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 128;
    func_80060B0C(rdram, ctx);
}

// The move has to return before the action can end. Callers leave no stack frame afterwards,
// because the process goes back to its default decision instead of to their caller.
inline void then_end(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* move) {
    move(rdram, ctx);
    end_action(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_80060520(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80060548(rdram, ctx);
}

// A jump towards with the close follow-up.
ZRV_FUNC void func_80060548(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Stored before the hand-over, since nothing after continue_as runs for this routine.
    MEM_W(kFollowUp, current_process(rdram)) = near_air_follow_up_entry;
    continue_as(rdram, ctx, jump_with_follow_up_entry);
}

ZRV_FUNC void func_800605A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // At 88 the move starts and the action ends; at 89 the routine simply returns and its caller
    // carries on.
    if (distance(rdram) < 89) {
        then_end(rdram, ctx, func_80076608);
        return;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80060608(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    ctx->r4 = kMoveFollowUp;
    func_80076DA0(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8006063C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Reaches farther than func_800605A8: 115 still attacks, 116 returns to the caller with
    // nothing done.
    if (distance(rdram) < 116) {
        ctx->r4 = 1;
        func_800764A4(rdram, ctx);
        end_action(rdram, ctx);
        return;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8006069C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800743AC(rdram, ctx);
    func_800617A8(rdram, ctx);
    // Only 0x4000 ends the action at once; any other answer draws a routine from the list.
    if (ctx->r2 == kNo) {
        end_action(rdram, ctx);
        return;
    }
    pick(rdram, ctx, kAfterThrowList);
}

ZRV_FUNC void func_800606E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    then_end(rdram, ctx, func_8004ECC0);
}

ZRV_FUNC void func_8006070C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    then_end(rdram, ctx, func_8004ED80);
}

ZRV_FUNC void func_80060ADC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Waits first and moves afterwards, the reverse of func_80061204.
    wait_while_busy(rdram, ctx);
    then_end(rdram, ctx, func_8003DC90);
}

ZRV_FUNC void func_80061008(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8003DCC4(rdram, ctx);
    wait_while_busy(rdram, ctx);
    func_800600FC(rdram, ctx);
}

ZRV_FUNC void func_80061038(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8003DCC4(rdram, ctx);
    wait_while_busy(rdram, ctx);
    // The same routine func_80061144 hands over to, but here without testing the move at slot 8
    // first.
    continue_as(rdram, ctx, common_routine22_entry);
}

ZRV_FUNC void func_80061204(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    face_opponent(rdram, ctx);
    func_800763C0(rdram, ctx);
    wait_while_busy(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_800612B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Stands for up to 48 frames, until the busy test answers 0x4000. The result is ignored, so
    // func_800763C0 follows even after a timeout.
    ctx->r4 = 48;
    ctx->r5 = opponent_busy_test_entry;
    func_8005FEB4(rdram, ctx);
    func_800763C0(rdram, ctx);
    // Now the opposite answer, 0x8000, stops the wait, after at most 80 passes. This wait only
    // sleeps and tests, without the per-frame tick, so no reaction starts from it.
    ctx->r4 = 80;
    ctx->r5 = opponent_busy_test_entry;
    func_8005FF88(rdram, ctx);
    end_action(rdram, ctx);
}
