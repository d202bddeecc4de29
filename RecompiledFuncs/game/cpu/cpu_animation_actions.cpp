// The computer fighter's animation actions: repeated moves while they
// fit, turning round, poses and stances that announce themselves to the
// opponent, walking towards and away from it, and the get-up.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::data;

namespace {

// Offsets into the current process. This one parks the old script cursor while func_80061320 loads
// the stance.
constexpr int32_t kSavedCursor = 0x434;
// The low half of the big-endian word at +0x420, which the opponent speed test func_800615E8 also
// writes. A test run between preparing a walk and start_walk would replace the period.
constexpr int32_t kWalkPeriod = 0x422;
constexpr int32_t kWalkSpeed = 0x424;
constexpr int32_t kWalkAnim = 0x42A;
constexpr int32_t kTargetDistance = 0x446;
constexpr int32_t kStandPose = int32_t(0x800600FC);
constexpr int32_t kGetUpEnd = int32_t(0x80073E58);
// One command therefore takes five words, 20 bytes.
constexpr uint32_t kCommandWord = 8;  // followed by four argument words
constexpr uint32_t kLoopEnd = 1;

// The other fighter reads this code through its own tests: 0 counts as idle, while 0x1xx and 0x2xx
// count as busy.
inline void set_action(uint8_t* rdram, int32_t code) {
    MEM_H(GameProcess::action_code, current_process(rdram)) = code;
}

// The amount is in bytes, so one script word is 4. A negative amount steps back.
inline void move_cursor(uint8_t* rdram, int32_t bytes) {
    const gpr p = current_process(rdram);
    MEM_W(GameProcess::anim_cursor, p) = ADD32(MEM_W(GameProcess::anim_cursor, p), bytes);
}

// Frames of (sleep 1, tick, sequence step) until the script's end word.
inline void play_out(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The end word is tested after the step, so at least one frame is always played, even when the
    // cursor already rests on an end word.
    do {
        sleep(rdram, ctx, 1);
        func_80062714(rdram, ctx);
        func_8000E184(rdram, ctx);
    } while (anim_cursor_word(rdram) != 0);
}

// Three frames of (sleep 1, tick).
inline void three_frames(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // There is no sequence step here, unlike in play_out, so the pose already set up is held.
    sleep(rdram, ctx, 1);
    func_80062714(rdram, ctx);
    sleep(rdram, ctx, 1);
    func_80062714(rdram, ctx);
    sleep(rdram, ctx, 1);
    func_80062714(rdram, ctx);
}

// Stop, face the opponent, animation `number`.
inline void stop_face_select(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t number) {
    stop_owner(rdram, ctx);
    face_opponent(rdram, ctx);
    select_animation(rdram, ctx, 0, number);
}

// The walk prepared in +0x420-+0x42A started.
inline void start_walk(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // func_8000FBF8 or func_8000FC90 must have filled the walk fields first. The process is
    // fetched anew for each argument because the calls in between may change registers.
    ctx->r4 = MEM_HU(kWalkPeriod, current_process(rdram));
    func_8000E13C(rdram, ctx);
    ctx->r4 = current_owner(rdram);
    ctx->r5 = MEM_W(kWalkSpeed, current_process(rdram));
    func_8003DB80(rdram, ctx);
    select_animation(rdram, ctx, 0, MEM_H(kWalkAnim, current_process(rdram)));
}

}  // namespace

// ---- Repeated moves ----

