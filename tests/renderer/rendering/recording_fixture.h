// The rendering passes on the recording fake: one device, worker, uploader
// and shader library without programs (pipelines are null), and a workload
// whose arrays the tests fill before uploading them for real.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dlr/frame/draw_data_uploads.h"
#include "dlr/frame/frame_records.h"
#include "dlr/gpu_core/buffer_uploader.h"
#include "dlr/gpu_core/shader_library.h"
#include "recording_render.h"

namespace dlr_test {

class RecordingRenderTest : public testing::Test {
protected:
    rhi_test::RecordingDevice device;
    DLR::RenderWorker worker{&device, "Test", rhi::RenderCommandListType::DIRECT};
    DLR::ShaderLibrary library{false, false};
    DLR::BufferUploader uploader{&device};
    DLR::Workload workload;

    // n vertices at the origin with default indices.
    void addVertices(uint32_t n) {
        workload.posFloats.resize(workload.posFloats.size() + 3 * n, 0.0f);
        workload.velFloats.resize(workload.velFloats.size() + 3 * n, 0.0f);
        workload.tcFloats.resize(workload.tcFloats.size() + 2 * n, 0.0f);
        workload.tcVelFloats.resize(workload.tcVelFloats.size() + 2 * n, 0.0f);
        workload.normColBytes.resize(workload.normColBytes.size() + 4 * n, 0xFF);
        for (auto *indices : {&workload.viewProjIndices, &workload.worldIndices, &workload.fogIndices,
                              &workload.lightIndices, &workload.lookAtIndices}) {
            indices->resize(indices->size() + n, 0);
        }
        workload.lightCounts.resize(workload.lightCounts.size() + n, 0);
    }

    // The draw data into the workload's GPU buffers, and its process buffers.
    void upload() {
        workload.updateDataRanges();
        uploader.submit(&worker, DLR::toBufferUploads(workload.drawDataUploads(false), workload.gpuBuffers));
        uploader.waitForIdle();
        workload.markDataUploaded();
        workload.ensureProcessBuffers(&device);
    }

    std::vector<rhi_test::RecordedCall> calls(const std::string &name) const { return device.log.named(name); }
    size_t count(const std::string &name) const { return device.log.count(name); }
    // The names of the command-list calls logged since the last clear, in order.
    std::vector<std::string> commandNames() const {
        std::lock_guard lock(device.log.mutex);
        std::vector<std::string> names;
        for (const rhi_test::RecordedCall &call : device.log.calls) {
            if (call.name.rfind("RenderCommandList::", 0) == 0) {
                names.push_back(call.name.substr(19));
            }
        }
        return names;
    }
};

}  // namespace dlr_test
