// The burst shot, the hazard, the reaching strike's first start and the
// toss against fakes, with the real move-script services and flight loop:
// the hazard's watch by opponent and flag, its hit's edges and wait, the
// toss in the air and on the ground, and effect 5 ahead of the burst.
#include "shot_test_env.h"

using namespace kit;
using namespace shots;

// Runs the burst, hazard, strike and toss routines on posed memory and tells the outcomes apart by
// the fake that ends each run. Ending in process_exec means a restart, whose target is then read
// from the process block. The hazard tests follow such a chain: the move starts a watch, a hit in
// the watch restarts at 0x80078688, and that routine restarts at 0x80078730, where a watch without
// a hit goes directly. Scripted results choose the branch, while moving, on_tick and g_move_hits
// drive the ticks in between.
SHOT_TEST_FAKES()
SHOT_HIT_FAKES()
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DAC4)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_80040BA0)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE_NORETURN(process_exec)

namespace {

class Burst : public ShotTest {
protected:
    // Where a restart went (the block's return address).
    uint32_t restarted_at() const { return m.w(kProc + 0x08); }
};

TEST_F(Burst, HazardWatchByOpponentAndFlag) {
    struct Case {
        uint32_t unhittable;  // v0 of func_80061654 on every tick
        uint16_t flag;
        std::set<size_t> hits;
        uint32_t ticks, tests, restart;
    };
    // With 0x8000 the watch lasts its full 80 ticks without a single test. A raised flag ends it
    // after one tick, and a hit on the fifth test ends it at tick 5 with the other restart
    // address.
    for (const Case& k : {Case{0x8000, 0, {}, 80, 0, 0x80078730}, Case{0x4000, 1, {}, 1, 0, 0x80078730},
                          Case{0x4000, 0, {}, 80, 80, 0x80078730}, Case{0x4000, 0, {5}, 5, 5, 0x80078688}}) {
        SetUp();
        // Each call uses up one scripted value, so 100 of them outlast the 80 ticks of the longest
        // watch.
        for (int i = 0; i < 100; ++i) fakes().script("func_80061654", {k.unhittable});
        m.hu(0x802576A8) = k.flag;
        g_move_hits = k.hits;
        EXPECT_EQ(run_to_end(func_80078538), "process_exec");
        EXPECT_EQ(fakes().ticks, k.ticks);
        EXPECT_EQ(count("func_8003E620"), k.tests);
        EXPECT_EQ(restarted_at(), k.restart);
        EXPECT_EQ(m.w(kProc + 0x0C), kProc + 0x3A0);
        EXPECT_EQ(fakes().calls_of("process_exec").at(0).a[0], kProc + 8);
        EXPECT_EQ(m.hu(kOwn + 0x1C), 78u);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0u);
    }
}

TEST_F(Burst, HazardHitHandsItsEdgesAndWaitsAtLeastOnce) {
    for (uint16_t state : {uint16_t(0x628), uint16_t(0x503)}) {
        SetUp();
        place(kOwn, 150);
        m.hu(kOpponentProc + 0x3F6) = state;
        if (state == 0x628) {
            on_tick = [this] {
                // The opponent leaves 0x628 at tick 12, without which the wait would have no end.
                if (fakes().ticks == 12) m.hu(kOpponentProc + 0x3F6) = 0x503;
            };
        }
        EXPECT_EQ(run_to_end(func_80078688), "process_exec");
        // The edges go into the opponent's process, not the hazard's: the object's x of 150 and 20
        // beyond it.
        EXPECT_EQ(m.w(kOpponentProc + 0x440), 150u);
        EXPECT_EQ(m.w(kOpponentProc + 0x444), 170u);
        // The run lasts 18 ticks when the state changes at 12, and still 6 when the opponent was
        // never in 0x628.
        EXPECT_EQ(fakes().ticks, state == 0x628 ? 18u : 6u);
        EXPECT_EQ(restarted_at(), 0x80078730u);
    }
}

TEST_F(Burst, HazardMoveKindsItsWatchBySide) {
    for (uint16_t side : {uint16_t(1), uint16_t(2)}) {
        SetUp();
        m.hu(kOwn + 0x30) = side;
        EXPECT_EQ(run_to_end(func_80078498), "func_8004C13C");
        // The kind is written to the new process and tells the sides apart by one digit: 0x707 for
        // side 1, 0x807 for side 2.
        EXPECT_EQ(m.hu(kChild + 0x40C), side == 2 ? 0x807u : 0x707u);
        EXPECT_EQ(fakes().calls_of("func_8006D010").at(0).a[0], 0x80156ABCu);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x604u);
        EXPECT_EQ(sleeps(), std::vector<uint32_t>{32});
    }
}

