/*
 * Creates and tears down the texture cache with its threads, and gives other code locked access to
 * its state. textureMapMutex guards the texture map and the lock counter, uploadMutex the upload
 * queues, and streamPerformanceMutex the load times. Uploads pass from queueTMEMUpload through
 * uploadQueue to the upload thread, and waitForUploads sleeps until that queue is empty. Evicted
 * textures are kept until the last lock is released, so a pointer obtained under a lock outlives
 * an eviction.
 */
#include "dlr/textures/texture_cache.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dlr/gpu_core/pass_descriptor_sets.h"
#include "stream_thread.h"

namespace DLR {
namespace {

// 512 MiB, the least that replacementPoolSizeFor returns.
constexpr uint64_t MinimumReplacementPool = 512ull << 20;

}  // namespace

TextureCache::TextureCache(RenderWorker *directWorker_, RenderWorker *copyWorker_, uint32_t streamThreadCount_,
                           ShaderLibrary *shaderLibrary_)
    : shaderLibrary(shaderLibrary_), streamThreadCount(streamThreadCount_), directWorker(directWorker_),
      copyWorker(copyWorker_) {
    loaderCommandList = copyWorker->commandQueue->createCommandList();
    loaderCommandFence = copyWorker->device->createCommandFence();
    uploadSemaphore = directWorker->device->createCommandSemaphore();
    rhi::RenderPoolDesc poolDesc;
    poolDesc.heapType = rhi::RenderHeapType::UPLOAD;
    poolDesc.minBlockCount = 0;
    poolDesc.maxBlockCount = 0;
    poolDesc.useLinearAlgorithm = true;
    poolDesc.allowOnlyBuffers = true;
    uploadResourcePool = directWorker->device->createPool(poolDesc);

    // The flag and the GPU objects above are set before the thread starts, because it runs on this
    // object straight away.
    uploadThreadRunning = true;
    uploadThread = std::make_unique<std::thread>(&TextureCache::uploadThreadLoop, this);
    // Set to the full count before the first StreamThread exists, so that this store cannot
    // overwrite a change made by a running one.
    streamThreadsActive = int32_t(streamThreadCount);
    for (uint32_t i = 0; i < streamThreadCount; i++) {
        streamThreads.push_back(std::make_unique<StreamThread>(this));
    }
}

TextureCache::~TextureCache() {
    // Stream threads end first, since they post results for the upload thread and use members of
    // this object.
    waitForAllStreamThreads(true);
    while (!streamThreads.empty()) {
        streamThreads.pop_front();
    }
    if (uploadThread != nullptr) {
        {
            // Changing the flag under the mutex keeps the upload thread from missing it between
            // testing its condition and going to sleep.
            std::lock_guard lock(uploadMutex);
            uploadThreadRunning = false;
        }
        uploadQueueChanged.notify_all();
        uploadThread->join();
        uploadThread.reset();
    }
    // Descriptor sets and upload buffers are released before the pool, so nothing allocated from
    // it is left when it goes.
    decodeDescriptorSets.clear();
    tmemUploadBuffers.clear();
    replacementUploadBuffers.clear();
    uploadResourcePool.reset();
    uploadSemaphore.reset();
    loaderCommandFence.reset();
    loaderCommandList.reset();
}

void TextureCache::incrementLock() {
    std::lock_guard lock(textureMapMutex);
    lockCounter++;
}

void TextureCache::decrementLock() {
    std::lock_guard lock(textureMapMutex);
    releaseLockLocked();
}

// The caller must hold textureMapMutex. With two locks held, the first release only lowers the
// count to 1; the second reaches 0 and destroys the evicted textures.
void TextureCache::releaseLockLocked() {
    lockCounter--;
    if (lockCounter == 0) {
        textureMap.evictedTextures.clear();
    }
}

Texture *TextureCache::getTexture(uint32_t textureIndex) {
    std::lock_guard lock(textureMapMutex);
    return textureMap.get(textureIndex);
}

bool TextureCache::useTexture(uint64_t hash, uint64_t submissionFrame, uint32_t &textureIndex, float2 &textureScale,
                              float3 &textureDimensions, bool &textureReplaced, bool &hasMipmaps, bool &shiftedByHalf) {
    std::lock_guard lock(textureMapMutex);
    return textureMap.use(hash, submissionFrame, textureIndex, textureScale, textureDimensions, textureReplaced,
                          hasMipmaps, shiftedByHalf);
}

// For callers that need just the index. It does not lock, because the overload it calls does.
bool TextureCache::useTexture(uint64_t hash, uint64_t submissionFrame, uint32_t &textureIndex) {
    float2 scale;
    float3 dimensions;
    bool replaced = false, hasMipmaps = false, shiftedByHalf = false;
    return useTexture(hash, submissionFrame, textureIndex, scale, dimensions, replaced, hasMipmaps, shiftedByHalf);
}

bool TextureCache::evict(uint64_t submissionFrame, std::vector<uint64_t> &evictedHashes) {
    std::lock_guard lock(textureMapMutex);
    return textureMap.evict(submissionFrame, evictedHashes);
}

// Only stores the limit; textures above it stay until the next eviction.
void TextureCache::setReplacementPoolMaxSize(uint64_t bytes) {
    std::lock_guard lock(textureMapMutex);
    textureMap.replacementMap.maxPoolSize = bytes;
}

void TextureCache::getReplacementPoolStats(uint64_t &usedPoolSize, uint64_t &cachedPoolSize, uint64_t &maxPoolSize) {
    std::lock_guard lock(textureMapMutex);
    usedPoolSize = textureMap.replacementMap.usedPoolSize;
    cachedPoolSize = textureMap.replacementMap.cachedPoolSize;
    maxPoolSize = textureMap.replacementMap.maxPoolSize;
}

uint64_t TextureCache::getAverageStreamLoadTime() {
    std::lock_guard lock(streamPerformanceMutex);
    // Zero before the first load. The division truncates, so 10 microseconds over 3 loads give 3.
    return streamLoadCount > 0 ? streamLoadTimeTotal / streamLoadCount : 0;
}

void TextureCache::resetStreamStatistics() {
    std::lock_guard lock(streamPerformanceMutex);
    streamLoadTimeTotal = 0;
    streamLoadCount = 0;
}

void TextureCache::addStreamLoadTime(uint64_t microseconds) {
    std::lock_guard lock(streamPerformanceMutex);
    streamLoadTimeTotal += microseconds;
    streamLoadCount++;
}

uint64_t TextureCache::replacementPoolSizeFor(uint64_t dedicatedVideoMemory) {
    // Two thirds of the video memory, but not below the minimum: 6 GiB gives 4 GiB, while 600 MiB
    // would give 400 MiB and is raised to 512 MiB.
    return std::max(MinimumReplacementPool, dedicatedVideoMemory * 2 / 3);
}

uint32_t TextureCache::streamThreadCountFor(uint32_t hardwareThreads) {
    // A quarter of the hardware threads and at least one: 16 gives 4, 6 gives 1. A count of 0,
    // which the standard library reports when it does not know, also gives 1.
    return std::max(std::max(hardwareThreads, 1u) / 4, 1u);
}

// Copies the bytes into the request, so the caller may reuse its buffer on return. The request is
// built before the lock is taken, which keeps the copying out of the critical section.
void TextureCache::queueTMEMUpload(uint64_t hash, uint64_t creationFrame, const uint8_t *bytes, int32_t byteCount,
                                   uint32_t width, uint32_t height, uint32_t tlut, const LoadTile &loadTile,
                                   bool decode) {
    TextureUpload upload;
    upload.hash = hash;
    upload.creationFrame = creationFrame;
    upload.width = width;
    upload.height = height;
    upload.tlut = tlut;
    upload.loadTile = loadTile;
    upload.decodeTMEM = decode;
    if (bytes != nullptr) {
        // A negative count becomes 0 and a larger one is cut to TMEMBytes. A null pointer leaves
        // the bytes empty.
        const int32_t count = std::clamp<int32_t>(byteCount, 0, int32_t(TMEMBytes));
        upload.bytesTMEM.assign(bytes, bytes + count);
    }
    {
        std::lock_guard lock(uploadMutex);
        uploadQueue.push_back(std::move(upload));
    }
    uploadQueueChanged.notify_all();
}

void TextureCache::waitForUploads() {
    std::unique_lock lock(uploadMutex);
    // The condition is tested again after each wake-up, so spurious ones do no harm. Only
    // uploadQueue counts; replacement uploads may still be pending on return.
    uploadQueueFinished.wait(lock, [this] { return uploadQueue.empty(); });
}

bool TextureCache::hasCachedTexture(uint64_t hash) {
    std::lock_guard lock(textureMapMutex);
    return textureMap.hashMap.count(hash) != 0;
}

}  // namespace DLR
