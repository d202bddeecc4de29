/*
 * Hands out Vulkan device memory to buffers and images, either as a slice of a larger shared block
 * or as a device allocation of the resource's own. A create call makes the resource, asks the
 * driver for its requirements, lets the allocator choose a memory type and a place, then binds the
 * two; a destroy call drops the resource first and then gives the range back. The allocator's
 * mutex guards the block lists, free ranges, map counts and device allocation count, and is held
 * across binds and maps. Caller-made pools and live allocations must go before the allocator does.
 */
#include "rhi/vulkan_memory.h"

#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace rhi {

namespace {

// Rounds up to a multiple of the alignment, so 100 at 64 gives 163 / 64 * 64 = 128. Dividing
// rather than masking also works for alignments that aren't powers of two, and 0 or 1 returns the
// value unchanged.
VkDeviceSize alignUp(VkDeviceSize value, VkDeviceSize alignment) {
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

// One device allocation shared by many resources. Allocations keep raw pointers to it, so it lives
// behind a unique_ptr and stays at its address when the pool's vector grows or shrinks.
struct Block {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize size = 0;
    // Counts the maps of all allocations in the block together, because Vulkan lets a memory
    // object be mapped only once at a time.
    uint32_t mapCount = 0;
    void *mapped = nullptr;
    // First-fit blocks: free ranges by offset.
    std::map<VkDeviceSize, VkDeviceSize> freeRanges;
    // Linear blocks: the end of the highest allocation and the live count.
    VkDeviceSize top = 0;
    // First-fit blocks count here as well: zero is how release recognises an empty block.
    uint32_t liveCount = 0;
};

} // namespace

struct VmaPool_T {
    uint32_t memoryType = 0;
    bool linear = false;
    VkDeviceSize blockSize = 0;
    // Blocks made when the pool is created, and the count that release won't go below.
    size_t minBlockCount = 0;
    // Zero means no limit. Memory that an allocation has to itself isn't counted against it.
    size_t maxBlockCount = 0;
    VkDeviceSize minAlignment = 0;
    std::vector<std::unique_ptr<Block>> blocks;
};

// A range of a block, or a whole device allocation when block is null. In the second case the
// offset stays 0, so binding and mapping use the same arithmetic for both.
struct VmaAllocation_T {
    VmaPool pool = nullptr;
    Block *block = nullptr; // null for memory of its own
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize offset = 0;
    VkDeviceSize size = 0;
    uint32_t memoryType = 0;
    uint32_t mapCount = 0; // own memory only
    void *mapped = nullptr;
};

struct VmaAllocator_T {
    // Requests outside a pool are carved from these, one per memory type and
    // made on first use, so that thousands of small resources take a few
    // device allocations: drivers cap live allocations (often at 4096).
    std::unique_ptr<VmaPool_T> defaultPools[VK_MAX_MEMORY_TYPES];
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    bool bufferDeviceAddress = false;
    VkPhysicalDeviceMemoryProperties memoryProperties = {};
    VkDeviceSize defaultBlockSize = 0;
    VkDeviceSize bufferImageGranularity = 1;
    std::mutex mutex;
    uint32_t deviceMemoryCount = 0;

