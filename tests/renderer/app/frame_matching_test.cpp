#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "dlr/app/frame_matching.h"
#include "dlr/app/workload_queue.h"
#include "recording_render.h"
#include "matching_fixture.h"
#include "workload_builder.h"

using namespace match_test;
using DLR::float4x4;
using DLR::Projection;

namespace {

constexpr uint32_t Auto = DLR::TransformGroup::DefaultId;

struct FrameMatchingTest : match_test::MatchingFixture {
    DLR::FrameMatching &frame() { return records[current]; }
    DLR::WorkloadMatching &matching(uint32_t cursor) { return records[current].workloads[cursor]; }
};

// One perspective camera in one pair drawing the world transforms given.
void cameraWith(WorkloadBuilder &b, const float4x4 &view = float4x4::identity(), uint32_t cameraGroup = 0) {
    const uint32_t camera = b.addCamera(view, float4x4::identity(), cameraGroup);
    b.addPair(0x100000);
    b.addProjection(Projection::Perspective, camera);
}

}  // namespace

// Nothing to group: no pairs, or only rectangles. Four empty, invalid
// workload records in both cases.
TEST_F(FrameMatchingTest, WorkloadsWithoutCamerasGiveNoGroups) {
    WorkloadBuilder empty(slot(0));
    WorkloadBuilder rectangles(slot(1));
    rectangles.addPair(0x100000);
    rectangles.addProjection(Projection::Rectangle, 0);
    rectangles.addCall(0, 0);
    for (uint32_t cursor : {0u, 1u}) {
        step(cursor, false);
        EXPECT_TRUE(frame().perspectiveGroups.empty());
        EXPECT_TRUE(frame().orthographicGroups.empty());
        ASSERT_EQ(frame().workloads.size(), 4u);
        for (const DLR::WorkloadMatching &w : frame().workloads) {
            EXPECT_FALSE(w.valid);
            EXPECT_TRUE(w.viewTransformMatches.empty() && w.worldTransformMatches.empty() && w.tileMatches.empty());
        }
        EXPECT_FALSE(frame().matched);
        EXPECT_EQ(frame().workloadCursors, std::vector<uint32_t>{cursor});
    }
}

// Two pairs, each with one perspective projection: one camera group when
// the targets and the matrices agree.
TEST_F(FrameMatchingTest, ProjectionsOfOneTargetAndCameraShareAGroup) {
    const struct {
        const char *name;
        uint16_t secondWidth;
        uint32_t firstDepth, secondDepth;
        float viewChange;
        size_t groups;
    } cases[] = {
        {"same image, matrices within 1e-6", 320, 0, 0, 5e-7f, 1},
        {"colour width differs", 640, 0, 0, 0.0f, 2},
        {"both use depth at other addresses", 320, 0x200000, 0x300000, 0.0f, 2},
        {"one pair without depth", 320, 0x200000, 0, 0.0f, 1},
        {"view differs", 320, 0, 0, 1e-3f, 2},
    };
    for (const auto &c : cases) {
        WorkloadBuilder b(slot(0));
        float4x4 view = float4x4::identity();
        const uint32_t first = b.addCamera(view, float4x4::identity());
        view[3][0] += c.viewChange;
        const uint32_t second = b.addCamera(view, float4x4::identity());
        b.addPair(0x100000, 320, c.firstDepth);
        b.addProjection(Projection::Perspective, first);
        b.addCall(0, 0);
        b.addPair(0x100000, c.secondWidth, c.secondDepth);
        b.addProjection(Projection::Perspective, second);
        b.addCall(0, 0);
        step(0, false);
        EXPECT_EQ(frame().perspectiveGroups.size(), c.groups) << c.name;
        if (c.groups == 1) {
            EXPECT_EQ(frame().perspectiveGroups[0], (DLR::ProjectionGroup{{0, 0, 0}, {0, 1, 0}})) << c.name;
        }
    }
}

