/*
 * Carves one region of guest memory into blocks linked in address order and hands them out from
 * free lists grouped by size. The bookkeeping lies in the region itself as byte offsets from its
 * base, where 0 means no block because the HeapHeader sits there. init_heap must succeed first:
 * until then alloc returns null and free releases nothing. alloc splits off what a request doesn't
 * need, and free joins the block with free neighbours again. No lock guards this shared state, so
 * calls must not overlap.
 */
#include "zrv/heap.h"

#include <bit>
#include <cstdio>

#include "guestmem/guest_memory.h"

namespace zrv {
namespace {

uint32_t g_heap_offset = 0;
bool g_heap_valid = false;

struct Heap {
    uint8_t* base;

    HeapHeader& header() const { return *reinterpret_cast<HeapHeader*>(base); }
    HeapBlock& block(uint32_t off) const { return *reinterpret_cast<HeapBlock*>(base + off); }

    // Bin n holds sizes from kHeapMinBlock << n up to, but not including, twice that. A block of
    // three minimum blocks has bit width 2 and lands in bin 1.
    static int bin_of(uint32_t size) { return std::bit_width(size / kHeapMinBlock) - 1; }

    void push(uint32_t off) {
        HeapHeader& h = header();
        HeapBlock& b = block(off);
        int bin = bin_of(b.size);
        b.free_prev = 0;
        b.free_next = h.bins[bin];
        if (b.free_next != 0) {
            block(b.free_next).free_prev = off;
        }
        h.bins[bin] = off;
        h.non_empty_mask |= 1u << bin;
    }

    // The bin is worked out from the block's current size, so this has to run before the size
    // changes; otherwise the wrong list head and mask bit would be updated.
    void unlink(uint32_t off) {
        HeapHeader& h = header();
        HeapBlock& b = block(off);
        int bin = bin_of(b.size);
        if (b.free_prev != 0) {
            block(b.free_prev).free_next = b.free_next;
        } else {
            h.bins[bin] = b.free_next;
        }
        if (b.free_next != 0) {
            block(b.free_next).free_prev = b.free_prev;
        }
        if (h.bins[bin] == 0) {
            h.non_empty_mask &= ~(1u << bin);
        }
        b.free_next = b.free_prev = 0;
    }

    // Whether the offset is the start of a block in use, checked against the
    // block's own header and both neighbours' links.
    bool is_live_block(uint32_t off) const {
        const HeapHeader& h = header();
        const uint64_t end = uint64_t(kHeapHeaderSize) + h.capacity;
        if (off < kHeapHeaderSize || off >= end || (off - kHeapHeaderSize) % kHeapMinBlock != 0) {
            return false;
        }
        const HeapBlock& b = block(off);
        if (b.used != 1 || b.size < kHeapMinBlock || b.size % kHeapMinBlock != 0 || off + uint64_t(b.size) > end) {
            return false;
        }
        if (b.next != 0 ? b.next != off + b.size : off + uint64_t(b.size) != end) {
            return false;
        }
        if (b.prev == 0) {
            return off == kHeapHeaderSize;
        }
        // prev must lie below off before its header is read, which keeps a garbage link from
        // leading outside the heap.
        return b.prev < off && block(b.prev).next == off;
    }
};

Heap heap(uint8_t* rdram) {
    return Heap{rdram + g_heap_offset};
}

}  // namespace

void init_heap(uint8_t* rdram, uint32_t guest_start) {
    // Rounds the start up to 16 bytes: an address ending in 0x01 moves to 0x10, one ending in 0x10
    // stays.
    const uint32_t offset = ((guest_start + 15u) & ~15u) - kGuestBase;
    const uint32_t size = kGuestMemorySize - offset;
    g_heap_offset = offset;
    std::printf("Initializing zrv heap at offset 0x%08X with size 0x%08X\n", offset, size);
    std::fflush(stdout);

    uint8_t* place = rdram + offset;
    // Cleared first, so that a rejected second call leaves the heap unusable, as g_heap_offset has
    // already moved.
    g_heap_valid = false;
    // An offset beyond guest memory makes the subtraction for size wrap to a large number, which
    // the size test alone would accept.
    if (rdram == nullptr || (reinterpret_cast<uintptr_t>(place) & 15) != 0 || offset > kGuestMemorySize ||
        size < kHeapHeaderSize + kHeapMinBlock) {
        return;
    }
    Heap hp{place};
    HeapHeader& h = hp.header();
    h = HeapHeader{};
    uint32_t capacity = size - kHeapHeaderSize;
    h.capacity = capacity > 0x80000000u ? 0x80000000u : capacity & ~(kHeapMinBlock - 1);
    HeapBlock& first = hp.block(kHeapHeaderSize);
    first = HeapBlock{0, 0, h.capacity, 0, 0, 0};
    hp.push(kHeapHeaderSize);
    g_heap_valid = true;
}

void* alloc(uint8_t* rdram, size_t size) {
    if (!g_heap_valid) {
        return nullptr;
    }
    Heap hp = heap(rdram);
    HeapHeader& h = hp.header();
    if (size > h.largest_request) {
        h.largest_request = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size);
    }
    if (size == 0) {
        return nullptr;
    }
    // Compared before size is narrowed to 32 bits. As capacity is at most 0x80000000, the sum
    // below stays within what bit_ceil can round up in 32 bits.
    if (size > h.capacity - kHeapBlockHeaderSize) {
        ++h.failures;
        return nullptr;
    }
    const uint32_t c = std::bit_ceil(uint32_t(size) + kHeapBlockHeaderSize);
    const int first_bin = Heap::bin_of(c);
    // Since c is a power of two, a block in its bin or a higher one is large enough, and no list
    // has to be searched. With first_bin 3, the mask drops bins 0 to 2.
    const uint32_t candidates = first_bin < 32 ? h.non_empty_mask & (~0u << first_bin) : 0;
    if (c < size || candidates == 0) {
        ++h.failures;
        return nullptr;
    }
    const int bin = std::countr_zero(candidates);
    const uint32_t off = h.bins[bin];
    hp.unlink(off);
    HeapBlock& b = hp.block(off);
    // A smaller remainder could not stand as a block of its own, so it stays with this one.
    if (b.size - c >= kHeapMinBlock) {
        const uint32_t rest = off + c;
        HeapBlock& r = hp.block(rest);
        r = HeapBlock{b.next, off, b.size - c, 0, 0, 0};
        if (b.next != 0) {
            hp.block(b.next).prev = rest;
        }
        b.next = rest;
        b.size = c;
        hp.push(rest);
    }
    b.used = 1;
    // Counts the whole block, with header and rounding; free subtracts the same size before any
    // merge changes it.
    h.bytes_used += b.size;
    if (h.bytes_used > h.peak) {
        h.peak = h.bytes_used;
    }
    return hp.base + off + kHeapBlockHeaderSize;
}

