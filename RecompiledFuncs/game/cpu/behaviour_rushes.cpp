// The behaviour set's moving actions: two rushes that drive the owner at
// the opponent and test a move every frame, the leaps along a gravity arc,
// and the throw that parks the opponent's process, carries the opponent
// and throws it.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/behaviour_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::cpu::behaviour;
using namespace recompiled::game::data;

namespace {

using Frame = StackFrame<0x20, 0>;

constexpr int32_t kFrames = 0x444;  // the rush's frame counter
// A bit of the owner's flags word. Rush 0x21B sets it before take-off, and run_rush clears it on
// both ways out.
constexpr uint32_t kInAir = 0x100;
constexpr uint32_t kProtected = 0x40;
constexpr uint32_t kParkedTag = 15;
// Guest address of func_80040BFC, the routine func_80069A4C calls directly. It is a number here
// because opponent_restarts takes an address to restart at.
constexpr int32_t kFallToFloor = int32_t(0x80040BFC);
// Speeds and gravity are 16.16 fixed point: 0x6CCC is 0.425, 0xFFF80000 is -8.0 and 0xFFF6A667 is
// -9.35. Y grows toward the floor, so a negative vertical speed goes up.
constexpr int32_t kLeapGravity = 0x6CCC;
constexpr int32_t kLongLeapX = int32_t(0xFFF80000);
constexpr int32_t kLongLeapY = int32_t(0xFFF6A667);

// frames and first_test must be at least 1, because both are counted down before they are compared
// with 0. end runs after a hit and after a miss, while end_code is set only when no test
// connected.
struct Rush {
    int32_t code;
    int32_t frames;
    int32_t first_test;
    int32_t slot;
    int32_t hit_animation;
    int32_t hit_pause;
    int32_t end_code;
    bool in_air;
    zrv_func_t* end;
};

// Returns the value after the decrement, so a counter set to 6 reaches 0 on the sixth call, and
// one set to 0 goes to -1 and runs on.
inline gpr count_down(uint8_t* rdram, int32_t offset) {
    const gpr p = current_process(rdram);
    MEM_W(offset, p) = ADD32(MEM_W(offset, p), -1);
    return MEM_W(offset, p);
}

inline bool opponent_protected(uint8_t* rdram) {
    return (MEM_HU(GameProcess::control_bits, opponent_process_of(rdram)) & kProtected) != 0;
}

// From the frame counter on: the tests, the end code, the braking and the
// end routine. Never returns.
void run_rush(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const Rush& r) {
    // Two counters run side by side in the process: kFrames limits the whole rush, budget holds
    // the frames left until the next move test. The caller must already have set the speed.
    MEM_W(kFrames, current_process(rdram)) = r.frames;
    MEM_W(GameProcess::budget, current_process(rdram)) = r.first_test;
    do {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        if (count_down(rdram, GameProcess::budget) == 0) {
            // Putting 1 back makes the next countdown reach 0 again, so once the first test is due
            // one follows on every frame. With first_test 6 and frames 20, a rush that never
            // connects tests on frames 6 to 20, 15 times.
            MEM_W(GameProcess::budget, current_process(rdram)) = 1;
            if (hit_test(rdram, ctx, r.slot)) {
                signal(rdram, ctx);
                if (r.in_air) {
                    owner_flags(rdram, 0, kInAir);
                }
                // Stopped before the hit animation starts, so the rush speed does not carry on
                // through hit_pause.
                stop_owner(rdram, ctx);
                select_animation(rdram, ctx, 0, r.hit_animation);
                func_8000D244(rdram, ctx);
                step_owner(rdram, ctx);
                sleep(rdram, ctx, r.hit_pause);
                r.end(rdram, ctx);
                return;
            }
        }
    } while (count_down(rdram, kFrames) != 0);
    if (r.in_air) {
        owner_flags(rdram, 0, kInAir);
    }
    set_action(rdram, r.end_code);
    if (yes(rdram, ctx, func_8006CD70)) {
        MEM_W(kFrames, current_process(rdram)) = 8;
        do {
            const gpr p = current_process(rdram);
            // Each pass takes off a quarter and then an eighth of the rest, leaving 21/32: 6.4
            // becomes 4.8, then 4.2. Eight passes bring 6.4 down to about 0.2. The sign is dropped
            // because toward chooses the direction itself.
            gpr s = abs32(MEM_W(GameObject::vel_x, MEM_W(GameProcess::owner, p)));
            MEM_W(GameProcess::scratch_value, p) = S32(s);
            s = SUB32(s, U32(s) >> 2);
            MEM_W(GameProcess::scratch_value, p) = S32(s);
            s = SUB32(s, U32(s) >> 3);
            MEM_W(GameProcess::scratch_value, p) = S32(s);
            toward(rdram, ctx, S32(s));
            sleep(rdram, ctx, 1);
        } while (count_down(rdram, kFrames) != 0);
    }
    stop_owner(rdram, ctx);
    sleep(rdram, ctx, 8);
    r.end(rdram, ctx);
}

constexpr Rush kRush21C{0x21C, 20, 6, 3, 25, 32, 0x631, false, func_800697A0};
constexpr Rush kRush21B{0x21B, 16, 4, 5, 20, 24, 0x630, true, func_80069A4C};

inline void rush_start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t code) {
    set_action(rdram, code);
    set_up(rdram, ctx);
    voice(rdram, ctx, 0);
    own_sound(rdram, ctx, 0);
}

}  // namespace