// The frame's lights follow the projection's own in perspective lists only,
// and grouping the same workload again gives the same lists.
TEST_F(FrameMatchingTest, SceneLightsGoToPerspectiveProjectionsOnce) {
    WorkloadBuilder b(slot(0));
    const uint32_t camera = b.addCamera(float4x4::identity(), float4x4::identity());
    b.addPair(0x100000);
    b.addProjection(Projection::Perspective, camera);
    b.addProjection(Projection::Orthographic, camera);
    DLR::LightRecord own, scene0, scene1;
    own.attenuation = 1.0f;
    scene0.attenuation = 2.0f;
    scene1.attenuation = 3.0f;
    b.pair().projections[0].lights.push(own);
    slot(0).sceneLights = {scene0, scene1};
    for (int repeat = 0; repeat < 3; repeat++) {
        step(0, false);
        const DLR::LightList &perspective = b.pair().projections[0].lights;
        ASSERT_EQ(perspective.count, 3u);
        EXPECT_EQ(perspective.records[0].attenuation, 1.0f);
        EXPECT_EQ(perspective.records[1].attenuation, 2.0f);
        EXPECT_EQ(perspective.records[2].attenuation, 3.0f);
        EXPECT_EQ(b.pair().projections[1].lights.count, 0u);
    }
}

// The first frame has no previous cursors: nothing is prepared or uploaded.
TEST_F(FrameMatchingTest, FirstFramePreparesNothing) {
    WorkloadBuilder b(slot(0));
    cameraWith(b);
    b.addWorld(translation(1, 0, 0), b.addGroup(group(7)), {{0, 0, 0, 0, 0}});
    b.addCall(1, 1);
    const DLR::FrameMatchingFlags flags = step(0);
    EXPECT_FALSE(flags.uploaded || flags.tilesChanged || flags.lookAtsChanged);
    EXPECT_TRUE(frame().matched);
    for (const DLR::WorkloadMatching &w : frame().workloads) {
        EXPECT_FALSE(w.valid);
        EXPECT_TRUE(w.worldTransformMatches.empty());
    }
}

// Equal explicit ids pair up in order; a second 7 finds no partner, and a
// transform of group 0 keeps the default state.
TEST_F(FrameMatchingTest, ExplicitIdsPairInOrder) {
    WorkloadBuilder previous(slot(0));
    const uint32_t p7 = previous.addWorld(translation(0, 0, 0), previous.addGroup(group(7)));
    const uint32_t p9 = previous.addWorld(translation(0, 0, 0), previous.addGroup(group(9)));
    previous.addWorld(translation(0, 0, 0), previous.addGroup(group(0)));
    step(0);
    WorkloadBuilder b(slot(1));
    const uint32_t g7 = b.addGroup(group(7));
    const uint32_t first7 = b.addWorld(translation(1, 0, 0), g7);
    const uint32_t second7 = b.addWorld(translation(2, 0, 0), g7);
    const uint32_t nine = b.addWorld(translation(3, 0, 0), b.addGroup(group(9)));
    const uint32_t zero = b.addWorld(translation(4, 0, 0), b.addGroup(group(0)));
    step(1);
    const DLR::WorkloadMatching &w = matching(1);
    ASSERT_TRUE(w.valid);
    EXPECT_EQ(w.previousCursor, 0u);
    EXPECT_TRUE(w.worldTransformMatches[first7].matched);
    EXPECT_EQ(w.worldTransformMatches[first7].previousIndex, p7);
    EXPECT_FALSE(w.worldTransformMatches[second7].matched);
    EXPECT_TRUE(w.worldTransformMatches[nine].matched);
    EXPECT_EQ(w.worldTransformMatches[nine].previousIndex, p9);
    EXPECT_FALSE(w.worldTransformMatches[zero].matched);
    EXPECT_EQ(w.worldTransformMatches[zero].transform.lastTranslationDelta, DLR::float4());
    EXPECT_FALSE(w.worldTransformMatches[zero].transform.interpolateTranslation);
    EXPECT_EQ(w.worldTransformMatches[0].matched, false);
}

