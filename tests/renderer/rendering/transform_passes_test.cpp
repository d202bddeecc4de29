// The transform passes' counts, dispatches and barriers on the recording fake.
#include <gtest/gtest.h>

#include "dlr/rendering/transform_passes.h"
#include "recording_fixture.h"

namespace {

// Prepares the vertex and world transform passes from a workload and checks the compute commands
// they record. A test adds vertices, uploads them, calls prepare, which takes the vertices not yet
// processed and writes the descriptors, and then records the command list. The workload's process
// buffers remember how far earlier calls got, so a test that wants all vertices again resets the
// ranges first.
class TransformPassTest : public dlr_test::RecordingRenderTest {
protected:
    DLR::VertexTransformPass vertexPass{&device};
    DLR::WorldTransformPass worldPass{&device};

    DLR::TransformPassParams params() {
        return {&worker, &workload, &workload.gpuBuffers, &workload.processBuffers, 0.25f, 0.75f};
    }
    DLR::WorldTransformPassParams worldParams() {
        // The weights are given by position, and this struct takes the current frame's before the
        // previous one's, the reverse of params(). Both passes thus end up with 0.25 for the
        // previous frame and 0.75 for the current one.
        return {&worker, &workload, &workload.gpuBuffers, &workload.processBuffers, 0.75f, 0.25f};
    }
    std::vector<std::string> recordVertexPass() {
        device.log.clear();
        vertexPass.recordCommandList(&worker, library, workload.processBuffers);
        return commandNames();
    }
};

// One complete dispatch with a barrier on either side; comparing whole lists also rules out a
// second dispatch.
const std::vector<std::string> Dispatch = {"barriers", "setPipeline", "setComputePipelineLayout",
                                           "setComputePushConstants", "setComputeDescriptorSet", "dispatch", "barriers"};

TEST_F(TransformPassTest, NoVerticesRecordNothingAndModificationsAloneOnlyTheirDispatch) {
    upload();
    vertexPass.prepare(params());
    EXPECT_EQ(vertexPass.vertexCount, 0u);
    EXPECT_TRUE(recordVertexPass().empty());

    // Each modification takes two words, so these four make a modifyCount of 2, and both fit in
    // one group.
    workload.modifyPosUints = {0, 0x00100020, 1, 0x8000};
    upload();
    vertexPass.prepare(params());
    EXPECT_EQ(vertexPass.modifyCount, 2u);
    EXPECT_EQ(recordVertexPass(), Dispatch);
    EXPECT_EQ(calls("RenderCommandList::setComputePushConstants")[0].args[3], sizeof(DLR::RSPModifyCB));
    EXPECT_EQ(calls("RenderCommandList::dispatch")[0].args[1], 1u);
}

TEST_F(TransformPassTest, GroupsOfSixtyFourVertices) {
    struct Case {
        uint32_t vertices, groups;
    };
    // The group count is rounded up: 64 vertices fill one group, 65 need (65 + 63) / 64 = 2 and
    // 200 need 263 / 64 = 4.
    for (const Case c : {Case{1, 1}, Case{64, 1}, Case{65, 2}, Case{200, 4}}) {
        // addVertices appends, so without the reset the counts of the cases would add up.
        workload.reset();
        addVertices(c.vertices);
        upload();
        workload.resetVertexProcessRanges();
        vertexPass.prepare(params());
        EXPECT_EQ(recordVertexPass(), Dispatch) << c.vertices;
        ASSERT_EQ(count("RenderCommandList::dispatch"), 1u);
        EXPECT_EQ(calls("RenderCommandList::dispatch")[0].args[1], c.groups) << c.vertices;
        EXPECT_EQ(vertexPass.vertexStart, 0u);
        EXPECT_EQ(vertexPass.prevFrameWeight, 0.25f);
        EXPECT_EQ(vertexPass.curFrameWeight, 0.75f);
        // Compute writes three outputs, then the draws read them.
        const auto barriers = calls("RenderCommandList::barriers");
        EXPECT_EQ(barriers[0].args[1], uint64_t(rhi::RenderBarrierStage::COMPUTE));
        EXPECT_EQ(barriers[0].args[2], 3u);
        EXPECT_EQ(barriers[1].args[1], uint64_t(rhi::RenderBarrierStage::GRAPHICS));
    }
}

TEST_F(TransformPassTest, ASecondPrepareWithoutResetTakesOnlyNewVertices) {
    addVertices(10);
    upload();
    vertexPass.prepare(params());
    EXPECT_EQ(vertexPass.vertexCount, 10u);
    // Progress is kept in bytes: 10 vertices of 16 bytes here and of 8 bytes in the next buffer.
    EXPECT_EQ(workload.processBuffers[0].processed, 160u);
    EXPECT_EQ(workload.processBuffers[1].processed, 80u);
    vertexPass.prepare(params());
    EXPECT_EQ(vertexPass.vertexCount, 0u);
    EXPECT_TRUE(recordVertexPass().empty());

    addVertices(3);
    upload();
    vertexPass.prepare(params());
    // The range continues where the first prepare stopped, so just vertices 10 to 12 are
    // processed.
    EXPECT_EQ(vertexPass.vertexStart, 10u);
    EXPECT_EQ(vertexPass.vertexCount, 3u);
}

// The signed normals read the colours' second view; with one view only the
// buffer is bound, without a view.
TEST_F(TransformPassTest, NormalsTakeTheSecondFormattedView) {
    addVertices(4);
    upload();
    auto normView = [&] {
        device.log.clear();
        vertexPass.prepare(params());
        const uint64_t set = rhi_test::ptr(vertexPass.transformSet.get());
        const uint32_t index = vertexPass.transformSet.builderIndices[vertexPass.transformSet.srcNorm];
        for (const rhi_test::RecordedCall &call : calls("RenderDescriptorSet::setBuffer")) {
            if (call.args[0] == set && call.args[1] == index) {
                return call.args[4];
            }
        }
        // The returned 0 would otherwise pass for a buffer bound without a view, so a missing
        // write has to be reported on its own.
        ADD_FAILURE() << "srcNorm was not written";
        return uint64_t(0);
    };
    DLR::BufferUploadTarget &colors = workload.gpuBuffer(DLR::Destination::NormColBytes);
    ASSERT_EQ(colors.views.size(), 2u);
    EXPECT_EQ(normView(), rhi_test::ptr(colors.views[1].get()));
    // By now the vertices are processed and the next prepare finds no new ones, but it must still
    // write the descriptor.
    colors.views.pop_back();
    EXPECT_EQ(normView(), 0u);
}

TEST_F(TransformPassTest, TheWorldPassDispatchesBetweenComputeBarriers) {
    upload();
    worldPass.prepare(worldParams());
    device.log.clear();
    worldPass.recordCommandList(&worker, library, workload.processBuffers);
    EXPECT_TRUE(commandNames().empty());

    addVertices(65);
    upload();
    workload.resetWorldProcessRanges();
    // The earlier prepare saw no vertices; resetting the range makes this one cover all 65, which
    // is 65 * 16 = 1040 bytes and two groups.
    worldPass.prepare(worldParams());
    EXPECT_EQ(worldPass.prevFrameWeight, 0.25f);
    EXPECT_EQ(worldPass.curFrameWeight, 0.75f);
    EXPECT_EQ(workload.processBuffers[5].processed, 65u * 16);
    device.log.clear();
    worldPass.recordCommandList(&worker, library, workload.processBuffers);
    EXPECT_EQ(commandNames(), Dispatch);
    EXPECT_EQ(calls("RenderCommandList::dispatch")[0].args[1], 2u);
    for (const rhi_test::RecordedCall &barrier : calls("RenderCommandList::barriers")) {
        // Unlike the vertex pass, whose last barrier leads to the graphics stage, both barriers
        // here stay in compute.
        EXPECT_EQ(barrier.args[1], uint64_t(rhi::RenderBarrierStage::COMPUTE));
        EXPECT_EQ(barrier.args[2], 3u);
    }
}

}  // namespace
