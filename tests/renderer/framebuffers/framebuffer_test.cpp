/*
 * Checks the CPU-side arithmetic of framebuffer records and matrix helpers, with no device or
 * render worker involved. The matrix test builds a fixed-point block with consoleMatrix, converts
 * it to floats, then patches single elements by integer or fraction half. The record test drives
 * one Framebuffer through all its steps, so later expectations there can depend on state left by
 * earlier lines. The last two tests cover which images textures can read and the byte order of
 * read-back data in guest memory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dlr/framebuffers/framebuffer.h"

using namespace DLR;

namespace {

// A console matrix in guest memory: halfword k of the block sits at host
// halfword k ^ 1.
std::vector<uint8_t> consoleMatrix(const int16_t (&integers)[16], const uint16_t (&fractions)[16]) {
    std::vector<uint8_t> bytes(64);
    // Integers fill halfwords 0 to 15 and fractions 16 to 31, so integers[0] goes to byte 2 and
    // fractions[0] (k = 16) to byte 34.
    for (uint32_t k = 0; k < 32; k++) {
        const uint16_t v = k < 16 ? static_cast<uint16_t>(integers[k]) : fractions[k - 16];
        std::memcpy(bytes.data() + (k ^ 1) * 2, &v, 2);
    }
    return bytes;
}

}  // namespace

TEST(FixedPointMatrix, Conversion) {
    int16_t integers[16] = {};
    uint16_t fractions[16] = {};
    integers[0] = 1;
    fractions[0] = 0x8000;
    // The fraction adds upward even to a negative integer: -1 + 0x8000 / 65536 = -0.5.
    integers[1] = -1;  // 0xFFFF
    fractions[1] = 0x8000;
    integers[6] = 2;
    integers[15] = 1;
    fractions[14] = 0x0001;
    float4x4 m;
    matrixFromFixedPoint(consoleMatrix(integers, fractions).data(), m);
    EXPECT_EQ(m[0][0], 1.5f);
    EXPECT_EQ(m[0][1], -0.5f);
    EXPECT_EQ(m[1][2], 2.0f);
    EXPECT_EQ(m[3][2], 1.0f / 65536.0f);
    EXPECT_EQ(m[3][3], 1.0f);
    EXPECT_EQ(m[2][2], 0.0f);

    float4x4 p;
    p[0][0] = -1.5f;  // integer -2 (0xFFFE), fraction 0x8000
    // Only the fraction half changes: -2 + 0xC000 / 65536 = -1.25. The next call keeps that 0.75
    // under integer 3.
    modifyMatrixFraction(p, 0, 0, 0xC000);
    EXPECT_EQ(p[0][0], -1.25f);
    modifyMatrixInteger(p, 0, 0, 3);
    EXPECT_EQ(p[0][0], 3.75f);
    p[1][2] = 2.25f;
    modifyMatrixInteger(p, 1, 2, -1);
    EXPECT_EQ(p[1][2], -0.75f);
    modifyMatrixFraction(p, 1, 2, 0);
    EXPECT_EQ(p[1][2], -1.0f);
}

TEST(Framebuffer, RecordOperations) {
    Framebuffer fb;
    EXPECT_TRUE(fb.modifiedArea.isNull());
    EXPECT_TRUE(fb.tileCopyCache.empty());

    struct Case {
        uint8_t siz;
        uint32_t bytes;
    };
    for (const Case &c : {Case{0, 160}, Case{1, 320}, Case{2, 640}, Case{3, 1280}}) {
        fb.siz = c.siz;
        EXPECT_EQ(fb.imageRowBytes(320), c.bytes) << int(c.siz);
    }

    fb.address = 0x1000;
    fb.addressEnd = 0x2000;
    // addressEnd is exclusive: 0x1FFF is the last byte inside, and a range that merely touches
    // either end does not overlap.
    EXPECT_TRUE(fb.overlaps(0x1FFF, 0x3000));
    EXPECT_FALSE(fb.overlaps(0x2000, 0x3000));
    EXPECT_FALSE(fb.overlaps(0x0000, 0x1000));

    // Usage 0 differs from nothing, as after a reset; of the three values, 2 alone differs from 1.
    for (int32_t usage : {0, 1, 2}) {
        fb.lastWriteUsage = usage;
        EXPECT_EQ(fb.isLastWriteDifferent(1), usage == 2) << usage;
    }
    fb.modifiedArea = FixedRect(0, 0, 4, 4);
    fb.resetModifiedArea();
    EXPECT_EQ(fb.lastWriteUsage, 0);
    EXPECT_TRUE(fb.modifiedArea.isNull());

    EXPECT_EQ(fb.dominantDitherPattern(), 0u);
    // Patterns 1 and 2 tie at 5 draws, and the lower index wins.
    fb.addDrawCounts({3, 5, 5, 0});
    EXPECT_EQ(fb.dominantDitherPattern(), 1u);
    fb.addDrawCounts({0, 0, 0, 6});
    EXPECT_EQ(fb.dominantDitherPattern(), 3u);

    fb.widthChanged = fb.sizChanged = fb.overlapped = fb.presented = 1;
    fb.clearChangeFlags();
    EXPECT_EQ(fb.widthChanged + fb.sizChanged + fb.overlapped, 0);
    EXPECT_EQ(fb.presented, 1);
}

TEST(Framebuffer, ImagesTexturesCannotStepThroughAreRefused) {
    struct Case {
        uint8_t siz;
        uint32_t width;
        bool readable;
    };
    for (const Case &c : {Case{0, 320, false}, Case{2, 0, false}, Case{1, 1, true}, Case{2, 320, true}, Case{3, 640, true}}) {
        Framebuffer fb;
        fb.siz = c.siz;
        fb.width = c.width;
        EXPECT_EQ(fb.canBeReadByTextures(), c.readable) << int(c.siz) << " " << c.width;
    }
}

TEST(Framebuffer, ReadbackRestoresHostWordOrder) {
    // Read-back bytes in guest order 0, 1, 2, ...; guest memory around them
    // holds 0xEE.
    struct Case {
        uint32_t n;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {2, {0xEE, 0xEE, 1, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
        {4, {3, 2, 1, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
        // The tail after whole words lands in its lanes like the rest.
        {6, {3, 2, 1, 0, 0xEE, 0xEE, 5, 4}},
        {7, {3, 2, 1, 0, 0xEE, 6, 5, 4}},
        {8, {3, 2, 1, 0, 7, 6, 5, 4}},
        {0, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    const uint8_t readback[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (const Case &c : cases) {
        std::vector<uint8_t> ram(8, 0xEE);
        // Byte i goes to address i ^ 3: with n = 6, bytes 4 and 5 land at 7 and 6, while addresses
        // 4 and 5 keep 0xEE.
        writeReadbackToRAM(ram.data(), readback, c.n);
        EXPECT_EQ(ram, c.expected) << c.n;
    }
}
