// The texture cache on the recording GPU interface: the texture lock, the
// owner's sizes, the upload thread's batches (TMEM textures, decodes and
// their dispatches, debug names) and the upload tracker.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "dlr/textures/texture_upload_tracker.h"
#include "dlr/textures/tmem_hashing.h"
#include "recording_cache.h"

namespace {
using namespace DLR;
using cache_test::RecordingCache;

// Queues uploads into a TextureCache that sits on a recording device, then judges the result from
// two sides: the Texture found under its hash and the calls left in the device log. The first
// tests drive the cache directly, through its lock, its statistics and queueTMEMUpload. The
// UploadTracker tests stand one step earlier, where a TextureUploadTracker hashes TMEM and decides
// whether the cache gets a request at all. Cache and tracker keep separate records of known
// hashes, so hashes evicted from the cache must be handed to the tracker before the same content
// is uploaded again.
LoadTile tileOf(uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint8_t palette = 0) {
    LoadTile tile;
    tile.fmt = fmt, tile.siz = siz, tile.line = line, tile.tmem = tmem, tile.palette = palette;
    return tile;
}

TEST(TextureCache, LockDefersDeletionUntilTheLastRelease) {
    RecordingCache c;
    TextureCache &cache = *c.cache;
    // Adds at 0 and evicts at 100, a gap wide enough for the entry to go, which the callers
    // assert. Both steps run under one hold of the mutex.
    auto evictOne = [&](uint64_t hash) {
        std::vector<uint64_t> evicted;
        std::lock_guard lock(cache.textureMapMutex);
        cache.textureMap.add(hash, 0, new Texture);
        return cache.textureMap.evict(100, evicted);
    };
    // Counts the textures that have left the map but are not deleted yet.
    auto queued = [&] {
        std::lock_guard lock(cache.textureMapMutex);
        return cache.textureMap.evictedTextures.size();
    };
    // Two holders: the first release takes the count to 1 and must leave the queue alone, the
    // second takes it to 0 and empties it.
    cache.incrementLock();
    cache.incrementLock();
    ASSERT_TRUE(evictOne(1));
    cache.decrementLock();
    EXPECT_EQ(queued(), 1u);
    cache.decrementLock();
    EXPECT_EQ(queued(), 0u);

    // Evicted while no lock is held: waits for a later release.
    ASSERT_TRUE(evictOne(2));
    EXPECT_EQ(queued(), 1u);
    cache.decrementLock();  // 0 to -1 deletes nothing
    EXPECT_EQ(queued(), 1u);
    // The count stands at -1 here, so two increments bring it to 1 and the single release after
    // them reaches 0, the value that empties the queue.
    cache.incrementLock();
    cache.incrementLock();
    cache.decrementLock();
    EXPECT_EQ(queued(), 0u);
}

TEST(TextureCache, OwnerSizesAndStatistics) {
    // Two thirds of the memory, rounded down: 4294967296 * 2 / 3 = 2863311530. The next two cases
    // show the floor of 512 MiB, since two thirds of 512 MiB would be less.
    EXPECT_EQ(TextureCache::replacementPoolSizeFor(4ull << 30), 2863311530u);
    EXPECT_EQ(TextureCache::replacementPoolSizeFor(512ull << 20), 536870912u);
    EXPECT_EQ(TextureCache::replacementPoolSizeFor(0), 536870912u);
    // One stream thread per four hardware threads, rounded down but at least one: 3 gives 1, 11
    // gives 2, 12 gives 3.
    for (auto [threads, streams] : {std::pair{0u, 1u}, {3u, 1u}, {7u, 1u}, {8u, 2u}, {11u, 2u}, {12u, 3u}}) {
        EXPECT_EQ(TextureCache::streamThreadCountFor(threads), streams) << threads;
    }

    RecordingCache c;
    // Starts at 1 so that a sum of 0 proves the call wrote all three values.
    uint64_t used = 1, cached = 1, limit = 1;
    c.cache->getReplacementPoolStats(used, cached, limit);
    EXPECT_EQ(used + cached + limit, 0u);
    c.cache->setReplacementPoolMaxSize(1234);
    c.cache->getReplacementPoolStats(used, cached, limit);
    EXPECT_EQ(limit, 1234u);

    // Without samples the average is 0, so the empty case must not divide by the count.
    EXPECT_EQ(c.cache->getAverageStreamLoadTime(), 0u);
    c.cache->addStreamLoadTime(1000);
    c.cache->addStreamLoadTime(3000);
    EXPECT_EQ(c.cache->getAverageStreamLoadTime(), 2000u);
    c.cache->resetStreamStatistics();
    EXPECT_EQ(c.cache->getAverageStreamLoadTime(), 0u);
    EXPECT_FALSE(c.cache->hasReplacement(1));
}

TEST(TextureCache, CreatesItsGPUObjectsAndEndsItsThreadAtOnce) {
    RecordingCache c;
    EXPECT_EQ(c.device.log.count("RenderDevice::createCommandSemaphore"), 1u);
    const auto pools = c.device.log.named("RenderDevice::createPool");
    ASSERT_EQ(pools.size(), 1u);
    EXPECT_EQ(pools[0].args[0], uint64_t(rhi::RenderHeapType::UPLOAD));
    // Nothing was queued, so the upload thread is idle; if it did not end, the test would hang
    // here.
    c.cache.reset();
}

TEST(TextureCache, DecodedUploadsAreNamedDispatchedAndPublished) {
    RecordingCache c;
    uint8_t tmem[4096];
    std::memset(tmem, 0x5A, sizeof(tmem));
    const LoadTile tile = tileOf(0, 2, 3, 0);
    // A width of 9 is no multiple of 8, so the dispatch below has to round up.
    c.cache->queueTMEMUpload(77, 12, tmem, 4096, 9, 16, 0, tile, true);
    Texture *texture = c.texture(77);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->creationFrame, 12u);
    EXPECT_EQ(texture->format, rhi::RenderFormat::R8G8B8A8_UNORM);
    EXPECT_TRUE(texture->decodeTMEM);
    EXPECT_EQ(texture->bytesTMEM.size(), 4096u);
    const std::string tmemName = RecordingCache::recorded(texture->tmem)->name;
    // A prefix test that also guards the next line: without the prefix, substr and stoul would
    // read something other than the number.
    ASSERT_EQ(tmemName.rfind("Texture Cache TMEM #", 0), 0u);
    const uint32_t tmemNumber = uint32_t(std::stoul(tmemName.substr(20)));
    // One R8_UINT texel per TMEM byte.
    EXPECT_EQ(RecordingCache::recorded(texture->tmem)->desc.width, 4096u);
    EXPECT_EQ(RecordingCache::recorded(texture->tmem)->desc.format, rhi::RenderFormat::R8_UINT);
    const rhi_test::RecordingTexture *rgba = RecordingCache::recorded(texture->texture);
    ASSERT_EQ(rgba->name.rfind("Texture Cache RGBA32 #", 0), 0u);
    const uint32_t rgbaNumber = uint32_t(std::stoul(rgba->name.substr(22)));
    EXPECT_EQ(rgba->desc.width, 9u);
    // The decode writes this texture from a compute shader, hence the storage and unordered access
    // flags.
    EXPECT_EQ(rgba->desc.flags, rhi::RenderTextureFlag::STORAGE | rhi::RenderTextureFlag::UNORDERED_ACCESS);

