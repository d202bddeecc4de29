// The computer fighter's jumps towards and away from the opponent, with
// the routines that run while it is in the air and may attack, and the
// close-range attack its character's tables choose.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::data;

namespace {

// The set-up functions write these fields as whole words and jump reads them back, so a set-up has
// to run before each jump.
constexpr int32_t kJumpAnimMirrored = 0x420;  // low half at +0x422
constexpr int32_t kJumpAnimPlain = 0x424;     // low half at +0x426
// One word with two uses in turn: first the address of the air routine, then the second speed that
// set_jump writes over it. The jump functions therefore save the routine before they run a set-up.
constexpr int32_t kJumpFollowUp = 0x438;      // then the second speed
constexpr int32_t kJumpSpeed = 0x444;
constexpr int32_t kSpeed = 0x33333;             // 3.2
constexpr int32_t kSecondSpeed = 0x59999;       // 5.6
constexpr int32_t kTowardsAnim = 26;
constexpr int32_t kAwayAnim = 27;

// One signed 16-bit code for each character; choose_attack tells its three kinds apart.
constexpr int32_t kCloseAttackCodes = int32_t(0x800A9160);
// A table of 4-byte list addresses, indexed by the low 15 bits of a code.
constexpr int32_t kCloseAttackLists = int32_t(0x800A91C8);
constexpr int32_t kCommonAttackLists = int32_t(0x800A9240);

constexpr int32_t kChooseByDistance = int32_t(0x8005E05C);
// This and the next four are addresses of functions below, for example 0x8005FA00 for
// func_8005FA00. Air routines are stored in the process as numbers, so the address is needed and
// not a C++ pointer.
constexpr int32_t kAirAttackHigh = int32_t(0x8005FA00);
constexpr int32_t kAirAttackLow = int32_t(0x8005FA28);
constexpr int32_t kCrossOver = int32_t(0x8006048C);
constexpr int32_t kAirFollowUp = int32_t(0x8005F92C);
constexpr int32_t kFarAirAttack = int32_t(0x80060054);

// The jump values: `positive` gives +3.2 and +5.6 with animations 27
// (mirrored) and 26, else -3.2 and -5.6 with 26 and 27.
inline void set_jump(uint8_t* rdram, bool positive) {
    const gpr p = current_process(rdram);
    MEM_W(kJumpSpeed, p) = positive ? kSpeed : -kSpeed;
    // This destroys a routine address kept in the same word, so callers must have saved it or must
    // store it again afterwards.
    MEM_W(kJumpFollowUp, p) = positive ? kSecondSpeed : -kSecondSpeed;
    MEM_W(kJumpAnimMirrored, p) = positive ? kAwayAnim : kTowardsAnim;
    MEM_W(kJumpAnimPlain, p) = positive ? kTowardsAnim : kAwayAnim;
}

inline bool owner_left_of_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = current_process(rdram);
    func_8006D228(rdram, ctx);
    return ctx->r2 == kYes;
}

// Call this after a set-up and before the jump. In the other order set_jump would replace the
// routine with a speed.
inline void set_follow_up(uint8_t* rdram, int32_t routine) {
    MEM_W(kJumpFollowUp, current_process(rdram)) = routine;
}

// The jump with the prepared values; never returns.
inline void jump(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    // Memory is big-endian, so the low half of the word lies at +2: animation 26 is stored as
    // 0x0000001A, and the half at +0 would read 0.
    ctx->r4 = MEM_HU(kJumpAnimMirrored + 2, p);
    ctx->r5 = MEM_HU(kJumpAnimPlain + 2, p);
    ctx->r6 = MEM_W(kJumpSpeed, p);
    ctx->r7 = MEM_W(kJumpFollowUp, p);
    func_8003DD84(rdram, ctx);
}

// An air attack, then the end of the action.
inline void attack_and_end(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* attack) {
    attack(rdram, ctx);
    end_action(rdram, ctx);
}

// The character's close-range attack from its code table and lists,
// handed to `move` (never returns).
inline void choose_attack(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t codes, int32_t lists, zrv_func_t* move) {
    // The character number is doubled because each code takes 2 bytes.
    ctx->r16 = S32(MEM_H(0, ADD32(codes, S32(own_character(rdram) << 1))));
    // Tested before the list bit because -1 has bit 15 set too; the other way round it would be
    // taken for list 0x7FFF. A character with -1 has no attack here and walks in.
    if (S32(ctx->r16) == -1) {
        func_8005F00C(rdram, ctx);
        return;
    }
    // Bit 15 marks a list instead of a single attack. The code 0x8003, for example, means list 3,
    // whose address lies 12 bytes into the table.
    if ((ctx->r16 & 0x8000) != 0) {
        // r17 has to keep the list address across the call below, which is why the callers enter a
        // frame that saves two registers.
        ctx->r17 = MEM_W(0, ADD32(lists, S32((ctx->r16 & 0x7FFF) << 2)));
        // The first halfword of a list is its number of entries; the attacks follow it.
        int32_t n = MEM_H(0, ctx->r17);
        if (level(rdram) < 4) {
            // Below level 4 the draw covers only the first half of the list, rounded down: 6
            // entries become 3 and 5 become 2. The order of a list therefore matters.
            n /= 2;
        }
        ctx->r4 = n;
        func_8006E490(rdram, ctx);
        // The drawn number is used directly as a halfword index: 1 is the first attack, while 0
        // would read the count itself.
        ctx->r16 = S32(MEM_H(0, ADD32(ctx->r17, S32(ctx->r2 << 1))));
    }
    ctx->r4 = ctx->r16;
    move(rdram, ctx);
}

}  // namespace

