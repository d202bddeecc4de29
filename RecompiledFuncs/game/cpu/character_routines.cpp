// The computer fighter's character routines that the character tables
// name: transformations into another character, walks or stands until a
// test holds and then a move, single move starters, and reactions by
// distance that end the reaction the standard way.
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::data;

namespace {

// Guest address of func_800632B4 below, handed to func_80076DA0 as a number. The test constants
// after it are used the same way: the walk and wait routines take the address of a test, not a
// pointer to the C++ function.
constexpr int32_t kHeightFollowUp = int32_t(0x800632B4);

// Tests the walks and stands wait on.
constexpr int32_t kNotRisingLow = int32_t(0x80063444);
constexpr int32_t kSlowVertical = int32_t(0x8006338C);
constexpr int32_t kNotRising = int32_t(0x800636A4);
constexpr int32_t kWithin90 = int32_t(0x800635BC);
constexpr int32_t kWithin140 = int32_t(0x800634EC);
constexpr int32_t kWithin103 = int32_t(0x80063788);
constexpr int32_t kNearFloor = int32_t(0x80063918);

// The callers do not read r2 after this walk or the forward one, so their next step follows
// however the walk ended.
inline void walk_back(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t test) {
    call2(rdram, ctx, func_8005FC5C, 64, test);
}

inline void walk_forward(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t test) {
    call2(rdram, ctx, func_8005FBA8, 64, test);
}

// The owner turns into another character when it may now; else it backs
// off first.
inline void transform(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* into) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The answer comes back in r2. Only kYes lets the change go ahead.
    func_80050834(rdram, ctx);
    if (ctx->r2 == kYes) {
        into(rdram, ctx);
        return;
    }
    // This does not come back to try the change again: it walks back and then hands the process to
    // attack choice B.
    func_800633E4(rdram, ctx);
}

}  // namespace

// ---- Transformations ----

ZRV_FUNC void func_80063018(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The five transformation entries differ only in the routine they pass, so a change to the
    // permission test or the fallback in transform affects them all.
    transform(rdram, ctx, func_80050038);
}

ZRV_FUNC void func_80063064(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    transform(rdram, ctx, func_8004FFF8);
}

ZRV_FUNC void func_800630B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    transform(rdram, ctx, func_800502D8);
}

ZRV_FUNC void func_800630FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    transform(rdram, ctx, func_80050118);
}

ZRV_FUNC void func_80063148(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    transform(rdram, ctx, func_80050098);
}

// ---- Walks and stands until a test holds, then a move ----

ZRV_FUNC void func_800633E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Besides being an entry of its own, this is what transform falls back on. continue_as hands
    // the process over, so nothing may be placed after it.
    StackFrame<0x18, 0>::enter(rdram, ctx);
    walk_back(rdram, ctx, kNotRisingLow);
    continue_as(rdram, ctx, attack_choice_b_entry);
}

ZRV_FUNC void func_8006332C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    walk_back(rdram, ctx, kSlowVertical);
    continue_as(rdram, ctx, attack_choice_b_entry);
}

ZRV_FUNC void func_80063194(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    walk_back(rdram, ctx, kNotRising);
    // Measured after the walk, so the ground gained counts. At 152 func_80061B2C decides between
    // the step attack and the jump away; at 153 or more func_80045050 gets 20 instead.
    if (distance(rdram) < 153) {
        func_80061B2C(rdram, ctx);
        continue_as(rdram, ctx, ctx->r2 == kYes ? step_attack_entry : jump_away_entry);
        return;
    }
    call1(rdram, ctx, func_80045050, 20);
}

