// Sequence players: opening a player over a work buffer with its channels
// laid out by kind, the parameter blocks applied to and read back from
// channels, the immediate channel operations, and the operations on all
// channels of a player (start, stop, tempo, rewind, advance, seek).
#include <algorithm>

#include "lib/sound_driver.h"

using namespace sound_driver;
using namespace sound_driver::SeqChannel;

namespace {

// These globals describe one work buffer at a time: each open through func_8008EE34 overwrites
// them, and func_8008EDA0 releases whatever they name at that moment.
constexpr int32_t kBufferOwned = int32_t(0x800F7B00), kBuffer = int32_t(0x800F7B04), kBufferSize = int32_t(0x800F7B08);
constexpr int32_t kKindQuotas = int32_t(0x800F7AF4);  // kind n at + 4n

// ChannelParams fields.
constexpr int kMask = 0x00, kParamVolume = 0x04, kParamPan = 0x05, kParamProgram = 0x06, kParamBend = 0x08;
constexpr int kParamMute = 0x0A, kParamTempo = 0x0C, kParamLength = 0x10;
constexpr int kItems = 8;

// The immediate operations of events 0x0C, 0x0D, 0x07 and 0x09.
constexpr int32_t kSetVolume = int32_t(0x8008E208), kSetPan = int32_t(0x8008E260);
constexpr int32_t kSetProgram = int32_t(0x8008E140), kSetBend = int32_t(0x8008E1A4);

int32_t driver(uint8_t* rdram) {
    return MEM_W(0, kDriverPointer);
}

void set_flags(uint8_t* rdram, int32_t channel, uint8_t bits) {
    MEM_B(kFlags, channel) = int8_t(MEM_BU(kFlags, channel) | bits);
}

void clear_flags(uint8_t* rdram, int32_t channel, uint8_t bits) {
    MEM_B(kFlags, channel) = int8_t(MEM_BU(kFlags, channel) & ~bits);
}

// Gives the address of the player record, or 0, which callers take as an invalid handle.
// Overwrites r4 and r2, so callers keep their own arguments in locals first.
int32_t find_player(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t handle) {
    ctx->r4 = handle;
    func_8008CEE0(rdram, ctx);
    return S32(ctx->r2);
}

// Goes through func_8008E2B8 so that the event bytes an operation writes land in the scratch
// buffer and not in the channel's script.
void scratch(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t channel, int32_t value, int32_t operation) {
    ctx->r4 = channel;
    ctx->r5 = value;
    ctx->r6 = operation;
    func_8008E2B8(rdram, ctx);
}

int32_t rate_of(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t timebase, int32_t tempo) {
    ctx->r4 = 120;
    ctx->r5 = timebase;
    ctx->r6 = tempo;
    func_8008F464(rdram, ctx);
    return S32(ctx->r2);
}

// Visits the channels of player `handle` under the lock, when the driver is
// initialised and the handle is valid; false when it visited nothing.
template <typename Each>
bool each_channel(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t handle, Each each) {
    // Tested before the lock is taken, so this exit has nothing to unlock.
    if (!initialised(rdram)) {
        return false;
    }
    lock(rdram, ctx);
    const int32_t player = find_player(rdram, ctx, handle);
    if (player != 0) {
        const int32_t d = driver(rdram);
        const int32_t channels = MEM_W(SoundDriver::kChannels, d);
        const int32_t index = MEM_W(SeqPlayer::kChannelIndex, player);
        int32_t visited = 0;
        // 0xFF marks an empty position, and empty positions do not count as visited. With index
        // bytes FF, 4, FF, 2 and a channel count of 2, records 4 and 2 are visited and the loop
        // ends after position 3. Counting lets it stop early without running through every
        // position.
        for (int32_t p = 0; p < MEM_BU(SoundDriver::kPositions, d) && visited < MEM_BU(SeqPlayer::kChannelCount, player);
             ++p) {
            const int32_t i = MEM_BU(p, index);
            if (i == 0xFF) {
                continue;
            }
            visited += 1;
            // The callback runs with the lock held and may change any argument or result register,
            // so the loop keeps its own state in locals and callbacks set r4 and r5 again for each
            // channel.
            each(channels + kSize * i);
        }
    }
    unlock(rdram, ctx);
    // True means that the player was found, even if no position held a channel.
    return player != 0;
}

// Writes an immediate event (code and operand bytes) at the script pointer
// and runs the class's handler for it.
void immediate(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t code, bool wide) {
    // The bytes overwrite whatever the script pointer points at, so the pointer should be on the
    // scratch buffer, as func_8008E2B8 arranges. A direct call writes into the channel's own
    // script.
    const int32_t channel = S32(ctx->r4), value = S32(ctx->r5);
    const int32_t at = MEM_W(kScript, channel);
    MEM_B(0, at) = int8_t(code);
    MEM_B(1, at) = int8_t(value);
    // Low byte first, the order in which the event handlers read a 16-bit operand: code 0x09 with
    // value 0x1234 is written as 09 34 12.
    if (wide) {
        MEM_B(2, at) = int8_t(value >> 8);
    }
    // The event code is also the number of the class entry to run, in the same table as
    // ChannelClass::kStop and kSilence.
    call_class(rdram, ctx, channel, code);
}

// Takes channel record `channel` for the player at position p.
void take_channel(uint8_t* rdram, int32_t channel, int32_t player_index, int32_t player, int32_t kind, int32_t p,
                  int32_t per_channel, int32_t total) {
    const int32_t words = MEM_W(0, sound_driver::kLabelWords);
    MEM_B(kKind, channel) = int8_t(kind);
    MEM_B(kClass, channel) = 1;
    MEM_B(kOwner, channel) = int8_t(player_index);
    // The position holds the channel's own record index; each_channel turns it back into a record
    // address by multiplying it by kSize.
    MEM_B(p, MEM_W(SeqPlayer::kChannelIndex, player)) = MEM_B(kIndex, channel);
    // Each position owns a slice of the work buffer, with the label table first and the script
    // right behind it.
    const int32_t area = ADD32(MEM_W(0, kBuffer), per_channel * p);
    MEM_W(kLabels, channel) = area;
    MEM_H(SeqChannel::kLabelWords, channel) = int16_t(words);
    for (int32_t w = 0; w < words; ++w) {
        MEM_W(4 * w, area) = 0;
    }
    const int32_t start = area + 4 * words;
    MEM_W(kStart, channel) = start;
    const int32_t kinds01 = MEM_W(0, kKindQuotas) + MEM_W(4, kKindQuotas);
    // Kinds 0 and 1 get their slice less the label table; kind 2 gets what is left of the buffer,
    // counted from the first kind 2 position. With quotas 2, 1, 1, 0x400 bytes per channel, 0x2000
    // in all and 16 label words, kinds 0 and 1 have 0x3C0 script bytes and kind 2 has 0x2000 -
    // 0xC00 - 0x40 = 0x13C0.
    MEM_W(kScriptBytes, channel) = kind == 2 ? total - kinds01 * per_channel - 4 * words : per_channel - 4 * words;
    // The smallest complete script: a delta of 0, then event 0x22, end of track. A channel started
    // before a sequence is put in its buffer therefore meets an end event and not leftover bytes.
    MEM_B(0, start) = 0x00;
    MEM_B(1, start) = 0x22;
    MEM_W(kDelta, channel) = 0;
    // Past the delta byte, whose value is already in kDelta. The script pointer rests on an event
    // code between events, just as read_delta leaves it after a rewind.
    MEM_W(kScript, channel) = start + 1;
    MEM_H(kProgram, channel) = 0;
    MEM_H(kBend, channel) = 0;
    MEM_B(kVolume, channel) = 127;
    MEM_B(kPan, channel) = 64;
    MEM_B(kActiveSlots, channel) = 0;
    MEM_H(kTimebase, channel) = 120;
    MEM_H(kTempo, channel) = 120;
    MEM_W(kRate, channel) = 131072;
    MEM_W(kFraction, channel) = 0;
    MEM_W(kTick, channel) = 0;
    // With a count of 0 the jump and call events reject every label, so the cleared table is not
    // used until labels are filled in.
    MEM_H(kLabelCount, channel) = 0;
    MEM_W(kOpenWord, channel) = 2;
    // Pointer equal to base means an empty return stack; a return event then does nothing.
    MEM_W(kStackPointer, channel) = MEM_W(kStackBase, channel);
    MEM_B(kMuteBits, channel) = 0;
    // The channel is taken but silent until it is started. While kAllocated is set, class 0's stop
    // entry leaves the record with its player; only with the bit clear does it free the record.
    MEM_B(kFlags, channel) = int8_t(kInUse | kAllocated | kStopped | kHoldOff);
}

}  // namespace

