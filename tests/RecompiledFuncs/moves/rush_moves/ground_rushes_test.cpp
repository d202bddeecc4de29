// The ground rush strikes and the jumping stomp, against fakes of their
// callees.
#include "move_fixture.h"

using namespace rush;

// Drives the ground rushes and the stomp one at a time and checks when each tests its attack, what
// a clean or guarded connect changes, and how long the rest lasts. The guard flag, the fighters'
// memory and the queued fake answers steer a move into one branch; the call log and the tick count
// then show which branch it took. connect_after(n) lets n tests miss before one connects. Each new
// case inside a test starts with SetUp, because ticks and calls would otherwise add up across
// cases.
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D3C8)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DAC4)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE_STOP(func_8003DB54)
ZRV_FAKE_PLAYER_SPEED(func_8003DB80)
ZRV_FAKE(func_8003E620)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_8006C7FC)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006CF48)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D824)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_8006EC50)

namespace {

class GroundRush : public MoveTest {
protected:
    // Queues 40 "not airborne" answers. The move asks about the opponent again as it goes, so a
    // single answer would not cover the whole rush.
    static void opponent_grounded() {
        for (int i = 0; i < 40; ++i) fakes().script("func_8006CDCC", {0x4000});
    }
};

TEST_F(GroundRush, Move217TestsEightTimesAfterSixTicks) {
    EXPECT_EQ(run(func_80046538), "func_8004C13C");
    EXPECT_EQ(test_ticks, (std::vector<uint64_t>{6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(attacks_tested(), std::vector<uint32_t>(8, 16));
    // Eight tests have only seven ticks between them, so 6 + 7 leads to the last test at tick 13;
    // phases of 8 and 32 ticks follow.
    EXPECT_EQ(fakes().ticks, 6u + 7 + 8 + 32);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x605u);
    EXPECT_EQ(m.hu(kProc + 0x3FA) & 0x20, 0x20u);
    EXPECT_EQ(last("func_8002A820").a[0], 48u);
    EXPECT_EQ(last("func_8006D5DC").a[0], 0x800BFF24u);
}

TEST_F(GroundRush, Move217ConnectRestsByTheGuardFlag) {
    for (uint16_t guard : {0, 1}) {
        SetUp();
        m.hu(kGuardFlag) = guard;
        connect_after(2);
        EXPECT_EQ(run(func_80046538), "func_8004C13C");
        // Two misses put the connect on the third test, at tick 8. A guarded connect then rests 32
        // ticks, twice as long as a clean one.
        EXPECT_EQ(fakes().ticks, 8u + (guard ? 32 : 16));
        EXPECT_EQ(last("func_8000D3C8").a[0], 18u);
        EXPECT_EQ(fakes().calls_of("func_8000D244").size(), 1u);
    }
}

TEST_F(GroundRush, SevenEighthsOfTheVelocity) {
    // The shift rounds down, so small values differ by sign: 7 >> 3 is 0 and 7 stays 7, while -7
    // >> 3 is -1 and -7 becomes -6.
    for (int32_t v : {0x80000, -0x80000, 7, -7}) {
        m.w(kOwn + fobj::kVelX) = uint32_t(v);
        c.call(func_800467A8, {kOwn});
        EXPECT_EQ(int32_t(m.w(kPlayerSpeedP1)), v - (v >> 3)) << v;
    }
}

TEST_F(GroundRush, Move216NeverTestsAnAirborneOpponent) {
    // One airborne answer for each of the 16 ticks: the move asks every tick, and a "yes" skips
    // that tick's hit test without ending the rush.
    for (int i = 0; i < 16; ++i) fakes().script("func_8006CDCC", {0x8000});
    EXPECT_EQ(run(func_800467D0), "func_8004C13C");
    EXPECT_TRUE(fakes().calls_of("func_8003E620").empty());
    EXPECT_EQ(fakes().ticks, 16u);
    EXPECT_EQ(fakes().calls_of("func_8000D408").size(), 16u);
}

TEST_F(GroundRush, Move216CleanHitChainsTheSecondRushGuardedShakes) {
    opponent_grounded();
    // The two queues run on from each other: three misses and a connect for the first rush (attack
    // 21), then two misses and a connect for the second (attack 22).
    connect_after(3);
    connect_after(2);
    EXPECT_EQ(run(func_800467D0), "func_8004C13C");
    EXPECT_EQ(attacks_tested(), (std::vector<uint32_t>{21, 21, 21, 21, 22, 22, 22}));
    // The 4 and the 3 match the tests of the two rushes; the other terms are the ticks between the
    // rushes and after them.
    EXPECT_EQ(fakes().ticks, 4u + 14 + 6 + 3 + 20);
    EXPECT_EQ(fakes().calls_of("func_8006EC00").size(), 2u);

    SetUp();
    opponent_grounded();
    m.hu(kGuardFlag) = 1;
    connect_after(0);
    EXPECT_EQ(run(func_800467D0), "func_8004C13C");
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x61Fu);
    EXPECT_EQ(m.w(kOwn + 0x24) & 4, 4u);
    EXPECT_EQ(last("func_8000DA0C").a[0], 3u);
    EXPECT_EQ(last("func_8000DA0C").a[1], 74u);
    const FakeCall shake = last("func_8006D674");
    EXPECT_EQ(shake.a[1], 4u);
    EXPECT_EQ(shake.a[3], 4u);
    // The fifth argument: the MIPS calling convention passes four in registers and the rest on the
    // stack.
    EXPECT_EQ(shake.stack[0], 3u);
}

TEST_F(GroundRush, Move213ConnectsOnce) {
    connect_after(4);
    EXPECT_EQ(run(func_80046F38), "func_8004C13C");
    // The fifth test connects and sets the mark at 0x3CC, so none of the later ticks up to 26
    // tests again.
    EXPECT_EQ(test_ticks, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(fakes().ticks, 26u);
    EXPECT_EQ(m.w(kProc + 0x3CC), 1u);

    SetUp();
    m.hu(kGuardFlag) = 1;
    m.w(kProc + 0x41C) = 0x80300000;
    // A zero word ends a script. With the cursor already on it, the guarded ending must not play
    // the script on.
    m.w(0x80300000) = 0;
    connect_after(1);
    EXPECT_EQ(run(func_80046F38), "func_8004C13C");
    EXPECT_EQ(fakes().ticks, 2u);
    EXPECT_EQ(fakes().calls_of("func_8000DB98").size(), 1u) << "the ended script is not run again";
    EXPECT_EQ(fakes().calls_of("func_8006D674").size(), 1u);
}

// A guarded hit is treated like a miss: both take 32 ticks and leave code 0x614, while only a
// clean hit gives the short ending with 0x212.
TEST_F(GroundRush, Move212TestsOnceAfterItsScript) {
    const struct { uint32_t hit; uint16_t guard; uint64_t ticks; uint16_t code; } cases[] = {
        {0x8000, 0, 10, 0x212}, {0x8000, 1, 32, 0x614}, {0x4000, 0, 32, 0x614}};
    for (const auto& k : cases) {
        SetUp();
        m.hu(kGuardFlag) = k.guard;
        fakes().script("func_8003E620", {k.hit});
        EXPECT_EQ(run(func_800471B8), "func_8004C13C");
        const auto names = fakes().names();
        const auto played = std::find(names.begin(), names.end(), "func_8000DB98");
        const auto tested = std::find(names.begin(), names.end(), "func_8003E620");
        // Compares places in the call log. If the script was never played, its place is the log's
        // end and the check fails as well.
        EXPECT_LT(played, tested);
        EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 1u);
        EXPECT_EQ(attacks_tested(), (std::vector<uint32_t>{23}));
        EXPECT_EQ(fakes().ticks, k.ticks);
        EXPECT_EQ(m.hu(kProc + 0x3F6), k.code);
    }
}

TEST_F(GroundRush, Rush210SpeedByCharacter) {
    for (uint16_t character : {21, 20}) {
        SetUp();
        m.hu(kOwn + fobj::kCharacter) = character;
        // The attack table holds one 4-byte pointer per character, so the entry for this character
        // must be filled or the move finds no attack list.
        m.w(0x800AFDB0 + 4 * character) = kAttackList;
        EXPECT_EQ(run(func_8004A294), "func_8004C13C");
        // In pixels a tick, about 8.8 for character 21 and 6.4 for character 20.
        EXPECT_EQ(fakes().calls_of("func_8006EC00").at(0).a[2], character == 21 ? 0x8CCCCu : 0x66666u);
        // No connect: 28 ticks, the last 20 tested, then 22 of rest and the close.
        EXPECT_EQ(test_ticks.front(), 9u);
        EXPECT_EQ(test_ticks.size(), 20u);
        EXPECT_EQ(fakes().ticks, 28u + 22 + 8);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x613u);
        EXPECT_EQ(m.w(kOwn + 0x24) & 0xC, 4u);
        EXPECT_EQ(last("func_8006D010").a[0], 0x80156A48u);
    }
}

TEST_F(GroundRush, Rush210GuardedEndsAtOnceCleanWaitsForTheOpponent) {
    m.hu(kGuardFlag) = 1;
    connect_after(0);
    EXPECT_EQ(run(func_8004A294), "func_8004C13C");
    // The first test, at tick 9, connects. The remaining rush ticks are dropped, but the 22 of
    // rest and the 8 of the close stay as after a miss.
    EXPECT_EQ(fakes().ticks, 9u + 22 + 8);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x613u);

