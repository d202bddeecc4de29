// Recording of framebuffer entries on the recording fake: binds that are
// filtered, depth-mode switches, clears, noise passes and vertex-test-Z
// dispatches.
#include <gtest/gtest.h>

#include "renderer_fixture.h"

namespace {

using dlr_test::pixels;
using rhi_test::ptr;

// Records one framebuffer pair at a time and checks the command-list calls that result. A test
// uploads the workload's arrays, gives the pair a scissor, projections and calls, then has the
// renderer add the pair, upload its own buffers and record entry 0. The log is cleared just before
// recording, so counts, order and arguments describe the recording alone. The constants are
// other-mode bits: DepthUpdate and Decal belong in the low word and Fill in the high word, so each
// has to go to the matching parameter of addCall.
constexpr uint32_t DepthUpdate = 0x20, Decal = 3u << 10, Fill = 3u << 20;

class RecordingTest : public dlr_test::RendererTest {
protected:
    // Adds the pair and records it alone.
    std::vector<std::string> record(bool withColor = true) {
        // The frame is started first, then the pair is added, then its data is uploaded, and
        // recording works from the result. Clearing the log any earlier would mix the upload's
        // calls into the counts.
        beginFrame();
        renderer->addFramebufferPair(pairParams(withColor));
        renderer->uploadBuffers(&worker, workload.gpuBuffers, workload.processBuffers);
        device.log.clear();
        renderer->recordFramebuffer(&worker, 0);
        return commandNames();
    }
    // args[1] is the descriptor set that was bound and args[2] its index. The set at index 3
    // follows the depth mode, so the returned list shows the mode switches in order.
    std::vector<uint64_t> set3Binds() const {
        std::vector<uint64_t> sets;
        for (const auto &call : calls("RenderCommandList::setGraphicsDescriptorSet")) {
            if (call.args[2] == 3) {
                sets.push_back(call.args[1]);
            }
        }
        return sets;
    }
    // Both depth sets are reached through entry 0, so these two helpers need a pair to have been
    // added first.
    uint64_t readSet() const { return ptr(renderer->entries[0].depthReadSet->get()); }
    uint64_t writeSet() const { return ptr(renderer->entries[0].depthWriteSet->get()); }
};

TEST_F(RecordingTest, ADrawGroupBindsPipelineAndScissorOnce) {
    upload();
    pair().scissorRect = pixels(0, 0, 320, 240);
    pair().addProjection(0, DLR::Projection::Rectangle);
    addCall(pixels(0, 0, 320, 240)).rect = pixels(0, 0, 320, 240);
    // Scissor and other mode equal those of the call before and just the rectangle differs, so the
    // bound state is shared while push constants and draw repeat.
    addCall(pixels(0, 0, 320, 240)).rect = pixels(10, 10, 20, 20);
    const auto names = record();
    EXPECT_EQ(count("RenderCommandList::setPipeline"), 1u);
    EXPECT_EQ(count("RenderCommandList::setScissors"), 1u);
    EXPECT_EQ(count("RenderCommandList::setVertexBuffers"), 1u);
    EXPECT_EQ(count("RenderCommandList::setGraphicsPushConstants"), 2u);
    ASSERT_EQ(count("RenderCommandList::drawInstanced"), 2u);
    // Two triangles, the default count in addCall, of three vertices each.
    EXPECT_EQ(calls("RenderCommandList::drawInstanced")[1].args[1], 6u);
    EXPECT_EQ(set3Binds(), std::vector<uint64_t>{writeSet()});
    EXPECT_EQ(names.front(), "barriers");
    EXPECT_TRUE(color.resolvedTextureDirty);
}

TEST_F(RecordingTest, DecalAndDepthWritingDrawsSwitchTheDepthMode) {
    upload();
    pair().scissorRect = pixels(0, 0, 320, 240);
    pair().addProjection(0, DLR::Projection::Triangle);
    // The entry opens with the writable depth framebuffer, so the first call already causes a
    // switch: write at the start, read for the decal, write again for the depth update.
    addCall(pixels(0, 0, 320, 240), Decal);
    addCall(pixels(0, 0, 320, 240), DepthUpdate);
    addCall(pixels(0, 0, 320, 240), 0);  // keeps the mode
    record();
    DLR::RenderFramebufferStorage &s = storage();
    const auto framebufferBinds = calls("RenderCommandList::setFramebuffer");
    ASSERT_EQ(framebufferBinds.size(), 3u);
    EXPECT_EQ(framebufferBinds[0].args[1], ptr(s.framebuffer.get()));
    EXPECT_EQ(framebufferBinds[1].args[1], ptr(s.readOnlyDepthFramebuffer.get()));
    EXPECT_EQ(framebufferBinds[2].args[1], ptr(s.framebuffer.get()));
    // The entry's barrier, then one per switch.
    EXPECT_EQ(count("RenderCommandList::barriers"), 3u);
    EXPECT_EQ(set3Binds(), (std::vector<uint64_t>{writeSet(), readSet(), writeSet()}));
}

TEST_F(RecordingTest, FullSizeFillsClearWithoutRectangles) {
    upload();
    pair().scissorRect = pixels(0, 0, 320, 240);
    pair().addProjection(0, DLR::Projection::Rectangle);
    addCall(pixels(0, 0, 320, 240), 0, Fill).rect = pixels(0, 0, 320, 240);
    // This covers 20 x 20 pixels of a 320 x 240 target, so the clear needs one rectangle; the fill
    // above covers the whole target and passes none.
    addCall(pixels(0, 0, 320, 240), 0, Fill).rect = pixels(10, 20, 30, 40);
    const auto names = record();
    const auto clears = calls("RenderCommandList::clearColor");
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0].args[2], 0u);
    EXPECT_EQ(clears[1].args[2], 1u);
    // Fills alone bind no raster state.
    EXPECT_EQ(count("RenderCommandList::setGraphicsPipelineLayout"), 0u);
}

