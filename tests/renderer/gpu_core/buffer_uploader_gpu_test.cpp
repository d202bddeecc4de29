/*
 * Uploads a float array and an index array to GPU buffers, copies these into readback buffers and
 * compares the bytes with the CPU arrays. An upload hands its list to submit and then records the
 * barriers and copies in a fixed order on the same worker. The targets outlive a single upload, so
 * a second one can update part of a buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dlr/gpu_core/buffer_uploader.h"
#include "vulkan_test_env.h"

namespace {

class BufferUploaderGpuTest : public rhi_test::VulkanTest {};

}  // namespace

// Two arrays uploaded and copied on lavapipe read back from their GPU
// buffers byte for byte, also after a partial update.
TEST_F(BufferUploaderGpuTest, UploadedBytesReadBackFromTheGpuBuffer) {
    DLR::RenderWorker worker(device.get(), "Workload Graphics", rhi::RenderCommandListType::DIRECT);
    DLR::BufferUploader uploader(device.get());
    std::vector<float> floats(1000);
    std::vector<uint16_t> indices(333);
    for (size_t i = 0; i < floats.size(); i++) {
        floats[i] = float(i) * 0.5f;
    }
    for (size_t i = 0; i < indices.size(); i++) {
        indices[i] = uint16_t(i * 3 + 1);
    }
    DLR::BufferUploadTarget floatTarget, indexTarget;
    auto readBack = [&](DLR::BufferUploadTarget &target, uint64_t size) {
        rhi::RenderBufferDesc desc;
        desc.size = size;
        // The CPU maps this buffer, not the GPU one, and does so only after the scope holding the
        // copy has closed.
        desc.heapType = rhi::RenderHeapType::READBACK;
        auto readback = device->createBuffer(desc);
        {
            DLR::RenderWorkerExecution execution(&worker);
            worker.commandList->copyBufferRegion(readback.get(), target.gpuBuffer.get(), size);
        }
        std::vector<uint8_t> bytes(size);
        std::memcpy(bytes.data(), readback->map(), size);
        readback->unmap();
        return bytes;
    };
    auto upload = [&](uint64_t floatBegin) {
        std::vector<DLR::BufferUpload> list(2);
        // The pointer is to the start of the array, even for a partial update; floatBegin and the
        // size give the range in elements, and 4 is the element's size in bytes.
        list[0] = {floats.data(), floatBegin, floats.size(), 4, rhi::RenderBufferFlag::FORMATTED,
                   {rhi::RenderFormat::R32_FLOAT}, &floatTarget};
        list[1] = {indices.data(), 0, indices.size(), 2, rhi::RenderBufferFlag::STORAGE, {}, &indexTarget};
        uploader.submit(&worker, list);
        {
            DLR::RenderWorkerExecution execution(&worker);
            uploader.recordBarriersBeforeCopy(&worker);
            uploader.recordCopies(&worker);
            uploader.recordBarriersAfterCopy(&worker);
            uploader.waitForIdle();
        }
    };

    upload(0);
    auto floatBytes = readBack(floatTarget, floats.size() * 4);
    auto indexBytes = readBack(indexTarget, indices.size() * 2);
    EXPECT_EQ(std::memcmp(floatBytes.data(), floats.data(), floatBytes.size()), 0);
    EXPECT_EQ(std::memcmp(indexBytes.data(), indices.data(), indexBytes.size()), 0);

    // Only elements 500 to 999 change and are uploaded. The comparison still covers all 4000
    // bytes, so the first half must have survived from the first upload.
    for (size_t i = 500; i < floats.size(); i++) {
        floats[i] = -1.0f;
    }
    upload(500);
    floatBytes = readBack(floatTarget, floats.size() * 4);
    EXPECT_EQ(std::memcmp(floatBytes.data(), floats.data(), floatBytes.size()), 0);
}
