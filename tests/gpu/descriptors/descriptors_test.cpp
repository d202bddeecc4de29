// Descriptor sets, pipeline layouts and the layout builders.
#include <gtest/gtest.h>

#include "../common/gpu_work.h"
#include "../common/vulkan_test_env.h"
#include "vulkan_descriptors.h"

using namespace rhi;
using rhi_test::GpuWork;
using rhi_test::VulkanTest;
using RT = RenderDescriptorRangeType;

namespace {

// Returns the count of the first entry with this type, and 0 when there is none. A missing entry
// and an entry of count 0 look the same here, so the tests also check poolSizes.size() before
// relying on the counts.
uint32_t poolCount(const vkdesc::PoolSizing &sizing, VkDescriptorType type) {
    for (const VkDescriptorPoolSize &size : sizing.poolSizes) {
        if (size.type == type) {
            return size.descriptorCount;
        }
    }
    return 0;
}

// Gives a 4 x 4 texture with one level and one layer, enough for descriptor writes because no test
// here reads its texels. The flags keep the description's default.
std::unique_ptr<RenderTexture> makeTexture(RenderDevice *device) {
    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_2D;
    desc.width = desc.height = 4;
    desc.depth = desc.mipLevels = desc.arraySize = 1;
    desc.format = RenderFormat::R8G8B8A8_UNORM;
    return device->createTexture(desc);
}

} // namespace

// A plain TEST without the Vulkan fixture: sizing works from the description alone and needs no
// device.
TEST(RhiDescriptorPools, SizesFollowTheRanges) {
    const RenderDescriptorRange mixed[] = {{RT::CONSTANT_BUFFER, 0, 1}, {RT::TEXTURE, 3, 4}, {RT::SAMPLER, 5, 1}};
    // The braces fill the ranges, their count, whether the last range is boundless, and the
    // boundless size. The last value is 0 here because no range is boundless, and
    // variableDescriptorCount then has to be 0 as well.
    vkdesc::PoolSizing sizing = vkdesc::sizeDescriptorPool({mixed, 3, false, 0});
    EXPECT_EQ(sizing.poolSizes.size(), 3u);
    EXPECT_EQ(poolCount(sizing, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER), 1u);
    EXPECT_EQ(poolCount(sizing, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE), 4u);
    EXPECT_EQ(poolCount(sizing, VK_DESCRIPTOR_TYPE_SAMPLER), 1u);
    EXPECT_EQ(sizing.variableDescriptorCount, 0u);

    // Ranges of one type add up; all four storage-buffer kinds are one type.
    const RenderDescriptorRange same[] = {{RT::TEXTURE, 0, 2}, {RT::TEXTURE, 1, 3}, {RT::STRUCTURED_BUFFER, 2, 1},
                                          {RT::READ_WRITE_BYTE_ADDRESS_BUFFER, 3, 2}};
    // Four ranges shrink to two pool entries: the textures give 2 + 3 = 5 sampled images, the two
    // buffer ranges 1 + 2 = 3 storage buffers.
    sizing = vkdesc::sizeDescriptorPool({same, 4, false, 0});
    EXPECT_EQ(sizing.poolSizes.size(), 2u);
    EXPECT_EQ(poolCount(sizing, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE), 5u);
    EXPECT_EQ(poolCount(sizing, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER), 3u);

    // A boundless last range is sized by boundlessRangeSize, 1 when that is 0.
    const RenderDescriptorRange boundless[] = {{RT::SAMPLER, 0, 1}, {RT::TEXTURE, 1, 4096}};
    // The range's own count of 4096 does not reach the pool. With size 0 the entry and the
    // variable count are both 1, with size 300 both are 300, so the two numbers have to stay in
    // step.
    sizing = vkdesc::sizeDescriptorPool({boundless, 2, true, 0});
    EXPECT_EQ(poolCount(sizing, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE), 1u);
    EXPECT_EQ(sizing.variableDescriptorCount, 1u);
    sizing = vkdesc::sizeDescriptorPool({boundless, 2, true, 300});
    EXPECT_EQ(poolCount(sizing, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE), 300u);
    EXPECT_EQ(sizing.variableDescriptorCount, 300u);
}

