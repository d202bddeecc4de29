// The rising hold, the burst into pieces, the push-back and the overlay
// pose against fakes of the object, animation and process calls.
#include <gtest/gtest.h>

#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

// Checks five routines: the burst func_80024240 and the piece process func_80024398 it starts, the
// rising hold, the push-back and the overlay pose. Since the callees are fakes, nothing moves by
// itself; the tests of motion add the object's speed to its position on every sleep and then count
// ticks. Speeds and positions are 16.16 fixed point, and the whole pixel is read back as a
// halfword. Most routines finish in the never-returning func_8006D628, while the rising hold loops
// until the tick budget runs out.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_800061DC)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8001A2B0)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8006E1AC)
ZRV_FAKE(func_8006E454)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_80080538)

namespace {

using Burst = RoutineTest;

// The zero word that ends a piece list is its first entry here. The routine still records its own
// object at +0x440 and changes the object's flags.
TEST_F(Burst, AnEmptyPieceListIdlesAtOnce) {
    m.w(kScript) = 0;
    EXPECT_EQ(c.run_to_exit(func_80024240), "func_8006D628");
    EXPECT_TRUE(starts().empty());
    EXPECT_TRUE(fakes().calls_of("func_8006DBC8").empty());
    EXPECT_EQ(m.w(kProc + 0x440), kObj);
    EXPECT_EQ(m.w(kObj + 0x24) & 0x30, 0x20u);
}

// The list holds offsets from kBase and ends at 0: 0x100 and 0x200 give two records. The depths at
// +0x1C count down, 90 and then 89.
TEST_F(Burst, APieceAndAProcessForEachEntry) {
    hand_out_objects();
    m.w(kObj + 0x5C) = 0xABCD;
    m.w(kScript) = 0x100;
    m.w(kScript + 4) = 0x200;
    m.w(kScript + 8) = 0;
    for (uint32_t r : {kBase + 0x100, kBase + 0x200}) {
        // The record's first word is another offset from kBase, expected below as kBase + 0x10.
        // The halfwords 20 and 30 arrive in the piece in the opposite order.
        m.w(r) = 0x10;
        m.h(r + 4) = 20;
        m.h(r + 6) = 30;
    }
    EXPECT_EQ(c.run_to_exit(func_80024240), "func_8006D628");
    const auto makes = fakes().calls_of("func_8006DBC8");
    ASSERT_EQ(makes.size(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(makes[i].a[0], kBase + 0x100 * (i + 1));
        EXPECT_EQ(makes[i].a[1], 0xABCDu);
        EXPECT_EQ(makes[i].a[2], kBase);
        EXPECT_EQ(makes[i].stack[0], 1u);
        EXPECT_EQ(m.h(kMade + 0x100 * i + 0x1C), int16_t(90 - i));
        EXPECT_EQ(m.h(kMade + 0x100 * i + 0x28), 30);
        EXPECT_EQ(m.h(kMade + 0x100 * i + 0x2A), 20);
    }
    EXPECT_EQ(fakes().calls_of("func_80080538")[0].a[1], kBase + 0x10);
    EXPECT_EQ(starts(), (std::vector<std::pair<uint32_t, uint32_t>>{{513, 0x80024398}, {513, 0x80024398}}));
    EXPECT_EQ(fakes().calls_of("func_8001A2B0").size(), 2u);
}

// The speed is the random number plus 52427: 1 gives 52428, about 0.8 pixels a tick, and 157286
// gives 209713, about 3.2. A clear bit 0x8000 makes it negative, as with 0x7FFF and 0.
TEST_F(Burst, APieceBouncesOffAtARandomSpeedSignedByBit0x8000) {
    struct Case {
        uint32_t r, random;
        int32_t speed;
    } cases[] = {{1, 0x8000, 52428}, {157286, 0x18000, 209713}, {1, 0x7FFF, -52428}, {157286, 0, -209713}};
    for (const Case& k : cases) {
        reset();
        // The burst leaves its object here for the pieces. An object other than kObj shows that
        // func_8006E02C is given this one.
        m.w(kProc + 0x440) = kOppObj;
        // The first draw is always 1; the second is the one that becomes the speed.
        fakes().script("func_8006E490", {1, k.r});
        fakes().script("func_8006E454", {k.random});
        int32_t bounce_speed = 0;
        // The hook runs for both falls and keeps the later value, so this is the speed during the
        // bounce. It cannot be read afterwards because the routine sets it back to 0.
        fakes().on("func_8006E1AC", [&](uint8_t*, zrv_context*) { bounce_speed = int32_t(m.w(kObj + 0x0C)); });
        EXPECT_EQ(c.run_to_exit(func_80024398), "func_8006D628");
        EXPECT_EQ(bounce_speed, k.speed);
        EXPECT_EQ(fakes().ticks, 32u);
        EXPECT_EQ(m.h(kProc + 0x3F8), 200);
        const auto falls = fakes().calls_of("func_8006E1AC");
        ASSERT_EQ(falls.size(), 2u);
        EXPECT_EQ((std::vector<uint32_t>{falls[0].a[0], falls[0].a[1], falls[0].a[2]}),
                  (std::vector<uint32_t>{4095, 0, 20889}));
        // The first fall starts with 0 and the bounce with about -3.4 in 16.16.
        EXPECT_EQ(int32_t(falls[1].a[1]), -222822);
        EXPECT_EQ(m.w(kObj + 0x0C), 0u);
        EXPECT_EQ(fakes().calls_of("func_8006E02C")[0].a[1], kOppObj);
    }
}

// The rise at 1.7 pixels a tick: the speed decided at the end of a tick
// acts on the next one, so the object stops on the first tick it is more
// than 53 above its line.
TEST_F(Burst, RisingHoldHoversAboveItsLevelLine) {
    m.h(kProc + 0x3F8) = 150;
    m.w(kObj + 0x18) = 150u << 16;
    std::vector<int16_t> ys;
    // Replaces the object update. Speeds are signed, but adding them as unsigned words wraps to
    // the same result.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        m.w(kObj + 0x18) = m.w(kObj + 0x18) + m.w(kObj + 0x10);
        ys.push_back(m.h(kObj + 0x18));
    });
    // The hold has no end of its own, so the budget's exception is the expected way out.
    fakes().tick_budget = 100;
    EXPECT_THROW(c.run_to_exit(func_800240EC), TickBudgetExceeded);
    size_t first = 0;
    // After 31 ticks y is 97.3, whose whole part is exactly 53 above 150, so it still rises. After
    // 32 ticks it is 95.6, so first is 31 and the height stays at 95.
    while (150 - ys[first] <= 53) {
        ++first;
    }
    EXPECT_EQ(ys[first], int16_t((150 * 65536 - int32_t(first + 1) * 111411) >> 16));
    for (size_t i = first; i < 100; ++i) {
        EXPECT_EQ(ys[i], ys[first]) << i;
    }
    EXPECT_EQ(helpers(), (std::vector<uint32_t>{32, 32, 32, 32}));  // ticks 1, 31, 61, 91
    // One every 9 ticks, against 30 for the helpers.
    EXPECT_EQ(fakes().calls_of("func_800053E4").size(), 12u);       // ticks 1, 10, ..., 100
    EXPECT_EQ(m.w(kObj + 0x24) & 0x80, 0x80u);
}