// Stores the player layout: a0 label words, a1-a3 channels of kinds 0-2.
ZRV_FUNC void func_8008EE10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Read when a player is opened, so the layout has to be stored before func_8008EE34 runs. If
    // all three quotas are 0, that open takes no channels and returns 0.
    MEM_W(0, sound_driver::kLabelWords) = S32(ctx->r4);
    MEM_W(0, kKindQuotas) = S32(ctx->r5);
    MEM_W(4, kKindQuotas) = S32(ctx->r6);
    MEM_W(8, kKindQuotas) = S32(ctx->r7);
}

// Opens a player over work buffer a0 (0: the driver's allocator) with a1
// bytes per channel and a2 in all; v0 = its handle, or 0 with the player
// and channel records as they were.
ZRV_FUNC void func_8008EE34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t per_channel = S32(ctx->r5), total = S32(ctx->r6);
    // The early exits below rely on this 0 as their result.
    ctx->r2 = 0;
    if (!initialised(rdram)) {
        return;
    }
    if (S32(ctx->r4) == 0) {
        MEM_W(0, kBufferOwned) = 1;
        // The allocator takes the size in r4 and returns the address in r2. On failure r2 is
        // already the 0 that this function has to return.
        ctx->r4 = total;
        func_8008F3AC(rdram, ctx);
        MEM_W(0, kBuffer) = S32(ctx->r2);
        if (S32(ctx->r2) == 0) {
            return;
        }
    } else {
        MEM_W(0, kBufferOwned) = 0;
        MEM_W(0, kBuffer) = S32(ctx->r4);
    }
    MEM_W(0, kBufferSize) = total;
    lock(rdram, ctx);
    const int32_t d = driver(rdram);
    const int32_t players = MEM_W(SoundDriver::kPlayers, d), channels = MEM_W(SoundDriver::kChannels, d);
    int32_t handle = 0;
    // Only the first free player record is tried; the break at the end of the body leaves the loop
    // whether or not channels were found for it.
    for (int32_t i = 0; i < MEM_W(0, kPlayerCount); ++i) {
        const int32_t player = players + SeqPlayer::kSize * i;
        if ((U32(MEM_W(SeqPlayer::kFlags, player)) & SeqPlayer::kInUse) != 0) {
            continue;
        }
        int32_t taken[3] = {0, 0, 0};
        for (int32_t c = 0; c < MEM_W(0, kChannelCount); ++c) {
            int32_t kind = 0;
            // Kinds are filled in order, and a full or zero quota passes on to the next kind. With
            // quotas 2, 0, 1 and free records 0, 3 and 5, records 0 and 3 become kind 0 and record
            // 5 becomes kind 2. Once all quotas are met the search ends.
            while (kind < 3 && taken[kind] >= MEM_W(4 * kind, kKindQuotas)) {
                ++kind;
            }
            if (kind == 3) {
                break;
            }
            const int32_t channel = channels + kSize * c;
            if ((MEM_BU(kFlags, channel) & kInUse) != 0) {
                continue;
            }
            // Positions run through kind 0, then 1, then 2, so a channel's position is its rank
            // within its kind plus the quotas of the kinds before it. In the example above, record
            // 5 gets position 0 + 2 + 0 = 2.
            int32_t p = taken[kind];
            for (int32_t k = 0; k < kind; ++k) {
                p += MEM_W(4 * k, kKindQuotas);
            }
            take_channel(rdram, channel, i, player, kind, p, per_channel, total);
            taken[kind] += 1;
            // Adds to the stored count, so a free player must have a count of 0. Class 0's stop
            // entry keeps to this by clearing the player's kInUse only when the count reaches 0.
            MEM_B(SeqPlayer::kChannelCount, player) = int8_t(MEM_BU(SeqPlayer::kChannelCount, player) + 1);
            MEM_B(SoundDriver::kChannelsInUse, d) = int8_t(MEM_BU(SoundDriver::kChannelsInUse, d) + 1);
        }
        // One channel is enough: when free records run out before the quotas are met, the player
        // opens with fewer channels. With none taken, the player record stays free and the handle
        // stays 0.
        if (taken[0] + taken[1] + taken[2] != 0) {
            MEM_W(SeqPlayer::kFlags, player) =
                S32(U32(MEM_W(SeqPlayer::kFlags, player)) | SeqPlayer::kInUse | SeqPlayer::kValid);
            MEM_H(SeqPlayer::kBankEntry, player) = -1;
            MEM_W(0x08, player) = 0;
            MEM_B(SeqPlayer::kState, player) = 0;
            MEM_B(0x06, player) = int8_t(0x80);
            MEM_B(0x07, player) = 0x40;
            MEM_B(SoundDriver::kPlayersInUse, d) = int8_t(MEM_BU(SoundDriver::kPlayersInUse, d) + 1);
            // Handles are the record number plus one, which leaves 0 for failure.
            handle = i + 1;
        }
        break;
    }
    unlock(rdram, ctx);
    ctx->r2 = handle;
}

