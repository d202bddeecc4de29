// The aux bus pull, the output stage (its parameters and the pull that
// interleaves the dry buffers into the frame's output), and the reverb:
// its delay line saves and loads, modulated output taps, low-pass filter
// commands, the pull that runs its sections and its parameters.
#include <bit>
#include <cmath>
#include <utility>

#include "lib/audio_node_calls.h"
#include "recompiled/funcs.h"

namespace {

// AudioFilter and node fields.
constexpr int kSource = 0x00;
constexpr int kInputCount = 0x14, kInputs = 0x1C, kStageOutput = 0x14;
// ReverbEffect fields.
constexpr int kDelayBase = 0x14, kPosition = 0x18, kDelayLength = 0x1C, kSections = 0x20, kSectionCount = 0x24;
constexpr int32_t kSectionSize = 40;
// ReverbSection fields.
constexpr int kInputTap = 0x00, kOutputTap = 0x04, kFeedForward = 0x08, kFeedback = 0x0A, kGain = 0x0C;
constexpr int kRate = 0x10, kPhase = 0x14, kDrift = 0x18, kDepth = 0x1C, kFilter = 0x20, kModulator = 0x24;
// ReverbLowPass and ReverbModulator fields.
constexpr int kCutoff = 0x00, kFilterGain = 0x02, kFilterTable = 0x08, kFilterState = 0x28, kFilterFirst = 0x2C;
constexpr int kModulatorState = 0x14, kCarry = 0x20, kModulatorFirst = 0x24;
// DMEM buffers.
constexpr uint32_t kWorkA = 0x000, kWorkB = 0x140, kTapInput = 0x280, kDryLeft = 0x440, kDryRight = 0x580;
constexpr uint32_t kSendLeft = 0x6C0, kSendRight = 0x800;
// Game data.
constexpr int32_t kRateScale = int32_t(0x800F9B20), kDepthScale = int32_t(0x800F9B28);

float load_float(uint8_t* rdram, int32_t address) { return std::bit_cast<float>(MEM_W(0, address)); }
void store_float(uint8_t* rdram, int32_t address, float v) { MEM_W(0, address) = std::bit_cast<int32_t>(v); }

struct Commands {
    uint8_t* rdram;
    int32_t at;
    void put(uint32_t w0, uint32_t w1) { audio_lib::put_command(rdram, at, w0, w1); }
    void clear(uint32_t dmem, uint32_t bytes) { put(0x02000000 | dmem, bytes); }
    void buffers(uint32_t in, uint32_t out, uint32_t bytes) {
        put(0x08000000 | (in & 0xFFFF), (out << 16) | (bytes & 0xFFFF));
    }
    void mix(int32_t gain, uint32_t in, uint32_t out) { put(0x0C000000 | (U32(gain) & 0xFFFF), (in << 16) | out); }
};

uint32_t physical(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t address) {
    ctx->r4 = address;
    osVirtualToPhysical_zrv(rdram, ctx);
    return U32(ctx->r2);
}

// Delay-line transfer (a0 effect, a1 position, a2 buffer, a3 count, stack:
// position in the list) split at the end of the delay line.
template <bool Save>
void delay_transfer(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t effect = S32(ctx->r4);
    int32_t p = S32(ctx->r5);
    const uint32_t buffer = U32(ctx->r6);
    const int32_t n = 2 * S32(ctx->r7);
    Commands c{rdram, MEM_W(0x30, sp)};
    const int32_t base = MEM_W(kDelayBase, effect), length = 2 * MEM_W(kDelayLength, effect);
    const int32_t end = base + length;
    const uint32_t transfer = Save ? 0x06000000 : 0x04000000;
    auto place = [&](uint32_t dmem, int32_t bytes, int32_t where) {
        if (Save) {
            c.buffers(0, dmem, U32(bytes));
        } else {
            c.buffers(dmem, 0, U32(bytes));
        }
        c.put(transfer, physical(rdram, ctx, where));
    };
    if (p < base) {
        p += length;
    }
    if (p + n > end) {
        const int32_t k = (end - p) & ~1, r = (p + n - end) & ~1;
        place(buffer, k, p);
        place(buffer + U32(k), r, base);
        c.buffers(0, 0, U32(n));
    } else {
        place(buffer, n, p);
        if (!Save) {
            c.buffers(0, 0, U32(n));
        }
    }
    ctx->r2 = c.at;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// A delay-line save or load through the translated routine.
int32_t delay(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool save, int32_t effect, int32_t position, uint32_t buffer,
              int32_t count, int32_t at) {
    ctx->r4 = effect;
    ctx->r5 = position;
    ctx->r6 = S32(buffer);
    ctx->r7 = count;
    MEM_W(0x10, ctx->r29) = at;
    if (save) {
        func_8009E530(rdram, ctx);
    } else {
        func_8009E6B8(rdram, ctx);
    }
    return S32(ctx->r2);
}

}  // namespace

// Aux bus pull: clears both send buffers, then pulls every input.
ZRV_FUNC void func_8009C9F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t bus = S32(ctx->r4), out = S32(ctx->r5), count = S32(ctx->r6), offset = S32(ctx->r7);
    Commands c{rdram, MEM_W(0x30, sp)};
    c.clear(kSendLeft, U32(2 * count));
    c.clear(kSendRight, U32(2 * count));
    int32_t at = c.at;
    for (int32_t i = 0; i < MEM_W(kInputCount, bus); i++) {
        at = audio_lib::node_pull(rdram, ctx, MEM_W(4 * i, MEM_W(kInputs, bus)), out, count, offset, at);
    }
    ctx->r2 = at;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Output stage parameters: 1 the source, 6 the output address; v0 = 0.
ZRV_FUNC void func_8009CAD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (S32(ctx->r5) == 1) {
        MEM_W(kSource, ctx->r4) = S32(ctx->r6);
    } else if (S32(ctx->r5) == 6) {
        MEM_W(kStageOutput, ctx->r4) = S32(ctx->r6);
    }
    ctx->r2 = 0;
}

