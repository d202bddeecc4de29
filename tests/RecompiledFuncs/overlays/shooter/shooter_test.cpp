// The shooter mini-game: the overlap test's inclusive edges, the fire
// latch, the ships' edge stops, the two-player sway's chances, the
// one-player turn requests and fleet mover, the fixed-point multiply and
// the reveal screen's picks and unscrambling.
#include <gtest/gtest.h>

#include <set>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(func_80001730)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005394)
ZRV_FAKE(func_80005630)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_800090CC)
ZRV_FAKE(func_800097A4)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_80035DA8)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E4DC)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006EFA0)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
extern "C" void process_exec(uint8_t*, zrv_context* ctx) { throw GuestExit{"process_exec", uint32_t(ctx->r4)}; }

namespace {

constexpr uint32_t kProcess = 0x8012DBC8;
constexpr uint32_t kShip1 = 0x801B3D1C, kShip2 = 0x802575F8;
constexpr uint32_t kSlots1[4] = {0x801D7D24, 0x802575D0, 0x802575DC, 0x802575E8};
constexpr uint32_t kObjects = 0x80390000;  // records 0x70 apart

class Shooter : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(0x8014C31C) = kProcess;
    }
    uint32_t object(int i) const { return kObjects + 0x70 * uint32_t(i); }
    void rect(uint32_t o, int x, int y, int w, int h) {
        m.h(o + 0x14) = int16_t(x);
        m.h(o + 0x18) = int16_t(y);
        m.h(o + 0x4A) = int16_t(w);
        m.h(o + 0x48) = int16_t(h);
    }
    // Runs a process body for `frames` sleeps; false when it ended itself.
    bool run_frames(zrv_func_t* body, uint64_t frames) {
        fakes().ticks = 0;
        fakes().tick_budget = frames;
        try {
            c.prepare();
            body(m.rdram(), &c.ctx());
        } catch (const TickBudgetExceeded&) {
            return true;
        } catch (const GuestExit&) {
            return false;
        }
        return false;
    }
    GameMemory m;
    Caller c{m};
};

// The right edge is x + width - 1: touching along one pixel is a hit.
TEST_F(Shooter, OverlapCountsSharedEdges) {
    struct Case { int x, y; bool hit; };
    const Case cases[] = {
        {98, 50, true},  {97, 50, false},  {110, 50, true}, {111, 50, false},  // invader 100..110 x 50..57
        {100, 45, true}, {100, 44, false}, {100, 57, true}, {100, 58, false},
    };
    const uint32_t invader = object(0), shot = object(1);
    m.w(kProcess + 0x418) = invader;
    rect(invader, 100, 50, 11, 8);
    for (const Case& k : cases) {
        rect(shot, k.x, k.y, 3, 6);
        EXPECT_EQ(c.call(func_803E27AC_s24, {shot}), k.hit ? 0x8000u : 0x4000u) << k.x << "," << k.y;
    }
}

// One shot per press; with every slot full the button is not looked at
// and the latch keeps its value.
TEST_F(Shooter, FireLatchNeedsARelease) {
    m.w(kShip1) = object(0);
    rect(object(0), 64, 190, 16, 8);
    m.hu(0x802575EE) = 0;
    fakes().script("func_8006EFA0", {object(1), object(2), object(3)});
    const uint16_t presses[] = {0x10, 0x10, 0x10, 0, 0x10, 0, 0x10};
    std::vector<int> fired;
    for (int f = 0; f < 7; ++f) {
        m.hu(0x8014C376) = presses[f];
        const size_t before = fakes().calls_of("func_8006EFA0").size();
        c.call(func_803E1C00_s24);
        if (fakes().calls_of("func_8006EFA0").size() > before) fired.push_back(f);
    }
    EXPECT_EQ(fired, (std::vector<int>{0, 4, 6}));
    EXPECT_EQ(m.w(kSlots1[0]), object(1));
    EXPECT_EQ(m.w(kSlots1[2]), object(3));
    EXPECT_EQ(m.h(object(1) + 0x14), 67);
    EXPECT_EQ(m.h(object(1) + 0x18), 190);
    EXPECT_EQ(m.w(object(1) + 0x10), uint32_t(-5 * 0x10000));
    EXPECT_EQ(m.hu(0x803E4220), 3u);
    // All four slots full: released button, latch still 1, nothing fired.
    m.w(kSlots1[3]) = object(9);
    m.hu(0x8014C376) = 0;
    m.hu(0x802575EE) = 1;
    c.call(func_803E1C00_s24);
    EXPECT_EQ(m.hu(0x802575EE), 1u);
    EXPECT_EQ(fakes().calls_of("func_8006EFA0").size(), 3u);
    // A shot above the screen is retired from its slot.
    m.h(object(1) + 0x18) = -1;
    c.call(func_803E1C00_s24);
    EXPECT_EQ(m.w(kSlots1[0]), 0u);
    EXPECT_EQ(m.hu(0x803E4220), 2u);
    EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[0], object(1));
}

