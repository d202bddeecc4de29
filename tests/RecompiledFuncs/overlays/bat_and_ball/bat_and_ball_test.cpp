// The bat-and-ball game: where the ball leaves the court or bounces, the
// return off a bat by where it met it, points up to the seventh, the speed
// increases and their caps, and the score segments.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(func_80001208)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005650)
ZRV_FAKE(func_800847D0)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_8006E454)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kBall = 0x80390000, kLeftBat = 0x80390100, kRightBat = 0x80390200;
constexpr uint32_t kSegmentObjects = 0x80391000;

class BatAndBall : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(0x802B6864) = kBall;
        m.w(0x802B6870) = kLeftBat;
        m.w(0x802B6874) = kRightBat;
        m.w(0x802B6878) = 0x38000;
        m.w(0x802B687C) = 0x12AAA;
        m.w(0x802B6880) = 0x25555;
        place(kLeftBat, 12, 96);
        place(kRightBat, 294, 96);
        for (uint32_t i = 0; i < 28; ++i) m.w(0x802B6888 + 4 * i) = kSegmentObjects + 0x70 * i;
    }
    void place(uint32_t o, int32_t x, int32_t y) {
        m.w(o + 0x14) = uint32_t(x) << 16;
        m.w(o + 0x18) = uint32_t(y) << 16;
    }
    uint32_t step() { return c.call(func_802B6094_s23); }
    GameMemory m;
    Caller c{m};
};

// After the move: -12 and 318 stay in play, -13 and 319 score for the
// opposite player; 23 and 220 do not bounce, 22 and 221 do.
TEST_F(BatAndBall, BallExitsAndWallBounces) {
    struct Case { int x, y; uint16_t left, right; bool bounce; };
    const Case cases[] = {
        {-12, 100, 0, 0, false}, {318, 100, 0, 0, false}, {-13, 100, 0, 1, false}, {319, 100, 1, 0, false},
        {100, 23, 0, 0, false},  {100, 220, 0, 0, false}, {100, 22, 0, 0, true},   {100, 221, 0, 0, true},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(0x802B6860) = 0;
        m.hu(0x802B6862) = 0;
        place(kBall, k.x, k.y);
        m.w(0x802B6868) = 0;
        m.w(0x802B686C) = 0x10000;
        m.w(kBall + 0x18) -= 0x10000;  // the step brings it to y
        EXPECT_EQ(step(), 0x4000u) << k.x << "," << k.y;
        EXPECT_EQ(m.hu(0x802B6860), k.left) << k.x;
        EXPECT_EQ(m.hu(0x802B6862), k.right) << k.x;
        const bool scored = k.left + k.right > 0;
        if (!scored) {
            EXPECT_EQ(m.w(0x802B686C), k.bounce ? 0xFFFF0000u : 0x10000u) << k.y;
            EXPECT_EQ(m.h(kBall + 0x18), k.bounce ? k.y - 2 : k.y);
            EXPECT_EQ(fakes().calls_of("func_800054A8").size(), k.bounce ? 1u : 0u);
        } else {
            // Served towards the player who lost the point, from the scorer's side.
            EXPECT_EQ(m.h(kBall + 0x14), k.left ? 36 : 270);
            EXPECT_EQ(m.h(kBall + 0x18), 33);
            EXPECT_EQ(m.w(0x802B686C), 0x12AAAu);  // the speed before the point's increase
            EXPECT_EQ(int32_t(m.w(0x802B6868)) > 0, k.left == 1);
        }
    }
}

