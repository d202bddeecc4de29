#pragma once
// The renderer's one texture cache: a GPU texture per TMEM hash, made by the
// upload thread "DLR Texture" from queued TMEM uploads (a copy of the bytes
// as a one-dimensional texture, decoded into RGBA by the shader library's
// decode program), looked up by draws under a texture lock and evicted once
// unused for long enough.
//
// Lock order: textureMapMutex first; uploadMutex and uploadResourcePoolMutex
// are never held while taking textureMapMutex, and the upload thread holds
// at most one of them at a time.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dlr/common/texture_lookup.h"
#include "dlr/common/vector_types.h"
#include "dlr/gpu_core/render_worker.h"
#include "dlr/textures/replacement_database.h"
#include "dlr/textures/texture_map.h"
#include "dlr/textures/texture_upload.h"
#include "rhi/rhi.h"

namespace DLR {

struct ShaderLibrary;
struct TextureDecodeDescriptorSet;

struct TextureCache final : TextureLookup {
    ShaderLibrary *shaderLibrary = nullptr;
    std::vector<TextureUpload> uploadQueue;
    std::vector<ReplacementResolvedPath> replacementUploadQueue;
    std::vector<std::unique_ptr<rhi::RenderBuffer>> tmemUploadBuffers;
    std::vector<std::unique_ptr<rhi::RenderBuffer>> replacementUploadBuffers;
    std::vector<std::unique_ptr<TextureDecodeDescriptorSet>> decodeDescriptorSets;
    std::mutex uploadMutex;
    std::condition_variable uploadQueueChanged;
    std::condition_variable uploadQueueFinished;
    std::unique_ptr<std::thread> uploadThread;
    std::atomic<bool> uploadThreadRunning{false};
    uint32_t streamThreadCount = 0;
    std::mutex streamPerformanceMutex;
    uint64_t streamLoadTimeTotal = 0;
    uint64_t streamLoadCount = 0;
    TextureMap textureMap;
    std::mutex textureMapMutex;
    RenderWorker *directWorker = nullptr;
    RenderWorker *copyWorker = nullptr;
    std::unique_ptr<rhi::RenderCommandList> loaderCommandList;
    std::unique_ptr<rhi::RenderCommandFence> loaderCommandFence;
    std::unique_ptr<rhi::RenderCommandSemaphore> uploadSemaphore;
    std::unique_ptr<rhi::RenderPool> uploadResourcePool;
    std::mutex uploadResourcePoolMutex;
    int32_t lockCounter = 0;

    // Starts the upload thread. The workers and the shader library must
    // outlive the cache.
    TextureCache(RenderWorker *directWorker, RenderWorker *copyWorker, uint32_t streamThreadCount,
                 ShaderLibrary *shaderLibrary);
    // Processes what is still queued once more, then ends the thread. No
    // GPU work that samples the cache's textures may still be pending.
    ~TextureCache() override;
    TextureCache(const TextureCache &) = delete;
    TextureCache &operator=(const TextureCache &) = delete;

    // Textures that leave the map while a lock is held are deleted by the
    // decrementLock that brings the counter from 1 to 0.
    void incrementLock();
    void decrementLock();

    // An index that useTexture returned; null once it has been freed (or the
    // texture that took the index over).
    Texture *getTexture(uint32_t textureIndex);
    bool useTexture(uint64_t hash, uint64_t submissionFrame, uint32_t &textureIndex, float2 &textureScale,
                    float3 &textureDimensions, bool &textureReplaced, bool &hasMipmaps, bool &shiftedByHalf);
    bool useTexture(uint64_t hash, uint64_t submissionFrame, uint32_t &textureIndex);
    bool evict(uint64_t submissionFrame, std::vector<uint64_t> &evictedHashes);

    // The upload thread enforces the limit after its next batch.
    void setReplacementPoolMaxSize(uint64_t bytes);
    void getReplacementPoolStats(uint64_t &usedPoolSize, uint64_t &cachedPoolSize, uint64_t &maxPoolSize);
    // Microseconds per counted stream load, 0 before any.
    uint64_t getAverageStreamLoadTime();
    void resetStreamStatistics();
    void addStreamLoadTime(uint64_t microseconds);

    // Queues a request; byteCount is clamped to 0..4096 and a null bytes
    // pointer queues none. Never waits.
    void queueTMEMUpload(uint64_t hash, uint64_t creationFrame, const uint8_t *bytes, int32_t byteCount, uint32_t width,
                         uint32_t height, uint32_t tlut, const LoadTile &loadTile, bool decode);
    // Returns once every queued request is in the map. The caller must not
    // hold textureMapMutex.
    void waitForUploads();

    // The replacement of the loaded packs for a texture, appended to checks;
    // without loaded packs there is none.
    void checkReplacement(uint64_t hash, uint32_t width, uint32_t height, uint32_t tlut, const LoadTile &loadTile,
                          const std::vector<uint8_t> &bytesTMEM, bool rehash,
                          std::vector<ReplacementResolvedPath> &checks, uint64_t hashFilter);
    // Whether a loaded pack replaces the hash.
    bool hasReplacement(uint64_t hash) override;
    // Whether the map holds a texture under the hash (queued uploads do not
    // count until they are published).
    bool hasCachedTexture(uint64_t hash) override;

    // The replacement pool limit the owner sets: two thirds of the device's
    // dedicated video memory, at least 512 MiB.
    static uint64_t replacementPoolSizeFor(uint64_t dedicatedVideoMemory);
    // One stream thread per four hardware threads, at least one.
    static uint32_t streamThreadCountFor(uint32_t hardwareThreads);

private:
    void uploadThreadLoop();
    // One batch: GPU work recorded, submitted and waited for, then published.
    void processBatch(const std::vector<TextureUpload> &requests, std::vector<ReplacementResolvedPath> &checks);
};

}  // namespace DLR
