// The full sync's steps on the CPU: the hand-over, the extended values,
// blender analysis, flags, tile checks, materials, lights, pair submission
// and the screen update, on a state without GPU objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dlr/display_lists/render_params.h"
#include "frame_queue_fixture.h"
#include "state_fixture.h"

namespace {

using DLR::FramebufferPair;
using DLR::Projection;
namespace F = DLR::RenderFlags;

// Guest addresses of the two images most tests draw into. They lie 0x100000 bytes apart and a 320
// x 240 image of 16-bit texels takes 0x25800, so a write recorded for one can't overlap the other.
constexpr uint32_t ColorImage = 0x100000, DepthImage = 0x200000;

// The present queue's ring as one record, counting hand-overs.
struct OnePresent : DLR::PresentProducer {
    DLR::PresentRecord record;
    uint32_t advances = 0;
    // The same record comes back for each present, so a test sees what the latest hand-over wrote
    // and needs the counter to tell one present from two.
    DLR::PresentRecord &writePresent() override { return record; }
    void advanceWriteCursor() override { advances++; }
};

// The state is given plain pointers to the configurations and the present queue held here, so a
// test can change a setting between two syncs and the state sees it without another setup, except
// for values that setup itself derives, such as the sample count.
class FullSyncTest : public dlr_test::StateFixture {
protected:
    DLR::UserConfiguration user;
    DLR::EmulatorConfiguration emulator;
    OnePresent presents;

    void SetUp() override {
        StateFixture::SetUp();
        // Off as the baseline, so that the frame's extended override is the one thing that can
        // make rendersToRAM() true in ExtendedValuesLastOneFrame.
        emulator.framebuffer.renderToRAM = false;
        state.context.userConfig = &user;
        state.context.emulatorConfig = &emulator;
        state.context.presentQueue = &presents;
    }

    // A call filed into the last projection of the current pair, opened
    // with this projection type when it differs.
    DLR::DrawCall &addCall(uint32_t type, uint32_t omL, uint32_t omH, uint32_t triangles = 1) {
        DLR::Workload &w = workload();
        // A pair is opened only when there is none. A test that needs another image adds its own
        // pair first, and the call then goes into that one, because the last pair is the one used.
        if (w.framebufferPairCount == 0) {
            w.addFramebufferPair(ColorImage, 0, 2, 320, DepthImage);
        }
        FramebufferPair &pair = w.framebufferPairs[w.framebufferPairCount - 1];
        // Consecutive calls of one type share a projection and a change of type opens a new one:
        // perspective, rectangle, perspective gives projections 0, 1 and 2 with one call each, not
        // two projections.
        if (!pair.matchesLastProjection(0, type)) {
            pair.addProjection(0, type);
        }
        DLR::DrawCall call;
        call.uid = w.drawCallCounter++;
        call.otherMode = {omL, omH};
        call.triangleCount = triangles;
        pair.addDrawCall(call);
        Projection &projection = pair.projections[pair.projectionCount - 1];
        // Refers to the copy stored in the workload, not to the local call, so edits through it
        // reach the sync. The tests make these edits before they add the next call.
        return projection.drawCalls[projection.drawCallCount - 1];
    }

