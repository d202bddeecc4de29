// The texture cache on lavapipe with the validation layer: the upload
// thread's copies and decodes run clean, the decode program agrees with
// the CPU tile decoder texel for texel, and packs (folder and zip, loaded
// on the spot or streamed behind a low-mip texture) replace textures.
#include <gtest/gtest.h>

#include <cstring>
#include <chrono>
#include <random>
#include <thread>

#include "dlr/gpu_core/render_worker.h"
#include "dlr/gpu_core/shader_library.h"
#include "dlr/textures/texture_cache.h"
#include "dlr/textures/texture_upload_tracker.h"
#include "dlr/textures/tmem_decoding.h"
#include "dds_builder.h"
#include "pack_fixture.h"
#include "texture_readback.h"
#include "vulkan_test_env.h"

namespace {
using namespace DLR;

class TextureCacheGpu : public rhi_test::VulkanTest {
protected:
    std::unique_ptr<ShaderLibrary> library;
    std::unique_ptr<RenderWorker> direct, copy;
    std::unique_ptr<TextureCache> cache;

    // The fixture owns the workers and the library and the cache gets raw pointers, so these are
    // built before it. If the device is missing, the assertion ends SetUp() and the test body is
    // skipped; TearDown() still runs, and resetting empty pointers does nothing.
    void SetUp() override {
        VulkanTest::SetUp();
        ASSERT_NE(device, nullptr);
        library = std::make_unique<ShaderLibrary>(false, false);
        library->setupCommonShaders(renderInterface.get(), device.get());
        direct = std::make_unique<RenderWorker>(device.get(), "Texture Direct", rhi::RenderCommandListType::DIRECT);
        copy = std::make_unique<RenderWorker>(device.get(), "Texture Copy", rhi::RenderCommandListType::COPY);
        cache = std::make_unique<TextureCache>(direct.get(), copy.get(), 1, library.get());
    }
    // The cache goes first because it uses the workers and the library; the base class comes last
    // because the workers were built on its device.
    void TearDown() override {
        cache.reset();
        copy.reset();
        direct.reset();
        library.reset();
        VulkanTest::TearDown();
    }

    // Does not wait: callers run waitForUploads() first, as a hash that is not published yet gives
    // null.
    Texture *published(uint64_t hash) {
        uint32_t index = 0;
        return cache->useTexture(hash, 0, index) ? cache->getTexture(index) : nullptr;
    }

