// Sequence scripts: the variable-length delta codec, the real-time step of
// every channel once per driver tick, and the two seeks that move a
// channel to a target tick (from where it is, or from its start).
#include "lib/sound_driver.h"

using namespace sound_driver;
using namespace sound_driver::SeqChannel;

namespace {

constexpr int32_t kEndOfTrack = 0x22;

bool class_event(int32_t code) {
    return code >= 0x07 && code <= 0x12;
}

bool common_event(int32_t code) {
    return code >= 0x13 && code <= 0x23;
}

bool playing(uint8_t* rdram, int32_t channel) {
    return (MEM_BU(kFlags, channel) & (kInUse | kStopped)) == kInUse;
}

void clear_moved(uint8_t* rdram, int32_t channel) {
    MEM_B(kFlags, channel) = int8_t(MEM_BU(kFlags, channel) & ~kMoved);
}

// The events that are due on the channel this tick.
void play_channel(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t channel) {
    const uint32_t clock = U32(MEM_W(kFraction, channel)) + U32(MEM_W(kRate, channel));
    MEM_W(kTick, channel) = ADD32(MEM_W(kTick, channel), S32(clock >> 16));
    MEM_W(kSinceEvent, channel) = ADD32(MEM_W(kSinceEvent, channel), S32(clock >> 16));
    MEM_W(kFraction, channel) = S32(clock & 0xFFFF);
    if ((MEM_BU(kFlags, channel) & kEndSet) != 0 && U32(MEM_W(kEndTick, channel)) <= U32(MEM_W(kTick, channel))) {
        call_class(rdram, ctx, channel, ChannelClass::kStop);
        return;
    }
    // A looping track restarts at most once per tick: a second end of track
    // in the same tick (a track without any delta) waits for the next one.
    bool restarted = false;
    while (U32(MEM_W(kDelta, channel)) <= U32(MEM_W(kSinceEvent, channel)) && playing(rdram, channel)) {
        const int32_t code = MEM_BU(0, MEM_W(kScript, channel));
        if (code == kEndOfTrack && restarted) {
            break;
        }
        MEM_W(kSinceEvent, channel) = MEM_W(kSinceEvent, channel) - MEM_W(kDelta, channel);
        if (class_event(code)) {
            call_class(rdram, ctx, channel, code);
            step_event(rdram, ctx, channel);
        } else if (common_event(code)) {
            call_common(rdram, ctx, channel, code);
            const uint8_t flags = MEM_BU(kFlags, channel);
            if ((flags & kInUse) != 0 && (flags & kMoved) == 0) {
                step_event(rdram, ctx, channel);
            } else {
                clear_moved(rdram, channel);
                restarted = restarted || code == kEndOfTrack;
            }
        } else {
            call_common(rdram, ctx, channel, 0x1D);
        }
    }
}

// The seek loop from tick t with the delta `pending` (a word on the guest
// stack) before the event at the script pointer; `position` is what the
// result word receives. v0 = the tick reached.
void seek(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t channel, uint32_t target, int32_t result, uint32_t t,
          int32_t pending, int32_t position) {
    for (;;) {
        t += U32(MEM_W(0, pending));
        if (t >= target) {
            MEM_W(kDelta, channel) = S32(t - target);
            MEM_W(kFraction, channel) = 0;
            MEM_W(kTick, channel) = S32(target);
            MEM_W(0, result) = position;
            ctx->r2 = S32(target);
            return;
        }
        const int32_t script = MEM_W(kScript, channel);
        const int32_t code = MEM_BU(0, script);
        if (code == kEndOfTrack) {
            MEM_W(kDelta, channel) = 0;
            MEM_W(kFraction, channel) = 0;
            MEM_W(kTick, channel) = S32(t);
            MEM_W(0, result) = position;
            ctx->r2 = S32(t);
            return;
        }
        bool step = true;
        if (code == 0x11 || code == 0x12) {
        } else if (class_event(code)) {
            call_class(rdram, ctx, channel, code);
        } else if (common_event(code)) {
            call_common(rdram, ctx, channel, code);
            if ((MEM_BU(kFlags, channel) & kMoved) != 0) {
                clear_moved(rdram, channel);
                step = false;
            }
        } else {
            call_common(rdram, ctx, channel, 0x1D);
            step = false;
        }
        if (step) {
            const int32_t now = MEM_W(kScript, channel);
            position = now + event_length(rdram, MEM_BU(0, now));
            MEM_W(kScript, channel) = read_delta(rdram, ctx, position, pending);
        }
    }
}

}  // namespace

