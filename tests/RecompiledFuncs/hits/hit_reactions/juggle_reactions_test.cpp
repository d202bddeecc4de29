// The juggle and hover reactions: the four bounces before the park, the
// single bounce into a launch, the drop's wait for the floor, the computer
// fighter's hover process by side, and the hover's two phases that end on
// the same condition.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "reaction_trace.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs recompiled reaction routines against a simulated memory, with the routines they call
// replaced by recording fakes. Each test seeds the two fighter records, scripts answers or hooks
// on the fakes, then runs until a no-return fake ends the routine and hands back its name. The
// checks compare the recorded calls, the elapsed ticks and the words left in memory. Because the
// sleep fake moves nothing by itself, tests that depend on motion hook it and shift the owner's
// position there.
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_8006D824)
ZRV_FAKE(func_8006C568)
ZRV_FAKE(func_8000531C)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8003DB80)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;

class Juggles : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        // Floor and owner start at the same height, so a reaction begins grounded. Heights grow
        // downwards: a negative vertical speed is a rise.
        m.hu(kA + fighter::kFloor) = 180;
        m.h(kOA + fobj::kY) = 180;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Juggles, FourBouncesThenThePark) {
    // Bit 0x10 must be gone at the end, when the flags read 0x120: 0x100 and 0x20 have been set in
    // its place.
    m.w(kOA + 0x24) = 0x10;
    EXPECT_EQ(c.run_to_exit(func_80053E30), "func_8006D628");
    const Trace bounce = {"sleep 8", "end 30", "show", "sleep 1", "func_8003DB54", "voice 9", "end 30",
                          "func_8000D244", "show", "shake 8 5", "func_800054A8", "sleep 3", "func_8000DA0C",
                          "voice 2"};
    Trace want = {"func_8006E0EC", "func_8000DA0C", "voice 2", "jolt 3 3 4 2"};
    // The whole trace is compared at once, so a fifth bounce, a missing one or a swapped step
    // fails the test.
    for (int i = 0; i < 4; ++i) {
        want.insert(want.end(), bounce.begin(), bounce.end());
    }
    want.insert(want.end(), {"side 24", "sleep 8", "func_8006D628"});
    EXPECT_EQ(reaction_trace(), want);
    EXPECT_EQ(m.w(kOA + 0x24), 0x120u);
    // As a signed word this is -0x36666, so the owner was last sent upwards.
    EXPECT_EQ(m.w(kOA + fobj::kVelY), 0xFFFC999Au);  // the last rise
    EXPECT_EQ(m.w(kOA + fobj::kAccelY), 0x6CCCCu);
}

TEST_F(Juggles, OneBounceThenTheLaunch) {
    constexpr uint32_t kCursor = 0x80300000;
    // The real routine would choose the animation; the hook only plants a known cursor, so that
    // the step of one word checked at the end can be measured.
    fakes().on("func_8000D12C", [&](uint8_t*, zrv_context*) { m.w(kA + proc::kAnim) = kCursor; });
    EXPECT_EQ(c.run_to_exit(func_80053F94), "func_800587C0");
    EXPECT_EQ(reaction_trace(),
              (Trace{"entry 0 0 0 0", "func_8000DA0C", "voice 2", "jolt 3 3 4 2", "sleep 8", "end 30", "show",
                     "sleep 1", "func_8003DB54", "damage 9", "end 30", "show", "shake 8 12", "func_8006C568",
                     "func_8000531C", "voice 2", "sleep 8", "fly FFFD3334 FFF93334 5199 4 71", "func_8003DB54",
                     "func_800587C0"}));
    EXPECT_EQ(m.w(kA + proc::kAnim), kCursor + 4);
}

TEST_F(Juggles, DropWaitsForTheFloor) {
    // The reset inside the loop matters because ticks and hooks would otherwise carry over from
    // one height to the next.
    for (const auto& [y, ticks] : {std::pair{181, 1}, {180, 1}, {170, 4}}) {
        fakes().reset();
        m.h(kOA + fobj::kY) = int16_t(y);
        // Each sleep lowers the owner by 3. From 170 it passes 173, 176 and 179 and reaches 182 on
        // the fourth tick; from 180 or 181 one tick still passes, so the sleep comes before the
        // floor test.
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { m.h(kOA + fobj::kY) += 3; });
        c.call(func_8005418C);
        EXPECT_EQ(fakes().ticks, uint64_t(ticks)) << y;
        // The overshoot, 182 in the longest case, must be pulled back to exactly the floor height.
        EXPECT_EQ(m.h(kOA + fobj::kY), 180) << y;
    }
}

