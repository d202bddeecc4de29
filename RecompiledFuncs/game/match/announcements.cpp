// Match-flow routines: the refill of both health bars, a random
// announcement (a banner sliding in from the right with a sound, or one
// sound of a list), and the blinking side banner.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kHealth[] = {player_health_p1, player_health_p2};
constexpr int32_t kShownHealth[] = {int32_t(0x8014C3BC), int32_t(0x8014C3C0)};
constexpr int32_t kFullHealth = 166;
constexpr int32_t kChoice[] = {choice_p1, choice_p2};
constexpr int32_t announce_sound_table = int32_t(0x800A5BB0);
constexpr int32_t kAnnounceFrame = int32_t(0x800F07F8);
constexpr int32_t kSideBannerFrame = int32_t(0x800F07E8);
constexpr int32_t kRefillTargets[] = {0x440, 0x444};  // process words
constexpr int32_t kRefillValue = 0x418;
constexpr int32_t kSound = 0x444;  // announcement sound; side banner: its side
constexpr int32_t kKeptSound = 0x41C;
constexpr int32_t kAnnounceId = 278;
constexpr int32_t kBannerId = 271;
constexpr int32_t kBigChance = 27;
constexpr int32_t kSlideSpeed = 419430;  // 6.4 pixels a tick

inline void end_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8005A69C(rdram, ctx);
}

inline void play(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint64_t sound) {
    ctx->r4 = sound & 0xFFFF;
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
}

// A screen-fixed banner object of frame record `frame` with its size and
// image slot, left in s0 (and as the current object).
void make_banner(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t frame) {
    ctx->r4 = frame;
    ctx->r5 = S64(unpack_option);
    ctx->r6 = 0;
    ctx->r7 = 0;
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DBC8(rdram, ctx);
    ctx->r16 = ctx->r2;
    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) | 1;
    MEM_H(GameObject::width, ctx->r16) = MEM_H(SpriteFrame::width, frame);
    MEM_H(GameObject::height, ctx->r16) = MEM_H(SpriteFrame::height, frame);
    ctx->r4 = MEM_W(GameObject::create_param, ctx->r16);
    ctx->r5 = MEM_W(SpriteFrame::image, frame);
    ctx->r6 = MEM_HU(GameObject::resource, ctx->r16);
    ctx->r7 = 1;
    func_80080538(rdram, ctx);
    MEM_H(GameObject::resource, ctx->r16) = S32(ctx->r2);
}

// Banner s0 leaves: its palette slot released, out of `list`, the process ended.
void drop_banner(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t list) {
    ctx->r4 = MEM_HU(GameObject::palette, ctx->r16);
    func_80002C14(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = S64(list);
    func_80001730(rdram, ctx);
    end_process(rdram, ctx);
}

// Both frames of StackFrame<0x20, 1>: s0 the banner.
using Frame = StackFrame<0x20, 1>;

}  // namespace

// Both sides' health and shown health: the running value, at most the
// side's target.
ZRV_FUNC void func_8002D788(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current_process(rdram);
    ctx->r9 = MEM_W(kRefillValue, ctx->r8);
    for (int32_t side = 0; side < 2; ++side) {
        ctx->r10 = MEM_W(kRefillTargets[side], ctx->r8);
        ctx->r11 = U32(ctx->r9) < U32(ctx->r10) ? ctx->r9 : ctx->r10;
        MEM_H(0, kShownHealth[side]) = S32(ctx->r11);
        MEM_H(0, kHealth[side]) = S32(ctx->r11);
    }
}

// The refill: both bars rise 2 a tick from 4 to 166 (81 ticks), then the
// process ends.
ZRV_FUNC void func_8002D6C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r8 = current_process(rdram);
    MEM_W(kRefillTargets[0], ctx->r8) = kFullHealth;
    MEM_W(kRefillTargets[1], ctx->r8) = kFullHealth;
    MEM_W(kRefillValue, ctx->r8) = 4;
    do {
        func_8002D788(rdram, ctx);
        sleep_ticks(rdram, ctx, 1);
        ctx->r8 = current_process(rdram);
        MEM_W(kRefillValue, ctx->r8) = ADD32(MEM_W(kRefillValue, ctx->r8), 2);
    } while (U32(MEM_W(kRefillValue, current_process(rdram))) < U32(kFullHealth));
    func_8002D788(rdram, ctx);
    end_process(rdram, ctx);
}

