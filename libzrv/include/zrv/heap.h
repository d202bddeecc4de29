#pragma once
// The guest heap: a segregated-fit allocator inside guest memory, after the
// mods' code and data up to the end of the guest memory window.
#include <cstddef>
#include <cstdint>

#include "zrv/context.h"

namespace zrv {

inline constexpr uint32_t kHeapHeaderSize = 160;
inline constexpr uint32_t kHeapBlockHeaderSize = 16;
inline constexpr uint32_t kHeapMinBlock = 32;
inline constexpr int kHeapBins = 32;

// The header at the heap's start; all fields are offsets or byte counts
// from the heap's start, 0 meaning none.
struct HeapHeader {
    uint32_t bins[kHeapBins];
    uint32_t non_empty_mask;
    uint32_t capacity;
    uint32_t bytes_used;
    uint32_t peak;
    uint32_t largest_request;
    uint32_t failures;
    uint32_t reserved[2];
};
static_assert(sizeof(HeapHeader) == kHeapHeaderSize);

struct HeapBlock {
    uint32_t next;  // physically following block
    uint32_t prev;  // physically preceding block
    uint32_t size;  // bytes, header included
    uint32_t used;
    // In a free block the payload starts with the free-list links.
    uint32_t free_next;
    uint32_t free_prev;
};

// Sets up the heap from the start address (rounded up to 16) to the end of
// the guest memory window; prints where it lies.
void init_heap(uint8_t* rdram, uint32_t guest_start);

// A host pointer to a payload of at least size bytes, or null.
void* alloc(uint8_t* rdram, size_t size);
// Releases a block; null is ignored, and anything that is not a live block's
// payload is refused with a warning (the heap stays intact).
void free(uint8_t* rdram, void* pointer);

// The heap's header, or null when there is no heap.
const HeapHeader* heap_header(uint8_t* rdram);
// Offset of the heap from rdram.
uint32_t heap_offset();

}  // namespace zrv

// Exports for mods: a0 = size → v0 = guest address or 0; a0 = guest address.
extern "C" void zrv_alloc(uint8_t* rdram, zrv_context* ctx);
extern "C" void zrv_free(uint8_t* rdram, zrv_context* ctx);
