// A queue, a command list and a fence for tests that record, submit and
// wait for one batch of work.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rhi/rhi.h"

namespace rhi_test {

struct GpuWork {
    std::unique_ptr<rhi::RenderCommandQueue> queue;
    std::unique_ptr<rhi::RenderCommandList> list;
    std::unique_ptr<rhi::RenderCommandFence> fence;

    explicit GpuWork(rhi::RenderDevice *device, rhi::RenderCommandListType type = rhi::RenderCommandListType::DIRECT)
        : queue(device->createCommandQueue(type)), list(queue->createCommandList()), fence(device->createCommandFence()) {}

    rhi::RenderCommandList *begin() {
        list->begin();
        return list.get();
    }

    void submitAndWait() {
        list->end();
        queue->executeCommandLists(list.get(), fence.get());
        queue->waitForCommandFence(fence.get());
    }
};

// The first level of a texture of 4-byte texels, width x height, row after
// row; the texture is then left in the layout given.
inline std::vector<uint8_t> readBack4ByteTexture(rhi::RenderDevice *device, rhi::RenderTexture *texture,
                                                 rhi::RenderFormat format, uint32_t width, uint32_t height,
                                                 rhi::RenderTextureLayout layoutAfter) {
    rhi::RenderBufferDesc desc;
    desc.size = uint64_t(width) * height * 4;
    desc.heapType = rhi::RenderHeapType::READBACK;
    auto buffer = device->createBuffer(desc);
    GpuWork work(device);
    rhi::RenderCommandList *list = work.begin();
    const rhi::RenderTextureBarrier barrier(texture, rhi::RenderTextureLayout::COPY_SOURCE);
    list->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
    rhi::RenderTextureCopyLocation dst, src;
    dst.buffer = buffer.get();
    dst.type = rhi::RenderTextureCopyType::PLACED_FOOTPRINT;
    dst.placedFootprint.format = format;
    dst.placedFootprint.width = width;
    dst.placedFootprint.height = height;
    dst.placedFootprint.depth = 1;
    dst.placedFootprint.rowWidth = width;
    src.texture = texture;
    src.type = rhi::RenderTextureCopyType::SUBRESOURCE;
    list->copyTextureRegion(dst, src, 0, 0, 0, nullptr);
    const rhi::RenderTextureBarrier back(texture, layoutAfter);
    list->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &back, 1);
    work.submitAndWait();
    const auto *bytes = static_cast<const uint8_t *>(buffer->map());
    std::vector<uint8_t> out(bytes, bytes + desc.size);
    buffer->unmap();
    return out;
}

} // namespace rhi_test
