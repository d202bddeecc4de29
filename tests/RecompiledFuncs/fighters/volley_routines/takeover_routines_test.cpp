// The dropped object, the swap and the floating opponent; the pin and the
// two squeezes; the overlay image, the partner object and the sliding
// copy; the pull-in with its repeating sounds.
#include <gtest/gtest.h>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace volley;

// Runs fighter routines one at a time up to the call that ends or replaces them, with the
// functions they call faked. The fakes record their arguments and, where a handler is set, change
// game memory during the run, which is how a test plays movement or a newly made object. A routine
// of the opponent's side needs that side's process made current first. The assertions then compare
// the records left in memory with the recorded calls, and a loop over cases resets the fakes
// before each run so that call counts start afresh.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_800057C0)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_80005868)
ZRV_FAKE(func_800061DC)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DC24)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E20C)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_80022F98)
ZRV_FAKE(func_80024C50)
ZRV_FAKE(func_80026E20)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_800270D4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003E1A0)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006C9F8)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D8D0)
ZRV_FAKE(func_8006D940)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(process_exec)

namespace {

class Takeover : public Routine {};

// A speed at most 1740 either way after the first damping ends the loop
// after one tick.
TEST_F(Takeover, FloatingOpponentIsDampedUntilSlow) {
    // The counts agree with a speed that keeps 7/8 of itself each tick: -1988 becomes about -1740
    // and stops at once, while -2100 becomes about -1837, still too fast, and then about -1608 on
    // the second tick.
    const struct { int32_t v; int ticks; } cases[] = {{1900, 1}, {-1988, 1}, {-2100, 2}, {40000, 24}};
    for (const auto& k : cases) {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kOppProc;
        m.w(kOpponent + 0x10) = uint32_t(k.v);
        // Doubles as a state: -1 until the 45-tick wait, then the count of one-tick waits, and -2
        // once the stop has been checked. Stops before the wait or after the check are thereby
        // ignored, and the final -2 proves that the stop was reached.
        int ticks = -1;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
            if (uint32_t(ctx->r4) == 45) {
                ticks = 0;
            } else if (uint32_t(ctx->r4) == 1 && ticks >= 0) {
                ++ticks;
            }
        });
        fakes().on("func_8003DB54", [&](uint8_t*, zrv_context*) {
            if (ticks >= 0) {
                EXPECT_EQ(ticks, k.ticks) << k.v;
                ticks = -2;
            }
        });
        EXPECT_EQ(c.run_to_exit(func_800210EC), "func_8006D628");
        EXPECT_EQ(ticks, -2) << k.v;
    }
}

TEST_F(Takeover, FloatingOpponentTakesTheFightersTablesAndIsLaunchedDown) {
    m.w(addr::kProcessCurrent) = kOppProc;
    m.w(kObject + 0x58) = 0x80600000;
    m.w(kObject + 0x5C) = 0x80610000;
    // Scripting from inside the handler gives each start an answer, however many the routine
    // makes.
    fakes().on("func_8005A380", [&](uint8_t*, zrv_context*) { fakes().script("func_8005A380", {0x80420000}); });
    EXPECT_EQ(c.run_to_exit(func_800210EC), "func_8006D628");
    EXPECT_EQ(m.w(kOpponent + 0x58), 0x80600000u);
    EXPECT_EQ(m.w(kOpponent + 0x5C), 0x80610000u);
    EXPECT_EQ(m.w(0x80420000 + 0x420), 0x80600000u);
    EXPECT_EQ(m.w(0x80420000 + 0x424), 0x80610000u);
    // The fifth argument travels on the stack, after the four in registers.
    const FakeCall launch = call_of("func_8006EC50");
    EXPECT_EQ((std::vector<uint32_t>{launch.a[0], launch.a[1], launch.a[2], launch.a[3], launch.stack[0]}),
              (std::vector<uint32_t>{kOpponent, 0, 111411, 27852, 4095}));
    EXPECT_EQ(m.h(kOppProc + 0x3F8), 200 - 149);
}

