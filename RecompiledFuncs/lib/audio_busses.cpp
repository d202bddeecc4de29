// The shared end of the synthesizer's graph: the main and aux busses with
// their source lists, the main bus pull that clears the dry buffers and
// adds the wet ones after each source, the output stage's set-up, and the
// reverb built from a parameter table with its delay line, sections,
// modulators and low-pass records.
#include <bit>

#include "lib/audio_node_calls.h"
#include "recompiled/funcs.h"

using audio_lib::allocate;

namespace {

// Bus fields.
constexpr int kSourceCount = 0x14, kCapacity = 0x18, kSources = 0x1C;
constexpr int kPull = 0x04;
constexpr int32_t kAuxBusSize = 76, kEffectOffset = 0x20;
// SynthDriver and SynthConfig fields.
constexpr int kMainBus = 0x30, kAuxBusses = 0x34, kConfigEffect = 0x1C, kConfigTable = 0x20;
// ReverbEffect fields.
constexpr int kDelayStart = 0x14, kDelayPosition = 0x18, kDelayLength = 0x1C, kSections = 0x20;
constexpr int kSectionCount = 0x24, kEffectHandler = 0x28;
constexpr int32_t kSectionSize = 40;
// ReverbSection fields.
constexpr int kInput = 0x00, kOutput = 0x04, kFeedForward = 0x08, kFeedback = 0x0A, kGain = 0x0C;
constexpr int kRate = 0x10, kPhase = 0x14, kDrift = 0x18, kDepth = 0x1C, kLowPass = 0x20, kModulator = 0x24;
// ReverbLowPass fields.
constexpr int kCutoff = 0x00, kLowPassGain = 0x02, kCoefficients = 0x08, kLowPassState = 0x28, kLowPassFirst = 0x2C;
// Modulator (a resampler's layout) fields.
constexpr int kModulatorState = 0x14, kModulatorCarry = 0x20, kModulatorFirst = 0x24;

// Game data.
constexpr int32_t kRateScale = int32_t(0x800F9968);   // float F
constexpr int32_t kDepthScale = int32_t(0x800F9970);  // double G
constexpr int32_t kTables[] = {int32_t(0x800F87C0), int32_t(0x800F8828), int32_t(0x800F88D8),
                               int32_t(0x800F8900), int32_t(0x800F88B0)};
constexpr int32_t kOtherTable = int32_t(0x800F8928);

void header(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t node, uint32_t pull, uint32_t param, int32_t type) {
    ctx->r4 = node;
    ctx->r5 = S32(pull);
    ctx->r6 = S32(param);
    ctx->r7 = type;
    func_8009E3B0(rdram, ctx);
}

void init_bus(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t pull, uint32_t param, int32_t type) {
    const int32_t bus = S32(ctx->r4), sources = S32(ctx->r5), capacity = S32(ctx->r6);
    header(rdram, ctx, bus, pull, param, type);
    MEM_W(kSourceCount, bus) = 0;
    MEM_W(kCapacity, bus) = capacity;
    MEM_W(kSources, bus) = sources;
}

// Command 2 appends a source; the caller adds no more than the capacity.
void add_source(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (S32(ctx->r5) == 2) {
        const int32_t bus = S32(ctx->r4), count = MEM_W(kSourceCount, bus);
        MEM_W(4 * count, MEM_W(kSources, bus)) = S32(ctx->r6);
        MEM_W(kSourceCount, bus) = count + 1;
    }
    ctx->r2 = 0;
}

}  // namespace

// Main bus a0 with source array a1 of capacity a2.
ZRV_FUNC void func_8009A5E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    init_bus(rdram, ctx, 0x8009ADF0, 0x8009ADC0, 7);
}

// Main bus parameter routine: command 2 adds a source; v0 = 0.
ZRV_FUNC void func_8009ADC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    add_source(rdram, ctx);
}

// Main bus pull: clears both dry buffers, then after each source's pull
// adds the wet buffers into the dry ones at full gain.
ZRV_FUNC void func_8009ADF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t bus = S32(ctx->r4), out = S32(ctx->r5), n = S32(ctx->r6), time = S32(ctx->r7);
    int32_t position = MEM_W(0x30, sp);
    audio_lib::put_command(rdram, position, 0x02000440, U32(2 * n));
    audio_lib::put_command(rdram, position, 0x02000580, U32(2 * n));
    for (int32_t i = 0; i < MEM_W(kSourceCount, bus); i++) {
        const int32_t source = MEM_W(4 * i, MEM_W(kSources, bus));
        position = audio_lib::node_pull(rdram, ctx, source, out, n, time, position);
        audio_lib::put_command(rdram, position, 0x08000000, U32(2 * n) & 0xFFFF);
        audio_lib::put_command(rdram, position, 0x0C007FFF, 0x06C00440);
        audio_lib::put_command(rdram, position, 0x0C007FFF, 0x08000580);
    }
    ctx->r2 = position;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Aux bus a0 with source array a1 of capacity a2.
ZRV_FUNC void func_8009A638(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    init_bus(rdram, ctx, 0x8009C9F0, 0x8009C9C0, 6);
}

// Aux bus parameter routine: command 2 adds a source; v0 = 0.
ZRV_FUNC void func_8009C9C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    add_source(rdram, ctx);
}

// Output stage a0: no output address yet, first pass to come.
ZRV_FUNC void func_8009A5A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t stage = S32(ctx->r4);
    header(rdram, ctx, stage, 0x8009CB04, 0x8009CAD0, 3);
    MEM_W(0x14, stage) = 0;
    MEM_W(0x18, stage) = 1;
}