    const DLR::DrawCall &handedCall(uint32_t pair, uint32_t projection, uint32_t call) {
        // The sync moves the queue on to a new slot, so a call's results have to be read from the
        // previous workload. This makes sense only after a fullSync().
        return queue.previousWorkload().framebufferPairs[pair].projections[projection].drawCalls[call];
    }
};

TEST_F(FullSyncTest, AnEmptyFrameIsStampedAndHandedOver) {
    state.fullSync();
    EXPECT_EQ(queue.advances, 1u);
    EXPECT_EQ(state.syncWorkloadCursor, 0u) << "the slot handed over";
    const DLR::Workload &handed = queue.previousWorkload();
    EXPECT_EQ(handed.framebufferPairCount, 0u);
    // workloadId is stamped from one, while the frame number in id starts at zero; the two count
    // the same syncs with different bases.
    EXPECT_EQ(handed.workloadId, 1u);
    EXPECT_EQ(state.workloadCount, 1u);
    EXPECT_EQ(presents.advances, 0u) << "nothing is presented early";
    // The next slot is begun with the next frame number.
    EXPECT_EQ(state.fullSyncCount, 1u);
    // The number given to the new slot trails fullSyncCount by one: 0 after the first sync and 1
    // after the second.
    EXPECT_EQ(workload().id, 0u);
    state.fullSync();
    EXPECT_EQ(queue.advances, 2u);
    EXPECT_EQ(state.syncWorkloadCursor, 1u);
    EXPECT_EQ(queue.previousWorkload().workloadId, 2u);
    EXPECT_EQ(workload().id, 1u);
}

// In developer mode each full sync builds a frame of the developer window,
// so the launcher's dummy workloads, which come without display lists,
// build one each.
TEST_F(FullSyncTest, InDeveloperModeEachFullSyncBuildsTheDeveloperWindow) {
    // Stands in for the real window and counts how often the sync asks for a frame.
    struct Window : DLR::DeveloperUI {
        int frames = 0;
        void inspect(DLR::State &) override { frames++; }
    } window;
    state.context.developerUI = &window;
    state.sendDummyWorkload(ColorImage);
    // The window is registered but developer mode is still off, so having a window is not enough
    // to get a frame built.
    EXPECT_EQ(window.frames, 0);
    user.developerMode = true;
    state.sendDummyWorkload(ColorImage);
    state.fullSync();
    // One frame from the dummy workload and one from the direct sync; the dummy sent before
    // developer mode adds none.
    EXPECT_EQ(window.frames, 2);
    EXPECT_EQ(state.screenUpdatesWithoutDeveloperFrame, 0u) << "the next screen updates need not build one";
}

TEST_F(FullSyncTest, PendingChangesWithoutAPairGetOneFromTheColourImage) {
    state.rdp->setColorImage(0, 2, 320, 0x180000);
    state.rdp->setDepthImage(0x280000);
    // Operations and discards are carried by a framebuffer pair. No call was drawn in this frame,
    // so the sync has to open a pair from the current colour and depth images, or both would be
    // lost.
    state.pendingOperations.push_back(DLR::FramebufferOperation::writeChangesOperation(0x180000, 7));
    state.pendingDiscards.push_back(0x300000);
    state.fullSync();
    const DLR::Workload &handed = queue.previousWorkload();
    ASSERT_EQ(handed.framebufferPairCount, 1u);
    const FramebufferPair &pair = handed.framebufferPairs[0];
    EXPECT_EQ(pair.colorAddress, 0x180000u);
    EXPECT_EQ(pair.colorWidth, 320u);
    EXPECT_EQ(pair.depthAddress, 0x280000u);
    ASSERT_EQ(pair.startOperations.size(), 1u);
    EXPECT_EQ(pair.startOperations[0].writeChanges.changeId, 7u);
    EXPECT_EQ(pair.discardedFramebuffers, std::vector<uint32_t>{0x300000});
    // Once moved into the pair the pending lists must be empty, otherwise the next frame would
    // apply the same changes again.
    EXPECT_FALSE(state.hasPendingFramebufferChanges());
}

TEST_F(FullSyncTest, ExtendedValuesLastOneFrame) {
    // Three equal intervals of two retraces: the VI history measures 30.
    for (int i = 0; i < 3; i++) {
        // Two retraces a frame at 60 a second make 30 frames a second, which is the measured rate
        // the first case below expects.
        state.viHistory.pushFrameInterval(2);
    }
    const struct {
        // 0xFFFF means that the game set nothing, so the measured rate is used. Any other value is
        // passed on as it is, including 0, which must not be mistaken for "unset".
        uint16_t refreshRate;
        uint32_t gameRate;
    } cases[] = {{0xFFFF, 30}, {0, 0}, {25, 25}};
    for (const auto &c : cases) {
        // Set again in each round, because the sync puts the field back to 0xFFFF after using it.
        state.extended.refreshRate = c.refreshRate;
        state.fullSync();
        EXPECT_EQ(queue.previousWorkload().gameRate, c.gameRate) << c.refreshRate;
        EXPECT_EQ(state.extended.refreshRate, 0xFFFF);
    }
    // 1 turns rendering to RAM on against the configuration and 0xFF is the unset value; the sync
    // restores it, so the override has to be given anew for each frame.
    state.extended.renderToRAM = 1;
    EXPECT_TRUE(state.rendersToRAM());
    state.fullSync();
    EXPECT_EQ(state.extended.renderToRAM, 0xFF);
    EXPECT_FALSE(state.rendersToRAM()) << "the configuration's choice again";
}

// Blender words: P, A, M, B of cycles 0 and 1 in omL.
constexpr uint32_t blender(uint32_t p0, uint32_t a0, uint32_t m0, uint32_t b0, uint32_t p1, uint32_t a1, uint32_t m1,
                           uint32_t b1) {
    // Each selector takes two bits, with cycle 0 above cycle 1 in each group. For the standard
    // blend in both cycles only m0 and m1 are 1, giving 1 << 22 | 1 << 20 = 0x500000; fog in cycle
    // 0 adds 3 << 30 and 2 << 26, giving 0xC8500000.
    return p0 << 30 | p1 << 28 | a0 << 26 | a1 << 24 | m0 << 22 | m1 << 20 | b0 << 18 | b1 << 16;
}
constexpr uint32_t ForceBlend = 0x4000;
// The cycle type sits in bits 20 and 21 of omH, the high half of the mode word, while force-blend
// is bit 14 of the low half.
constexpr uint32_t OneCycle = 0, TwoCycle = 1u << 20, Copy = 2u << 20, Fill = 3u << 20;

TEST(BlenderAnalysis, ClassesAndStandardness) {
    // Pixel * combiner alpha + memory * (1 - A), both cycles.
    const uint32_t standard = blender(0, 0, 1, 0, 0, 0, 1, 0);
    // Fog colour * shade alpha + memory * (1 - A), then the standard blend.
    const uint32_t fogThenBlend = blender(3, 2, 1, 0, 0, 0, 1, 0);
    // Cycle 0: A shade alpha, M memory, B memory alpha.
    const uint32_t unusual = blender(0, 2, 1, 1, 0, 0, 0, 3);
    // The two results answer different questions. Standard blends in two forced cycles are not
    // "standard" and still have fast path 1, so false alone is no reason to warn; false together
    // with class 0, as in the last three rows, means that no fast path was found.
    const struct {
        uint32_t omL, omH;
        bool standard;
        uint32_t fastPath;
    } cases[] = {
        {unusual, OneCycle, true, 0},                // one cycle without force-blend analyses nothing
        {unusual | ForceBlend, Copy, true, 0},       // copy and fill analyse nothing
        {unusual | ForceBlend, Fill, true, 0},
        {standard | ForceBlend, TwoCycle, false, 1},
        {fogThenBlend | ForceBlend, TwoCycle, false, 2},
        {fogThenBlend, TwoCycle, true, 0},           // cycle 0 only, which is standard alone
        {unusual, TwoCycle, false, 0},
        {unusual | ForceBlend, TwoCycle, false, 0},
        {unusual | ForceBlend, OneCycle, false, 0},
    };
    for (const auto &c : cases) {
        // The analysis takes the mode as one 64-bit word with omH on top. The cast comes before
        // the shift, as shifting a 32-bit value by 32 would be undefined.
        const DLR::BlenderAnalysis analysis = DLR::analyzeBlender(uint64_t(c.omH) << 32 | c.omL);
        EXPECT_EQ(analysis.standard, c.standard) << std::hex << c.omL << " " << c.omH;
        EXPECT_EQ(analysis.fastPathClass, c.fastPath) << std::hex << c.omL << " " << c.omH;
        // Two functions compute the class separately, so this holds them together: a change to one
        // that misses the other fails here.
        EXPECT_EQ(analysis.fastPathClass, DLR::blenderFastPath(c.omL, c.omH)) << "the shaders' fast path agrees";
    }
}

TEST_F(FullSyncTest, ANonStandardBlenderWarnsInDeveloperModeOnly) {
    const uint32_t unusual = blender(0, 2, 1, 1, 0, 0, 0, 3);
    for (bool developer : {false, true}) {
        user.developerMode = developer;
        // A harmless call goes first, so the offending one has index 1 and the recorded callIndex
        // can't pass by being a default zero. In one-cycle mode without force-blend this call is
        // not analysed.
        addCall(Projection::Perspective, blender(0, 0, 1, 0, 0, 0, 1, 0), OneCycle);
        addCall(Projection::Perspective, unusual, TwoCycle);
        state.fullSync();
        const std::vector<DLR::Message> &warnings = queue.previousWorkload().warnings;
        ASSERT_EQ(warnings.size(), developer ? 1u : 0u);
        if (developer) {
            // Kind 2 locates a draw call by pair, projection and call. The tile warnings use kind
            // 1 and keep a tile index in the first of these fields.
            EXPECT_EQ(warnings[0].kind, 2u);
            EXPECT_EQ(warnings[0].message,
                      "Unable to provide a fast rendering path for blender with non-standard behavior. The render mode "
                      "might not be intentional.");
            EXPECT_EQ(warnings[0].framebufferPairIndex, 0u);
            EXPECT_EQ(warnings[0].projectionIndex, 0u);
            EXPECT_EQ(warnings[0].callIndex, 1u);
        }
    }
}

TEST(CombinerInputs, DecodeTheSelectorTables) {
    // The meaning of a selector depends on its slot: 0 is the LOD fraction when it multiplies
    // alpha but the combined value in the other alpha slots. Each slot therefore needs its own
    // table.
    EXPECT_EQ(DLR::decodeAlphaMultiplyInput(0), DLR::AlphaInput::LODFraction);
    EXPECT_EQ(DLR::decodeAlphaInput(0), DLR::AlphaInput::Combined);
    EXPECT_EQ(DLR::decodeColorMultiplyInput(15), DLR::ColorInput::K5);
    EXPECT_EQ(DLR::decodeColorMultiplyInput(13), DLR::ColorInput::LODFraction);
    EXPECT_EQ(DLR::decodeColorMultiplyInput(16), DLR::ColorInput::Zero);
    EXPECT_EQ(DLR::decodeColorSubAInput(7), DLR::ColorInput::Noise);
    EXPECT_EQ(DLR::decodeColorSubBInput(6), DLR::ColorInput::KeyCenter);
    EXPECT_EQ(DLR::decodeColorAddInput(6), DLR::ColorInput::One);
    EXPECT_STREQ(DLR::colorInputName(DLR::ColorInput::PrimLODFraction), "C_PRIM_LOD_FRAC");
    // A value past the end of the names must give the fallback text and not read beyond the table.
    EXPECT_STREQ(DLR::colorInputName(DLR::ColorInput(21)), "C_UNKNOWN");
    EXPECT_STREQ(DLR::alphaInputName(DLR::AlphaInput::LODFraction), "A_LOD_FRACTION");
    // Cycle 1's alpha multiply sits in ccH bits 18-20; selector 0 there too.
    const uint64_t combine = uint64_t(3u << 18) << 32 | (4u << 15);
    // Input 2 is the multiplier, in both the alpha and the colour combiner. The 3 in the high word
    // is read as Primitive for the second cycle, and the first cycle's field is still 0, hence the
    // LOD fraction.
    EXPECT_EQ(DLR::alphaCombinerInput(combine, 2, true), DLR::AlphaInput::Primitive);
    EXPECT_EQ(DLR::alphaCombinerInput(combine, 2, false), DLR::AlphaInput::LODFraction);
    EXPECT_EQ(DLR::colorCombinerInput(combine, 2, false), DLR::ColorInput::Shade);
    // A combiner has inputs 0 to 3, so 4 is out of range and decodes to Zero.
    EXPECT_EQ(DLR::colorCombinerInput(combine, 4, false), DLR::ColorInput::Zero);
}

TEST(RenderFlags, RectangleUpscalingSampleCountAndTileBits) {
    DLR::RenderFlagSettings settings;
    // Index 3 fills the top two flag bits, which is why flags >> 30 is compared with 3 below.
    settings.sampleCountIndex = 3;
    DLR::DrawCall call;
    const struct {
        // Texture steps per pixel with ten fraction bits: 0x0400 is 1.0, 0x0600 is 1.5 and 0xFC00
        // is -1.0. ScaledOnly goes by the size of the step, so a mirrored rectangle at -1.0 counts
        // as unscaled, while 1.5 is upscaled.
        int16_t dsdx, dtdy;
        DLR::UserConfiguration::Upscale2D mode;
        bool upscaled;
    } cases[] = {
        {0x0400, 0x0400, DLR::UserConfiguration::Upscale2D::ScaledOnly, false},
        {int16_t(0xFC00), 0x0400, DLR::UserConfiguration::Upscale2D::ScaledOnly, false},
        {0x0600, 0x0400, DLR::UserConfiguration::Upscale2D::ScaledOnly, true},
        {0x0400, 0x0400, DLR::UserConfiguration::Upscale2D::All, true},
        {0x0600, 0x0400, DLR::UserConfiguration::Upscale2D::Original, false},
    };
    for (const auto &c : cases) {
        call.rectDsdx = c.dsdx;
        call.rectDtdy = c.dtdy;
        settings.upscale2D = c.mode;
        // Without tiles the pointers are null and the tile count of the call has to be zero, as it
        // is by default here.
        const uint32_t flags = DLR::renderParamFlags(call, Projection::Rectangle, nullptr, nullptr, 0, settings);
        EXPECT_EQ((flags & F::upscale) != 0, c.upscaled) << c.dsdx << " " << int(c.mode);
        EXPECT_EQ(flags >> 30, 3u);
        EXPECT_NE(flags & F::rect, 0u);
        EXPECT_NE(flags & F::noDepthClip, 0u);
    }
    // Triangles are always upscaled; the tile bits come from the first two
    // tiles, and are dropped when texture LOD sees tiles that differ.
    DLR::RDPTile tiles[2];
    tiles[0].cms = 2;
    tiles[0].nativeSampler = 5;
    tiles[1].cmt = 1;
    tiles[1].fmt = 2;
    DLR::DrawTile drawTiles[2];
    // Only the second tile is too large, yet the overflow flag has to be set for the whole call.
    drawTiles[1].exceedsTMEM = 1;
    call.tileIndex = 0;
    call.tileCount = 2;
    const uint32_t flags = DLR::renderParamFlags(call, Projection::Perspective, tiles, drawTiles, 2, settings);
    EXPECT_NE(flags & F::upscale, 0u);
    EXPECT_EQ(flags & F::rect, 0u);
    // The fast path class is passed in by the caller, here as 2, and packed unchanged; this
    // function does not analyse the blender itself.
    EXPECT_EQ((flags & F::blenderFastPathMask) >> F::blenderFastPathShift, 2u);
    EXPECT_NE(flags & F::tmemOverflow, 0u);
    EXPECT_EQ((flags >> F::tile0AddressSShift) & 3, 2u);
    EXPECT_EQ((flags >> F::tile1AddressTShift) & 3, 1u);
    EXPECT_EQ((flags >> F::tile0NativeSamplerShift) & 0xF, 5u);
    // With texture LOD the tile is picked per pixel, so bits fixed for the first two tiles could
    // describe the wrong one. These tiles differ in clamp modes, format and sampler.
    call.otherMode.H = 1u << 16;  // texture LOD
    const uint32_t lod = DLR::renderParamFlags(call, Projection::Perspective, tiles, drawTiles, 0, settings);
    EXPECT_NE(lod & F::dynamicTiles, 0u);
    // Each tile has eight bits, two for each of its address modes and four for its sampler: bits 9
    // to 16 for one and 19 to 26 for the other. Both groups must be empty.
    EXPECT_EQ(lod & (0xFFu << 9 | 0xFFu << 19), 0u);
}

TEST_F(FullSyncTest, TheFullSyncFillsEachCallsRecords) {
    // Has to be set before setup(), which derives the sample count index from it.
    user.antialiasing = DLR::UserConfiguration::Antialiasing::MSAA4X;
    state.setup(state.context);
    EXPECT_EQ(state.sampleCountIndex, 2u);
    DLR::DrawCall &triangle = addCall(Projection::Perspective, 0x30, OneCycle, 2);
    triangle.colorCombiner = 0x1122334455667788ull;
    // A rectangle between two perspective calls opens its own projection, so the three calls land
    // in projections 0, 1 and 2, and the two vertex counters can be seen to run apart.
    addCall(Projection::Rectangle, 0, Fill, 2);
    addCall(Projection::Perspective, 0, OneCycle, 1);
    state.fullSync();
    const DLR::Workload &handed = queue.previousWorkload();
    ASSERT_EQ(handed.renderParams.size(), 3u);
    const DLR::ShaderDescription &params = handed.renderParams[0];
    // The 64-bit combiner is split into words for the shader, the low half in ccL and the high
    // half in ccH; the distinct digits would show a swap.
    EXPECT_EQ(params.ccL, 0x55667788u);
    EXPECT_EQ(params.ccH, 0x11223344u);
    EXPECT_EQ(params.omL, 0x30u);
    EXPECT_EQ(params.flags >> 30, 2u);
    // The first indexed call starts the face indices, the rectangles the
    // rectangle vertices; each advances by three per triangle.
    EXPECT_EQ(handedCall(0, 0, 0).faceIndicesStart, 0u);
    EXPECT_EQ(handedCall(0, 1, 0).rectVertexStart, 0u);
    // Two triangles of three indices went before, so this starts at 6. Had the rectangle's two
    // triangles been counted as well, it would be 12.
    EXPECT_EQ(handedCall(0, 2, 0).faceIndicesStart, 6u);
    EXPECT_TRUE(handedCall(0, 2, 0).interpolationEnabled);
    EXPECT_EQ(handed.materials.size(), 3u);
    EXPECT_EQ(handed.gpuTiles.size(), handed.drawTiles.size());
    // The last pair was still open, so the sync closed it and left its own reason.
    EXPECT_EQ(handed.framebufferPairs[0].flushReason, FramebufferPair::FlushReason::ProcessedAllDisplayLists);
}

// A used draw tile of 16-bit texels over 64 x 64 texels of 10.2 coordinates.
DLR::DrawTile clampedTile(uint16_t uls, uint16_t lrs) {
    DLR::DrawTile tile;
    tile.valid = 1;
    tile.tile.siz = 2;
    tile.tile.line = 8;
    // 2 is clamping, and with no mask set the tile's corner coordinates alone bound what is
    // sampled.
    tile.tile.cms = tile.tile.cmt = 2;
    tile.tile.uls = uls;
    tile.tile.lrs = lrs;
    tile.tile.lrt = 63 * 4;
    tile.sampleWidth = tile.sampleHeight = 64;
    return tile;
}

TEST_F(FullSyncTest, TileChecksWarnOfInvertedClampsAndNarrowRawTiles) {
    user.developerMode = true;
    DLR::Workload &w = workload();
    // The first tile has equal left and right coordinates, one column but not inverted, and must
    // not warn. The second has its left edge a quarter texel past its right edge, 9 against 8, and
    // must.
    w.drawTiles = {clampedTile(8, 8), clampedTile(9, 8)};
    // Wrapping in S with a mask of 5, not bounded in T (mask 13), sampled
    // from texture memory as raw bytes; the vertices reach 100 texels in S.
    DLR::DrawTile raw;
    raw.valid = 1;
    raw.tile.siz = 2;
    raw.tile.line = 8;
    // A mask of 5 repeats the texture each 32 texels and 13 each 8192, which match the sample
    // sizes the tile starts with.
    raw.tile.masks = 5;
    raw.tile.maskt = 13;
    raw.sampleWidth = 32;
    raw.sampleHeight = 8192;
    raw.exceedsTMEM = 1;
    raw.minTexcoord[0] = raw.minTexcoord[1] = 0;
    // S reaches 100 texels but repeats after 32, so the width stays 32. T reaches 40, far below
    // 8192, so the height shrinks to 40. That leaves 40 lines of 64 bytes, 2560 in all, within the
    // 4096 bytes of texture memory.
    raw.maxTexcoord[0] = 100;
    raw.maxTexcoord[1] = 40;
    w.drawTiles.push_back(raw);
    // A 32-bit tile over 33 x 32 texels with a line of 33 words reaches 8250
    // bytes of texture memory.
    DLR::DrawTile wide = raw;
    wide.tile.siz = 3;
    // A line of 33 words is 264 bytes. The 31 lines before the last take 8184 bytes, and the last
    // adds 66, as a 32-bit texel keeps two bytes in each half of texture memory: 8250 in total, so
    // narrowing the tile doesn't make it fit.
    wide.tile.line = 33;
    wide.tile.masks = wide.tile.maskt = 15;
    wide.sampleWidth = wide.sampleHeight = 32768;
    wide.maxTexcoord[0] = 33;
    wide.maxTexcoord[1] = 32;
    w.drawTiles.push_back(wide);
    // Called directly and not through a sync, so the workload stays current and its tiles can be
    // read back through w.
    state.checkTextureTiles(w, true);
    // One warning for the inverted clamp and one for the wide tile. The tile with equal edges and
    // the one that fits after narrowing add nothing.
    ASSERT_EQ(w.warnings.size(), 2u);
    EXPECT_EQ(w.warnings[0].kind, 1u);
    EXPECT_EQ(w.warnings[0].framebufferPairIndex, 1u) << "the tile index";
    EXPECT_EQ(w.warnings[0].message,
              "Texture tile #1: The tile uses horizontal clamp, but the left coordinate is a higher value than the "
              "right coordinate. Only one column of pixels can be used.");
    EXPECT_EQ(w.drawTiles[2].sampleWidth, 32u) << "the mask limits the span";
    EXPECT_EQ(w.drawTiles[2].sampleHeight, 40u);
    EXPECT_EQ(w.drawTiles[2].exceedsTMEM, 0u) << "the narrowed tile fits texture memory";
    EXPECT_EQ(w.drawTiles[3].sampleWidth, 33u);
    EXPECT_EQ(w.drawTiles[3].exceedsTMEM, 1u);
    EXPECT_EQ(w.warnings[1].message,
              "Texture tile #3: The tile can sample more bytes than what TMEM can hold due to using a big mask or big "
              "clamp coordinates. Unable to provide a fast path for texture sampling.");
    // Outside developer mode nothing is said.
    w.warnings.clear();
    // Restored to its inverted form, so that a warning would be due again and the empty list
    // proves that the second argument suppresses it, even with the user's developer mode still on.
    w.drawTiles[1] = clampedTile(9, 8);
    state.checkTextureTiles(w, false);
    EXPECT_TRUE(w.warnings.empty());
}

TEST_F(FullSyncTest, MaterialDefaultsFollowTheDepthModes) {
    // Bits of omL: both depth mode bits set select decal mode, while compare and update are single
    // bits. A call with neither of the latter does not use depth.
    const uint32_t Decal = 0xC00, Compare = 0x10, Update = 0x20;
    addCall(Projection::Perspective, Decal, OneCycle);
    addCall(Projection::Perspective, 0, OneCycle);
    addCall(Projection::Perspective, Compare | Update, OneCycle);
    state.rspLightDiffuseMixEnabled = true;
    // Run on its own, so the defaults are seen before any preset or later step of the sync could
    // change them.
    state.finishMaterials(workload());
    const DLR::Workload &w = workload();
    ASSERT_EQ(w.materials.size(), 3u);
    const DLR::DrawMaterial &decal = w.materials[0], &noDepth = w.materials[1], &depth = w.materials[2];
    // This call has neither depth compare nor update, just like the next one, yet gets a self
    // light of 0 and all light groups: decal mode is decided before the lack of depth is looked
    // at.
    EXPECT_EQ(decal.depthOrderBias, 0.02f);
    EXPECT_EQ(decal.depthDecalBias, 0.02f);
    EXPECT_EQ(decal.selfLight[0], 0.0f);
    EXPECT_EQ(decal.lightGroupMaskBits, 0xFFFFFFFFu);
    EXPECT_EQ(noDepth.selfLight[2], 1.0f);
    // A call without depth, typically an overlay or a backdrop, gets full self light and no light
    // groups, so scene lights leave it as drawn.
    EXPECT_EQ(noDepth.lightGroupMaskBits, 0u);
    EXPECT_EQ(depth.selfLight[1], 0.0f);
    EXPECT_EQ(depth.depthOrderBias, 0.0f);
    EXPECT_EQ(depth.specularExponent, 5.0f);
    EXPECT_EQ(depth.rspLightDiffuseMix, 1.0f);
}

TEST_F(FullSyncTest, PresetsOverrideMaskedAttributesAndAddAdaptedLights) {
    // One draw-call preset matching every call, with one material and its lights.
    state.drawCallPresets.presetMap["all"].materialPresetName = "shiny";
    DLR::PresetMaterial &material = state.materialPresets.presetMap["shiny"];
    material.description.roughnessFactor = 0.75f;
    material.description.depthOrderBias = 9.0f;
    // Bit 4 enables the roughness, so 0.75 replaces the default. The order bias has no bit set, so
    // its 9.0 must be ignored and the material keeps 0.
    material.description.enabledAttributes = 1u << 4 | 1u << 12;  // bit 12 stands for nothing
    material.interpolationEnabled = false;
    material.lightPresetName = "lamp";
    material.lightScale = 2.0f;
    material.lightPrimColorTint = 1.0f;
    DLR::PresetLight light;
    light.light.position[0] = 10.0f;
    light.light.color[0] = light.light.color[1] = 1.0f;
    light.light.attenuation = 3.0f;
    DLR::PresetLights &lamp = state.lightsPresets.presetMap["lamp"];
    // Being disabled keeps the set out of the general scene lights but not out of materials that
    // name it, so exactly one light is expected and not two.
    lamp.enabled = false;  // preset lights of the scene: none
    lamp.lights["a"] = light;
    DLR::DrawCall &call = addCall(Projection::Perspective, 0x30, OneCycle);
    call.rdpParams.primColor = DLR::float4(0.5f, 1.0f, 1.0f, 1.0f);
    DLR::float4x4 world = DLR::float4x4::identity();
    // The last row holds the translation. The light's x of 10 is scaled by 2 and moved by 1,
    // giving 21; its z of 0 becomes 3. The attenuation is scaled too, from 3 to 6.
    world.rows[3] = DLR::float4(1.0f, 2.0f, 3.0f, 1.0f);
    workload().worldTransforms.push_back(world);
    // Selects the matrix pushed above as the transform for the material's light.
    call.maxWorldMatrix = 1;
    state.fullSync();
    const DLR::Workload &handed = queue.previousWorkload();
    ASSERT_EQ(handed.materials.size(), 1u);
    EXPECT_EQ(handed.materials[0].roughnessFactor, 0.75f);
    EXPECT_EQ(handed.materials[0].depthOrderBias, 0.0f);
    EXPECT_FALSE(handedCall(0, 0, 0).interpolationEnabled);
    ASSERT_EQ(handed.sceneLights.size(), 1u);
    const DLR::LightRecord &adapted = handed.sceneLights[0];
    EXPECT_EQ(adapted.position[0], 21.0f);
    EXPECT_EQ(adapted.position[2], 3.0f);
    EXPECT_EQ(adapted.attenuation, 6.0f);
    // A tint of 1 multiplies fully by the primitive colour: 1.0 x 0.5 in red and 1.0 x 1.0 in
    // green.
    EXPECT_EQ(adapted.color[0], 0.5f) << "tinted by the primitive colour";
    EXPECT_EQ(adapted.color[1], 1.0f);
}

// A light of the geometry processor in console order.
void setLight(DLR::RSPLightRecord &light, uint8_t r, uint8_t g, uint8_t b, int8_t x, int8_t y, int8_t z) {
    // Bytes left at zero matter too: byte 3 is what marks a light as positional, and a test sets
    // it afterwards where needed. The colour is stored twice, as the hardware's light format has
    // it, and the direction follows as signed bytes.
    std::memset(light.bytes, 0, sizeof(light.bytes));
    light.bytes[0] = light.bytes[4] = r;
    light.bytes[1] = light.bytes[5] = g;
    light.bytes[2] = light.bytes[6] = b;
    light.bytes[8] = uint8_t(x);
    light.bytes[9] = uint8_t(y);
    light.bytes[10] = uint8_t(z);
}

TEST_F(FullSyncTest, FlushesOfferTheLightsAndTheEstimateTakesTheStrongest) {
    // Opens the pair and the perspective projection whose accumulator receives the lights from the
    // flush below.
    addCall(Projection::Perspective, 0x30, OneCycle);
    setLight(state.rsp->lights[0], 255, 0, 0, 0, 127, 0);
    setLight(state.rsp->lights[1], 0, 0, 255, 0, 127, 0);
    setLight(state.rsp->lights[2], 40, 40, 40, 0, 0, 0);  // ambient
    // Counts the directional lights alone. The ambient light is the one right after them, here
    // lights[2].
    state.rsp->lightCount = 2;
    state.drawCallLighting = true;
    state.drawCall.triangleCount = 1;
    state.flush();
    const DLR::LightAccumulator &lights = workload().framebufferPairs[0].projections[0].lightAccumulator;
    ASSERT_EQ(lights.directionalLights.size(), 1u) << "one direction, one entry";
    // Both lights point along +Y, so they merge: weights 1 + 1 = 2, and red (1, 0, 0) plus blue
    // (0, 0, 1) sum to (1, 0, 1).
    EXPECT_FLOAT_EQ(lights.directionalLights[0].weight, 2.0f);
    EXPECT_FLOAT_EQ(lights.directionalLights[0].colorSum.x, 1.0f);
    EXPECT_FLOAT_EQ(lights.directionalLights[0].colorSum.z, 1.0f);
    EXPECT_EQ(lights.ambientCount, 1u);
    const DLR::LightRecord estimate = lights.estimateLight(1.5f, 25000.0f);
    // The summed colour is divided by the weight and scaled by the intensity: 1.0 / 2 x 1.5 =
    // 0.75. The position is the direction times the given distance, so y is 25000.
    EXPECT_FLOAT_EQ(estimate.color[0], 0.75f);
    EXPECT_FLOAT_EQ(estimate.color[1], 0.0f);
    EXPECT_FLOAT_EQ(estimate.color[2], 0.75f);
    EXPECT_FLOAT_EQ(estimate.position[1], 25000.0f);

    DLR::LightAccumulator none;
    const DLR::LightRecord fallback = none.estimateLight(1.5f, 25000.0f);
    // With no lights gathered a fixed direction is used, (1, 2, 0) made unit length: 25000 /
    // sqrt(5) = 11180.34, and twice that for y.
    EXPECT_NEAR(fallback.position[0], 11180.34f, 0.01f);
    EXPECT_NEAR(fallback.position[1], 22360.68f, 0.01f);
    EXPECT_EQ(fallback.position[2], 0.0f);
    // The fallback colour is (0.8, 0.7, 0.6) times the intensity of 1.5; the second colour is half
    // of the result, so 1.05 becomes 0.525 in green.
    EXPECT_FLOAT_EQ(fallback.color[0], 1.2f);
    EXPECT_FLOAT_EQ(fallback.color[1], 1.05f);
    EXPECT_FLOAT_EQ(fallback.color[2], 0.9f);
    EXPECT_FLOAT_EQ(fallback.secondColor[1], 0.525f);
    EXPECT_FLOAT_EQ(fallback.range, 250.0f);
    uint32_t bits;
    // Compares the exact bits where a tolerance would hide a change. Copying the bytes is the
    // defined way to read a float as an integer.
    std::memcpy(&bits, &fallback.attenuation, 4);
    EXPECT_EQ(bits, 0x51BA43B7u);

    // With estimation on, each perspective projection gets its estimate.
    state.estimateLights = true;
    state.fullSync();
    const DLR::LightList &list = queue.previousWorkload().framebufferPairs[0].projections[0].lights;
    ASSERT_EQ(list.count, 1u);
    // The same 0.75 as above, so the state's own intensity setting must also scale the averaged
    // colour by 1.5.
    EXPECT_FLOAT_EQ(list.records[0].color[2], 0.75f);
}

TEST_F(FullSyncTest, PositionalLightsAreLeftOutWithPointLighting) {
    addCall(Projection::Perspective, 0x30, OneCycle);
    setLight(state.rsp->lights[0], 255, 255, 255, 0, 127, 0);
    // With point lighting a nonzero byte here means the light has a place and not a direction, so
    // it can't take part in an estimate of the strongest direction.
    state.rsp->lights[0].bytes[3] = 8;  // positional
    setLight(state.rsp->lights[1], 10, 10, 10, 0, 0, 0);
    state.rsp->lightCount = 1;
    state.rsp->pointLighting = true;
    state.rsp->geometryModeStack[0] |= 0x400000;
    state.drawCallLighting = true;
    state.drawCall.triangleCount = 1;
    state.flush();
    const DLR::LightAccumulator &lights = workload().framebufferPairs[0].projections[0].lightAccumulator;
    EXPECT_TRUE(lights.directionalLights.empty());
    // The ambient light after it is still counted, so leaving out a positional light does not end
    // the walk over the lights.
    EXPECT_EQ(lights.ambientCount, 1u);
}

TEST_F(FullSyncTest, ClosingAPairTwiceKeepsTheFirstReason) {
    addCall(Projection::Rectangle, 0, Fill);
    // The area is in quarter pixels, hence the factor of 4. addCall doesn't set it, and the
    // framebuffer's height of 240 comes from it.
    workload().framebufferPairs[0].drawColorArea = DLR::FixedRect(0, 0, 320 * 4, 240 * 4);
    state.submitFramebufferPair(FramebufferPair::FlushReason::ColorImageChanged);
    // A full sync can meet a pair that was already closed when the colour image changed. The
    // second closing must leave the pair as it is.
    state.submitFramebufferPair(FramebufferPair::FlushReason::ProcessedAllDisplayLists);
    const FramebufferPair &pair = workload().framebufferPairs[0];
    EXPECT_EQ(pair.flushReason, FramebufferPair::FlushReason::ColorImageChanged);
    EXPECT_STREQ(DLR::flushReasonText(FramebufferPair::FlushReason::ProcessedAllDisplayLists),
                 "All display lists were processed.");
    EXPECT_STREQ(DLR::flushReasonText(FramebufferPair::FlushReason(9)), "No valid reason provided.");
    // The colour framebuffer records the write.
    const DLR::Framebuffer *fb = state.framebufferManager.find(ColorImage);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->height, 240u);
    EXPECT_EQ(fb->ramTrackedBytes, 320u * 240 * 2);
    // Still 1 after two submissions, so the repeated one recorded no second write.
    EXPECT_EQ(fb->lastWriteTimestamp, 1u);
    EXPECT_TRUE(state.rdp->colorImageChanged);
}

