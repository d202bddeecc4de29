// The wrap-around leap with its two hooks, the descending figure's sound
// process and lift, and the bouncing carry's arithmetic.
#include <map>

#include "action_fixture.h"

using namespace kit;
using namespace actions;

namespace {

// Drives the leap with its wrap and contact hooks, a repeating sound process, a descending figure
// and a bouncing carry. For the leap, a fake of func_8006EC50 plays the per-tick loop and calls
// the hook whose address is in process memory; the wrap hook replaces itself there with the
// contact hook. For the figure and the carry, hooks on the sleep call add each object's speed to
// its position, so the routines see real movement. Positions and speeds are 16.16 fixed point,
// with the whole pixels in the upper half.
constexpr uint32_t kMoveTable = 0x800AFDB0;
// Made-up address for the record that the move table points to, indexed by the fighter's kind; its
// word at +0x5C is what the contact test receives.
constexpr uint32_t kKindRecord = 0x80540000;

// The leap loop as its text has it, over `ticks` ticks: the hook of
// +0x438 installed, then every tick the object moved by its speed and the
// hook of +0x3D8 called; the hook may end the action inside.
void leap_loop(GameMemory& m, int ticks) {
    fakes().on("func_8006EC50", [&m, ticks](uint8_t* rdram, zrv_context* ctx) {
        // The contact hook starts a second leap with no x speed and the hook word cleared. Running
        // the loop for that call too would overwrite the hook and the speed of the leap in
        // progress.
        if (m.w(kProc + 0x438) == 0 && uint32_t(ctx->r5) == 0) {
            return;  // the drop
        }
        m.w(kProc + 0x3D8) = m.w(kProc + 0x438);
        m.w(kFighter + 0x0C) = uint32_t(ctx->r5);
        // Game memory holds the hooks' game addresses, which are not callable here, so they are
        // mapped to the recompiled functions. An address that is not listed makes at() throw.
        const std::map<uint32_t, zrv_func_t*> hooks = {{0x8001AC08, func_8001AC08}, {0x8001AD08, func_8001AD08}};
        for (int i = 0; i < ticks; ++i) {
            m.h(kFighter + 0x14) += int16_t(int32_t(m.w(kFighter + 0x0C)) >> 16);
            // Read anew on each tick because the wrap hook changes this word while the loop runs.
            const uint32_t hook = m.w(kProc + 0x3D8);
            if (hook != 0) {
                hooks.at(hook)(rdram, ctx);
            }
        }
    });
}

// With the view at 50 the edges are 50 and 50 + 319 = 369. Moving left at 50 or less puts the
// fighter at 369, and moving right at 369 or more puts it at 50. The direction must match the
// edge, so a speed of 0 never wraps. After a wrap the flag bits 0x420 are cleared and the contact
// hook is installed.
TEST_F(Actions, WrapHookWrapsAtEitherEdgeOnceAndIgnoresAStandingFighter) {
    const struct {
        int32_t speed;
        int16_t x;
        int16_t after;
        bool wrapped;
    } cases[] = {{-0x10000, 50, 369, true}, {-0x10000, 40, 369, true}, {-0x10000, 51, 51, false},
                 {0x10000, 369, 50, true},  {0x10000, 400, 50, true},  {0x10000, 368, 368, false},
                 {0, 40, 40, false},        {0, 400, 400, false}};
    for (const auto& k : cases) {
        SetUp();
        m.h(kViewX) = 50;
        m.w(kFighter + 0x0C) = uint32_t(k.speed);
        m.h(kFighter + 0x14) = k.x;
        m.w(kFighter + 0x24) = 0x421;
        m.w(kProc + 0x3D8) = 0x8001AC08;
        // A recognisable pattern, so that a word the hook leaves alone can be told from one it
        // wrote.
        for (uint32_t w : {0x420u, 0x424u, 0x42Cu}) {
            m.w(kProc + w) = 0x5A5A5A5A;
        }
        c.call(func_8001AC08);
        EXPECT_EQ(m.h(kFighter + 0x14), k.after) << k.speed << " at " << k.x;
        EXPECT_EQ(m.w(kProc + 0x3D8), k.wrapped ? 0x8001AD08u : 0x8001AC08u);
        EXPECT_EQ(m.w(kFighter + 0x24), k.wrapped ? 0x001u : 0x421u);
        EXPECT_EQ(fakes().names(), std::vector<std::string>{"func_8006C7FC"});
        if (k.speed == 0) {
            EXPECT_EQ(m.w(kProc + 0x420), 0x5A5A5A5Au) << "no comparison";
            EXPECT_EQ(m.w(kProc + 0x424), 0x5A5A5A5Au);
        }
    }
}

// Each of the 60 scripted replies lacks the contact bit 0x8000, so the leap runs its full length
// and ends through the closing step and a restart.
TEST_F(Actions, LeapThatLandsWithoutContactClosesAndRestarts) {
    m.h(kViewX) = 50;
    m.h(kFighter + 0x14) = 60;
    m.hu(kFighter + 0x38) = 5;
    // Kind 5 selects the table word at 5 * 4, which proves that the lookup uses the fighter's kind
    // and not the first entry.
    m.w(kMoveTable + 5 * 4) = kKindRecord;
    m.w(kKindRecord + 0x5C) = 0x80541000;
    leap_loop(m, 60);  // the leap fake moves right: past the right edge once
    for (int i = 0; i < 60; ++i) {
        fakes().script("func_8003E620", {0x4000});
    }
    EXPECT_EQ(c.run_to_exit(func_8001AB24), "process_exec");
    EXPECT_EQ(m.w(kProc + 8), 0x8005C300u);
    const auto leap = fakes().calls_of("func_8006EC50")[0];
    EXPECT_EQ(leap.a[1], 0x80000u);
    EXPECT_EQ(leap.a[2], uint32_t(-0x36666));
    EXPECT_EQ(leap.a[3], 0x4400u);
    EXPECT_EQ(leap.stack[0], 3u);
    EXPECT_EQ(leap.stack[1], 0x10008u);
    // The wrap came on tick 39 (60 + 39 * 8 >= 369); the contact hook ran
    // the other 21 ticks and never took over.
    const auto tests = fakes().calls_of("func_8003E620");
    ASSERT_EQ(tests.size(), 21u);
    EXPECT_EQ(tests[0].a[0], 0x80541000u);
    EXPECT_EQ(tests[0].a[1], 1u);
    // The wrap replaces x instead of carrying the overshoot: 372 becomes 50, and 21 more ticks of
    // 8 pixels lead to 218.
    EXPECT_EQ(m.h(kFighter + 0x14), 50 + 21 * 8);
    EXPECT_TRUE(fakes().calls_of("func_8006D730").empty());
    EXPECT_EQ(fakes().names()[fakes().calls.size() - 2], "func_80026FC4");
}

// The first tick takes x from 365 to 373 and wraps. The next two ticks test for contact, the first
// reply without bit 0x8000 and the second with it, so exactly two tests are logged before the
// opponent is handed its reaction.
TEST_F(Actions, ContactAfterTheWrapDropsOnTheOpponentAndEndsTheAction) {
    m.h(kViewX) = 50;
    m.h(kFighter + 0x14) = 365;  // wraps on the first tick
    m.w(kMoveTable) = kKindRecord;
    leap_loop(m, 10);
    fakes().script("func_8003E620", {0x4000, 0x8000});
    EXPECT_EQ(c.run_to_exit(func_8001AB24), "process_exec");
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 2u);
    const auto handed = fakes().calls_of("func_8006D730");
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].a[1], 0x8001AE04u);
    const auto leaps = fakes().calls_of("func_8006EC50");
    ASSERT_EQ(leaps.size(), 2u);
    EXPECT_EQ(leaps[1].a[1], 0u);
    EXPECT_EQ(leaps[1].a[2], 55705u);
    EXPECT_EQ(leaps[1].a[3], 41779u);
    EXPECT_EQ(leaps[1].stack[0], 30u);
    EXPECT_EQ(leaps[1].stack[1], 0xFFFFFFFFu);
    EXPECT_EQ(m.w(kProc + 0x438), 0u);
    EXPECT_EQ(m.w(kProc + 0x444), 41779u);
    const int handed_at = index_of("func_8006D730");
    // The search for the second leap starts at the hand-over, as the first leap has the same call
    // name.
    EXPECT_EQ(ticks_between(handed_at, index_of("func_8006EC50", size_t(handed_at))), 4u);
    EXPECT_EQ(fakes().calls_of("func_80026FC4").size(), 1u);
}

