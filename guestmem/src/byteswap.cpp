/*
 * Reverses byte order in 32-bit words or 16-bit halves, using the widest instructions the
 * processor has. With AVX2, 32-byte blocks go first and the remainder passes to the SSE2 routine,
 * which takes 16-byte blocks and then 4-byte groups. One to three bytes left at the end are not
 * written. Blocks are loaded whole before being stored, which is why dst may equal src.
 */
#include "guestmem/byteswap.h"

#include <immintrin.h>

#include <cstring>

namespace zrv::detail {
namespace {

// Per 16-bit lane: 0x1234 becomes 0x3400 | 0x0012 = 0x3412.
inline __m128i swap_halves_sse2(__m128i v) {
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// Swaps the halves of each word, then the bytes in each half: bytes 0 1 2 3 become 2 3 0 1, then 3
// 2 1 0.
inline __m128i reverse_words_sse2(__m128i v) {
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
    return swap_halves_sse2(v);
}

template <__m128i (*Fix)(__m128i)>
void fix_sse2(uint8_t* dst, const uint8_t* src, size_t size) {
    size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Fix(v));
    }
    for (; i + 4 <= size; i += 4) {
        // The padded copy keeps the 16-byte load and store off memory past the ends of src and
        // dst.
        uint8_t tail[16] = {};
        std::memcpy(tail, src + i, 4);
        __m128i v = Fix(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tail)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(tail), v);
        std::memcpy(dst + i, tail, 4);
    }
}

// One byte shuffle per 32 bytes; the pattern reverses each word or half.
__attribute__((target("avx2"))) void shuffle_avx2(uint8_t* dst, const uint8_t* src, size_t size, bool words,
                                                   void (*rest)(uint8_t*, const uint8_t*, size_t)) {
    // The shuffle works within each 128-bit half, so the 16 indices appear twice.
    const __m256i pattern = words ? _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1,
                                                     0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                                  : _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3,
                                                     2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_shuffle_epi8(v, pattern));
    }
    // Fewer than 32 bytes remain: of 44, 12 go on as three 4-byte groups.
    rest(dst + i, src + i, size - i);
}

// Guards shuffle_avx2, which would fault on a processor without AVX2.
const bool kHasAvx2 = __builtin_cpu_supports("avx2");

}  // namespace

void reverse_words(uint8_t* dst, const uint8_t* src, size_t size) {
    if (kHasAvx2) {
        shuffle_avx2(dst, src, size, true, fix_sse2<reverse_words_sse2>);
    } else {
        fix_sse2<reverse_words_sse2>(dst, src, size);
    }
}

void swap_halves(uint8_t* dst, const uint8_t* src, size_t size) {
    if (kHasAvx2) {
        shuffle_avx2(dst, src, size, false, fix_sse2<swap_halves_sse2>);
    } else {
        fix_sse2<swap_halves_sse2>(dst, src, size);
    }
}

}  // namespace zrv::detail
