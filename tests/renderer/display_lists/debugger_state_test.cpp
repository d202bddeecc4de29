// The debugger's record: its first values, the hovered-call colour, the
// labels, the view colours, and what every workload and present carries.
#include <gtest/gtest.h>

#include "dlr/display_lists/debugger_state.h"
#include "dlr/display_lists/transform_math.h"
#include "dlr/framebuffers/color_conversions.h"

namespace {

using DLR::DebuggerInspector;

TEST(DebuggerState, NewDebuggerViewsEverythingUnpausedWithTheCameraOff) {
    const DebuggerInspector debugger;
    EXPECT_FALSE(debugger.paused);
    // Index 0 is a real framebuffer, call, load or tile, so -1 stands for no selection in these
    // four fields.
    EXPECT_EQ(debugger.viewFramebufferIndex, -1);
    EXPECT_EQ(debugger.viewDrawCallIndex, -1);
    EXPECT_EQ(debugger.highlightedLoadOperation, -1);
    EXPECT_EQ(debugger.highlightedTile, -1);
    EXPECT_FALSE(debugger.hoveredCall.has_value());
    EXPECT_FLOAT_EQ(debugger.interpolationWeight, 1.0f);
    EXPECT_FALSE(debugger.camera.enabled);
    EXPECT_FLOAT_EQ(debugger.camera.nearPlane, 1.0f);
    EXPECT_FLOAT_EQ(debugger.camera.farPlane, 1000.0f);
    EXPECT_FLOAT_EQ(debugger.camera.fieldOfView, 0.75f);
    EXPECT_EQ(debugger.camera.viewMatrix, DLR::float4x4::identity());
    EXPECT_EQ(debugger.camera.invViewMatrix, DLR::float4x4());
    // The results object exists from construction, before any dialog has been opened.
    EXPECT_NE(debugger.fileDialogResults, nullptr);
}

// A workload of one pair with a perspective projection of two calls and a
// rectangle projection of one.
struct TwoProjections : ::testing::Test {
    DLR::Workload workload;
    void SetUp() override {
        workload.framebufferPairs.resize(1);
        workload.framebufferPairCount = 1;
        DLR::FramebufferPair &pair = workload.framebufferPairs[0];
        // Both the count and the list are emptied first, so the projections added below get
        // indices 0 and 1, which the tests rely on.
        pair.projectionCount = 0;
        pair.projections.clear();
        pair.addProjection(0, DLR::Projection::Perspective);
        DLR::DrawCall call;
        // All three calls start with the same recognisable colour, so a stray write to any of them
        // shows.
        call.highlightColor = 0x12345678;
        pair.addDrawCall(call);
        pair.addDrawCall(call);
        // Calls go to the projection added last, so this has to come after the first two calls and
        // before the third.
        pair.addProjection(1, DLR::Projection::Rectangle);
        pair.addDrawCall(call);
    }
};

TEST_F(TwoProjections, HighlightWritesTheHoveredColourOverWhateverTheCallHad) {
    const DebuggerInspector debugger;
    // The indices are pair, projection and call. The colour is written into the workload's own
    // call; the debugger itself is const and stays unchanged.
    debugger.highlightDrawCall(workload, {0, 0, 1});
    const auto &calls = workload.framebufferPairs[0].projections[0].drawCalls;
    EXPECT_EQ(calls[1].highlightColor, DLR::packRGBA8(DLR::float4(1.0f, 0.0f, 1.0f, 0.5f)));
    EXPECT_EQ(calls[0].highlightColor, 0x12345678u);
    // Indices the workload lacks change nothing.
    for (const DebuggerInspector::CallIndices &outside :
         {DebuggerInspector::CallIndices{1, 0, 0}, {0, 2, 0}, {0, 1, 1}}) {
        // Each triple is one past the end at a different level. Call 1 exists in projection 0 but
        // not in projection 1, so the call index has to be checked against its own projection.
        debugger.highlightDrawCall(workload, outside);
    }
    EXPECT_EQ(workload.framebufferPairs[0].projections[1].drawCalls[0].highlightColor, 0x12345678u);
}

TEST_F(TwoProjections, LabelsNameThePairAndTheProjectionType) {
    EXPECT_EQ(DebuggerInspector::framebufferPairLabel(12), "Framebuffers #12");
    EXPECT_EQ(DebuggerInspector::projectionLabel(workload, 0, 0), "Perspective #0");
    EXPECT_EQ(DebuggerInspector::projectionLabel(workload, 0, 1), "Rectangle #1");
    // A type without a name still gets a label, and the number remains the projection's index
    // rather than its type.
    workload.framebufferPairs[0].projections[1].type = 9;
    EXPECT_EQ(DebuggerInspector::projectionLabel(workload, 0, 1), "Unknown #1");
}

TEST(DebuggerState, CallIndicesOrderByPairThenProjectionThenCall) {
    using C = DebuggerInspector::CallIndices;
    EXPECT_LT((C{0, 5, 5}), (C{1, 0, 0}));
    EXPECT_LT((C{1, 0, 9}), (C{1, 1, 0}));
    EXPECT_LT((C{1, 1, 0}), (C{1, 1, 1}));
    // Equal indices are not less than each other, the strict ordering that sorted containers need.
    EXPECT_FALSE((C{1, 1, 1}) < (C{1, 1, 1}));
}

TEST(DebuggerState, ViewColours) {
    // Every view colour has alpha 0.5; only red, green and blue tell the cases apart.
    auto pack = [](float r, float g, float b) { return DLR::packRGBA8(DLR::float4(r, g, b, 0.5f)); };
    // Green when the two counts are equal, blue when only some are reached and red when none are.
    EXPECT_EQ(DLR::nativeSamplerHighlight(2, 2), pack(0.25f, 0.75f, 0.25f));
    EXPECT_EQ(DLR::nativeSamplerHighlight(1, 2), pack(0.25f, 0.25f, 0.75f));
    EXPECT_EQ(DLR::nativeSamplerHighlight(0, 2), pack(0.75f, 0.25f, 0.25f));
    // Zero of zero would satisfy both the equal and the none case, so it has to be told apart
    // first and gets grey.
    EXPECT_EQ(DLR::nativeSamplerHighlight(0, 0), pack(0.25f, 0.25f, 0.25f));

    // Group 0 is grey whatever the matrix, so it never reaches the random colours.
    EXPECT_EQ(DLR::transformGroupHighlight(0, 7), pack(0.25f, 0.25f, 0.25f));
    // A group's colour depends on its id only: every call and frame agree.
    EXPECT_EQ(DLR::transformGroupHighlight(42, 1), DLR::transformGroupHighlight(42, 900));
    uint32_t state = 42;
    // randomFloat advances the state it is given, so the draws must happen in this order. Separate
    // declarators guarantee that; two calls inside one argument list would not.
    const float r1 = DLR::randomFloat(state), r2 = DLR::randomFloat(state);
    // For a group the second draw feeds red and the first feeds green, with no blue.
    EXPECT_EQ(DLR::transformGroupHighlight(42, 1), pack(0.25f + 0.75f * r2, 0.25f * r1, 0.0f));
    // Calls of no group are seeded by their first world matrix.
    state = 3;
    const float s1 = DLR::randomFloat(state), s2 = DLR::randomFloat(state);
    // Without a group the roles swap: the first draw feeds blue, the second green, and red stays
    // 0. That keeps ungrouped calls apart from grouped ones by hue.
    EXPECT_EQ(DLR::transformGroupHighlight(0xFFFFFFFFu, 3), pack(0.0f, 0.25f * s2, 0.25f + 0.75f * s1));
    EXPECT_NE(DLR::transformGroupHighlight(0xFFFFFFFFu, 3), DLR::transformGroupHighlight(0xFFFFFFFFu, 4));
}

}  // namespace
