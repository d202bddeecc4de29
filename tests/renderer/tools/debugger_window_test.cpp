// The debugger window in a headless UI context: the view sliders lowered
// into range, the depth switch disabled without a viewed pair, statistics,
// recolouring, the camera seeded by its checkbox, the video registers and
// warnings that select calls.
#include <gtest/gtest.h>

#include "dlr/common/records.h"
#include "dlr/display_lists/debugger_state.h"
#include "dlr/display_lists/transform_math.h"
#include "dlr/framebuffers/framebuffer_manager.h"
#include "dlr/display_lists/draw_call_key.h"
#include "recording_cache.h"
#include "ui_driver.h"

namespace {

using DLR::DebuggerInspector;
using dlr_test::UiDriver;

// Every driver frame runs the body set in SetUp, which draws the debugger into one fixed window
// from the workload, the video registers and the inspector held here. A test changes those between
// frames, then reads back the inspector's fields, the collected text or the colours written into
// the draw calls. A change therefore shows only after another frame has been drawn.
struct DebuggerWindow : ::testing::Test {
    cache_test::RecordingCache cache;
    DLR::FramebufferManager framebuffers;
    DLR::Workload workload;
    DLR::VI vi;
    DebuggerInspector debugger;
    DLR::DrawCallKey key;
    bool createPreset = false;
    UiDriver driver{1400.0f, 1200.0f};

    // The vector and its count are emptied together, because addPair appends to the vector and
    // takes the count from its size.
    void SetUp() override {
        workload.framebufferPairs.clear();
        workload.framebufferPairCount = 0;
        driver.body = [this] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            // The window ends 20 units short of the 1400 by 1200 display, which leaves a strip
            // where the pointer hovers nothing.
            ImGui::SetNextWindowSize(ImVec2(1380, 1180));
            ImGui::Begin("Debugger test");
            debugger.draw(vi, workload, framebuffers, *cache.cache, key, createPreset);
            ImGui::End();
        };
        // item() dereferences child(), so the child window has to be drawn once before a test asks
        // for an ID.
        driver.frame();
    }

    // A pair with one projection of the type and calls of the triangle counts.
    DLR::FramebufferPair &addPair(uint32_t type, std::initializer_list<uint32_t> triangles, uint32_t transform = 0) {
        // The returned reference lasts only until the next addPair, which may move the vector's
        // elements. Tests that need several pairs add them all first and take references
        // afterwards.
        DLR::FramebufferPair &pair = workload.framebufferPairs.emplace_back();
        pair.projections.clear();
        pair.projectionCount = 0;
        // The size already counts the new pair, so the first gets colour 0x1000 and depth 0x1100,
        // the second 0x2000 and 0x2100.
        pair.colorAddress = 0x1000u * uint32_t(workload.framebufferPairs.size());
        pair.depthAddress = pair.colorAddress + 0x100;
        // The projection goes in before the calls, so tests find them under
        // projections[0].drawCalls.
        pair.addProjection(transform, type);
        for (uint32_t count : triangles) {
            DLR::DrawCall call;
            call.triangleCount = count;
            pair.addDrawCall(call);
            // The frame's total runs across all pairs and is kept by hand beside the calls
            // themselves.
            workload.drawCallCounter++;
        }
        workload.framebufferPairCount = uint32_t(workload.framebufferPairs.size());
        return pair;
    }

    ImGuiWindow *child() { return UiDriver::window("##debugger"); }
    // The label is hashed with the child's ID as seed, so this reaches only items outside any
    // further ID scope.
    ImGuiID item(const char *label) { return UiDriver::id(label, child()->ID); }
};