// A random announcement unless a side chose 30 or 31: the banner with
// sound 27 by chance (160 or 64 per 1000), else one sound of the list.
ZRV_FUNC void func_8002D810(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    for (int32_t side = 0; side < 2; ++side) {
        ctx->r8 = MEM_HU(0, kChoice[side]);
        if (ctx->r8 == 30 || ctx->r8 == 31) {
            end_process(rdram, ctx);
            return;
        }
    }
    ctx->r4 = kAnnounceId;
    ctx->r5 = 0xFFFF;
    func_8005A570(rdram, ctx);
    MEM_H(GameProcess::kind, current_process(rdram)) = kAnnounceId;
    sleep_ticks(rdram, ctx, 19);
    ctx->r4 = MEM_HU(0, arena_id) == kBigChance ? 160 : 64;
    func_8006E50C(rdram, ctx);
    if (S32(ctx->r2) == 0x8000) {
        ctx->r4 = kBigChance;
        func_8002D954(rdram, ctx);
        return;
    }
    ctx->r4 = 6;
    func_8006E490(rdram, ctx);
    play(rdram, ctx, MEM_BU(-1, ADD32(announce_sound_table, ctx->r2)));
    end_process(rdram, ctx);
}

// After 19 ticks the banner announcement with the sound in +0x444, unless
// the game is in state 1.
ZRV_FUNC void func_8002D908(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (MEM_HU(0, game_state) == 1) {
        end_process(rdram, ctx);
        return;
    }
    sleep_ticks(rdram, ctx, 19);
    ctx->r4 = MEM_HU(2 + kSound, current_process(rdram));
    func_8002D954(rdram, ctx);
}

// Starts the banner announcement with sound a0 in the calling process;
// none in state 1 or while a side has no health.
ZRV_FUNC void func_8002D954(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, game_state) == 1 || MEM_HU(0, kHealth[0]) == 0 || MEM_HU(0, kHealth[1]) == 0) {
        end_process(rdram, ctx);
        return;
    }
    if (S32(ctx->r4) == kBigChance) {
        MEM_H(0, back_loaded) = MEM_HU(0, frame_stamp);
    }
    MEM_W(kSound, current_process(rdram)) = S32(ctx->r4);
    restart_current_process(rdram, ctx, S32(0x8002DA18));
}

// The banner announcement: slides in from the right for 6 ticks, plays its
// sound, waits 32 ticks, slides out for 16 and goes.
ZRV_FUNC void func_8002DA18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r8 = current_process(rdram);
    MEM_W(kKeptSound, ctx->r8) = MEM_W(kSound, ctx->r8);
    MEM_H(GameProcess::kind, ctx->r8) = kBannerId;
    make_banner(rdram, ctx, kAnnounceFrame);
    MEM_H(GameObject::pos_x, ctx->r16) = 283;
    MEM_H(GameObject::pos_y, ctx->r16) = 172;
    MEM_H(GameObject::sort_key, ctx->r16) = 100;
    ctx->r4 = ctx->r16;
    ctx->r5 = S64(text_list);
    func_8000126C(rdram, ctx);
    MEM_W(GameObject::vel_x, ctx->r16) = -kSlideSpeed;
    sleep_ticks(rdram, ctx, 6);
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    MEM_W(GameObject::vel_x, ctx->r16) = 0;
    play(rdram, ctx, MEM_HU(2 + kKeptSound, current_process(rdram)));
    sleep_ticks(rdram, ctx, 32);
    MEM_W(GameObject::vel_x, ctx->r16) = kSlideSpeed;
    sleep_ticks(rdram, ctx, 16);
    drop_banner(rdram, ctx, text_list);
}

// Moves the current object's y by a0 and sleeps 6.
ZRV_FUNC void func_800302B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r8 = MEM_W(GameProcess::owner, current_process(rdram));
    MEM_H(GameObject::pos_y, ctx->r8) = ADD32(MEM_H(GameObject::pos_y, ctx->r8), ctx->r4);
    sleep_ticks(rdram, ctx, 6);
    Frame::leave(rdram, ctx);
}

// The side banner of side +0x444 (1: left, else right), blinking for 144
// ticks with sound 113; not in state 1.
ZRV_FUNC void func_8003010C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Loop = StackFrame<0x20, 2>;
    Loop::enter(rdram, ctx);
    if (MEM_HU(0, game_state) == 1) {
        end_process(rdram, ctx);
        return;
    }
    make_banner(rdram, ctx, kSideBannerFrame);
    const bool left = MEM_W(kSound, current_process(rdram)) == 1;
    MEM_H(GameObject::id, ctx->r16) = left ? 26 : 27;
    MEM_H(GameProcess::kind, current_process(rdram)) = left ? 26 : 27;
    MEM_H(GameObject::pos_x, ctx->r16) = left ? 116 : 172;
    MEM_H(GameObject::pos_y, ctx->r16) = 49;
    ctx->r4 = ctx->r16;
    ctx->r5 = S64(object_list);
    func_8000126C(rdram, ctx);
    play(rdram, ctx, 113);
    for (ctx->r17 = 0; S32(ctx->r17) < 12; ctx->r17 = ADD32(ctx->r17, 1)) {
        ctx->r4 = -128;
        func_800302B8(rdram, ctx);
        ctx->r4 = 128;
        func_800302B8(rdram, ctx);
    }
    drop_banner(rdram, ctx, object_list);
}