TEST_F(FullSyncTest, AFillIntoTheNextDepthImageIsMarked) {
    DLR::Workload &w = workload();
    // The pair draws into the depth image as if it were a colour image, which is how games clear
    // depth with a fill. It is opened by hand so that addCall doesn't open the usual pair.
    w.addFramebufferPair(DepthImage, 0, 2, 320, 0);
    addCall(Projection::Rectangle, 0, Fill);
    w.framebufferPairs[0].drawColorArea = DLR::FixedRect(0, 0, 320 * 4, 240 * 4);
    state.submitFramebufferPair(FramebufferPair::FlushReason::ColorImageChanged);
    w.addFramebufferPair(ColorImage, 0, 2, 320, DepthImage);
    addCall(Projection::Perspective, 0x30, OneCycle);
    w.framebufferPairs[1].drawColorArea = DLR::FixedRect(0, 0, 320 * 4, 240 * 4);
    // Needed alongside the colour area for the pair's use of depth to be recorded on the depth
    // framebuffer.
    w.framebufferPairs[1].drawDepthArea = DLR::FixedRect(0, 0, 320 * 4, 240 * 4);
    state.submitFramebufferPair(FramebufferPair::FlushReason::ProcessedAllDisplayLists);
    // That the fill was a depth clear is known only once the following pair names the same address
    // as its depth image, so the mark goes back onto the earlier pair when the later one is
    // submitted.
    EXPECT_EQ(w.framebufferPairs[0].flags & 1, 1u);
    EXPECT_EQ(w.framebufferPairs[1].flags & 1, 0u);
    const DLR::Framebuffer *depth = state.framebufferManager.find(DepthImage);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->lastWriteFormat, 5u);
}

