// The upload thread "DLR Texture": TMEM textures of queued uploads, their
// GPU decodes, and the replacements the packs give them (finished streams,
// low-mip stand-ins and images loaded on the spot), published together once
// the GPU work has completed.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "dlr/gpu_core/pass_descriptor_sets.h"
#include "dlr/gpu_core/shader_library.h"
#include "dlr/gpu_core/texture_desc.h"
#include "dlr/gpu_core/thread.h"
#include "dlr/textures/texture_cache.h"
#include "dlr/textures/texture_decoding.h"

namespace DLR {
namespace {

// Pixels a decode group covers along each axis; processBatch rounds its dispatches up by it, so it
// has to agree with the decode shader.
constexpr uint32_t DecodeGroupSize = 8;

// Numbers of the debug names, process-wide; only upload threads take them.
std::atomic<uint32_t> tmemTextureCounter{0};
std::atomic<uint32_t> rgbaTextureCounter{0};

// A TMEM image becomes a single row of raw bytes, one R8_UINT texel per byte, which lets the
// shader fetch by byte address. width is the byte count and must not be 0; the caller sees to
// that.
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

// The working set of one pass of uploadThreadLoop. The loop fills the first three vectors under
// uploadMutex, processBatch and resolveChecks add the rest, and clear() empties it for the next
// pass.
struct TextureCache::Batch {
    struct Replacement {
        uint64_t hash;
        Texture *texture;
        bool shiftHalf;
        bool referenced;
    };

    std::vector<TextureUpload> requests;
    std::vector<ReplacementResolvedPath> checks;
    std::vector<StreamedTexture> results;
    uint64_t generation = 0;        // of the queues when the batch took them
    uint64_t checksGeneration = 0;  // of the replacement state the checks resolve in
    std::vector<rhi::RenderTextureBarrier> finalBarriers;
    std::vector<Replacement> replacements;
    // Textures no one may use, destroyed after the batch's GPU wait.
    std::vector<std::unique_ptr<Texture>> released;
    // Scratch for files read on the spot; clear() leaves it alone, so its allocation serves later
    // batches.
    std::vector<uint8_t> fileBytes;

