// The computer fighter's reactions gated by a chance of its skill level:
// a failed draw declines (the interrupted action goes on), a successful
// one answers by distance; a few first wait for a situation. Also the
// character's special response and the distance test with a random limit.
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::data;

namespace {

// func_80063DF8 writes this word and func_80063E78 reads it back during the wait, both through the
// current process, so nothing else may use it for that process in between.
constexpr int32_t kLimit = 0x3CC;  // air_routine's word, a distance limit here

constexpr int32_t kSlotChance = int32_t(0x800A98CC);
// One table gates func_800648B0, func_80064D6C, func_80065094 and both entries of near_then_close,
// so changing its values shifts all of these reactions together.
constexpr int32_t kAnswerChance = int32_t(0x800A9BBC);
constexpr int32_t kCloseChance = int32_t(0x800A9B68);
constexpr int32_t kDispatchList = int32_t(0x800A99A4);
constexpr int32_t character_specials_b = int32_t(0x800A9A7C);  // word per character

// Guest addresses of routines, handed over as numbers to the waits and to continue_as. kLimitTest
// is func_80063E78 below, and kThrowAnswer is the func_800601F4 that func_8006531C calls directly.
constexpr int32_t kLimitTest = int32_t(0x80063E78);
constexpr int32_t kOpponentLanded = int32_t(0x80061740);
constexpr int32_t kBeyond128 = int32_t(0x800679E4);
constexpr int32_t kProjectileGuard = int32_t(0x80065200);
constexpr int32_t kThrowAnswer = int32_t(0x800601F4);

// The frame is left when the draw fails: the reaction is declined.
inline bool drawn(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t table) {
    if (chance(rdram, ctx, table)) {
        return true;
    }
    // The caller's frame is gone after this, so on false the caller must return at once and must
    // not leave the frame again. It also has to enter its frame before calling drawn.
    decline_and_leave(rdram, ctx);
    return false;
}

}  // namespace

// The C++ result of chance is dropped. Callers ask through yes(), so the answer has to stand in r2
// when the frame is left.
ZRV_FUNC void func_80063D60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    chance(rdram, ctx, kSlotChance);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80063D84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (yes(rdram, ctx, func_80063D60)) {
        func_8006111C(rdram, ctx);
    }
    // Reached on both outcomes: a successful draw adds func_8006111C first, and the interrupted
    // action still goes on afterwards.
    decline_and_leave(rdram, ctx);
}

// Steps in place until the opponent is at least a random 65-112 away.
ZRV_FUNC void func_80063DF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!yes(rdram, ctx, func_80063D60)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    // The draw from 48 gives 1 to 48, and adding 64 makes the limit: 1 becomes 65 and 48 becomes
    // 112. It must be stored before the wait starts, because the test reads it from the process.
    call1(rdram, ctx, func_8006E490, 48);
    MEM_W(kLimit, current_process(rdram)) = ADD32(ctx->r2, 64);
    call2(rdram, ctx, func_8005FE30, 64, kLimitTest);
    // The result of the wait is not looked at, so this follows whether the opponent got far enough
    // or the 64 frames ran out.
    func_8005F478(rdram, ctx);
}

// The test polled by the wait in func_80063DF8. Reaching the limit counts: with a limit of 65, a
// distance of 65 answers kYes and 64 answers kNo.
ZRV_FUNC void func_80063E78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = U32(distance(rdram)) >= U32(MEM_W(kLimit, current_process(rdram))) ? kYes : kNo;
}

ZRV_FUNC void func_800648B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!drawn(rdram, ctx, kAnswerChance)) {
        return;
    }
    // A distance of 88 gets func_8005F11C, 89 the hold band.
    if (distance(rdram) < 89) {
        func_8005F11C(rdram, ctx);
        return;
    }
    continue_as(rdram, ctx, hold_band_entry);
}

ZRV_FUNC void func_80064D6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!drawn(rdram, ctx, kAnswerChance)) {
        return;
    }
    // At 152 func_80060520 runs first; at 153 control goes straight to func_800612B0. No return
    // stands between them, so the second would also run if the first came back.
    if (distance(rdram) < 153) {
        func_80060520(rdram, ctx);
    }
    func_800612B0(rdram, ctx);
}

namespace {

// The tests overlap and depend on their order: 88 satisfies both but meets func_8005F11C first,
// 150 gets func_8005F4C8, and 192 falls through to func_80061204. The distance is measured anew
// for the second test.
inline void near_then_close(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!drawn(rdram, ctx, kAnswerChance)) {
        return;
    }
    if (distance(rdram) < 89) {
        func_8005F11C(rdram, ctx);
    }
    if (distance(rdram) < 192) {
        func_8005F4C8(rdram, ctx);
    }
    func_80061204(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_80064E30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    near_then_close(rdram, ctx);
}

// A second entry of the same code.
ZRV_FUNC void func_80064F0C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    near_then_close(rdram, ctx);
}