// Vertex and texture-coordinate deltas of a transform matched by id.
TEST_F(FrameMatchingTest, DeltasOfMatchedTransforms) {
    const struct {
        const char *name;
        uint8_t vertexMode, texcoordMode;
        std::vector<Vertex> previous, current;
        float period;
        std::vector<float> velocities, texcoordVelocities;  // empty: all stay 0
        bool positions, texcoords;
    } cases[] = {
        {"identical positions", 1, 0, {{1, 2, 3, 0, 0}}, {{1, 2, 3, 0, 0}}, 8092.0f, {}, {}, false, false},
        {"moved positions", 1, 0, {{1, 2, 3, 0, 0}}, {{2, 4, 3, 0, 0}}, 8092.0f, {1, 2, 0}, {}, true, false},
        {"different vertex counts", 1, 1, {{1, 2, 3, 0, 0}}, {{2, 2, 3, 9, 9}, {0, 0, 0, 9, 9}}, 8092.0f, {}, {}, false, false},
        {"texture coordinates wrap by the period", 0, 1, {{0, 0, 0, 0, 100}}, {{0, 0, 0, 5000, 200}}, 8092.0f, {},
         {-3092.0f, 100.0f}, false, true},
        {"no period leaves the delta", 0, 1, {{0, 0, 0, 0, 0}}, {{0, 0, 0, 5000, 0}}, 0.0f, {}, {5000.0f, 0.0f}, false, true},
        {"coordinates follow moved positions", 1, 2, {{0, 0, 0, 0, 0}}, {{1, 0, 0, 7, 0}}, 8092.0f, {1, 0, 0}, {}, true, true},
        {"coordinates of still positions", 0, 2, {{0, 0, 0, 0, 0}}, {{0, 0, 0, 7, 0}}, 8092.0f, {}, {7.0f, 0.0f}, false, true},
    };
    for (const auto &c : cases) {
        DLR::TransformGroup g = group(5);
        g.vertexMode = c.vertexMode;
        g.texcoordMode = c.texcoordMode;
        WorkloadBuilder previous(slot(0), c.period);
        previous.addWorld(translation(0, 0, 0), previous.addGroup(g), c.previous);
        step(0);
        WorkloadBuilder b(slot(1), c.period);
        const uint32_t t = b.addWorld(translation(0, 0, 0), b.addGroup(g), c.current);
        const DLR::FrameMatchingFlags flags = step(1);
        EXPECT_TRUE(matching(1).worldTransformMatches[t].matched) << c.name;
        std::vector<float> velocities = c.velocities, texcoordVelocities = c.texcoordVelocities;
        velocities.resize(slot(1).velFloats.size());
        texcoordVelocities.resize(slot(1).tcVelFloats.size());
        EXPECT_EQ(slot(1).velFloats, velocities) << c.name;
        EXPECT_EQ(slot(1).tcVelFloats, texcoordVelocities) << c.name;
        EXPECT_EQ(flags.uploaded, c.positions || c.texcoords) << c.name;
        if (flags.uploaded) {
            const std::vector<DLR::BufferUpload> &uploads = matcher.lastDeltaUploads();
            ASSERT_EQ(uploads.size(), size_t(c.positions) + size_t(c.texcoords)) << c.name;
            EXPECT_EQ(uploads.front().target, c.positions ? targets[1].velocities : targets[1].texcoordVelocities);
            EXPECT_EQ(uploads.back().end, c.texcoords ? slot(1).tcVelFloats.size() : slot(1).velFloats.size());
            EXPECT_EQ(uploads.back().viewFormats, std::vector<rhi::RenderFormat>{rhi::RenderFormat::R32_FLOAT});
        }
    }
}

namespace {

// One camera drawing calls of one world transform each, with the transforms
// at the positions given.
void worldsAt(WorkloadBuilder &b, const std::vector<DLR::float4x4> &worlds, uint32_t id = Auto, uint8_t order = 1) {
    cameraWith(b);
    const uint32_t g = b.addGroup(group(id, order));
    for (const DLR::float4x4 &m : worlds) {
        const uint16_t t = uint16_t(b.addWorld(m, g, {{0, 0, 0, 0, 0}}));
        b.addCall(t, t);
    }
}

}  // namespace

// A previous frame that was grouped but not matched carries no state over:
// the match starts from the default state.
TEST_F(FrameMatchingTest, UnmatchedPreviousFrameStartsFromTheDefaultState) {
    for (uint32_t cursor = 0; cursor < 4; cursor++) {
        WorkloadBuilder b(slot(cursor));
        worldsAt(b, {translation(float(cursor), 0, 0)});
        step(cursor, cursor != 2);
    }
    const DLR::TransformMatch &match = matching(3).worldTransformMatches[1];
    EXPECT_TRUE(match.matched);
    EXPECT_EQ(match.transform.lastTranslationDelta, DLR::float4(1, 0, 0, 0));
    EXPECT_EQ(match.transform.activeDecomposition, 1u);  // one push from the default
}

namespace {

// A workload of n perspective cameras, each in its own colour image, each
// drawing one call over an automatic world transform.
void camerasAt(WorkloadBuilder &b, const std::vector<float> &offsets, uint32_t cameraId = Auto) {
    const uint32_t cameraGroup = b.addGroup(group(cameraId, 1));
    for (size_t i = 0; i < offsets.size(); i++) {
        const uint32_t camera = b.addCamera(translation(offsets[i], 0, 0), float4x4::identity(), cameraGroup);
        b.addPair(0x100000 + uint32_t(i) * 0x10000);
        b.addProjection(Projection::Perspective, camera);
        b.addCall(0, 0);
    }
}

}  // namespace

