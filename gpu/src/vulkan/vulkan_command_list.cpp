/*
 * Records portable render commands into one primary Vulkan command buffer with its own pool.
 * Recording runs from begin() to end(), and pipeline layouts must be set before the push constants
 * or descriptor sets that use them. Each texture carries its current layout, and textures and
 * buffers carry their last stages; barriers() reads and updates these, and the copy and resolve
 * calls take their image layouts from them. Barriers, copies and resolves close any open render
 * pass first, while draws call checkActiveRenderPass before recording.
 */
#include <algorithm>

#include "rhi/vulkan.h"
#include "vulkan_conversions.h"

namespace rhi {

namespace {

// A texture's size at a mip level: each dimension halved per level, at least 1.
VkExtent3D mipExtent(const VulkanTexture *texture, uint32_t level) {
    const RenderTextureDesc &desc = texture->desc;
    // Only a 3D texture has a depth that shrinks with the level; for other dimensions desc.depth
    // is ignored and 1 is used.
    const uint32_t depth = desc.dimension == RenderTextureDimension::TEXTURE_3D ? desc.depth : 1u;
    // A 256 x 64 texture at level 7 gives 2 x 1: 64 >> 7 is 0 and is raised to 1, since Vulkan
    // does not allow an empty extent.
    return {std::max(desc.width >> level, 1u), std::max(desc.height >> level, 1u), std::max(depth >> level, 1u)};
}

// Aspect used for barriers, image-to-image copies and resolves. Copies that involve a buffer go
// through bufferCopyLayers instead.
VkImageAspectFlags transferAspect(const VulkanTexture *texture) {
    return vkconv::toTransferAspect(texture->desc.flags, texture->desc.format);
}

// Addresses a single array layer of a single mip level; the trailing 1 is the layer count.
VkImageSubresourceLayers subresourceLayers(const VulkanTexture *texture, uint32_t level, uint32_t layer) {
    return {transferAspect(texture), level, layer, 1};
}

// A copy between a buffer and an image moves one aspect: the depth of a
// depth-stencil texture.
VkImageSubresourceLayers bufferCopyLayers(const VulkanTexture *texture, uint32_t level, uint32_t layer) {
    return {vkconv::toImageAspect(texture->desc.flags), level, layer, 1};
}

// Rounds up to whole 4-texel blocks for compressed formats: 5 becomes (5 + 3) / 4 * 4 = 8, and 8
// stays 8. Other formats use a block of 1, which leaves the value unchanged.
uint32_t roundToBlock(uint32_t value, RenderFormat format) {
    const uint32_t block = isRenderFormatBlockCompressed(format) ? 4u : 1u;
    return (value + block - 1) / block * block;
}

} // namespace

// Ties the list to the queue's family, so its buffer may only be submitted to queues of that
// family. Vulkan pools need external synchronisation; with a pool per list, different lists can be
// recorded on different threads. The queue pointer is used until destruction, so the queue must
// outlive the list.
VulkanCommandList::VulkanCommandList(VulkanCommandQueue *queue) : queue(queue) {
    VulkanDevice *device = queue->device;
    VkCommandPoolCreateInfo poolInfo = {VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // Without this flag the vkResetCommandBuffer call in begin() would not be allowed.
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = queue->familyIndex;
    VkResult res = vkCreateCommandPool(device->vk, &poolInfo, nullptr, &commandPool);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateCommandPool", res);
        // A null handle makes the destructor skip the pool, and returning here avoids allocating
        // from a pool that does not exist.
        commandPool = VK_NULL_HANDLE;
        return;
    }
    VkCommandBufferAllocateInfo allocateInfo = {VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocateInfo.commandPool = commandPool;
    allocateInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocateInfo.commandBufferCount = 1;
    res = vkAllocateCommandBuffers(device->vk, &allocateInfo, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkAllocateCommandBuffers", res);
        vk = VK_NULL_HANDLE;
    }
}

// The buffer is freed before the pool it came from. Vulkan requires that the GPU is no longer
// executing it at this point.
VulkanCommandList::~VulkanCommandList() {
    VulkanDevice *device = queue->device;
    if (vk != VK_NULL_HANDLE) {
        vkFreeCommandBuffers(device->vk, commandPool, 1, &vk);
    }
    if (commandPool != VK_NULL_HANDLE) {
        vkDestroyCommandPool(device->vk, commandPool, nullptr);
    }
}

// Discards the previous recording, so the GPU must have finished with it. One-time submit means
// the list has to be recorded again before each further submission.
void VulkanCommandList::begin() {
    vkResetCommandBuffer(vk, 0);
    VkCommandBufferBeginInfo info = {VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    VkResult res = vkBeginCommandBuffer(vk, &info);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkBeginCommandBuffer", res);
    }
}

void VulkanCommandList::end() {
    // Vulkan does not allow a command buffer to be ended inside a render pass.
    endActiveRenderPass();
    VkResult res = vkEndCommandBuffer(vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkEndCommandBuffer", res);
        return;
    }
    // Bound state does not carry over into the next recording, so the cached pointers are dropped
    // with it. After the next begin() the caller must set the layouts again before pushing
    // constants or binding sets.
    targetFramebuffer = nullptr;
    activeComputePipelineLayout = nullptr;
    activeGraphicsPipelineLayout = nullptr;
    activeRaytracingPipelineLayout = nullptr;
}

// The caller names only the new stages and layouts; the old ones come from the resource objects.
// Those are updated when the barrier is recorded, not when it executes, so lists that touch the
// same resource must be submitted in the order they were recorded.
void VulkanCommandList::barriers(RenderBarrierStage stages, const RenderBufferBarrier *bufferBarriers,
                                 uint32_t bufferBarriersCount, const RenderTextureBarrier *textureBarriers,
                                 uint32_t textureBarriersCount) {
    if (bufferBarriersCount == 0 && textureBarriersCount == 0) {
        return;
    }
    // A barrier inside a render pass would need a matching subpass self-dependency, so the pass is
    // closed first. The early return above leaves it open when there is nothing to do.
    endActiveRenderPass();
    const VulkanDevice *device = queue->device;
    const bool geometryShader = device->capabilities.geometryShader;
    const bool raytracing = device->capabilities.raytracing;
    // Covers all memory reads and writes on both sides, so ordering depends on the stage masks and
    // no per-usage access mask has to be tracked.
    const VkAccessFlags access = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    // Kept per thread so that repeated calls reuse the allocated capacity without locking. The
    // contents survive as well, which is why both are cleared before use.
    thread_local std::vector<VkBufferMemoryBarrier> bufferBarrierVector;
    thread_local std::vector<VkImageMemoryBarrier> imageBarrierVector;
    bufferBarrierVector.clear();
    imageBarrierVector.clear();
    // Starts from a harmless stage so the mask is never zero, even for a resource with no earlier
    // stages recorded; vkCmdPipelineBarrier does not accept an empty mask by default.
    VkPipelineStageFlags srcStageMask = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;

    for (uint32_t i = 0; i < bufferBarriersCount; i++) {
        auto *buffer = static_cast<VulkanBuffer *>(bufferBarriers[i].buffer);
        VkBufferMemoryBarrier barrier = {VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
        barrier.srcAccessMask = access;
        barrier.dstAccessMask = access;
        // Ignored on both sides means no queue family ownership transfer takes place.
        barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.buffer = buffer->vk;
        barrier.offset = 0;
        barrier.size = buffer->desc.size;
        bufferBarrierVector.push_back(barrier);
        // The previous stages must be read before the next line replaces them, otherwise the
        // barrier would wait on the new stages instead of the earlier work.
        srcStageMask |= vkconv::toStageFlags(buffer->barrierStages, geometryShader, raytracing);
        buffer->barrierStages = stages;
    }

    for (uint32_t i = 0; i < textureBarriersCount; i++) {
        auto *texture = static_cast<VulkanTexture *>(textureBarriers[i].texture);
        VkImageMemoryBarrier barrier = {VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
        barrier.srcAccessMask = access;
        barrier.dstAccessMask = access;
        // The old layout is whatever the last recorded barrier left on the texture. It must match
        // the image's real layout at execution, or Vulkan treats the transition as invalid.
        barrier.oldLayout = vkconv::toImageLayout(texture->textureLayout);
        barrier.newLayout = vkconv::toImageLayout(textureBarriers[i].layout);
        barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = texture->vk;
        barrier.subresourceRange.aspectMask = transferAspect(texture);
        // One layout is tracked per texture, so the barrier starts at mip 0 and layer 0 and spans
        // the stored level and layer counts. Moving only some mips would make the tracked value
        // false for the rest.
        barrier.subresourceRange.baseMipLevel = 0;
        barrier.subresourceRange.levelCount = texture->imageSubresourceRange.levelCount;
        barrier.subresourceRange.baseArrayLayer = 0;
        barrier.subresourceRange.layerCount = texture->imageSubresourceRange.layerCount;
        imageBarrierVector.push_back(barrier);
        srcStageMask |= vkconv::toStageFlags(texture->barrierStages, geometryShader, raytracing);
        texture->textureLayout = textureBarriers[i].layout;
        texture->barrierStages = stages;
    }

    const VkPipelineStageFlags dstStageMask =
        vkconv::toStageFlags(stages, geometryShader, raytracing) | VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT;
    // All barriers go out in one call that shares the combined masks. If one buffer was last used
    // in compute and one texture in a fragment shader, both barriers wait for both stages.
    vkCmdPipelineBarrier(vk, srcStageMask, dstStageMask, 0, 0, nullptr, uint32_t(bufferBarrierVector.size()),
                         bufferBarrierVector.data(), uint32_t(imageBarrierVector.size()), imageBarrierVector.data());
}

void VulkanCommandList::dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) {
    vkCmdDispatch(vk, threadGroupCountX, threadGroupCountY, threadGroupCountZ);
}

void VulkanCommandList::drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                                      uint32_t startInstanceLocation) {
    // A barrier or copy recorded since the last draw has closed the render pass, and vkCmdDraw is
    // valid only inside one.
    checkActiveRenderPass();
    vkCmdDraw(vk, vertexCountPerInstance, instanceCount, startVertexLocation, startInstanceLocation);
}

// The signed base is added to each index after it is read: index 5 with a base of 100 fetches
// vertex 105.
void VulkanCommandList::drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount,
                                             uint32_t startIndexLocation, int32_t baseVertexLocation,
                                             uint32_t startInstanceLocation) {
    checkActiveRenderPass();
    vkCmdDrawIndexed(vk, indexCountPerInstance, instanceCount, startIndexLocation, baseVertexLocation, startInstanceLocation);
}

// Stores the pointer and records nothing. The push constant and descriptor set calls below
// dereference it without a check, so it must be set first and stay alive until recording ends.
void VulkanCommandList::setComputePipelineLayout(const RenderPipelineLayout *pipelineLayout) {
    activeComputePipelineLayout = static_cast<const VulkanPipelineLayout *>(pipelineLayout);
}

void VulkanCommandList::setComputePushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) {
    pushConstants(activeComputePipelineLayout, VK_SHADER_STAGE_COMPUTE_BIT, rangeIndex, data, offset, size);
}

