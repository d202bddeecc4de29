// The leaping strike, the leaping grab and its carry, the rising and
// sliding strikes and the vanishing rise with its drop throw, against fakes
// of their callees.
#include "move_fixture.h"

using namespace rush;

// Enters the recompiled move routines one at a time on simulated memory and checks where they end,
// how many ticks they slept and what they left in the fighters' records. A test writes positions,
// flags and speeds through m, queues replies or hooks on the faked callees, then calls run, which
// yields the name of the fake that ended the routine. The faked sleep func_8005A88C is the clock:
// hooks on it change height and speed between ticks, so that loops waiting for such a change can
// finish. Shorter hook routines that return are called directly through c.
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005254)
ZRV_FAKE(func_8000531C)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D3C8)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DAC4)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000E3CC)
ZRV_FAKE(func_8000F910)
ZRV_FAKE_NORETURN(func_8001B338)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE_STOP(func_8003DB54)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8003F558)
ZRV_FAKE_NORETURN(func_80040BFC)
ZRV_FAKE(func_80042698)
ZRV_FAKE_NORETURN(func_800475D4)
ZRV_FAKE(func_80049910)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8005769C)
ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE_NORETURN(func_8005A1B8)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006C684)
ZRV_FAKE(func_8006C7FC)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D824)
ZRV_FAKE(func_8006D8D0)
ZRV_FAKE(func_8006D940)
ZRV_FAKE(func_8006D980)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8006EE1C)
ZRV_FAKE(func_800704D8)
ZRV_FAKE_NORETURN(func_80076D70)

namespace {

// A halfword, written with hu; GuardedBecomesTheThrowAtThreeHealth sets it to decide between the
// throw and the rebound.
constexpr uint32_t kHealthP2 = 0x80169C60;

class Leaping : public MoveTest {};

// Distance -> ticks of the leap and its vertical speed.
TEST_F(Leaping, LengthFollowsTheDistance) {
    // The ticks follow max(1, d / 8 - 1): 72 gives 8, 71 gives 7, 400 gives 49, while 5 and 15
    // would give -1 and 0 and are raised to 1. The vertical speed is 0x1B3333 divided by the
    // ticks, with a divisor of at least 8; 0x1B3333 / 8 is 0x36666, so 71 and 72 share one speed.
    // Strikes are tested from the eighth tick on, ticks - 7 in all: 1 for 72, 42 for 400, none for
    // 71.
    const struct { int16_t d; uint32_t m; int32_t vy; size_t tests; } cases[] = {
        {71, 7, -0x36666, 0}, {72, 8, -(0x1B3333 / 8), 1}, {400, 49, -(0x1B3333 / 49), 42},
        {5, 1, -0x36666, 0}, {15, 1, -0x36666, 0}, {16, 1, -0x36666, 0}};
    for (const auto& k : cases) {
        // gtest calls SetUp once per TEST_F, so a loop over cases has to call it again to start
        // each case from the fixture's own state.
        SetUp();
        m.h(kOwn + fobj::kX) = 100;
        // At a distance of 400 this is -300, so the case also depends on x being read as a signed
        // halfword.
        m.h(kOpp + fobj::kX) = int16_t(100 - k.d);
        EXPECT_EQ(run(func_8004AB84), "func_8004C13C");
        EXPECT_EQ(fakes().ticks, k.m) << k.d;
        EXPECT_EQ(int32_t(m.w(kOwn + fobj::kVelY)), k.vy) << k.d;
        EXPECT_EQ(fakes().calls_of("func_8003E620").size(), k.tests) << k.d;
        EXPECT_EQ(last("func_8006EC50").a[3], 0x8800u);
    }
}

TEST_F(Leaping, ConnectLandsAndRests) {
    for (uint16_t guard : {0, 1}) {
        SetUp();
        // Far enough for the leap to last its eight ticks or more; a shorter one ends before the
        // first strike test, and the scripted connect would never be used.
        m.h(kOpp + fobj::kX) = 400;
        m.hu(kGuardFlag) = guard;
        connect_after(0);
        EXPECT_EQ(run(func_8004AB84), "func_8004C13C");
        // Eight ticks up to the connecting test and 20 of rest make 28. A guarded strike rests 10
        // longer, 38 in all, and is the case that leaves bit 4 set in +0x24.
        EXPECT_EQ(fakes().ticks, 8u + 20 + (guard ? 10 : 0));
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x612u);
        EXPECT_EQ(m.w(kOwn + 0x24) & 4, guard ? 4u : 0u);
    }
}

