// TMEM hashes against XXH3 of byte sequences assembled by hand from the
// rules: the ranges each version reads, the palette bytes, and the tail of
// width, height, TLUT, line, siz and fmt.
#include <gtest/gtest.h>
#include <xxhash.h>

#include <random>
#include <vector>

#include "dlr/textures/tmem_hashing.h"
#include "tmem_hashing_reference.h"

namespace {
using namespace DLR;

struct Sequence {
    const uint8_t *tmem;
    std::vector<uint8_t> bytes;

    Sequence &range(uint32_t address, uint32_t count) {
        bytes.insert(bytes.end(), tmem + address, tmem + address + count);
        return *this;
    }
    template <typename T>
    Sequence &value(T v) {
        for (size_t i = 0; i < sizeof(T); i++) bytes.push_back(uint8_t(uint64_t(v) >> (8 * i)));
        return *this;
    }
    uint64_t tail(const LoadTile &tile, uint16_t width, uint16_t height, uint32_t tlut) {
        value(width).value(height).value(tlut).value(tile.line).value(tile.siz).value(tile.fmt);
        return XXH3_64bits(bytes.data(), bytes.size());
    }
};

LoadTile tileOf(uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint8_t palette = 0) {
    LoadTile tile;
    tile.fmt = fmt, tile.siz = siz, tile.line = line, tile.tmem = tmem, tile.palette = palette;
    return tile;
}

class TMEMHashing : public ::testing::Test {
protected:
    uint8_t tmem[4096];
    void SetUp() override {
        std::mt19937 random(7);
        for (uint8_t &b : tmem) b = uint8_t(random());
    }
    Sequence sequence() { return Sequence{tmem, {}}; }
};

TEST_F(TMEMHashing, VersionsZeroAndOneAgree) {
    std::mt19937 random(11);
    for (int i = 0; i < 500; i++) {
        const LoadTile tile = tileOf(uint8_t(random() % 5), uint8_t(random() % 4), uint16_t(random() % 8),
                                     uint16_t(random() % 512), uint8_t(random() % 16));
        const uint16_t width = uint16_t(1 + random() % 64), height = uint16_t(1 + random() % 64);
        const uint32_t tlut = (i % 3 == 0) ? 0 : (i % 3 == 1 ? 0x8000 : 0xC000);
        EXPECT_EQ(hashTMEM(tmem, tile, width, height, tlut, 0), hashTMEM(tmem, tile, width, height, tlut, 1)) << i;
    }
}

// The ranges of the texel passes, version by version.
TEST_F(TMEMHashing, TexelRanges) {
    // A 4-bit texture of width 5 hashes 2 bytes per row; row 1 is odd, so from
    // version 4 on its two bytes come from the other half of the word.
    const LoadTile i4 = tileOf(4, 0, 1, 10);
    EXPECT_EQ(hashTMEM(tmem, i4, 5, 2, 0, 2), sequence().range(80, 2).range(88, 2).tail(i4, 5, 2, 0));
    EXPECT_EQ(hashTMEM(tmem, i4, 5, 2, 0, 4), sequence().range(80, 2).range(92, 2).tail(i4, 5, 2, 0));
    // Width 1 still hashes one byte per row.
    EXPECT_EQ(hashTMEM(tmem, i4, 1, 1, 0, 5), sequence().range(80, 1).tail(i4, 1, 1, 0));

    // A 12-byte odd row: the whole word, then 4 bytes of the next word's
    // other half (versions 4 and 5); as is under 2 and 3.
    const LoadTile rgba16 = tileOf(0, 2, 2, 4);
    EXPECT_EQ(hashTMEM(tmem, rgba16, 6, 2, 0, 3), sequence().range(32, 12).range(48, 12).tail(rgba16, 6, 2, 0));
    EXPECT_EQ(hashTMEM(tmem, rgba16, 6, 2, 0, 5),
              sequence().range(32, 12).range(48, 8).range(60, 4).tail(rgba16, 6, 2, 0));
    // Odd rows of 5 to 7 remaining bytes: r - 4 bytes at the word, then 4 at +4.
    EXPECT_EQ(hashTMEM(tmem, tileOf(4, 1, 2, 4), 14, 2, 0, 4),
              sequence().range(32, 14).range(48, 8).range(56, 2).range(60, 4).tail(tileOf(4, 1, 2, 4), 14, 2, 0));

    // 200 bytes from byte 4000 wrap: [4000, 4096), then [0, 104).
    const LoadTile i8 = tileOf(4, 1, 0, 500);
    EXPECT_EQ(hashTMEM(tmem, i8, 200, 1, 0, 1), sequence().range(4000, 96).range(0, 104).tail(i8, 200, 1, 0));

    // Versions 0 and 1 take one span even over gaps between rows.
    EXPECT_EQ(hashTMEM(tmem, i4, 5, 2, 0, 1), sequence().range(80, 10).tail(i4, 5, 2, 0));

    // 32-bit RGBA: 16-bit rows, hashed twice, the second time 2,048 higher.
    const LoadTile rgba32 = tileOf(0, 3, 1, 2);
    EXPECT_EQ(hashTMEM(tmem, rgba32, 4, 1, 0, 5), sequence().range(16, 8).range(2064, 8).tail(rgba32, 4, 1, 0));

    // The same texels at another TMEM address give the same hash.
    uint8_t moved[4096] = {};
    std::copy(tmem + 80, tmem + 96, moved + 200);
    std::copy(tmem + 80, tmem + 96, moved + 80);
    EXPECT_EQ(hashTMEM(tmem, i4, 5, 2, 0, 5), hashTMEM(moved, tileOf(4, 0, 1, 25), 5, 2, 0, 5));
}

TEST_F(TMEMHashing, PaletteTexturesStartInTheLowerHalfFromVersionThree) {
    // tmem word 300 is byte 2,400: masked to 352 under 3 and later.
    const LoadTile ci8 = tileOf(2, 1, 1, 300);
    EXPECT_EQ(hashTMEM(tmem, ci8, 8, 1, 0x8000, 3), sequence().range(352, 8).range(2048, 2048).tail(ci8, 8, 1, 0x8000));
    EXPECT_EQ(hashTMEM(tmem, ci8, 8, 1, 0x8000, 2), sequence().range(2400, 8).range(2048, 2048).tail(ci8, 8, 1, 0x8000));
}

TEST_F(TMEMHashing, VersionFiveHashesOnlyTheUsedPaletteEntries) {
    // A 4-bit texture with palette 2 whose texels are 0 and 3 only.
    const LoadTile ci4 = tileOf(2, 0, 1, 0, 2);
    const uint8_t texels[4] = {0x03, 0x30, 0x00, 0x33};
    std::copy(texels, texels + 4, tmem);
    const uint32_t base = 2048 + 2 * 128;
    EXPECT_EQ(hashTMEM(tmem, ci4, 8, 1, 0x8000, 5),
              sequence().range(0, 4).range(base, 8).range(base + 24, 8).tail(ci4, 8, 1, 0x8000));
    // An entry no texel selects changes version 4 but not version 5.
    const uint64_t v4 = hashTMEM(tmem, ci4, 8, 1, 0x8000, 4), v5 = hashTMEM(tmem, ci4, 8, 1, 0x8000, 5);
    tmem[base + 8]++;
    EXPECT_NE(hashTMEM(tmem, ci4, 8, 1, 0x8000, 4), v4);
    EXPECT_EQ(hashTMEM(tmem, ci4, 8, 1, 0x8000, 5), v5);

    // All 16 indices used: the same 128 bytes as version 4.
    const uint8_t all[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    std::copy(all, all + 8, tmem);
    EXPECT_EQ(hashTMEM(tmem, ci4, 16, 1, 0x8000, 5), hashTMEM(tmem, ci4, 16, 1, 0x8000, 4));

    // An 8-bit texture using entries 0 to 63: the 512 bytes of the first word.
    const LoadTile ci8 = tileOf(2, 1, 8, 0);
    for (int i = 0; i < 64; i++) tmem[i] = uint8_t(i);
    EXPECT_EQ(hashTMEM(tmem, ci8, 64, 1, 0xC000, 5), sequence().range(0, 64).range(2048, 512).tail(ci8, 64, 1, 0xC000));

    // Without a palette version 5 is version 4, and 2 is 3.
    const LoadTile rgba16 = tileOf(0, 2, 3, 7);
    EXPECT_EQ(hashTMEM(tmem, rgba16, 9, 5, 0, 5), hashTMEM(tmem, rgba16, 9, 5, 0, 4));
    EXPECT_EQ(hashTMEM(tmem, rgba16, 9, 5, 0, 2), hashTMEM(tmem, rgba16, 9, 5, 0, 3));
}

// Textures hashed again (their selections then come from the cache) keep
// their keys, and a texel changed since selects its new entry.
TEST_F(TMEMHashing, VersionFiveKeysStayWhenTexturesAreHashedAgain) {
    const LoadTile ci4 = tileOf(2, 0, 1, 0, 2), ci8 = tileOf(2, 1, 2, 64), rgba32 = tileOf(0, 3, 2, 128);
    const uint8_t texels[4] = {0x03, 0x30, 0x00, 0x33};
    std::copy(texels, texels + 4, tmem);
    for (int i = 0; i < 32; i++) tmem[512 + i] = uint8_t(i % 5);
    struct Case {
        LoadTile tile;
        uint16_t width, height;
    };
    const Case cases[] = {{ci4, 8, 1}, {ci8, 16, 2}, {rgba32, 4, 2}, {ci8, 8, 4}};
    auto expectReference = [&](const char *round) {
        for (const Case &c : cases) {
            EXPECT_EQ(hashTMEM(tmem, c.tile, c.width, c.height, 0x8000, 5),
                      tmem_reference::hashTMEM(tmem, c.tile, c.width, c.height, 0x8000, 5))
                << round << " width " << c.width;
        }
    };
    expectReference("first");
    expectReference("again");
    const uint32_t base = 2048 + 2 * 128;
    tmem[1] = 0x35;
    EXPECT_EQ(hashTMEM(tmem, ci4, 8, 1, 0x8000, 5),
              sequence().range(0, 4).range(base, 8).range(base + 24, 8).range(base + 40, 8).tail(ci4, 8, 1, 0x8000));
    tmem[520] = 200;
    expectReference("changed");
}

// The raw range is read only inside the image: palette 15 of a 4-bit
// framebuffer texture asks 128 bytes past its end.
TEST_F(TMEMHashing, RawRangesStopAtTheImageEnd) {
    auto raw = [&](uint16_t offset, uint16_t size, uint32_t readBytes) {
        Sequence expected = sequence().range(offset, readBytes).value(offset).value(size);
        return XXH3_64bits(expected.bytes.data(), expected.bytes.size());
    };
    EXPECT_EQ(hashRawTMEM(tmem, 0, 4096), raw(0, 4096, 4096));
    EXPECT_EQ(hashRawTMEM(tmem, 2048, 256), raw(2048, 256, 256));
    EXPECT_EQ(hashRawTMEM(tmem, 2048 + 15 * 128, 256), raw(2048 + 15 * 128, 256, 128));
    const uint8_t past[4] = {0x88, 0x13, 16, 0};  // offset 5000, size 16, no bytes
    EXPECT_EQ(hashRawTMEM(tmem, 5000, 16), XXH3_64bits(past, 4));
}

// Every version on random tiles, against the first form of the hashes. Half
// the images draw their texels from a few values, so version 5 meets sparse
// palette selections as well as full ones.
TEST_F(TMEMHashing, EveryVersionGivesTheKeysOfTheFirstForm) {
    std::mt19937 random(23);
    for (int i = 0; i < 3000; i++) {
        const uint32_t values = (i % 2 == 0) ? 256 : 1 + random() % 24;
        for (uint8_t &b : tmem) b = uint8_t((random() % values) * 37);
        const LoadTile tile = tileOf(uint8_t(random() % 5), uint8_t(random() % 4), uint16_t(random() % 40),
                                     uint16_t(random() % 512), uint8_t(random() % 16));
        const uint16_t width = uint16_t(1 + random() % 128), height = uint16_t(1 + random() % 64);
        const uint32_t tlut = (i % 3 == 0) ? 0 : (i % 3 == 1 ? 0x8000 : 0xC000);
        for (uint32_t version = 0; version <= LatestTMEMHashVersion; version++) {
            ASSERT_EQ(hashTMEM(tmem, tile, width, height, tlut, version),
                      tmem_reference::hashTMEM(tmem, tile, width, height, tlut, version))
                << "case " << i << " version " << version;
        }
        const uint16_t offset = uint16_t(random() % 4200), size = uint16_t(random() % 4200);
        ASSERT_EQ(hashRawTMEM(tmem, offset, size), tmem_reference::hashRawTMEM(tmem, offset, size)) << i;
    }
}

}  // namespace
