// CPU texel and tile decoding: where each texel is read in TMEM, how each
// format and palette mode becomes RGBA, and how a tile packs its pixels.
#include <gtest/gtest.h>

#include <vector>

#include "dlr/textures/tmem_decoding.h"

namespace {
using namespace DLR;

struct TexelCase {
    const char *name;
    uint32_t x, y, siz, fmt, tmemStart, stride, tlut, palette;
    std::vector<std::pair<uint32_t, uint8_t>> bytes;  // (address, value)
    uint8_t r, g, b, a;
};

TEST(TMEMTexel, DecodesByFormatSizeAndPalette) {
    const TexelCase cases[] = {
        {"I8 even row at x 5", 5, 0, 1, 4, 64, 8, 0, 0, {{69, 0x42}}, 0x42, 0x42, 0x42, 0x42},
        {"I8 odd row takes the other half", 0, 1, 1, 4, 64, 8, 0, 0, {{64 + 8 + 4, 0x99}, {64 + 8, 0x11}}, 0x99, 0x99, 0x99, 0x99},
        {"I4 even x upper nibble", 0, 0, 0, 4, 0, 8, 0, 0, {{0, 0x3C}}, 0x33, 0x33, 0x33, 0x33},
        {"I4 odd x lower nibble", 1, 0, 0, 4, 0, 8, 0, 0, {{0, 0x3C}}, 0xCC, 0xCC, 0xCC, 0xCC},
        {"IA4 15 white opaque", 0, 0, 0, 3, 0, 8, 0, 0, {{0, 0xF0}}, 255, 255, 255, 255},
        {"IA4 14 white transparent", 0, 0, 0, 3, 0, 8, 0, 0, {{0, 0xE0}}, 255, 255, 255, 0},
        {"IA4 2 intensity 36", 0, 0, 0, 3, 0, 8, 0, 0, {{0, 0x20}}, 36, 36, 36, 0},
        {"CI4 without palette", 1, 0, 0, 2, 0, 8, 0, 3, {{0, 0x05}}, 0x35, 0x35, 0x35, 0x35},
        {"IA8", 0, 0, 1, 3, 0, 8, 0, 0, {{0, 0xA5}}, 0xAA, 0xAA, 0xAA, 0x55},
        {"RGBA16 0xFFFF", 0, 0, 2, 0, 0, 8, 0, 0, {{0, 0xFF}, {1, 0xFF}}, 255, 255, 255, 255},
        {"RGBA16 0xF800 red transparent", 0, 0, 2, 0, 0, 8, 0, 0, {{0, 0xF8}, {1, 0x00}}, 255, 0, 0, 0},
        {"IA16", 0, 0, 2, 3, 0, 8, 0, 0, {{0, 0x80}, {1, 0x40}}, 0x80, 0x80, 0x80, 0x40},
        {"I16", 0, 0, 2, 4, 0, 8, 0, 0, {{0, 0x10}, {1, 0x20}}, 0x10, 0x20, 0x10, 0x20},
        {"RGBA32 halves", 1, 1, 3, 0, 0, 16, 0, 0,
         {{16 + 2, 1}, {16 + 3, 2}, {2048 + 16 + 2, 3}, {2048 + 16 + 3, 4}, {16 + 6, 9}, {2048 + 16 + 6, 9}}, 9, 0, 9, 0},
        {"I32 even x", 0, 0, 3, 4, 0, 8, 0, 0, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 3, 4, 3, 4},
        {"I32 odd x", 1, 0, 3, 4, 0, 8, 0, 0, {{4, 1}, {5, 2}, {6, 3}, {7, 4}}, 1, 2, 1, 2},
        {"YUV opaque black", 0, 0, 2, 1, 0, 8, 0, 0, {{0, 0xFF}, {1, 0xFF}}, 0, 0, 0, 255},
        {"siz 4 opaque black", 0, 0, 4, 0, 0, 8, 0, 0, {{0, 0xFF}}, 0, 0, 0, 255},
        // Palette 2, value 3: entry 291 at byte 2328.
        {"CI4 RGBA16 palette", 0, 0, 0, 2, 0, 8, 0x8000, 2, {{0, 0x30}, {2328, 0x07}, {2329, 0xC1}}, 0, 255, 0, 255},
        // Value 255: entry 511 at byte 4088.
        {"CI8 IA16 palette", 0, 0, 1, 2, 0, 8, 0xC000, 0, {{0, 0xFF}, {4088, 0x77}, {4089, 0x88}}, 0x77, 0x77, 0x77, 0x88},
        {"palette mode 0x4000", 0, 0, 1, 2, 0, 8, 0x4000, 0, {{0, 0x01}, {2056, 0xFF}, {2057, 0xFF}}, 0, 0, 0, 255},
        // With a palette texels wrap within 2,048 bytes, without one within 4,096.
        {"palette wraps at 2048", 8, 0, 1, 2, 2040, 16, 0x8000, 0, {{0, 0x02}, {2048, 0x09}, {2048 + 16, 0xFF}, {2048 + 17, 0xFF}}, 255, 255, 255, 255},
        {"no palette wraps at 4096", 8, 0, 1, 4, 4088, 16, 0, 0, {{0, 0x5A}}, 0x5A, 0x5A, 0x5A, 0x5A},
        // A stride of 0 takes the offset as the column.
        {"stride 0 odd row", 0, 1, 1, 4, 0, 0, 0, 0, {{4, 0x66}, {0, 0x11}}, 0x66, 0x66, 0x66, 0x66},
    };
    for (const TexelCase &c : cases) {
        uint8_t tmem[4096] = {};
        for (const auto &[address, value] : c.bytes) tmem[address] = value;
        const TexelColor color = decodeTMEMTexel(c.x, c.y, c.siz, c.fmt, c.tmemStart, c.stride, c.tlut, c.palette, tmem);
        EXPECT_EQ(unitToByte(color.r), c.r) << c.name;
        EXPECT_EQ(unitToByte(color.g), c.g) << c.name;
        EXPECT_EQ(unitToByte(color.b), c.b) << c.name;
        EXPECT_EQ(unitToByte(color.a), c.a) << c.name;
    }
}

TEST(TMEMTexel, ChannelsRoundHalvesAwayFromZeroAndClamp) {
    EXPECT_EQ(unitToByte(0.5f / 255.0f), 1);
    EXPECT_EQ(unitToByte(1.49f / 255.0f), 1);
    EXPECT_EQ(unitToByte(-0.2f), 0);
    EXPECT_EQ(unitToByte(3.0f), 255);
}

LoadTile tileOf(uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint8_t palette = 0) {
    LoadTile tile;
    tile.fmt = fmt, tile.siz = siz, tile.line = line, tile.tmem = tmem, tile.palette = palette;
    return tile;
}

TEST(TMEMTile, PacksRedInTheLowestByteRowByRow) {
    uint8_t tmem[4096] = {};
    tmem[0] = 0x1F;
    std::vector<uint32_t> pixels(3, 0xDEADBEEF);
    decodeTMEMTile(tmem, tileOf(4, 0, 1, 0), 8, 2, 0, pixels);
    ASSERT_EQ(pixels.size(), 16u);
    EXPECT_EQ(pixels[0], 0x11111111u);
    EXPECT_EQ(pixels[1], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[2], 0u);

    // Row 1 of an 8-bit tile with line 1 reads base + 8 + 4; a colour index
    // of 3 with the RGBA16 palette reads bytes 0x818 and 0x819.
    uint8_t ci[4096] = {};
    ci[16 + 8 + 4] = 3;
    ci[0x818] = 0x00, ci[0x819] = 0x3F;  // blue, opaque
    decodeTMEMTile(ci, tileOf(2, 1, 1, 2), 1, 2, 0x8000, pixels);
    EXPECT_EQ(pixels[1], 0xFFFF0000u);

    // 32-bit RGBA: red and green low, blue and alpha 2 KB higher.
    uint8_t rgba[4096] = {};
    rgba[8] = 0x10, rgba[9] = 0x20, rgba[2048 + 8] = 0x30, rgba[2048 + 9] = 0x40;
    decodeTMEMTile(rgba, tileOf(0, 3, 1, 1), 1, 1, 0, pixels);
    EXPECT_EQ(pixels[0], 0x40302010u);
}

// A tile whose line is 0 has no row layout: odd rows read the same bytes as
// even ones.
TEST(TMEMTile, LineZeroHasNoOddRowSwap) {
    uint8_t tmem[4096] = {};
    tmem[0] = 0x80, tmem[4] = 0x10;
    std::vector<uint32_t> pixels;
    decodeTMEMTile(tmem, tileOf(4, 1, 0, 0), 1, 2, 0, pixels);
    EXPECT_EQ(pixels[0], 0x80808080u);
    EXPECT_EQ(pixels[1], 0x80808080u);
}

}  // namespace
