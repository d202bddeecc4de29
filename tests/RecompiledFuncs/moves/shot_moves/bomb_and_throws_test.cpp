// The tossed bomb, the arcing throws and the dash against fakes, with the
// real move-script services and flight loop: the toss held back by two
// bombs in flight or a child of the fighter, the distance speed, the
// bounces with their alternating sounds and the explosion or the stop
// flag, the throws' restarts and the order and wait of the double throw,
// and the after-image every 4th dash tick.
#include "shot_test_env.h"

using namespace kit;
using namespace shots;

// Runs the routines of the bomb, the throws and the dash on posed memory, with everything outside
// them replaced by logging fakes. A routine that ends its process is started with run_to_end,
// which gives the name of the fake that stopped it, while one that returns goes through c.call. At
// each tick the objects listed in moving advance and on_tick samples or changes memory, so the
// tests see speeds and positions as they develop. The fixture supplies what the routines read in
// every test: the floor, the move table, the made object and the list of active processes.
SHOT_TEST_FAKES()
SHOT_HIT_FAKES()
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E20C)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000E59C)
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
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(process_exec)

namespace {

// Heights grow downwards, so the landing line is at 400 - 17 = 383.
constexpr int16_t kFloor = 400;  // the landing line is 17 above it
// Process blocks are 0x450 bytes apart; these are the ones at index 10 and 11.
constexpr uint32_t kBombA = 0x8012D328 + 10 * 0x450;
constexpr uint32_t kBombB = 0x8012D328 + 11 * 0x450;

class Bomb : public ShotTest {
protected:
    // The base SetUp comes first, so that the words below are laid over the state it prepares.
    void SetUp() override {
        ShotTest::SetUp();
        m.h(0x802576CE) = kFloor;
        // The table holds one 4-byte pointer per character, so character 8 is found at 0x800AFDD0.
        m.w(0x800AFDB0 + 4 * 8) = 0x80384000;  // character 8's moves
        // The real call would make an object; the fake only has to leave one at +0x418, where the
        // tests and the routines look for it.
        fakes().on("func_8006DA14", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = kMade; });
        // Registers the real routine under its own address, so that a call by address can reach
        // it.
        zrv::overlays::add_loaded_function(int32_t(0x8007B7D4), func_8007B7D4);
    }
    std::vector<uint32_t> sounds() const {
        std::vector<uint32_t> out;
        for (const FakeCall& k : fakes().calls_of("func_80005760")) out.push_back(k.a[0]);
        return out;
    }
    // The active list: the fighter's process and the given others.
    void active(std::initializer_list<uint32_t> others) {
        m.w(addr::kProcessListHead) = kProc;
        uint32_t last = kProc;
        for (uint32_t p : others) {
            m.w(last) = p;
            last = p;
        }
        m.w(last) = 0;
    }
};

TEST_F(Bomb, TossIsHeldBackByTwoBombsOrAFighterChild) {
    struct Case {
        uint16_t kind_a, kind_b;
        uint32_t child;  // v0 of the search for the fighter's 0x700 kind
        bool thrown;
    };
    // Two processes of kind 36 hold the toss back by themselves. One such process lets it through
    // only when the search finds no child.
    for (const Case& k : {Case{36, 36, 0, false}, Case{36, 5, 0, true}, Case{36, 5, kChild, false},
                          Case{5, 5, 0, true}}) {
        SetUp();
        active({kBombA, kBombB});
        m.hu(kBombA + 0x40C) = k.kind_a;
        m.hu(kBombB + 0x40C) = k.kind_b;
        m.hu(kOwn + 0x30) = 1;
        place(kOwn, 200);
        fakes().script("func_8005A614", {k.child});
        EXPECT_EQ(run_to_end(func_8007B18C), "func_8004C13C");
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x604u);
        // A toss that is held back still plays a sleep, a shorter one of 18 instead of 22.
        EXPECT_EQ(sleeps(), std::vector<uint32_t>{k.thrown ? 22u : 18u});
        EXPECT_EQ(count("func_8006DA14"), k.thrown ? 1u : 0u);
        // The number of 36s found is left at +0x42C. The 0u turns the sum of two bools into an
        // unsigned value for the comparison.
        EXPECT_EQ(m.w(kProc + 0x42C), (k.kind_a == 36) + (k.kind_b == 36) + 0u);
        if (k.thrown) {
            // The new process starts at 0x8007BB90, the routine the bounce test below runs.
            EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x8007BB90u);
            EXPECT_EQ(m.hu(kMade + 0x1C), 81u);
            EXPECT_EQ(m.h(kMade + 0x18), 150 + 34);
        }
        // With two bombs counted the search for a child must not even be made.
        if (k.kind_a == 36 && k.kind_b == 36) {
            EXPECT_EQ(count("func_8005A614"), 0u) << "the count alone decides";
        } else {
            EXPECT_EQ(fakes().calls_of("func_8005A614").at(0).a[0], 0x700u);
        }
    }
}