TEST_F(FullSyncTest, TheScreenUpdateQueuesOnlyWhatChanged) {
    const DLR::VI vi = frame_queue_test::visibleVI(ColorImage);
    ASSERT_TRUE(vi.isVisible());
    state.updateScreen(vi, false);
    EXPECT_EQ(presents.advances, 1u) << "a new snapshot is presented";
    // 320 x 240 texels of two bytes. The copy of the guest image is also what later updates are
    // compared with.
    EXPECT_EQ(presents.record.ramImage.size(), 320u * 240 * 2);
    EXPECT_EQ(presents.record.presentId, 1u);
    state.updateScreen(vi, false);
    EXPECT_EQ(presents.advances, 1u) << "the same snapshot over the same image";
    state.updateScreen(vi, false);
    EXPECT_EQ(state.unchangedScreenCount, 2u);
    // One changed byte inside the image is enough, although the VI registers are the same as
    // before.
    memory.rdram()[ColorImage + 100] ^= 0xFF;
    state.updateScreen(vi, false);
    EXPECT_EQ(presents.advances, 2u) << "the guest image changed";
    EXPECT_EQ(state.unchangedScreenCount, 0u);
    // Two unchanged updates and then the changed one make an interval of 3. The unchanged count
    // starts again from 0, or the next interval would be too long.
    EXPECT_EQ(state.viHistory.frameIntervals[state.viHistory.frameIntervalIndex], 3u) << "the frames since the change";
}

