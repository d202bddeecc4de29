// The behaviour set's tests and draws (health and rounds, the opponent's
// code, chances by difficulty) and its decision chain: the opening, the
// main decision by range, the close-range sequence, the distance bands,
// the routine-list picks and the standing waits between actions.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/behaviour_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::cpu::behaviour;
using namespace recompiled::game::data;

namespace {

// Game memory addresses, not host pointers. The lists are passed to pick, while kMainRoutines
// (4-byte entries) and the two chance tables (2-byte entries) are indexed through by_selector.
constexpr int32_t kMainList = int32_t(0x800A9E48);
constexpr int32_t kMainRoutines = int32_t(0x800A9E54);
constexpr int32_t kListA = int32_t(0x800A9E64);
constexpr int32_t kListB = int32_t(0x800A9E70);
constexpr int32_t kListC = int32_t(0x800A9E7C);
constexpr int32_t kGroundList = int32_t(0x800A9E88);
constexpr int32_t kNearList = int32_t(0x800A9E98);
constexpr int32_t kFarList = int32_t(0x800A9EAC);
constexpr int32_t kFarListWon = int32_t(0x800A9EC0);
constexpr int32_t kMidList = int32_t(0x800A9EE8);
constexpr int32_t kMidListWon = int32_t(0x800A9EFC);
constexpr int32_t kChanceList = int32_t(0x800A9F1C);
constexpr int32_t kChancesA = int32_t(0x800AA238);
constexpr int32_t kChancesB = int32_t(0x800AA240);

// Entry addresses for continue_as. Each equals the hex part of a func_ name, so kPauseAttack is
// func_80068CC4 and kLeapAttack is func_80069BC0.
constexpr int32_t kMainDecision = int32_t(0x80068880);
constexpr int32_t kPauseAttack = int32_t(0x80068CC4);
constexpr int32_t kTimedStand = int32_t(0x8006925C);
constexpr int32_t kStandFacing = int32_t(0x800692C0);
constexpr int32_t kStrike = int32_t(0x80069148);
constexpr int32_t kWalk = int32_t(0x80069DE4);
constexpr int32_t kLeapAttack = int32_t(0x80069BC0);
constexpr uint32_t kCloseCode = 0x620;
constexpr uint32_t kGroundCode = 0x308;

// The entry of a u16 table for the difficulty selector.
inline int32_t by_selector(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t table, int32_t width) {
    // Returns the entry's address, not its value, so the caller must load it with the access that
    // fits `width`, the entry size in bytes. Selector 3 with width 4 gives table + 12. The table
    // needs an entry for each selector that func_8003A818 can return.
    func_8003A818(rdram, ctx);
    return ADD32(table, S32((ctx->r2 & 0xFFFF) * width));
}

// Both ends hand control over with the caller's frame still entered, so a caller must have nothing
// left to do after this.
inline void draw_or_pick(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t per_mille, int32_t list) {
    if (draw(rdram, ctx, per_mille)) {
        continue_as(rdram, ctx, kPauseAttack);
        return;
    }
    pick(rdram, ctx, list);
}

}  // namespace

// ---- Tests and draws ----

ZRV_FUNC void func_8006AC34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = opponent_code(rdram) == kCloseCode ? kYes : kNo;
}

// The answer is what func_8006E50C leaves in r2. func_8006AC84 has the same body but a different
// caller: this one gates the distance bands, the other serves func_8006ACA4, so a change to one
// chance does not reach the other.
ZRV_FUNC void func_8006AC64(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_8006E50C, 75);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8006AC84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_8006E50C, 75);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Ahead on health and rounds: the chance 75, else the difficulty's.
ZRV_FUNC void func_8006ACA4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (yes(rdram, ctx, func_8006AD30)) {
        func_8006AC84(rdram, ctx);
    } else {
        // by_selector runs first and overwrites r2, then the u16 it points to becomes the chance:
        // selector 2 reads kChancesA + 4.
        call1(rdram, ctx, func_8006E50C, MEM_HU(0, by_selector(rdram, ctx, kChancesA, 2)));
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Unlike func_8006ACA4 this ignores the score, and the chance comes from kChancesB alone. rush_or
// uses it to choose between a rush and the stance action.
ZRV_FUNC void func_8006ACFC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_8006E50C, MEM_HU(0, by_selector(rdram, ctx, kChancesB, 2)));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// 0x8000 when the owner has won a round and the opponent none, and the
// owner's health is at least the opponent's, which is below 84.
ZRV_FUNC void func_8006AD30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r2 = kNo;
    func_8006EF30(rdram, ctx);
    if ((ctx->r2 & 0xFFFF) != 0) {
        // This call replaces the owner's round count in r2, which is why that count is tested
        // before it.
        func_8006EF68(rdram, ctx);
        const gpr p = current_process(rdram);
        const gpr own = health_of(rdram, MEM_W(GameProcess::owner, p));
        const gpr other = health_of(rdram, MEM_W(GameProcess::opponent, p));
        // Equal health counts as ahead: 60 against 60 passes, and so does 84 against 83. With the
        // opponent at 84 the answer is no, however healthy the owner is.
        ctx->r2 = (ctx->r2 & 0xFFFF) == 0 && own >= other && other < 84 ? kYes : kNo;
    } else {
        ctx->r2 = kNo;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8006AEA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    // Compares health alone, without rounds; a tie answers yes.
    ctx->r2 = health_of(rdram, MEM_W(GameProcess::owner, p)) < health_of(rdram, MEM_W(GameProcess::opponent, p)) ? kNo : kYes;
}