// Releases a work buffer that the driver allocated.
ZRV_FUNC void func_8008EDA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Does nothing for a buffer that the caller supplied, or on a second call, since the owned
    // word is cleared below. Channels keep pointers into the buffer for labels and script, so
    // their player should be finished with before this runs.
    if (MEM_W(0, kBufferOwned) != 0) {
        ctx->r4 = MEM_W(0, kBuffer);
        func_8008F3B8(rdram, ctx);
        MEM_W(0, kBuffer) = 0;
        MEM_W(0, kBufferOwned) = 0;
    }
}

// v0 = the current work buffer; 0 once a buffer from the allocator has been released.
ZRV_FUNC void func_8008EDF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(0, kBuffer);
}

// v0 = the size given to the last open; releasing the buffer does not reset it.
ZRV_FUNC void func_8008EE00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(0, kBufferSize);
}

// Starts player a0 with no parameter block.
ZRV_FUNC void func_8008D2F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r5 = 0;
    func_8008D1E0(rdram, ctx);
}

// Starts channel a1 of player a0 with parameter block a2 (or 0).
ZRV_FUNC void func_8008D318(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (!initialised(rdram)) {
        return;
    }
    // Saved first, because the calls below reuse the argument registers.
    const int32_t handle = S32(ctx->r4), position = S32(ctx->r5), params = S32(ctx->r6);
    lock(rdram, ctx);
    ctx->r4 = handle;
    ctx->r5 = position;
    func_8008CF40(rdram, ctx);
    const int32_t channel = S32(ctx->r2);
    if (channel != 0) {
        const int32_t player = find_player(rdram, ctx, handle);
        ctx->r4 = channel;
        ctx->r5 = player;
        func_8008BA10(rdram, ctx);
        // Called even when the block is 0: func_8008E2FC then still clears kEndSet and kLoops, so
        // a length or loop setting from an earlier start does not carry over.
        ctx->r4 = channel;
        ctx->r5 = params;
        func_8008E2FC(rdram, ctx);
    }
    unlock(rdram, ctx);
}

