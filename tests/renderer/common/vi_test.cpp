/*
 * Checks how raw video-interface registers are unpacked into a VI and how sizes, addresses and
 * scales are derived from it, then how VIHistory stores successive VIs and frame intervals. The VI
 * tests start from picture(), which fixes the visible region, and change one register at a time so
 * that a failure points to that register. The history tests depend on push order, since both rings
 * advance their index before they write.
 */
#include <gtest/gtest.h>

#include <bit>

#include "dlr/common/records.h"

using DLR::VI;
using DLR::VIHistory;

namespace {

constexpr uint32_t SerrateBit = 1 << 6;

// The regions span 748 - 108 = 640 units across and 511 - 37 = 474 half-lines down, or 237 lines.
// Scales are raw register words with 10 fraction bits, so 0x400 is 1.0 and an offset can sit in
// the upper half.
VI picture(uint32_t type, uint32_t width, uint32_t xScale, uint32_t yScale, bool serrate) {
    VI vi;
    vi.status = type | (serrate ? SerrateBit : 0);
    vi.width = width;
    vi.hRegion = (108u << 16) | 748u;
    vi.vRegion = (37u << 16) | 511u;
    vi.xTransform = xScale;
    vi.yTransform = yScale;
    return vi;
}

}  // namespace

TEST(VI, FromRegistersKeepsTheRegistersBits) {
    uint32_t registers[VI::RegisterCount];
    for (uint32_t &r : registers) {
        // With all bits set in each register, a field shows exactly the bits its mask keeps, such
        // as 24 for the origin and 12 for the width.
        r = 0xFFFFFFFF;
    }
    const VI vi = VI::fromRegisters(registers);
    EXPECT_EQ(vi.status, 0xFFFFFFFFu);
    EXPECT_EQ(vi.origin, 0xFFFFFFu);
    EXPECT_EQ(vi.width, 0xFFFu);
    EXPECT_EQ(vi.intr, 0x3FFu);
    EXPECT_EQ(vi.vCurrentLine, 0x3FFu);
    EXPECT_EQ(vi.vSync, 0x3FFu);
    EXPECT_EQ(vi.hSync, 0xFFFFFFFFu);
    EXPECT_EQ(vi.yTransform, 0xFFFFFFFFu);
}

// Width follows the x scale and not the width register: 640 * 0x200 / 0x400 is 320 even when the
// register holds 640. Expected heights are the next multiple of 4 strictly above the line count,
// so 237 gives 240 and 474 gives 476.
TEST(VI, ViewRect) {
    struct Case {
        VI vi;
        uint32_t w, h;
    };
    // A zero width or a zero y scale makes both dimensions 0, not just the one it feeds.
    VI noWidth = picture(2, 0, 0x200, 0x400, false);
    VI noYScale = picture(2, 320, 0x200, 0, false);
    VI exactly240 = picture(2, 320, 0x200, 0x400, false);
    exactly240.vRegion = (37u << 16) | 517u;  // 480 half-lines: 240, which becomes 244
    VI otherStart = picture(2, 320, 0x200, 0x400, false);
    // 569 - 95 is again 474 half-lines, so moving the start must not change the size.
    otherStart.vRegion = (95u << 16) | 569u;
    const Case cases[] = {
        {picture(2, 320, 0x200, 0x400, false), 320, 240},
        {picture(2, 640, 0x400, 0x800, true), 640, 476},
        {picture(2, 640, 0x200, 0x400, true), 320, 476},
        {otherStart, 320, 240},
        {exactly240, 320, 244},
        {noWidth, 0, 0},
        {noYScale, 0, 0},
    };
    for (const Case &c : cases) {
        const DLR::uint2 r = c.vi.viewRect();
        EXPECT_EQ(r.x, c.w) << c.vi.width << " " << c.vi.vRegion;
        EXPECT_EQ(r.y, c.h) << c.vi.width << " " << c.vi.vRegion;
    }
}

