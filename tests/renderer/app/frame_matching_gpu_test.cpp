/*
 * Runs a workload queue on its own worker with a recording renderer in place of a real one, and
 * checks what transform matching yields. The test thread builds synthetic frames whose vertices
 * move by fixed steps and hands them over one at a time. A hook in the renderer notes the match
 * flags and light count of each workload and copies the uploaded velocities back from the GPU.
 * After the queue is stopped, the notes are compared with the steps. Later rounds resubmit the
 * last workload as paused, with the same results expected.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "frame_queue_fixture.h"
#include "vulkan_test_env.h"
#include "workload_builder.h"

using namespace frame_queue_test;
using namespace match_test;

namespace {

class FrameMatchingGpuTest : public rhi_test::VulkanTest {};

constexpr uint32_t VerticesPerTransform = 3;
// The components are exact in binary floating point, so differences of positions built from them
// are exact too and the velocities can be compared with plain equality.
const float StepA[3] = {0.5f, 0.0f, 0.0f};
const float StepB[3] = {0.0f, -1.5f, 0.25f};

// Frame n of a game: one camera drawing a transform of explicit id 7 and an
// automatic one, whose vertices move by StepA and StepB each frame.
void buildFrame(DLR::Workload &workload, DLR::SharedRenderState &shared, uint64_t n) {
    WorkloadBuilder b(workload);
    const uint32_t camera = b.addCamera(DLR::float4x4::identity(), DLR::float4x4::identity());
    addDisplayedPair(workload, shared, 0x100000, true);
    workload.framebufferPairs[0].addProjection(camera, DLR::Projection::Perspective);
    // Positions are computed from n, not accumulated: at n = 2 vertex v of the first transform is
    // at (v + 1, 0, 0) and of the second at (0, v - 3, 0.5).
    const float f = float(n);
    std::vector<Vertex> a, c;
    for (uint32_t v = 0; v < VerticesPerTransform; v++) {
        a.push_back({float(v) + StepA[0] * f, StepA[1] * f, StepA[2] * f, 0, 0});
        c.push_back({StepB[0] * f, float(v) + StepB[1] * f, StepB[2] * f, 0, 0});
    }
    b.addWorld(translation(f, 0, 0), b.addGroup(group(7)), a);
    const uint16_t automatic = uint16_t(b.addWorld(translation(0, f, 0), b.addGroup(group(DLR::TransformGroup::DefaultId, 1)), c));
    b.addCall(automatic, automatic);
    DLR::LightRecord light;
    light.attenuation = 1e11f;
    // One light in the projection plus two scene lights give the count of 3 checked at the end.
    workload.framebufferPairs[0].projections[0].lights.push(light);
    workload.sceneLights = {light, light};
    workload.workloadId = n;
    workload.presentId = 0;
    workload.gameRate = 20;
    workload.viewRect = {320, 240};
}

// Holds copies, as the repeat loop later edits a queued workload in place.
struct Observed {
    uint64_t workloadId = 0;
    bool matchedA = false, matchedB = false, uploaded = false;
    std::vector<float> velocities;  // read back from the GPU buffer
    uint32_t lightCount = 0;
};

}  // namespace

// The workload thread at game rate 20 on a target of 60: from the second
// frame on both transforms are matched and the uploaded velocities are the
// steps; a paused workload shown ten times keeps its light lists.
TEST_F(FrameMatchingGpuTest, WorkloadThreadMatchesAndUploadsDeltas) {
    DLR::RenderWorker worker(device.get(), "Workload Graphics", rhi::RenderCommandListType::DIRECT);
    DLR::BufferUploader uploader0(device.get()), uploader1(device.get()), uploader2(device.get());
    DLR::SharedRenderState shared;
    shared.discardFramebuffers = false;
    shared.userConfig.refreshRate = DLR::UserConfiguration::RefreshRate::Manual;
    shared.userConfig.refreshRateTarget = 60;
    RecordingFrameRenderer renderer;
    DLR::WorkloadQueue queue;
    std::array<DLR::BufferUploadTarget, 8> bufferTargets;
    // Slot c takes targets 2c and 2c + 1; the hook picks its slot by the frame's cursor.
    for (uint32_t c = 0; c < 4; c++) {
        renderer.deltaTargets[c] = {&bufferTargets[c * 2], &bufferTargets[c * 2 + 1]};
    }
    std::mutex observedMutex;
    std::vector<Observed> observed;
    renderer.queue = &queue;
    renderer.onFrame = [&](const DLR::WorkloadFrame &frame) {
        // A game rate of 20 shown at 60 makes several frames per workload; keeping index 0 alone
        // leaves one entry for each workload.
        if (frame.frameIndex != 0) {
            return;
        }
        Observed o;
        o.workloadId = frame.workload->workloadId;
        const DLR::WorkloadMatching &w = queue.frameMatchings[frame.currentFrameIndex].workloads[frame.cursor];
        o.matchedA = w.valid && w.worldTransformMatches[1].matched;
        o.matchedB = w.valid && w.worldTransformMatches[2].matched;
        o.uploaded = frame.matching.uploaded;
        o.lightCount = frame.workload->framebufferPairs[0].projections[0].lights.count;
        if (o.uploaded) {
            {
                // The pending copies have to run before the velocity buffer is read, so they get
                // an execution of their own ahead of the readback.
                DLR::RenderWorkerExecution execution(&worker);
                uploader1.recordBarriersBeforeCopy(&worker);
                uploader1.recordCopies(&worker);
                uploader1.recordBarriersAfterCopy(&worker);
                uploader1.waitForIdle();
            }
            const uint64_t size = frame.workload->velFloats.size() * sizeof(float);
            rhi::RenderBufferDesc desc;
            desc.size = size;
            desc.heapType = rhi::RenderHeapType::READBACK;
            auto readback = device->createBuffer(desc);
            {
                DLR::RenderWorkerExecution execution(&worker);
                worker.commandList->copyBufferRegion(readback.get(), renderer.deltaTargets[frame.cursor].velocities->gpuBuffer.get(),
                                                     size);
            }
            o.velocities.resize(frame.workload->velFloats.size());
            std::memcpy(o.velocities.data(), readback->map(), size);
            readback->unmap();
        }
        std::lock_guard lock(observedMutex);
        observed.push_back(std::move(o));
    };

    DLR::WorkloadQueue::External external;
    external.device = device.get();
    external.worker = &worker;
    external.uploaders[0] = &uploader0;
    external.uploaders[1] = &uploader1;
    external.uploaders[2] = &uploader2;
    external.sharedRenderState = &shared;
    external.renderer = &renderer;
    queue.setup(external);

    constexpr uint64_t Frames = 6;
    for (uint64_t n = 1; n <= Frames; n++) {
        buildFrame(queue.writeWorkload(), shared, n);
        queue.advanceWriteCursor();
        // Waiting for each id keeps the frames in step, so frame n is matched against n - 1.
        queue.waitForWorkloadId(n);
    }
    queue.synchronize();

    uint64_t id = Frames;
    for (int repeat = 0; repeat < 10; repeat++) {
        DLR::Workload &workload = queue.workloads[queue.previousCursor()];
        // A fresh id, 7 to 16 here, gives the wait below something new to wait for; the old id has
        // already been reached.
        workload.workloadId = ++id;
        workload.paused = true;
        queue.repeatPrevious();
        queue.waitForWorkloadId(id);
        queue.synchronize();
    }
    // The notes are read below without the mutex, so the queue has to be stopped first.
    queue.stop();

    ASSERT_EQ(observed.size(), Frames + 10);
    std::vector<float> expected;
    // Three copies of StepA, then three of StepB: 18 floats, in the order the transforms were
    // added.
    for (const float *step : {StepA, StepB}) {
        for (uint32_t v = 0; v < VerticesPerTransform; v++) {
            expected.insert(expected.end(), step, step + 3);
        }
    }
    for (const Observed &o : observed) {
        EXPECT_EQ(o.lightCount, 3u) << o.workloadId;
        // The first workload has no predecessor to match, so nothing is uploaded for it.
        if (o.workloadId == 1) {
            EXPECT_FALSE(o.matchedA || o.matchedB || o.uploaded);
            continue;
        }
        EXPECT_TRUE(o.matchedA) << o.workloadId;
        EXPECT_TRUE(o.matchedB) << o.workloadId;
        ASSERT_TRUE(o.uploaded) << o.workloadId;
        EXPECT_EQ(o.velocities, expected) << o.workloadId;
    }
}