ZRV_FUNC void func_8008D3A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r6 = 0;
    func_8008D318(rdram, ctx);
}

// Reads every channel's parameters into block a1 (the last one's remain).
ZRV_FUNC void func_8008D3C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t params = S32(ctx->r5);
    // func_8008E568 clears mask bits 6 and 7 in the block when a channel has no end tick or does
    // not loop. Those items are then skipped for the channels after it, and the caller has to set
    // the mask again before reusing the block.
    each_channel(rdram, ctx, S32(ctx->r4), [&](int32_t channel) {
        ctx->r4 = channel;
        ctx->r5 = params;
        func_8008E568(rdram, ctx);
    });
}

// Applies block a1 to every channel.
ZRV_FUNC void func_8008D4B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t params = S32(ctx->r5);
    // A length item is counted from each channel's own tick, so channels at different ticks get
    // different end ticks.
    each_channel(rdram, ctx, S32(ctx->r4), [&](int32_t channel) {
        ctx->r4 = channel;
        ctx->r5 = params;
        func_8008E2FC(rdram, ctx);
    });
}

// Stops every channel.
ZRV_FUNC void func_8008D5A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    each_channel(rdram, ctx, S32(ctx->r4),
                 [&](int32_t channel) { call_class(rdram, ctx, channel, ChannelClass::kStop); });
}

