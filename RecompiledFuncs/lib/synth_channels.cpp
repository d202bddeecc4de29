// Channel class 1: the synthesizer bank set-up, a voice slot's voice start
// with its pan, volume and pitch, the control changes followed on every
// sounding slot of a channel (bend, volume, pan, hold), the slot timers,
// stopping and silencing a channel, and the list of cut notes.
#include <bit>
#include <cmath>

#include "lib/sound_driver.h"

using namespace sound_driver;
using namespace sound_driver::class1;

namespace {

// Class 1's further copies.
constexpr int32_t kBankHeader = int32_t(0x802B2234);
constexpr int32_t kItems = int32_t(0x802B2248), kLoopHeader = int32_t(0x802B224C);
constexpr int32_t kLoops16 = int32_t(0x802B2250), kLoops48 = int32_t(0x802B2254), kBlocks = int32_t(0x802B2258);
constexpr int32_t kDefaultLoop16 = int32_t(0x802B2260), kDefaultLoop48 = int32_t(0x802B2270);
constexpr int32_t kCutNotes = int32_t(0x802B22A0), kSampleBase = int32_t(0x802B24A8);
constexpr int32_t kVoiceConfig = int32_t(0x802B24BC), kWavesSetUp = int32_t(0x802B24D0);
// Settings.
constexpr int32_t kStereo = int32_t(0x800F7D34), kCutFade = int32_t(0x800F7D38), kCutList = int32_t(0x800F7D3C);
constexpr int32_t kPitchFactor = int32_t(0x800F7D40);
// Game constants.
constexpr int32_t kPitchNumerator = int32_t(0x800F97B0), kCentUp = int32_t(0x800F97B4), kCentDown = int32_t(0x800F97B8);
constexpr int32_t kBendUp = int32_t(0x800F97C0), kBendDown = int32_t(0x800F97C8), kBendFollow = int32_t(0x800F97D0);

constexpr uint8_t kSlotInUse = 0x80, kReleasing = 0x40, kSustainPending = 0x20;
// Layer and wave fields.
constexpr int kLayerVolume = 0x01, kLayerPan = 0x02, kRootKey = 0x04, kFineTune = 0x05, kBendDownRange = 0x08;
constexpr int kBendUpRange = 0x09, kAttackTime = 0x0C, kAttackLevel = 0x12;
constexpr int kWaveSamples = 0x00, kWaveType = 0x08, kWaveReady = 0x09, kWaveLoop = 0x0C, kWaveBlock = 0x10;
constexpr int kWaveTuning = 0x14;
constexpr int kCutMax = 32, kCutEntry = 16;

float guest_float(uint8_t* rdram, int32_t at) {
    return std::bit_cast<float>(MEM_W(0, at));
}

double guest_double(uint8_t* rdram, int32_t at) {
    return std::bit_cast<double>((U64(U32(MEM_W(0, at))) << 32) | U32(MEM_W(4, at)));
}

int32_t round8(int32_t a) {
    return ADD32(a, 7) & ~7;
}

void slot_call(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* call, int32_t slot) {
    ctx->r4 = slot;
    call(rdram, ctx);
}

// Every slot in use of the channel, up to its active count.
template <typename Each>
void each_slot(uint8_t* rdram, int32_t channel, Each each) {
    const int32_t active = MEM_BU(SeqChannel::kActiveSlots, channel), index = MEM_BU(SeqChannel::kIndex, channel);
    int32_t handled = 0;
    for (int32_t i = 0; i < MEM_W(0, kSlotCount) && handled < active; ++i) {
        const int32_t slot = slot_at(rdram, i);
        if ((MEM_BU(VoiceSlot::kFlags, slot) & kSlotInUse) != 0 && MEM_BU(VoiceSlot::kChannel, slot) == index) {
            handled += 1;
            each(slot);
        }
    }
}

// The slot's pan: 64 without stereo, else the layer's offset about the
// channel's pan, limited to 0..127.
int32_t slot_pan(uint8_t* rdram, int32_t slot) {
    if (MEM_BU(0, kStereo) == 0) {
        return 64;
    }
    const int32_t pan = MEM_B(kLayerPan, MEM_W(VoiceSlot::kLayer, slot)) - 64 +
                        MEM_BU(SeqChannel::kPan, channel_of(rdram, slot));
    return pan < 0 ? 0 : pan > 127 ? 127 : pan;
}

// (m + 5) × velocity × layer volume × channel volume >> 14.
int32_t slot_volume(uint8_t* rdram, int32_t slot) {
    const int32_t channel = channel_of(rdram, slot), layer = MEM_W(VoiceSlot::kLayer, slot);
    const int32_t v = MEM_BU(VoiceSlot::kVelocity, slot) * MEM_BU(kLayerVolume, layer) *
                      MEM_BU(SeqChannel::kVolume, channel);
    return ((master(rdram, channel) + 5) * v) >> 14;
}

// The pitch ratio (float bits) of the slot's key with the channel's bend
// scaled by the double at `up` (positive bends) or `down`.
int32_t slot_pitch(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t slot, int32_t up, int32_t down) {
    const int32_t channel = channel_of(rdram, slot), layer = MEM_W(VoiceSlot::kLayer, slot);
    const int32_t bend = MEM_H(SeqChannel::kBend, channel);
    int32_t cents = 0;
    if (bend != 0) {
        const int32_t range = MEM_B(bend > 0 ? kBendUpRange : kBendDownRange, layer);
        cents = int32_t(std::trunc(double(bend * range) * guest_double(rdram, bend > 0 ? up : down)));
    }
    ctx->r4 = cents + MEM_W(kWaveTuning, MEM_W(VoiceSlot::kWave, slot)) +
              (MEM_BU(VoiceSlot::kKey, slot) - MEM_BU(kRootKey, layer)) * 100 - MEM_B(kFineTune, layer);
    func_80091340(rdram, ctx);
    return S32(ctx->f0.u32l);
}

int32_t player_of(uint8_t* rdram, int32_t channel) {
    return MEM_W(0, kPlayers) + SeqPlayer::kSize * MEM_BU(SeqChannel::kOwner, channel);
}

}  // namespace