    void clear() {
        requests.clear();
        checks.clear();
        results.clear();
        finalBarriers.clear();
        replacements.clear();
        released.clear();
    }
};

// Takes everything queued in one go under uploadMutex, then works without that lock so that other
// threads can keep queueing. Once uploadThreadRunning is false the wait returns at once, a last
// batch is processed if anything is queued, and the loop ends.
void TextureCache::uploadThreadLoop() {
    Thread::setCurrentThreadName("DLR Texture");
    Batch batch;
    // A batch after the flag was cleared takes what is still queued.
    bool running = true;
    while (running) {
        {
            std::unique_lock lock(uploadMutex);
            uploadQueueChanged.wait(lock, [this] {
                return !uploadThreadRunning || !uploadQueue.empty() || !replacementUploadQueue.empty() ||
                       !streamResultQueue.empty();
            });
            // Copied, not moved like the other two queues: the requests stay in uploadQueue until
            // they are published, so the queue does not look empty while their textures are still
            // being made.
            batch.requests = uploadQueue;
            batch.checks = std::move(replacementUploadQueue);
            replacementUploadQueue.clear();
            batch.results = std::move(streamResultQueue);
            streamResultQueue.clear();
            batch.generation = uploadGeneration;
            running = uploadThreadRunning;
        }
        if (!batch.requests.empty() || !batch.checks.empty() || !batch.results.empty()) {
            processBatch(batch);
            {
                std::lock_guard lock(uploadMutex);
                // Only the batch's own requests go, which relies on uploadQueue growing at its
                // back. With 3 taken and 2 added during processBatch, the first 3 are erased and 2
                // remain for the next pass.
                uploadQueue.erase(uploadQueue.begin(), uploadQueue.begin() + ptrdiff_t(batch.requests.size()));
            }
            batch.clear();
            uploadQueueFinished.notify_all();
        }
    }
}

// Holds textureMapMutex only in short sections, so the packs can change between them. Each later
// section therefore compares replacementMap.generation with the value noted before, and drops or
// redoes what was gathered for other packs.
void TextureCache::processBatch(Batch &batch) {
    const std::vector<TextureUpload> &requests = batch.requests;
    const size_t count = requests.size();
    ReplacementMap &replacementMap = textureMap.replacementMap;

    // Finished streams join the replacement state. The batch holds a texture
    // lock until it is published, so that a clear meanwhile cannot delete a
    // replacement texture its GPU work or its results still name.
    {
        std::lock_guard lock(textureMapMutex);
        // Every way out of this method has to pair this with releaseLockLocked, the early return
        // included.
        lockCounter++;
        // The packs changed after the batch was taken, so its checks and streams belong to the old
        // ones. The streamed textures go to released instead of the map.
        if (batch.generation != replacementMap.generation) {
            batch.checks.clear();
            for (StreamedTexture &result : batch.results) batch.released.push_back(std::move(result.texture));
        } else {
            for (StreamedTexture &result : batch.results) {
                Texture *made = result.texture.get();
                Texture *kept = replacementMap.addLoadedTexture(std::move(result.texture), result.fileSystemIndex,
                                                                result.relativePath, !result.fromPreload,
                                                                batch.released);
                if (kept != made) {
                    continue;
                }
                if (result.fromPreload) {
                    replacementMap.usedPoolSize += kept->memorySize;
                    replacementMap.cachedPoolSize += kept->memorySize;
                }
                batch.finalBarriers.emplace_back(kept->texture.get(), rhi::RenderTextureLayout::SHADER_READ);
            }
            // Checks that waited for these paths are resolved again, also where another texture
            // was kept. Several checks may wait for one path, hence the equal_range; erasing them
            // keeps a check from being taken up twice.
            for (const StreamedTexture &result : batch.results) {
                if (result.fileSystemIndex >= replacementMap.pendingStreamMaps.size()) {
                    continue;
                }
                auto &pending = replacementMap.pendingStreamMaps[result.fileSystemIndex];
                const auto [first, last] = pending.equal_range(result.relativePath);
                for (auto it = first; it != last; ++it) batch.checks.push_back(it->second);
                pending.erase(first, last);
            }
        }
    }
    batch.results.clear();
    // Without GPU work there is nothing to wait for; whatever is in released is then destroyed by
    // the clear() in uploadThreadLoop.
    if (count == 0 && batch.checks.empty() && batch.finalBarriers.empty()) {
        std::lock_guard lock(textureMapMutex);
        releaseLockLocked();
        return;
    }

    rhi::RenderDevice *copyDevice = copyWorker->device;
    rhi::RenderDevice *directDevice = directWorker->device;
    {
        std::lock_guard lock(uploadResourcePoolMutex);
        rhi::RenderBufferDesc bufferDesc;
        bufferDesc.size = TMEMBytes;
        bufferDesc.heapType = rhi::RenderHeapType::UPLOAD;
        // Request i uses buffer i. The buffers stay for later batches, so a batch of 5 after one
        // of 3 creates only 2 more. Reuse is possible because processBatch waits for the GPU
        // before it returns.
        while (tmemUploadBuffers.size() < count) {
            tmemUploadBuffers.push_back(uploadResourcePool->createBuffer(bufferDesc));
        }
    }
    while (decodeDescriptorSets.size() < count) {
        decodeDescriptorSets.push_back(std::make_unique<TextureDecodeDescriptorSet>(directDevice));
    }

    // The new textures, owned by the batch until they are published.
    std::vector<std::unique_ptr<Texture>> textures(count);
    std::vector<rhi::RenderTextureBarrier> copyBarriers, directBarriers;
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
        // A request queued by its hash alone has no bytes, yet still gets a texture of width 1, as
        // a zero width is not valid.
        texture->tmem = copyDevice->createTexture(tmemTextureDesc(std::max(byteCount, 1u)));
        texture->tmem->setName("Texture Cache TMEM #" + std::to_string(tmemTextureCounter++));
        texture->bytesTMEM = request.bytesTMEM;
        texture->loadTile = request.loadTile;
        texture->tlut = request.tlut;
        texture->decodeTMEM = request.decodeTMEM;
        if (byteCount > 0) {
            if (void *mapped = tmemUploadBuffers[i]->map(); mapped != nullptr) {
                std::memcpy(mapped, request.bytesTMEM.data(), byteCount);
                tmemUploadBuffers[i]->unmap();
            }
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
        // Recorded on the direct list, which runs after the copies; the copy list only moves the
        // texture to COPY_DEST.
        directBarriers.emplace_back(texture.tmem.get(), rhi::RenderTextureLayout::SHADER_READ);
        if (request.decodeTMEM) {
            texture.format = rhi::RenderFormat::R8G8B8A8_UNORM;
            texture.texture = directDevice->createTexture(
                texture2DDesc(request.width, request.height, rhi::RenderFormat::R8G8B8A8_UNORM,
                              rhi::RenderTextureFlag::STORAGE | rhi::RenderTextureFlag::UNORDERED_ACCESS));
            texture.texture->setName("Texture Cache RGBA32 #" + std::to_string(rgbaTextureCounter++));
            // Each request needs a set of its own: all dispatches are recorded before any of them
            // runs, so a shared set would be overwritten by the last request.
            TextureDecodeDescriptorSet &set = *decodeDescriptorSets[i];
            set.setTexture(set.TMEM, texture.tmem.get(), rhi::RenderTextureLayout::SHADER_READ);
            set.setTexture(set.RGBA32, texture.texture.get(), rhi::RenderTextureLayout::GENERAL);
            directBarriers.emplace_back(texture.texture.get(), rhi::RenderTextureLayout::GENERAL);
        }
    }
    {
        std::lock_guard lock(textureMapMutex);
        // The packs may have changed since the first locked section. Older checks are then
        // dropped, while the new textures are checked against the present packs, whose generation
        // is noted for resolveChecks and the publishing step.
        if (replacementMap.generation != batch.generation) {
            batch.checks.clear();
        }
        batch.checksGeneration = replacementMap.generation;
        for (const TextureUpload &request : requests) {
            checkReplacement(request.hash, request.width, request.height, request.tlut, request.loadTile,
                             request.bytesTMEM, request.decodeTMEM, batch.checks, 0);
        }
    }
    // Has to run while copyList is still open and before finalBarriers is recorded, because it
    // adds image copies to the one and transitions to the other.
    resolveChecks(batch);

    copyList->end();
    const rhi::RenderCommandList *copyLists[] = {copyList};
    rhi::RenderCommandSemaphore *semaphore = uploadSemaphore.get();
    // The copy queue signals the semaphore and the direct queue waits on it, so no decode reads a
    // TMEM texture before its copy has finished. The fence of the direct submission thus covers
    // both lists.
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
        // Rounded up so that a partial group covers the right and bottom edges: width 33 gives 40
        // / 8 = 5 groups, width 32 gives 39 / 8 = 4.
        directList->dispatch((request.width + DecodeGroupSize - 1) / DecodeGroupSize,
                             (request.height + DecodeGroupSize - 1) / DecodeGroupSize, 1);
        batch.finalBarriers.emplace_back(textures[i]->texture.get(), rhi::RenderTextureLayout::SHADER_READ);
    }
    if (!batch.finalBarriers.empty()) {
        directList->barriers(rhi::RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, batch.finalBarriers.data(),
                             uint32_t(batch.finalBarriers.size()));
    }
    directList->end();
    const rhi::RenderCommandList *directLists[] = {directList};
    directWorker->commandQueue->executeCommandLists(directLists, 1, &semaphore, 1, nullptr, 0,
                                                    directWorker->commandFence.get());
    // Only after this wait may the upload buffers and the released textures be freed, and the
    // command lists, TMEM buffers and descriptor sets be used again by the next batch.
    directWorker->wait();
    replacementUploadBuffers.clear();
    batch.released.clear();

