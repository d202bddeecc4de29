/*
 * Covers the state that gathers draw calls: changed attributes are flagged, a flush files the
 * pending call into the workload, and the next update copies the flagged values into the call that
 * follows. The plain tests build a state by hand, mostly without guest memory, while the fixture
 * tests give it a framebuffer pair to file into. The last tests run the file dialogs, whose
 * callbacks leave their picks for a service pass to take up.
 */
#include <gtest/gtest.h>

#include "dlr/common/utf8.h"
#include "state_fixture.h"

namespace {

using DLR::DrawAttribute;
using DLR::Projection;
using DLR::State;

// A state bound to one workload whose first pair has a projection, so that
// flushed calls have somewhere to go.
class StateTest : public dlr_test::StateFixture {
protected:
    // This override hides the base version, so it has to call it: without that the state's
    // workload queue would stay null, as it is after construction.
    void SetUp() override {
        StateFixture::SetUp();
        queue.workload.addFramebufferPair(0x100000, 0, 2, 320, 0x200000);
        queue.workload.framebufferPairs[0].addProjection(0, Projection::Perspective);
    }

    // Reads the first ring slot directly, so it would go on showing this pair even after a full
    // sync had moved the state to the other workload.
    const DLR::FramebufferPair &pair() const { return queue.workload.framebufferPairs[0]; }

