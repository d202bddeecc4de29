/*
 * Checks the conversions between N64 pixel and depth words and floats, mostly at rounding,
 * clamping and bit-field edges.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dlr/framebuffers/color_conversions.h"

using namespace DLR;

// The low two bits are ignored, so 0x0003 decodes to 0. 0x1FFC holds mantissa 2047, scaled by 64
// to 131008.
TEST(ColorConversions, DecodeN64Depth) {
    struct Case {
        uint16_t depth;
        uint32_t z;
    };
    for (const Case &c : {Case{0, 0}, Case{0xFFFC, 262143}, Case{0xFFFF, 262143}, Case{0x2000, 131072}, Case{0x1FFC, 131008},
                          Case{0x0003, 0}, Case{0xC000, 0x3F000}, Case{0xE000, 0x3F800}}) {
        EXPECT_EQ(decodeN64Depth(c.depth), static_cast<float>(c.z) / 262143.0f) << std::hex << c.depth;
    }
}

TEST(ColorConversions, PackRGBA8) {
    EXPECT_EQ(packRGBA8(float4(1, 0, 0, 1)), 0xFF0000FFu);
    // Red sits in the top byte. Out-of-range values clamp, and halves round down: 127.5 gives
    // 0x7F, but 127.6 gives 0x80.
    EXPECT_EQ(packRGBA8(float4(-0.5f, 2.0f, 0.5f / 255, 127.5f / 255)), 0x00FF007Fu);
    EXPECT_EQ(packRGBA8(float4(127.6f / 255, 0.2f, 1, std::nanf(""))), 0x8033FF00u);
}

TEST(ColorConversions, Unpack) {
    EXPECT_EQ(unpackRGBA8(0xFF008040), float4(1, 0, 128 / 255.0f, 64 / 255.0f));
    EXPECT_EQ(unpackRGBA5551(0xFFFF), float4(1, 1, 1, 1));
    const float e = 8 / 255.0f;
    EXPECT_EQ(unpackRGBA5551(0x0842), float4(e, e, e, 0));
    // A set low bit unpacks to 7, not 1; the flag picks the divisor.
    EXPECT_EQ(unpackRGBA5551Coverage(0x0001, true).w, 7 / 65535.0f);
    EXPECT_EQ(unpackRGBA5551Coverage(0x0001, false).w, 7 / 255.0f);
    EXPECT_EQ(unpackRGBA5551Coverage(0xFFFE, false), float4(1, 1, 1, 0));
}