ZRV_FUNC void func_80065094(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!drawn(rdram, ctx, kAnswerChance)) {
        return;
    }
    // Comes after the draw and before the distance tests, which therefore see where the fighters
    // stand once this call is done.
    call1(rdram, ctx, func_80060A4C, kDispatchList);
    if (distance(rdram) < 192) {
        func_80065250(rdram, ctx);
    }
    if (distance(rdram) < 140) {
        func_8006531C(rdram, ctx);
    }
    if (distance(rdram) >= 180) {
        func_80060520(rdram, ctx);
    }
    continue_as(rdram, ctx, kProjectileGuard);
}

// Approaches with 64 frames and a limit of 166 before func_80060520; func_8006531C uses the same
// approach with the much nearer limit 51.
ZRV_FUNC void func_80065250(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_8005EC4C, 64, 166);
    func_80060520(rdram, ctx);
}

// The band from 140 to 192, both ends included, passes both tests and goes directly to
// func_80065200; 139 and 193 are the first distances outside it.
ZRV_FUNC void func_8006527C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (distance(rdram) < 140) {
        func_8006531C(rdram, ctx);
    }
    if (distance(rdram) > 192) {
        func_8005F31C(rdram, ctx);
    }
    func_80065200(rdram, ctx);
}

ZRV_FUNC void func_8006531C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_8005EC4C, 64, 51);
    func_800601F4(rdram, ctx);
}

// Below level 3 the alternative chance decides; from level 3 on the
// special response always runs, without a draw.
ZRV_FUNC void func_80066334(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (level(rdram) < 3 && !chance(rdram, ctx, alternative_chances)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    func_800663A0(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The owner character's special response.
ZRV_FUNC void func_800663A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Each entry is four bytes, hence the shift by 2: character 5 reads the word at 0x800A9A7C +
    // 20 = 0x800A9A90. The entry is called without a test for 0, so the table must hold a routine
    // for the character.
    ctx->r8 = MEM_W(0, ADD32(character_specials_b, S32(own_character(rdram) << 2)));
    LOOKUP_FUNC(ctx->r8)(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_800664B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!drawn(rdram, ctx, alternative_chances)) {
        return;
    }
    // Gives the opponent up to 80 frames to land. The outcome is not tested, and the distance is
    // read after the wait because it may have changed meanwhile.
    call2(rdram, ctx, func_8005FE30, 80, kOpponentLanded);
    if (distance(rdram) >= 90) {
        func_800603B4(rdram, ctx);
    }
    // Level 5 and up take common routine 22, level 4 and below the ground attack.
    continue_as(rdram, ctx, level(rdram) > 4 ? common_routine22_entry : ground_attack_entry);
}

ZRV_FUNC void func_80066CC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8003DCC4(rdram, ctx);
    call1(rdram, ctx, func_80060B0C, 64);
    // The two calls above run whatever this draw gives, and a failed draw ends the action instead
    // of declining.
    if (chance(rdram, ctx, step_in_chance)) {
        func_8006E454(rdram, ctx);
        // Bit 23 of the random word chooses between the two steps.
        if ((ctx->r2 & 0x800000) != 0) {
            func_80061144(rdram, ctx);
        } else {
            func_8006111C(rdram, ctx);
        }
    }
    end_action(rdram, ctx);
}

// Never declines: a failed draw goes to the stance and the wait too.
ZRV_FUNC void func_800675C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The draw comes first, so it is made at any distance, and the distance matters after a
    // success alone: 58 gets the throw answer, 59 the pose.
    if (chance(rdram, ctx, kCloseChance) && distance(rdram) < 59) {
        continue_as(rdram, ctx, kThrowAnswer);
        return;
    }
    continue_as(rdram, ctx, pose_entry);
}

ZRV_FUNC void func_80067884(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!drawn(rdram, ctx, alternative_chances)) {
        return;
    }
    if (distance(rdram) > 128) {
        continue_as(rdram, ctx, close_attack_entry);
        return;
    }
    if (distance(rdram) < 102) {
        continue_as(rdram, ctx, throw_answer_entry);
        return;
    }
    // Reached from 102 to 128, both included. The wait's result is not read, so the close attack
    // follows even if the opponent has not moved beyond 128.
    call2(rdram, ctx, func_8005FC5C, 64, kBeyond128);
    continue_as(rdram, ctx, close_attack_entry);
}