// The debugger's view settings and free camera go with every workload, its
// viewed framebuffer with every present.
TEST_F(FullSyncTest, WorkloadsAndPresentsCarryTheDebuggersView) {
    state.fullSync();
    const DLR::Workload &plain = queue.previousWorkload();
    // -1 stands for no selection in both indices, since 0 is a valid pair and a valid draw.
    EXPECT_EQ(plain.debuggerLastPairIndex, -1);
    EXPECT_EQ(plain.debuggerLastDrawIndex, -1);
    EXPECT_FALSE(plain.freeCameraEnabled);

    DLR::DebuggerInspector &debugger = state.debugger;
    // The workload is empty, so neither this pair nor draw 17 exists in it. The indices are
    // carried over unchecked and the reader of the workload has to allow for that.
    debugger.viewFramebufferIndex = 2;
    debugger.viewDrawCallIndex = 17;
    debugger.viewedImageAddress = ColorImage;
    debugger.interpolationWeight = 0.25f;
    debugger.camera.enabled = true;
    debugger.camera.spareWord = 3;
    DLR::CameraController::translate(debugger.camera, DLR::float3(1.0f, 2.0f, 3.0f));
    // Makes the projection matrix differ from its initial value, so that the comparison below
    // shows a real copy.
    debugger.camera.projMatrix[2][3] = -1.0f;
    state.fullSync();
    const DLR::Workload &viewed = queue.previousWorkload();
    EXPECT_EQ(viewed.debuggerLastPairIndex, 2);
    EXPECT_EQ(viewed.debuggerLastDrawIndex, 17);
    EXPECT_FLOAT_EQ(viewed.debuggerViewState, 0.25f);
    EXPECT_TRUE(viewed.freeCameraEnabled);
    EXPECT_EQ(viewed.freeCameraListIndex, 3u);
    EXPECT_EQ(viewed.freeCameraView, debugger.camera.viewMatrix);
    EXPECT_EQ(viewed.freeCameraProj, debugger.camera.projMatrix);

    state.updateScreen(frame_queue_test::visibleVI(ColorImage), false);
    ASSERT_EQ(presents.advances, 1u);
    // The viewed image travels with the present and not with the workload, so it takes a screen
    // update to see it; the two syncs before queued no present.
    EXPECT_TRUE(presents.record.hasOverride);
    EXPECT_EQ(presents.record.overrideAddress, ColorImage);
}

