// The recoiling, high and wrapping shots against fakes, with the real
// move-script services and flight loop: the wrap-around of variant 1 and
// its guard time, variant 0's plain exit, the guarded recoil and the hit
// animation that follows the opponent.
#include "shot_test_env.h"

using namespace kit;
using namespace shots;

SHOT_TEST_FAKES()
SHOT_HIT_FAKES()
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80005394)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DC24)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_80057538)
ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_800704EC)

namespace {

constexpr uint32_t kScript = 0x80386000;

class Shots : public ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        zrv::overlays::add_loaded_function(int32_t(0x80078070), func_80078070);
        moving = {kOwn};
        m.h(kOwn + 0x4A) = 30;
        m.w(kOwn + 0x24) = 0;  // no frame box: the screen test uses x and +0x4A
        // The hit animation's script: a frame, then the end word.
        m.w(kProc + 0x41C) = kScript;
        m.w(kScript) = 0x100;
        m.w(kScript + 4) = 0;
        xs.clear();
        on_tick = [this] { xs.push_back(m.h(kOwn + 0x14)); };
    }
    std::vector<int16_t> xs;  // the shot's x at each wait
};

TEST_F(Shots, Variant1WrapsOnceThenLeavesForGood) {
    struct Case {
        int16_t x;
        bool mirrored;
        int16_t wrapped_x;
    };
    for (const Case& k : {Case{400, false, kLeft - 30}, Case{110, true, kLeft + 30 + 319}}) {
        SetUp();
        place(kOwn, k.x);
        m.hu(kOwn + 0x50) = k.mirrored ? 0x10 : 0;
        m.hu(kProc + 0x442) = 1;
        EXPECT_EQ(run_to_end(func_80077F2C), "func_8005A69C");
        // Four misses of move 18 before the flight, then none hits.
        EXPECT_EQ(fakes().calls_of("func_8003E620").size() >= 4, true);
        int jumps = 0;
        size_t wrap_at = 0;
        for (size_t i = 1; i < xs.size(); ++i) {
            if (std::abs(xs[i] - xs[i - 1]) > 100) {
                ++jumps;
                wrap_at = i;
                EXPECT_EQ(xs[i], k.wrapped_x + (k.mirrored ? -8 : 8)) << "moved on in the same direction";
            }
        }
        EXPECT_EQ(jumps, 1);
        EXPECT_EQ(int32_t(m.w(kOwn + 0x0C)), k.mirrored ? -0x80000 : 0x80000);
        EXPECT_EQ(m.w(kProc + 0x3CC), 0u) << "the routine removed itself";
        EXPECT_EQ(m.w(kProc + 0x3E8), 0u);
        // It crossed the whole screen again after the wrap.
        EXPECT_GT(xs.size() - wrap_at, 40u);
    }
}

TEST_F(Shots, Variant1LeavingAgainWithinTheGuardTimeStaysAlive) {
    // From its first flight tick the shot moves 300 a tick: wrapped on the
    // second, it is off the screen again on the fourth; the guard keeps it
    // until its ten ticks are over.
    place(kOwn, 400);
    m.hu(kProc + 0x442) = 1;
    fakes().on("func_8000E184", [this](uint8_t*, zrv_context*) { m.w(kOwn + 0x0C) = 300u << 16; });
    EXPECT_EQ(run_to_end(func_80077F2C), "func_8005A69C");
    EXPECT_EQ(m.w(kProc + 0x3CC), 0u);
    // 1 tick on screen, the wrap, then 10 guarded ticks; the exit with the
    // last of them.
    EXPECT_EQ(fakes().calls_of("func_8000E184").size(), 12u);
}

TEST_F(Shots, Variant0HasNoRoutineAndGoesAtItsFirstExit) {
    place(kOwn, 400);
    m.hu(kProc + 0x442) = 0;
    EXPECT_EQ(run_to_end(func_80077F2C), "func_8005A69C");
    EXPECT_EQ(m.w(kProc + 0x3CC), 0u);
    EXPECT_EQ(m.w(kProc + 0x438), 0u);
    EXPECT_EQ(xs.back(), 424) << "destroyed at its first exit, no wrap";
    // Its move tests were of move 16, the flight of move 17.
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 4u + 2u);
}

