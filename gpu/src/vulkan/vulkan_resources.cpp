/*
 * Wraps Vulkan buffers, images, views, samplers, shader modules, memory pools and timestamp query
 * pools in objects that create their handle in the constructor and release it in the destructor.
 * Buffers and textures get their memory through VMA, either from the device's allocator alone or
 * from a VulkanPool that passes itself to their constructors. A failed creation call does not
 * throw: it is reported through reportVulkanError and the handle is set to null, so the object
 * still exists and callers cannot take a returned pointer as proof of success. Objects refer to
 * their device, pool, buffer or texture by raw pointer and read it again on destruction, so views
 * must go before their resource, resources before their pool, and all of them before the device.
 */
#include <algorithm>

#include "rhi/vulkan.h"
#include "vulkan_conversions.h"

namespace rhi {

// Buffer.

VulkanBuffer::VulkanBuffer(VulkanDevice *device, VulkanPool *pool, const RenderBufferDesc &desc)
    : device(device), pool(pool), desc(desc) {
    VkBufferCreateInfo bufferInfo = {VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    bufferInfo.size = desc.size;
    bufferInfo.usage = vkconv::toBufferUsage(desc.flags, desc.heapType, device->capabilities.bufferDeviceAddress);
    // Exclusive sharing means one queue family owns the contents at a time; use on another family
    // needs an ownership transfer if the contents must survive.
    bufferInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;

    VmaAllocationCreateInfo allocInfo;
    allocInfo.usage = VMA_MEMORY_USAGE_AUTO;
    // With automatic usage, VMA permits mapping only when a host access flag is given, so the heap
    // type decides here whether map() can work. Sequential write suits memory the CPU fills in
    // order and may be uncached, which makes reading it back slow; random access asks for cached
    // memory, which suits readback.
    switch (desc.heapType) {
    case RenderHeapType::DEFAULT: allocInfo.preferredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT; break;
    case RenderHeapType::UPLOAD: allocInfo.flags = VMA_ALLOCATION_CREATE_HOST_ACCESS_SEQUENTIAL_WRITE_BIT; break;
    case RenderHeapType::READBACK: allocInfo.flags = VMA_ALLOCATION_CREATE_HOST_ACCESS_RANDOM_BIT; break;
    case RenderHeapType::GPU_UPLOAD:
        allocInfo.flags = VMA_ALLOCATION_CREATE_HOST_ACCESS_SEQUENTIAL_WRITE_BIT;
        // These are required, not preferred: the allocation fails rather than landing in memory
        // that is not both device-local and visible to the CPU.
        allocInfo.requiredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        break;
    default: break;
    }
    if (desc.committed) {
        allocInfo.flags |= VMA_ALLOCATION_CREATE_DEDICATED_MEMORY_BIT;
    }
    // Inside a custom pool the memory type was fixed when the pool was created, so VMA ignores the
    // required and preferred property flags chosen above.
    if (pool != nullptr) {
        allocInfo.pool = pool->vk;
    }

    const VkDeviceSize alignment = device->rtPipelineProperties.shaderGroupBaseAlignment;
    VkResult res;
    // A shader binding table's address must be a multiple of the group base alignment, which a
    // buffer's ordinary memory requirements do not guarantee. With a base alignment of 64, for
    // instance, the memory offset becomes a multiple of 64. An alignment of 0 gives nothing to
    // enforce, so the plain call is used.
    if ((desc.flags & RenderBufferFlag::SHADER_BINDING_TABLE) && alignment != 0) {
        res = vmaCreateBufferWithAlignment(device->allocator, &bufferInfo, &allocInfo, alignment, &vk, &allocation,
                                           &allocationInfo);
    } else {
        res = vmaCreateBuffer(device->allocator, &bufferInfo, &allocInfo, &vk, &allocation, &allocationInfo);
    }
    if (res != VK_SUCCESS) {
        reportVulkanError("vmaCreateBuffer", res);
        // Both are cleared together because the destructor tests vk while map() and unmap() test
        // allocation.
        vk = VK_NULL_HANDLE;
        allocation = nullptr;
    }
}

VulkanBuffer::~VulkanBuffer() {
    if (vk != VK_NULL_HANDLE) {
        vmaDestroyBuffer(device->allocator, vk, allocation);
    }
}

// Maps the whole buffer: the subresource and range arguments are ignored and the pointer is to
// byte 0. VMA counts mappings per allocation, so each successful map() needs its own unmap().
// Returns null on failure, and then unmap() must not be called for it.
void *VulkanBuffer::map(uint32_t, const RenderRange *) {
    // A buffer whose creation failed has no memory to map.
    if (allocation == nullptr) {
        return nullptr;
    }
    void *data = nullptr;
    VkResult res = vmaMapMemory(device->allocator, allocation, &data);
    if (res != VK_SUCCESS) {
        reportVulkanError("vmaMapMemory", res);
        return nullptr;
    }
    return data;
}

void VulkanBuffer::unmap(uint32_t, const RenderRange *) {
    if (allocation == nullptr) {
        return;
    }
    vmaUnmapMemory(device->allocator, allocation);
}

std::unique_ptr<RenderBufferFormattedView> VulkanBuffer::createBufferFormattedView(RenderFormat format) {
    return std::make_unique<VulkanBufferFormattedView>(this, format);
}

void VulkanBuffer::setName(const std::string &) {}

// Vulkan requires the buffer to have been created with device-address usage; the constructor hands
// the device's bufferDeviceAddress capability to toBufferUsage for that decision.
uint64_t VulkanBuffer::getDeviceAddress() const {
    VkBufferDeviceAddressInfo info = {VK_STRUCTURE_TYPE_BUFFER_DEVICE_ADDRESS_INFO};
    info.buffer = vk;
    return vkGetBufferDeviceAddress(device->vk, &info);
}

// Formatted view.

VulkanBufferFormattedView::VulkanBufferFormattedView(VulkanBuffer *buffer, RenderFormat format) : buffer(buffer) {
    VkBufferViewCreateInfo info = {VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO};
    info.buffer = buffer->vk;
    info.format = vkconv::toVk(format);
    info.offset = 0;
    // The view spans the full size asked for at creation, so the number of texels is that size
    // divided by the size of one texel of the format.
    info.range = buffer->desc.size;
    VkResult res = vkCreateBufferView(buffer->device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateBufferView", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanBufferFormattedView::~VulkanBufferFormattedView() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyBufferView(buffer->device->vk, vk, nullptr);
    }
}

// Texture.

VulkanTexture::VulkanTexture(VulkanDevice *device, VulkanPool *pool, const RenderTextureDesc &desc)
    : device(device), pool(pool), ownership(true), desc(desc) {
    this->desc.optimizedClearValue = nullptr; // the caller's record is not kept

    VkImageCreateInfo imageInfo = {VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    imageInfo.flags = vkconv::toImageCreateFlags(desc.flags, desc.multisampling.sampleLocationsEnabled);
    imageInfo.imageType = vkconv::toImageType(desc.dimension);
    imageInfo.format = vkconv::toVk(desc.format);
    // Depth counts only for 3D textures and layers only for the others.
    const bool volume = desc.dimension == RenderTextureDimension::TEXTURE_3D;
    // A 3D texture with depth 32 gets extent depth 32 and one layer; a 2D texture with arraySize 6
    // gets depth 1 and six layers. Vulkan rejects a 3D image with more than one layer.
    imageInfo.extent = {desc.width, desc.height, volume ? desc.depth : 1u};
    imageInfo.mipLevels = desc.mipLevels;
    imageInfo.arrayLayers = volume ? 1u : desc.arraySize;
    imageInfo.samples = VkSampleCountFlagBits(desc.multisampling.sampleCount);
    imageInfo.tiling = vkconv::toImageTiling(desc.textureArrangement);
    imageInfo.usage = vkconv::toImageUsage(desc.flags);
    imageInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    imageInfo.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;

    imageFormat = imageInfo.format;
    // This range describes the whole image and is reused later: createImageView() passes it on as
    // it is, and VulkanTextureView takes its aspect and its layer limit from it.
    imageSubresourceRange.aspectMask = vkconv::toImageAspect(desc.flags);
    imageSubresourceRange.baseMipLevel = 0;
    imageSubresourceRange.levelCount = desc.mipLevels;
    imageSubresourceRange.baseArrayLayer = 0;
    imageSubresourceRange.layerCount = imageInfo.arrayLayers;

    VmaAllocationCreateInfo allocInfo;
    allocInfo.flags = desc.committed ? VMA_ALLOCATION_CREATE_DEDICATED_MEMORY_BIT : 0u;
    // With unknown usage VMA picks the memory type from the property flags alone. Device-local is
    // only a preference, so the allocation may still fall back to other memory.
    allocInfo.usage = VMA_MEMORY_USAGE_UNKNOWN;
    allocInfo.preferredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    if (pool != nullptr) {
        allocInfo.pool = pool->vk;
    }
    VkResult res = vmaCreateImage(device->allocator, &imageInfo, &allocInfo, &vk, &allocation, &allocationInfo);
    if (res != VK_SUCCESS) {
        reportVulkanError("vmaCreateImage", res);
        vk = VK_NULL_HANDLE;
        allocation = nullptr;
        // Returning here keeps createImageView() from running on a null image.
        return;
    }
    createImageView(imageFormat);
}

// Wraps an image that someone else owns: the destructor leaves the image alone but still destroys
// a view made by createImageView(). This constructor sets neither desc nor imageSubresourceRange,
// and createImageView() reads both, so they must be filled in before that call.
VulkanTexture::VulkanTexture(VulkanDevice *device, VkImage image) : vk(image), device(device), ownership(false) {}

VulkanTexture::~VulkanTexture() {
    // The view goes first because it refers to the image.
    if (imageView != VK_NULL_HANDLE) {
        vkDestroyImageView(device->vk, imageView, nullptr);
    }
    if (ownership && vk != VK_NULL_HANDLE) {
        vmaDestroyImage(device->allocator, vk, allocation);
    }
}

// Builds the default view over all mips and layers in imageSubresourceRange. The result overwrites
// imageView without destroying an earlier one, so call it only while no view is held. On failure
// the image stays usable and only imageView is null.
void VulkanTexture::createImageView(VkFormat format) {
    VkImageViewCreateInfo info = {VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = vk;
    info.viewType = vkconv::toImageViewType(desc.dimension, imageSubresourceRange.layerCount);
    info.format = format;
    info.components = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                       VK_COMPONENT_SWIZZLE_IDENTITY};
    info.subresourceRange = imageSubresourceRange;
    VkResult res = vkCreateImageView(device->vk, &info, nullptr, &imageView);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateImageView", res);
        imageView = VK_NULL_HANDLE;
    }
}

std::unique_ptr<RenderTextureView> VulkanTexture::createTextureView(const RenderTextureViewDesc &desc) {
    return std::make_unique<VulkanTextureView>(this, desc);
}

void VulkanTexture::setName(const std::string &) {}

// Texture view.

VulkanTextureView::VulkanTextureView(VulkanTexture *texture, const RenderTextureViewDesc &desc) : texture(texture), desc(desc) {
    // Clamps the request to what remains after the first layer or mip, so an oversized count means
    // "the rest". With 10 mips, mipSlice 3 and a request for 100, levels is min(100, 10 - 3) = 7.
    // The subtraction is unsigned: arrayIndex and mipSlice must be below the texture's counts, or
    // it gives 0 or wraps to a huge value.
    const uint32_t layers = std::min(desc.arraySize, texture->imageSubresourceRange.layerCount - desc.arrayIndex);
    const uint32_t levels = std::min(desc.mipLevels, texture->desc.mipLevels - desc.mipSlice);

    VkImageViewCreateInfo info = {VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = texture->vk;
    // The view type is chosen from the clamped layer count, not the requested one, so it agrees
    // with the range set below.
    info.viewType = vkconv::toImageViewType(desc.dimension, uint16_t(layers));
    // The format comes from the view's description and may differ from the image's; Vulkan then
    // requires the image to have been created as format-mutable.
    info.format = vkconv::toVk(desc.format);
    info.components.r = vkconv::toComponentSwizzle(desc.componentMapping[0]);
    info.components.g = vkconv::toComponentSwizzle(desc.componentMapping[1]);
    info.components.b = vkconv::toComponentSwizzle(desc.componentMapping[2]);
    info.components.a = vkconv::toComponentSwizzle(desc.componentMapping[3]);
    // The aspect is taken from the texture, so a view cannot select a different one.
    info.subresourceRange.aspectMask = texture->imageSubresourceRange.aspectMask;
    info.subresourceRange.baseMipLevel = desc.mipSlice;
    info.subresourceRange.levelCount = levels;
    info.subresourceRange.baseArrayLayer = desc.arrayIndex;
    info.subresourceRange.layerCount = layers;
    VkResult res = vkCreateImageView(texture->device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateImageView", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanTextureView::~VulkanTextureView() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyImageView(texture->device->vk, vk, nullptr);
    }
}

// Sampler.

VulkanSampler::VulkanSampler(VulkanDevice *device, const RenderSamplerDesc &desc) : device(device) {
    VkSamplerCreateInfo info = {VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.magFilter = vkconv::toFilter(desc.magFilter);
    info.minFilter = vkconv::toFilter(desc.minFilter);
    info.mipmapMode = vkconv::toMipmapMode(desc.mipmapMode);
    info.addressModeU = vkconv::toAddressMode(desc.addressU);
    info.addressModeV = vkconv::toAddressMode(desc.addressV);
    info.addressModeW = vkconv::toAddressMode(desc.addressW);
    info.mipLodBias = desc.mipLODBias;
    // Vulkan reads maxAnisotropy only when this is set, and likewise compareOp only when
    // compareEnable is set, so both values can be passed on unconditionally.
    info.anisotropyEnable = desc.anisotropyEnabled;
    info.maxAnisotropy = float(desc.maxAnisotropy);
    info.compareEnable = desc.comparisonEnabled;
    info.compareOp = vkconv::toCompareOp(desc.comparisonFunc);
    info.minLod = desc.minLOD;
    info.maxLod = desc.maxLOD;
    info.borderColor = vkconv::toBorderColor(desc.borderColor);
    // Coordinates run from 0 to 1 across the texture; unnormalized ones would rule out mipmapping,
    // anisotropy and comparison.
    info.unnormalizedCoordinates = VK_FALSE;
    VkResult res = vkCreateSampler(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateSampler", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanSampler::~VulkanSampler() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroySampler(device->vk, vk, nullptr);
    }
}

// Shader.

VulkanShader::VulkanShader(VulkanDevice *device, const void *data, uint64_t size, const char *entryPointName,
                           RenderShaderFormat format)
    : device(device), format(format) {
    // A null name is skipped because assigning a null pointer to a string is undefined.
    if (entryPointName != nullptr) {
        this->entryPointName = entryPointName;
    }
    VkShaderModuleCreateInfo info = {VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    // The size is in bytes while pCode points to 32-bit words, so Vulkan needs a multiple of 4 and
    // data aligned to 4 bytes. The code is consumed during the call, and the caller may free it
    // afterwards.
    info.codeSize = size_t(size);
    info.pCode = static_cast<const uint32_t *>(data);
    VkResult res = vkCreateShaderModule(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateShaderModule", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanShader::~VulkanShader() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyShaderModule(device->vk, vk, nullptr);
    }
}

void VulkanShader::setName(const std::string &) {}

// Pool.

VulkanPool::VulkanPool(VulkanDevice *device, const RenderPoolDesc &desc) : device(device) {
    VmaAllocationCreateInfo memoryInfo;
    switch (desc.heapType) {
    case RenderHeapType::DEFAULT: memoryInfo.preferredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT; break;
    case RenderHeapType::UPLOAD: memoryInfo.flags = VMA_ALLOCATION_CREATE_HOST_ACCESS_SEQUENTIAL_WRITE_BIT; break;
    case RenderHeapType::READBACK: memoryInfo.flags = VMA_ALLOCATION_CREATE_HOST_ACCESS_RANDOM_BIT; break;
    default: break;
    }
    uint32_t memoryType = 0;
    // The all-ones mask admits every memory type, so the choice rests on the heap type alone and
    // not on any resource's needs. A buffer or image created from the pool later must be
    // compatible with the type found here.
    VkResult res = vmaFindMemoryTypeIndex(device->allocator, 0xFFFFFFFFu, &memoryInfo, &memoryType);
    if (res != VK_SUCCESS) {
        reportVulkanError("vmaFindMemoryTypeIndex", res);
        return;
    }
    VmaPoolCreateInfo poolInfo;
    poolInfo.memoryTypeIndex = memoryType;
    poolInfo.flags = desc.useLinearAlgorithm ? VMA_POOL_CREATE_LINEAR_ALGORITHM_BIT : 0u;
    // Zero leaves the block size to VMA. A maxBlockCount of 0 likewise means no limit, while
    // minBlockCount blocks are allocated at once and kept.
    poolInfo.blockSize = 0;
    poolInfo.minBlockCount = desc.minBlockCount;
    poolInfo.maxBlockCount = desc.maxBlockCount;
    poolInfo.priority = 0.0f;
    poolInfo.minAllocationAlignment = 0;
    res = vmaCreatePool(device->allocator, &poolInfo, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vmaCreatePool", res);
        vk = nullptr;
    }
}

// VMA expects every allocation from the pool to have been freed by now, so its buffers and
// textures must be destroyed first.
VulkanPool::~VulkanPool() {
    if (vk != nullptr) {
        vmaDestroyPool(device->allocator, vk);
    }
}

std::unique_ptr<RenderBuffer> VulkanPool::createBuffer(const RenderBufferDesc &desc) {
    return std::make_unique<VulkanBuffer>(device, this, desc);
}

std::unique_ptr<RenderTexture> VulkanPool::createTexture(const RenderTextureDesc &desc) {
    return std::make_unique<VulkanTexture>(device, this, desc);
}

// Query pool.

VulkanQueryPool::VulkanQueryPool(VulkanDevice *device, uint32_t queryCount) : device(device) {
    VkQueryPoolCreateInfo info = {VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    info.queryCount = queryCount;
    VkResult res = vkCreateQueryPool(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkCreateQueryPool", res);
        vk = VK_NULL_HANDLE;
        return;
    }
    // Reached only on success, so after a failure getCount() is 0. Until the first successful
    // queryResults() the entries read as 0.
    results.resize(queryCount, 0);
}

VulkanQueryPool::~VulkanQueryPool() {
    // No null test is needed, as Vulkan ignores a null handle here.
    vkDestroyQueryPool(device->vk, vk, nullptr);
}

// Reads all timestamps and converts them in place to nanoseconds. Each successful read replaces
// the whole array with fresh ticks first, so repeated calls never convert a value twice. There is
// no wait flag: if some queries have no result yet, the call returns VK_NOT_READY, which is
// reported and skips the conversion.
void VulkanQueryPool::queryResults() {
    // Each result is one 64-bit value, tightly packed: 4 queries take 32 bytes at a stride of 8.
    VkResult res = vkGetQueryPoolResults(device->vk, vk, 0, uint32_t(results.size()), results.size() * sizeof(uint64_t),
                                         results.data(), sizeof(uint64_t), VK_QUERY_RESULT_64_BIT);
    if (res != VK_SUCCESS) {
        reportVulkanError("vkGetQueryPoolResults", res);
        return;
    }
    const uint64_t factor = vkconv::timestampFactor(device->physicalDeviceProperties.limits.timestampPeriod);
    for (uint64_t &value : results) {
        value = vkconv::timestampToNanoseconds(value, factor);
    }
}

// The pointer belongs to this object and covers getCount() entries; the next queryResults()
// overwrites them in place.
const uint64_t *VulkanQueryPool::getResults() const {
    return results.data();
}

uint32_t VulkanQueryPool::getCount() const {
    return uint32_t(results.size());
}

} // namespace rhi
