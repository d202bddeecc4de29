// The shrinking image and its scaled sizes against fakes of the object,
// animation and process calls.
#include <gtest/gtest.h>

#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

// Checks the scaled size arithmetic on its own, then the full routine that uses it, and last the
// routine started in the opponent. Sizes come from the halfwords of a frame and are multiplied by
// 256 and divided by a factor, two factors being packed in one word of the process. The full run
// has two moving phases, first on the original object and then on its copy, and the sleep hook
// tells them apart by the object held in the process's +0x418. Expected values are recomputed tick
// by tick with the same integer division.
ZRV_FAKE(func_80001208)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80004F50)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000531C)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8005A570)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006E0B4)

namespace {

// The script's first word, 0x100, is an offset from kBase, so this is the frame the script leads
// to. Its +4 holds the height and its +6 the width.
constexpr uint32_t kFrame = kBase + 0x100;

class Shrink : public RoutineTest {
protected:
    void SetUp() override {
        reset();
        m.w(kScript) = 0x100;
        m.h(kFrame + 4) = 80;
        m.h(kFrame + 6) = 60;
    }
    // The low half of the pair divides the width, the high half the height.
    void factors(uint32_t pair) { m.w(kProc + 0x41C) = pair; }
};

TEST_F(Shrink, ScaledSizesTruncateTowardZeroToSixteenBits) {
    struct Case {
        int16_t height, width;
        uint32_t pair;
        int16_t width_out, height_out;
    } cases[] = {
        {80, 60, 0x01500150, 45, 60},       // 15360 / 336 = 45.7, 20480 / 336 = 60.9
        {-80, -60, 0x01500150, -45, -60},   // toward zero, not -46 / -61
        {80, 60, 0x00540054, 182, 243},     // the last factor of the shrink
        {1, 0x7FFF, 0x00010001, -256, 256}, // 0x7FFF00 keeps its low 16 bits
    };
    for (const Case& k : cases) {
        m.h(kFrame + 4) = k.height;
        m.h(kFrame + 6) = k.width;
        factors(k.pair);
        EXPECT_EQ(int16_t(c.call(func_80023F2C, {kFrame})), k.width_out) << k.width;
        EXPECT_EQ(int16_t(c.call(func_80023F8C, {kFrame})), k.height_out) << k.height;
        c.call(func_80023EB8, {kFrame});
        // A taller image is placed higher: a scaled height of 60 gives 200 - 60 + 24 = 164, and
        // -60 gives 284.
        EXPECT_EQ(m.h(kObj + 0x18), int16_t(200 - k.height_out + 24));
    }
}

TEST_F(Shrink, AZeroFactorEndsTheProgramThroughTheBreak) {
    // Each function dies only on its own half, so the zero is put in the low half for the width
    // and in the high half for the height. EXPECT_DEATH runs the call in a child process, which
    // leaves this test's memory as it was.
    factors(0x01500000);
    EXPECT_DEATH(c.call(func_80023F2C, {kFrame}), "");
    factors(0x00000150);
    EXPECT_DEATH(c.call(func_80023F8C, {kFrame}), "");
    // The placement needs the scaled height, so the same zero half stops it too.
    EXPECT_DEATH(c.call(func_80023EB8, {kFrame}), "");
}

// The whole routine: 64 ticks of shrinking, 48 of waiting, the drop of the
// full-size copy onto its target line (overshot by the last step) and 16.
TEST_F(Shrink, SixtyFourShrinkingTicksThenTheCopyDropsOntoItsLine) {
    for (bool mirrored : {false, true}) {
        SetUp();
        m.h(kObj + 0x14) = 100;
        // Bits 0x40 here and 0x12 below are set beforehand so that the later checks can see the
        // routine change them.
        m.hu(kObj + 0x50) = (mirrored ? 0x10 : 0) | 0x40;
        m.w(kObj + 0x24) = 0x12;
        m.h(kObj + 0x48) = 40;
        fakes().script("func_80001208", {kMade});
        // Does the copying the fake leaves out. The copy takes over the original's flags and
        // factors, so the checks on kMade show what the routine itself resets afterwards.
        fakes().on("func_80004F50", [&](uint8_t*, zrv_context*) {
            for (uint32_t i = 0; i < 0x70; i += 4) {
                m.w(kMade + i) = m.w(kObj + i);
            }
        });
        std::vector<uint32_t> pairs;
        std::vector<int16_t> xs;
        std::vector<int16_t> drop;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
            // Only sleeps of one tick are noted; the waits of 48 and 16 would otherwise add
            // entries that belong to neither movement.
            if (m.w(kProc + 0x418) == kObj && (ctx->r4 & 0xFFFF) == 1) {
                pairs.push_back(m.w(kObj + 0x4C));
                xs.push_back(m.h(kObj + 0x14));
            } else if (m.w(kProc + 0x418) == kMade && (ctx->r4 & 0xFFFF) == 1) {
                // Moves the copy by its own speed, since nothing else does so here.
                m.w(kMade + 0x18) = m.w(kMade + 0x18) + m.w(kMade + 0x10);
                drop.push_back(m.h(kMade + 0x18));
            }
        });
        EXPECT_EQ(c.run_to_exit(func_80023A84), "func_8006D628");