// Pitch factor = the game's numerator / output rate a0 (unsigned).
ZRV_FUNC void func_80091090(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kPitchFactor) = std::bit_cast<int32_t>(guest_float(rdram, kPitchNumerator) / float(U32(ctx->r4)));
}

// f0 = pitch factor × base^|a0| by square-and-multiply in single precision.
ZRV_FUNC void func_80091340(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t cents = S32(ctx->r4);
    float base = guest_float(rdram, cents >= 0 ? kCentUp : kCentDown);
    float power = 1.0f;
    for (uint32_t n = cents >= 0 ? U32(cents) : 0u - U32(cents); n != 0; n >>= 1) {
        if ((n & 1) != 0) {
            power *= base;
        }
        base *= base;
    }
    ctx->f0.fl = guest_float(rdram, kPitchFactor) * power;
}

ZRV_FUNC void func_800910C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kSampleBase) = S32(ctx->r4);
}

// Cut-note recording on for the kinds of mask a0, the list emptied.
ZRV_FUNC void func_800910D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kCutList) = kCutNotes;
    MEM_W(0, kCutNotes) = 0;
    MEM_W(4, kCutNotes) = S32(ctx->r4);
}

ZRV_FUNC void func_80091104(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kCutList) = 0;
}

ZRV_FUNC void func_80091324(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kCutFade) = S32(ctx->r4);
}

ZRV_FUNC void func_80091330(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(0, kCutFade);
}

// Records a cut note (a0 channel, a1 bank entry, a2 channel index, a3 key;
// stack: velocity, layer, wave) while recording takes its kind and the
// list holds fewer than 32.
ZRV_FUNC void func_800911E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t list = MEM_W(0, kCutList), sp = S32(ctx->r29);
    if (list == 0) {
        return;
    }
    const int32_t kind = MEM_BU(SeqChannel::kKind, ctx->r4), mask = MEM_W(4, list);
    const bool taken = (kind == 1 && (mask & 1) != 0) || (kind == 0 && (mask & 2) != 0);
    const int32_t count = MEM_W(0, list);
    if (!taken || count >= kCutMax) {
        return;
    }
    const int32_t e = list + 8 + kCutEntry * count;
    MEM_H(0, e) = int16_t(ctx->r5);
    MEM_H(2, e) = int16_t(ctx->r6);
    MEM_B(4, e) = int8_t(ctx->r7);
    MEM_B(5, e) = int8_t(MEM_W(0x10, sp));
    MEM_W(8, e) = MEM_W(0x14, sp);
    MEM_W(0xC, e) = MEM_W(0x18, sp);
    MEM_W(0, list) = count + 1;
}

