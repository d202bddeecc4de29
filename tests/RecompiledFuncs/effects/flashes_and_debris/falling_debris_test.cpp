// The falling-debris routines against fakes of the object, animation,
// random and process calls.
#include <gtest/gtest.h>

#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

// Seeds guest memory, queues answers for the faked calls and runs a recompiled routine until it
// reaches a call that does not return, then checks positions, child records and tick counts. The
// process record at kProc carries a routine's inputs, and the made object takes its position.
// Queued answers are used up in call order, so a script must list them in the order the routine
// asks. Two of the routines have no end of their own here, and a tick budget stops them.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_800053BC)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8001A08C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E348)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE_NORETURN(func_8007F75C)
ZRV_FAKE(func_8007F8F4)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(process_exec)

namespace {

class Debris : public RoutineTest {
protected:
    void SetUp() override {
        reset();
        hand_out_objects();
    }
};

// The boulder falls unmirrored with its offset added and 24 taken off when
// its point is 160 or more right of the view's left edge, else mirrored.
TEST_F(Debris, BoulderSideFollowsItsPointAgainstTheView) {
    // The values sit on the limit, one below it and left of the view. With the record's 30 they
    // give x = 1160 + 30 - 24 = 1166, then 1159 - 30 + 24 = 1153 and 995 - 30 + 24 = 989.
    for (int16_t from_view : {int16_t(160), int16_t(159), int16_t(-5)}) {
        // Called by hand so that leftover script answers and recorded calls of the previous pass
        // do not count in this one.
        SetUp();
        m.h(kViewX) = 1000;
        m.h(kProc + 0x442) = 3;
        m.h(kProc + 0x446) = int16_t(1000 + from_view);
        // Kind 3 reads the record at 3 * 4 = 12: the x offset at +0 and the y offset at +2.
        m.h(0x800A5438 + 12) = 30;
        m.h(0x800A5438 + 14) = 7;
        m.h(kMade + 0x48) = 40;
        fakes().script("func_8006E490", {1});
        fakes().script("func_8006E348", {0x8000});
        // The word is raised from inside this call, so the routine finds it set only after it has
        // got that far.
        fakes().on("func_800054A8", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x3CC) = 1; });
        EXPECT_EQ(c.run_to_exit(func_800278BC), "func_8007F75C");
        const int16_t m_x = int16_t(1000 + from_view);
        const bool right = from_view >= 160;
        EXPECT_EQ(m.h(kMade + 0x14), right ? m_x + 30 - 24 : m_x - 30 + 24);
        EXPECT_EQ(fakes().calls_of("func_8000E564").size(), right ? 0u : 1u);
        EXPECT_EQ(m.h(kMade + 0x1C), 183);
        // The stopping height is 200 less the object's 40 at +0x48 and the record's 7, which is
        // 153.
        EXPECT_EQ(m.h(kProc + 0x3F8), 200 - 40 - 7);
        EXPECT_EQ(fakes().calls_of("func_8007F75C")[0].a[0], kMade);
    }
}

TEST_F(Debris, BouldersSixAndNineWaitUntilEndedFromOutside) {
    m.h(kProc + 0x442) = 6;
    fakes().script("func_8006E490", {1});
    fakes().script("func_8006E348", {0x8000});
    m.w(kProc + 0x3CC) = 1;
    // Without a budget this run would never return, since the routine keeps sleeping although
    // +0x3CC is already 1. The exception is the expected result here.
    fakes().tick_budget = 500;
    EXPECT_THROW(c.run_to_exit(func_800278BC), TickBudgetExceeded);
    EXPECT_TRUE(fakes().calls_of("func_8007F27C").empty());
}

