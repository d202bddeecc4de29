// The synthesizer driver: the set-up that allocates and connects the node
// graph (output stage, aux and main bus, the optional reverb, every
// physical voice's loader, resampler and envelope mixer, the update pool),
// the audio frame that runs the due clients and builds the command list in
// passes of at most 160 samples, client registration and the end-of-frame
// recycling of freed physical voices.
#include <bit>

#include "lib/audio_node_calls.h"
#include "recompiled/funcs.h"

using audio_lib::allocate;

namespace {

constexpr int32_t kActiveSynth = int32_t(0x800F8670);
constexpr int32_t kSamplesPerUsec = int32_t(0x800F97F8);  // double K

// SynthDriver fields.
constexpr int kClients = 0x00, kFreeVoices = 0x04, kFreedVoices = 0x14;
constexpr int kUpdateTime = 0x1C, kSampleTime = 0x20, kDmaNew = 0x24, kHeap = 0x28, kUpdatePool = 0x2C;
constexpr int kMainBus = 0x30, kAuxBusses = 0x34, kOutputStage = 0x38, kVoiceCount = 0x3C, kAuxCount = 0x40;
constexpr int kOutputRate = 0x44, kPassSize = 0x48;
// SynthConfig fields.
constexpr int kConfigVoices = 0x04, kConfigUpdates = 0x08, kConfigDmaNew = 0x10, kConfigHeap = 0x14;
constexpr int kConfigRate = 0x18, kConfigEffect = 0x1C;
// SynthClient fields.
constexpr int kClientNext = 0x00, kClientHandler = 0x08, kClientTime = 0x10;
// PhysicalVoice fields.
constexpr int kVoiceOwner = 0x08, kVoiceMixerAddress = 0x0C, kLoader = 0x10, kResampler = 0x58, kMixer = 0x8C;
constexpr int32_t kPhysicalVoiceSize = 220, kUpdateSize = 28;
// AudioFilter fields.
constexpr int kPull = 0x04;

// The client whose next call is soonest (the first of equal ones); its time
// becomes the update time.
int32_t soonest_client(uint8_t* rdram, int32_t driver) {
    int32_t best = 0x7FFFFFFF, soonest = 0;
    const int32_t now = MEM_W(kSampleTime, driver);
    for (int32_t c = MEM_W(kClients, driver); c != 0; c = MEM_W(kClientNext, c)) {
        const int32_t diff = SUB32(MEM_W(kClientTime, c), now);
        if (diff < best) {
            best = diff;
            soonest = c;
        }
    }
    MEM_W(kUpdateTime, driver) = MEM_W(kClientTime, soonest);
    return soonest;
}

}  // namespace

