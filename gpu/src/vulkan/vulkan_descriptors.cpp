/*
 * Builds descriptor set layouts, descriptor sets and pipeline layouts from the interface's
 * descriptions. A set creates its own layout and its own pool, sized by a tally of its ranges, and
 * allocates a single set from that pool. The setters then address descriptors by one flat index
 * across all ranges, which writeDescriptor turns into a binding and array element through tables
 * the layout filled. A pipeline layout builds separate layout objects, so a set fits it only if
 * both were described alike. Failed creation leaves a null handle, which the destructors and
 * writes check.
 */
#include "vulkan_descriptors.h"

#include <cstdio>
#include <unordered_map>

#include "rhi/vulkan.h"
#include "vulkan_conversions.h"

namespace rhi {

namespace vkdesc {

// Adds up descriptors per Vulkan type, merging ranges that map to the same one: ranges of 2 and 3
// TEXTURE plus 1 SAMPLER give 5 sampled images and 1 sampler. The order of the resulting pool
// sizes follows the hash map and is not fixed.
PoolSizing sizeDescriptorPool(const RenderDescriptorSetDesc &desc) {
    thread_local std::unordered_map<VkDescriptorType, uint32_t> typeCounts;
    // The map survives between calls on the same thread to save allocations, so counts from the
    // previous set would leak into this one without the clear.
    typeCounts.clear();
    PoolSizing sizing;
    for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
        const RenderDescriptorRange &range = desc.descriptorRanges[i];
        uint32_t count = range.count;
        if (desc.lastRangeIsBoundless && i + 1 == desc.descriptorRangesCount) {
            // For the boundless range the pool reserves what this set asks for, not the range's
            // upper limit. A size of 0 becomes 1, so that at least one descriptor is reserved.
            count = desc.boundlessRangeSize != 0 ? desc.boundlessRangeSize : 1;
            sizing.variableDescriptorCount = count;
        }
        typeCounts[vkconv::toDescriptorType(range.type)] += count;
    }
    for (const auto &[type, count] : typeCounts) {
        sizing.poolSizes.push_back({type, count});
    }
    return sizing;
}

} // namespace vkdesc

// Set layout.

VulkanDescriptorSetLayout::VulkanDescriptorSetLayout(VulkanDevice *device, const RenderDescriptorSetDesc &desc) : device(device) {
    thread_local std::vector<VkSampler> immutableSamplers;
    thread_local std::vector<VkDescriptorBindingFlags> bindingFlags;
    immutableSamplers.clear();
    // All sampler handles are gathered before any binding points at them. Filling the vector in
    // the loop below could reallocate it and leave earlier pImmutableSamplers dangling. Each
    // immutableSampler array must hold range.count valid samplers.
    for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
        const RenderDescriptorRange &range = desc.descriptorRanges[i];
        if (range.immutableSampler != nullptr) {
            for (uint32_t j = 0; j < range.count; j++) {
                immutableSamplers.push_back(static_cast<const VulkanSampler *>(range.immutableSampler[j])->vk);
            }
        }
    }

    // Walks the gathered handles in the same range order: with immutable ranges of 2 and 1
    // samplers, the first binding points at offset 0 and the second at offset 2.
    size_t samplerOffset = 0;
    for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
        const RenderDescriptorRange &range = desc.descriptorRanges[i];
        VkDescriptorSetLayoutBinding binding = {};
        binding.binding = range.binding;
        binding.descriptorType = vkconv::toDescriptorType(range.type);
        binding.descriptorCount = range.count;
        binding.stageFlags = VK_SHADER_STAGE_ALL;
        if (range.immutableSampler != nullptr) {
            binding.pImmutableSamplers = immutableSamplers.data() + samplerOffset;
            samplerOffset += range.count;
        }
        // Builds the flat index tables, one entry per descriptor. Ranges of 3 and 2 give bases
        // 0,0,0,3,3 and binding indices 0,0,0,1,1.
        const uint32_t base = uint32_t(descriptorIndexBases.size());
        for (uint32_t j = 0; j < range.count; j++) {
            descriptorIndexBases.push_back(base);
            // This is the position in setBindings, not the Vulkan binding number, and it is right
            // only because the binding is pushed after this loop.
            descriptorBindingIndices.push_back(uint32_t(setBindings.size()));
        }
        setBindings.push_back(binding);
    }

    VkDescriptorSetLayoutCreateInfo info = {VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    VkDescriptorSetLayoutBindingFlagsCreateInfo flagsInfo = {VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_BINDING_FLAGS_CREATE_INFO};
    if (desc.lastRangeIsBoundless && desc.descriptorRangesCount > 0) {
        bindingFlags.assign(setBindings.size(), 0);
        // Lets the last range be updated after binding, hold unwritten descriptors and take its
        // size at allocation. Vulkan allows a variable count only on the highest binding number in
        // the layout, so the last range must carry it.
        bindingFlags.back() = VK_DESCRIPTOR_BINDING_UPDATE_AFTER_BIND_BIT | VK_DESCRIPTOR_BINDING_PARTIALLY_BOUND_BIT |
                              VK_DESCRIPTOR_BINDING_VARIABLE_DESCRIPTOR_COUNT_BIT;
        flagsInfo.bindingCount = uint32_t(bindingFlags.size());
        flagsInfo.pBindingFlags = bindingFlags.data();
        info.pNext = &flagsInfo;
        // A layout with this flag can only be allocated from a pool created for update after bind,
        // which is why the set constructor passes lastRangeIsBoundless on to createDescriptorPool.
        info.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_UPDATE_AFTER_BIND_POOL_BIT;
    }
    info.bindingCount = uint32_t(setBindings.size());
    info.pBindings = setBindings.empty() ? nullptr : setBindings.data();
    VkResult res = vkCreateDescriptorSetLayout(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateDescriptorSetLayout", res);
        vk = VK_NULL_HANDLE;
    }
    // The sampler handles live in per-thread storage.
    for (VkDescriptorSetLayoutBinding &binding : setBindings) {
        // The bindings outlive this constructor, since writeDescriptor reads them, while the next
        // layout built on this thread overwrites the vector they point into.
        binding.pImmutableSamplers = nullptr;
    }
}