TEST(StateSetup, SampleCountsGiveMultisamplingIndices) {
    uint32_t mi = 0;
    // No guest memory and an empty callback are enough, because setup() and updateMultisampling()
    // don't need them here.
    DLR::State state(nullptr, &mi, [] {});
    DLR::UserConfiguration user;
    DLR::StateContext context;
    context.userConfig = &user;
    using A = DLR::UserConfiguration::Antialiasing;
    // The index is the power of two of the sample count, so 8 gives 3. The order goes down to none
    // and up again, which would expose an index that is kept from an earlier setup.
    const std::pair<A, uint32_t> cases[] = {{A::MSAA8X, 3}, {A::None, 0}, {A::MSAA2X, 1}, {A::MSAA4X, 2}};
    for (const auto &[antialiasing, index] : cases) {
        user.antialiasing = antialiasing;
        state.setup(context);
        EXPECT_EQ(state.sampleCountIndex, index);
        // Recomputing without a new setup must arrive at the same index.
        state.updateMultisampling();
        EXPECT_EQ(state.sampleCountIndex, index);
    }
}

TEST_F(FullSyncTest, PresentEarlyShowsTheLastPairAVIShows) {
    enhancements.presentation.mode = DLR::EnhancementConfiguration::PresentationMode::PresentEarly;
    const DLR::VI vi = frame_queue_test::visibleVI(ColorImage);
    // The sync picks the pair to present by comparing it with a VI from the history, so one that
    // shows the colour image has to be there first.
    state.viHistory.push(vi, 320);
    // Two pairs into the shown image and one into another: the last of the
    // shown image's is presented, once.
    for (uint32_t address : {ColorImage, 0x180000u, ColorImage}) {
        DLR::Workload &w = workload();
        w.addFramebufferPair(address, 0, 2, 320, DepthImage);
        addCall(Projection::Perspective, 0x30, OneCycle);
        w.framebufferPairs[w.framebufferPairCount - 1].drawColorArea = DLR::FixedRect(0, 0, 320 * 4, 240 * 4);
        // Each pair is closed before the next is opened, as happens when a game changes its colour
        // image.
        state.submitFramebufferPair(FramebufferPair::FlushReason::ColorImageChanged);
    }
    state.fullSync();
    // Two of the three pairs match the shown image. Presenting both would show the frame half
    // drawn and then again, so a single hand-over is expected.
    EXPECT_EQ(presents.advances, 1u);
    EXPECT_EQ(presents.record.vi, vi);
    EXPECT_EQ(presents.record.workloadId, 1u) << "after the workload was stamped";
    // A non-forced update in this mode keeps the history and queues nothing.
    state.updateScreen(vi, false);
    EXPECT_EQ(presents.advances, 1u);
    // Without the mode nothing is presented early.
    enhancements.presentation.mode = DLR::EnhancementConfiguration::PresentationMode::SkipBuffering;
    workload().addFramebufferPair(ColorImage, 0, 2, 320, DepthImage);
    addCall(Projection::Perspective, 0x30, OneCycle);
    // The pair would qualify as before and the history still holds the VI, so the mode alone
    // explains why the count stays at 1.
    state.fullSync();
    EXPECT_EQ(presents.advances, 1u);
}

