// An offscreen B8G8R8A8 target on lavapipe that a test draws UI frames into
// as the present queue does (the target bound and cleared, then start, the
// engine's calls, end), read back after each frame.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "gpu_work.h"
#include "vulkan_test_env.h"

namespace ui_test {

// Turns one drawing callback into pixels that a test can look up by position. Each frame records
// the clear, the callback's drawing and a copy to a host-readable buffer in one command list,
// waits for the GPU and keeps the bytes, so lookups see the last finished frame. Colours come out
// as ints in r, g, b, a order, whatever the texture's byte order, and are compared within a
// tolerance.
struct Rgba {
    int r, g, b, a;
};

class OffscreenTarget {
public:
    OffscreenTarget(rhi::RenderDevice* device, uint32_t width, uint32_t height)
        : device(device), width(width), height(height), work(device) {
        rhi::RenderTextureDesc desc;
        desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
        desc.width = width;
        desc.height = height;
        desc.depth = 1;
        desc.mipLevels = 1;
        desc.arraySize = 1;
        desc.format = rhi::RenderFormat::B8G8R8A8_UNORM;
        desc.flags = rhi::RenderTextureFlag::RENDER_TARGET;
        texture = device->createTexture(desc);
        // The description points at this local, which therefore has to live until
        // createFramebuffer returns.
        const rhi::RenderTexture* attachment = texture.get();
        rhi::RenderFramebufferDesc fb;
        fb.colorAttachments = &attachment;
        fb.colorAttachmentsCount = 1;
        framebuffer = device->createFramebuffer(fb);
        rhi::RenderBufferDesc rb;
        // Four bytes a pixel without row padding, multiplied in 64 bits: 1920 x 1080 needs
        // 8294400.
        rb.size = uint64_t(width) * height * 4;
        rb.heapType = rhi::RenderHeapType::READBACK;
        readback = device->createBuffer(rb);
    }

    // Clears to the colour, runs the frame's drawing with the open list,
    // then reads the target back.
    void frame(rhi::RenderColor clear, const std::function<void(rhi::RenderCommandList*, rhi::RenderFramebuffer*)>& draw) {
        rhi::RenderCommandList* list = work.begin();
        // From the second frame on the texture is still a copy source, so it has to become
        // writable again before the clear.
        const rhi::RenderTextureBarrier to_write(texture.get(), rhi::RenderTextureLayout::COLOR_WRITE);
        list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &to_write, 1);
        list->setFramebuffer(framebuffer.get());
        list->clearColor(0, clear);
        // The callback records into the open list and must leave it open, since the copy follows
        // in the same list.
        draw(list, framebuffer.get());
        const rhi::RenderTextureBarrier to_copy(texture.get(), rhi::RenderTextureLayout::COPY_SOURCE);
        list->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &to_copy, 1);
        rhi::RenderTextureCopyLocation dst, src;
        dst.buffer = readback.get();
        dst.type = rhi::RenderTextureCopyType::PLACED_FOOTPRINT;
        dst.placedFootprint.format = rhi::RenderFormat::B8G8R8A8_UNORM;
        dst.placedFootprint.width = width;
        dst.placedFootprint.height = height;
        dst.placedFootprint.depth = 1;
        // Counted in texels; equal to the width, it keeps the rows adjacent, as at() expects.
        dst.placedFootprint.rowWidth = width;
        dst.placedFootprint.offset = 0;
        src.texture = texture.get();
        src.type = rhi::RenderTextureCopyType::SUBRESOURCE;
        src.subresource.index = 0;
        src.subresource.arrayIndex = 0;
        list->copyTextureRegion(dst, src, 0, 0, 0, nullptr);
        // The buffer may be mapped only once the GPU has finished the copy.
        work.submitAndWait();
        pixels.resize(size_t(width) * height * 4);
        std::memcpy(pixels.data(), readback->map(), pixels.size());
        readback->unmap();
    }

    Rgba at(uint32_t x, uint32_t y) const {
        // Needs an earlier frame() and a position inside the target. With a width of 128, pixel
        // (10, 20) starts at byte (20 * 128 + 10) * 4 = 10280.
        const uint8_t* p = pixels.data() + (size_t(y) * width + x) * 4;
        // The bytes lie as B, G, R, A, so red and blue change places.
        return {p[2], p[1], p[0], p[3]};
    }

    rhi::RenderDevice* device;
    uint32_t width, height;
    rhi_test::GpuWork work;
    std::unique_ptr<rhi::RenderTexture> texture;
    std::unique_ptr<rhi::RenderFramebuffer> framebuffer;
    std::unique_ptr<rhi::RenderBuffer> readback;
    std::vector<uint8_t> pixels;
};

// All four channels have to be within the tolerance, which allows for rounding in the blend and
// the 8-bit target.
inline ::testing::AssertionResult near(Rgba got, Rgba want, int tolerance = 2) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                         << "), want (" << want.r << ", " << want.g << ", " << want.b << ", "
                                         << want.a << ")";
}

}  // namespace ui_test
