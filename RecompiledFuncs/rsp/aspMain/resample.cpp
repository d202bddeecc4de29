// Resample: blocks of eight outputs, each a four-tap interpolation of the
// input at a position advancing by the pitch. The lanes' input and
// coefficient addresses are computed as vectors (one multiplier K for every
// lane), stored at 0xFB0 and 0xFC0 and read back lane by lane for the gathers.
#include "rsp/aspMain/audio_microcode.h"

namespace asp {
namespace {

constexpr uint32_t kStateAddress = 0xFD0;
constexpr uint32_t kInputAddresses = 0xFB0;
constexpr uint32_t kCoefAddresses = 0xFC0;
constexpr uint32_t kFraction = 0xF98;
constexpr uint32_t kRewind = 0xF9A;
constexpr uint32_t kKept = 0xFA0;

// Vector registers: samples 1-4, coefficients 5-8, temporaries 9-10.
constexpr int kSamples = 1, kCoefs = 5, kTemp = 9, kOutput = 10;
constexpr int kInAddr = 18, kCoefAddr = 19, kI = 20, kF = 21, kIndex = 22, kFixed = 23;
constexpr int kK = 24, kD40 = 25, kD60 = 26, kD70 = 27, kP = 31;
// Selectors of the fixed values and of D60's elements.
constexpr int kInBase = 10, kRowBase = 11, kPitch = 12, kRowStep = 13;
constexpr int kFracStep = 8, kInStep = 10, kRowBytes = 12;

// Input and coefficient addresses of the lanes from I and F.
void addresses(RspVectorState& v) {
    vu::vmudn(v, kTemp, kK, kFixed, kInBase);
    vu::vmadn(v, kInAddr, kI, kD60, kInStep);
    vu::vmudl(v, kIndex, kF, kFixed, kRowStep);
    vu::vmudn(v, kTemp, kIndex, kD60, kRowBytes);
    vu::vmadn(v, kCoefAddr, kK, kFixed, kRowBase);
    vu::sqv(v, kInAddr, kInputAddresses, 0);
    vu::sqv(v, kCoefAddr, kCoefAddresses, 0);
}

void copy_bytes(uint32_t to, uint32_t from, uint32_t n) {
    for (uint32_t k = 0; k < n; k++) {
        dmem_byte(to + k) = dmem_byte(from + k);
    }
}

}  // namespace

void Resample(Microcode& m, Entry entry) {
    RspVectorState& v = m.v;
    const uint32_t in = dmem_read_u16(dm::kIn, 0);
    uint32_t out = dmem_read_u16(dm::kOut, 0);
    int32_t count = int32_t(dmem_read_u16(dm::kCount, 0));
    const uint32_t f = flags(m);
    dmem_write_u32(kStateAddress, 0, resolve(m.r[reg::kW1]));
    if (entry == Entry::Start) {
        if (f & kFlagInit) {
            for (uint32_t k = 0; k < 10; k++) {
                dmem_byte(dm::kWork + k) = 0;
            }
        } else {
            dma_rdram_to_dmem(m.rdram, dm::kWork, dmem_read_u32(kStateAddress, 0), 31);
        }
    }
    uint32_t start = in;
    if (f & kFlagLoop) {
        copy_bytes(in - 16, kKept, 16);
        start = in - dmem_read_u16(kRewind, 0);
    }
    copy_bytes(start - 8, dm::kWork, 8);

    // K's element 0 in every lane: the vector's other elements are the
    // decoding and mixing constants, so the positions take one multiplier.
    vu::set_reg(v, kK, _mm_set1_epi16(dmem_read_s16(dm::kConstants, 0)));
    // D40, D60, D70, D80, D90, DA0 in registers 25-30.
    constexpr uint32_t kDVectors[] = {0x040, 0x060, 0x070, 0x080, 0x090, 0x0A0};
    for (int k = 0; k < 6; k++) {
        vu::lqv(v, kD40 + k, kDVectors[k], 0);
    }
    vu::vsub(v, kP, kD40, kK, 0);
    vu::vsub(v, kP, kP, kK, 0);
    vu::mtc2(v, start - 8, kFixed, 4);
    vu::mtc2(v, 0x00C0, kFixed, 6);
    vu::mtc2(v, w0_low(m), kFixed, 8);
    vu::mtc2(v, 0x0040, kFixed, 10);
    vu::set_reg(v, kI, _mm_setzero_si128());
    vu::lsv(v, kF, kFraction, 0, 14);

    // The first block's positions.
    vu::vmudm(v, kTemp, kK, kF, 15);
    vu::vmadm(v, kI, kP, kFixed, kPitch);
    vu::vmadn(v, kF, kK, kD60, kFracStep);
    addresses(v);
    do {
        for (int n = 0; n < 4; n++) {
            vu::ldv(v, kSamples + n, uint32_t(dmem_read_s16(kInputAddresses + 2 * uint32_t(n), 0)), 0, 0);
            vu::ldv(v, kSamples + n, uint32_t(dmem_read_s16(kInputAddresses + 2 * uint32_t(n + 4), 0)), 0, 8);
            vu::ldv(v, kCoefs + n, uint32_t(dmem_read_s16(kCoefAddresses + 2 * uint32_t(n), 0)), 0, 0);
            vu::ldv(v, kCoefs + n, uint32_t(dmem_read_s16(kCoefAddresses + 2 * uint32_t(n + 4), 0)), 0, 8);
        }
        // The next block's positions, from this block's lane 7.
        vu::vmudm(v, kTemp, kK, kF, 15);
        vu::vmadh(v, kTemp, kK, kI, 15);
        vu::vmadm(v, kI, kD40, kFixed, kPitch);
        vu::vmadn(v, kF, kK, kD60, kFracStep);
        addresses(v);
        for (int n = 0; n < 4; n++) {
            vu::vmulf(v, kSamples + n, kSamples + n, kCoefs + n, 0);
            vu::vadd(v, kSamples + n, kSamples + n, kSamples + n, 3);
            vu::vadd(v, kSamples + n, kSamples + n, kSamples + n, 6);
        }
        vu::vmudn(v, kOutput, kD70, kSamples, 4);
        for (int n = 1; n < 4; n++) {
            vu::vmadn(v, kOutput, kD70 + n, kSamples + n, 4);
        }
        vu::sqv(v, kOutput, out, 0);
        out += 16;
        count -= 16;
    } while (count > 0);

    vu::ssv(v, kF, kFraction, 0, 0);
    const uint32_t next = uint32_t(dmem_read_s16(kInputAddresses, 0));
    copy_bytes(dm::kWork, next, 8);
    const uint32_t after = next + 8;
    const uint32_t r = (after - in) & 15;
    dmem_write_u16(kRewind, 0, r != 0 ? 16 - r : 0);
    copy_bytes(kKept, after - r, 16);
    dma_dmem_to_rdram(m.rdram, dm::kWork, dmem_read_u32(kStateAddress, 0), 31);
}

}  // namespace asp