// ---- Jump set-ups ----

ZRV_FUNC void func_8005FA50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // An owner left of the opponent has to move in the positive direction to come nearer, so yes
    // gives +3.2.
    set_jump(rdram, owner_left_of_opponent(rdram, ctx));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8005FAFC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The same question with the answer turned round, so the jump leads away.
    set_jump(rdram, !owner_left_of_opponent(rdram, ctx));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Jumps (none returns) ----

// Towards, with the follow-up routine in +0x438 as the air routine.
ZRV_FUNC void func_8005F850(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    // Saved before the set-up, which writes the second speed over this word.
    ctx->r16 = MEM_W(kJumpFollowUp, current_process(rdram));
    // The direction is worked out afresh here, so an earlier set-up by a caller does not decide
    // it. What counts from the caller is the routine stored after that set-up.
    func_8005FA50(rdram, ctx);
    MEM_W(GameProcess::air_routine, current_process(rdram)) = S32(ctx->r16);
    jump(rdram, ctx);
}

ZRV_FUNC void func_8005F828(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The word may still hold a second speed such as 0x59999 from a set-up. Without the 0 it would
    // be taken for the address of an air routine.
    set_follow_up(rdram, 0);
    func_8005F850(rdram, ctx);
}

// Away: the kept follow-up goes back into +0x438, so the jump's second
// speed is the follow-up itself.
ZRV_FUNC void func_8005F7C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = MEM_W(kJumpFollowUp, current_process(rdram));
    func_8005FAFC(rdram, ctx);
    const gpr p = current_process(rdram);
    MEM_W(kJumpFollowUp, p) = S32(ctx->r16);
    // After func_8005F79C the kept value is 0, so both the air routine and the second speed are 0.
    MEM_W(GameProcess::air_routine, p) = S32(ctx->r16);
    jump(rdram, ctx);
}

ZRV_FUNC void func_8005F79C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_follow_up(rdram, 0);
    func_8005F7C4(rdram, ctx);
}

ZRV_FUNC void func_8005F774(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Nothing is stored first: the word at +0x438 is used as it stands, so whoever starts this
    // routine must have put an air routine there.
    func_8005F850(rdram, ctx);
}

ZRV_FUNC void func_8005F8A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8005F8D0(rdram, ctx);
}

// The jump attack: from level 4 on with the air follow-up.
ZRV_FUNC void func_8005F8D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8005FA50(rdram, ctx);
    // Levels 0 to 3 jump with 0 as the air routine, so no attack is started from it; higher levels
    // get func_8005F92C.
    if (level(rdram) < 4) {
        func_8005F828(rdram, ctx);
        return;
    }
    set_follow_up(rdram, kAirFollowUp);
    func_8005F850(rdram, ctx);
}

// Jumps in from 144 to 192 away; otherwise walks in.
ZRV_FUNC void func_8005F040(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const int32_t d = distance(rdram);
    if (d < 144 || d > 192) {
        func_8005F00C(rdram, ctx);
        return;
    }
    func_8005FA50(rdram, ctx);
    // The jump starts at 144 or more and this routine attacks at 102 or less, so at least 42 must
    // be covered before the attack comes.
    set_follow_up(rdram, kFarAirAttack);
    func_8005F850(rdram, ctx);
}

// The same jump as in func_8005F040 but with no distance test, so that choice lies with the
// caller, and with another air routine.
ZRV_FUNC void func_8005F0DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8005FA50(rdram, ctx);
    set_follow_up(rdram, near_air_follow_up_entry);
    func_8005F850(rdram, ctx);
}

ZRV_FUNC void func_80060424(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80068314(rdram, ctx);
    // Stored just before the process moves on, so that the jump routine started by address finds
    // func_8006048C as its air routine.
    set_follow_up(rdram, kCrossOver);
    continue_as(rdram, ctx, jump_with_follow_up_entry);
}

ZRV_FUNC void func_8005F618(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8005F640(rdram, ctx);
}

// Jumps away unless the edge behind is near.
ZRV_FUNC void func_8005F640(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80061598(rdram, ctx);
    // The space behind is compared as an unsigned number: 89 goes to the other choice, 90 jumps.
    if (U32(ctx->r2) < 90) {
        continue_as(rdram, ctx, kChooseByDistance);
        return;
    }
    func_8005FAFC(rdram, ctx);
    func_8005F79C(rdram, ctx);
}

ZRV_FUNC void func_8005F6B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The speed is passed through the process because func_8005F710 is started by address and
    // reads it from there.
    MEM_W(kJumpSpeed, current_process(rdram)) = 0;
    continue_as(rdram, ctx, int32_t(0x8005F710));
}

