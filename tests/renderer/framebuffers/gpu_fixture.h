// A lavapipe device with the validation layer and one render worker on a
// direct queue; helpers to read textures and buffers back.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "dlr/gpu_core/render_worker.h"
#include "dlr/gpu_core/shader_library.h"
#include "vulkan_test_env.h"

namespace dlr_test {

// Each test gets its own worker on the device of the base fixture. The texture copy helpers open a
// job of their own, so call them outside any RenderWorkerExecution on the same worker.
class RenderWorkerTest : public rhi_test::VulkanTest {
protected:
    std::unique_ptr<DLR::RenderWorker> worker;

    void SetUp() override {
        rhi_test::VulkanTest::SetUp();
        // A fatal assertion returns only from the function it is in, so a failed base set-up still
        // comes back here; without this check the worker would be built on a device that may not
        // exist.
        if (HasFatalFailure()) {
            return;
        }
        worker = std::make_unique<DLR::RenderWorker>(device.get(), "Test", rhi::RenderCommandListType::DIRECT);
    }

    void TearDown() override {
        // The worker was created from the device, so it goes before the base class tears down.
        worker.reset();
        rhi_test::VulkanTest::TearDown();
    }

    std::unique_ptr<rhi::RenderBuffer> buffer(rhi::RenderHeapType heap, uint64_t size) {
        rhi::RenderBufferDesc desc;
        desc.size = size;
        desc.heapType = heap;
        return device->createBuffer(desc);
    }

    static rhi::RenderTextureCopyLocation subresource(const rhi::RenderTexture *texture) {
        rhi::RenderTextureCopyLocation location;
        location.texture = texture;
        location.type = rhi::RenderTextureCopyType::SUBRESOURCE;
        location.subresource.index = 0;
        location.subresource.arrayIndex = 0;
        return location;
    }

    // Tightly packed rows of width texels from the start of the buffer.
    static rhi::RenderTextureCopyLocation footprint(const rhi::RenderBuffer *buffer, rhi::RenderFormat format,
                                                    uint32_t width, uint32_t height) {
        rhi::RenderTextureCopyLocation location;
        location.buffer = buffer;
        location.type = rhi::RenderTextureCopyType::PLACED_FOOTPRINT;
        location.placedFootprint.format = format;
        location.placedFootprint.width = width;
        location.placedFootprint.height = height;
        location.placedFootprint.depth = 1;
        // Counted in texels, not bytes, and equal to width, so rows have no padding: a 4 x 2 RGBA8
        // image takes 4 * 2 * 4 = 32 bytes, the size the copy helpers allocate.
        location.placedFootprint.rowWidth = width;
        location.placedFootprint.offset = 0;
        return location;
    }

    // Copies a width x height region of a texture (texelBytes per texel) into
    // CPU memory; the texture is left in copy-source layout.
    std::vector<uint8_t> readTexture(rhi::RenderTexture *texture, rhi::RenderFormat format, uint32_t texelBytes,
                                     uint32_t width, uint32_t height) {
        // Widened before the multiplication so that large sizes do not wrap at 32 bits.
        const uint64_t size = uint64_t(width) * height * texelBytes;
        auto readback = buffer(rhi::RenderHeapType::READBACK, size);
        {
            // The job has its own scope so that it has ended before the buffer is mapped; until
            // then the copy is only recorded and the buffer does not hold the texels.
            DLR::RenderWorkerExecution execution(worker.get());
            rhi::RenderTextureBarrier barrier(texture, rhi::RenderTextureLayout::COPY_SOURCE);
            worker->commandList->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
            const auto dst = footprint(readback.get(), format, width, height);
            const auto src = subresource(texture);
            // The box limits the copy to the requested size, so a part of a larger texture can be
            // read.
            rhi::RenderBox box;
            box.right = width;
            box.bottom = height;
            box.back = 1;
            worker->commandList->copyTextureRegion(dst, src, 0, 0, 0, &box);
        }
        std::vector<uint8_t> bytes(size);
        std::memcpy(bytes.data(), readback->map(), size);
        readback->unmap();
        return bytes;
    }

    // Fills a whole width x height texture from CPU memory; the texture is
    // left in copy-destination layout.
    void writeTexture(rhi::RenderTexture *texture, rhi::RenderFormat format, const void *texels, uint32_t texelBytes,
                      uint32_t width, uint32_t height) {
        const uint64_t size = uint64_t(width) * height * texelBytes;
        auto upload = buffer(rhi::RenderHeapType::UPLOAD, size);
        std::memcpy(upload->map(), texels, size);
        upload->unmap();
        // Declared after upload and so destroyed before it: the job ends while the buffer it
        // copies from is still alive.
        DLR::RenderWorkerExecution execution(worker.get());
        rhi::RenderTextureBarrier barrier(texture, rhi::RenderTextureLayout::COPY_DEST);
        worker->commandList->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        const auto dst = subresource(texture);
        const auto src = footprint(upload.get(), format, width, height);
        worker->commandList->copyTextureRegion(dst, src);
    }
};

// With the shader library's programs for single-sample, 8-bit colour
// targets.
class ShaderLibraryWorkerTest : public RenderWorkerTest {
protected:
    std::unique_ptr<DLR::ShaderLibrary> library;

    void SetUp() override {
        RenderWorkerTest::SetUp();
        // The early return in the base SetUp leaves only that function, so the failure is tested
        // again before the device is used.
        if (HasFatalFailure()) {
            return;
        }
        library = std::make_unique<DLR::ShaderLibrary>(false, false);
        library->setupCommonShaders(renderInterface.get(), device.get());
        // The default RenderMultisampling stands for single-sample targets.
        library->setupMultisamplingShaders(renderInterface.get(), device.get(), rhi::RenderMultisampling());
    }

    void TearDown() override {
        // Released while the device its programs were set up on still exists.
        library.reset();
        RenderWorkerTest::TearDown();
    }
};

}  // namespace dlr_test
