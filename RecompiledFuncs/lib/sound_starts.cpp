// Starting sounds: a free slot, one free channel per track set up from its
// track header and an optional parameter block, the handle; prepared
// sounds started or cancelled later; parameter blocks on playing channels.
#include "lib/sound_driver.h"

using namespace sound_driver;

namespace {

namespace P = SoundParams;
namespace C = SeqChannel;

constexpr uint8_t kChannelHeld = C::kMuted;
constexpr uint8_t kChannelPrepared = C::kAllocated;
constexpr uint8_t kChannelPaused = C::kStopped;
constexpr uint8_t kChannelLimit = C::kEndSet;
constexpr uint8_t kChannelLoop = C::kLoops;

void set_flag(uint8_t* rdram, int32_t channel, uint8_t flag, bool on) {
    const uint8_t flags = MEM_BU(C::kFlags, channel);
    MEM_B(C::kFlags, channel) = on ? flags | flag : flags & ~flag;
}

// Held exactly when bit n of the channel's bit set is 1.
void hold_from_bit(uint8_t* rdram, int32_t channel, int32_t params) {
    const int32_t n = MEM_BU(P::kMuteBit, params);
    set_flag(rdram, channel, kChannelHeld, ((MEM_BU(C::kMuteBits, channel) >> (n & 31)) & 1) != 0);
}

void set_limit(uint8_t* rdram, int32_t channel, int32_t params) {
    MEM_W(C::kEndTick, channel) = ADD32(MEM_W(C::kTick, channel), MEM_W(P::kEndTicks, params));
    set_flag(rdram, channel, kChannelLimit, true);
}

// The event step per tick from the channel's rate factors.
void set_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t channel) {
    func_8008F45C(rdram, ctx);
    ctx->r4 = ctx->r2;
    ctx->r5 = MEM_H(C::kTimebase, channel);
    ctx->r6 = MEM_H(C::kTempo, channel);
    func_8008F464(rdram, ctx);
    MEM_W(C::kRate, channel) = S32(ctx->r2);
}

// func_8008A74C(entry, number, user, prepare, params on the stack).
int32_t start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t number, int32_t user, int32_t prepare, int32_t params) {
    enter_frame(rdram, ctx, 0x18);
    ctx->r4 = sound_entry(rdram, number);
    ctx->r5 = number;
    ctx->r6 = user;
    ctx->r7 = prepare;
    MEM_W(0x10, ctx->r29) = params;
    func_8008A74C(rdram, ctx);
    leave_frame(rdram, ctx, 0x18);
    return S32(ctx->r2);
}

// The prepared slot of a handle, or 0.
int32_t prepared_slot(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t handle) {
    ctx->r4 = handle;
    func_8008CEE0(rdram, ctx);
    return S32(ctx->r2);
}

}  // namespace

