#include "dlr/framebuffers/framebuffer_storage.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace DLR {

namespace {

using Layout = rhi::RenderTextureLayout;
using Stage = rhi::RenderBarrierStage;
using Access = rhi::RenderBufferAccess;

rhi::RenderFormat viewFormat(uint8_t siz) {
    switch (siz) {
    case 0:
    case 1: return rhi::RenderFormat::R8_UINT;
    case 2: return rhi::RenderFormat::R16_UINT;
    case 3: return rhi::RenderFormat::R32_UINT;
    default: return rhi::RenderFormat::UNKNOWN;
    }
}

std::unique_ptr<rhi::RenderBuffer> createBuffer(rhi::RenderDevice *device, uint64_t size, rhi::RenderHeapType heap,
                                                rhi::RenderBufferFlags flags) {
    rhi::RenderBufferDesc desc;
    desc.size = size;
    desc.heapType = heap;
    desc.flags = flags;
    return device->createBuffer(desc);
}

void ensureView(std::unique_ptr<rhi::RenderBufferFormattedView> &view, uint8_t &viewSiz, rhi::RenderBuffer *buffer,
                uint8_t siz) {
    if (view == nullptr || viewSiz != siz) {
        view = buffer->createBufferFormattedView(viewFormat(siz));
        viewSiz = siz;
    }
}

// Drops everything of the copy and gives it a buffer of n bytes.
void recreateCopyBuffer(rhi::RenderDevice *device, FramebufferStorageCopy &copy, uint32_t n) {
    copy.descriptorSet.reset();
    copy.uploadView.reset();
    copy.compareView.reset();
    copy.readbackView.reset();
    copy.stagingBuffer.reset();
    copy.buffer = createBuffer(device, n, rhi::RenderHeapType::DEFAULT,
                               rhi::RenderBufferFlag::STORAGE | rhi::RenderBufferFlag::FORMATTED |
                                   rhi::RenderBufferFlag::UNORDERED_ACCESS);
    copy.bufferSize = n;
}

uint32_t groups(uint32_t n) {
    return (n + 7) / 8;
}

FbCommonCB commonConstants(uint32_t rowStart, uint32_t width, uint32_t rows, uint8_t fmt, uint8_t siz,
                           uint32_t ditherPattern, uint32_t ditherRandomSeed, bool usesHDR) {
    FbCommonCB cb;
    cb.offset[0] = 0;
    cb.offset[1] = rowStart;
    cb.resolution[0] = width;
    cb.resolution[1] = rows;
    cb.fmt = fmt;
    cb.siz = siz;
    cb.ditherPattern = ditherPattern;
    cb.ditherRandomSeed = ditherRandomSeed;
    cb.usesHDR = usesHDR ? 1 : 0;
    return cb;
}

void bufferBarrier(rhi::RenderCommandList *list, Stage stage, rhi::RenderBuffer *buffer, rhi::RenderBufferAccessFlags access) {
    const rhi::RenderBufferBarrier barrier(buffer, access);
    list->barriers(stage, &barrier, 1, nullptr, 0);
}

// Two buffers: the source for reading, the destination for writing.
void copyBarriers(rhi::RenderCommandList *list, rhi::RenderBuffer *source, rhi::RenderBuffer *destination) {
    const rhi::RenderBufferBarrier barriers[] = {{source, Access::READ}, {destination, Access::WRITE}};
    list->barriers(Stage::COPY, barriers, 2, nullptr, 0);
}

}  // namespace