// Rush 0x21C: animation 25 at 6.4 toward the opponent, slot 3 tested from
// the 6th of 20 frames.
ZRV_FUNC void func_8006955C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    rush_start(rdram, ctx, kRush21C.code);
    select_animation(rdram, ctx, 0, 25);
    call1(rdram, ctx, func_8000E13C, 3);
    call1(rdram, ctx, func_8002A820, 1);
    toward(rdram, ctx, 0x66666);
    run_rush(rdram, ctx, kRush21C);
}

// Rush 0x21B: a low flight at 8.0, slot 5 tested from the 4th of 16 frames.
ZRV_FUNC void func_800697D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    rush_start(rdram, ctx, kRush21B.code);
    // Set after rush_start, because set_up in there leaves the owner stopped on its floor.
    owner_flags(rdram, kInAir, 0);
    select_animation(rdram, ctx, 0, 20);
    // These two steps of 3 frames pass before the flight gets its speed and are not counted in the
    // rush's 16 frames.
    for (int i = 0; i < 2; ++i) {
        step_owner(rdram, ctx);
        sleep(rdram, ctx, 3);
    }
    call1(rdram, ctx, func_8000E13C, 4);
    call1(rdram, ctx, func_8002A820, 1);
    // This is -3.4, so the owner rises while it closes in.
    MEM_W(GameObject::vel_y, current_owner(rdram)) = int32_t(0xFFFC999A);
    toward(rdram, ctx, 0x80000);
    run_rush(rdram, ctx, kRush21B);
}

ZRV_FUNC void func_800697A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_8000D12C, 25);
    play_to_end(rdram, ctx, 3);
    end_action(rdram, ctx);
}

// End routine of rush 0x21B for hit and miss alike. After one more animation step func_80040BFC
// takes over, the routine a thrown opponent is also restarted in.
ZRV_FUNC void func_80069A4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_8000D12C, 20);
    step_owner(rdram, ctx);
    func_80040BFC(rdram, ctx);
}

// ---- Leaps ----

// a0 = horizontal speed, a1 = vertical speed, a2 = animation (negative
// keeps the current one).
ZRV_FUNC void func_80069FF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // Copied out first, because leap loads r4 to r7 with its own arguments. The 16-bit cast keeps
    // the sign, so -1 stays negative.
    const int32_t h = S32(ctx->r4), v = S32(ctx->r5), animation = int16_t(ctx->r6);
    // leap writes two stack arguments at 0x10 and 0x14, which the 0x20-byte frame has room for.
    // The lines after it run once the owner has landed.
    leap(rdram, ctx, h, v, kLeapGravity, 4, animation);
    func_80058BA0(rdram, ctx);
    call1(rdram, ctx, func_8000D12C, 26);
    play_to_end(rdram, ctx, 3);
    end_action(rdram, ctx);
}

// The long leap from a run-up, or from two steps in place within 178.
ZRV_FUNC void func_80069F58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    own_sound(rdram, ctx, 2);
    // Farther than 178, the leap starts animation 26 itself. At 178 or nearer, 26 is already
    // running from the two steps, so -1 is passed to keep it.
    if (distance(rdram) > 178) {
        call3(rdram, ctx, func_80069FF0, kLongLeapX, kLongLeapY, 26);
        return;
    }
    select_animation(rdram, ctx, 0, 26);
    call2(rdram, ctx, func_8000E0C0, 3, 2);
    call3(rdram, ctx, func_80069FF0, kLongLeapX, kLongLeapY, -1);
}

// func_8006A09C returns to its caller, unlike func_80069FF0, so the action is ended here.
ZRV_FUNC void func_8006A06C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8003DACC(rdram, ctx);
    func_8006A09C(rdram, ctx);
    end_action(rdram, ctx);
}

// The short leap; returns once landed and played out.
ZRV_FUNC void func_8006A09C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    own_sound(rdram, ctx, 0);
    select_animation(rdram, ctx, 0, 26);
    call2(rdram, ctx, func_8000E0C0, 3, 2);
    leap(rdram, ctx, 0xCCCC, int32_t(0xFFFAE667), kLeapGravity, 4, -1);
    func_80058BA0(rdram, ctx);
    call1(rdram, ctx, func_8000D12C, 26);
    play_to_end(rdram, ctx, 3);
    Frame::leave(rdram, ctx);
}

