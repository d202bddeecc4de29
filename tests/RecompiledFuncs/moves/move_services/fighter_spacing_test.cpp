// The fighter spacing process: the distance limit at its edges, the
// exemption, and one pass of the process per contact rule.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// The spacing process turns the speeds the two players ask for, kept in their speed words, into
// the horizontal speeds stored in their objects. Its helpers pass distances, vertical extents and
// speeds through the words from +0x430 to +0x43C of the process block, so the helper tests fill or
// read those words directly. The process itself never returns; a tick budget stops it after one
// pass, and each contact rule is checked from a fresh SetUp.
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kP1 = 0x80390000;
constexpr uint32_t kP2 = 0x80391000;
constexpr uint32_t kFrame = 0x80392000;
constexpr uint32_t kS1 = 0x80169984;
constexpr uint32_t kS2 = 0x80169C58;
constexpr uint32_t kHold = 0x802575E4;

class Spacing : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(addr::kPlayer1Object) = kP1;
        m.w(addr::kPlayer2Object) = kP2;
        // Both fighters share this frame, so each covers y - 100 to y. Standing at 180 that is 80
        // to 180.
        m.h(kFrame + 4) = 100;    // height
        m.h(kFrame + 0xC) = 100;  // anchor: top 100 above y
        for (uint32_t o : {kP1, kP2}) {
            m.w(o + 0x3C) = kFrame;
            m.w(o + 0x24) = 0;
            // A marker speed: a pass that writes no speed would leave 0x7777 and fail the
            // comparison.
            m.w(o + 0x0C) = 0x7777;
        }
        place(100, 180, 140, 180);
        m.hu(kHold) = 0;
        m.w(kS1) = 0;
        m.w(kS2) = 0;
    }
    void place(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
        // x is 16.16 fixed point, so the whole word is written and the fraction is cleared; the
        // checks read the whole pixels from the upper half at the same address.
        m.w(kP1 + 0x14) = uint32_t(x1) << 16;
        m.h(kP1 + 0x18) = y1;
        m.w(kP2 + 0x14) = uint32_t(x2) << 16;
        m.h(kP2 + 0x18) = y2;
    }
    // One pass of the process: its second sleep ends the run.
    void one_pass() {
        // The process sleeps at the top of its pass. A budget of 1 lets the first sleep return,
        // the pass runs, and the second sleep throws.
        fakes().tick_budget = 1;
        c.prepare();
        EXPECT_THROW(func_80070A08(m.rdram(), &c.ctx()), TickBudgetExceeded);
        fakes().ticks = 0;
    }
    int32_t vx(uint32_t o) const { return int32_t(m.w(o + 0x0C)); }
    GameMemory m;
    Caller c{m};
};

TEST_F(Spacing, DistanceLimitAtItsEdges) {
    // The limit is 243. An excess of 1 to 3 may cancel speeds but moves nobody; from 4 on each
    // fighter is moved by half the excess, rounded down. A gap of 260 has an excess of 17 and
    // gives 8. The speeds in that case are closing ones, so they stay although the pull is made.
    const struct { int16_t gap; bool p2_left; int32_t v1, v2; int32_t want_v1, want_v2; int16_t pull; } cases[] = {
        {243, false, -0x10000, 0x10000, -0x10000, 0x10000, 0},  // at the limit: alone
        {246, false, -0x10000, 0x10000, 0, 0, 0},                // excess 3: widening cancelled
        {246, false, 0x10000, -0x10000, 0x10000, -0x10000, 0},   // closing speeds stay
        {247, false, -0x10000, 0x10000, 0, 0, 2},                // excess 4: pulled in by 2 each
        {247, true, 0x10000, -0x10000, 0, 0, 2},                 // player 2 on the left
        {260, true, -0x10000, 0x10000, -0x10000, 0x10000, 8},
    };
    for (const auto& k : cases) {
        SetUp();
        const int16_t x1 = k.p2_left ? 300 : 20, x2 = int16_t(k.p2_left ? 300 - k.gap : 20 + k.gap);
        place(x1, 180, x2, 180);
        // func_80070870 does not measure anything itself: the gap and both speeds must already be
        // in these three words.
        m.w(kProc + 0x434) = uint32_t(k.gap);
        m.w(kProc + 0x438) = uint32_t(k.v1);
        m.w(kProc + 0x43C) = uint32_t(k.v2);
        c.call(func_80070870);
        EXPECT_EQ(vx(kP1), k.want_v1) << k.gap;
        EXPECT_EQ(vx(kP2), k.want_v2) << k.gap;
        // For the gap of 247 with player 2 on the right, toward is -2: player 1 goes from 20 to 22
        // and player 2 from 267 to 265.
        const int16_t toward = k.p2_left ? k.pull : int16_t(-k.pull);
        EXPECT_EQ(m.h(kP1 + 0x14), int16_t(x1 - toward)) << k.gap;
        EXPECT_EQ(m.h(kP2 + 0x14), int16_t(x2 + toward)) << k.gap;
    }
}

