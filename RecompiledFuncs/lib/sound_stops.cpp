// Stopping sounds through the command queue: requests mark the matching
// slots at once and queue their opcode; the tick's replay entries take the
// arguments back and the executors stop the marked slots' channels. Also
// the parameter update by user value.
#include "lib/sound_driver.h"

using namespace sound_driver;

namespace {

namespace S = SeqPlayer;

constexpr int32_t kStopAll = 0, kStopNumber = 1, kUpdate = 11, kFadeAll = 12, kFadeNumber = 13;
constexpr int32_t kStopUser = 10, kFadeUser = 14;

enum class Match { number, user, all };

bool matches(uint8_t* rdram, int32_t slot, Match by, int32_t value) {
    switch (by) {
        case Match::number: return MEM_H(S::kNumber, slot) == value;
        case Match::user: return MEM_W(S::kUser, slot) == value;
        default: return true;
    }
}

// Marks the matching in-use slots: stop asked, pause and resume not.
void ask_stop(uint8_t* __restrict rdram, zrv_context* __restrict ctx, Match by, int32_t value) {
    lock(rdram, ctx);
    for_each_slot(rdram, [&](int32_t slot) {
        if (matches(rdram, slot, by, value)) {
            MEM_B(S::kFlags, slot) = (MEM_BU(S::kFlags, slot) | S::kStopAsked) & ~(S::kPauseAsked | S::kResumeAsked);
        }
    });
    unlock(rdram, ctx);
}

// Mode 0: the short opcode with the value; else the long one with the fade
// first.
void queue_stop(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t mode, int32_t fade, int32_t short_code,
                int32_t long_code, const int32_t* value) {
    post_command(rdram, ctx, mode == 0 ? short_code : long_code);
    if (mode != 0) {
        post_value(rdram, ctx, fade);
    }
    if (value != nullptr) {
        post_value(rdram, ctx, *value);
    }
}

// Stops the channels of the matching slots that were asked to stop, with
// the fade time set for them when mode is not 0.
void stop_marked(uint8_t* __restrict rdram, zrv_context* __restrict ctx, Match by, int32_t value, int32_t mode, int32_t fade) {
    lock(rdram, ctx);
    if (MEM_BU(SoundDriver::kPlayersInUse, driver_instance(rdram)) != 0) {
        int32_t saved = 0;
        if (mode != 0) {
            func_80091330(rdram, ctx);
            saved = S32(ctx->r2);
            ctx->r4 = fade;
            func_80091324(rdram, ctx);
        }
        for_each_slot(rdram, [&](int32_t slot) {
            if (!matches(rdram, slot, by, value) || (MEM_BU(S::kFlags, slot) & S::kStopAsked) == 0) {
                return;
            }
            MEM_B(S::kFlags, slot) = MEM_BU(S::kFlags, slot) & ~S::kStopAsked;
            for_each_listed(rdram, slot, [&](int32_t channel, int32_t) {
                call_class(rdram, ctx, channel, ChannelClass::kStop);
            });
        });
        if (mode != 0) {
            ctx->r4 = saved;
            func_80091324(rdram, ctx);
        }
    }
    unlock(rdram, ctx);
}

void stop_by_number(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t number, int32_t mode, int32_t fade) {
    ctx->r4 = number;
    ctx->r5 = mode;
    ctx->r6 = fade;
    func_8008AD58(rdram, ctx);
}

void stop_all(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t mode, int32_t fade) {
    ctx->r4 = mode;
    ctx->r5 = fade;
    func_8008B0E4(rdram, ctx);
}

void stop_by_user(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t user, int32_t mode, int32_t fade) {
    ctx->r4 = user;
    ctx->r5 = mode;
    ctx->r6 = fade;
    func_8008CCD8(rdram, ctx);
}

}  // namespace

// Stop request for sound number a0 (mode a1, fade a2); nothing for an
// invalid number.
ZRV_FUNC void func_8008AB8C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t number = S32(ctx->r4), mode = S32(ctx->r5), fade = S32(ctx->r6);
    if (!valid_sound(rdram, ctx, number)) {
        return;
    }
    ask_stop(rdram, ctx, Match::number, number);
    queue_stop(rdram, ctx, mode, fade, kStopNumber, kFadeNumber, &number);
}

ZRV_FUNC void func_8008AC9C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r5 = 0;
    ctx->r6 = 0;
    func_8008AB8C(rdram, ctx);
}

ZRV_FUNC void func_8008ACC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r6 = ctx->r5;
    ctx->r5 = 1;
    func_8008AB8C(rdram, ctx);
}

ZRV_FUNC void func_8008ACE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t number = take_value(rdram, ctx);
    stop_by_number(rdram, ctx, number, 0, 0);
}