// Output stage pull: the source, then the dry buffers interleaved and saved
// to the output address.
ZRV_FUNC void func_8009CB04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t stage = S32(ctx->r4), count = S32(ctx->r6);
    Commands c{rdram, audio_lib::node_pull(rdram, ctx, MEM_W(kSource, stage), S32(ctx->r5), count, S32(ctx->r7), MEM_W(0x30, sp))};
    c.buffers(0, 0, U32(2 * count));
    c.put(0x0D000000, (kDryLeft << 16) | kDryRight);
    c.buffers(0, 0, U32(4 * count));
    c.put(0x06000000, physical(rdram, ctx, MEM_W(kStageOutput, stage)));
    ctx->r2 = c.at;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Modulation step of section a0 over a1 samples: f0 = a triangle between
// -depth and +depth as the phase runs through (-2, 2].
ZRV_FUNC void func_8009E3D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t section = S32(ctx->r4);
    float phase = load_float(rdram, section + kPhase) +
                  MUL_S(CVT_S_W(U32(ctx->r5)), load_float(rdram, section + kRate));
    if (CVT_D_S(phase) > 2.0) {
        phase = CVT_S_D(CVT_D_S(phase) - 4.0);
    }
    store_float(rdram, section + kPhase, phase);
    ctx->f0.fl = MUL_S(std::fabs(phase) - 1.0f, load_float(rdram, section + kDepth));
}

// Low-pass commands of filter a0 over DMEM buffer a1 for a2 samples at list
// position a3; v0 = the new position.
ZRV_FUNC void func_8009E478(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t filter = S32(ctx->r4);
    const uint32_t buffer = U32(ctx->r5);
    const int32_t count = S32(ctx->r6);
    Commands c{rdram, S32(ctx->r7)};
    c.buffers(buffer, buffer, U32(2 * count));
    c.put(0x0B000000 | 32, physical(rdram, ctx, filter + kFilterTable));
    const uint32_t first = U32(MEM_W(kFilterFirst, filter)) & 0xFF;
    c.put(0x0E000000 | (first << 16) | MEM_HU(kFilterGain, filter),
          physical(rdram, ctx, MEM_W(kFilterState, filter)));
    MEM_W(kFilterFirst, filter) = 0;
    ctx->r2 = c.at;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Delay-line save of DMEM buffer a2 (a3 samples) at position a1.
ZRV_FUNC void func_8009E530(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    delay_transfer<true>(rdram, ctx);
}

// Delay-line load from position a1 into DMEM buffer a2.
ZRV_FUNC void func_8009E6B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    delay_transfer<false>(rdram, ctx);
}