TEST_F(Burst, TossInTheAirFallsOnTheGroundWindsDown) {
    for (bool air : {true, false}) {
        SetUp();
        // The result of func_8003E07C alone picks the branch: 0x8000 for the air, 0x4000 for the
        // ground.
        fakes().script("func_8003E07C", {air ? 0x8000u : 0x4000u});
        EXPECT_EQ(run_to_end(func_8007881C), "func_8004C13C");
        EXPECT_EQ(m.hu(kProc + 0x3F6), air ? 37u : 0x604u);
        EXPECT_EQ(sleeps(), air ? (std::vector<uint32_t>{5, 5}) : (std::vector<uint32_t>{7, 37}));
        EXPECT_EQ(count("func_80040BA0"), air ? 1u : 0u);
        const FakeCall spawn = fakes().calls_of("func_8005A380").at(0);
        // Air and ground start the tossed object at different entries; the ground one, 0x80078960,
        // is run in the next test.
        EXPECT_EQ(spawn.a[1], air ? 0x8007893Cu : 0x80078960u);
        EXPECT_EQ(m.w(kChild + 0x418), kOwn) << "the tossed object is made from the fighter";
        EXPECT_EQ(count("func_800504A0"), air ? 1u : 0u) << "the air start keeps the height";
    }
}

TEST_F(Burst, TossedObjectIsMadeAtItsOffsetAndFlies) {
    fakes().script("func_8006DA14", {});
    fakes().on("func_8006DA14", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = kMade; });
    place(kOwn, 200, 150);
    moving = {kMade};
    g_move_hits = {3};
    EXPECT_EQ(run_to_end(func_80078960), "func_8005A69C");
    EXPECT_EQ(m.w(kProc + 0x418), kMade);
    EXPECT_EQ(m.w(kProc + 0x440), 3u);
    // On the fighter, then (46, 18) on; three flight ticks at 8.8 (26.4).
    EXPECT_EQ(m.h(kMade + 0x14), 200 + 46 + 26);
    EXPECT_EQ(m.h(kMade + 0x18), 150 + 18);
    // The hit must also stop the object, not only end its process.
    EXPECT_EQ(m.w(kMade + 0x0C), 0u);
}

TEST_F(Burst, EffectFiveGetsTheXAheadWhileTheObjectStaysBack) {
    for (uint16_t state : {uint16_t(0x507), uint16_t(0x503)}) {
        SetUp();
        moving = {kOwn};
        place(kOwn, 200, 150);
        m.hu(kOpponentProc + 0x3F6) = state;
        g_move_hits = {1};
        EXPECT_EQ(run_to_end(func_800783CC), "func_8005A69C");
        // The opponent's state 0x507 gives the faster shot, about 10.4 per tick, against 8.0
        // otherwise.
        const uint32_t speed = state == 0x507 ? 0xA6666 : 0x80000;
        // The first test hits, so there is just one tick of flight: x becomes 210 or 208.
        const int16_t x = int16_t(200 + int32_t((speed * 1) >> 16));
        EXPECT_EQ(m.h(kOwn + 0x14), x);
        EXPECT_EQ(m.w(kProc + 0x43C), uint32_t(x));
        // The effect is placed 76 further on, at 286 or 284, while the object itself stays at x.
        EXPECT_EQ(m.w(kProc + 0x440), uint32_t(x + 76));
        EXPECT_EQ(m.w(kProc + 0x444), 150u + 54);
        EXPECT_EQ(fakes().calls_of("func_8002A820").at(0).a[0], 5u);
    }
}

TEST_F(Burst, ReachingStrikeFirstStartMovesTheEffectAndRestarts) {
    // The effect object is reached through +0x3C4, so the pointer must be set before the run.
    m.w(kProc + 0x3C4) = kMade;
    place(kMade, 100, 100);
    EXPECT_EQ(run_to_end(func_80078784), "process_exec");
    // The effect moves by 38 in x and 47 in y from where it stood.
    EXPECT_EQ(m.h(kMade + 0x14), 138);
    EXPECT_EQ(m.h(kMade + 0x18), 147);
    EXPECT_EQ(restarted_at(), 0x8007AE38u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 26u);
    EXPECT_EQ(fakes().calls_of("func_80005760").at(0).a[0], 11u);
    EXPECT_EQ(fakes().calls_of("func_8000D9CC").at(0).a[0], 4u);
    EXPECT_EQ(fakes().calls_of("func_8000D9CC").at(0).a[1], 17u);
}

}  // namespace
