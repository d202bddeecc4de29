// The timed loops: counts tested after decrementing (0 runs 65536), the
// budget kept in place, the distance stop against the count, the facing
// test's hand-over or call, the waits' answers and the actions built on
// the approach.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Runs the timed walking and waiting loops of a computer fighter against faked callees and checks
// how each one ends. The fixture stands two fighters 200 apart. A case then steers its loop
// through the facing answers, the answers of a routine registered as "test", and the opponent's
// position, which moves inside the faked sleep. The loops sleep through that fake, so the tick
// count is the number of frames used. Resetting the fakes clears scripts, hooks and ticks but
// leaves game memory alone, so positions and budgets changed by one case are set again where the
// next needs them.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_80068628)
ZRV_FAKE_NORETURN(func_80060424)
ZRV_FAKE_NORETURN(func_8005E388)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE(func_80061484)
ZRV_FAKE(func_8006142C)
ZRV_FAKE(func_80061320)
ZRV_FAKE(func_8003DACC)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_80062714)
ZRV_FAKE(func_8003F4E0)
ZRV_FAKE(func_8003F5BC)
ZRV_FAKE(func_800614DC)
ZRV_FAKE(func_8005DFB8)
ZRV_FAKE(func_80060CE0)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8006E490)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
constexpr uint32_t kTest = 0x80410000;
constexpr uint32_t kBudget = 0x80380000;
// Both answers are nonzero, so they have to be compared by value; a plain truth test would take a
// no for a yes.
constexpr uint32_t kYes = 0x8000, kNo = 0x4000;

class Movement : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        // The gap starts at 300 - 100 = 200, the figure the distances in the cases below are
        // worked from.
        m.h(kOA + 0x14) = 100;
        m.h(kOB + 0x14) = 300;
        zrv::overlays::add_loaded_function(int32_t(kTest), [](uint8_t* r, zrv_context* c) {
            fakes().enter("test", r, c);
            fakes().leave("test", c);
        });
        // Facing the opponent unless scripted otherwise.
        fakes().results["func_8006CD70"].assign(1 << 17, kYes);
        // 1 << 17 answers outlast even a loop of 65536 passes.
        fakes().results["func_800614DC"].assign(1 << 17, 100);
    }
    // The opponent comes nearer by `step` each pass.
    void closing(int16_t step) {
        // The move happens in the sleep, so a loop meets the new gap when it wakes. A negative
        // step takes the opponent away.
        fakes().on("func_8005A88C", [step](uint8_t* rdram, zrv_context*) { zrv::mem_h(rdram, kOB + 0x14) -= step; });
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Movement, WaitsCountAfterDecrementing) {
    // Two waits draw on this list, 5 + 65536 = 65541 answers, so 1 << 16 of them would run short.
    fakes().results["test"].assign(1 << 17, kNo);
    // 5 is counted down to 0 over five passes, each with one sleep and one test, while
    // func_80061320 runs once for the whole wait.
    EXPECT_EQ(c.call(func_8005FE30, {5, kTest}), kNo);
    EXPECT_EQ(fakes().ticks, 5u);
    EXPECT_EQ(fakes().calls_of("test").size(), 5u);
    EXPECT_EQ(fakes().calls_of("func_80061320").size(), 1u);
    fakes().ticks = 0;
    // The count is read as 16 bits: 0x10000 becomes 0, the first decrement wraps it to 0xFFFF, and
    // 65536 passes follow.
    EXPECT_EQ(c.call(func_8005FE30, {0x10000, kTest}), kNo);
    EXPECT_EQ(fakes().ticks, 65536u) << "a count of 0";

    fakes().reset();
    fakes().script("test", {kNo});
    // The opposite wait: it goes on while the test says yes, answers kYes once the test fails, and
    // kNo when the count runs out first.
    EXPECT_EQ(c.call(func_8005FEB4, {5, kTest}), kYes) << "the test fails at once";
    EXPECT_EQ(fakes().ticks, 1u);
    fakes().reset();
    fakes().script("test", {kYes, kYes, kYes});
    EXPECT_EQ(c.call(func_8005FEB4, {3, kTest}), kNo);
    fakes().reset();
    fakes().script("test", {kNo, kYes});
    EXPECT_EQ(c.call(func_8005FE30, {5, kTest}), kYes);
    EXPECT_EQ(fakes().ticks, 2u);

    // The bare wait: no step, no tick, no stand-up.
    fakes().reset();
    fakes().script("test", {kNo, kNo, kYes});
    EXPECT_EQ(c.call(func_8005FF88, {9, kTest}), kYes);
    // Comparing the whole call log also fixes the order within a pass: the sleep comes before the
    // test.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8005A88C", "test", "func_8005A88C", "test", "func_8005A88C", "test"}));

    // The fixed waits on the opponent-busy test.
    fakes().reset();
    // These waits find their test by its fixed address. r2 is set after leave so that this no
    // stands whatever leave puts there.
    zrv::overlays::add_loaded_function(0x80065428, [](uint8_t* r, zrv_context* c) {
        fakes().enter("busy", r, c);
        fakes().leave("busy", c);
        c->r2 = 0x4000;
    });
    EXPECT_EQ(c.call(func_8005FF60), kNo);
    EXPECT_EQ(fakes().ticks, 80u);
    fakes().ticks = 0;
    // Given the same no, this wait ends after one frame, since it lasts while the test holds; the
    // one above lasts until it does.
    EXPECT_EQ(c.call(func_8005FF38), kYes);
    EXPECT_EQ(fakes().ticks, 1u);
}