void VulkanCommandList::setComputeDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) {
    bindDescriptorSet(VK_PIPELINE_BIND_POINT_COMPUTE, activeComputePipelineLayout, descriptorSet, setIndex);
}

// Kept apart from the compute and ray tracing layouts, so changing one bind point's layout leaves
// the others as they were.
void VulkanCommandList::setGraphicsPipelineLayout(const RenderPipelineLayout *pipelineLayout) {
    activeGraphicsPipelineLayout = static_cast<const VulkanPipelineLayout *>(pipelineLayout);
}

void VulkanCommandList::setGraphicsPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) {
    pushConstants(activeGraphicsPipelineLayout, VK_SHADER_STAGE_ALL_GRAPHICS, rangeIndex, data, offset, size);
}

void VulkanCommandList::setGraphicsDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) {
    bindDescriptorSet(VK_PIPELINE_BIND_POINT_GRAPHICS, activeGraphicsPipelineLayout, descriptorSet, setIndex);
}

void VulkanCommandList::setGraphicsRootDescriptor(RenderBufferReference, uint32_t) {}

void VulkanCommandList::setRaytracingPipelineLayout(const RenderPipelineLayout *pipelineLayout) {
    activeRaytracingPipelineLayout = static_cast<const VulkanPipelineLayout *>(pipelineLayout);
}

