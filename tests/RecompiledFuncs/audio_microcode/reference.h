#pragma once
// A scalar, lane-by-lane model of the audio microcode written from its
// description: the oracle of the tests and the baseline of the benchmark.
// DMEM is a plain big-endian byte array; guest memory is the runtime's.
#include <cstdint>

namespace ref {

// The vector unit: lanes in element order, the accumulator as one 48-bit
// value per lane (sign-extended in 64 bits), flags as booleans.
struct Vector {
    int16_t r[32][8];
    int64_t acc[8];
    bool not_equal[8], carry[8], clip[8], compare[8], clip_extension[8];
};

int select(int e, int n);  // the lane that lane n takes under selector e
int16_t clamp16(int64_t x);
int64_t wrap48(int64_t x);
uint16_t vmadn_result(int64_t acc);

enum class Op { vmulf, vmacf, vmudl, vmudm, vmudn, vmudh, vmadm, vmadn, vmadh, vadd, vsub, vsubc, vand, vxor, vge, vcl };
void apply(Vector& s, Op op, int vd, int vs, int vt, int e);

struct Dmem {
    uint8_t b[4096];
    uint8_t& at(uint32_t a) { return b[a & 0xFFF]; }
    uint32_t u16(uint32_t a) { return uint32_t(at(a)) << 8 | at(a + 1); }
    int32_t s16(uint32_t a) { return int16_t(u16(a)); }
    uint32_t u32(uint32_t a) { return u16(a) << 16 | u16(a + 2); }
    void w16(uint32_t a, uint32_t v) { at(a) = uint8_t(v >> 8), at(a + 1) = uint8_t(v); }
    void w32(uint32_t a, uint32_t v) { w16(a, v >> 16), w16(a + 2, v); }
};

// Runs a task over `dmem` (filled as the runtime fills it); returns the
// exit reason (1, or 3 for an unknown jump target).
int run(uint8_t* rdram, Dmem& dmem);

}  // namespace ref