// Reads the delta at a0 into the word at a1; v0 = the address after it.
ZRV_FUNC void func_8008F8C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    int32_t at = S32(ctx->r4);
    uint32_t value = 0;
    uint8_t byte = MEM_BU(0, at);
    at += 1;
    value = byte & 0x7F;
    if ((byte & 0x80) != 0) {
        do {
            byte = MEM_BU(0, at);
            at += 1;
            value = (value << 7) | (byte & 0x7F);
        } while ((byte & 0x80) != 0);
        MEM_B(0, kDeltaLastByte) = int8_t(byte);
    }
    MEM_W(0, ctx->r5) = S32(value);
    MEM_W(0, kDeltaStatic) = S32(value);
    ctx->r2 = at;
}

// Writes a1 as a delta at a0; v0 = the address after it.
ZRV_FUNC void func_8008F914(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x10);
    const int32_t sp = S32(ctx->r29);
    uint32_t value = U32(ctx->r5);
    int32_t groups = 0;
    do {
        MEM_B(groups, sp) = int8_t(value & 0x7F);
        value >>= 7;
        groups += 1;
    } while (value != 0);
    int32_t at = S32(ctx->r4);
    while (groups-- > 0) {
        MEM_B(0, at) = int8_t(MEM_BU(groups, sp) | (groups != 0 ? 0x80 : 0));
        at += 1;
    }
    ctx->r2 = at;
    ctx->r29 = ADD32(ctx->r29, 0x10);
}

// v0 = the bytes (1-5) of a0 as a delta.
ZRV_FUNC void func_8008F984(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint32_t value = U32(ctx->r4) >> 7;
    int32_t bytes = 1;
    while (value != 0) {
        value >>= 7;
        bytes += 1;
    }
    ctx->r2 = bytes;
}

// The real-time step of every channel in use and not stopped, then the
// per-tick hook of channel 0's class.
ZRV_FUNC void func_80090CEC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t driver = MEM_W(0, kClass0Driver);
    const int32_t channels = MEM_W(0, kClass0Channels);
    int32_t in_use = MEM_BU(SoundDriver::kChannelsInUse, driver);
    if (in_use != 0) {
        const int32_t records = MEM_BU(0, kClass0ChannelCount);
        for (int32_t i = 0; i < records; ++i) {
            const int32_t channel = channels + kSize * i;
            const uint8_t flags = MEM_BU(kFlags, channel);
            if ((flags & kInUse) == 0) {
                continue;
            }
            if ((flags & kStopped) == 0) {
                play_channel(rdram, ctx, channel);
            }
            if (--in_use == 0) {
                break;
            }
        }
    }
    call_class(rdram, ctx, channels, ChannelClass::kTickHook);
}

// Seek of channel a0 to tick a1 from its current position; the position
// reached goes to the word at a2; v0 = the tick reached.
ZRV_FUNC void func_8008D950(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    const int32_t channel = S32(ctx->r4), result = S32(ctx->r6);
    const uint32_t t = U32(MEM_W(kTick, channel)) + (U32(MEM_W(kFraction, channel)) >> 16);
    MEM_W(0x18, sp) = MEM_W(kDelta, channel);
    seek(rdram, ctx, channel, U32(ctx->r5), result, t, sp + 0x18, MEM_W(kScript, channel));
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// The same seek from the channel's script start at tick 0.
ZRV_FUNC void func_8008DB84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const int32_t sp = S32(ctx->r29);
    const int32_t channel = S32(ctx->r4), result = S32(ctx->r6);
    const uint32_t target = U32(ctx->r5);
    const int32_t start = MEM_W(kStart, channel);
    MEM_W(kScript, channel) = read_delta(rdram, ctx, start, sp + 0x18);
    seek(rdram, ctx, channel, target, result, 0, sp + 0x18, start);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}
