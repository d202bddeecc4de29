#pragma once
// The workload thread's GPU work: one display frame of the workloads the
// current frame record names. The interpolation stages run, the transform
// passes are prepared, every framebuffer pair's colour and depth targets are
// fitted to the resolution scale, the framebuffer renderer records the pairs
// with the RDRAM copies and framebuffer operations around them on the
// "Workload Graphics" worker, and the list is executed and timed.
#include <array>
#include <chrono>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dlr/app/frame_matching.h"
#include "dlr/app/interpolation_stages.h"
#include "dlr/app/workload_queue.h"
#include "dlr/framebuffers/framebuffer.h"
#include "dlr/framebuffers/render_target_manager.h"
#include "dlr/rendering/framebuffer_renderer.h"
#include "dlr/rendering/transform_passes.h"

namespace DLR {

struct WorkloadFrameRenderer final : WorkloadRenderer {
    // What setupPairTargets found for one pair.
    struct PairTargets {
        Framebuffer *colorFramebuffer = nullptr;
        Framebuffer *depthFramebuffer = nullptr;
        RenderTarget *colorTarget = nullptr;
        RenderTarget *depthTarget = nullptr;
        RenderFramebufferKey key;
        float2 resolutionScale = {1.0f, 1.0f};
        uint32_t downsampleMultiplier = 1;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t scaledWidth = 0;
        uint32_t scaledHeight = 0;
        uint32_t misalignment = 0;
        uint32_t targetWidth = 0;
        uint32_t targetHeight = 0;
    };

    WorkloadQueue &queue;
    std::unique_ptr<FramebufferRenderer> framebufferRenderer;
    std::unique_ptr<RenderFramebufferManager> renderFramebufferManager;
    TransformInterpolationStage transformStage;
    WorldInterpolationStage worldStage;
    InterpolationStageC tileStage;
    InterpolationStageD lookAtStage;
    std::unique_ptr<VertexTransformPass> vertexTransformPass;
    std::unique_ptr<WorldTransformPass> worldTransformPass;
    std::unique_ptr<RenderTarget> dummyDepthTarget;
    std::unique_ptr<rhi::RenderQueryPool> queryPool;
    FramebufferChangePool changePool;
    FrameMatcher matcher;
    std::array<DeltaUploadTargets, WorkloadQueue::RingSize> deltaTargets = {};
    // Facts of the last frame, for the tests: the pairs fitted and recorded,
    // and the stages that ran.
    std::vector<PairTargets> lastPairs;
    std::vector<uint32_t> lastRecordedPairs;
    std::vector<PresetScene> lastRecordedScenePresets;
    // Workloads take turns with the two pair groups; a group's scene preset
    // is made afresh for each workload and copied into each of its pairs.
    struct PairGroup {
        PresetScene presetScene;
    };
    std::array<PairGroup, 2> pairGroups;
    uint32_t nextPairGroup = 0;
    uint32_t dummyDepthCreations = 0;
    // CPU time of the last frame up to its execution, in microseconds.
    int64_t recordingMicroseconds = 0;

    // Makes the passes, the framebuffer renderer and the query pool on the
    // queue's device and sets the stages up with it.
    explicit WorkloadFrameRenderer(WorkloadQueue &queue);
    ~WorkloadFrameRenderer() override;

    void groupProjections(uint32_t frameIndex, Workload &workload, uint32_t cursor) override;
    FrameMatchingFlags matchFrom(uint32_t currentFrameIndex, uint32_t previousFrameIndex, Workload &workload) override;
    void renderFrame(const WorkloadFrame &frame) override;
    void clearRenderFramebuffers() override;
    void updateMultisampling() override;

    // The pair's framebuffers and targets at the configuration's scale;
    // false when the pair drew nothing. Called with the shared
    // framebufferMutex held.
    bool setupPairTargets(const WorkloadFrame &frame, Workload &workload, uint32_t pairIndex, PairTargets &targets);

private:
    void renderWorkload(const WorkloadFrame &frame, uint32_t cursor, const bool (&stagesRan)[4]);

    std::unordered_set<RenderTarget *> recreatedTargets;
    std::vector<std::pair<RenderTarget *, RenderTarget *>> targetPairs;
    std::vector<BufferUploader *> uploaderList;
    std::vector<PairTargets> pairTargets;
    std::chrono::steady_clock::time_point recordingStart;
};

}  // namespace DLR