TEST_F(Takeover, SwapPutsBackOnlyTheFightersX) {
    m.h(kObject + 0x14) = 100;
    m.h(kObject + 0x18) = 50;
    // Stands in for a move of the fighter on both axes, so that a routine restoring neither, or
    // both, would fail below.
    fakes().on("func_8006D9E8", [&](uint8_t*, zrv_context*) {
        m.h(kObject + 0x14) = 300;
        m.h(kObject + 0x18) = 80;
    });
    EXPECT_EQ(c.run_to_exit(func_80020E44), "process_exec");
    EXPECT_EQ(m.h(kObject + 0x14), 100);
    EXPECT_EQ(m.h(kObject + 0x18), 80);
    EXPECT_EQ(m.w(kProc + 8), 0x80020F48u);
}

class Squeeze : public Routine {
protected:
    void SetUp() override {
        // The base set-up has to come first, because it writes the fighter records that the words
        // below add to.
        Routine::SetUp();
        m.w(kProc + 0x41C) = 0x80610000;
        m.w(kOpponent + 0x58) = 0x80600000;
        m.w(kObject + 0x58) = 0x80600000;
    }
};

TEST_F(Squeeze, KindsMoveTheOpponentByTheirRoutinesDistances) {
    // The first distance belongs to func_800216C4, the second to func_80021980. Kind 4 departs
    // from the usual -40 and -76 in the second one alone, 18 and 26 in both; 3, 17 and 27 sit
    // beside these kinds and 200 far away, to catch a case that reaches too wide.
    const struct { uint16_t kind; int32_t first, second; } cases[] = {
        {4, -40, -100}, {3, -40, -76}, {17, -40, -76}, {18, -24, -100}, {26, -24, -100}, {27, -40, -76}, {200, -40, -76}};
    for (const auto& k : cases) {
        for (zrv_func_t* routine : {func_800216C4, func_80021980}) {
            fakes().reset();
            m.hu(kOpponent + 0x38) = k.kind;
            EXPECT_EQ(c.run_to_exit(routine), "process_exec");
            EXPECT_EQ(int32_t(call_of("func_8006D940").a[0]), routine == func_800216C4 ? k.first : k.second)
                << k.kind;
        }
    }
}

TEST_F(Squeeze, ThreeSqueezesPressTheOpponentDownBy84) {
    m.hu(kOpponent + 0x38) = 5;
    m.h(kOpponent + 0x48) = 120;
    m.h(kOpponent + 0x2A) = 118;
    uint32_t current_at_effect = 0;
    // Each call overwrites this, so the check below is on the last of the three. The effect has to
    // run with the opponent's process as the current one.
    fakes().on("func_80042934", [&](uint8_t*, zrv_context*) { current_at_effect = m.w(addr::kProcessCurrent); });
    EXPECT_EQ(c.run_to_exit(func_800216C4), "process_exec");
    // The top goes to 164 while the height shrinks to 36, so the bottom is still at 200, the floor
    // line.
    EXPECT_EQ(m.h(kOpponent + 0x18), 200 - 120 + 84);
    EXPECT_EQ(m.h(kOpponent + 0x48), 120 - 84);
    EXPECT_EQ(m.h(kOpponent + 0x2A), 118 - 84);
    EXPECT_EQ(current_at_effect, kOppProc);
    EXPECT_EQ(count("func_80042934"), 3u);
    EXPECT_EQ(m.w(kOpponent + 0x24) & 2, 0u);
}

TEST_F(Squeeze, CopiesOfThePinSitAtTheirDepths) {
    for (uint32_t flag : {0u, 1u}) {
        fakes().reset();
        m.w(kProc + 0x440) = flag;
        // Set again for each flag, as the run before may have changed them.
        m.w(kObject + 0x58) = 0x80600000;
        m.w(kProc + 0x41C) = 0x80610000;
        fakes().script("func_8006DBC8", {0x80398000});
        EXPECT_EQ(c.run_to_exit(func_8002157C), "func_8005A69C");
        EXPECT_EQ(m.h(0x80398000 + 0x1C), flag ? 1111 : 0);
        EXPECT_EQ(call_of("func_8006E02C").a[1], kObject);
    }
}

