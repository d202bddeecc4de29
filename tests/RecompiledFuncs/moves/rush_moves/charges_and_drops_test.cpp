// The rising charge, the bouncing flight, the rush strike and the drop
// from above, against fakes of their callees.
#include "move_fixture.h"

using namespace rush;

// Runs translated move routines on emulated memory, with their callees replaced by fakes that
// record arguments and hand out scripted answers. run() drives a routine until it reaches a
// no-return fake and yields that fake's name, so the expected string tells how the move ended. The
// sleep fake counts ticks, and tests hook it to change positions or speeds between two ticks.
// connect_after(n) lets n attack tests miss and the next one hit. SetUp() is called again inside a
// test to start the next case.
ZRV_FAKE(func_80005708)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D3C8)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000F910)
ZRV_FAKE_STOP(func_8003DB54)
ZRV_FAKE_PLAYER_SPEED(func_8003DB80)
ZRV_FAKE(func_8003DC90)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_80046EEC)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_8006C7FC)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE_NORETURN(func_80076D70)
ZRV_FAKE(func_80076E48)
ZRV_FAKE_NORETURN(process_exec)

namespace {

constexpr uint32_t kCameraX = 0x8015D6D8;
constexpr uint32_t kCameraY = 0x8015D690;

class Flights : public MoveTest {
protected:
    // The flight moves right at 0xB0000 and up; it lasts 30 ticks.
    void flight_randoms() {
        // The first answer picks the horizontal direction and the second the vertical one: 0x8000
        // means right and 0x4000 means up.
        fakes().script("func_8006E50C", {0x8000, 0x4000});
        fakes().script("func_8006E490", {1, 1, 1});
    }
};

TEST_F(Flights, RisingChargeSpeedHitAndDescent) {
    // This answer selects the flight speed: 0x8000 gives 0x73333 (7.2 pixels a tick) and 0x4000,
    // in the second half, gives 0x59999 (5.6).
    fakes().script("func_8006CDCC", {0x8000});
    connect_after(2);
    m.hu(kGuardFlag) = 1;
    EXPECT_EQ(run(func_800458AC), "func_8004C13C");
    EXPECT_EQ(fakes().calls_of("func_8006EC00").at(0).a[2], 0x73333u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x602u);
    const FakeCall arc = last("func_8006EC50");
    EXPECT_EQ(arc.a[1], 0x26666u) << "a guarded hit still pushes";
    EXPECT_EQ(arc.a[2], uint32_t(-0x6CCCC));
    // One attack test a tick from the first tick on: two misses, then the hit on the third.
    EXPECT_EQ(test_ticks, (std::vector<uint64_t>{1, 2, 3}));

    SetUp();
    fakes().script("func_8006CDCC", {0x4000});
    m.w(kOwn + fobj::kVelY) = uint32_t(-0x10000);
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        // The hook runs before the count goes up, so a count of 12 is the 13th sleep. Until then
        // the negative speed keeps the object rising.
        if (fakes().ticks == 12) m.w(kOwn + fobj::kVelY) = 0;  // the fall begins on the 13th tick
    });
    EXPECT_EQ(run(func_800458AC), "func_80076D70");
    EXPECT_EQ(fakes().calls_of("func_8006EC00").at(0).a[2], 0x59999u);
    // The move sleeps 13 times but tests its attack in 10 calls, so the test does not run through
    // the whole flight.
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 10u);
    EXPECT_EQ(fakes().ticks, 13u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x62Du);
    EXPECT_EQ(m.w(kOwn + fobj::kAccelY), 0x4400u);
    EXPECT_EQ(last("func_8006EC50").a[1], 13u);
}

