// The interpreter and the command decoders, on display lists the tests build
// in guest memory under microcodes recognised by rows of the tests' own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dl_encoder.h"
#include "dlr/display_lists/interpreter.h"
#include "dlr/display_lists/transform_math.h"
#include "state_fixture.h"

namespace {

using DLR::DisplayList;
using DLR::FramebufferPair;
using DLR::GBIFamily;
using dlr_test::ListWriter;
namespace f3dex2 = dlr_test::f3dex2;
namespace f3d = dlr_test::f3d;

// Each segment gets its own block of 0x2000 bytes, more than the largest fill of 0x1800 below, so
// one microcode's bytes do not disturb another's digest.
constexpr uint32_t F3DEX2Text = 0x10000, F3DEX2Data = 0x12000;
constexpr uint32_t F3DText = 0x14000, F3DData = 0x16000;
constexpr uint32_t UnknownText = 0x18000, UnknownData = 0x1A000;
constexpr uint32_t ListAddress = 0x40000, SubListAddress = 0x48000;
constexpr uint32_t ViewportAddress = 0x1000, MatrixAddress = 0x3000, VertexAddress = 0x8000;
constexpr uint32_t ColorA = 0x100000, ColorB = 0x180000, Depth = 0x200000;

// Runs lists on a fresh interpreter over the state, memory and workload queue of StateFixture. The
// tests encode commands into guest memory with list(), run them with task() or raw(), then read
// the models or queue.workload. rsp and rdp are bound when the fixture is constructed, so they
// stay good only while state keeps the same objects.
class InterpreterTest : public dlr_test::StateFixture {
protected:
    std::unique_ptr<DLR::Interpreter> interpreter;
    DLR::RSP &rsp = *state.rsp;
    DLR::RDP &rdp = *state.rdp;

    void SetUp() override {
        StateFixture::SetUp();
        uint8_t *rdram = memory.rdram();
        using dlr_test::fillSegment;
        using dlr_test::row;
        // The last argument is the length the digest covers, which has to equal the size in the
        // matching row. The two unknown segments get no row, and their digests are dropped.
        const uint64_t f3dex2Text = fillSegment(rdram, F3DEX2Text, 0x1400, 1, 0x1390);
        const uint64_t f3dex2Data = fillSegment(rdram, F3DEX2Data, 0x800, 2, 0x420);
        const uint64_t f3dText = fillSegment(rdram, F3DText, 0x1408, 3, 0x1408);
        const uint64_t f3dData = fillSegment(rdram, F3DData, 0x800, 4, 0x800);
        fillSegment(rdram, UnknownText, 0x1800, 5, 0);
        fillSegment(rdram, UnknownData, 0x1000, 6, 0);
        interpreter = std::make_unique<DLR::Interpreter>(
            std::vector{row(0x1390, f3dex2Text, {62}), row(0x1408, f3dText, {0})},
            std::vector{row(0x420, f3dex2Data, {62}), row(0x800, f3dData, {0})});
        interpreter->setState(&state);
        // Viewport values have two fraction bits: 640 / 4 = 160 and 480 / 4 = 120 are both scale
        // and centre of a 320 by 240 screen.
        writeHalfwords(ViewportAddress, {640, 480, 511, 0, 640, 480, 511, 0});
        writeIdentity(MatrixAddress);
        for (uint32_t i = 0; i < 32; i++) {
            writeHalfwords(VertexAddress + 16 * i, {int16_t(i), int16_t(i % 3), 0, 0, 0, 0});
        }
    }

    // A matrix has sixteen integer halfwords, then sixteen fraction halfwords 32 bytes further on.
    // The elements divisible by 5 (0, 5, 10, 15) are the diagonal.
    void writeIdentity(uint32_t address) {
        for (int e = 0; e < 16; e++) {
            writeHalfwords(address + 2 * e, {int16_t(e % 5 == 0 ? 1 : 0)});
            writeHalfwords(address + 32 + 2 * e, {0});
        }
    }

    // Starts writing at the given address, so a second list() in a test replaces the first from
    // its beginning and must bring its own end command or branch.
    ListWriter list(uint32_t address = ListAddress) { return ListWriter{memory.rdram(), address}; }