TEST_F(Debris, FallingAndRisingPiecesSpreadAroundTheirPoint) {
    // The two draws give x = 349 and x = 250, so the piece lands on either side of its point at
    // 300.
    for (uint32_t r : {1u, 100u}) {
        SetUp();
        m.w(kProc + 0x3CC) = 300;
        fakes().script("func_8006E490", {r});
        // Two answers without bit 0x8000 keep the piece going and the third ends it, which makes
        // three ticks.
        fakes().script("func_8006E348", {0x4000, 0x4000, 0x8000});
        EXPECT_EQ(c.run_to_exit(func_80027554), "func_8005A69C");
        EXPECT_EQ(m.h(kMade + 0x14), int16_t(300 + 50 - r));
        EXPECT_EQ(m.h(kMade + 0x18), 200 - 15);
        EXPECT_EQ(m.h(kMade + 0x1C), 999);
        EXPECT_EQ(fakes().ticks, 3u);  // a landing test after every tick
        EXPECT_EQ(fakes().calls_of("func_8006DBC8")[0].a[3], 1u);
    }
    for (uint32_t r : {1u, 40u}) {
        SetUp();
        m.w(kProc + 0x3CC) = 300;
        // The second draw is the one that spreads the piece: 1 gives x = 319 and 40 gives x = 280.
        fakes().script("func_8006E490", {1, r, 2, 1});
        EXPECT_EQ(c.run_to_exit(func_8002741C), "func_8005A69C");
        EXPECT_EQ(m.h(kMade + 0x14), int16_t(300 - r + 20));
        EXPECT_EQ(m.h(kMade + 0x1C), 666);
        EXPECT_EQ(fakes().calls_of("func_8000E59C")[0].a[0], 4u);
    }
}

// The stream process and three rising pieces at x0 + 5, x0 and x0 - 5;
// with no free record nothing is stored and the routine goes on.
TEST_F(Debris, DebrisRoutineStartsTheStreamAndThreeRisingPieces) {
    m.h(kOppObj + 0x14) = 250;
    // The four starts are answered with records 0x450 apart, so the checks below can tell which
    // start wrote which x.
    fakes().script("func_8005A380", {kChild, kChild + 0x450, kChild + 0x8A0, kChild + 0xCF0});
    EXPECT_EQ(c.run_to_exit(func_800277C4), "process_exec");
    EXPECT_EQ(restarted_at(), 0x80028F68u);
    EXPECT_EQ(m.w(kChild + 0x3CC), 250u);
    EXPECT_EQ(m.w(kChild + 0x418), kObj);
    EXPECT_EQ(m.w(kChild + 0x450 + 0x3CC), 255u);
    EXPECT_EQ(m.w(kChild + 0x8A0 + 0x3CC), 250u);
    EXPECT_EQ(m.w(kChild + 0xCF0 + 0x3CC), 245u);
    EXPECT_EQ(fakes().ticks, 95u);

    SetUp();
    // The new SetUp leaves no script, so the starts are answered with 0. All four must still be
    // tried.
    EXPECT_EQ(c.run_to_exit(func_800277C4), "process_exec");
    EXPECT_EQ(starts().size(), 4u);
}

TEST_F(Debris, StreamDropsAPieceEveryFourToNineTicks) {
    m.w(kProc + 0x3CC) = 77;
    // The 0 in the middle is a start that finds no record. The stream must skip the store and give
    // the next piece its x as usual.
    fakes().script("func_8005A380", {kChild, 0, kChild + 0x450});
    fakes().script("func_8006E490", {1, 6, 3});
    // A gap is the draw plus 3, so draws 1, 6 and 3 sleep 4, 9 and 6 ticks. Pieces start at ticks
    // 0, 4, 13 and 19, and the sleep after the fourth passes the budget.
    fakes().tick_budget = 4 + 9 + 6;
    EXPECT_THROW(c.run_to_exit(func_8002772C), TickBudgetExceeded);
    EXPECT_EQ(starts().size(), 4u);
    EXPECT_EQ(m.w(kChild + 0x3CC), 77u);
    EXPECT_EQ(m.w(kChild + 0x450 + 0x3CC), 77u);
    EXPECT_EQ(m.w(kProc + 0x440), kObj);
}

}  // namespace
