#include <gtest/gtest.h>

#include "dlr/framebuffers/texture_cache_palettes.h"
#include "recording_cache.h"

namespace {

using namespace DLR;

// The texture cache names a palette by the TMEM texture cached under its
// hash, marked used with the stamp; an unknown hash names none.
TEST(TextureCachePalettes, PalettesAreTheCachedTMEMTextures) {
    cache_test::RecordingCache c;
    uint8_t tmem[4096] = {};
    c.cache->queueTMEMUpload(0x77, 0, tmem, 4096, 4, 1, 0x8000, LoadTile(), false);
    Texture *texture = c.texture(0x77);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->tmem, nullptr);
    TextureCachePalettes palettes(*c.cache);
    EXPECT_EQ(palettes.usePaletteTexture(0x77, 5), texture->tmem.get());
    EXPECT_EQ(palettes.usePaletteTexture(0x78, 5), nullptr);
}

}  // namespace
