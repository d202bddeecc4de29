/*
 * Creates a single-level RGBA texture, writes its pixels to an upload buffer with padded rows and
 * records the copy from one to the other. Nothing is submitted here, so the buffer in stagingSlot
 * must outlive the GPU's execution of the command list.
 */
#include "dlr/textures/texture.h"

#include <cstring>

#include "dlr/gpu_core/texture_desc.h"

namespace DLR {
namespace {

// Direct3D 12 requires rows in a buffer to start at multiples of 256 bytes when they are copied to
// a texture.
constexpr uint64_t RowAlignment = 256;

// Rounds up to a multiple of a non-zero alignment: 400 becomes 512, and 512 stays 512.
uint64_t alignUp(uint64_t value, uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

}  // namespace

bool Texture::setRGBA32(rhi::RenderDevice *device, rhi::RenderCommandList *commandList, const uint8_t *pixels,
                        uint32_t newWidth, uint32_t newHeight, uint32_t rowPitch,
                        std::unique_ptr<rhi::RenderBuffer> &stagingSlot) {
    format = rhi::RenderFormat::R8G8B8A8_UNORM;
    width = newWidth;
    height = newHeight;
    mipmaps = 1;

    texture = device->createTexture(texture2DDesc(width, height, format, rhi::RenderTextureFlag::NONE));
    const uint64_t pitch = alignUp(rowPitch, RowAlignment);
    rhi::RenderBufferDesc bufferDesc;
    bufferDesc.size = uint64_t(height) * pitch;
    bufferDesc.heapType = rhi::RenderHeapType::UPLOAD;
    if (texture != nullptr) {
        stagingSlot = device->createBuffer(bufferDesc);
    }
    // This one test covers a missing texture, a missing buffer and a failed map. It comes before
    // any command is recorded, so a failure leaves the command list untouched.
    auto *staging = stagingSlot != nullptr && texture != nullptr ? static_cast<uint8_t *>(stagingSlot->map()) : nullptr;
    if (staging == nullptr) {
        texture.reset();
        stagingSlot.reset();
        memorySize = 0;
        return false;
    }
    memorySize = bufferDesc.size;

    if (pitch == rowPitch) {
        std::memcpy(staging, pixels, size_t(height) * rowPitch);
    } else {
        // Source rows are tightly spaced by rowPitch, staging rows by pitch. At a width of 100,
        // 400 bytes are copied every 512.
        for (uint32_t row = 0; row < height; row++) {
            std::memcpy(staging + row * pitch, pixels + uint64_t(row) * rowPitch, rowPitch);
        }
    }
    stagingSlot->unmap();

    const rhi::RenderTextureBarrier barrier(texture.get(), rhi::RenderTextureLayout::COPY_DEST);
    commandList->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
    rhi::RenderTextureCopyLocation dst;
    dst.texture = texture.get();
    dst.type = rhi::RenderTextureCopyType::SUBRESOURCE;
    dst.subresource.index = 0;
    dst.subresource.arrayIndex = 0;
    rhi::RenderTextureCopyLocation src;
    src.buffer = stagingSlot.get();
    src.type = rhi::RenderTextureCopyType::PLACED_FOOTPRINT;
    src.placedFootprint.format = format;
    src.placedFootprint.width = width;
    src.placedFootprint.height = height;
    src.placedFootprint.depth = 1;
    // Given in texels of four bytes, so a pitch of 512 makes 128.
    src.placedFootprint.rowWidth = uint32_t(pitch / 4);
    src.placedFootprint.offset = 0;
    commandList->copyTextureRegion(dst, src, 0, 0, 0, nullptr);
    return true;
}

}  // namespace DLR
