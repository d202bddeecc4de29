// The details of one draw call: rectangle steps, load operations (a block
// load's DXT), tiles with their texcoords, tile copies and replacement
// panels, the fill colour by the pair's pixel size, and the changed
// attributes.
#include <gtest/gtest.h>

#include "dlr/display_lists/draw_call_key.h"
#include "dlr/framebuffers/framebuffer_manager.h"
#include "panel_fixture.h"
#include "recording_cache.h"

namespace {

using DLR::Projection;

// Holds a workload cut down to one pair with one projection and one call. A test edits them
// through pair() and call(), adds the workload arrays its call refers to, then lets details() draw
// the panel and checks the text it returns. Framebuffers, key and createPreset persist between
// draws, so what one draw writes is still there for the next.
struct Details : panel_test::Panels {
    cache_test::RecordingCache c;
    DLR::FramebufferManager framebuffers;
    DLR::DrawCallKey key;
    bool createPreset = false;

    // Both accessors index element 0 without a check and rely on SetUp having filled the vectors.
    DLR::FramebufferPair &pair() { return workload->framebufferPairs[0]; }
    DLR::DrawCall &call() { return pair().projections[0].drawCalls[0]; }

    void SetUp() override {
        // The base runs first, because the lines below already write through its workload pointer.
        Panels::SetUp();
        workload->framebufferPairs.assign(1, {});
        workload->framebufferPairCount = 1;
        pair().projections.assign(1, {});
        // The counts stand beside the vectors and do not follow from assign, so each is set by
        // hand.
        pair().projectionCount = 1;
        pair().projections[0].type = Projection::Rectangle;
        pair().projections[0].drawCalls.assign(1, {});
        pair().projections[0].drawCallCount = 1;
        workload->drawCallCounter = 1;
    }
    // The details with the load operation and the tile of index `open`
    // forced open, as a pending focus does.
    std::string details(int32_t open = -1) {
        debugger.focusPending = open >= 0;
        // One index serves both highlights: details(0) opens load 0 as well as tile 0. Each test
        // gives its call only loads or only tiles, so just one of the two can show. With -1
        // nothing is forced open.
        debugger.highlightedLoadOperation = debugger.highlightedTile = open;
        return frame([&] {
            debugger.drawCallDetails(*workload, 0, 0, 0, framebuffers, *c.cache, key, createPreset);
        });
    }
    static bool has(const std::string &text, const std::string &part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(Details, RectangleStepsAndChangedAttributes) {
    // Rectangle coordinates have two fractional bits: -4 prints as -1.00 and 404 as 101.00.
    call().rect = {-4, 8, 400, 404};
    // The steps have 10 fractional bits, so -1024 is -1.0. The raw value is printed unsigned, as
    // 2^32 - 1024 = 4294966272.
    call().rectDsdx = -1024;
    call().rectDtdy = 512;
    call().status = (1u << 5) | (1u << 8) | (1u << 26) | (1u << 3);
    const std::string text = details();
    EXPECT_TRUE(has(text, "Rect: -4 8 400 404 (-1.00 2.00 100.00 101.00)")) << text;
    EXPECT_TRUE(has(text, "Dsdx: 4294966272 (-1.000000)")) << text;
    EXPECT_TRUE(has(text, "Dtdy: 512 (0.500000)")) << text;
    const size_t changed = text.find("Draw Attributes Changed");
    ASSERT_NE(changed, std::string::npos);
    EXPECT_LT(changed, text.find("Unknown"));
    // The line break in the search keeps a longer line that merely begins with the same word from
    // matching.
    EXPECT_LT(text.find("Unknown"), text.find("Scissor\n"));
    EXPECT_LT(text.find("Scissor\n"), text.find("Texture\n"));
    EXPECT_LT(text.find("Texture\n"), text.find("Extended"));

    // With no bits set even the heading has to go, not just the names under it.
    call().status = 0;
    EXPECT_FALSE(has(details(), "Draw Attributes Changed"));
}

TEST_F(Details, ABlockLoadShowsItsDxt) {
    workload->loadOperations.resize(3);
    for (uint32_t i = 0; i < 3; i++) {
        DLR::LoadOperation &load = workload->loadOperations[i];
        load.type = i;
        // 0x123 is 291. Tile and TLUT loads read it as a coordinate with two fractional bits, 291
        // / 4 = 72.75, while a block load shows the same field as its DXT, undivided.
        load.lrt = 0x123;
        load.tileIndex = 7;
    }
    call().loadIndex = 0;
    call().loadCount = 3;
    struct Case {
        int32_t open;
        const char *type;
        bool dxt;
    } cases[] = {{0, "Tile", false}, {1, "Block", true}, {2, "TLUT", false}};
    for (const Case &k : cases) {
        const std::string text = details(k.open);
        EXPECT_TRUE(has(text, std::string("Type: ") + k.type)) << text;
        EXPECT_EQ(has(text, "DXT 291"), k.dxt) << text;
        EXPECT_EQ(has(text, "Lower right T 291 (72.75)"), !k.dxt) << text;
        EXPECT_TRUE(has(text, "Tile #7")) << text;
    }
    // Only the focused node is open.
    const std::string text = details(1);
    EXPECT_TRUE(has(text, "Load operation #0:") && has(text, "Load operation #2:"));
    // All three loads name tile 7, so equal first and last positions mean that exactly one node
    // printed its contents.
    EXPECT_EQ(text.find("Tile #7"), text.rfind("Tile #7"));
}

TEST_F(Details, TilesShowTexcoordsOnlyWhenReachedAndCopiesOnlyWhenKnown) {
    workload->drawTiles.resize(3);
    DLR::DrawTile &reached = workload->drawTiles[0];
    reached.minTexcoord[0] = -3, reached.minTexcoord[1] = 4;
    reached.maxTexcoord[0] = 30, reached.maxTexcoord[1] = 40;
    reached.tileCopyId = 0xABC;
    reached.exceedsTMEM = 1;
    DLR::DrawTile &unreached = workload->drawTiles[1];
    // The minimum 5 above the maximum 4 marks a range that no coordinate reached. T is in order
    // here, so one reversed axis is enough to hide both lines.
    unreached.minTexcoord[0] = 5, unreached.maxTexcoord[0] = 4;  // S reversed
    unreached.minTexcoord[1] = 0, unreached.maxTexcoord[1] = 10;
    DLR::DrawTile &copied = workload->drawTiles[2];
    copied.fromTileCopy = 1;
    // For a tile made from a copy the ID is a key into the manager's tileCopies, not a content
    // hash, hence no "Hash:" line for it.
    copied.tileCopyId = 77;
    call().tileIndex = 0;
    call().tileCount = 3;

    std::string text = details(0);
    EXPECT_TRUE(has(text, "Min Texcoord: -3 4") && has(text, "Max Texcoord: 30 40")) << text;
    EXPECT_TRUE(has(text, "Hash: 0x0000000000000abc")) << text;
    EXPECT_TRUE(has(text, "Dump PNG") && has(text, "Dump TMEM")) << text;
    EXPECT_TRUE(has(text, "Tile parameters are misconfigured.")) << text;

    text = details(1);
    EXPECT_FALSE(has(text, "Texcoord")) << text;
    EXPECT_FALSE(has(text, "misconfigured")) << text;

    // A copy the manager does not hold: neither its node nor a panel.
    text = details(2);
    EXPECT_FALSE(has(text, "Tile Copy")) << text;
    EXPECT_FALSE(has(text, "Hash:")) << text;
    EXPECT_TRUE(has(text, "Dump PNG")) << text;
    // Indexing creates the entry, so the same tile drawn again now finds its copy.
    DLR::TileCopy &copy = framebuffers.tileCopies[77];
    copy.address = 0x100, copy.left = 1, copy.top = 2, copy.width = 3, copy.height = 4;
    text = details(2);
    EXPECT_TRUE(has(text, "Tile Copy ID 77")) << text;
}

TEST_F(Details, CreateDrawCallModKeysOnTheTilesThatSampleTextureMemory) {
    call().colorCombiner = 0x1111222233334444ull;
    call().otherMode = {0x55, 0x66};
    call().geometryMode = 0x77;
    // The call covers tiles 1 to 3. Key slots count from the call's first tile, so tile 1 fills
    // slot 0 and the hash of tile 0 must not appear.
    call().tileIndex = 1;
    call().tileCount = 3;
    struct Case {
        uint64_t second;
        bool fromCopy;
    } cases[] = {{0, false}, {0x99, true}};
    for (const Case &k : cases) {
        workload->drawTiles.assign(4, {});
        workload->drawTiles[0].tileCopyId = 0xDEAD;  // another call's
        workload->drawTiles[1].tileCopyId = 0x11;
        workload->drawTiles[2].tileCopyId = k.second;
        workload->drawTiles[2].fromTileCopy = k.fromCopy;
        workload->drawTiles[3].tileCopyId = 0x33;
        // Clearing the key keeps the values of the previous case from satisfying the checks.
        key = {};
        details();
        EXPECT_FALSE(createPreset);
        press(idOf("Create draw call mod"));
        // The press is taken by the draw that follows it, and that draw fills the key and raises
        // createPreset.
        details();
        EXPECT_TRUE(createPreset);
        // The flag is lowered by hand, since the next round begins by expecting it to be false.
        createPreset = false;
        EXPECT_EQ(key.tmemHashes[0], 0x11u);
        EXPECT_EQ(key.tmemHashes[1], 0u);
        EXPECT_EQ(key.tmemHashes[2], 0x33u);
        EXPECT_EQ(key.tmemHashes[3], 0u);
        // The 64-bit combiner is split into its lower and upper 32 bits.
        EXPECT_EQ(key.combineL, 0x33334444u);
        EXPECT_EQ(key.combineH, 0x11112222u);
        EXPECT_EQ(key.otherModeL, 0x55u);
        EXPECT_EQ(key.otherModeH, 0x66u);
        EXPECT_EQ(key.geometryMode, 0x77u);
    }
}

TEST_F(Details, IndexedCallsListTheirFaceVerticesAndMatrices) {
    pair().projections[0].type = Projection::Perspective;
    call().faceIndicesStart = 1;
    call().triangleCount = 1;
    call().minWorldMatrix = 0;
    call().maxWorldMatrix = 1;
    DLR::Workload &w = *workload;
    // Starting at 1, one triangle reads the indices 2, 0, 1. The 9s on either side would point
    // past the three vertices, so reading one too early or too late would show.
    w.faceIndices = {9, 2, 0, 1, 9};
    // Only vertex 2 has telling values: its position is floats 6 to 8, its texcoords are floats 4
    // and 5, its normal or colour is bytes 8 to 11.
    w.posFloats = {0, 0, 0, 1, 1, 1, 2.5f, -3, 4};
    w.tcFloats = {0, 0, 0, 0, 7, 8};
    w.normColBytes = {0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 40};
    w.viewProjIndices = {0, 0, 3};
    w.worldIndices = {0, 0, 1};
    w.fogIndices = {0, 0, 5};
    w.lightIndices = {0, 0, 6};
    w.lightCounts = {0, 0, 2};
    w.lookAtIndices = {0, 0, 4};
    w.posTransformed.assign(3, {});
    w.posTransformed[2] = {1, 2, 3, 4};
    w.posScreen.assign(3, {});
    w.posScreen[2] = {5, 6, 0.25f, 1};
    w.worldTransforms.assign(2, DLR::float4x4::identity());
    w.worldTransforms[1][3] = {10, 20, 30, 1};
    w.worldMatrixSegmentedAddresses = {0x06000010, 0x06000050};
    w.worldMatrixAddresses = {0x00100010, 0x00100050};
    // The call's maximum matrix 1 maps to group 1, whose id 0x1234 is looked for in the text.
    w.worldGroupIndices = {0, 1};
    w.transformGroups.assign(2, DLR::TransformGroup::defaults());
    w.transformGroups[1].id = 0x1234;

    std::string text = details();
    EXPECT_TRUE(has(text, "Face Indices Start: 1")) << text;
    EXPECT_FALSE(has(text, "INDEX")) << text;
    press(idOf("Vertex contents"));
    // Each node starts closed and opens in the draw after its press, so a draw comes between the
    // two presses.
    details();
    press(idOf("Min/Max model matrix"));
    text = details();
    EXPECT_TRUE(has(text, "#1: INDEX 2 POS 2.50 -3.00 4.00 TC 7.00 8.00 NORM/COL 10 20 30 40 VIEWPROJ 3 WORLD 1 "
                          "FOG 5 LIGHT 6/2 LOOKAT 4 POS_TF 1.00 2.00 3.00 4.00 POS_SCR 5.00 6.00 0.2500")) << text;
    // The numbers are positions in the face index list, so they start at 1 and end at 3.
    EXPECT_TRUE(has(text, "#2: INDEX 0") && has(text, "#3: INDEX 1") && !has(text, "#4:")) << text;
    EXPECT_TRUE(has(text, "Min/Max model matrix: 0/1")) << text;
    EXPECT_TRUE(has(text, "Max matrix segmented address: 0x06000050")) << text;
    EXPECT_TRUE(has(text, "Max matrix physical address: 0x00100050")) << text;
    EXPECT_TRUE(has(text, "0x00001234 (POS 2")) << text;
    EXPECT_TRUE(has(text, "10.000000 20.000000 30.000000 1.000000")) << text;
}

TEST_F(Details, FillColourFollowsThePairsPixelSize) {
    call().fillColor = 0xFF00F801;  // 32-bit: red 1, blue 0.97...; low half RGBA5551 pure red
    pair().colorSiz = 2;
    EXPECT_TRUE(has(details(), "Fill color: 1.000000 0.000000 0.000000 1.000000"));
    // At this size all four bytes count: blue is 0xF8 / 255 = 0.972549 and alpha is 1 / 255 =
    // 0.003922.
    pair().colorSiz = 3;
    EXPECT_TRUE(has(details(), "Fill color: 1.000000 0.000000 0.972549 0.003922"));
}

}  // namespace
