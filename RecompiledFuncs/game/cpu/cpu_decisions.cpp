// The computer fighter's decisions: its entry and the wait for the fight,
// the default decision it returns to after every action, the choice by
// distance band with its skill-level draws and routine lists, closing in,
// backing off and holding the distance, and the small actions the tree
// hands over to.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::data;

namespace {

// Chance tables and routine lists of the cartridge data.
constexpr int32_t kFarList = int32_t(0x800A9084);
// Lists for the higher skill levels: this one is used from level 6, while the second-band and
// close lists change over from level 5.
constexpr int32_t kFarListHigh = int32_t(0x800A9098);
constexpr int32_t kThirdList = int32_t(0x800A90A8);
constexpr int32_t kSecondList = int32_t(0x800A90C0);
constexpr int32_t kSecondListHigh = int32_t(0x800A90DC);
constexpr int32_t kNearList = int32_t(0x800A9108);
// Read by chance in func_8005E558, not picked from like the lists around it.
constexpr int32_t kJumpChance = int32_t(0x800A911C);
constexpr int32_t kCloseList = int32_t(0x800A913C);
constexpr int32_t kCloseListHigh = int32_t(0x800A9150);
constexpr int32_t kExtraAttack = int32_t(0x800A9250);

// Routines continued as.
constexpr int32_t kWaitForFight = int32_t(0x8005DDC8);
// These are the addresses of the routines whose names carry the same digits. continue_as goes by
// the address alone, so each value must match its routine.
constexpr int32_t kNearBand = int32_t(0x8005E4D4);
constexpr int32_t kSecondBand = int32_t(0x8005E388);
constexpr int32_t kThirdBand = int32_t(0x8005E2C0);
constexpr int32_t kFarBand = int32_t(0x8005E1BC);
constexpr int32_t kFarBackOff = int32_t(0x8005E26C);
// An exception in this group: it is handed to func_8005FE30 as the test to run, not continued as.
constexpr int32_t kBandTest = int32_t(0x8005E794);
constexpr int32_t kCloseIn = int32_t(0x8005E81C);
constexpr int32_t kBackOff = int32_t(0x8005E920);
constexpr int32_t kStepInChoice = int32_t(0x8005DFB8);
constexpr int32_t kJumpInAttack = int32_t(0x8005F040);
constexpr int32_t kApproach = int32_t(0x8005F00C);
constexpr int32_t kCloseAttack = int32_t(0x8005F1C0);
constexpr int32_t kCloseAttackHigh = int32_t(0x8005F2A8);
constexpr int32_t kJumpAttack = int32_t(0x8005F8A8);
constexpr int32_t kOpponentThrows = int32_t(0x8005EF68);
constexpr int32_t kNearAttack = int32_t(0x80060344);
// Both repeat a move up to seven times; A plays animation 15 and B animation 14.
constexpr int32_t kAirRepeatA = int32_t(0x80060734);
constexpr int32_t kAirRepeatB = int32_t(0x80060768);

// The band the distance 166-204 is held in.
constexpr int32_t kBandLow = 166;
// Both limits belong to the band, so 166 and 204 themselves are held.
constexpr int32_t kBandHigh = 204;
constexpr uint32_t kWallNear = 64;

inline bool wall_near(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Answers with the smaller edge distance, and stores it over edge_dist_left when the right one
    // is smaller. Do not read that field as the left edge afterwards.
    func_800614DC(rdram, ctx);
    return U32(ctx->r2) < kWallNear;
}

inline bool draw(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t per_mille) {
    // Out of 1000, so 300 is a chance of 30 in 100.
    ctx->r4 = per_mille;
    func_8006E50C(rdram, ctx);
    return ctx->r2 == kYes;
}

// A frame `skip` bytes past the kept cursor, held two passes; the cursor
// back at the kept value after.
inline void pose_frame(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t skip) {
    // budget must already hold the script start. Since the cursor returns to it after every call,
    // each skip counts from the start and not from the previous frame.
    gpr p = current_process(rdram);
    MEM_W(GameProcess::anim_cursor, p) = ADD32(MEM_W(GameProcess::anim_cursor, p), skip);
    step_owner(rdram, ctx);
    sleep(rdram, ctx, 2);
    func_80062714(rdram, ctx);
    p = current_process(rdram);
    MEM_W(GameProcess::anim_cursor, p) = MEM_W(GameProcess::budget, p);
}

}  // namespace

