// The framebuffer renderer on the recording fake: a raster shader cache with
// its ubershader set, a colour and a depth target of 320 x 240 and their
// framebuffers, and a workload whose first pair the tests fill.
#pragma once

#include <memory>

#include "dlr/framebuffers/render_target.h"
#include "dlr/framebuffers/render_target_manager.h"
#include "dlr/rendering/framebuffer_renderer.h"
#include "dlr/gpu_core/multisampling.h"
#include "dlr/gpu_core/raster_shader_cache.h"
#include "recording_fixture.h"

namespace dlr_test {

// A rectangle of whole console pixels in 10.2.
inline DLR::FixedRect pixels(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Two fraction bits make a pixel four units, so 320 becomes 1280.
    return DLR::FixedRect(left * 4, top * 4, right * 4, bottom * 4);
}

// Prepares what a framebuffer pair needs to be recorded. Tests fill pair() through addProjection
// and addCall, then hand pairParams() to the renderer after beginFrame(). The renderer is declared
// last, so it is destroyed before the framebuffers, targets and shader cache it works with.
class RendererTest : public RecordingRenderTest {
protected:
    static constexpr uint32_t ColorAddress = 0x100000, DepthAddress = 0x200000;

    DLR::RasterShaderCache cache{1, 1};
    DLR::RenderTarget color{ColorAddress, 1, rhi::RenderMultisampling(), false};
    DLR::RenderTarget depth{DepthAddress, 2, rhi::RenderMultisampling(), false};
    DLR::RenderFramebufferManager framebuffers{&device};
    std::unique_ptr<DLR::FramebufferRenderer> renderer;

    void SetUp() override {
        cache.setup(&device, rhi::RenderShaderFormat::SPIRV, library, DLR::createMultisampling(1, false));
        // Pipeline creation is waited for, so that no test starts while the ubershader's pipelines
        // are still being made.
        cache.getUberShader()->waitForPipelineCreation();
        color.setupColor(&worker, 320, 240);
        depth.setupDepth(&worker, 320, 240);
        renderer = std::make_unique<DLR::FramebufferRenderer>(&worker, &library);
    }

    DLR::RenderFramebufferStorage &storage(bool withColor = true) {
        DLR::RenderFramebufferKey key;
        // The last key value repeats the second constructor argument of the target, 2 for depth
        // and 1 for colour. Leaving out the colour key selects a different storage, so withColor
        // must be the same when recording and when comparing.
        key.depthTargetKey = DLR::RenderTargetKey(DepthAddress, 320, 2, 2);
        if (withColor) {
            key.colorTargetKey = DLR::RenderTargetKey(ColorAddress, 320, 2, 1);
        }
        return framebuffers.get(key, withColor ? &color : nullptr, &depth);
    }

    DLR::FramebufferRenderer::PairParams pairParams(bool withColor = true) {
        DLR::FramebufferRenderer::PairParams params;
        // The parameters point at the fixture's own members, so later changes to the workload are
        // seen through them.
        params.worker = &worker;
        params.framebufferStorage = &storage(withColor);
        params.workload = &workload;
        params.pairIndex = 0;
        params.fbWidth = 320;
        params.targetWidth = 320;
        params.targetHeight = 240;
        params.rasterShaderCache = &cache;
        return params;
    }

    DLR::FramebufferPair &pair() { return workload.framebufferPairs[0]; }

    // A call of the pair's last projection with this scissor and other mode.
    DLR::DrawCall &addCall(DLR::FixedRect scissor, uint32_t omL = 0, uint32_t omH = 0, uint32_t triangles = 2) {
        DLR::DrawCall call;
        call.uid = workload.drawCallCounter++;
        call.scissorRect = scissor;
        // The same two words go into otherMode and renderParams; keep them equal so that both
        // describe one mode.
        call.otherMode = {omL, omH};
        call.renderParams.omL = omL;
        call.renderParams.omH = omH;
        call.triangleCount = triangles;
        pair().addDrawCall(call);
        // Needs a projection added before, since the index is the count minus one. The reference
        // is to the stored call, not the local one, so tests can still set its rect or indices;
        // use it before adding another call.
        DLR::Projection &projection = pair().projections[pair().projectionCount - 1];
        return projection.drawCalls[projection.drawCallCount - 1];
    }

    void beginFrame() {
        renderer->startFrame(&worker, false, 1.0f, rhi::RenderMultisampling());
    }

    const DLR::FramebufferRenderer::RenderInstance &instance(uint32_t i) const { return renderer->instances.at(i); }
};

}  // namespace dlr_test