TEST_F(Shooter, ShipsStopAtTheScreenEdges) {
    struct Case { uint16_t buttons; int x; int16_t speed; };
    const Case cases[] = {{0x8000, 5, 0},  {0x8000, 6, -2}, {0x2000, 291, 2},
                          {0x2000, 292, 0}, {0xA000, 100, 0}, {0, 100, 0}};
    m.w(kShip1) = object(0);
    m.w(kShip2) = 0;
    for (const Case& k : cases) {
        m.h(object(0) + 0x14) = int16_t(k.x);
        m.h(object(0) + 0x0C) = 99;
        m.hu(0x8014C376) = k.buttons;
        c.call(func_803E1B4C_s24);
        EXPECT_EQ(m.h(object(0) + 0x0C), k.speed) << k.buttons << " " << k.x;
    }
}

// The bomb chance first reaches 26 at the fifth arrival at 125; from then
// on both chances become the new bomb chance + 25.
TEST_F(Shooter, TwoPlayerSwayRaisesTheChances) {
    m.w(0x80257630) = 0;
    m.hu(0x8025763A) = 3;
    m.hu(0x8025763E) = 3;
    std::vector<std::pair<int, int>> at_right;
    bool was_right = false;
    int low = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
        EXPECT_EQ(ctx->r4, 2u);
        const int x = m.h(0x80257630);
        if (x == 125 && !was_right) at_right.push_back({-1, -1});
        was_right = x == 125;
        low = std::min(low, x);
        if (!at_right.empty() && x == 124 && at_right.back().first < 0)
            at_right.back() = {m.hu(0x8025763A), m.hu(0x8025763E)};
    });
    run_frames(func_803E287C_s24, 2 * 8 * 250);  // 2 ticks a step
    const std::vector<std::pair<int, int>> expected = {{6, 8},   {9, 13},  {12, 18},
                                                       {15, 23}, {53, 53}, {83, 83}, {113, 113}};
    ASSERT_GE(at_right.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(at_right[i], expected[i]) << i;
    EXPECT_EQ(low, 0);
}

