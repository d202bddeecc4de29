// Picking draw calls under the cursor and the popup that lists them:
// rectangles in 10.2 units with inclusive edges, triangles by their
// interpolated depth, the order by depth, and the popup's hover, selection
// and entries that no longer fit the workload.
#include <gtest/gtest.h>

#include "panel_fixture.h"

namespace {

using DLR::DebuggerInspector;
using DLR::Projection;
using Calls = std::vector<DebuggerInspector::CallIndices>;

struct Picking : panel_test::Panels {
    void SetUp() override {
        Panels::SetUp();
        workload->framebufferPairs.clear();
        workload->framebufferPairCount = 0;
        workload->drawCallCounter = 0;
    }
    Projection &addProjection(uint32_t type) {
        if (workload->framebufferPairCount == 0) {
            workload->framebufferPairs.emplace_back();
            workload->framebufferPairCount = 1;
        }
        DLR::FramebufferPair &pair = workload->framebufferPairs.back();
        pair.projections.emplace_back();
        pair.projectionCount = uint32_t(pair.projections.size());
        pair.projections.back().type = type;
        return pair.projections.back();
    }
    DLR::DrawCall &addCall(Projection &projection) {
        projection.drawCalls.emplace_back();
        projection.drawCallCount = uint32_t(projection.drawCalls.size());
        workload->drawCallCounter++;
        return projection.drawCalls.back();
    }
    void addRect(Projection &projection, DLR::FixedRect rect) { addCall(projection).rect = rect; }
    // A screen-space triangle of the non-indexed lists.
    void addTriangle(Projection &projection, std::array<DLR::float4, 3> corners) {
        DLR::DrawCall &call = addCall(projection);
        call.rectVertexStart = uint32_t(workload->rectPositions.size() / 4);
        call.triangleCount = 1;
        for (const DLR::float4 &c : corners) {
            workload->rectPositions.insert(workload->rectPositions.end(), {c.x, c.y, c.z, c.w});
        }
    }
    // Picks inside a frame, as the developer window does.
    void pick(float x, float y) {
        frame([&] { debugger.pickDrawCalls(*workload, x, y); });
    }
    bool popupOpen() {
        bool open = false;
        frame([&] { open = ImGui::IsPopupOpen("##popupCallindices"); });
        return open;
    }
};

TEST_F(Picking, RectangleEdgesAreInclusiveInQuarterPixels) {
    Projection &rects = addProjection(Projection::Rectangle);
    addRect(rects, {40, 40, 80, 60});  // pixels 10-20 x 10-15
    struct Case {
        float x, y;
        bool hit;
    } cases[] = {
        {20.0f, 15.0f, true},     // right and bottom edge
        {10.0f, 10.0f, true},     // left and top edge
        {9.875f, 12.0f, true},    // 39.5 rounds away from zero to 40
        {9.8f, 12.0f, false},     // 39.2 rounds to 39
        {20.125f, 12.0f, false},  // 80.5 rounds to 81
        {15.0f, 15.125f, false},
    };
    for (const Case &c : cases) {
        debugger.pickedCalls.clear();
        pick(c.x, c.y);
        EXPECT_EQ(debugger.pickedCalls.size(), c.hit ? 1u : 0u) << c.x << ", " << c.y;
    }
}

TEST_F(Picking, LaterOverlappingRectanglesComeFirst) {
    Projection &first = addProjection(Projection::Rectangle);
    addRect(first, {0, 0, 400, 400});
    addRect(first, {100, 100, 200, 200});
    Projection &second = addProjection(Projection::Rectangle);
    addRect(second, {0, 0, 40, 40});  // elsewhere
    addRect(second, {0, 0, 400, 400});
    pick(30.0f, 30.0f);
    EXPECT_EQ(debugger.pickedCalls, (Calls{{0, 1, 1}, {0, 0, 1}, {0, 0, 0}}));
    EXPECT_TRUE(popupOpen());
}

TEST_F(Picking, TrianglesHitByTheirDepthAtTheCursor) {
    Projection &triangles = addProjection(Projection::Triangle);
    // Depth 0.9 at (0, 0) falling to -0.1 at (10, 0): 0.4 at the cursor.
    addTriangle(triangles, {{{0, 0, 0.9f, 1}, {10, 0, -0.1f, 1}, {0, 10, 0.9f, 1}}});
    // Covers the cursor with depth 1.5.
    addTriangle(triangles, {{{0, 0, 1.5f, 1}, {10, 0, 1.5f, 1}, {0, 10, 1.5f, 1}}});
    // Depth below 0 at the cursor.
    addTriangle(triangles, {{{0, 0, -0.2f, 1}, {10, 0, -0.2f, 1}, {0, 10, -0.2f, 1}}});
    // Degenerate: all corners on a line through the cursor.
    addTriangle(triangles, {{{0, 0, 0.5f, 1}, {5, 1, 0.5f, 1}, {10, 2, 0.5f, 1}}});
    // Depth exactly 1 at the cursor.
    addTriangle(triangles, {{{0, 0, 1, 1}, {10, 0, 1, 1}, {0, 10, 1, 1}}});
    pick(5.0f, 1.0f);
    EXPECT_EQ(debugger.pickedCalls, (Calls{{0, 0, 0}, {0, 0, 4}}));
}

TEST_F(Picking, IndexedCallsUseScreenPositionsAndTheirFirstCoveringTriangle) {
    Projection &perspective = addProjection(Projection::Perspective);
    workload->posScreen = {{0, 0, 0.8f, 1}, {20, 0, 0.8f, 1}, {0, 20, 0.8f, 1},
                           {0, 0, 0.2f, 1}, {20, 0, 0.2f, 1}, {0, 20, 0.2f, 1}};
    workload->faceIndices = {0, 1, 2, 3, 4, 5, 3, 4, 5};
    addCall(perspective).triangleCount = 2;  // depth 0.8 first, then 0.2
    addCall(perspective).triangleCount = 1;
    perspective.drawCalls[1].faceIndicesStart = 6;
    pick(2.0f, 2.0f);
    // The first call is listed once, with the depth of its first triangle.
    EXPECT_EQ(debugger.pickedCalls, (Calls{{0, 0, 1}, {0, 0, 0}}));
}

TEST_F(Picking, AMissChangesNothing) {
    Projection &rects = addProjection(Projection::Rectangle);
    addRect(rects, {0, 0, 40, 40});
    addRect(rects, {});  // a null rectangle never contains anything
    pick(100.0f, 100.0f);
    EXPECT_TRUE(debugger.pickedCalls.empty());
    EXPECT_FALSE(popupOpen());

    pick(5.0f, 5.0f);
    const Calls picked = debugger.pickedCalls;
    ASSERT_EQ(picked, (Calls{{0, 0, 0}}));
    pick(100.0f, 100.0f);
    EXPECT_EQ(debugger.pickedCalls, picked);
    EXPECT_TRUE(popupOpen());
}

TEST_F(Picking, PopupHoversAndSelectsACall) {
    Projection &rects = addProjection(Projection::Rectangle);
    addRect(rects, {0, 0, 400, 400});
    addRect(rects, {0, 0, 400, 400});
    rects.drawCalls[0].highlightColor = 0x12345678;
    debugger.highlightedTile = 3;
    debugger.highlightedLoadOperation = 4;
    ImGui::GetIO().MousePos = ImVec2(50, 50);
    pick(10.0f, 10.0f);

    bool result = true;
    // A new popup is hidden for a frame and takes the cursor from the next.
    for (int i = 0; i < 2; i++) {
        frame([&] { result = debugger.drawCallIndicesPopup(*workload); });
        EXPECT_FALSE(result);
    }

    // The later call is listed first.
    hoverPopupLine(0);
    frame([&] { debugger.drawCallIndicesPopup(*workload); });
    ASSERT_TRUE(debugger.hoveredCall.has_value());
    EXPECT_EQ(*debugger.hoveredCall, (DebuggerInspector::CallIndices{0, 0, 1}));
    rects.drawCalls[1].highlightColor = 0;
    hoverPopupLine(1);
    frame([&] { debugger.drawCallIndicesPopup(*workload); });
    ASSERT_TRUE(debugger.hoveredCall.has_value());
    EXPECT_EQ(*debugger.hoveredCall, (DebuggerInspector::CallIndices{0, 0, 0}));
    EXPECT_EQ(rects.drawCalls[0].highlightColor, DLR::HighlightColors::Hovered);
    EXPECT_EQ(rects.drawCalls[1].highlightColor, 0u);

    ImGui::GetIO().MousePos = ImVec2(-100, -100);
    press(topPopup()->GetID("Framebuffers #0 - Rectangle #0 - Call #0"));
    frame([&] { result = debugger.drawCallIndicesPopup(*workload); });
    EXPECT_TRUE(result);
    EXPECT_FALSE(debugger.hoveredCall.has_value());
    EXPECT_EQ(debugger.selectedCall, (DebuggerInspector::CallIndices{0, 0, 0}));
    EXPECT_TRUE(debugger.focusPending);
    EXPECT_EQ(debugger.highlightedTile, -1);
    EXPECT_EQ(debugger.highlightedLoadOperation, -1);

    // Closed: the next frame empties the list and still reports the focus.
    frame([&] { result = debugger.drawCallIndicesPopup(*workload); });
    EXPECT_TRUE(result);
    EXPECT_TRUE(debugger.pickedCalls.empty());
}

TEST_F(Picking, EntriesBeyondTheWorkloadAreSkippedNotRemoved) {
    Projection &rects = addProjection(Projection::Rectangle);
    addRect(rects, {0, 0, 400, 400});
    pick(10.0f, 10.0f);
    frame([&] { debugger.drawCallIndicesPopup(*workload); });
    frame([&] { debugger.drawCallIndicesPopup(*workload); });
    const ImGuiID entry = topPopup()->GetID("Framebuffers #0 - Rectangle #0 - Call #0");

    workload->framebufferPairCount = 0;  // a newer, emptier frame
    press(entry);
    hoverPopupLine(0);
    bool result = true;
    frame([&] { result = debugger.drawCallIndicesPopup(*workload); });
    EXPECT_FALSE(result);
    EXPECT_FALSE(debugger.hoveredCall.has_value());
    EXPECT_FALSE(debugger.focusPending);
    EXPECT_EQ(debugger.pickedCalls.size(), 1u);

    workload->framebufferPairCount = 1;
    frame([&] { debugger.drawCallIndicesPopup(*workload); });  // grows back to the entry
    frame([&] { debugger.drawCallIndicesPopup(*workload); });
    EXPECT_TRUE(debugger.hoveredCall.has_value());
}

}  // namespace