// a0 = tries, a1 = period, a2 = move slot, a3 = animation: the move tested
// after each playing of the animation while it fits, at most a0 times;
// the end script depends on the parity of the tests made.
ZRV_FUNC void func_8006079C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    // The counts and slot are cut to 16 bits and kept in r16-r19, the four registers this frame
    // saves, so they survive the calls in the loop. Tries must be at least 1, since 0 would wrap
    // to 65535 at the first decrement.
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r6 & 0xFFFF;
    ctx->r18 = ctx->r7 & 0xFFFF;
    ctx->r19 = 0;
    MEM_H(GameProcess::anim_period, current_process(rdram)) = S32(ctx->r5);
    ctx->r4 = current_owner(rdram);
    func_80050420(rdram, ctx);
    select_animation(rdram, ctx, 0, S32(ctx->r18));
    for (;;) {
        play_to_end(rdram, ctx, 3);
        ctx->r19 = ADD32(ctx->r19, 1);
        // Two lookups of four-byte entries: the character selects its move list, then the slot
        // selects the move. Slot 3 reads the word 12 bytes into the list.
        const gpr list = MEM_W(0, ADD32(cpu_move_tables, S32(own_character(rdram) << 2)));
        ctx->r4 = MEM_W(0, ADD32(list, S32(ctx->r17 << 2)));
        ctx->r5 = 0;
        func_8003E620(rdram, ctx);
        // The test is counted in r19 before its answer is known, so a refused move counts too.
        if (ctx->r2 == kNo) {
            break;
        }
        ctx->r16 = SUB32(ctx->r16, 1) & 0xFFFF;
        if (ctx->r16 == 0) {
            break;
        }
        // The pause lies only between two playings. After the last try or a refusal the end script
        // follows at once.
        sleep(rdram, ctx, MEM_HU(GameProcess::anim_period, current_process(rdram)));
    }
    ctx->r4 = S32(int16_t(ctx->r18));
    func_8000D12C(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    // An even count gets a third step. Seven tries that all fit leave r19 at 7 and take two steps;
    // a refusal on the second test leaves 2 and takes three.
    if ((ctx->r19 & 1) == 0) {
        func_8000D1A4(rdram, ctx);
    }
    play_to_end(rdram, ctx, 3);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80060734(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Seven tries at period 2 with move slot 3 and animation 15. The decisions reach this routine
    // by its address, as kAirRepeatA.
    ctx->r4 = 7;
    ctx->r5 = 2;
    ctx->r6 = 3;
    ctx->r7 = 15;
    func_8006079C(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80060768(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 7;
    ctx->r5 = 2;
    // Differs from func_80060734 only in the slot and the animation. The decisions know it as
    // kAirRepeatB.
    ctx->r6 = 2;
    ctx->r7 = 14;
    func_8006079C(rdram, ctx);
    end_action(rdram, ctx);
}

// ---- Waiting and poses ----

// Waits out a busy opponent, then holds one script step twice.
ZRV_FUNC void func_80060B64(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (yes(rdram, ctx, func_80061808)) {
        set_action(rdram, 0x700);
        ctx->r4 = 128;
        func_80060B0C(rdram, ctx);
    }
    // Code 0 makes the other fighter's func_80061AD0 answer yes, so the wait is no longer
    // announced while the pose is shown.
    set_action(rdram, 0);
    select_animation(rdram, ctx, 0, yes(rdram, ctx, func_8006D038) ? 6 : 12);
    gpr p = current_process(rdram);
    // Here budget holds the script start, not a frame count. Nothing may count down in it until
    // the cursor is restored below.
    MEM_W(GameProcess::budget, p) = MEM_W(GameProcess::anim_cursor, p);
    // The word after the start is shown first, then the start itself once the cursor is put back.
    move_cursor(rdram, 4);
    step_owner(rdram, ctx);
    func_80062714(rdram, ctx);
    three_frames(rdram, ctx);
    p = current_process(rdram);
    MEM_W(GameProcess::anim_cursor, p) = MEM_W(GameProcess::budget, p);
    step_owner(rdram, ctx);
    three_frames(rdram, ctx);
    // Asked a second time because frames have passed since the animation was chosen, so the answer
    // may have changed. A yes continues as func_800600FC.
    if (yes(rdram, ctx, func_8006D038)) {
        continue_as(rdram, ctx, kStandPose);
        return;
    }
    end_action(rdram, ctx);
}

// Turns towards the opponent when facing away.
ZRV_FUNC void func_80060D08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006CD70(rdram, ctx);
    // Any answer other than yes plays the turn. The routine returns either way, so callers that
    // want the action finished use func_80060CE0.
    if (ctx->r2 != kYes) {
        stop_owner(rdram, ctx);
        select_animation(rdram, ctx, 0, 3);
        ctx->r4 = 2;
        func_8000E13C(rdram, ctx);
        play_out(rdram, ctx);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80060CE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80060D08(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80060D8C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_action(rdram, 0x309);
    MEM_H(GameProcess::last_reaction_code, current_process(rdram)) = 0;
    func_80053AE8(rdram, ctx);
    select_animation(rdram, ctx, 0, 33);
    const gpr p = current_process(rdram);
    // param_table must hold one halfword per character by now. It is widened to a word at +0x420,
    // so its value can be read back as the halfword at +0x422: 3 is stored as 0x00000003 and read
    // as 3.
    MEM_W(GameProcess::scratch_value, p) = MEM_HU(0, ADD32(MEM_W(GameProcess::param_table, p), S32(own_character(rdram) << 1)));
    ctx->r4 = MEM_HU(0x422, p);
    func_8000E13C(rdram, ctx);
    play_out(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80061098(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_action(rdram, 0x302);
    stop_face_select(rdram, ctx, 4);
    play_to_end(rdram, ctx, 1);
    // Returns to its caller with 0x302 still announced, where func_80063BE0 goes on to end the
    // action.
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The pose of animation 4, then 192 frames of the move test of slot 4.
ZRV_FUNC void func_80063BE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_action(rdram, 0x302);
    stop_face_select(rdram, ctx, 4);
    play_to_end(rdram, ctx, 2);
    // The count is lowered before it is tested, so it must start above zero. The process is
    // fetched again after each sleep and test.
    MEM_W(GameProcess::budget, current_process(rdram)) = 192;
    do {
        sleep(rdram, ctx, 1);
        func_8006111C(rdram, ctx);
        const gpr p = current_process(rdram);
        MEM_W(GameProcess::budget, p) = SUB32(MEM_W(GameProcess::budget, p), 1);
    } while (MEM_W(GameProcess::budget, current_process(rdram)) != 0);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80061244(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    stop_face_select(rdram, ctx, 6);
    set_action(rdram, 0x701);
    play_to_end(rdram, ctx, 3);
    ctx->r4 = 128;
    func_80060B0C(rdram, ctx);
    end_action(rdram, ctx);
}

// The stance animation, kept where it was when the fighter already stands
// inside its loop.
ZRV_FUNC void func_80061320(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    stop_owner(rdram, ctx);
    gpr p = current_process(rdram);
    // Must be saved before func_8000FAC0, which replaces the cursor with that of the stance
    // script.
    MEM_W(kSavedCursor, p) = MEM_W(GameProcess::anim_cursor, p);
    func_8000FAC0(rdram, ctx);
    step_owner(rdram, ctx);
    p = current_process(rdram);
    move_cursor(rdram, -4);
    // Skips each leading command with its four arguments, so the cursor rests on the first word
    // that is not a command.
    while (U32(anim_cursor_word(rdram)) == kCommandWord) {
        move_cursor(rdram, 20);
    }
    MEM_W(GameProcess::anim_mark, p) = MEM_W(GameProcess::anim_cursor, p);
    // Looks at every word up to the first one equal to 1, with no other limit, so the script must
    // contain that word.
    for (;;) {
        const uint32_t word = U32(MEM_W(0, MEM_W(GameProcess::anim_mark, p)));
        MEM_W(GameProcess::anim_mark, p) = ADD32(MEM_W(GameProcess::anim_mark, p), 4);
        if (word == kLoopEnd) {
            break;
        }
    }
    // The mark has passed the end word by 4, so going back 8 puts it on the last word before it.
    // With the end word at 0x110 the mark stands at 0x114 and becomes 0x10C.
    MEM_W(GameProcess::anim_mark, p) = SUB32(MEM_W(GameProcess::anim_mark, p), 8);
    const uint32_t saved = U32(MEM_W(kSavedCursor, p));
    // Both ends are included. A cursor from another animation falls outside this range, and the
    // stance then starts from its first frame.
    if (saved >= U32(MEM_W(GameProcess::anim_cursor, p)) && U32(MEM_W(GameProcess::anim_mark, p)) >= saved) {
        MEM_W(GameProcess::anim_cursor, p) = S32(saved);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Walking ----

ZRV_FUNC void func_80061484(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // This preparation is for walking in; func_8006142C uses the one for walking away. Both only
    // start the walk, and the caller must step it each frame.
    func_8000FBF8(rdram, ctx);
    start_walk(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8006142C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8000FC90(rdram, ctx);
    start_walk(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = frames, a1 = distance: walks in until nearer than a1 (0x8000) or
// the frames ran out (0x4000). Facing away turns and ends the action.
ZRV_FUNC void func_800623B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = S32(int16_t(ctx->r5));
    face_opponent(rdram, ctx);
    func_80061484(rdram, ctx);
    for (;;) {
        // Reading: "continues through" is a call of the turn, which ends
        // the action.
        if (faces_away(rdram, ctx)) {
            // The frame is not left here, because the turn ends the action instead of returning to
            // this routine's caller.
            func_80060CE0(rdram, ctx);
            return;
        }
        sleep(rdram, ctx, 1);
        func_8003DACC(rdram, ctx);
        func_8000E184(rdram, ctx);
        ctx->r16 = SUB32(ctx->r16, 1) & 0xFFFF;
        // Distance is tested before the frame count, so arriving on the very last frame still
        // answers yes. One frame is walked even when the fighter starts near enough.
        if (distance(rdram) < S32(ctx->r17)) {
            ctx->r2 = kYes;
            break;
        }
        if (ctx->r16 == 0) {
            ctx->r2 = kNo;
            break;
        }
    }
    Frame::leave(rdram, ctx);
}

// Walks away until farther than the target at +0x446.
ZRV_FUNC void func_800624A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(GameProcess::budget, current_process(rdram)) = 128;
    // With less than 116 left to the edge behind, there is no room to walk away.
    if (yes(rdram, ctx, func_80061B2C)) {
        func_800625FC(rdram, ctx);
        return;
    }
    const int32_t off = distance(rdram) - MEM_H(kTargetDistance, current_process(rdram));
    // Too far off the target in either direction: a target of 150 and a distance of 360 differ by
    // 210 and hand over to func_8005F640.
    if ((off < 0 ? -off : off) >= 204) {
        func_8005F640(rdram, ctx);
        return;
    }
    face_opponent(rdram, ctx);
    func_8006142C(rdram, ctx);
    for (;;) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        const gpr p = current_process(rdram);
        if (distance(rdram) > MEM_H(kTargetDistance, p)) {
            break;
        }
        // Running out of the 128 frames leads to the same routine as having no room behind.
        MEM_W(GameProcess::budget, p) = SUB32(MEM_W(GameProcess::budget, p), 1);
        if (MEM_W(GameProcess::budget, p) == 0) {
            func_800625FC(rdram, ctx);
            return;
        }
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Get-up and the end of a reaction ----

ZRV_FUNC void func_80061E78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    face_opponent(rdram, ctx);
    func_80061320(rdram, ctx);
    MEM_W(GameProcess::budget, current_process(rdram)) = 64;
    do {
        // The sequence steps before the first sleep, so the stance moves on at once from the
        // cursor func_80061320 kept or chose.
        func_8000E184(rdram, ctx);
        sleep(rdram, ctx, 1);
        const gpr p = current_process(rdram);
        MEM_W(GameProcess::budget, p) = SUB32(MEM_W(GameProcess::budget, p), 1);
    } while (MEM_W(GameProcess::budget, current_process(rdram)) != 0);
    continue_as(rdram, ctx, kGetUpEnd);
}

ZRV_FUNC void func_800612F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006C3B0(rdram, ctx);
    MEM_H(GameProcess::last_reaction_code, current_process(rdram)) = 0;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