uint32_t FramebufferStorage::copyFromRAM(RenderWorker *worker, FramebufferChange &change, uint32_t width, uint32_t height,
                                         uint8_t siz, uint8_t fmt, const uint8_t *bytes, bool noCompare,
                                         const ShaderLibrary &shaderLibrary) {
    rhi::RenderDevice *device = worker->device;
    rhi::RenderCommandList *list = worker->commandList.get();
    const rhi::RenderBufferStructuredView countView = {4, 0};
    if (changeCountBuffer == nullptr) {
        changeCountBuffer = createBuffer(device, 4, rhi::RenderHeapType::DEFAULT,
                                         rhi::RenderBufferFlag::STORAGE | rhi::RenderBufferFlag::UNORDERED_ACCESS);
        changeCountReadbackBuffer = createBuffer(device, 4, rhi::RenderHeapType::READBACK, rhi::RenderBufferFlag::NONE);
        changeCountDescriptorSet = std::make_unique<FramebufferUploadDescriptorSet>(device);
        changeCountDescriptorSet->setBuffer(changeCountDescriptorSet->gOutputCount, changeCountBuffer.get(), &countView);
    }

    // Nothing to upload: GPU buffers cannot be empty, and a pixel size the
    // passes do not know has no buffer view format.
    const uint32_t n = imageBytes(width, height, siz);
    if (n == 0 || siz > 3) {
        return 0;
    }
    // Only a previous upload that holds the whole range is compared with;
    // otherwise the comparison would read past it, so this one is in full.
    const bool compare = !noCompare && copyCount > 0 && copies[copyCount - 1].bufferSize >= n;
    const ShaderLibrary::Entry &entry = compare ? shaderLibrary.fbUploadCompare : shaderLibrary.fbUpload;
    if (copies.size() <= copyCount) {
        copies.resize(copyCount + 1);
    }
    FramebufferStorageCopy &c = copies[copyCount];
    FramebufferStorageCopy *p = compare ? &copies[copyCount - 1] : nullptr;
    copyCount++;

    if (c.bufferSize < n) {
        recreateCopyBuffer(device, c, n);
    }
    if (c.stagingBuffer == nullptr) {
        c.stagingBuffer = createBuffer(device, c.bufferSize, rhi::RenderHeapType::UPLOAD, rhi::RenderBufferFlag::NONE);
    }
    ensureView(c.uploadView, c.uploadViewSiz, c.buffer.get(), siz);
    if (c.descriptorSet == nullptr) {
        c.descriptorSet = std::make_unique<FramebufferUploadAuxDescriptorSet>(device);
    }
    c.descriptorSet->setBuffer(c.descriptorSet->gNewInput, c.buffer.get(), c.bufferSize, c.uploadView.get());
    c.descriptorSet->setBuffer(c.descriptorSet->gOutputCount, changeCountBuffer.get(), &countView);

    if (compare) {
        const rhi::RenderBufferFormattedView *previousView = nullptr;
        if (p->uploadView != nullptr && p->uploadViewSiz == siz) {
            previousView = p->uploadView.get();
        } else {
            ensureView(p->compareView, p->compareViewSiz, p->buffer.get(), siz);
            previousView = p->compareView.get();
        }
        c.descriptorSet->setBuffer(c.descriptorSet->gCurInput, p->buffer.get(), p->bufferSize, previousView);
    }

    void *staging = c.stagingBuffer->map();
    if (staging == nullptr) {
        fprintf(stderr, "FramebufferStorage: the upload buffer could not be mapped; the upload is skipped.\n");
        copyCount--;  // holds no bytes to compare with
        return 0;
    }
    std::memcpy(staging, bytes, n);
    c.stagingBuffer->unmap();

    if (compare) {
        bufferBarrier(list, Stage::COMPUTE, changeCountBuffer.get(), Access::WRITE);
        list->setPipeline(shaderLibrary.fbUploadCountClear.pipeline.get());
        list->setComputePipelineLayout(shaderLibrary.fbUploadCountClear.layout.get());
        list->setComputeDescriptorSet(changeCountDescriptorSet->get(), 0);
        list->dispatch(1, 1, 1);
        bufferBarrier(list, Stage::COMPUTE, changeCountBuffer.get(), Access::WRITE);
    }

    bufferBarrier(list, Stage::COPY, c.buffer.get(), Access::WRITE);
    list->copyBufferRegion(c.buffer.get(), c.stagingBuffer.get(), n);
    bufferBarrier(list, Stage::COMPUTE, c.buffer.get(), Access::READ);

    const rhi::RenderBufferBarrier countBarrier(changeCountBuffer.get(), Access::WRITE);
    const rhi::RenderTextureBarrier generalBarriers[] = {
        {change.pixelTexture.get(), Layout::GENERAL},
        {change.booleanTexture.get(), Layout::GENERAL},
    };
    list->barriers(Stage::COMPUTE, &countBarrier, 1, generalBarriers, 2);

    const FbCommonCB cb = commonConstants(0, width, height, fmt, siz, 0, 0, shaderLibrary.usesHDR);
    list->setPipeline(entry.pipeline.get());
    list->setComputePipelineLayout(entry.layout.get());
    list->setComputeDescriptorSet(c.descriptorSet->get(), 0);
    list->setComputeDescriptorSet(change.outputDescriptorSet->get(), 1);
    list->setComputePushConstants(0, &cb);
    list->dispatch(groups(width), groups(height), 1);

    const rhi::RenderTextureBarrier readBarriers[] = {
        {change.pixelTexture.get(), Layout::SHADER_READ},
        {change.booleanTexture.get(), Layout::SHADER_READ},
    };
    list->barriers(Stage::ALL, nullptr, 0, readBarriers, 2);

    if (!compare) {
        return width * height;
    }
    copyBarriers(list, changeCountBuffer.get(), changeCountReadbackBuffer.get());
    list->copyBufferRegion(changeCountReadbackBuffer.get(), changeCountBuffer.get(), 4);
    list->end();
    worker->execute();
    worker->wait();
    list->begin();

    const rhi::RenderRange range = {0, 4};
    const void *mapped = changeCountReadbackBuffer->map(0, &range);
    if (mapped == nullptr) {
        // The count is unknown: every pixel counts as changed.
        fprintf(stderr, "FramebufferStorage: the change count could not be mapped.\n");
        return width * height;
    }
    uint32_t count = 0;
    std::memcpy(&count, mapped, sizeof(count));
    changeCountReadbackBuffer->unmap(0, nullptr);
    return count;
}