void VulkanCommandList::setRaytracingPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) {
    // Lists all six ray tracing stages; pushConstants narrows them to those the chosen range
    // declares.
    const VkShaderStageFlags raytracingStages = VK_SHADER_STAGE_RAYGEN_BIT_KHR | VK_SHADER_STAGE_ANY_HIT_BIT_KHR |
                                                VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR | VK_SHADER_STAGE_MISS_BIT_KHR |
                                                VK_SHADER_STAGE_INTERSECTION_BIT_KHR | VK_SHADER_STAGE_CALLABLE_BIT_KHR;
    pushConstants(activeRaytracingPipelineLayout, raytracingStages, rangeIndex, data, offset, size);
}

void VulkanCommandList::setRaytracingDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) {
    bindDescriptorSet(VK_PIPELINE_BIND_POINT_RAY_TRACING_KHR, activeRaytracingPipelineLayout, descriptorSet, setIndex);
}

// Shared by the three bind points. The offset is relative to the range: for a range at byte 16
// with size 32, offset 8 and size 4 write bytes 24 to 27. A size of 0 stands for the full range
// size and so belongs with offset 0. The range index is not checked against the layout.
void VulkanCommandList::pushConstants(const VulkanPipelineLayout *layout, VkShaderStageFlags bindPointStages,
                                      uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) {
    const VkPushConstantRange &range = layout->pushConstantRanges[rangeIndex];
    // Vulkan rejects stages that the layout does not declare for these bytes, so a broad mask such
    // as ALL_GRAPHICS is cut down to the range's own, for example vertex only.
    vkCmdPushConstants(vk, layout->vk, range.stageFlags & bindPointStages, range.offset + offset,
                       size != 0 ? size : range.size, data);
}

