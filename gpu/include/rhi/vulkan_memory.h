// A small device-memory allocator over vkAllocateMemory. Pools carve
// fixed-size blocks of one memory type, either first-fit with merging of freed
// ranges or linearly. Allocations outside a pool come from a first-fit default
// pool of their memory type; memory of their own only when dedicated memory
// is asked for, the driver prefers it, or they are larger than half a block.
#pragma once

#include <cstdint>

#include <volk.h>

namespace rhi {

typedef struct VmaAllocator_T *VmaAllocator;
typedef struct VmaAllocation_T *VmaAllocation;
typedef struct VmaPool_T *VmaPool;

enum VmaMemoryUsage : uint32_t {
    VMA_MEMORY_USAGE_UNKNOWN = 0,
    // Pick the memory type from the resource, the host-access flags and the
    // preferences.
    VMA_MEMORY_USAGE_AUTO = 1,
};

enum VmaAllocationCreateFlagBits : uint32_t {
    VMA_ALLOCATION_CREATE_DEDICATED_MEMORY_BIT = 0x1,
    // The host writes the memory front to back (uploads).
    VMA_ALLOCATION_CREATE_HOST_ACCESS_SEQUENTIAL_WRITE_BIT = 0x2,
    // The host reads the memory in any order (read-backs).
    VMA_ALLOCATION_CREATE_HOST_ACCESS_RANDOM_BIT = 0x4,
};
typedef uint32_t VmaAllocationCreateFlags;

enum VmaPoolCreateFlagBits : uint32_t {
    VMA_POOL_CREATE_LINEAR_ALGORITHM_BIT = 0x1,
};
typedef uint32_t VmaPoolCreateFlags;

enum VmaAllocatorCreateFlagBits : uint32_t {
    VMA_ALLOCATOR_CREATE_BUFFER_DEVICE_ADDRESS_BIT = 0x1,
};
typedef uint32_t VmaAllocatorCreateFlags;

struct VmaAllocatorCreateInfo {
    VmaAllocatorCreateFlags flags = 0;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkInstance instance = VK_NULL_HANDLE;
    uint32_t vulkanApiVersion = 0;
    // Size of the blocks of pools; 0 chooses one from the heap sizes.
    VkDeviceSize preferredLargeHeapBlockSize = 0;
};

struct VmaAllocationCreateInfo {
    VmaAllocationCreateFlags flags = 0;
    VmaMemoryUsage usage = VMA_MEMORY_USAGE_UNKNOWN;
    VkMemoryPropertyFlags requiredFlags = 0;
    VkMemoryPropertyFlags preferredFlags = 0;
    uint32_t memoryTypeBits = 0; // 0 = any
    VmaPool pool = nullptr;
    float priority = 0.0f;
};

struct VmaAllocationInfo {
    uint32_t memoryType = 0;
    VkDeviceMemory deviceMemory = VK_NULL_HANDLE;
    VkDeviceSize offset = 0;
    VkDeviceSize size = 0;
    void *pMappedData = nullptr;
};

struct VmaPoolCreateInfo {
    uint32_t memoryTypeIndex = 0;
    VmaPoolCreateFlags flags = 0;
    VkDeviceSize blockSize = 0; // 0 = the allocator's default
    size_t minBlockCount = 0;
    size_t maxBlockCount = 0; // 0 = no limit
    float priority = 0.0f;
    VkDeviceSize minAllocationAlignment = 0;
};

VkResult vmaCreateAllocator(const VmaAllocatorCreateInfo *createInfo, VmaAllocator *allocator);
void vmaDestroyAllocator(VmaAllocator allocator);

// Finds the memory type an allocation with these options would use.
VkResult vmaFindMemoryTypeIndex(VmaAllocator allocator, uint32_t memoryTypeBits, const VmaAllocationCreateInfo *createInfo,
                                uint32_t *memoryTypeIndex);
// The same rules over a plain memory-properties record.
VkResult findMemoryTypeIndex(const VkPhysicalDeviceMemoryProperties &properties, uint32_t memoryTypeBits,
                             const VmaAllocationCreateInfo &createInfo, uint32_t *memoryTypeIndex);

VkResult vmaCreatePool(VmaAllocator allocator, const VmaPoolCreateInfo *createInfo, VmaPool *pool);
void vmaDestroyPool(VmaAllocator allocator, VmaPool pool);

VkResult vmaCreateBuffer(VmaAllocator allocator, const VkBufferCreateInfo *bufferInfo, const VmaAllocationCreateInfo *allocInfo,
                         VkBuffer *buffer, VmaAllocation *allocation, VmaAllocationInfo *allocationInfo);
VkResult vmaCreateBufferWithAlignment(VmaAllocator allocator, const VkBufferCreateInfo *bufferInfo,
                                      const VmaAllocationCreateInfo *allocInfo, VkDeviceSize minAlignment, VkBuffer *buffer,
                                      VmaAllocation *allocation, VmaAllocationInfo *allocationInfo);
void vmaDestroyBuffer(VmaAllocator allocator, VkBuffer buffer, VmaAllocation allocation);

VkResult vmaCreateImage(VmaAllocator allocator, const VkImageCreateInfo *imageInfo, const VmaAllocationCreateInfo *allocInfo,
                        VkImage *image, VmaAllocation *allocation, VmaAllocationInfo *allocationInfo);
void vmaDestroyImage(VmaAllocator allocator, VkImage image, VmaAllocation allocation);

// Mapping is counted: every map needs one unmap. Non-coherent memory is
// invalidated on map and flushed on unmap.
VkResult vmaMapMemory(VmaAllocator allocator, VmaAllocation allocation, void **data);
void vmaUnmapMemory(VmaAllocator allocator, VmaAllocation allocation);

// Live device-memory objects of the allocator (blocks and own allocations).
uint32_t vmaGetDeviceMemoryCount(VmaAllocator allocator);

} // namespace rhi
