// The Direct3D 12 command list: on a recording list for what leaves nothing
// to read back (barrier batching and states, lazy topology and stencil
// reference, push-constant offsets, vertex strides, framebuffer binding),
// and on vkd3d for clears, copies, resolves and timestamps read back.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "d3d12_test_env.h"
#include "recording_command_list.h"

namespace {

using namespace rhi;

// Every texture here is square, with one mip level and one layer, so its only subresource is index
// 0. A sample count above 1 makes it multisampled, and the fields not set here keep the defaults
// of the description.
RenderTextureDesc texture2D(uint32_t size, RenderFormat format, RenderTextureFlags flags, uint32_t samples = 1) {
    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_2D;
    desc.width = size;
    desc.height = size;
    desc.depth = 1;
    desc.mipLevels = 1;
    desc.arraySize = 1;
    desc.format = format;
    desc.flags = flags;
    desc.multisampling.sampleCount = samples;
    return desc;
}

// With only a size given, the buffer lands in the default heap without flags, which is the plain
// case that the barrier tests compare with storage and read-back buffers.
RenderBufferDesc bufferDesc(uint64_t size, RenderHeapType heap = RenderHeapType::DEFAULT,
                            RenderBufferFlags flags = RenderBufferFlag::NONE) {
    RenderBufferDesc desc;
    desc.size = size;
    desc.heapType = heap;
    desc.flags = flags;
    return desc;
}

// The lists made by recording() write into the one native recorder, while direct is a real queue
// that the derived fixture submits on. Tests hold their lists as locals, so those lists go away
// before the recorder and the queues they point to.
class D3D12CommandListTest : public rhi_test::D3D12Test {
protected:
    void SetUp() override {
        D3D12Test::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the next line would use a device that may not exist.
        if (HasFatalFailure()) return;
        direct = device->createCommandQueue(RenderCommandListType::DIRECT);
    }
    // A list of this back end over the recording list, on a queue of the type.
    std::unique_ptr<D3D12CommandList> recording(RenderCommandListType type = RenderCommandListType::DIRECT) {
        // The list is handed a raw queue pointer, so the fixture keeps the queue alive until the
        // test body is over. Growing the vector moves the owning pointers but not the queues
        // themselves.
        queues.push_back(device->createCommandQueue(type));
        // Passing the recorder as the native list means that nothing recorded through this list
        // reaches a GPU. The tests read the recorded calls instead.
        auto list = std::make_unique<D3D12CommandList>(static_cast<D3D12CommandQueue *>(queues.back().get()), &native);
        list->begin();
        return list;
    }
    // The description only points into the vector's storage, which lives until this function
    // returns, long enough for createFramebuffer. An empty vector gives a count of 0, and so a
    // framebuffer with depth alone.
    std::unique_ptr<RenderFramebuffer> framebuffer(std::vector<const RenderTexture *> colors, const RenderTexture *depth = nullptr) {
        RenderFramebufferDesc desc;
        desc.colorAttachments = colors.data();
        desc.colorAttachmentsCount = uint32_t(colors.size());
        desc.depthAttachment = depth;
        return device->createFramebuffer(desc);
    }