TEST_F(Shots, HitFollowsTheOpponentUntilTheEndWord) {
    // The shot's second test hits: the hit animation's segment is one
    // frame long; the opponent's velocities are copied each tick.
    g_move_hits = {2};
    place(kOwn, 200);
    m.w(kOpponent + 0x0C) = 0x12345;
    m.w(kProc + 0x41C) = kScript;
    fakes().on("func_8000E184", [this](uint8_t*, zrv_context*) {
        m.w(kProc + 0x41C) = m.w(kProc + 0x41C) + 4;
    });
    m.hu(kProc + 0x442) = 0;
    EXPECT_EQ(run_to_end(func_80077F2C), "func_8005A69C");
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x500u);
    // Sound 3 of character 24 (not guarded).
    EXPECT_EQ(fakes().calls_of("func_800058B0").back().a[0], 3u);
    EXPECT_EQ(fakes().calls_of("func_800058B0").back().a[1], 24u);
    EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C").back().a[1]), -115);
    EXPECT_EQ(fakes().calls_of("func_8000E374").size(), 1u) << "variant 0 turns";
}

TEST_F(Shots, GuardedRecoilFliesUpAndBackWithoutGravity) {
    g_box_hits = {1};
    m.hu(kGuardFlag) = 1;
    place(kOwn, 300, 150);
    std::vector<int32_t> vys;
    on_tick = [this, &vys] { vys.push_back(int32_t(m.w(kOwn + 0x10))); };
    EXPECT_EQ(run_to_end(func_800779CC), "func_8005A69C");
    EXPECT_EQ(m.hu(kOwn + 0x1C), 80u);
    EXPECT_EQ(m.hu(kOwn + 0x50) & 0x10, 0x10u) << "turned";
    EXPECT_EQ(int32_t(m.w(kOwn + 0x0C)), -0x80000);
    ASSERT_GT(vys.size(), 3u);
    for (size_t i = 1; i < vys.size(); ++i) EXPECT_EQ(vys[i], -0x44000);
    EXPECT_EQ(fakes().calls_of("func_800058B0").back().a[0], 4u);
    EXPECT_EQ(fakes().calls_of("func_800058B0").back().a[1], 6u);
    // Put 128 back and 6 up in the new facing.
    EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C").back().a[1]), -128);
}

TEST_F(Shots, UnguardedRecoilingShotClosesInPlace) {
    g_box_hits = {2};
    place(kOwn, 300, 150);
    EXPECT_EQ(run_to_end(func_800779CC), "func_8005A69C");
    EXPECT_EQ(m.w(kOwn + 0x0C), 0u);
    EXPECT_EQ(fakes().calls_of("func_800058B0").back().a[0], 3u);
    EXPECT_EQ(sleeps(), (std::vector<uint32_t>{3, 3}));
}

TEST_F(Shots, HighShotTestsMove22TwiceThenFliesWithMove23) {
    struct Case {
        std::set<size_t> hits;
        uint16_t guard;
        size_t tests;
        std::vector<uint32_t> sleeps;
        uint32_t sound;
    };
    for (const Case& k : {Case{{1}, 0, 1, {}, 3}, Case{{2}, 1, 2, {3}, 4}, Case{{4}, 0, 4, {3, 1, 1}, 3}}) {
        SetUp();
        place(kOwn, 200);
        g_move_hits = k.hits;
        m.hu(kGuardFlag) = k.guard;
        on_tick = [] {};
        EXPECT_EQ(run_to_end(func_80077C74), "func_8005A69C");
        EXPECT_EQ(count("func_8003E620"), k.tests);
        EXPECT_EQ(sleeps(), k.sleeps);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x500u);
        EXPECT_EQ(m.hu(kOwn + 0x1C), 80u);
        EXPECT_EQ(fakes().calls_of("func_80005760").back().a[0], k.sound);
        EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C").back().a[1]), -102);
    }
}

TEST_F(Shots, ShotMoveVariantsTurnAndWait) {
    for (uint32_t variant : {0u, 1u}) {
        SetUp();
        m.hu(kOwn + 0x50) = 0;
        fakes().on("func_8006DA14", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = kMade; });
        EXPECT_EQ(run_to_end(variant ? func_80077DD8 : func_80077DB8), "func_8004C13C");
        EXPECT_EQ(m.hu(kProc + 0x3F6), variant ? 49u : 43u);
        EXPECT_EQ(sleeps(), std::vector<uint32_t>{variant ? 48u : 36u});
        EXPECT_EQ(count("func_8006D1CC"), variant);
        EXPECT_EQ(m.hu(kOwn + 0x50) & 0x10, variant ? 0x10u : 0u) << "variant 1 turns first";
        EXPECT_EQ(m.w(kChild + 0x440), variant);
        EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x80077F2Cu);
        EXPECT_EQ(m.hu(kMade + 0x1C), m.hu(kOwn + 0x1C) + 1u);
    }
}

}  // namespace