TEST_F(Spacing, FlagOnEitherFighterExemptsBoth) {
    for (uint32_t exempt : {kP1, kP2}) {
        SetUp();
        place(20, 180, 300, 180);
        m.w(exempt + 0x24) = 0x400;
        // At 280 the gap is 37 over the limit, so without the 0x400 flag these widening speeds
        // would be cancelled and both fighters pulled in.
        m.w(kProc + 0x434) = 280;
        m.w(kProc + 0x438) = uint32_t(-0x10000);
        m.w(kProc + 0x43C) = 0x10000;
        c.call(func_80070870);
        EXPECT_EQ(vx(kP1), -0x10000);
        EXPECT_EQ(vx(kP2), 0x10000);
        EXPECT_EQ(m.h(kP1 + 0x14), 20);
    }
}

TEST_F(Spacing, ExtentsAndDistances) {
    place(100, 180, 60, 150);
    // The same two words carry the speeds in func_80070870, so the extents found here, 150 - 100 =
    // 50 and 150, last only until the next step needs the words.
    c.call(func_80070DE0, {kP2});
    EXPECT_EQ(int32_t(m.w(kProc + 0x438)), 50);
    EXPECT_EQ(int32_t(m.w(kProc + 0x43C)), 150);
    c.call(func_80070E50);
    EXPECT_EQ(m.w(kProc + 0x430), 30u);
    // Distances are stored without a sign: player 2 stands to the left at 60, and 100 - 60 gives
    // 40.
    EXPECT_EQ(m.w(kProc + 0x434), 40u);
}

TEST_F(Spacing, OnePassPerContactRule) {
    const struct {
        const char* rule;
        int16_t x1, y1, x2;
        int32_t s1, s2;
        uint16_t hold;
        int32_t want_v1, want_v2;
    } cases[] = {
        {"too close: pushed apart", 100, 180, 130, 0, 0, 0, -0x30000, 0x30000},
        {"too close, player 2 left", 130, 180, 100, 0, 0, 0, 0x30000, -0x30000},
        {"held: speeds unchanged", 100, 180, 130, 0x10000, 0x20000, 5, 0x10000, 0x20000},
        {"running into each other", 100, 180, 150, 0x20000, -0x20000, 0, 0, 0},
        {"player 1 pushes at half speed", 100, 180, 150, 0x20000, 0, 0, 0x10000, 0x10000},
        {"player 2 pushes at half speed", 100, 180, 150, 0, -0x20000, 0, -0x10000, -0x10000},
        {"player 2 runs into player 1", 100, 180, 150, 0x10000, -0x20000, 0, 0, 0},
        {"beyond 50: own speeds", 100, 180, 151, 0x20000, -0x20000, 0, 0x20000, -0x20000},
        {"no vertical overlap", 100, 40, 110, 0x20000, -0x20000, 0, 0x20000, -0x20000},
    };
    for (const auto& k : cases) {
        SetUp();
        place(k.x1, k.y1, k.x2, 180);
        m.w(kS1) = uint32_t(k.s1);
        m.w(kS2) = uint32_t(k.s2);
        m.hu(kHold) = k.hold;
        one_pass();
        EXPECT_EQ(vx(kP1), k.want_v1) << k.rule;
        EXPECT_EQ(vx(kP2), k.want_v2) << k.rule;
        // The hold counts down by one a pass and stops at 0, so it does not wrap to 0xFFFF; the
        // new value is also copied to 0x802577A0.
        EXPECT_EQ(m.hu(kHold), k.hold == 0 ? 0 : k.hold - 1) << k.rule;
        EXPECT_EQ(m.hu(0x802577A0), m.hu(kHold)) << k.rule;
    }
}

}  // namespace