TEST_F(Leaping, GrabHookWaitsByVariantThenTests) {
    // Both entries install the same hook and differ in the numbers they give it. The speeds are
    // negative words, 0xFFF8CCCD being -0x73333 and 0xFFF73334 being -0x8CCCC, so the variant with
    // the shorter delay is also the faster one.
    const struct { zrv_func_t* entry; uint32_t delay; uint32_t attack; uint32_t speed; } cases[] = {
        {func_8004AEB0, 6, 18, 0xFFF8CCCD}, {func_8004AED8, 4, 20, 0xFFF73334}};
    // 9 * 0x450 is 0x26D0, which makes this 0x8012F9F8. It is the scripted result of
    // func_8002A820, so anything the move stores through that result lands at a known address.
    constexpr uint32_t kEffect = 0x8012D328 + 9 * 0x450;
    for (const auto& k : cases) {
        SetUp();
        fakes().script("func_8002A820", {kEffect});
        EXPECT_EQ(run(k.entry), "func_8004C13C");
        EXPECT_EQ(last("func_8006EBB0").a[2], k.speed);
        const FakeCall arc = last("func_8006EC50");
        EXPECT_EQ(arc.a[1], k.speed);
        EXPECT_EQ(arc.stack[1], 0x10002u);
        // The func_ names carry the routine's address, so this word is the func_8004B02C called by
        // hand below, and +0x444 is the delay that it waits out.
        EXPECT_EQ(m.w(kProc + 0x438), 0x8004B02Cu);
        EXPECT_EQ(m.w(kProc + 0x444), k.delay);
        for (uint32_t i = 0; i < k.delay; ++i) c.call(func_8004B02C);
        EXPECT_TRUE(fakes().calls_of("func_8003E620").empty());
        // With a delay of 6, six calls test nothing and the seventh tests attack 18; with 4 it is
        // the fifth call and attack 20. A countdown that is off by one fails either the empty
        // check above or the list below.
        c.call(func_8004B02C);
        EXPECT_EQ(attacks_tested(), (std::vector<uint32_t>{k.attack}));
    }
}

TEST_F(Leaping, GuardedGrabBouncesBack) {
    m.hu(kGuardFlag) = 1;
    connect_after(0);
    // Entered directly, with no entry having stored a delay in +0x444, the hook tests on its first
    // call. The guard sends it to func_80076D70 without the func_8006D730 call that seizes the
    // opponent.
    EXPECT_EQ(run(func_8004B02C), "func_80076D70");
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x61Du);
    EXPECT_TRUE(fakes().calls_of("func_8006D730").empty());
    // 0xFFFBC000 is -0x44000; y grows downward, so the bounce goes up.
    EXPECT_EQ(last("func_8006EC50").a[2], 0xFFFBC000u);
}

TEST_F(Leaping, CleanGrabCarriesFortyEightTicksOrUntilFree) {
    // 0 stands for an opponent that is never freed, 10 for one freed during the tenth sleep.
    for (uint64_t free_at : {uint64_t(0), uint64_t(10)}) {
        SetUp();
        connect_after(0);
        fakes().script("func_8006CDCC", {0x4000});
        fakes().on("func_8005A88C", [&, this](uint8_t*, zrv_context*) {
            // ticks counts finished sleeps, so ticks + 1 is the number of the sleep now running.
            if (free_at != 0 && fakes().ticks + 1 == free_at) m.hu(kOppProc + 0x3FA) = 0x40;
        });
        EXPECT_EQ(run(func_8004B02C), "func_8004C13C");
        const auto seize = fakes().calls_of("func_8006D730");
        EXPECT_EQ(seize.at(0).a[1], 0x8004B42Cu);
        // One tick precedes the carry. Without a release it runs its full length, 1 + 48 = 49
        // ticks, and ends with a second func_8006D730 call that passes 0x800554B8. Freed at 10, it
        // stops after 1 + 9 ticks and leaves that second call out.
        EXPECT_EQ(fakes().ticks, 1u + (free_at ? free_at - 1 : 48));
        EXPECT_EQ(seize.size(), free_at ? 1u : 2u);
        if (!free_at) { EXPECT_EQ(seize.at(1).a[1], 0x800554B8u); }
        EXPECT_EQ(m.w(kProc + 0x438), 0u);
        EXPECT_EQ(fakes().calls_of("func_8003F558").size(), 1u);
        EXPECT_EQ(last("func_8005769C").a[0], 0x20Du);
    }
}

class Rising : public MoveTest {};