// Tempo a1 on every channel; the rate comes from the first channel's
// timebase, and from a following one's only while it is 0.
ZRV_FUNC void func_8008D6B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t tempo = int16_t(ctx->r5);
    int32_t rate = 0;
    each_channel(rdram, ctx, S32(ctx->r4), [&](int32_t channel) {
        MEM_H(kTempo, channel) = int16_t(tempo);
        // One rate serves the whole player, which takes its channels to share a timebase. The
        // tempo event 0x19 instead works out the rate for each channel.
        if (rate == 0) {
            rate = rate_of(rdram, ctx, MEM_H(kTimebase, channel), tempo);
        }
        MEM_W(kRate, channel) = rate;
    });
}

ZRV_FUNC void func_8008D7E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(0, kInitialised);
}

// Rewinds every channel to its script start, silenced; v0 = 0.
ZRV_FUNC void func_8008D810(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    each_channel(rdram, ctx, S32(ctx->r4), [&](int32_t channel) {
        call_class(rdram, ctx, channel, ChannelClass::kSilence);
        MEM_W(kFraction, channel) = 0;
        MEM_W(kTick, channel) = 0;
        // Stores the first delta in kDelta and returns the address after it, so the channel waits
        // out that delta before its first event, as at the first play.
        MEM_W(kScript, channel) = read_delta(rdram, ctx, MEM_W(kStart, channel), channel + kDelta);
    });
    // Set last, since the calls made for the channels can leave other values in r2.
    ctx->r2 = 0;
}

namespace {

// Silences every channel and moves it with `seek` (a0 channel, a1 tick of
// `target`, a2 result word); v0 = the player's largest tick.
template <typename Target>
void seek_player(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* seek, Target target) {
    // Makes a 0x20-byte frame on the guest stack to give `seek` a result word at sp + 0x18. The
    // matching add at the end must be reached on every path, or the caller's stack pointer is left
    // shifted.
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    const int32_t handle = S32(ctx->r4);
    const bool found = each_channel(rdram, ctx, handle, [&](int32_t channel) {
        call_class(rdram, ctx, channel, ChannelClass::kSilence);
        ctx->r4 = channel;
        // Worked out for each channel just before its move, so a relative target starts from that
        // channel's own tick.
        ctx->r5 = target(channel);
        ctx->r6 = sp + 0x18;
        seek(rdram, ctx);
    });
    ctx->r2 = 0;
    // Runs after each_channel has released the lock, because func_8008E070 takes it again itself.
    // The result comes from the channels' ticks, not from the stack word.
    if (found) {
        ctx->r4 = handle;
        func_8008E070(rdram, ctx);
    }
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

}  // namespace

// Advances every channel by a1 ticks; v0 = the largest tick reached.
ZRV_FUNC void func_8008DDB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t ticks = S32(ctx->r5);
    // Channels keep their distance from each other: with ticks 100 and 140 and an advance of 50,
    // the targets are 150 and 190.
    seek_player(rdram, ctx, func_8008D950,
                [&](int32_t channel) { return ADD32(MEM_W(kTick, channel), ticks); });
}

// Seeks every channel to tick a1 from its start; v0 = the largest tick.
ZRV_FUNC void func_8008DF18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t tick = S32(ctx->r5);
    seek_player(rdram, ctx, func_8008DB84, [&](int32_t) { return tick; });
}