// func_8006AE4C from the opponent's side.
ZRV_FUNC void func_8006AE10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    // func_8006AE4C works on the current process, so the opponent's is put in its place for the
    // call. r16 is callee-saved in the MIPS convention and keeps the own process meanwhile.
    MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, ctx->r16);
    func_8006AE4C(rdram, ctx);
    // Must be restored before returning, or later code that reads the current process would act
    // for the opponent.
    MEM_W(0, process_current) = S32(ctx->r16);
    Frame::leave(rdram, ctx);
}

// Reads the rounds won and answers 0x4000 whatever they are: the game's
// own body, whose yes-case is never reached.
ZRV_FUNC void func_8006AE4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006EF30(rdram, ctx);
    ctx->r2 = kNo;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- The decision chain ----

ZRV_FUNC void func_80068780(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // With independent draws, a yes here gives the strike 300 times in 1000, the walk 560 times
    // (800 per mille of the remaining 700) and the main decision 140 times. A no goes straight to
    // the main decision.
    if (yes(rdram, ctx, func_8006BFD8)) {
        if (draw(rdram, ctx, 300)) {
            continue_as(rdram, ctx, kStrike);
            return;
        }
        if (draw(rdram, ctx, 800)) {
            continue_as(rdram, ctx, kWalk);
            return;
        }
    }
    continue_as(rdram, ctx, kMainDecision);
}

// The main decision: the leap attack in the middle range, the close-range
// sequence below 128, else a pick or the difficulty's routine (which may
// return, and then this returns).
ZRV_FUNC void func_80068880(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The draw is made only after the range test says yes, so swapping the two would spend draws
    // on cases that cannot leap.
    if (yes(rdram, ctx, func_8006BC24) && draw(rdram, ctx, 300)) {
        continue_as(rdram, ctx, kLeapAttack);
        return;
    }
    if (distance(rdram) < 128) {
        func_80068AD8(rdram, ctx);
        return;
    }
    if (draw(rdram, ctx, 200)) {
        pick(rdram, ctx, kMainList);
        return;
    }
    // The entry is a game address, which LOOKUP_FUNC turns into a callable function. Selector 2
    // reads kMainRoutines + 8. This is the one path that leaves the frame, since the others hand
    // control over for good.
    const gpr routine = MEM_W(0, by_selector(rdram, ctx, kMainRoutines, 4));
    LOOKUP_FUNC(routine)(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// This and the next two routines differ only in numbers: the pause attack at 333, 500 or 100 per
// mille, otherwise a pick from list A, B or C.
ZRV_FUNC void func_8006897C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    draw_or_pick(rdram, ctx, 333, kListA);
}

ZRV_FUNC void func_800689F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    draw_or_pick(rdram, ctx, 500, kListB);
}

ZRV_FUNC void func_80068A64(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    draw_or_pick(rdram, ctx, 100, kListC);
}

ZRV_FUNC void func_80068AD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    if (yes(rdram, ctx, func_8006AD30) && draw(rdram, ctx, 500)) {
        continue_as(rdram, ctx, kTimedStand);
        return;
    }
    if (draw(rdram, ctx, 200)) {
        stand(rdram, ctx, 15 + random_upto(rdram, ctx, 64));
    }
    // The main decision comes here below 128, so the 166 target is already met unless the gap has
    // grown since, for instance during the stand above. The closer approach to 57 follows the
    // second chance to leap.
    approach_with_budget(rdram, ctx, 256, 166);
    if (yes(rdram, ctx, func_8006BC24) && draw(rdram, ctx, 200)) {
        continue_as(rdram, ctx, kLeapAttack);
        return;
    }
    approach_with_budget(rdram, ctx, 160, 57);
    func_8006CDCC(rdram, ctx);
    // Compared with kNo instead of going through yes, so an answer other than kNo stays in the
    // sequence. Opponent code 0x308 then gets its own follow-up.
    if (U32(ctx->r2) == kNo) {
        func_80068CA0(rdram, ctx);
        return;
    }
    if (opponent_code(rdram) == kGroundCode) {
        func_80069D54(rdram, ctx);
        return;
    }
    func_80068C48(rdram, ctx);
}

ZRV_FUNC void func_80068C48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Closes the loop of the chain: after this step the main decision runs again and returns to
    // the close-range sequence if the distance is still below 128.
    func_800667D4(rdram, ctx);
    continue_as(rdram, ctx, kMainDecision);
}

ZRV_FUNC void func_80068CA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    pick(rdram, ctx, kGroundList);
}