class Slide : public Routine {};

TEST_F(Slide, OverlayImageScriptByKind) {
    // Kind 11 has a script of its own; its neighbours 10 and 12 share the other one.
    for (const auto& [kind, script] : {std::pair{11, 0x803EB6E0u}, std::pair{10, 0x803EB6D0u}, std::pair{12, 0x803EB6D0u}}) {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kOppProc;
        m.hu(kOpponent + 0x38) = uint16_t(kind);
        m.w(kOppProc + 0x418) = kOpponent;
        // Taken during the call, since the script has to be in place before the image is made. The
        // handler then puts a new object in +0x418, and the kind must land on that object. As the
        // three kinds differ, a value left from an earlier round can't pass.
        uint32_t at_make = 0;
        fakes().on("func_8006DA14", [&](uint8_t*, zrv_context*) {
            at_make = m.w(kOppProc + 0x41C);
            m.w(kOppProc + 0x418) = 0x80398000;
        });
        EXPECT_EQ(c.run_to_exit(func_80021E34), "func_8006D628");
        EXPECT_EQ(at_make, script) << kind;
        EXPECT_EQ(call_of("func_8006DA14").a[0], 0x803EEED4u);
        EXPECT_EQ(m.hu(0x80398000 + 0x38), kind);
        EXPECT_EQ(count("func_80024C50"), 4u);
    }
}

// The copy stops as soon as it is more than 700 pixels from the fighter
// and stays stopped.
TEST_F(Slide, SlidingCopyStopsPast700EitherWay) {
    const uint32_t y = 0x80398000;
    for (int16_t dir : {int16_t(1), int16_t(-1)}) {
        fakes().reset();
        // The routine loops for good, so the run is cut off by the budget's exception. It leaves
        // plenty of ticks after the stop for a copy that started again to be noticed.
        fakes().tick_budget = 10 + 40;
        m.w(addr::kProcessCurrent) = kOppProc;
        m.w(kOppProc + 0x418) = kOpponent;
        m.w(kOppProc + 0x3BC) = kObject;
        m.h(kObject + 0x14) = 0;
        fakes().on("func_8006DA14", [&](uint8_t*, zrv_context*) { m.w(kOppProc + 0x418) = y; });
        // The copy moves 100 a tick while it has a speed.
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            if (m.w(y + 0x0C) != 0) {
                m.h(y + 0x14) = int16_t(m.h(y + 0x14) + dir * 100);
            }
        });
        // Gives the copy the speed passed as second argument, which switches on the movement in
        // the sleep handler. At 100 a step, 700 is not yet past the limit and 800 is, so a stop
        // there leaves exactly 800.
        fakes().on("func_8007F27C", [&](uint8_t*, zrv_context* ctx) { m.w(y + 0x0C) = uint32_t(ctx->r5); });
        m.h(y + 0x14) = 0;
        bool budget = false;
        try {
            c.run_to_exit(func_80022414);
        } catch (const TickBudgetExceeded&) {
            budget = true;
        }
        EXPECT_TRUE(budget) << "it never ends by itself";
        EXPECT_EQ(m.w(y + 0x0C), 0u);
        EXPECT_EQ(m.h(y + 0x14), dir * 800) << "stopped at the first tick past 700";
        EXPECT_EQ(call_of("func_8007F27C", 1).a[1], 0x80000u);
        EXPECT_NE(m.hu(y + 0x50) & 0x8001, 0u);
    }
}