// Set-up of driver a0 from configuration a1. Allocations are not checked:
// the game's heap is sized for them.
ZRV_FUNC void func_80096A90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t driver = S32(ctx->r4), config = S32(ctx->r5);
    const int32_t heap = MEM_W(kConfigHeap, config);
    const int32_t n = MEM_W(kConfigVoices, config);
    MEM_W(kClients, driver) = 0;
    MEM_W(kSampleTime, driver) = 0;
    MEM_W(kUpdateTime, driver) = 0;
    MEM_W(kVoiceCount, driver) = n;
    MEM_W(kPassSize, driver) = 160;
    MEM_W(kOutputRate, driver) = MEM_W(kConfigRate, config);
    MEM_W(kDmaNew, driver) = MEM_W(kConfigDmaNew, config);

    const int32_t stage = allocate(rdram, ctx, heap, 1, 28);
    ctx->r4 = stage;
    func_8009A5A0(rdram, ctx);
    MEM_W(kOutputStage, driver) = stage;

    const int32_t aux = allocate(rdram, ctx, heap, 1, 76);
    MEM_W(kAuxBusses, driver) = aux;
    MEM_W(kAuxCount, driver) = 1;
    int32_t sources = allocate(rdram, ctx, heap, n, 4);
    ctx->r4 = aux;
    ctx->r5 = sources;
    ctx->r6 = n;
    func_8009A638(rdram, ctx);

    const int32_t main = allocate(rdram, ctx, heap, 1, 32);
    MEM_W(kMainBus, driver) = main;
    sources = allocate(rdram, ctx, heap, n, 4);
    ctx->r4 = main;
    ctx->r5 = sources;
    ctx->r6 = n;
    func_8009A5E4(rdram, ctx);
    // The graph ends in the output stage pulling the main bus; the steps as
    // written leave that link out, the stage's parameter 1 makes it.
    audio_lib::node_parameter(rdram, ctx, stage, 1, main);

    if (MEM_BU(kConfigEffect, config) != 0) {
        ctx->r4 = driver;
        ctx->r5 = 0;
        ctx->r6 = config;
        ctx->r7 = heap;
        func_8009AD20(rdram, ctx);
    } else {
        audio_lib::node_parameter(rdram, ctx, main, 2, aux);
    }

    for (int offset = kFreeVoices; offset < kFreedVoices + 8; offset += 4) {
        MEM_W(offset, driver) = 0;
    }
    const int32_t voices = allocate(rdram, ctx, heap, n, kPhysicalVoiceSize);
    for (int32_t i = 0; i < n; i++) {
        const int32_t v = voices + kPhysicalVoiceSize * i;
        ctx->r4 = v;
        ctx->r5 = driver + kFreeVoices;
        func_80096570(rdram, ctx);
        MEM_W(kVoiceOwner, v) = 0;
        ctx->r4 = v + kLoader;
        ctx->r5 = MEM_W(kDmaNew, driver);
        ctx->r6 = heap;
        func_8009A714(rdram, ctx);
        audio_lib::node_parameter(rdram, ctx, v + kLoader, 1, 0);
        ctx->r4 = v + kResampler;
        ctx->r5 = heap;
        func_8009A68C(rdram, ctx);
        audio_lib::node_parameter(rdram, ctx, v + kResampler, 1, v + kLoader);
        ctx->r4 = v + kMixer;
        ctx->r5 = heap;
        func_8009A7BC(rdram, ctx);
        audio_lib::node_parameter(rdram, ctx, v + kMixer, 1, v + kResampler);
        audio_lib::node_parameter(rdram, ctx, aux, 2, v + kMixer);
        MEM_W(kVoiceMixerAddress, v) = v + kMixer;
    }

    const int32_t updates = MEM_W(kConfigUpdates, config);
    const int32_t records = allocate(rdram, ctx, heap, updates, kUpdateSize);
    for (int32_t i = 0; i < updates; i++) {
        const int32_t u = records + kUpdateSize * i;
        MEM_W(0, u) = MEM_W(kUpdatePool, driver);
        MEM_W(kUpdatePool, driver) = u;
    }
    MEM_W(kHeap, driver) = heap;
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Audio frame (a0 command list, a1 word for the command count, a2 output
// buffer, a3 samples): the clients due within the frame run at their
// times, then the output stage is pulled pass by pass; v0 = the position
// after the last command.
ZRV_FUNC void func_80096808(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x28);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x24, sp) = S32(ctx->r31);
    const int32_t start = S32(ctx->r4), count_word = S32(ctx->r5);
    int32_t output = S32(ctx->r6);
    const int32_t samples = S32(ctx->r7);
    const int32_t driver = MEM_W(0, kActiveSynth);
    auto finish = [&](int32_t position) {
        ctx->r2 = position;
        ctx->r31 = MEM_W(0x24, sp);
        ctx->r29 = ADD32(ctx->r29, 0x28);
    };
    if (MEM_W(kClients, driver) == 0) {
        MEM_W(0, count_word) = 0;
        return finish(start);
    }
    for (int32_t c = soonest_client(rdram, driver);
         SUB32(MEM_W(kClientTime, c), MEM_W(kSampleTime, driver)) < samples; c = soonest_client(rdram, driver)) {
        MEM_W(kUpdateTime, driver) = MEM_W(kUpdateTime, driver) & ~15;
        ctx->r4 = c;
        LOOKUP_FUNC(MEM_W(kClientHandler, c))(rdram, ctx);
        const float usec_rate = MUL_S(CVT_S_W(U32(ctx->r2)), CVT_S_W(U32(MEM_W(kOutputRate, driver))));
        const double k = std::bit_cast<double>(LD(0, kSamplesPerUsec));
        const float due = CVT_S_D(DIV_D(CVT_D_S(usec_rate), k) + 0.5);
        MEM_W(kClientTime, c) = ADD32(MEM_W(kClientTime, c), TRUNC_W_S(due));
    }
    const int32_t stage = MEM_W(kOutputStage, driver);
    const int32_t slot = sp + 0x18;
    MEM_H(0, slot) = 0;
    int32_t position = start;
    for (int32_t remaining = samples; remaining > 0;) {
        const int32_t n = remaining < MEM_W(kPassSize, driver) ? remaining : MEM_W(kPassSize, driver);
        MEM_W(0, position) = 0x07000000;
        MEM_W(4, position) = 0;
        audio_lib::node_parameter(rdram, ctx, stage, 6, output);
        ctx->r4 = stage;
        ctx->r5 = slot;
        ctx->r6 = n;
        ctx->r7 = MEM_W(kSampleTime, driver);
        MEM_W(0x10, sp) = position + 8;
        LOOKUP_FUNC(MEM_W(kPull, stage))(rdram, ctx);
        position = S32(ctx->r2);
        MEM_W(kSampleTime, driver) = ADD32(MEM_W(kSampleTime, driver), n);
        remaining -= n;
        output = ADD32(output, 4 * n);
    }
    MEM_W(0, count_word) = (position - start) >> 3;
    ctx->r4 = driver;
    func_80096758(rdram, ctx);
    finish(position);
}

// Registers client a1 with driver a0: it runs first in the next frame.
ZRV_FUNC void func_80096D90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t driver = S32(ctx->r4), client = S32(ctx->r5);
    ctx->r4 = 1;
    osSetIntMask_zrv(rdram, ctx);
    MEM_W(0x18, sp) = S32(ctx->r2);
    MEM_W(kClientTime, client) = MEM_W(kSampleTime, driver);
    MEM_W(kClientNext, client) = MEM_W(kClients, driver);
    MEM_W(kClients, driver) = client;
    ctx->r4 = MEM_W(0x18, sp);
    osSetIntMask_zrv(rdram, ctx);
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Moves every physical voice freed during the frame to the free list.
ZRV_FUNC void func_80096758(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t driver = S32(ctx->r4);
    for (int32_t v; (v = MEM_W(kFreedVoices, driver)) != 0;) {
        ctx->r4 = v;
        func_80096540(rdram, ctx);
        ctx->r4 = v;
        ctx->r5 = driver + kFreeVoices;
        func_80096570(rdram, ctx);
    }
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Clears the first word of a0 (the driver's client list, at its close).
ZRV_FUNC void func_8009A560(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, ctx->r4) = 0;
}
