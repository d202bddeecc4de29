#include "guestmem/guest_memory.h"

#include "guestmem/byteswap.h"

namespace zrv {

// Whole aligned words of a stream are the byte-reversed host words, so the
// middle of a copy moves 16 bytes at a time; the ends go byte by byte.
void copy_to_guest(uint8_t* rdram, uint32_t address, const uint8_t* src, size_t size) {
    size_t i = 0;
    for (; i < size && ((address + i) & 3) != 0; ++i) {
        mem_bu(rdram, address + i) = src[i];
    }
    const size_t words = (size - i) & ~size_t(3);
    detail::reverse_words(rdram + guest_offset(address + i), src + i, words);
    for (i += words; i < size; ++i) {
        mem_bu(rdram, address + i) = src[i];
    }
}

void copy_from_guest(uint8_t* rdram, uint8_t* dst, uint32_t address, size_t size) {
    size_t i = 0;
    for (; i < size && ((address + i) & 3) != 0; ++i) {
        dst[i] = mem_bu(rdram, address + i);
    }
    const size_t words = (size - i) & ~size_t(3);
    detail::reverse_words(dst + i, rdram + guest_offset(address + i), words);
    for (i += words; i < size; ++i) {
        dst[i] = mem_bu(rdram, address + i);
    }
}

}  // namespace zrv
