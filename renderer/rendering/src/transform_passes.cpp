/*
 * Runs the compute passes that turn a workload's vertices into screen space and world space
 * outputs. Each pass works in two steps: prepare finds the vertices not yet handled and writes the
 * descriptors, then recordCommandList puts the dispatch between its barriers. The processed byte
 * counters in the output buffers are the shared state that says where the next batch starts.
 * Because prepare already advances them, a prepared batch has to be recorded before the pass is
 * prepared again.
 */
#include "dlr/rendering/transform_passes.h"

namespace DLR {

namespace {

// Items handled by one thread group. It has to agree with the group size declared in the compute
// shaders, or dispatch starts too few or too many groups.
constexpr uint32_t GroupSize = 64;

// The outputs of the passes, by position in the workload's process buffers.
enum Output : uint32_t { ScreenPos, ScreenTc, ScreenCol, WorldPos, WorldNorm, WorldVel };

const BufferUploadTarget &target(const GPUBuffers &buffers, Destination destination) {
    return buffers[static_cast<uint32_t>(destination)];
}

// A formatted buffer with its first view, or with the view given.
void bindFormatted(DescriptorSetBase &set, uint32_t index, const BufferUploadTarget &buffer, size_t view = 0) {
    // Without the requested view null is passed instead of reading past the end of the list. The
    // size is the buffer's whole capacity, not the part filled this frame.
    set.setBuffer(index, buffer.gpuBuffer.get(), buffer.capacity, view < buffer.views.size() ? buffer.views[view].get() : nullptr);
}

void bindStructured(DescriptorSetBase &set, uint32_t index, const rhi::RenderBuffer *buffer, uint32_t stride) {
    const rhi::RenderBufferStructuredView view{stride, 0};
    set.setBuffer(index, buffer, &view);
}

// All barriers go into one call. The array has room for three, so the list must not name more
// outputs than that.
void bufferBarriers(RenderWorker *worker, rhi::RenderBarrierStage stage, rhi::RenderBufferAccessFlags access,
                    ProcessBuffers &outputs, std::initializer_list<Output> which) {
    rhi::RenderBufferBarrier barriers[3];
    uint32_t count = 0;
    for (Output output : which) {
        barriers[count++] = rhi::RenderBufferBarrier(outputs[output].buffer.get(), access);
    }
    worker->commandList->barriers(stage, barriers, count, nullptr, 0);
}

// Rounds up to whole groups: 64 items take (64 + 63) / 64 = 1 group and 65 take 2. The last group
// can reach past the end, so the callers also pass the exact count in the constants.
void dispatch(RenderWorker *worker, const ShaderLibrary::Entry &entry, const void *constants, uint32_t size,
              DescriptorSetBase &set, uint32_t count) {
    rhi::RenderCommandList *list = worker->commandList.get();
    list->setPipeline(entry.pipeline.get());
    list->setComputePipelineLayout(entry.layout.get());
    list->setComputePushConstants(0, constants, 0, size);
    list->setComputeDescriptorSet(set.get(), 0);
    list->dispatch((count + GroupSize - 1) / GroupSize, 1, 1);
}

}  // namespace

VertexTransformPass::VertexTransformPass(rhi::RenderDevice *device) : transformSet(device), modifySet(device) {}

// Covers only the vertices added since the last call. The descriptors are written every time, so
// buffers that were replaced in between are picked up.
void VertexTransformPass::prepare(const TransformPassParams &params) {
    const Workload &data = *params.drawData;
    const GPUBuffers &buffers = *params.drawBuffers;
    ProcessBuffers &outputs = *params.outputBuffers;
    const uint32_t total = uint32_t(data.worldIndices.size());
    // The counter is in bytes and a position takes 16. With 1600 bytes processed and 150 vertices
    // in total the batch starts at 100 and has 50 vertices, and the counter moves on to 2400.
    vertexStart = uint32_t(outputs[ScreenPos].processed / 16);
    // Unsigned subtraction would wrap to a huge count if the total were below the start, so that
    // case gives an empty batch.
    vertexCount = total > vertexStart ? total - vertexStart : 0;
    prevFrameWeight = params.prevFrameWeight;
    curFrameWeight = params.curFrameWeight;
    outputs[ScreenPos].processed += uint64_t(vertexCount) * 16;
    // Texture coordinates take 8 bytes a vertex, the other two outputs 16. The three counters
    // therefore differ in bytes while standing for the same number of vertices.
    outputs[ScreenTc].processed += uint64_t(vertexCount) * 8;
    outputs[ScreenCol].processed += uint64_t(vertexCount) * 16;

    VertexTransformDescriptorSet &t = transformSet;
    bindFormatted(t, t.srcPos, target(buffers, Destination::PosFloats));
    bindFormatted(t, t.srcVel, target(buffers, Destination::VelFloats));
    bindFormatted(t, t.srcTc, target(buffers, Destination::TcFloats));
    bindFormatted(t, t.srcTcVel, target(buffers, Destination::TcVelFloats));
    bindFormatted(t, t.srcCol, target(buffers, Destination::NormColBytes));
    // Normals read the same bytes signed: the second view, none without it.
    const BufferUploadTarget &normCol = target(buffers, Destination::NormColBytes);
    t.setBuffer(t.srcNorm, normCol.gpuBuffer.get(), normCol.capacity, normCol.views.size() > 1 ? normCol.views[1].get() : nullptr);
    bindFormatted(t, t.srcViewProjIndices, target(buffers, Destination::ViewProjIndices));
    bindFormatted(t, t.srcWorldIndices, target(buffers, Destination::WorldIndices));
    bindFormatted(t, t.srcFogIndices, target(buffers, Destination::FogIndices));
    bindFormatted(t, t.srcLightIndices, target(buffers, Destination::LightIndices));
    bindFormatted(t, t.srcLightCounts, target(buffers, Destination::LightCounts));
    bindFormatted(t, t.srcLookAtIndices, target(buffers, Destination::LookAtIndices));
    bindStructured(t, t.rspViewportVector, target(buffers, Destination::RspViewports).gpuBuffer.get(), sizeof(RSPViewport));
    bindStructured(t, t.rspFogVector, target(buffers, Destination::RspFog).gpuBuffer.get(), sizeof(RSPFog));
    bindStructured(t, t.rspLightVector, target(buffers, Destination::RspLights).gpuBuffer.get(), sizeof(RSPLight));
    bindStructured(t, t.rspLookAtVector, target(buffers, Destination::RspLookAt).gpuBuffer.get(), sizeof(RSPLookAt));
    // A four by four matrix of floats is 64 bytes.
    bindStructured(t, t.viewProjTransforms, target(buffers, Destination::ViewProjTransforms).gpuBuffer.get(), 64);
    bindStructured(t, t.worldTransforms, target(buffers, Destination::WorldTransforms).gpuBuffer.get(), 64);
    // These strides must match the bytes added to the counters above, or the next batch would
    // start at the wrong vertex.
    bindStructured(t, t.dstPos, outputs[ScreenPos].buffer.get(), 16);
    bindStructured(t, t.dstTc, outputs[ScreenTc].buffer.get(), 8);
    bindStructured(t, t.dstCol, outputs[ScreenCol].buffer.get(), 16);

    // One modification is two words.
    modifyCount = uint32_t(data.modifyPosUints.size() / 2);
    // There is no start offset as there is for vertices: the count spans the whole list, so six
    // words give three modifications and each call covers the earlier ones again.
    bindFormatted(modifySet, modifySet.srcModifyPos, target(buffers, Destination::ModifyPosUints));
    bindStructured(modifySet, modifySet.screenPos, outputs[ScreenPos].buffer.get(), 16);
}

// The modifications write into the screen positions that the transform produces, so they have to
// come second or the transform would overwrite them. Each step is skipped on its own, and
// modifications are recorded even when no new vertices came in.
void VertexTransformPass::recordCommandList(RenderWorker *worker, const ShaderLibrary &shaderLibrary,
                                            ProcessBuffers &outputs) {
    using Access = rhi::RenderBufferAccess;
    using Stage = rhi::RenderBarrierStage;
    if (vertexCount > 0) {
        bufferBarriers(worker, Stage::COMPUTE, Access::WRITE, outputs, {ScreenPos, ScreenTc, ScreenCol});
        const RSPProcessCB constants{vertexStart, vertexCount, prevFrameWeight, curFrameWeight};
        dispatch(worker, shaderLibrary.rspProcess, &constants, sizeof(constants), transformSet, vertexCount);
        // Leaves the three outputs readable by the graphics stages, which is what the draws need
        // if no modification follows.
        bufferBarriers(worker, Stage::GRAPHICS, Access::READ, outputs, {ScreenPos, ScreenTc, ScreenCol});
    }
    if (modifyCount > 0) {
        // The positions go back to compute writes. This also makes the second dispatch wait for
        // the results of the first.
        bufferBarriers(worker, Stage::COMPUTE, Access::WRITE, outputs, {ScreenPos});
        const RSPModifyCB constants{modifyCount};
        dispatch(worker, shaderLibrary.rspModify, &constants, sizeof(constants), modifySet, modifyCount);
        bufferBarriers(worker, Stage::GRAPHICS, Access::READ, outputs, {ScreenPos});
    }
}

WorldTransformPass::WorldTransformPass(rhi::RenderDevice *device) : worldSet(device) {}

// Starts from its own counter rather than from the vertex pass's range. If this pass was not
// prepared for the first 100 vertices, its counter is still 0 and the next call takes them along
// with the new ones.
void WorldTransformPass::prepare(const WorldTransformPassParams &params) {
    const GPUBuffers &buffers = *params.drawBuffers;
    ProcessBuffers &outputs = *params.outputBuffers;
    const uint32_t total = uint32_t(params.drawData->worldIndices.size());
    vertexStart = uint32_t(outputs[WorldPos].processed / 16);
    vertexCount = total > vertexStart ? total - vertexStart : 0;
    prevFrameWeight = params.prevFrameWeight;
    curFrameWeight = params.curFrameWeight;
    // All three outputs take 16 bytes a vertex, so their counters move in step and the start can
    // be read from the position counter alone.
    for (Output output : {WorldPos, WorldNorm, WorldVel}) {
        outputs[output].processed += uint64_t(vertexCount) * 16;
    }

    WorldTransformDescriptorSet &w = worldSet;
    bindFormatted(w, w.srcPos, target(buffers, Destination::PosFloats));
    bindFormatted(w, w.srcVel, target(buffers, Destination::VelFloats));
    // View 1 reads the shared normal and colour bytes as signed values, the same view the vertex
    // pass uses for its normals.
    bindFormatted(w, w.srcNorm, target(buffers, Destination::NormColBytes), 1);
    bindFormatted(w, w.srcIndices, target(buffers, Destination::WorldIndices));
    bindStructured(w, w.worldMats, target(buffers, Destination::WorldTransforms).gpuBuffer.get(), 64);
    bindStructured(w, w.invTWorldMats, target(buffers, Destination::InvTWorldTransforms).gpuBuffer.get(), 64);
    bindStructured(w, w.prevWorldMats, target(buffers, Destination::PrevWorldTransforms).gpuBuffer.get(), 64);
    bindStructured(w, w.dstPos, outputs[WorldPos].buffer.get(), 16);
    bindStructured(w, w.dstNorm, outputs[WorldNorm].buffer.get(), 16);
    bindStructured(w, w.dstVel, outputs[WorldVel].buffer.get(), 16);
}

void WorldTransformPass::recordCommandList(RenderWorker *worker, const ShaderLibrary &shaderLibrary,
                                           ProcessBuffers &outputs) {
    // An empty batch records no barriers either, so the outputs stay in the state the last batch
    // left them in.
    if (vertexCount == 0) {
        return;
    }
    using Access = rhi::RenderBufferAccess;
    using Stage = rhi::RenderBarrierStage;
    bufferBarriers(worker, Stage::COMPUTE, Access::WRITE, outputs, {WorldPos, WorldNorm, WorldVel});
    const RSPWorldCB constants{vertexStart, vertexCount, prevFrameWeight, curFrameWeight};
    dispatch(worker, shaderLibrary.rspWorld, &constants, sizeof(constants), worldSet, vertexCount);
    // Makes the outputs readable for compute only, unlike the vertex pass, which ends with the
    // graphics stages. A graphics stage that reads them needs a barrier of its own.
    bufferBarriers(worker, Stage::COMPUTE, Access::READ, outputs, {WorldPos, WorldNorm, WorldVel});
}

}  // namespace DLR
