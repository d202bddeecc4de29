/*
 * Moves the texture to the copy-source layout, copies one mip level into a readback buffer, waits
 * for the GPU and returns the bytes as a vector that outlives the buffer. The texture is left in
 * the copy-source layout.
 */
#pragma once
// One level of a 4-byte-per-texel texture copied back from the GPU, in rows
// 256 bytes apart (so at most 64 texels wide).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "dlr/textures/texture.h"
#include "gpu_work.h"

namespace texture_test {

inline std::vector<uint8_t> readBackLevel(rhi::RenderDevice *device, DLR::Texture &texture, uint32_t level) {
    // Each level halves the size but never drops below 1: a 20x4 texture at level 3 is 2x1.
    const uint32_t w = std::max(texture.width >> level, 1u), h = std::max(texture.height >> level, 1u);
    rhi::RenderBufferDesc desc;
    desc.size = uint64_t(h) * 256;
    desc.heapType = rhi::RenderHeapType::READBACK;
    auto buffer = device->createBuffer(desc);
    rhi_test::GpuWork work(device);
    rhi::RenderCommandList *list = work.begin();
    const rhi::RenderTextureBarrier barrier(texture.texture.get(), rhi::RenderTextureLayout::COPY_SOURCE);
    list->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
    rhi::RenderTextureCopyLocation dst, src;
    dst.buffer = buffer.get();
    dst.type = rhi::RenderTextureCopyType::PLACED_FOOTPRINT;
    dst.placedFootprint.format = texture.format;
    dst.placedFootprint.width = w;
    dst.placedFootprint.height = h;
    dst.placedFootprint.depth = 1;
    // Counted in texels: 64 of 4 bytes make the 256-byte row. A narrower level leaves the rest of
    // each row as padding.
    dst.placedFootprint.rowWidth = 64;
    dst.placedFootprint.offset = 0;
    src.texture = texture.texture.get();
    src.type = rhi::RenderTextureCopyType::SUBRESOURCE;
    src.subresource.index = level;
    src.subresource.arrayIndex = 0;
    list->copyTextureRegion(dst, src, 0, 0, 0, nullptr);
    // The copy must have finished before the buffer is mapped.
    work.submitAndWait();
    const auto *bytes = static_cast<const uint8_t *>(buffer->map());
    std::vector<uint8_t> out(bytes, bytes + desc.size);
    buffer->unmap();
    return out;
}

}  // namespace texture_test