ZRV_FUNC void func_80068CC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8007A44C(rdram, ctx);
    // func_8006AE10 answers no in every case, as func_8006AE4C does, so the draw alone decides:
    // 100 times in 1000 the stand is skipped and the action ends at once.
    if (!yes(rdram, ctx, func_8006AE10) && !draw(rdram, ctx, 100)) {
        stand(rdram, ctx, 31 + random_upto(rdram, ctx, 32));
    }
    end_action(rdram, ctx);
}

// The distance bands; each routine named ends the action.
ZRV_FUNC void func_80068EA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    if (yes(rdram, ctx, func_8006AC64)) {
        func_80069A84(rdram, ctx);
        return;
    }
    // The tests run from near to far, so each needs only its upper edge: 75 takes the first band,
    // 76 to 114 the second, 115 to 178 the third. Reordering them would let a wide band swallow a
    // narrow one.
    if (distance(rdram) < 76) {
        func_80069038(rdram, ctx);
        return;
    }
    if (distance(rdram) < 115) {
        func_80069104(rdram, ctx);
        return;
    }
    if (distance(rdram) < 179) {
        func_800690C0(rdram, ctx);
        return;
    }
    // From 179 up, draws decide how far to close in. Out of 1000, 200 go to func_80069350, 400
    // stop at the far band, 200 at the middle one and 200 at the near one. The distance is not
    // measured again after an approach.
    if (draw(rdram, ctx, 200)) {
        func_80069350(rdram, ctx);
        return;
    }
    approach_with_budget(rdram, ctx, 256, 179);
    if (draw(rdram, ctx, 500)) {
        func_800690C0(rdram, ctx);
        return;
    }
    approach_with_budget(rdram, ctx, 256, 115);
    if (draw(rdram, ctx, 500)) {
        func_80069104(rdram, ctx);
        return;
    }
    approach_with_budget(rdram, ctx, 256, 76);
    func_80069038(rdram, ctx);
}

ZRV_FUNC void func_80069038(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (yes(rdram, ctx, func_8006BFD8) && draw(rdram, ctx, 700)) {
        continue_as(rdram, ctx, kWalk);
        return;
    }
    pick(rdram, ctx, kNearList);
}

ZRV_FUNC void func_800690C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006EF68(rdram, ctx);
    // func_8006EF68 gives the count that func_8006AD30 needs to be zero, the opponent's rounds, so
    // the Won lists apply once the opponent has won a round.
    pick(rdram, ctx, (ctx->r2 & 0xFFFF) != 0 ? kFarListWon : kFarList);
}

ZRV_FUNC void func_80069104(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006EF68(rdram, ctx);
    pick(rdram, ctx, (ctx->r2 & 0xFFFF) != 0 ? kMidListWon : kMidList);
}

ZRV_FUNC void func_80069A84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    pick(rdram, ctx, kChanceList);
}

ZRV_FUNC void func_80069D54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The attack needs the test, the 350 draw and a distance of at most 102; failing one of them
    // leads back to the main decision. func_8006B030 uses the same gate but declines instead.
    if (!(yes(rdram, ctx, func_80061878) && draw(rdram, ctx, 350))) {
        func_80068C48(rdram, ctx);
        return;
    }
    if (distance(rdram) > 102) {
        func_80068C48(rdram, ctx);
        return;
    }
    func_8006A5E0(rdram, ctx);
}

// ---- Standing waits ----

ZRV_FUNC void func_800691B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The 192 frames hold only when func_8006AD30 says yes and control goes straight to
    // func_800692C0. On the other path func_8006925C overwrites the budget with 47 plus a random
    // part.
    MEM_W(GameProcess::budget, current_process(rdram)) = 192;
    continue_as(rdram, ctx, yes(rdram, ctx, func_8006AD30) ? kStandFacing : kTimedStand);
}

ZRV_FUNC void func_8006925C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const int32_t frames = 47 + random_upto(rdram, ctx, 48);
    MEM_W(GameProcess::budget, current_process(rdram)) = frames;
    continue_as(rdram, ctx, kStandFacing);
}

// Stands facing the opponent for `budget` frames, then ends the action.
ZRV_FUNC void func_800692C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8000FAC0(rdram, ctx);
    // The budget must be at least 1 on entry: it is lowered before it is tested, so 0 would become
    // -1 and the loop would run on.
    do {
        func_8000E184(rdram, ctx);
        func_8003DACC(rdram, ctx);
        // Facing away gives up the remaining budget and hands over to func_80060CE0, so end_action
        // below is reached only when the full wait has passed.
        if (faces_away(rdram, ctx)) {
            func_80060CE0(rdram, ctx);
            return;
        }
        sleep(rdram, ctx, 1);
        const gpr p = current_process(rdram);
        MEM_W(GameProcess::budget, p) = ADD32(MEM_W(GameProcess::budget, p), -1);
    } while (MEM_W(GameProcess::budget, current_process(rdram)) != 0);
    end_action(rdram, ctx);
}
