#pragma once
// The machine the audio microcode runs on: the runtime's DMEM image (byte
// address a at index a ^ 3, every address wrapping at 0xFFF), big-endian
// scalar accesses and the transfers between guest memory and DMEM.
#include <cstdint>

#include "zrv/rsp.h"

namespace asp {

inline uint8_t& dmem_byte(uint32_t a) { return zrv::rsp::dmem[(a & 0xFFF) ^ 3]; }

inline uint32_t dmem_read_u16(uint32_t offset, uint32_t base) {
    const uint32_t a = offset + base;
    return uint32_t(dmem_byte(a)) << 8 | dmem_byte(a + 1);
}
inline int32_t dmem_read_s16(uint32_t offset, uint32_t base) { return int16_t(dmem_read_u16(offset, base)); }
inline void dmem_write_u16(uint32_t offset, uint32_t base, uint32_t value) {
    const uint32_t a = offset + base;
    dmem_byte(a) = uint8_t(value >> 8);
    dmem_byte(a + 1) = uint8_t(value);
}
inline uint32_t dmem_read_u32(uint32_t offset, uint32_t base) {
    const uint32_t a = offset + base;
    return uint32_t(dmem_byte(a)) << 24 | uint32_t(dmem_byte(a + 1)) << 16 | uint32_t(dmem_byte(a + 2)) << 8 |
           dmem_byte(a + 3);
}
inline void dmem_write_u32(uint32_t offset, uint32_t base, uint32_t value) {
    const uint32_t a = offset + base;
    dmem_byte(a) = uint8_t(value >> 24);
    dmem_byte(a + 1) = uint8_t(value >> 16);
    dmem_byte(a + 2) = uint8_t(value >> 8);
    dmem_byte(a + 3) = uint8_t(value);
}

// (length_minus_one + 1) bytes between guest address (guest & 0xFFFFF8) + i
// and DMEM address + i; a length_minus_one of 0xFFFFFFFF copies nothing.
// Both return the count copied.
uint32_t dma_rdram_to_dmem(uint8_t* rdram, uint32_t dmem_address, uint32_t guest, uint32_t length_minus_one);
uint32_t dma_dmem_to_rdram(uint8_t* rdram, uint32_t dmem_address, uint32_t guest, uint32_t length_minus_one);

// Prints the unknown-target message (value, source file and line of the
// jump) and the register dump on the standard output.
void report_unhandled_jump(uint32_t value, const char* file, int line, const uint32_t* registers);

}  // namespace asp
