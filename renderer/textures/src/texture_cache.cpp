#include "dlr/textures/texture_cache.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dlr/gpu_core/texture_desc.h"
#include "dlr/gpu_core/thread.h"
#include "dlr/gpu_core/pass_descriptor_sets.h"
#include "dlr/gpu_core/shader_library.h"

namespace DLR {
namespace {

constexpr uint64_t MinimumReplacementPool = 512ull << 20;
constexpr uint32_t DecodeGroupSize = 8;

// Numbers of the debug names, process-wide; only upload threads take them.
std::atomic<uint32_t> tmemTextureCounter{0};
std::atomic<uint32_t> rgbaTextureCounter{0};

rhi::RenderTextureDesc tmemTextureDesc(uint32_t width) {
    rhi::RenderTextureDesc desc;
    desc.dimension = rhi::RenderTextureDimension::TEXTURE_1D;
    desc.width = width;
    desc.height = 1;
    desc.depth = 1;
    desc.mipLevels = 1;
    desc.arraySize = 1;
    desc.format = rhi::RenderFormat::R8_UINT;
    return desc;
}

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

    uploadThreadRunning = true;
    uploadThread = std::make_unique<std::thread>(&TextureCache::uploadThreadLoop, this);
}

TextureCache::~TextureCache() {
    if (uploadThread != nullptr) {
        {
            std::lock_guard lock(uploadMutex);
            uploadThreadRunning = false;
        }
        uploadQueueChanged.notify_all();
        uploadThread->join();
        uploadThread.reset();
    }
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
    return std::max(MinimumReplacementPool, dedicatedVideoMemory * 2 / 3);
}

uint32_t TextureCache::streamThreadCountFor(uint32_t hardwareThreads) {
    return std::max(std::max(hardwareThreads, 1u) / 4, 1u);
}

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
    uploadQueueFinished.wait(lock, [this] { return uploadQueue.empty(); });
}

void TextureCache::checkReplacement(uint64_t, uint32_t, uint32_t, uint32_t, const LoadTile &,
                                    const std::vector<uint8_t> &, bool, std::vector<ReplacementResolvedPath> &,
                                    uint64_t) {}

bool TextureCache::hasReplacement(uint64_t) {
    return false;
}

bool TextureCache::hasCachedTexture(uint64_t hash) {
    std::lock_guard lock(textureMapMutex);
    return textureMap.hashMap.count(hash) != 0;
}

void TextureCache::uploadThreadLoop() {
    Thread::setCurrentThreadName("DLR Texture");
    std::vector<TextureUpload> requests;
    std::vector<ReplacementResolvedPath> checks;
    // A batch after the flag was cleared takes what is still queued.
    bool running = true;
    while (running) {
        {
            std::unique_lock lock(uploadMutex);
            uploadQueueChanged.wait(lock, [this] {
                return !uploadThreadRunning || !uploadQueue.empty() || !replacementUploadQueue.empty();
            });
            requests = uploadQueue;
            checks.insert(checks.end(), std::make_move_iterator(replacementUploadQueue.begin()),
                          std::make_move_iterator(replacementUploadQueue.end()));
            replacementUploadQueue.clear();
            running = uploadThreadRunning;
        }
        if (!requests.empty() || !checks.empty()) {
            processBatch(requests, checks);
            {
                std::lock_guard lock(uploadMutex);
                uploadQueue.erase(uploadQueue.begin(), uploadQueue.begin() + ptrdiff_t(requests.size()));
            }
            requests.clear();
            checks.clear();
            uploadQueueFinished.notify_all();
        }
    }
}

