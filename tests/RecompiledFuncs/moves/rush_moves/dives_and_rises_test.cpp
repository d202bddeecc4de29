// The dive strike, the rising flight and the dive from above, against
// fakes of their callees.
#include "move_fixture.h"

using namespace rush;

// Runs the dives and the rising flight until a no-return callee ends them, then checks the arcs,
// the hooks and the tick counts. A move stores the address of a hook in its process and starts an
// arc; the arc is faked, so separate tests call the hooks directly. Where a climb has to leave the
// screen, fly() makes each sleep move the object by its speed and gravity. The routine that places
// the fighter beside the opponent is faked too, and its call marks the end of the climbs.
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE_STOP(func_8003DB54)
ZRV_FAKE_PLAYER_SPEED(func_8003DB80)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_80049910)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_8006C7FC)
ZRV_FAKE(func_8006CBB4)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006D940)
ZRV_FAKE(func_8006D9BC)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE_NORETURN(func_800764A4)
ZRV_FAKE_NORETURN(func_80076CE8)
ZRV_FAKE_NORETURN(func_80076D70)
ZRV_FAKE(func_80076E48)

namespace {

class Dives : public MoveTest {
protected:
    // Each tick moves the own object by its speeds and gravity.
    void fly() { move_on_sleep(); }
};

TEST_F(Dives, DiveHookWaitsForTheScriptsEnd) {
    constexpr uint32_t kScript = 0x80300000;
    m.w(kProc + 0x41C) = kScript;
    // The first word of the script counts the frames left. While it is not zero the hook returns
    // without an attack test, so the strike becomes active when the animation has finished.
    m.w(kScript) = 0x40;
    c.call(func_800477D4);
    EXPECT_TRUE(fakes().calls_of("func_8003E620").empty()) << "frames left: nothing tested";
    m.w(kScript) = 0;
    c.call(func_800477D4);
    EXPECT_EQ(attacks_tested(), (std::vector<uint32_t>{18}));

    connect_after(0);
    EXPECT_EQ(run(func_800477D4), "func_80076CE8");
    EXPECT_EQ(fakes().ticks, 6u);
    // There is no SetUp() here: the finished script from above must stay in memory, or the hook
    // would return before testing. The guard flag alone changes the ending from func_80076CE8 to
    // the rebound.
    m.hu(kGuardFlag) = 1;
    connect_after(0);
    EXPECT_EQ(run(func_800477D4), "func_80076D70");
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x60Fu);
    EXPECT_EQ(last("func_8006EC50").a[2], 0xFFFA0CCDu);
}

TEST_F(Dives, DiveStrikeArc) {
    EXPECT_EQ(run(func_80047734), "func_8004C13C");
    // This is the hook that the test above calls directly.
    EXPECT_EQ(m.w(kProc + 0x438), 0x800477D4u);
    const FakeCall arc = last("func_8006EC50");
    EXPECT_EQ(arc.a[1], 0xFFF9999Au);
    EXPECT_EQ(arc.a[2], 0x28CCCu);
    EXPECT_EQ(arc.stack[1], 25u);
    EXPECT_EQ(fakes().calls_of("func_80076E48").size(), 1u);
}

// v -> climbs of 197 pixels (each a run of rising ticks).
TEST_F(Dives, RisingFlightLeavesTheScreenOnceOrTwice) {
    for (uint32_t v : {0u, 1u, 2u}) {
        SetUp();
        fly();
        std::vector<int16_t> tops;
        // Taken when the fighter is about to be placed beside the opponent, so it holds the height
        // reached by the last climb.
        fakes().on("func_80049910", [&, this](uint8_t*, zrv_context*) { tops.push_back(m.h(kOwn + fobj::kY)); });
        fakes().script("func_8006CD44", {0x8000});
        EXPECT_EQ(run(func_80047918, {v}), "func_8004C13C");
        const auto sets = fakes().calls_of("func_8003DA3C");
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0].a[1], 0x800A7DE0u);
        ASSERT_EQ(tops.size(), 1u);
        // The climb has to get at least 197 pixels above the floor before the fighter may be
        // moved.
        EXPECT_LE(tops[0], int16_t(kFloor - 197));
        // Two climbs begin at floor - 81 after the first; the count of animation ticks tells them.
        const size_t climbs_ticks = fakes().calls_of("func_8000E184").size();
        if (v == 1) {
            EXPECT_GT(climbs_ticks, 20u);
        }
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x206u);
    }
}