// A pair without colour target binds the raster state before its draws and
// clears its depth for fills.
TEST_F(RecordingTest, APairWithoutColourTargetBindsTheRasterStateForItsDraws) {
    upload();
    pair().scissorRect = pixels(0, 0, 320, 240);
    pair().addProjection(0, DLR::Projection::Rectangle);
    // With no colour target to fill, this call is the one expected to become the clearDepth; the
    // next one is the draw.
    addCall(pixels(0, 0, 320, 240), 0, Fill).rect = pixels(0, 0, 320, 240);
    addCall(pixels(0, 0, 320, 240), DepthUpdate).rect = pixels(0, 0, 320, 240);
    const auto names = record(false);
    EXPECT_EQ(count("RenderCommandList::clearDepth"), 1u);
    const auto layout = std::find(names.begin(), names.end(), "setGraphicsPipelineLayout");
    const auto draw = std::find(names.begin(), names.end(), "drawInstanced");
    ASSERT_NE(layout, names.end());
    ASSERT_NE(draw, names.end());
    // Both iterators point into names, which keeps the order of the log, so the smaller one was
    // recorded first.
    EXPECT_LT(layout, draw);
    EXPECT_EQ(count("RenderCommandList::setGraphicsDescriptorSet"), 4u);
    EXPECT_FALSE(color.resolvedTextureDirty);
    EXPECT_TRUE(depth.resolvedTextureDirty);
}

TEST_F(RecordingTest, PostBlendNoiseDrawsTwiceMoreAndForgetsThePipeline) {
    upload();
    pair().scissorRect = pixels(0, 0, 320, 240);
    pair().addProjection(0, DLR::Projection::Rectangle);
    addCall(pixels(0, 0, 320, 240), 0, 2u << 6).rect = pixels(0, 0, 320, 240);
    addCall(pixels(0, 0, 320, 240), 0, 2u << 6).rect = pixels(0, 0, 320, 240);
    // record() offers no way to set postBlendNoise, so its steps are repeated here with that
    // parameter changed.
    beginFrame();
    auto params = pairParams();
    params.postBlendNoise = true;
    renderer->addFramebufferPair(params);
    renderer->uploadBuffers(&worker, workload.gpuBuffers, workload.processBuffers);
    device.log.clear();
    renderer->recordFramebuffer(&worker, 0);
    // Each call gives its own draw, the add pass and the subtract pass: 2 * 3 = 6. The passes
    // replace the bound pipeline, so the second call must bind its own again although it equals
    // the first; otherwise it would draw with the subtract pipeline.
    EXPECT_EQ(count("RenderCommandList::drawInstanced"), 6u);
    const auto pipelines = calls("RenderCommandList::setPipeline");
    ASSERT_EQ(pipelines.size(), 6u);
    EXPECT_EQ(pipelines[1].args[1], ptr(renderer->postBlendNoiseAddPipeline));
    EXPECT_EQ(pipelines[2].args[1], ptr(renderer->postBlendNoiseSubtractPipeline));
    EXPECT_EQ(pipelines[3].args[1], pipelines[0].args[1]) << "the next draw binds its pipeline again";
}