// Output tap of section a1 into DMEM buffer a2 for a3 samples: a plain
// delay-line load, or with a modulator a load resampled by the oscillator's
// pitch change, its fractional carry and drift kept in the records.
ZRV_FUNC void func_8009E844(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t effect = S32(ctx->r4), section = S32(ctx->r5), count = S32(ctx->r7);
    const uint32_t buffer = U32(ctx->r6);
    int32_t at = MEM_W(0x30, sp);
    const int32_t position = MEM_W(kPosition, effect);
    const int32_t modulator = MEM_W(kModulator, section);
    if (modulator == 0) {
        at = delay(rdram, ctx, false, effect, position - 2 * MEM_W(kOutputTap, section), buffer, count, at);
    } else {
        const int32_t span = SUB32(MEM_W(kOutputTap, section), MEM_W(kInputTap, section));
        ctx->r4 = section;
        ctx->r5 = count;
        func_8009E3D0(rdram, ctx);
        float d = DIV_S(ctx->f0.fl, CVT_S_W(U32(span)));
        d = DIV_S(CVT_S_W(U32(TRUNC_W_S(MUL_S(d, 32768.0f)))), 32768.0f);
        const float ratio = CVT_S_D(1.0 - CVT_D_S(d));
        const float f = load_float(rdram, modulator + kCarry) + MUL_S(CVT_S_W(U32(count)), ratio);
        const int32_t m = TRUNC_W_S(f);
        store_float(rdram, modulator + kCarry, f - CVT_S_W(U32(m)));
        const int32_t q = position + 2 * (MEM_W(kDrift, section) - MEM_W(kOutputTap, section));
        const int32_t a = q & 6;
        at = delay(rdram, ctx, false, effect, q - a, kTapInput, m + (q & 7) / 2, at);
        Commands c{rdram, at};
        c.buffers(kTapInput + U32(a), buffer, U32(2 * count));
        const uint32_t first = U32(MEM_W(kModulatorFirst, modulator)) & 0xFF;
        c.put(0x05000000 | (first << 16) | (U32(TRUNC_W_S(MUL_S(ratio, 32768.0f))) & 0xFFFF),
              physical(rdram, ctx, MEM_W(kModulatorState, modulator)));
        MEM_W(kModulatorFirst, modulator) = 0;
        MEM_W(kDrift, section) = MEM_W(kDrift, section) + m - count;
        at = c.at;
    }
    ctx->r2 = at;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Effect parameter a1 of reverb a0 to the word at a2: section (a1 - 2) / 8,
// field (a1 - 2) & 7; v0 = 0.
ZRV_FUNC void func_8009EA68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t effect = S32(ctx->r4), p = S32(ctx->r5) - 2;
    const int32_t value = MEM_W(0, ctx->r6);
    const int32_t section = MEM_W(kSections, effect) + kSectionSize * (p / 8);
    switch (U32(p & 7)) {
    case 0: MEM_W(kInputTap, section) = value; break;
    case 1: MEM_W(kOutputTap, section) = value; break;
    case 2: MEM_H(kFeedback, section) = value; break;
    case 3: MEM_H(kFeedForward, section) = value; break;
    case 4: MEM_H(kGain, section) = value; break;
    case 5:
        store_float(rdram, section + kRate, DIV_S(CVT_S_W(U32(value)), load_float(rdram, kRateScale)));
        break;
    case 6: {
        const uint32_t span = U32(MEM_W(kOutputTap, section)) - U32(MEM_W(kInputTap, section));
        const double g = std::bit_cast<double>(LD(0, kDepthScale));
        store_float(rdram, section + kDepth, CVT_S_D(DIV_D(MUL_D(CVT_D_W(U32(value)), double(span)), g)));
        break;
    }
    case 7:
        if (MEM_W(kFilter, section) != 0) {
            MEM_H(kCutoff, MEM_W(kFilter, section)) = value;
        }
        break;
    default:
        switch_error(__func__, 0x8009EA68, 0x800F9B00);
    }
    ctx->r2 = 0;
}

