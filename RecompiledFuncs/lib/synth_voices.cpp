// Synthesizer voices: binding a voice to a physical voice (recycled, free
// or stolen by priority), freeing it, and the timed updates (start, pitch,
// volume, pan, stop) posted to its envelope mixer from the pool of update
// records.
#include "lib/audio_node_calls.h"
#include "recompiled/funcs.h"

namespace {

constexpr int32_t kActiveSynth = int32_t(0x800F8670);
// SynthDriver fields.
constexpr int kFreeVoices = 0x04, kUsedVoices = 0x0C, kFreedVoices = 0x14, kUpdateTime = 0x1C, kUpdatePool = 0x2C;
// SynthVoice fields.
constexpr int kPhysical = 0x08, kVoiceWord = 0x0C, kVoiceHalf = 0x14, kPriority = 0x16, kEffectBus = 0x18;
constexpr int kUnity = 0x1A;
// VoiceConfig fields.
constexpr int kConfigPriority = 0x00, kConfigEffectBus = 0x02, kConfigUnity = 0x04;
// PhysicalVoice fields.
constexpr int kOwner = 0x08, kMixerAddress = 0x0C, kUpdateOffset = 0xD8;
// VoiceUpdate fields.
constexpr int kNext = 0x00, kTime = 0x04, kType = 0x08, kUpdateUnity = 0x0A, kUpdateValue = 0x0C;
constexpr int kRamp = 0x10, kStartPan = 0x12, kStartMix = 0x13, kStartRamp = 0x14, kStartWave = 0x18;
constexpr int32_t kStealOffset = 512, kStealRamp = 448;

// A record from the pool, or 0.
int32_t take_update(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800967D0(rdram, ctx);
    return S32(ctx->r2);
}

// Appends the record (type and time set) to the physical voice's mixer.
void post(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t physical, int32_t update, int32_t type, int32_t time) {
    MEM_W(kNext, update) = 0;
    MEM_W(kTime, update) = time;
    MEM_H(kType, update) = type;
    audio_lib::node_parameter(rdram, ctx, MEM_W(kMixerAddress, physical), 3, update);
}

int32_t update_time(uint8_t* rdram, int32_t driver, int32_t physical) {
    return ADD32(MEM_W(kUpdateTime, driver), MEM_W(kUpdateOffset, physical));
}

// The common form of the setters: nothing for an unbound voice or an
// empty pool; else `fill` writes the type's fields before the post.
template <typename Fill>
void post_for_voice(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t type, Fill fill) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t driver = S32(ctx->r4), voice = S32(ctx->r5);
    const int32_t physical = MEM_W(kPhysical, voice);
    if (physical != 0) {
        const int32_t update = take_update(rdram, ctx);
        if (update != 0) {
            fill(driver, voice, update);
            post(rdram, ctx, physical, update, type, update_time(rdram, driver, physical));
        }
    }
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Ramp microseconds in samples (a multiple of 16).
int32_t ramp_samples(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t driver, int32_t usec) {
    ctx->r4 = driver;
    ctx->r5 = usec;
    func_800966C8(rdram, ctx);
    return S32(ctx->r2);
}

void relink(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t node, int32_t after) {
    ctx->r4 = node;
    func_80096540(rdram, ctx);
    ctx->r4 = node;
    ctx->r5 = after;
    func_80096570(rdram, ctx);
}

}  // namespace

// v0 = an update record from the pool of the active driver (next cleared),
// or 0 when the pool is empty.
ZRV_FUNC void func_800967D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t driver = MEM_W(0, kActiveSynth);
    const int32_t update = MEM_W(kUpdatePool, driver);
    if (update != 0) {
        MEM_W(kUpdatePool, driver) = MEM_W(kNext, update);
        MEM_W(kNext, update) = 0;
    }
    ctx->r2 = update;
}

// Returns update record a0 to the pool.
ZRV_FUNC void func_800967B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t driver = MEM_W(0, kActiveSynth);
    MEM_W(kNext, ctx->r4) = MEM_W(kUpdatePool, driver);
    MEM_W(kUpdatePool, driver) = S32(ctx->r4);
}

