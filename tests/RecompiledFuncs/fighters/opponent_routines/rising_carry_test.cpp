// The rising carry and its piece-burst reaction against fakes of the
// object, animation, sound and process calls.
#include <gtest/gtest.h>

#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

// Drives the carry, its burst reaction and the process of a single piece, each until the fake call
// that ends it. The carry test supplies its own motion: the sleep hook integrates acceleration and
// speed, another hook stops the object, and the test repeats the same arithmetic to find the
// expected tick. Timing is taken from the fakes' running tick total, read inside hooks. The burst
// test then checks the life given to each piece, and the last test that a piece sleeps exactly
// that long.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80006138)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E3A0)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8001A2B0)
ZRV_FAKE(func_80026E20)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_80047D50)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006D288)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8008AC9C)
ZRV_FAKE_NORETURN(process_exec)

namespace {

using Carry = RoutineTest;

// The fighter rises under its upward acceleration (the test's object
// update adds it once a tick), comes down through the floor and is put
// back on its line at the opponent's x.
TEST_F(Carry, RiseEndsAt108AboveTheLineWithTheSoundPairEvery32Ticks) {
    // The line and the object's start are both 150. The object's position is 16.16 fixed point, so
    // a halfword read at the same address gives whole pixels.
    m.h(kProc + 0x3F8) = 150;
    m.w(kObj + 0x18) = 150u << 16;
    m.w(kProc + 0x3C4) = kMade;
    m.h(kOppObj + 0x14) = 222;
    fakes().script("func_80006138", {0x80500000});
    // Speed changes before position, the same order as in the expected loop below; swapping them
    // in one place would shift the stopping tick. Only the low 16 bits of the argument count as
    // ticks.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
        for (uint32_t i = 0; i < (uint32_t(ctx->r4) & 0xFFFF); ++i) {
            m.w(kObj + 0x10) = m.w(kObj + 0x10) + m.w(kObj + 0x08);
            m.w(kObj + 0x18) = m.w(kObj + 0x18) + m.w(kObj + 0x10);
        }
    });
    uint64_t stopped = 0, reacted = 0;
    int16_t stop_y = 0;
    fakes().on("func_8003DB54", [&](uint8_t*, zrv_context*) {
        // Later calls must not overwrite the first stop, which is the one that ends the rise.
        if (stopped == 0) {
            stopped = fakes().ticks;
            stop_y = m.h(kObj + 0x18);
        }
        // Without clearing both words, the sleep hook would go on moving the stopped object.
        m.w(kObj + 0x08) = 0;
        m.w(kObj + 0x10) = 0;
    });
    fakes().on("func_8006D730", [&](uint8_t*, zrv_context*) { reacted = fakes().ticks; });
    std::vector<uint64_t> pairs;
    fakes().on("func_80005760", [&](uint8_t*, zrv_context* ctx) {
        if (ctx->r4 == 29) {
            pairs.push_back(fakes().ticks);
        }
    });
    fakes().on("func_8002A820", [&](uint8_t*, zrv_context*) { fakes().script("func_8002A820", {kChild}); });
    EXPECT_EQ(c.run_to_exit(func_80023270), "process_exec");

    // The first tick at which the object is 108 or more above its line.
    uint32_t k = 0;
    // The loop ends at k = 45: 6963 * (45 * 46 / 2) = 7206705, about 109.97 pixels up. The shift
    // rounds y down to 40, a height of 110; one tick earlier the height is 106. With the 32 ticks
    // before the rise, the stop falls on tick 77.
    int32_t y = 150 << 16, speed = 0;
    do {
        ++k;
        speed -= 6963;
        y += speed;
    } while (150 - int16_t(y >> 16) < 108);
    EXPECT_EQ(stopped, 32 + k);
    EXPECT_EQ(stop_y, int16_t(y >> 16));

    ASSERT_GE(pairs.size(), 5u);
    EXPECT_EQ((std::vector<uint64_t>{pairs[0], pairs[1], pairs[2]}), (std::vector<uint64_t>{32, 32, 32}));
    size_t i = 3;
    // After the three calls at tick 32 the expected ticks are 33, 65, 97 and so on, until the
    // first call later than the reaction.
    for (uint64_t t = 33; i < pairs.size() && pairs[i] <= reacted; ++i, t += 32) {
        EXPECT_EQ(pairs[i], t) << i;
    }
    ASSERT_LT(i, pairs.size());
    EXPECT_EQ(pairs[i], reacted + 20);  // the countdown set to 20 at the reaction
    // From there the full period of 32 applies again.
    for (++i; i < pairs.size(); ++i) {
        EXPECT_EQ(pairs[i] - pairs[i - 1], 32u) << i;
    }
    EXPECT_EQ(fakes().calls_of("func_8000E3A0").size(), 2u);
    // The second call gets the object that was placed in +0x3C4 before the run.
    EXPECT_EQ(fakes().calls_of("func_8000E3A0")[1].a[0], kMade);
    EXPECT_EQ(m.h(kObj + 0x14), 222);
    EXPECT_EQ(m.h(kObj + 0x18), 150);
    EXPECT_EQ(m.w(kObj + 0x58), kBase);
    EXPECT_EQ(reactions(), std::vector<uint32_t>{0x8002353C});
    EXPECT_EQ(m.w(kChild + 0x418), kOppObj);
    std::vector<uint32_t> driver;
    for (const FakeCall& s : fakes().calls_of("func_8008AC9C")) {
        driver.push_back(s.a[0]);
    }
    EXPECT_EQ(driver, (std::vector<uint32_t>{284, 285}));
    EXPECT_EQ(restarted_at(), 0x8005C300u);
}