// v0 = the largest current tick of the player's channels (0 with none).
ZRV_FUNC void func_8008E070(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Compared unsigned, so ticks from 0x80000000 up count as large and not as negative. An
    // invalid handle also gives 0.
    uint32_t largest = 0;
    each_channel(rdram, ctx, S32(ctx->r4),
                 [&](int32_t channel) { largest = std::max(largest, U32(MEM_W(kTick, channel))); });
    ctx->r2 = S32(largest);
}

// v0 = 1 when bank entry a0 is loaded.
ZRV_FUNC void func_8008F840(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800898AC(rdram, ctx);
    ctx->r2 = S32(ctx->r2) != 0 ? 1 : 0;
}

// v0 = the driver's initialised check.
ZRV_FUNC void func_8008F864(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80089888(rdram, ctx);
}

// v0 = 1 when bank entries a0 and a1 are both loaded.
ZRV_FUNC void func_8008F888(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Kept in a local, as the first call may change r5.
    const int32_t second = S32(ctx->r5);
    func_800898AC(rdram, ctx);
    // If the first entry is not loaded, r2 is already 0; the second is not looked up and the
    // result is 0.
    if (S32(ctx->r2) != 0) {
        ctx->r4 = second;
        func_800898AC(rdram, ctx);
    }
    ctx->r2 = S32(ctx->r2) != 0 ? 1 : 0;
}

// Applies parameter block a1 (or none) to channel a0.
ZRV_FUNC void func_8008E2FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4), params = S32(ctx->r5);
    // Done before the test for no block, so end tick and looping hold only if this very block asks
    // for them again.
    clear_flags(rdram, channel, kEndSet | kLoops);
    if (params == 0) {
        return;
    }
    const uint32_t mask = U32(MEM_W(kMask, params));
    // Stops once no higher bit is left: mask 0x41 handles items 0 and 6 and ends at 7. Mask bits
    // from 8 up have no effect.
    for (int item = 0; item < kItems && (mask >> item) != 0; ++item) {
        if ((mask & (1u << item)) == 0) {
            continue;
        }
        switch (item) {
            case 0:
                // The value goes into the record and then through the class's own event handler,
                // so the class can act on it as it would on the same event in a script.
                MEM_B(kVolume, channel) = MEM_B(kParamVolume, params);
                scratch(rdram, ctx, channel, MEM_BU(kParamVolume, params), kSetVolume);
                break;
            case 1:
                MEM_B(kPan, channel) = MEM_B(kParamPan, params);
                scratch(rdram, ctx, channel, MEM_BU(kParamPan, params), kSetPan);
                break;
            case 2:
                MEM_H(kProgram, channel) = MEM_H(kParamProgram, params);
                // The handler has the last word on the stored value: class 0 keeps only the low
                // operand byte, so program 0x0102 ends up as 2 there.
                scratch(rdram, ctx, channel, MEM_H(kParamProgram, params), kSetProgram);
                break;
            case 3:
                MEM_H(kBend, channel) = MEM_H(kParamBend, params);
                scratch(rdram, ctx, channel, MEM_H(kParamBend, params), kSetBend);
                break;
            case 4:
                // The parameter is a bit number, not an on or off value. With mute bits 0x05,
                // parameter 2 mutes the channel and parameter 1 unmutes it. The field is one byte
                // wide, so bit numbers 8 to 31 find 0 and unmute.
                if (((MEM_BU(kMuteBits, channel) >> (MEM_BU(kParamMute, params) % 32)) & 1) != 0) {
                    set_flags(rdram, channel, kMuted);
                    // The flag alone does not end what is already sounding, so the class is told
                    // to silence the channel as well.
                    call_class(rdram, ctx, channel, ChannelClass::kSilence);
                } else {
                    clear_flags(rdram, channel, kMuted);
                }
                break;
            case 5:
                MEM_H(kTempo, channel) = MEM_H(kParamTempo, params);
                // Must follow the tempo store, as the rate is worked out from the stored tempo.
                MEM_W(kRate, channel) = rate_of(rdram, ctx, MEM_H(kTimebase, channel), MEM_H(kTempo, channel));
                break;
            case 6:
                // The length is relative to now: at tick 1000, a length of 480 gives end tick
                // 1480.
                MEM_W(kEndTick, channel) = ADD32(MEM_W(kTick, channel), MEM_W(kParamLength, params));
                set_flags(rdram, channel, kEndSet);
                break;
            default:
                // Event 0x22, end of track, tests this flag to choose between starting again and
                // stopping.
                set_flags(rdram, channel, kLoops);
                break;
        }
    }
}

