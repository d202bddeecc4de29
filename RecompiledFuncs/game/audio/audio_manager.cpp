// The audio manager: the tuning values, the start-up that sizes and
// allocates everything the synthesizer needs, and the per-retrace frame:
// the previous frame's samples queued to the audio output, the next frame's
// command list built and its audio task filled.
#include <cstring>

#include "game/common/audio_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"

using namespace recompiled::game;
using namespace recompiled::game::audio;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kFetchSetup = int32_t(0x80089320);
constexpr int32_t kClientTimer = int32_t(0x80089534);

// SynthStartConfig (0x24 bytes).
constexpr int32_t kSynthVoices = 0x00;
constexpr int32_t kSynthVoices2 = 0x04;
constexpr int32_t kSynthUpdates = 0x08;
constexpr int32_t kSynthFetchSetup = 0x10;
constexpr int32_t kSynthHeap = 0x14;
constexpr int32_t kSynthRate = 0x18;
constexpr int32_t kSynthEffect = 0x1C;
constexpr int32_t kSynthEffectParams = 0x20;

// AudioStartConfig.
constexpr int32_t kStartFps = 0x00;
constexpr int32_t kStartRate = 0x04;
constexpr int32_t kStartListSize = 0x08;
constexpr int32_t kStartHeap = 0x0C;
constexpr int32_t kStartDriverWord = 0x10;
constexpr int32_t kStartEffect = 0x14;
constexpr int32_t kStartEffectParams = 0x18;
constexpr int32_t kChorusEffect = 6;

// The audio task (offsets from the AudioFrame).
constexpr int32_t kAudioTaskType = 2;
constexpr int32_t kBootCode = int32_t(0x8009F260);
constexpr int32_t kBootCodeSize = 0xD0;
constexpr int32_t kMicrocode = int32_t(0x800A0740);
constexpr int32_t kMicrocodeData = int32_t(0x800FA330);
constexpr int32_t kMicrocodeDataSize = 0x800;

float f32_of(int32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

int32_t bits_of(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float u32_to_f32(int32_t v) {
    return float(U32(v));
}

// Clears a fresh block of the heap.
int32_t take_cleared(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t heap, int32_t size, const char* what) {
    const int32_t block = take_from_heap(rdram, ctx, heap, size, what);
    ctx->r4 = block;
    ctx->r5 = 0;
    ctx->r6 = size;
    func_800886E0(rdram, ctx);
    return block;
}

using StartFrame = StackFrame<0x48, 0>;  // SynthStartConfig at sp + 0x18
using SizesFrame = StackFrame<0x20, 0>;
using AudioFrameFrame = StackFrame<0x20, 0>;  // command count at sp + 0x18

}  // namespace

// Stores the low byte of a1 into a2 bytes from a0.
ZRV_FUNC void func_800886E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r8 = 0; U32(ctx->r8) != U32(ctx->r6); ctx->r8 = ADD32(ctx->r8, 1)) {
        MEM_B(0, ADD32(ctx->r4, ctx->r8)) = S32(ctx->r5);
    }
}

// a0 milliseconds at the rate in a1 (f32 bits) as samples, truncated
// toward zero and rounded down to a multiple of 8.
ZRV_FUNC void func_800887B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const float q = float(S32(ctx->r4)) * (f32_of(S32(ctx->r5)) / 1000.0f);
    ctx->r8 = get_cop1_cs();
    set_cop1_cs(1);
    const int32_t n = CVT_W_S(q);
    set_cop1_cs(U32(ctx->r8));
    ctx->r2 = S32(n & ~7);
}