TEST_F(Bomb, DistanceSpeedCoversTheGapIn32Ticks) {
    struct Case {
        int16_t own_x, opponent_x;
        int32_t speed;
    };
    // A gap of 40000 does not fit a signed 16.16 value and wraps to a negative number. Adding 31
    // before the shift is how a signed division by 32 rounds towards zero.
    const int32_t wide = int32_t(40000u << 16);
    // A gap of 64 gives 64 << 11, which is 2.0 per tick and 64 after 32 ticks. Swapping the two
    // sides gives the same positive speed.
    for (const Case& k : {Case{200, 264, 64 << 11}, Case{264, 200, 64 << 11}, Case{200, 200, 0},
                          Case{-20000, 20000, (wide + 31) >> 5}}) {
        SetUp();
        place(kOwn, k.own_x);
        place(kOpponent, k.opponent_x);
        c.call(func_8007BEE0);
        EXPECT_EQ(int32_t(c.ctx().r2), k.speed);
        EXPECT_EQ(m.w(kProc + 0x444), 32u);
    }
}

TEST_F(Bomb, BouncesTwiceInPlaceWithAlternatingSoundsThenExplodes) {
    // The opponent at the same x: speed 0. Just above the landing line, it
    // lands on its third tick, then bounces at -4.25 and -2.55.
    moving = {kOwn};
    place(kOwn, 200, kFloor - 18);
    place(kOpponent, 200);
    std::vector<int16_t> xs;
    on_tick = [this, &xs] { xs.push_back(m.h(kOwn + 0x14)); };
    EXPECT_EQ(run_to_end(func_8007BBB8), "func_8005A69C");
    // The bomb marks its own process with the kind 36 that the toss counts.
    EXPECT_EQ(m.hu(kProc + 0x40C), 36u);
    // The three landings play 9, 8 and 9; the 10 belongs to the explosion, as the stop flag test
    // shows by lacking it.
    EXPECT_EQ(sounds(), (std::vector<uint32_t>{9, 8, 9, 10}));
    for (int16_t x : xs) EXPECT_EQ(x, 200);
    EXPECT_EQ(fakes().calls_of("func_8002A820").at(0).a[0], 10u);
    EXPECT_EQ(m.hu(kOwn + 0x38), 8u);
    EXPECT_EQ(m.w(kOwn + 0x24) & 0x30, 0x20u);
    EXPECT_EQ(count("func_8003E620"), 5u) << "five ticks of tests without a hit";
    EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[0], kOwn) << "the bomb destroyed";
    EXPECT_GE(m.h(kOwn + 0x18), kFloor - 17) << "at rest on the landing line";
    // The last step may carry the bomb past the line, so any height from 383 to 386 is accepted.
    EXPECT_LT(m.h(kOwn + 0x18), kFloor - 17 + 4);
}

TEST_F(Bomb, BounceHalvesTheSpeedAndDoublesTheLife) {
    moving = {kOwn};
    place(kOwn, 100, kFloor - 18);
    place(kOpponent, 164);
    std::vector<int32_t> vxs;
    on_tick = [this, &vxs] { vxs.push_back(int32_t(m.w(kOwn + 0x0C))); };
    EXPECT_EQ(run_to_end(func_8007BB90), "func_8005A69C");
    // Half the distance speed, then halved at each bounce, then 0 at rest.
    std::vector<int32_t> seen;
    for (int32_t v : vxs) {
        // Only changes are kept, so the list does not depend on how many ticks each flight lasts.
        if (seen.empty() || seen.back() != v) seen.push_back(v);
    }
    // With a gap of 64 the speeds are 1.0, 0.5 and 0.25 per tick, then 0.
    EXPECT_EQ(seen, (std::vector<int32_t>{64 << 10, 64 << 9, 64 << 8, 0}));
}

TEST_F(Bomb, StopFlagEndsTheRestWithoutExplosion) {
    moving = {kOwn};
    place(kOwn, 200, kFloor - 18);
    place(kOpponent, 200);
    on_tick = [this] {
        // The flag goes up only after tick 60, when the three landings are over and the bomb lies
        // at rest.
        if (fakes().ticks > 60) m.hu(0x802575D8) = 1;
    };
    EXPECT_EQ(run_to_end(func_8007BBB8), "func_8005A69C");
    EXPECT_EQ(count("func_8002A820"), 0u);
    EXPECT_EQ(count("func_80001730"), 0u) << "the bomb is left in place";
    EXPECT_EQ(sounds(), (std::vector<uint32_t>{9, 8, 9}));
}