// Starts (a3 = 0) or prepares sound a1 of entry a0 with user value a2 and
// the parameter block at sp + 0x10 (or 0); v0 = slot index + 1, or 0 for
// an invalid number, an entry without tracks, or no free slot or channel.
ZRV_FUNC void func_8008A74C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t entry = S32(ctx->r4), number = S32(ctx->r5), user = S32(ctx->r6), prepare = S32(ctx->r7);
    const int32_t params = MEM_W(0x10, ctx->r29);
    int32_t handle = 0;
    // A track count of 0 or less would never end the channel walk.
    if (!valid_sound(rdram, ctx, number) || MEM_H(SoundEntry::kTracks, entry) <= 0) {
        ctx->r2 = 0;
        return;
    }
    lock(rdram, ctx);
    const int32_t d = driver_instance(rdram);
    int32_t index = 0, slot = 0;
    for (; index < MEM_BU(3, kPlayerCount); ++index) {
        if (!slot_in_use(rdram, slot_record(rdram, index))) {
            slot = slot_record(rdram, index);
            break;
        }
    }
    if (slot != 0) {
        int32_t tracks = MEM_H(SoundEntry::kTracks, entry);
        const int32_t list = MEM_W(SeqPlayer::kChannelIndex, slot);
        const int32_t length = MEM_BU(SoundDriver::kPositions, d);
        const int32_t track_list = MEM_W(SoundEntry::kTrackList, entry);
        int32_t k = 0;
        for (int32_t c = 0; c < MEM_BU(3, kChannelCount) && tracks > 0 && k < length; ++c) {
            const int32_t channel = channel_record(rdram, c);
            if ((MEM_BU(C::kFlags, channel) & C::kInUse) != 0) {
                continue;
            }
            const int32_t track = ADD32(track_list, k * TrackRecord::kSize);
            MEM_B(C::kOwner, channel) = index;
            ctx->r4 = channel;
            ctx->r5 = track;
            ctx->r6 = params;
            func_8008A40C(rdram, ctx);
            ctx->r4 = channel;
            ctx->r5 = track;
            func_8008A6D8(rdram, ctx);
            if (prepare == 0) {
                set_flag(rdram, channel, kChannelPrepared | kChannelPaused, false);
                MEM_B(SeqPlayer::kPlaying, slot) = ADD32(MEM_BU(SeqPlayer::kPlaying, slot), 1);
            } else {
                set_flag(rdram, channel, kChannelPrepared | kChannelPaused, true);
            }
            MEM_B(SeqPlayer::kChannelCount, slot) = ADD32(MEM_BU(SeqPlayer::kChannelCount, slot), 1);
            MEM_B(SoundDriver::kChannelsInUse, d) = ADD32(MEM_BU(SoundDriver::kChannelsInUse, d), 1);
            MEM_B(k, list) = c;
            ++k;
            tracks = S32(int16_t(tracks - 1));
        }
        if (k > 0) {
            MEM_H(SeqPlayer::kNumber, slot) = number;
            MEM_W(SeqPlayer::kUser, slot) = user;
            const uint8_t flags = MEM_BU(SeqPlayer::kFlags, slot);
            MEM_B(SeqPlayer::kState, slot) = prepare == 0 ? 1 : 0;
            MEM_B(SeqPlayer::kFlags, slot) =
                (prepare == 0 ? flags & ~SeqPlayer::kPrepared : flags | SeqPlayer::kPrepared) | SeqPlayer::kInUseFlag;
            MEM_B(SeqPlayer::kWatch, slot) = 0x80;
            MEM_B(SeqPlayer::kWatch2, slot) = 0x40;
            MEM_B(SoundDriver::kPlayersInUse, d) = ADD32(MEM_BU(SoundDriver::kPlayersInUse, d), 1);
            handle = index + 1;
        }
    }
    unlock(rdram, ctx);
    ctx->r2 = handle;
}

