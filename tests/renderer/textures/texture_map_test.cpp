// The texture map: lookups, the eviction walk and its thresholds, index
// reuse, replacements and their versions.
#include <gtest/gtest.h>

#include <memory>

#include "dlr/textures/texture_map.h"

namespace {
using namespace DLR;

// Returns a raw owning pointer: tests pass it straight to add, while the replacement texture stays
// in a unique_ptr.
Texture *textureOf(uint32_t width, uint32_t height, uint32_t mipmaps = 0) {
    auto *texture = new Texture;
    texture->width = width;
    texture->height = height;
    texture->mipmaps = mipmaps;
    return texture;
}

// Marks the hash as used in the given frame and drops the reported values, for tests that care
// only about recency.
bool use(TextureMap &map, uint64_t hash, uint64_t frame) {
    uint32_t index;
    float2 scale;
    float3 dimensions;
    bool replaced, mipmaps, half;
    return map.use(hash, frame, index, scale, dimensions, replaced, mipmaps, half);
}

// Asks the hash table directly, because going through use would record a new last-used frame and
// change what evict does next.
bool present(const TextureMap &map, uint64_t hash) {
    return map.hashMap.count(hash) != 0;
}

TEST(TextureMap, AMissLeavesTheCallersOutputs) {
    TextureMap map;
    map.add(5, 0, textureOf(4, 4));
    uint32_t index = 77;
    float2 scale = {3.0f, 3.0f};
    float3 dimensions = {9.0f, 9.0f, 9.0f};
    bool replaced = true, mipmaps = true, half = true;
    EXPECT_FALSE(map.use(6, 1, index, scale, dimensions, replaced, mipmaps, half));
    // A miss still writes neutral values to index, scale, mipmaps and half, but replaced and
    // dimensions keep what the caller passed in, so they say nothing after a false return.
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(scale.x, 1.0f);
    EXPECT_EQ(scale.y, 1.0f);
    EXPECT_FALSE(mipmaps);
    EXPECT_FALSE(half);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(dimensions.x, 9.0f);

    EXPECT_TRUE(map.use(5, 1, index, scale, dimensions, replaced, mipmaps, half));
    EXPECT_FALSE(replaced);
    EXPECT_EQ(dimensions.x, 4.0f);
    // The z component carries the mipmap count, and a texture whose count is 0 reports 1.
    EXPECT_EQ(dimensions.z, 1.0f);
    EXPECT_EQ(map.get(index), map.textures[0]);
    EXPECT_EQ(map.get(1000), nullptr);
}

// The expected frames fit a threshold of last use minus creation, held between 8 and 128. An entry
// is due once the frames since its last use reach that threshold.
TEST(TextureMap, EvictionThresholdFollowsTheLifetime) {
    std::vector<uint64_t> evicted;
    {
        // Never used after frame 100: age 8 is due.
        TextureMap map;
        map.add(1, 100, textureOf(1, 1));
        EXPECT_FALSE(map.evict(107, evicted));
        EXPECT_TRUE(map.evict(108, evicted));
        EXPECT_EQ(evicted, std::vector<uint64_t>{1});
    }
    {
        // Used from 0 to 200: threshold 128.
        TextureMap map;
        map.add(1, 0, textureOf(1, 1));
        // A lifetime of 200 is capped at 128, so the entry goes at 200 + 128 = 328.
        for (uint64_t frame = 0; frame <= 200; frame++) use(map, 1, frame);
        EXPECT_FALSE(map.evict(327, evicted));
        EXPECT_TRUE(map.evict(328, evicted));
    }
    {
        // Used from 0 to 50 goes at 100.
        TextureMap map;
        map.add(1, 0, textureOf(1, 1));
        // A lifetime of 50 lies between the limits and is the threshold itself: 50 + 50 = 100.
        use(map, 1, 50);
        EXPECT_FALSE(map.evict(99, evicted));
        EXPECT_TRUE(map.evict(100, evicted));
    }
    {
        // A (created 0, last used 100) behind B (created 140, last used 141):
        // at 150 B is due and A is not, and A does not stop the walk.
        TextureMap map;
        map.add(0xA, 0, textureOf(1, 1));
        use(map, 0xA, 100);
        map.add(0xB, 140, textureOf(1, 1));
        // B lived 1 frame, so its threshold is 8 and its age at 150 is 9. A lived 100 frames and
        // is only 50 old.
        use(map, 0xB, 141);
        EXPECT_TRUE(map.evict(150, evicted));
        EXPECT_EQ(evicted, std::vector<uint64_t>{0xB});
        EXPECT_TRUE(present(map, 0xA));
    }
    {
        // The walk stops at the first entry used in this frame.
        TextureMap map;
        map.add(1, 0, textureOf(1, 1));
        map.add(2, 0, textureOf(1, 1));
        use(map, 1, 20);
        EXPECT_TRUE(map.evict(20, evicted));
        EXPECT_EQ(evicted, std::vector<uint64_t>{2});
    }
    {
        // An upload stamped with an old frame lands in front of an entry used
        // in this frame: the walk ends at that entry and never reaches it.
        TextureMap map;
        map.add(1, 0, textureOf(1, 1));
        use(map, 1, 30);
        // By age alone hash 2 would be due at 30, with 30 frames against a threshold of 8.
        map.add(2, 0, textureOf(1, 1));
        EXPECT_FALSE(map.evict(30, evicted));
        EXPECT_TRUE(present(map, 2));
    }
    TextureMap empty;
    // The leftover value shows that evict empties the list itself, even when the map holds
    // nothing.
    evicted = {9};
    EXPECT_FALSE(empty.evict(10, evicted));
    EXPECT_TRUE(evicted.empty());
}

TEST(TextureMap, FreedIndicesAreReusedLastFreedFirst) {
    TextureMap map;
    for (uint64_t hash = 0; hash < 6; hash++) map.add(100 + hash, 0, textureOf(1, 1));
    EXPECT_EQ(map.hashMap.at(102), 2u);
    std::vector<uint64_t> evicted;
    // Only 103 keeps last use 0 and is 8 old at frame 8; the others are 3 old.
    for (uint64_t hash : {100, 101, 102, 104, 105}) use(map, hash, 5);
    EXPECT_TRUE(map.evict(8, evicted));
    EXPECT_EQ(evicted, std::vector<uint64_t>{103});
    // Leaves 105 at frame 5, so it is due at 13 and index 5 is freed after index 3.
    for (uint64_t hash : {100, 101, 102, 104}) use(map, hash, 12);
    EXPECT_TRUE(map.evict(13, evicted));
    EXPECT_EQ(evicted, std::vector<uint64_t>{105});
    EXPECT_EQ(map.textures[3], nullptr);
    EXPECT_EQ(map.hashes[3], 0u);
    EXPECT_EQ(map.evictedTextures.size(), 2u);
    const uint32_t versionBefore = map.globalVersion;
    map.add(200, 20, textureOf(1, 1));
    map.add(201, 20, textureOf(1, 1));
    EXPECT_EQ(map.hashMap.at(200), 5u);
    EXPECT_EQ(map.hashMap.at(201), 3u);
    EXPECT_EQ(map.globalVersion, versionBefore + 2);
    // A slot's version carries on across eviction: one bump for hash 105, one for hash 200.
    EXPECT_EQ(map.versions[5], 2u);
}

TEST(TextureMap, ReplacementsReportScaleAndFollowTheSwitch) {
    TextureMap map;
    map.add(1, 0, textureOf(32, 16));
    std::unique_ptr<Texture> replacement(textureOf(128, 32, 4));
    const uint32_t version = map.versions[0], global = map.globalVersion;
    // The third argument is the half-shift flag and the fourth the referenced flag.
    map.replace(1, replacement.get(), true, false);
    EXPECT_EQ(map.versions[0], version + 1);
    EXPECT_EQ(map.globalVersion, global + 1);

    uint32_t index;
    float2 scale;
    float3 dimensions;
    bool replaced = false, mipmaps = false, half = false;
    ASSERT_TRUE(map.use(1, 1, index, scale, dimensions, replaced, mipmaps, half));
    EXPECT_TRUE(replaced);
    // Scale is replacement size over original size: 128 / 32 = 4 and 32 / 16 = 2.
    EXPECT_EQ(scale.x, 4.0f);
    EXPECT_EQ(scale.y, 2.0f);
    EXPECT_EQ(dimensions.x, 128.0f);
    EXPECT_EQ(dimensions.z, 4.0f);
    EXPECT_TRUE(mipmaps);
    EXPECT_TRUE(half);

    // The same replacement again only changes the half-shift flag.
    map.replace(1, replacement.get(), false, true);
    EXPECT_EQ(map.versions[0], version + 1);
    EXPECT_FALSE(map.replacementShiftHalf[0]);
    EXPECT_FALSE(map.replacementReferenced[0]);

    // The switch only affects what use reports. The replacement stays stored, so switching back on
    // needs no new replace call.
    map.replacementsEnabled = false;
    map.use(1, 2, index, scale, dimensions, replaced, mipmaps, half);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(scale.x, 1.0f);
    EXPECT_EQ(dimensions.x, 32.0f);
    map.replacementsEnabled = true;
    map.use(1, 3, index, scale, dimensions, replaced, mipmaps, half);
    EXPECT_TRUE(replaced);

    // An unknown hash is not replaced; clearing bumps the versions.
    map.replace(2, replacement.get(), false, false);
    map.clearReplacements();
    EXPECT_EQ(map.replacements[0], nullptr);
    EXPECT_EQ(map.versions[0], version + 2);
    const uint32_t cleared = map.globalVersion;
    map.clearReplacements();
    // Clearing again still bumps the global version, but a slot without a replacement keeps its
    // own.
    EXPECT_EQ(map.globalVersion, cleared + 1);
    EXPECT_EQ(map.versions[0], version + 2);
}

}  // namespace