// A tile served from a framebuffer's tile copy, read as 8-bit texels.
DLR::DrawTile reinterpretedTile(uint64_t source) {
    DLR::DrawTile tile;
    tile.valid = 1;
    // The tile reads 8-bit texels while the copy holds 16-bit ones, as copySiz below says. This
    // mismatch is what calls for a reinterpretation.
    tile.tile.siz = 1;
    tile.tile.line = 8;
    tile.fromTileCopy = 1;
    tile.reinterpret = 1;
    // Names the source copy on entry. Setting up the tile replaces it with the id of the
    // reinterpreted copy, so the source has to be read from the operation afterwards.
    tile.tileCopyId = source;
    tile.copyWidth = 64;
    tile.copyHeight = 32;
    tile.copySiz = 2;
    return tile;
}

TEST_F(FullSyncTest, IdenticalReinterpretationsShareOneTileCopy) {
    DLR::Workload &w = workload();
    w.drawTiles = {reinterpretedTile(7), reinterpretedTile(7), reinterpretedTile(8)};
    DLR::FramebufferPair &pair = w.framebufferPairs[0];
    const DLR::DrawCall call;
    for (uint32_t t = 0; t < 3; t++) {
        // The order matters: the first tile creates the operation, the second finds it and takes
        // over its result, and the third has another source and needs its own.
        state.setupTileTexture(w, t, pair, call);
    }
    EXPECT_EQ(w.drawTiles[0].tileCopyId, w.drawTiles[1].tileCopyId);
    EXPECT_NE(w.drawTiles[0].tileCopyId, w.drawTiles[2].tileCopyId);
    // Three tiles but two operations. They go to the start of the pair, so the reinterpreted
    // copies exist before its calls sample them.
    ASSERT_EQ(pair.startOperations.size(), 2u);
    EXPECT_EQ(pair.startOperations[0].type, DLR::FramebufferOperation::Type::ReinterpretTile);
    EXPECT_EQ(pair.startOperations[0].reinterpretTile.sourceId, 7u);
    EXPECT_EQ(pair.startOperations[0].reinterpretTile.destinationId, w.drawTiles[0].tileCopyId);
    // All bits set means no wrapping in S, as the tile has no mask.
    EXPECT_EQ(pair.startOperations[0].reinterpretTile.texelMaskS, 0xFFFFFFFFu);
}