// Binds exactly one set at setIndex with no dynamic offsets. The layout must be compatible with
// the pipeline used by the following draw or dispatch.
void VulkanCommandList::bindDescriptorSet(VkPipelineBindPoint bindPoint, const VulkanPipelineLayout *layout,
                                          RenderDescriptorSet *descriptorSet, uint32_t setIndex) {
    VkDescriptorSet set = static_cast<VulkanDescriptorSet *>(descriptorSet)->vk;
    vkCmdBindDescriptorSets(vk, bindPoint, layout->vk, setIndex, 1, &set, 0, nullptr);
}

void VulkanCommandList::setIndexBuffer(const RenderIndexBufferView *view) {
    // A null view leaves the previously bound index buffer in place.
    if (view == nullptr) {
        return;
    }
    const auto *buffer = static_cast<const VulkanBuffer *>(view->buffer.ref);
    vkCmdBindIndexBuffer(vk, buffer != nullptr ? buffer->vk : VK_NULL_HANDLE, view->buffer.offset,
                         vkconv::toIndexType(view->format));
}

// Binds views[i] to slot startSlot + i. The input slot descriptions are not read, as
// vkCmdBindVertexBuffers takes only buffers and offsets.
void VulkanCommandList::setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView *views, uint32_t viewCount,
                                         const RenderInputSlot *) {
    if (views == nullptr || viewCount == 0) {
        return;
    }
    const VulkanDevice *device = queue->device;
    thread_local std::vector<VkBuffer> bufferVector;
    thread_local std::vector<VkDeviceSize> offsetVector;
    bufferVector.clear();
    offsetVector.clear();
    for (uint32_t i = 0; i < viewCount; i++) {
        const auto *buffer = static_cast<const VulkanBuffer *>(views[i].buffer.ref);
        VkBuffer handle = VK_NULL_HANDLE;
        if (buffer != nullptr) {
            // A null vertex buffer handle is legal only with the null descriptor feature. Without
            // it the device's nullBuffer stands in, so that the slot still holds a real buffer.
            handle = buffer->vk;
        } else if (!device->nullDescriptorSupported) {
            handle = device->nullBuffer->vk;
        }
        bufferVector.push_back(handle);
        offsetVector.push_back(views[i].buffer.offset);
    }
    vkCmdBindVertexBuffers(vk, startSlot, viewCount, bufferVector.data(), offsetVector.data());
}

