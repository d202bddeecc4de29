// The device-memory allocator: memory-type choice on synthetic properties,
// first-fit and linear pools on lavapipe.
#include <gtest/gtest.h>

#include "../common/vulkan_test_env.h"
#include "rhi/vulkan_memory.h"

using namespace rhi;
using rhi_test::VulkanTest;

TEST(RhiMemoryTypes, ChoiceFollowsHostAccessAndPreferences) {
    VkPhysicalDeviceMemoryProperties properties = {};
    const VkMemoryPropertyFlags DL = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, HV = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT,
                                HC = VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, CA = VK_MEMORY_PROPERTY_HOST_CACHED_BIT,
                                PR = VK_MEMORY_PROPERTY_PROTECTED_BIT;
    // The position in this array is the memory type index that the rows expect. Type 0 is
    // protected and device local, 4 is both device local and host visible, and 5 is host visible
    // without being coherent.
    const VkMemoryPropertyFlags types[] = {PR | DL, DL, HV | HC, HV | HC | CA, DL | HV | HC, HV};
    properties.memoryTypeCount = uint32_t(std::size(types));
    for (uint32_t i = 0; i < properties.memoryTypeCount; i++) {
        properties.memoryTypes[i].propertyFlags = types[i];
    }
    const VmaAllocationCreateFlags sequential = VMA_ALLOCATION_CREATE_HOST_ACCESS_SEQUENTIAL_WRITE_BIT;
    const VmaAllocationCreateFlags random = VMA_ALLOCATION_CREATE_HOST_ACCESS_RANDOM_BIT;
    // typeBits masks the candidates, with bit i standing for type i. 0x3C removes types 0 and 1,
    // leaving 4 as the only device-local one. 0x20 leaves only type 5. 0x3 leaves no host-visible
    // type, so a host-access request fails.
    struct Row {
        const char *name;
        VmaAllocationCreateFlags flags;
        VmaMemoryUsage usage;
        VkMemoryPropertyFlags required, preferred;
        uint32_t typeBits;
        VkResult result;
        uint32_t type;
    } rows[] = {
        {"device local, never protected", 0, VMA_MEMORY_USAGE_AUTO, 0, DL, ~0u, VK_SUCCESS, 1},
        {"upload: coherent host memory", sequential, VMA_MEMORY_USAGE_AUTO, 0, 0, ~0u, VK_SUCCESS, 2},
        {"read-back: cached host memory", random, VMA_MEMORY_USAGE_AUTO, 0, 0, ~0u, VK_SUCCESS, 3},
        {"gpu upload: device local and host visible", sequential, VMA_MEMORY_USAGE_AUTO, DL | HV, 0, ~0u, VK_SUCCESS, 4},
        {"device memory kept off the host when possible", 0, VMA_MEMORY_USAGE_AUTO, 0, DL, 0x3Cu, VK_SUCCESS, 4},
        {"pool of unknown usage", 0, VMA_MEMORY_USAGE_UNKNOWN, 0, DL, ~0u, VK_SUCCESS, 1},
        {"host access even without auto usage", sequential, VMA_MEMORY_USAGE_UNKNOWN, 0, 0, ~0u, VK_SUCCESS, 2},
        {"non-coherent host memory as the last choice", sequential, VMA_MEMORY_USAGE_AUTO, 0, 0, 0x20u, VK_SUCCESS, 5},
        {"protected memory when asked", 0, VMA_MEMORY_USAGE_AUTO, PR, 0, ~0u, VK_SUCCESS, 0},
        {"no type qualifies", sequential, VMA_MEMORY_USAGE_AUTO, 0, 0, 0x3u, VK_ERROR_FEATURE_NOT_PRESENT, 0},
    };
    for (const Row &row : rows) {
        VmaAllocationCreateInfo info;
        info.flags = row.flags;
        info.usage = row.usage;
        info.requiredFlags = row.required;
        info.preferredFlags = row.preferred;
        uint32_t type = 0;
        EXPECT_EQ(findMemoryTypeIndex(properties, row.typeBits, info, &type), row.result) << row.name;
        // The index is compared only on success; the 0 in the failing row is a filler.
        if (row.result == VK_SUCCESS) {
            EXPECT_EQ(type, row.type) << row.name;
        }
    }
}