    // The RGBA8 texels of a decoded texture.
    std::vector<uint32_t> readBack(Texture &texture) {
        const std::vector<uint8_t> rows = texture_test::readBackLevel(device.get(), texture, 0);
        std::vector<uint32_t> texels(size_t(texture.width) * texture.height);
        // The rows read back lie 256 bytes apart; a row of 16 texels fills 64 of them. The copy
        // closes the gaps and suits textures of up to 64 texels a row.
        for (uint32_t y = 0; y < texture.height; y++) {
            std::memcpy(&texels[size_t(y) * texture.width], &rows[size_t(y) * 256], texture.width * 4);
        }
        return texels;
    }
};

struct DecodeCase {
    uint8_t fmt, siz;
    uint32_t tlut;
};

// Every format, size and palette mode over four rows (two of them odd) of
// random texture memory, in one batch.
TEST_F(TextureCacheGpu, DecodesAsTheCPUDecoderDoes) {
    std::vector<DecodeCase> cases;
    // 5 formats x 4 sizes x 3 palette modes make 60 uploads, and nothing waits until all are
    // queued.
    for (uint8_t fmt : {0, 1, 2, 3, 4}) {
        for (uint8_t siz : {0, 1, 2, 3}) {
            for (uint32_t tlut : {0u, 0x8000u, 0xC000u}) cases.push_back({fmt, siz, tlut});
        }
    }
    std::mt19937 random(21);
    uint8_t tmem[4096];
    for (uint8_t &b : tmem) b = uint8_t(random());
    struct Queued {
        uint64_t hash;
        LoadTile tile;
        uint32_t width, height, tlut;
    };
    std::vector<Queued> queued;
    for (size_t i = 0; i < cases.size(); i++) {
        const DecodeCase &c = cases[i];
        LoadTile tile;
        tile.fmt = c.fmt, tile.siz = c.siz;
        tile.palette = uint8_t(random() % 16);
        tile.tmem = uint16_t(random() % 512);
        const uint32_t width = 5 + uint32_t(random() % 12), height = 4;
        // A shift that counts half bytes: siz 1 gives width * 2 / 2, one byte a texel. 32-bit RGBA
        // counts 2 bytes a texel instead of 4, as the other two lie in the upper half of texture
        // memory.
        const uint32_t shift = (c.fmt == 0 && c.siz == 3) ? 2 : c.siz;
        // line is in words of 8 bytes, rounded up: 10 texels of siz 2 are 10 << 2 >> 1 = 20 bytes,
        // so (20 + 7) / 8 = 3 words. The random bit adds a spare word to some cases, which covers
        // strides wider than the row.
        tile.line = uint16_t((((width << shift) >> 1) + 7) / 8 + random() % 2);
        const uint64_t hash = 1000 + i;
        cache->queueTMEMUpload(hash, 0, tmem, 4096, width, height, c.tlut, tile, true);
        queued.push_back({hash, tile, width, height, c.tlut});
    }
    cache->waitForUploads();
    for (const Queued &q : queued) {
        Texture *texture = published(q.hash);
        ASSERT_NE(texture, nullptr);
        std::vector<uint32_t> expected;
        // The CPU decoder gets the same bytes and tile as the upload. A mismatch does not stop the
        // loop, so the messages show which texels differ.
        decodeTMEMTile(tmem, q.tile, q.width, q.height, q.tlut, expected);
        const std::vector<uint32_t> found = readBack(*texture);
        for (size_t t = 0; t < expected.size(); t++) {
            EXPECT_EQ(found[t], expected[t]) << "fmt " << int(q.tile.fmt) << " siz " << int(q.tile.siz) << " tlut "
                                            << q.tlut << " texel " << t % q.width << ", " << t / q.width;
        }
    }
}

// Raw ranges and known hashes share a batch with a decode; every texture
// is published after the wait.
TEST_F(TextureCacheGpu, RawAndKnownUploadsRunClean) {
    uint8_t tmem[4096] = {};
    std::vector<LoadOperation> loads(TMEMWords);
    TextureUploadSource source;
    source.tmem = tmem;
    source.loadOperations = loads.data();
    TextureUploadTracker tracker;
    LoadTile tile;
    // Two words a row are 16 bytes, the 8 texels of 2 bytes that the decode below needs.
    tile.siz = 2, tile.line = 2;
    const uint64_t raw = tracker.uploadRawTMEM(source, tile, cache.get(), 0, 2048 + 15 * 128, 256, 16, 16, 0x8000);
    tracker.uploadKnownHash(cache.get(), 0, 8, 8, 42);
    const uint64_t decoded = tracker.uploadTMEM(source, tile, cache.get(), 0, 8, 8, 0);
    cache->waitForUploads();
    // The tracker returns the hashes for the raw and decoded uploads, while 42 is the caller's
    // own; the cast gives the list one element type.
    for (uint64_t hash : {raw, uint64_t(42), decoded}) EXPECT_NE(published(hash), nullptr) << hash;
}

// A decoded texture, then a folder pack whose PNG of twice its size
// replaces it; a zip pack's Zstandard-compressed BC1 image replaces a
// texture uploaded after the load.
TEST_F(TextureCacheGpu, PacksReplaceTextures) {
    uint8_t tmem[4096];
    std::mt19937 random(8);
    for (uint8_t &b : tmem) b = uint8_t(random());
    LoadTile tile;
    tile.siz = 2, tile.line = 2;
    cache->queueTMEMUpload(0xA1, 0, tmem, 4096, 8, 8, 0, tile, true);
    cache->waitForUploads();

    zip_test::TempFolder temp;
    zip_test::writeFile(temp.path / "dlr.json", zip_test::bytesOf(pack_test::manifest({{0xA1, "big"}})));
    zip_test::writeFile(temp.path / "big.png", pack_test::png(16, 16));
    ASSERT_TRUE(cache->loadReplacementDirectory({temp.path}));
    auto lookup = [&](uint64_t hash, bool &replaced, float2 &scale, float3 &dimensions) {
        uint32_t index = 0;
        bool mipmaps = false, half = false;
        // Cleared before each call, so a result left from an earlier lookup can't pass for a new
        // one.
        replaced = false;
        return cache->useTexture(hash, 0, index, scale, dimensions, replaced, mipmaps, half);
    };
    auto settle = [&](uint64_t hash) {
        cache->queueTMEMUpload(hash, 0, nullptr, 0, 1, 1, 0, LoadTile(), false);
        cache->waitForUploads();
    };
    // The pack came after the texture, so its check has to go through the upload thread first. A
    // dummy under an unrelated hash pushes a batch through.
    settle(0xF1);
    bool replaced = false;
    float2 scale;
    float3 dimensions;
    ASSERT_TRUE(lookup(0xA1, replaced, scale, dimensions));
    EXPECT_TRUE(replaced);
    EXPECT_EQ(scale.x, 2.0f);
    EXPECT_EQ(scale.y, 2.0f);
    EXPECT_EQ(dimensions.x, 16.0f);
    EXPECT_EQ(dimensions.z, 1.0f);
    {
        std::lock_guard lock(cache->textureMapMutex);
        // hashMap gives the index under which replacements holds the image for this hash; both are
        // read under the map's mutex.
        Texture *replacement = cache->textureMap.replacements[cache->textureMap.hashMap.at(0xA1)];
        ASSERT_NE(replacement, nullptr);
        const std::vector<uint8_t> rows = texture_test::readBackLevel(device.get(), *replacement, 0);
        EXPECT_EQ(rows[1], 7);
        // Byte i of the image is i * 7 modulo 256. The second texel of the second row starts at
        // byte 16 * 4 + 4 = 68, so its red is 476 - 256 = 220; in the rows read back it lies at
        // 256 + 4.
        EXPECT_EQ(rows[256 + 4], uint8_t(16 * 4 * 7 + 4 * 7));
    }
    cache->textureMap.replacementsEnabled = false;
    lookup(0xA1, replaced, scale, dimensions);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(dimensions.x, 8.0f);
    cache->textureMap.replacementsEnabled = true;

    zip_test::ZipWriter zip;
    zip.add("dlr.json", pack_test::manifest({{0xB2, "sub/bc1"}}));
    zip_test::ZipEntry image;
    image.name = "sub/bc1.dds";
    image.data = dds_test::bc1(16, 16, 1, 128).build();
    image.method = 93;
    zip.add(image);
    zip_test::writeFile(temp.path / "pack.dlz", zip.build().bytes);
    ASSERT_TRUE(cache->loadReplacementDirectory({temp.path / "pack.dlz"}));
    // Loading the zip drops the folder pack, so 0xA1 falls back to its own texture without another
    // batch.
    lookup(0xA1, replaced, scale, dimensions);
    EXPECT_FALSE(replaced);
    cache->queueTMEMUpload(0xB2, 0, nullptr, 0, 8, 8, 0, LoadTile(), false);
    cache->waitForUploads();
    ASSERT_TRUE(lookup(0xB2, replaced, scale, dimensions));
    EXPECT_TRUE(replaced);
    EXPECT_EQ(scale.x, 2.0f);
    EXPECT_EQ(dimensions.y, 16.0f);
}

// A streamed entry shows its low-mip texture until the stream result has
// arrived, then the full image.
TEST_F(TextureCacheGpu, StreamedEntriesStartWithTheirLowMipTexture) {
    const std::vector<uint8_t> lowMip = pack_test::lowMipCache("s.png");
    zip_test::TempFolder temp;
    zip_test::writeFile(temp.path / "dlr.json", zip_test::bytesOf(pack_test::manifest({{0xC3, "s", "stream"}})));
    zip_test::writeFile(temp.path / "s.png", pack_test::png(32, 32));
    zip_test::writeFile(temp.path / "dlr-low-mip-cache.bin", lowMip);
    ASSERT_TRUE(cache->loadReplacementDirectory({temp.path}));
    cache->queueTMEMUpload(0xC3, 0, nullptr, 0, 16, 16, 0, LoadTile(), false);
    cache->waitForUploads();
    uint32_t index = 0;
    bool replaced = false, mipmaps = false, half = false;
    float2 scale;
    float3 dimensions;
    ASSERT_TRUE(cache->useTexture(0xC3, 0, index, scale, dimensions, replaced, mipmaps, half));
    EXPECT_TRUE(replaced);
    // No gate holds the stream back here, so the full image may already be there at the first
    // look.
    EXPECT_TRUE(dimensions.x == 4.0f || dimensions.x == 32.0f);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Looks again until the full width shows. After 20 seconds the loop gives up, and the
    // expectation below fails instead of the test hanging.
    while (dimensions.x != 32.0f && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        cache->useTexture(0xC3, 0, index, scale, dimensions, replaced, mipmaps, half);
    }
    EXPECT_EQ(dimensions.x, 32.0f);
    EXPECT_EQ(scale.x, 2.0f);
}

}  // namespace