    // Its records add up over a whole test, also across end() and begin(), so the expected sizes
    // are running totals and not counts per step.
    rhi_test::RecordingCommandList native;
    std::unique_ptr<RenderCommandQueue> direct;
    std::vector<std::unique_ptr<RenderCommandQueue>> queues;
};

TEST_F(D3D12CommandListTest, BufferBarriersTransitionOnceAndOnlyStorageGetsAUAVBarrier) {
    auto plain = device->createBuffer(bufferDesc(256));
    auto storage = device->createBuffer(bufferDesc(256, RenderHeapType::DEFAULT, RenderBufferFlag::UNORDERED_ACCESS));
    auto list = recording();
    // Write access at the copy stage becomes the COPY_DEST state, which is what StateAfter is
    // checked against below.
    const RenderBufferBarrier toCopy[] = {{plain.get(), RenderBufferAccess::WRITE}, {storage.get(), RenderBufferAccess::WRITE}};
    list->barriers(RenderBarrierStage::COPY, toCopy, 2, nullptr, 0);
    ASSERT_EQ(native.barrierBatches.size(), 1u);  // one batch of two transitions
    ASSERT_EQ(native.barrierBatches[0].size(), 2u);
    EXPECT_EQ(native.barrierBatches[0][0].Type, D3D12_RESOURCE_BARRIER_TYPE_TRANSITION);
    EXPECT_EQ(native.barrierBatches[0][0].Transition.StateAfter, D3D12_RESOURCE_STATE_COPY_DEST);

    // The same states again: nothing for the plain buffer, a UAV barrier for storage.
    list->barriers(RenderBarrierStage::COPY, toCopy, 2, nullptr, 0);
    ASSERT_EQ(native.barrierBatches.size(), 2u);
    ASSERT_EQ(native.barrierBatches[1].size(), 1u);
    EXPECT_EQ(native.barrierBatches[1][0].Type, D3D12_RESOURCE_BARRIER_TYPE_UAV);
    EXPECT_EQ(native.barrierBatches[1][0].UAV.pResource, static_cast<D3D12Buffer *>(storage.get())->d3d);
    // A count of 1 passes the plain buffer alone. It is already in COPY_DEST and needs no UAV
    // barrier, so the total stays at 2: an empty batch must not be handed to the native list.
    list->barriers(RenderBarrierStage::COPY, toCopy, 1, nullptr, 0);
    EXPECT_EQ(native.barrierBatches.size(), 2u);
}

// Even without a native barrier the tracked state has to move on, because later calls compare
// against it. Read access at the copy stage gives COPY_SOURCE, and the texture must take over both
// its state and its layout.
TEST_F(D3D12CommandListTest, OnACopyQueueBarriersOnlyMoveTheTrackedStates) {
    auto buffer = device->createBuffer(bufferDesc(256));
    auto texture = device->createTexture(texture2D(8, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::NONE));
    auto list = recording(RenderCommandListType::COPY);
    const RenderBufferBarrier b[] = {{buffer.get(), RenderBufferAccess::READ}};
    const RenderTextureBarrier t[] = {{texture.get(), RenderTextureLayout::COPY_DEST}};
    list->barriers(RenderBarrierStage::COPY, b, 1, t, 1);
    EXPECT_TRUE(native.barrierBatches.empty());
    EXPECT_EQ(static_cast<D3D12Buffer *>(buffer.get())->resourceStates, uint32_t(D3D12_RESOURCE_STATE_COPY_SOURCE));
    EXPECT_EQ(static_cast<D3D12Texture *>(texture.get())->resourceStates, uint32_t(D3D12_RESOURCE_STATE_COPY_DEST));
    EXPECT_EQ(static_cast<D3D12Texture *>(texture.get())->layout, RenderTextureLayout::COPY_DEST);
}

TEST_F(D3D12CommandListTest, TopologyAndStencilReferenceAreSetOnlyWhenTheyChange) {
    // No pipeline state is made for a cull mode of 0; the lazy state is still kept.
    RenderGraphicsPipelineDesc desc;
    desc.cullMode = RenderCullMode::UNKNOWN;
    desc.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_STRIP;
    desc.stencilReference = 7;
    std::unique_ptr<RenderPipeline> pipeline = device->createGraphicsPipeline(desc);
    auto list = recording();
    list->setPipeline(pipeline.get());
    // The first draw has to bring topology and stencil reference to the native list before
    // drawing. The second finds both unchanged and adds only its own draw call, hence one entry in
    // each vector but two draws.
    list->drawInstanced(3, 1, 0, 0);
    list->drawInstanced(3, 1, 0, 0);
    EXPECT_EQ(native.topologies, std::vector<uint32_t>{D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP});
    EXPECT_EQ(native.stencilRefs, std::vector<UINT>{7});
    EXPECT_EQ(native.count("DrawInstanced"), 2u);
    // A new recording may not rely on what an earlier one set, so begin() has to forget the
    // remembered values. The same pipeline then sets both again, and the totals go from 1 to 2.
    list->end();
    list->begin();
    list->setPipeline(pipeline.get());
    // This time the draw is an indexed one, which shows that it brings the pending state along
    // just as drawInstanced does.
    list->drawIndexedInstanced(3, 1, 0, 0, 0);
    EXPECT_EQ(native.topologies.size(), 2u);
    EXPECT_EQ(native.stencilRefs.size(), 2u);
}

TEST_F(D3D12CommandListTest, PushConstantsVertexStridesAndFramebufferBinding) {
    RenderPushConstantRange range;
    // 16 bytes are four 32-bit constants, the unit in which the native call counts.
    range.size = 16;
    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.pushConstantRanges = &range;
    layoutDesc.pushConstantRangesCount = 1;
    std::unique_ptr<RenderPipelineLayout> layout = device->createPipelineLayout(layoutDesc);
    auto list = recording();
    list->setComputePipelineLayout(layout.get());
    const uint32_t values[4] = {1, 2, 3, 4};
    // Offset 6 and size 10 are in bytes and deliberately no multiples of 4. Both round up to whole
    // constants: 10 bytes become 3 values, and byte 6 becomes destination 2.
    list->setComputePushConstants(0, values, 6, 10);
    list->setComputePushConstants(0, values, 0, 0);  // size 0: the whole range
    ASSERT_EQ(native.constants.size(), 2u);
    EXPECT_EQ(native.constants[0].count, 3u);
    EXPECT_EQ(native.constants[0].destinationOffset, 2u);
    EXPECT_EQ(native.constants[1].count, 4u);

    // A view whose slot no input slot describes has no stride.
    auto vertices = device->createBuffer(bufferDesc(256, RenderHeapType::DEFAULT, RenderBufferFlag::VERTEX));
    // Binding starts at slot 2, so the two views land in slots 2 and 3. No input slot describes
    // slot 2, which gives stride 0, while slot 3 finds its 12. The entry for slot 9 matches no
    // view, so its 40 must not show up.
    const RenderVertexBufferView views[] = {{vertices.get(), 64}, {vertices.get(), 64}};
    const RenderInputSlot slots[] = {{3, 12, RenderInputSlotClassification::PER_VERTEX_DATA}, {9, 40, RenderInputSlotClassification::PER_INSTANCE_DATA}};
    list->setVertexBuffers(2, views, 2, slots);
    EXPECT_EQ(native.vertexBufferStrides, (std::vector<UINT>{0, 12}));

    // A depth-only framebuffer: no render targets and its depth view.
    auto depth = device->createTexture(texture2D(8, RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET));
    auto depthOnly = framebuffer({}, depth.get());
    list->setFramebuffer(depthOnly.get());
    // Only one framebuffer has been bound on this list, so the first record is the depth-only one.
    // The fatal check protects the indexing that follows.
    ASSERT_EQ(native.renderTargets.size(), 1u);
    EXPECT_EQ(native.renderTargets[0].count, 0u);
    EXPECT_TRUE(native.renderTargets[0].depth);
}

TEST_F(D3D12CommandListTest, ADepthTargetsSamplePositionsAreAppliedOnceAndResetAroundItsBarriers) {
    RenderTextureDesc desc = texture2D(8, RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET, 4);
    desc.multisampling.sampleLocationsEnabled = true;
    // This gives (-4, 3), (-3, 2), (-2, 1) and (-1, 0). Direct3D 12 counts these in sixteenths of
    // a pixel from the pixel centre and allows -8 to 7, so all four are valid.
    for (uint32_t i = 0; i < 4; i++) desc.multisampling.sampleLocations[i] = {int8_t(i - 4), int8_t(3 - i)};
    auto depth = device->createTexture(desc);
    auto fb = framebuffer({}, depth.get());
    auto list = recording();
    list->setFramebuffer(fb.get());
    list->clearDepth(true, false, 1.0f, 0, nullptr, 0);
    list->clearDepth(true, false, 1.0f, 0, nullptr, 0);
    // One entry for two clears: the positions stay in force on the native list, so the second
    // clear must not set them again.
    EXPECT_EQ(native.samplePositionCounts, std::vector<UINT>{4});
    EXPECT_EQ(native.count("ClearDepthStencilView"), 2u);

    // Its barrier is recorded at once, between its positions and a reset.
    const RenderTextureBarrier toRead[] = {{depth.get(), RenderTextureLayout::DEPTH_READ}};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, toRead, 1);
    // The first 4 is left from the clears. The barrier adds a 4 before itself, since Direct3D 12
    // wants a depth texture with custom positions transitioned under those same positions, and a 0
    // after itself, which restores the default pattern.
    EXPECT_EQ(native.samplePositionCounts, (std::vector<UINT>{4, 4, 0}));
    ASSERT_EQ(native.barrierBatches.size(), 1u);
    EXPECT_EQ(native.barrierBatches[0].size(), 1u);
    // The reset forgot the framebuffer's positions: the next clear applies them again.
    list->clearDepth(true, false, 1.0f, 0, nullptr, 0);
    EXPECT_EQ(native.samplePositionCounts.back(), 4u);
    // The last clear left custom positions in force, so end() has to put the default pattern back
    // before it closes the list.
    list->end();
    EXPECT_EQ(native.samplePositionCounts.back(), 0u);
}