void FramebufferStorage::copyToRAM(RenderWorker *worker, RenderTarget &target, uint32_t width, uint32_t rowStart,
                                   uint32_t rowEnd, uint8_t siz, uint8_t fmt, uint32_t ditherPattern,
                                   uint32_t ditherRandomSeed, const ShaderLibrary &shaderLibrary) {
    // No rows, or a pixel size the passes do not know: nothing is recorded,
    // and no readback is handed out for it.
    if (rowEnd <= rowStart || siz > 3 || imageBytes(width, rowEnd - rowStart, siz) == 0) {
        return;
    }
    rhi::RenderDevice *device = worker->device;
    rhi::RenderCommandList *list = worker->commandList.get();
    target.resolveTarget(worker, shaderLibrary);
    if (target.readbackDescriptorSet == nullptr) {
        target.readbackDescriptorSet = std::make_unique<FramebufferReadbackAuxDescriptorSet>(device);
        target.readbackDescriptorSet->setTexture(target.readbackDescriptorSet->gInput, target.getResolvedTexture(),
                                                 Layout::SHADER_READ, target.getResolvedTextureView());
    }

    const ShaderLibrary::Entry *entry = &shaderLibrary.fbReadbackColor;
    if (fmt == 5) {
        entry = target.multisampling.sampleCount > 1 ? &shaderLibrary.fbReadbackDepthMS : &shaderLibrary.fbReadbackDepth;
    }

    if (copyCount == 0) {
        if (copies.empty()) {
            copies.resize(1);
        }
        copyCount = 1;
    }
    if (readbacks.size() <= readbackCount) {
        readbacks.resize(readbackCount + 1);
    }
    FramebufferStorageReadback &r = readbacks[readbackCount];
    readbackCount++;

    // Indices: growing the list moves its records.
    const uint32_t n = imageBytes(width, rowEnd, siz);
    int64_t previous = -1;
    if (copies[copyCount - 1].bufferSize < n) {
        if (copies[copyCount - 1].buffer != nullptr) {
            previous = copyCount - 1;
            copyCount++;
            if (copies.size() < copyCount) {
                copies.resize(copyCount);
            }
        }
        if (copies[copyCount - 1].bufferSize < n) {
            recreateCopyBuffer(device, copies[copyCount - 1], n);
        }
    }
    FramebufferStorageCopy &c = copies[copyCount - 1];

    ensureView(c.readbackView, c.readbackViewSiz, c.buffer.get(), siz);
    if (r.bufferSize < n) {
        r.buffer = createBuffer(device, n, rhi::RenderHeapType::READBACK, rhi::RenderBufferFlag::NONE);
        r.bufferSize = n;
    }
    if (r.descriptorSet == nullptr) {
        r.descriptorSet = std::make_unique<FramebufferReadbackDescriptorSet>(device);
    }
    r.descriptorSet->setBuffer(r.descriptorSet->gOutput, c.buffer.get(), n, c.readbackView.get());

    if (previous >= 0) {
        FramebufferStorageCopy &h = copies[previous];
        copyBarriers(list, h.buffer.get(), c.buffer.get());
        list->copyBufferRegion(c.buffer.get(), h.buffer.get(), h.bufferSize);
    }

    const rhi::RenderBufferBarrier writeBarrier(c.buffer.get(), Access::WRITE);
    const rhi::RenderTextureBarrier readBarrier(target.getResolvedTexture(), Layout::SHADER_READ);
    list->barriers(Stage::COMPUTE, &writeBarrier, 1, &readBarrier, 1);
    const uint32_t rows = rowEnd - rowStart;
    const FbCommonCB cb =
        commonConstants(rowStart, width, rows, fmt, siz, ditherPattern, ditherRandomSeed, shaderLibrary.usesHDR);
    list->setPipeline(entry->pipeline.get());
    list->setComputePipelineLayout(entry->layout.get());
    list->setComputePushConstants(0, &cb);
    list->setComputeDescriptorSet(r.descriptorSet->get(), 0);
    list->setComputeDescriptorSet(target.readbackDescriptorSet->get(), 1);
    list->dispatch(groups(width), groups(rows), 1);

    copyBarriers(list, c.buffer.get(), r.buffer.get());
    const uint32_t offset = imageBytes(width, rowStart, siz);
    list->copyBufferRegion(rhi::RenderBufferReference(r.buffer.get(), offset), rhi::RenderBufferReference(c.buffer.get(), offset),
                           imageBytes(width, rows, siz));
}

bool FramebufferStorage::copyNextReadback(uint32_t rowStart, uint32_t rowEnd, uint32_t width, uint8_t siz,
                                          uint8_t *destination) {
    if (readbackIndex >= readbackCount) {
        fprintf(stderr, "FramebufferStorage: no readback left to copy.\n");
        return false;
    }
    FramebufferStorageReadback &r = readbacks[readbackIndex++];
    const uint32_t offset = imageBytes(width, rowStart, siz);
    const uint32_t size = imageBytes(width, rowEnd - rowStart, siz);
    const rhi::RenderRange range = {offset, uint64_t(offset) + size};
    const auto *mapped = static_cast<const uint8_t *>(r.buffer->map(0, &range));
    if (mapped == nullptr) {
        fprintf(stderr, "FramebufferStorage: the readback buffer could not be mapped.\n");
        return false;
    }
    std::memcpy(destination, mapped + offset, size);
    r.buffer->unmap(0, nullptr);
    return true;
}

void FramebufferStorage::trimCopies() {
    if (copyCount > 1) {
        std::swap(copies[0], copies[copyCount - 1]);
        copyCount = 1;
    }
    readbackCount = 0;
    readbackIndex = 0;
}

}  // namespace DLR