void free(uint8_t* rdram, void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    Heap hp = heap(rdram);
    const auto delta = static_cast<uint8_t*>(pointer) - hp.base - ptrdiff_t(kHeapBlockHeaderSize);
    // The range tests come before the cast, which would otherwise cut a distant pointer down to a
    // plausible offset. A second free of a block ends here too, as its used is already 0.
    if (!g_heap_valid || delta < 0 || delta > ptrdiff_t(0xFFFFFFFFu) || !hp.is_live_block(uint32_t(delta))) {
        std::printf("[WARN] zrv_free: 0x%08X is not an allocated block; ignored\n",
                    guest_address(rdram, pointer));
        std::fflush(stdout);
        return;
    }
    const uint32_t off = uint32_t(delta);
    HeapHeader& h = hp.header();
    HeapBlock& b = hp.block(off);
    b.used = 0;
    h.bytes_used -= b.size;
    const bool prev_free = b.prev != 0 && hp.block(b.prev).used == 0;
    const bool next_free = b.next != 0 && hp.block(b.next).used == 0;
    if (prev_free) {
        const uint32_t p_off = b.prev;
        HeapBlock& p = hp.block(p_off);
        hp.unlink(p_off);
        // last is the final block to be absorbed: the freed block itself, or the free one after
        // it. In the second case the freed block's size is added separately, so sizes 64, 32 and
        // 128 become one block of 224.
        uint32_t last = off;
        if (next_free) {
            hp.unlink(b.next);
            last = b.next;
            p.size += b.size;
        }
        HeapBlock& l = hp.block(last);
        p.size += l.size;
        p.next = l.next;
        if (l.next != 0) {
            hp.block(l.next).prev = p_off;
        }
        l.size = 0;
        b.size = 0;
        hp.push(p_off);
    } else if (next_free) {
        const uint32_t n_off = b.next;
        HeapBlock& n = hp.block(n_off);
        hp.unlink(n_off);
        b.size += n.size;
        b.next = n.next;
        if (n.next != 0) {
            hp.block(n.next).prev = off;
        }
        n.size = 0;
        hp.push(off);
    } else {
        hp.push(off);
    }
}

const HeapHeader* heap_header(uint8_t* rdram) {
    return g_heap_valid ? &heap(rdram).header() : nullptr;
}

uint32_t heap_offset() {
    return g_heap_offset;
}

}  // namespace zrv

extern "C" void zrv_alloc(uint8_t* rdram, zrv_context* ctx) {
    void* p = zrv::alloc(rdram, uint32_t(ctx->r4));
    // The 32-bit address is sign-extended to 64 bits: 0x80400000 becomes 0xFFFFFFFF80400000.
    ctx->r2 = p == nullptr ? 0 : gpr(int64_t(int32_t(zrv::guest_address(rdram, p))));
}

extern "C" void zrv_free(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t address = uint32_t(ctx->r4);
    // Guest null is caught before translation, because free tests the host pointer, which is built
    // from rdram.
    if (address == 0) {
        return;
    }
    zrv::free(rdram, rdram + zrv::guest_offset(int64_t(int32_t(address))));
}
