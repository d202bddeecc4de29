// The computer fighter's reactions that play out over several frames: they
// wait for the opponent to land, turn, end its move or come close, with
// the waiting loops and the tests here, then answer or end the action.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::data;

namespace {

// Runs short scripts on the fighter's own process: a routine gives a waiting loop a frame limit
// and the address of a test, then picks the next move from the opponent's state as it stands after
// the wait. Tests leave their answer in r2. A reaction either returns after popping its stack
// frame, or hands control on through end_action or continue_as with the frame left in place.
// func_80066DF4 branches widest and can pass to func_8006704C, which can pass on to func_80067140.
constexpr uint32_t kDashCode = 524;
constexpr uint32_t kLandedCode = 1290;
constexpr int32_t kWalkFrames = 16;
// Tests travel to the waiting loops as guest addresses, not C++ pointers. The hex digits are those
// of the func_ name, so kBusyTest is the func_80061808 that func_800666E4 calls directly, and
// kDashTest, kLandedTest and kFacingTest are the tests defined below.
constexpr int32_t kBusyTest = int32_t(0x80061808);
constexpr int32_t kFacesAwayTest = int32_t(0x80061604);
constexpr int32_t kFallingTest = int32_t(0x80061628);
constexpr int32_t kLowFallTest = int32_t(0x800616C4);
constexpr int32_t kNearTest = int32_t(0x800619A4);
constexpr int32_t kCloseInTest = int32_t(0x80061A10);
constexpr int32_t kDashTest = int32_t(0x80066884);
constexpr int32_t kLandedTest = int32_t(0x800670E4);
constexpr int32_t kFacingTest = int32_t(0x800671A0);
constexpr int32_t kHighAnswer = int32_t(0x80067140);

// a0 frames of one of the waiting loops with the test at `test`.
inline void wait_with(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* loop, int32_t frames, int32_t test) {
    // r4 and r5 are the first two argument registers, and a called routine may overwrite them, so
    // they are filled right before the loop runs.
    ctx->r4 = frames;
    ctx->r5 = test;
    loop(rdram, ctx);
}

inline gpr opponent_vel_y(uint8_t* rdram) {
    // Returned as a raw register value, so a caller that needs the direction has to compare it
    // through SIGNED.
    return MEM_W(GameObject::vel_y, MEM_W(GameProcess::opponent, current_process(rdram)));
}

inline gpr answer(bool yes) {
    return yes ? kYes : kNo;
}

}  // namespace

// ---- Tests ----

ZRV_FUNC void func_80066884(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Answers no only while code 524 is still at least 89 away: at 89 the wait goes on, at 88 or
    // on any other code the answer is yes.
    ctx->r2 = answer(!(opponent_code(rdram) == kDashCode && distance(rdram) >= 89));
}

// 0x8000 once the opponent has landed (code 1290) or is not in the air.
ZRV_FUNC void func_800670E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (opponent_code(rdram) == kLandedCode) {
        ctx->r2 = kYes;
    } else {
        func_8006CDCC(rdram, ctx);
        // func_8006CDCC is the in-air test, so its answer is turned round here; only an exact kNo
        // from it becomes kYes.
        ctx->r2 = answer(ctx->r2 == kNo);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_800671A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006CD70(rdram, ctx);
    // Inverts func_8006CD70: anything but an exact kYes from it counts as yes here.
    ctx->r2 = answer(ctx->r2 != kYes);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Opponent action category 2 (codes 512 to 767).
ZRV_FUNC void func_800671D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = answer((opponent_code(rdram) >> 8) == 2);
}

// ---- Reactions ----

// A 16-frame walk at the opponent counted in budget, then a stop, a turn,
// the wait for its landing and the close attack.
ZRV_FUNC void func_80066610(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8003F4E0(rdram, ctx);
    face_opponent(rdram, ctx);
    // The count lives in the process, not in a local, and has to start above zero: it is tested
    // after the decrement, so a start of 0 would become -1 and run on through the whole 32-bit
    // range.
    MEM_W(GameProcess::budget, current_process(rdram)) = kWalkFrames;
    do {
        sleep(rdram, ctx, 1);
        func_8003F5BC(rdram, ctx);
        func_8000E184(rdram, ctx);
        const gpr p = current_process(rdram);
        MEM_W(GameProcess::budget, p) = ADD32(MEM_W(GameProcess::budget, p), -1);
    } while (MEM_W(GameProcess::budget, current_process(rdram)) != 0);
    stop_owner(rdram, ctx);
    func_80060D08(rdram, ctx);
    // This wait returns to its caller, which lets the attack follow; func_800667A4 uses the same
    // loop but ends the action.
    func_800667D4(rdram, ctx);
    func_8005F1C0(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Guard until the opponent is no longer busy; facing away first turns and
// waits.
ZRV_FUNC void func_800666E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // At 89 or more the wait is left to func_800667A4, which has a 64-frame limit; at 88 or less
    // the loop below runs with no limit of its own.
    if (distance(rdram) > 88) {
        func_800667A4(rdram, ctx);
        return;
    }
    func_8003DCC4(rdram, ctx);
    for (;;) {
        sleep(rdram, ctx, 1);
        // Facing away is checked before busy, so an opponent that has turned gets the
        // turn-and-wait ending even if it is still busy.
        if (faces_away(rdram, ctx)) {
            func_80076470(rdram, ctx);
            ctx->r4 = 128;
            func_80060B0C(rdram, ctx);
            end_action(rdram, ctx);
            return;
        }
        if (!yes(rdram, ctx, func_80061808)) {
            end_action(rdram, ctx);
            return;
        }
    }
}

ZRV_FUNC void func_800667A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    wait_with(rdram, ctx, func_8005FEB4, 64, kBusyTest);
    end_action(rdram, ctx);
}