void VulkanCommandList::setViewports(const RenderViewport *viewports, uint32_t count) {
    // The single-viewport path below reads a RenderViewport in place as a VkViewport. The
    // assertion checks only the size, so anyone changing RenderViewport must also keep the field
    // order the same.
    static_assert(sizeof(RenderViewport) == sizeof(VkViewport));
    // Vulkan requires a count of at least 1, so an empty call keeps the current viewports.
    if (count == 0) {
        return;
    }
    if (count == 1) {
        vkCmdSetViewport(vk, 0, 1, reinterpret_cast<const VkViewport *>(viewports));
        return;
    }
    thread_local std::vector<VkViewport> viewportVector;
    viewportVector.clear();
    for (uint32_t i = 0; i < count; i++) {
        const RenderViewport &v = viewports[i];
        viewportVector.push_back({v.x, v.y, v.width, v.height, v.minDepth, v.maxDepth});
    }
    vkCmdSetViewport(vk, 0, count, viewportVector.data());
}

void VulkanCommandList::setScissors(const RenderRect *scissorRects, uint32_t count) {
    // Turns edges into offset and size: left 10 and right 110 give x 10 and width 100. The right
    // and bottom edges must not be less than left and top, because a negative difference would
    // wrap to a huge unsigned extent.
    auto toRect = [](const RenderRect &r) {
        return VkRect2D{{r.left, r.top}, {uint32_t(r.right - r.left), uint32_t(r.bottom - r.top)}};
    };
    if (count == 0) {
        return;
    }
    if (count == 1) {
        VkRect2D rect = toRect(scissorRects[0]);
        vkCmdSetScissor(vk, 0, 1, &rect);
        return;
    }
    thread_local std::vector<VkRect2D> scissorVector;
    scissorVector.clear();
    for (uint32_t i = 0; i < count; i++) {
        scissorVector.push_back(toRect(scissorRects[i]));
    }
    vkCmdSetScissor(vk, 0, count, scissorVector.data());
}

void VulkanCommandList::setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) {
    vkCmdSetDepthBias(vk, depthBias, depthBiasClamp, slopeScaledDepthBias);
}

void VulkanCommandList::copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer, uint64_t size) {
    endActiveRenderPass();
    const auto *dst = static_cast<const VulkanBuffer *>(dstBuffer.ref);
    const auto *src = static_cast<const VulkanBuffer *>(srcBuffer.ref);
    // VkBufferCopy takes the source offset first, the reverse of this method's parameter order.
    // Offsets and size are in bytes.
    VkBufferCopy region = {srcBuffer.offset, dstBuffer.offset, size};
    vkCmdCopyBuffer(vk, src->vk, dst->vk, 1, &region);
}