// Physical voice a1 goes to driver a0's freed-during-frame list.
ZRV_FUNC void func_80096720(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    relink(rdram, ctx, S32(ctx->r5), S32(ctx->r4) + kFreedVoices);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// A physical voice for priority a2 into the word at a1: a recycled or free
// one (v0 = 0), else the lowest-priority one not being stolen already, the
// last of equals in the allocated list (v0 = 1). The word stays untouched
// when there is none.
ZRV_FUNC void func_80096DE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    const int32_t driver = S32(ctx->r4), result = S32(ctx->r5);
    int32_t bound = int16_t(ctx->r6);
    int32_t voice = MEM_W(kFreedVoices, driver);
    if (voice == 0) {
        voice = MEM_W(kFreeVoices, driver);
    }
    if (voice != 0) {
        relink(rdram, ctx, voice, driver + kUsedVoices);
        MEM_W(0, result) = voice;
        ctx->r2 = 0;
    } else {
        int32_t candidate = 0;
        for (int32_t v = MEM_W(kUsedVoices, driver); v != 0; v = MEM_W(0, v)) {
            // A voice being stolen may have no owner left to read.
            const int32_t owner = MEM_W(kOwner, v);
            if (MEM_W(kUpdateOffset, v) == 0 && owner != 0 && MEM_H(kPriority, owner) <= bound) {
                candidate = v;
                bound = MEM_H(kPriority, owner);
            }
        }
        if (candidate != 0) {
            MEM_W(0, result) = candidate;
        }
        ctx->r2 = candidate != 0 ? 1 : 0;
    }
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Allocates voice a1 of driver a0 with configuration a2; v0 = 1 when a
// physical voice was bound. A stolen one fades out over 448 samples and
// stops 512 samples on; the new owner's updates follow it.
ZRV_FUNC void func_80096EC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t driver = S32(ctx->r4), voice = S32(ctx->r5), config = S32(ctx->r6);
    MEM_H(kPriority, voice) = MEM_H(kConfigPriority, config);
    MEM_H(kUnity, voice) = MEM_BU(kConfigUnity, config);
    MEM_H(kEffectBus, voice) = MEM_H(kConfigEffectBus, config);
    MEM_W(kPhysical, voice) = 0;
    MEM_W(kVoiceWord, voice) = 0;
    MEM_H(kVoiceHalf, voice) = 0;
    const int32_t slot = sp + 0x18;
    MEM_W(0, slot) = 0;
    ctx->r4 = driver;
    ctx->r5 = slot;
    ctx->r6 = MEM_H(kPriority, voice);
    func_80096DE0(rdram, ctx);
    const bool stolen = S32(ctx->r2) != 0;
    const int32_t physical = MEM_W(0, slot);
    ctx->r2 = 0;
    if (physical != 0) {
        if (stolen) {
            MEM_W(kUpdateOffset, physical) = kStealOffset;
            MEM_W(kPhysical, MEM_W(kOwner, physical)) = 0;
            const int32_t now = MEM_W(kUpdateTime, driver);
            if (const int32_t fade = take_update(rdram, ctx); fade != 0) {
                MEM_W(kUpdateValue, fade) = 0;
                MEM_W(kRamp, fade) = kStealRamp;
                post(rdram, ctx, physical, fade, 11, now);
            }
            if (const int32_t stop = take_update(rdram, ctx); stop != 0) {
                post(rdram, ctx, physical, stop, 15, ADD32(now, kStealOffset));
            }
        } else {
            MEM_W(kUpdateOffset, physical) = 0;
        }
        MEM_W(kOwner, physical) = voice;
        MEM_W(kPhysical, voice) = physical;
        ctx->r2 = 1;
    }
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Frees voice a1: its physical voice is released at once, or after its
// pending fade through a type-0 update (with no record left the voice
// stays bound).
ZRV_FUNC void func_80097340(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x1C, sp) = S32(ctx->r31);
    const int32_t driver = S32(ctx->r4), voice = S32(ctx->r5);
    const int32_t physical = MEM_W(kPhysical, voice);
    bool unbind = true;
    if (physical != 0) {
        if (MEM_W(kUpdateOffset, physical) != 0) {
            const int32_t update = take_update(rdram, ctx);
            if (update == 0) {
                unbind = false;
            } else {
                MEM_W(kUpdateValue, update) = physical;
                post(rdram, ctx, physical, update, 0, update_time(rdram, driver, physical));
            }
        } else {
            ctx->r4 = driver;
            ctx->r5 = physical;
            func_80096720(rdram, ctx);
        }
    }
    if (unbind) {
        MEM_W(kPhysical, voice) = 0;
    }
    ctx->r31 = MEM_W(0x1C, sp);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Start (a2 wave table, a3 pitch ratio bits; stack: volume, pan, effect
// mix, ramp microseconds): a type-13 update.
ZRV_FUNC void func_80097010(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t wave = S32(ctx->r6), pitch = S32(ctx->r7);
    const int32_t args = S32(ctx->r29) + 0x10;
    const int32_t volume = int16_t(MEM_W(0x0, args)), pan = MEM_W(0x4, args) & 0xFF;
    const int32_t mix = MEM_W(0x8, args) & 0xFF, ramp = MEM_W(0xC, args);
    post_for_voice(rdram, ctx, 13, [&](int32_t driver, int32_t voice, int32_t update) {
        MEM_H(kUpdateUnity, update) = MEM_H(kUnity, voice);
        MEM_W(kUpdateValue, update) = pitch;
        MEM_H(kRamp, update) = volume;
        MEM_B(kStartPan, update) = pan;
        MEM_B(kStartMix, update) = mix;
        MEM_W(kStartRamp, update) = ramp_samples(rdram, ctx, driver, ramp);
        MEM_W(kStartWave, update) = wave;
    });
}

// Pitch ratio a2 (float bits): a type-7 update.
ZRV_FUNC void func_80097100(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t pitch = S32(ctx->r6);
    post_for_voice(rdram, ctx, 7, [&](int32_t, int32_t, int32_t update) { MEM_W(kUpdateValue, update) = pitch; });
}

// Volume a2 (s16) reached over a3 microseconds: a type-11 update.
ZRV_FUNC void func_80097190(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t volume = int16_t(ctx->r6), usec = S32(ctx->r7);
    post_for_voice(rdram, ctx, 11, [&](int32_t driver, int32_t, int32_t update) {
        MEM_W(kUpdateValue, update) = volume;
        MEM_W(kRamp, update) = ramp_samples(rdram, ctx, driver, usec);
    });
}

// Pan a2 (low byte): a type-12 update.
ZRV_FUNC void func_80097230(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t pan = S32(ctx->r6) & 0xFF;
    post_for_voice(rdram, ctx, 12, [&](int32_t, int32_t, int32_t update) { MEM_W(kUpdateValue, update) = pan; });
}

// Stop: a type-15 update.
ZRV_FUNC void func_800972C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    post_for_voice(rdram, ctx, 15, [](int32_t, int32_t, int32_t) {});
}

// Priority a2 (s16) of voice a1; nothing is posted.
ZRV_FUNC void func_800973F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(kPriority, ctx->r5) = S32(ctx->r6);
}