ZRV_FUNC void func_8005F710(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = MEM_W(kJumpSpeed, current_process(rdram));
    func_80076DA0(rdram, ctx);
    continue_as(rdram, ctx, move_end_entry);
}

// ---- Air follow-ups: called each frame of the jump ----

ZRV_FUNC void func_8005F92C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // 128 still attacks. Beyond that the function returns, and the jump asks again on the next
    // frame.
    if (distance(rdram) <= 128) {
        // The process moves on to the attack routine, so this check is not repeated for the rest
        // of the jump.
        continue_as(rdram, ctx, yes(rdram, ctx, func_8006CDCC) ? kAirAttackHigh : kAirAttackLow);
        return;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Started by address from func_8005F92C, so no direct call to it appears. It uses the same attack
// as func_8005FFF4.
ZRV_FUNC void func_8005FA00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    attack_and_end(rdram, ctx, func_800766E8);
}

ZRV_FUNC void func_8005FA28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    attack_and_end(rdram, ctx, func_80076608);
}

ZRV_FUNC void func_8005FFF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // 102 attacks, 103 lets the jump go on. The attack is called directly here, without restarting
    // the process as func_8005F92C does.
    if (distance(rdram) < 103) {
        attack_and_end(rdram, ctx, func_800766E8);
        return;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80060054(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (distance(rdram) < 103) {
        attack_and_end(rdram, ctx, func_80076608);
        return;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Attacks once the jump has carried the owner level with or past the
// opponent.
ZRV_FUNC void func_8006048C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr p = current_process(rdram);
    const gpr own = current_owner(rdram);
    // +0x424 held an animation for the jump, which was read before the flight began, so the word
    // is free for the owner's position. The next set-up writes it anew.
    MEM_W(0x424, p) = MEM_H(GameObject::pos_x, own);
    MEM_W(0x428, p) = MEM_H(GameObject::pos_x, MEM_W(GameProcess::opponent, p));
    const int32_t me = MEM_W(0x424, p);
    const int32_t them = MEM_W(0x428, p);
    // The direction of flight decides which side counts as past. Moving right towards an opponent
    // at 160, an owner at 159 waits and at 160 attacks; moving left, 160 or less attacks.
    const bool past = MEM_W(GameObject::vel_x, own) > 0 ? me >= them : them >= me;
    if (past) {
        attack_and_end(rdram, ctx, func_80076608);
        return;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Attack choices (none returns) ----

ZRV_FUNC void func_8005F2CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // A level below 3 settles it without calling func_8007F628. func_8005F31C asks that question
    // again for itself, since it can also be entered alone.
    if (level(rdram) < 3 || yes(rdram, ctx, func_8007F628)) {
        func_8005F3F4(rdram, ctx);
        return;
    }
    func_8005F31C(rdram, ctx);
}

ZRV_FUNC void func_8005F478(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8005F5F0(rdram, ctx);
    // r2 still holds the answer of func_8005F5F0 and must be read first, because the second call
    // replaces it.
    if (ctx->r2 == kNo || yes(rdram, ctx, func_8007F628)) {
        func_8005F3F4(rdram, ctx);
        return;
    }
    func_8005F4C8(rdram, ctx);
}

ZRV_FUNC void func_8005F3F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // 56 attacks from the ground, 57 walks in.
    if (distance(rdram) < 57) {
        continue_as(rdram, ctx, ground_attack_entry);
        return;
    }
    func_8005F00C(rdram, ctx);
}

ZRV_FUNC void func_8005F31C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    if (yes(rdram, ctx, func_8007F628)) {
        func_8005F3F4(rdram, ctx);
        return;
    }
    // Codes chosen here go to func_80045050. func_8005F4C8 has the same steps but other tables,
    // and gives its codes to func_80076F70.
    choose_attack(rdram, ctx, kCloseAttackCodes, kCloseAttackLists, func_80045050);
}

// Reading: "the same" as func_8005F31C includes its first test.
ZRV_FUNC void func_8005F4C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    if (yes(rdram, ctx, func_8007F628)) {
        func_8005F3F4(rdram, ctx);
        return;
    }
    choose_attack(rdram, ctx, attack_codes_a, kCommonAttackLists, func_80076F70);
}

// Skips the tables and hands the fixed code 43 to the move function that func_8005F4C8 uses.
ZRV_FUNC void func_8005F5A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 43;
    func_80076F70(rdram, ctx);
    end_action(rdram, ctx);
}

// The counterpart for the other move function: the fixed code 29 goes to func_80045050, as the
// codes of func_8005F31C do.
ZRV_FUNC void func_8005F5C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 29;
    func_80045050(rdram, ctx);
    end_action(rdram, ctx);
}

// Levels 0 and 1 answer no, so func_8005F478 opens its attack table from level 2, one level
// earlier than func_8005F2CC does. The result is left in r2, and no stack frame is needed.
ZRV_FUNC void func_8005F5F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = level(rdram) < 2 ? kNo : kYes;
}