TEST_F(DebuggerWindow, WithoutPairsTheViewsFallToNoneAndTheDepthSwitchIsDisabled) {
    // Both indices lie beyond the empty workload. With no pairs the pair view drops to -1, while
    // the call view drops to 0, the lowest value of its range.
    debugger.viewFramebufferIndex = 3;
    debugger.viewDrawCallIndex = 7;
    driver.frame();
    EXPECT_EQ(debugger.viewFramebufferIndex, -1);
    EXPECT_EQ(debugger.viewDrawCallIndex, 0);
    // The checkbox is there but disabled: it takes no click.
    ASSERT_NE(child(), nullptr);
    ASSERT_TRUE(driver.find(child(), item("View Depth Buffer")).has_value());
    // find leaves the pointer on the item, so the context can report that the hovered item is
    // disabled.
    EXPECT_TRUE(driver.g().HoveredIdDisabled);
    // The click reports true although nothing toggles: it says that the item was found, not that
    // it reacted.
    ASSERT_TRUE(driver.click(child(), item("View Depth Buffer")));
    EXPECT_FALSE(debugger.viewDepthBuffer);

    // With a viewed pair it takes the click, and the viewed image follows.
    addPair(DLR::Projection::Rectangle, {2});
    debugger.viewFramebufferIndex = 0;
    driver.frame();
    EXPECT_EQ(debugger.viewedImageAddress, 0x1000u);
    ASSERT_TRUE(driver.click(child(), item("View Depth Buffer")));
    EXPECT_TRUE(debugger.viewDepthBuffer);
    EXPECT_EQ(debugger.viewedImageAddress, 0x1100u);
}

TEST_F(DebuggerWindow, DrawCallViewGoesUpToTheFrameCountAndPauseButtonToggles) {
    addPair(DLR::Projection::Rectangle, {2, 2});
    addPair(DLR::Projection::Rectangle, {2});
    debugger.viewDrawCallIndex = 3;
    driver.frame();
    EXPECT_EQ(debugger.viewDrawCallIndex, 3);  // the count itself is allowed
    // The two pairs hold 2 + 1 = 3 calls, so 4 is the first value that gets lowered.
    debugger.viewDrawCallIndex = 4;
    driver.frame();
    EXPECT_EQ(debugger.viewDrawCallIndex, 3);

    ASSERT_TRUE(driver.click(child(), item("Pause (F4)")));
    EXPECT_TRUE(debugger.paused);
    // The label is part of the item's ID, so the button has to be redrawn under its new name
    // before it can be found as "Resume (F4)".
    driver.frame();
    EXPECT_NE(driver.text.find("Resume (F4)"), std::string::npos);
    ASSERT_TRUE(driver.click(child(), item("Resume (F4)")));
    EXPECT_FALSE(debugger.paused);
}

TEST_F(DebuggerWindow, StatisticsCountCallsTrianglesAndSynchronizations) {
    // The calls add up to 2 + 1 + 1 = 4 and the triangles to 4 + 6 + 2 + 2 = 14. One of the three
    // pairs sets resetsTrackedRanges, and two synchronizations are expected.
    addPair(DLR::Projection::Perspective, {4, 6}).resetsTrackedRanges = 1;
    addPair(DLR::Projection::Rectangle, {2});
    addPair(DLR::Projection::Rectangle, {2});
    driver.frame();
    for (const char *line : {"Draw calls: 4", "Triangles: 14", "Framebuffer Pairs: 3", "RDRAM Synchronizations: 2"}) {
        EXPECT_NE(driver.text.find(line), std::string::npos) << line;
    }
}