// Camera groups pair greedily by similarity, with no score limit; a group
// without partner keeps default view states.
TEST_F(FrameMatchingTest, CameraGroupsPairGreedily) {
    WorkloadBuilder previous(slot(0));
    camerasAt(previous, {0.0f, 100.0f});
    step(0);
    WorkloadBuilder b(slot(1));
    camerasAt(b, {101.0f, 5000.0f, 1.0f});
    step(1);
    const DLR::WorkloadMatching &w = matching(1);
    // Transforms 1, 2, 3 of the current frame: 101 pairs with 100 and 1 with 0.
    EXPECT_TRUE(w.viewTransformMatches[1].matched);
    EXPECT_EQ(w.viewTransformMatches[1].previousIndex, 2u);
    EXPECT_FALSE(w.viewTransformMatches[2].matched);
    EXPECT_FALSE(w.viewTransformMatches[2].transform.interpolateTranslation);
    EXPECT_TRUE(w.viewTransformMatches[3].matched);
    EXPECT_EQ(w.viewTransformMatches[3].previousIndex, 1u);
    EXPECT_EQ(w.viewTransformMatches[3].transform.lastTranslationDelta, DLR::float4());  // mode 1, no motion test

    // A single group is matched however far apart.
    WorkloadBuilder single(slot(2));
    camerasAt(single, {1e6f});
    step(2);
    EXPECT_TRUE(matching(2).viewTransformMatches[1].matched);
    WorkloadBuilder next(slot(3));
    camerasAt(next, {-1e6f});
    step(3);
    EXPECT_TRUE(matching(3).viewTransformMatches[1].matched);
}

// The camera's group id decides: 0 never matches, the automatic id matches
// the member at the same position, an explicit id only the same id.
TEST_F(FrameMatchingTest, ViewTransformIds) {
    const struct {
        uint32_t previousId, currentId;
        bool matched;
    } cases[] = {{0, 0, false}, {Auto, Auto, true}, {7, 7, true}, {7, 8, false}};
    for (const auto &c : cases) {
        WorkloadBuilder previous(slot(0));
        camerasAt(previous, {0.0f}, c.previousId);
        step(0);
        WorkloadBuilder b(slot(1));
        camerasAt(b, {1.0f}, c.currentId);
        step(1);
        EXPECT_EQ(matching(1).viewTransformMatches[1].matched, c.matched) << c.currentId;
    }
}

// Members after the first matched member share its entry, also beyond the
// partner group's member count.
TEST_F(FrameMatchingTest, GroupMembersShareTheFirstMatch) {
    WorkloadBuilder previous(slot(0));
    previous.addCamera(translation(0, 0, 0), float4x4::identity());
    previous.addPair(0x100000);
    previous.addProjection(Projection::Perspective, 1);
    step(0);
    WorkloadBuilder b(slot(1));
    b.addCamera(translation(1, 0, 0), float4x4::identity());
    b.addCamera(translation(1, 0, 0), float4x4::identity());
    b.addPair(0x100000);
    b.addProjection(Projection::Perspective, 1);
    b.addCall(0, 0);
    b.addPair(0x100000);
    b.addProjection(Projection::Perspective, 2);
    step(1);
    ASSERT_EQ(frame().perspectiveGroups[0].size(), 2u);
    const DLR::WorkloadMatching &w = matching(1);
    EXPECT_TRUE(w.viewTransformMatches[2].matched);
    EXPECT_EQ(w.viewTransformMatches[2].previousIndex, 1u);
}

// Draw calls of equal keys propose their transforms; the best score wins a
// contested previous transform.
TEST_F(FrameMatchingTest, WorldCandidatesAssignedByScore) {
    WorkloadBuilder previous(slot(0));
    worldsAt(previous, {translation(10, 0, 0)});
    step(0);
    WorkloadBuilder b(slot(1));
    worldsAt(b, {translation(20, 0, 0), translation(11, 0, 0)});
    step(1);
    const DLR::WorkloadMatching &w = matching(1);
    EXPECT_FALSE(w.worldTransformMatches[1].matched);
    EXPECT_TRUE(w.worldTransformMatches[2].matched);
    EXPECT_EQ(w.worldTransformMatches[2].previousIndex, 1u);
    EXPECT_TRUE(w.previousWorldUsed[1]);
}

