#pragma once
// The frame-interpolation stages the workload thread runs before each
// drawing: view and projection matrices blended between two game frames and
// corrected for the output's aspect ratio (or the free camera), world
// matrices with their previous values and inverse transposes, draw-call tile
// coordinates and look-at vectors. Each writes arrays of the workloads drawn
// and uploads them with an uploader of its own into their GPU buffers.
#include <memory>
#include <vector>

#include "dlr/app/frame_matching.h"
#include "dlr/gpu_core/buffer_uploader.h"
#include "dlr/gpu_core/render_worker.h"

namespace DLR {

struct WorkloadQueue;

struct InterpolationInput {
    RenderWorker *worker = nullptr;
    WorkloadQueue *workloadQueue = nullptr;
    FrameMatching *currentMatch = nullptr;
    FrameMatching *previousMatch = nullptr;
    float curFrameWeight = 1.0f;
    float prevFrameWeight = 0.0f;
    float aspectRatioScale = 1.0f;  // read by the transform stage only
};

struct InterpolationStage {
    std::unique_ptr<BufferUploader> uploader;
    std::vector<BufferUpload> uploads;

    virtual ~InterpolationStage() = default;
    // A new uploader on the device (the previous one, if any, goes after).
    void setup(rhi::RenderDevice *device);
    virtual void interpolate(const InterpolationInput &input) = 0;
    virtual void upload(const InterpolationInput &input) = 0;

protected:
    void submit(const InterpolationInput &input);
};

struct TransformInterpolationStage final : InterpolationStage {
    void interpolate(const InterpolationInput &input) override;
    void upload(const InterpolationInput &input) override;
};

struct WorldInterpolationStage final : InterpolationStage {
    void interpolate(const InterpolationInput &input) override;
    void upload(const InterpolationInput &input) override;
};

// Draw-call tiles.
struct InterpolationStageC final : InterpolationStage {
    void interpolate(const InterpolationInput &input) override;
    void upload(const InterpolationInput &input) override;
};

// Look-at vectors.
struct InterpolationStageD final : InterpolationStage {
    void interpolate(const InterpolationInput &input) override;
    void upload(const InterpolationInput &input) override;
};

// Transpose of the general inverse.
float4x4 inverseTranspose(const float4x4 &m);

}  // namespace DLR
