// Draw-call keys: what a call's key holds, its hash, and the matching rule
// of each attribute group.
#include <gtest/gtest.h>

#include <cstring>

#include <xxhash.h>

#include "dlr/display_lists/draw_call_key.h"

namespace {

using DLR::DrawCallKey;
using DLR::DrawCallMask;

TEST(DrawCallKeyTest, TakesTheCallsWordsAndTheHashesOfItsFirstEightTextureTiles) {
    std::vector<DLR::DrawTile> tiles(12);
    for (uint32_t i = 0; i < tiles.size(); i++) {
        // Each id carries its tile's index in the low digits, so an expected hash tells which tile
        // it came from.
        tiles[i].tileCopyId = 0x100 + i;
    }
    tiles[3].fromTileCopy = 1;  // its id names a copy, not a texture
    tiles[4].tileCopyId = 0;    // no hash
    DLR::DrawCall call;
    call.colorCombiner = 0x1111222233334444ull;
    call.otherMode = {0x55, 0x66};
    call.geometryMode = 0x77;
    call.tileIndex = 2;
    // The call covers tiles 2 to 11, but the key has eight slots, so tiles 10 and 11 are left out.
    call.tileCount = 10;
    const DrawCallKey key(call, tiles);
    // Tiles 3 and 4 leave zeros in slots 1 and 2. Later hashes are not moved up to fill them: slot
    // n always belongs to tile tileIndex + n.
    const uint64_t expected[8] = {0x102, 0, 0, 0x105, 0x106, 0x107, 0x108, 0x109};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(key.tmemHashes[i], expected[i]) << "slot " << i;
    }
    EXPECT_EQ(key.combineL, 0x33334444u) << "the command's first word";
    EXPECT_EQ(key.combineH, 0x11112222u);
    EXPECT_EQ(key.otherModeL, 0x55u);
    EXPECT_EQ(key.otherModeH, 0x66u);
    EXPECT_EQ(key.geometryMode, 0x77u);

    // Tiles past the end of the list are left at 0.
    call.tileIndex = 11;
    // The call claims tiles 11 to 13 while the list ends at 11, so only slot 0 is filled and
    // nothing is read beyond the list.
    call.tileCount = 3;
    const DrawCallKey tail(call, tiles);
    EXPECT_EQ(tail.tmemHashes[0], 0x10Bu);
    EXPECT_EQ(tail.tmemHashes[1], 0u);
}

TEST(DrawCallKeyTest, HashIsXXH3OfTheLittleEndianFields) {
    DrawCallKey key;
    for (int i = 0; i < 8; i++) {
        key.tmemHashes[i] = 0x0102030405060708ull * uint64_t(i + 1);
    }
    key.combineL = 0xA1A2A3A4;
    key.combineH = 0xB1B2B3B4;
    key.otherModeL = 0xC1C2C3C4;
    key.otherModeH = 0xD1D2D3D4;
    key.geometryMode = 0xE1E2E3E4;
    // Eight 64-bit hashes and five 32-bit words make 64 + 20 = 84 bytes. A struct aligned to 8
    // bytes would occupy 88, and padding must not enter the hash.
    uint8_t bytes[84];
    std::memcpy(bytes, key.tmemHashes, 64);  // the host is little-endian
    // The order of these words is part of the hash; swapping two of them would give a different
    // value for the same key.
    const uint32_t words[5] = {key.combineL, key.combineH, key.otherModeL, key.otherModeH, key.geometryMode};
    std::memcpy(bytes + 64, words, 20);
    EXPECT_EQ(DLR::drawCallKeyHash(key), XXH3_64bits_withSeed(bytes, sizeof(bytes), 0));
    DrawCallKey other = key;
    other.geometryMode ^= 1;
    EXPECT_NE(DLR::drawCallKeyHash(other), DLR::drawCallKeyHash(key));
}

// Fills slots from 0 in list order, so a 0 in the list leaves a gap. The list must hold at most
// eight values, as the index is not checked.
DrawCallKey hashes(std::initializer_list<uint64_t> list) {
    DrawCallKey key;
    int i = 0;
    for (uint64_t h : list) {
        key.tmemHashes[i++] = h;
    }
    return key;
}