// Audio start-up from the AudioStartConfig at a0: the read queue, the
// synthesizer's start record, the output rate, the effect's durations in
// samples, the sizes and allocations, the driver's client, the driver.
ZRV_FUNC void func_800887FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StartFrame::enter(rdram, ctx);
    const int32_t c = S32(ctx->r4);
    const int32_t s = ADD32(ctx->r29, 0x18);
    ctx->r4 = read_queue;
    ctx->r5 = read_messages;
    ctx->r6 = 8;
    osCreateMesgQueue_zrv(rdram, ctx);
    MEM_W(0, frame_index) = 0;
    MEM_W(0, previous_frame) = 0;
    ctx->r4 = MEM_W(kStartDriverWord, c);
    func_800910C8(rdram, ctx);

    MEM_W(kSynthVoices, s) = MEM_W(0, max_voices);
    MEM_W(kSynthVoices2, s) = MEM_W(0, max_voices);
    MEM_W(kSynthUpdates, s) = MEM_W(0, max_updates);
    MEM_W(kSynthFetchSetup, s) = kFetchSetup;
    MEM_B(kSynthEffect, s) = MEM_B(kStartEffect + 3, c);
    ctx->r4 = MEM_W(kStartRate, c);
    func_80091090(rdram, ctx);
    ctx->r4 = MEM_W(kStartRate, c);
    osAiSetFrequency_zrv(rdram, ctx);
    MEM_W(kSynthRate, s) = S32(ctx->r2);
    MEM_W(kSynthHeap, s) = MEM_W(kStartHeap, c);

    if (MEM_BU(kSynthEffect, s) == kChorusEffect) {
        // Word 0: sections; word 1: total length; then sections of 8
        // words whose first two are durations too.
        const int32_t p = MEM_W(kStartEffectParams, c);
        const float rate = u32_to_f32(MEM_W(kStartRate, c));
        auto to_samples = [&](int32_t at) {
            ctx->r4 = MEM_W(0, at);
            ctx->r5 = bits_of(rate);
            func_800887B0(rdram, ctx);
            MEM_W(0, at) = S32(ctx->r2);
        };
        to_samples(ADD32(p, 4));
        for (int32_t i = 0; i < MEM_W(0, p); ++i) {
            const int32_t section = ADD32(p, 8 + 32 * i);
            to_samples(section);
            to_samples(ADD32(section, 4));
        }
        MEM_W(kSynthEffectParams, s) = p;
    }

    ctx->r4 = s;
    ctx->r5 = c;
    func_800889F0(rdram, ctx);
    func_800894E0(rdram, ctx);
    func_80089984(rdram, ctx);
    MEM_W(0, manager_active) = 1;
    StartFrame::leave(rdram, ctx);
}