TEST_F(Movement, ApproachBudgetInPlace) {
    // Never near: a budget of 1 allows one frame and reads 0 after.
    m.hu(kBudget) = 1;
    EXPECT_EQ(c.call(func_8005EB2C, {kBudget, 59}), 2u);
    EXPECT_EQ(fakes().ticks, 1u);
    EXPECT_EQ(m.hu(kBudget), 0u);
    EXPECT_EQ(fakes().calls_of("func_8003DB54").at(0).a[0], kOA) << "the movement's end";
    // Near after the third frame: the budget keeps what was left.
    fakes().reset();
    fakes().results["func_8006CD70"].assign(100, kYes);
    closing(60);
    m.hu(kBudget) = 10;
    c.call(func_8005EB2C, {kBudget, 59});
    EXPECT_EQ(fakes().ticks, 3u) << "140, 80, then 20 < 59";
    // 10 drops to 9 and 8 over the first two frames; the third finds the gap at 20 and stops
    // before the decrement.
    EXPECT_EQ(m.hu(kBudget), 8u) << "the near frame does not count";
    EXPECT_EQ(fakes().calls_of("func_80061484").size(), 1u);

    // Facing away: the process continues as the turn-around routine.
    fakes().reset();
    // The first yes lets one frame pass; the no on the next look ends the walk, hence a single
    // tick.
    fakes().script("func_8006CD70", {kYes, kNo});
    // Three frames of 60 left the opponent at 120, and the reset does not move it back.
    m.h(kOB + 0x14) = 300;
    m.hu(kBudget) = 10;
    EXPECT_EQ(c.run_to_exit(func_8005EB2C, {kBudget, 59}), "process_exec");
    EXPECT_EQ(m.w(kA + 8), 0x80060CE0u);
    EXPECT_EQ(fakes().ticks, 1u);
}