TEST_F(DebuggerWindow, SamplerColoursWinOverGroupColoursAndTheHoveredCallKeepsItsColour) {
    DLR::FramebufferPair &pair = addPair(DLR::Projection::Perspective, {1, 1, 1});
    auto &calls = pair.projections[0].drawCalls;
    workload.rdpTiles.resize(2);
    workload.rdpTiles[0].nativeSampler = 1;
    calls[0].tileIndex = 0;
    calls[0].tileCount = 2;  // one of two native
    calls[1].tileCount = 0;
    // The third call reaches its group by a chain: minWorldMatrix 0 picks worldGroupIndices[0],
    // which picks transformGroups[0] with id 42.
    workload.transformGroups = {DLR::TransformGroup::defaults()};
    workload.transformGroups[0].id = 42;
    workload.worldGroupIndices = {0};
    calls[2].minWorldMatrix = 0;

    debugger.viewTransformGroups = true;
    driver.frame();
    EXPECT_EQ(calls[2].highlightColor, DLR::transformGroupHighlight(42, 0));

    debugger.viewNativeSamplers = true;
    debugger.hoveredCall = DebuggerInspector::CallIndices{0, 0, 2};
    // The colour is planted before the frame, so the check shows that the recolouring does not
    // replace it with a sampler or group colour.
    calls[2].highlightColor = DLR::HighlightColors::Hovered;
    driver.frame();
    EXPECT_EQ(calls[0].highlightColor, DLR::HighlightColors::SomeNativeSamplers);
    EXPECT_EQ(calls[1].highlightColor, DLR::HighlightColors::NoTiles);
    EXPECT_EQ(calls[2].highlightColor, DLR::HighlightColors::Hovered);

    // With both views off and nothing hovered, the next frame has to clear what the earlier ones
    // wrote into the calls.
    debugger.viewNativeSamplers = debugger.viewTransformGroups = false;
    debugger.hoveredCall.reset();
    driver.frame();
    for (const DLR::DrawCall &call : calls) {
        EXPECT_EQ(call.highlightColor, 0u);
    }
}

TEST_F(DebuggerWindow, FreeCameraCheckboxSeedsFromTheLastPairWithAPerspective) {
    addPair(DLR::Projection::Perspective, {1}, 0);
    addPair(DLR::Projection::Orthographic, {1}, 1);
    addPair(DLR::Projection::Perspective, {1}, 2);
    DLR::float4x4 projection = DLR::float4x4::identity();
    // With row vectors this gives depth (d - 2) / d at distance d: -1 at distance 1, nearing 1 far
    // away.
    projection[2] = DLR::float4(0, 0, -1.0f, -1.0f);
    projection[3] = DLR::float4(0, 0, -2.0f, 0);
    workload.viewTransforms.assign(3, DLR::float4x4::identity());
    workload.projTransforms.assign(3, projection);
    // Only the third view matrix differs from identity, so seeding from the first pair or from the
    // orthographic one would fail the checks below.
    workload.viewTransforms[2][3] = DLR::float4(5, 6, 7, 1);
    driver.frame();

    ASSERT_TRUE(driver.click(child(), item("Free Camera Enabled")));
    EXPECT_TRUE(debugger.camera.enabled);
    EXPECT_EQ(debugger.camera.viewMatrix, workload.viewTransforms[2]);
    // The inverse of a pure translation by (5, 6, 7) is the translation by its negative.
    EXPECT_EQ(debugger.camera.invViewMatrix[3], DLR::float4(-5, -6, -7, 1));
    EXPECT_FLOAT_EQ(debugger.camera.nearPlane, DLR::projectionNearPlane(projection));
    EXPECT_FLOAT_EQ(debugger.camera.farPlane, DLR::projectionFarPlane(projection));
}

TEST_F(DebuggerWindow, VideoRegistersReadTheirFieldsAndAZeroScaleIsInfinite) {
    vi.status = 0x3 | (1u << 6) | (2u << 8) | (5u << 12);
    vi.origin = 256;
    vi.hRegion = (108u << 16) | 748u;
    // The low half is the scale and the high half the offset, both with 10 fractional bits. 512 is
    // 0.5, printed as the reciprocal 2.0 for the scale and as 0.5 for the offset; a zero scale
    // gives inf.
    vi.xTransform = (512u << 16) | 512u;
    vi.yTransform = 0;
    // The section has to be opened first; its lines enter the text in the following frame.
    UiDriver::openHeader(child(), "VI");
    driver.frame();
    for (const char *line : {"TYPE_32_BIT", "Serrate: 1", "RESAMP_ONLY", "Pixel Advance: 5", "Origin: 256 / 0x100",
                             "H Start: 108", "H End: 748", "X Scale: 2.000000", "X Offset: 0.500000", "Y Scale: inf"}) {
        EXPECT_NE(driver.text.find(line), std::string::npos) << line;
    }
}