TEST_F(Rising, RisingStrikeOnceNeverAgainstACrouchingOpponent) {
    constexpr uint32_t kEffect = 0x8012D328 + 9 * 0x450;
    // 0x302 in the opponent's +0x3F6 is the crouching case, which must suppress the strike test;
    // 0x300 lets it through.
    for (uint16_t code : {0x302, 0x300}) {
        SetUp();
        fakes().script("func_8002A820", {kEffect});
        m.hu(kOppProc + 0x3F6) = code;
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
            // Smaller y is higher: a sleep lifts the fighter by 10, and once it is more than 80
            // above the floor its speed becomes 1, downward, so that the climb comes to an end.
            m.h(kOwn + fobj::kY) = int16_t(m.h(kOwn + fobj::kY) - 10);
            if (m.h(kOwn + fobj::kY) < int16_t(kFloor - 80)) m.w(kOwn + fobj::kVelY) = 1;
        });
        // Three replies are queued though the 0x300 case may use just one, so a strike tested
        // again on later ticks shows up in the call count.
        fakes().script("func_8003E620", {0x8000, 0x8000, 0x8000});
        EXPECT_EQ(run(func_8004B460), "func_80040BFC");
        EXPECT_EQ(fakes().calls_of("func_8003E620").size(), code == 0x302 ? 0u : 1u);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x637u);
    }
}

TEST_F(Rising, RisingStrikeGuardedKeepsAnEighthCleanFreezes) {
    constexpr uint32_t kEffect = 0x8012D328 + 9 * 0x450;
    for (uint16_t guard : {1, 0}) {
        SetUp();
        fakes().script("func_8002A820", {kEffect});
        m.hu(kGuardFlag) = guard;
        m.w(kOwn + fobj::kVelX) = uint32_t(-0x80001);
        // The fighter starts 80 above the floor and already moving down, so the strike comes on
        // the first tick; the sleep hook writes the speed again so that it still holds after that
        // tick.
        m.h(kOwn + fobj::kY) = int16_t(kFloor - 80);
        m.w(kOwn + fobj::kVelY) = 1;
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) { m.w(kOwn + fobj::kVelY) = 1; });
        connect_after(0);
        run(func_8004B460);
        const auto aways = fakes().calls_of("func_8006EBB0");
        if (guard) {
            // -0x80001 / 8 truncates to -0x10000, while an arithmetic shift right by 3 would give
            // -0x10001. The odd starting speed tells the two apart.
            EXPECT_EQ(int32_t(aways.at(1).a[2]), -0x80001 / 8) << "toward zero";
        } else {
            // A clean strike drops the speed to 1 for the freeze and then gives back the full old
            // speed, which therefore has to be kept across the freeze. The run takes 1 + 6 + 12 =
            // 19 ticks.
            EXPECT_EQ(aways.at(1).a[2], 1u);
            EXPECT_EQ(int32_t(aways.at(2).a[2]), -0x80001);
            EXPECT_EQ(fakes().ticks, 1u + 6 + 12);
        }
    }
}

TEST_F(Rising, SlideTestsItsLastThirteenTicks) {
    constexpr uint32_t kEffect = 0x8012D328 + 9 * 0x450;
    // Both windows hold 13 ticks: 20 - 8 + 1 and 24 - 12 + 1. The slower slide, -0x4CCCC, opens
    // its window four ticks before the faster one, -0x60000.
    const struct { zrv_func_t* entry; uint64_t first, last; uint32_t speed; } cases[] = {
        {func_8004B6DC, 8, 20, 0xFFFB3334}, {func_8004B6FC, 12, 24, 0xFFFA0000}};
    for (const auto& k : cases) {
        SetUp();
        fakes().script("func_8002A820", {kEffect});
        EXPECT_EQ(run(k.entry), "func_8004C13C");
        ASSERT_EQ(test_ticks.size(), 13u);
        // test_ticks holds the sleeps finished when a test was made, so the test belonging to tick
        // 8 is recorded as 7.
        EXPECT_EQ(test_ticks.front() + 1, k.first) << "tested before the tick's sleep";
        EXPECT_EQ(test_ticks.back() + 1, k.last);
        EXPECT_EQ(last("func_8006EBB0").a[2], k.speed);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x638u);
        EXPECT_EQ(m.w(kEffect + 0x444), k.speed == 0xFFFA0000 ? 1u : 0u);
    }
}

class Vanishing : public MoveTest {
protected:
    // Up at once, back down beside the opponent, and rising past it: the
    // strike window is the first tick of step 8.
    void rise() {
        // t is the number of finished sleeps, so t == 0 acts during the first one. A height of 200
        // above the floor completes the ascent, 10 below it the descent, -1 is an upward speed,
        // and speed 0 at floor height closes the rise.
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
            const uint64_t t = fakes().ticks;
            if (t == 0) m.h(kOwn + fobj::kY) = int16_t(kFloor - 200);
            if (t == 1) m.h(kOwn + fobj::kY) = int16_t(kFloor + 10);
            if (t == 2) m.w(kOwn + fobj::kVelY) = uint32_t(-1);
            if (t == 3) {
                m.w(kOwn + fobj::kVelY) = 0;
                m.h(kOwn + fobj::kY) = int16_t(kFloor);
            }
            // A drop throw's sinking and its fall back to the ground.
            if (t == 7) m.h(kOwn + fobj::kY) = int16_t(kFloor + 68);
            if (t == 8) m.h(kOwn + fobj::kY) = int16_t(kFloor);
        });
    }
};