TEST_F(D3D12CommandListTest, AClearOfAnAttachmentAFullHeapLeftOutRecordsNothing) {
    D3D12Device *d = d3d12Device();
    std::vector<uint32_t> taken;
    // Slots are taken one at a time until the allocator answers INVALID_OFFSET, so even a single
    // descriptor no longer fits. Each index is remembered because the heap belongs to the device
    // and has to be handed back.
    for (uint32_t index; (index = d->colorTargetHeapAllocator->allocate(1)) != D3D12DescriptorHeapAllocator::INVALID_OFFSET;) {
        taken.push_back(index);
    }
    auto color = device->createTexture(texture2D(8, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
    // The capture spans the framebuffer creation alone, so the exact comparison sees the
    // allocator's message and nothing else.
    testing::internal::CaptureStderr();
    auto fb = framebuffer({color.get()});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Allocator was unable to find free space for the set.");
    auto list = recording();
    list->setFramebuffer(fb.get());
    // Attachment 0 was named in the description but got no descriptor. The clear has to notice
    // that there is no handle for it instead of passing on a bad one.
    list->clearColor(0, RenderColor{1, 0, 0, 1}, nullptr, 0);
    EXPECT_EQ(native.count("ClearRenderTargetView"), 0u);
    for (uint32_t index : taken) d->colorTargetHeapAllocator->free(index, 1);
}

// On vkd3d: a list of this back end submitted on its queue.
class D3D12CommandListGpuTest : public D3D12CommandListTest {
protected:
    void SetUp() override {
        D3D12CommandListTest::SetUp();
        if (HasFatalFailure()) return;
        // Unlike recording(), this list comes from the queue itself and has a real native list
        // behind it, so its work can be executed.
        list = direct->createCommandList();
        ASSERT_NE(list, nullptr);
        fence = device->createCommandFence();
        // Recording is already open when a test body starts. A test therefore records straight
        // away and calls submit() once, directly or through readBack().
        list->begin();
    }
    // The wait makes the call synchronous: once it returns, the GPU is done with the resources,
    // and the results can be read or the resources destroyed. The list stays closed afterwards,
    // since begin() is not called again.
    void submit() {
        list->end();
        direct->executeCommandLists(list.get(), fence.get());
        direct->waitForCommandFence(fence.get());
    }
    // Copies a 64x64 RGBA8 texture into a read-back buffer and returns its first texel.
    std::vector<uint8_t> readBack(RenderTexture *texture, uint32_t size) {
        // Rows are 256 bytes apart, the pitch alignment Direct3D 12 demands, and 64 texels of 4
        // bytes fill that exactly. Size 64 thus needs 64 * 256 = 16384 bytes, and texel (x, y)
        // lies at 256 * y + 4 * x.
        readback = device->createBuffer(bufferDesc(uint64_t(size) * 256, RenderHeapType::READBACK));
        const RenderTextureBarrier toSource[] = {{texture, RenderTextureLayout::COPY_SOURCE}};
        // Only the texture needs a barrier. Direct3D 12 keeps a buffer in the read-back heap in
        // the copy destination state for its whole life.
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, toSource, 1);
        RenderTextureCopyLocation dst;
        dst.buffer = readback.get();
        dst.type = RenderTextureCopyType::PLACED_FOOTPRINT;
        dst.placedFootprint.format = RenderFormat::R8G8B8A8_UNORM;
        dst.placedFootprint.width = size;
        dst.placedFootprint.height = size;
        dst.placedFootprint.depth = 1;
        // The row width is in texels and fixed at 64, which matches the 256 bytes per row assumed
        // for the buffer. Another size would have to fit that same row.
        dst.placedFootprint.rowWidth = 64;
        dst.placedFootprint.offset = 0;
        RenderTextureCopyLocation src;
        src.texture = texture;
        src.type = RenderTextureCopyType::SUBRESOURCE;
        src.subresource.index = 0;
        src.subresource.arrayIndex = 0;
        list->copyTextureRegion(dst, src);
        // The copy has only been recorded so far. Mapping before the submission and its wait would
        // read a buffer the GPU has not filled yet.
        submit();
        std::vector<uint8_t> bytes(uint64_t(size) * 256);
        std::memcpy(bytes.data(), readback->map(), bytes.size());
        readback->unmap();
        return bytes;
    }

    // These members are destroyed before those of the base fixture, so the list and its fence are
    // gone by the time the queue that made the list goes.
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
    std::unique_ptr<RenderBuffer> readback;
};

TEST_F(D3D12CommandListGpuTest, AClearedTargetReadsBackThroughAPlacedFootprint) {
    auto target = device->createTexture(texture2D(64, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
    auto fb = framebuffer({target.get()});
    const RenderTextureBarrier toTarget[] = {{target.get(), RenderTextureLayout::COLOR_WRITE}};
    // A clear needs the texture in the render-target state, so this barrier has to be recorded
    // ahead of it.
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, toTarget, 1);
    list->setFramebuffer(fb.get());
    list->clearColor(0, RenderColor{1.0f, 0.0f, 1.0f, 1.0f});
    // The right and bottom edges are exclusive, so the rectangle covers texels 0 and 1 in each
    // direction. The second clear must change those four texels and leave the rest magenta.
    const RenderRect corner = {0, 0, 2, 2};
    list->clearColor(0, RenderColor{0.0f, 1.0f, 0.0f, 1.0f}, &corner, 1);
    const std::vector<uint8_t> bytes = readBack(target.get(), 64);
    const uint8_t magenta[4] = {255, 0, 255, 255}, green[4] = {0, 255, 0, 255};
    EXPECT_EQ(std::memcmp(bytes.data(), green, 4), 0);
    // Byte 8 is texel (2, 0), the first one right of the rectangle. The check after it reads texel
    // (63, 63) at byte 16380, the last four bytes of the buffer.
    EXPECT_EQ(std::memcmp(bytes.data() + 4 * 2, magenta, 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 256 * 63 + 4 * 63, magenta, 4), 0);
}

TEST_F(D3D12CommandListGpuTest, AResolvedFourSampleTargetGivesItsClearColour) {
    auto multisampled = device->createTexture(texture2D(64, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET, 4));
    auto single = device->createTexture(texture2D(64, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::NONE));
    auto fb = framebuffer({multisampled.get()});
    const RenderTextureBarrier toTarget[] = {{multisampled.get(), RenderTextureLayout::COLOR_WRITE}};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, toTarget, 1);
    list->setFramebuffer(fb.get());
    list->clearColor(0, RenderColor{0.0f, 0.0f, 1.0f, 1.0f});
    // Source and destination need different states before the resolve, and both transitions go
    // into one call.
    const RenderTextureBarrier toResolve[] = {{multisampled.get(), RenderTextureLayout::RESOLVE_SOURCE},
                                              {single.get(), RenderTextureLayout::RESOLVE_DEST}};
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, toResolve, 2);
    list->resolveTexture(single.get(), multisampled.get());
    const std::vector<uint8_t> bytes = readBack(single.get(), 64);
    const uint8_t blue[4] = {0, 0, 255, 255};
    // Byte 2640 is texel (20, 10), an arbitrary inner one. All four samples of a texel hold the
    // clear colour, so their average is that same colour.
    EXPECT_EQ(std::memcmp(bytes.data() + 256 * 10 + 4 * 20, blue, 4), 0);
}