    const auto dispatches = c.device.log.named("RenderCommandList::dispatch");
    ASSERT_EQ(dispatches.size(), 1u);
    // Group counts of 8 x 8 texels, rounded up: 9 texels need 2 groups across and 16 need 2 down.
    EXPECT_EQ(dispatches[0].args[1], 2u);
    EXPECT_EQ(dispatches[0].args[2], 2u);
    // The one copy fills the TMEM texture; the RGBA texture gets its texels from the dispatch.
    EXPECT_EQ(c.device.log.count("RenderCommandList::copyTextureRegion"), 1u);
    // The copy signals the semaphore the decode's submission waits on.
    const auto submissions = c.device.log.named("RenderCommandQueue::executeCommandLists");
    ASSERT_EQ(submissions.size(), 2u);
    EXPECT_EQ(submissions[0].args[4], 1u);
    EXPECT_EQ(submissions[1].args[3], 1u);

    // The counters go on in the next cache of the process.
    RecordingCache second;
    second.cache->queueTMEMUpload(78, 0, tmem, 4096, 1, 1, 0, tile, true);
    Texture *next = second.texture(78);
    ASSERT_NE(next, nullptr);
    // Compared with the number read from the first cache and not with a fixed one, because other
    // tests in the same process may have moved the counters already.
    EXPECT_EQ(RecordingCache::recorded(next->tmem)->name, "Texture Cache TMEM #" + std::to_string(tmemNumber + 1));
    EXPECT_EQ(RecordingCache::recorded(next->texture)->name, "Texture Cache RGBA32 #" + std::to_string(rgbaNumber + 1));
    const auto one = second.device.log.named("RenderCommandList::dispatch");
    ASSERT_EQ(one.size(), 1u);
    // A single texel still takes a whole group.
    EXPECT_EQ(one[0].args[1], 1u);
    EXPECT_EQ(one[0].args[2], 1u);
}

TEST(TextureCache, QueuedRequestsClampTheirBytes) {
    RecordingCache c;
    // 904 bytes more than TMEM holds, so the first request is cut to 4096; the negative size of
    // the second becomes 0.
    std::vector<uint8_t> bytes(5000, 1);
    c.cache->queueTMEMUpload(1, 0, bytes.data(), 5000, 4, 4, 0, LoadTile(), false);
    c.cache->queueTMEMUpload(2, 0, bytes.data(), -3, 4, 4, 0, LoadTile(), false);
    ASSERT_NE(c.texture(1), nullptr);
    EXPECT_EQ(c.texture(1)->bytesTMEM.size(), 4096u);
    EXPECT_TRUE(c.texture(2)->bytesTMEM.empty());
    // A texture cannot have a width of 0, so an empty request gets one texel.
    EXPECT_EQ(RecordingCache::recorded(c.texture(2)->tmem)->desc.width, 1u);
}