// dy (ball y - bat y) picks the base speed; the random part is >> 18 of
// the random product.
TEST_F(BatAndBall, ReturnOffABatByWhereItMet) {
    struct Case { int32_t dy; uint32_t random; int32_t vy; };
    const Case cases[] = {
        {0x60000, 0, -0x25555},  {0x60001, 0, -0x12AAA},   {0x100000, 0, -0x12AAA}, {0x100001, 0, 0x12AAA},
        {0x1B0000, 0, 0x12AAA},  {0x1B0001, 0, 0x25555},   {-0x50000, 0x40000, -0x25554},
        {0x260000, 0xFFF00000, 0x25551},
    };
    for (const Case& k : cases) {
        SetUp();
        m.w(kBall + 0x14) = m.w(kLeftBat + 0x14) + 0x40000;
        m.w(kBall + 0x18) = m.w(kLeftBat + 0x18) + uint32_t(k.dy);
        m.w(0x802B6868) = 0;
        m.w(0x802B686C) = 0;
        fakes().script("func_8006E454", {k.random});
        EXPECT_EQ(step(), 0x4000u);
        EXPECT_EQ(int32_t(m.w(0x802B686C)), k.vy) << std::hex << k.dy;
        EXPECT_EQ(m.w(0x802B6868), 0x38000u);
        EXPECT_EQ(fakes().calls_of("func_800054A8").at(0).a[0], 13u);
    }
    // Just outside the bat in either direction: no hit.
    for (uint32_t off : {0x40001u, 0xFFFBFFFFu}) {
        SetUp();
        m.w(kBall + 0x14) = m.w(kRightBat + 0x14) - off;
        m.w(kBall + 0x18) = m.w(kRightBat + 0x18);
        m.w(0x802B6868) = 0;
        m.w(0x802B686C) = 0;
        step();
        EXPECT_EQ(m.w(0x802B6868), 0u);
    }
}

// A ball that still overlaps the bat next frame is sent the same way again.
TEST_F(BatAndBall, BallInsideABatKeepsItsDirection) {
    m.w(kBall + 0x14) = m.w(kRightBat + 0x14) - 0x20000;
    m.w(kBall + 0x18) = m.w(kRightBat + 0x18) + 0x80000;
    m.w(0x802B6868) = 0x10000;
    m.w(0x802B686C) = 0;
    step();
    EXPECT_EQ(m.w(0x802B6868), uint32_t(-0x38000));
    m.w(0x802B6868) = 0x8000;  // a small reach back into the bat
    m.w(kBall + 0x14) = m.w(kRightBat + 0x14) - 0x10000;
    step();
    EXPECT_EQ(m.w(0x802B6868), uint32_t(-0x38000));
}

// At 6 : 6 the next point ends the game: nothing is served, no cheer, the
// ball stays where it left.
TEST_F(BatAndBall, SeventhPointEndsTheGame) {
    m.hu(0x802B6860) = 6;
    m.hu(0x802B6862) = 6;
    place(kBall, 330, 100);
    m.w(0x802B6868) = 0x38000;
    EXPECT_EQ(step(), 0x8000u);
    EXPECT_EQ(m.hu(0x802B6860), 7u);
    EXPECT_EQ(m.h(kBall + 0x14), 333);
    EXPECT_EQ(m.w(0x802B6868), 0x38000u);
    EXPECT_TRUE(fakes().calls_of("func_800054A8").empty());
    EXPECT_TRUE(fakes().calls_of("func_8006E490").empty());
}

// After a point every speed grows by v*256>>12 and is capped; the cheer is
// 26 + 1..3.
TEST_F(BatAndBall, SpeedsAfterAPointAreCapped) {
    m.w(0x802B6878) = 0x40000;
    m.w(0x802B687C) = 0x37000;
    m.w(0x802B6880) = 0x90000;  // above its cap after a timed speed-up
    m.hu(0x802B6862) = 2;
    fakes().script("func_8006E490", {3});
    c.call(func_802B6040_s23);
    EXPECT_EQ(m.w(0x802B6878), 0x44000u);
    EXPECT_EQ(m.w(0x802B687C), 0x37FFEu);
    EXPECT_EQ(m.w(0x802B6880), 0x6FFFFu);
    EXPECT_EQ(fakes().calls_of("func_800054A8").at(0).a[0], 29u);
    EXPECT_EQ(fakes().calls_of("func_8006E490").at(0).a[0], 3u);
}

