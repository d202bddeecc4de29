// The debug names of a process's first upload: the two counters start at 0.
// A binary of its own, so that no other test has taken a number before.
#include <gtest/gtest.h>

#include "recording_cache.h"

namespace {

TEST(TextureNames, TheFirstTexturesOfTheProcessAreNumberedZero) {
    cache_test::RecordingCache c;
    uint8_t tmem[4096] = {};
    c.cache->queueTMEMUpload(1, 0, tmem, 4096, 2, 2, 0, DLR::LoadTile(), true);
    DLR::Texture *texture = c.texture(1);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(cache_test::RecordingCache::recorded(texture->tmem)->name, "Texture Cache TMEM #0");
    EXPECT_EQ(cache_test::RecordingCache::recorded(texture->texture)->name, "Texture Cache RGBA32 #0");
}

}  // namespace