// The limit is x 220, 120 from the opponent at 100. After 22 ticks x is 220.4, whose whole part is
// just 120 away and not yet more, so a 23rd tick is needed.
TEST_F(Burst, PushBackStopsOnceMoreThan120Away) {
    m.h(kOppObj + 0x14) = 100;
    m.w(kObj + 0x14) = 150u << 16;
    // The push is faked, so the hook must store the speed in a2 into the object given in a1;
    // otherwise it would never move and the loop would not end.
    fakes().on("func_8006EBB0", [&](uint8_t*, zrv_context* ctx) { m.w(uint32_t(ctx->r5) + 0x0C) = uint32_t(ctx->r6); });
    move_on_sleep({kObj});
    EXPECT_EQ(c.run_to_exit(func_80024680), "func_8006D628");
    EXPECT_EQ(fakes().ticks, 23u);  // 150 + 3.2 * 23 = 223.6
    EXPECT_EQ(fakes().calls_of("func_8003DB54")[0].a[0], kObj);
}

TEST_F(Burst, OverlayPoseTakesFortyEightStepsTwoTicksApart) {
    EXPECT_EQ(c.run_to_exit(func_80024708), "func_8006D628");
    EXPECT_EQ(fakes().calls_of("func_800061DC")[0].a[0], 9u);
    EXPECT_EQ(m.w(kObj + 0x58), 0u);
    EXPECT_EQ(m.w(kObj + 0x5C), 0x803EFAA8u);
    // One call more than the 48 steps, which at 2 ticks each make the 96.
    EXPECT_EQ(fakes().calls_of("func_8000D408").size(), 49u);
    EXPECT_EQ(fakes().ticks, 96u);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x803EB6D0u);
    EXPECT_EQ(helpers(), (std::vector<uint32_t>{37}));
}

}  // namespace
