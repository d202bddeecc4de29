// The sound driver's voice slots: one sounding note on one synthesizer
// voice each. Starting, ending, fading and releasing a slot, its sustain
// volume, allocation with stealing by priority, and class 1's note on,
// note off and effect-send events.
#include "lib/sound_driver.h"

using namespace sound_driver;
using namespace sound_driver::class1;

namespace {

// Slot flags.
constexpr uint8_t kSlotInUse = 0x80, kReleasing = 0x40, kSustainPending = 0x20;
// Layer fields.
constexpr int kLayerPriority = 0x00, kLayerVolume = 0x01, kLowKey = 0x06, kHighKey = 0x07, kWaveIndex = 0x0A;
constexpr int kDecay = 0x0E, kRelease = 0x10, kSustain = 0x13;
constexpr int kLayerSize = 20, kWaveSize = 24, kProgramSize = 4;

uint8_t slot_flags(uint8_t* rdram, int32_t slot) {
    return MEM_BU(VoiceSlot::kFlags, slot);
}

void add_byte(uint8_t* rdram, int offset, int32_t record, int32_t delta) {
    MEM_B(offset, record) = int8_t(MEM_BU(offset, record) + delta);
}

// a0 = the synthesizer, a1 = the slot's synthesizer voice.
void voice_call(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* call, int32_t slot, int32_t a2 = 0, int32_t a3 = 0) {
    voice_args(rdram, ctx, slot);
    ctx->r6 = a2;
    ctx->r7 = a3;
    call(rdram, ctx);
}

// Fades the slot to silence over `ms` milliseconds; it ends when the
// driver time passes the end time.
void fade(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t slot, int32_t ms) {
    voice_call(rdram, ctx, func_800973F0, slot, 0);
    voice_call(rdram, ctx, func_80097190, slot, 0, ms * 1000);
    MEM_B(VoiceSlot::kFlags, slot) = int8_t((slot_flags(rdram, slot) | kReleasing) & ~kSustainPending);
    MEM_W(VoiceSlot::kTime, slot) = ADD32(now(rdram), ms);
}

// Starts the slot with the stack arguments of its start routine.
void start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t slot, int32_t channel, int32_t layer, int32_t wave, int32_t key,
           int32_t velocity) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x10, ctx->r29) = key;
    MEM_W(0x14, ctx->r29) = velocity;
    ctx->r4 = slot;
    ctx->r5 = channel;
    ctx->r6 = layer;
    ctx->r7 = wave;
    func_80092674(rdram, ctx);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

}  // namespace

// Starts slot a0 for channel a1 with layer a2, wave a3, key and velocity
// (stack); the voice starts last.
ZRV_FUNC void func_80092674(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t sp = S32(ctx->r29);
    const int32_t slot = S32(ctx->r4), channel = S32(ctx->r5), layer = S32(ctx->r6);
    MEM_B(VoiceSlot::kFlags, slot) = int8_t((slot_flags(rdram, slot) & 0x1F) + kSlotInUse + kSustainPending);
    MEM_B(VoiceSlot::kChannel, slot) = MEM_B(SeqChannel::kIndex, channel);
    MEM_B(VoiceSlot::kPriority, slot) = MEM_B(kLayerPriority, layer);
    MEM_B(VoiceSlot::kKey, slot) = int8_t(MEM_W(0x10, sp));
    MEM_B(VoiceSlot::kHeld, slot) = 0;
    MEM_W(VoiceSlot::kLayer, slot) = layer;
    MEM_W(VoiceSlot::kWave, slot) = S32(ctx->r7);
    MEM_B(VoiceSlot::kVelocity, slot) = int8_t(MEM_W(0x14, sp));
    MEM_W(VoiceSlot::kTime, slot) = now(rdram);
    add_byte(rdram, SeqChannel::kActiveSlots, channel, 1);
    add_byte(rdram, SoundDriver::kSlotsInUse, MEM_W(0, kDriver), 1);
    ctx->r4 = slot;
    func_800913A4(rdram, ctx);
}

// Ends slot a0: its voice stopped and freed; a stopped channel whose last
// slot this was is freed.
ZRV_FUNC void func_80092724(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t slot = S32(ctx->r4);
    voice_call(rdram, ctx, func_800972C0, slot);
    voice_call(rdram, ctx, func_80097340, slot);
    add_byte(rdram, SoundDriver::kSlotsInUse, MEM_W(0, kDriver), -1);
    const int32_t channel = channel_of(rdram, slot);
    add_byte(rdram, SeqChannel::kActiveSlots, channel, -1);
    const uint8_t flags = MEM_BU(SeqChannel::kFlags, channel);
    if (MEM_BU(SeqChannel::kActiveSlots, channel) == 0 && (flags & (SeqChannel::kStopped | SeqChannel::kMuted)) ==
                                                              SeqChannel::kStopped) {
        ctx->r4 = channel;
        func_8008FA5C(rdram, ctx);
    }
    MEM_B(VoiceSlot::kFlags, slot) = int8_t(slot_flags(rdram, slot) & ~(kSlotInUse | kReleasing | kSustainPending));
}

// Fades slot a0 out over a1 milliseconds.
ZRV_FUNC void func_80092838(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    fade(rdram, ctx, S32(ctx->r4), S32(ctx->r5));
}

// Releases slot a0 over its layer's release time.
ZRV_FUNC void func_800928FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t slot = S32(ctx->r4);
    fade(rdram, ctx, slot, MEM_HU(kRelease, MEM_W(VoiceSlot::kLayer, slot)));
}

