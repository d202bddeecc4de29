// Render instances of a framebuffer pair: placement of scissors and
// rectangles, aspect scale, fills and vertex-test-Z groups.
#include <gtest/gtest.h>

#include "renderer_fixture.h"

namespace {

using DLR::FramebufferRenderer;
using Type = FramebufferRenderer::InstanceType;
using dlr_test::pixels;

// Compares the four edges and returns a plain bool, so a failing check shows no coordinates unless
// the caller streams them into the message.
bool same(const rhi::RenderRect &a, const rhi::RenderRect &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Covers how a scissor edge is placed: rounded to whole pixels, squeezed about the middle of the
// 320-pixel width or anchored to its origin, scaled, and then, if it has an origin, snapped and
// shifted by the misalignment.
TEST(FixedRectToScissor, OriginsSqueezeAndSnapping) {
    const DLR::float2 one = {1.0f, 1.0f}, two = {2.0f, 2.0f};
    struct Case {
        const char *what;
        DLR::FixedRect rect;
        DLR::float2 scale;
        float squeeze, weight;
        int32_t misalignment;
        uint16_t left, right;
        rhi::RenderRect expected;
    };
    // An edge without an origin is not the same as one with origin 0. The first stays on the
    // centre squeeze and is not snapped, while the second is anchored, snapped and shifted by the
    // misalignment.
    const uint16_t none = DLR::DrawCall::NoOrigin;
    // In "plain", 5 and 41 quarter pixels round up to 2 and 11, and scale 2 makes them 4 and 22.
    // In "squeezed about the centre", the left edge is 160 - 160 x 0.75 = 40. In "anchored left",
    // 2 x 21 x 0.75 = 31.5 snaps down to 30, while the right edge, having no origin, becomes 2 x
    // 280 = 560. In "origin at weight 0", the left edge is 2 x (160 - 139 x 0.75) = 111.5, which
    // snaps to 110.
    const Case cases[] = {
        {"null", DLR::FixedRect(), two, 1.0f, 1.0f, 0, 0, 0, {0, 0, 0, 0}},
        // Edges rounded up to whole pixels; no snapping without origins.
        {"plain", DLR::FixedRect(5, 6, 41, 43), two, 1.0f, 0.0f, 3, none, none, {4, 4, 22, 22}},
        {"squeezed about the centre", pixels(0, 0, 320, 240), one, 0.75f, 0.0f, 0, none, none, {40, 0, 280, 240}},
        // Left origin 0 at weight 1: 2 x (left - 0) x squeeze, snapped to even.
        {"anchored left", pixels(21, 0, 320, 240), two, 0.75f, 1.0f, 0, 0, none, {30, 0, 560, 480}},
        {"anchored with misalignment", pixels(21, 0, 100, 240), two, 1.0f, 1.0f, 1, 0, 0, {41, 0, 199, 480}},
        // Weight 0 ignores the origin's place but still snaps.
        {"origin at weight 0", pixels(21, 0, 320, 240), two, 0.75f, 0.0f, 0, 0, none, {110, 0, 560, 480}},
        // A vertical scale below 0.5 snaps to single pixels.
        {"scale 0.4", pixels(21, 0, 320, 240), {0.4f, 0.4f}, 1.0f, 1.0f, 0, 0, 1024, {8, 0, 128, 96}},
    };
    for (const Case &c : cases) {
        const rhi::RenderRect r = FramebufferRenderer::fixedRectToScissor(c.rect, c.scale, 320, c.squeeze, c.weight,
                                                                          c.misalignment, c.left, c.right);
        EXPECT_TRUE(same(r, c.expected)) << c.what << ": " << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    }
}

// Checks two steps apart: the placement of a viewport, whose position and size are floats, and the
// clamping of an integer scissor to a viewport with fractional edges.
TEST(FixedRectToViewport, AnchoredEdgesSnapAndClampingKeepsTheInside) {
    const rhi::RenderViewport v = FramebufferRenderer::fixedRectToViewport(pixels(21, 10, 100, 50), {2.0f, 2.0f}, 320,
                                                                           1.0f, 1.0f, 1.0f, 0, DLR::DrawCall::NoOrigin);
    EXPECT_FLOAT_EQ(v.x, 41.0f);  // 42 snapped to even, less the misalignment
    EXPECT_FLOAT_EQ(v.y, 20.0f);
    // The right edge has no origin, so it stays at 100 x 2 = 200 without the misalignment. The
    // width therefore grows by the pixel that the left edge moved out.
    EXPECT_FLOAT_EQ(v.width, 200.0f - 41.0f);
    EXPECT_FLOAT_EQ(v.height, 80.0f);
    const rhi::RenderRect clamped = FramebufferRenderer::clampScissorToViewport({10.5f, 0.0f, 100.0f, 50.2f, 0, 1},
                                                                                {0, 5, 200, 200});
    // The viewport spans 10.5 to 110.5 and 0 to 50.2. Its edges are rounded outwards to 10, 111
    // and 51, so partly covered pixels stay inside. The top is 5 because there the scissor is the
    // tighter of the two.
    EXPECT_TRUE(same(clamped, {10, 5, 111, 51}));
}

class InstanceTest : public dlr_test::RendererTest {};

TEST_F(InstanceTest, NoDrawCallsTakenLeavesAnEntryWithoutGroups) {
    pair().scissorRect = pixels(0, 0, 320, 240);
    pair().addProjection(0, DLR::Projection::Rectangle);
    addCall(pixels(0, 0, 320, 240));
    beginFrame();
    auto params = pairParams();
    // With a limit of zero the pair still gets its entry, so entry numbers keep matching the calls
    // of addFramebufferPair. Groups and render indices stay empty.
    params.maxDrawCalls = 0;
    renderer->addFramebufferPair(params);
    EXPECT_EQ(renderer->entryCount, 1u);
    EXPECT_TRUE(renderer->entries[0].groups.empty());
    EXPECT_TRUE(renderer->renderIndices.empty());

    // The same pair is added again without a limit in the same frame. It goes into entry 1 and
    // leaves the empty entry 0 in place.
    params.maxDrawCalls = UINT32_MAX;
    renderer->addFramebufferPair(params);
    ASSERT_EQ(renderer->entries[1].groups.size(), 1u);
    EXPECT_EQ(renderer->renderIndices.size(), 1u);
}

// Only a pair of the console's shape is widened to the output: its screen
// triangles are squeezed by the aspect scale (in single precision 1 / (4/3)
// is just below 0.75, so the left edge floors to 39).
TEST_F(InstanceTest, AspectScaleOfConsoleShapedPairs) {
    struct Case {
        int32_t height;
        rhi::RenderRect scissor;
    };
    // The aspect scale is (4/3) / (16/9) = 0.75. At height 240 the full-width scissor shrinks to
    // about 40 to 280, while at height 120 the pair does not have the console's shape and keeps 0
    // to 320.
    for (const Case c : {Case{240, {39, 0, 280, 240}}, Case{120, {0, 0, 320, 120}}}) {
        workload.reset();
        pair().scissorRect = pixels(0, 0, 320, c.height);
        pair().addProjection(0, DLR::Projection::Triangle);
        addCall(pixels(0, 0, 320, c.height));
        beginFrame();
        auto params = pairParams();
        params.sourceAspectRatio = 4.0f / 3.0f;
        params.targetAspectRatio = 16.0f / 9.0f;
        renderer->addFramebufferPair(params);
        // Expecting one instance on both passes also relies on beginFrame dropping the instance of
        // the pass before.
        ASSERT_EQ(renderer->instances.size(), 1u);
        EXPECT_EQ(instance(0).type, Type::RawTriangles);
        EXPECT_TRUE(same(instance(0).scissor, c.scissor)) << c.height << ": " << instance(0).scissor.left;
    }
}

TEST_F(InstanceTest, AVertexTestZGroupCountsTheIndicesOfItsDraws) {
    pair().scissorRect = pixels(0, 0, 320, 240);
    pair().addProjection(0, DLR::Projection::Perspective);
    DLR::DrawCall &start = addCall(pixels(0, 0, 320, 240), 0, 0, 1);
    // The value 1 in vertexTestZ opens a group and the value 2, set three calls later, closes it.
    // The draws between them are the ones that take their indices from the group's own range.
    start.vertexTestZ = 1;
    start.testZVertexIndex = 7;
    start.faceIndicesStart = 12;
    addCall(pixels(0, 0, 320, 240), 0, 0, 10).faceIndicesStart = 15;
    addCall(pixels(0, 0, 320, 240), 0, 0, 5).faceIndicesStart = 45;
    addCall(pixels(0, 0, 320, 240), 0, 0, 1).vertexTestZ = 2;
    addCall(pixels(0, 0, 320, 240), 0, 0, 4).faceIndicesStart = 60;
    beginFrame();
    renderer->addFramebufferPair(pairParams());
    ASSERT_EQ(renderer->instances.size(), 5u);
    EXPECT_EQ(instance(0).type, Type::VertexTestZ);
    // The two draws inside the group have 10 and 5 triangles, which makes 3 x 15 = 45 indices. The
    // opening call's own triangle at index 12 is not counted, so the source range starts at 15.
    EXPECT_EQ(instance(0).testZ.indexCount, 45u);
    EXPECT_EQ(instance(0).testZ.srcIndexStart, 15u);
    EXPECT_EQ(instance(0).testZ.dstIndexStart, 0u);
    EXPECT_EQ(instance(0).testZ.vertexIndex, 7u);
    EXPECT_EQ(instance(1).start, 0u);
    // Starts inside the group count from its destination range, not from the source stream: the
    // first draw takes indices 0 to 29, so the second begins at 30 although its faceIndicesStart
    // is 45.
    EXPECT_EQ(instance(2).start, 30u);
    EXPECT_EQ(instance(1).flags & FramebufferRenderer::UseTestZIndices, FramebufferRenderer::UseTestZIndices);
    // The closing call draws nothing but keeps its place in the list, so instance numbers still
    // match call numbers.
    EXPECT_EQ(instance(3).type, Type::None);
    EXPECT_EQ(instance(4).start, 60u) << "after the group the call's own indices";
    EXPECT_EQ(instance(4).flags & FramebufferRenderer::UseTestZIndices, 0);
    EXPECT_EQ(renderer->entries[0].groups[0].size(), 5u);
}

TEST_F(InstanceTest, FillValues) {
    struct Case {
        const char *what;
        bool withColor;
        uint8_t colorSiz;
        uint32_t fillColor, highlight;
        DLR::float4 color;
        float depth;
    };
    // A 32-bit fill colour is split into four bytes, red first: 0xFF800040 gives 255, 128, 0 and
    // 64. In the 16-bit value 0xF801 the five red bits are full, and the set lowest bit becomes an
    // alpha of 7/255, not 1. A highlight colour replaces the fill colour, and without a colour
    // target its top byte gives the depth: 0x80 is 128/255.
    const Case cases[] = {
        {"32-bit colour", true, 3, 0xFF800040u, 0, {1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f}, 0.0f},
        {"16-bit colour", true, 2, 0xF801F801u, 0, {1.0f, 0.0f, 0.0f, 7 / 255.0f}, 0.0f},
        {"highlight", true, 2, 0xF801F801u, 0x00FF00FFu, {0.0f, 1.0f, 0.0f, 1.0f}, 0.0f},
        {"depth", false, 2, 0xFFFCFFFCu, 0, {}, 1.0f},
        {"highlight depth", false, 2, 0xFFFCFFFCu, 0x80FF00FFu, {}, 128 / 255.0f},
    };
    for (const Case &c : cases) {
        workload.reset();
        pair().colorSiz = c.colorSiz;
        pair().scissorRect = pixels(0, 0, 320, 240);
        pair().addProjection(0, DLR::Projection::Rectangle);
        // The bits 3 << 20 select the fill cycle, which is what turns this rectangle into a clear
        // instead of a draw.
        DLR::DrawCall &fill = addCall(pixels(0, 0, 320, 240), 0, 3u << 20);
        fill.rect = pixels(0, 0, 320, 240);
        fill.fillColor = c.fillColor;
        fill.highlightColor = c.highlight;
        beginFrame();
        auto params = pairParams(c.withColor);
        params.targetAspectRatio = 16.0f / 9.0f;
        renderer->addFramebufferPair(params);
        ASSERT_EQ(instance(0).type, Type::Fill) << c.what;
        if (c.withColor) {
            for (int i = 0; i < 4; i++) {
                EXPECT_FLOAT_EQ(instance(0).clearColor[i], c.color[i]) << c.what << " " << i;
            }
        } else {
            EXPECT_FLOAT_EQ(instance(0).clearDepth, c.depth) << c.what;
        }
        // Reaching across the pair, a fill is not squeezed.
        EXPECT_TRUE(same(instance(0).clearRect, {0, 0, 320, 240})) << c.what;
    }
}

TEST_F(InstanceTest, ScissorAspectModesOverrideTheDrawsSqueeze) {
    pair().scissorRect = pixels(0, 0, 320, 240);
    pair().addProjection(0, DLR::Projection::Triangle);
    addCall(pixels(0, 0, 320, 240)).scissorAspectMode = 1;
    addCall(pixels(0, 0, 320, 240)).scissorAspectMode = 0;
    DLR::DrawCall &squeezed = addCall(pixels(0, 0, 320, 240));
    squeezed.scissorAspectMode = 2;
    squeezed.scissorLeftOrigin = 0;
    beginFrame();
    auto params = pairParams();
    params.targetAspectRatio = 16.0f / 9.0f;
    params.horizontalMisalignment = 1.0f;
    params.extendedOriginWeight = 1.0f;
    renderer->addFramebufferPair(params);
    // Mode 1 keeps the full width, and mode 0 follows the squeezed triangles of the projection.
    // Mode 2 squeezes as well but honours the scissor's own origin: the left edge is 0 less the
    // misalignment of 1, and the right edge, which has no origin, lands at 280.
    EXPECT_TRUE(same(instance(0).scissor, {0, 0, 320, 240}));
    EXPECT_TRUE(same(instance(1).scissor, {39, 0, 280, 240}));
    EXPECT_TRUE(same(instance(2).scissor, {-1, 0, 280, 240})) << "anchored left, less the misalignment";
}

// A perspective projection whose viewport covers the pair draws unsqueezed;
// a narrower one keeps the console's width and its scissor is clamped to
// its viewport.
TEST_F(InstanceTest, PerspectiveProjectionsCoveringTheFrame) {
    // The entries hold a scale and then a translation, so 160 and 160 span 0 to 320, while 60 and
    // 60 span 0 to 120. A further viewport needs an element in rspViewports, four clip ratios and
    // an origin in viewportValues, as these arrays are indexed together.
    workload.rspViewports[0] = {{160.0f, 120.0f, 1.0f}, {160.0f, 120.0f, 0.0f}};
    workload.viewportValues[0] = DLR::DrawCall::NoOrigin;
    workload.rspViewports.push_back({{60.0f, 120.0f, 1.0f}, {60.0f, 120.0f, 0.0f}});
    workload.viewportClipRatios.insert(workload.viewportClipRatios.end(), {1, 1, -1, -1});
    workload.viewportValues.push_back(DLR::DrawCall::NoOrigin);
    pair().scissorRect = pixels(0, 0, 320, 240);
    pair().addProjection(0, DLR::Projection::Perspective);
    addCall(pixels(0, 0, 320, 240));
    pair().addProjection(1, DLR::Projection::Perspective);
    addCall(pixels(0, 0, 320, 240));
    beginFrame();
    auto params = pairParams();
    params.targetAspectRatio = 16.0f / 9.0f;
    renderer->addFramebufferPair(params);
    ASSERT_EQ(renderer->instances.size(), 2u);
    EXPECT_EQ(instance(0).type, Type::Triangles);
    EXPECT_FLOAT_EQ(instance(0).screenScale.x, 1.0f);
    EXPECT_TRUE(same(instance(0).scissor, {0, 0, 320, 240}));
    // The narrow viewport (0-120) squeezed about the centre: 40 + 0.75 x 120.
    EXPECT_TRUE(same(instance(1).scissor, {40, 0, 130, 240})) << instance(1).scissor.left << " " << instance(1).scissor.right;
}

}  // namespace
