#pragma once
// The renderer's one texture cache: a GPU texture per TMEM hash, made by the
// upload thread "DLR Texture" from queued TMEM uploads (a copy of the bytes
// as a one-dimensional texture, decoded into RGBA by the shader library's
// decode program), looked up by draws under a texture lock and evicted once
// unused for long enough.
//
// Texture packs give replacements: loaded with the packs (preloads and
// low-mip textures), streamed by the "DLR Stream" threads, or loaded by the
// upload thread on the spot.
//
// Lock order: textureMapMutex first, then uploadMutex or streamMutex;
// uploadMutex, streamMutex and uploadResourcePoolMutex are never held while
// taking textureMapMutex. Loading holds textureMapMutex while it waits for
// the stream threads, which therefore never take it.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <ostream>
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
#include "dlr/textures/texture_stream.h"
#include "dlr/textures/texture_upload.h"
#include "rhi/rhi.h"

namespace DLR {

struct ShaderLibrary;
struct TextureDecodeDescriptorSet;

struct TextureCache final : TextureLookup {
    ShaderLibrary *shaderLibrary = nullptr;
    std::vector<TextureUpload> uploadQueue;
    std::vector<ReplacementResolvedPath> replacementUploadQueue;
    std::vector<StreamedTexture> streamResultQueue;
    std::vector<std::unique_ptr<rhi::RenderBuffer>> tmemUploadBuffers;
    std::vector<std::unique_ptr<rhi::RenderBuffer>> replacementUploadBuffers;
    std::vector<std::unique_ptr<TextureDecodeDescriptorSet>> decodeDescriptorSets;
    std::mutex uploadMutex;
    std::condition_variable uploadQueueChanged;
    std::condition_variable uploadQueueFinished;
    std::unique_ptr<std::thread> uploadThread;
    std::atomic<bool> uploadThreadRunning{false};
    // The replacement map's generation, copied under uploadMutex whenever it
    // changes; the queues above hold only work of this generation.
    uint64_t uploadGeneration = 0;
    uint32_t streamThreadCount = 0;
    std::deque<StreamRequest> streamRequestStack;
    std::mutex streamMutex;
    std::condition_variable streamRequestStackChanged;
    int32_t streamThreadsActive = 0;
    struct StreamThread;
    std::list<std::unique_ptr<StreamThread>> streamThreads;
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

    // Clears, then opens, resolves and loads the packs (low-mip caches and
    // preloads included) and matches the textures in the map again. False
    // when a pack cannot be opened; a manifest that does not parse only
    // leaves its pack without entries. The last pack wins where packs
    // overlap.
    bool loadReplacementDirectories(const std::vector<ReplacementDirectory> &directories);
    bool loadReplacementDirectory(const ReplacementDirectory &directory);
    // Drops every replacement, loaded texture and queued stream work.
    void clearReplacements();
    // Matches every texture of the map again into replacementUploadQueue;
    // the caller holds textureMapMutex.
    void reloadReplacements(bool clearPending, uint64_t hashFilter);
    // The replacement of the loaded packs for a texture, appended to checks;
    // the caller holds textureMapMutex. Only the packs of the current load
    // match.
    void checkReplacement(uint64_t hash, uint32_t width, uint32_t height, uint32_t tlut, const LoadTile &loadTile,
                          const std::vector<uint8_t> &bytesTMEM, bool rehash,
                          std::vector<ReplacementResolvedPath> &checks, uint64_t hashFilter);
    // Whether a pack of the current load knows the hash, unchanged.
    bool hasReplacement(uint64_t hash) override;
    // Returns once no stream request is queued and no stream thread is busy;
    // dropPending discards the queued requests first.
    void waitForAllStreamThreads(bool dropPending);

    // Editing a pack loaded alone from a folder; nothing happens (false)
    // otherwise. The image of addReplacement is relative to the folder.
    bool addReplacement(uint64_t hash, const std::string &relativePath, ReplacementShift shift);
    // Writes "dlr.json" through "dlr.json.new", keeping the previous one as
    // "dlr.json.old".
    bool saveReplacementDatabase();
    void removeUnusedEntriesFromDatabase();
    void setReplacementDefaultOperation(ReplacementOperation operation);
    void setReplacementDefaultShift(ReplacementShift shift);
    void setReplacementOperation(uint64_t hash, ReplacementOperation operation);
    void setReplacementShift(uint64_t hash, ReplacementShift shift);
    // The caller holds textureMapMutex.
    void updateReplacement(uint64_t hash, ReplacementTexture entry);
    // Whether the map holds a texture under the hash (queued uploads do not
    // count until they are published).
    bool hasCachedTexture(uint64_t hash) override;

    // The replacement pool limit the owner sets: two thirds of the device's
    // dedicated video memory, at least 512 MiB.
    static uint64_t replacementPoolSizeFor(uint64_t dedicatedVideoMemory);
    // One stream thread per four hardware threads, at least one.
    static uint32_t streamThreadCountFor(uint32_t hardwareThreads);

private:
    struct Batch;
    void uploadThreadLoop();
    // One batch: GPU work recorded, submitted and waited for, then published.
    void processBatch(Batch &batch);
    // Resolves the batch's checks into replacement results.
    void resolveChecks(Batch &batch);
    // A new generation of the replacement state: queued checks and results
    // of the old one go. The caller holds textureMapMutex.
    void advanceGeneration();
    // decrementLock with textureMapMutex held.
    void releaseLockLocked();
    void queueStreamRequests(std::vector<StreamRequest> requests);
};

}  // namespace DLR