// Frame sizes from the rate actually set (a0 SynthStartConfig) and the
// frames per second (a1 AudioStartConfig), every block the synthesizer and
// the fetch cache use, then the synthesizer's start.
ZRV_FUNC void func_800889F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    SizesFrame::enter(rdram, ctx);
    const int32_t s = S32(ctx->r4), c = S32(ctx->r5);
    const int32_t heap = MEM_W(kSynthHeap, s);

    const float q = u32_to_f32(MEM_W(kSynthRate, s)) / f32_of(MEM_W(kStartFps, c));
    ctx->r8 = get_cop1_cs();
    set_cop1_cs(1);
    int32_t n = CVT_W_S(q);
    set_cop1_cs(U32(ctx->r8));
    ctx->r9 = get_cop1_cs();  // the conversion's flag check; not used
    if (n < 0) {
        n = -1;
    }
    MEM_W(0, nominal_frame) = n;
    if (u32_to_f32(n) < q) {
        n = ADD32(n, 1);
        MEM_W(0, nominal_frame) = n;
    }
    if ((n & 15) != 0) {
        n = ADD32(n & ~15, 16);
        MEM_W(0, nominal_frame) = n;
    }
    MEM_W(0, minimum_frame) = SUB32(n, 16);
    MEM_W(0, maximum_frame) = ADD32(ADD32(n, MEM_W(0, spare_frames)), 16);

    const int32_t voices = MEM_W(0, max_voices);
    MEM_W(0, voice_area) = take_cleared(rdram, ctx, heap, voices * 0x1C, "the voice records");
    MEM_W(0, voice_bytes) = take_cleared(rdram, ctx, heap, voices, "the voice bytes");

    const int32_t buffers = MEM_W(0, fetch_buffer_count);
    const int32_t descriptors =
        take_cleared(rdram, ctx, heap, buffers * kBufDescriptorSize, "the sample-fetch descriptors");
    MEM_W(0, cache_descriptors) = descriptors;
    MEM_W(kBufNext, descriptors) = 0;
    MEM_W(kBufPrev, descriptors) = 0;
    MEM_W(kBufData, descriptors) =
        take_cleared(rdram, ctx, heap, MEM_W(0, fetch_buffer_size), "a sample-fetch buffer");
    for (int32_t i = 0; i < buffers - 1; ++i) {
        const int32_t d = ADD32(descriptors, i * kBufDescriptorSize);
        ctx->r4 = ADD32(d, kBufDescriptorSize);
        ctx->r5 = d;
        func_80096570(rdram, ctx);
        MEM_W(kBufDescriptorSize + kBufData, d) =
            take_cleared(rdram, ctx, heap, MEM_W(0, fetch_buffer_size), "a sample-fetch buffer");
    }

    const int32_t list_size = MEM_W(kStartListSize, c);
    for (int i = 0; i < 2; ++i) {
        MEM_W(4 * i, command_lists) = take_cleared(rdram, ctx, heap, list_size * 8, "a command list");
    }
    MEM_W(0, list_capacity) = list_size;
    for (int i = 0; i < 3; ++i) {
        const int32_t f = take_cleared(rdram, ctx, heap, kFrameSize, "an audio frame");
        MEM_W(4 * i, audio_frames) = f;
        MEM_W(kFrameBuffer, f) = take_cleared(rdram, ctx, heap, MEM_W(0, maximum_frame) * 4, "an output buffer");
    }

    const int32_t requests = MEM_W(0, fetch_request_count);
    MEM_W(0, fetch_requests) =
        take_cleared(rdram, ctx, heap, requests * FetchRequest::size, "the sample-fetch requests");
    MEM_W(0, fetch_messages) = take_cleared(rdram, ctx, heap, requests * 4, "the sample-fetch messages");
    ctx->r4 = fetch_queue;
    ctx->r5 = MEM_W(0, fetch_messages);
    ctx->r6 = requests;
    osCreateMesgQueue_zrv(rdram, ctx);

    ctx->r4 = synth_record;
    ctx->r5 = s;
    func_800965CC(rdram, ctx);
    SizesFrame::leave(rdram, ctx);
}

// The retrace's audio: v0 = the task of the next AudioFrame, 0 before the
// start-up has finished. Frames rotate 0, 1, 2; the command lists alternate
// on retraces that produced a task.
ZRV_FUNC void func_80088F04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_W(0, manager_active) == 0) {
        ctx->r2 = 0;
        return;
    }
    const int32_t index = MEM_W(0, frame_index);
    const int32_t f = MEM_W(4 * index, audio_frames);
    ctx->r4 = f;
    func_80088FB0(rdram, ctx);
    MEM_W(0, previous_frame) = f;
    MEM_W(0, frame_index) = index == 2 ? 0 : index + 1;
    if (ctx->r2 != 0) {
        MEM_W(0, list_index) = MEM_W(0, list_index) == 0 ? 1 : 0;
    }
}