namespace {

// A block holds exactly four chunks, and the offsets expected by the tests build on that ratio.
// Each test calls makePool first, since allocate needs both the allocator and the pool.
struct RhiPool : VulkanTest {
    static constexpr VkDeviceSize Block = 64 * 1024;
    static constexpr VkDeviceSize Chunk = 16 * 1024;
    VmaAllocator allocator = nullptr;
    VmaPool pool = nullptr;
    // The position equals the order of successful allocations, and the tests pass it to release.
    // Freed entries are nulled and not erased, so later indices stay valid; a refused allocation
    // adds no entry.
    std::vector<std::pair<VkBuffer, VmaAllocation>> live;

    void makePool(bool linear, size_t minBlocks, size_t maxBlocks) {
        allocator = vulkanDevice()->allocator;
        VmaPoolCreateInfo info;
        VmaAllocationCreateInfo memory;
        // Host access is requested so that the chosen memory type can be mapped, which the mapping
        // test depends on.
        memory.flags = VMA_ALLOCATION_CREATE_HOST_ACCESS_SEQUENTIAL_WRITE_BIT;
        ASSERT_EQ(vmaFindMemoryTypeIndex(allocator, ~0u, &memory, &info.memoryTypeIndex), VK_SUCCESS);
        info.flags = linear ? VMA_POOL_CREATE_LINEAR_ALGORITHM_BIT : 0u;
        info.blockSize = Block;
        info.minBlockCount = minBlocks;
        // Zero means no limit on the number of blocks.
        info.maxBlockCount = maxBlocks;
        ASSERT_EQ(vmaCreatePool(allocator, &info, &pool), VK_SUCCESS);
    }

