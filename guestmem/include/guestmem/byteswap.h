#pragma once
// Byte-order conversions over whole 4-byte groups, at memory speed: AVX2
// where the processor has it, SSE2 (part of x86-64) otherwise.
#include <cstddef>
#include <cstdint>

namespace zrv::detail {

// dst may equal src; size is rounded down to a multiple of 4.
void reverse_words(uint8_t* dst, const uint8_t* src, size_t size);  // every 32-bit word
void swap_halves(uint8_t* dst, const uint8_t* src, size_t size);    // every 16-bit half

}  // namespace zrv::detail