TEST_F(Juggles, ComputerFighterNeedsItsHoverProcess) {
    // The third record, one stride past B, so its mark cannot overlap either fighter's fields.
    constexpr uint32_t kHover = kA + 2 * 0x450;
    struct Case {
        uint16_t id;
        // A zero result means that no process was found. A found one must also carry the right
        // mark: 32 is refused and 33 accepted.
        uint32_t found, mark_b;
        uint32_t kind;
        bool hovers;
    } cases[] = {
        {1, 0, 0, 2055, false},
        {2, 0, 0, 1799, false},
        {2, kHover, 32, 1799, false},
        {2, kHover, 33, 1799, true},
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kOA + 0x30) = k.id;
        m.w(kHover + proc::kWord444) = k.mark_b;
        // 0x4000 is the answer for a computer fighter; the next test scripts 0x8000 for a
        // person's.
        fakes().script("func_8006CD44", {0x4000, 0x4000});
        fakes().script("func_8005A614", {k.found});
        // Bounds the run, so a hover that fails to end throws instead of looping forever; the
        // longest one expected here takes 56 ticks.
        fakes().tick_budget = 200;
        // With the bounds at 0 and 1000 and the owner at 500, and no hook moving it, position does
        // not interfere with the tick count.
        m.w(kA + proc::kWord440) = 0;
        m.w(kA + proc::kWord444) = 1000;
        m.h(kOA + fobj::kX) = 500;
        EXPECT_EQ(c.run_to_exit(func_8005434C), "func_8004C13C") << k.kind;
        EXPECT_EQ(fakes().calls_of("func_8005A614").at(0).a[0], k.kind);
        EXPECT_EQ(fakes().calls_of("func_8005A614").at(0).a[1], 0xFFFFu);
        // Without the process the control comes right after the entry.
        EXPECT_EQ(fakes().ticks, k.hovers ? 56u : 0u) << k.kind;
    }
}

TEST_F(Juggles, HoverPhasesShareTheirEnd) {
    struct Case {
        int16_t x;
        uint32_t a, b;
        int step;  // the owner's x per tick in the drift's direction
        // Signed speeds: 0xFFFF3334 is -0xCCCC, a drift to the left, and 0xCCCC is the same speed
        // to the right.
        std::vector<uint32_t> first_drifts;
        size_t drifts;
    } cases[] = {
        // Left of B in a left phase: left until the ticks run out.
        {50, 60, 100, 1, {0xFFFF3334}, 1},
        // On B: every tick ends a phase, so it swings a tick each way.
        {100, 0, 100, 0, {0xFFFF3334, 0xCCCC, 0xFFFF3334}, 80},
        // Right to B, then left for good.
        {95, 0, 100, 1, {0xCCCC, 0xFFFF3334}, 2},
    };
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_8006CD44", {0x8000, 0x8000});
        m.h(kOA + fobj::kX) = k.x;
        m.w(kA + proc::kWord440) = k.a;
        m.w(kA + proc::kWord444) = k.b;
        // Shared by the two hooks below: the drift call sets the direction from the sign of its
        // speed and each sleep applies it. Zero keeps the owner still until the first drift. In
        // the last case 95 reaches 100 after five ticks, and the other 75 go left.
        int32_t dir = 0;
        fakes().on("func_8003DB80", [&](uint8_t*, zrv_context* ctx) { dir = int32_t(ctx->r5) > 0 ? 1 : -1; });
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { m.h(kOA + fobj::kX) += dir * k.step; });
        EXPECT_EQ(c.run_to_exit(func_8005434C), "func_8004C13C") << k.x;
        EXPECT_EQ(fakes().ticks, 80u) << k.x;  // a person's fighter hovers 80 ticks
        const auto drifts = fakes().calls_of("func_8003DB80");
        // Stops the test on a wrong count before the loop indexes the recorded drifts.
        ASSERT_EQ(drifts.size(), k.drifts) << k.x;
        for (size_t i = 0; i < k.first_drifts.size(); ++i) {
            EXPECT_EQ(drifts[i].a[1], k.first_drifts[i]) << k.x << " " << i;
            EXPECT_EQ(drifts[i].a[0], kOA);
        }
    }
    // Read after the loop, so these are the codes left by the last case.
    EXPECT_EQ(m.hu(kA + fighter::kMoveId), 38u);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 1576u);
}

}  // namespace