    // The flush has to come before the update: it files the pending triangles with the values they
    // were drawn with, and the update then overwrites those values in place. Counting comes last
    // so that the new triangles belong to the updated call.
    void drawTriangles(uint32_t count) {
        state.flushOnStateChange();
        state.updateDrawCall();
        state.drawCall.triangleCount += count;
    }
};

TEST(State, ConstructedWithoutSetupStartsResetAndDestroysCleanly) {
    uint32_t mi = 0;
    auto state = std::make_unique<State>(nullptr, &mi, [] {});
    // The low 28 flags start raised, so the first draw finds its attributes changed and copies
    // them.
    EXPECT_EQ(state->drawStatus.mask, 0x0FFFFFFFu);
    EXPECT_TRUE(state->ramCheckPending);
    EXPECT_EQ(state->rdpHalf1, 0u);
    EXPECT_EQ(state->context.workloadQueue, nullptr);
    EXPECT_EQ(state->dummyRenderTarget, nullptr);
    // A running minimum starts at the largest 16-bit value, so that the first matrix index
    // replaces it.
    EXPECT_EQ(state->drawCall.minWorldMatrix, 0xFFFF);
    EXPECT_EQ(state->drawCall.rectLeftOrigin, 0x800);
    EXPECT_TRUE(state->drawCall.rect.isNull());
    EXPECT_EQ(state->rdp->scissorRect(), DLR::FixedRect(0, 0, 8192, 8192));
    EXPECT_EQ(state->rdp->otherMode, DLR::OtherMode{});
    EXPECT_EQ(state->rsp->otherMode().H, 0x00080CFFu);
    EXPECT_EQ(state->rsp->geometryMode(), 0x00800000u);
    EXPECT_EQ(state->rsp->modelViewStackSize, 1);
    EXPECT_EQ(state->extended.texcoordPeriod.x, 8092.0f);
    ASSERT_NE(state->fileDialogResults, nullptr);
    // The destructor runs here, while the queue and the dummy render target are still null.
    state.reset();
}

TEST(State, RenderToRAMFollowsTheExtendedValueOrTheConfiguration) {
    uint32_t mi = 0;
    State state(nullptr, &mi, [] {});
    DLR::EmulatorConfiguration configuration;
    state.context.emulatorConfig = &configuration;
    const struct {
        uint8_t extended;
        bool configured, expected;
    } cases[] = {{0xFF, true, true}, {0xFF, false, false}, {0, true, false}, {1, false, true}, {0xFE, false, true}};
    // 0xFF defers to the configuration. 0 forces the feature off and other values, here 1 and
    // 0xFE, force it on, whatever is configured.
    for (const auto &c : cases) {
        state.extended.renderToRAM = c.extended;
        configuration.framebuffer.renderToRAM = c.configured;
        EXPECT_EQ(state.rendersToRAM(), c.expected) << int(c.extended) << " " << c.configured;
    }
}

TEST(State, GameRateFromTheExtendedValueOrTheVIHistory) {
    uint32_t mi = 0;
    State state(nullptr, &mi, [] {});
    // Three different intervals give no steady rate, which reads as 0. Three equal intervals of 2
    // are then enough for 60 / 2 = 30, in spite of the mixed ones before them. An extended refresh
    // rate wins over the history.
    for (uint32_t interval : {1u, 2u, 3u}) {
        state.viHistory.pushFrameInterval(interval);
    }
    EXPECT_EQ(state.gameRate(), 0u);
    for (int i = 0; i < 3; i++) {
        state.viHistory.pushFrameInterval(2);
    }
    EXPECT_EQ(state.gameRate(), 30u);
    state.extended.refreshRate = 50;
    EXPECT_EQ(state.gameRate(), 50u);
}

TEST(State, ImageAddressesKeep24BitsUnlessExtendedRDRAM) {
    uint32_t mi = 0;
    State state(nullptr, &mi, [] {});
    const struct {
        bool extended;
        uint32_t address, expected;
    } cases[] = {
        {false, 0x80123456, 0x123456},
        {true, 0x80123456, 0x00123456},
        {true, 0x81234560, 0x01234560},
        {true, 0x07654321, 0x654321},
        {false, 0x07654321, 0x654321},
    };
    // Extended mode keeps more than 24 bits only when the top bit is set: 0x81234560 loses just
    // that bit, while 0x07654321 is still cut to 0x654321.
    for (const auto &c : cases) {
        state.extended.rdramExtended = c.extended;
        EXPECT_EQ(state.rdp->maskAddress(c.address), c.expected) << std::hex << c.address << " " << c.extended;
    }
}

// The one checked way into guest memory, against the real window: the
// readable part ends at 512 MiB and the rest of the 4 GiB faults.
TEST(State, GuestRangesLeavingTheGuestMemoryAnswerNull) {
    zrv::test::GuestMemory memory;
    uint32_t mi = 0;
    State state(memory.rdram(), &mi, [] {});
    const uint32_t end = zrv::kGuestMemorySize;
    const struct {
        uint32_t address, length;
        bool served;
    } cases[] = {
        {0, 16, true},
        {end - 16, 16, true},
        {end - 16, 17, false},
        {end, 0, true},
        {end, 1, false},
        {0x7FFFFFF0, 16, false},
        {0xFFFFFFF0, 0x20, false},  // no 32-bit wrap
    };
    // An empty range at the very end is served although it has no byte to touch, hence the length
    // test before the write. In 32 bits 0xFFFFFFF0 + 0x20 would come to 0x10 and look like a low
    // address, so the bound check must not rely on such a sum.
    for (const auto &c : cases) {
        uint8_t *p = state.fromRDRAM(c.address, c.length);
        EXPECT_EQ(p != nullptr, c.served) << std::hex << c.address << " + " << c.length;
        if (p != nullptr && c.length > 0) {
            EXPECT_EQ(p, memory.rdram() + c.address);
            p[c.length - 1] = 0x5A;  // in the readable part
        }
    }
}

TEST_F(StateTest, TwoFlushesInARowFileOneCall) {
    drawTriangles(3);
    state.flush();
    // Filing set the triangle count back to 0, and a call without triangles is not filed, so this
    // second flush adds nothing.
    state.flush();
    ASSERT_EQ(pair().drawCallCount, 1u);
    const DLR::DrawCall &filed = pair().projections[0].drawCalls[0];
    EXPECT_EQ(filed.triangleCount, 3u);
    EXPECT_EQ(filed.uid, 0u);
    EXPECT_EQ(filed.status, 0u) << "the draw call update cleared the status before geometry";
    EXPECT_EQ(queue.workload.drawCallCounter, 1u);
    EXPECT_EQ(state.drawCall.triangleCount, 0u);
    EXPECT_EQ(state.drawCall.minWorldMatrix, 0xFFFF);
}

TEST_F(StateTest, AStateChangeWithoutGeometryFilesNothing) {
    drawTriangles(1);
    state.flush();
    state.updateDrawStatusAttribute(DrawAttribute::EnvColor);
    // The result tells that a flag was raised, not that a call was filed. The flag survives the
    // flush because only the update inside the next drawTriangles lowers it.
    EXPECT_TRUE(state.flushOnStateChange());
    EXPECT_EQ(pair().drawCallCount, 1u);
    EXPECT_TRUE(state.drawStatus.isChanged(DrawAttribute::EnvColor)) << "until the next draw";
    drawTriangles(2);
    EXPECT_FALSE(state.drawStatus.hasChanges());
    EXPECT_FALSE(state.flushOnStateChange());
    state.flush();
    EXPECT_EQ(pair().drawCallCount, 2u);
}

TEST_F(StateTest, CallGroupsAndDrawCallRangesRecordTheirFirstCallAndCount) {
    state.beginCallGroup(0x80123400);
    state.endCallGroup();
    EXPECT_TRUE(queue.workload.callGroups.empty()) << "a group without calls leaves no record";

    drawTriangles(1);
    state.beginCallGroup(0x80123400);  // flushes the call before the group
    state.beginDrawCallRange(0x1234);
    // Each raised flag makes drawTriangles file the call before it, so the rounds stay separate
    // calls. The third one is still pending after the loop, and endDrawCallRange has to flush it
    // to reach a count of 3.
    for (int i = 0; i < 3; i++) {
        state.updateDrawStatusAttribute(DrawAttribute::PrimColor);
        drawTriangles(2);
    }
    state.endDrawCallRange();
    state.endCallGroup();
    ASSERT_EQ(queue.workload.callGroups.size(), 1u);
    const DLR::CallGroup &group = queue.workload.callGroups[0];
    // The call drawn before the group took index 0, so the group and the range both start at 1.
    EXPECT_EQ(group.callIndex, 1u);
    EXPECT_EQ(group.callCount, 3u);
    EXPECT_EQ(group.identifier, 0x80123400u);
    EXPECT_EQ(state.callGroup.identifier, 0u);
    ASSERT_EQ(queue.workload.drawCallRanges.size(), 1u);
    EXPECT_EQ(queue.workload.drawCallRanges[0].callIndex, 1u);
    EXPECT_EQ(queue.workload.drawCallRanges[0].callCount, 3u);
    EXPECT_EQ(queue.workload.drawCallRanges[0].textureHash, 0x1234u);
}

TEST_F(StateTest, VertexTestCallsSwitchAccumulationWithoutCountingThemselves) {
    // Mode 1 opens the accumulation and mode 2 closes it. Of the six calls only the third and
    // fourth lie between them, giving 2 calls * 2 triangles * 3 vertices = 12.
    const uint8_t modes[] = {0, 1, 0, 0, 2, 0};
    for (uint8_t mode : modes) {
        state.rsp->vertexTestZMode = mode;
        // The mode is assigned directly, so the flag has to be raised by hand for the next update
        // to pick it up.
        state.updateDrawStatusAttribute(DrawAttribute::Extended);
        drawTriangles(2);
        state.flush();
    }
    EXPECT_EQ(queue.workload.accumulatedVertexCount, 2u * 3 * 2) << "the two calls between start and end";
    EXPECT_FALSE(state.extended.vertexAccumulation);
}

TEST_F(StateTest, OnlyTheChangedAttributesAreCopied) {
    drawTriangles(1);
    state.flush();
    DLR::RDP &rdp = *state.rdp;
    // All these values differ from the last call, but direct assignment raises no flag. Only
    // PrimColor is flagged below, so the others must not reach the draw call yet.
    rdp.primColorStack[0] = {0.25f, 0.5f, 0.75f, 1.0f};
    rdp.primLODStack[0] = {0.125f, 0.5f, 0.0f, 0.0f};
    rdp.envColorStack[0] = {1, 1, 1, 1};
    rdp.combineStack[0] = 0x1234;
    rdp.fillColorStack[0] = 0xFFFF;
    state.updateDrawStatusAttribute(DrawAttribute::PrimColor);
    // This has to be a copy, since drawTriangles changes state.drawCall in place.
    const DLR::DrawCall before = state.drawCall;
    drawTriangles(1);
    const DLR::DrawCall &after = state.drawCall;
    EXPECT_EQ(after.rdpParams.primColor, rdp.primColor());
    // The LOD values have no flag raised of their own here; they come along with PrimColor.
    EXPECT_EQ(after.rdpParams.primLOD[0], 0.125f);
    EXPECT_EQ(after.rdpParams.primLOD[1], 0.5f);
    EXPECT_EQ(after.rdpParams.envColor, before.rdpParams.envColor);
    EXPECT_EQ(after.colorCombiner, before.colorCombiner);
    EXPECT_EQ(after.fillColor, before.fillColor);
    EXPECT_EQ(after.tileCount, before.tileCount);
    EXPECT_EQ(after.loadIndex, before.loadIndex);
    EXPECT_EQ(queue.workload.rdpTiles.size(), 0u);
}

TEST_F(StateTest, TileSetupFromTheCombinerOrTheTextureLevels) {
    DLR::RDP &rdp = *state.rdp;
    DLR::TileDescriptor &tile = rdp.tiles[0];
    // line and tmem count 64-bit words: 8 words are 64 bytes a line, and word 0x100 is byte
    // address 0x800.
    tile.line = 8;
    tile.tmem = 0x100;
    tile.siz = 2;  // 16-bit texels: 64 bytes a line are 32 texels
    tile.masks = 5;   // 32 texels
    tile.maskt = 0;
    tile.cmt = 2;
    tile.uls = 0;
    // Tile edges are in quarter texels and inclusive: 124 / 4 + 1 = 32 texels wide, and 60 / 4 + 1
    // = 16 high.
    tile.lrs = 31 << 2;
    tile.ult = 0;
    tile.lrt = 15 << 2;
    // One-cycle combiner reading TEXEL0: one tile; tile 1 has line 0.
    rdp.combineStack[0] = uint64_t(1) << 5;
    state.drawCall.textureOn = 1;
    drawTriangles(1);
    ASSERT_EQ(state.drawCall.tileCount, 1u);
    const DLR::DrawTile &t = queue.workload.drawTiles[0];
    EXPECT_EQ(t.valid, 1);
    EXPECT_EQ(t.sampleWidth, 32u);
    EXPECT_EQ(t.sampleHeight, 16u);
    EXPECT_EQ(t.lineTexels, 8u << 2);
    const DLR::RDPTile &g = queue.workload.rdpTiles[0];
    EXPECT_EQ(g.address, 0x800);
    // The descriptor holds an exponent and the RDP tile the size itself: 1 << 5 = 32.
    EXPECT_EQ(g.masks, 32);
    EXPECT_EQ(g.cmt, 2);
    EXPECT_EQ(g.nativeSampler, 3u) << "wrap in S, clamp in T";
    // The edge keeps its quarter-texel units here, 60 and not 15.
    EXPECT_EQ(g.lrt, float(15 << 2));

    // With texture LOD the level count decides, whatever the combiner reads.
    state.flush();
    // The first call is filed before these writes, so its tile keeps entry 0. Only OtherMode is
    // flagged below, which is enough for the tiles to be set up again.
    rdp.combineStack[0] = 0;
    rdp.otherMode.H = 1u << 16;
    state.drawCall.textureLevels = 2;
    state.updateDrawStatusAttribute(DrawAttribute::OtherMode);
    drawTriangles(1);
    EXPECT_EQ(state.drawCall.tileCount, 2u);
    // Both calls share one tile array, so this call owns entries 1 and 2. A tile without a line
    // still takes its entry, which keeps the indices of the two arrays in step.
    EXPECT_EQ(state.drawCall.tileIndex, 1u);
    EXPECT_EQ(queue.workload.drawTiles[2].valid, 0) << "tile 1 has no line";
    EXPECT_EQ(queue.workload.rdpTiles[2].stride, 0) << "and a zeroed RDP tile";
}

// The developer window's dialog loop, with dialogs that answer from a script.
struct ScriptedDialogs : DLR::FileDialogHost {
    std::vector<std::filesystem::path> answers;
    std::vector<std::vector<DLR::ReplacementDirectory>> loads;
    std::vector<std::u16string> filterTexts;

