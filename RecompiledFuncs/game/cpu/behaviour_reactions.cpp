// The behaviour set's reaction routines: a chance or a test, then a
// decline (the interrupted action goes on) or one of the set's attacks,
// rushes or the throw; and the stance-and-watch action they share.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/behaviour_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::cpu::behaviour;
using namespace recompiled::game::data;

namespace {

using Frame = StackFrame<0x18, 0>;

// Game entry addresses. The first three are targets for continue_as, while kCloseCodeTest is
// func_8006AC34, passed to wait_on as its condition.
constexpr int32_t kRush21C = int32_t(0x8006955C);
constexpr int32_t kRush21B = int32_t(0x800697D0);
constexpr int32_t kThrow = int32_t(0x8006A32C);
constexpr int32_t kCloseCodeTest = int32_t(0x8006AC34);

// The chance `per_mille`; then the stance-and-watch action when the chance
// table answers no, and the rush 0x21C within 89, else `far`.
inline void rush_or(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t per_mille, int32_t far) {
    // The order fixes the odds: at 800 per mille, 200 in 1000 decline before the chance table is
    // consulted, and the distance matters only after both say yes.
    if (!draw(rdram, ctx, per_mille)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    if (!yes(rdram, ctx, func_8006ACFC)) {
        func_8006A9C8(rdram, ctx);
        return;
    }
    // A distance of 88 takes the rush 0x21C, and 89 already takes `far`, which must be an entry
    // address because it goes to continue_as.
    continue_as(rdram, ctx, distance(rdram) < 89 ? kRush21C : far);
}

}  // namespace

ZRV_FUNC void func_8006A690(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (distance(rdram) < 115) {
        func_80061204(rdram, ctx);
        return;
    }
    // A decline for distance also clears the last reaction; func_8006AA10 does the same, but
    // leaves it alone when its chance fails.
    clear_last_reaction(rdram);
    decline_and_leave(rdram, ctx);
}

ZRV_FUNC void func_8006A710(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // No chance is drawn here, so this reaction never declines.
    continue_as(rdram, ctx, distance(rdram) < 89 ? kRush21C : kRush21B);
}

ZRV_FUNC void func_8006A7C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // The far answer is func_80069350, which ends the action without a rush.
    rush_or(rdram, ctx, 800, int32_t(0x80069350));
}

ZRV_FUNC void func_8006A8C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    rush_or(rdram, ctx, 870, kRush21B);
}

ZRV_FUNC void func_8006AA10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // The chance is 75 when ahead on health and rounds, otherwise the difficulty's entry.
    if (!yes(rdram, ctx, func_8006ACA4)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    if (distance(rdram) < 90) {
        func_80061204(rdram, ctx);
        return;
    }
    clear_last_reaction(rdram);
    decline_and_leave(rdram, ctx);
}

ZRV_FUNC void func_8006AAC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (!yes(rdram, ctx, func_8006ACA4)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    // Past the gate this one never declines: above 166 it takes func_80069350, and at 166 or
    // nearer func_80061204.
    if (distance(rdram) > 166) {
        func_80069350(rdram, ctx);
        return;
    }
    func_80061204(rdram, ctx);
}

ZRV_FUNC void func_8006AB58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (!draw(rdram, ctx, 700)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    func_80069430(rdram, ctx);
}

ZRV_FUNC void func_8006ABAC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (draw(rdram, ctx, 500)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    // Reached by the half that did not decline, so out of 1000 about 200 strike and 300 go on to
    // the wait.
    if (draw(rdram, ctx, 400)) {
        func_80069148(rdram, ctx);
        return;
    }
    // The wait gets a budget of 192 and a test that says yes once the opponent's code is 0x620.
    wait_on(rdram, ctx, func_8005FEB4, 192, kCloseCodeTest);
    stand(rdram, ctx, 64);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8006AF08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // 115 still qualifies and 116 does not. The distance is not checked again after the wait, so
    // the throw follows wherever the opponent then stands.
    if (draw(rdram, ctx, 500) && distance(rdram) < 116) {
        wait_on(rdram, ctx, func_8005FEB4, 64, air_test_entry);
        continue_as(rdram, ctx, kThrow);
        return;
    }
    decline_and_leave(rdram, ctx);
}

ZRV_FUNC void func_8006AFD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (draw(rdram, ctx, 500)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    stand(rdram, ctx, 128);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8006B030(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // Unlike func_80069D54, which falls back to the main decision, a failed gate here lets the
    // interrupted action go on.
    if (yes(rdram, ctx, func_80061878) && draw(rdram, ctx, 350) && distance(rdram) < 103) {
        continue_as(rdram, ctx, int32_t(0x8006A5E0));
        return;
    }
    decline_and_leave(rdram, ctx);
}

// Within 116: the guarded advance beyond 89, else 8 frames facing the
// opponent and a random attack or throw.
ZRV_FUNC void func_8006B0F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (!draw(rdram, ctx, 750) || distance(rdram) >= 116) {
        decline_and_leave(rdram, ctx);
        return;
    }
    // Splits the accepted range: 90 to 115 takes the guarded advance, 89 and below the short wait.
    if (distance(rdram) > 89) {
        func_8006A128(rdram, ctx);
        return;
    }
    // The budget is lowered before it is tested, so 8 gives exactly eight passes, each sleeping
    // one frame and then turning to the opponent.
    MEM_W(GameProcess::budget, current_process(rdram)) = 8;
    do {
        sleep(rdram, ctx, 1);
        face_opponent(rdram, ctx);
        const gpr p = current_process(rdram);
        MEM_W(GameProcess::budget, p) = ADD32(MEM_W(GameProcess::budget, p), -1);
    } while (MEM_W(GameProcess::budget, current_process(rdram)) != 0);
    // One bit of the random word decides, an even choice if the bits are uniform: set takes
    // func_8006A2F0, clear func_8006A5E0.
    if ((U32(random_word(rdram, ctx)) & (1u << 27)) != 0) {
        func_8006A2F0(rdram, ctx);
        return;
    }
    func_8006A5E0(rdram, ctx);
}

// Faces the opponent in the stance, watches for projectiles, ends.
ZRV_FUNC void func_8006A9C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // rush_or comes here when func_8006ACFC says no. The reaction has been taken by then, so it
    // finishes with end_action, not a decline.
    Frame::enter(rdram, ctx);
    face_opponent(rdram, ctx);
    func_800763C0(rdram, ctx);
    func_80065454(rdram, ctx);
    func_80065524(rdram, ctx);
    end_action(rdram, ctx);
}
