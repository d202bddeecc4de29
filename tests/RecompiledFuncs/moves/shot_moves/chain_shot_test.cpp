// The arcing chain against fakes, with the real move-script services and
// flight loop: six segments a priority below each other from the frame
// record the animation table names, the velocities passed down a segment
// a tick, the turn-back, the quiet removal off screen and the hit.
#include "shot_test_env.h"

using namespace kit;
using namespace shots;

// Runs the chain's entry routine func_8007FD8C over a prepared memory image and checks the linked
// objects and calls it leaves. The fixture first lets ShotTest::SetUp prepare the base state, then
// lays out the animation table, the script word, six segment records and the launch values. Faked
// routines feed results in through scripts and handlers and keep their arguments for the checks
// afterwards. A run ends either at a routine that does not return or by the tick budget's
// exception, after which memory still shows the flight in progress.
SHOT_TEST_FAKES()
SHOT_HIT_FAKES()
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_800056B0)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DC24)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E3CC)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A820)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080238)
ZRV_FAKE(func_800802F4)
ZRV_FAKE(func_80080538)

namespace {

constexpr uint32_t kTable = 0x80398000;   // the lead's animation table
constexpr uint32_t kScript = 0x80396000;  // the animation's words
constexpr uint32_t kSegments = 0x803A0000;
// Speeds are 16.16 fixed point with negative y upward: the launch is -8.5 pixels a tick and
// gravity adds about 0.425 each pass.
constexpr int32_t kG = 27852, kV0 = -0x88000;

// Numbers start at 1, so segment(1) is kSegments itself and segment(6) is 0x803A0500.
uint32_t segment(int n) { return kSegments + uint32_t(n - 1) * 0x100; }

class Chain : public ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        // The field +0x41C holds gravity at the start and is overwritten here with the script
        // address, so the velocities expected below come out only if gravity is not read from it
        // after this call.
        fakes().on("func_8000F910", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x41C) = kScript; });
        fakes().script("func_800802F4", {0x70B, 0x70B});
        fakes().script("func_8006DBC8", {segment(1), segment(2), segment(3), segment(4), segment(5), segment(6)});
        // The new object goes into +0x418 besides being returned by the script above. The two
        // agree only while count includes the call in progress: the first call must give
        // segment(1).
        fakes().on("func_8006DBC8", [this](uint8_t*, zrv_context*) {
            m.w(kProc + 0x418) = segment(int(count("func_8006DBC8")));
        });
        for (int n = 1; n <= 6; ++n) m.w(segment(n) + 0x3C) = kFrame;
        m.w(kOwn + 0x58) = kTable;
        m.w(kOwn + 0x04) = 0x1234;
        m.hu(kOwn + 0x1C) = 90;
        m.h(kOwn + 0x4A) = 20;
        // Two lookups lead to the frame record: the script's word 0x100 selects the table word at
        // kTable + 0x100, which holds 0x200, so the record is at kTable + 0x200.
        m.w(kScript) = 0x100;
        m.w(kTable + 0x100) = 0x200;
        place(kOwn, 200, 150);
        m.w(kProc + 0x440) = uint32_t(kV0);
        m.w(kProc + 0x444) = 0x80000;
        m.w(kProc + 0x41C) = kG;
        moving = {kOwn};
    }
};

TEST_F(Chain, SixSegmentsFromTheTableFrameEachAPriorityLower) {
    fakes().tick_budget = 1;
    EXPECT_THROW(run_to_end(func_8007FD8C), TickBudgetExceeded);
    ASSERT_EQ(count("func_8006DBC8"), 6u);
    // The frame record: table + word[table + word[start]].
    for (const FakeCall& k : fakes().calls_of("func_8006DBC8")) EXPECT_EQ(k.a[0], kTable + 0x200);
    // Follows the +0x04 links from the lead, so a wrong order fails as well as a missing segment.
    // Priorities fall from 89 at the first segment to 84 at the sixth.
    uint32_t o = kOwn;
    for (int n = 1; n <= 6; ++n) {
        o = m.w(o + 0x04);
        ASSERT_EQ(o, segment(n));
        EXPECT_EQ(m.hu(o + 0x1C), 90u - n);
        EXPECT_EQ(m.hu(o + 0x30), 0x70Bu);
    }
    // Here o is the sixth segment, whose zero link ends the chain. The lead's earlier link 0x1234
    // is kept in +0x3CC meanwhile, to be restored when the chain goes.
    EXPECT_EQ(m.w(o + 0x04), 0u);
    EXPECT_EQ(m.w(kProc + 0x418), kOwn) << "the lead is the own object again";
    EXPECT_EQ(m.w(kProc + 0x3CC), 0x1234u);
    EXPECT_EQ(int32_t(m.w(kOwn + 0x0C)), 0x80000);
}