    // Returns the offset, or ~0 when the pool refused.
    VkDeviceSize allocate(VkDeviceSize size = Chunk) {
        VkBufferCreateInfo bufferInfo = {VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        bufferInfo.size = size;
        bufferInfo.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
        VmaAllocationCreateInfo info;
        info.pool = pool;
        VkBuffer buffer;
        VmaAllocation allocation;
        VmaAllocationInfo allocationInfo;
        VkResult res = vmaCreateBuffer(allocator, &bufferInfo, &info, &buffer, &allocation, &allocationInfo);
        if (res != VK_SUCCESS) {
            // A failed call must leave the buffer handle null, so there is nothing for the caller
            // to destroy.
            EXPECT_EQ(buffer, VK_NULL_HANDLE);
            return ~VkDeviceSize(0);
        }
        live.push_back({buffer, allocation});
        return allocationInfo.offset;
    }

    void release(size_t index) {
        vmaDestroyBuffer(allocator, live[index].first, live[index].second);
        live[index] = {VK_NULL_HANDLE, nullptr};
    }

    // Buffers go first, then the pool they live in, and the base class last, because the allocator
    // belongs to its device.
    void TearDown() override {
        for (size_t i = 0; i < live.size(); i++) {
            if (live[i].first != VK_NULL_HANDLE) {
                release(i);
            }
        }
        if (pool != nullptr) {
            vmaDestroyPool(allocator, pool);
        }
        VulkanTest::TearDown();
    }
};

} // namespace

TEST_F(RhiPool, FirstFitReusesAndMergesFreedRanges) {
    makePool(false, 1, 0);
    // Taken after the pool exists. Its minimum of one block is already allocated, so the first
    // four chunks must not raise the count.
    const uint32_t baseline = vmaGetDeviceMemoryCount(allocator);
    EXPECT_EQ(allocate(), 0u);
    EXPECT_EQ(allocate(), Chunk);
    EXPECT_EQ(allocate(), 2 * Chunk);
    EXPECT_EQ(allocate(), 3 * Chunk);
    EXPECT_EQ(vmaGetDeviceMemoryCount(allocator), baseline);
    // A full block makes a second one.
    EXPECT_EQ(allocate(), 0u);
    EXPECT_EQ(vmaGetDeviceMemoryCount(allocator), baseline + 1);
    // Freed neighbours merge into one range that a larger request fits.
    release(1);
    release(2);
    // Entries 1 and 2 leave a hole from 16 KiB to 48 KiB, exactly the 32 KiB requested. The fifth
    // chunk, entry 4, still sits alone in the second block.
    EXPECT_EQ(allocate(2 * Chunk), Chunk);
    // An empty block beyond the minimum count goes back to the device.
    release(4);
    EXPECT_EQ(vmaGetDeviceMemoryCount(allocator), baseline);
    // Larger than a block: memory of its own.
    allocate(Block * 2);
    EXPECT_EQ(vmaGetDeviceMemoryCount(allocator), baseline + 1);
}

TEST_F(RhiPool, LinearPoolStacksAndRespectsTheBlockLimit) {
    makePool(true, 0, 1);
    EXPECT_EQ(allocate(), 0u);
    EXPECT_EQ(allocate(), Chunk);
    EXPECT_EQ(allocate(), 2 * Chunk);
    // Freeing the top lets the next allocation take its place.
    release(2);
    // This chunk is entry 3, because the freed entry 2 keeps its place in the list.
    EXPECT_EQ(allocate(), 2 * Chunk);
    // Freeing below the top leaves the top in place.
    release(1);
    // The hole at 16 KiB is not reused: a linear pool continues after its highest allocation, here
    // at 48 KiB. That fills the block, so the next request has no room, and the limit of one block
    // rules out another.
    EXPECT_EQ(allocate(), 4 * Chunk - Chunk);
    EXPECT_EQ(allocate(), ~VkDeviceSize(0)) << "one block at most";
    // Everything freed: the block is given back and the next one starts over.
    release(0);
    release(3);
    release(4);
    EXPECT_EQ(allocate(), 0u);
}

TEST_F(RhiPool, MappedPoolMemoryIsSharedPerBlock) {
    makePool(false, 0, 0);
    allocate();
    allocate();
    void *first = nullptr;
    void *second = nullptr;
    ASSERT_EQ(vmaMapMemory(allocator, live[0].second, &first), VK_SUCCESS);
    ASSERT_EQ(vmaMapMemory(allocator, live[1].second, &second), VK_SUCCESS);
    // Both chunks lie in the same block, so they share one mapping and their pointers differ by
    // the offset of the second chunk.
    EXPECT_EQ(static_cast<uint8_t *>(second) - static_cast<uint8_t *>(first), ptrdiff_t(Chunk));
    memset(second, 0xAB, Chunk);
    vmaUnmapMemory(allocator, live[0].second);
    // Mappings are counted per block: with two maps and one unmap, the pointer remains valid until
    // the second unmap below.
    EXPECT_EQ(static_cast<uint8_t *>(second)[Chunk - 1], 0xAB) << "the block stays mapped for the second allocation";
    vmaUnmapMemory(allocator, live[1].second);
}

TEST_F(RhiPool, MinimumAlignmentPlacesShaderBindingTables) {
    makePool(false, 0, 0);
    // Occupies the start of the block. Without it the aligned buffer would land at offset 0, which
    // satisfies any alignment and proves nothing.
    allocate(100);
    VkBufferCreateInfo bufferInfo = {VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    bufferInfo.size = 64;
    bufferInfo.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    VmaAllocationCreateInfo info;
    info.pool = pool;
    VkBuffer buffer;
    VmaAllocation allocation;
    VmaAllocationInfo allocationInfo;
    ASSERT_EQ(vmaCreateBufferWithAlignment(allocator, &bufferInfo, &info, 4096, &buffer, &allocation, &allocationInfo), VK_SUCCESS);
    // Registered by hand, since this buffer bypasses allocate and TearDown releases only what the
    // list holds.
    live.push_back({buffer, allocation});
    EXPECT_EQ(allocationInfo.offset % 4096, 0u);
    EXPECT_GT(allocationInfo.offset, 0u);
}
