/*
 * Drives the display processor's state setters and its rectangle and raw triangle draws, then
 * reads back what reached the state or the workload. SetUp gives it a colour and a depth image,
 * and the first draw after a changed colour image opens a framebuffer pair. Draws gather in a
 * pending call that `state.flush()` moves into the pair's current projection, so tests flush,
 * directly or through `lastCall`, before they look at recorded calls. Rectangle and scissor
 * coordinates are in quarter pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "state_fixture.h"

namespace {

using DLR::DrawAttribute;
using DLR::FixedRect;
using DLR::Projection;
using DLR::RDP;
using DLR::State;

class RDPTest : public dlr_test::StateFixture {
protected:
    RDP &rdp = *state.rdp;

    void SetUp() override {
        StateFixture::SetUp();
        rdp.setColorImage(0, 2, 320, 0x00100000);
        rdp.setDepthImage(0x00200000);
    }

    // Flushes first, since the latest draw may still be pending, then takes the last call of the
    // last projection in the current pair. Something must have been drawn in that pair; with a
    // count of 0 the index would fall before the first entry.
    const DLR::DrawCall &lastCall() {
        state.flush();
        const DLR::FramebufferPair &pair = workload().framebufferPairs[workload().currentFramebufferPairIndex()];
        const Projection &projection = pair.projections[pair.projectionCount - 1];
        return projection.drawCalls[projection.drawCallCount - 1];
    }
    // The cycle type sits at bit 20 of the high mode word: 0 is one-cycle, 2 copy and 3 fill. The
    // other mode bits are reset to 0.
    void setCycleType(uint32_t cycleType) { rdp.setOtherMode(cycleType << 20, 0); }
};

TEST_F(RDPTest, TheSameColourImageTwiceOpensOnePair) {
    rdp.setColorImage(0, 2, 320, 0x00100000);
    // Still raised from SetUp. Setting an equal image does not lower it; the next draw does.
    EXPECT_TRUE(rdp.colorImageChanged);
    rdp.fillRect(0, 0, 40, 40);
    EXPECT_FALSE(rdp.colorImageChanged);
    rdp.setColorImage(0, 2, 320, 0x00100000);
    EXPECT_FALSE(rdp.colorImageChanged) << "same four values";
    rdp.fillRect(0, 0, 40, 40);
    EXPECT_EQ(workload().framebufferPairCount, 1u);
    EXPECT_EQ(workload().framebufferPairs[0].colorAddress, 0x00100000u);
    EXPECT_EQ(workload().framebufferPairs[0].depthAddress, 0x00200000u);

    // Another address is enough for a new pair, but the pair appears with the next draw, not with
    // this call.
    rdp.setColorImage(0, 2, 320, 0x00300000);
    rdp.fillRect(0, 0, 40, 40);
    ASSERT_EQ(workload().framebufferPairCount, 2u);
    EXPECT_EQ(workload().framebufferPairs[0].flushReason, DLR::FramebufferPair::FlushReason::ColorImageChanged);
    EXPECT_EQ(workload().framebufferPairs[0].drawCallCount, 2u);
    EXPECT_EQ(workload().framebufferPairs[1].colorAddress, 0x00300000u);
}

TEST_F(RDPTest, SettersConvertAndMark) {
    state.drawStatus.clearChanges();
    // The top bit is dropped, so 0xFFFF becomes 0x7FFF, the largest depth, and converts to 1.0.
    rdp.setPrimDepth(0xFFFF, 0xFFFF);
    EXPECT_EQ(rdp.primDepth().x, 1.0f) << "15 bits of z";
    EXPECT_EQ(rdp.primDepth().y, 1.0f);
    // The first two arguments have different ranges: 0x80 of 256 and 0x10 of 32 both come to 0.5.
    // Colour bytes are divided by 255 instead.
    rdp.setPrimColor(0x80, 0x10, 0xFF000080);
    EXPECT_EQ(rdp.primLOD().x, 0.5f);
    EXPECT_EQ(rdp.primLOD().y, 0.5f);
    EXPECT_EQ(rdp.primColor(), DLR::float4(1.0f, 0.0f, 0.0f, 128.0f / 255.0f));
    EXPECT_TRUE(state.drawStatus.isChanged(DrawAttribute::PrimDepth));
    EXPECT_TRUE(state.drawStatus.isChanged(DrawAttribute::PrimColor));

    state.drawStatus.clearChanges();
    rdp.setOtherMode(0, 0);
    rdp.setCombine(0);
    EXPECT_FALSE(state.drawStatus.hasChanges()) << "unchanged words mark nothing";
    // The first coefficient keeps 9 bits, so 0x3FF is stored as 0x1FF, without sign extension.
    rdp.setConvert(0x3FF, 1, 2, 3, 4, 5);
    EXPECT_EQ(rdp.convertK[0], 0x1FF);
}

TEST_F(RDPTest, ScissorOriginsMoveEdgesByTheColourImageWidth) {
    DLR::ExtendedAlignment align;
    // An origin of 1024 stands for the full width of the colour image. The edge given as 0 moves
    // by 320 pixels, which is 1280 in quarter pixels.
    align.rightOrigin = 1024;
    rdp.setScissorAligned(0, 0, 0, 0, 960, align);
    EXPECT_EQ(rdp.scissorRect().lrx, 1280);
    EXPECT_EQ(rdp.scissorRightOrigin(), 1024);
    // 2048 means no origin, so the edge stays at the 0 it was given.
    align.rightOrigin = 2048;
    rdp.setScissorAligned(0, 0, 0, 0, 960, align);
    EXPECT_EQ(rdp.scissorRect().lrx, 0);
    align.leftOrigin = 0;
    // The left edge would be 8 - 40 = -32; minX raises it to 0.
    align.ulxOffset = -40;
    align.minX = 0;
    rdp.setScissorAligned(2, 8, 8, 100, 100, align);
    EXPECT_EQ(rdp.scissorRect().ulx, 0) << "bounded by minX";
    EXPECT_EQ(rdp.scissorMode(), 2);
}

TEST_F(RDPTest, RawCommandLengths) {
    // Lengths are in 64-bit words. A triangle has 4 words of edges, and the low opcode bits add to
    // them: bit 0 depth with 2, bit 1 texture with 8, bit 2 shade with 8. Opcode 0x0F therefore
    // takes 4 + 2 + 8 + 8 = 22.
    const uint8_t expected[][2] = {{0x08, 4}, {0x09, 6}, {0x0A, 12}, {0x0B, 14}, {0x0C, 12}, {0x0D, 14},
                                   {0x0E, 20}, {0x0F, 22}, {0x24, 2}, {0x25, 2}, {0x36, 1}, {0xFF, 1}};
    for (const auto &[opcode, words] : expected) {
        EXPECT_EQ(rdp.commandWordCount(opcode), words) << int(opcode);
    }
}

TEST_F(RDPTest, StacksHoldSixteenEntries) {
    rdp.setEnvColor(0x10203040);
    // The current colour counts as the first entry, so 15 pushes fill the stack to 16 and the one
    // after the loop is ignored.
    for (int i = 0; i < 15; i++) {
        rdp.pushEnvColor();
    }
    EXPECT_EQ(rdp.envColorStackSize, 16);
    rdp.pushEnvColor();
    EXPECT_EQ(rdp.envColorStackSize, 16);
    // Overwrites just the top entry; popping back to depth 1 must bring out the first colour
    // again.
    rdp.setEnvColor(0xFFFFFFFF);
    for (int i = 0; i < 15; i++) {
        rdp.popEnvColor();
    }
    EXPECT_EQ(rdp.envColorStackSize, 1);
    EXPECT_EQ(rdp.envColor().x, float(0x10) / 255.0f);
    state.drawStatus.clearChanges();
    rdp.popEnvColor();
    EXPECT_FALSE(state.drawStatus.hasChanges()) << "a pop at depth 1 marks nothing";

    rdp.setScissor(1, 4, 4, 400, 400);
    rdp.pushScissor();
    rdp.setScissor(0, 0, 0, 8, 8);
    rdp.popScissor();
    EXPECT_EQ(rdp.scissorRect(), FixedRect(4, 4, 400, 400));
    EXPECT_EQ(rdp.scissorMode(), 1);
}

TEST_F(RDPTest, FillRectanglesTakeWholePixelsInFillAndCopyMode) {
    const struct {
        // Fill and copy mode set the two fraction bits of the lower right edge, so 319 * 4 = 1276
        // becomes 1279 and pixel 319 is covered. In one-cycle mode the edge is kept.
        uint32_t cycleType;
        int32_t lrx, lry;
    } cases[] = {{3, 1279, 959}, {2, 1279, 959}, {0, 1276, 956}};
    for (const auto &c : cases) {
        setCycleType(c.cycleType);
        rdp.fillRect(0, 0, 319 << 2, 239 << 2);
        const DLR::DrawCall &call = lastCall();
        EXPECT_EQ(call.rect.lrx, c.lrx) << c.cycleType;
        EXPECT_EQ(call.rect.lry, c.lry) << c.cycleType;
        EXPECT_EQ(call.triangleCount, 2u);
        EXPECT_EQ(call.minWorldMatrix, 0u);
    }
    // Three rectangles of two triangles, that is 6 vertices with 4 floats each.
    EXPECT_EQ(workload().rectPositions.size(), 3u * 6 * 4);
    // lr below ul draws nothing.
    rdp.fillRect(40, 40, 20, 20);
    EXPECT_EQ(workload().rectPositions.size(), 3u * 6 * 4);
}

TEST_F(RDPTest, CopyModeTextureRectangleSamplesOneTexelPerPixel) {
    setCycleType(2);
    // 0x400 is a step of 1.0 texel. Copy mode handles four pixels at a time, so its step of 0x1000
    // is divided by 4 to get the step per pixel.
    rdp.texRect(0, 0, 31 << 2, 7 << 2, 0, 0, 0, 0x1000, 0x400, false);
    const DLR::DrawCall &call = lastCall();
    EXPECT_EQ(call.rectDsdx, 0x400) << "dsdx 4.0 becomes 1.0";
    EXPECT_EQ(call.textureOn, 1);
    const auto &tc = workload().rectTexcoords;
    ASSERT_EQ(tc.size(), 12u);
    EXPECT_EQ(tc[0], 0.0f);
    // Floats 6 and 7 belong to the fourth vertex, the lower right corner.
    EXPECT_EQ(tc[6], 32.0f) << "32 pixels wide, 32 texels";
    EXPECT_EQ(tc[7], 8.0f);
}

TEST_F(RDPTest, AFractionalTopEdgeAdvancesTheTexelRowsByOnePixel) {
    // The top edge is at 0.25 pixels and the bottom at 8.25, so the rectangle is eight rows high
    // but starts inside a pixel row.
    rdp.texRect(0, 1, 32, 33, 0, 0, 0, 0x400, 0x400, false);
    const auto &tc = workload().rectTexcoords;
    ASSERT_EQ(tc.size(), 12u);
    EXPECT_EQ(tc[1], 1.0f) << "t0 advanced by dtdy 1.0";
    EXPECT_EQ(tc[7], 1.0f + 8.0f) << "t1 as well, after eight whole pixel rows";
}

TEST_F(RDPTest, LowerRightEdgesSnapToANearScissor) {
    rdp.setScissor(0, 0, 0, 1280, 960);
    // 1277 is 3 quarter pixels short of the scissor edge and snaps to it; 1270 is 10 short and
    // stays.
    for (const auto &[lrx, expected] : {std::pair{1277, 1280}, std::pair{1270, 1270}}) {
        rdp.fillRect(0, 0, lrx, 100);
        EXPECT_EQ(lastCall().rect.lrx, expected) << lrx;
    }
    enhancements.rect.fixLRWithScissor = false;
    rdp.fillRect(0, 0, 1277, 100);
    EXPECT_EQ(lastCall().rect.lrx, 1277);
}

TEST_F(RDPTest, RectanglesOutsideTheScissorDrawButAddNoDrawnArea) {
    rdp.setScissor(0, 0, 0, 400, 400);
    rdp.fillRect(800, 800, 900, 900);
    EXPECT_EQ(lastCall().triangleCount, 2u);
    // The reference stays bound to the workload's first pair, so the check after the second
    // rectangle sees the grown area without fetching it again.
    const DLR::FramebufferPair &pair = workload().framebufferPairs[0];
    EXPECT_TRUE(pair.drawColorArea.isNull());
    EXPECT_EQ(pair.scissorRect, FixedRect(0, 0, 400, 400));
    rdp.fillRect(0, 0, 40, 40);
    EXPECT_EQ(pair.drawColorArea, FixedRect(0, 0, 40, 40));
}

TEST_F(RDPTest, RawTrianglesAndRectanglesAlternateProjections) {
    const float positions[12] = {0, 0, 0, 1, 10, 0, 0, 1, 0, 10, 0, 1};
    const float texcoords[6] = {};
    const float colors[12] = {};
    rdp.fillRect(0, 0, 40, 40);
    // A projection holds one kind of draw, so switching kinds starts a new one and keeps the
    // drawing order.
    rdp.drawTriangles(1, positions, texcoords, colors, 0, 0);
    rdp.fillRect(0, 0, 40, 40);
    state.flush();
    const DLR::FramebufferPair &pair = workload().framebufferPairs[0];
    ASSERT_EQ(pair.projectionCount, 3u);
    EXPECT_EQ(pair.projections[0].type, Projection::Rectangle);
    EXPECT_EQ(pair.projections[1].type, Projection::Triangle);
    EXPECT_EQ(pair.projections[1].drawCallCount, 1u);
    EXPECT_EQ(pair.projections[2].type, Projection::Rectangle);
    EXPECT_EQ(pair.drawCallCount, 3u);
}

// Positions from guest data may be anything; the drawn area saturates.
TEST_F(RDPTest, RawTrianglesWithNonFinitePositionsSaturate) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Infinity and 3e9 do not fit a 32-bit integer, and converting them unclamped would be
    // undefined. The finite 5 gives the bottom edge, 5 * 4 = 20, and the right edge stops at the
    // scissor's 8192.
    const float positions[12] = {-inf, nan, 0, 1, 3e9f, -3e9f, 0, 1, 5, 5, 0, 1};
    const float texcoords[6] = {};
    const float colors[12] = {};
    rdp.drawTriangles(1, positions, texcoords, colors, 0, 0);
    const DLR::FramebufferPair &pair = workload().framebufferPairs[0];
    EXPECT_EQ(pair.drawColorArea, FixedRect(0, 0, 8192, 20)) << "clipped to the scissor; NaN counts as 0";
}

}  // namespace