TEST_F(Chain, VelocitiesPassDownASegmentATick) {
    // At the n-th wait, segment n - 1 has the velocity the lead had in the
    // first pass; the segments behind it still 0.
    const int32_t first = kV0 + kG;
    std::vector<std::vector<int32_t>> seen;
    on_tick = [this, &seen] {
        std::vector<int32_t> vys;
        for (int n = 1; n <= 6; ++n) vys.push_back(int32_t(m.w(segment(n) + 0x10)));
        seen.push_back(vys);
    };
    // The loop below reads seen[1] to seen[6], so at least seven waits must be recorded before the
    // budget stops the flight.
    fakes().tick_budget = 8;
    EXPECT_THROW(run_to_end(func_8007FD8C), TickBudgetExceeded);
    ASSERT_GE(seen.size(), 7u);
    for (int pass = 1; pass <= 6; ++pass) {
        // seen[0] is the first wait, before a segment has received anything. At seen[1] segment 1
        // has -529204 and segments 2 to 6 have 0; at seen[2] that value has reached segment 2.
        const std::vector<int32_t>& vys = seen[size_t(pass)];
        EXPECT_EQ(vys[size_t(pass - 1)], first) << "pass " << pass;
        for (int behind = pass + 1; behind <= 6; ++behind) EXPECT_EQ(vys[size_t(behind - 1)], 0) << pass;
        EXPECT_EQ(int32_t(m.w(segment(pass) + 0x0C)), 0x80000);
    }
}

TEST_F(Chain, LeavingTheScreenRemovesItQuietly) {
    EXPECT_EQ(run_to_end(func_8007FD8C), "func_8005A69C");
    EXPECT_EQ(count("func_800056B0"), 0u);
    // The removal is asked for by 0x70B, the same value the segments carry in +0x30.
    EXPECT_EQ(fakes().calls_of("func_8006D45C").at(0).a[0], 0x70Bu);
    EXPECT_EQ(fakes().calls_of("func_8006D45C").at(0).a[1], 0xFFFFu);
    EXPECT_EQ(m.w(kOwn + 0x04), 0x1234u) << "the lead's link put back";
    EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[0], kOwn);
    EXPECT_EQ(count("func_80080238"), 0u);
}

TEST_F(Chain, HitRemovesTheSegmentsAndPlaysTheLeadOut) {
    // The number is the ordinal of the hit test that succeeds. The third test comes after two
    // waits, hence the two ticks below.
    g_move_hits = {3};
    EXPECT_EQ(run_to_end(func_8007FD8C), "func_8005A69C");
    EXPECT_EQ(fakes().ticks, 2u);
    EXPECT_EQ(fakes().calls_of("func_800056B0").at(0).a[0], 3u);
    EXPECT_EQ(count("func_8006D45C"), 1u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x500u);
    EXPECT_EQ(m.w(kOwn + 0x0C), 0u);
    EXPECT_EQ(m.w(kOwn + 0x10), 0u);
    EXPECT_EQ(m.w(kOwn + 0x04), 0x1234u);
}

TEST_F(Chain, ReflectorTurnsItBackRisingAtHalfTheLaunch) {
    m.hu(kOpponent + 0x38) = 30;
    g_move_hits = {1};
    fakes().tick_budget = 1;
    EXPECT_THROW(run_to_end(func_8007FD8C), TickBudgetExceeded);
    EXPECT_EQ(count("func_80080238"), 1u);
    EXPECT_EQ(fakes().calls_of("func_8003E620").at(0).a[1], 1u) << "tried in test-only mode";
    // Turned on the first pass; gravity on both passes.
    EXPECT_EQ(int32_t(m.w(kOwn + 0x10)), kV0 / 2 + 2 * kG);
}

}  // namespace
