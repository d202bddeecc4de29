// One framebuffer entry into the worker's command list: the pair's targets
// into their drawing layouts, its framebuffer, then its draw groups with
// redundant binds left out, the depth attachment switched between writable
// and read-only as the draws need, and the vertex-test-Z dispatches between
// the draws they filter.
#include <algorithm>

#include "dlr/rendering/framebuffer_renderer.h"

namespace DLR {

namespace {

using Layout = rhi::RenderTextureLayout;
using Type = FramebufferRenderer::InstanceType;

// The current binds of a group, reset after every vertex-test-Z dispatch.
struct GroupState {
    // None matches no drawable type, so the first draw of a group sets its vertex buffers whatever
    // its type is.
    Type type = Type::None;
    bool testZIndices = false;
    const rhi::RenderPipeline *pipeline = nullptr;
    // The rectangle as the instance gave it, before clamping, so the next instance's rectangle can
    // be compared with it directly.
    rhi::RenderRect scissor;
    bool rasterBound = false;
};

bool operator==(const rhi::RenderRect &a, const rhi::RenderRect &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Also true for an inverted rectangle, whose left or top side lies past the opposite one.
bool isEmpty(const rhi::RenderRect &r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// Inside the target: the device takes no rectangle beyond the attachments.
rhi::RenderRect clampToTarget(const rhi::RenderRect &r, const RenderTarget &target) {
    // On a 320 by 240 target {-8, 10, 400, 50} becomes {0, 10, 320, 50}. A rectangle from x = 400
    // to 500 comes out inverted, as 400 to 320, which isEmpty reports as empty.
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, int32_t(target.width)),
            std::min(r.bottom, int32_t(target.height))};
}

}  // namespace

// Mode 0 is writable depth, any other mode read-only. True means the mode changed and the caller
// has to rebind descriptor set 3, which differs between the modes and is left alone here.
bool FramebufferRenderer::switchDepthMode(RenderWorker *worker, const RenderFramebufferStorage &storage, uint8_t mode,
                                          uint8_t &depthMode) {
    if (mode == depthMode) {
        return false;
    }
    rhi::RenderCommandList *list = worker->commandList.get();
    // The texture has to be in the layout that the framebuffer bound next expects, so the barrier
    // is recorded before setFramebuffer.
    const rhi::RenderTextureBarrier barrier(storage.depthTarget->texture.get(),
                                            mode == 0 ? Layout::DEPTH_WRITE : Layout::DEPTH_READ);
    list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    list->setFramebuffer(mode == 0 ? storage.framebuffer.get() : storage.readOnlyDepthFramebuffer.get());
    depthMode = mode;
    return true;
}

// Pipeline, scissor and vertex buffers are left to recordDrawGroup. The depthMode passed in must
// be the one the bound framebuffer is in, because it picks the descriptor set for slot 3.
void FramebufferRenderer::bindRasterState(RenderWorker *worker, const FramebufferEntry &entry, uint8_t depthMode) {
    rhi::RenderCommandList *list = worker->commandList.get();
    list->setGraphicsPipelineLayout(rasterPipelineLayout);
    list->setGraphicsDescriptorSet(rasterCommonSet->get(), 0);
    list->setGraphicsDescriptorSet(textureArraySet->get(), 1);
    // The separate TMEM array is created only without descriptor indexing. With it, the one
    // texture array is bound at both set 1 and set 2.
    list->setGraphicsDescriptorSet(tmemArraySet != nullptr ? tmemArraySet->get() : textureArraySet->get(), 2);
    list->setGraphicsDescriptorSet(depthMode == 0 ? entry.depthWriteSet->get() : entry.depthReadSet->get(), 3);
    list->setViewports(&entry.viewport, 1);
}

// The depth target is required, the colour target optional. Groups are recorded in the sequence
// given by groupOrder, not in their order of storage.
void FramebufferRenderer::recordFramebuffer(RenderWorker *worker, uint32_t entryIndex) {
    const FramebufferEntry &entry = entries[entryIndex];
    const RenderFramebufferStorage &storage = *entry.framebufferStorage;
    // One vector per recording thread keeps its memory from call to call without being shared. It
    // still holds the previous entry's barriers, hence the clear.
    thread_local std::vector<rhi::RenderTextureBarrier> barriers;
    barriers.clear();
    if (storage.colorTarget != nullptr) {
        barriers.emplace_back(storage.colorTarget->texture.get(), Layout::COLOR_WRITE);
    } else if (storage.depthTarget->dummyTexture != nullptr) {
        barriers.emplace_back(storage.depthTarget->dummyTexture.get(), Layout::COLOR_WRITE);
    }
    barriers.emplace_back(storage.depthTarget->texture.get(), Layout::DEPTH_WRITE);
    rhi::RenderCommandList *list = worker->commandList.get();
    list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, barriers.data(), uint32_t(barriers.size()));
    list->setFramebuffer(storage.framebuffer.get());
    // Zero agrees with the DEPTH_WRITE barrier and the framebuffer just bound. From here on only
    // switchDepthMode changes the value, together with the layout.
    uint8_t depthMode = 0;
    for (uint32_t groupIndex : entry.groupOrder) {
        // The previous group may have ended with read-only depth, so the attachment is made
        // writable again before the next one.
        switchDepthMode(worker, storage, 0, depthMode);
        recordDrawGroup(worker, entry, storage, entry.groups[groupIndex], depthMode);
    }
}