// Starts again on channel a2 the cut notes of bank entry a0 and channel
// index a1 that are not consumed yet.
ZRV_FUNC void func_80091110(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t bank_entry = int16_t(ctx->r4), index = S32(ctx->r5) & 0xFF, channel = S32(ctx->r6);
    ctx->r29 = ADD32(ctx->r29, -0x18);
    for (int32_t k = 0; k < MEM_W(0, kCutNotes); ++k) {
        const int32_t e = kCutNotes + 8 + kCutEntry * k;
        if (MEM_H(0, e) != bank_entry || MEM_HU(2, e) != index || MEM_W(8, e) == 0) {
            continue;
        }
        MEM_W(0x10, ctx->r29) = MEM_BU(5, e);
        ctx->r4 = channel;
        ctx->r5 = MEM_W(8, e);
        ctx->r6 = MEM_W(0xC, e);
        ctx->r7 = MEM_BU(4, e);
        func_80092B2C(rdram, ctx);
        MEM_W(8, e) = 0;
    }
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Starts slot a0's synthesizer voice with its pan, volume and pitch.
ZRV_FUNC void func_800913A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t slot = S32(ctx->r4);
    const int32_t channel = channel_of(rdram, slot), layer = MEM_W(VoiceSlot::kLayer, slot);
    const int32_t pan = slot_pan(rdram, slot);
    const int32_t volume = (MEM_BU(kAttackLevel, layer) * slot_volume(rdram, slot)) >> 7;
    MEM_H(0, kVoiceConfig) = 100;
    MEM_H(2, kVoiceConfig) = 0;
    MEM_B(4, kVoiceConfig) = 0;
    voice_args(rdram, ctx, slot);
    ctx->r6 = kVoiceConfig;
    func_80096EC8(rdram, ctx);
    const int32_t pitch = slot_pitch(rdram, ctx, slot, kBendUp, kBendDown);
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x10, sp) = volume;
    MEM_W(0x14, sp) = pan;
    MEM_W(0x18, sp) = MEM_BU(SeqChannel::kSend, channel);
    MEM_W(0x1C, sp) = MEM_HU(kAttackTime, layer) * 1000;
    voice_args(rdram, ctx, slot);
    ctx->r6 = MEM_W(VoiceSlot::kWave, slot);
    ctx->r7 = pitch;
    func_80097010(rdram, ctx);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Class 1, entry 0: the copies and the bank's arrays, and every wave made
// ready (sample base added, tuning kept, its loop record and block).
ZRV_FUNC void func_800916D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t d = S32(ctx->r4);
    MEM_W(0, kDriver) = d;
    MEM_W(0, kPlayers) = MEM_W(SoundDriver::kPlayers, d);
    MEM_W(0, kChannels) = MEM_W(SoundDriver::kChannels, d);
    MEM_W(0, kSlots) = MEM_W(SoundDriver::kSlots, d);
    MEM_W(0, kSlotCount) = MEM_W(0, kVoiceSlotCount);
    const int32_t h = MEM_W(SoundDriver::kSynthBank, d);
    MEM_W(0, kBankHeader) = h;
    MEM_W(0, kTimeWord) = MEM_W(SoundDriver::kTimeWord, d);
    const int32_t programs = MEM_HU(0x04, h), layers = MEM_HU(0x08, h), waves = MEM_HU(0x0C, h);
    const int32_t items = MEM_HU(0x10, h);
    int32_t at = round8(MEM_W(0x18, h));
    MEM_W(0, kPrograms) = at;
    at = round8(at + 4 * programs);
    MEM_W(0, kLayers) = at;
    at = round8(at + 20 * layers);
    MEM_W(0, kWaves) = at;
    at = round8(at + 24 * waves);
    MEM_W(0, kItems) = at;
    const int32_t q = round8(at + 4 * items);
    MEM_W(0, kLoopHeader) = q;
    const int32_t loops16 = q + 8;
    MEM_W(0, kLoops16) = loops16;
    const int32_t loops48 = round8(loops16 + 16 * MEM_HU(0x02, q));
    MEM_W(0, kLoops48) = loops48;
    const int32_t blocks = round8(loops48 + 48 * MEM_HU(0x04, q));
    MEM_W(0, kBlocks) = blocks;
    for (int32_t i = 0; i < waves; ++i) {
        const int32_t w = MEM_W(0, kWaves) + 24 * i;
        MEM_W(kWaveSamples, w) = ADD32(MEM_W(kWaveSamples, w), MEM_W(0, kSampleBase));
        MEM_B(kWaveReady, w) = 1;
        MEM_W(kWaveTuning, w) = MEM_W(kWaveLoop, w);
        const int32_t loop = MEM_W(kWaveBlock, w);
        if (MEM_BU(kWaveType, w) == 1) {
            MEM_W(kWaveLoop, w) = loop == -1 ? kDefaultLoop16 : loops16 + 16 * loop;
        } else {
            MEM_W(kWaveLoop, w) = loop == -1 ? kDefaultLoop48 : loops48 + 48 * loop;
            MEM_W(kWaveBlock, w) = blocks + 264 * i;
        }
    }
    MEM_W(0, kWavesSetUp) = waves;
}