// Builds the reverb of aux bus a1 (s16) of driver a0 from configuration a2
// and heap a3, fed by that bus and feeding the main bus; v0 = the effect.
ZRV_FUNC void func_8009AD20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t driver = S32(ctx->r4);
    const int32_t aux = MEM_W(kAuxBusses, driver) + kAuxBusSize * int16_t(ctx->r5);
    const int32_t effect = aux + kEffectOffset;
    ctx->r4 = effect;
    ctx->r5 = ctx->r6;
    ctx->r6 = ctx->r7;
    alFxNew(rdram, ctx);
    audio_lib::node_parameter(rdram, ctx, effect, 1, aux);
    audio_lib::node_parameter(rdram, ctx, MEM_W(kMainBus, driver), 2, effect);
    ctx->r2 = effect;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Reverb a0 from the parameter table of configuration a1's effect type,
// with its records taken from heap a2.
ZRV_FUNC void alFxNew(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t effect = S32(ctx->r4), config = S32(ctx->r5), heap = S32(ctx->r6);
    header(rdram, ctx, effect, 0, 0x8009EC80, 5);
    MEM_W(kPull, effect) = S32(0x8009EC98);
    MEM_W(kEffectHandler, effect) = S32(0x8009EA68);
    const uint32_t index = MEM_BU(kConfigEffect, config) - 1u;
    int32_t table = kOtherTable;
    if (index < 6) {
        switch (index) {
        case 0: case 1: case 2: case 3: case 4:
            table = kTables[index];
            break;
        case 5:
            table = MEM_W(kConfigTable, config);
            break;
        default:
            switch_error(__func__, 0x8009A900, 0x800F9950);
        }
    }
    const int32_t count = MEM_W(0, table) & 0xFF;
    const int32_t length = MEM_W(4, table);
    MEM_B(kSectionCount, effect) = count;
    MEM_W(kDelayLength, effect) = length;
    const int32_t sections = allocate(rdram, ctx, heap, count, kSectionSize);
    MEM_W(kSections, effect) = sections;
    const int32_t delay = allocate(rdram, ctx, heap, length, 2);
    MEM_W(kDelayStart, effect) = delay;
    MEM_W(kDelayPosition, effect) = delay;
    // The game's 16-bit counter would never end for 65536 or more.
    for (uint32_t i = 0; i < U32(length); i++) {
        MEM_H(2 * int32_t(i), delay) = 0;
    }
    for (int32_t s = 0, k = 2; s < count; s++, k += 8) {
        const int32_t section = sections + kSectionSize * s;
        auto word = [&](int j) { return MEM_W(4 * (k + j), table); };
        MEM_W(kInput, section) = word(0);
        MEM_W(kOutput, section) = word(1);
        MEM_H(kFeedback, section) = word(2);
        MEM_H(kFeedForward, section) = word(3);
        MEM_H(kGain, section) = word(4);
        if (word(5) != 0) {
            const uint32_t span = U32(word(1)) - U32(word(0));
            const float f = std::bit_cast<float>(MEM_W(0, kRateScale));
            const double g = std::bit_cast<double>(LD(0, kDepthScale));
            MEM_W(kRate, section) = std::bit_cast<int32_t>(DIV_S(CVT_S_W(U32(word(5))), f));
            MEM_W(kPhase, section) = std::bit_cast<int32_t>(1.0f);
            MEM_W(kDrift, section) = 0;
            MEM_W(kDepth, section) =
                std::bit_cast<int32_t>(CVT_S_D(MUL_D(DIV_D(CVT_D_W(U32(word(6))), g), double(span))));
            const int32_t modulator = allocate(rdram, ctx, heap, 1, 52);
            MEM_W(kModulator, section) = modulator;
            MEM_W(kModulatorState, modulator) = allocate(rdram, ctx, heap, 1, 32);
            MEM_W(kModulatorCarry, modulator) = 0;
            MEM_W(kModulatorFirst, modulator) = 1;
        } else {
            MEM_W(kModulator, section) = 0;
        }
        if (word(7) != 0) {
            const int32_t low_pass = allocate(rdram, ctx, heap, 1, 48);
            MEM_W(kLowPass, section) = low_pass;
            MEM_W(kLowPassState, low_pass) = allocate(rdram, ctx, heap, 1, 8);
            MEM_H(kCutoff, low_pass) = word(7);
            ctx->r4 = low_pass;
            func_8009A860(rdram, ctx);
        } else {
            MEM_W(kLowPass, section) = 0;
        }
    }
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Low-pass record a0 from its cutoff: h = half the cutoff, gain 0x4000 - h,
// coefficient 8 = h and 8 + i = 16384 × (h / 16384)^(i + 1).
ZRV_FUNC void func_8009A860(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t low_pass = S32(ctx->r4);
    const int32_t h = int16_t(S32(U32(MEM_H(kCutoff, low_pass)) << 14) >> 15);
    MEM_H(kLowPassGain, low_pass) = 0x4000 - h;
    MEM_W(kLowPassFirst, low_pass) = 1;
    for (int i = 0; i < 8; i++) {
        MEM_H(kCoefficients + 2 * i, low_pass) = 0;
    }
    MEM_H(kCoefficients + 16, low_pass) = h;
    const double r = DIV_D(double(h), 16384.0);
    double power = r;
    for (int i = 1; i < 8; i++) {
        power = MUL_D(power, r);
        MEM_H(kCoefficients + 16 + 2 * i, low_pass) = TRUNC_W_D(MUL_D(16384.0, power));
    }
}
