// The common sequence events (markers, jumps, calls and returns on one or
// all channels of a player, switches, counters, tempo, stop, end of track)
// and channel class 0, which keeps a channel's parameters and makes no
// sound.
#include "lib/sound_driver.h"

using namespace sound_driver;
using namespace sound_driver::SeqChannel;

namespace {

constexpr uint8_t kUnset = 0xFF, kNoChannel = 0xFF;
constexpr int kEntrySize = 8, kEntryEnabled = 0, kEntryId = 1, kEntryValue = 2, kEntryFunction = 4;

int32_t driver(uint8_t* rdram) {
    return MEM_W(0, kClass0Driver);
}

int32_t player_of(uint8_t* rdram, int32_t channel) {
    return MEM_W(0, kClass0Players) + SeqPlayer::kSize * MEM_BU(kOwner, channel);
}

int32_t script(uint8_t* rdram, int32_t channel) {
    return MEM_W(kScript, channel);
}

int32_t operand(uint8_t* rdram, int32_t channel, int n) {
    return MEM_BU(n, script(rdram, channel));
}

// The 16-bit operand at +n, least significant byte first.
int32_t operand16(uint8_t* rdram, int32_t channel, int n) {
    return operand(rdram, channel, n) + 256 * operand(rdram, channel, n + 1);
}

int32_t label_at(uint8_t* rdram, int32_t channel, int n) {
    return int16_t(operand16(rdram, channel, n));
}

void set_flags(uint8_t* rdram, int32_t channel, uint8_t bits) {
    MEM_B(kFlags, channel) = int8_t(MEM_BU(kFlags, channel) | bits);
}

bool valid_label(uint8_t* rdram, int32_t channel, int32_t label) {
    return label >= 0 && label < MEM_H(kLabelCount, channel);
}

// Continues the channel at `to` at once.
void move_to(uint8_t* rdram, int32_t channel, int32_t to) {
    MEM_W(kScript, channel) = to;
    MEM_W(kDelta, channel) = 0;
    set_flags(rdram, channel, kMoved);
}

void jump(uint8_t* rdram, int32_t channel, int32_t label) {
    if (valid_label(rdram, channel, label)) {
        const int32_t offset = MEM_W(4 * label, MEM_W(kLabels, channel));
        move_to(rdram, channel, ADD32(MEM_W(kStart, channel), offset));
    }
}

// Pushes the address after a call event and jumps; a full return stack
// leaves the channel as it was.
void call(uint8_t* rdram, int32_t channel, int32_t label) {
    const int32_t top = MEM_W(kStackPointer, channel);
    if (!valid_label(rdram, channel, label) || U32(top) >= U32(MEM_W(kStackEnd, channel))) {
        return;
    }
    MEM_W(0, top) = script(rdram, channel) + event_length(rdram, 0x1A);
    MEM_W(kStackPointer, channel) = top + 4;
    jump(rdram, channel, label);
}

// The popped return address, or 0 when the return stack is empty.
int32_t pop_return(uint8_t* rdram, int32_t channel) {
    const int32_t top = MEM_W(kStackPointer, channel);
    if (U32(top) <= U32(MEM_W(kStackBase, channel))) {
        return 0;
    }
    MEM_W(kStackPointer, channel) = top - 4;
    return MEM_W(-4, top);
}

void set_tempo(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t channel, int32_t tempo) {
    MEM_H(kTempo, channel) = int16_t(tempo);
    ctx->r4 = 120;
    ctx->r5 = MEM_H(kTimebase, channel);
    ctx->r6 = MEM_H(kTempo, channel);
    func_8008F464(rdram, ctx);
    MEM_W(kRate, channel) = S32(ctx->r2);
}

// Every channel of the channel's player over `positions` positions of its
// channel index array, until as many as the player has were handled.
template <typename Each>
void each_channel(uint8_t* rdram, int32_t channel, int32_t positions, Each each) {
    const int32_t player = player_of(rdram, channel);
    const int32_t channels = MEM_W(0, kClass0Channels);
    int32_t handled = 0;
    for (int32_t p = 0; p < positions && handled < MEM_BU(SeqPlayer::kChannelCount, player); ++p) {
        const int32_t index = MEM_BU(p, MEM_W(SeqPlayer::kChannelIndex, player));
        if (index == kNoChannel) {
            continue;
        }
        handled += 1;
        each(channels + kSize * index);
    }
}

// The track count of the player's bank entry.
int32_t track_count(uint8_t* rdram, int32_t channel) {
    const int32_t player = player_of(rdram, channel);
    const int32_t directory = MEM_W(0x20, MEM_W(SoundDriver::kBankHeader, driver(rdram)));
    return MEM_HU(0, directory + 16 * MEM_H(SeqPlayer::kBankEntry, player));
}

// Sets every entry of a player's byte array (or entry `which`) unset.
void reset_entries(uint8_t* rdram, int32_t array, int32_t count_word, int32_t which) {
    if (which == kUnset) {
        const int32_t count = MEM_W(0, count_word) & 0xFF;
        for (int32_t i = 0; i < count; ++i) {
            MEM_B(i, array) = int8_t(kUnset);
        }
    } else {
        MEM_B(which, array) = int8_t(kUnset);
    }
}

}  // namespace

