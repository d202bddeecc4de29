// Frames of one workload cursor each for the tests of the frame matching
// and what reads it, grouped into the two records in turn and matched by the
// real matcher against the frame before, as the workload thread does.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "dlr/app/frame_matching.h"
#include "dlr/app/workload_queue.h"
#include "recording_render.h"

namespace match_test {

struct MatchingFixture : ::testing::Test {
    rhi_test::RecordingDevice device;
    DLR::RenderWorker worker{&device, "Workload Graphics", rhi::RenderCommandListType::DIRECT};
    DLR::BufferUploader uploader{&device};
    DLR::WorkloadQueue queue;
    DLR::FrameMatcher matcher;
    DLR::FrameMatching records[2];
    uint32_t current = 1;
    std::array<DLR::BufferUploadTarget, 8> bufferTargets;
    std::array<DLR::DeltaUploadTargets, 4> targets;

    MatchingFixture() {
        for (uint32_t c = 0; c < 4; c++) {
            targets[c] = {&bufferTargets[c * 2], &bufferTargets[c * 2 + 1]};
        }
    }
    ~MatchingFixture() override { uploader.waitForIdle(); }

    DLR::FrameMatchingFlags step(uint32_t cursor, bool match = true) {
        current ^= 1;
        matcher.groupProjections(records[current], queue, &cursor, 1);
        if (!match) {
            return {};
        }
        const DLR::FrameMatchingFlags flags =
            matcher.matchFrom(records[current], &worker, queue, records[current ^ 1], &uploader, targets);
        // The uploader reads the arrays until it is idle.
        uploader.waitForIdle();
        return flags;
    }
    DLR::Workload &slot(uint32_t cursor) { return queue.workloads[cursor]; }
};

}  // namespace match_test