TEST_F(FullSyncTest, ATileOverFramebufferMemoryResetsTheTrackedRanges) {
    // Texture memory words 0-63 came from framebuffer memory drawn this
    // frame, in no rectangle a copy could serve.
    state.framebufferManager.addTrackedRanges(ColorImage, 0, 64, 511, false, true);
    workload().addFramebufferPair(ColorImage, 0, 2, 320, DepthImage);
    state.rdp->setTile(0, 0, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    // Covers 32 x 8 texels of 16 bits. A line of 8 words is 64 bytes, and 8 lines make 512 bytes,
    // which is exactly the words 0 to 63 tracked above.
    state.rdp->setTileSize(0, 0, 0, 31 * 4, 7 * 4);
    state.rdp->setCombine(1);  // texel 0 as the second cycle's colour multiplier
    state.drawCall.textureOn = 1;
    // updateDrawCall() works from the changed attributes; without this mark it would have no
    // reason to look at the texture again.
    state.drawStatus.setChanged(DLR::DrawAttribute::Texture);
    state.updateDrawCall();
    // The combiner uses texel 0 and not texel 1, so a single tile is set up.
    ASSERT_EQ(state.drawCall.tileCount, 1u);
    const DLR::DrawTile &tile = workload().drawTiles[state.drawCall.tileIndex];
    EXPECT_EQ(tile.readsFramebuffer, 1u);
    EXPECT_EQ(tile.fromTileCopy, 0u);
    // No copy can serve the tile, so its texels come from guest memory that was drawn this frame.
    // The pair carries the mark so that the tracked ranges are reset when it is processed.
    EXPECT_EQ(workload().framebufferPairs[0].resetsTrackedRanges, 1u);
}

}  // namespace
