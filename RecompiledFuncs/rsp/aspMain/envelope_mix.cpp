// EnvelopeMix: one voice's samples into dry and wet, left and right outputs,
// with volumes that ramp per block by a 16.16 rate toward their targets.
// Volumes and parameters of a running voice travel in an 80-byte record.
#include "rsp/aspMain/audio_microcode.h"

namespace asp {
namespace {

constexpr uint32_t kSavedL = 0xF90, kSavedLf = 0xFA0, kSavedR = 0xFB0, kSavedRf = 0xFC0, kSavedV = 0xFD0;

// Vector registers.
constexpr int kZero = 0, kX = 1, kO = 2, kDry = 3, kWet = 4, kDh = 5, kDl = 6, kVolume = 7, kTemp = 8;
constexpr int kL = 16, kLf = 17, kR = 18, kRf = 19;
constexpr int kE = 24, kK = 25, kT = 26, kV = 27;

// A channel's elements of the parameter vector V.
struct Channel {
    int volume, fraction;  // registers
    int target, rate, rate_fraction;  // elements of V
};
constexpr Channel kLeft{kL, kLf, 0, 1, 2};
constexpr Channel kRight{kR, kRf, 3, 4, 5};

// The first block's ramp from volume v toward v × rate, per lane weighted
// by E (start) and T (fraction of the step).
void start_ramp(RspVectorState& v, const Channel& c, uint32_t volume_address) {
    vu::lsv(v, kVolume, volume_address, 0, 14);
    vu::vmudm(v, kTemp, kVolume, kV, 8 + c.rate_fraction);
    vu::vmadh(v, kDh, kVolume, kV, 8 + c.rate);
    vu::vmadn(v, kDl, kVolume, kZero, 0);
    vu::vsubc(v, kDl, kDl, kZero, 0);
    vu::vsub(v, kDh, kDh, kVolume, 15);
    vu::vmudl(v, kTemp, kT, kDl, 15);
    vu::vmadn(v, kTemp, kT, kDh, 15);
    vu::vmadh(v, c.volume, kE, kVolume, 15);
    vu::vmadn(v, c.fraction, kZero, kZero, 0);
}

// Rising rates stop at the target from below (unsigned minimum), others
// from above (signed maximum); only the integer parts are clamped.
void clamp(RspVectorState& v, const Channel& c) {
    if (int16_t(vu::element(v, kV, c.rate)) >= 1) {
        vu::vcl(v, c.volume, c.volume, kV, 8 + c.target);
    } else {
        vu::vge(v, c.volume, c.volume, kV, 8 + c.target);
    }
}

// (H:F) × (rate integer:fraction) in 16.16.
void advance(RspVectorState& v, const Channel& c) {
    vu::vmudl(v, kTemp, c.fraction, kV, 8 + c.rate_fraction);
    vu::vmadm(v, kTemp, c.volume, kV, 8 + c.rate_fraction);
    vu::vmadn(v, kTemp, c.fraction, kV, 8 + c.rate);
    vu::vmadh(v, c.volume, c.volume, kV, 8 + c.rate);
    vu::vmadn(v, c.fraction, kZero, kZero, 0);
}

// o = clamp16((2·o·k6 + 0x8000 + 2·x·g) >> 16).
void mix_into(RspVectorState& v, uint32_t o, int gain) {
    vu::lqv(v, kO, o, 0);
    vu::vmulf(v, kO, kO, kK, 14);
    vu::vmacf(v, kO, kX, gain, 0);
    vu::sqv(v, kO, o, 0);
}

void mix(RspVectorState& v, const Channel& c, uint32_t dry, uint32_t wet) {
    vu::vmulf(v, kDry, c.volume, kV, 14);
    vu::vmulf(v, kWet, c.volume, kV, 15);
    mix_into(v, dry, kDry);
    mix_into(v, wet, kWet);
}

}  // namespace

void EnvelopeMix(Microcode& m, Entry entry) {
    RspVectorState& v = m.v;
    const uint32_t f = flags(m);
    const uint32_t state = resolve(m.r[reg::kW1]);
    uint32_t in = dmem_read_u16(dm::kIn, 0);
    uint32_t dry_left = dmem_read_u16(dm::kOut, 0), dry_right = dmem_read_u16(dm::kAuxDryRight, 0);
    const bool aux = f & kFlagAux;
    uint32_t wet_left = aux ? dmem_read_u16(dm::kAuxWetLeft, 0) : dm::kDiscard;
    uint32_t wet_right = aux ? dmem_read_u16(dm::kAuxWetRight, 0) : dm::kDiscard;
    const uint32_t wet_step = aux ? 16 : 0;
    int32_t count = int32_t(dmem_read_u16(dm::kCount, 0));
    auto next_block = [&] {
        in += 16;
        dry_left += 16;
        dry_right += 16;
        wet_left += wet_step;
        wet_right += wet_step;
        count -= 16;
    };

    vu::set_reg(v, kZero, _mm_setzero_si128());
    vu::lqv(v, kE, 0x050, 0);
    vu::lqv(v, kK, dm::kConstants, 0);
    vu::lqv(v, kT, 0x0B0, 0);
    if (entry == Entry::Start && (f & kFlagInit)) {
        vu::lqv(v, kV, dm::kVolumeParams, 0);
        start_ramp(v, kLeft, dm::kLeftVolume);
        start_ramp(v, kRight, dm::kRightVolume);
        vu::lqv(v, kX, in, 0);
        clamp(v, kLeft);
        clamp(v, kRight);
        mix(v, kLeft, dry_left, wet_left);
        mix(v, kRight, dry_right, wet_right);
        next_block();
        advance(v, kLeft);
    } else {
        if (entry == Entry::Start) {
            dma_rdram_to_dmem(m.rdram, dm::kWork, state, 79);
        }
        vu::lqv(v, kL, kSavedL, 0);
        vu::lqv(v, kLf, kSavedLf, 0);
        vu::lqv(v, kR, kSavedR, 0);
        vu::lqv(v, kRf, kSavedRf, 0);
        vu::lqv(v, kV, kSavedV, 0);
    }
    do {
        vu::lqv(v, kX, in, 0);
        clamp(v, kLeft);
        advance(v, kRight);
        clamp(v, kRight);
        vu::sqv(v, kL, kSavedL, 0);
        vu::sqv(v, kLf, kSavedLf, 0);
        mix(v, kLeft, dry_left, wet_left);
        advance(v, kLeft);
        mix(v, kRight, dry_right, wet_right);
        next_block();
    } while (count > 0);
    vu::sqv(v, kR, kSavedR, 0);
    vu::sqv(v, kRf, kSavedRf, 0);
    vu::sqv(v, kV, kSavedV, 0);
    dma_dmem_to_rdram(m.rdram, dm::kWork, state, 79);
}

}  // namespace asp
