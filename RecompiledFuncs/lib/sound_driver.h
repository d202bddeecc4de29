#pragma once
// The sound driver's guest records and globals, and the calls its routines
// share: the nesting lock, the class and common event tables, the delta
// reader.
#include "recompiled/funcs.h"

namespace sound_driver {

// Global words (guest addresses).
inline constexpr int32_t kBankFile = int32_t(0x800F7AB0);
inline constexpr int32_t kDriverStarted = int32_t(0x800F7AB4);
inline constexpr int32_t kInitialised = int32_t(0x800F7AB8);  // a bank is loaded
inline constexpr int32_t kOnceFlag = int32_t(0x800F7ABC);
inline constexpr int32_t kOwnMemory = int32_t(0x800F7AC0);
inline constexpr int32_t kWorkMemory = int32_t(0x800F7AC4);
inline constexpr int32_t kWorkUsedEnd = int32_t(0x800F7AC8);
inline constexpr int32_t kWorkSize = int32_t(0x800F7ACC);
inline constexpr int32_t kErrorCallback = int32_t(0x800F7AD0);
inline constexpr int32_t kErrorArgument = int32_t(0x800F7AD4);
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
inline constexpr int32_t kOptionByte = int32_t(0x800F7D34);
inline constexpr int32_t kBankHeaderRecord = int32_t(0x802AFE80);
inline constexpr int32_t kBankInfoRecord = int32_t(0x802AFEA8);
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

// BankHeader (0x20 bytes from the file, then the sound table) and BankInfo
// (0x18 bytes, then the bank data's address).
namespace BankHeader {
inline constexpr int kMagic = 0x00, kVersion = 0x04, kLoaderKind = 0x10, kDataSize = 0x18, kSoundTable = 0x20;
}  // namespace BankHeader
inline constexpr int kBankInfoData = 0x18;

// SoundEntry (16 bytes) and TrackRecord (12 bytes) of the bank.
namespace SoundEntry {
inline constexpr int kSize = 16;
inline constexpr int kTracks = 0x00, kTrackList = 0x0C;
}  // namespace SoundEntry
namespace TrackRecord {
inline constexpr int kSize = 12;
inline constexpr int kHeader = 0x00, kLabels = 0x04, kStream = 0x08;
}  // namespace TrackRecord

// SoundParams (20 bytes): a mask of the fields that apply.
namespace SoundParams {
inline constexpr int kSize = 20;
inline constexpr int kMask = 0x00, kVolume = 0x04, kPan = 0x05, kProgram = 0x06, kBend = 0x08, kMuteBit = 0x0A;
inline constexpr int kSend = 0x0B, kTempo = 0x0C, kEndTicks = 0x10;
inline constexpr uint32_t kHasVolume = 0x001, kHasPan = 0x002, kHasProgram = 0x004, kHasBend = 0x008;
inline constexpr uint32_t kHasMute = 0x010, kHasTempo = 0x020, kHasEnd = 0x040, kHasLoop = 0x080, kHasSend = 0x100;
}  // namespace SoundParams

// SeqPlayer (24 bytes; handle = index + 1).
namespace SeqPlayer {
inline constexpr int kSize = 24;
inline constexpr int kFlags = 0x00, kState = 0x01, kBankEntry = 0x02, kChannelCount = 0x04, kPlaying = 0x05;
inline constexpr int kNumber = 0x02, kWatch = 0x06, kWatch2 = 0x07, kUser = 0x08;
inline constexpr int kChannelIndex = 0x0C, kSwitches = 0x10, kCounters = 0x14;
inline constexpr uint32_t kInUse = 0x80000000u, kValid = 0x40000000u;
// Flag bits of the first byte.
inline constexpr uint8_t kInUseFlag = 0x80, kPrepared = 0x40, kPauseAsked = 0x20, kResumeAsked = 0x10;
inline constexpr uint8_t kStopAsked = 0x08;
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
inline constexpr int kEvent9 = 9, kEvent12 = 12, kEvent13 = 13;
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
inline void voice_args(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t slot) {
    ctx->r4 = MEM_W(0, kSynth);
    ctx->r5 = MEM_W(0, kSynthVoices) + 28 * MEM_BU(VoiceSlot::kVoice, slot);
}
}  // namespace class1

inline void lock(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8008F3DC(rdram, ctx);
}
inline void unlock(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8008F41C(rdram, ctx);
}

// A guest stack frame for calls with stack arguments: sp lowered by `size`
// (a multiple of 8, at least 0x18) and ra kept in its top word.
inline void enter_frame(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t size) {
    ctx->r29 = ADD32(ctx->r29, -size);
    MEM_W(size - 4, ctx->r29) = S32(ctx->r31);
}
inline void leave_frame(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t size) {
    ctx->r31 = MEM_W(size - 4, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, size);
}

inline int32_t driver_instance(uint8_t* rdram) {
    return MEM_W(0, kDriverPointer);
}

inline bool initialised(uint8_t* rdram) {
    return MEM_W(0, kInitialised) != 0;
}

inline int32_t event_length(uint8_t* rdram, int32_t code) {
    return MEM_BU(code, kEventLengths);
}

// Calls entry n of the channel's class table with a0 = channel.
inline void call_class(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t channel, int n) {
    const int32_t table = MEM_W(4 * MEM_BU(SeqChannel::kClass, channel), kClassTables);
    ctx->r4 = channel;
    LOOKUP_FUNC(MEM_W(4 * n, table))(rdram, ctx);
}

// Calls the common handler of event code (0x13-0x23) with a0 = channel.
inline void call_common(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t channel, int32_t code) {
    ctx->r4 = channel;
    LOOKUP_FUNC(MEM_W(4 * (code - 0x13), kCommonHandlers))(rdram, ctx);
}

// The slot table, channel table and their counts (the walks use bytes).
inline int32_t slot_record(uint8_t* rdram, int32_t i) {
    return ADD32(MEM_W(SoundDriver::kPlayers, driver_instance(rdram)), i * SeqPlayer::kSize);
}
inline int32_t channel_record(uint8_t* rdram, int32_t i) {
    return ADD32(MEM_W(SoundDriver::kChannels, driver_instance(rdram)), i * SeqChannel::kSize);
}
inline bool slot_in_use(uint8_t* rdram, int32_t slot) {
    return (U32(MEM_W(0, slot)) & SeqPlayer::kInUse) != 0;
}

// Calls f(slot) for the in-use slots in table order, until as many have
// been seen as the instance counts.
template <typename F>
void for_each_slot(uint8_t* rdram, F f) {
    const int32_t in_use = MEM_BU(SoundDriver::kPlayersInUse, driver_instance(rdram));
    const int32_t slots = MEM_BU(3, kPlayerCount);
    for (int32_t i = 0, seen = 0; seen < in_use && i < slots; ++i) {
        const int32_t slot = slot_record(rdram, i);
        if (slot_in_use(rdram, slot)) {
            ++seen;
            f(slot);
        }
    }
}

// Calls f(channel, index) for the channels a slot lists (0xFF entries
// skipped), at most as many as it started.
template <typename F>
void for_each_listed(uint8_t* rdram, int32_t slot, F f) {
    const int32_t started = MEM_BU(SeqPlayer::kChannelCount, slot);
    const int32_t length = MEM_BU(SoundDriver::kPositions, driver_instance(rdram));
    const int32_t list = MEM_W(SeqPlayer::kChannelIndex, slot);
    for (int32_t k = 0, seen = 0; seen < started && k < length; ++k) {
        const int32_t index = MEM_BU(k, list);
        if (index != 0xFF) {
            ++seen;
            f(channel_record(rdram, index), index);
        }
    }
}

// Sound table entry `number`; with no driver instance yet, an entry at
// table 0 that the number check refuses (the table is never read).
inline int32_t sound_entry(uint8_t* rdram, int32_t number) {
    const int32_t d = driver_instance(rdram);
    const int32_t table = d == 0 ? 0 : MEM_W(BankHeader::kSoundTable, MEM_W(SoundDriver::kBankHeader, d));
    return ADD32(table, number * SoundEntry::kSize);
}

inline bool valid_sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t number) {
    ctx->r4 = number;
    func_800898AC(rdram, ctx);
    return ctx->r2 != 0;
}

