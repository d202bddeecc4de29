// The audio command interpreter: fetches the task's command list into DMEM
// in chunks of up to 320 bytes, dispatches each command through the data
// segment's jump table and runs the simple commands itself.

#include "recompiled/aspMain.h"
#include "rsp/aspMain/audio_microcode.h"

namespace asp {
namespace {

// Labels of the loop that are not jump targets.
constexpr uint32_t kDecode = 0x10000;
// These labels lie above 0xFFFF, while jump_target yields at most 0x1FFF for a known target, so no
// value from the jump table can land on kDecode, kNext or kFetch.
constexpr uint32_t kNext = 0x10001;
constexpr uint32_t kFetch = 0x10002;
constexpr uint32_t kUnknown = 0x10003;

// The label a computed jump to v reaches: bits above 11 are ignored.
uint32_t jump_target(uint32_t v) {
    // Keeping 12 bits and setting bit 12 folds aliases together: 0x0470 and 0xFFFF1470 both become
    // 0x1470. A handler added to the dispatch switch in aspMain must be listed here too, or its
    // jump ends as kUnknown.
    const uint32_t t = (v & 0xFFF) | 0x1000;
    switch (t) {
    case 0x10C0: case 0x1118: case 0x1130: case 0x1178: case 0x11DC: case 0x1214: case 0x1240:
    case 0x1254: case 0x1280: case 0x1294: case 0x12BC: case 0x12D0: case 0x12EC: case 0x1328:
    case 0x138C: case 0x140C: case 0x144C: case 0x1470: case 0x14FC: case 0x16F8: case 0x170C:
    case 0x1790: case 0x1868: case 0x187C: case 0x18C8: case 0x1B24: case 0x1B38: case 0x1B8C:
    case 0x1E10: case 0x1E24:
        return t;
    default:
        return kUnknown;
    }
}

uint32_t in_param() { return dmem_read_u16(dm::kIn, 0); }
uint32_t out_param() { return dmem_read_u16(dm::kOut, 0); }
uint32_t count_param() { return dmem_read_u16(dm::kCount, 0); }

// The top byte of w1 picks the table entry and the low 24 bits become the base that resolve() adds
// to later offsets.
void SetSegment(Microcode& m) {
    const uint32_t w1 = m.r[reg::kW1];
    dmem_write_u32(dm::kSegments + 4 * (w1 >> 24), 0, w1 & 0xFFFFFF);
}

// Buffer offsets are stored already rebased to kBuffers, so an offset of 0x140 is kept as 0x700
// and the users of in_param and out_param add nothing. The count is a plain byte length and is
// stored unchanged.
void SetBuffers(Microcode& m) {
    const uint32_t w1 = m.r[reg::kW1];
    if (flags(m) & kFlagAux) {
        dmem_write_u16(dm::kAuxDryRight, 0, w0_low(m) + dm::kBuffers);
        dmem_write_u16(dm::kAuxWetLeft, 0, (w1 >> 16) + dm::kBuffers);
        dmem_write_u16(dm::kAuxWetRight, 0, (w1 & 0xFFFF) + dm::kBuffers);
    } else {
        dmem_write_u16(dm::kIn, 0, w0_low(m) + dm::kBuffers);
        dmem_write_u16(dm::kOut, 0, (w1 >> 16) + dm::kBuffers);
        dmem_write_u16(dm::kCount, 0, w1 & 0xFFFF);
    }
}

// The flags are tested in priority order: aux wins over volume, and volume over the target and
// rate pair. Flags 0x06 set the left volume, 0x02 the left target and rate, and 0x00 the right
// target and rate.
void SetVolume(Microcode& m) {
    const uint32_t f = flags(m), w1 = m.r[reg::kW1];
    if (f & kFlagAux) {
        dmem_write_u16(dm::kDryAmount, 0, w0_low(m));
        dmem_write_u16(dm::kWetAmount, 0, w1 & 0xFFFF);
    } else if (f & kFlagVolume) {
        dmem_write_u16((f & kFlagLoop) ? dm::kLeftVolume : dm::kRightVolume, 0, w0_low(m));
    } else if (f & kFlagLoop) {
        dmem_write_u16(dm::kLeftTarget, 0, w0_low(m));
        dmem_write_u32(dm::kLeftRate, 0, w1);
    } else {
        dmem_write_u16(dm::kRightTarget, 0, w0_low(m));
        dmem_write_u32(dm::kRightRate, 0, w1);
    }
}

void LoadBuffer(Microcode& m) {
    const uint32_t n = count_param();
    // The transfer takes the byte count minus one, so a zero count must be skipped: n - 1 would
    // wrap to 0xFFFFFFFF.
    if (n != 0) {
        dma_rdram_to_dmem(m.rdram, in_param(), resolve(m.r[reg::kW1]), n - 1);
    }
}

void SaveBuffer(Microcode& m) {
    const uint32_t n = count_param();
    if (n != 0) {
        dma_dmem_to_rdram(m.rdram, out_param(), resolve(m.r[reg::kW1]), n - 1);
    }
}

// The size comes from this command's w0, not from the count that SetBuffers stored.
void LoadCodebook(Microcode& m) {
    dma_rdram_to_dmem(m.rdram, dm::kCodebook, resolve(m.r[reg::kW1]), w0_low(m) - 1);
}

// Blocks of 16 bytes until n (rounded up to 16) is used up.
void ClearBuffer(Microcode& m) {
    // Signed, because the last step may go below zero: 20 runs 20, 4, -12, which clears 32 bytes.
    int32_t n = int32_t(m.r[reg::kW1] & 0xFFFF);
    uint32_t a = w0_low(m) + dm::kBuffers;
    if (n == 0) {
        return;
    }
    do {
        for (uint32_t k = 0; k < 16; k++) {
            dmem_byte(a + k) = 0;
        }
        a += 16;
        n -= 16;
    } while (n > 0);
}

void MoveBuffer(Microcode& m) {
    const uint32_t w1 = m.r[reg::kW1];
    int32_t n = int32_t(w1 & 0xFFFF);
    uint32_t from = w0_low(m) + dm::kBuffers, to = (w1 >> 16) + dm::kBuffers;
    if (n == 0) {
        return;
    }
    // Each block is read whole before it is written, so overlap inside a block does no harm.
    // Blocks go from low to high addresses, so with the target 16 bytes above the source, the
    // second pass reads what the first one wrote.
    do {
        uint8_t block[16];
        for (uint32_t k = 0; k < 16; k++) {
            block[k] = dmem_byte(from + k);
        }
        for (uint32_t k = 0; k < 16; k++) {
            dmem_byte(to + k) = block[k];
        }
        from += 16;
        to += 16;
        n -= 16;
    } while (n > 0);
}

// The count is the bytes per input channel, so the output takes twice as much: a count of 32 makes
// two passes and writes 64 bytes, ordered left, right, left, right.
void InterleaveBuffers(Microcode& m) {
    const uint32_t w1 = m.r[reg::kW1];
    int32_t n = int32_t(count_param());
    uint32_t left = (w1 >> 16) + dm::kBuffers, right = (w1 & 0xFFFF) + dm::kBuffers, out = out_param();
    if (n == 0) {
        return;
    }
    RspVectorState& v = m.v;
    do {
        vu::lqv(v, 1, left, 0);
        vu::lqv(v, 2, right, 0);
        // Element 0 is the top lane: the high halves hold the first samples.
        vu::set_reg(v, 3, _mm_unpackhi_epi16(vu::reg(v, 2), vu::reg(v, 1)));
        vu::set_reg(v, 4, _mm_unpacklo_epi16(vu::reg(v, 2), vu::reg(v, 1)));
        vu::sqv(v, 3, out, 0);
        vu::sqv(v, 4, out, 1);
        left += 16;
        right += 16;
        out += 32;
        n -= 16;
    } while (n > 0);
}

// o = clamp16((2·o·K + 0x8000 + 2·i·gain) >> 16), K the constant's element 6.
void MixBuffer(Microcode& m) {
    const uint32_t w1 = m.r[reg::kW1];
    int32_t n = int32_t(count_param());
    uint32_t in = (w1 >> 16) + dm::kBuffers, out = (w1 & 0xFFFF) + dm::kBuffers;
    if (n == 0) {
        return;
    }
    RspVectorState& v = m.v;
    vu::lqv(v, 31, dm::kConstants, 0);
    vu::mtc2(v, w0_low(m), 30, 0);
    do {
        for (int half = 0; half < 2; half++) {
            vu::lqv(v, 1, out, half);
            vu::lqv(v, 2, in, half);
            vu::vmulf(v, 1, 1, 31, 14);
            vu::vmacf(v, 1, 2, 30, 8);
            vu::sqv(v, 1, out, half);
        }
        in += 32;
        out += 32;
        n -= 32;
    } while (n > 0);
}

// The address is resolved now, so a later SetSegment does not change it. The word overlaps the
// left target and the first half of the left rate, so this command and SetVolume overwrite each
// other's values.
void SetLoopState(Microcode& m) { dmem_write_u32(dm::kVolumeParams, 0, resolve(m.r[reg::kW1])); }

}  // namespace
}  // namespace asp

