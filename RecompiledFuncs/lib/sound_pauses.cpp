// Pause and resume (one channel, by sound number or every sound, with an
// optional save and restore of the channels' state), the master levels of
// the two channel classes, status queries, the marker table and the
// driver's option byte.
#include "lib/sound_driver.h"

using namespace sound_driver;

namespace {

namespace S = SeqPlayer;
namespace C = SeqChannel;

constexpr int32_t kSetLevelA = 2, kSetLevelB = 3, kPauseNumber = 6, kResumeNumber = 7, kPauseAll = 8;
constexpr int32_t kResumeAll = 9;
constexpr uint8_t kHeld = C::kMuted, kPaused = C::kStopped;

// MarkerEntry (8 bytes).
constexpr int32_t kMarkerSize = 8;
constexpr int32_t kMarkerUsed = 0x00, kMarkerKey = 0x01, kMarkerZero = 0x02, kMarkerValue = 0x04;

void mark(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool all, int32_t number, uint8_t flag) {
    lock(rdram, ctx);
    for_each_slot(rdram, [&](int32_t slot) {
        if (all || MEM_H(S::kNumber, slot) == number) {
            MEM_B(S::kFlags, slot) = MEM_BU(S::kFlags, slot) | flag;
        }
    });
    unlock(rdram, ctx);
}

// Calls f(slot) for the matching in-use slots carrying `flag`, which is
// cleared first; under the lock, when slots are in use.
template <typename F>
void take_marked(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool all, int32_t number, uint8_t flag, F f) {
    lock(rdram, ctx);
    if (MEM_BU(SoundDriver::kPlayersInUse, driver_instance(rdram)) != 0) {
        for_each_slot(rdram, [&](int32_t slot) {
            if ((all || MEM_H(S::kNumber, slot) == number) && (MEM_BU(S::kFlags, slot) & flag) != 0) {
                MEM_B(S::kFlags, slot) = MEM_BU(S::kFlags, slot) & ~flag;
                f(slot);
            }
        });
    }
    unlock(rdram, ctx);
}

void pause_channel(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t channel, int32_t slot) {
    ctx->r4 = channel;
    ctx->r5 = slot;
    func_8008BA60(rdram, ctx);
}

void resume_channel(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t channel, int32_t slot) {
    ctx->r4 = channel;
    ctx->r5 = slot;
    func_8008BA10(rdram, ctx);
}

// 2 held, 3 playing for the last matching slot; 1 when none matches.
int32_t status(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool by_user, int32_t value) {
    int32_t answer = 1;
    lock(rdram, ctx);
    for_each_slot(rdram, [&](int32_t slot) {
        if ((by_user ? MEM_W(S::kUser, slot) : MEM_H(S::kNumber, slot)) != value) {
            return;
        }
        const int32_t state = MEM_BU(S::kState, slot);
        answer = state == 0 ? 2 : state == 1 ? 3 : answer;
    });
    unlock(rdram, ctx);
    return answer;
}

// Stores the master level of a class and hands every channel of that
// class its own volume again (event 12), so the handler combines the two.
void set_master(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t level, int32_t global, int32_t kind) {
    if (!initialised(rdram)) {
        return;
    }
    MEM_B(0, global) = level;
    lock(rdram, ctx);
    for_each_slot(rdram, [&](int32_t slot) {
        for_each_listed(rdram, slot, [&](int32_t channel, int32_t) {
            if (MEM_BU(C::kKind, channel) == kind) {
                hand_event(rdram, ctx, channel, ChannelClass::kEvent12, 12, MEM_BU(C::kVolume, channel));
            }
        });
    });
    unlock(rdram, ctx);
}

int32_t master_or_zero(uint8_t* rdram, int32_t global) {
    return initialised(rdram) ? MEM_BU(0, global) : 0;
}

}  // namespace

// v0 = status of sound number a0: 0 invalid, 1 not playing, 2 held,
// 3 playing.
ZRV_FUNC void func_8008AAA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t number = S32(ctx->r4);
    ctx->r2 = valid_sound(rdram, ctx, number) ? status(rdram, ctx, false, number) : 0;
}

// v0 = status of the sounds of user value a0: 1 no bank or not playing,
// 2 held, 3 playing.
ZRV_FUNC void func_8008CA20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t user = S32(ctx->r4);
    ctx->r2 = initialised(rdram) ? status(rdram, ctx, true, user) : 1;
}

// Resumes paused channel a0 of slot a1.
ZRV_FUNC void func_8008BA10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4), slot = S32(ctx->r5);
    if ((MEM_BU(C::kFlags, channel) & kPaused) == 0) {
        return;
    }
    MEM_B(C::kFlags, channel) = MEM_BU(C::kFlags, channel) & ~(kHeld | kPaused);
    const int32_t running = MEM_BU(S::kPlaying, slot) + 1;
    MEM_B(S::kPlaying, slot) = running;
    if ((running & 0xFF) != 0) {
        MEM_B(S::kState, slot) = 1;
    }
}

