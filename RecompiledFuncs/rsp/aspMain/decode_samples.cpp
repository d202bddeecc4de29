// DecodeSamples: 9-byte compressed frames (scale and predictor header, 16
// four-bit codes) into 16 samples each, through a two-row predictor from
// the codebook area; 16 samples of history travel in a 32-byte record.
#include <initializer_list>

#include "rsp/aspMain/audio_microcode.h"

namespace asp {
namespace {

// Vector registers.
constexpr int kX1 = 1, kX2 = 2, kHistory = 3, kY = 4, kZ = 5, kLow = 6, kHigh = 7;
constexpr int kShifted = 8;  // kShifted + k - 1: c2 moved up by k lanes, k = 1..7
constexpr int kC1 = 16, kC2 = 17, kScale = 28, kData = 29;
constexpr int kConst = 24, kMask1 = 25, kMask2 = 26, kFactors = 27;
constexpr int kGain = 12, kWeight = 13;  // selectors of the constant's elements 4 and 5

// Codes of two data words into one register: lanes 0-3 from the first
// word (selector ea), 4-7 from the second (eb), each (word & mask) × factor.
void codes(RspVectorState& v, int vd, int ea, int eb) {
    vu::vand(v, kLow, kMask1, kData, ea);
    vu::vand(v, kHigh, kMask2, kData, eb);
    vu::vmudn(v, vd, kLow, kFactors, 0);
    vu::vmadn(v, vd, kHigh, kFactors, 0);
}

// Eight samples: S[i] = c1[i]·p[6] + c2[i]·p[7] + sum over j < i of
// c2[i-1-j]·X[j] + W·X[i], then clamp16((S × G) >> 16).
void predict(RspVectorState& v, int vd, int prior, int x) {
    vu::vmudh(v, kLow, kC1, prior, 14);
    vu::vmadh(v, kLow, kC2, prior, 15);
    for (int j = 0; j < 7; j++) {
        vu::vmadh(v, kLow, kShifted + j, x, 8 + j);
    }
    vu::vmadh(v, kLow, x, kConst, kWeight);
    vu::vsar_mid(v, kLow);
    vu::vsar_high(v, kHigh);
    vu::vmudn(v, vd, kLow, kConst, kGain);
    vu::vmadh(v, vd, kHigh, kConst, kGain);
}

}  // namespace

void DecodeSamples(Microcode& m, Entry entry) {
    RspVectorState& v = m.v;
    uint32_t in = dmem_read_u16(dm::kIn, 0);
    const uint32_t out = dmem_read_u16(dm::kOut, 0);
    int32_t count = int32_t(dmem_read_u16(dm::kCount, 0));
    const uint32_t state = resolve(m.r[reg::kW1]);
    if (entry == Entry::Start) {
        for (uint32_t k = 0; k < 32; k++) {
            dmem_byte(out + k) = 0;
        }
        if (!(flags(m) & kFlagInit)) {
            const uint32_t from = (flags(m) & kFlagLoop) ? dmem_read_u32(dm::kVolumeParams, 0) : state;
            dma_rdram_to_dmem(m.rdram, out, from, 31);
        }
    }
    for (int r : {kMask1, kMask2, kFactors, kShifted, kShifted + 1, kShifted + 2, kShifted + 3, kShifted + 4,
                  kShifted + 5, kShifted + 6}) {
        vu::set_reg(v, r, _mm_setzero_si128());
    }
    vu::lqv(v, kConst, dm::kConstants, 0);
    vu::ldv(v, kMask1, dm::kDecodeMasks, 0, 0);
    vu::ldv(v, kMask2, dm::kDecodeMasks, 0, 8);
    vu::ldv(v, kFactors, dm::kDecodeFactors, 0, 0);
    vu::ldv(v, kFactors, dm::kDecodeFactors, 0, 8);
    vu::lqv(v, kHistory, out, 1);
    uint32_t at = out + 32;
    while (count > 0) {
        const uint32_t header = dmem_byte(in);
        const uint32_t scale = header >> 4;
        const uint32_t entry_address = dm::kCodebook + 32 * (header & 15);
        vu::ldv(v, kData, in + 1, 0, 0);
        vu::lqv(v, kC1, entry_address, 0);
        vu::lqv(v, kC2, entry_address, 1);
        for (int k = 1; k <= 7; k++) {
            vu::lrv(v, kShifted + k - 1, entry_address + 32 - 2 * uint32_t(k), 0);
        }
        codes(v, kX1, 8, 9);
        codes(v, kX2, 10, 11);
        if (scale < 12) {
            vu::mtc2(v, 0x8000u >> (11 - scale), kScale, 0);
            vu::vmudm(v, kX1, kX1, kScale, 8);
            vu::vmudm(v, kX2, kX2, kScale, 8);
        }
        predict(v, kY, kHistory, kX1);
        predict(v, kZ, kY, kX2);
        vu::sqv(v, kY, at, 0);
        vu::sqv(v, kZ, at, 1);
        vu::set_reg(v, kHistory, vu::reg(v, kZ));
        at += 32;
        in += 9;
        count -= 32;
    }
    dma_dmem_to_rdram(m.rdram, at - 32, state, 31);
}

}  // namespace asp