zrv::rsp::RspExitReason aspMain(uint8_t* rdram, uint32_t) {
    using namespace asp;
    Microcode m{};
    m.rdram = rdram;
    uint32_t* r = m.r;
    r[reg::kList] = dmem_read_u32(dm::kListAddress, 0);
    r[reg::kListLeft] = dmem_read_u32(dm::kListLength, 0);
    // The first fetch returns through the segment clear at 0x10C0. Later fetches return to 0x1130,
    // which keeps the segment bases set so far.
    r[reg::kReturn] = 0x10C0;
    int jump_line = 0;
    // A computed jump: the label it reaches, or the failure path.
    auto jump = [&](uint32_t value, int line) {
        // The raw value and the source line are kept for the report in kUnknown.
        r[reg::kJump] = value;
        jump_line = line;
        return jump_target(value);
    };
    uint32_t label = kFetch;
    for (;;) {
        switch (label) {
        case kFetch: {
            // A list of 800 bytes is fetched as 320, 320 and 160. kDecode moves kList on with each
            // command, so it already points at the next chunk here.
            const uint32_t length = r[reg::kListLeft] <= dm::kChunkSize ? r[reg::kListLeft] : dm::kChunkSize;
            dma_rdram_to_dmem(rdram, dm::kChunk, r[reg::kList], length - 1);
            r[reg::kChunkLeft] = length;
            label = 0x1178;
            break;
        }
        case 0x1178:
            r[reg::kCommand] = dm::kChunk;
            label = jump(r[reg::kReturn], __LINE__);
            break;
        case 0x10C0:
            // Sixteen words fill 0x320 to 0x35F, ending just below kIn.
            for (uint32_t n = 0; n < 16; n++) {
                dmem_write_u32(dm::kSegments + 4 * n, 0, 0);
            }
            label = 0x1130;
            break;
        case 0x1130:
            r[reg::kCommand] = dm::kChunk;
            label = kDecode;
            break;
        case kDecode: {
            r[reg::kList] += 8;
            r[reg::kListLeft] -= 8;
            r[reg::kChunkLeft] -= 8;
            r[reg::kW0] = dmem_read_u32(r[reg::kCommand], 0);
            r[reg::kW1] = dmem_read_u32(r[reg::kCommand], 4);
            r[reg::kCommand] += 8;
            // Shifting by 23 rather than 24 leaves the command number doubled, as an offset into
            // halfwords: w0 = 0x08000000 gives 0x10 and reads the entry at 0x020. The mask drops
            // the number's top bit. Sign extension does not matter, since jump_target keeps only
            // the low 12 bits.
            const uint32_t handler = uint32_t(dmem_read_s16(dm::kJumpTable + ((r[reg::kW0] >> 23) & 0xFE), 0));
            label = jump(handler, __LINE__);
            break;
        }
        case kNext:
            // The chunk is used up before the list is checked. Both tests are signed because a
            // length that is not a multiple of 8 steps past zero: 12 goes to 4, then -4, and ends
            // after two commands.
            if (int32_t(r[reg::kChunkLeft]) > 0) {
                label = kDecode;
            } else if (int32_t(r[reg::kListLeft]) <= 0) {
                return zrv::rsp::RspExitReason::NormalEnd;
            } else {
                r[reg::kReturn] = 0x1130;
                label = kFetch;
            }
            break;
        case kUnknown:
            report_unhandled_jump(r[reg::kJump], __FILE__, jump_line, r);
            return zrv::rsp::RspExitReason::UnhandledJumpTarget;
        default:
            // A command handler or a continuation; each goes on to the next command.
            switch (label) {
            case 0x1470: DecodeSamples(m, Entry::Start); break;
            case 0x14FC: DecodeSamples(m, Entry::AfterLoad); break;
            case 0x11DC: ClearBuffer(m); break;
            case 0x1B38: EnvelopeMix(m, Entry::Start); break;
            case 0x1B8C: EnvelopeMix(m, Entry::AfterLoad); break;
            case 0x1214: LoadBuffer(m); break;
            case 0x187C: Resample(m, Entry::Start); break;
            case 0x18C8: Resample(m, Entry::AfterLoad); break;
            case 0x1254: SaveBuffer(m); break;
            case 0x12D0: SetSegment(m); break;
            case 0x12EC: SetBuffers(m); break;
            case 0x1328: SetVolume(m); break;
            case 0x140C: MoveBuffer(m); break;
            case 0x1294: LoadCodebook(m); break;
            case 0x1E24: MixBuffer(m); break;
            case 0x138C: InterleaveBuffers(m); break;
            case 0x170C: PoleFilter(m, Entry::Start); break;
            case 0x1790: PoleFilter(m, Entry::AfterLoad); break;
            case 0x144C: SetLoopState(m); break;
            default: break;  // 0x1118 and the points after a transfer or a state save
            }
            label = kNext;
            break;
        }
    }
}