// One audio frame into the AudioFrame at a0: the cache aged, the previous
// frame queued for output, the sample count from the output's backlog, the
// command list built and the task filled; v0 = the task (a0 + 8).
ZRV_FUNC void func_80088FB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    AudioFrameFrame::enter(rdram, ctx);
    const int32_t f = S32(ctx->r4);
    func_80089354(rdram, ctx);
    ctx->r4 = MEM_W(kFrameBuffer, f);
    osVirtualToPhysical_zrv(rdram, ctx);
    const int32_t phys = S32(ctx->r2);

    const int32_t previous = MEM_W(0, previous_frame);
    if (previous != 0) {
        ctx->r4 = MEM_W(kFrameBuffer, previous);
        ctx->r5 = MEM_H(kFrameSamples, previous) * 4;
        osAiSetNextBuffer_zrv(rdram, ctx);
    }
    osAiGetLength_zrv(rdram, ctx);
    const int32_t left = S32(U32(ctx->r2) >> 2);
    const int32_t x = ADD32(SUB32(MEM_W(0, nominal_frame), left), MEM_W(0, spare_frames));
    MEM_H(kFrameSamples, f) = S32(ADD32(x & 0xFFF0, 16));
    // A backlog past nominal + spare makes x negative and the count reads
    // back out of range: it is kept within what the buffers were sized for.
    const int32_t count = MEM_H(kFrameSamples, f);
    if (count < MEM_W(0, minimum_frame)) {
        MEM_H(kFrameSamples, f) = MEM_W(0, minimum_frame);
    } else if (count > MEM_W(0, maximum_frame)) {
        MEM_H(kFrameSamples, f) = MEM_W(0, maximum_frame);
    }

    const int32_t list = MEM_W(4 * MEM_W(0, list_index), command_lists);
    const int32_t commands = ADD32(ctx->r29, 0x18);
    ctx->r4 = list;
    ctx->r5 = commands;
    ctx->r6 = phys;
    ctx->r7 = MEM_H(kFrameSamples, f);
    func_80096808(rdram, ctx);
    const int32_t end = S32(ctx->r2);
    if (U32(MEM_W(0, list_capacity)) < U32(MEM_W(0, commands))) {
        ctx->r4 = overflow_message;
        ctx->r5 = 0;
        ctx->r6 = 0;
        func_8008F31C(rdram, ctx);
    }

    const int32_t task = ADD32(f, kFrameTask);
    MEM_W(0x00, task) = kAudioTaskType;
    MEM_W(0x04, task) = 0;
    MEM_W(0x08, task) = kBootCode;
    MEM_W(0x0C, task) = kBootCodeSize;
    MEM_W(0x10, task) = kMicrocode;
    MEM_W(0x18, task) = kMicrocodeData;
    MEM_W(0x1C, task) = kMicrocodeDataSize;
    MEM_W(0x30, task) = list;
    MEM_W(0x34, task) = (SUB32(end, list) >> 3) * 8;
    MEM_W(0x38, task) = 0;
    MEM_W(0x3C, task) = 0;
    ctx->r2 = task;
    AudioFrameFrame::leave(rdram, ctx);
}

// Does nothing with its two arguments but keep them in the caller's
// argument area.
ZRV_FUNC void func_800894A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0x0, ctx->r29) = S32(ctx->r4);
    MEM_W(0x4, ctx->r29) = S32(ctx->r5);
}

// Audio shut-down: the driver system stopped, then the synthesizer closed.
ZRV_FUNC void func_800894B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 1;
    func_800899E8(rdram, ctx);
    ctx->r4 = synth_record;
    func_80096594(rdram, ctx);
}

// Registers the sound driver's client (timer 0x80089534) with the
// synthesizer.
ZRV_FUNC void func_800894E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0x00, client_record) = 0;
    MEM_W(0x04, client_record) = MEM_W(0, client_data);
    MEM_W(0x08, client_record) = kClientTimer;
    MEM_W(0x0C, client_record) = 0;
    MEM_W(0x10, client_record) = 0;
    ctx->r4 = MEM_W(0, synth_driver);
    ctx->r5 = client_record;
    func_80096D90(rdram, ctx);
}

// The client's timer: one driver tick; v0 = 8333 microseconds to the next.
ZRV_FUNC void func_80089534(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8008F4D8(rdram, ctx);
    ctx->r2 = 8333;
}

// Sets the tuning values whose mask bits (request word 0) are set.
ZRV_FUNC void func_80089560(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t mask = U32(MEM_W(0, ctx->r4));
    for (int i = 0; i < kTuningCount; ++i) {
        if ((mask & (1u << i)) != 0) {
            MEM_W(4 * i, tuning) = MEM_W(4 + 4 * i, ctx->r4);
        }
    }
}

// Fills the request at a0: mask 0 and all fourteen tuning values.
ZRV_FUNC void func_80089728(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, ctx->r4) = 0;
    for (int i = 0; i < kTuningCount; ++i) {
        MEM_W(4 + 4 * i, ctx->r4) = MEM_W(4 * i, tuning);
    }
}
