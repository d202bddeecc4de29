// The interpolation stages over frame records of the real matcher: aspect
// correction of projections, tile and look-at blends, and a world transform
// moving by a fixed step drawn halfway between two game frames.
#include <gtest/gtest.h>

#include "dlr/app/interpolation_stages.h"
#include "matching_fixture.h"
#include "workload_builder.h"

using namespace match_test;
using DLR::float4x4;
using DLR::Projection;

namespace {

struct InterpolationStagesTest : MatchingFixture {
    DLR::InterpolationInput input(float weight, float previousWeight = 0.0f, float aspect = 1.0f) {
        DLR::InterpolationInput in;
        in.worker = &worker;
        in.workloadQueue = &queue;
        in.currentMatch = &records[current];
        in.previousMatch = &records[current ^ 1];
        in.curFrameWeight = weight;
        in.prevFrameWeight = previousWeight;
        in.aspectRatioScale = aspect;
        return in;
    }
};

// A perspective camera whose projection scissor spans the pair's.
uint32_t cameraPair(WorkloadBuilder &b, uint32_t groupIndex) {
    const uint32_t camera = b.addCamera(float4x4::identity(), scaling(2, 3, 1), groupIndex);
    b.addPair(0x100000);
    b.addProjection(Projection::Perspective, camera);
    b.addCall(0, 0);
    b.pair().scissorRect = DLR::FixedRect(0, 0, 1280, 960);
    b.pair().projections[0].scissorRect = b.pair().scissorRect;
    return camera;
}

}  // namespace

// 4:3 drawn on 16:9: a group that asks for the correction gets column 0 of
// its projection scaled by 3/4 even on the first frame, which has no pairing;
// an automatic group whose viewport is no full-width strip keeps it.
TEST_F(InterpolationStagesTest, AspectCorrectionWithoutAPairing) {
    WorkloadBuilder b(slot(0));
    DLR::TransformGroup corrected = DLR::TransformGroup::defaults();
    corrected.aspectMode = 2;
    const uint32_t camera = cameraPair(b, b.addGroup(corrected));
    step(0);
    DLR::TransformInterpolationStage stage;
    stage.interpolate(input(1.0f, 0.0f, 4.0f / 3.0f));
    const float4x4 &proj = slot(0).interpolatedProjTransforms[camera];
    EXPECT_FLOAT_EQ(proj[0][0], 1.5f);
    EXPECT_FLOAT_EQ(proj[1][1], 3.0f) << "only column 0";
    EXPECT_EQ(slot(0).interpolatedViewProjTransforms[camera], slot(0).interpolatedViewTransforms[camera] * proj);
    EXPECT_EQ(slot(0).prevProjTransforms[camera], proj) << "no pairing: the previous drawing is the same";

    DLR::TransformGroup fixed = DLR::TransformGroup::defaults();
    fixed.aspectMode = 1;
    WorkloadBuilder again(slot(1));
    const uint32_t kept = cameraPair(again, again.addGroup(fixed));
    step(1);
    stage.interpolate(input(1.0f, 0.0f, 4.0f / 3.0f));
    EXPECT_FLOAT_EQ(slot(1).interpolatedProjTransforms[kept][0][0], 2.0f);
}

TEST_F(InterpolationStagesTest, TilesAndLookAtsBlendFromTheirStart) {
    DLR::Workload &w = slot(0);
    w.rdpTiles.resize(2);
    w.rdpTiles[0].uls = 20.0f;
    w.rdpTiles[0].lrs = 40.0f;
    w.rdpTiles[1].uls = 7.0f;
    w.rspLookAt.resize(1);
    w.rspLookAt[0].x[0] = 1.0f;
    w.rspLookAt[0].y[1] = 1.0f;
    DLR::FrameMatching &frame = records[current];
    frame.workloadCursors = {0};
    frame.workloads.resize(4);
    DLR::WorkloadMatching &m = frame.workloads[0];
    m.valid = true;
    m.tileMatches.resize(2);
    m.tileMatches[0].matched = true;
    m.tileMatches[0].base = DLR::float4(10.0f, 0.0f, 30.0f, 0.0f);
    m.lookAtMatches.resize(1);
    m.lookAtMatches[0].matched = true;
    m.lookAtMatches[0].deltaX = DLR::float4(0.5f, 0.0f, 0.0f, 0.0f);

    DLR::InterpolationStageC tiles;
    tiles.interpolate(input(0.5f));
    EXPECT_FLOAT_EQ(w.interpolatedRdpTiles[0].uls, 15.0f);
    EXPECT_FLOAT_EQ(w.interpolatedRdpTiles[0].lrs, 35.0f);
    EXPECT_FLOAT_EQ(w.interpolatedRdpTiles[1].uls, 7.0f) << "an unmatched tile is copied";

    DLR::InterpolationStageD lookAts;
    lookAts.interpolate(input(0.0f));
    EXPECT_FLOAT_EQ(w.interpolatedRspLookAt[0].x[0], 0.5f) << "weight 0: the older frame's vector";
    lookAts.interpolate(input(1.0f));
    EXPECT_FLOAT_EQ(w.interpolatedRspLookAt[0].x[0], 1.0f);
    EXPECT_FLOAT_EQ(w.interpolatedRspLookAt[0].y[1], 1.0f);

    // Uploads: one entry per paired workload, into its own buffers.
    tiles.setup(&device);
    tiles.upload(input(0.5f));
    ASSERT_EQ(tiles.uploads.size(), 1u);
    EXPECT_EQ(tiles.uploads[0].target, &w.gpuBuffer(DLR::Destination::RdpTiles));
    EXPECT_EQ(tiles.uploads[0].stride, 64u);
    tiles.uploader->waitForIdle();
    m.valid = false;
    tiles.upload(input(0.5f));
    EXPECT_TRUE(tiles.uploads.empty());
}

// A world transform that the matcher paired by its id, moving 2 units a
// game frame: at a game rate of 30 shown at 60 the first display frame has
// weight 1/2 and draws it halfway, the inverse transpose follows.
TEST_F(InterpolationStagesTest, PairedTransformDrawnHalfway) {
    for (uint32_t frame = 0; frame < 3; frame++) {
        WorkloadBuilder b(slot(frame));
        cameraPair(b, 0);
        const uint16_t t = uint16_t(b.addWorld(translation(2.0f * float(frame), 0, 0), b.addGroup(group(7)), {{0, 0, 0, 0, 0}}));
        b.addCall(t, t);
        step(frame);
    }
    ASSERT_TRUE(records[current].workloads[2].valid);
    ASSERT_TRUE(records[current].workloads[2].worldTransformMatches[1].matched);

    DLR::WorkloadQueue::Schedule schedule;
    float deltaTime = 0.0f;
    ASSERT_EQ(schedule.plan(true, 30, 60, deltaTime), 2);
    float previousWeight = 0.0f, currentWeight = 0.0f;
    schedule.weights(30, 60, previousWeight, currentWeight);
    EXPECT_FLOAT_EQ(currentWeight, 0.5f);

    DLR::WorldInterpolationStage stage;
    stage.interpolate(input(currentWeight, previousWeight));
    const DLR::Workload &w = slot(2);
    ASSERT_EQ(w.interpolatedWorldTransforms.size(), w.worldTransforms.size());
    EXPECT_NEAR(w.interpolatedWorldTransforms[1][3].x, 3.0f, 1e-4f);
    EXPECT_NEAR(w.prevWorldTransforms[1][3].x, 2.0f, 1e-4f);
    EXPECT_NEAR(w.invTWorldTransforms[1][0].w, -3.0f, 1e-4f) << "the inverse translation, transposed";
}
