/*
 * Feeds matrices, vertices, lights and triangles to the geometry processor and checks its stacks,
 * its vertex buffer and the arrays it appends to the workload. The fixture writes console-format
 * data into guest memory and passes its address, as a game would. Loading vertices transforms them
 * with the current matrices and viewport and appends them to the workload; triangles then refer to
 * buffer slots, which `vertexIndices` maps to workload vertices. Matrices, viewport and modes must
 * therefore be in place before the vertices that depend on them, and vertices before their
 * triangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "dlr/display_lists/transform_math.h"
#include "state_fixture.h"

namespace {

using DLR::float4x4;
using DLR::RSP;

// The bits are told to the geometry processor in SetUp rather than assumed by it, so tests must
// combine these names and not raw numbers.
constexpr uint32_t ProjectionFlag = 1, LoadFlag = 2, PushFlag = 4;
constexpr uint32_t CullFront = 0x200, CullBack = 0x400, CullBoth = 0x600;
constexpr uint32_t Lighting = 0x00020000;
constexpr uint32_t MatrixAddress = 0x3000, ViewportAddress = 0x1000, VertexAddress = 0x8000;

class RSPGeometryTest : public dlr_test::StateFixture {
protected:
    RSP &rsp = *state.rsp;

    void SetUp() override {
        StateFixture::SetUp();
        rsp.matrixProjectionFlag = ProjectionFlag;
        rsp.matrixLoadFlag = LoadFlag;
        rsp.matrixPushFlag = PushFlag;
        rsp.cullBothMask = CullBoth;
        rsp.cullFrontMask = CullFront;
        state.rdp->setColorImage(0, 2, 320, 0x100000);
        // Scale, then translation, in quarter pixels: 640 and 480 give 160 and 120, a 320 by 240
        // screen with its centre at (160, 120).
        writeHalfwords(ViewportAddress, {640, 480, 511, 0, 640, 480, 511, 0});
        rsp.setViewport(ViewportAddress, 0x800, 0, 0);
        // With both matrices at identity, a vertex's coordinates reach the viewport unchanged and
        // w is 1, which the expected numbers below count on.
        loadMatrix(float4x4::identity(), LoadFlag | ProjectionFlag);
        loadMatrix(float4x4::identity(), LoadFlag);
    }

    // A console matrix: 16 integer halves, then 16 fractions.
    void writeMatrix(uint32_t address, const float4x4 &m) {
        for (int e = 0; e < 16; e++) {
            // Converts to 16.16 fixed point, so entries must stay within the range of a signed
            // 16-bit integer part. 2.5 becomes 0x00028000, stored as 2 and 0x8000; -0.5 becomes
            // 0xFFFF8000, stored as -1 and 0x8000.
            const int32_t fixed = int32_t(std::lround(m[e / 4][e % 4] * 65536.0f));
            writeHalfwords(address + 2 * e, {int16_t(fixed >> 16)});
            writeHalfwords(address + 32 + 2 * e, {int16_t(fixed & 0xFFFF)});
        }
    }
    void loadMatrix(const float4x4 &m, uint32_t params) {
        // The same address is reused for every load, which works because the matrix is read during
        // the call and not later.
        writeMatrix(MatrixAddress, m);
        rsp.matrixFromAddress(MatrixAddress, params);
    }
    void writeVertex(uint32_t slot, int16_t x, int16_t y, int16_t z) {
        // Writes 12 of the vertex's 16 bytes: position, a zero halfword and zero texture
        // coordinates. The last four, colour or normal, keep what the memory held.
        writeHalfwords(VertexAddress + 16 * slot, {x, y, z, 0, 0, 0});
    }
    // Needs an open pair, so a draw or vertex load has to come first.
    const DLR::FramebufferPair &pair() { return workload().framebufferPairs[workload().currentFramebufferPairIndex()]; }
};

TEST_F(RSPGeometryTest, VertexCommandsStayInsideTheBuffer) {
    // Slots 250 to 256 would pass the last slot, 255, so the whole command is dropped rather than
    // cut short. Loading 16 from slot 240 ends exactly at 255.
    rsp.setVertex(VertexAddress, 7, 250);
    EXPECT_TRUE(workload().worldIndices.empty());
    for (uint32_t i = 0; i < 16; i++) {
        writeVertex(i, int16_t(i), 2, 3);
    }
    rsp.setVertex(VertexAddress, 16, 240);
    EXPECT_EQ(workload().worldIndices.size(), 16u);
    EXPECT_EQ(rsp.vertices[255].x, 15);
    // The slot holds the vertex's position in the workload, which starts at 0 whatever the slot
    // number.
    EXPECT_EQ(rsp.vertexIndices[255], 15u);
    EXPECT_EQ(workload().posFloats.size(), 48u);
    EXPECT_EQ(workload().tcFloats.size(), 32u);
}

TEST_F(RSPGeometryTest, ScreenYGrowsDownwards) {
    writeVertex(0, 0, 1, 0);
    rsp.setVertex(VertexAddress, 1, 0);
    ASSERT_EQ(workload().posScreen.size(), 1u);
    EXPECT_EQ(workload().posTransformed[0], DLR::float4(0, 1, 0, 1));
    EXPECT_EQ(workload().posScreen[0].x, 160.0f);
    // The vertex is 1 up, and 120 - 1 * 120 = 0 puts it on the top row.
    EXPECT_EQ(workload().posScreen[0].y, 0.0f);
}

TEST_F(RSPGeometryTest, LightsAreRecordedOncePerChange) {
    rsp.setGeometryMode(Lighting);
    rsp.setLightCount(1);
    writeVertex(0, 0, 0, 0);
    rsp.setVertex(VertexAddress, 1, 0);
    // Nothing about the lights has changed, so this vertex refers to the entries already recorded.
    rsp.setVertex(VertexAddress, 1, 1);
    EXPECT_EQ(workload().rspLights.size(), 2u) << "one light and the ambient one, once";
    EXPECT_EQ(workload().lightCounts[1], 2u);
    rsp.setLightColor(0, 0xFF000000);
    rsp.setVertex(VertexAddress, 1, 2);
    EXPECT_EQ(workload().rspLights.size(), 4u);
    // A changed colour appends a fresh pair of lights behind the old two, because earlier vertices
    // still point at those.
    EXPECT_EQ(workload().lightIndices[2], 2u);
    EXPECT_EQ(workload().rspLights[2].col[0], 1.0f);
    rsp.clearGeometryMode(Lighting);
    rsp.setVertex(VertexAddress, 1, 3);
    EXPECT_EQ(workload().lightCounts[3], 0u);
}

TEST_F(RSPGeometryTest, TrianglesWindCullAndGrowTheDrawnArea) {
    // A viewport of quarter pixels per unit, its clip ratios far out.
    rsp.viewportStack[0] = {{0.25f, -0.25f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    for (uint32_t i = 0; i < 4; i++) {
        // With w at 1, coordinates such as 82 and 240 lie far outside the usual clip volume. The
        // wide ratios keep the triangle from being treated as off screen.
        rsp.setClipRatio(i, i < 2 ? 2000 : -2000);
    }
    writeVertex(0, 41, 0, 0);   // screen x 10.25
    writeVertex(1, 82, 0, 0);   // 20.5
    writeVertex(2, 41, 240, 0);  // y 60
    rsp.setVertex(VertexAddress, 3, 0);
    ASSERT_EQ(workload().posScreen[1].x, 20.5f);

    rsp.drawTri(0, 1, 2);
    state.flush();
    EXPECT_EQ(pair().drawColorArea.ulx, 41);
    // The right edge is rounded up to a whole pixel: 20.5 becomes 21, or 84 in quarter pixels. The
    // left edge keeps its fraction, 10.25 * 4 = 41.
    EXPECT_EQ(pair().drawColorArea.lrx, 84);
    EXPECT_EQ(pair().drawColorArea.lry, 240);
    EXPECT_TRUE(pair().drawDepthArea.isNull()) << "depth update is off";

    // Front culling reverses the winding.
    const size_t before = workload().faceIndices.size();
    rsp.setGeometryMode(CullFront);
    rsp.drawTri(0, 1, 2);
    EXPECT_EQ(std::vector<uint32_t>(workload().faceIndices.begin() + before, workload().faceIndices.end()),
              (std::vector<uint32_t>{2, 1, 0}));
    // Cull both: nothing at all.
    rsp.setGeometryMode(CullBoth);
    rsp.drawTri(0, 1, 2);
    EXPECT_EQ(workload().faceIndices.size(), before + 3);
}

TEST_F(RSPGeometryTest, BackFacingTrianglesCountButDrawNoArea) {
    writeVertex(0, 0, 0, 0);
    writeVertex(1, 0, 1, 0);
    writeVertex(2, 1, 0, 0);
    rsp.setVertex(VertexAddress, 3, 0);
    rsp.setGeometryMode(CullBack);
    // The same triangle in both windings, so the test need not say which one faces the viewer.
    // Both are recorded with their indices, but just one adds to the area.
    rsp.drawTri(0, 1, 2);
    rsp.drawTri(2, 1, 0);
    EXPECT_EQ(state.drawCall.triangleCount, 2u);
    EXPECT_EQ(workload().faceIndices.size(), 6u);
    const DLR::FixedRect area = pair().drawColorArea;
    EXPECT_FALSE(area.isNull()) << "one of the windings faces the viewer";
    rsp.drawTri(2, 1, 0);
    rsp.drawTri(0, 1, 2);
    EXPECT_EQ(pair().drawColorArea, area);
}

TEST_F(RSPGeometryTest, ModelViewPushesStopAtThirtyTwo) {
    for (int i = 1; i <= 33; i++) {
        float4x4 m = float4x4::identity();
        m[3][0] = float(i);
        // The stack starts with one entry, so push number i fills index i. Push 31 brings the size
        // to 32, and the two after it replace the top entry.
        loadMatrix(m, LoadFlag | PushFlag);
    }
    EXPECT_EQ(rsp.modelViewStackSize, 32);
    EXPECT_EQ(rsp.modelViewStack[31][3][0], 33.0f) << "the 33rd overwrote entry 32";
    EXPECT_EQ(rsp.modelViewStack[30][3][0], 30.0f);
}

TEST_F(RSPGeometryTest, MoveWordMatrixReplacesIntegerHalves) {
    rsp.modelViewProj = float4x4();
    rsp.modelViewProj[0][0] = 5.5f;
    rsp.modelViewProj[0][1] = 7.25f;
    // One word covers two neighbouring integer halves, here 1 for [0][0] and 2 for [0][1]. The
    // fractions 0.5 and 0.25 stay.
    rsp.modifyMatrix(0x0000, 0x00010002);
    EXPECT_EQ(rsp.modelViewProj[0][0], 1.5f);
    EXPECT_EQ(rsp.modelViewProj[0][1], 2.25f);
    EXPECT_TRUE(rsp.modelViewProjInserted);
}

TEST_F(RSPGeometryTest, ALoadedCombinedMatrixRecordsItsImpliedModelView) {
    float4x4 projection = float4x4::identity();
    projection[0][0] = 2.0f;
    projection[3][1] = 3.0f;
    loadMatrix(projection, LoadFlag | ProjectionFlag);
    float4x4 combined = float4x4::identity();
    combined[0][0] = 4.0f;
    combined[3][2] = 1.0f;
    writeMatrix(0x4000, combined);
    rsp.forceModelViewProj(0x4000);
    writeVertex(0, 0, 0, 0);
    rsp.setVertex(VertexAddress, 1, 0);
    // Vectors are rows, so combined = modelView * projection and the model-view follows by
    // multiplying with the inverse on the right. Here its x scale is 4 / 2 = 2 and its translation
    // is (0, -3, 1).
    const float4x4 expected = combined * DLR::inverse4x4(projection);
    ASSERT_GE(workload().worldTransforms.size(), 2u);
    EXPECT_LT(DLR::matrixDifference(workload().worldTransforms.back(), expected), 1e-5f);
}

TEST_F(RSPGeometryTest, ProjectionLoadsAndMultipliesSplitViewAndProjection) {
    float4x4 perspective = float4x4();
    perspective[0][0] = perspective[1][1] = 1.0f;
    // [2][3] = -1 together with [3][3] = 0 makes w equal to -z, the mark of a perspective matrix.
    perspective[2][2] = perspective[2][3] = -1.0f;
    perspective[3][2] = -2.0f;  // [3][3] = 0
    loadMatrix(perspective, LoadFlag | ProjectionFlag);
    EXPECT_EQ(rsp.projStack[0], perspective);
    EXPECT_EQ(rsp.viewStack[0], float4x4::identity());
    EXPECT_EQ(rsp.getProjectionType(), DLR::Projection::Perspective);

    float4x4 translation = float4x4::identity();
    translation[3][0] = 5.0f;
    const struct {
        const char *name;
        float4x4 m;
        bool multipliesView;
    } cases[] = {{"translation", translation, true}, {"perspective", perspective, false}, {"identity", float4x4::identity(), false}};
    for (const auto &c : cases) {
        // Reloading identity resets the view and the projection, so one case does not multiply
        // onto the last.
        loadMatrix(float4x4::identity(), LoadFlag | ProjectionFlag);
        loadMatrix(c.m, ProjectionFlag);
        // A multiplied translation goes into the view matrix and a perspective into the
        // projection. The merged matrix is the same product either way.
        EXPECT_EQ(rsp.viewStack[0] == float4x4::identity(), !c.multipliesView) << c.name;
        EXPECT_EQ(rsp.mergedProjStack[0], c.m) << c.name;
    }
}

TEST_F(RSPGeometryTest, EveryVertexBatchOfANewProjectionAddsAPairProjection) {
    writeVertex(0, 0, 0, 0);
    rsp.setVertex(VertexAddress, 1, 0);
    const size_t transforms = workload().viewProjTransforms.size();
    const uint16_t index = rsp.viewProjIndex;
    const uint32_t projections = pair().projectionCount;
    // -1 stands for no current projection, so the next vertex load has to add an entry to the
    // pair. The transform itself is unchanged and is shared through its old index.
    rsp.projectionIndex = -1;
    rsp.setVertex(VertexAddress, 1, 1);
    EXPECT_EQ(pair().projectionCount, projections + 1) << "nothing changed, still a projection entry";
    EXPECT_EQ(workload().viewProjTransforms.size(), transforms);
    EXPECT_EQ(pair().projections[pair().projectionCount - 1].transformIndex, index);
}

TEST_F(RSPGeometryTest, ModifiedVerticesAreCopiedOnceATriangleUsedThem) {
    for (uint32_t i = 0; i < 3; i++) {
        writeVertex(i, int16_t(i), 0, 0);
    }
    rsp.setVertex(VertexAddress, 3, 0);
    rsp.modifyVertex(0, 0x10, 0x11223344);
    EXPECT_EQ(workload().worldIndices.size(), 3u) << "changed in place";
    EXPECT_EQ(workload().normColBytes[0], 0x11);
    rsp.drawTri(0, 1, 2);
    // The triangle has already recorded workload vertex 0, so the change goes to a copy at index
    // 3. Slot 0 now points at the copy, whose colour starts at byte 3 * 4 = 12.
    rsp.modifyVertex(0, 0x10, 0xAABBCCDD);
    ASSERT_EQ(workload().worldIndices.size(), 4u);
    EXPECT_EQ(rsp.vertexIndices[0], 3u);
    EXPECT_EQ(workload().normColBytes[0], 0x11) << "the triangle keeps the earlier colour";
    EXPECT_EQ(workload().normColBytes[12], 0xAA);
    // The word holds screen x and y in quarter pixels: 0x28 is 40, giving 10, and 0x14 is 20,
    // giving 5. The recorded 8 is the copy's index 4 doubled.
    rsp.modifyVertex(1, 0x18, 0x00280014);  // also used: copied first
    ASSERT_EQ(rsp.vertexIndices[1], 4u);
    EXPECT_EQ(workload().posScreen[4].x, 10.0f);
    EXPECT_EQ(workload().posScreen[4].y, 5.0f);
    EXPECT_EQ(workload().modifyPosUints, (std::vector<uint32_t>{8, 0x00280014u}));
}

TEST_F(RSPGeometryTest, ForcedDepthBranchesSkipTheVertex) {
    const uint8_t *pointer = nullptr;
    rsp.setForceBranch(true);
    // Slot 2000 does not exist, so this would fail if the forced branch looked at the vertex.
    EXPECT_TRUE(rsp.branchZ(0x2000, 2000, 0, pointer)) << "taken without reading the vertex";
    // The pointer is left one 8-byte command before the target.
    EXPECT_EQ(pointer, memory.rdram() + 0x2000 - 8);
    rsp.setForceBranch(false);
    writeVertex(0, 0, 0, 0);
    rsp.setVertex(VertexAddress, 1, 0);
    pointer = nullptr;
    // The limit is compared as unsigned: 0xFFFFFFFF lies above any depth and is not -1, while 0
    // lies below this vertex's depth.
    EXPECT_TRUE(rsp.branchZ(0x2000, 0, 0xFFFFFFFF, pointer));
    EXPECT_FALSE(rsp.branchZ(0x2000, 0, 0, pointer));
}

TEST_F(RSPGeometryTest, TextureGenerationNeedsLighting) {
    writeHalfwords(VertexAddress, {0, 0, 0, 0, 64, 32});
    rsp.setTexture(0, 0, 1, 0x8000, 0x4000);
    rsp.setGeometryMode(0x00040000);
    rsp.setVertex(VertexAddress, 1, 0);
    EXPECT_EQ(workload().lookAtIndices[0], 0u);
    // The constant is 2^-21: 5 bits for the fraction of the texture coordinate and 16 for the
    // scale. 64 is 2 texels, and a scale of 0x8000 halves it to 1.0.
    EXPECT_EQ(workload().tcFloats[0], float(64.0 * 0x8000 * 4.76837158203125e-07));
    // Modes add up, so texture generation from above is still on.
    rsp.setGeometryMode(Lighting);
    rsp.setVertex(VertexAddress, 1, 0);
    EXPECT_EQ(workload().tcFloats[2], float(0x8000)) << "the scales, the GPU generates the coordinates";
    EXPECT_EQ(workload().lookAtIndices[1] & 1, 1u);
}

// Malformed commands from a game or a mod: nothing faults, nothing is
// written outside the buffers, and an ignored command leaves the workload.
TEST_F(RSPGeometryTest, MalformedCommandsAreIgnored) {
    writeVertex(0, 0, 0, 0);
    rsp.setVertex(VertexAddress, 1, 0);
    const size_t vertices = workload().worldIndices.size();
    const size_t faces = workload().faceIndices.size();
    const uint8_t *pointer = nullptr;
    struct Case {
        const char *name;
        std::function<void()> command;
    } cases[] = {
        {"light count 255", [&] { rsp.setLightCount(255); }},
        {"vertex slot 300", [&] { rsp.setVertex(VertexAddress, 1, 300); }},
        {"triangle slot 300", [&] { rsp.drawTri(0, 300, 0); }},
        {"modify vertex 300", [&] { rsp.modifyVertex(300, 0x10, 0xFFFFFFFF); }},
        {"clip-ratio index 5", [&] { rsp.setClipRatio(5, 3); }},
        {"depth branch at vertex 2000", [&] { EXPECT_FALSE(rsp.branchZ(0x2000, 2000, 0xFFFFFFFF, pointer)); }},
        {"extended vertex address 0x7FFFFFF0",
         [&] {
             // Addresses count as extended while this flag is on. It is switched off again so that
             // the steps after the table run in the normal mode.
             state.extended.rdramExtended = true;
             rsp.setVertex(0xFFFFFFF0, 1, 1);
             state.extended.rdramExtended = false;
         }},
    };
    for (const Case &c : cases) {
        c.command();
        EXPECT_EQ(workload().worldIndices.size(), vertices) << c.name;
        EXPECT_EQ(workload().faceIndices.size(), faces) << c.name;
    }
    // The request for 255 lights ends at 7, the count that remains in force.
    EXPECT_EQ(rsp.lightCount, 7u);
    EXPECT_EQ(pointer, nullptr);

    // An override whose vertex address lies below its base uses no override.
    rsp.setVertexDataOverride(true, 0, 0x6000, VertexAddress + 0x100);
    writeVertex(1, 9, 9, 9);
    rsp.setVertex(VertexAddress, 2, 0);
    EXPECT_EQ(workload().posFloats[workload().posFloats.size() - 3], 9.0f);

    // w = 0 gives non-finite screen positions; triangles over them stay sane.
    rsp.modelViewProj = float4x4();
    // Clearing both flags keeps the zero matrix in use; a pending change would have it recomputed
    // from the stacks at the next vertex load.
    rsp.modelViewProjChanged = false;
    rsp.modelViewProjInserted = false;
    rsp.setGeometryMode(CullBack);
    rsp.setVertex(VertexAddress, 3, 0);
    EXPECT_FALSE(std::isfinite(workload().posScreen.back().x));
    rsp.clearGeometryMode(CullBack);
    rsp.drawTri(0, 1, 2);
    EXPECT_EQ(workload().faceIndices.size(), faces + 3);
}

}  // namespace