// Hands the channel the event `bytes` (code first) through its handler
// entry: its stream position pointed at the event on the stack (a delta
// of 0 behind it) for the call, then restored.
inline void hand_event(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t channel, int entry, int32_t b0, int32_t b1,
                       int32_t b2 = 0) {
    enter_frame(rdram, ctx, 0x20);
    const int32_t event = ADD32(ctx->r29, 0x10);
    MEM_W(0, event) = 0;
    MEM_W(4, event) = 0;
    MEM_B(0, event) = b0;
    MEM_B(1, event) = b1;
    MEM_B(2, event) = b2;
    const int32_t position = MEM_W(SeqChannel::kScript, channel);
    MEM_W(SeqChannel::kScript, channel) = event;
    call_class(rdram, ctx, channel, entry);
    MEM_W(SeqChannel::kScript, channel) = position;
    leave_frame(rdram, ctx, 0x20);
}

// The command queue as the driver's operations use it: an opcode, then its
// arguments as they lie in guest memory; replays take them back in order.
inline void post_command(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t code) {
    ctx->r4 = code;
    func_8008F6B0(rdram, ctx);
}
inline void post_bytes(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t from, int32_t count) {
    ctx->r4 = from;
    ctx->r5 = count;
    func_8008F6EC(rdram, ctx);
}
// A word (or the low byte of it, count 1) through a stack slot.
inline void post_value(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t value, int32_t count = 4) {
    enter_frame(rdram, ctx, 0x18);
    const int32_t at = ADD32(ctx->r29, 0x10);
    if (count == 1) {
        MEM_B(0, at) = value;
    } else {
        MEM_W(0, at) = value;
    }
    post_bytes(rdram, ctx, at, count);
    leave_frame(rdram, ctx, 0x18);
}
inline void take_bytes(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t to, int32_t count) {
    ctx->r4 = to;
    ctx->r5 = count;
    func_8008F738(rdram, ctx);
}
inline int32_t take_value(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t count = 4) {
    enter_frame(rdram, ctx, 0x18);
    const int32_t at = ADD32(ctx->r29, 0x10);
    take_bytes(rdram, ctx, at, count);
    const int32_t value = count == 1 ? MEM_BU(0, at) : MEM_W(0, at);
    leave_frame(rdram, ctx, 0x18);
    return value;
}

// Reads the delta at `at` into the word at `result`; the address after it.
inline int32_t read_delta(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t at, int32_t result) {
    ctx->r4 = at;
    ctx->r5 = result;
    func_8008F8C0(rdram, ctx);
    return S32(ctx->r2);
}

// Steps over the event at the channel's script pointer and reads the next
// delta into the pending delta.
inline void step_event(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t channel) {
    const int32_t script = MEM_W(SeqChannel::kScript, channel);
    const int32_t next = script + event_length(rdram, MEM_BU(0, script));
    MEM_W(SeqChannel::kScript, channel) = read_delta(rdram, ctx, next, channel + SeqChannel::kDelta);
}

}  // namespace sound_driver
