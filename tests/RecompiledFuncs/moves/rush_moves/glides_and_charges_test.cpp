// The homing glide, the burrowing strike, the low slide, the charges and
// the long rush, against fakes of their callees.
#include "move_fixture.h"

using namespace rush;

// Drives six moves directly, with the routines they call replaced by fakes, so each test sees the
// calls, the waits and the memory the move leaves. A test first writes fighter state into m and
// queues answers or hooks on the shared fakes, then run follows the move until it reaches a
// routine that does not return, whose name it hands back. Time is the count of fake sleeps, so the
// tick sums spell out a move's phases. Answers are used up in order, which means they must be
// queued before run; tests that loop over cases call SetUp again to clear memory and counts.
ZRV_FAKE(func_80005708)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A820)
ZRV_FAKE_STOP(func_8003DB54)
ZRV_FAKE_PLAYER_SPEED(func_8003DB80)
ZRV_FAKE(func_8003E620)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_80076E48)

// The approximate distance as its text has it.
extern "C" void func_8006C9C0(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006C9C0", rdram, ctx);
    const int32_t a = std::abs(int32_t(ctx->r4));
    const int32_t b = std::abs(int32_t(ctx->r5));
    fakes().leave("func_8006C9C0", ctx);
    // The larger leg plus half the smaller, in whole numbers: legs of 100 and 55 give 100 + 27 =
    // 127. Signs are dropped first, and equal legs take the second branch with the same sum.
    ctx->r2 = uint32_t(b < a ? a + b / 2 : a / 2 + b);
}

namespace {

class Glides : public MoveTest {
protected:
    // Queues one "yes" (0x8000) per tick and then a single "no" (0x4000), so the glide's airborne
    // check ends it after that many further ticks. With 0 the first check already finds the
    // ground.
    void airborne_for(int ticks) {
        for (int i = 0; i < ticks; ++i) fakes().script("func_8006CDCC", {0x8000});
        fakes().script("func_8006CDCC", {0x4000});
    }
};

TEST_F(Glides, HomingGlideOneTickAgainstAGroundedOpponent) {
    m.h(kOwn + fobj::kX) = 100;
    m.h(kOpp + fobj::kX) = 200;
    airborne_for(0);
    EXPECT_EQ(run(func_8004812C), "func_8004C13C");
    // Three ticks of lead-in, then the one glide tick before the check answers grounded.
    EXPECT_EQ(fakes().ticks, 3u + 1);
    // Speeds are 16.16 pixels a tick. The gap is 100 across and 0 down, so the distance is 100,
    // the direction is 0x10000 (1.0) and the speed is 12 pixels a tick.
    EXPECT_EQ(int32_t(m.w(kOwn + fobj::kVelX)), 12 * ((100 << 16) / 100));
    EXPECT_EQ(m.w(kOwn + fobj::kVelY), 0u);
    EXPECT_EQ(m.w(kPlayerSpeedP1), m.w(kOwn + fobj::kVelX));
    EXPECT_EQ(last("func_8000DA0C").a[1], 25u);
    EXPECT_EQ(last("func_8006EC50").a[3], 0x6CCCu);
    EXPECT_EQ(m.hu(kProc + 0x414), 0u);
}

TEST_F(Glides, HomingGlideCountsOnlyCloseTicks) {
    // Apart by 100 for 4 ticks, then 55: six close ticks end the glide.
    airborne_for(40);
    m.h(kOwn + fobj::kX) = 100;
    m.h(kOpp + fobj::kX) = 200;
    m.h(kOpp + fobj::kY) = 100;
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        // Halfword 0x414 stays 0 through the lead-in and holds 3 during the glide; the test above
        // shows it back at 0 when the move ends.
        EXPECT_EQ(m.hu(kProc + 0x414), fakes().ticks < 3 ? 0u : 3u);
        if (fakes().ticks == 3 + 4) m.h(kOpp + fobj::kX) = 155;
    });
    EXPECT_EQ(run(func_8004812C), "func_8004C13C");
    // The 40 airborne answers outlast this glide, so the count of close ticks is what ends it, not
    // the landing.
    EXPECT_EQ(fakes().ticks, 3u + 4 + 6);
}