// 0x13 marker: the enabled entry with id operand 1 gets the 16-bit value
// at +2 and its routine is called with (id, value).
ZRV_FUNC void func_8008FCA4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t d = driver(rdram);
    const int32_t enabled = MEM_BU(SoundDriver::kMarkersEnabled, d);
    if (enabled == 0) {
        return;
    }
    const int32_t table = MEM_W(SoundDriver::kMarkers, d);
    const int32_t entries = MEM_W(0, kMarkerCount) & 0xFF;
    const int32_t id = operand(rdram, channel, 1);
    int32_t seen = 0;
    for (int32_t i = 0; i < entries && seen < enabled; ++i) {
        const int32_t entry = table + kEntrySize * i;
        if (MEM_BU(kEntryEnabled, entry) == 0) {
            continue;
        }
        if (MEM_BU(kEntryId, entry) == id) {
            const int32_t value = operand16(rdram, channel, 2);
            MEM_H(kEntryValue, entry) = int16_t(value);
            ctx->r4 = id;
            ctx->r5 = int16_t(value);
            LOOKUP_FUNC(MEM_W(kEntryFunction, entry))(rdram, ctx);
            return;
        }
        seen += 1;
    }
}

// 0x14 conditional jump on switch operand 1 (unset: set to operand 2 first).
ZRV_FUNC void func_8008FDC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t at = MEM_W(SeqPlayer::kSwitches, player_of(rdram, channel)) + operand(rdram, channel, 1);
    if (MEM_BU(0, at) == 0) {
        return;
    }
    if (MEM_BU(0, at) == kUnset) {
        MEM_B(0, at) = int8_t(operand(rdram, channel, 2));
    }
    jump(rdram, channel, label_at(rdram, channel, 3));
}

// 0x15 counted loop on counter operand 1 (unset: set to operand 2, else
// counted down).
ZRV_FUNC void func_8008FEA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t at = MEM_W(SeqPlayer::kCounters, player_of(rdram, channel)) + operand(rdram, channel, 1);
    const int32_t counter = MEM_BU(0, at);
    if (counter == 0) {
        return;
    }
    MEM_B(0, at) = int8_t(counter == kUnset ? operand(rdram, channel, 2) : counter - 1);
    jump(rdram, channel, label_at(rdram, channel, 3));
}

// 0x16 reset switches (operand 1 = 0xFF: all of them).
ZRV_FUNC void func_8008FF94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    reset_entries(rdram, MEM_W(SeqPlayer::kSwitches, player_of(rdram, channel)), kSwitchCount,
                  operand(rdram, channel, 1));
}

