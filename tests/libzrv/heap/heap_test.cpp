/*
 * Exercises a heap that lives inside guest memory and hands out blocks whose sizes are powers of
 * two. The fixture builds a fresh heap for each test; the tests then allocate and free through
 * host pointers, or in the last one through a register context. They judge the outcome by reading
 * the heap's own header and block chain in place, so they depend on its exact layout.
 */
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "guest_memory_fixture.h"
#include "zrv/heap.h"

namespace {

using zrv::HeapBlock;
using zrv::HeapHeader;

class Heap : public ::testing::Test {
protected:
    // init_heap prints its report to stdout, so the capture has to be open before the call; the
    // text is kept for the one test that compares it.
    void SetUp() override {
        testing::internal::CaptureStdout();
        zrv::init_heap(mem_.rdram(), zrv::kModMemoryBase);
        init_message_ = testing::internal::GetCapturedStdout();
    }

    uint8_t* rdram() { return mem_.rdram(); }
    // The reference points into guest memory, so its fields show later allocations and frees
    // without being fetched again.
    const HeapHeader& header() { return *zrv::heap_header(rdram()); }
    uint8_t* heap_base() { return rdram() + zrv::heap_offset(); }
    // Steps back over the block header, so the argument must be a pointer that alloc returned.
    const HeapBlock& block_of(void* payload) {
        return *reinterpret_cast<const HeapBlock*>(static_cast<uint8_t*>(payload) - zrv::kHeapBlockHeaderSize);
    }

    // Walks the blocks in address order and checks every invariant.
    void check_invariants() {
        const HeapHeader& h = header();
        uint32_t mask = 0;
        for (int i = 0; i < zrv::kHeapBins; ++i) {
            if (h.bins[i] != 0) mask |= 1u << i;
        }
        EXPECT_EQ(mask, h.non_empty_mask);
        // Offsets count from the heap base. The header sits at offset 0, which lets 0 mean "no
        // block" for the first prev and the last next.
        uint32_t off = zrv::kHeapHeaderSize, prev = 0, used = 0;
        uint64_t total = 0;
        bool prev_free = false;
        while (off != 0) {
            const auto& b = *reinterpret_cast<const HeapBlock*>(heap_base() + off);
            EXPECT_EQ(b.prev, prev);
            EXPECT_EQ(b.size % 32, 0u);
            EXPECT_GE(b.size, 32u);
            EXPECT_FALSE(prev_free && b.used == 0) << "adjacent free blocks at " << off;
            prev_free = b.used == 0;
            if (b.used) used += b.size;
            total += b.size;
            prev = off;
            off = b.next;
        }
        // The sizes must add up to the capacity exactly, so a bad split or merge shows here. Used
        // sizes include the block headers.
        EXPECT_EQ(total, h.capacity);
        EXPECT_EQ(used, h.bytes_used);
        EXPECT_LE(h.bytes_used, h.peak);
    }