    // Plays one game task: RSP reset, microcode load with the task-start flag, then the list. The
    // RDP is not reset, so a fill colour set by one task is still there after the next, which
    // FlowControlCommands relies on.
    void task(uint32_t text, uint32_t data, uint32_t address = ListAddress) {
        rsp.reset();
        interpreter->loadMicrocode(text, data, true);
        interpreter->processDisplayLists(address, reinterpret_cast<DisplayList *>(memory.rdram() + address));
    }
    void raw(uint32_t start, uint32_t end) {
        uint8_t *rdram = memory.rdram();
        interpreter->processRDPLists(start, reinterpret_cast<DisplayList *>(rdram + start),
                                     end != 0 ? reinterpret_cast<DisplayList *>(rdram + end) : nullptr);
    }
    // The opening of every F3DEX2 test list: images, viewport, identity matrices.
    ListWriter &f3dex2Scene(ListWriter &w, uint32_t color) {
        return w.cmd(dlr_test::imageW0(0xFF, 0, 2, 320), color)
            .cmd(0xFE000000, Depth)
            .cmd(f3dex2::Viewport, ViewportAddress)
            .cmd(f3dex2::matrix(f3dex2::Load | f3dex2::Projection), MatrixAddress)
            .cmd(f3dex2::matrix(f3dex2::Load), MatrixAddress);
    }
    std::vector<uint32_t> faces() const { return std::vector<uint32_t>(queue.workload.faceIndices); }
};

TEST_F(InterpreterTest, AListEndsAtAnEndCommandWithAnEmptyStack) {
    list().cmd(0, 0).cmd(f3dex2::EndDisplayList).cmd(0xF7000000, 0x1234);
    const uint64_t count = state.displayListCount;
    task(F3DEX2Text, F3DEX2Data);
    EXPECT_EQ(state.displayListCount, count + 1);
    EXPECT_EQ(state.displayListAddress, ListAddress);
    EXPECT_EQ(rdp.fillColor(), 0u) << "the command behind the end is not run";
}

TEST_F(InterpreterTest, AnUnknownMicrocodeIsReportedOncePerAddressPair) {
    list().cmd(0xF7000000, 0x1234).cmd(f3dex2::EndDisplayList);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    task(UnknownText, UnknownData);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to find a matching GBI in the current database. This game is not supported in HLE.\n");
    EXPECT_EQ(interpreter->currentGBI, nullptr);
    EXPECT_EQ(rdp.fillColor(), 0u) << "nothing is dispatched";
    testing::internal::CaptureStderr();
    task(UnknownText, UnknownData);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::GetCapturedStdout();
    task(F3DEX2Text, F3DEX2Data);
    EXPECT_EQ(rdp.fillColor(), 0x1234u);
}

TEST_F(InterpreterTest, TheSameMicrocodeIsNotIdentifiedAgainButResetAgain) {
    list().cmd(f3dex2::EndDisplayList);
    task(F3DEX2Text, F3DEX2Data);
    ASSERT_NE(interpreter->currentGBI, nullptr);
    EXPECT_EQ(interpreter->currentGBI->family, GBIFamily::F3DEX2);
    EXPECT_EQ(rsp.cullBothMask, 0x600u);
    EXPECT_EQ(rsp.clipRatios[0], 2);
    EXPECT_EQ(rsp.clipRatios[3], -2);
    // With this byte changed a new identification would fail, so a GBI that is still set proves
    // the load recognised the address pair it had already resolved. The ratio of 1 marks the state
    // so that the reset back to 2 can be seen.
    memory.rdram()[F3DEX2Text] ^= 0xFF;  // would no longer match
    rsp.setClipRatios(1);
    interpreter->loadMicrocode(F3DEX2Text, F3DEX2Data, true);
    EXPECT_NE(interpreter->currentGBI, nullptr);
    EXPECT_EQ(rsp.clipRatios[0], 2) << "the task-start reset runs again";
}

TEST_F(InterpreterTest, F3DEX2CommandsReachTheModels) {
    ListWriter w = list();
    // vertex(8, 32) loads eight vertices into the slots that end before 32, that is 24 to 31. The
    // triangles name slots, while the workload stores its own indices: slot 24 is 0 and slot 31 is
    // 7.
    f3dex2Scene(w, ColorA)
        .cmd(f3dex2::vertex(8, 32), VertexAddress)
        .cmd(f3dex2::tri1(24, 25, 26))
        .cmd(0x06000000 | f3dex2::tri2Half(31, 30, 29), f3dex2::tri2Half(24, 26, 28))
        .cmd(0xFA000000 | 3 << 8 | 0x80, 0xFF000080)  // primitive color
        .cmd(0xFC123456, 0x789ABCDE)                   // combine
        .cmd(0xE3000A01, 0x00100000)                   // other mode H: 2 bits at 20
        .cmd(0xD7000002 | 2 << 11 | 1 << 8, 0x80004000)
        .cmd(f3dex2::EndDisplayList);
    task(F3DEX2Text, F3DEX2Data);
    const DLR::Workload &work = queue.workload;
    ASSERT_EQ(work.worldIndices.size(), 8u) << "one load of 8";
    for (uint32_t slot = 24; slot < 32; slot++) {
        EXPECT_EQ(rsp.vertexIndices[slot], slot - 24);
    }
    EXPECT_EQ(faces(), (std::vector<uint32_t>{0, 1, 2, 7, 6, 5, 0, 2, 4}));
    EXPECT_FLOAT_EQ(rdp.primLOD()[0], 0x80 / 256.0f);
    EXPECT_EQ(rdp.combine(), 0x789ABCDEFC123456ull) << "the opcode byte stays in the low half";
    // The field position is encoded from the top: 32 - 0x0A - 2 bits = 20. Bits 20 and 21 of the
    // value hold 01.
    EXPECT_EQ((rsp.otherMode().H >> 20) & 3, 1u);
    EXPECT_EQ(rdp.otherMode.H, rsp.otherMode().H);
    // From 0xD7000002 | 2 << 11 | 1 << 8: tile 1 is stored as it is, level 2 counts from zero and
    // becomes three levels, and the low byte 2 gives on as 1.
    EXPECT_EQ(rsp.textureOn, 1);
    EXPECT_EQ(rsp.textureTile, 1);
    EXPECT_EQ(rsp.textureLevels, 3);
    EXPECT_EQ(rsp.textureScaleS, 0x8000);
}

TEST_F(InterpreterTest, F3DTrianglesDivideTheirIndicesByTen) {
    // F3D stores a vertex index times ten. The quadrangle bytes 30, 20, 10, 0 are vertices 3, 2,
    // 1, 0, and it becomes two triangles that share the first corner: 3 2 1 and 3 1 0.
    list()
        .cmd(dlr_test::imageW0(0xFF, 0, 2, 320), ColorA)
        .cmd(f3d::Viewport, ViewportAddress)
        .cmd(f3d::matrix(f3d::Load | f3d::Projection), MatrixAddress)
        .cmd(f3d::matrix(f3d::Load), MatrixAddress)
        .cmd(f3d::vertex(4, 0), VertexAddress)
        .cmd(f3d::Triangle, f3d::tri1(3, 1, 0))
        .cmd(0xB5000000, 30 << 24 | 20 << 16 | 10 << 8 | 0)  // quadrangle 3 2 1 0
        .cmd(0xBD000000, 1)                                   // pop projection: nothing
        .cmd(f3d::EndDisplayList);
    task(F3DText, F3DData);
    ASSERT_EQ(interpreter->currentGBI->family, GBIFamily::F3D);
    EXPECT_EQ(faces(), (std::vector<uint32_t>{3, 1, 0, 3, 2, 1, 3, 1, 0}));
    EXPECT_EQ(rsp.fogMul, 256.0f) << "the F3D task reset";
}

TEST_F(InterpreterTest, FlowControlCommands) {
    // Main calls A; A branches (no push) to B; B's end returns to main.
    list().cmd(f3dex2::displayList(false), SubListAddress).cmd(0xF7000000, 0x11).cmd(f3dex2::EndDisplayList);
    list(SubListAddress)
        .cmd(f3dex2::displayList(true), SubListAddress + 0x100)
        .cmd(0xF7000000, 0x22)
        .cmd(f3dex2::EndDisplayList);
    // B sets the environment colour, because main's fill comes later and would hide a fill colour
    // set here.
    list(SubListAddress + 0x100).cmd(0xFB000000, 0x33).cmd(f3dex2::EndDisplayList);
    task(F3DEX2Text, F3DEX2Data);
    EXPECT_EQ(rdp.fillColor(), 0x11u);
    EXPECT_FLOAT_EQ(rdp.envColor()[3], 0x33 / 255.0f);
    EXPECT_TRUE(state.displayListStack.empty());

    // F3D move memory 0x9E takes the three commands behind it; F3DEX2's 14 none.
    list().cmd(0x039E0040, MatrixAddress).cmd(0xF7000000, 0x44).cmd(0xF7000000, 0x44).cmd(0xF7000000, 0x44)
        .cmd(f3d::EndDisplayList);
    task(F3DText, F3DData);
    // Still 0x11 from the task before: the three fills were taken as data of the move memory
    // command, and the RDP keeps its colours between tasks.
    EXPECT_EQ(rdp.fillColor(), 0x11u);
    list().cmd(0xDC08000E, MatrixAddress).cmd(0xF7000000, 0x55).cmd(f3dex2::EndDisplayList);
    task(F3DEX2Text, F3DEX2Data);
    EXPECT_EQ(rdp.fillColor(), 0x55u);
}

TEST_F(InterpreterTest, TheExtensionControlCommand) {
    constexpr uint32_t Marker = 0x5000;
    ListWriter w = list();
    // The top four bits of the second word select the action and the rest is its operand. Selector
    // 0 writes 1 to the marker address, 1 sets the extended opcode, and 2 gives the opcode back to
    // the microcode. While 0xF7 is the extended opcode, the 0x66 command does not reach set fill
    // colour; after selector 2 the 0x77 one does.
    w.cmd(f3dex2::ExtensionControl, 0x0u << 28 | Marker)
        .cmd(0xE0525465, 1u << 28 | 0xF7)  // wrong tag: nothing
        .cmd(f3dex2::ExtensionControl, 1u << 28 | 0xF7)
        .cmd(0xF7000000, 0x66)  // an extended command now
        .cmd(f3dex2::ExtensionControl, 2u << 28)
        .cmd(0xF7000000, 0x77)
        .cmd(f3dex2::ExtensionControl, 1u << 28 | 0x12)
        .cmd(f3dex2::EndDisplayList);
    task(F3DEX2Text, F3DEX2Data);
    uint32_t marker;
    std::memcpy(&marker, memory.rdram() + Marker, 4);
    EXPECT_EQ(marker, 1u);
    EXPECT_EQ(rdp.fillColor(), 0x77u);
    EXPECT_EQ(interpreter->extendedOpcode, 0x12);
    // Selector 3 calls, 4 branches.
    list().cmd(f3dex2::ExtensionControl, 2u << 28).cmd(f3dex2::ExtensionControl, 3u << 28 | SubListAddress)
        .cmd(f3dex2::EndDisplayList);
    list(SubListAddress).cmd(f3dex2::ExtensionControl, 4u << 28 | (SubListAddress + 0x80));
    list(SubListAddress + 0x80).cmd(0xF7000000, 0x88).cmd(f3dex2::EndDisplayList);
    task(F3DEX2Text, F3DEX2Data);
    EXPECT_EQ(rdp.fillColor(), 0x88u);
    EXPECT_TRUE(state.displayListStack.empty());
}

TEST_F(InterpreterTest, AMicrocodeLoadInsideAListSwitchesFamilies) {
    // The data address has to come first, since 0xDD starts the load. What follows must already be
    // encoded for F3D; F3DEX2 opcodes would mean something else here.
    list()
        .cmd(0xE1000000, F3DData)
        .cmd(0xDD000000, F3DText)
        .cmd(f3d::SetGeometryMode, 0x4)
        .cmd(f3d::EndDisplayList);
    // The steps of task() by hand, because the fog values have to be set after the load and before
    // the list.
    rsp.reset();
    interpreter->loadMicrocode(F3DEX2Text, F3DEX2Data, true);
    rsp.setFog(5, 6);
    interpreter->processDisplayLists(ListAddress, reinterpret_cast<DisplayList *>(memory.rdram() + ListAddress));
    ASSERT_NE(interpreter->currentGBI, nullptr);
    EXPECT_EQ(interpreter->currentGBI->family, GBIFamily::F3D);
    EXPECT_EQ(rsp.cullBothMask, 0x3000u);
    EXPECT_EQ(rsp.geometryMode() & 0x4, 0x4u) << "the rest of the list is F3D";
    EXPECT_EQ(rsp.fogMul, 5.0f) << "F3D's load slot is empty; its task slot did not run";
}

TEST_F(InterpreterTest, DrawingLeavesPairsProjectionsAndCallsInTheWorkload) {
    ListWriter w = list();
    f3dex2Scene(w, ColorA)
        .cmd(f3dex2::vertex(3, 3), VertexAddress)
        .cmd(f3dex2::tri1(0, 1, 2))
        .cmd(dlr_test::imageW0(0xFF, 0, 2, 320), ColorB)
        .cmd(f3dex2::tri1(2, 1, 0))
        .cmd(f3dex2::EndDisplayList);
    task(F3DEX2Text, F3DEX2Data);
    // Flushing closes the pair that is still open, so it has to come before the counts are read.
    state.flush();
    const DLR::Workload &work = queue.workload;
    ASSERT_EQ(work.framebufferPairCount, 2u);
    const FramebufferPair &first = work.framebufferPairs[0];
    EXPECT_EQ(first.colorAddress, ColorA);
    EXPECT_EQ(first.flushReason, FramebufferPair::FlushReason::ColorImageChanged);
    ASSERT_EQ(first.projections.size(), 1u);
    EXPECT_EQ(first.projections[0].drawCallCount, 1u);
    EXPECT_EQ(first.projections[0].drawCalls[0].triangleCount, 1u);
    const FramebufferPair &second = work.framebufferPairs[1];
    EXPECT_EQ(second.colorAddress, ColorB);
    ASSERT_FALSE(second.projections.empty());
    EXPECT_EQ(second.projections.back().drawCalls[0].triangleCount, 1u);
    EXPECT_EQ(faces(), (std::vector<uint32_t>{0, 1, 2, 2, 1, 0}));

}

TEST_F(InterpreterTest, AnF3DSceneLeavesItsCallInTheWorkload) {
    list()
        .cmd(dlr_test::imageW0(0xFF, 0, 2, 320), ColorA)
        .cmd(f3d::Viewport, ViewportAddress)
        .cmd(f3d::matrix(f3d::Load | f3d::Projection), MatrixAddress)
        .cmd(f3d::matrix(f3d::Load), MatrixAddress)
        .cmd(f3d::vertex(3, 0), VertexAddress)
        .cmd(f3d::Triangle, f3d::tri1(0, 1, 2))
        .cmd(f3d::EndDisplayList);
    task(F3DText, F3DData);
    state.flush();
    ASSERT_GE(queue.workload.framebufferPairCount, 1u);
    const FramebufferPair &pair = queue.workload.framebufferPairs[queue.workload.currentFramebufferPairIndex()];
    ASSERT_EQ(pair.projections.size(), 1u);
    EXPECT_EQ(pair.projections[0].drawCallCount, 1u);
    EXPECT_EQ(faces(), (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(InterpreterTest, RunawayListsEndWithOneLine) {
    // A list that calls itself, then one that branches to itself.
    list().cmd(f3dex2::displayList(false), ListAddress);
    testing::internal::CaptureStderr();
    task(F3DEX2Text, F3DEX2Data);
    std::string err = testing::internal::GetCapturedStderr();
    // Newlines are counted, not words, so that either way of stopping passes: the self-calling
    // list pushes on each round, the self-branching one leaves the stack as it is. The stack must
    // be empty again, or the next task's end command would return into the old list.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(state.displayListStack.empty());

    list().cmd(f3dex2::displayList(true), ListAddress);
    testing::internal::CaptureStderr();
    task(F3DEX2Text, F3DEX2Data);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    // The state serves the next task.
    list().cmd(0xF7000000, 0x99).cmd(f3dex2::EndDisplayList);
    task(F3DEX2Text, F3DEX2Data);
    EXPECT_EQ(rdp.fillColor(), 0x99u);
    EXPECT_TRUE(state.displayListStack.empty());
}

// A list that loops over state commands alone ends at the command bound,
// far below the console's million or so in a frame, with one line.
TEST_F(InterpreterTest, ALoopOfStateCommandsEndsAtTheCommandBound) {
    // Nothing here draws or loads vertices, so the workload bounds cannot end it. Seven commands a
    // round reach 524288 after about 74,898 rounds, and the message names the address at which the
    // list began.
    list().cmd(0xFA000000, 0x11223344)
        .cmd(0xBB000001, 0xFFFFFFFF)
        .cmd(f3d::matrix(f3d::Load), MatrixAddress)
        .cmd(0xB9000000, 0)
        .cmd(0xFB000000, 0x55667788)
        .cmd(0xFC121824, 0xFF33FFFF)
        .cmd(f3d::displayList(true), ListAddress);
    testing::internal::CaptureStderr();
    task(F3DText, F3DData);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Display list at 0x00040000 runs past 524288 commands; the list ends here\n");
    EXPECT_TRUE(state.displayListStack.empty());
}

// Lists that loop over a few commands forever end at the first bound of
// their workload with one line, the workload within one command's growth of
// it; the state serves the next task.
TEST_F(InterpreterTest, LoopingListsEndAtTheWorkloadBounds) {
    using I = DLR::Interpreter;
    // The loop body lies behind the scene commands, seven of 8 bytes or 0x38 in all, so the branch
    // back repeats the body and not the setup.
    constexpr uint32_t Loop = ListAddress + 0x100;
    const uint32_t prim = 0xFA000000;
    struct Case {
        const char *name;
        std::vector<std::pair<uint32_t, uint32_t>> body;
        const char *bound;
        uint64_t limit;
        uint64_t (*count)(const DLR::Workload &);
    };
    const Case cases[] = {
        {"vertex load, triangle",
         {{f3dex2::vertex(32, 32), VertexAddress}, {f3dex2::tri1(0, 1, 2), 0}},
         "1048576 vertices", I::MaxWorkloadVertices,
         [](const DLR::Workload &w) { return uint64_t(w.worldIndices.size()); }},
        {"two triangles",
         {{0x06000000 | f3dex2::tri2Half(0, 1, 2), f3dex2::tri2Half(2, 1, 0)}},
         "6291456 face indices", I::MaxWorkloadFaceIndices,
         [](const DLR::Workload &w) { return uint64_t(w.faceIndices.size()); }},
        {"colour change, triangle",
         {{prim, 0x11223344}, {f3dex2::tri1(0, 1, 2), 0}, {prim, 0x55667788}, {f3dex2::tri1(0, 1, 2), 0}},
         "524288 draw calls", I::MaxWorkloadDrawCalls,
         [](const DLR::Workload &w) { return uint64_t(w.drawCallCounter); }},
    };
    for (const Case &c : cases) {
        queue.workload.reset();
        state.reset();
        ListWriter w = list();
        f3dex2Scene(w, ColorA).cmd(f3dex2::vertex(3, 3), VertexAddress).cmd(f3dex2::displayList(true), Loop);
        ListWriter loop = list(Loop);
        for (const auto &[w0, w1] : c.body) {
            loop.cmd(w0, w1);
        }
        loop.cmd(f3dex2::displayList(true), Loop);
        // A bound that one list's commands can't reach is reached by the
        // lists of the same workload after it, each ending with its line.
        std::string err;
        // How many lists a case takes depends on its commands per round. Vertices: 1048576 / 32 =
        // 32768 rounds of 3 commands, one list. Two triangles: 6291456 / 6 = 1048576 rounds of 2,
        // more than the 524288 commands of one list, so the workload grows over several. Sixteen
        // tries stop the loop if the bound is not reached.
        for (int t = 0; t < 16 && err.find(c.bound) == std::string::npos; t++) {
            testing::internal::CaptureStderr();
            task(F3DEX2Text, F3DEX2Data);
            err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
        }
        EXPECT_NE(err.find(c.bound), std::string::npos) << c.name << ": " << err;
        EXPECT_GE(c.count(queue.workload), c.limit) << c.name;
        // One command may overshoot its bound, and the largest step is a load of 32 vertices; a
        // two-triangle command adds 6 indices.
        EXPECT_LE(c.count(queue.workload), c.limit + 32) << c.name;
        EXPECT_LT(queue.workload.worldIndices.size(), I::MaxWorkloadVertices + 32) << c.name;
        EXPECT_LT(queue.workload.faceIndices.size(), I::MaxWorkloadFaceIndices + 6) << c.name;
    }

    // A fresh workload takes a list of real size whole.
    queue.workload.reset();
    state.reset();
    ListWriter w = list();
    f3dex2Scene(w, ColorA);
    // 500 rounds give 16000 vertices and 1500 face indices from about 1500 commands, far below the
    // bounds, so nothing may be printed or cut.
    for (int i = 0; i < 500; i++) {
        w.cmd(f3dex2::vertex(32, 32), VertexAddress).cmd(prim, uint32_t(i)).cmd(f3dex2::tri1(0, 1, 2));
    }
    w.cmd(f3dex2::EndDisplayList);
    testing::internal::CaptureStderr();
    task(F3DEX2Text, F3DEX2Data);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(queue.workload.worldIndices.size(), 500u * 32);
    EXPECT_EQ(queue.workload.faceIndices.size(), 500u * 3);
}

TEST_F(InterpreterTest, IndicesOutOfRangeChangeNothing) {
    struct Case {
        const char *name;
        uint32_t text, data, w0, w1;
    };
    // The names give the index that the raw offset works out to: 30 * 8 / 24 is light 10, 0xFFFF /
    // 24 is 2730, 0xFFFE / 2 is 32767, 0xFFFF / 32 is 2047 and 0xFFFF / 40 is 1638.
    const Case cases[] = {
        {"F3DEX2 clip ratio offset 0xFFFF", F3DEX2Text, F3DEX2Data, 0xDB04FFFF, 5},
        {"F3DEX2 clip ratio offset 0", F3DEX2Text, F3DEX2Data, 0xDB040000, 5},
        {"F3DEX2 light 10", F3DEX2Text, F3DEX2Data, 0xDC00000A | 30 << 8, VertexAddress},
        {"F3DEX2 light color 2730", F3DEX2Text, F3DEX2Data, 0xDB0AFFFF, 0xFFFFFFFF},
        {"F3DEX2 modify vertex 32767", F3DEX2Text, F3DEX2Data, 0x0214FFFE, 7},
        {"F3D light color 2047", F3DText, F3DData, 0xBCFFFF0A, 0xFFFFFFFF},
        {"F3D clip ratio offset 0xFFFF", F3DText, F3DData, 0xBCFFFF04, 5},
        {"F3D modify vertex 1638", F3DText, F3DData, 0xBCFFFF0C, 7},
        {"F3D light 8", F3DText, F3DData, 0x03960000, VertexAddress},
    };
    for (const Case &c : cases) {
        const uint32_t end = c.text == F3DText ? f3d::EndDisplayList : f3dex2::EndDisplayList;
        // A list with nothing but its end gives the values after the task-start reset. The second
        // run starts from the same reset, so a difference can come from the command alone.
        list().cmd(end);
        task(c.text, c.data);
        int16_t ratios[4];
        DLR::RSPLightRecord lights[DLR::RSP::LightCount];
        std::memcpy(ratios, rsp.clipRatios, sizeof(ratios));
        std::memcpy(lights, rsp.lights, sizeof(lights));
        list().cmd(c.w0, c.w1).cmd(end);
        task(c.text, c.data);
        EXPECT_EQ(std::memcmp(rsp.clipRatios, ratios, sizeof(ratios)), 0) << c.name;
        EXPECT_EQ(std::memcmp(rsp.lights, lights, sizeof(lights)), 0) << c.name;
        EXPECT_EQ(queue.workload.worldIndices.size(), 0u) << c.name;
    }
    // A light count from a zero word wraps to 255 and is taken as seven.
    list().cmd(0xDB020000, 0).cmd(f3dex2::EndDisplayList);
    task(F3DEX2Text, F3DEX2Data);
    list().cmd(0xBC000002, 0).cmd(f3d::EndDisplayList);
    task(F3DText, F3DData);
    EXPECT_EQ(rsp.lightCount, 7u);
}

TEST_F(InterpreterTest, RawCommandsSplitBetweenListsRunWhenComplete) {
    constexpr uint32_t Raw = 0x60000;
    // A shaded, textured, depth-buffered triangle is 22 units (176 bytes).
    ListWriter w = list(Raw);
    // The opcode unit and 21 zero units make up the triangle's 176 bytes. Three more commands
    // bring the list to 200, of which the third call stops at 196, in the middle of 0x2F.
    w.cmd(0x0F000000);
    for (int i = 1; i < 22; i++) {
        w.cmd(0, 0);
    }
    w.cmd(0x37000000, 0xABCD).cmd(0x3B000000, 0xFF).cmd(0x2F000000, 0);  // fill, env, then half of a command
    // 96 of 176 bytes have arrived, so 80 are missing; 40 more leave 40. The incomplete command
    // waits in the RDP's buffer until a later list brings the rest.
    raw(Raw, Raw + 96);
    EXPECT_EQ(rdp.pendingBuffered, 96u);
    EXPECT_EQ(rdp.pendingMissing, 80u);
    raw(Raw + 96, Raw + 96 + 40);
    EXPECT_EQ(rdp.pendingBuffered, 136u) << "still incomplete: nothing runs";
    EXPECT_EQ(rdp.pendingMissing, 40u);
    // Of these 60 bytes, 40 finish the triangle, 16 are the fill and environment commands, and 4
    // are the first half of 0x2F, which is buffered in turn.
    raw(Raw + 136, Raw + 136 + 60);
    EXPECT_EQ(rdp.fillColor(), 0xABCDu) << "the 20 bytes behind the triangle are walked";
    EXPECT_FLOAT_EQ(rdp.envColor()[3], 1.0f);
    EXPECT_EQ(rdp.pendingBuffered, 4u);
    EXPECT_EQ(rdp.pendingMissing, 4u);

    const uint64_t count = state.displayListCount;
    raw(Raw, 0);
    EXPECT_EQ(state.displayListCount, count + 1);
    EXPECT_EQ(rdp.pendingBuffered, 4u) << "a null end processes nothing";
}

TEST_F(InterpreterTest, RawHandlersDoNotMoveTheWalk) {
    constexpr uint32_t Raw = 0x60000;
    // A raw texture rectangle is two units; behind it a fill colour.
    list(Raw).cmd(0x24000000, 0).cmd(0, 0).cmd(0x37000000, 0x1111);
    // The walk steps by the command's length itself. Were the handler to advance it too after
    // reading the second unit, the walk would go past the fill command at byte 16.
    raw(Raw, Raw + 24);
    EXPECT_EQ(rdp.fillColor(), 0x1111u);
    EXPECT_EQ(rdp.pendingMissing, 0u);
}

}  // namespace

// Extended commands: a game-chosen opcode and an index in bits 0-23.
class ExtendedCommandTest : public InterpreterTest {
protected:
    // Fits in six bits, so the same opcode also works in raw lists.
    static constexpr uint32_t Opcode = 0x32;

    void SetUp() override {
        InterpreterTest::SetUp();
        // The load happens once here and run() starts no new task, so stacks and settings carry
        // over from one run() to the next within a test.
        rsp.reset();
        interpreter->loadMicrocode(F3DEX2Text, F3DEX2Data, true);
        interpreter->extendedOpcode = Opcode;
    }
    static uint32_t ext(uint32_t index) { return Opcode << 24 | index; }
    // Runs the commands as one F3DEX2 list.
    void run(const std::vector<std::pair<uint32_t, uint32_t>> &commands) {
        ListWriter w = list();
        for (const auto &[w0, w1] : commands) {
            w.cmd(w0, w1);
        }
        w.cmd(f3dex2::EndDisplayList);
        interpreter->processDisplayLists(ListAddress, reinterpret_cast<DisplayList *>(memory.rdram() + ListAddress));
    }
};

TEST_F(ExtendedCommandTest, SwitchesAndValues) {
    // Values are scaled on the way in: 2048 / 1024 = 2.0 for the workload scalar, and the screen
    // offset packs two signed halfwords in quarter pixels, -8 / 4 = -2 and 6 / 4 = 1.5. The
    // uint16_t cast cuts x to 16 bits before the shift.
    run({{ext(9), 30},
         {ext(18), 1},
         {ext(43), 2048},
         {ext(44), 1},
         {ext(50), uint32_t(uint16_t(-8)) << 16 | 6},
         {ext(51), 2},
         {ext(52), 1},
         {ext(15), 2},
         {ext(17), 1},
         {ext(47), 1},
         {ext(53), 0},  // past the table: ignored
         {ext(0xFFFFFF), 0}});
    EXPECT_EQ(state.extended.refreshRate, 30u);
    EXPECT_EQ(state.extended.renderToRAM, 1u);
    EXPECT_FLOAT_EQ(state.extended.workloadScalar, 2.0f);
    EXPECT_TRUE(state.extended.rdramExtended);
    EXPECT_FLOAT_EQ(state.extended.screenOffset.x, -2.0f);
    EXPECT_FLOAT_EQ(state.extended.screenOffset.y, 1.5f);
    EXPECT_EQ(rdp.rectExtensionMode, 2u);
    EXPECT_EQ(rdp.scissorExtensionMode, 1u);
    EXPECT_EQ(rdp.extendedFlags, 4u);
    EXPECT_TRUE(rsp.forceBranch);
    // noN has the opposite sense of command 47: 1 asks for near clipping, which clears it.
    EXPECT_FALSE(rsp.noN);  // near clipping on
    run({{ext(47), 0}});
    EXPECT_TRUE(rsp.noN);
}

TEST_F(ExtendedCommandTest, StacksHoldSixteenEntries) {
    struct Stack {
        uint32_t push;
        const int32_t *depth;
    };
    const Stack stacks[] = {
        {21, &rsp.viewportStackSize},    {23, &rdp.scissorStackSize},   {25, &rsp.otherModeStackSize},
        {27, &rdp.combineStackSize},     {29, &rsp.projectionStackSize}, {31, &rdp.envColorStackSize},
        {33, &rdp.blendColorStackSize},  {35, &rdp.fogColorStackSize},  {37, &rdp.fillColorStackSize},
        {39, &rdp.primColorStackSize},   {41, &rsp.geometryModeStackSize},
    };
    for (const Stack &s : stacks) {
        SCOPED_TRACE(s.push);
        // The base entry counts, so a stack starts at 1 and 15 pushes fill it. The next push is
        // ignored, and of 16 pops the last finds only the base entry, which stays.
        EXPECT_EQ(*s.depth, 1);
        run(std::vector<std::pair<uint32_t, uint32_t>>(15, {ext(s.push), 0}));
        EXPECT_EQ(*s.depth, 16);
        run({{ext(s.push), 0}});
        EXPECT_EQ(*s.depth, 16);
        run(std::vector<std::pair<uint32_t, uint32_t>>(16, {ext(s.push + 1), 0}));
        EXPECT_EQ(*s.depth, 1);
    }
    // A pop restores the pushed entry.
    run({{0xFB000000, 0x11223344}, {ext(31), 0}, {0xFB000000, 0x55667788}, {ext(32), 0}});
    EXPECT_FLOAT_EQ(rdp.envColor()[0], 0x11 / 255.0f);
}

TEST_F(ExtendedCommandTest, CommandsReadTheUnitsAfterThem) {
    // A fill rectangle with alignment, then an ordinary command the walk
    // must not take for part of it.
    run({{0xEF382C30, 0}, {ext(3), 0x800u << 12 | 0x800u},
         {uint32_t(0) << 16 | 0, uint32_t(40 << 2) << 16 | (10 << 2)}, {0xF7000000, 0x99}});
    // Had the rectangle taken one unit too many, this fill would have been swallowed; too few, and
    // the coordinates would have run as a command.
    EXPECT_EQ(rdp.fillColor(), 0x99u);
    state.flush();
    EXPECT_FALSE(workload().framebufferPairs[0].drawColorArea.isNull());

    // Matrix group fields go to their record fields.
    const uint32_t fields = 1u << 0 | 1u << 2 | 2u << 22 | 3u << 15 | 1u << 19;
    // The first unit carries the id and the second the packed fields; the record on top of the
    // stack is the one just pushed.
    run({{ext(12), 0x1234}, {fields, 0}});
    const DLR::TransformGroup &group = rsp.modelViewGroupStack[rsp.modelViewGroupStackSize - 1];
    EXPECT_EQ(rsp.modelViewGroupStackSize, 2);
    EXPECT_EQ(group.decompose, 1u);
    EXPECT_EQ(group.texcoordMode, 2u);  // F22 stands before F15 in the record
    EXPECT_EQ(group.tileMode, 3u);
    EXPECT_EQ(group.editable, 1u);
    run({{ext(13), 5}});
    EXPECT_EQ(rsp.modelViewGroupStackSize, 1);

    // A vertex load past the 256 entries is ignored.
    const size_t positions = workload().posFloats.size();
    // 250 + 10 = 260 passes 256, and the whole load is dropped, not cut to the six that would fit.
    run({{ext(20), 10u << 8 | 250}, {0, VertexAddress}});
    EXPECT_EQ(workload().posFloats.size(), positions);
}

TEST_F(ExtendedCommandTest, RawListsDispatchByTheSixBitOpcode) {
    constexpr uint32_t Raw = 0x60000;
    list(Raw)
        .cmd(0xC0000000 | ext(9), 25)                                     // upper opcode bits set
        .cmd(ext(6), 0x800u << 12 | 0x800u).cmd(0x00040008, 0xFFFF0000)  // two units
        .cmd(0x37000000, 0x42);                                          // set fill colour
    // 32 bytes are four units: one for command 9, two for command 6 and one for the fill. The
    // first has 0xF2 as its top byte, and 0xF2 & 0x3F is 0x32, the extended opcode. The second
    // unit of command 6 is four signed halfwords, 4, 8, -1 and 0.
    raw(Raw, Raw + 32);
    EXPECT_EQ(state.extended.refreshRate, 25u);
    EXPECT_EQ(rdp.rectAlign.ulxOffset, 4);
    EXPECT_EQ(rdp.rectAlign.ulyOffset, 8);
    EXPECT_EQ(rdp.rectAlign.lrxOffset, -1);
    EXPECT_EQ(rdp.fillColor(), 0x42u);
    // A command whose units run past the list's end reads zeros, not past it.
    list(Raw).cmd(ext(8), 0);
    // The bytes behind this unit still hold command 6 from the list above, so reading on would
    // bring in nonzero data.
    raw(Raw, Raw + 8);
    EXPECT_EQ(rdp.scissorAlign.maxX, 0);
}
