/*
 * Exercises the records a frame is gathered into, without a GPU: buffer creation goes to a
 * recording device whose log is read back. Framebuffer pairs are built by adding a projection
 * before the first draw call, and each call updates the pair's running flags and counts. Vertex
 * data follows a cycle: arrays grow, updateDataRanges sets the pending ranges, drawDataUploads
 * lists them, and markDataUploaded closes them before the next growth. The attribute and combiner
 * checks at the end need no workload, only ids and raw mode words.
 */
#include <gtest/gtest.h>

#include "dlr/frame/draw_attributes.h"
#include "dlr/frame/frame_records.h"
#include "recording_render.h"

namespace {

using DLR::DrawCall;
using DLR::DrawData;
using DLR::FramebufferPair;
using DLR::Projection;
using DLR::Workload;

// A call drawn in the given cycle type (other mode high bits 20-21).
DrawCall callInCycle(uint32_t cycleType, uint32_t otherModeL = 0) {
    DrawCall call;
    // The cycle types used below are 0 for one cycle, 1 for two cycles, 2 for copy and 3 for fill;
    // type 3 therefore gives a high word of 0x300000 with its other bits clear.
    call.otherMode.H = cycleType << 20;
    call.otherMode.L = otherModeL;
    call.triangleCount = 2;
    return call;
}

TEST(Workload, ResetLeavesOneEmptyPairAndTheDefaultTransforms) {
    Workload workload;
    // State is dirtied before begin, so that a value carried over from an earlier frame would fail
    // the checks below.
    workload.posFloats.assign(30, 1.0f);
    workload.framebufferPairs.resize(3);
    workload.framebufferPairCount = 3;
    workload.scale = 2.0f;
    workload.begin(77);
    EXPECT_EQ(workload.id, 77u);
    EXPECT_EQ(workload.scale, 1.0f);
    EXPECT_EQ(workload.currentFramebufferPairIndex(), 0u) << "no pairs";
    ASSERT_EQ(workload.framebufferPairs.size(), 1u);
    EXPECT_TRUE(workload.framebufferPairs[0].isEmpty());
    EXPECT_TRUE(workload.posFloats.empty());
    EXPECT_GE(workload.posFloats.capacity(), 30u) << "storage is kept";
    ASSERT_EQ(workload.worldTransforms.size(), 1u);
    EXPECT_EQ(workload.worldTransforms[0], DLR::float4x4::identity());
    EXPECT_EQ(workload.viewportClipRatios, (std::vector<int16_t>{1, 1, -1, -1}));
    ASSERT_EQ(workload.transformGroups.size(), 1u);
    EXPECT_EQ(workload.transformGroups[0], DLR::TransformGroup::defaults());
    EXPECT_EQ(workload.worldVertexStarts, std::vector<uint32_t>{0});
    EXPECT_EQ(workload.rspViewports[0].scale[2], 1.0f);
}

TEST(Workload, AnEmptyLastPairIsReusedByTheNextPair) {
    Workload workload;
    // The result says whether the pair count grew. The second call finds the last pair still
    // empty, overwrites its addresses, pixel size and width, and returns false with the count
    // still at 1.
    EXPECT_TRUE(workload.addFramebufferPair(0x100000, 0, 2, 320, 0x200000));
    EXPECT_FALSE(workload.addFramebufferPair(0x300000, 0, 3, 640, 0x400000));
    EXPECT_EQ(workload.framebufferPairCount, 1u);
    const FramebufferPair &pair = workload.framebufferPairs[0];
    EXPECT_EQ(pair.colorAddress, 0x300000u);
    EXPECT_EQ(pair.colorSiz, 3u);
    EXPECT_EQ(pair.colorWidth, 640u);
    EXPECT_EQ(pair.depthAddress, 0x400000u);

    // A pair with a call, or with an operation, is kept.
    workload.framebufferPairs[0].addProjection(0, Projection::Rectangle);
    workload.framebufferPairs[0].addDrawCall(callInCycle(3));
    EXPECT_TRUE(workload.addFramebufferPair(0x500000, 0, 2, 320, 0));
    // Pair 1 has no draw call, so this operation alone must keep it from being overwritten;
    // otherwise the index would end at 1 instead of 2.
    workload.framebufferPairs[1].startOperations.push_back(DLR::FramebufferOperation::writeChangesOperation(0x500000, 1));
    EXPECT_TRUE(workload.addFramebufferPair(0x600000, 0, 2, 320, 0));
    EXPECT_EQ(workload.currentFramebufferPairIndex(), 2u);
}

TEST(FramebufferPair, FillOnlyUntilTheFirstCallThatIsNoFillRectangle) {
    FramebufferPair pair;
    pair.reset();
    pair.addProjection(0, Projection::Rectangle);
    pair.addDrawCall(callInCycle(3));
    EXPECT_TRUE(pair.fillOnly);
    pair.addProjection(1, Projection::Perspective);
    // The bits 0x30 turn on both depthRead and depthWrite. The fill call added afterwards has
    // neither bit, yet both flags must still be set at the end, because they accumulate over the
    // pair.
    pair.addDrawCall(callInCycle(0, 0x30));
    EXPECT_FALSE(pair.fillOnly);
    pair.addProjection(0, Projection::Rectangle);
    pair.addDrawCall(callInCycle(3));
    EXPECT_FALSE(pair.fillOnly) << "cleared for good";
    EXPECT_TRUE(pair.depthRead && pair.depthWrite);
    EXPECT_EQ(pair.drawCallCount, 3u);
    EXPECT_EQ(pair.projectionCount, 3u);
    EXPECT_TRUE(pair.matchesLastProjection(0, Projection::Rectangle));
    // The type matches here but the index does not: index 1 belonged to the perspective
    // projection, and only the latest one, index 0, is compared.
    EXPECT_FALSE(pair.matchesLastProjection(1, Projection::Rectangle));
}

TEST(FramebufferPair, OneRectanglePaintingTheBlendColourIsNoPresentationCandidate) {
    // Cycle 0 blender A = 3, M = 2, B = 1; cycle 1 the same one field lower.
    const uint32_t paints0 = (3u << 26) | (2u << 22) | (1u << 18);
    const uint32_t paints1 = (3u << 24) | (2u << 20) | (1u << 16);
    // Force blend matters only for the last blender cycle. With two cycles, paints0 rules the pair
    // out without this bit; with one cycle the same setting is the last one and needs it.
    const uint32_t forceBlend = 0x4000;
    const struct {
        const char *name;
        uint32_t cycleType, otherModeL;
        bool candidate;
    } cases[] = {
        {"two cycles, first cycle", 1, paints0, false},
        {"two cycles, second cycle needs force blend", 1, paints1, true},
        {"two cycles, second cycle with force blend", 1, paints1 | forceBlend, false},
        {"one cycle without force blend", 0, paints0, true},
        {"one cycle with force blend", 0, paints0 | forceBlend, false},
        {"fill mode blends nothing", 3, paints0 | forceBlend, true},
    };
    for (const auto &c : cases) {
        FramebufferPair pair;
        pair.reset();
        pair.addProjection(0, Projection::Rectangle);
        pair.addDrawCall(callInCycle(c.cycleType, c.otherModeL));
        EXPECT_EQ(pair.isPresentationCandidate(), c.candidate) << c.name;
    }
    // The call that rules a pair out on its own no longer does so when it is drawn twice, since
    // the exclusion covers a single call only.
    FramebufferPair two;
    two.reset();
    two.addProjection(0, Projection::Rectangle);
    two.addDrawCall(callInCycle(1, paints0));
    two.addDrawCall(callInCycle(1, paints0));
    EXPECT_TRUE(two.isPresentationCandidate());
}

TEST(Workload, ProcessBuffersGrowByHalfRoundedTo256Bytes) {
    rhi_test::RecordingDevice device;
    Workload workload;
    workload.worldIndices.assign(1000, 0);
    workload.ensureProcessBuffers(&device);
    const auto created = device.log.named("RenderDevice::createBuffer");
    ASSERT_EQ(created.size(), 6u) << "no test-Z indices: the seventh has nothing to hold";
    // At 16 bytes an index, 1000 indices need 16000 bytes; half more is 24000, which rounds up to
    // 94 * 256 = 24064. The second buffer takes 8 bytes an index: 8000, then 12000, then 47 * 256
    // = 12032.
    const uint64_t expected[] = {24064, 12032, 24064, 24064, 24064, 24064};
    for (size_t i = 0; i < created.size(); i++) {
        EXPECT_EQ(created[i].args[0], expected[i]) << i;
        EXPECT_EQ(workload.processBuffers[i].capacity, expected[i]);
    }
    EXPECT_NE(created[0].args[2] & rhi::RenderBufferFlag::VERTEX, 0u);
    EXPECT_EQ(created[3].args[2] & rhi::RenderBufferFlag::VERTEX, 0u);

    // Large enough buffers are kept; a counter kept with them.
    workload.processBuffers[0].processed = 160;
    device.log.clear();
    // 1500 indices need 24000 and 12000 bytes, just inside the capacities of 24064 and 12032. The
    // growth margin is not added again when checking whether a buffer still fits.
    workload.worldIndices.resize(1500);
    workload.ensureProcessBuffers(&device);
    EXPECT_EQ(device.log.count("RenderDevice::createBuffer"), 0u);
    EXPECT_EQ(workload.processBuffers[0].processed, 160u);
    // 1600 indices need 25600 and 12800 bytes, so all six buffers are too small, and the test-Z
    // indices bring in the seventh. Replacing a buffer also resets its processed counter, as the
    // new one holds no results yet.
    workload.worldIndices.resize(1600);
    workload.testZIndexCount = 10;
    workload.ensureProcessBuffers(&device);
    EXPECT_EQ(device.log.count("RenderDevice::createBuffer"), 7u);
    EXPECT_EQ(workload.processBuffers[0].processed, 0u);
    EXPECT_EQ(workload.processBuffers[6].capacity, 256u);
}

TEST(Workload, OnlyWhatWasAddedSinceTheLastUploadIsCopied) {
    Workload workload;
    workload.posFloats.assign(3 * 10, 0.5f);
    workload.faceIndices.assign(6, 1);
    workload.updateDataRanges();
    auto uploads = workload.drawDataUploads(false);
    ASSERT_EQ(uploads.size(), Workload::UploadCount);
    EXPECT_EQ(uploads[0].range.begin, 0u);
    EXPECT_EQ(uploads[0].range.end, 30u);
    EXPECT_EQ(uploads[0].data, workload.posFloats.data());

    // The current ends become the next begins, so without this call the next range would start at
    // 0 again and copy the first 30 floats twice.
    workload.markDataUploaded();
    workload.posFloats.resize(3 * 14, 0.25f);
    workload.updateDataRanges();
    // The list must be fetched again after the resize: entries hold raw pointers to the arrays,
    // and growing a vector may move its storage.
    uploads = workload.drawDataUploads(true);
    EXPECT_EQ(uploads[0].range.begin, 30u);
    // Ranges count array elements, not bytes: 14 positions of 3 floats end at 42, leaving 12 new
    // floats to copy.
    EXPECT_EQ(uploads[0].range.end, 42u);
    const DLR::DrawDataUpload &indices = uploads[11];
    EXPECT_EQ(indices.array, DrawData::FaceIndices);
    EXPECT_EQ(indices.range.begin, indices.range.end) << "nothing new";
    EXPECT_NE(indices.usage & rhi::RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT, 0u);
    EXPECT_EQ(uploads[4].viewFormats[1], rhi::RenderFormat::R8_SINT);
    EXPECT_EQ(uploads[13].stride, 128u);
    EXPECT_EQ(uploads[22].array, DrawData::RectColors);
}

TEST(DrawAttributes, NamesOfTheDebugger) {
    // The unknown ids cover gaps inside the numbering, 3 and 21, as well as values past its end,
    // 27 and 200.
    const struct {
        uint32_t id;
        const char *name;
    } cases[] = {{1, "UID"}, {11, "GeometryMode"}, {26, "Extended"}, {3, "Unknown"}, {21, "Unknown"}, {27, "Unknown"},
                 {200, "Unknown"}};
    for (const auto &c : cases) {
        EXPECT_STREQ(DLR::drawAttributeName(c.id), c.name) << c.id;
    }
    DLR::DrawStatus status;
    EXPECT_FALSE(status.hasChanges());
    status.setChanged(DLR::DrawAttribute::PrimColor);
    // The attribute's value is its bit index, so PrimColor, 12, sets 0x1000.
    EXPECT_EQ(status.mask, 1u << 12);
    EXPECT_TRUE(status.isChanged(DLR::DrawAttribute::PrimColor));
    status.clearChanged(DLR::DrawAttribute::PrimColor);
    EXPECT_FALSE(status.hasChanges());
}

TEST(DrawAttributes, CombinerTexelsByCycleType) {
    // Second cycle colour a (w0 bits 5-8) = TEXEL0; first cycle reads none.
    const uint64_t texel0InSecondCycle = uint64_t(1) << 5;
    // First cycle colour c (w0 bits 15-19) = TEXEL1_ALPHA.
    const uint64_t texel1AlphaInFirstCycle = uint64_t(9) << 15;
    // One-cycle mode reads the second cycle's fields, which is why the one-cycle cases also place
    // their texel at bit 5.
    const uint32_t one = 0u << 20, two = 1u << 20, copy = 2u << 20, fill = 3u << 20;
    const struct {
        const char *name;
        uint64_t combine;
        uint32_t otherModeH;
        uint32_t texel;
        bool separate, uses;
    } cases[] = {
        {"copy reads texel 0", 0, copy, 0, false, true},
        {"copy never texel 1", ~uint64_t(0), copy, 1, true, false},
        {"fill reads nothing", ~uint64_t(0), fill, 0, false, false},
        {"one cycle, any texel counts as texel 0", uint64_t(2) << 5, one, 0, false, true},
        {"one cycle never texel 1 without the flag", texel0InSecondCycle, one, 1, false, false},
        {"one cycle, texels apart", uint64_t(2) << 5, one, 0, true, false},
        {"two cycles: second cycle's TEXEL0 is texel 1", texel0InSecondCycle, two, 1, false, true},
        {"two cycles: and not texel 0", texel0InSecondCycle, two, 0, false, false},
        {"two cycles: first cycle's colour c alpha form", texel1AlphaInFirstCycle, two, 1, false, true},
    };
    // In two-cycle mode the second cycle sees the texels swapped, so its TEXEL0 counts as texel 1.
    // In one-cycle mode the value 2 (TEXEL1) counts as texel 0 unless the separate flag is set,
    // which keeps the two apart.
    for (const auto &c : cases) {
        EXPECT_EQ(DLR::combinerUsesTexture(c.combine, c.otherModeH, c.texel, c.separate), c.uses) << c.name;
    }
}

}  // namespace