TEST_F(D3D12CommandListGpuTest, ATimestampIsWrittenAndResolved) {
    std::unique_ptr<RenderQueryPool> pool = device->createQueryPool(2);
    list->writeTimestamp(pool.get(), 0);
    list->writeTimestamp(pool.get(), 1);
    submit();
    // The results are fetched only after submit() has waited, since the timestamps do not exist
    // until the GPU has run the list.
    pool->queryResults();
    EXPECT_GT(pool->getResults()[1], 0u);
    // Two timestamps written back to back may fall on the same tick, so equality has to pass.
    EXPECT_GE(pool->getResults()[1], pool->getResults()[0]);
}

TEST_F(D3D12CommandListTest, ABlockCompressedFootprintRoundsToWholeBlocks) {
    auto buffer = device->createBuffer(bufferDesc(4096, RenderHeapType::READBACK));
    RenderTextureCopyLocation location;
    location.buffer = buffer.get();
    location.type = RenderTextureCopyType::PLACED_FOOTPRINT;
    location.placedFootprint.format = RenderFormat::BC1_UNORM;
    location.placedFootprint.width = 7;
    location.placedFootprint.height = 5;
    location.placedFootprint.depth = 1;
    location.placedFootprint.rowWidth = 7;
    location.placedFootprint.offset = 512;
    // Only the translation of the description is under test, so nothing is recorded or copied. The
    // local name hides the fixture's recorder.
    const D3D12_TEXTURE_COPY_LOCATION native = D3D12CommandList::copyLocation(location);
    // BC1 stores blocks of 4x4 texels, so width 7 and height 5 both round up to 8. The row pitch
    // follows from the rounded width, and the offset passes through untouched.
    EXPECT_EQ(native.PlacedFootprint.Footprint.Width, 8u);
    EXPECT_EQ(native.PlacedFootprint.Footprint.Height, 8u);
    EXPECT_EQ(native.PlacedFootprint.Footprint.RowPitch, 16u);  // two blocks of 8 bytes
    EXPECT_EQ(native.PlacedFootprint.Offset, 512u);
}

} // namespace