// Sets channel a0 up from track a1's header, with the fields of the
// parameter block a2 (or 0) that its mask selects.
ZRV_FUNC void func_8008A40C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4), track = S32(ctx->r5), params = S32(ctx->r6);
    const int32_t h = MEM_W(TrackRecord::kHeader, track);
    const uint8_t flags = MEM_BU(C::kFlags, channel);
    MEM_B(C::kFlags, channel) = (flags | C::kInUse | C::kHoldOff) & ~(kChannelLimit | kChannelLoop | C::kMoved);
    MEM_B(C::kKind, channel) = MEM_BU(0x00, h);
    MEM_H(C::kProgram, channel) = MEM_H(0x02, h);
    MEM_H(C::kBend, channel) = MEM_H(0x04, h);
    MEM_B(C::kSend, channel) = MEM_BU(0x01, h);
    MEM_B(C::kVolume, channel) = MEM_BU(0x06, h);
    MEM_B(C::kPan, channel) = MEM_BU(0x07, h);
    MEM_B(C::kMuteBits, channel) = MEM_BU(0x09, h);
    MEM_B(C::kClass, channel) = 1;
    MEM_B(C::kActiveSlots, channel) = 0;
    MEM_H(C::kTimebase, channel) = MEM_H(0x0A, h);
    MEM_H(C::kTempo, channel) = MEM_HU(0x0C, h);
    MEM_H(C::kLabelCount, channel) = MEM_H(0x0E, h);
    MEM_H(C::kLabelWords, channel) = MEM_H(0x0E, h);
    MEM_W(C::kFraction, channel) = 0;
    MEM_W(C::kSinceEvent, channel) = 0;
    MEM_W(C::kTick, channel) = 0;
    MEM_W(C::kStackPointer, channel) = MEM_W(C::kStackBase, channel);
    MEM_W(C::kOpenWord, channel) = MEM_W(0x10, h);
    MEM_W(C::kScriptBytes, channel) = MEM_W(0x10, h);

    const uint32_t mask = params == 0 ? 0 : U32(MEM_W(P::kMask, params));
    if ((mask & P::kHasVolume) != 0) {
        MEM_B(C::kVolume, channel) = MEM_BU(P::kVolume, params);
    }
    if ((mask & P::kHasPan) != 0) {
        MEM_B(C::kPan, channel) = MEM_BU(P::kPan, params);
    }
    if ((mask & P::kHasProgram) != 0) {
        MEM_H(C::kProgram, channel) = MEM_H(P::kProgram, params);
    }
    if ((mask & P::kHasBend) != 0) {
        MEM_H(C::kBend, channel) = MEM_H(P::kBend, params);
    }
    if ((mask & P::kHasMute) != 0) {
        hold_from_bit(rdram, channel, params);
    } else {
        set_flag(rdram, channel, kChannelHeld, false);
    }
    if ((mask & P::kHasSend) != 0) {
        MEM_B(C::kSend, channel) = MEM_BU(P::kSend, params);
    }
    if ((mask & P::kHasTempo) != 0) {
        MEM_H(C::kTempo, channel) = MEM_HU(P::kTempo, params);
    }
    if ((mask & P::kHasEnd) != 0) {
        set_limit(rdram, channel, params);
    } else {
        set_flag(rdram, channel, kChannelLimit, false);
    }
    set_flag(rdram, channel, kChannelLoop, (mask & P::kHasLoop) != 0);
    set_step(rdram, ctx, channel);
}

// The channel's stream from track a1: its start, the first delta read and
// the position after it, the label word.
ZRV_FUNC void func_8008A6D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4), track = S32(ctx->r5);
    const int32_t h = MEM_W(TrackRecord::kHeader, track);
    MEM_W(C::kScriptBytes, channel) = MEM_W(0x10, h);
    MEM_H(C::kLabelWords, channel) = MEM_H(0x0E, h);
    const int32_t stream = MEM_W(TrackRecord::kStream, track);
    MEM_W(C::kStart, channel) = stream;
    MEM_W(C::kScript, channel) = read_delta(rdram, ctx, stream, ADD32(channel, C::kDelta));
    MEM_W(C::kLabels, channel) = MEM_W(TrackRecord::kLabels, track);
}

ZRV_FUNC void func_8008AA30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r5 = 0;
    func_8008C520(rdram, ctx);
}

ZRV_FUNC void func_8008AA50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = start(rdram, ctx, S32(ctx->r4), 0, 0, S32(ctx->r5));
}

ZRV_FUNC void func_8008C520(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = start(rdram, ctx, S32(ctx->r4), S32(ctx->r5), 0, 0);
}

ZRV_FUNC void func_8008C568(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = start(rdram, ctx, S32(ctx->r4), S32(ctx->r5), 0, S32(ctx->r6));
}

// Prepares sound a0 (held until started); v0 = the handle or 0.
ZRV_FUNC void func_8008CFE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t number = S32(ctx->r4);
    ctx->r2 = valid_sound(rdram, ctx, number) ? start(rdram, ctx, number, 0, 1, 0) : 0;
}

// v0 = the slot of handle a0 when it is in range and prepared, else 0.
ZRV_FUNC void func_8008CEE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t handle = S32(ctx->r4);
    ctx->r2 = 0;
    if (handle < 1 || handle > MEM_W(0, kPlayerCount)) {
        return;
    }
    const int32_t slot = slot_record(rdram, handle - 1);
    if ((U32(MEM_W(0, slot)) & SeqPlayer::kValid) != 0) {
        ctx->r2 = slot;
    }
}

// v0 = the channel at list position a1 of prepared handle a0, when that
// entry names one started through the prepare path, else 0.
ZRV_FUNC void func_8008CF40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t position = S32(ctx->r5);
    const int32_t slot = prepared_slot(rdram, ctx, S32(ctx->r4));
    ctx->r2 = 0;
    if (slot == 0) {
        return;
    }
    const int32_t index = MEM_BU(position, MEM_W(SeqPlayer::kChannelIndex, slot));
    if (index == 0xFF) {
        return;
    }
    const int32_t channel = channel_record(rdram, index);
    if ((MEM_BU(C::kFlags, channel) & kChannelPrepared) != 0) {
        ctx->r2 = channel;
    }
}