TEST(TextureCache, QueuedRequestsAreProcessedBeforeTheThreadEnds) {
    RecordingCache c;
    // No bytes and no decode: each request makes one named TMEM texture and no RGBA texture, so 20
    // requests leave 20 names.
    for (uint64_t hash = 1; hash <= 20; hash++) c.cache->queueTMEMUpload(hash, 0, nullptr, 0, 1, 1, 0, LoadTile(), false);
    // Destroys the cache right after queueing. The log belongs to the device, which outlives the
    // cache, so it can still be read below.
    c.cache.reset();
    EXPECT_EQ(c.device.log.count("RenderTexture::setName"), 20u);
}

class UploadTracker : public ::testing::Test {
protected:
    RecordingCache c;
    TextureUploadTracker tracker;
    uint8_t tmem[4096];
    // One zeroed load record per TMEM word. The source keeps a raw pointer into this vector, so it
    // must not be resized after SetUp.
    std::vector<LoadOperation> loads = std::vector<LoadOperation>(TMEMWords);
    TextureUploadSource source;

    void SetUp() override {
        // A fixed seed gives the same TMEM, and so the same hashes, on each run.
        std::mt19937 random(3);
        for (uint8_t &b : tmem) b = uint8_t(random());
        source.tmem = tmem;
        source.loadOperations = loads.data();
    }
    // Counts named textures of both kinds: an upload without decoding adds one, a decoded upload
    // adds two.
    size_t tmemTextures() { return c.device.log.count("RenderTexture::setName"); }
};

TEST_F(UploadTracker, KnownHashesGetAOneTexelTextureAndNoCopy) {
    // The same hash in two frames: the second call must not queue another texture, as the count of
    // 1 at the end checks.
    tracker.uploadKnownHash(c.cache.get(), 5, 32, 8, 0x1234);
    tracker.uploadKnownHash(c.cache.get(), 6, 32, 8, 0x1234);
    TextureLookup &lookup = *c.cache;
    Texture *texture = c.texture(0x1234);
    EXPECT_TRUE(lookup.hasCachedTexture(0x1234));
    EXPECT_FALSE(lookup.hasCachedTexture(0x1235));
    EXPECT_FALSE(lookup.hasReplacement(0x1234));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(RecordingCache::recorded(texture->tmem)->desc.width, 1u);
    // The hash and the size are recorded, but there is no decoded image behind them.
    EXPECT_EQ(texture->texture, nullptr);
    EXPECT_EQ(texture->width, 32u);
    EXPECT_EQ(c.device.log.count("RenderCommandList::copyTextureRegion"), 0u);
    EXPECT_EQ(tmemTextures(), 1u);
}

TEST_F(UploadTracker, RawRangesHashTheirRangeAndUploadTheWholeImage) {
    // A 4-bit framebuffer texture with palette 15 asks 128 bytes past the end.
    const uint16_t offset = 2048 + 15 * 128;
    const uint64_t hash = tracker.uploadRawTMEM(source, tileOf(2, 0, 1, 0), c.cache.get(), 0, offset, 256, 16, 16, 0x8000);
    EXPECT_EQ(hash, hashRawTMEM(tmem, offset, 256));
    Texture *texture = c.texture(hash);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->bytesTMEM.size(), 4096u);
    EXPECT_EQ(RecordingCache::recorded(texture->tmem)->desc.width, 4096u);
    EXPECT_FALSE(texture->decodeTMEM);
    EXPECT_EQ(texture->texture, nullptr);
    // The call passes 0x8000, yet the stored texture has no TLUT mode because a raw upload is not
    // decoded.
    EXPECT_EQ(texture->tlut, 0u);
    EXPECT_EQ(c.device.log.count("RenderCommandList::dispatch"), 0u);
}

TEST_F(UploadTracker, EachHashIsQueuedOnceUntilItIsForgotten) {
    const LoadTile tile = tileOf(0, 2, 2, 0);
    const uint64_t hash = tracker.uploadTMEM(source, tile, c.cache.get(), 0, 8, 8, 0);
    EXPECT_EQ(hash, hashTMEM(tmem, tile, 8, 8, 0, 5));
    // Same content one frame later: the hash comes back again but nothing new is queued.
    EXPECT_EQ(tracker.uploadTMEM(source, tile, c.cache.get(), 1, 8, 8, 0), hash);
    ASSERT_NE(c.texture(hash), nullptr);
    EXPECT_EQ(tmemTextures(), 2u);  // one TMEM and one RGBA texture

    std::vector<uint64_t> evicted;
    ASSERT_TRUE(c.cache->evict(100, evicted));
    // Without this call the tracker would still count the hash as uploaded and skip the request
    // below, leaving the cache without the texture.
    tracker.forgetHashes(evicted);
    tracker.uploadTMEM(source, tile, c.cache.get(), 100, 8, 8, 0);
    ASSERT_NE(c.texture(hash), nullptr);
    EXPECT_EQ(tmemTextures(), 4u);
}

}  // namespace