    zrv::test::GuestMemory mem_;
    std::string init_message_;
};

TEST_F(Heap, NoModsHeapStartsAt0x81000000) {
    EXPECT_EQ(init_message_, "Initializing zrv heap at offset 0x01000000 with size 0x1F000000\n");
    EXPECT_EQ(header().capacity, (0x1F000000u - 160) & ~31u);
    check_invariants();
}

TEST_F(Heap, RequestsRoundToPowerOfTwoBlocks) {
    struct {
        // A block is the request plus its 16-byte header, rounded up to a power of two: 16 + 16
        // fits 32 exactly, while 17 + 16 = 33 needs 64.
        size_t request;
        uint32_t block;
    } cases[] = {{1, 32}, {16, 32}, {17, 64}, {48, 64}, {49, 128}, {1000, 1024}};
    for (auto c : cases) {
        void* p = zrv::alloc(rdram(), c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(block_of(p).size, c.block) << c.request;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    }
    check_invariants();
}

TEST_F(Heap, FreeingInAnyOrderCoalescesBackToOneBlock) {
    void* a = zrv::alloc(rdram(), 100);
    void* b = zrv::alloc(rdram(), 100);
    void* c = zrv::alloc(rdram(), 100);
    // The middle block goes first, while both neighbours are live; the later frees then have to
    // merge with free space beside them.
    zrv::free(rdram(), b);
    check_invariants();
    zrv::free(rdram(), a);
    check_invariants();
    zrv::free(rdram(), c);
    check_invariants();
    const HeapHeader& h = header();
    // The bin is log2 of the size in 32-byte units, rounded down: 0x1EFFFF60 / 32 = 0xF7FFFB,
    // which is 24 bits wide, so bin 23.
    const int bin = std::bit_width(h.capacity / 32) - 1;
    EXPECT_EQ(h.non_empty_mask, 1u << bin);
    EXPECT_EQ(h.bins[bin], zrv::kHeapHeaderSize);
    EXPECT_EQ(reinterpret_cast<const HeapBlock*>(heap_base() + zrv::kHeapHeaderSize)->size, h.capacity);
    EXPECT_EQ(h.bytes_used, 0u);
}

TEST_F(Heap, LargeRequestsAtTheBinLimits) {
    // With its header this rounds up to 0x20000000, more than the capacity of 0x1EFFFF60, and
    // counts as a failure. A request of 0 also gets null but leaves the count alone.
    EXPECT_EQ(zrv::alloc(rdram(), 0x10000000), nullptr);
    EXPECT_EQ(header().failures, 1u);
    EXPECT_EQ(zrv::alloc(rdram(), 0), nullptr);
    EXPECT_EQ(header().failures, 1u);
    void* p = zrv::alloc(rdram(), 0x0F000000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(block_of(p).size, 0x10000000u);
    // This records the rounded block size, not the 0x0F000000 asked for.
    EXPECT_EQ(header().largest_request, 0x10000000u);
    const HeapBlock& rest = *reinterpret_cast<const HeapBlock*>(heap_base() + block_of(p).next);
    EXPECT_EQ(rest.used, 0u);
    EXPECT_EQ(rest.size, header().capacity - 0x10000000u);
    EXPECT_EQ(rest.next, 0u);
    check_invariants();
}

TEST_F(Heap, RandomWorkloadKeepsInvariants) {
    std::mt19937 rng(7);
    std::vector<void*> live;
    for (int i = 0; i < 4000; ++i) {
        if (live.empty() || rng() % 3 != 0) {
            // Sizes run from 1 to 5000, avoiding 0, which yields null. Allocating about two times
            // in three makes the live set grow, so frees hit blocks in scattered places.
            if (void* p = zrv::alloc(rdram(), 1 + rng() % 5000)) live.push_back(p);
        } else {
            size_t k = rng() % live.size();
            zrv::free(rdram(), live[k]);
            live.erase(live.begin() + ptrdiff_t(k));
        }
    }
    check_invariants();
    for (void* p : live) zrv::free(rdram(), p);
    check_invariants();
    EXPECT_EQ(header().bytes_used, 0u);
}

TEST_F(Heap, FreeOfSomethingNotALiveBlockIsRefused) {
    void* a = zrv::alloc(rdram(), 64);
    void* b = zrv::alloc(rdram(), 64);
    zrv::free(rdram(), nullptr);
    std::vector<void*> bad = {
        static_cast<uint8_t*>(a) + 16,  // inside a block
        rdram() + 0x100,                // below the heap
        heap_base(),                    // the header
    };
    for (void* p : bad) {
        testing::internal::CaptureStdout();
        zrv::free(rdram(), p);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("[WARN]"), std::string::npos);
    }
    zrv::free(rdram(), a);
    testing::internal::CaptureStdout();
    zrv::free(rdram(), a);  // twice
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[WARN]"), std::string::npos);
    check_invariants();
    zrv::free(rdram(), b);
    check_invariants();
    EXPECT_EQ(header().bytes_used, 0u);
}

TEST_F(Heap, ModExportsSpeakGuestAddresses) {
    zrv_context ctx;
    zrv::init_context(&ctx);
    ctx.r4 = 40;
    zrv_alloc(rdram(), &ctx);
    const uint32_t addr = uint32_t(ctx.r2);
    // Registers are 64 bits wide and hold the guest address sign-extended: 0x810000B0 comes back
    // as 0xFFFFFFFF810000B0.
    EXPECT_EQ(ctx.r2, 0xFFFFFFFF00000000ull | addr);
    EXPECT_EQ(addr, zrv::kModMemoryBase + 160 + 16);
    zrv::mem_w(rdram(), int32_t(addr)) = 5;  // usable guest memory
    ctx.r4 = ctx.r2;
    zrv_free(rdram(), &ctx);
    EXPECT_EQ(header().bytes_used, 0u);
    ctx.r4 = 0;
    zrv_free(rdram(), &ctx);
    ctx.r4 = 0x40000000;  // far too big
    zrv_alloc(rdram(), &ctx);
    EXPECT_EQ(ctx.r2, 0u);
}

}  // namespace