TEST_F(DebuggerWindow, WarningsSelectTheLastCallHoldingTheirIndex) {
    addPair(DLR::Projection::Rectangle, {2, 2});
    addPair(DLR::Projection::Rectangle, {2});
    DLR::FramebufferPair &first = workload.framebufferPairs[0];
    DLR::FramebufferPair &second = workload.framebufferPairs[1];
    // This call holds loads 3 and 4, and the first call of the second pair holds load 4 alone.
    // That overlap is what tests the choice of the last holder.
    first.projections[0].drawCalls[1].loadIndex = 3;
    first.projections[0].drawCalls[1].loadCount = 2;
    workload.framebufferPairs[1].projections[0].drawCalls[0].loadIndex = 4;
    workload.framebufferPairs[1].projections[0].drawCalls[0].loadCount = 1;
    second.projections[0].drawCalls[0].tileIndex = 7;
    second.projections[0].drawCalls[0].tileCount = 1;
    struct Case {
        DLR::Message warning;
        DebuggerInspector::CallIndices selected;
        int32_t load, tile;
        bool focus;
    };
    // The first field is the kind: 0 looks up a load, 1 looks up a tile, 2 names a call directly.
    DLR::Message load3{0, "load 3"}, load4{0, "load 4"}, load9{0, "load 9"}, tile7{1, "tile 7"}, call{2, "call"};
    load3.loadIndex = 3;
    load4.loadIndex = 4;
    load9.loadIndex = 9;
    // For a tile warning this field carries the tile index; the workload has only two pairs.
    tile7.framebufferPairIndex = 7;
    call.framebufferPairIndex = 1;
    call.projectionIndex = 2;
    // No such call exists in the workload, so the indices must come back as given, without a
    // lookup.
    call.callIndex = 3;
    const Case cases[] = {
        {load3, {0, 0, 1}, 3, -1, true},
        {load4, {1, 0, 0}, 4, -1, true},  // two calls hold it: the last wins
        {tile7, {1, 0, 0}, -1, 7, true},
        {load9, {0, 0, 0}, -1, -1, false},  // no call holds it
        {call, {1, 2, 3}, -1, -1, true},    // both highlights cleared
    };
    for (const Case &c : cases) {
        DebuggerInspector fresh;
        // A call warning starts with both highlights set, so that -1 afterwards proves they were
        // cleared. The other kinds start at -1, so a value there proves it was set.
        fresh.highlightedLoadOperation = c.warning.kind == 2 ? 5 : -1;
        fresh.highlightedTile = c.warning.kind == 2 ? 6 : -1;
        fresh.selectWarning(workload, c.warning);
        EXPECT_EQ(fresh.selectedCall, c.selected) << c.warning.message;
        EXPECT_EQ(fresh.highlightedLoadOperation, c.load) << c.warning.message;
        EXPECT_EQ(fresh.highlightedTile, c.tile) << c.warning.message;
        EXPECT_EQ(fresh.focusPending, c.focus) << c.warning.message;
    }
}

TEST_F(DebuggerWindow, HoveringAPairHeaderHighlightsItsCallsUntilTheNextDraw) {
    addPair(DLR::Projection::Rectangle, {2, 2});
    driver.frame();
    // Each pair's header sits in a scope pushed with its integer index, so the scope's ID is the
    // hash of that int seeded with the child's ID.
    const int pairScope = 0;
    const ImGuiID header = UiDriver::id(DebuggerInspector::framebufferPairLabel(0).c_str(),
                                        ImHashData(&pairScope, sizeof(pairScope), child()->ID));
    ASSERT_TRUE(driver.find(child(), header).has_value());
    const auto &calls = workload.framebufferPairs[0].projections[0].drawCalls;
    EXPECT_EQ(calls[0].highlightColor, DLR::HighlightColors::Hovered);
    EXPECT_EQ(calls[1].highlightColor, DLR::HighlightColors::Hovered);
    // This point is inside the display but outside the window, so no header is hovered and the
    // next draw clears the colour.
    driver.moveTo(ImVec2(1390, 1190));
    EXPECT_EQ(calls[0].highlightColor, 0u);
}

}  // namespace