TEST(VI, FramebufferAddressAndPixelSize) {
    VI vi = picture(2, 320, 0x200, 0x400, true);
    vi.origin = 0x100000;
    vi.vCurrentLine = 1;
    EXPECT_EQ(vi.pixelSize(), 2);
    EXPECT_EQ(vi.framebufferAddress(), 0x100000u - 1280);
    vi.vCurrentLine = 2;
    EXPECT_EQ(vi.framebufferAddress(), 0x100000u - 640);
    // One row back from 600 would fall below zero, so the origin is returned as it is instead of
    // wrapping.
    vi.origin = 600;
    EXPECT_EQ(vi.framebufferAddress(), 600u);

    vi = picture(3, 320, 0x200, 0x400, false);
    vi.origin = 0x2000;
    // Pixel size is a size code and not a byte count: code 3 means 4 bytes, which makes the row
    // 1280 bytes here.
    EXPECT_EQ(vi.pixelSize(), 3);
    EXPECT_EQ(vi.framebufferAddress(), 0x2000u - 1280);

    // Reserved type: visible with an H start, but no pixel size.
    vi.status = 1 | SerrateBit;
    vi.vCurrentLine = 1;
    EXPECT_TRUE(vi.isVisible());
    EXPECT_EQ(vi.pixelSize(), 0);
    EXPECT_EQ(vi.framebufferAddress(), 0x2000u);
    // This clears the H start in the upper half and leaves the end at 748; a zero start alone
    // hides the picture.
    vi.hRegion = 748;
    EXPECT_FALSE(vi.isVisible());
    EXPECT_FALSE(VI().isVisible());
}

TEST(VI, ScalesOffsetsAndGamma) {
    // The lower half is a step whose inverse is the scale factor: 0x400 / 0x200 = 2. The upper
    // half is the offset: 0x100 / 0x400 = 0.25.
    VI vi = picture(2, 320, (0x100u << 16) | 0x200, (0x200u << 16) | 0x800, false);
    EXPECT_FLOAT_EQ(vi.xScaleFactor(), 2.0f);
    EXPECT_FLOAT_EQ(vi.xOffset(), 0.25f);
    EXPECT_FLOAT_EQ(vi.yScaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(vi.yOffset(), 0.5f);
    EXPECT_EQ(vi.gamma(), 1.0f);
    vi.status |= 1 << 3;
    // Compared bit for bit: this is the float nearest to 1 / 2.2.
    EXPECT_EQ(std::bit_cast<uint32_t>(vi.gamma()), 0x3EE8BA2Eu);
    EXPECT_EQ(vi.normalizedViewportRect(), DLR::float4(0, 0, 1, 1));
}

TEST(VI, DiffersAndSameOutputMode) {
    const VI a = picture(2, 320, 0x200, 0x400, false);
    VI b = a;
    EXPECT_FALSE(a.differs(b));
    b.vCurrentLine = 1;
    EXPECT_TRUE(a.differs(b));
    // Type, origin, current line and the sync and burst timings may all change without making a
    // new output mode.
    b.status = 3;
    b.origin = 0x1234;
    b.burst = b.vSync = b.hSync = b.leap = b.vBurst = 0x55;
    EXPECT_TRUE(a.sameOutputMode(b));
    b.hRegion += 1;
    EXPECT_FALSE(a.sameOutputMode(b));
    b = a;
    // Touches only the offset half of the register; the scale is unchanged, yet the mode counts as
    // different.
    b.yTransform |= 1u << 16;
    EXPECT_FALSE(a.sameOutputMode(b));
}

TEST(VIHistory, RingsAndFrameRateEstimate) {
    VIHistory history;
    EXPECT_EQ(history.viIndex, 0);
    EXPECT_FALSE(history.current().vi.isVisible());
    for (uint32_t i = 1; i <= 4; i++) {
        VI vi;
        vi.origin = i;
        history.push(vi, i * 10);
    }
    // The four pushes land in slots 1, 2, 0 and 1, so the fourth replaces the first and slot 2
    // still holds the second.
    EXPECT_EQ(history.viIndex, 1);
    EXPECT_EQ(history.current().vi.origin, 4u);
    EXPECT_EQ(history.current().framebufferWidth, 40u);
    EXPECT_EQ(history.entries[2].vi.origin, 2u);

    // The rate is 60 / interval in whole numbers, given only when all three intervals agree: 60 /
    // 7 gives 8 and 60 / 61 gives 0. An interval of 0 must yield 0 without dividing.
    struct Case {
        uint32_t intervals[3];
        uint32_t rate;
    };
    for (const Case &c : {Case{{2, 2, 2}, 30}, Case{{2, 3, 2}, 0}, Case{{0, 0, 0}, 0}, Case{{61, 61, 61}, 0},
                          Case{{3, 3, 3}, 20}, Case{{7, 7, 7}, 8}, Case{{1, 1, 1}, 60}}) {
        VIHistory h;
        for (uint32_t v : c.intervals) {
            h.pushFrameInterval(v);
        }
        EXPECT_EQ(h.estimatedFrameRate(), c.rate) << c.intervals[0] << c.intervals[1] << c.intervals[2];
    }
    VIHistory h;
    h.pushFrameInterval(2);
    h.pushFrameInterval(2);
    EXPECT_EQ(h.frameIntervalIndex, 2);
    EXPECT_EQ(h.estimatedFrameRate(), 0u);  // slot 0 still empty
}