TEST_F(Movement, DistanceStopWinsOverTheCount) {
    closing(100);  // 300 - 100 = 200, then 100, then 0
    // The gap goes 200, 100, 0. The second frame brings it under the limit of 1 and is also the
    // last that the count of 2 allows, so both stops fall due together.
    EXPECT_EQ(c.call(func_8005EC4C, {2, 1}), 2u);
    EXPECT_EQ(fakes().ticks, 2u);
    EXPECT_EQ(fakes().calls_of("func_8003F4E0").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8003F5BC").size(), 2u);
    // Retreat: farther than the limit, or the count; too near the wall hands on.
    fakes().reset();
    m.h(kOB + 0x14) = 300;
    closing(-50);
    fakes().results["func_800614DC"].assign(8, 100);
    // One short wall answer among the 100s leads to a single call of func_8005DFB8; the fake
    // returns and the retreat still ends with 2.
    fakes().results["func_800614DC"][1] = 63;
    EXPECT_EQ(c.call(func_8005EE08, {9, 299}), 2u);
    EXPECT_EQ(fakes().ticks, 2u) << "250, then 300 > 299";
    EXPECT_EQ(fakes().calls_of("func_8005DFB8").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8006142C").size(), 1u);
}

TEST_F(Movement, WalkingWhileTestingTurnsRoundAndGoesOn) {
    fakes().results["func_8006CD70"].assign(8, kYes);
    // The second look finds the fighter facing away. Unlike the approach, which ends in
    // process_exec, this loop calls the turn-around and keeps its place, so the third test answer
    // is still reached.
    fakes().results["func_8006CD70"][1] = kNo;
    fakes().script("test", {kNo, kNo, kYes});
    EXPECT_EQ(c.call(func_8005FBA8, {9, kTest}), kYes);
    EXPECT_EQ(fakes().calls_of("func_80060CE0").size(), 1u) << "called, and the loop goes on";
    EXPECT_EQ(fakes().ticks, 3u);
    fakes().reset();
    fakes().results["func_8006CD70"].assign(8, kYes);
    fakes().results["func_800614DC"].assign(8, 100);
    // 0x1234 is neither yes nor no, which shows that the test's value is passed through when the
    // count of 2 runs out.
    fakes().script("test", {kNo, 0x1234});
    EXPECT_EQ(c.call(func_8005FC5C, {2, kTest}), 0x1234u) << "the last answer";
    EXPECT_EQ(fakes().ticks, 2u);
    fakes().reset();
    fakes().results["func_8006CD70"].assign(8, kYes);
    fakes().script("test", {kNo, kNo, kYes});
    // The test's yes ends this walk too, but the caller gets 2 and not the test's answer.
    EXPECT_EQ(c.call(func_8005ED68, {9, kTest}), 2u);
    EXPECT_EQ(fakes().ticks, 3u);
}

TEST_F(Movement, StandingAndTheActionsOnTheApproach) {
    c.call(func_8005FD70, {4});
    EXPECT_EQ(fakes().ticks, 4u);
    fakes().reset();
    fakes().results["func_8006CD70"].assign(8, kYes);
    // The third look says no after three ticks, so standing sleeps before it looks; in the
    // approach above the second look came after one tick.
    fakes().results["func_8006CD70"][2] = kNo;
    EXPECT_EQ(c.run_to_exit(func_8005FD70, {9}), "process_exec");
    EXPECT_EQ(fakes().ticks, 3u);

    fakes().reset();
    fakes().results["func_8006CD70"].assign(1000, kYes);
    m.hu(0x80169FAC) = 2;
    fakes().script("func_8006E490", {1});
    EXPECT_EQ(c.run_to_exit(func_8005FD24), "func_80068628");
    EXPECT_EQ(fakes().calls_of("func_8006E490")[0].a[0], 128u);
    EXPECT_EQ(fakes().ticks, 48u);
    EXPECT_EQ(m.hu(0x80169FAC), 1u);

    // 64 frames never near: the action ends; near first: the jump.
    fakes().reset();
    fakes().results["func_8006CD70"].assign(1000, kYes);
    // Nothing closes the gap of 200 here, so the frames run out. With 100 gained per frame, the
    // case after it is near on the second.
    EXPECT_EQ(c.run_to_exit(func_800603DC), "func_80068628");
    EXPECT_EQ(fakes().ticks, 64u);
    fakes().reset();
    fakes().results["func_8006CD70"].assign(1000, kYes);
    closing(100);
    m.h(kOB + 0x14) = 300;
    EXPECT_EQ(c.run_to_exit(func_800603DC), "func_80060424");
    EXPECT_EQ(fakes().ticks, 2u);
    fakes().reset();
    fakes().results["func_8006CD70"].assign(1000, kYes);
    // The approach before this left the opponent at 100, so without this line the fighters would
    // start with no gap and the 48 frames could not run out.
    m.h(kOB + 0x14) = 300;
    EXPECT_EQ(c.run_to_exit(func_8005EADC), "func_80068628");
    EXPECT_EQ(fakes().ticks, 48u);
    fakes().reset();
    fakes().results["func_8006CD70"].assign(1000, kYes);
    closing(100);
    EXPECT_EQ(c.run_to_exit(func_8005F00C), "func_8005E388");
}

}  // namespace