void TextureCache::processBatch(const std::vector<TextureUpload> &requests,
                                std::vector<ReplacementResolvedPath> &checks) {
    const size_t count = requests.size();
    rhi::RenderDevice *copyDevice = copyWorker->device;
    rhi::RenderDevice *directDevice = directWorker->device;
    {
        std::lock_guard lock(uploadResourcePoolMutex);
        rhi::RenderBufferDesc bufferDesc;
        bufferDesc.size = TMEMBytes;
        bufferDesc.heapType = rhi::RenderHeapType::UPLOAD;
        while (tmemUploadBuffers.size() < count) {
            tmemUploadBuffers.push_back(uploadResourcePool->createBuffer(bufferDesc));
        }
    }
    while (decodeDescriptorSets.size() < count) {
        decodeDescriptorSets.push_back(std::make_unique<TextureDecodeDescriptorSet>(directDevice));
    }

    // The new textures, owned by the batch until they are published.
    std::vector<std::unique_ptr<Texture>> textures(count);
    std::vector<rhi::RenderTextureBarrier> copyBarriers, directBarriers, finalBarriers;
    rhi::RenderCommandList *copyList = copyWorker->commandList.get();
    copyList->begin();
    for (size_t i = 0; i < count; i++) {
        const TextureUpload &request = requests[i];
        auto texture = std::make_unique<Texture>();
        texture->creationFrame = request.creationFrame;
        texture->format = rhi::RenderFormat::R8_UINT;
        texture->width = request.width;
        texture->height = request.height;
        const uint32_t byteCount = uint32_t(request.bytesTMEM.size());
        texture->tmem = copyDevice->createTexture(tmemTextureDesc(std::max(byteCount, 1u)));
        texture->tmem->setName("Texture Cache TMEM #" + std::to_string(tmemTextureCounter++));
        texture->bytesTMEM = request.bytesTMEM;
        texture->loadTile = request.loadTile;
        texture->tlut = request.tlut;
        texture->decodeTMEM = request.decodeTMEM;
        if (byteCount > 0) {
            void *mapped = tmemUploadBuffers[i]->map();
            std::memcpy(mapped, request.bytesTMEM.data(), byteCount);
            tmemUploadBuffers[i]->unmap();
        }
        copyBarriers.emplace_back(texture->tmem.get(), rhi::RenderTextureLayout::COPY_DEST);
        textures[i] = std::move(texture);
    }
    if (!copyBarriers.empty()) {
        copyList->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, copyBarriers.data(),
                           uint32_t(copyBarriers.size()));
    }

    for (size_t i = 0; i < count; i++) {
        const TextureUpload &request = requests[i];
        Texture &texture = *textures[i];
        const uint32_t byteCount = uint32_t(request.bytesTMEM.size());
        if (byteCount > 0) {
            rhi::RenderTextureCopyLocation dst;
            dst.texture = texture.tmem.get();
            dst.type = rhi::RenderTextureCopyType::SUBRESOURCE;
            dst.subresource.index = 0;
            dst.subresource.arrayIndex = 0;
            rhi::RenderTextureCopyLocation src;
            src.buffer = tmemUploadBuffers[i].get();
            src.type = rhi::RenderTextureCopyType::PLACED_FOOTPRINT;
            src.placedFootprint.format = rhi::RenderFormat::R8_UINT;
            src.placedFootprint.width = byteCount;
            src.placedFootprint.height = 1;
            src.placedFootprint.depth = 1;
            src.placedFootprint.rowWidth = byteCount;
            src.placedFootprint.offset = 0;
            copyList->copyTextureRegion(dst, src, 0, 0, 0, nullptr);
        }
        directBarriers.emplace_back(texture.tmem.get(), rhi::RenderTextureLayout::SHADER_READ);
        if (request.decodeTMEM) {
            texture.format = rhi::RenderFormat::R8G8B8A8_UNORM;
            texture.texture = directDevice->createTexture(
                texture2DDesc(request.width, request.height, rhi::RenderFormat::R8G8B8A8_UNORM,
                              rhi::RenderTextureFlag::STORAGE | rhi::RenderTextureFlag::UNORDERED_ACCESS));
            texture.texture->setName("Texture Cache RGBA32 #" + std::to_string(rgbaTextureCounter++));
            TextureDecodeDescriptorSet &set = *decodeDescriptorSets[i];
            set.setTexture(set.TMEM, texture.tmem.get(), rhi::RenderTextureLayout::SHADER_READ);
            set.setTexture(set.RGBA32, texture.texture.get(), rhi::RenderTextureLayout::GENERAL);
            directBarriers.emplace_back(texture.texture.get(), rhi::RenderTextureLayout::GENERAL);
        }
        checkReplacement(request.hash, request.width, request.height, request.tlut, request.loadTile,
                         request.bytesTMEM, request.decodeTMEM, checks, 0);
    }
    // Without loaded packs no check resolves to a texture.
    checks.clear();

    copyList->end();
    const rhi::RenderCommandList *copyLists[] = {copyList};
    rhi::RenderCommandSemaphore *semaphore = uploadSemaphore.get();
    copyWorker->commandQueue->executeCommandLists(copyLists, 1, nullptr, 0, &semaphore, 1, nullptr);

    rhi::RenderCommandList *directList = directWorker->commandList.get();
    directList->begin();
    if (!directBarriers.empty()) {
        directList->barriers(rhi::RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, directBarriers.data(),
                             uint32_t(directBarriers.size()));
    }
    for (size_t i = 0; i < count; i++) {
        const TextureUpload &request = requests[i];
        if (!request.decodeTMEM) {
            continue;
        }
        TextureDecodeCB constants;
        constants.Resolution[0] = request.width;
        constants.Resolution[1] = request.height;
        constants.fmt = request.loadTile.fmt;
        constants.siz = request.loadTile.siz;
        constants.address = uint32_t(request.loadTile.tmem) << 3;
        constants.stride = uint32_t(request.loadTile.line) << 3;
        constants.tlut = request.tlut;
        constants.palette = request.loadTile.palette;
        directList->setPipeline(shaderLibrary->textureDecode.pipeline.get());
        directList->setComputePipelineLayout(shaderLibrary->textureDecode.layout.get());
        directList->setComputePushConstants(0, &constants, 0, 0);
        directList->setComputeDescriptorSet(decodeDescriptorSets[i]->get(), 0);
        directList->dispatch((request.width + DecodeGroupSize - 1) / DecodeGroupSize,
                             (request.height + DecodeGroupSize - 1) / DecodeGroupSize, 1);
        finalBarriers.emplace_back(textures[i]->texture.get(), rhi::RenderTextureLayout::SHADER_READ);
    }
    if (!finalBarriers.empty()) {
        directList->barriers(rhi::RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, finalBarriers.data(),
                             uint32_t(finalBarriers.size()));
    }
    directList->end();
    const rhi::RenderCommandList *directLists[] = {directList};
    directWorker->commandQueue->executeCommandLists(directLists, 1, &semaphore, 1, nullptr, 0,
                                                    directWorker->commandFence.get());
    directWorker->wait();
    replacementUploadBuffers.clear();

    std::lock_guard lock(textureMapMutex);
    for (size_t i = 0; i < count; i++) {
        textureMap.add(requests[i].hash, requests[i].creationFrame, textures[i].release());
    }
    textureMap.replacementMap.evict(textureMap.evictedTextures);
}

}  // namespace DLR