TEST_F(RecordingTest, AnEmptyScissorSkipsTheDrawButNotItsStreams) {
    addVertices(3);
    workload.faceIndices = {0, 1, 2};
    upload();
    pair().scissorRect = pixels(0, 0, 320, 240);
    pair().addProjection(0, DLR::Projection::Rectangle);
    addCall(pixels(0, 0, 320, 240)).rect = pixels(0, 0, 320, 240);
    workload.viewportValues[0] = DLR::DrawCall::NoOrigin;
    pair().addProjection(0, DLR::Projection::Perspective);
    // Left equals right and top equals bottom, so there is nothing to draw. The call still changes
    // the streams: one vertex-buffer bind comes from the rectangle, the second from here together
    // with the index buffer.
    addCall(pixels(5, 5, 5, 5), 0, 0, 1);
    record();
    EXPECT_EQ(count("RenderCommandList::setVertexBuffers"), 2u);
    EXPECT_EQ(count("RenderCommandList::setIndexBuffer"), 1u);
    EXPECT_EQ(count("RenderCommandList::drawIndexedInstanced"), 0u);
}

// In a pair without colour target the test takes the depth target's sample
// count; the raster state is bound again after the dispatch.
TEST_F(RecordingTest, VertexTestZDispatchesWithTheDepthReadOnly) {
    addVertices(3);
    workload.faceIndices = {0, 1, 2, 0, 1, 2};
    workload.testZIndexCount = 3;
    upload();
    workload.viewportValues[0] = DLR::DrawCall::NoOrigin;
    pair().scissorRect = pixels(0, 0, 320, 240);
    pair().addProjection(0, DLR::Projection::Perspective);
    // The calls marked 1 and 2 surround a plain one whose indices start at 3. They give no draw
    // themselves, which is why one indexed draw is expected from three calls.
    addCall(pixels(0, 0, 320, 240), 0, 0, 1).vertexTestZ = 1;
    addCall(pixels(0, 0, 320, 240), 0, 0, 1).faceIndicesStart = 3;
    addCall(pixels(0, 0, 320, 240), 0, 0, 1).vertexTestZ = 2;
    const auto names = record(false);
    const auto dispatch = std::find(names.begin(), names.end(), "dispatch");
    ASSERT_NE(dispatch, names.end());
    EXPECT_EQ(calls("RenderCommandList::setComputePushConstants")[0].args[3], sizeof(DLR::RSPVertexTestZCB));
    const auto computeSets = calls("RenderCommandList::setComputeDescriptorSet");
    ASSERT_EQ(computeSets.size(), 2u);
    EXPECT_EQ(computeSets[1].args[1], readSet());
    // Read-only depth during the dispatch and the filtered draw.
    EXPECT_EQ(calls("RenderCommandList::setFramebuffer").back().args[1], ptr(storage(false).readOnlyDepthFramebuffer.get()));
    EXPECT_EQ(set3Binds().back(), readSet());
    // The search starts at the dispatch, so a layout bound before it cannot satisfy the check.
    const auto layout = std::find(dispatch, names.end(), "setGraphicsPipelineLayout");
    EXPECT_NE(layout, names.end());
    ASSERT_EQ(count("RenderCommandList::drawIndexedInstanced"), 1u);
    EXPECT_EQ(calls("RenderCommandList::setIndexBuffer")[0].args[1], ptr(&renderer->testZIndexView));
}

}  // namespace