TEST_F(Carry, BurstReactionSinksFiveTimesWithThreeEffects) {
    for (bool pieces : {false, true}) {
        reset();
        // A zero word ends the script, so the first round has no pieces at all and the second has
        // two.
        m.w(kScript) = pieces ? 0x100 : 0;
        m.w(kScript + 4) = pieces ? 0x200 : 0;
        m.w(kScript + 8) = 0;
        m.h(kObj + 0x18) = 100;
        std::vector<uint32_t> lives;
        hand_out_objects();
        // The life has to be read at each process start, since the same word serves both pieces:
        // 16 for the first, 26 for the second.
        fakes().on("func_8005A380", [&](uint8_t*, zrv_context*) { lives.push_back(m.w(kProc + 0x444)); });
        EXPECT_EQ(c.run_to_exit(func_8002353C), "func_8006D628");
        EXPECT_EQ(lives, (pieces ? std::vector<uint32_t>{16, 26} : std::vector<uint32_t>{}));
        if (pieces) {
            EXPECT_EQ(m.h(kMade + 0x1C), 10);
            EXPECT_EQ(m.h(kMade + 0x100 + 0x1C), 9);
        }
        EXPECT_EQ(m.w(kProc + 0x418), kObj);
        // From 100 to 140 is 40 pixels, an average of 8 for each of the five sinks.
        EXPECT_EQ(m.h(kObj + 0x18), 140);
        EXPECT_EQ(helpers(), (std::vector<uint32_t>{46, 46, 46}));
        EXPECT_EQ(fakes().calls_of("func_800053E4").size(), 10u);
        EXPECT_EQ(fakes().ticks, 80u);
    }
}

TEST_F(Carry, APieceLivesForItsTicksThenGoes) {
    m.w(kProc + 0x440) = kOppObj;
    // The life of 36 comes back as the tick total, and the 5 in +0x40 as the argument of
    // func_80002C14.
    m.w(kProc + 0x444) = 36;
    m.hu(kObj + 0x40) = 5;
    EXPECT_EQ(c.run_to_exit(func_80023758), "func_8005A69C");
    EXPECT_EQ(fakes().ticks, 36u);
    EXPECT_EQ(fakes().calls_of("func_80002C14")[0].a[0], 5u);
    EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kObj);
}

}  // namespace