// Each invader past the edge on the moving side asks for the turn; the
// mover makes it once at its next step.
TEST_F(Shooter, OnePlayerTurnRequestsAndTheFleetMover) {
    struct Case { int16_t dir; int home_x; int16_t pending; };
    const Case cases[] = {{1, 273, 0}, {1, 273 + 1, -1}, {-1, 0, 1}, {-1, 1, 0}, {-1, 273 + 1, 0}};
    for (const Case& k : cases) {
        SetUp();
        m.w(0x80257630) = 15u << 16;  // fleet x 15
        m.h(0x80257636) = 16;
        m.h(0x803E4224) = k.dir;
        m.h(0x803E4222) = 0;
        m.w(kProcess + 0x418) = object(0);
        m.h(object(0) + 0x38) = int16_t(k.home_x);
        m.h(object(0) + 0x30) = 10;
        fakes().script("func_8006E50C", {0x4000});
        run_frames(func_803E3B98_s24, 1);
        EXPECT_EQ(m.h(0x803E4222), k.pending) << k.dir << " " << k.home_x;
        EXPECT_EQ(m.h(object(0) + 0x14), 15 + k.home_x);
        EXPECT_EQ(m.h(object(0) + 0x18), 26);
    }
    // Requested by several invaders, carried out once.
    SetUp();
    m.w(0x80257630) = 200u << 16;
    m.h(0x80257636) = 16;
    m.w(0x80257624) = 0x2000;
    m.h(0x803E4224) = 1;
    m.h(0x803E4222) = -1;
    m.hu(0x8025763A) = 3;
    m.hu(0x8025763E) = 3;
    run_frames(func_803E3D3C_s24, 4);
    EXPECT_EQ(m.h(0x803E4224), -1);
    EXPECT_EQ(m.h(0x80257636), 28);
    EXPECT_EQ(m.hu(0x8025763A), 5u);
    EXPECT_EQ(m.hu(0x8025763E), 17u);
    EXPECT_EQ(m.w(0x80257630), (200u << 16) - 0x2000 * 5);
    // A landed invader stops the fleet: the lose sequence and no lives.
    m.w(0x80257624) = 0;
    m.hu(0x801B3D0A) = 2;
    run_frames(func_803E3D3C_s24, 3);
    const auto starts = fakes().calls_of("func_8005A380");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].a[1], 0x803E17F4u);
    EXPECT_EQ(m.hu(0x801B3D0A), 0u);
}

// The last invader starts the win sequence; mode 2 speeds the fleet up.
TEST_F(Shooter, InvaderFinishedCountsDownToTheWin) {
    struct Case { uint32_t mode; uint16_t remaining; bool win; uint32_t speed; size_t released; };
    const Case cases[] = {{2, 5, false, 0x3000, 1}, {1, 1, true, 0x2000, 1}, {0, 1, true, 0x2000, 0}};
    for (const Case& k : cases) {
        SetUp();
        m.w(0x80257624) = 0x2000;
        m.hu(0x80257644) = k.remaining;
        m.w(kProcess + 0x418) = object(0);
        EXPECT_EQ(c.run_to_exit(func_803E2EA4_s24, {k.mode}), "func_8005A69C");
        EXPECT_EQ(m.hu(0x80257644), k.remaining - 1u);
        EXPECT_EQ(m.w(0x80257624), k.speed);
        EXPECT_EQ(fakes().calls_of("func_80001730").size(), k.released);
        EXPECT_EQ(fakes().calls_of("func_80005394").size(), k.released);
        EXPECT_EQ(fakes().calls_of("func_8005A380").size(), k.win ? 1u : 0u);
    }
}

// The win sequence: silence, 2 frames, its tune, then the same process
// continues at the common tail through the process exec.
TEST_F(Shooter, SequencesHandOverToTheCommonTail) {
    struct Sequence { zrv_func_t* body; uint32_t tune; };
    for (const Sequence& k : {Sequence{func_803E1760_s24, 109}, Sequence{func_803E17F4_s24, 130}}) {
        auto* body = k.body;
        const uint32_t tune = k.tune;
        SetUp();
        EXPECT_EQ(c.run_to_exit(body), "process_exec");
        EXPECT_EQ(fakes().calls_of("func_80005630").size(), 1u);
        EXPECT_EQ(fakes().calls_of("func_800054A8").at(0).a[0], tune);
        EXPECT_EQ(m.w(kProcess + 8), 0x803E1860u);
        EXPECT_EQ(m.w(kProcess + 12), kProcess + 0x3A0);
        EXPECT_EQ(m.w(kProcess + 16), kProcess + 0x3A0);
    }
    SetUp();
    EXPECT_EQ(c.run_to_exit(func_803E1860_s24), "func_8005A69C");
    EXPECT_EQ(m.hu(0x801B3D08), 1u);
    EXPECT_EQ(m.hu(0x80257654), 1u);
    EXPECT_EQ(fakes().ticks, 192u);
}