ZRV_FUNC void func_80063604(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    walk_back(rdram, ctx, kNotRising);
    // At 140 or farther after the walk the move is made; nearer than that the action simply ends.
    if (distance(rdram) >= 140) {
        func_8004EE20(rdram, ctx);
    }
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80063584(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    walk_forward(rdram, ctx, kWithin90);
    func_8004EEC0(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_800634A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    walk_forward(rdram, ctx, kWithin140);
    func_8007F628(rdram, ctx);
    // Only an answer of exactly kNo from func_8007F628 leads to func_8004EEE0; with another answer
    // the action ends straight away.
    if (ctx->r2 == kNo) {
        func_8004EEE0(rdram, ctx);
    }
    end_action(rdram, ctx);
}

ZRV_FUNC void func_800636D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    walk_forward(rdram, ctx, kWithin103);
    // The same approach as in func_80063750, which passes 1 instead of 28.
    call1(rdram, ctx, func_80045050, 28);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80063750(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    walk_forward(rdram, ctx, kWithin103);
    call1(rdram, ctx, func_80045050, 1);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80063288(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The follow-up is passed by address. If it chooses the close attack, it hands the process
    // over itself.
    call1(rdram, ctx, func_80076DA0, kHeightFollowUp);
    end_action(rdram, ctx);
}

// The jump's follow-up: high enough above the floor, the close attack;
// else v0 = 0x4000.
ZRV_FUNC void func_800632B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    // Y grows toward the floor, so floor minus y is the height. With the floor at 200, y 140 gives
    // 60 and attacks, while y 150 gives exactly 50 and does not.
    if (SIGNED(SUB32(MEM_H(GameProcess::floor, p), MEM_H(0x18, MEM_W(GameProcess::owner, p)))) > 50) {
        // The frame is opened only on the way to the hand-over. The other path returns with the
        // stack pointer untouched and needs no leave.
        StackFrame<0x18, 0>::enter(rdram, ctx);
        continue_as(rdram, ctx, close_attack_entry);
        return;
    }
    ctx->r2 = kNo;
}

// ---- Single move starters ----

ZRV_FUNC void func_80063534(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Starts its move without a walk or a distance check, as do the other starters in this group.
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_80076F70, 49);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8006355C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_80076F70, 7);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8006367C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The same move func_80063604 makes, but without the walk back and the distance limit of 140.
    func_8004EE20(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80063708(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_80045050, 26);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80063730(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_80072020, 31);
}

// ---- Reactions by distance ----

// Within the level's distance the throw answer; then, farther than 76,
// the attack choice; then the stance and the wait.
ZRV_FUNC void func_80063838(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    // The distance is kept in r16, which this frame saves and leave restores, because the next
    // call puts the level's limit in r2. An equal distance counts as within.
    ctx->r16 = distance(rdram);
    func_800639FC(rdram, ctx);
    if (SIGNED(S32(ctx->r2)) >= SIGNED(S32(ctx->r16))) {
        func_800601F4(rdram, ctx);
    }
    // Measured again, since the throw answer may have changed the distance. One pass can therefore
    // run both the throw answer and the attack choice.
    if (distance(rdram) > 76) {
        func_8005F478(rdram, ctx);
    }
    func_80061204(rdram, ctx);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80063954(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // decline_and_leave gives the frame back itself, so the return follows without a second leave.
    if (!yes(rdram, ctx, func_80063D60)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    // From 160 on, the attack choice is made once before the wait and, if control comes back, once
    // more after it.
    if (distance(rdram) >= 160) {
        func_8005F478(rdram, ctx);
    }
    // Waits for the test for up to 64 frames. The result is not read, so the second attack choice
    // follows even when the test never held.
    call2(rdram, ctx, func_8005FE30, 64, kNearFloor);
    func_8005F478(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80063A50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // 160 and farther declines. Of the rest, distances from 103 up get the attack choice after
    // func_8006111C, and those up to 102 skip it.
    if (distance(rdram) >= 160) {
        decline_and_leave(rdram, ctx);
        return;
    }
    func_8006111C(rdram, ctx);
    if (distance(rdram) > 102) {
        func_8005F478(rdram, ctx);
    }
    func_8006191C(rdram, ctx);
    // Anything but kNo goes on to func_80061038; kNo declines.
    if (ctx->r2 != kNo) {
        func_80061038(rdram, ctx);
        return;
    }
    decline_and_leave(rdram, ctx);
}

ZRV_FUNC void func_80063B78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Here the attack choice comes before func_8006111C, the reverse of func_80063A50, and there
    // is no upper distance at which it declines.
    if (distance(rdram) > 102) {
        func_8005F478(rdram, ctx);
    }
    func_8006111C(rdram, ctx);
    func_80063BE0(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