// Own x and the side speed's sign -> whether the side-wall test turns it
// (the bounds are camera x + 64 and + 255).
TEST_F(Flights, SideWallsTurnOnlyAnOutwardSpeed) {
    // Both bounds still count as inside: with the camera at 100, 255 + 100 keeps its speed and 256
    // + 100 turns. An object already outside but heading back in, such as 30 + 100 moving right,
    // is left alone.
    const struct { int16_t x; bool right; bool turned; } cases[] = {
        {256 + 100, true, true}, {255 + 100, true, false}, {300 + 100, false, false},
        {63 + 100, false, true}, {64 + 100, false, false}, {30 + 100, true, false},
    };
    for (const auto& k : cases) {
        SetUp();
        m.h(kCameraX) = 100;
        m.h(kCameraY) = -1000;
        fakes().script("func_8006E50C", {k.right ? 0x8000u : 0x4000u, 0x4000});
        fakes().script("func_8006E490", {1, 1, 1});
        m.h(kOwn + fobj::kX) = k.x;
        // One pass through the walls is enough here, so the second sleep throws and the empty
        // catch below is the expected way out.
        fakes().tick_budget = 1;
        try {
            run(func_80045B88);
        } catch (const TickBudgetExceeded&) {
        }
        // The first sleep returned; the walls were checked before the budget ran out at the second.
        const auto speeds = fakes().calls_of("func_8003DB80");
        const uint32_t s = k.right ? 0xB6666u : uint32_t(-0xB6666);
        // The first call sets the starting speed of 0xB6666 (11.4 pixels a tick), and a second
        // call appears when a wall turns it.
        ASSERT_EQ(speeds.size(), k.turned ? 2u : 1u) << k.x;
        EXPECT_EQ(speeds.back().a[1], k.turned ? uint32_t(-int32_t(s)) : s) << k.x;
    }
}

TEST_F(Flights, FloorBandClampsAndReversesInOneTick) {
    flight_randoms();
    m.h(kCameraY) = -1000;
    m.h(kCameraX) = 0;
    m.h(kOwn + fobj::kX) = 150;
    std::vector<std::pair<int16_t, int32_t>> after_tick;
    // The attack test comes after the bounds are applied and before the next sleep, so hooking it
    // captures the clamped y and the reversed speed of the same tick.
    fakes().on("func_8003E620", [&, this](uint8_t*, zrv_context*) {
        after_tick.emplace_back(m.h(kOwn + fobj::kY), int32_t(m.w(kOwn + fobj::kVelY)));
    });
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        // Puts the object 12 pixels past the floor + 48 limit during the first sleep.
        if (fakes().ticks == 0) m.h(kOwn + fobj::kY) = int16_t(kFloor + 60);
    });
    connect_after(1);
    run(func_80045B88);
    ASSERT_EQ(after_tick.size(), 2u);
    EXPECT_EQ(after_tick[0].first, int16_t(kFloor + 48));
    EXPECT_EQ(after_tick[0].second, 0x98000) << "up -0x98000 reversed";
    EXPECT_EQ(last("func_80046EEC").a[0], 0x8000B600u);
    EXPECT_EQ(last("func_8006EC50").a[1], 0x40000u);
}

// Guard flag and the opponent's character -> the rush's ending.
TEST_F(Flights, RushStrikeBouncesOffOnlyOnGuardFlagOne) {
    const struct { uint16_t guard; uint32_t special; uint32_t entry; } cases[] = {
        {0, 0x4000, 0x80046150}, {1, 0x4000, 0x800461CC}, {2, 0x4000, 0x80046150},
        {3, 0x4000, 0x80046150}, {0, 0x8000, 0x800461CC},
    };
    for (const auto& k : cases) {
        SetUp();
        m.hu(kGuardFlag) = k.guard;
        // The bounce-off at 0x800461CC is chosen by a guard flag of exactly 1 or by this answer
        // being 0x8000. Flags 2 and 3 end like an unguarded hit.
        fakes().script("func_80061654", {k.special});
        connect_after(0);
        EXPECT_EQ(run(func_80045EF4), "process_exec");
        EXPECT_EQ(saved_entry(), k.entry);
        EXPECT_EQ(test_ticks, (std::vector<uint64_t>{3})) << "the first test before the first rush sleep";
        // The ordinary ending waits 11 more ticks before it hands over; the bounce-off hands over
        // in the tick of the hit.
        EXPECT_EQ(fakes().ticks, k.entry == 0x80046150 ? 3u + 11 : 3u);
    }
}

TEST_F(Flights, RushWithoutAConnectLasts28Ticks) {
    EXPECT_EQ(run(func_80045EF4), "func_8004C13C");
    // One attack test for each of the 28 rush ticks, after 3 ticks of preparation that test
    // nothing.
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 28u);
    EXPECT_EQ(fakes().ticks, 3u + 28);
    EXPECT_EQ(last("func_8006D010").a[0], 0x80156AB4u);
    EXPECT_EQ(attacks_tested().front(), 22u);
}