    // Calls back before returning, so the pick is in place as soon as the open call ends. The
    // answer is copied and removed first, so a callback that opened another dialog would get the
    // next one. With no answer left the assertion leaves this helper without calling back.
    void answer(std::function<void(const std::filesystem::path &)> callback) {
        ASSERT_FALSE(answers.empty());
        const std::filesystem::path path = answers.front();
        answers.erase(answers.begin());
        callback(path);
    }
    void openFileDialog(const std::vector<DLR::FileFilter> &filters,
                        std::function<void(const std::filesystem::path &)> callback) override {
        // at() throws if a dialog is opened without a filter, where an index would read past the
        // end.
        filterTexts.push_back(filters.at(0).extensions);
        answer(std::move(callback));
    }
    void openFolderDialog(std::function<void(const std::filesystem::path &)> callback) override { answer(std::move(callback)); }
    void loadReplacementDirectories(const std::vector<DLR::ReplacementDirectory> &directories) override {
        loads.push_back(directories);
    }
    void saveReplacementDatabase() override {}
};

TEST(FileDialogs, LoadPacksCollectsPicksUntilCancelAndLoadsThemTogether) {
    uint32_t mi = 0;
    State state(nullptr, &mi, [] {});
    ScriptedDialogs dialogs;
    // The empty path plays the cancelled dialog that ends the collecting.
    dialogs.answers = {"/packs/a.dlz", "/packs/b.dlz", ""};
    state.fileDialogResults->loadPacksRequested = true;
    // Four passes leave room for two picks, the cancel and one more. A dialog opened after the
    // cancel would find no answer and fail the test.
    for (int pass = 0; pass < 4; pass++) {
        DLR::serviceFileDialogs(state, dialogs, false);
    }
    ASSERT_EQ(dialogs.loads.size(), 1u);
    EXPECT_EQ(dialogs.loads[0], (std::vector<DLR::ReplacementDirectory>{{"/packs/a.dlz"}, {"/packs/b.dlz"}}));
    EXPECT_EQ(dialogs.filterTexts, std::vector<std::u16string>(3, u"dlz"));
    EXPECT_TRUE(state.fileDialogResults->directories.empty());
    EXPECT_FALSE(state.fileDialogResults->loadPacksRequested);

    // A cancelled dump-folder dialog leaves dumping off; a pick turns it on.
    state.fileDialogCallback(DLR::FileDialogCallback::DumpFolder)("");
    DLR::serviceFileDialogs(state, dialogs, false);
    EXPECT_TRUE(state.textureDumpPath.empty());
    // A hash left from earlier dumping: picking a folder has to empty the set, or this texture
    // would count as dumped there too.
    state.textureUploadTracker.dumpedHashes.insert(7);
    state.fileDialogCallback(DLR::FileDialogCallback::DumpFolder)("/dump");
    DLR::serviceFileDialogs(state, dialogs, false);
    EXPECT_EQ(state.textureDumpPath, "/dump");
    EXPECT_TRUE(state.textureUploadTracker.dumpedHashes.empty());
    // The pick is used up, so a later pass does not apply it again.
    EXPECT_TRUE(state.fileDialogResults->dumpPath.empty());
}

TEST(FileDialogs, FiltersConvertTheirTextOrThrow) {
    const DLR::FileFilter empty("", "");
    EXPECT_TRUE(empty.description.empty());
    EXPECT_TRUE(empty.extensions.empty());
    const DLR::FileFilter packs("DLZ Files", "dlz");
    EXPECT_EQ(packs.description, u"DLZ Files");
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte. 0xFF, used for the
    // extensions below, cannot occur in UTF-8 at all.
    EXPECT_THROW(DLR::FileFilter("\xC3\x28", "dlz"), win32::Utf8ConversionException);
    EXPECT_THROW(DLR::FileFilter("ok", "\xFF"), win32::Utf8ConversionException);
}

}  // namespace