// ---- Entry and the default decision ----

ZRV_FUNC void func_8005DD70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8003F6A0(rdram, ctx);
    continue_as(rdram, ctx, kWaitForFight);
}

// Waits for the fight to start; characters 14 and 19 may open with their
// own routine.
ZRV_FUNC void func_8005DDC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006264C(rdram, ctx);
    func_8006CEFC(rdram, ctx);
    const gpr character = own_character(rdram);
    // The draw is made only for these two characters; all others go straight to the default
    // decision.
    if ((character == 14 || character == 19) && draw(rdram, ctx, 300)) {
        ctx->r4 = character == 14 ? 8 : 27;
        func_80072020(rdram, ctx);
        return;
    }
    continue_as(rdram, ctx, default_decision_entry);
}

ZRV_FUNC void func_8005DEA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Clears the last reaction code before anything is decided, so a new decision does not start
    // with the old one.
    func_800612F8(rdram, ctx);
    func_8003DACC(rdram, ctx);
    func_80062714(rdram, ctx);
    func_8000FAC0(rdram, ctx);
    // Turning comes before every attack choice, and the bands are looked at only by a fighter that
    // faces the opponent.
    if (faces_away(rdram, ctx)) {
        continue_as(rdram, ctx, turn_around_entry);
        return;
    }
    ctx->r4 = 16;
    func_80068650(rdram, ctx);
    // The pose sleeps for several passes and then returns here. The tests below therefore see the
    // situation after it, not before.
    if (yes(rdram, ctx, func_8006D038)) {
        func_80060124(rdram, ctx);
    }
    // Comes back when no extra attack is drawn, and the decision goes on.
    func_800600B4(rdram, ctx);
    if (yes(rdram, ctx, func_800617A8)) {
        continue_as(rdram, ctx, kOpponentThrows);
        return;
    }
    func_8005E05C(rdram, ctx);
}

ZRV_FUNC void func_8005DFB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    continue_as(rdram, ctx, chance(rdram, ctx, step_in_chance) ? close_in_attack_entry : kApproach);
}

// ---- The distance bands ----

ZRV_FUNC void func_8005E05C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // With less than 116 behind the fighter, the bands are skipped and the choice is only between
    // attacking and approaching.
    if (yes(rdram, ctx, func_80061B2C)) {
        func_8005DFB8(rdram, ctx);
        return;
    }
    const gpr p = current_process(rdram);
    MEM_W(GameProcess::last_distance, p) = distance(rdram);
    const uint32_t d = U32(MEM_W(GameProcess::last_distance, p));
    // Each limit belongs to the band above it: 54 is near, 55 and 95 are second, 96 and 191 are
    // third, 192 is far. The comparison is unsigned, so a negative distance would count as far.
    continue_as(rdram, ctx, d < 55 ? kNearBand : d < 96 ? kSecondBand : d < 192 ? kThirdBand : kFarBand);
}

ZRV_FUNC void func_8005E1BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (yes(rdram, ctx, func_8007F628)) {
        pick(rdram, ctx, kFarList);
        return;
    }
    // Tested before the jump reaction, so an opponent coming closer leads to the back-off routine
    // without a jump draw.
    if (yes(rdram, ctx, func_80061878)) {
        continue_as(rdram, ctx, kFarBackOff);
        return;
    }
    func_8005E558(rdram, ctx);
    if (ctx->r2 == kNo) {
        pick(rdram, ctx, kFarList);
        return;
    }
    func_80062B68(rdram, ctx);
    func_8005F478(rdram, ctx);
}

ZRV_FUNC void func_8005E26C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8005E594(rdram, ctx);
    // Reached only after the late-round back-off has had its chance. Levels 0 to 5 use the
    // ordinary list.
    pick(rdram, ctx, level(rdram) < 6 ? kFarList : kFarListHigh);
}

ZRV_FUNC void func_8005E2C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (yes(rdram, ctx, func_8007F628)) {
        continue_as(rdram, ctx, kJumpAttack);
        return;
    }
    // The back-off is offered before the jump test here, whereas the near band offers it only once
    // no jump is being answered.
    func_8005E594(rdram, ctx);
    func_8005E558(rdram, ctx);
    if (ctx->r2 == kNo) {
        pick(rdram, ctx, kThirdList);
        return;
    }
    continue_as(rdram, ctx, kJumpAttack);
}