// The two location types select the direction: buffer to texture, texture to buffer, or, in the
// last branch, texture to texture. Buffer-to-buffer copies belong to copyBufferRegion. Textures
// must already have been moved to a layout fit for copying through barriers(), since their tracked
// layout is passed on as it stands.
void VulkanCommandList::copyTextureRegion(const RenderTextureCopyLocation &dstLocation,
                                          const RenderTextureCopyLocation &srcLocation, uint32_t dstX, uint32_t dstY,
                                          uint32_t dstZ, const RenderBox *srcBox) {
    endActiveRenderPass();
    const bool dstIsTexture = dstLocation.type == RenderTextureCopyType::SUBRESOURCE;
    const bool srcIsTexture = srcLocation.type == RenderTextureCopyType::SUBRESOURCE;
    if (dstIsTexture && !srcIsTexture) {
        const auto *dst = static_cast<const VulkanTexture *>(dstLocation.texture);
        const auto *src = static_cast<const VulkanBuffer *>(srcLocation.buffer);
        const auto &footprint = srcLocation.placedFootprint;
        VkBufferImageCopy region = {};
        region.bufferOffset = footprint.offset;
        // Vulkan counts row length in texels, not bytes, and wants whole blocks for compressed
        // formats. A 2 x 2 mip of a block-compressed texture thus has a row length and image
        // height of 4, while the extent below stays 2 x 2.
        region.bufferRowLength = roundToBlock(footprint.rowWidth, footprint.format);
        region.bufferImageHeight = roundToBlock(footprint.height, footprint.format);
        region.imageSubresource = bufferCopyLayers(dst, dstLocation.subresource.index, dstLocation.subresource.arrayIndex);
        region.imageOffset = {int32_t(dstX), int32_t(dstY), int32_t(dstZ)};
        // The footprint alone sets the size of the upload; srcBox is not read in this direction.
        region.imageExtent = {footprint.width, footprint.height, footprint.depth};
        vkCmdCopyBufferToImage(vk, src->vk, dst->vk, vkconv::toImageLayout(dst->textureLayout), 1, &region);
    } else if (!dstIsTexture && srcIsTexture) {
        // Texture to buffer: the footprint gives the buffer's layout.
        const auto *dst = static_cast<const VulkanBuffer *>(dstLocation.buffer);
        const auto *src = static_cast<const VulkanTexture *>(srcLocation.texture);
        const auto &footprint = dstLocation.placedFootprint;
        VkBufferImageCopy region = {};
        region.bufferOffset = footprint.offset;
        region.bufferRowLength = roundToBlock(footprint.rowWidth, footprint.format);
        region.bufferImageHeight = roundToBlock(footprint.height, footprint.format);
        region.imageSubresource = bufferCopyLayers(src, srcLocation.subresource.index, srcLocation.subresource.arrayIndex);
        if (srcBox != nullptr) {
            // Box edges are half-open: left 16 and right 48 copy 32 texels starting at 16. The
            // position in the buffer comes from the footprint, so dstX, dstY and dstZ are not used
            // here.
            region.imageOffset = {int32_t(srcBox->left), int32_t(srcBox->top), int32_t(srcBox->front)};
            region.imageExtent = {srcBox->right - srcBox->left, srcBox->bottom - srcBox->top, srcBox->back - srcBox->front};
        } else {
            // With no box the whole mip level is copied, from the zero offset set by the empty
            // initialiser.
            region.imageExtent = mipExtent(src, srcLocation.subresource.index);
        }
        vkCmdCopyImageToBuffer(vk, src->vk, vkconv::toImageLayout(src->textureLayout), dst->vk, 1, &region);
    } else {
        const auto *dst = static_cast<const VulkanTexture *>(dstLocation.texture);
        const auto *src = static_cast<const VulkanTexture *>(srcLocation.texture);
        VkImageCopy region = {};
        region.srcSubresource = subresourceLayers(src, srcLocation.subresource.index, srcLocation.subresource.arrayIndex);
        region.dstSubresource = subresourceLayers(dst, dstLocation.subresource.index, dstLocation.subresource.arrayIndex);
        region.dstOffset = {int32_t(dstX), int32_t(dstY), int32_t(dstZ)};
        if (srcBox != nullptr) {
            region.srcOffset = {int32_t(srcBox->left), int32_t(srcBox->top), int32_t(srcBox->front)};
            region.extent = {srcBox->right - srcBox->left, srcBox->bottom - srcBox->top, srcBox->back - srcBox->front};
        } else {
            // The extent is that of the source mip, so it has to fit into the destination level at
            // the given offset.
            region.extent = mipExtent(src, srcLocation.subresource.index);
        }
        vkCmdCopyImage(vk, src->vk, vkconv::toImageLayout(src->textureLayout), dst->vk, vkconv::toImageLayout(dst->textureLayout),
                       1, &region);
    }
}

void VulkanCommandList::copyBuffer(const RenderBuffer *dstBuffer, const RenderBuffer *srcBuffer) {
    endActiveRenderPass();
    const auto *dst = static_cast<const VulkanBuffer *>(dstBuffer);
    const auto *src = static_cast<const VulkanBuffer *>(srcBuffer);
    // The destination decides the length, so the source must be at least as large.
    VkBufferCopy region = {0, 0, dst->desc.size};
    vkCmdCopyBuffer(vk, src->vk, dst->vk, 1, &region);
}

