// The block-11 poses, the falling object with cycling palettes, the
// endless leaps and the burst of 40 against fakes of their callees.
#include <gtest/gtest.h>

#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

// Runs each recompiled routine by itself until it reaches a call that does not return, or until
// the tick budget runs out when the routine loops for good. The fakes stand in for the callees and
// record their arguments, while callbacks set with on() sample memory or the tick count at the
// moment of a call, before later steps can overwrite them. The checks then compare those records
// and the words left in emulated memory with values worked out in the test.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_800051DC)
ZRV_FAKE(func_80005204)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80006138)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8001A020)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D288)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E4DC)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(process_exec)

namespace {

class Poses : public RoutineTest {
protected:
    // The case loop calls this again by hand, so that no recorded call or memory word carries over
    // from one case to the next.
    void SetUp() override {
        reset();
        hand_out_objects();
    }
};

TEST_F(Poses, BurstStartsFortyProcessesOverOneHundredSeventeenTicks) {
    std::vector<uint64_t> at;
    std::vector<uint32_t> counts;
    fakes().on("func_8005A380", [&](uint8_t*, zrv_context*) {
        at.push_back(fakes().ticks);
        // The word at +0x440 is the number of starts still to make. It has to be sampled inside
        // the call, because it goes down from 40 at the first start to 1 at the last.
        counts.push_back(m.w(kProc + 0x440));
    });
    EXPECT_EQ(c.run_to_exit(func_80028CDC), "func_8005A69C");
    ASSERT_EQ(at.size(), 40u);
    // Forty starts have 39 gaps between them, and 39 gaps of 3 ticks make 117.
    EXPECT_EQ(at.back() - at.front(), 117u);
    EXPECT_EQ(counts.front(), 40u);
    EXPECT_EQ(counts.back(), 1u);
    EXPECT_EQ(starts()[0], (std::pair<uint32_t, uint32_t>{256, 0x80028D58}));
}

TEST_F(Poses, OnlyThePoseOfAnimationZeroClearsBit0x20) {
    struct Case {
        zrv_func_t* routine;
        uint32_t animation;
        bool clears;
    } cases[] = {{func_800284A8, 3, false}, {func_80028518, 2, false}, {func_80028588, 0, true}};
    for (const Case& k : cases) {
        SetUp();
        // 0x21 holds bit 0x20 and bit 1, so a routine that wiped the whole word instead of the one
        // bit would fail: 0x01 must remain.
        m.w(kObj + 0x24) = 0x21;
        fakes().script("func_80006138", {0x80500000});
        EXPECT_EQ(c.run_to_exit(k.routine), "process_exec");
        EXPECT_EQ(m.w(kObj + 0x24), k.clears ? 0x01u : 0x21u);
        const auto selects = fakes().calls_of("func_8000F910");
        ASSERT_EQ(selects.size(), 2u);
        // Both selections matter: animation 1 comes first in each routine, and only the second one
        // differs between the three.
        EXPECT_EQ(selects[0].a[1], 1u);
        EXPECT_EQ(selects[1].a[1], k.animation);
        EXPECT_EQ(m.w(kProc + 0x434), kScript);
        EXPECT_EQ(m.w(kObj + 0x58), 0x80500000u);  // block 11 stays
        EXPECT_EQ(m.w(kProc + 0x444), kObj);
        EXPECT_EQ(restarted_at(), 0x80028614u);
    }
}

// The object falls by its own acceleration onto the floor, then its palette
// cycles through the list every 13 ticks, back to the first after the last.
TEST_F(Poses, FallingObjectCyclesItsPalettesForGood) {
    m.w(0x800A5460) = 0x80601000;
    m.w(0x800A5464) = 0x80602000;
    // The zero word ends the list, so two palettes are in the cycle.
    m.w(0x800A5468) = 0;
    m.h(kMade + 0x48) = 20;
    fakes().script("func_80006138", {0x80500000});
    uint64_t landed = 0;
    // The tick of landing is taken from the call made on touching down, as the routine goes on
    // running afterwards.
    fakes().on("func_800051DC", [&](uint8_t*, zrv_context*) { landed = fakes().ticks; });
    fakes().tick_budget = 200;
    EXPECT_THROW(c.run_to_exit(func_800287BC), TickBudgetExceeded);
    uint64_t k = 0;
    // Repeats the fall in 16.16 fixed point: the speed grows before it is added, and only the
    // whole part of y is compared with 200 less the object's height of 20. From -64 the whole part
    // is 174 after 33 ticks and 188 after 34, so k ends at 34.
    int32_t y = -64 << 16, speed = 0;
    do {
        ++k;
        speed += 27852;
        y += speed;
    } while (int16_t(y >> 16) < 200 - 20);
    EXPECT_EQ(landed, k);
    EXPECT_EQ(m.w(kMade + 0x10), 0u);
    EXPECT_EQ(m.h(kMade + 0x14), 160);
    EXPECT_EQ(m.h(kMade + 0x1C), 81);
    EXPECT_EQ(m.w(kMade + 0x24) & 1, 1u);
    EXPECT_EQ(m.w(kObj + 0x58), kBase);
    const auto takes = fakes().calls_of("func_80002AD8");
    ASSERT_GE(takes.size(), 4u);
    for (size_t i = 0; i < takes.size(); ++i) {
        EXPECT_EQ(takes[i].a[0], i % 2 == 0 ? 0x80601000u : 0x80602000u);
    }
    // One palette is taken on landing and one after each full 13 ticks: (200 - 34) / 13 + 1 gives
    // 13.
    EXPECT_EQ(takes.size(), (200 - k) / 13 + 1);
}

// An empty palette list cannot be cycled: the object only waits, 13 ticks
// a pass, instead of looping without a sleep.
TEST_F(Poses, EmptyPaletteListOnlyWaits) {
    m.w(0x800A5460) = 0;
    // With a height of 300 the limit is 200 - 300 = -100, which the start at -64 has already
    // passed.
    m.h(kMade + 0x48) = 300;  // already below the floor: lands at once
    fakes().script("func_80006138", {0x80500000});
    // One tick of falling and four whole waits fit in the budget; the fifth wait is recorded and
    // then exceeds it, hence 1 + 5 sleeps below.
    fakes().tick_budget = 1 + 13 * 4;
    EXPECT_THROW(c.run_to_exit(func_800287BC), TickBudgetExceeded);
    EXPECT_TRUE(fakes().calls_of("func_80002AD8").empty());
    EXPECT_TRUE(fakes().calls_of("func_80002C14").empty());
    EXPECT_EQ(fakes().calls_of("func_8005A88C").size(), 1u + 5u);
}

TEST_F(Poses, LeapsForGoodBetweenTwoFrames) {
    fakes().script("func_80006138", {0x80500000});
    std::vector<uint32_t> hooks;
    fakes().on("func_8006EC50", [&](uint8_t*, zrv_context*) { hooks.push_back(m.w(kProc + 0x438)); });
    // A leftover value that the routine must replace with 0 before each leap, which the callback
    // checks at the time of the call.
    m.w(kProc + 0x438) = 7;
    fakes().tick_budget = 16 + 3;
    EXPECT_THROW(c.run_to_exit(func_80028A24), TickBudgetExceeded);
    const auto leaps = fakes().calls_of("func_8006EC50");
    ASSERT_EQ(leaps.size(), 4u);
    // The fifth and sixth arguments travel on the stack. As 16.16 values, -0x88000 is an upward
    // speed of 8.5 and 31334 is about 0.48.
    EXPECT_EQ((std::vector<uint32_t>{leaps[0].a[1], leaps[0].a[2], leaps[0].a[3], leaps[0].stack[0], leaps[0].stack[1]}),
              (std::vector<uint32_t>{0, uint32_t(-0x88000), 31334, 4095, 0xFFFFFFFF}));
    EXPECT_EQ(hooks, std::vector<uint32_t>(4, 0));
    EXPECT_EQ(m.w(kProc + 0x440), kScript - 4);
    EXPECT_EQ(starts()[0], (std::pair<uint32_t, uint32_t>{256, 0x80028B84}));
}

}  // namespace
