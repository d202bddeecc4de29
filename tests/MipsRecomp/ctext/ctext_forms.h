// What the recompiler's C text is compiled with in the tests: the game's
// forms where they mean what the recompiler's operations mean, and the rest
// defined here (a partial lwr keeps the upper 32 bits, relocations against
// the test's section table, stub runtime services).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "zrv/forms.h"

namespace mips_test {

struct GeneratedFunction {
    const char* name;
    uint32_t vram;
    zrv_func_t* func;
};
extern const GeneratedFunction generated_functions[];
extern const size_t generated_function_count;

// Run-time addresses of the context's sections and of the reference sections.
uint32_t section_address(uint32_t section_index);
uint32_t reference_section_address(uint32_t section_index);
zrv_func_t* lookup_function(uint32_t vram);

// lwr: with s = 8 * (3 - k), s = 0 loads the word sign-extended; otherwise
// the low word's bits below 32 - s come from the memory word and the rest of
// the register stays, its upper 32 bits included.
inline uint64_t lwr_keeping_upper(uint8_t* rdram, uint64_t initial, int64_t offset, uint64_t reg) {
    const uint64_t a = ::zrv::forms::address(offset, reg);
    const uint32_t w = ::zrv::mem_wu(rdram, a & ~uint64_t(3));
    const unsigned s = 8 * (3 - unsigned(a & 3));
    if (s == 0) return uint64_t(int64_t(int32_t(w)));
    const uint32_t keep = ~(0xFFFFFFFFu >> s);
    return (initial & 0xFFFFFFFF00000000ull) | (uint32_t(initial) & keep) | (w >> s);
}

}  // namespace mips_test

#define do_lwr ::mips_test::lwr_keeping_upper

#define MIPS_TEST_HI16(address) ((uint16_t)(((address) + 0x8000u) >> 16))
#define MIPS_TEST_LO16(address) ((uint16_t)((address) & 0xFFFFu))
#define RELOC_HI16(section, offset) MIPS_TEST_HI16(::mips_test::section_address(section) + (offset))
#define RELOC_LO16(section, offset) MIPS_TEST_LO16(::mips_test::section_address(section) + (offset))
#define REF_RELOC_HI16(section, offset) MIPS_TEST_HI16(::mips_test::reference_section_address(section) + (offset))
#define REF_RELOC_LO16(section, offset) MIPS_TEST_LO16(::mips_test::reference_section_address(section) + (offset))

#define TRACE_ENTRY()
#define TRACE_RETURN()

#undef LOOKUP_FUNC
#define LOOKUP_FUNC(x) (::mips_test::lookup_function(uint32_t(x)))

static const uint32_t base_event_index = 100;
extern "C" void zrv_trigger_event(uint8_t* rdram, zrv_context* ctx, uint32_t event_index);