// Pauses running channel a0 of slot a1; the slot is held once none runs.
ZRV_FUNC void func_8008BA60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t channel = S32(ctx->r4), slot = S32(ctx->r5);
    if ((MEM_BU(C::kFlags, channel) & kPaused) != 0) {
        return;
    }
    MEM_B(C::kFlags, channel) = MEM_BU(C::kFlags, channel) | kHeld | kPaused;
    const int32_t running = MEM_BU(S::kPlaying, slot) - 1;
    MEM_B(S::kPlaying, slot) = running;
    if ((running & 0xFF) == 0) {
        MEM_B(S::kState, slot) = 0;
    }
}

// Pause request for sound number a0 (mode a1).
ZRV_FUNC void func_8008BAB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t number = S32(ctx->r4), mode = S32(ctx->r5);
    if (!valid_sound(rdram, ctx, number)) {
        return;
    }
    mark(rdram, ctx, false, number, S::kPauseAsked);
    post_command(rdram, ctx, kPauseNumber);
    post_value(rdram, ctx, number);
    post_value(rdram, ctx, mode);
}

ZRV_FUNC void func_8008BB78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t number = take_value(rdram, ctx);
    ctx->r5 = take_value(rdram, ctx);
    ctx->r4 = number;
    func_8008BBB8(rdram, ctx);
}

// Pause executor by number: every listed channel paused, its state saved
// when a1 is 1.
ZRV_FUNC void func_8008BBB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t number = S32(ctx->r4), mode = S32(ctx->r5);
    if (!valid_sound(rdram, ctx, number)) {
        return;
    }
    take_marked(rdram, ctx, false, number, S::kPauseAsked, [&](int32_t slot) {
        for_each_listed(rdram, slot, [&](int32_t channel, int32_t) {
            pause_channel(rdram, ctx, channel, slot);
            if (mode == 1) {
                call_class(rdram, ctx, channel, ChannelClass::kSilence);
            }
        });
    });
}

// Resume request for sound number a0.
ZRV_FUNC void func_8008BD84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t number = S32(ctx->r4);
    if (!valid_sound(rdram, ctx, number)) {
        return;
    }
    mark(rdram, ctx, false, number, S::kResumeAsked);
    post_command(rdram, ctx, kResumeNumber);
    post_value(rdram, ctx, number);
}

ZRV_FUNC void func_8008BE3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = take_value(rdram, ctx);
    func_8008BE6C(rdram, ctx);
}

// Resume executor by number.
ZRV_FUNC void func_8008BE6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t number = S32(ctx->r4);
    if (!valid_sound(rdram, ctx, number)) {
        return;
    }
    take_marked(rdram, ctx, false, number, S::kResumeAsked, [&](int32_t slot) {
        for_each_listed(rdram, slot, [&](int32_t channel, int32_t) { resume_channel(rdram, ctx, channel, slot); });
    });
}

// Pause request for every sound (a0 mode, a1 value).
ZRV_FUNC void func_8008BFD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t mode = S32(ctx->r4), value = S32(ctx->r5);
    if (!initialised(rdram)) {
        return;
    }
    mark(rdram, ctx, true, 0, S::kPauseAsked);
    post_command(rdram, ctx, kPauseAll);
    post_value(rdram, ctx, mode);
    post_value(rdram, ctx, value);
}

ZRV_FUNC void func_8008C08C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t mode = take_value(rdram, ctx);
    ctx->r5 = take_value(rdram, ctx);
    ctx->r4 = mode;
    func_8008C0CC(rdram, ctx);
}

// Pause executor for every sound: with mode 1 the channels' states are
// saved (into a save started with a1) before they pause.
ZRV_FUNC void func_8008C0CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t mode = S32(ctx->r4), value = S32(ctx->r5);
    if (!initialised(rdram)) {
        return;
    }
    lock(rdram, ctx);
    if (MEM_BU(SoundDriver::kPlayersInUse, driver_instance(rdram)) != 0) {
        if (mode == 1) {
            ctx->r4 = value;
            func_800910D4(rdram, ctx);
        }
        for_each_slot(rdram, [&](int32_t slot) {
            if ((MEM_BU(S::kFlags, slot) & S::kPauseAsked) == 0) {
                return;
            }
            MEM_B(S::kFlags, slot) = MEM_BU(S::kFlags, slot) & ~S::kPauseAsked;
            for_each_listed(rdram, slot, [&](int32_t channel, int32_t) {
                if (mode == 1) {
                    call_class(rdram, ctx, channel, ChannelClass::kSilence);
                }
                pause_channel(rdram, ctx, channel, slot);
            });
        });
        if (mode == 1) {
            func_80091104(rdram, ctx);
        }
    }
    unlock(rdram, ctx);
}

