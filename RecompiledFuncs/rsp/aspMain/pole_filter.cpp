// PoleFilter: a recursive filter over blocks of eight samples, with the
// coefficient rows h1 and h2 from the codebook area and the last two
// outputs kept in an 8-byte record.
#include "rsp/aspMain/audio_microcode.h"

namespace asp {
namespace {

constexpr uint32_t kH1Row = dm::kCodebook, kH2Row = dm::kCodebook + 16;

// Vector registers.
constexpr int kX = 1, kY = 2, kState = 3, kLow = 6, kHigh = 7;
constexpr int kShifted = 8;  // kShifted + k - 1: hs moved up by k lanes, k = 1..7
constexpr int kH1 = 16, kH2 = 17, kHs = 18, kConst = 24, kScale = 28;
constexpr int kGain = 13;  // selector of the constant's element 5, replaced by g

}  // namespace

void PoleFilter(Microcode& m, Entry entry) {
    RspVectorState& v = m.v;
    uint32_t in = dmem_read_u16(dm::kIn, 0);
    uint32_t out = dmem_read_u16(dm::kOut, 0);
    int32_t count = int32_t(dmem_read_u16(dm::kCount, 0));
    const uint32_t gain = w0_low(m);
    const uint32_t state = resolve(m.r[reg::kW1]);
    for (int r = kShifted; r < kShifted + 7; r++) {
        vu::set_reg(v, r, _mm_setzero_si128());
    }
    if (count == 0) {
        return;
    }
    if (entry == Entry::Start) {
        if (flags(m) & kFlagInit) {
            // Bytes 4-7 (l1, l2) keep what DMEM holds there.
            for (uint32_t k = 0; k < 4; k++) {
                dmem_byte(dm::kWork + k) = 0;
            }
        } else {
            dma_rdram_to_dmem(m.rdram, dm::kWork, state, 7);
        }
    }
    vu::ldv(v, kState, dm::kWork, 0, 0);
    vu::lqv(v, kH1, kH1Row, 0);
    vu::lqv(v, kH2, kH2Row, 0);
    // hs = (h2 × (g << 2)) >> 16, left in the codebook area.
    vu::mtc2(v, gain << 2, kScale, 0);
    vu::vmudm(v, kHs, kH2, kScale, 8);
    vu::sqv(v, kHs, kH2Row, 0);
    for (int k = 1; k <= 7; k++) {
        vu::lrv(v, kShifted + k - 1, kH2Row + 16 - 2 * uint32_t(k), 0);
    }
    vu::lqv(v, kConst, dm::kConstants, 0);
    vu::mtc2(v, gain, kConst, 10);
    vu::mtc2(v, 4, kScale, 0);
    // l1 and l2: elements 2 and 3 of the record, then 6 and 7 of the output.
    int prior = kState, l1 = 10, l2 = 11;
    do {
        vu::lqv(v, kX, in, 0);
        vu::vmudh(v, kLow, kH1, prior, l1);
        vu::vmadh(v, kLow, kH2, prior, l2);
        for (int j = 0; j < 7; j++) {
            vu::vmadh(v, kLow, kShifted + j, kX, 8 + j);
        }
        vu::vmadh(v, kLow, kX, kConst, kGain);
        vu::vsar_mid(v, kLow);
        vu::vsar_high(v, kHigh);
        vu::vmudn(v, kY, kLow, kScale, 8);
        vu::vmadh(v, kY, kHigh, kScale, 8);
        vu::sqv(v, kY, out, 0);
        prior = kY, l1 = 14, l2 = 15;
        in += 16;
        out += 16;
        count -= 16;
    } while (count > 0);
    dma_dmem_to_rdram(m.rdram, out - 8, state, 7);
}

}  // namespace asp
