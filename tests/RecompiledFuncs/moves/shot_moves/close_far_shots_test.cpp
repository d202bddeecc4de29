// The close-or-far shots, the holding throw's after-images, the puffing
// projectile and the falling strike against fakes, with the real
// move-script services and flight loop: the close hit that never flies,
// the far shot's moves, the after-image countdown, the hold on a held
// opponent, and the drop onto the opponent's x and the stop line.
#include "shot_test_env.h"

using namespace kit;
using namespace shots;

// Covers shots that branch on an early hit, plus an after-image routine called tick by tick and a
// strike from above. The fixture fills a move table with recognisable entries, so the arguments
// logged by the faked hit test tell which move was tried and in which order. Cases set the hits,
// the opponent's state and the stage lines, then run a routine to its end and compare position,
// speed, waits and tested moves. Tests that loop over cases call SetUp again to start each from
// the same state.
SHOT_TEST_FAKES()
SHOT_HIT_FAKES()
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_800056B0)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D3C8)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D228)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_80080538)

namespace {

constexpr uint32_t kMoves = 0x80384000;  // character 5's moves: entry n = 0x1000 + n

class CloseFar : public ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        // Entry n holds 0x1000 + n, which lets tested() turn the first argument of a logged hit
        // test back into a move number.
        for (uint32_t n = 0; n < 32; ++n) m.w(kMoves + 4 * n) = 0x1000 + n;
        place(kOwn, 200);
        place(kOpponent, 300);
    }
    // The moves the hit tests were of.
    std::vector<uint32_t> tested() const {
        std::vector<uint32_t> out;
        for (const FakeCall& k : fakes().calls_of("func_8003E620")) out.push_back(k.a[0] - 0x1000);
        return out;
    }
};

TEST_F(CloseFar, CloseHitNeverFlies) {
    // The first hit test succeeds, so the run ends without a tick of flight and with one tested
    // move. The object still steps back from 200 to 188 and drifts at 1.6 pixels a tick.
    g_move_hits = {1};
    moving = {kOwn};
    EXPECT_EQ(run_to_end(func_8007E848), "func_8005A69C");
    EXPECT_EQ(fakes().ticks, 0u);
    EXPECT_EQ(tested(), std::vector<uint32_t>{19});
    EXPECT_EQ(m.h(kOwn + 0x14), 200 - 12);
    EXPECT_EQ(int32_t(m.w(kOwn + 0x0C)), 104857) << "the slow drift";
    EXPECT_EQ(fakes().calls_of("func_8006D5DC").at(0).a[0], 0x800BB2DCu);
}

TEST_F(CloseFar, FarShotTestsMoves19And20ThenFliesWithMove18) {
    struct Case {
        std::set<size_t> hits;
        std::vector<uint32_t> moves, sleeps;
    };
    // The hit's ordinal picks the phase to stop in: test 1 is move 19, tests 2 and 3 are move 20
    // with waits of 3 ticks, and from test 4 on move 18 is tested in flight with waits of 1.
    for (const Case& k : {Case{{1}, {19}, {}}, Case{{3}, {19, 20, 20}, {3, 3}},
                          Case{{5}, {19, 20, 20, 18, 18}, {3, 3, 3, 1, 1}}}) {
        SetUp();
        moving = {kOwn};
        g_move_hits = k.hits;
        EXPECT_EQ(run_to_end(func_8007E9B0), "func_8005A69C");
        EXPECT_EQ(tested(), k.moves);
        EXPECT_EQ(sleeps(), k.sleeps);
        // The end: 200 back from the opponent, facing it.
        EXPECT_EQ(m.h(kOwn + 0x14), 300 + 200);
        EXPECT_EQ(m.w(kOwn + 0x0C), 0u);
    }
}

TEST_F(CloseFar, AfterImageCountdownStartsAtOne) {
    // A countdown of 1 runs out on the first call, and each image is followed by one call without:
    // images at 1, 3 and 5. A start of 0 is not covered here.
    m.w(kProc + 0x3D0) = 1;
    std::vector<int> at;
    for (int tick = 1; tick <= 6; ++tick) {
        const size_t before = count("func_8005A380");
        c.call(func_8007E468);
        if (count("func_8005A380") > before) at.push_back(tick);
    }
    EXPECT_EQ(at, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[0], 277u);
    // Gravity is added on each call, whether or not it makes an image: 6 * 10444 = 62664, a little
    // under one pixel a tick.
    EXPECT_EQ(int32_t(m.w(kOwn + 0x10)), 6 * 10444);
}

