#pragma once
// The sound driver's guest records and globals, and the calls its routines
// share: the nesting lock, the class and common event tables, the delta
// reader.
#include "recompiled/funcs.h"

namespace sound_driver {

// Global words (guest addresses).
inline constexpr int32_t kInitialised = int32_t(0x800F7AB8);
inline constexpr int32_t kLabelWords = int32_t(0x800F7AF0);
inline constexpr int32_t kClassTables = int32_t(0x800F7B10);  // class n at + 4n
inline constexpr int32_t kVoiceSlotCount = int32_t(0x800F7B4C);
inline constexpr int32_t kPlayerCount = int32_t(0x800F7B54);
inline constexpr int32_t kChannelCount = int32_t(0x800F7B58);
inline constexpr int32_t kSwitchCount = int32_t(0x800F7B5C);
inline constexpr int32_t kCounterCount = int32_t(0x800F7B60);
inline constexpr int32_t kMarkerCount = int32_t(0x800F7B64);
inline constexpr int32_t kPositionCount = int32_t(0x800F7B68);
inline constexpr int32_t kReturnDepth = int32_t(0x800F7B6C);
inline constexpr int32_t kStartedFlag = int32_t(0x800F7B70);
inline constexpr int32_t kTickCount = int32_t(0x800F7B74);
inline constexpr int32_t kTimeMs = int32_t(0x800F7B78);
inline constexpr int32_t kTicksOn = int32_t(0x800F7B7C);
inline constexpr int32_t kTimeFraction = int32_t(0x800F7B80);
inline constexpr int32_t kLockCount = int32_t(0x800F7B84);
inline constexpr int32_t kCommandHandlers = int32_t(0x800F7B90);
inline constexpr int32_t kQueuedCodes = int32_t(0x800F7BCC);
inline constexpr int32_t kParamWrite = int32_t(0x800F7BD0);
inline constexpr int32_t kEventLengths = int32_t(0x800F7BE0);
inline constexpr int32_t kCommonHandlers = int32_t(0x800F7C7C);  // event 0x13 + n at + 4n
// Class 0's copies of the driver's counts and arrays.
inline constexpr int32_t kClass0ChannelCount = int32_t(0x800F7CC4);
inline constexpr int32_t kClass0Channels = int32_t(0x800F7CC8);
inline constexpr int32_t kClass0Players = int32_t(0x800F7CCC);
inline constexpr int32_t kClass0Driver = int32_t(0x800F7CD0);
inline constexpr int32_t kDriverRecord = int32_t(0x802AFEC8);
inline constexpr int32_t kDriverPointer = int32_t(0x802AFEEC);
inline constexpr int32_t kScratchEvent = int32_t(0x802AFF00);
inline constexpr int32_t kRomStream = int32_t(0x802AFF28);
inline constexpr int32_t kDataHook = int32_t(0x802AFF38);
inline constexpr int32_t kLoaderHook = int32_t(0x802AFF3C);
inline constexpr int32_t kLockSaved = int32_t(0x802AFF40);
inline constexpr int32_t kParamBuffer = int32_t(0x802AFF50);
inline constexpr int32_t kParamBufferEnd = int32_t(0x802B1F50);
inline constexpr int32_t kCodeQueue = int32_t(0x802B1F50);
inline constexpr int32_t kCodeQueueSize = 512;
inline constexpr int32_t kParamRead = int32_t(0x802B2150);
inline constexpr int32_t kDeltaStatic = int32_t(0x802B2160);
inline constexpr int32_t kDeltaLastByte = int32_t(0x802B2164);

// SoundDriver (36 bytes).
namespace SoundDriver {
inline constexpr int kTimeWord = 0x00, kPlayersInUse = 0x04, kChannelsInUse = 0x05, kSlotsInUse = 0x06;
inline constexpr int kSlotCount = 0x07, kMarkersEnabled = 0x09, kPositions = 0x0A, kReturnEntries = 0x0B;
inline constexpr int kBankHeader = 0x0C, kMarkers = 0x10, kSynthBank = 0x14, kPlayers = 0x18, kChannels = 0x1C;
inline constexpr int kSlots = 0x20;
}  // namespace SoundDriver

// SeqPlayer (24 bytes; handle = index + 1).
namespace SeqPlayer {
inline constexpr int kSize = 24;
inline constexpr int kFlags = 0x00, kState = 0x01, kBankEntry = 0x02, kChannelCount = 0x04, kPlaying = 0x05;
inline constexpr int kChannelIndex = 0x0C, kSwitches = 0x10, kCounters = 0x14;
inline constexpr uint32_t kInUse = 0x80000000u, kValid = 0x40000000u;
}  // namespace SeqPlayer

// SeqChannel (80 bytes).
namespace SeqChannel {
inline constexpr int kSize = 80;
inline constexpr int kFlags = 0x00, kIndex = 0x01, kOwner = 0x02, kKind = 0x03, kProgram = 0x04, kBend = 0x06;
inline constexpr int kDelta = 0x08, kSend = 0x0C, kVolume = 0x0D, kPan = 0x0E, kMuteBits = 0x0F, kClass = 0x10;
inline constexpr int kActiveSlots = 0x11, kTimebase = 0x14, kTempo = 0x16, kLabelCount = 0x18, kLabelWords = 0x1A;
inline constexpr int kRate = 0x1C, kFraction = 0x20, kSinceEvent = 0x24, kTick = 0x28, kEndTick = 0x2C;
inline constexpr int kStart = 0x30, kScript = 0x34, kLabels = 0x38, kStackBase = 0x3C, kStackPointer = 0x40;
inline constexpr int kStackEnd = 0x44, kOpenWord = 0x48, kScriptBytes = 0x4C;
// Flags.
inline constexpr uint8_t kInUse = 0x80, kMuted = 0x40, kAllocated = 0x20, kStopped = 0x10, kEndSet = 0x08;
inline constexpr uint8_t kLoops = 0x04, kMoved = 0x02, kHoldOff = 0x01;
}  // namespace SeqChannel

// VoiceSlot (20 bytes).
namespace VoiceSlot {
inline constexpr int kSize = 20;
inline constexpr int kFlags = 0x00, kOne = 0x01, kVoice = 0x02, kChannel = 0x03, kPriority = 0x04, kKey = 0x05;
inline constexpr int kVelocity = 0x06, kHeld = 0x07, kLayer = 0x08, kWave = 0x0C, kTime = 0x10;
}  // namespace VoiceSlot

// ChannelClass: 19 handler words; entries 7-0x12 are the class's events.
namespace ChannelClass {
inline constexpr int kInit = 0, kShutDown = 1, kTickHook = 2, kStop = 5, kSilence = 6;
}  // namespace ChannelClass

// Class 1's copies of the driver's records (made by its init), and the
// voice-slot helpers that class 1 and the slot routines share.
namespace class1 {
inline constexpr int32_t kDriver = int32_t(0x802B2220), kPlayers = int32_t(0x802B2224);
inline constexpr int32_t kChannels = int32_t(0x802B2228), kSlots = int32_t(0x802B222C);
inline constexpr int32_t kSlotCount = int32_t(0x802B2230), kTimeWord = int32_t(0x802B2238);
inline constexpr int32_t kPrograms = int32_t(0x802B223C), kLayers = int32_t(0x802B2240), kWaves = int32_t(0x802B2244);
inline constexpr int32_t kMasterKind0 = int32_t(0x800F7D2C), kMasterOther = int32_t(0x800F7D30);
inline constexpr int32_t kSynth = int32_t(0x800F8670), kSynthVoices = int32_t(0x802AFE00);

// The driver time in milliseconds.
inline int32_t now(uint8_t* rdram) {
    return MEM_W(0, MEM_W(0, kTimeWord));
}

inline int32_t slot_at(uint8_t* rdram, int32_t i) {
    return MEM_W(0, kSlots) + VoiceSlot::kSize * i;
}

// The channel record a slot plays on.
inline int32_t channel_of(uint8_t* rdram, int32_t slot) {
    return MEM_W(0, kChannels) + SeqChannel::kSize * MEM_BU(VoiceSlot::kChannel, slot);
}

// The master volume for the channel's kind.
inline int32_t master(uint8_t* rdram, int32_t channel) {
    return MEM_BU(0, MEM_BU(SeqChannel::kKind, channel) == 0 ? kMasterKind0 : kMasterOther);
}

// Operand byte n of the event at the channel's script pointer.
inline int32_t operand(uint8_t* rdram, int32_t channel, int n) {
    return MEM_BU(n, MEM_W(SeqChannel::kScript, channel));
}

// a0 = the synthesizer, a1 = the slot's synthesizer voice.
inline void voice_args(uint8_t* rdram, zrv_context* ctx, int32_t slot) {
    ctx->r4 = MEM_W(0, kSynth);
    ctx->r5 = MEM_W(0, kSynthVoices) + 28 * MEM_BU(VoiceSlot::kVoice, slot);
}
}  // namespace class1

inline void lock(uint8_t* rdram, zrv_context* ctx) {
    func_8008F3DC(rdram, ctx);
}
inline void unlock(uint8_t* rdram, zrv_context* ctx) {
    func_8008F41C(rdram, ctx);
}

inline bool initialised(uint8_t* rdram) {
    return MEM_W(0, kInitialised) != 0;
}

inline int32_t event_length(uint8_t* rdram, int32_t code) {
    return MEM_BU(code, kEventLengths);
}

// Calls entry n of the channel's class table with a0 = channel.
inline void call_class(uint8_t* rdram, zrv_context* ctx, int32_t channel, int n) {
    const int32_t table = MEM_W(4 * MEM_BU(SeqChannel::kClass, channel), kClassTables);
    ctx->r4 = channel;
    LOOKUP_FUNC(MEM_W(4 * n, table))(rdram, ctx);
}

// Calls the common handler of event code (0x13-0x23) with a0 = channel.
inline void call_common(uint8_t* rdram, zrv_context* ctx, int32_t channel, int32_t code) {
    ctx->r4 = channel;
    LOOKUP_FUNC(MEM_W(4 * (code - 0x13), kCommonHandlers))(rdram, ctx);
}

// Reads the delta at `at` into the word at `result`; the address after it.
inline int32_t read_delta(uint8_t* rdram, zrv_context* ctx, int32_t at, int32_t result) {
    ctx->r4 = at;
    ctx->r5 = result;
    func_8008F8C0(rdram, ctx);
    return S32(ctx->r2);
}

// Steps over the event at the channel's script pointer and reads the next
// delta into the pending delta.
inline void step_event(uint8_t* rdram, zrv_context* ctx, int32_t channel) {
    const int32_t script = MEM_W(SeqChannel::kScript, channel);
    const int32_t next = script + event_length(rdram, MEM_BU(0, script));
    MEM_W(SeqChannel::kScript, channel) = read_delta(rdram, ctx, next, channel + SeqChannel::kDelta);
}

}  // namespace sound_driver