// Compares each instance with the state of the last one and records only what differs. The depth
// mode is a reference because it outlives the group: recordFramebuffer has to know how the
// attachment was left.
void FramebufferRenderer::recordDrawGroup(RenderWorker *worker, const FramebufferEntry &entry,
                                          const RenderFramebufferStorage &storage, const std::vector<uint32_t> &group,
                                          uint8_t &depthMode) {
    rhi::RenderCommandList *list = worker->commandList.get();
    GroupState state;
    // Reads depthMode at the time of the call, so it has to run after switchDepthMode, not before.
    auto bindSet3 = [&] {
        list->setGraphicsDescriptorSet(depthMode == 0 ? entry.depthWriteSet->get() : entry.depthReadSet->get(), 3);
    };
    for (uint32_t i : group) {
        const RenderInstance &n = instances[i];
        switch (n.type) {
        case Type::Triangles:
        case Type::RawTriangles:
        case Type::Rectangles: {
            // Every group binds the raster state before its first draw, with
            // or without a colour target.
            if (!state.rasterBound) {
                bindRasterState(worker, entry, depthMode);
                state.rasterBound = true;
            }
            const bool testZIndices = (n.flags & UseTestZIndices) != 0;
            // The index buffer matters only to Triangles, the one type drawn with indices. Two
            // runs of Triangles therefore need a rebind between them when one reads the tested
            // indices and the other the original ones.
            if (n.type != state.type || (n.type == Type::Triangles && testZIndices != state.testZIndices)) {
                if (n.type == Type::Triangles) {
                    list->setVertexBuffers(0, triangleVertexViews, 3, inputSlots);
                    list->setIndexBuffer(testZIndices ? &testZIndexView : &faceIndexView);
                    state.testZIndices = testZIndices;
                } else {
                    list->setVertexBuffers(0, rectVertexViews, 3, inputSlots);
                }
                state.type = n.type;
            }
            // Leaves the switch, not the loop. The buffers bound above are already noted in the
            // state, so the next instance can rely on them.
            if (isEmpty(n.scissor)) {
                break;
            }
            const uint32_t omL = n.shaderDescription.omL;
            // Bits 10 and 11 both set ask for read-only depth and win over bit 0x20: 0xC20 gives
            // (0xC20 >> 10) & 3 = 3 and takes the first branch. With neither condition the draw
            // keeps the mode that the draws before it left.
            if (((omL >> 10) & 3) == 3) {
                if (switchDepthMode(worker, storage, 1, depthMode)) {
                    bindSet3();
                }
            } else if ((omL & 0x20) != 0) {
                if (switchDepthMode(worker, storage, 0, depthMode)) {
                    bindSet3();
                }
            }
            if (!(n.scissor == state.scissor)) {
                const RenderTarget &attachment = storage.colorTarget != nullptr ? *storage.colorTarget : *storage.depthTarget;
                const rhi::RenderRect scissor = clampToTarget(n.scissor, attachment);
                list->setScissors(&scissor, 1);
                state.scissor = n.scissor;
            }
            // Compared by pointer, so two instances share a bind only when they hold the same
            // pipeline object.
            if (n.pipeline != state.pipeline) {
                list->setPipeline(n.pipeline);
                state.pipeline = n.pipeline;
            }
            RasterParams params;
            // The position in instances, not in the group, so it stays the same however the groups
            // are ordered.
            params.renderIndex = i;
            params.screenScale[0] = n.screenScale.x;
            params.screenScale[1] = n.screenScale.y;
            params.screenOffset[0] = n.screenOffset.x;
            params.screenOffset[1] = n.screenOffset.y;
            list->setGraphicsPushConstants(0, &params, 0, sizeof(params));
            // For Triangles start is the first index, for the other types the first vertex. With
            // start 12 and triangleCount 2 the draw covers elements 12 to 17.
            auto draw = [&] {
                if (n.type == Type::Triangles) {
                    list->drawIndexedInstanced(3 * n.triangleCount, 1, n.start, 0, 0);
                } else {
                    list->drawInstanced(3 * n.triangleCount, 1, n.start, 0);
                }
            };
            draw();
            // The noise is added by drawing the same geometry again with other pipelines, while
            // buffers, scissor and push constants stay as they are. The negative variant takes one
            // extra draw, the other an add and a subtract.
            if ((n.flags & PostBlendNoise) != 0) {
                if ((n.flags & PostBlendNoiseNegative) != 0) {
                    list->setPipeline(postBlendNoiseNegativePipeline);
                    draw();
                } else {
                    list->setPipeline(postBlendNoiseAddPipeline);
                    draw();
                    list->setPipeline(postBlendNoiseSubtractPipeline);
                    draw();
                }
                // A noise pipeline is bound now, so the cached pointer no longer holds. Null makes
                // the next draw bind its own.
                state.pipeline = nullptr;
            }
            break;
        }
        case Type::Fill: {
            const RenderTarget &fillTarget = storage.colorTarget != nullptr ? *storage.colorTarget : *storage.depthTarget;
            const rhi::RenderRect full = {0, 0, int32_t(fillTarget.width), int32_t(fillTarget.height)};
            // Compared before clamping: {-8, 0, 320, 240} on a 320 by 240 target is not whole and
            // is cleared through one clamped rectangle. An exact match is cleared without a
            // rectangle.
            const bool whole = n.clearRect == full;
            const rhi::RenderRect rect = clampToTarget(n.clearRect, fillTarget);
            if (!whole && isEmpty(rect)) {
                break;
            }
            if (storage.colorTarget != nullptr) {
                const rhi::RenderColor color{n.clearColor[0], n.clearColor[1], n.clearColor[2], n.clearColor[3]};
                list->clearColor(0, color, whole ? nullptr : &rect, whole ? 0 : 1);
            } else {
                list->clearDepth(true, false, n.clearDepth, 0, whole ? nullptr : &rect, whole ? 0 : 1);
            }
            break;
        }
        case Type::VertexTestZ: {
            // The compute program reads the depth texture through depthReadSet, so the attachment
            // has to leave its writable layout first.
            if (switchDepthMode(worker, storage, 1, depthMode) && state.rasterBound) {
                bindSet3();
            }
            // The index buffer goes to compute writes here and back to graphics reads after the
            // dispatch. Without the second barrier a following draw could fetch indices before the
            // program has written them.
            rhi::RenderBufferBarrier write(testZIndexBuffer, rhi::RenderBufferAccess::WRITE);
            list->barriers(rhi::RenderBarrierStage::COMPUTE, &write, 1, nullptr, 0);
            // A pair without colour target takes the sample count of its
            // depth target, made with the same multisampling.
            const RenderTarget &samples = storage.colorTarget != nullptr ? *storage.colorTarget : *storage.depthTarget;
            const ShaderLibrary::Entry &program = samples.multisampling.sampleCount > 1 ? shaderLibrary->rspVertexTestZMS
                                                                                         : shaderLibrary->rspVertexTestZ;
            list->setPipeline(program.pipeline.get());
            list->setComputePipelineLayout(program.layout.get());
            list->setComputePushConstants(0, &n.testZ, 0, sizeof(n.testZ));
            list->setComputeDescriptorSet(vertexTestZSet->get(), 0);
            list->setComputeDescriptorSet(entry.depthReadSet->get(), 1);
            list->dispatch(1, 1, 1);
            rhi::RenderBufferBarrier read(testZIndexBuffer, rhi::RenderBufferAccess::READ);
            list->barriers(rhi::RenderBarrierStage::GRAPHICS, &read, 1, nullptr, 0);
            // The compute pipeline has replaced the graphics one, so every cached bind is
            // forgotten and the next draw sets its buffers, scissor and pipeline again. The raster
            // state is rebound at once, in the read-only mode chosen above.
            state = GroupState();
            bindRasterState(worker, entry, depthMode);
            state.rasterBound = true;
            break;
        }
        default:
            break;
        }
    }
    // Reached after every group, even one whose instances were all skipped.
    if (storage.colorTarget != nullptr) {
        storage.colorTarget->markForResolve();
    }
    storage.depthTarget->markForResolve();
}

}  // namespace DLR
