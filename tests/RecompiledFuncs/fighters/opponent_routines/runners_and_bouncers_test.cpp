// The block-13 routines, the runners and the bouncing object against fakes
// of the object, animation, random and process calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

// Checks where moving objects start, how fast they go and on which tick they stop, along with the
// file base and the processes the fighter routines leave behind. Objects move only while a routine
// sleeps, through a hook on the faked sleep, and the tests recompute the path in 16.16 fixed point
// to get the expected tick. SetUp resets the fixture and then hands out objects; tests with more
// than one run call it again between runs.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80006138)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D288)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8007CE38)
ZRV_FAKE(func_8007CECC)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(process_exec)

namespace {

class Runners : public RoutineTest {
protected:
    void SetUp() override {
        reset();
        hand_out_objects();
    }
};

TEST_F(Runners, RunnerStartsOutsideTheEdgeItFacesAwayFrom) {
    for (bool left : {true, false}) {
        SetUp();
        m.h(kViewX) = 400;
        m.hu(kObj + 0x50) = left ? 0x10 : 0;
        move_on_sleep({kMade});
        EXPECT_EQ(c.run_to_exit(func_80029EB8), "func_8006D628");
        // With the view at 400, the left-facing runner starts at 757 and the other at 362. The
        // speed is about 4.8 pixels a tick.
        const int32_t x0 = left ? 400 + 357 : 400 - 38;
        const int32_t speed = left ? -314572 : 314572;
        EXPECT_EQ(fakes().calls_of("func_8000E564").size(), left ? 1u : 0u);
        int32_t x = x0 << 16;
        uint64_t k = 0;
        // The step comes before the test, so the last position is already 700 or more away: 221
        // ticks from 757 to -304, or 154 ticks from 362 to 1101.
        do {
            ++k;
            x += speed;
        } while (std::abs(400 - int16_t(x >> 16)) < 700);
        EXPECT_EQ(fakes().ticks, k);
        EXPECT_EQ(m.h(kMade + 0x14), int16_t(x >> 16));
        EXPECT_EQ(m.w(kMade + 0x0C), 0u);
        EXPECT_EQ(m.h(kMade + 0x18), 200 - 27);
    }
}

// Each tick stores the speed of the step before; the bounce ends on the
// first tick with y + 27 at or below the floor line.
TEST_F(Runners, BounceStoresTheSpeedOneTickLate) {
    m.w(kProc + 0x418) = kMade;
    m.w(kMade + 0x18) = 173u << 16;
    // The scripted 1 is added to 222821 to make the starting speed, which is why v0 is -222822,
    // about 3.4 pixels a tick upwards.
    fakes().script("func_8006E490", {1});
    std::vector<int32_t> stored;  // the speed each sleep moves by
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
        // The speed is noted once a sleep, not once a tick, so a longer sleep still gives one
        // entry.
        stored.push_back(int32_t(m.w(kMade + 0x10)));
        for (uint32_t i = 0; i < (uint32_t(ctx->r4) & 0xFFFF); ++i) {
            m.w(kMade + 0x18) = m.w(kMade + 0x18) + m.w(kMade + 0x10);
        }
    });
    c.call(func_8002A444);
    const int32_t v0 = -(1 + 222821);
    // The first entry covers two ticks, hence 2 * v0 in y before the loop. The loop then runs 21
    // single ticks: after 20 the object is still about 2 pixels above its start, and the next step
    // takes it to y 175.
    int32_t y = (173 << 16) + 2 * v0, speed = v0, v = v0;
    std::vector<int32_t> expected{v0};
    do {
        expected.push_back(speed);
        y += speed;
        // The old v is taken before v grows; exchanging these two lines would remove the delay
        // being tested.
        speed = v;
        v += 27852;
    } while (int16_t(y >> 16) + 27 < 200);
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(stored[1], v0);
    EXPECT_EQ(stored[2], v0);
    EXPECT_EQ(stored[3], v0 + 27852);  // one tick late
    EXPECT_EQ(fakes().calls_of("func_800054A8").back().a[0], 113u);
}

TEST_F(Runners, BlockThirteenStaysOnlyWhereNotRestored) {
    struct Case {
        zrv_func_t* routine;
        // True when the loaded file's address stays in +0x58 at the exit, false when kBase is back
        // there.
        bool kept;
    } cases[] = {{func_80029B4C, true}, {func_80029CB8, true}, {func_8002A63C, false}};
    for (const Case& k : cases) {
        SetUp();
        fakes().script("func_80006138", {0x80500000});
        EXPECT_EQ(c.run_to_exit(k.routine), "process_exec");
        EXPECT_EQ(fakes().calls_of("func_80006138")[0].a[0], 13u);
        EXPECT_EQ(m.w(kObj + 0x58), k.kept ? 0x80500000u : kBase);
    }
}

TEST_F(Runners, ThrownRunnerAndCopiesAtTheFighter) {
    EXPECT_EQ(c.run_to_exit(func_8002A074), "func_8005A69C");
    const FakeCall move = fakes().calls_of("func_8000DD3C")[0];
    EXPECT_EQ((std::vector<uint32_t>{move.a[0], move.a[1], move.a[2]}), (std::vector<uint32_t>{kMade, 64, 13}));
    EXPECT_EQ(int32_t(m.w(kMade + 0x10)), -222822);
    EXPECT_EQ(fakes().calls_of("func_8007F27C")[0].a[1], 0x80000u);

    // A fresh start is needed because the checks below look at the first recorded call, which
    // would otherwise come from the run above.
    SetUp();
    // The faked call makes no object, so the hook stores one in +0x418 for the routine to use.
    fakes().on("func_8006DA14", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = kMade; });
    EXPECT_EQ(c.run_to_exit(func_8002A58C), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_8000DD94")[0].a[0], kObj);
    EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C")[0].a[2]), -40);
    EXPECT_EQ(fakes().ticks, 32u);
}

TEST_F(Runners, RunnersRoutineStartsItsProcesses) {
    EXPECT_EQ(c.run_to_exit(func_80029D70), "process_exec");
    // The order of the starts is compared as well as their arguments.
    EXPECT_EQ(starts(), (std::vector<std::pair<uint32_t, uint32_t>>{
                            {10, 0x8002926C}, {10, 0x80029EB8}, {10, 0x80029E40}, {10, 0x8002A074}}));
    EXPECT_EQ(fakes().ticks, 96u + 48u);
    EXPECT_EQ(restarted_at(), 0x80028F68u);
}

}  // namespace