TEST_F(Dives, RisingFlightClimbCountsAndTheComputersFollowUp) {
    fly();
    std::vector<size_t> climbs;
    // The count is saved at the placement, so animation ticks of the descent do not blur the
    // comparison. The vector lies outside the fixture and keeps its value through SetUp().
    fakes().on("func_80049910", [&](uint8_t*, zrv_context*) { climbs.push_back(fakes().calls_of("func_8000E184").size()); });
    m.w(0x8014C3E0) = 0x80000000;
    EXPECT_EQ(run(func_800478F8), "func_800764A4");
    EXPECT_EQ(last("func_800764A4").a[0], 0u);
    SetUp();
    fly();
    std::vector<size_t> once;
    fakes().on("func_80049910", [&](uint8_t*, zrv_context*) { once.push_back(fakes().calls_of("func_8000E184").size()); });
    m.w(0x8014C3E0) = 5;
    EXPECT_EQ(run(func_800478D8), "func_800764A4");
    EXPECT_EQ(last("func_800764A4").a[0], 1u);
    ASSERT_EQ(climbs.size(), 1u);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_GT(climbs[0], once[0]) << "the double flight climbs twice";
    // The rise from below stops within 13 pixels under the ground level.
    EXPECT_LE(m.h(kOwn + fobj::kY) - 13, int16_t(kFloor));
}

TEST_F(Dives, DiveFromAboveClimbsAndComesDownAtTheStartX) {
    fly();
    m.w(kOpp + fobj::kX) = 0x01230000;
    int16_t top = 0;
    fakes().on("func_8006EC50", [&, this](uint8_t*, zrv_context*) {
        top = m.h(kOwn + fobj::kY);
        // The opponent jumps from x 291 to 512 as the arc starts. Ending at 291 shows that the
        // landing x was read before that.
        m.w(kOpp + fobj::kX) = 0x02000000;
    });
    m.hu(kOppProc + 0x3F6) = 0;
    EXPECT_EQ(run(func_8004A5FC), "func_8004C13C");
    EXPECT_LE(top, int16_t(kFloor - 197));
    // The climb moves in whole ticks and may overshoot, but by less than 20 pixels.
    EXPECT_GT(top, int16_t(kFloor - 197 - 20));
    EXPECT_EQ(m.w(kOwn + fobj::kX), 0x01230000u);
    EXPECT_EQ(m.w(kProc + 0x438), 0x8004A8E8u);
    EXPECT_EQ(m.w(kOwn + 0x24) & 4, 4u);
    EXPECT_EQ(m.hu(0x802575E4), 18u);
}

TEST_F(Dives, DiveHookAttackAndEndings) {
    const struct { uint32_t special; uint32_t attack; uint64_t rest; } cases[] = {{0x4000, 18, 16}, {0x8000, 19, 24}};
    for (const auto& k : cases) {
        SetUp();
        // Scripted twice, so that a second query after the hit gets the same answer. 0x8000
        // selects attack 19 and a longer ending, 24 ticks instead of 16.
        fakes().script("func_80061654", {k.special, k.special});
        connect_after(0);
        EXPECT_EQ(run(func_8004A8E8), "func_8004C13C");
        EXPECT_EQ(attacks_tested(), (std::vector<uint32_t>{k.attack}));
        EXPECT_EQ(fakes().ticks, k.rest);
        // After the hit the dive's hook is replaced by the carry hook, which the last test covers.
        EXPECT_EQ(m.w(kProc + 0x438), 0x8004AAC8u);
        EXPECT_EQ(m.hu(0x802575E4), 0u) << "the carried dive's countdown before the end";
    }
    // Against a downed opponent: two bounces, the first sending it on.
    SetUp();
    connect_after(0);
    // 0x30B is the state of a downed opponent and leads to the bouncing ending.
    m.hu(kOppProc + 0x3F6) = 0x30B;
    EXPECT_EQ(run(func_8004A8E8), "func_8004C13C");
    const auto restarts = fakes().calls_of("func_8006D3B4");
    // There are two bounces but a single restart, so the second bounce leaves the opponent's
    // process alone.
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].a[0], kOppProc);
    EXPECT_EQ(restarts[0].a[1], 0x80055238u);
    EXPECT_EQ(fakes().calls_of("func_8002A750").size(), 1u + 2 * 2) << "landing and two bounces with their landings";
    EXPECT_EQ(m.w(kOwn + 0x24) & 0x80, 0x80u);
}

TEST_F(Dives, CarryHookHoldsTheOpponentOrStandsIt) {
    fakes().script("func_8006CDCC", {0x8000});
    c.call(func_8004AAC8);
    EXPECT_EQ(last("func_8006D940").a[1], 20u);
    fakes().reset();
    // Without the 0x8000 answer the hook holds the opponent: it gets the fighter's x and takes its
    // height from its own process field, here 170.
    m.w(kOwn + fobj::kX) = 0x00770000;
    m.hu(kOppProc + 0x3F8) = 170;
    c.call(func_8004AAC8);
    EXPECT_EQ(m.w(kOpp + fobj::kX), 0x00770000u);
    EXPECT_EQ(m.h(kOpp + fobj::kY), 170);
}

}  // namespace
