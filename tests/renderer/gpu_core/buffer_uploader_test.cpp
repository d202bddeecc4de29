#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <numeric>
#include <thread>
#include <vector>

#include "dlr/gpu_core/buffer_uploader.h"
#include "recording_render.h"

namespace {

using rhi_test::CallLog;
using rhi_test::ptr;

// A recording device whose buffers of one size cannot be created.
struct FailingDevice : rhi_test::RecordingDevice {
    uint64_t failingSize = UINT64_MAX;
    std::unique_ptr<rhi::RenderBuffer> createBuffer(const rhi::RenderBufferDesc &desc) override {
        if (desc.size == failingSize) {
            return nullptr;
        }
        return RecordingDevice::createBuffer(desc);
    }
};

struct UploaderTest : ::testing::Test {
    FailingDevice device;
    DLR::RenderWorker worker{&device, "Test", rhi::RenderCommandListType::DIRECT};
    DLR::BufferUploader uploader{&device};

    void uploadAndRecord(const std::vector<DLR::BufferUpload> &list) {
        uploader.submit(&worker, list);
        uploader.recordBarriersBeforeCopy(&worker);
        uploader.recordCopies(&worker);
        uploader.recordBarriersAfterCopy(&worker);
        uploader.waitForIdle();
    }

    static DLR::BufferUpload bytes(const std::vector<uint8_t> &array, DLR::BufferUploadTarget &target, uint64_t begin = 0) {
        DLR::BufferUpload upload;
        upload.data = array.data();
        upload.begin = begin;
        upload.end = array.size();
        upload.stride = 1;
        upload.target = &target;
        return upload;
    }

    static const std::vector<uint8_t> &contents(const std::unique_ptr<rhi::RenderBuffer> &buffer) {
        return static_cast<rhi_test::RecordingBuffer *>(buffer.get())->bytes;
    }
};

}  // namespace

TEST(BufferUploaderCapacity, GrowsByHalfInStepsOf256) {
    const struct {
        uint64_t needed, capacity;
    } cases[] = {{0, 256}, {100, 256}, {171, 256}, {1000, 1536}, {1024, 1536}, {1025, 1792}};
    for (const auto &c : cases) {
        EXPECT_EQ(DLR::BufferUploader::capacityFor(c.needed), c.capacity) << c.needed;
    }
}

// The thread copies each element to its own byte offset; the GPU copy and
// both barriers name the same range.
TEST_F(UploaderTest, CopiesTheDirtyRangeAndRecordsItsBarriersAndCopy) {
    std::vector<uint8_t> array(1000);
    std::iota(array.begin(), array.end(), uint8_t(0));
    DLR::BufferUploadTarget target;
    DLR::BufferUpload upload = bytes(array, target);
    upload.bufferFlags = rhi::RenderBufferFlag::STORAGE | rhi::RenderBufferFlag::FORMATTED;
    upload.viewFormats = {rhi::RenderFormat::R8_UINT, rhi::RenderFormat::R8_SINT};
    uploadAndRecord({upload});

    EXPECT_EQ(target.capacity, 1536u);
    EXPECT_EQ(target.views.size(), 2u);
    auto buffers = device.log.named("RenderDevice::createBuffer");
    ASSERT_EQ(buffers.size(), 2u);
    EXPECT_EQ(buffers[0].args, (std::vector<uint64_t>{1536, uint64_t(rhi::RenderHeapType::UPLOAD), 0}));
    EXPECT_EQ(buffers[1].args, (std::vector<uint64_t>{1536, uint64_t(rhi::RenderHeapType::DEFAULT), upload.bufferFlags}));
    EXPECT_TRUE(std::equal(array.begin(), array.end(), contents(target.uploadBuffer).begin()));

    // Only elements 600 on change: the upload buffer keeps its bytes before.
    device.log.clear();
    array[0] = 0xEE;
    for (size_t i = 600; i < array.size(); i++) {
        array[i] = 0xAB;
    }
    uploadAndRecord({bytes(array, target, 600)});
    EXPECT_EQ(device.log.count("RenderDevice::createBuffer"), 0u);
    EXPECT_EQ(contents(target.uploadBuffer)[0], 0u);
    EXPECT_EQ(contents(target.uploadBuffer)[600], 0xAB);
    auto barriers = device.log.named("RenderCommandList::barriers");
    ASSERT_EQ(barriers.size(), 2u);
    EXPECT_EQ(barriers[0].args[1], uint64_t(rhi::RenderBarrierStage::COPY));
    EXPECT_EQ(barriers[1].args[1], uint64_t(rhi::RenderBarrierStage::ALL));
    EXPECT_EQ(barriers[0].args[2], 1u);
    auto copies = device.log.named("RenderCommandList::copyBufferRegion");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].args, (std::vector<uint64_t>{copies[0].args[0], ptr(target.gpuBuffer.get()), 600,
                                                     ptr(target.uploadBuffer.get()), 600, 400}));
}

