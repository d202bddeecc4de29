// The descriptor-heap allocator's bookkeeping: best fit, merging on free,
// and many threads at once.
#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "rhi/d3d12.h"

namespace {

using rhi::D3D12DescriptorHeapAllocator;
// Expected from allocate when no free block is large enough, and used by the threads below to tell
// a full heap from a real offset.
constexpr uint32_t Invalid = D3D12DescriptorHeapAllocator::INVALID_OFFSET;

// The free blocks as (offset, size), checked against the size map.
std::vector<std::pair<uint32_t, uint32_t>> freeBlocks(D3D12DescriptorHeapAllocator &allocator) {
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    uint32_t total = 0;
    for (const auto &[offset, block] : allocator.offsetFreeBlockMap) {
        blocks.emplace_back(offset, block.size);
        total += block.size;
        EXPECT_EQ(block.sizeIterator->first, block.size);
        EXPECT_EQ(block.sizeIterator->second->first, offset);
    }
    EXPECT_EQ(allocator.sizeFreeBlockMap.size(), allocator.offsetFreeBlockMap.size());
    // freeCount counts free slots, not blocks: blocks of 4 and 8 give 12.
    EXPECT_EQ(total, allocator.freeCount);
    for (size_t i = 1; i < blocks.size(); i++) {
        // The comparison is strict because touching blocks should have been merged. A block of 4
        // at 2 ends at 6, so a next block at 6 fails just as an overlapping one at 5 would.
        EXPECT_LT(blocks[i - 1].first + blocks[i - 1].second, blocks[i].first) << "free blocks touch or overlap";
    }
    return blocks;
}

using Blocks = std::vector<std::pair<uint32_t, uint32_t>>;

TEST(D3D12HeapAllocatorTest, BestFitTakesTheSmallestBlockThatFits) {
    D3D12DescriptorHeapAllocator allocator(20);
    // Leave free blocks of 4 (at 2) and 8 (at 10).
    ASSERT_EQ(allocator.allocate(2), 0u);
    ASSERT_EQ(allocator.allocate(4), 2u);
    ASSERT_EQ(allocator.allocate(4), 6u);
    ASSERT_EQ(allocator.allocate(8), 10u);
    ASSERT_EQ(allocator.allocate(2), 18u);
    allocator.free(10, 8);
    allocator.free(2, 4);
    EXPECT_EQ(freeBlocks(allocator), (Blocks{{2, 4}, {10, 8}}));

    // Both free blocks can hold 3 slots. The block of 4 is the tighter fit, so its front is taken
    // and one slot is left at 5.
    EXPECT_EQ(allocator.allocate(3), 2u);
    EXPECT_EQ(freeBlocks(allocator), (Blocks{{5, 1}, {10, 8}}));
    // Exactly a block's size removes it; one less leaves one slot behind.
    EXPECT_EQ(allocator.allocate(1), 5u);
    EXPECT_EQ(allocator.allocate(7), 10u);
    EXPECT_EQ(freeBlocks(allocator), (Blocks{{17, 1}}));
    // The request for 2 exceeds the single free slot, and freeCount staying at 1 shows that a
    // failed request takes nothing.
    EXPECT_EQ(allocator.allocate(2), Invalid);
    EXPECT_EQ(allocator.freeCount, 1u);
}

TEST(D3D12HeapAllocatorTest, EqualSizesGoInTheOrderTheyWereFreed) {
    D3D12DescriptorHeapAllocator allocator(12);
    for (uint32_t i = 0; i < 6; i++) {
        ASSERT_EQ(allocator.allocate(2), i * 2);
    }
    // Slots on both sides stay allocated, so the two freed pairs cannot merge and remain equal in
    // size. Getting 8 back before 2 shows that the order of freeing decides, not the lower offset.
    allocator.free(8, 2);
    allocator.free(2, 2);
    EXPECT_EQ(allocator.allocate(2), 8u);
    EXPECT_EQ(allocator.allocate(2), 2u);
}

TEST(D3D12HeapAllocatorTest, FreeingMergesWithTouchingNeighbours) {
    D3D12DescriptorHeapAllocator allocator(12);
    ASSERT_EQ(allocator.allocate(4), 0u);
    ASSERT_EQ(allocator.allocate(4), 4u);
    ASSERT_EQ(allocator.allocate(4), 8u);
    allocator.free(0, 4);
    allocator.free(8, 4);
    EXPECT_EQ(freeBlocks(allocator), (Blocks{{0, 4}, {8, 4}}));
    // Slots 4 to 7 touch a free block on each side, so this one call has to join three ranges into
    // a single block of 12.
    allocator.free(4, 4);
    EXPECT_EQ(freeBlocks(allocator), (Blocks{{0, 12}}));
    EXPECT_EQ(allocator.allocate(12), 0u);
}

TEST(D3D12HeapAllocatorTest, EightThreadsNeverShareASlot) {
    constexpr uint32_t Capacity = 4096;
    D3D12DescriptorHeapAllocator allocator(Capacity);
    std::vector<std::atomic<uint8_t>> owners(Capacity);
    std::atomic<uint32_t> conflicts{0};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 8; t++) {
        threads.emplace_back([&, t] {
            // The fixed seeds repeat each thread's random sequence, while the interleaving of the
            // threads still varies from run to run.
            std::mt19937 random(t + 1);
            std::vector<std::pair<uint32_t, uint32_t>> held;
            auto release = [&](uint32_t offset, uint32_t size) {
                // The marks are cleared before the slots are freed. In the other order, another
                // thread could receive a slot while it is still marked and count a false conflict.
                for (uint32_t i = offset; i < offset + size; i++) {
                    owners[i] = 0;
                }
                allocator.free(offset, size);
            };
            for (int step = 0; step < 4000; step++) {
                if (held.empty() || random() % 3 != 0) {
                    const uint32_t size = 1 + random() % 16;
                    const uint32_t offset = allocator.allocate(size);
                    // A full heap is an accepted outcome here, since a later step may release
                    // blocks.
                    if (offset == Invalid) {
                        continue;
                    }
                    for (uint32_t i = offset; i < offset + size; i++) {
                        // exchange returns the previous mark, so a nonzero value means that
                        // another holder still has this slot.
                        conflicts += owners[i].exchange(1) != 0;
                    }
                    held.emplace_back(offset, size);
                } else {
                    const size_t pick = random() % held.size();
                    const auto [offset, size] = held[pick];
                    held.erase(held.begin() + pick);
                    release(offset, size);
                }
            }
            // Everything still held goes back, so that the check after the joins can demand one
            // block covering the whole capacity.
            for (const auto &[offset, size] : held) {
                release(offset, size);
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(conflicts.load(), 0u);
    EXPECT_EQ(freeBlocks(allocator), (Blocks{{0, Capacity}}));
}

} // namespace