// Reverb node parameters: 1 sets the source; v0 = 0.
ZRV_FUNC void func_8009EC80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (S32(ctx->r5) == 1) {
        MEM_W(kSource, ctx->r4) = S32(ctx->r6);
    }
    ctx->r2 = 0;
}

// Reverb pull: the sends mixed to mono into the delay line, every section's
// taps, feed-forward, feedback, filter and gain into the wet output, which
// replaces the send buffer.
ZRV_FUNC void func_8009EC98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t effect = S32(ctx->r4), count = S32(ctx->r6);
    const uint32_t n = U32(2 * count);
    int32_t at = audio_lib::node_pull(rdram, ctx, MEM_W(kSource, effect), S32(ctx->r5), count, S32(ctx->r7), MEM_W(0x30, sp));
    Commands c{rdram, at};
    c.buffers(0, 0, n);
    c.mix(S32(0xDA83), kSendLeft, kSendLeft);
    c.mix(0x5A82, kSendRight, kSendLeft);
    const int32_t position = MEM_W(kPosition, effect);
    at = delay(rdram, ctx, true, effect, position, kSendLeft, count, c.at);
    c.at = at;
    c.clear(kSendRight, n);
    uint32_t a = kWorkA, b = kWorkB;
    int32_t previous = 0;
    for (int32_t s = 0; s < MEM_BU(kSectionCount, effect); s++) {
        const int32_t section = MEM_W(kSections, effect) + kSectionSize * s;
        const int32_t in = position - 2 * MEM_W(kInputTap, section);
        const int32_t out = position - 2 * MEM_W(kOutputTap, section);
        const bool modulated = MEM_W(kModulator, section) != 0, filtered = MEM_W(kFilter, section) != 0;
        if (in == previous) {
            std::swap(a, b);
        } else {
            c.at = delay(rdram, ctx, false, effect, in, a, count, c.at);
        }
        ctx->r4 = effect;
        ctx->r5 = section;
        ctx->r6 = S32(b);
        ctx->r7 = count;
        MEM_W(0x10, sp) = c.at;
        func_8009E844(rdram, ctx);
        c.at = S32(ctx->r2);
        if (const int32_t ff = MEM_H(kFeedForward, section); ff != 0) {
            c.mix(ff, a, b);
            if (!modulated && !filtered) {
                c.at = delay(rdram, ctx, true, effect, out, b, count, c.at);
            }
        }
        if (const int32_t fb = MEM_H(kFeedback, section); fb != 0) {
            c.mix(fb, b, a);
            c.at = delay(rdram, ctx, true, effect, in, a, count, c.at);
        }
        if (filtered) {
            ctx->r4 = MEM_W(kFilter, section);
            ctx->r5 = S32(b);
            ctx->r6 = count;
            ctx->r7 = c.at;
            func_8009E478(rdram, ctx);
            c.at = S32(ctx->r2);
        }
        if (!modulated) {
            c.at = delay(rdram, ctx, true, effect, out, b, count, c.at);
        }
        if (const int32_t gain = MEM_H(kGain, section); gain != 0) {
            c.mix(gain, b, kSendRight);
        }
        previous = position + 2 * MEM_W(kOutputTap, section);
    }
    int32_t next = position + S32(n);
    if (next > MEM_W(kDelayBase, effect) + 2 * MEM_W(kDelayLength, effect)) {
        next -= 2 * MEM_W(kDelayLength, effect);
    }
    MEM_W(kPosition, effect) = next;
    c.put(0x0A000000 | kSendRight, (kSendLeft << 16) | (n & 0xFFFF));
    ctx->r2 = c.at;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}