// Sounds fall on ticks 0, 14 and 28. The stop word is set during tick 29 and the process ends at
// once, so it is looked at on each tick and not only when a sound is due.
TEST_F(Actions, SoundProcessRingsEveryFourteenTicksUntilStopped) {
    uint32_t ticks = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        if (++ticks == 29) {
            m.w(kProc + 0x440) = 1;
        }
    });
    EXPECT_EQ(c.run_to_exit(func_8001AF28), "func_8005A69C");
    EXPECT_EQ(ticks, 29u);
    EXPECT_EQ(a0s("func_800054A8"), (std::vector<uint32_t>{7, 7, 7}));
    EXPECT_EQ(index_of("func_800054A8"), 0);
}

TEST_F(Actions, DescendingFigureLiftsTheOpponentByItsOwnRise) {
    constexpr uint32_t kFigure = kNewObjects;
    m.h(kViewY) = 0;
    m.h(kOpponent + 0x18) = 150;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        // Whole words are added, so fractions of a pixel build up as they do in the objects' 16.16
        // positions.
        for (uint32_t o : {kFigure, kOpponent}) {
            m.w(o + 0x18) += m.w(o + 0x10);
        }
    });
    // Both heights are taken at the moment the opponent is given a new reaction; the entry address
    // 0x80024708 marks the lift, other entries the hold.
    int16_t figure_at_hold = 0, figure_at_lift = 0;
    fakes().on("func_8006D730", [&](uint8_t*, zrv_context* ctx) {
        (uint32_t(ctx->r5) == 0x80024708 ? figure_at_lift : figure_at_hold) = m.h(kFigure + 0x18);
    });
    EXPECT_EQ(c.run_to_exit(func_8001AFC0), "func_8005A69C");
    EXPECT_EQ(m.h(kFigure + 0x1C), 85);
    EXPECT_EQ(fakes().calls_of("func_8006DBC8")[0].a[0], 0x800CA74Cu);
    EXPECT_EQ(fakes().calls_of("func_8006DBC8")[0].a[1], 0x800CA7A8u);
    EXPECT_LE(figure_at_lift, 200 - 160);
    EXPECT_GE(figure_at_hold, 200 - 84);
    // Both rose together from the hold, by the same amount.
    EXPECT_EQ(150 - m.h(kOpponent + 0x18), figure_at_hold - figure_at_lift);
    // The same word that ends the sound process in the test above, here in the first child's
    // process.
    EXPECT_EQ(m.w(kChildren + 0x440), 1u) << "the sound process told to stop";
    EXPECT_EQ(a0s("func_8000E13C"), (std::vector<uint32_t>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(m.w(kOpponent + 0x10), 0u);
    EXPECT_EQ(m.w(kOpponent + 0x0C), 0u);
}

// Seven bounces are followed. From one to the next the launch speed grows by a quarter and the
// gravity by a half, while the carried object stays 30 pixels above the fighter.
TEST_F(Actions, BouncingCarryGrowsItsLaunchAndGravityAndKeepsTheOffset) {
    constexpr uint32_t kQ = 0x80398000;
    m.h(kProc + 0x3F8) = 150;
    m.w(kFighter + 0x18) = uint32_t(160) << 16;  // starts below its line
    m.w(kFighter + 0x14) = uint32_t(100) << 16;
    m.w(kQ + 0x14) = uint32_t(90) << 16;
    m.w(kQ + 0x18) = uint32_t(130) << 16;
    fakes().on("func_8006EC00", [&](uint8_t*, zrv_context*) { m.w(kFighter + 0x0C) = 0x19999; });
    std::vector<int32_t> launches, gravities;
    int32_t before_tick = 0;
    bool first_tick = false;
    fakes().on("func_8006EC00", [&](uint8_t*, zrv_context*) {
        m.w(kFighter + 0x0C) = 0x19999;
        launches.push_back(int32_t(m.w(kFighter + 0x10)));
        before_tick = int32_t(m.w(kFighter + 0x10));
        first_tick = true;
    });
    uint32_t first_bounce_ticks = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        // Gravity is not logged anywhere, so it is derived from the change in y speed between the
        // launch and the first sleep after it.
        if (first_tick) {
            gravities.push_back(int32_t(m.w(kFighter + 0x10)) - before_tick);
            first_tick = false;
        }
        first_bounce_ticks += launches.size() == 1 ? 1 : 0;
        // The offset holds on every tick, before the object update.
        EXPECT_EQ(m.h(kQ + 0x14), m.h(kFighter + 0x14) - 10 + 1);
        EXPECT_EQ(m.h(kFighter + 0x18) - m.h(kQ + 0x18), 30);
        EXPECT_EQ(m.w(kQ + 0x10), m.w(kFighter + 0x10));
        for (uint32_t o : {kFighter, kQ}) {
            m.w(o + 0x14) += m.w(o + 0x0C);
            m.w(o + 0x18) += m.w(o + 0x10);
        }
    });
    EXPECT_EQ(c.run_to_exit(func_8001B338, {kQ}), "process_exec");
    // The first launch is about -18.7 pixels a tick and the first gravity about 0.53. Six growth
    // steps bring them to about -71.3 and 6.05. The shifts repeat the integer rounding, so the
    // lists must match exactly.
    std::vector<int32_t> u = {-0x12B333}, g = {0x8800};
    for (int i = 1; i < 7; ++i) {
        u.push_back(u.back() + (u.back() >> 2));
        g.push_back(g.back() + (g.back() >> 1));
    }
    EXPECT_EQ(launches, u);
    EXPECT_EQ(gravities, g);
    EXPECT_NEAR(u[6] / 65536.0, -71.3, 0.05);
    EXPECT_NEAR(g[6] / 65536.0, 6.05, 0.01);
    // A launch of 18.7 against a gravity of 0.53 takes about 70 ticks to come down. Landing at
    // once, because the start at 160 is already below the line at 150, would give a far smaller
    // count.
    EXPECT_GT(first_bounce_ticks, 60u) << "the bounce below the line rose first";
    EXPECT_EQ(a0s("func_800054A8"), std::vector<uint32_t>(7, 129));
    EXPECT_EQ(fakes().calls_of("func_8006D730")[0].a[1], 0x8001B23Cu);
    EXPECT_EQ(m.h(kFighter + 0x18), 150);
    EXPECT_EQ(m.w(kQ + 0x24) & 0x80, 0x80u);
    EXPECT_EQ(m.w(kFighter + 0x24) & 0x80, 0x80u);
}

}  // namespace