// Adds one region per destination mip level, all for array layer 0, and sends them in a single
// call. A 256 x 256 texture with 9 levels yields 9 regions, from 256 x 256 down to 1 x 1. The
// source needs at least as many levels, each no smaller than its counterpart.
void VulkanCommandList::copyTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) {
    endActiveRenderPass();
    const auto *dst = static_cast<const VulkanTexture *>(dstTexture);
    const auto *src = static_cast<const VulkanTexture *>(srcTexture);
    thread_local std::vector<VkImageCopy> regions;
    regions.clear();
    for (uint32_t level = 0; level < dst->desc.mipLevels; level++) {
        VkImageCopy region = {};
        region.srcSubresource = subresourceLayers(src, level, 0);
        region.dstSubresource = subresourceLayers(dst, level, 0);
        region.extent = mipExtent(dst, level);
        regions.push_back(region);
    }
    vkCmdCopyImage(vk, src->vk, vkconv::toImageLayout(src->textureLayout), dst->vk, vkconv::toImageLayout(dst->textureLayout),
                   uint32_t(regions.size()), regions.data());
}

void VulkanCommandList::resolveTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) {
    // A null rectangle and zero offsets select the full extent of the destination's top level.
    resolveTextureRegion(dstTexture, 0, 0, srcTexture, nullptr, RenderResolveMode::AVERAGE);
}

// Works on mip 0 and layer 0 only. Vulkan expects a multisampled source and a single-sampled
// destination of the same format, both already in layouts that allow a resolve.
void VulkanCommandList::resolveTextureRegion(const RenderTexture *dstTexture, uint32_t dstX, uint32_t dstY,
                                             const RenderTexture *srcTexture, const RenderRect *srcRect, RenderResolveMode) {
    endActiveRenderPass();
    const auto *dst = static_cast<const VulkanTexture *>(dstTexture);
    const auto *src = static_cast<const VulkanTexture *>(srcTexture);
    VkImageResolve region = {};
    region.srcSubresource = subresourceLayers(src, 0, 0);
    region.dstSubresource = subresourceLayers(dst, 0, 0);
    region.dstOffset = {int32_t(dstX), int32_t(dstY), 0};
    const VkExtent3D dstExtent = mipExtent(dst, 0);
    // A rectangle is given as edges, so its size is the difference between them; right and bottom
    // must not be less than left and top. Without one, the destination's size is used and the
    // source is read from its origin.
    if (srcRect != nullptr) {
        region.srcOffset = {srcRect->left, srcRect->top, 0};
        region.extent = {uint32_t(srcRect->right - srcRect->left), uint32_t(srcRect->bottom - srcRect->top), dstExtent.depth};
    } else {
        region.extent = dstExtent;
    }
    vkCmdResolveImage(vk, src->vk, vkconv::toImageLayout(src->textureLayout), dst->vk, vkconv::toImageLayout(dst->textureLayout), 1,
                      &region);
}

void VulkanCommandList::discardTexture(const RenderTexture *) {}

// Vulkan requires a query to be reset before it is written again, so this has to come before
// writeTimestamp for the same indices.
void VulkanCommandList::resetQueryPool(const RenderQueryPool *queryPool, uint32_t queryFirstIndex, uint32_t queryCount) {
    vkCmdResetQueryPool(vk, static_cast<const VulkanQueryPool *>(queryPool)->vk, queryFirstIndex, queryCount);
}

void VulkanCommandList::writeTimestamp(const RenderQueryPool *queryPool, uint32_t queryIndex) {
    // The bottom-of-pipe stage makes the timestamp land after all previously recorded commands
    // have completed, so two of them bracket the work between.
    vkCmdWriteTimestamp(vk, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, static_cast<const VulkanQueryPool *>(queryPool)->vk, queryIndex);
}

// Can be called at any time, because clearing the handle turns a second call into a no-op and
// prevents an unmatched vkCmdEndRenderPass. Unlike end(), it leaves targetFramebuffer as it is.
void VulkanCommandList::endActiveRenderPass() {
    if (activeRenderPass != VK_NULL_HANDLE) {
        vkCmdEndRenderPass(vk);
        activeRenderPass = VK_NULL_HANDLE;
    }
}

} // namespace rhi