// Ramps slot a0 to its sustain volume over the layer's decay time.
ZRV_FUNC void func_800929C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t slot = S32(ctx->r4);
    const int32_t channel = channel_of(rdram, slot), layer = MEM_W(VoiceSlot::kLayer, slot);
    const int32_t v = (MEM_BU(VoiceSlot::kVelocity, slot) * MEM_BU(kLayerVolume, layer) *
                       MEM_BU(SeqChannel::kVolume, channel) * (master(rdram, channel) + 5)) >> 14;
    const int32_t s = int16_t((v * MEM_BU(kSustain, layer)) >> 7);
    voice_call(rdram, ctx, func_80097190, slot, s, MEM_HU(kDecay, layer) * 1000);
    MEM_B(VoiceSlot::kFlags, slot) = int8_t(slot_flags(rdram, slot) & ~kSustainPending);
}

// A slot for (a0 channel, a1 layer, a2 wave, a3 key, velocity on the
// stack): the first free one, else the best candidate of the layer's
// priority or lower is stolen; with none the note is dropped.
ZRV_FUNC void func_80092B2C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4), layer = S32(ctx->r5), wave = S32(ctx->r6), key = S32(ctx->r7);
    const int32_t velocity = MEM_W(0x10, ctx->r29);
    const int32_t priority = MEM_BU(kLayerPriority, layer);
    int32_t candidate = 0, candidate_priority = 0;
    uint32_t candidate_time = 0;
    for (int32_t i = 0; i < MEM_W(0, kSlotCount); ++i) {
        const int32_t slot = slot_at(rdram, i);
        const uint8_t flags = slot_flags(rdram, slot);
        if ((flags & kSlotInUse) == 0) {
            start(rdram, ctx, slot, channel, layer, wave, key, velocity);
            return;
        }
        const int32_t p = MEM_BU(VoiceSlot::kPriority, slot);
        if (p > priority) {
            continue;
        }
        const bool releasing = (flags & kReleasing) != 0;
        const bool candidate_releasing = candidate != 0 && (slot_flags(rdram, candidate) & kReleasing) != 0;
        const uint32_t time = U32(MEM_W(VoiceSlot::kTime, slot));
        if (candidate == 0 || p < candidate_priority || (releasing && !candidate_releasing) ||
            (releasing == candidate_releasing && time < candidate_time)) {
            candidate = slot;
            candidate_priority = p;
            candidate_time = time;
        }
    }
    if (candidate != 0) {
        ctx->r4 = candidate;
        func_80092724(rdram, ctx);
        start(rdram, ctx, candidate, channel, layer, wave, key, velocity);
    }
}

// Class 1, note on (key, velocity): a slot for every layer of the
// channel's program whose key range holds the key.
ZRV_FUNC void func_80092D68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t key = operand(rdram, channel, 1), velocity = operand(rdram, channel, 2);
    const int32_t program = MEM_W(0, kPrograms) + kProgramSize * MEM_H(SeqChannel::kProgram, channel);
    const int32_t layers = MEM_BU(0x00, program), first = MEM_H(0x02, program);
    ctx->r29 = ADD32(ctx->r29, -0x18);
    for (int32_t i = 0; i < layers; ++i) {
        const int32_t layer = MEM_W(0, kLayers) + kLayerSize * (first + i);
        const int32_t wave = MEM_W(0, kWaves) + kWaveSize * MEM_H(kWaveIndex, layer);
        if (MEM_BU(kLowKey, layer) <= key && key <= MEM_BU(kHighKey, layer)) {
            MEM_W(0x10, ctx->r29) = velocity;
            ctx->r4 = channel;
            ctx->r5 = layer;
            ctx->r6 = wave;
            ctx->r7 = key;
            func_80092B2C(rdram, ctx);
        }
    }
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Class 1, note off (key): the channel's sounding slots of that key are
// released, or marked held while the hold is on.
ZRV_FUNC void func_80092EE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t key = operand(rdram, channel, 1), index = MEM_BU(SeqChannel::kIndex, channel);
    for (int32_t i = 0; i < MEM_W(0, kSlotCount); ++i) {
        const int32_t slot = slot_at(rdram, i);
        if ((slot_flags(rdram, slot) & (kSlotInUse | kReleasing)) != kSlotInUse ||
            MEM_BU(VoiceSlot::kKey, slot) != key || MEM_BU(VoiceSlot::kChannel, slot) != index) {
            continue;
        }
        if ((MEM_BU(SeqChannel::kFlags, channel) & SeqChannel::kHoldOff) != 0) {
            ctx->r4 = slot;
            func_800928FC(rdram, ctx);
        } else {
            MEM_B(VoiceSlot::kHeld, slot) = 1;
        }
    }
}

// Class 1, the effect-send byte: a new value is kept and posted to the
// channel's sounding voices.
ZRV_FUNC void func_80092518(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t value = operand(rdram, channel, 1);
    if (value == MEM_BU(SeqChannel::kSend, channel)) {
        return;
    }
    MEM_B(SeqChannel::kSend, channel) = int8_t(value);
    const int32_t active = MEM_BU(SeqChannel::kActiveSlots, channel), index = MEM_BU(SeqChannel::kIndex, channel);
    int32_t handled = 0;
    for (int32_t i = 0; i < MEM_W(0, kSlotCount) && handled < active; ++i) {
        const int32_t slot = slot_at(rdram, i);
        if ((slot_flags(rdram, slot) & kSlotInUse) != 0 && MEM_BU(VoiceSlot::kChannel, slot) == index) {
            voice_call(rdram, ctx, func_80097230, slot, value);
            handled += 1;
        }
    }
}

// Class 1's empty event handler.
ZRV_FUNC void func_8009266C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}