// Callers address a set by a flat index that counts descriptors across the ranges in order and
// ignores gaps in the binding numbers. Ranges of 1, 4 and 1 descriptors give the indices 0 to 5.
TEST_F(VulkanTest, FlatIndicesAddressBindingsAndElements) {
    const RenderDescriptorRange ranges[] = {{RT::CONSTANT_BUFFER, 0, 1}, {RT::TEXTURE, 3, 4}, {RT::SAMPLER, 5, 1}};
    auto set = device->createDescriptorSet({ranges, 3, false, 0});
    auto *vulkan = static_cast<VulkanDescriptorSet *>(set.get());
    ASSERT_NE(vulkan->vk, VK_NULL_HANDLE);
    const VulkanDescriptorSetLayout &layout = *vulkan->setLayout;
    ASSERT_EQ(layout.descriptorBindingIndices.size(), 6u);
    const uint32_t expected[6][2] = {{0, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {5, 0}}; // binding, element
    for (uint32_t index = 0; index < 6; index++) {
        // The table yields a position in setBindings, not a binding number. For index 3 it yields
        // position 1, whose binding is 3; the range starts at flat index 1, so the element is 3 -
        // 1 = 2.
        const uint32_t binding = layout.setBindings[layout.descriptorBindingIndices[index]].binding;
        const uint32_t element = index - layout.descriptorIndexBases[index];
        EXPECT_EQ(binding, expected[index][0]) << "index " << index;
        EXPECT_EQ(element, expected[index][1]) << "index " << index;
    }
    // Position 1 is the second range, the one at binding 3: setBindings follows the order of the
    // ranges.
    EXPECT_EQ(layout.setBindings[1].descriptorType, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
    EXPECT_EQ(layout.setBindings[1].descriptorCount, 4u);
    EXPECT_EQ(layout.setBindings[1].stageFlags, VkShaderStageFlags(VK_SHADER_STAGE_ALL));

    // Real writes through the flat indices; the layer checks each one.
    RenderBufferDesc bufferDesc;
    bufferDesc.size = 256;
    bufferDesc.flags = RenderBufferFlag::CONSTANT;
    auto buffer = device->createBuffer(bufferDesc);
    auto texture = makeTexture(device.get());
    RenderTextureViewDesc viewDesc;
    viewDesc.format = RenderFormat::R8G8B8A8_UNORM;
    viewDesc.dimension = RenderTextureViewDimension::TEXTURE_2D;
    auto view = texture->createTextureView(viewDesc);
    auto sampler = device->createSampler(RenderSamplerDesc());
    // The same slot is written twice, with an explicit size of 64 bytes and with the size left
    // out, to take both forms of the call. No submitted work uses the set, so Vulkan allows it to
    // be rewritten at once.
    set->setBuffer(0, buffer.get(), 64);
    set->setBuffer(0, buffer.get());
    for (uint32_t index = 1; index <= 4; index++) {
        // Index 2 passes a view of its own and the other three pass null, so one loop covers both
        // ways of choosing the image view.
        set->setTexture(index, texture.get(), RenderTextureLayout::SHADER_READ, index == 2 ? view.get() : nullptr);
    }
    // Flat index 5 equals binding 5 here by coincidence: the sampler follows 1 buffer and 4
    // textures, so it would stay at 5 even if its binding number changed.
    set->setSampler(5, sampler.get());
    // Null objects write nothing; indices past the set are refused.
    set->setTexture(2, nullptr, RenderTextureLayout::SHADER_READ);
    set->setBuffer(0, nullptr);
    set->setSampler(5, nullptr);
    VkWriteDescriptorSet write = {};
    // Calls the shared write step directly because it returns a result to check. The last valid
    // index is 5, so 6 is the first one that must be refused.
    EXPECT_FALSE(vulkan->writeDescriptor(6, write));
}

// Flat indices 0 and 1 are the two elements of the structured range, 2 is the read-write formatted
// buffer and 3 the formatted one. After the handle check the test has no expectation of its own:
// the buffer writes themselves are the subject.
TEST_F(VulkanTest, BufferDescriptorsWithStructuredAndFormattedViews) {
    const RenderDescriptorRange ranges[] = {{RT::STRUCTURED_BUFFER, 0, 2}, {RT::READ_WRITE_FORMATTED_BUFFER, 1, 1},
                                            {RT::FORMATTED_BUFFER, 2, 1}};
    auto set = device->createDescriptorSet({ranges, 3, false, 0});
    ASSERT_NE(static_cast<VulkanDescriptorSet *>(set.get())->vk, VK_NULL_HANDLE);
    RenderBufferDesc desc;
    desc.size = 1024;
    // One buffer backs both kinds of descriptor, so it needs both flags. Vulkan accepts a texel
    // buffer view only on a buffer created with a texel buffer usage.
    desc.flags = RenderBufferFlag::STORAGE | RenderBufferFlag::FORMATTED;
    auto buffer = device->createBuffer(desc);
    auto formatted = buffer->createBufferFormattedView(RenderFormat::R32_UINT);
    RenderBufferStructuredView structured = {16, 4};
    set->setBuffer(0, buffer.get(), 512, &structured);
    set->setBuffer(1, buffer.get(), 256);
    set->setBuffer(2, buffer.get(), 0, nullptr, formatted.get());
    // Passes both views at once. The range at this index is a formatted one, so the call must cope
    // with a structured view that does not belong to it.
    set->setBuffer(3, buffer.get(), 0, &structured, formatted.get());
}

// Follows one description through the whole chain: the set builder makes a set, the layout builder
// takes the same description, and a command list then binds the set against the finished layout.
TEST_F(VulkanTest, ImmutableSamplersAndPushConstantStages) {
    auto sampler = device->createSampler(RenderSamplerDesc());
    DescriptorSetBuilder setBuilder;
    setBuilder.begin();
    // The add calls return the flat index of the range's first descriptor, not the number of the
    // range. The results are 0, 1 and 2; the array of two samplers fills 2 and 3, so the last
    // sampler gets 4 although it is the fourth range.
    EXPECT_EQ(setBuilder.addRange(RT::TEXTURE, 1, 1), 0u);
    EXPECT_EQ(setBuilder.addRange(RT::READ_WRITE_TEXTURE, 2, 1), 1u);
    {
        // The builder keeps its own copy of the sampler array.
        std::vector<const RenderSampler *> samplers = {sampler.get(), sampler.get()};
        EXPECT_EQ(setBuilder.addImmutableSamplerRange(3, samplers.data(), 2), 2u);
        // Overwrites the caller's array before it goes away. A builder that had kept the pointer
        // would no longer find the samplers in the check on immutableSampler below.
        samplers.assign(2, nullptr);
    }
    EXPECT_EQ(setBuilder.addImmutableSampler(4, sampler.get()), 4u);
    // The description is read after end, which is where the builder publishes its arrays.
    setBuilder.end();
    EXPECT_EQ(setBuilder.descriptorSetDesc.descriptorRangesCount, 4u);
    EXPECT_EQ(setBuilder.descriptorSetDesc.descriptorRanges[2].type, RT::SAMPLER);
    EXPECT_EQ(setBuilder.descriptorSetDesc.descriptorRanges[2].immutableSampler[1], sampler.get());
    auto set = setBuilder.create(device.get());
    ASSERT_NE(static_cast<VulkanDescriptorSet *>(set.get())->vk, VK_NULL_HANDLE);

    PipelineLayoutBuilder layoutBuilder;
    layoutBuilder.begin(false, true);
    EXPECT_EQ(layoutBuilder.addPushConstantRange(0, 0, 16, RenderShaderStageFlag::COMPUTE), 0u);
    // The second range starts at byte 16, directly after the 16 bytes of the first. Vulkan forbids
    // two push constant ranges that share a stage, and these two do not.
    EXPECT_EQ(layoutBuilder.addPushConstantRange(1, 0, 16, RenderShaderStageFlag::VERTEX | RenderShaderStageFlag::PIXEL, 16), 1u);
    EXPECT_EQ(layoutBuilder.addDescriptorSetLayout(setBuilder.descriptorSetDesc), 0u);
    // Restarting the set builder before the layout builder ends makes any borrowed pointer show up
    // in create below.
    setBuilder.begin(); // the layout builder owns copies of the ranges and samplers
    layoutBuilder.end();
    auto layout = layoutBuilder.create(device.get());
    auto *vulkan = static_cast<VulkanPipelineLayout *>(layout.get());
    ASSERT_NE(vulkan->vk, VK_NULL_HANDLE);
    ASSERT_EQ(vulkan->pushConstantRanges.size(), 2u);
    // These are Vulkan's own stage bits: compute is 0x20, and vertex 0x1 with fragment 0x10 gives
    // 0x11.
    EXPECT_EQ(vulkan->pushConstantRanges[0].stageFlags, 0x20u);
    EXPECT_EQ(vulkan->pushConstantRanges[1].stageFlags, 0x11u);
    EXPECT_EQ(vulkan->pushConstantRanges[1].offset, 16u);
    EXPECT_EQ(vulkan->descriptorSetLayouts.size(), 1u);

    // Push constants and sets are recorded against the active layouts, each
    // range limited to its bind point's stages.
    GpuWork work(device.get());
    RenderCommandList *list = work.begin();
    // Four 32-bit values are 16 bytes, exactly one push constant range, so the whole-range form
    // reads to the end of the array and no further.
    const uint32_t values[4] = {1, 2, 3, 4};
    list->setComputePipelineLayout(layout.get());
    list->setComputePushConstants(0, values); // size 0: the whole range
    list->setComputeDescriptorSet(set.get(), 0);
    list->setGraphicsPipelineLayout(layout.get());
    list->setGraphicsPushConstants(1, values, 4, 8);
    list->setGraphicsDescriptorSet(set.get(), 0);
    work.submitAndWait();
}

// Checks the pointers and counts that the builders publish, without a device. A kind of entry that
// was never added has to come out as a null pointer with a count of 0.
TEST(RhiLayoutBuilders, PublishedArrays) {
    PipelineLayoutBuilder onlyPush;
    onlyPush.begin();
    onlyPush.addPushConstantRange(0, 0, 4, RenderShaderStageFlag::PIXEL);
    onlyPush.end();
    EXPECT_EQ(onlyPush.pipelineLayoutDesc.descriptorSetDescs, nullptr);
    EXPECT_EQ(onlyPush.pipelineLayoutDesc.descriptorSetDescsCount, 0u);
    EXPECT_EQ(onlyPush.pipelineLayoutDesc.rootDescriptorDescs, nullptr);
    ASSERT_EQ(onlyPush.pipelineLayoutDesc.pushConstantRangesCount, 1u);
    EXPECT_EQ(onlyPush.pipelineLayoutDesc.pushConstantRanges[0].size, 4u);

    const RenderDescriptorRange first[] = {{RT::TEXTURE, 0, 1}, {RT::SAMPLER, 1, 1}};
    const RenderDescriptorRange second[] = {{RT::CONSTANT_BUFFER, 0, 1}};
    PipelineLayoutBuilder twoSets;
    twoSets.begin(true, false);
    EXPECT_EQ(twoSets.addDescriptorSetLayout({first, 2, false, 0}), 0u);
    EXPECT_EQ(twoSets.addDescriptorSetLayout({second, 1, false, 0}), 1u);
    // Root descriptors are numbered separately from sets: two sets were added before, and this
    // still returns 0.
    EXPECT_EQ(twoSets.addRootDescriptor(2, 0, RenderRootDescriptorType::CONSTANT_BUFFER), 0u);
    twoSets.end();
    const RenderPipelineLayoutDesc &desc = twoSets.pipelineLayoutDesc;
    EXPECT_TRUE(desc.isLocal);
    EXPECT_FALSE(desc.allowInputLayout);
    EXPECT_EQ(desc.pushConstantRanges, nullptr);
    ASSERT_EQ(desc.descriptorSetDescsCount, 2u);
    // The ranges of all sets lie in one array. The first set has two ranges, so the second set's
    // pointer is the first one's plus 2; a change to that storage has to keep the sets adjacent.
    EXPECT_EQ(desc.descriptorSetDescs[1].descriptorRanges, desc.descriptorSetDescs[0].descriptorRanges + 2);
    EXPECT_EQ(desc.descriptorSetDescs[1].descriptorRanges[0].type, RT::CONSTANT_BUFFER);
    EXPECT_NE(desc.descriptorSetDescs[0].descriptorRanges, first) << "the builder keeps its own ranges";
    ASSERT_EQ(desc.rootDescriptorDescsCount, 1u);
    EXPECT_EQ(desc.rootDescriptorDescs[0].shaderRegister, 2u);

    DescriptorSetBuilder boundless;
    boundless.begin();
    boundless.addRange(RT::TEXTURE, 0, 8);
    boundless.end(true, 3);
    EXPECT_TRUE(boundless.descriptorSetDesc.lastRangeIsBoundless);
    EXPECT_EQ(boundless.descriptorSetDesc.boundlessRangeSize, 3u);
    // The builder's count adds up the declared range counts, so it stays 8 although the boundless
    // size is 3.
    EXPECT_EQ(boundless.descriptorCount, 8u);
}

// Default descriptions hold no ranges and no sets. Both objects still need real Vulkan handles, so
// that callers can treat an empty set or layout like any other.
TEST_F(VulkanTest, EmptySetAndLayout) {
    auto set = device->createDescriptorSet(RenderDescriptorSetDesc());
    EXPECT_NE(static_cast<VulkanDescriptorSet *>(set.get())->vk, VK_NULL_HANDLE);
    auto layout = device->createPipelineLayout(RenderPipelineLayoutDesc());
    EXPECT_NE(static_cast<VulkanPipelineLayout *>(layout.get())->vk, VK_NULL_HANDLE);
}

// A boundless range allocates at most its range's count: a larger size is
// refused with one line and leaves no set.
TEST_F(VulkanTest, BoundlessSizeAboveTheRangeCountIsRefused) {
    const RenderDescriptorRange ranges[] = {{RenderDescriptorRangeType::SAMPLER, 0, 1},
                                            {RenderDescriptorRangeType::TEXTURE, 1, 16}};
    testing::internal::CaptureStderr();
    // 17 is the smallest size that has to be refused for a range of 16.
    auto refused = device->createDescriptorSet({ranges, 2, true, 17});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Boundless range size 17 exceeds the range's count 16.\n");
    // Refusal still returns an object. Callers recognise it by its null vk, not by a null pointer,
    // and may go on calling its setters.
    EXPECT_EQ(static_cast<VulkanDescriptorSet *>(refused.get())->vk, VK_NULL_HANDLE);
    auto sampler = device->createSampler(RenderSamplerDesc());
    refused->setSampler(0, sampler.get());  // ignored
}