TEST_F(Shooter, FixedPointMultiplyTruncatesTowardsZero) {
    struct Case { uint32_t a, b, product; };
    const Case cases[] = {
        {0x18000, 0xFFFF0000, 0xFFFE8000}, {0x10000, 0x10000, 0x10000}, {0xFFFE8000, 0xFFFE0000, 0x30000},
        {0x8000, 0x1, 0},                  {0xFFFFFFFF, 0x8000, 0},     {0x28000, 0x18000, 0x3C000},
        {0xFFFFFFFD, 0x8000, 0xFFFFFFFF},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.call(func_803E3360_s24, {k.a, k.b}), k.product) << std::hex << k.a << " " << k.b;
    }
}

// Output byte i is source byte i ^ (i + 1); 0xFF ends the source before
// unscrambling.
TEST_F(Shooter, UnscramblesUpToTheTerminator) {
    const uint8_t source[] = {'S' ^ 1, 'F' ^ 2, 0xFF ^ 3, 0xFF, 'x'};
    for (uint32_t i = 0; i < sizeof source; ++i) m.bu(0x80200000 + i) = source[i];
    m.bu(0x803E4228 + 3) = 0x55;
    c.call(func_803E3544_s24, {0x80200000});
    EXPECT_EQ(m.bu(0x803E4228), 'S');
    EXPECT_EQ(m.bu(0x803E4229), 'F');
    EXPECT_EQ(m.bu(0x803E422A), 0xFF);
    EXPECT_EQ(m.bu(0x803E422B), 0);
    m.bu(0x80200000) = 0xFF;
    c.call(func_803E3544_s24, {0x80200000});
    EXPECT_EQ(m.bu(0x803E4228), 0);
}

// K texts, no index twice, K kept within the pool and 24; with the notice
// condition the pool is 16 and K two less.
TEST_F(Shooter, RevealShowsDistinctPicks) {
    struct Case { uint32_t k, n; int16_t mode; size_t shown; bool notice; };
    const Case cases[] = {{0, 9, 5, 0, false}, {3, 14, 5, 3, false}, {9, 9, 5, 9, false},
                          {30, 4, 5, 4, false}, {5, 23, 0, 3 + 1, true}, {40, 30, 5, 24, false}};
    for (const Case& k : cases) {
        SetUp();
        m.h(0x8025768C) = k.mode;
        m.h(0x8014C36A) = 0;
        for (uint32_t i = 0; i < 32; ++i) {
            m.w(0x800B4CF4 + 4 * i) = 0x80200000 + 0x10 * i;
            m.bu(0x80200000 + 0x10 * i) = uint8_t(i ^ 1);
            m.bu(0x80200001 + 0x10 * i) = 0xFF;
        }
        // Random: every value twice in a row, so repeats are drawn.
        const uint32_t pool = k.notice ? 16 : k.n;
        for (uint32_t v = 1; v <= pool; ++v) {
            fakes().script("func_8006E490", {v, v});
        }
        std::vector<uint32_t> bounds;
        fakes().on("func_8006E490", [&](uint8_t*, zrv_context* ctx) { bounds.push_back(uint32_t(ctx->r4)); });
        std::vector<uint32_t> shown;
        fakes().on("func_80035DA8", [&](uint8_t*, zrv_context*) {
            EXPECT_EQ(m.w(kProcess + 0x3CC), 26u);
            const uint32_t text = m.w(kProcess + 0x420);
            shown.push_back(text == 0x800B4598 ? 0xFFFF : m.bu(0x803E4228));
        });
        c.call(func_803E3588_s24, {k.k, k.n});
        ASSERT_EQ(shown.size(), k.shown) << k.k << " " << k.n;
        if (k.notice) { EXPECT_EQ(shown[0], 0xFFFFu); }
        std::set<uint32_t> distinct(shown.begin() + (k.notice ? 1 : 0), shown.end());
        EXPECT_EQ(distinct.size(), k.shown - (k.notice ? 1 : 0));
        for (uint32_t b : bounds) EXPECT_EQ(b, pool);
        EXPECT_EQ(fakes().calls_of("func_8006D45C").size(), k.shown);
        EXPECT_EQ(fakes().ticks, 256u * k.shown);
    }
}

}  // namespace