// Resume request for every sound (a0 mode).
ZRV_FUNC void func_8008C2B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t mode = S32(ctx->r4);
    if (!initialised(rdram)) {
        return;
    }
    mark(rdram, ctx, true, 0, S::kResumeAsked);
    post_command(rdram, ctx, kResumeAll);
    post_value(rdram, ctx, mode);
}

ZRV_FUNC void func_8008C35C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = take_value(rdram, ctx);
    func_8008C38C(rdram, ctx);
}

// Resume executor for every sound; with a0 not 0 each channel's saved
// state is restored, found by the slot's sound number and the channel's
// index (read: the index the slot's list holds, as the save recorded it).
ZRV_FUNC void func_8008C38C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t mode = S32(ctx->r4);
    if (!initialised(rdram)) {
        return;
    }
    take_marked(rdram, ctx, true, 0, S::kResumeAsked, [&](int32_t slot) {
        for_each_listed(rdram, slot, [&](int32_t channel, int32_t index) {
            resume_channel(rdram, ctx, channel, slot);
            if (mode != 0) {
                ctx->r4 = MEM_H(S::kNumber, slot);
                ctx->r5 = index;
                ctx->r6 = channel;
                func_80091110(rdram, ctx);
            }
        });
    });
}

// Master level A (class 0) and B (class 1): queued as a byte, set by the
// executor.
ZRV_FUNC void func_8008B570(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t level = S32(ctx->r4);
    post_command(rdram, ctx, kSetLevelA);
    post_value(rdram, ctx, level, 1);
}

ZRV_FUNC void func_8008B5A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = take_value(rdram, ctx, 1);
    func_8008B5D0(rdram, ctx);
}

ZRV_FUNC void func_8008B5D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_master(rdram, ctx, S32(ctx->r4 & 0xFF), class1::kMasterKind0, 0);
}

ZRV_FUNC void func_8008B7B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t level = S32(ctx->r4);
    post_command(rdram, ctx, kSetLevelB);
    post_value(rdram, ctx, level, 1);
}

ZRV_FUNC void func_8008B7E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = take_value(rdram, ctx, 1);
    func_8008B810(rdram, ctx);
}

ZRV_FUNC void func_8008B810(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_master(rdram, ctx, S32(ctx->r4 & 0xFF), class1::kMasterOther, 1);
}

ZRV_FUNC void func_8008B500(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = master_or_zero(rdram, class1::kMasterKind0);
}

ZRV_FUNC void func_8008B538(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = master_or_zero(rdram, class1::kMasterOther);
}

// Adds marker (key a0, value a1) in the first unused entry while the
// table is not counted full.
ZRV_FUNC void func_8008B2D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t key = S32(ctx->r4 & 0xFF), value = S32(ctx->r5);
    if (!initialised(rdram)) {
        return;
    }
    lock(rdram, ctx);
    const int32_t d = driver_instance(rdram), count = MEM_W(0, kMarkerCount);
    if (MEM_BU(SoundDriver::kMarkersEnabled, d) < count) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t entry = ADD32(MEM_W(SoundDriver::kMarkers, d), i * kMarkerSize);
            if (MEM_BU(kMarkerUsed, entry) == 0) {
                MEM_B(kMarkerKey, entry) = key;
                MEM_H(kMarkerZero, entry) = 0;
                MEM_W(kMarkerValue, entry) = value;
                MEM_B(SoundDriver::kMarkersEnabled, d) = MEM_BU(SoundDriver::kMarkersEnabled, d) + 1;
                break;
            }
        }
    }
    unlock(rdram, ctx);
}

// Removes the first used marker with key a0.
ZRV_FUNC void func_8008B3D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t key = S32(ctx->r4 & 0xFF);
    if (!initialised(rdram)) {
        return;
    }
    lock(rdram, ctx);
    const int32_t d = driver_instance(rdram), count = MEM_W(0, kMarkerCount);
    const int32_t used = MEM_BU(SoundDriver::kMarkersEnabled, d);
    for (int32_t i = 0, seen = 0; i < count && seen < used; ++i) {
        const int32_t entry = ADD32(MEM_W(SoundDriver::kMarkers, d), i * kMarkerSize);
        if (MEM_BU(kMarkerUsed, entry) == 0) {
            continue;
        }
        ++seen;
        if (MEM_BU(kMarkerKey, entry) == key) {
            MEM_B(kMarkerUsed, entry) = 0;
            MEM_B(SoundDriver::kMarkersEnabled, d) = used - 1;
            break;
        }
    }
    unlock(rdram, ctx);
}

ZRV_FUNC void func_8008B9EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_BU(0, kOptionByte);
}

ZRV_FUNC void func_8008B9FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_B(0, kOptionByte) = S32(ctx->r4);
}