TEST_F(Glides, HomingGlideOnTheOpponentsSpotKeepsItsVelocities) {
    airborne_for(1);
    // Both fighters share a spot, so the distance is 0 and no direction can be divided out. The
    // speeds set below must survive, and the horizontal one must still reach the player speed.
    m.h(kOwn + fobj::kX) = 100;
    m.h(kOpp + fobj::kX) = 100;
    m.w(kOwn + fobj::kVelX) = 0x12345;
    m.w(kOwn + fobj::kVelY) = uint32_t(-0x23456);
    EXPECT_EQ(run(func_8004812C), "func_8004C13C");
    EXPECT_EQ(fakes().ticks, 3u + 2);
    EXPECT_EQ(m.w(kOwn + fobj::kVelX), 0x12345u);
    EXPECT_EQ(m.w(kOwn + fobj::kVelY), uint32_t(-0x23456));
    EXPECT_EQ(m.w(kPlayerSpeedP1), 0x12345u);
}

TEST_F(Glides, BurrowingStrikeTriesNearTheGroundAndConnectsOnce) {
    // Under the floor at 250; each tick it rises 10 pixels past the ground level 180.
    m.h(kGroundLine) = 250;
    m.h(kOwn + fobj::kY) = 250;
    m.w(kOpp + fobj::kVelX) = 0x20000;
    std::vector<int16_t> tried_at;
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        if (fakes().ticks >= 1) m.h(kOwn + fobj::kY) = int16_t(m.h(kOwn + fobj::kY) - 10);
    });
    fakes().on("func_8003E620", [&, this](uint8_t*, zrv_context*) { tried_at.push_back(m.h(kOwn + fobj::kY)); });
    // The first try misses and the second connects, which is why exactly two heights are recorded.
    // At 240 and 230 the fighter is still 60 and 50 below the ground level and does not try; 220
    // is 40 below, so the limit itself counts.
    fakes().script("func_8003E620", {0x4000, 0x8000});
    m.hu(kGuardFlag) = 1;
    EXPECT_EQ(run(func_80048368), "func_8004C13C");
    EXPECT_EQ(tried_at, (std::vector<int16_t>{220, 210})) << "within 40 below the ground level";
    EXPECT_EQ(m.w(kProc + 0x3CC), 1u);
    EXPECT_EQ(m.w(kProc + 0x3D0), 1u);
    EXPECT_EQ(m.w(kOwn + fobj::kAccelY), 0xB000u) << "guarded";
    // The opponent moves 0x20000, or 2 pixels, a tick: 16 ticks make 32, less a fixed 12.
    EXPECT_EQ(int32_t(last("func_8000DD3C").a[1]), 32 - 12) << "16 ticks of the opponent's travel";
    EXPECT_EQ(m.w(kProc + 0x438), 0x80048564u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x622u);

    // The hook tries only while rising, and not after the connect.
    fakes().reset();
    // The run above left the connect mark at 1, which would keep the hook from trying at all.
    m.w(kProc + 0x3CC) = 0;
    // Y grows downward, so a positive speed is a fall and the negative one below is a rise.
    m.w(kOwn + fobj::kVelY) = 0x10000;
    c.call(func_80048564);
    EXPECT_TRUE(fakes().calls_of("func_8003E620").empty());
    m.w(kOwn + fobj::kVelY) = uint32_t(-0x10000);
    c.call(func_80048564);
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 1u);
    m.w(kProc + 0x3CC) = 1;
    c.call(func_80048564);
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 1u);
}

TEST_F(Glides, LowSlideStrikesFromTheSeventhTickAndBounces) {
    EXPECT_EQ(run(func_80048628), "func_8004C13C");
    EXPECT_EQ(test_ticks.front(), 7u);
    EXPECT_EQ(test_ticks.size(), 20u);
    EXPECT_EQ(m.hu(kOwn + fobj::kY), kFloor);
    for (uint16_t guard : {0, 1}) {
        SetUp();
        m.hu(kGuardFlag) = guard;
        connect_after(0);
        EXPECT_EQ(run(func_80048628), "func_8004C13C");
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x602u);
        // The guarded bounce is far weaker: 0xCCCC is about 0.8 pixels a tick, against 4.0 after a
        // clean hit.
        EXPECT_EQ(last("func_8006EC50").a[1], guard ? 0xCCCCu : 0x40000u);
    }
}

