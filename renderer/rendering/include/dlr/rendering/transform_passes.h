#pragma once
// The console's vertex processing as compute passes over a workload's vertex
// streams: the vertex pass makes screen positions, texture coordinates and
// colours (then applies the direct screen-position changes), the world pass
// world positions, normals and velocities. Each is prepared on the CPU
// (counts and descriptor writes) and recorded by the framebuffer renderer's
// preamble; the owner holds one of each.
#include <array>
#include <cstdint>

#include "dlr/frame/frame_records.h"
#include "dlr/gpu_core/render_worker.h"
#include "dlr/gpu_core/pass_descriptor_sets.h"
#include "dlr/gpu_core/shader_library.h"

namespace DLR {

using GPUBuffers = std::array<BufferUploadTarget, Workload::GPUBufferCount>;
using ProcessBuffers = std::array<ProcessBuffer, Workload::ProcessBufferCount>;

struct TransformPassParams {
    RenderWorker *worker = nullptr;
    const Workload *drawData = nullptr;
    const GPUBuffers *drawBuffers = nullptr;
    ProcessBuffers *outputBuffers = nullptr;
    float prevFrameWeight = 0.0f;
    float curFrameWeight = 1.0f;
};

// The world pass's record: the same fields, the weights the other way round.
struct WorldTransformPassParams {
    RenderWorker *worker = nullptr;
    const Workload *drawData = nullptr;
    const GPUBuffers *drawBuffers = nullptr;
    ProcessBuffers *outputBuffers = nullptr;
    float curFrameWeight = 1.0f;
    float prevFrameWeight = 0.0f;
};

struct VertexTransformPass {
    // Pushed as RSPProcessCB.
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
    float prevFrameWeight = 0.0f;
    float curFrameWeight = 1.0f;
    // Pushed as RSPModifyCB.
    uint32_t modifyCount = 0;
    VertexTransformDescriptorSet transformSet;
    VertexModifyDescriptorSet modifySet;

    explicit VertexTransformPass(rhi::RenderDevice *device);

    // The vertices added since the outputs' processed counters were last
    // reset (all of them after DLR::Workload::resetVertexProcessRanges).
    void prepare(const TransformPassParams &params);
    // Nothing for a count of 0: no dispatch and no barrier.
    void recordCommandList(RenderWorker *worker, const ShaderLibrary &shaderLibrary, ProcessBuffers &outputBuffers);
};

struct WorldTransformPass {
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
    float prevFrameWeight = 0.0f;
    float curFrameWeight = 1.0f;
    WorldTransformDescriptorSet worldSet;

    explicit WorldTransformPass(rhi::RenderDevice *device);

    void prepare(const WorldTransformPassParams &params);
    void recordCommandList(RenderWorker *worker, const ShaderLibrary &shaderLibrary, ProcessBuffers &outputBuffers);
};

}  // namespace DLR