TEST_F(Flights, DropFallsBelowTheScreenAndComesDownOnTheOpponent) {
    // T is this camera y. The fall therefore ends once y is past 10 + 212 = 222, and the object is
    // then placed at 10 - 27 = -17.
    m.h(kCameraY) = 10;
    move_on_sleep();
    m.h(kOwn + fobj::kY) = 150;
    EXPECT_EQ(run(func_800462DC), "func_8004C13C");
    EXPECT_EQ(m.h(kOwn + fobj::kY), 10 - 27 + 8) << "placed at T - 27, then 8 ticks at its speed";
    const FakeCall arc = last("func_8006EC50");
    EXPECT_EQ(arc.a[1], 13u);
    EXPECT_EQ(arc.a[3], 0x8800u);
    EXPECT_EQ(arc.stack[0], 0xFFFu);
    // The descent arc is faked, so the hook left here for it does not run in this test;
    // DropHookReboundsOnAConnect calls it directly.
    EXPECT_EQ(m.w(kProc + 0x438), 0x80046430u);
    EXPECT_EQ(last("func_8000DD3C").a[1], uint32_t(-64));
    EXPECT_EQ(fakes().calls_of("func_8000D98C").at(0).a[1], 4u);
    // From y 150 at 4.25 speeding up by 0x5199: past 222 after 13 ticks.
    EXPECT_EQ(fakes().ticks, 13u + 8);

    SetUp();
    m.h(kCameraY) = 10;
    m.h(kOwn + fobj::kY) = 223;
    run(func_800462DC);
    EXPECT_EQ(fakes().ticks, 1u + 8) << "already below: no fall loop";
    SetUp();
    m.h(kCameraY) = 10;
    m.h(kOwn + fobj::kY) = 222;
    // Nothing moves the object in this case, so the hook has to push it past the limit. At exactly
    // 222 the loop still runs, since the comparison is strict.
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        if (fakes().ticks == 1) m.h(kOwn + fobj::kY) = 300;
    });
    run(func_800462DC);
    EXPECT_EQ(fakes().ticks, 1u + 1 + 8) << "at T + 212 it falls one more tick";
}

TEST_F(Flights, DropHookReboundsOnAConnect) {
    // On a miss the hook returns to its caller, hence c.call; after a connect it leaves through a
    // no-return callee, hence run() below.
    c.call(func_80046430);
    EXPECT_EQ(attacks_tested(), (std::vector<uint32_t>{21}));
    for (uint16_t guard : {0, 1}) {
        SetUp();
        m.hu(kGuardFlag) = guard;
        connect_after(0);
        EXPECT_EQ(run(func_80046430), "func_80076D70");
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x627u);
        const FakeCall arc = last("func_8006EC50");
        EXPECT_EQ(arc.a[1], 0xCCCCu);
        // A guarded hit rebounds faster and under half the acceleration: 5.1 pixels a tick against
        // 4.25, with 0x4400 against 0x8800.
        EXPECT_EQ(arc.a[2], guard ? uint32_t(-0x51999) : uint32_t(-0x44000));
        EXPECT_EQ(arc.a[3], guard ? 0x4400u : 0x8800u);
        EXPECT_EQ(arc.stack[0], 6u);
        EXPECT_EQ(last("func_8000D1F4").a[0], 3u);
    }
}

TEST_F(Flights, BounceOffRisesUntilAboveTheGroundLevel) {
    // The low halfword adds half a pixel that the hook leaves alone, so y ends at 180.5. The rise
    // stops there, which shows that whole pixels are compared with the floor.
    m.w(kOwn + fobj::kY) = uint32_t(kFloor + 20) << 16 | 0x8000;
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        m.h(kOwn + fobj::kY) = int16_t(m.h(kOwn + fobj::kY) - 5);
    });
    EXPECT_EQ(run(func_800461CC), "func_80076D70");
    EXPECT_EQ(fakes().ticks, 4u) << "y 200 down to 180 by 5: 4 ticks";
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x61Eu);
    EXPECT_EQ(last("func_8000DD3C").a[1], 32u);
    EXPECT_EQ(last("func_8006EBB0").a[2], 0x8000u);
    EXPECT_EQ(m.w(kOwn + fobj::kVelY), uint32_t(-0x95999));
}

}  // namespace
