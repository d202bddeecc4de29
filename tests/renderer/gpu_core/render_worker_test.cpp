#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dlr/gpu_core/render_worker.h"
#include "vulkan_test_env.h"

namespace {

// Lavapipe with the validation layer: a validation message fails the test.
class RenderWorkerTest : public rhi_test::VulkanTest {
protected:
    std::unique_ptr<rhi::RenderBuffer> buffer(rhi::RenderHeapType heap, uint64_t size) {
        rhi::RenderBufferDesc desc;
        desc.size = size;
        desc.heapType = heap;
        return device->createBuffer(desc);
    }
};

}  // namespace

// A job recorded in an execution scope is finished on the GPU when the scope
// ends, on a direct queue and on a copy queue alike.
TEST_F(RenderWorkerTest, ExecutionScopeFinishesTheJob) {
    for (auto type : {rhi::RenderCommandListType::DIRECT, rhi::RenderCommandListType::COPY}) {
        DLR::RenderWorker worker(device.get(), "Texture Copy", type);
        EXPECT_EQ(worker.name, "Texture Copy");
        ASSERT_NE(worker.commandList, nullptr);

        std::vector<uint8_t> bytes(4096);
        for (size_t i = 0; i < bytes.size(); i++) {
            bytes[i] = static_cast<uint8_t>(i * 7 + static_cast<int>(type));
        }
        auto upload = buffer(rhi::RenderHeapType::UPLOAD, bytes.size());
        auto readback = buffer(rhi::RenderHeapType::READBACK, bytes.size());
        std::memcpy(upload->map(), bytes.data(), bytes.size());
        upload->unmap();
        {
            DLR::RenderWorkerExecution execution(&worker);
            worker.commandList->copyBufferRegion(readback.get(), upload.get(), bytes.size());
        }
        const auto *result = static_cast<const uint8_t *>(readback->map());
        EXPECT_EQ(std::memcmp(result, bytes.data(), bytes.size()), 0);
        readback->unmap();

        // A worker can run several jobs one after the other.
        std::memset(upload->map(), 0x5A, bytes.size());
        upload->unmap();
        {
            DLR::RenderWorkerExecution execution(&worker);
            worker.commandList->copyBufferRegion(rhi::RenderBufferReference(readback.get(), 16), upload.get(), 16);
        }
        result = static_cast<const uint8_t *>(readback->map());
        EXPECT_EQ(result[15], bytes[15]);
        EXPECT_EQ(result[16], 0x5A);
        EXPECT_EQ(result[32], bytes[32]);
        readback->unmap();
    }
}