// v0 = 1 for a prepared sound waiting, 2 once started, else 0.
ZRV_FUNC void func_8008D038(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t handle = S32(ctx->r4);
    ctx->r2 = 0;
    if (!initialised(rdram)) {
        return;
    }
    const int32_t slot = prepared_slot(rdram, ctx, handle);
    ctx->r2 = 0;
    if (slot != 0) {
        const int32_t state = MEM_BU(SeqPlayer::kState, slot);
        ctx->r2 = state == 0 ? 1 : state == 1 ? 2 : 0;
    }
}

// Cancels prepared handle a0: its channels stopped through their handlers,
// the slot no longer prepared (it stays in use).
ZRV_FUNC void func_8008D0A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t handle = S32(ctx->r4);
    if (!initialised(rdram)) {
        return;
    }
    lock(rdram, ctx);
    const int32_t slot = prepared_slot(rdram, ctx, handle);
    if (slot != 0) {
        for_each_listed(rdram, slot, [&](int32_t channel, int32_t) {
            set_flag(rdram, channel, kChannelPrepared, false);
            call_class(rdram, ctx, channel, ChannelClass::kStop);
        });
        MEM_B(SeqPlayer::kFlags, slot) = MEM_BU(SeqPlayer::kFlags, slot) & ~SeqPlayer::kPrepared;
    }
    unlock(rdram, ctx);
}

// Starts prepared handle a0: every channel resumed and given the block a1
// (or 0); the slot plays.
ZRV_FUNC void func_8008D1E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t handle = S32(ctx->r4), params = S32(ctx->r5);
    if (!initialised(rdram)) {
        return;
    }
    lock(rdram, ctx);
    const int32_t slot = prepared_slot(rdram, ctx, handle);
    if (slot != 0) {
        for_each_listed(rdram, slot, [&](int32_t channel, int32_t) {
            ctx->r4 = channel;
            ctx->r5 = slot;
            func_8008BA10(rdram, ctx);
            ctx->r4 = channel;
            ctx->r5 = params;
            func_8008E2FC(rdram, ctx);
        });
        MEM_B(SeqPlayer::kState, slot) = 1;
    }
    unlock(rdram, ctx);
}

// Applies the block a1 to playing channel a0: the interpreter's fields
// through events 12, 13 and 9 handed to its handlers, the rest directly.
ZRV_FUNC void func_8008C5BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4), params = S32(ctx->r5);
    if (params == 0) {
        return;
    }
    const uint32_t mask = U32(MEM_W(P::kMask, params));
    if (mask == 0) {
        return;
    }
    if ((mask & P::kHasVolume) != 0) {
        hand_event(rdram, ctx, channel, ChannelClass::kEvent12, 12, MEM_BU(P::kVolume, params));
    }
    if ((mask & P::kHasPan) != 0) {
        hand_event(rdram, ctx, channel, ChannelClass::kEvent13, 13, MEM_BU(P::kPan, params));
    }
    if ((mask & P::kHasProgram) != 0) {
        MEM_H(C::kProgram, channel) = MEM_H(P::kProgram, params);
    }
    if ((mask & P::kHasBend) != 0) {
        hand_event(rdram, ctx, channel, ChannelClass::kEvent9, 9, MEM_BU(P::kBend + 1, params),
                   MEM_BU(P::kBend, params));
    }
    if ((mask & P::kHasMute) != 0) {
        hold_from_bit(rdram, channel, params);
    }
    if ((mask & P::kHasTempo) != 0) {
        MEM_H(C::kTempo, channel) = MEM_HU(P::kTempo, params);
        set_step(rdram, ctx, channel);
    }
    if ((mask & P::kHasEnd) != 0) {
        set_limit(rdram, channel, params);
    }
    if ((mask & P::kHasLoop) != 0) {
        set_flag(rdram, channel, kChannelLoop, true);
    }
}