// Two entries run the same charge at two strengths: 7.2 pixels a tick for 20 ticks, or 9.0 for 24,
// each tick tested with its own attack number.
TEST_F(Glides, ChargeStrengths) {
    const struct { zrv_func_t* entry; uint32_t speed; uint64_t ticks; uint32_t attack; uint32_t form; } cases[] = {
        {func_80048828, 0x73333, 20, 17, 0}, {func_80048848, 0x90000, 24, 22, 1}};
    constexpr uint32_t kEffect = 0x8012D328 + 9 * 0x450;
    for (const auto& k : cases) {
        SetUp();
        fakes().script("func_8002A820", {kEffect});
        // Neither form is 7, so a final 0 proves that the move wrote it.
        m.w(kEffect + 0x444) = 7;
        EXPECT_EQ(run(k.entry), "func_8004C13C");
        EXPECT_EQ(fakes().calls_of("func_8006EC00").at(0).a[2], 1u);
        EXPECT_EQ(fakes().calls_of("func_8006EC00").at(1).a[2], k.speed);
        EXPECT_EQ(fakes().ticks, 4 + k.ticks);
        EXPECT_EQ(attacks_tested(), std::vector<uint32_t>(k.ticks, k.attack));
        EXPECT_EQ(m.w(kEffect + 0x444), k.form);
    }
    SetUp();
    fakes().script("func_8002A820", {kEffect});
    connect_after(0);
    EXPECT_EQ(run(func_80048848), "func_8004C13C");
    // The first test connects, so one charge tick replaces the 24 and 16 ticks of rest follow.
    EXPECT_EQ(fakes().ticks, 4u + 1 + 16);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x605u);
}

TEST_F(Glides, LongRushTestsTwentyTicksAndDecaysWithoutReversing) {
    m.w(kOwn + fobj::kVelX) = 0x80000;
    std::vector<uint16_t> codes;
    fakes().on("func_8005A88C", [&, this](uint8_t*, zrv_context*) {
        codes.push_back(m.hu(kProc + 0x3F6));
        if (fakes().ticks == 16) m.w(kOwn + fobj::kVelX) = uint32_t(-0x10000);  // turned about
    });
    EXPECT_EQ(run(func_80048A20), "func_8004C13C");
    // The first 8 ticks run without decay and are all tested; of the 16 decaying ticks after them,
    // 12 more are tested.
    EXPECT_EQ(test_ticks.size(), 8u + 12);
    EXPECT_EQ(fakes().ticks, 8u + 16);
    const auto speeds = fakes().calls_of("func_8003DB80");
    ASSERT_EQ(speeds.size(), 16u);
    // Each decay step takes off 1/32: 0x80000 loses 0x4000 and becomes 0x7C000.
    EXPECT_EQ(speeds[0].a[1], uint32_t(0x80000 - (0x80000 >> 5)));
    EXPECT_EQ(speeds[8].a[1], 0u) << "the sign changed: 0 from then on";
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x605u);
    EXPECT_EQ(codes.back(), 0x62Cu);
}

// The cap goes by magnitude and only above 0x33333: 0x33334 is capped, 0x33333 is left alone, and
// -0x40000 is capped too. A guarded connect skips it even at 8.0 pixels a tick.
TEST_F(Glides, LongRushConnectCapsTheSpeedAtThreePointTwo) {
    const struct { int32_t v; uint16_t guard; bool capped; } cases[] = {
        {0x33334, 0, true}, {0x33333, 0, false}, {-0x40000, 0, true}, {0x80000, 1, false}};
    for (const auto& k : cases) {
        SetUp();
        m.hu(kGuardFlag) = k.guard;
        m.w(kOwn + fobj::kVelX) = uint32_t(k.v);
        EXPECT_EQ(run(func_80048BE8, {kOwn}), "func_8004C13C");
        EXPECT_EQ(fakes().calls_of("func_8006EC00").size(), k.capped ? 1u : 0u) << k.v;
        EXPECT_EQ(m.hu(0x802575E4), k.guard ? 0u : 32u);
        EXPECT_EQ(fakes().ticks, 4u);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x605u);
    }
}

}  // namespace