ZRV_FUNC void func_8008AD18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t fade = take_value(rdram, ctx);
    const int32_t number = take_value(rdram, ctx);
    stop_by_number(rdram, ctx, number, 1, fade);
}

// Stop executor by number (a0 number, a1 mode, a2 fade).
ZRV_FUNC void func_8008AD58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t number = S32(ctx->r4), mode = S32(ctx->r5), fade = S32(ctx->r6);
    if (valid_sound(rdram, ctx, number)) {
        stop_marked(rdram, ctx, Match::number, number, mode, fade);
    }
}

// Stop request for every sound (a0 mode, a1 fade), with a bank loaded.
ZRV_FUNC void func_8008AF58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t mode = S32(ctx->r4), fade = S32(ctx->r5);
    if (!initialised(rdram)) {
        return;
    }
    ask_stop(rdram, ctx, Match::all, 0);
    queue_stop(rdram, ctx, mode, fade, kStopAll, kFadeAll, nullptr);
}

ZRV_FUNC void func_8008B048(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 0;
    ctx->r5 = 0;
    func_8008AF58(rdram, ctx);
}

ZRV_FUNC void func_8008B06C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r5 = ctx->r4;
    ctx->r4 = 1;
    func_8008AF58(rdram, ctx);
}

ZRV_FUNC void func_8008B090(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    stop_all(rdram, ctx, 0, 0);
}

ZRV_FUNC void func_8008B0B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    stop_all(rdram, ctx, 1, take_value(rdram, ctx));
}

// Stop executor for every sound (a0 mode, a1 fade).
ZRV_FUNC void func_8008B0E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t mode = S32(ctx->r4), fade = S32(ctx->r5);
    if (initialised(rdram)) {
        stop_marked(rdram, ctx, Match::all, 0, mode, fade);
    }
}

// Stop request by user value a0 (mode a1, fade a2), with a bank loaded.
ZRV_FUNC void func_8008CB0C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t user = S32(ctx->r4), mode = S32(ctx->r5), fade = S32(ctx->r6);
    if (!initialised(rdram)) {
        return;
    }
    ask_stop(rdram, ctx, Match::user, user);
    queue_stop(rdram, ctx, mode, fade, kStopUser, kFadeUser, &user);
}

ZRV_FUNC void func_8008CC1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r5 = 0;
    ctx->r6 = 0;
    func_8008CB0C(rdram, ctx);
}

ZRV_FUNC void func_8008CC40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r6 = ctx->r5;
    ctx->r5 = 1;
    func_8008CB0C(rdram, ctx);
}

ZRV_FUNC void func_8008CC64(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t user = take_value(rdram, ctx);
    stop_by_user(rdram, ctx, user, 0, 0);
}

ZRV_FUNC void func_8008CC98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t fade = take_value(rdram, ctx);
    const int32_t user = take_value(rdram, ctx);
    stop_by_user(rdram, ctx, user, 1, fade);
}

// Stop executor by user value (a0 user, a1 mode, a2 fade).
ZRV_FUNC void func_8008CCD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t user = S32(ctx->r4), mode = S32(ctx->r5), fade = S32(ctx->r6);
    if (initialised(rdram)) {
        stop_marked(rdram, ctx, Match::user, user, mode, fade);
    }
}

// Queues the parameter block a1 for the sounds of user value a0.
ZRV_FUNC void func_8008C820(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t user = S32(ctx->r4), params = S32(ctx->r5);
    post_command(rdram, ctx, kUpdate);
    post_value(rdram, ctx, user);
    post_bytes(rdram, ctx, params, SoundParams::kSize);
}

// Replay of opcode 11: the user value and a copy of the block on the stack.
ZRV_FUNC void func_8008C860(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    enter_frame(rdram, ctx, 0x30);
    const int32_t block = ADD32(ctx->r29, 0x18);
    const int32_t user = take_value(rdram, ctx);
    take_bytes(rdram, ctx, block, SoundParams::kSize);
    ctx->r4 = user;
    ctx->r5 = block;
    func_8008C89C(rdram, ctx);
    leave_frame(rdram, ctx, 0x30);
}

// Applies the block a1 to every channel of the sounds of user value a0.
ZRV_FUNC void func_8008C89C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t user = S32(ctx->r4), params = S32(ctx->r5);
    if (!initialised(rdram)) {
        return;
    }
    lock(rdram, ctx);
    for_each_slot(rdram, [&](int32_t slot) {
        if (MEM_W(S::kUser, slot) != user) {
            return;
        }
        for_each_listed(rdram, slot, [&](int32_t channel, int32_t) {
            ctx->r4 = channel;
            ctx->r5 = params;
            func_8008C5BC(rdram, ctx);
        });
    });
    unlock(rdram, ctx);
}