// 0x17 reset counters.
ZRV_FUNC void func_80090060(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    reset_entries(rdram, MEM_W(SeqPlayer::kCounters, player_of(rdram, channel)), kCounterCount,
                  operand(rdram, channel, 1));
}

// 0x18 set counter operand 1 to operand 2.
ZRV_FUNC void func_8009012C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t counters = MEM_W(SeqPlayer::kCounters, player_of(rdram, channel));
    MEM_B(operand(rdram, channel, 1), counters) = int8_t(operand(rdram, channel, 2));
}

// 0x19 tempo of every channel of the player.
ZRV_FUNC void func_8009016C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t tempo = operand16(rdram, channel, 1);
    each_channel(rdram, channel, track_count(rdram, channel),
                 [&](int32_t each) { set_tempo(rdram, ctx, each, tempo); });
}

// 0x1A call on every channel of the player, each in its own label table.
ZRV_FUNC void func_80090308(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t label = label_at(rdram, channel, 1);
    if (!valid_label(rdram, channel, label)) {
        return;
    }
    each_channel(rdram, channel, track_count(rdram, channel), [&](int32_t each) { call(rdram, each, label); });
}

// 0x1B jump on every channel of the player.
ZRV_FUNC void func_800904C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t label = label_at(rdram, channel, 1);
    if (!valid_label(rdram, channel, label)) {
        return;
    }
    each_channel(rdram, channel, track_count(rdram, channel), [&](int32_t each) { jump(rdram, each, label); });
}

// 0x1C return on every channel of the player, at the popped address as it is.
ZRV_FUNC void func_80090650(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    each_channel(rdram, channel, track_count(rdram, channel), [&](int32_t each) {
        const int32_t to = pop_return(rdram, each);
        if (to != 0) {
            move_to(rdram, each, to);
        }
    });
}

// 0x1D (and every unknown code) stops every channel of the player.
ZRV_FUNC void func_80090788(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    each_channel(rdram, channel, MEM_BU(SoundDriver::kPositions, driver(rdram)),
                 [&](int32_t each) { call_class(rdram, ctx, each, ChannelClass::kStop); });
    if ((MEM_BU(kFlags, channel) & kAllocated) != 0) {
        set_flags(rdram, channel, kMoved);
    }
}

// 0x1E tempo of this channel.
ZRV_FUNC void func_80090A18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    set_tempo(rdram, ctx, channel, operand16(rdram, channel, 1));
}

// 0x1F call on this channel.
ZRV_FUNC void func_80090A7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    call(rdram, channel, label_at(rdram, channel, 1));
}

// 0x20 jump on this channel.
ZRV_FUNC void func_80090B04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    jump(rdram, channel, label_at(rdram, channel, 1));
}

// 0x21 return on this channel: on at the event after the delta stored at
// the return address.
ZRV_FUNC void func_80090B70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t to = pop_return(rdram, channel);
    if (to != 0) {
        move_to(rdram, channel, read_delta(rdram, ctx, to, channel + kDelta));
        MEM_W(kDelta, channel) = 0;
    }
}

// 0x22 end of track: a looping channel past its first 16 ticks starts
// again; any other stops.
ZRV_FUNC void func_80090BCC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    if ((MEM_BU(kFlags, channel) & kLoops) != 0 && U32(MEM_W(kTick, channel)) >= 16) {
        set_flags(rdram, channel, kMoved);
        MEM_W(kScript, channel) = read_delta(rdram, ctx, MEM_W(kStart, channel), channel + kDelta);
        return;
    }
    call_class(rdram, ctx, channel, ChannelClass::kStop);
    if ((MEM_BU(kFlags, channel) & kAllocated) != 0) {
        set_flags(rdram, channel, kMoved);
    }
}