DrawCallKey combiner(uint32_t l, uint32_t h) {
    DrawCallKey key;
    key.combineL = l;
    key.combineH = h;
    return key;
}

// A mask's attribute bits choose which groups are tested, and its other fields choose the bits
// compared within a group. Each case changes one thing, so the description printed on failure
// names the broken rule.
TEST(DrawCallKeyTest, EachAttributeGroupMatchesByItsOwnRule) {
    const uint64_t h1 = 11, h2 = 22, h3 = 33;
    DrawCallMask texture;
    texture.attribute = DrawCallMask::Texture;
    DrawCallMask combine;
    combine.attribute = DrawCallMask::Combine;
    DrawCallMask otherMode;
    otherMode.attribute = DrawCallMask::OtherMode;
    // Under 0x30, modeA (0x31) and modeB (0x3E) both reduce to 0x30 and match, while modeC (0x11)
    // reduces to 0x10 and does not.
    otherMode.otherModeL = 0x30;
    DrawCallMask geometry;
    geometry.attribute = DrawCallMask::GeometryMode;
    // Only bit 0x4 is compared: geoA (0x5) has it, while geoB (0x1) and a default key do not.
    geometry.geometryMode = 0x4;
    DrawCallMask untested;
    untested.attribute = 0x1000 | 0x40;  // bits that test nothing

    DrawCallKey modeA, modeB, modeC;
    modeA.otherModeL = 0x31;
    modeB.otherModeL = 0x3E;  // differs only outside the mask
    modeC.otherModeL = 0x11;
    modeC.otherModeH = 0xFFFF;  // its mask is 0
    DrawCallKey geoA, geoB;
    geoA.geometryMode = 0x5;
    geoB.geometryMode = 0x1;

    // The texture cases ignore the order of hashes but not gaps: {22} does not match {0, 22}, and
    // neither does an empty preset, so a hash behind an empty slot still counts. For the combiner
    // one equal word is enough: (1, 2) matches (1, 3) and (3, 2), but not (3, 4).
    struct Case {
        const char *what;
        DrawCallKey preset;
        DrawCallMask mask;
        DrawCallKey call;
        bool matches;
    } cases[] = {
        {"nothing tested", hashes({h1}), DrawCallMask(), combiner(1, 2), true},
        {"unused bits test nothing", combiner(1, 2), untested, combiner(3, 4), true},
        {"same hashes", hashes({h1, h2}), texture, hashes({h1, h2}), true},
        {"hashes in any order", hashes({h1, h2}), texture, hashes({h2, h1}), true},
        {"a hash missing", hashes({h1, h2}), texture, hashes({h1}), false},
        {"a hash more", hashes({h1, h2}), texture, hashes({h1, h2, h3}), false},
        {"a gap in the call", hashes({h2}), texture, hashes({0, h2}), false},
        {"a gap against no hashes", hashes({}), texture, hashes({0, h2}), false},
        {"no hashes either side", hashes({}), texture, hashes({}), true},
        {"combiner first word", combiner(1, 2), combine, combiner(1, 3), true},
        {"combiner second word", combiner(1, 2), combine, combiner(3, 2), true},
        {"combiner neither word", combiner(1, 2), combine, combiner(3, 4), false},
        {"other mode under its mask", modeA, otherMode, modeB, true},
        {"other mode inside its mask", modeA, otherMode, modeC, false},
        {"geometry under its mask", geoA, geometry, DrawCallKey(), false},
        {"geometry outside its mask", geoA, geometry, geoA, true},
        {"geometry bit cleared", geoA, geometry, geoB, false},
    };
    for (const Case &c : cases) {
        // Argument order matters: the preset comes first and the call last, with the preset's mask
        // between them.
        EXPECT_EQ(DLR::drawCallKeyMatches(c.preset, c.mask, c.call), c.matches) << c.what;
    }
}

}  // namespace