// Reads the items that block a1's mask names from channel a0.
ZRV_FUNC void func_8008E568(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4), params = S32(ctx->r5);
    // The loop works on this copy, so clearing bits in the block below does not disturb it.
    const uint32_t mask = U32(MEM_W(kMask, params));
    for (int item = 0; item < kItems && (mask >> item) != 0; ++item) {
        if ((mask & (1u << item)) == 0) {
            continue;
        }
        const uint8_t flags = MEM_BU(kFlags, channel);
        switch (item) {
            case 0:
                MEM_B(kParamVolume, params) = MEM_B(kVolume, channel);
                break;
            case 1:
                MEM_B(kParamPan, params) = MEM_B(kPan, channel);
                break;
            case 2:
                MEM_H(kParamProgram, params) = MEM_H(kProgram, channel);
                break;
            case 3:
                MEM_H(kParamBend, params) = MEM_H(kBend, channel);
                break;
            case 4:
                MEM_B(kParamMute, params) = MEM_B(kMuteBits, channel);
                break;
            case 5:
                MEM_H(kParamTempo, params) = MEM_H(kTempo, channel);
                break;
            case 6:
                if ((flags & kEndSet) != 0) {
                    // What is left, not the length first given: end tick 1480 read at tick 1200
                    // gives 280.
                    MEM_W(kParamLength, params) = MEM_W(kEndTick, channel) - MEM_W(kTick, channel);
                } else {
                    // The cleared bit tells the caller that the channel has no end tick and that
                    // the length field was not written.
                    MEM_W(kMask, params) = S32(U32(MEM_W(kMask, params)) & ~(1u << 6));
                }
                break;
            default:
                // Looping has no field, so the mask bit is the answer: it stays set for a looping
                // channel and is cleared for any other.
                if ((flags & kLoops) == 0) {
                    MEM_W(kMask, params) = S32(U32(MEM_W(kMask, params)) & ~(1u << 7));
                }
                break;
        }
    }
}

// Runs operation a2 (a0 channel, a1 value) on the scratch event buffer,
// the script pointer kept.
ZRV_FUNC void func_8008E2B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    // Kept in locals because the operation may change the registers.
    const int32_t saved = MEM_W(kScript, channel);
    MEM_W(kScript, channel) = kScratchEvent;
    // r4 and r5 still hold channel and value, which the operation reads as its arguments.
    LOOKUP_FUNC(S32(ctx->r6))(rdram, ctx);
    // Without this the channel would go on playing from the scratch buffer. It also undoes any
    // change the operation made to the script pointer.
    MEM_W(kScript, channel) = saved;
}

// The immediate operations: a0 channel, a1 value.
ZRV_FUNC void func_8008E140(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    immediate(rdram, ctx, 0x07, true);
}

ZRV_FUNC void func_8008E1A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    immediate(rdram, ctx, 0x09, true);
}

// This and the operations below send a single operand byte, so only the low 8 bits of the value
// are passed on: 0x1FF arrives as 0xFF.
ZRV_FUNC void func_8008E944(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    immediate(rdram, ctx, 0x0A, false);
}

ZRV_FUNC void func_8008E9C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    immediate(rdram, ctx, 0x0B, false);
}

// Also reached by address, through kSetVolume, when a parameter block is applied; kSetPan does the
// same for the next one.
ZRV_FUNC void func_8008E208(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    immediate(rdram, ctx, 0x0C, false);
}

ZRV_FUNC void func_8008E260(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    immediate(rdram, ctx, 0x0D, false);
}

ZRV_FUNC void func_8008EAA4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    immediate(rdram, ctx, 0x0E, false);
}

ZRV_FUNC void func_8008EB28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    immediate(rdram, ctx, 0x0F, false);
}

ZRV_FUNC void func_8008EBAC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    immediate(rdram, ctx, 0x10, false);
}

ZRV_FUNC void func_8008E890(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    immediate(rdram, ctx, 0x12, false);
}