ZRV_FUNC void func_8009199C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Class 1, entry 2: slots past their fade end; slots past their attack
// get their sustain volume.
ZRV_FUNC void func_800919A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    int32_t remaining = MEM_BU(SoundDriver::kSlotsInUse, MEM_W(0, kDriver));
    if (remaining == 0) {
        return;
    }
    for (int32_t i = 0; i < MEM_W(0, kSlotCount); ++i) {
        const int32_t slot = slot_at(rdram, i);
        const uint8_t flags = MEM_BU(VoiceSlot::kFlags, slot);
        if ((flags & kSlotInUse) == 0) {
            continue;
        }
        const uint32_t time = U32(now(rdram)), stamp = U32(MEM_W(VoiceSlot::kTime, slot));
        if ((flags & kReleasing) != 0 && time > stamp) {
            slot_call(rdram, ctx, func_80092724, slot);
        } else if ((flags & kSustainPending) != 0 &&
                   stamp + MEM_HU(kAttackTime, MEM_W(VoiceSlot::kLayer, slot)) < time) {
            slot_call(rdram, ctx, func_800929C4, slot);
        }
        if (--remaining == 0) {
            break;
        }
    }
}

ZRV_FUNC void func_80091ADC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

ZRV_FUNC void func_80091AE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Class 1, entry 5: silenced; freed at once without active slots, else
// marked stopped for the last slot to free it.
ZRV_FUNC void func_80091AEC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    func_80091B84(rdram, ctx);
    if (MEM_BU(SeqChannel::kActiveSlots, channel) == 0) {
        ctx->r4 = channel;
        func_8008FA5C(rdram, ctx);
        return;
    }
    // A channel already stopped is not counted off its player again.
    if ((MEM_BU(SeqChannel::kFlags, channel) & SeqChannel::kStopped) != 0) {
        return;
    }
    MEM_B(SeqChannel::kFlags, channel) = int8_t(MEM_BU(SeqChannel::kFlags, channel) | SeqChannel::kStopped);
    const int32_t player = player_of(rdram, channel);
    const int32_t playing = MEM_BU(SeqPlayer::kPlaying, player) - 1;
    MEM_B(SeqPlayer::kPlaying, player) = int8_t(playing);
    if ((playing & 0xFF) == 0) {
        MEM_B(SeqPlayer::kState, player) = 0;
    }
}