VulkanDescriptorSetLayout::~VulkanDescriptorSetLayout() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyDescriptorSetLayout(device->vk, vk, nullptr);
    }
}

// Set.

VulkanDescriptorSet::VulkanDescriptorSet(VulkanDevice *device, const RenderDescriptorSetDesc &desc) : device(device) {
    // The last range's count is the most a boundless range can ever hold.
    if (desc.lastRangeIsBoundless && desc.descriptorRangesCount > 0 &&
        desc.boundlessRangeSize > desc.descriptorRanges[desc.descriptorRangesCount - 1].count) {
        fprintf(stderr, "Boundless range size %u exceeds the range's count %u.\n", desc.boundlessRangeSize,
                desc.descriptorRanges[desc.descriptorRangesCount - 1].count);
        // Leaves layout, pool and set all empty; writeDescriptor tests the set handle first and so
        // does not touch the absent layout.
        return;
    }
    vkdesc::PoolSizing sizing = vkdesc::sizeDescriptorPool(desc);
    setLayout = std::make_unique<VulkanDescriptorSetLayout>(device, desc);
    descriptorPool = device->createDescriptorPool(sizing.poolSizes, desc.lastRangeIsBoundless);
    if (descriptorPool == VK_NULL_HANDLE) {
        return;
    }
    VkDescriptorSetAllocateInfo info = {VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    VkDescriptorSetVariableDescriptorCountAllocateInfo countInfo = {
        VK_STRUCTURE_TYPE_DESCRIPTOR_SET_VARIABLE_DESCRIPTOR_COUNT_ALLOCATE_INFO};
    // Without this structure Vulkan would take the variable count as zero. The pointer refers to
    // the local sizing, which lives until the allocation below is done.
    if (desc.lastRangeIsBoundless && desc.descriptorRangesCount > 0) {
        countInfo.descriptorSetCount = 1;
        countInfo.pDescriptorCounts = &sizing.variableDescriptorCount;
        info.pNext = &countInfo;
    }
    info.descriptorPool = descriptorPool;
    info.descriptorSetCount = 1;
    info.pSetLayouts = &setLayout->vk;
    VkResult res = vkAllocateDescriptorSets(device->vk, &info, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkAllocateDescriptorSets", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanDescriptorSet::~VulkanDescriptorSet() {
    if (descriptorPool != VK_NULL_HANDLE) {
        // Destroying the pool also frees the set allocated from it, so the set needs no call of
        // its own.
        vkDestroyDescriptorPool(device->vk, descriptorPool, nullptr);
    }
    setLayout.reset();
}

bool VulkanDescriptorSet::writeDescriptor(uint32_t descriptorIndex, VkWriteDescriptorSet &write) {
    // A refused or failed set takes no writes.
    if (vk == VK_NULL_HANDLE || descriptorIndex >= setLayout->descriptorBindingIndices.size()) {
        return false;
    }
    const VkDescriptorSetLayoutBinding &binding = setLayout->setBindings[setLayout->descriptorBindingIndices[descriptorIndex]];
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = vk;
    write.dstBinding = binding.binding;
    // Subtracting the first index of the range gives the element inside the binding: with ranges
    // of 3 and 2, flat index 4 has base 3 and lands on element 1 of the second binding.
    write.dstArrayElement = descriptorIndex - setLayout->descriptorIndexBases[descriptorIndex];
    write.descriptorCount = 1;
    write.descriptorType = binding.descriptorType;
    // Vulkan reads the info structures during this call, so the setters can safely point the write
    // at their own local variables.
    vkUpdateDescriptorSets(device->vk, 1, &write, 0, nullptr);
    return true;
}

void VulkanDescriptorSet::setBuffer(uint32_t descriptorIndex, const RenderBuffer *buffer, uint64_t bufferSize,
                                    const RenderBufferStructuredView *bufferStructuredView,
                                    const RenderBufferFormattedView *bufferFormattedView) {
    if (buffer == nullptr) {
        return;
    }
    const auto *vulkanBuffer = static_cast<const VulkanBuffer *>(buffer);
    VkDescriptorBufferInfo bufferInfo = {};
    bufferInfo.buffer = vulkanBuffer->vk;
    // The view's first element becomes a byte offset, multiplied in 64 bits: element 4 with a
    // stride of 16 starts at byte 64. A formatted view carries its own range, so no offset is
    // worked out for it.
    if (bufferStructuredView != nullptr && bufferFormattedView == nullptr) {
        bufferInfo.offset = uint64_t(bufferStructuredView->firstElement) * bufferStructuredView->structureByteStride;
    }
    bufferInfo.range = bufferSize != 0 ? bufferSize : vulkanBuffer->desc.size;
    VkWriteDescriptorSet write = {};
    write.pBufferInfo = &bufferInfo;
    VkBufferView texelView = VK_NULL_HANDLE;
    // The buffer info stays set as well; Vulkan picks the field that matches the descriptor type
    // from the layout. texelView is declared outside this block so the pointer is still valid when
    // writeDescriptor runs.
    if (bufferFormattedView != nullptr) {
        texelView = static_cast<const VulkanBufferFormattedView *>(bufferFormattedView)->vk;
        write.pTexelBufferView = &texelView;
    }
    writeDescriptor(descriptorIndex, write);
}

void VulkanDescriptorSet::setTexture(uint32_t descriptorIndex, const RenderTexture *texture, RenderTextureLayout textureLayout,
                                     const RenderTextureView *textureView) {
    if (texture == nullptr) {
        return;
    }
    VkDescriptorImageInfo imageInfo = {};
    // Without an explicit view the texture's own default view is used. The null check above
    // applies to the texture even when a view is given.
    imageInfo.imageView = textureView != nullptr ? static_cast<const VulkanTextureView *>(textureView)->vk
                                                 : static_cast<const VulkanTexture *>(texture)->imageView;
    // This must name the layout the image is in when shaders read it; the write itself performs no
    // transition.
    imageInfo.imageLayout = vkconv::toImageLayout(textureLayout);
    VkWriteDescriptorSet write = {};
    write.pImageInfo = &imageInfo;
    writeDescriptor(descriptorIndex, write);
}

void VulkanDescriptorSet::setSampler(uint32_t descriptorIndex, const RenderSampler *sampler) {
    if (sampler == nullptr) {
        return;
    }
    // The view and layout stay zero because a pure sampler descriptor uses only the sampler field.
    VkDescriptorImageInfo imageInfo = {};
    imageInfo.sampler = static_cast<const VulkanSampler *>(sampler)->vk;
    VkWriteDescriptorSet write = {};
    write.pImageInfo = &imageInfo;
    writeDescriptor(descriptorIndex, write);
}

// Pipeline layout.

VulkanPipelineLayout::VulkanPipelineLayout(VulkanDevice *device, const RenderPipelineLayoutDesc &desc) : device(device) {
    thread_local std::vector<VkDescriptorSetLayout> setLayoutHandles;
    setLayoutHandles.clear();
    for (uint32_t i = 0; i < desc.pushConstantRangesCount; i++) {
        const RenderPushConstantRange &range = desc.pushConstantRanges[i];
        pushConstantRanges.push_back({vkconv::toShaderStageFlags(range.stageFlags), range.offset, range.size});
    }
    for (uint32_t i = 0; i < desc.descriptorSetDescsCount; i++) {
        // Position decides the set number: descriptorSetDescs[i] becomes set i in shaders. The
        // layouts are kept as members, and only their raw handles go into the per-thread vector
        // for the create call.
        descriptorSetLayouts.push_back(std::make_unique<VulkanDescriptorSetLayout>(device, desc.descriptorSetDescs[i]));
        setLayoutHandles.push_back(descriptorSetLayouts.back()->vk);
    }
    VkPipelineLayoutCreateInfo info = {VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    info.setLayoutCount = uint32_t(setLayoutHandles.size());
    info.pSetLayouts = setLayoutHandles.empty() ? nullptr : setLayoutHandles.data();
    info.pushConstantRangeCount = uint32_t(pushConstantRanges.size());
    info.pPushConstantRanges = pushConstantRanges.empty() ? nullptr : pushConstantRanges.data();
    VkResult res = vkCreatePipelineLayout(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreatePipelineLayout", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanPipelineLayout::~VulkanPipelineLayout() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyPipelineLayout(device->vk, vk, nullptr);
    }
    // The set layouts are released after the pipeline layout that was created from them.
    descriptorSetLayouts.clear();
}

} // namespace rhi