// 0x23: nothing.
ZRV_FUNC void func_80090CE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Class 0, entry 0: keeps the driver record, its arrays and the channel
// record count.
ZRV_FUNC void func_8008FA04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t d = S32(ctx->r4);
    MEM_W(0, kClass0Driver) = d;
    MEM_W(0, kClass0Channels) = MEM_W(SoundDriver::kChannels, d);
    MEM_W(0, kClass0Players) = MEM_W(SoundDriver::kPlayers, d);
    MEM_B(0, kClass0ChannelCount) = int8_t(MEM_W(0, kChannelCount));
}

ZRV_FUNC void func_8008FA3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

ZRV_FUNC void func_8008FA44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

ZRV_FUNC void func_8008FA4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

ZRV_FUNC void func_8008FA54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Class 0, entry 5: stops the channel and, when its player let it go,
// frees it.
ZRV_FUNC void func_8008FA5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    const int32_t player = player_of(rdram, channel);
    const int32_t d = driver(rdram);
    if ((MEM_BU(kFlags, channel) & kStopped) == 0) {
        set_flags(rdram, channel, kStopped);
        const int32_t playing = MEM_BU(SeqPlayer::kPlaying, player) - 1;
        MEM_B(SeqPlayer::kPlaying, player) = int8_t(playing);
        if ((playing & 0xFF) == 0) {
            MEM_B(SeqPlayer::kState, player) = 0;
        }
    }
    if ((MEM_BU(kFlags, channel) & kAllocated) == 0) {
        const int32_t index = MEM_W(SeqPlayer::kChannelIndex, player);
        const int32_t positions = MEM_BU(SoundDriver::kPositions, d);
        for (int32_t p = 0; p < positions; ++p) {
            if (MEM_BU(p, index) == MEM_BU(kIndex, channel)) {
                MEM_B(p, index) = int8_t(kNoChannel);
                break;
            }
        }
        MEM_B(kFlags, channel) = int8_t(MEM_BU(kFlags, channel) & ~kInUse);
        MEM_B(SoundDriver::kChannelsInUse, d) = int8_t(MEM_BU(SoundDriver::kChannelsInUse, d) - 1);
        const int32_t left = MEM_BU(SeqPlayer::kChannelCount, player) - 1;
        MEM_B(SeqPlayer::kChannelCount, player) = int8_t(left);
        if ((left & 0xFF) == 0) {
            MEM_W(SeqPlayer::kFlags, player) = S32(U32(MEM_W(SeqPlayer::kFlags, player)) & ~SeqPlayer::kInUse);
            MEM_B(SoundDriver::kPlayersInUse, d) = int8_t(MEM_BU(SoundDriver::kPlayersInUse, d) - 1);
        }
    }
    MEM_B(kFlags, channel) = int8_t(MEM_BU(kFlags, channel) & ~kEndSet);
}

// Class 0, entry 6 (silence): nothing.
ZRV_FUNC void func_8008FBD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Class 0, event 0x07 program: the low byte of the operand is kept; v0 =
// the 16-bit operand.
ZRV_FUNC void func_8008FBE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    MEM_H(kProgram, channel) = int16_t(operand(rdram, channel, 1));
    ctx->r2 = operand16(rdram, channel, 1);
}

ZRV_FUNC void func_8008FC08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Class 0, event 0x09 pitch bend.
ZRV_FUNC void func_8008FC10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    MEM_H(kBend, channel) = int16_t(operand16(rdram, channel, 1));
}

ZRV_FUNC void func_8008FC34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

ZRV_FUNC void func_8008FC3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Class 0, event 0x0C volume.
ZRV_FUNC void func_8008FC44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    MEM_B(kVolume, channel) = int8_t(operand(rdram, channel, 1));
}

// Class 0, event 0x0D pan.
ZRV_FUNC void func_8008FC60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4);
    MEM_B(kPan, channel) = int8_t(operand(rdram, channel, 1));
}

ZRV_FUNC void func_8008FC7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

ZRV_FUNC void func_8008FC84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

ZRV_FUNC void func_8008FC8C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

ZRV_FUNC void func_8008FC94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

ZRV_FUNC void func_8008FC9C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}