// No world candidates: mirrored transforms, explicit ids of order 0 (left to
// the id matching), and calls over different numbers of transforms.
TEST_F(FrameMatchingTest, CallsThatProposeNoWorldCandidate) {
    {
        WorkloadBuilder previous(slot(0));
        worldsAt(previous, {scaling(1, 1, 1)});
        step(0);
        WorkloadBuilder b(slot(1));
        worldsAt(b, {scaling(-1, 1, 1)});
        step(1);
        EXPECT_FALSE(matching(1).worldTransformMatches[1].matched) << "mirrored";
    }
    // An explicit id of order 0 is left to the id matching, which finds
    // nothing against a frame that was only grouped.
    for (uint8_t order : {0, 1}) {
        WorkloadBuilder previous(slot(2));
        worldsAt(previous, {translation(0, 0, 0)}, 7, order);
        step(2, false);
        WorkloadBuilder b(slot(3));
        worldsAt(b, {translation(1, 0, 0)}, 7, order);
        step(3);
        EXPECT_EQ(matching(3).worldTransformMatches[1].matched, order == 1) << "order " << int(order);
    }
    {
        // Ids 0xFFFFFFFF and 0x20 hash like one 0xFFFFFFFF: equal keys.
        WorkloadBuilder previous(slot(0));
        cameraWith(previous);
        previous.addWorld(translation(0, 0, 0), previous.addGroup(group(Auto, 1)));
        previous.addWorld(translation(0, 0, 0), previous.addGroup(group(0x20, 1)));
        previous.addCall(1, 2);
        step(0);
        WorkloadBuilder b(slot(1));
        worldsAt(b, {translation(0, 0, 0)});
        step(1);
        EXPECT_FALSE(matching(1).worldTransformMatches[1].matched) << "different transform counts";
    }
}

TEST(ScoreModelPair, TermsOfTheScore) {
    // The previous position is extrapolated by its last velocity.
    DLR::InterpolatedTransform state;
    state.lastTranslationDelta = DLR::float4(1, 0, 0, 0);
    DLR::ModelPairScore s = DLR::scoreModelPair(translation(2, 0, 0), float4x4::identity(), translation(1, 0, 0),
                                                float4x4::identity(), &state);
    ASSERT_TRUE(s.valid);
    EXPECT_FLOAT_EQ(s.distance, 0.0f);
    EXPECT_FLOAT_EQ(s.rotation, 0.0f);
    EXPECT_FLOAT_EQ(s.screen, 1.0f);

    // A zero row leaves the rotation undefined.
    float4x4 flat = translation(0, 3, 0);
    flat[2] = DLR::float4();
    s = DLR::scoreModelPair(flat, float4x4::identity(), translation(0, 0, 0), float4x4::identity(), nullptr);
    EXPECT_TRUE(s.valid);
    EXPECT_TRUE(std::isnan(s.rotation));
    EXPECT_FLOAT_EQ(s.distance, 3.0f);

    s = DLR::scoreModelPair(scaling(1, -1, 1), float4x4::identity(), float4x4::identity(), float4x4::identity(), nullptr);
    EXPECT_FALSE(s.valid);
}

// A tile scrolling by 8 keeps velocity 8 through the frame where it wraps
// back by its period (4 x mask 32).
TEST_F(FrameMatchingTest, ScrollingTileKeepsItsVelocityThroughTheWrap) {
    DLR::RDPTile tile;
    tile.masks = 32;
    tile.maskt = 32;
    DLR::TransformGroup g = group(Auto, 1);
    g.tileMode = 1;
    const float positions[] = {96, 104, 112, 120, 0, 8};
    for (uint32_t f = 0; f < 6; f++) {
        WorkloadBuilder b(slot(f % 4));
        cameraWith(b);
        const uint16_t t = uint16_t(b.addWorld(float4x4::identity(), b.addGroup(g)));
        DLR::DrawCall &call = b.addCall(t, t);
        tile.uls = positions[f];
        tile.lrs = positions[f] + 124;
        b.addTile(call, tile);
        const DLR::FrameMatchingFlags flags = step(f % 4);
        if (f == 0) {
            continue;
        }
        const DLR::TileMatch &match = matching(f % 4).tileMatches[0];
        ASSERT_TRUE(match.matched) << f;
        EXPECT_EQ(match.velocity.x, 8.0f) << f;
        EXPECT_EQ(match.velocity.z, 8.0f) << f;
        EXPECT_EQ(match.velocity.y, 0.0f) << f;
        EXPECT_EQ(match.base.x, f == 1 ? positions[f] : positions[f] - 8.0f) << f;
        EXPECT_TRUE(flags.tilesChanged) << f;
    }
}