TEST_F(Bomb, ThrowsRestartTheProcessWithStateAndArc) {
    struct Case {
        zrv_func_t* f;
        uint16_t state;
        uint32_t arc, entry;
    };
    // The first two throws share one entry and differ in state and arc. The two with state 50 go
    // to 0x8007B5C4, the double throw run in the next test.
    for (const Case& k : {Case{func_8007B3DC, 25, 0, 0x8007B68C}, Case{func_8007B454, 24, 1, 0x8007B68C},
                          Case{func_8007B4D0, 50, 1, 0x8007B5C4}, Case{func_8007B54C, 50, 0, 0x8007B5C4}}) {
        SetUp();
        EXPECT_EQ(run_to_end(k.f), "process_exec");
        EXPECT_EQ(m.hu(kProc + 0x3F6), k.state);
        EXPECT_EQ(m.w(kProc + 0x444), k.arc);
        // A restart is written into the block at kProc + 8, entry address first, and process_exec
        // is given that block.
        EXPECT_EQ(m.w(kProc + 0x08), k.entry);
        EXPECT_EQ(m.w(kProc + 0x0C), kProc + 0x3A0);
        EXPECT_EQ(fakes().calls_of("process_exec").at(0).a[0], kProc + 8);
    }
}

TEST_F(Bomb, DoubleThrowOrderAndWait) {
    struct Case {
        uint32_t arc;
        std::vector<uint32_t> arcs, sleeps;
    };
    // Starting with arc 1 costs an extra sleep of 10 at the front; the waits of 48 and 24 are the
    // same in either order.
    for (const Case& k : {Case{1, {1, 0}, {10, 48, 24}}, Case{0, {0, 1}, {48, 24}}}) {
        SetUp();
        m.w(kProc + 0x444) = k.arc;
        place(kOwn, 200);
        std::vector<uint32_t> arcs;
        // The arc word changes between the two throws, so it has to be read at the moment each
        // process is started.
        fakes().on("func_8005A380", [this, &arcs](uint8_t*, zrv_context*) { arcs.push_back(m.w(kProc + 0x444)); });
        EXPECT_EQ(run_to_end(func_8007B5C4), "func_8004C13C");
        EXPECT_EQ(arcs, k.arcs);
        EXPECT_EQ(sleeps(), k.sleeps);
        EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x8007B710u);
        EXPECT_EQ(m.h(kMade + 0x14), 200 + 25) << "thrown from (25, 27)";
    }
}

TEST_F(Bomb, ThrownObjectArcsWithItsGravity) {
    for (uint32_t arc : {0u, 1u}) {
        SetUp();
        moving = {kOwn};
        place(kOwn, 200);
        m.w(kProc + 0x444) = arc;
        std::vector<int32_t> vys;
        on_tick = [this, &vys] { vys.push_back(int32_t(m.w(kOwn + 0x10))); };
        // The numbers name the move tests that hit, counted from 1. A hit on the third ends the
        // flight after three samples.
        g_move_hits = {3};
        EXPECT_EQ(run_to_end(func_8007B710), "func_8005A69C");
        const int32_t start = arc ? -334233 : -167116;
        // The first sample is still the bare start speed, so gravity is added after the move:
        // -334233, -313344, -292455 for arc 1.
        EXPECT_EQ(vys, (std::vector<int32_t>{start, start + 20889, start + 2 * 20889}));
        EXPECT_EQ(int32_t(m.w(kOwn + 0x0C)), 419430);
        EXPECT_EQ(fakes().calls_of("func_8002A820").at(0).a[0], 16u);
        EXPECT_EQ(sounds(), std::vector<uint32_t>{0});
    }
}

TEST_F(Bomb, DashStartsAnAfterImageEveryFourthTick) {
    // The word at +0x3D0 spaces the images; starting it at 4 puts the first on the fourth call.
    m.w(kProc + 0x3D0) = 4;
    std::vector<int> at;
    for (int tick = 1; tick <= 9; ++tick) {
        // The routine returns after each tick, so comparing the count before and after the call
        // tells which tick started an image.
        const size_t before = count("func_8005A380");
        c.call(func_8007BA04);
        if (count("func_8005A380") > before) at.push_back(tick);
    }
    EXPECT_EQ(at, (std::vector<int>{4, 8}));
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[0], 269u);
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x8007BA5Cu);
}

}  // namespace