    std::vector<ReplacementResolvedPath> again;
    {
        std::lock_guard lock(textureMapMutex);
        for (size_t i = 0; i < count; i++) {
            // Ownership passes to the map here. All textures are added before the replacements are
            // applied, since those name their target by hash and may mean a texture of this very
            // batch.
            textureMap.add(requests[i].hash, requests[i].creationFrame, textures[i].release());
        }
        if (replacementMap.generation == batch.checksGeneration) {
            for (const Batch::Replacement &replacement : batch.replacements) {
                textureMap.replace(replacement.hash, replacement.texture, replacement.shiftHalf,
                                   replacement.referenced);
            }
        } else {
            // The packs changed while the batch ran: its new textures are
            // matched against the packs of now, in the next batch.
            for (const TextureUpload &request : requests) {
                checkReplacement(request.hash, request.width, request.height, request.tlut, request.loadTile,
                                 request.bytesTMEM, request.decodeTMEM, again, 0);
            }
        }
        replacementMap.evict(textureMap.evictedTextures);
        if (!again.empty()) {
            // uploadMutex is taken inside textureMapMutex here, so code that takes both in the
            // opposite order could deadlock with this thread.
            std::lock_guard uploadLock(uploadMutex);
            replacementUploadQueue.insert(replacementUploadQueue.end(), again.begin(), again.end());
        }
        releaseLockLocked();
    }
    if (!again.empty()) {
        uploadQueueChanged.notify_all();
    }
}

// Turns checks into entries of batch.replacements. Either the texture is loaded already, or a
// stream is requested with a low-mip texture standing in if there is one, or the file is read and
// its copy recorded here. It locks textureMapMutex itself for each check, so the caller must not
// hold it.
void TextureCache::resolveChecks(Batch &batch) {
    ReplacementMap &replacementMap = textureMap.replacementMap;
    rhi::RenderCommandList *copyList = copyWorker->commandList.get();
    std::vector<StreamRequest> streamRequests;
    for (const ReplacementResolvedPath &check : batch.checks) {
        const uint32_t pack = check.fileSystemIndex;
        Texture *result = nullptr;
        bool lowMip = false;
        std::shared_ptr<FileSystem> fileSystem;
        {
            std::lock_guard lock(textureMapMutex);
            if (replacementMap.generation != batch.checksGeneration || pack >= replacementMap.activePackCount) {
                break;
            }
            result = replacementMap.getFromRelativePath(pack, check.relativePath);
            if (result == nullptr && check.operation == ReplacementOperation::Stream) {
                const auto found = replacementMap.lowMipCacheTextures.find(check.relativePath);
                if (found != replacementMap.lowMipCacheTextures.end()) {
                    result = found->second.texture.get();
                    lowMip = true;
                    if (!found->second.transitioned) {
                        batch.finalBarriers.emplace_back(result->texture.get(), rhi::RenderTextureLayout::SHADER_READ);
                        found->second.transitioned = true;
                    }
                }
                // The insert succeeds only for the first check of a path, so ten textures that
                // share a file cause one stream. Each of them is still entered in
                // pendingStreamMaps below, to be resolved when the stream arrives.
                if (replacementMap.streamedPathSets[pack].insert(check.relativePath).second) {
                    StreamRequest request;
                    request.fileSystemIndex = pack;
                    request.relativePath = check.relativePath;
                    request.fileSystem = replacementMap.fileSystems[pack];
                    request.generation = replacementMap.generation;
                    streamRequests.push_back(std::move(request));
                }
                replacementMap.pendingStreamMaps[pack].emplace(check.relativePath, check);
                if (result == nullptr) {
                    continue;
                }
            } else if (result == nullptr) {
                // This shared_ptr keeps the file system alive for the read below, even if the
                // packs change once the lock is gone.
                fileSystem = replacementMap.fileSystems[pack];
            }
            if (result != nullptr) {
                const bool evictable = replacementMap.evictableTextureMap.contains(result);
                batch.replacements.push_back(
                    {check.hash, result, check.shift == ReplacementShift::Half,
                     !lowMip && (check.operation != ReplacementOperation::Preload || evictable)});
                continue;
            }
        }

        // Loaded on the spot, outside the lock.
        const uint64_t size = fileSystem->getSize(check.relativePath);
        if (size == 0) {
            continue;
        }
        try {
            batch.fileBytes.resize(size);
        } catch (const std::bad_alloc &) {
            fprintf(stderr, "Image %s is not loaded: out of memory\n", check.relativePath.c_str());
            batch.fileBytes = {};
            continue;
        }
        if (!fileSystem->load(check.relativePath, batch.fileBytes.data(), size)) {
            continue;
        }
        // The buffer must outlive the copy recorded from it, so it lives in a member list that
        // processBatch clears after the GPU wait. An image that fails to load leaves its entry
        // there until then.
        replacementUploadBuffers.emplace_back();
        std::unique_ptr<Texture> texture = loadTextureFromBytes(copyWorker->device, copyList, batch.fileBytes,
                                                                replacementUploadBuffers.back(), check.relativePath);
        if (texture == nullptr) {
            continue;
        }
        Texture *made = texture.get();
        std::lock_guard lock(textureMapMutex);
        // The packs may have changed during the read. The texture is not deleted here, as copyList
        // may already name it; released holds it until the GPU is done.
        if (replacementMap.generation != batch.checksGeneration) {
            batch.released.push_back(std::move(texture));
            break;
        }
        result = replacementMap.addLoadedTexture(std::move(texture), pack, check.relativePath, true, batch.released);
        if (result == made) {
            batch.finalBarriers.emplace_back(result->texture.get(), rhi::RenderTextureLayout::SHADER_READ);
        }
        batch.replacements.push_back({check.hash, result, check.shift == ReplacementShift::Half, true});
    }
    // Handed over when textureMapMutex is free again. Requests gathered before a break go out too,
    // each marked with its generation.
    queueStreamRequests(std::move(streamRequests));
}

}  // namespace DLR
