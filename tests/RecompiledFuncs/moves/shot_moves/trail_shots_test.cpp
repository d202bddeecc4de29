// The flying strike, the ticking shots and the trail shots against fakes,
// with the real move-script services and flight loop: the strike's box
// tests before any flight, the ticking sound's rhythm, the bending and
// bouncing modes and the after-images every second tick.
#include "shot_test_env.h"

using namespace kit;
using namespace shots;

// Each test sets up the shooter's process and object in guest memory, chooses which hit tests
// answer yes, and runs a shot routine until it reaches one of the two fakes that never return. The
// sleep fake moves the shot by its velocity on every wait, so position, ticks and sounds build up
// as they would in flight. Assertions then read the call log and the fields left in guest memory.
// Hit calls are numbered from the last reset, so a test that runs several cases calls SetUp again
// before each one.
SHOT_TEST_FAKES()
SHOT_HIT_FAKES()
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DAC4)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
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
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_80080538)

namespace {

class Trail : public ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        // Guest addresses are paired with their host functions, so that a routine address kept in
        // guest memory, such as the one expected at +0x3CC after a bounce, can be resolved.
        for (auto [a, f] : {std::pair<uint32_t, zrv_func_t*>{0x80079C30, func_80079C30}, {0x80079EF4, func_80079EF4},
                            {0x80079F88, func_80079F88}}) {
            zrv::overlays::add_loaded_function(int32_t(a), f);
        }
        // Only the shooter's own object is stepped; the opponent stays where it is.
        moving = {kOwn};
        m.h(kOwn + 0x4A) = 20;
        m.w(kOwn + 0x24) = 0;
    }
    std::vector<uint64_t> sound_ticks(uint32_t n) const {
        std::vector<uint64_t> out;
        for (const auto& [tick, sound] : sounds) {
            if (sound == n) out.push_back(tick);
        }
        return out;
    }
    void record_sounds() {
        // The fake clock is stored with the sound number from the first argument, so a test can
        // check rhythm as well as count.
        fakes().on("func_80005760", [this](uint8_t*, zrv_context* ctx) {
            sounds.push_back({fakes().ticks, uint32_t(ctx->r4)});
        });
    }
    std::vector<std::pair<uint64_t, uint32_t>> sounds;
};

TEST_F(Trail, FlyingStrikeWhoseFirstBoxHitsNeverFlies) {
    struct Case {
        std::set<size_t> box_hits;
        size_t box_tests, flight_tests;
    };
    // A box hit on call 1 skips the second box test, and a hit on call 2 still prevents flight.
    // With neither, the flight loop runs until move test 3 hits.
    for (const Case& k : {Case{{1}, 1, 0}, Case{{2}, 2, 0}, Case{{}, 2, 3}}) {
        SetUp();
        g_box_hits = k.box_hits;
        g_move_hits = {3};
        place(kOwn, 200);
        EXPECT_EQ(run_to_end(func_80079880), "func_8005A69C");
        EXPECT_EQ(count("func_8003E2A0"), k.box_tests);
        EXPECT_EQ(count("func_8003E620"), k.flight_tests);
        EXPECT_EQ(count("func_8000E184"), k.flight_tests) << "flight ticks";
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x500u);
        EXPECT_EQ(m.w(kProc + 0x440), kOpponent);
        EXPECT_EQ(fakes().calls_of("func_8002A820").at(0).a[0], 47u);
        EXPECT_EQ(fakes().calls_of("func_8003E2A0").at(0).a[1], 18u);
        EXPECT_EQ(fakes().calls_of("func_8003E2A0").at(0).a[2], 75u);
    }
}

TEST_F(Trail, FlyingStrikeIgnoresHitsOnAGuardedCharacter16) {
    // Character 16 under its guard process (kind 287): both box hits are
    // ignored and the strike flies off the screen untouched.
    g_box_hits = {1, 2};
    place(kOwn, 200);
    m.hu(kOpponent + 0x38) = 16;
    // The process list holds one entry, because its next link is zero. The entry's +0x418 names
    // the opponent's object, which ties the guard to that character.
    m.w(addr::kProcessListHead) = kChild;
    m.w(kChild) = 0;
    m.hu(kChild + 0x40C) = 287;
    m.w(kChild + 0x418) = kOpponent;
    EXPECT_EQ(run_to_end(func_80079880), "func_8005A69C");
    EXPECT_EQ(count("func_8003E2A0"), 2u);
    EXPECT_GT(count("func_8000E184"), 30u);
    EXPECT_NE(m.hu(kProc + 0x3F6), 0x500u);
    EXPECT_EQ(count("func_8002A820"), 0u);
}

TEST_F(Trail, TickingSoundEveryThirdFlightTick) {
    // The speed is 16.16 fixed point: 0x59999 is just under 5.6, so ten ticks add 55.99 and the
    // whole part read back is 55.
    m.w(kProc + 0x440) = 0x59999;
    g_move_hits = {10};
    place(kOwn, 150);
    record_sounds();
    EXPECT_EQ(run_to_end(func_80079B68), "func_8005A69C");
    EXPECT_EQ(sound_ticks(18), (std::vector<uint64_t>{3, 6, 9}));
    EXPECT_EQ(sound_ticks(5).size(), 1u);
    EXPECT_EQ(m.w(kOwn + 0x0C), 0u);
    EXPECT_EQ(m.h(kOwn + 0x14), 150 + 55) << "5.6 a tick for ten ticks";
}