// Class 1, entry 6: the channel's notes fade out over the cut-note fade
// time, recorded first while recording is on.
ZRV_FUNC void func_80091B84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    each_slot(rdram, channel, [&](int32_t slot) {
        const uint8_t flags = MEM_BU(VoiceSlot::kFlags, slot);
        if (MEM_W(0, kCutList) != 0 && (flags & kReleasing) == 0 && MEM_BU(VoiceSlot::kHeld, slot) == 0) {
            MEM_W(0x10, sp) = MEM_BU(VoiceSlot::kVelocity, slot);
            MEM_W(0x14, sp) = MEM_W(VoiceSlot::kLayer, slot);
            MEM_W(0x18, sp) = MEM_W(VoiceSlot::kWave, slot);
            ctx->r4 = channel;
            ctx->r5 = MEM_H(SeqPlayer::kBankEntry, player_of(rdram, channel));
            ctx->r6 = MEM_BU(SeqChannel::kIndex, channel);
            ctx->r7 = MEM_BU(VoiceSlot::kKey, slot);
            func_800911E8(rdram, ctx);
        }
        ctx->r4 = slot;
        ctx->r5 = MEM_W(0, kCutFade);
        func_80092838(rdram, ctx);
    });
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Class 1, event 0x07: program = the 16-bit operand.
ZRV_FUNC void func_80091D28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    MEM_H(SeqChannel::kProgram, channel) = int16_t(operand(rdram, channel, 1) + 256 * operand(rdram, channel, 2));
}

ZRV_FUNC void func_80091D4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Class 1, event 0x09: a new bend re-pitches the channel's sounding slots.
ZRV_FUNC void func_80091D54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t bend = int16_t(operand(rdram, channel, 1) + 256 * operand(rdram, channel, 2));
    if (bend == MEM_H(SeqChannel::kBend, channel)) {
        return;
    }
    MEM_H(SeqChannel::kBend, channel) = int16_t(bend);
    each_slot(rdram, channel, [&](int32_t slot) {
        const int32_t pitch = slot_pitch(rdram, ctx, slot, kBendFollow, kBendFollow);
        voice_args(rdram, ctx, slot);
        ctx->r6 = pitch;
        func_80097100(rdram, ctx);
    });
}

ZRV_FUNC void func_80091FF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

ZRV_FUNC void func_80092000(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Class 1, event 0x0C: a new volume is ramped on the sounding slots.
ZRV_FUNC void func_80092008(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t volume = operand(rdram, channel, 1);
    if (volume == MEM_BU(SeqChannel::kVolume, channel)) {
        return;
    }
    MEM_B(SeqChannel::kVolume, channel) = int8_t(volume);
    each_slot(rdram, channel, [&](int32_t slot) {
        const int32_t v = int16_t(slot_volume(rdram, slot));
        voice_args(rdram, ctx, slot);
        ctx->r6 = v;
        ctx->r7 = 1000;
        func_80097190(rdram, ctx);
    });
}

// Class 1, event 0x0D: a new pan reaches the sounding slots with stereo on.
ZRV_FUNC void func_8009223C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t pan = operand(rdram, channel, 1);
    if (pan == MEM_BU(SeqChannel::kPan, channel)) {
        return;
    }
    MEM_B(SeqChannel::kPan, channel) = int8_t(pan);
    if (MEM_BU(0, kStereo) == 0) {
        return;
    }
    each_slot(rdram, channel, [&](int32_t slot) {
        const int32_t p = slot_pan(rdram, slot);
        voice_args(rdram, ctx, slot);
        ctx->r6 = p;
        func_80097230(rdram, ctx);
    });
}

// Class 1, event 0x0E: operand 0 ends the hold and releases the held
// notes; any other value holds.
ZRV_FUNC void func_800923E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const uint8_t flags = MEM_BU(SeqChannel::kFlags, channel);
    if (operand(rdram, channel, 1) != 0) {
        MEM_B(SeqChannel::kFlags, channel) = int8_t(flags & ~SeqChannel::kHoldOff);
        return;
    }
    MEM_B(SeqChannel::kFlags, channel) = int8_t(flags | SeqChannel::kHoldOff);
    const int32_t index = MEM_BU(SeqChannel::kIndex, channel);
    for (int32_t i = 0; i < MEM_W(0, kSlotCount); ++i) {
        const int32_t slot = slot_at(rdram, i);
        if ((MEM_BU(VoiceSlot::kFlags, slot) & (kSlotInUse | kReleasing)) == kSlotInUse &&
            MEM_BU(VoiceSlot::kChannel, slot) == index && MEM_BU(VoiceSlot::kHeld, slot) != 0) {
            MEM_B(VoiceSlot::kHeld, slot) = 0;
            slot_call(rdram, ctx, func_800928FC, slot);
        }
    }
}