// A tile whose format or mask changed is not matched.
TEST_F(FrameMatchingTest, ChangedTileSetupIsNotMatched) {
    for (int change = 0; change < 2; change++) {
        DLR::TransformGroup g = group(Auto, 1);
        g.tileMode = 1;
        DLR::RDPTile tile;
        tile.masks = 32;
        WorkloadBuilder previous(slot(0));
        cameraWith(previous);
        uint16_t t = uint16_t(previous.addWorld(float4x4::identity(), previous.addGroup(g)));
        previous.addTile(previous.addCall(t, t), tile);
        step(0);
        (change == 0 ? tile.fmt : tile.masks) = 64;
        tile.uls = 8;
        WorkloadBuilder b(slot(1));
        cameraWith(b);
        t = uint16_t(b.addWorld(float4x4::identity(), b.addGroup(g)));
        b.addTile(b.addCall(t, t), tile);
        EXPECT_FALSE(step(1).tilesChanged);
        EXPECT_FALSE(matching(1).tileMatches[0].matched);
        EXPECT_EQ(matching(1).tileMatches[0].velocity, DLR::float4());
    }
}

// Look-at records of lit calls pair with the change of both directions; a
// second candidate for the same previous record is ignored.
TEST_F(FrameMatchingTest, LookAtsMatchOnce) {
    // Calls whose first vertices use the look-at records given.
    auto lit = [&](uint32_t cursor, const std::vector<float> &xs, const std::vector<uint16_t> &records) {
        WorkloadBuilder b(slot(cursor));
        cameraWith(b);
        std::vector<Vertex> vertices(records.size(), Vertex{0, 0, 0, 0, 0});
        const uint16_t t = uint16_t(b.addWorld(float4x4::identity(), 0, vertices));
        for (float x : xs) {
            DLR::RSPLookAt lookAt;
            lookAt.x[0] = x;
            lookAt.y[1] = 1.0f;
            b.w.rspLookAt.push_back(lookAt);
        }
        for (uint32_t v = 0; v < records.size(); v++) {
            b.w.lookAtIndices[v] = uint16_t(records[v] << 2);
            b.w.faceIndices.insert(b.w.faceIndices.end(), {v, v, v});
            DLR::DrawCall &call = b.addCall(t, t);
            call.geometryMode = 0x60000;
            call.faceIndicesStart = v * 3;
        }
    };
    lit(0, {0.0f, 0.25f}, {1});
    step(0);
    lit(1, {1.0f, 2.0f}, {0, 1});
    const DLR::FrameMatchingFlags flags = step(1);
    EXPECT_TRUE(flags.lookAtsChanged);
    const DLR::LookAtMatch &match = matching(1).lookAtMatches[0];
    EXPECT_TRUE(match.matched);
    EXPECT_EQ(match.deltaX, DLR::float4(0.75f, 0, 0, 0));
    EXPECT_EQ(match.deltaY, DLR::float4());
    EXPECT_FALSE(matching(1).lookAtMatches[1].matched);
    EXPECT_TRUE(matching(1).previousLookAtsUsed[1]);
    EXPECT_FALSE(matching(1).previousLookAtsUsed[0]);
}

TEST(DrawCallKey, CoversCombinerModesTrianglesAndIds) {
    DLR::DrawCall a;
    a.colorCombiner = 0x1122334455667788ull;
    a.otherMode = {1, 2};
    a.geometryMode = 3;
    a.triangleCount = 4;
    const uint64_t key = DLR::drawCallKey(a, 5);
    EXPECT_EQ(DLR::drawCallKey(a, 5), key);
    EXPECT_NE(DLR::drawCallKey(a, 6), key);
    for (int field = 0; field < 4; field++) {
        DLR::DrawCall b = a;
        (field == 0 ? b.otherMode.H : field == 1 ? b.geometryMode : field == 2 ? b.triangleCount : b.otherMode.L) += 1;
        EXPECT_NE(DLR::drawCallKey(b, 5), key) << field;
    }
    DLR::DrawCall other = a;
    other.uid = 99;
    other.vertexStart = 7;
    EXPECT_EQ(DLR::drawCallKey(other, 5), key);
}