// Past the capacity both buffers and every view are replaced and the whole
// array is copied, even though only the tail changed.
TEST_F(UploaderTest, GrowingReplacesBuffersAndViewsAndCopiesFromZero) {
    std::vector<uint8_t> array(100, 1);
    DLR::BufferUploadTarget target;
    DLR::BufferUpload upload = bytes(array, target);
    upload.viewFormats = {rhi::RenderFormat::R8_UINT};
    uploadAndRecord({upload});
    const rhi::RenderBuffer *oldGpu = target.gpuBuffer.get();
    EXPECT_EQ(target.capacity, 256u);

    array.assign(1025, 2);
    upload = bytes(array, target, 1000);
    upload.viewFormats = {rhi::RenderFormat::R8_UINT};
    device.log.clear();
    uploadAndRecord({upload});
    EXPECT_EQ(target.capacity, 1792u);
    EXPECT_NE(target.gpuBuffer.get(), oldGpu);
    EXPECT_EQ(target.views.size(), 1u);
    EXPECT_EQ(device.log.count("RenderBuffer::createBufferFormattedView"), 1u);
    EXPECT_EQ(contents(target.uploadBuffer)[0], 2u);
    auto copies = device.log.named("RenderCommandList::copyBufferRegion");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].args[2], 0u);
    EXPECT_EQ(copies[0].args[5], 1025u);
}

// Clean uploads make buffers only for a target without any, and a list of
// clean uploads records no barrier call at all.
TEST_F(UploaderTest, CleanUploadsRecordNothing) {
    std::vector<uint8_t> array(100, 7);
    DLR::BufferUploadTarget fresh, kept;
    uploadAndRecord({bytes(array, kept)});
    device.log.clear();

    DLR::BufferUpload nullData = bytes(array, fresh);
    nullData.data = nullptr;
    DLR::BufferUpload emptyRange = bytes(array, kept, 100);
    emptyRange.end = 100000;  // beyond the capacity, but begin == end is not dirty
    emptyRange.begin = emptyRange.end;
    uploadAndRecord({nullData, emptyRange});

    EXPECT_NE(fresh.gpuBuffer, nullptr);
    EXPECT_EQ(device.log.count("RenderDevice::createBuffer"), 2u);  // only the fresh target's pair
    EXPECT_EQ(device.log.count("RenderCommandList::barriers"), 0u);
    EXPECT_EQ(device.log.count("RenderCommandList::copyBufferRegion"), 0u);
    EXPECT_EQ(device.log.count("RenderBuffer::map"), 0u);
}

// A buffer that cannot be made skips its upload with a line; the rest of the
// list still goes up.
TEST_F(UploaderTest, FailedCreationSkipsOnlyThatUpload) {
    std::vector<uint8_t> small(100, 3), large(1000, 4);
    DLR::BufferUploadTarget failing, working;
    device.failingSize = 1536;
    testing::internal::CaptureStderr();
    uploadAndRecord({bytes(large, failing), bytes(small, working)});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("1536 bytes"), std::string::npos) << err;
    EXPECT_EQ(failing.gpuBuffer, nullptr);
    EXPECT_EQ(failing.capacity, 0u);
    EXPECT_EQ(contents(working.uploadBuffer)[99], 3u);
    auto copies = device.log.named("RenderCommandList::copyBufferRegion");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].args[1], ptr(working.gpuBuffer.get()));
}

// The uploader threads of this process, as the system lists them by name.
size_t uploaderThreads() {
    size_t count = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == "DLR Buffer";
    }
    return count;
}

// A thread names itself a moment after it starts and leaves the system's
// list a moment after its join returns.
bool uploaderThreadsReach(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (uploaderThreads() != count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return uploaderThreads() == count;
}

// Each uploader runs one thread of its own, which its destruction ends,
// whether it waits for work, has copied a list or still has one pending; a
// list waited for is in its upload buffer.
TEST(BufferUploaderLifetime, DestroyingAnUploaderEndsItsThread) {
    rhi_test::RecordingDevice device;
    DLR::RenderWorker worker{&device, "Test", rhi::RenderCommandListType::DIRECT};
    for (int i = 0; i < 12; i++) {
        std::vector<uint8_t> array(300 + i, uint8_t(i + 1));
        DLR::BufferUploadTarget target;
        {
            DLR::BufferUploader uploader(&device);
            EXPECT_TRUE(uploaderThreadsReach(1)) << i;
            DLR::BufferUpload upload;
            upload.data = array.data();
            upload.end = array.size();
            upload.stride = 1;
            upload.target = &target;
            if (i % 3 != 0) {
                uploader.submit(&worker, {upload});
            }
            if (i % 3 == 1) {
                uploader.waitForIdle();
                const auto &bytes = static_cast<rhi_test::RecordingBuffer *>(target.uploadBuffer.get())->bytes;
                EXPECT_TRUE(std::equal(array.begin(), array.end(), bytes.begin())) << i;
            }
        }
        EXPECT_TRUE(uploaderThreadsReach(0)) << i << ": " << uploaderThreads() << " uploader threads left";
    }
}