TEST_F(Vanishing, NeverStrikesCharacters30And31) {
    // Character 29 is the control: the same flight tests attack 32 once, so the empty lists for 30
    // and 31 come from the character number and not from a window that was never reached.
    for (uint16_t character : {30, 31, 29}) {
        SetUp();
        rise();
        m.hu(kOpp + fobj::kCharacter) = character;
        EXPECT_EQ(run(func_8004BBF0), "func_8004C13C");
        EXPECT_EQ(fakes().calls_of("func_8003E620").size(), character == 29 ? 1u : 0u);
        EXPECT_EQ(attacks_tested(), character == 29 ? std::vector<uint32_t>{32} : std::vector<uint32_t>{});
    }
}

// Guard flag and the opponent's health -> the drop throw or the rebound.
TEST_F(Vanishing, GuardedBecomesTheThrowAtThreeHealth) {
    // Just the flag value 1 counts as guarded here, and then health decides: 3 and 1 are thrown, 4
    // rebounds. With flag 0 or 2 the throw follows even at a health of 100.
    const struct { uint16_t guard; uint16_t health; bool thrown; } cases[] = {
        {1, 3, true}, {1, 4, false}, {1, 1, true}, {0, 100, true}, {2, 100, true}};
    for (const auto& k : cases) {
        SetUp();
        rise();
        m.hu(kGuardFlag) = k.guard;
        m.hu(kHealthP2) = k.health;
        connect_after(0);
        const std::string end = run(func_8004BBF0);
        EXPECT_EQ(end, k.thrown ? "func_8004C13C" : "func_800475D4") << k.health;
        EXPECT_EQ(fakes().calls_of("func_80042698").size(), k.thrown ? 1u : 0u) << k.health;
    }
}

TEST_F(Vanishing, DropThrowKeepsTheComboAndAddsFifteen) {
    m.hu(kOppProc + 0x408) = 3;
    m.hu(kOppProc + 0x402) = 40;
    // Both start at 9, so a hook that never ran cannot pass for the expected zeros.
    uint16_t during[2] = {9, 9};
    // func_80042698 must find both halfwords at zero. The throw keeps 3 and 40 across the call and
    // afterwards writes 3 back unchanged and 40 + 15 = 55.
    fakes().on("func_80042698", [&, this](uint8_t*, zrv_context*) {
        during[0] = m.hu(kOppProc + 0x408);
        during[1] = m.hu(kOppProc + 0x402);
    });
    // Sinks: 68 below after the third tick; then above the ground again.
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        if (fakes().ticks == 6) m.h(kOwn + fobj::kY) = int16_t(kFloor + 68);
        if (fakes().ticks == 9) m.h(kOwn + fobj::kY) = int16_t(kFloor);
    });
    EXPECT_EQ(run(func_8004BA08), "func_8004C13C");
    EXPECT_EQ(during[0], 0u);
    EXPECT_EQ(during[1], 0u);
    EXPECT_EQ(m.hu(kOppProc + 0x408), 3u);
    EXPECT_EQ(m.hu(kOppProc + 0x402), 55u);
    EXPECT_EQ(last("func_8006D730").a[1], 0x8004B938u);
    EXPECT_TRUE(fakes().calls_of("func_8001B338").empty());

    SetUp();
    // With +0x3CC set, the throw ends in func_8001B338 on the opponent and makes no func_8006D730
    // call. Its sinking is scripted two sleeps earlier than above, at 4 instead of 6.
    m.w(kProc + 0x3CC) = 1;
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        if (fakes().ticks == 4) m.h(kOwn + fobj::kY) = int16_t(kFloor + 68);
        if (fakes().ticks == 5) m.h(kOwn + fobj::kY) = int16_t(kFloor);
    });
    EXPECT_EQ(run(func_8004BA08), "func_8001B338");
    EXPECT_EQ(last("func_8001B338").a[0], kOpp);
    EXPECT_TRUE(fakes().calls_of("func_8006D730").empty());
}

TEST_F(Vanishing, ThrownImpact) {
    // This is the routine that the drop throw passes to func_8006D730. Run by itself it works on
    // its own side, so kOwn is the thrown fighter here.
    EXPECT_EQ(run(func_8004B938), "func_800587C0");
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x639u);
    EXPECT_EQ(last("func_8006D824").a[0], 15u);
    EXPECT_EQ(last("func_8006D824").a[1], kOwn);
    EXPECT_EQ(m.w(kOwn + 0x24) & 0x1000, 0x1000u);
    // 0xFFF6A667 is -0x95999, an upward speed.
    EXPECT_EQ(last("func_8006EC50").a[2], 0xFFF6A667u);
}

}  // namespace
