// Direct3D 12 descriptor sets and root signatures on vkd3d.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d3d12_test_env.h"

namespace {

using namespace rhi;
using Type = RenderDescriptorRangeType;
using D3D12DescriptorSetTest = rhi_test::D3D12Test;

// Checks how descriptor sets turn flat descriptor indices into heap slots, and how pipeline
// layouts turn the same range descriptions into root signatures. Small helpers build the
// descriptions from vectors the test owns, and the tests then create objects through the device
// and read the Direct3D 12 classes' own fields after a static cast. A set draws one run from the
// view heap and one from the sampler heap, so its tests compare run sizes, slots and free counts.
// The layout tests compare root parameter indices with the native description, and one ties both
// halves together by matching set slots to table offsets.
D3D12DescriptorSet *asSet(const std::unique_ptr<RenderDescriptorSet> &set) {
    return static_cast<D3D12DescriptorSet *>(set.get());
}

// The description keeps only a pointer into ranges, so the vector must outlive each use of the
// result. A temporary, as in setDesc({}), lasts just until the end of the full expression that
// creates the set.
RenderDescriptorSetDesc setDesc(const std::vector<RenderDescriptorRange> &ranges, bool boundless = false, uint32_t boundlessSize = 0) {
    RenderDescriptorSetDesc desc;
    desc.descriptorRanges = ranges.data();
    desc.descriptorRangesCount = uint32_t(ranges.size());
    desc.lastRangeIsBoundless = boundless;
    desc.boundlessRangeSize = boundlessSize;
    return desc;
}

// The slot of an index, or -1 when it writes nothing.
int64_t slotOf(D3D12DescriptorSet *set, uint32_t index, Type expectedType) {
    // Both are filled by locate and read only after it returned true.
    Type type;
    uint32_t slot;
    if (!set->locate(index, type, slot)) {
        return -1;
    }
    // A wrong type is a non-fatal failure tagged with the index, so the slot is still returned and
    // the caller's own comparison runs too.
    EXPECT_EQ(type, expectedType) << index;
    // The 32-bit slot widens to int64_t, so no valid slot can be mistaken for -1.
    return slot;
}

RenderBufferDesc bufferDesc(uint64_t size, RenderBufferFlags flags) {
    RenderBufferDesc desc;
    desc.size = size;
    desc.flags = flags;
    return desc;
}

TEST_F(D3D12DescriptorSetTest, RangesMapToSlotsOfTheViewAndSamplerRuns) {
    // Indices count through the ranges in order: 0 and 1 are constant buffers, 2 is the sampler, 3
    // to 5 are textures. Views and samplers number their slots separately, so index 3 gets view
    // slot 2, the sampler before it taking no view slot. The view run therefore holds 2 + 3 = 5
    // and the sampler run 1.
    const std::vector<RenderDescriptorRange> ranges = {{Type::CONSTANT_BUFFER, 0, 2}, {Type::SAMPLER, 0, 1}, {Type::TEXTURE, 0, 3}};
    auto set = device->createDescriptorSet(setDesc(ranges));
    D3D12DescriptorSet *s = asSet(set);
    EXPECT_EQ(s->viewAllocation.count, 5u);
    EXPECT_EQ(s->samplerAllocation.count, 1u);
    // This is the last valid index, not a count: six descriptors give 5.
    EXPECT_EQ(s->descriptorTypeMaxIndex, 5u);
    EXPECT_EQ(slotOf(s, 0, Type::CONSTANT_BUFFER), 0);
    EXPECT_EQ(slotOf(s, 2, Type::SAMPLER), 0);
    EXPECT_EQ(slotOf(s, 3, Type::TEXTURE), 2);
    EXPECT_EQ(slotOf(s, 5, Type::TEXTURE), 4);

    // Writing every kind reaches the native device without complaint.
    auto constants = device->createBuffer(bufferDesc(300, RenderBufferFlag::CONSTANT));
    auto sampler = device->createSampler(RenderSamplerDesc());
    RenderTextureDesc textureDesc;
    textureDesc.dimension = RenderTextureDimension::TEXTURE_2D;
    textureDesc.width = textureDesc.height = 4;
    textureDesc.depth = textureDesc.mipLevels = textureDesc.arraySize = 1;
    textureDesc.format = RenderFormat::R8G8B8A8_UNORM;
    auto texture = device->createTexture(textureDesc);
    RenderTextureViewDesc viewDesc;
    viewDesc.format = RenderFormat::R8G8B8A8_UNORM;
    viewDesc.dimension = RenderTextureViewDimension::TEXTURE_2D;
    auto view = texture->createTextureView(viewDesc);
    // Index 0 passes an explicit size of 300 bytes, while index 1 leaves the size to the default
    // argument.
    set->setBuffer(0, constants.get(), 300);
    set->setBuffer(1, constants.get());
    set->setSampler(2, sampler.get());
    // The three texture writes differ in form: a texture without a view, a texture with an
    // explicit view, and no texture at all.
    set->setTexture(3, texture.get(), RenderTextureLayout::SHADER_READ, nullptr);
    set->setTexture(4, texture.get(), RenderTextureLayout::SHADER_READ, view.get());
    set->setTexture(5, nullptr, RenderTextureLayout::SHADER_READ, nullptr);
}

// Every kind of descriptor goes into its slot without vkd3d refusing the
// view description. vkd3d 1.2 has no 1D views and takes a 3D storage view
// only over exactly its depth, so those forms are not written here.
TEST_F(D3D12DescriptorSetTest, EveryDescriptorKindIsWrittenWithoutAComplaint) {
    // The writes below address these ranges by running index: 0 to 5 are the six buffer kinds, 6
    // to 9 the four textures of the seventh range, 10 the storage texture and 11 the constant
    // buffer. Adding or resizing a range in the middle shifts the indices after it, so the calls
    // must change with the list.
    const std::vector<RenderDescriptorRange> ranges = {
        {Type::FORMATTED_BUFFER, 0, 1},        {Type::READ_WRITE_FORMATTED_BUFFER, 0, 1},
        {Type::STRUCTURED_BUFFER, 1, 1},       {Type::READ_WRITE_STRUCTURED_BUFFER, 1, 1},
        {Type::BYTE_ADDRESS_BUFFER, 2, 1},     {Type::READ_WRITE_BYTE_ADDRESS_BUFFER, 2, 1},
        {Type::TEXTURE, 3, 4},                 {Type::READ_WRITE_TEXTURE, 3, 1},
        {Type::CONSTANT_BUFFER, 0, 1},
    };
    auto set = device->createDescriptorSet(setDesc(ranges));
    // One buffer backs all six kinds, so it carries the unordered access flag that the read-write
    // views need as well as the formatted flag for the R32_UINT view.
    auto buffer = device->createBuffer(bufferDesc(4096, RenderBufferFlag::UNORDERED_ACCESS | RenderBufferFlag::FORMATTED));
    auto formatted = buffer->createBufferFormattedView(RenderFormat::R32_UINT);
    RenderBufferStructuredView structured;
    // A stride of 16 splits the 4096 bytes into 256 whole elements.
    structured.structureByteStride = 16;

    // Builds textures 8 texels wide that differ only in what a view has to describe: dimension,
    // layers, samples and usage. Height falls to 1 for 1D, and depth is 4 for 3D only.
    auto makeTexture = [&](RenderTextureDimension dimension, uint32_t layers, uint32_t samples, RenderTextureFlags flags) {
        RenderTextureDesc desc;
        desc.dimension = dimension;
        desc.width = 8;
        desc.height = dimension == RenderTextureDimension::TEXTURE_1D ? 1 : 8;
        desc.depth = dimension == RenderTextureDimension::TEXTURE_3D ? 4 : 1;
        desc.arraySize = layers;
        // Direct3D 12 allows a multisampled texture a single mip level, so only single-sampled
        // ones get two.
        desc.mipLevels = samples > 1 ? 1 : 2;
        desc.multisampling.sampleCount = samples;
        desc.format = RenderFormat::R8G8B8A8_UNORM;
        desc.flags = flags;
        return device->createTexture(desc);
    };
    // Sets just format and dimension; the mip and layer ranges keep the defaults of
    // RenderTextureViewDesc.
    auto viewOf = [](RenderTexture *texture, RenderTextureViewDimension dimension) {
        RenderTextureViewDesc desc;
        desc.format = RenderFormat::R8G8B8A8_UNORM;
        desc.dimension = dimension;
        return texture->createTextureView(desc);
    };
    const RenderTextureFlags storage = RenderTextureFlag::UNORDERED_ACCESS;
    auto layered = makeTexture(RenderTextureDimension::TEXTURE_2D, 3, 1, storage);
    // One cube needs exactly six array layers, one for each face.
    auto cube = makeTexture(RenderTextureDimension::TEXTURE_2D, 6, 1, RenderTextureFlag::CUBE);
    // Direct3D 12 accepts a multisampled texture only with render target or depth stencil usage,
    // hence a flag that the descriptor write itself does not need.
    auto multisampled = makeTexture(RenderTextureDimension::TEXTURE_2D, 1, 4, RenderTextureFlag::RENDER_TARGET);
    auto volume = makeTexture(RenderTextureDimension::TEXTURE_3D, 1, 1, storage);
    // The view request says plain TEXTURE_2D here and for the multisampled texture below, so
    // nothing in it tells of the three layers or the four samples.
    auto layeredView = viewOf(layered.get(), RenderTextureViewDimension::TEXTURE_2D);
    auto cubeView = viewOf(cube.get(), RenderTextureViewDimension::TEXTURE_CUBE);
    auto multisampledView = viewOf(multisampled.get(), RenderTextureViewDimension::TEXTURE_2D);
    auto volumeView = viewOf(volume.get(), RenderTextureViewDimension::TEXTURE_3D);
    auto constants = device->createBuffer(bufferDesc(256, RenderBufferFlag::CONSTANT));

    // Capturing starts after the resources and views exist, so the final comparison sees only what
    // the descriptor writes print.
    testing::internal::CaptureStderr();
    // The structured view is the fourth argument and the formatted view the fifth, so a formatted
    // write passes null in between.
    set->setBuffer(0, buffer.get(), 0, nullptr, formatted.get());
    set->setBuffer(1, buffer.get(), 0, nullptr, formatted.get());
    set->setBuffer(2, buffer.get(), 0, &structured);
    set->setBuffer(3, buffer.get(), 0, &structured);
    // The byte address kinds need no view object, unlike the formatted and structured ones.
    set->setBuffer(4, buffer.get());
    set->setBuffer(5, buffer.get());
    set->setTexture(6, layered.get(), RenderTextureLayout::SHADER_READ, layeredView.get());
    set->setTexture(7, cube.get(), RenderTextureLayout::SHADER_READ, cubeView.get());
    set->setTexture(8, multisampled.get(), RenderTextureLayout::SHADER_READ, multisampledView.get());
    set->setTexture(9, volume.get(), RenderTextureLayout::SHADER_READ, volumeView.get());
    // The texture and view of index 6 are written again, now into a storage slot, which takes the
    // GENERAL layout.
    set->setTexture(10, layered.get(), RenderTextureLayout::GENERAL, layeredView.get());
    set->setBuffer(11, constants.get());
    // Without their views the formatted and structured kinds write nothing.
    set->setBuffer(0, buffer.get());
    set->setBuffer(2, buffer.get());
    // The two writes without views are covered as well: they must be skipped silently, not
    // reported.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(D3D12DescriptorSetTest, ABoundlessLastRangeRunsOnPastItsEntry) {
    // The last range describes one descriptor but is created with room for 100, so the view run
    // holds 4 + 100 = 104 slots while descriptorTypes has only 4 + 1 = 5 entries. Index 50 has no
    // entry of its own and is answered with the last range's type. Index 103 is the final slot and
    // 104 is refused.
    const std::vector<RenderDescriptorRange> ranges = {{Type::TEXTURE, 0, 4}, {Type::TEXTURE, 4, 1}};
    auto set = device->createDescriptorSet(setDesc(ranges, true, 100));
    D3D12DescriptorSet *s = asSet(set);
    EXPECT_EQ(s->viewAllocation.count, 104u);
    EXPECT_EQ(s->descriptorTypes.size(), 5u);
    EXPECT_EQ(slotOf(s, 50, Type::TEXTURE), 50);
    EXPECT_EQ(slotOf(s, 103, Type::TEXTURE), 103);
    EXPECT_EQ(slotOf(s, 104, Type::TEXTURE), -1);
}

TEST_F(D3D12DescriptorSetTest, AnEmptySetAllocatesNothingAndHasNoIndex) {
    auto set = device->createDescriptorSet(setDesc({}));
    EXPECT_EQ(asSet(set)->viewAllocation.count, 0u);
    EXPECT_EQ(asSet(set)->samplerAllocation.count, 0u);
    // Since locate refuses the index, slotOf returns before it compares types, and the expected
    // type plays no part.
    EXPECT_EQ(slotOf(asSet(set), 0, Type::UNKNOWN), -1);
}

// Mended: as written, an index past the described descriptors falls into
// the last range and lands in a neighbouring set's slots.
TEST_F(D3D12DescriptorSetTest, AnIndexPastTheDescribedDescriptorsWritesNothing) {
    const std::vector<RenderDescriptorRange> ranges = {{Type::TEXTURE, 0, 2}};
    auto set = device->createDescriptorSet(setDesc(ranges));
    // With two descriptors and no boundless tail, 1 is the last valid index and 2 the first
    // refused one.
    EXPECT_EQ(slotOf(asSet(set), 1, Type::TEXTURE), 1);
    EXPECT_EQ(slotOf(asSet(set), 2, Type::TEXTURE), -1);
    EXPECT_EQ(slotOf(asSet(set), 1000, Type::TEXTURE), -1);
    // The public setter is given the same out-of-range index that locate refused above.
    set->setTexture(2, nullptr, RenderTextureLayout::SHADER_READ, nullptr);
}

TEST_F(D3D12DescriptorSetTest, AConstantBufferViewCoversWhole256ByteUnits) {
    auto buffer = device->createBuffer(bufferDesc(1024, RenderBufferFlag::CONSTANT));
    // constantBufferView is static and only fills in a description, so the test needs the native
    // buffer type but no set and no heap slot.
    const auto *d3d12Buffer = static_cast<const D3D12Buffer *>(buffer.get());
    // Direct3D 12 takes constant buffer view sizes in multiples of 256, so a size is rounded up:
    // 300 becomes 512, 1 becomes 256, and 256 stays as it is. Only the first entry has to name the
    // pair type, as the list's type is deduced from it.
    for (auto [size, covered] : {std::pair<uint64_t, uint32_t>{300, 512}, {256, 256}, {1, 256}}) {
        const D3D12_CONSTANT_BUFFER_VIEW_DESC view = D3D12DescriptorSet::constantBufferView(d3d12Buffer, size);
        EXPECT_EQ(view.SizeInBytes, covered) << size;
        EXPECT_EQ(view.BufferLocation, buffer->getDeviceAddress());
    }
}

// Mended: a set whose run could not be allocated has count 0; as written its
// writes would go to slot offsets of a run it does not own.
TEST_F(D3D12DescriptorSetTest, AnExhaustedViewHeapLeavesASetWithoutRunsThatWritesNothing) {
    // This refers to the device's own allocator, so what the test takes here is truly missing when
    // the set is created.
    D3D12DescriptorHeapAllocator &views = *d3d12Device()->viewHeapAllocator;
    const uint32_t freeCount = views.freeCount;
    // Takes all the free space as a single run. That works only while the free space is unbroken,
    // and the assertion below ends the test otherwise, since the set could then still find room.
    const uint32_t all = views.allocate(freeCount);
    ASSERT_NE(all, D3D12DescriptorHeapAllocator::INVALID_OFFSET);

    // The set wants one view and one sampler, and only the view heap is full. The sampler count
    // must still be 0 below, so a failed view run leaves the set with neither.
    const std::vector<RenderDescriptorRange> ranges = {{Type::TEXTURE, 0, 1}, {Type::SAMPLER, 0, 1}};
    testing::internal::CaptureStderr();
    auto set = device->createDescriptorSet(setDesc(ranges));
    // The message is compared whole and ends without a line break.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Allocator was unable to find free space for the set.");
    EXPECT_EQ(asSet(set)->viewAllocation.count, 0u);
    EXPECT_EQ(asSet(set)->samplerAllocation.count, 0u);
    EXPECT_EQ(slotOf(asSet(set), 0, Type::TEXTURE), -1);
    EXPECT_EQ(slotOf(asSet(set), 1, Type::SAMPLER), -1);
    auto sampler = device->createSampler(RenderSamplerDesc());
    set->setTexture(0, nullptr, RenderTextureLayout::SHADER_READ, nullptr);
    set->setSampler(1, sampler.get());
    // Destroying the set must give nothing back: a freeCount still at 0 shows that no part of the
    // block held in all was released with it.
    set.reset();
    EXPECT_EQ(views.freeCount, 0u);
    // free takes the offset and the length, so both had to be kept from the allocation.
    views.free(all, freeCount);
    EXPECT_EQ(views.freeCount, freeCount);
}

TEST_F(D3D12DescriptorSetTest, DestroyingASetReturnsItsRuns) {
    D3D12Device *d = d3d12Device();
    // The counts are read before the set exists and compared as differences, so the test does not
    // depend on what is already allocated.
    const uint32_t views = d->viewHeapAllocator->freeCount;
    const uint32_t samplers = d->samplerHeapAllocator->freeCount;
    const std::vector<RenderDescriptorRange> ranges = {{Type::TEXTURE, 0, 3}, {Type::SAMPLER, 0, 2}};
    auto set = device->createDescriptorSet(setDesc(ranges));
    EXPECT_EQ(d->viewHeapAllocator->freeCount, views - 3);
    EXPECT_EQ(d->samplerHeapAllocator->freeCount, samplers - 2);
    // Destroying the set hands back both runs, three views and two samplers, each to its own heap.
    set.reset();
    EXPECT_EQ(d->viewHeapAllocator->freeCount, views);
    EXPECT_EQ(d->samplerHeapAllocator->freeCount, samplers);
}

using D3D12PipelineLayoutTest = rhi_test::D3D12Test;

// The vectors must outlive the description.
RenderPipelineLayoutDesc layoutDesc(const std::vector<RenderPushConstantRange> &constants,
                                    const std::vector<RenderDescriptorSetDesc> &sets,
                                    const std::vector<RenderRootDescriptorDesc> &rootDescriptors = {}) {
    // The set descriptions in turn point at their own ranges, so those vectors must stay alive
    // too. When rootDescriptors is left out the count is 0, and there is no element behind the
    // pointer.
    RenderPipelineLayoutDesc desc;
    desc.pushConstantRanges = constants.data();
    desc.pushConstantRangesCount = uint32_t(constants.size());
    desc.descriptorSetDescs = sets.data();
    desc.descriptorSetDescsCount = uint32_t(sets.size());
    desc.rootDescriptorDescs = rootDescriptors.data();
    desc.rootDescriptorDescsCount = uint32_t(rootDescriptors.size());
    return desc;
}

// Root parameters are expected in this order: push constants, then the view and sampler tables of
// the set, then root descriptors. Here the constants take 0 and 1, the view table 2, the sampler
// table 3 and the root descriptor 4, five in all.
TEST_F(D3D12PipelineLayoutTest, ConstantsThenOneViewTableAndOneSamplerTablePerSet) {
    RenderPushConstantRange first;
    first.binding = 0;
    first.size = 16;
    RenderPushConstantRange second;
    second.binding = 1;
    // Six bytes do not fill whole 32-bit values, so the count must round up to (6 + 3) / 4 = 2,
    // which is checked on parameter 1 below.
    second.size = 6;
    const std::vector<RenderDescriptorRange> ranges = {{Type::TEXTURE, 0, 1}, {Type::SAMPLER, 0, 1}};
    RenderRootDescriptorDesc root;
    root.shaderRegister = 3;
    root.type = RenderRootDescriptorType::SHADER_RESOURCE;
    const std::vector<RenderPushConstantRange> constants = {first, second};
    const std::vector<RenderDescriptorSetDesc> sets = {setDesc(ranges)};
    const std::vector<RenderRootDescriptorDesc> roots = {root};
    // The description gets a name because it is used twice, for creating the layout and for
    // describeRootSignature. The vectors above must live until the second use.
    const RenderPipelineLayoutDesc desc = layoutDesc(constants, sets, roots);
    auto layout = device->createPipelineLayout(desc);
    auto *l = static_cast<D3D12PipelineLayout *>(layout.get());
    ASSERT_NE(l->rootSignature, nullptr);
    EXPECT_EQ(l->setViewRootIndices, std::vector<uint32_t>{2});
    EXPECT_EQ(l->setSamplerRootIndices, std::vector<uint32_t>{3});
    EXPECT_EQ(l->rootCount, 5u);
    EXPECT_EQ(l->setCount, 1u);
    ASSERT_EQ(l->rootDescriptorRootIndicesAndTypes.size(), 1u);
    EXPECT_EQ(l->rootDescriptorRootIndicesAndTypes[0].first, 4u);

    // A native root signature object offers no way to read its parameters back, so the check goes
    // through the description instead.
    const D3D12_ROOT_SIGNATURE_DESC &rs = l->describeRootSignature(desc);
    // This must stop the test on a mismatch, because the loop and the checks below index
    // pParameters up to 4.
    ASSERT_EQ(rs.NumParameters, 5u);
    const D3D12_ROOT_PARAMETER_TYPE types[] = {D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS, D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS,
                                               D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE, D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE,
                                               D3D12_ROOT_PARAMETER_TYPE_SRV};
    for (uint32_t i = 0; i < 5; i++) {
        EXPECT_EQ(rs.pParameters[i].ParameterType, types[i]) << i;
    }
    EXPECT_EQ(rs.pParameters[1].Constants.Num32BitValues, 2u);
    EXPECT_EQ(rs.pParameters[1].Constants.ShaderRegister, 1u);
    // Direct3D 12 does not let samplers share a descriptor table with other views, which is why
    // one set needs two parameters.
    EXPECT_EQ(rs.pParameters[2].DescriptorTable.pDescriptorRanges[0].RangeType, D3D12_DESCRIPTOR_RANGE_TYPE_SRV);
    EXPECT_EQ(rs.pParameters[3].DescriptorTable.pDescriptorRanges[0].RangeType, D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER);
    EXPECT_EQ(rs.pParameters[4].Descriptor.ShaderRegister, 3u);
}

TEST_F(D3D12PipelineLayoutTest, ASamplerOnlySetStoresOneIndexForBothTables) {
    // Without view ranges there is no view table, yet the view list still has an entry for the
    // set. Both lists therefore hold 0, the index of the sampler table, and a rootCount of 1 shows
    // that it is the only parameter.
    const std::vector<RenderDescriptorRange> ranges = {{Type::SAMPLER, 0, 2}};
    const std::vector<RenderDescriptorSetDesc> sets = {setDesc(ranges)};
    auto layout = device->createPipelineLayout(layoutDesc({}, sets));
    auto *l = static_cast<D3D12PipelineLayout *>(layout.get());
    ASSERT_NE(l->rootSignature, nullptr);
    EXPECT_EQ(l->setViewRootIndices, std::vector<uint32_t>{0});
    EXPECT_EQ(l->setSamplerRootIndices, std::vector<uint32_t>{0});
    EXPECT_EQ(l->rootCount, 1u);
}

// Mended: an immutable sampler takes no slot in the set, as it takes none in
// the root table, so every later descriptor's slot is its table offset.
TEST_F(D3D12PipelineLayoutTest, AnImmutableSamplerLeavesTheSetSlotsEqualToTheTableOffsets) {
    auto sampler = device->createSampler(RenderSamplerDesc());
    // The sampler range points at this array, so the array and the sampler must outlive the uses
    // of ranges.
    const RenderSampler *immutable[] = {sampler.get()};
    const std::vector<RenderDescriptorRange> ranges = {
        {Type::SAMPLER, 0, 1, immutable}, {Type::TEXTURE, 0, 1}, {Type::TEXTURE, 1, 2}, {Type::CONSTANT_BUFFER, 0, 1}};
    const RenderDescriptorSetDesc set = setDesc(ranges);
    auto descriptorSet = device->createDescriptorSet(set);
    D3D12DescriptorSet *s = asSet(descriptorSet);
    // One texture, two textures and one constant buffer make 4 view slots. The immutable sampler
    // takes no slot but still uses up descriptor index 0, so the other descriptors start at index
    // 1.
    EXPECT_EQ(s->viewAllocation.count, 4u);
    EXPECT_EQ(s->samplerAllocation.count, 0u);
    EXPECT_EQ(slotOf(s, 0, Type::SAMPLER), -1);

    const std::vector<RenderDescriptorSetDesc> sets = {set};
    const RenderPipelineLayoutDesc desc = layoutDesc({}, sets);
    auto layout = device->createPipelineLayout(desc);
    auto *l = static_cast<D3D12PipelineLayout *>(layout.get());
    ASSERT_NE(l->rootSignature, nullptr);
    const D3D12_ROOT_SIGNATURE_DESC &rs = l->describeRootSignature(desc);
    // The immutable sampler turns up as a static sampler, leaving the view table as the only root
    // parameter.
    ASSERT_EQ(rs.NumStaticSamplers, 1u);
    EXPECT_EQ(rs.pStaticSamplers[0].ShaderRegister, 0u);
    ASSERT_EQ(rs.NumParameters, 1u);
    const D3D12_ROOT_DESCRIPTOR_TABLE &table = rs.pParameters[0].DescriptorTable;
    ASSERT_EQ(table.NumDescriptorRanges, 3u);
    // Descriptor index 1 + k belongs to the texture and buffer ranges in order.
    uint32_t index = 1;
    // index runs on across the ranges while k restarts in each. For r = 1 and k = 1 it is 3, and
    // both the set slot and the table offset must be 1 + 1 = 2.
    for (uint32_t r = 0; r < table.NumDescriptorRanges; r++) {
        for (uint32_t k = 0; k < table.pDescriptorRanges[r].NumDescriptors; k++, index++) {
            // The + 1 steps over the immutable sampler in ranges[0], which has no counterpart in
            // the table.
            const Type type = ranges[r + 1].type;
            EXPECT_EQ(slotOf(s, index, type), int64_t(table.pDescriptorRanges[r].OffsetInDescriptorsFromTableStart + k)) << index;
        }
    }
}

TEST_F(D3D12PipelineLayoutTest, ASerialisationFailurePrintsTheErrorTextAndLeavesNoRootSignature) {
    // A root descriptor type the serialiser does not know.
    RenderRootDescriptorDesc root;
    // The type reaches the serialiser as 0xffffffff, the value that the error text is searched for
    // below.
    root.type = RenderRootDescriptorType::UNKNOWN;
    const std::vector<RenderRootDescriptorDesc> roots = {root};
    testing::internal::CaptureStderr();
    auto layout = device->createPipelineLayout(layoutDesc({}, {}, roots));
    const std::string err = testing::internal::GetCapturedStderr();
    // A layout object is returned even so; the failure shows in its null rootSignature.
    EXPECT_EQ(static_cast<D3D12PipelineLayout *>(layout.get())->rootSignature, nullptr);
    // vkd3d's own notes may come first; the blob's text ends the output.
    EXPECT_NE(err.find("root parameter type 0xffffffff.\n\n"), std::string::npos) << err;
    // The serialiser's own text takes the place of the general error code message, so the latter
    // must not appear.
    EXPECT_EQ(err.find("failed with error code"), std::string::npos) << err;
}

} // namespace