// Up to 64 frames until the opponent is out of the air; returns.
ZRV_FUNC void func_800667D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    wait_with(rdram, ctx, func_8005FEB4, 64, air_test_entry);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80066830(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    wait_with(rdram, ctx, func_8005FE30, 48, kDashTest);
    // The wait can finish because the code changed, the gap closed or 48 frames ran out. Only the
    // first ends the action; a fighter still on 524 is answered even if it is still 89 or more
    // away.
    if (opponent_code(rdram) != kDashCode) {
        end_action(rdram, ctx);
        return;
    }
    func_80061204(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8006691C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    wait_with(rdram, ctx, func_8005FE30, 16, kFacesAwayTest);
    // Asked again because the 16 frames may have run out without the opponent turning, and then no
    // turn is wanted.
    if (faces_away(rdram, ctx)) {
        func_80060D08(rdram, ctx);
    }
    ctx->r4 = 16;
    func_8005FD70(rdram, ctx);
    continue_as(rdram, ctx, close_move_entry);
}

// The landing ladder, the distance measured afresh at each step.
ZRV_FUNC void func_80066A84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Starting at 150, the turn wait runs; if the gap is still 150 after the falling wait, the 64
    // check fails and attack_choice_b_entry follows. Starting at 202 or more skips straight to the
    // falling wait.
    if (distance(rdram) < 202) {
        wait_with(rdram, ctx, func_8005FE30, 64, kFacesAwayTest);
        func_80060D08(rdram, ctx);
    }
    wait_with(rdram, ctx, func_8005FE30, 64, kFallingTest);
    if (distance(rdram) < 64) {
        wait_with(rdram, ctx, func_8005FE30, 64, kLowFallTest);
        func_800614DC(rdram, ctx);
        // The comparison is unsigned, so a negative result from func_800614DC would count as very
        // large and choose close_move_entry.
        continue_as(rdram, ctx, U32(ctx->r2) < 64 ? common_routine22_entry : close_move_entry);
        return;
    }
    continue_as(rdram, ctx, attack_choice_b_entry);
}

ZRV_FUNC void func_80066C30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The result is not checked afterwards: the pose follows whether the opponent came near or the
    // 48 frames ran out.
    wait_with(rdram, ctx, func_8005FE30, 48, kNearTest);
    continue_as(rdram, ctx, pose_entry);
}

// The approach-answer ladder.
ZRV_FUNC void func_80066DF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // func_8006191C is asked on both sides of this split with different outcomes: yes leads to
    // close_attack_entry here, but to func_80061204 when func_80061878 said yes.
    if (!yes(rdram, ctx, func_80061878)) {
        if (distance(rdram) <= 50) {
            continue_as(rdram, ctx, pose_entry);
            return;
        }
        if (yes(rdram, ctx, func_8006191C)) {
            continue_as(rdram, ctx, close_attack_entry);
            return;
        }
        func_80061204(rdram, ctx);
        return;
    }
    if (yes(rdram, ctx, func_8006191C)) {
        func_80061204(rdram, ctx);
        return;
    }
    if (distance(rdram) < 102) {
        continue_as(rdram, ctx, pose_entry);
        return;
    }
    // A negative y speed is enough whatever the height, so func_8006704C can be entered with a
    // rise of 60 and then takes its high branch; entry through the rise below 34 stays under its
    // limit of 48.
    if (SIGNED(opponent_vel_y(rdram)) < 0 || opponent_rise(rdram) < 34) {
        func_8006704C(rdram, ctx);
        return;
    }
    wait_with(rdram, ctx, func_8005FE30, 48, kCloseInTest);
    // Up to 48 frames have passed, so both conditions are read afresh: the pose needs a gap of at
    // most 127 and an opponent still in the air.
    if (distance(rdram) >= 128 || !yes(rdram, ctx, func_8006CDCC)) {
        end_action(rdram, ctx);
        return;
    }
    continue_as(rdram, ctx, pose_entry);
}

ZRV_FUNC void func_8006704C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (opponent_rise(rdram) >= 48) {
        continue_as(rdram, ctx, kHighAnswer);
        return;
    }
    func_8003DCC4(rdram, ctx);
    // The landed test also accepts code 1290, so the wait can finish on that code without asking
    // the in-air test.
    wait_with(rdram, ctx, func_8005FF88, 48, kLandedTest);
    func_80061144(rdram, ctx);
    func_8005F1C0(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80067140(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Reached by address through kHighAnswer, so a change of entry point has to be made there too.
    // The step attack follows even if the facing test never said yes.
    wait_with(rdram, ctx, func_8005ED68, 48, kFacingTest);
    continue_as(rdram, ctx, step_attack_entry);
}

ZRV_FUNC void func_8006739C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80061098(rdram, ctx);
    // Set only now because func_80061098 may overwrite r4.
    ctx->r4 = 128;
    func_80060B0C(rdram, ctx);
    func_80061144(rdram, ctx);
    func_8006111C(rdram, ctx);
    end_action(rdram, ctx);
}