TEST_F(Slide, PartnerIsSteppedOnItsOwnScriptAndReleased) {
    const uint32_t n = 0x80398000;
    m.w(kObject + 0x58) = 0x80600000;
    m.w(kProc + 0x41C) = 0x80610000;
    fakes().script("func_8006DBC8", {n});
    fakes().on("func_8006DBC8", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = n; });
    fakes().on("func_8000F910", [&](uint8_t*, zrv_context* ctx) {
        if (uint32_t(ctx->r5) == 7) {
            m.w(kProc + 0x41C) = 0x80620000;
        }
    });
    std::vector<std::pair<uint32_t, uint32_t>> partner_steps;
    // The partner and the fighter share the script word +0x41C of one process, so the routine has
    // to swap positions around each partner step. Adding 4 here shows whether the advance is kept:
    // the second step must begin at 0x80620004, not at the fighter's 0x80610000 or back at the
    // partner's start.
    fakes().on("func_8000E20C", [&](uint8_t*, zrv_context* ctx) {
        partner_steps.push_back({uint32_t(ctx->r4), m.w(kProc + 0x41C)});
        m.w(kProc + 0x41C) = m.w(kProc + 0x41C) + 4;
    });
    EXPECT_EQ(c.run_to_exit(func_80021F68), "process_exec");
    ASSERT_EQ(partner_steps.size(), 9u);
    for (size_t i = 0; i < partner_steps.size(); ++i) {
        EXPECT_EQ(partner_steps[i].first, n);
    }
    EXPECT_EQ(partner_steps[0].second, 0x80620000u);
    EXPECT_EQ(partner_steps[1].second, 0x80620004u) << "N keeps its own script position";
    EXPECT_EQ(m.w(kProc + 0x418), kObject);
    EXPECT_EQ(call_of("func_80001730").a[0], n);
    EXPECT_EQ(call_of("func_8006D730").a[1], 0x800221E4u);
}

class Pull : public Routine {};

TEST_F(Pull, OpponentWithinSixStopsAfterOneTick) {
    // The distance is tested after the pull, so one already at 6 is still pulled once. With the
    // fake moving one pixel a call, 8 becomes 7, still too far, and then 6, which ends the loop
    // after two pulls.
    for (const auto& [dx, steps] : {std::pair{6, 1}, std::pair{-6, 1}, std::pair{8, 2}}) {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kOppProc;
        m.h(kObject + 0x14) = 100;
        m.h(kOpponent + 0x14) = int16_t(100 + dx);
        fakes().on("func_8006EC00", [&](uint8_t*, zrv_context*) {
            m.h(kOpponent + 0x14) = int16_t(m.h(kOpponent + 0x14) - (dx > 0 ? 1 : -1));
        });
        EXPECT_EQ(c.run_to_exit(func_80023104), "func_8006D628");
        const auto pulls = fakes().calls_of("func_8006EC00");
        ASSERT_EQ(pulls.size(), size_t(steps)) << dx;
        EXPECT_EQ(pulls[0].a[2], 19660u);
        EXPECT_EQ(pulls[0].a[0], kOppProc);
        EXPECT_EQ(pulls[0].a[1], kOpponent);
        EXPECT_EQ(m.w(kOpponent + 0x24) & 0x30, 0x20u);
    }
}

TEST_F(Pull, PoseEndsTheSoundProcessAndSilencesTheSounds) {
    fakes().script("func_8005A380", {0x80420000});
    EXPECT_EQ(c.run_to_exit(func_8002301C), "process_exec");
    EXPECT_EQ(call_of("func_8005A380").a[0], 256u);
    EXPECT_EQ(call_of("func_8005A488").a[0], 0x80420000u);
    EXPECT_EQ(call_of("func_800057C0", 0).a[0], 6u);
    EXPECT_EQ(call_of("func_800057C0", 1).a[0], 7u);
    // The sounds have to be silenced before the process that repeats them is ended; the order is
    // checked on the first of the two.
    EXPECT_LT(first("func_800057C0"), first("func_8005A488"));
}

}  // namespace