    bool isCoherent(uint32_t memoryType) const {
        return (memoryProperties.memoryTypes[memoryType].propertyFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
    }

    // The caller holds the mutex, as the count isn't atomic. It rises only on success, so each
    // increment has a memory handle that freeMemory must later take.
    VkResult allocateMemory(uint32_t memoryType, VkDeviceSize size, VkDeviceMemory *memory) {
        VkMemoryAllocateFlagsInfo flagsInfo = {VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_FLAGS_INFO};
        // A buffer with device address usage may only be bound to memory allocated with this flag.
        // A block can't know which resources it will hold, so with the feature on each allocation
        // gets it.
        flagsInfo.flags = VK_MEMORY_ALLOCATE_DEVICE_ADDRESS_BIT;
        VkMemoryAllocateInfo info = {VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        info.pNext = bufferDeviceAddress ? &flagsInfo : nullptr;
        info.allocationSize = size;
        info.memoryTypeIndex = memoryType;
        VkResult res = vkAllocateMemory(device, &info, nullptr, memory);
        if (res == VK_SUCCESS) {
            deviceMemoryCount++;
        }
        return res;
    }

    void freeMemory(VkDeviceMemory memory) {
        vkFreeMemory(device, memory, nullptr);
        deviceMemoryCount--;
    }

    // Adds one block to the pool without testing maxBlockCount, which is left to the callers. If
    // the device allocation fails, the pool is unchanged and only the host-side record is dropped.
    VkResult createBlock(VmaPool pool, Block **result) {
        auto block = std::make_unique<Block>();
        block->size = pool->blockSize;
        VkResult res = allocateMemory(pool->memoryType, block->size, &block->memory);
        if (res != VK_SUCCESS) {
            return res;
        }
        block->freeRanges[0] = block->size;
        *result = block.get();
        pool->blocks.push_back(std::move(block));
        return VK_SUCCESS;
    }

    // Carves a range out of one block, or returns false with the block unchanged if it doesn't
    // fit. A linear block only grows at the top; other blocks use the lowest free range that is
    // long enough after alignment.
    static bool allocateInBlock(const VmaPool pool, Block &block, VkDeviceSize size, VkDeviceSize alignment,
                                VkDeviceSize *offset) {
        if (pool->linear) {
            // With top at 100, alignment 64 and size 50, the range is 128 to 178, and bytes 100 to
            // 127 stay unused until the block empties.
            VkDeviceSize start = alignUp(block.top, alignment);
            if (start + size > block.size) {
                return false;
            }
            block.top = start + size;
            block.liveCount++;
            *offset = start;
            return true;
        }
        for (auto it = block.freeRanges.begin(); it != block.freeRanges.end(); ++it) {
            VkDeviceSize rangeStart = it->first;
            VkDeviceSize rangeEnd = it->first + it->second;
            VkDeviceSize start = alignUp(rangeStart, alignment);
            if (start + size > rangeEnd) {
                continue;
            }
            // The range is removed before its remainders go in, since the front one reuses the
            // same key. A free range from 100 to 1000 with size 200 and alignment 256 gives an
            // allocation at 256 and leaves 156 bytes at 100 and 544 at 456.
            block.freeRanges.erase(it);
            if (start > rangeStart) {
                block.freeRanges[rangeStart] = start - rangeStart;
            }
            if (start + size < rangeEnd) {
                block.freeRanges[start + size] = rangeEnd - (start + size);
            }
            block.liveCount++;
            *offset = start;
            return true;
        }
        return false;
    }

    // Offset and size must match what allocateInBlock handed out, as the block keeps no record of
    // live ranges to check them against.
    static void freeInBlock(const VmaPool pool, Block &block, VkDeviceSize offset, VkDeviceSize size) {
        block.liveCount--;
        if (pool->linear) {
            // A linear block gets space back only from the top. With ranges 0 to 100 and 100 to
            // 150, dropping the second lowers top to 100; dropping the first leaves top at 150
            // until the second goes too and the block resets to 0.
            if (block.liveCount == 0) {
                block.top = 0;
            } else if (offset + size == block.top) {
                block.top = offset;
            }
            return;
        }
        VkDeviceSize start = offset;
        VkDeviceSize end = offset + size;
        // Joins the range with its free neighbours so that they don't stay split. With 0 to 100
        // and 300 to 350 free, returning 100 to 300 first absorbs the later range, then the
        // earlier one, leaving a single range of 350 bytes at 0.
        auto next = block.freeRanges.lower_bound(start);
        if (next != block.freeRanges.end() && next->first == end) {
            end += next->second;
            next = block.freeRanges.erase(next);
        }
        if (next != block.freeRanges.begin()) {
            auto prev = std::prev(next);
            if (prev->first + prev->second == start) {
                start = prev->first;
                block.freeRanges.erase(prev);
            }
        }
        block.freeRanges[start] = end - start;
    }

    // Needs the mutex held, since it may fill the slot. The fields left at their defaults make a
    // first-fit pool with no block limit and no extra alignment.
    VmaPool defaultPool(uint32_t memoryType) {
        std::unique_ptr<VmaPool_T> &pool = defaultPools[memoryType];
        if (pool == nullptr) {
            pool = std::make_unique<VmaPool_T>();
            pool->memoryType = memoryType;
            pool->blockSize = defaultBlockSize;
        }
        return pool.get();
    }

    // `driverDedicated`: the driver prefers or requires memory of the
    // resource's own.
    VkResult allocate(const VkMemoryRequirements &requirements, const VmaAllocationCreateInfo &info, VkDeviceSize minAlignment,
                      bool driverDedicated, VmaAllocation *result) {
        // The result is written only on success; each early return lets this unique_ptr drop the
        // record, which holds no device memory at that point.
        auto allocation = std::make_unique<VmaAllocation_T>();
        allocation->size = requirements.size;
        VmaPool pool = info.pool;
        std::lock_guard lock(mutex);
        if (pool != nullptr) {
            if ((requirements.memoryTypeBits & (1u << pool->memoryType)) == 0) {
                return VK_ERROR_FEATURE_NOT_PRESENT;
            }
            allocation->pool = pool;
            allocation->memoryType = pool->memoryType;
        } else {
            VmaAllocationCreateInfo typeInfo = info;
            uint32_t typeBits = requirements.memoryTypeBits & (info.memoryTypeBits != 0 ? info.memoryTypeBits : ~0u);
            VkResult res = findMemoryTypeIndex(memoryProperties, typeBits, typeInfo, &allocation->memoryType);
            if (res != VK_SUCCESS) {
                return res;
            }
        }

        const bool dedicated = (info.flags & VMA_ALLOCATION_CREATE_DEDICATED_MEMORY_BIT) != 0;
        bool ownMemory;
        if (pool != nullptr) {
            ownMemory = dedicated || requirements.size > pool->blockSize;
        } else {
            // Past half a default block a request takes memory of its own, as
            // it would leave most of a block unusable.
            ownMemory = dedicated || driverDedicated || requirements.size > defaultBlockSize / 2;
            // With 64 MiB blocks a 32 MiB request still shares, and one byte more doesn't. The
            // default pool is looked up only here, so a request with its own memory doesn't create
            // one.
            if (!ownMemory) {
                pool = defaultPool(allocation->memoryType);
                allocation->pool = pool;
            }
        }
        if (ownMemory) {
            VkResult res = allocateMemory(allocation->memoryType, requirements.size, &allocation->memory);
            if (res != VK_SUCCESS) {
                return res;
            }
            *result = allocation.release();
            return VK_SUCCESS;
        }

        // Buffers and images may share a block: keep every allocation on the
        // granularity that separates linear from optimal resources.
        VkDeviceSize alignment = std::max({requirements.alignment, minAlignment, pool->minAlignment, bufferImageGranularity,
                                           VkDeviceSize(1)});
        for (auto &block : pool->blocks) {
            if (allocateInBlock(pool, *block, requirements.size, alignment, &allocation->offset)) {
                allocation->block = block.get();
                break;
            }
        }
        if (allocation->block == nullptr) {
            if (pool->maxBlockCount != 0 && pool->blocks.size() >= pool->maxBlockCount) {
                return VK_ERROR_OUT_OF_DEVICE_MEMORY;
            }
            Block *block = nullptr;
            VkResult res = createBlock(pool, &block);
            if (res != VK_SUCCESS) {
                return res;
            }
            // This can't fail: offset 0 meets any alignment, and requests larger than a block took
            // memory of their own above.
            allocateInBlock(pool, *block, requirements.size, alignment, &allocation->offset);
            allocation->block = block;
        }
        allocation->memory = allocation->block->memory;
        *result = allocation.release();
        return VK_SUCCESS;
    }

    // Returns the memory and deletes the record. It takes the mutex itself, and std::mutex isn't
    // recursive, so callers mustn't hold it.
    void release(VmaAllocation allocation) {
        std::lock_guard lock(mutex);
        if (allocation->block == nullptr) {
            if (allocation->mapCount > 0) {
                vkUnmapMemory(device, allocation->memory);
            }
            freeMemory(allocation->memory);
        } else {
            VmaPool pool = allocation->pool;
            Block *block = allocation->block;
            freeInBlock(pool, *block, allocation->offset, allocation->size);
            // A default pool keeps its last empty block, so that a resource
            // made and dropped every frame doesn't allocate device memory each time.
            const size_t keep = pool == defaultPools[pool->memoryType].get() ? 1 : pool->minBlockCount;
            // The size still includes this block: a default pool whose only block is empty keeps
            // it, and one with two blocks gives up whichever has just emptied.
            if (block->liveCount == 0 && pool->blocks.size() > keep) {
                if (block->mapCount > 0) {
                    vkUnmapMemory(device, block->memory);
                }
                freeMemory(block->memory);
                pool->blocks.erase(std::find_if(pool->blocks.begin(), pool->blocks.end(),
                                                [block](const std::unique_ptr<Block> &b) { return b.get() == block; }));
            }
        }
        delete allocation;
    }
};

// Picks the allowed memory type with the lowest cost, and the lowest index on a tie. Missing
// required flags rule a type out, while preferred and unwanted ones only change its cost. A
// failure leaves the output untouched.
VkResult findMemoryTypeIndex(const VkPhysicalDeviceMemoryProperties &properties, uint32_t memoryTypeBits,
                             const VmaAllocationCreateInfo &createInfo, uint32_t *memoryTypeIndex) {
    VkMemoryPropertyFlags required = createInfo.requiredFlags;
    VkMemoryPropertyFlags preferred = createInfo.preferredFlags;
    VkMemoryPropertyFlags notPreferred = 0;
    const bool hostAccess = (createInfo.flags & (VMA_ALLOCATION_CREATE_HOST_ACCESS_SEQUENTIAL_WRITE_BIT |
                                                 VMA_ALLOCATION_CREATE_HOST_ACCESS_RANDOM_BIT)) != 0;
    // Host access needs mappable memory. Coherence is only a preference, since vmaMapMemory and
    // vmaUnmapMemory invalidate and flush the other types; cached memory helps random access
    // because host reads from uncached memory are slow.
    if (hostAccess) {
        required |= VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        preferred |= VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        if (createInfo.flags & VMA_ALLOCATION_CREATE_HOST_ACCESS_RANDOM_BIT) {
            preferred |= VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
        }
    } else if (createInfo.usage == VMA_MEMORY_USAGE_AUTO) {
        preferred |= VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
        notPreferred |= VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
    }
    // Memory the allocator never hands out unless asked for.
    const VkMemoryPropertyFlags excluded =
        (VK_MEMORY_PROPERTY_PROTECTED_BIT | VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT | VK_MEMORY_PROPERTY_DEVICE_COHERENT_BIT_AMD) &
        ~required;

    int best = -1;
    int bestCost = 0;
    for (uint32_t i = 0; i < properties.memoryTypeCount; i++) {
        if ((memoryTypeBits & (1u << i)) == 0) {
            continue;
        }
        VkMemoryPropertyFlags flags = properties.memoryTypes[i].propertyFlags;
        if ((flags & required) != required || (flags & excluded) != 0) {
            continue;
        }
        // One point for each preferred flag that is missing and each unwanted flag that is
        // present. For an automatic request without host access or other preferences, device-local
        // memory costs 0, memory that is device-local and host-visible costs 1, and memory that is
        // only host-visible costs 2.
        int cost = std::popcount(preferred & ~flags) + std::popcount(flags & notPreferred);
        if (best < 0 || cost < bestCost) {
            best = int(i);
            bestCost = cost;
        }
    }
    if (best < 0) {
        return VK_ERROR_FEATURE_NOT_PRESENT;
    }
    *memoryTypeIndex = uint32_t(best);
    return VK_SUCCESS;
}

VkResult vmaCreateAllocator(const VmaAllocatorCreateInfo *createInfo, VmaAllocator *allocator) {
    if (createInfo == nullptr || allocator == nullptr || createInfo->device == VK_NULL_HANDLE ||
        createInfo->physicalDevice == VK_NULL_HANDLE) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    auto result = std::make_unique<VmaAllocator_T>();
    result->physicalDevice = createInfo->physicalDevice;
    result->device = createInfo->device;
    result->bufferDeviceAddress = (createInfo->flags & VMA_ALLOCATOR_CREATE_BUFFER_DEVICE_ADDRESS_BIT) != 0;
    vkGetPhysicalDeviceMemoryProperties(createInfo->physicalDevice, &result->memoryProperties);
    VkPhysicalDeviceProperties properties;
    vkGetPhysicalDeviceProperties(createInfo->physicalDevice, &properties);
    result->bufferImageGranularity = std::max<VkDeviceSize>(properties.limits.bufferImageGranularity, 1);

    VkDeviceSize blockSize = createInfo->preferredLargeHeapBlockSize;
    if (blockSize == 0) {
        VkDeviceSize largestHeap = 0;
        for (uint32_t i = 0; i < result->memoryProperties.memoryHeapCount; i++) {
            largestHeap = std::max(largestHeap, result->memoryProperties.memoryHeaps[i].size);
        }
        // A sixteenth of the largest heap, held between 4 and 64 MiB: a 256 MiB heap gives 16 MiB
        // blocks, while an 8 GiB heap is cut from 512 to 64 MiB.
        blockSize = std::clamp<VkDeviceSize>(largestHeap / 16, VkDeviceSize(4) << 20, VkDeviceSize(64) << 20);
    }
    result->defaultBlockSize = blockSize;
    *allocator = result.release();
    return VK_SUCCESS;
}

// Frees only the default pools' blocks, and does so without the mutex. No other thread may still
// be using the allocator, and pools from vmaCreatePool and resources with their own memory must
// already be gone.
void vmaDestroyAllocator(VmaAllocator allocator) {
    if (allocator == nullptr) {
        return;
    }
    for (auto &pool : allocator->defaultPools) {
        if (pool != nullptr) {
            for (auto &block : pool->blocks) {
                if (block->mapCount > 0) {
                    vkUnmapMemory(allocator->device, block->memory);
                }
                allocator->freeMemory(block->memory);
            }
        }
    }
    delete allocator;
}

VkResult vmaFindMemoryTypeIndex(VmaAllocator allocator, uint32_t memoryTypeBits, const VmaAllocationCreateInfo *createInfo,
                                uint32_t *memoryTypeIndex) {
    return findMemoryTypeIndex(allocator->memoryProperties, memoryTypeBits, *createInfo, memoryTypeIndex);
}

VkResult vmaCreatePool(VmaAllocator allocator, const VmaPoolCreateInfo *createInfo, VmaPool *pool) {
    if (createInfo->memoryTypeIndex >= allocator->memoryProperties.memoryTypeCount ||
        (createInfo->maxBlockCount != 0 && createInfo->minBlockCount > createInfo->maxBlockCount)) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    auto result = std::make_unique<VmaPool_T>();
    result->memoryType = createInfo->memoryTypeIndex;
    result->linear = (createInfo->flags & VMA_POOL_CREATE_LINEAR_ALGORITHM_BIT) != 0;
    result->blockSize = createInfo->blockSize != 0 ? createInfo->blockSize : allocator->defaultBlockSize;
    result->minBlockCount = createInfo->minBlockCount;
    result->maxBlockCount = createInfo->maxBlockCount;
    result->minAlignment = createInfo->minAllocationAlignment;
    // createBlock changes the allocator's device memory count, so the mutex is needed even though
    // nobody else can see the new pool yet.
    std::lock_guard lock(allocator->mutex);
    for (size_t i = 0; i < result->minBlockCount; i++) {
        Block *block = nullptr;
        VkResult res = allocator->createBlock(result.get(), &block);
        if (res != VK_SUCCESS) {
            // The pool was never handed out, so the blocks made before the failure are freed here;
            // dropping their records alone wouldn't release device memory.
            for (auto &created : result->blocks) {
                allocator->freeMemory(created->memory);
            }
            return res;
        }
    }
    *pool = result.release();
    return VK_SUCCESS;
}

// Allocations carved from the pool must be released first: their records point at the pool and at
// one of its blocks, and release reads both.
void vmaDestroyPool(VmaAllocator allocator, VmaPool pool) {
    if (pool == nullptr) {
        return;
    }
    std::lock_guard lock(allocator->mutex);
    for (auto &block : pool->blocks) {
        if (block->mapCount > 0) {
            vkUnmapMemory(allocator->device, block->memory);
        }
        allocator->freeMemory(block->memory);
    }
    delete pool;
}

namespace {

// The memory requirements, and whether the driver prefers or requires
// memory of the resource's own (asked where Vulkan 1.1 is there).
template <typename Handle, typename Info2>
VkMemoryRequirements memoryRequirements(VkDevice device, Handle handle, Info2 info, bool *dedicated,
                                        void (*query)(VkDevice, Handle, VkMemoryRequirements *),
                                        void (*query2)(VkDevice, const Info2 *, VkMemoryRequirements2 *)) {
    // On this path the dedicated flag isn't written, so it must come in already set; both create
    // calls start it at false.
    if (query2 == nullptr) {
        VkMemoryRequirements requirements;
        query(device, handle, &requirements);
        return requirements;
    }
    VkMemoryDedicatedRequirements dedicatedRequirements = {VK_STRUCTURE_TYPE_MEMORY_DEDICATED_REQUIREMENTS};
    VkMemoryRequirements2 requirements = {VK_STRUCTURE_TYPE_MEMORY_REQUIREMENTS_2};
    requirements.pNext = &dedicatedRequirements;
    query2(device, &info, &requirements);
    *dedicated = dedicatedRequirements.prefersDedicatedAllocation || dedicatedRequirements.requiresDedicatedAllocation;
    return requirements.memoryRequirements;
}

VkMemoryRequirements bufferRequirements(VkDevice device, VkBuffer buffer, bool *dedicated) {
    VkBufferMemoryRequirementsInfo2 info = {VK_STRUCTURE_TYPE_BUFFER_MEMORY_REQUIREMENTS_INFO_2};
    info.buffer = buffer;
    return memoryRequirements(device, buffer, info, dedicated, vkGetBufferMemoryRequirements, vkGetBufferMemoryRequirements2);
}

VkMemoryRequirements imageRequirements(VkDevice device, VkImage image, bool *dedicated) {
    VkImageMemoryRequirementsInfo2 info = {VK_STRUCTURE_TYPE_IMAGE_MEMORY_REQUIREMENTS_INFO_2};
    info.image = image;
    return memoryRequirements(device, image, info, dedicated, vkGetImageMemoryRequirements, vkGetImageMemoryRequirements2);
}

// The memory handle may belong to a shared block, so it is only useful together with the offset.
// Creation maps nothing, hence the null pointer; vmaMapMemory supplies one.
void fillInfo(VmaAllocation allocation, VmaAllocationInfo *info) {
    if (info == nullptr) {
        return;
    }
    info->memoryType = allocation->memoryType;
    info->deviceMemory = allocation->memory;
    info->offset = allocation->offset;
    info->size = allocation->size;
    info->pMappedData = nullptr;
}

} // namespace

// Creates, places and binds the buffer, undoing the earlier steps if a later one fails, so that on
// failure both handles are null and nothing stays allocated.
VkResult vmaCreateBufferWithAlignment(VmaAllocator allocator, const VkBufferCreateInfo *bufferInfo,
                                      const VmaAllocationCreateInfo *allocInfo, VkDeviceSize minAlignment, VkBuffer *buffer,
                                      VmaAllocation *allocation, VmaAllocationInfo *allocationInfo) {
    *buffer = VK_NULL_HANDLE;
    *allocation = nullptr;
    VkResult res = vkCreateBuffer(allocator->device, bufferInfo, nullptr, buffer);
    if (res != VK_SUCCESS) {
        *buffer = VK_NULL_HANDLE;
        return res;
    }
    bool driverDedicated = false;
    VkMemoryRequirements requirements = bufferRequirements(allocator->device, *buffer, &driverDedicated);
    requirements.alignment = std::max(requirements.alignment, minAlignment);
    res = allocator->allocate(requirements, *allocInfo, minAlignment, driverDedicated, allocation);
    if (res == VK_SUCCESS) {
        // Binds and maps of one block's memory must not run at once.
        std::lock_guard lock(allocator->mutex);
        res = vkBindBufferMemory(allocator->device, *buffer, (*allocation)->memory, (*allocation)->offset);
    }
    // allocate leaves the output null when it fails, so a non-null allocation here means that the
    // bind failed. The guard above has already gone out of scope, which release needs in order to
    // take the same mutex.
    if (res != VK_SUCCESS && *allocation != nullptr) {
        allocator->release(*allocation);
        *allocation = nullptr;
    }
    if (res != VK_SUCCESS) {
        vkDestroyBuffer(allocator->device, *buffer, nullptr);
        *buffer = VK_NULL_HANDLE;
        return res;
    }
    fillInfo(*allocation, allocationInfo);
    return VK_SUCCESS;
}

VkResult vmaCreateBuffer(VmaAllocator allocator, const VkBufferCreateInfo *bufferInfo, const VmaAllocationCreateInfo *allocInfo,
                         VkBuffer *buffer, VmaAllocation *allocation, VmaAllocationInfo *allocationInfo) {
    return vmaCreateBufferWithAlignment(allocator, bufferInfo, allocInfo, 1, buffer, allocation, allocationInfo);
}

// Either handle may be null. The buffer goes first, so that it is no longer bound to the range
// when another resource can take it.
void vmaDestroyBuffer(VmaAllocator allocator, VkBuffer buffer, VmaAllocation allocation) {
    if (buffer != VK_NULL_HANDLE) {
        vkDestroyBuffer(allocator->device, buffer, nullptr);
    }
    if (allocation != nullptr) {
        allocator->release(allocation);
    }
}

VkResult vmaCreateImage(VmaAllocator allocator, const VkImageCreateInfo *imageInfo, const VmaAllocationCreateInfo *allocInfo,
                        VkImage *image, VmaAllocation *allocation, VmaAllocationInfo *allocationInfo) {
    *image = VK_NULL_HANDLE;
    *allocation = nullptr;
    VkResult res = vkCreateImage(allocator->device, imageInfo, nullptr, image);
    if (res != VK_SUCCESS) {
        *image = VK_NULL_HANDLE;
        return res;
    }
    bool driverDedicated = false;
    VkMemoryRequirements requirements = imageRequirements(allocator->device, *image, &driverDedicated);
    res = allocator->allocate(requirements, *allocInfo, 1, driverDedicated, allocation);
    if (res == VK_SUCCESS) {
        std::lock_guard lock(allocator->mutex);
        res = vkBindImageMemory(allocator->device, *image, (*allocation)->memory, (*allocation)->offset);
    }
    if (res != VK_SUCCESS && *allocation != nullptr) {
        allocator->release(*allocation);
        *allocation = nullptr;
    }
    if (res != VK_SUCCESS) {
        vkDestroyImage(allocator->device, *image, nullptr);
        *image = VK_NULL_HANDLE;
        return res;
    }
    fillInfo(*allocation, allocationInfo);
    return VK_SUCCESS;
}

// Nothing here waits for the GPU, so the caller must make sure that it has finished with the
// image.
void vmaDestroyImage(VmaAllocator allocator, VkImage image, VmaAllocation allocation) {
    if (image != VK_NULL_HANDLE) {
        vkDestroyImage(allocator->device, image, nullptr);
    }
    if (allocation != nullptr) {
        allocator->release(allocation);
    }
}

// Each successful call needs its own vmaUnmapMemory, as maps are counted. On failure the pointer
// is null and the count is unchanged.
VkResult vmaMapMemory(VmaAllocator allocator, VmaAllocation allocation, void **data) {
    *data = nullptr;
    std::lock_guard lock(allocator->mutex);
    if ((allocator->memoryProperties.memoryTypes[allocation->memoryType].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) == 0) {
        return VK_ERROR_MEMORY_MAP_FAILED;
    }
    uint32_t &count = allocation->block != nullptr ? allocation->block->mapCount : allocation->mapCount;
    void *&mapped = allocation->block != nullptr ? allocation->block->mapped : allocation->mapped;
    if (count == 0) {
        // The whole memory object is mapped from 0, whichever allocation asks first, because its
        // neighbours in the block reuse this pointer and add their own offsets.
        VkResult res = vkMapMemory(allocator->device, allocation->memory, 0, VK_WHOLE_SIZE, 0, &mapped);
        if (res != VK_SUCCESS) {
            return res;
        }
    }
    count++;
    // Makes device writes visible to the host. This runs on each map, not just the first, since
    // the device may have written in between. Offset 0 with VK_WHOLE_SIZE needs no rounding to
    // nonCoherentAtomSize.
    if (!allocator->isCoherent(allocation->memoryType)) {
        VkMappedMemoryRange range = {VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
        range.memory = allocation->memory;
        range.size = VK_WHOLE_SIZE;
        vkInvalidateMappedMemoryRanges(allocator->device, 1, &range);
    }
    *data = static_cast<uint8_t *>(mapped) + allocation->offset;
    return VK_SUCCESS;
}

void vmaUnmapMemory(VmaAllocator allocator, VmaAllocation allocation) {
    std::lock_guard lock(allocator->mutex);
    uint32_t &count = allocation->block != nullptr ? allocation->block->mapCount : allocation->mapCount;
    void *&mapped = allocation->block != nullptr ? allocation->block->mapped : allocation->mapped;
    if (count == 0) {
        return;
    }
    // The flush comes before the unmap because Vulkan accepts only ranges that are mapped. It runs
    // on each call, so host writes are made available to the device even while a neighbour keeps
    // the block mapped.
    if (!allocator->isCoherent(allocation->memoryType)) {
        VkMappedMemoryRange range = {VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
        range.memory = allocation->memory;
        range.size = VK_WHOLE_SIZE;
        vkFlushMappedMemoryRanges(allocator->device, 1, &range);
    }
    if (--count == 0) {
        vkUnmapMemory(allocator->device, allocation->memory);
        mapped = nullptr;
    }
}

uint32_t vmaGetDeviceMemoryCount(VmaAllocator allocator) {
    std::lock_guard lock(allocator->mutex);
    return allocator->deviceMemoryCount;
}

} // namespace rhi