        const int32_t anchor = mirrored ? 160 : 220;
        EXPECT_EQ(m.w(kProc + 0x3D8), uint32_t(anchor));
        ASSERT_EQ(pairs.size(), 64u);
        for (uint32_t i = 0; i < 64; ++i) {
            // Both halves fall by 4 a tick, from 336 to 336 - 63 * 4 = 84, with no borrow between
            // them.
            EXPECT_EQ(pairs[i], 0x01500150u - i * 0x00040004u) << i;
            // The scaled width goes from 45 to 182, so with the anchor at 220 x runs from 175 to
            // 38. The division must truncate as the routine's does.
            EXPECT_EQ(xs[i], int16_t(anchor - 60 * 256 / int32_t(0x150 - 4 * i))) << i;
        }
        EXPECT_EQ(m.w(kObj + 0x4C), 0x00540054u);
        EXPECT_EQ(m.w(kObj + 0x24) & 0x30, 0x20u);

        EXPECT_EQ(m.w(kProc + 0x418), kMade);
        EXPECT_EQ(m.w(kMade + 0x24) & 0x22, 0u);
        EXPECT_EQ(m.hu(kMade + 0x50) & 0x40, 0u);
        EXPECT_EQ(m.w(kMade + 0x4C), 0x01000100u);
        EXPECT_EQ(m.h(kMade + 0x1C), 100);
        EXPECT_EQ(fakes().calls_of("func_8000E61C")[0].a[1], kFrame);
        EXPECT_EQ(fakes().calls_of("func_8006E02C")[0].a[1], kOppObj);
        EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C")[0].a[1]), -25);
        ASSERT_EQ(drop.size(), 11u);  // -20 + 17 * 11 = 167 passes the line 160
        // Ten steps reach only 150, short of the line; the eleventh overshoots to 167, and the
        // routine then sets 160 itself.
        EXPECT_EQ(drop.back(), 167);
        EXPECT_EQ(m.h(kMade + 0x18), 160);
        EXPECT_EQ(m.w(kMade + 0x10), 0u);
        EXPECT_EQ(m.w(kMade + 0x0C), 0u);
        EXPECT_EQ(fakes().ticks, 64u + 48u + 11u + 16u);
        // The first of these is the opponent's routine that the next test runs directly.
        EXPECT_EQ(reactions(), (std::vector<uint32_t>{0x80023DC8, 0x80023D58}));
        EXPECT_EQ(fakes().calls_of("func_80026FC4").size(), 1u);
    }
}

// The opponent's routine scrolls the view to its far side, then poses and
// shakes.
TEST_F(Shrink, OpponentScrollsTheViewByItsFacing) {
    for (bool mirrored : {false, true}) {
        SetUp();
        m.h(kObj + 0x14) = 400;
        m.hu(kObj + 0x50) = mirrored ? 0x10 : 0;
        // Applies each move to x, so that the unchanged 400 at the end proves the moves cancel
        // out.
        fakes().on("func_8000DD3C", [&](uint8_t*, zrv_context* ctx) {
            m.h(uint32_t(ctx->r4) + 0x14) = m.h(uint32_t(ctx->r4) + 0x14) + int16_t(ctx->r5);
        });
        EXPECT_EQ(c.run_to_exit(func_80023DC8), "func_8006D628");
        // From x 400 the view target is 172 to the right when mirrored and 147 to the left
        // otherwise.
        EXPECT_EQ(int16_t(fakes().calls_of("func_8006E0B4")[0].a[0]), mirrored ? 572 : 253);
        EXPECT_EQ(m.h(kObj + 0x14), 400);
        const FakeCall shake = fakes().calls_of("func_8006D674")[0];
        // The first four arguments travel in registers, so the fifth is read from the stack.
        EXPECT_EQ((std::vector<uint32_t>{shake.a[1], shake.a[2], shake.a[3], shake.stack[0]}),
                  (std::vector<uint32_t>{4, 0, 9, 3}));
        EXPECT_EQ(fakes().ticks, 70u);
    }
}

}  // namespace