ZRV_FUNC void func_8005E388(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8005E558(rdram, ctx);
    if (ctx->r2 == kNo) {
        // The chance is drawn only when func_8006835C says yes; otherwise the list for the level
        // is used.
        if (yes(rdram, ctx, func_8006835C) && chance(rdram, ctx, second_chance)) {
            continue_as(rdram, ctx, kCloseAttack);
            return;
        }
        pick(rdram, ctx, level(rdram) > 4 ? kSecondListHigh : kSecondList);
        return;
    }
    // An opponent in the air and moving towards the fighter gets a different answer from one that
    // is not.
    continue_as(rdram, ctx, yes(rdram, ctx, func_80061878) ? jump_move_entry : jump_at_near_entry);
}

ZRV_FUNC void func_8005E4D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8005E558(rdram, ctx);
    if (ctx->r2 == kNo) {
        func_80068314(rdram, ctx);
        func_8005E594(rdram, ctx);
        pick(rdram, ctx, kNearList);
        return;
    }
    continue_as(rdram, ctx, jump_move_entry);
}

// React to a jump: only when the opponent is in the air, with the level's
// chance.
ZRV_FUNC void func_8005E558(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006CDCC(rdram, ctx);
    // A no from func_8006CDCC stays in r2 as the answer. Callers compare r2 with kNo directly, so
    // the result of the draw is turned into the same two values.
    if (ctx->r2 != kNo) {
        ctx->r2 = chance(rdram, ctx, kJumpChance) ? kYes : kNo;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Backs off late in the round, with a draw of 300 per mille; the draw is
// made only then.
ZRV_FUNC void func_8005E594(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Applies from stage 4 on. The low edge of the band is passed on as the distance, and the
    // fighter then goes over to holding that band.
    if (MEM_H(0, round_stage) > 3 && draw(rdram, ctx, 300)) {
        ctx->r4 = 192;
        ctx->r5 = kBandLow;
        func_8005EE08(rdram, ctx);
        continue_as(rdram, ctx, hold_band_entry);
        return;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Holding the distance ----

ZRV_FUNC void func_8005E614(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 128;
    // The test is passed by address, so func_8005E794 must keep answering in r2 with 0x8000 or
    // 0x4000.
    ctx->r5 = kBandTest;
    func_8005FE30(rdram, ctx);
    const int32_t d = distance(rdram);
    // Measured afresh after the wait: 107 attacks, 108 to 165 backs off, 205 and more closes in.
    // From 166 to 204 the wait ended for another reason, such as a near wall, and the default
    // decision follows.
    continue_as(rdram, ctx,
                d < 108 ? close_in_attack_entry : d < kBandLow ? kBackOff : d > kBandHigh ? kCloseIn : default_decision_entry);
}

// 0x8000 once the fighter leaves the band (or comes near the wall).
ZRV_FUNC void func_8005E794(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // A near wall counts as leaving the band even at a distance of 180.
    const bool out = wall_near(rdram, ctx) || distance(rdram) < kBandLow || distance(rdram) > kBandHigh;
    ctx->r2 = out ? kYes : kNo;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8005E81C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    face_opponent(rdram, ctx);
    func_80061484(rdram, ctx);
    do {
        if (faces_away(rdram, ctx)) {
            continue_as(rdram, ctx, turn_around_entry);
            return;
        }
        sleep(rdram, ctx, 1);
        // Closing in goes on to the low edge, not just back inside the band: from 230 the fighter
        // walks on past 204 until the distance is 166 or less.
        step_and_tick(rdram, ctx);
    } while (distance(rdram) > kBandLow);
    continue_as(rdram, ctx, hold_band_entry);
}

ZRV_FUNC void func_8005E920(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    face_opponent(rdram, ctx);
    func_8006142C(rdram, ctx);
    do {
        if (faces_away(rdram, ctx)) {
            continue_as(rdram, ctx, turn_around_entry);
            return;
        }
        sleep(rdram, ctx, 1);
        step_and_tick(rdram, ctx);
        // The wall is tested before the opponent's closeness, so when both apply the fighter
        // chooses between attack and approach instead of always attacking.
        if (wall_near(rdram, ctx)) {
            continue_as(rdram, ctx, kStepInChoice);
            return;
        }
        if (distance(rdram) < 108) {
            continue_as(rdram, ctx, close_in_attack_entry);
            return;
        }
    } while (distance(rdram) < kBandLow);
    // Reached at 166 or more. Starting at 120, the fighter backs off until then unless the wall,
    // the opponent or a turn interrupts it.
    continue_as(rdram, ctx, hold_band_entry);
}

// ---- Small actions of the tree ----

// The opponent announces a throw: step back when near, else wait it out.
ZRV_FUNC void func_8005EF68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // From 76 on, the fighter waits with func_800617A8 as the test, the same one that recognised
    // the announced action 0x503.
    if (distance(rdram) < 76) {
        func_8005EFE0(rdram, ctx);
        return;
    }
    ctx->r4 = 96;
    ctx->r5 = S64(int32_t(0x800617A8));
    func_8005FEB4(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8005EFE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 64;
    ctx->r5 = 102;
    func_8005EE08(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8005F11C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Levels 0 and 1 jump in; all higher levels use the close attack.
    continue_as(rdram, ctx, level(rdram) < 2 ? kJumpInAttack : kCloseAttack);
}

ZRV_FUNC void func_8005F1C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 64;
    ctx->r5 = 51;
    func_8005EC4C(rdram, ctx);
    func_80068314(rdram, ctx);
    // Asked only after func_8005EC4C has run, so it reflects the opponent's state at the end of
    // that step and not at the start of the attack.
    if (yes(rdram, ctx, func_8006CDCC)) {
        func_8005F8A8(rdram, ctx);
        return;
    }
    // From level 5 the high list is used without asking func_8006D068.
    if (level(rdram) > 4) {
        continue_as(rdram, ctx, kCloseAttackHigh);
        return;
    }
    if (yes(rdram, ctx, func_8006D068)) {
        continue_as(rdram, ctx, kNearAttack);
        return;
    }
    pick(rdram, ctx, kCloseList);
}

ZRV_FUNC void func_8005F2A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    pick(rdram, ctx, kCloseListHigh);
}

// The extra attack draw of the lower levels; returns when it does not hit.
ZRV_FUNC void func_800600B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Both conditions are needed: levels 0 to 4, and a setting in cpu_extra_attacks that is not
    // zero.
    if (level(rdram) < 5 && MEM_HU(0, cpu_extra_attacks) != 0) {
        ctx->r4 = kExtraAttack;
        func_800609E4(rdram, ctx);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_800600FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The same pose as a complete action. The default decision calls func_80060124 itself because
    // it has to carry on afterwards.
    func_80060124(rdram, ctx);
    end_action(rdram, ctx);
}

// The three-step pose: two frames shown from further into animation 4,
// each held two passes, then its own frame.
ZRV_FUNC void func_80060124(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(GameProcess::action_code, current_process(rdram)) = 0x301;
    select_animation(rdram, ctx, 0, 4);
    const gpr p = current_process(rdram);
    // Keeps the script start for pose_frame, which puts the cursor back from here after each
    // frame.
    MEM_W(GameProcess::budget, p) = MEM_W(GameProcess::anim_cursor, p);
    // Two words in, then one word in, then the start: the animation's opening is shown backwards,
    // for six passes in all.
    pose_frame(rdram, ctx, 8);
    pose_frame(rdram, ctx, 4);
    step_owner(rdram, ctx);
    sleep(rdram, ctx, 2);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_800601F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Characters 30 and 31 as opponents get the repeated move even when they are on the ground.
    if (yes(rdram, ctx, func_80061654) || yes(rdram, ctx, func_8006CDCC) || yes(rdram, ctx, func_8007F628)) {
        continue_as(rdram, ctx, kAirRepeatB);
        return;
    }
    func_8003FF90(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_8006028C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // The air test comes first, so func_8006D068 matters only for an opponent on the ground.
    if (yes(rdram, ctx, func_8006CDCC)) {
        continue_as(rdram, ctx, kAirRepeatA);
        return;
    }
    if (yes(rdram, ctx, func_8006D068)) {
        continue_as(rdram, ctx, kNearAttack);
        return;
    }
    func_8005CDBC(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80060344(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // func_8005F1C0 and func_8006028C test this before continuing here; the repeat catches an
    // opponent that has jumped since.
    if (yes(rdram, ctx, func_8006CDCC)) {
        continue_as(rdram, ctx, kAirRepeatA);
        return;
    }
    func_8005CC80(rdram, ctx);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_800603B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    // Wraps one routine as a complete action, so it can be continued as by its address.
    func_8004ED60(rdram, ctx);
    end_action(rdram, ctx);
}
