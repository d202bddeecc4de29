/*
 * Drives an RSP through its setters and checks the fields they leave behind, with guest data put
 * into memory in console byte order by the fixture. Each test gets a new state, so expected values
 * build on the reset ones, such as the geometry mode 0x00800000. Some setters also write to the
 * display processor or raise a changed flag, and the tests read those too.
 */
#include <gtest/gtest.h>

#include "state_fixture.h"

namespace {

using DLR::DrawAttribute;
using DLR::RSP;

class RSPTest : public dlr_test::StateFixture {
protected:
    RSP &rsp = *state.rsp;
};

TEST_F(RSPTest, GeometryModeStackKeepsSixteenEntries) {
    rsp.setGeometryMode(0x4);
    // The stack stops at 16 entries, so the surplus pushes are dropped and the later bits only
    // alter the top entry. The surplus pops leave the bottom entry, which still holds the reset
    // mode plus 0x4.
    for (int i = 0; i < 17; i++) {
        rsp.pushGeometryMode();
        rsp.setGeometryMode(0x100u << i);
    }
    EXPECT_EQ(rsp.geometryModeStackSize, 16);
    for (int i = 0; i < 17; i++) {
        rsp.popGeometryMode();
    }
    EXPECT_EQ(rsp.geometryModeStackSize, 1);
    EXPECT_EQ(rsp.geometryMode(), 0x00800004u);
    rsp.modifyGeometryMode(~0x4u, 0x10);
    EXPECT_EQ(rsp.geometryMode(), 0x00800010u);
}

TEST_F(RSPTest, SegmentedAddressesResolveThroughTheSegmentTable) {
    rsp.setSegment(6, 0x00123000);
    EXPECT_EQ(rsp.fromSegmented(0x06001000), 0x00124000u);
    EXPECT_EQ(rsp.fromSegmentedMasked(0x06001007), 0x00124000u) << "8-byte aligned";
    EXPECT_EQ(rsp.fromSegmentedMasked4(0x06001007), 0x00124004u);
    state.extended.rdramExtended = true;
    EXPECT_EQ(rsp.fromSegmented(0x81000010), 0x81000010u);
    EXPECT_EQ(rsp.maskAddress(0x81000010), 0x01000010u);
}

TEST_F(RSPTest, OtherModeWordsReachTheDisplayProcessor) {
    rsp.setOtherModeH(32, 0, 0x12345678);
    EXPECT_EQ(rsp.otherMode().H, 0x12345678u) << "length 32 replaces the whole word";
    EXPECT_EQ(state.rdp->otherMode.H, 0x12345678u);
    // Length 2 at offset 4 covers the bits 0x30, and the data is already in place: 0x20 is not
    // shifted again.
    rsp.setOtherModeL(2, 4, 0x20);
    EXPECT_EQ(rsp.otherMode().L, 0x20u);
    rsp.pushOtherMode();
    rsp.setOtherModeL(32, 0, 0xFF);
    rsp.popOtherMode();
    EXPECT_EQ(state.rdp->otherMode.L, 0x20u);
}

TEST_F(RSPTest, ViewportsLookAtsAndLightsReadConsoleOrder) {
    state.rdp->setColorImage(0, 2, 320, 0);
    writeHalfwords(0x1000, {640, 480, 511, 0, 640, 480, 511, 0});
    // 512 * 320 / 1024 gives the 160 extra pixels, which is why the color image width has to be
    // set first.
    rsp.setViewport(0x1000, 512, 0, 0);
    const DLR::RSPViewport &viewport = rsp.viewportStack[0];
    EXPECT_EQ(viewport.scale[0], 160.0f);
    EXPECT_EQ(viewport.translate[0], (640.0f + 640.0f) / 4.0f) << "origin 512 adds 160 pixels";
    EXPECT_EQ(viewport.translate[1], 120.0f);
    rsp.setViewport(0x1000, 0x800, 0, 0);
    EXPECT_EQ(viewport.translate[0], 160.0f);

    // A zero vector has no length to divide by, so it must come back as zeros and not as NaN.
    const uint8_t zeroDirection[16] = {};
    writeBytes(0x2000, zeroDirection, 16);
    rsp.setLookAt(0, 0x2000);
    EXPECT_EQ(rsp.lookAtX[0], 0.0f);
    EXPECT_EQ(rsp.lookAtX[1], 0.0f);
    EXPECT_EQ(rsp.lookAtX[2], 0.0f);
    // The direction starts at byte 8, so the 0x7F in byte 9 is y, and 127 normalizes to 1.
    const uint8_t up[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0};
    writeBytes(0x2000, up, 16);
    rsp.setLookAt(1, 0x2000);
    EXPECT_EQ(rsp.lookAtY[1], 1.0f);
}

TEST_F(RSPTest, MicrocodeConstantsComeFromTheFamilysTable) {
    // An F3DEX2-style table without the smooth-shading entry.
    rsp.setGBIConstants({{1, 0x4}, {3, 0x2}, {5, 0x1}, {8, 0x200}, {10, 0x600}}, true, false);
    EXPECT_EQ(rsp.matrixProjectionFlag, 0x4u);
    EXPECT_EQ(rsp.matrixLoadFlag, 0x2u);
    EXPECT_EQ(rsp.matrixPushFlag, 0x1u);
    EXPECT_EQ(rsp.cullFrontMask, 0x200u);
    EXPECT_EQ(rsp.cullBothMask, 0x600u);
    EXPECT_EQ(rsp.shadingSmoothMask, 0u) << "a missing id reads 0";
    EXPECT_TRUE(rsp.noN);
}

// Indices and addresses from command bits are checked once, here.
TEST_F(RSPTest, MalformedSetterArgumentsAreIgnored) {
    rsp.setLightCount(255);
    EXPECT_EQ(rsp.lightCount, 7u) << "the ambient light is the eighth entry";
    rsp.setClipRatio(5, 9);
    EXPECT_EQ(rsp.clipRatios[0], 1);
    EXPECT_EQ(rsp.clipRatios[3], -1);
    rsp.lightsChanged = false;
    rsp.setLight(8, 0x1000);
    rsp.setLightColor(9, 0xFFFFFFFF);
    EXPECT_FALSE(rsp.lightsChanged);
    // In extended mode an address with its top bit set bypasses the segment table, so these two
    // reach the range check far above the 512 MiB of readable memory.
    state.extended.rdramExtended = true;
    rsp.viewportChanged = false;
    rsp.setViewport(0xFFFFFFF0, 0x800, 0, 0);  // past the guest memory
    rsp.setLight(0, 0xFFFFFFF8);
    EXPECT_FALSE(rsp.viewportChanged);
    EXPECT_FALSE(rsp.lightsChanged);
}

}  // namespace