// ---- The throw ----

ZRV_FUNC void func_8006A270(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_up(rdram, ctx);
    // At 127 the throw is tried, at 128 it is not; character 30 is sent to func_8006A5E0 at any
    // distance.
    if (distance(rdram) < 128 && MEM_HU(GameObject::character, opponent_object(rdram)) != 30) {
        func_8006A32C(rdram, ctx);
        return;
    }
    func_8006A5E0(rdram, ctx);
}

// Chooses between the same two routines by func_8006CDCC alone, without looking at distance or
// character.
ZRV_FUNC void func_8006A2F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (yes(rdram, ctx, func_8006CDCC)) {
        func_8006A5E0(rdram, ctx);
        return;
    }
    func_8006A32C(rdram, ctx);
}

// The throw, code 0x112: the opponent parked, carried 6 frames and thrown
// while it stays parked and unprotected.
ZRV_FUNC void func_8006A32C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    own_sound(rdram, ctx, 2);
    signal(rdram, ctx);
    set_action(rdram, 0x112);
    // The protected bit is read here, before the carry and again before the throw, because the
    // opponent's state can change in between.
    if (opponent_protected(rdram)) {
        end_action(rdram, ctx);
        return;
    }
    func_8003E1A0(rdram, ctx);
    // Restarting the opponent in idle keeps its former action from running on while it is carried.
    opponent_restarts(rdram, ctx, idle_entry);
    call1(rdram, ctx, func_8003DB54, S32(opponent_object(rdram)));
    call2(rdram, ctx, func_8000D98C, 3, 4);
    func_8006C7FC(rdram, ctx);
    if (opponent_protected(rdram)) {
        end_action(rdram, ctx);
        return;
    }
    call2(rdram, ctx, func_8000DA70, 0, 32);
    const bool edge = yes(rdram, ctx, func_80061A7C);
    // With a yes from func_80061A7C the owner moves away from the opponent at 2.4 during the six
    // carry frames; otherwise it gets speed 0.
    away(rdram, ctx, current_process(rdram), current_owner(rdram), edge ? 0x26666 : 0);
    MEM_W(GameProcess::budget, current_process(rdram)) = 6;
    do {
        sleep(rdram, ctx, 1);
        func_8006D980(rdram, ctx);
        call2(rdram, ctx, func_8006D940, -64, 13);
        func_8006C7FC(rdram, ctx);
    } while (count_down(rdram, GameProcess::budget) != 0);
    stop_owner(rdram, ctx);
    call1(rdram, ctx, func_8000D12C, 4);
    MEM_H(0, hold_countdown) = 96;
    // The carry slept for six frames, so both conditions are checked anew. If either fails, the
    // throw is skipped and the action just ends.
    if (!opponent_protected(rdram) && MEM_HU(GameProcess::wait_tag, opponent_process_of(rdram)) == kParkedTag) {
        call2(rdram, ctx, func_8006A590, 25, -13);
        call2(rdram, ctx, func_8006A590, 28, -40);
        call2(rdram, ctx, func_8006A590, 0, 0);
        ctx->r4 = current_owner(rdram);
        ctx->r5 = 3;
        ctx->r6 = 0;
        ctx->r7 = 2;
        // The fifth argument goes on the stack at 0x10, inside this routine's frame.
        MEM_W(0x10, ctx->r29) = 3;
        func_8006D674(rdram, ctx);
        opponent_restarts(rdram, ctx, kFallToFloor);
        sleep(rdram, ctx, 1);
        // The restarted process gets one frame before its speed is set. Process and object are the
        // opponent's here, so it is the opponent that flies off, away from the owner, at 1.6.
        away(rdram, ctx, opponent_process_of(rdram), opponent_object(rdram), 0x19999);
        select_animation(rdram, ctx, 0, 4);
        call1(rdram, ctx, func_8000D1F4, 3);
        func_8003E170(rdram, ctx);
        play_to_end(rdram, ctx, 2);
        // The result is not used: the rest of the animation plays whether or not the move of slot
        // 0 connects.
        hit_test(rdram, ctx, 0);
        play_to_end(rdram, ctx, 5);
    }
    end_action(rdram, ctx);
}

// a0, a1: the opponent moved along its facing and down; one step of the
// owner's animation; 6 frames.
ZRV_FUNC void func_8006A590(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // Both offsets are cut to signed 16 bits, so -13 and -40 keep their sign.
    call2(rdram, ctx, func_8006D940, int16_t(ctx->r4), int16_t(ctx->r5));
    step_owner(rdram, ctx);
    sleep(rdram, ctx, 6);
    Frame::leave(rdram, ctx);
}