TEST_F(BatAndBall, TimedSpeedUpSixTimesWithoutCap) {
    m.w(0x802B687C) = 0x37FFE;
    EXPECT_EQ(c.run_to_exit(func_802B64B8_s23), "func_8005A69C");
    const auto waits = fakes().calls_of("func_8005A88C");
    ASSERT_EQ(waits.size(), 7u);
    EXPECT_EQ(waits[0].a[0], 500u);
    EXPECT_EQ(waits[6].a[0], 400u);
    uint32_t v = 0x37FFE;
    for (int i = 0; i < 6; ++i) v = (v * 4608u) >> 12;
    EXPECT_GT(v, 0x37FFEu);  // past the cap that a point applies
    EXPECT_EQ(m.w(0x802B687C), v);
}

// Pattern bit k shows segment k of the player's fourteen.
TEST_F(BatAndBall, ScoresShowTheirPatterns) {
    m.hu(0x802B67F0 + 2 * 3) = 0x2005;
    m.hu(0x802B67F0 + 2 * 0) = 0x3FFF;
    m.hu(0x802B6860) = 3;
    m.hu(0x802B6862) = 0;
    c.call(func_802B5E10_s23);
    for (uint32_t k = 0; k < 14; ++k) {
        const bool on = (0x2005 >> k) & 1;
        EXPECT_EQ(m.w(kSegmentObjects + 0x70 * k + 0x24), on ? 1u : 0x21u) << k;
        EXPECT_EQ(m.w(kSegmentObjects + 0x70 * (14 + k) + 0x24), 1u) << k;
    }
}

// Up then down: each stops at its limit; both together only move at one.
TEST_F(BatAndBall, BatsMoveWithinTheirLimits) {
    struct Case { uint16_t buttons; int from, to; };
    const Case cases[] = {{0x1000, 30, 27}, {0x1000, 25, 23}, {0x4000, 150, 153}, {0x4000, 185, 186},
                          {0x5000, 100, 100}, {0x5000, 24, 26}, {0, 100, 100}};
    for (const Case& k : cases) {
        place(kLeftBat, 12, k.from);
        place(kRightBat, 294, k.from);
        m.hu(0x8014C376) = k.buttons;
        m.hu(0x8014C374) = 0;
        c.call(func_802B63A0_s23);
        EXPECT_EQ(m.h(kLeftBat + 0x18), k.to) << k.buttons << " " << k.from;
        EXPECT_EQ(m.h(kRightBat + 0x18), k.from);
    }
}

// Rectangles: sizes into both pairs, y shifted by 16, filled, shown, white.
TEST_F(BatAndBall, RectangleObjectAndDirectDrawing) {
    const uint32_t o = 0x80393000;
    fakes().script("func_80001208", {o});
    EXPECT_EQ(c.call(func_802B5C60_s23, {6, 39, 294, 80}), o);
    EXPECT_EQ(m.h(o + 0x4A), 6);
    EXPECT_EQ(m.h(o + 0x28), 6);
    EXPECT_EQ(m.h(o + 0x48), 39);
    EXPECT_EQ(m.h(o + 0x2A), 39);
    EXPECT_EQ(m.h(o + 0x14), 294);
    EXPECT_EQ(m.h(o + 0x18), 96);
    EXPECT_EQ(m.hu(o + 0x50), 2u);
    EXPECT_EQ(m.w(o + 0x24), 1u);
    EXPECT_EQ(m.hu(o + 0x42), 0xFFFFu);
    EXPECT_EQ(fakes().calls_of("func_8000126C").at(0).a[1], 0x80156A70u);
    c.call(func_802B5B80_s23, {o});
    m.w(o + 0x24) = 0x21;
    c.call(func_802B5B80_s23, {o});
    const auto draws = fakes().calls_of("func_800847D0");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a[0], 294u);
    EXPECT_EQ(draws[0].a[1], 96u);
    EXPECT_EQ(draws[0].a[2], 6u);
    EXPECT_EQ(draws[0].a[3], 39u);
    EXPECT_EQ(draws[0].stack[0], 0xFFFFu);
}

}  // namespace