    SetUp();
    m.w(kOwn + fobj::kVelX) = uint32_t(-0x66666);
    connect_after(0);
    EXPECT_EQ(run(func_8004A294), "func_8004C13C");
    EXPECT_EQ(fakes().ticks, 9u + 3 + 8);
    EXPECT_EQ(fakes().calls_of("func_8006CF48").size(), 1u);
    // A clean connect halves the speed and keeps its direction: -0x66666 becomes -0x33333.
    EXPECT_EQ(fakes().calls_of("func_8003DB80").at(0).a[1], uint32_t(-0x33333));
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x210u);
}

// Both questions must be answered "no" (0x4000) for the stomp to hurt. Either "yes" (0x8000) skips
// the damage and leads to the longer ending, 28 ticks in place of 16 before the last 4.
TEST_F(GroundRush, StompHurtsOnlyAGroundedOrdinaryOpponent) {
    const struct { uint32_t airborne, special; bool hurt; } cases[] = {
        {0x4000, 0x4000, true}, {0x8000, 0x4000, false}, {0x4000, 0x8000, false}};
    for (const auto& k : cases) {
        SetUp();
        fakes().script("func_8006CDCC", {k.airborne});
        fakes().script("func_80061654", {k.special});
        EXPECT_EQ(run(func_8004A4A0), "func_8004C13C");
        ASSERT_EQ(fakes().calls_of("func_8006D824").size(), k.hurt ? 1u : 0u);
        if (k.hurt) {
            EXPECT_EQ(last("func_8006D824").a[0], 25u);
            EXPECT_EQ(last("func_8006D824").a[1], kOpp);
            EXPECT_EQ(last("func_8006D730").a[1], 0x80057C90u);
        }
        EXPECT_EQ(fakes().ticks, (k.hurt ? 16u : 28u) + 4);
        // This is -8.5 pixels a tick in 16.16; negative is upward. It is the same whether or not
        // the stomp hurt.
        EXPECT_EQ(last("func_8006EC50").a[2], 0xFFF78000u);
    }
}

}  // namespace