TEST_F(Trail, BendingModesGrowTheVerticalVelocityWithoutLimit) {
    for (uint32_t mode : {0x4400u, 0xFFFF5CCDu, 0u}) {
        SetUp();
        // SetUp does not clear these two fields, so the last case's hit mark and vertical velocity
        // would otherwise carry over.
        m.hu(kProc + 0x3F6) = 0;
        m.w(kOwn + 0x10) = 0;
        m.w(kProc + 0x3E8) = mode;
        g_move_hits = {60};
        place(kOwn, 110, 100);
        std::vector<int32_t> vys;
        fakes().on("func_8000E184", [&, this](uint8_t*, zrv_context*) { vys.push_back(int32_t(m.w(kOwn + 0x10))); });
        // Keep the shot on the screen: 60 ticks at 7.2 would leave it.
        on_tick = [this] {
            // Only the whole part of x is pinned, and only until the hit is marked; after that the
            // shot must be free to leave, or the run would not end.
            if (m.hu(kProc + 0x3F6) != 0x500) m.h(kOwn + 0x14) = 200;
        };
        EXPECT_EQ(run_to_end(func_80079DE0), "func_8005A69C");
        ASSERT_GE(vys.size(), 60u);
        // The first tick sees zero and tick i sees i times the mode. 0xFFFF5CCD is negative as a
        // signed word, so the unsigned product wraps and the cast restores the sign.
        for (size_t i = 0; i < 60; ++i) EXPECT_EQ(vys[i], int32_t(mode * uint32_t(i))) << mode << " tick " << i;
    }
}

TEST_F(Trail, AfterImagesEverySecondTick) {
    g_move_hits = {7};
    place(kOwn, 150);
    EXPECT_EQ(run_to_end(func_80079DE0), "func_8005A69C");
    // Seven flight ticks: after-images on the 2nd, 4th and 6th.
    const auto spawns = fakes().calls_of("func_8005A380");
    // This is a lower bound because the shot keeps flying, and may keep spawning, after the hit on
    // tick 7.
    ASSERT_GE(spawns.size(), 3u);
    EXPECT_EQ(spawns[0].a[0], 286u);
    EXPECT_EQ(spawns[0].a[1], 0x80079FECu);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x500u) << "flies on through";
    EXPECT_EQ(m.hu(kOwn + 0x1C), 80u);
}

TEST_F(Trail, BouncingShotTurnsBackOnceThenLeaves) {
    m.w(kProc + 0x3E8) = 1;
    // The faked right edge is x + 20, so a shot at 400 already touches 420, just past the screen's
    // last column, 419.
    place(kOwn, 400);
    std::vector<int16_t> xs;
    on_tick = [&, this] { xs.push_back(m.h(kOwn + 0x14)); };
    EXPECT_EQ(run_to_end(func_80079DE0), "func_8005A69C");
    EXPECT_EQ(int32_t(m.w(kOwn + 0x0C)), -0x73333) << "turned back once";
    EXPECT_EQ(m.w(kProc + 0x3CC), 0x80079F88u) << "the trail goes on";
    EXPECT_LT(xs.back() + 20, kLeft) << "left at the far edge";
    // The trail stayed: an after-image every second tick all the way.
    EXPECT_GE(count("func_8005A380"), xs.size() / 2 - 1);
}

TEST_F(Trail, GuardedTrailShotRecoilsUpAndBack) {
    m.hu(kGuardFlag) = 1;
    g_move_hits = {1};
    place(kOwn, 200);
    EXPECT_EQ(run_to_end(func_80079DE0), "func_8005A69C");
    // In 16.16 this is -2.55 a tick; the horizontal speed below is the usual 7.2 with its sign
    // reversed.
    EXPECT_EQ(int32_t(m.w(kOwn + 0x10)), -167116);
    EXPECT_EQ(int32_t(m.w(kOwn + 0x0C)), -0x73333);
    EXPECT_NE(m.hu(kProc + 0x3F6), 0x500u);
}

TEST_F(Trail, TickingShotsStampAndHandTheirSpeed) {
    for (auto [f, stamps, speed] : {std::tuple<zrv_func_t*, uint32_t, uint32_t>{func_80079A5C, 0x80156BA0u, 0x59999u},
                                    {func_80079AB4, 0x80156B58u, 0x26666u}}) {
        SetUp();
        EXPECT_EQ(run_to_end(f), "func_8004C13C");
        EXPECT_EQ(fakes().calls_of("func_8006D010").at(0).a[0], stamps);
        // The spawned process receives its speed in +0x440, the field the ticking-sound test fills
        // by hand for func_80079B68.
        EXPECT_EQ(m.w(kChild + 0x440), speed);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 34u);
        EXPECT_EQ(sleeps(), std::vector<uint32_t>{8});
    }
}

}  // namespace