TEST_F(CloseFar, HoldingThrowHoldsWhileHeldThenBouncesAway) {
    struct Case {
        uint16_t mode;
        uint32_t held_ticks;
    };
    // The guard flag decides between the two paths: without it the opponent is held for three
    // ticks, with it the hold is skipped altogether.
    for (const Case& k : {Case{0, 3}, Case{1, 0}}) {
        SetUp();
        zrv::overlays::add_loaded_function(int32_t(0x8007E468), func_8007E468);
        moving = {kOwn};
        m.hu(kGuardFlag) = k.mode;
        g_move_hits = {1};
        m.h(kOwn + 0x4A) = 30;
        uint32_t held = 0;
        // Marks the opponent as held during the hit test in both cases, so the guarded case shows
        // that the mark alone does not start the hold.
        fakes().on("func_8003E620", [&](uint8_t*, zrv_context*) { m.hu(kOpponentProc + 0x414) = 12; });
        fakes().on("func_8000E184", [&](uint8_t*, zrv_context*) {
            // Releases the opponent at the third held tick; without this the hold would have no
            // end, since nothing else here clears the tag.
            if (m.hu(kOpponentProc + 0x414) == 12 && ++held >= 3) m.hu(kOpponentProc + 0x414) = 0;
        });
        EXPECT_EQ(run_to_end(func_8007E5FC), "func_8005A69C");
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x500u);
        EXPECT_EQ(m.hu(kOwn + 0x1C), 80u);
        // Each held tick puts the object 83 in front of the opponent.
        EXPECT_EQ(fakes().calls_of("func_8006D9E8").size(), k.held_ticks);
        EXPECT_EQ(fakes().calls_of("func_80005760").back().a[0], 3u);
        EXPECT_EQ(int32_t(m.w(kOwn + 0x10)), -0x44000);
        // In pixels a tick these are -6.4 after a guarded hit and 8.8 after a hold, with opposite
        // signs because the hold leaves the object turned round.
        EXPECT_EQ(int32_t(m.w(kOwn + 0x0C)), k.mode ? -419430 : 576716) << "turned and negated";
    }
}

TEST_F(CloseFar, FallingStrikeDropsAtTheOpponentPlusTheOffset) {
    struct Case {
        int32_t offset;
        int16_t x;
    };
    // The offset is signed and added to the opponent's x of 300: 76 gives 376 and -76 gives 224.
    for (const Case& k : {Case{0, 300}, Case{76, 376}, Case{-76, 224}}) {
        SetUp();
        moving = {kOwn};
        m.h(0x802576CE) = 400;
        m.h(0x802576DC) = 380;
        m.w(kProc + 0x444) = uint32_t(k.offset);
        EXPECT_EQ(run_to_end(func_8007ED1C), "func_8005A69C");
        EXPECT_EQ(m.h(kOwn + 0x14), k.x);
        // With the floor line at 400 the strike ends at 237. The height is set to that line, so a
        // last step that goes past it does not show.
        EXPECT_EQ(m.h(kOwn + 0x18), 400 - 163) << "the stop line, reached or passed";
        EXPECT_EQ(m.w(kOwn + 0x10), 0u);
        EXPECT_EQ(tested().front(), 30u);
        EXPECT_EQ(sleeps().front(), 8u);
    }
}

TEST_F(CloseFar, FallingStrikeHitSlowsAndPlaysOut) {
    moving = {kOwn};
    // A floor line of 600 puts the stop line at 437, far enough down for the second hit test to
    // come before the landing.
    m.h(0x802576CE) = 600;
    m.h(0x802576DC) = 380;
    g_move_hits = {2};
    EXPECT_EQ(run_to_end(func_8007ED1C), "func_8005A69C");
    // The fall goes on at 222822, which is 3.4 pixels a tick, and is not stopped by the hit.
    EXPECT_EQ(int32_t(m.w(kOwn + 0x10)), 222822);
    EXPECT_EQ(fakes().calls_of("func_800056B0").at(0).a[0], 21u);
    // Eight ticks of waiting come before the fall, then two more up to the end.
    EXPECT_EQ(fakes().ticks, 8u + 2u);
}

}  // namespace
