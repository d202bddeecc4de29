#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "dlr/frame/draw_data_uploads.h"
#include "recording_render.h"

// The workload's positions and face indices reach their own targets through
// the uploader, over their ranges, with their views; empty arrays copy nothing.
TEST(DrawDataUploads, WorkloadArraysReachTheirTargets) {
    DLR::Workload workload;
    workload.posFloats.assign(3 * 10, 0.5f);
    workload.normColBytes.assign(4 * 10, 7);
    workload.updateDataRanges();
    std::array<DLR::BufferUploadTarget, DLR::Workload::UploadCount> targets;
    const std::vector<DLR::BufferUpload> uploads = DLR::toBufferUploads(workload.drawDataUploads(false), targets);
    ASSERT_EQ(uploads.size(), DLR::Workload::UploadCount);
    EXPECT_EQ(uploads[0].target, &targets[0]);
    EXPECT_EQ(uploads[0].end, 30u);
    EXPECT_EQ(uploads[0].viewFormats, (std::vector<rhi::RenderFormat>{rhi::RenderFormat::R32_FLOAT}));
    EXPECT_EQ(uploads[4].viewFormats.size(), 2u);
    EXPECT_TRUE(uploads[13].viewFormats.empty());

    rhi_test::RecordingDevice device;
    DLR::RenderWorker worker(&device, "Workload Graphics", rhi::RenderCommandListType::DIRECT);
    DLR::BufferUploader uploader(&device);
    uploader.submit(&worker, uploads);
    uploader.recordCopies(&worker);
    uploader.waitForIdle();
    // The two arrays filled here and whatever a reset workload already holds.
    const size_t dirty = std::count_if(uploads.begin(), uploads.end(), [](const DLR::BufferUpload &u) { return u.isDirty(); });
    EXPECT_GE(dirty, 2u);
    EXPECT_EQ(device.log.count("RenderCommandList::copyBufferRegion"), dirty);
    const auto &bytes = static_cast<rhi_test::RecordingBuffer *>(targets[0].uploadBuffer.get())->bytes;
    EXPECT_EQ(std::memcmp(bytes.data(), workload.posFloats.data(), 120), 0);
    EXPECT_EQ(targets[4].views.size(), 2u);

    // A destination beyond the targets is left out.
    EXPECT_EQ(DLR::toBufferUploads(workload.drawDataUploads(false), std::span(targets).first(5)).size(), 5u);
}

// Into the workload's own GPU buffers, every array goes to the destination of
// its name.
TEST(DrawDataUploads, DestinationsNameTheWorkloadsBuffers) {
    DLR::Workload workload;
    workload.updateDataRanges();
    const std::vector<DLR::DrawDataUpload> list = workload.drawDataUploads(false);
    const std::vector<DLR::BufferUpload> uploads = DLR::toBufferUploads(list, workload.gpuBuffers);
    ASSERT_EQ(uploads.size(), DLR::Workload::UploadCount);
    const std::pair<DLR::DrawData, DLR::Destination> names[] = {
        {DLR::DrawData::PosFloats, DLR::Destination::PosFloats},
        {DLR::DrawData::FaceIndices, DLR::Destination::FaceIndices},
        {DLR::DrawData::RdpParams, DLR::Destination::RdpParams},
        {DLR::DrawData::RdpTiles, DLR::Destination::RdpTiles},
        {DLR::DrawData::RectColors, DLR::Destination::RectColors},
    };
    for (const auto &[array, destination] : names) {
        const auto found = std::find_if(list.begin(), list.end(), [&](const DLR::DrawDataUpload &u) { return u.array == array; });
        ASSERT_NE(found, list.end());
        EXPECT_EQ(uploads[found - list.begin()].target, &workload.gpuBuffer(destination)) << uint32_t(array);
    }
}
