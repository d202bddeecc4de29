// The fighter spacing process: every tick it turns the players' requested
// speeds into their objects' x velocities, stops two fighters that run
// into each other, lets one push the other at half speed, pushes
// overlapping fighters apart and keeps them at most 243 pixels apart.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kHoldThisTick = int32_t(0x802577A0);
constexpr int32_t kProcVertical = 0x430;
constexpr int32_t kProcHorizontal = 0x434;
constexpr int32_t kProcV1 = 0x438;  // also the top of an extent
constexpr int32_t kProcV2 = 0x43C;  // also the bottom of an extent
constexpr uint32_t kExempt = 0x400;
constexpr int32_t kMaxDistance = 243;
constexpr int32_t kTooClose = 48;
constexpr int32_t kContact = 50;
constexpr int32_t kPushApart = 0x30000;
constexpr int32_t kFeetOverlap = 38;

inline gpr current(uint8_t* rdram) { return MEM_W(0, process_current); }
inline gpr player1(uint8_t* rdram) { return MEM_W(0, fighter_object_p1); }
inline gpr player2(uint8_t* rdram) { return MEM_W(0, fighter_object_p2); }
inline int32_t v1(uint8_t* rdram) { return MEM_W(kProcV1, current(rdram)); }
inline int32_t v2(uint8_t* rdram) { return MEM_W(kProcV2, current(rdram)); }
inline void set_v1(uint8_t* rdram, int32_t v) { MEM_W(kProcV1, current(rdram)) = v; }
inline void set_v2(uint8_t* rdram, int32_t v) { MEM_W(kProcV2, current(rdram)) = v; }

}  // namespace

// Distance limit over +0x434 (horizontal distance): past 243 pixels the
// velocities that widen the gap are cancelled, and from an excess of 4 on
// both fighters are pulled in by half of it; then +0x438 and +0x43C become
// player 1's and player 2's x velocities. Flag 0x400 on either object
// exempts both.
ZRV_FUNC void func_80070870(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current(rdram);
    ctx->r9 = player1(rdram);
    ctx->r10 = player2(rdram);
    ctx->r11 = MEM_W(kProcHorizontal, ctx->r8);
    if (S32(ctx->r11) > kMaxDistance && (MEM_W(GameObject::flags, ctx->r9) & kExempt) == 0 &&
        (MEM_W(GameObject::flags, ctx->r10) & kExempt) == 0) {
        ctx->r11 = SUB32(ctx->r11, kMaxDistance);
        MEM_W(kProcHorizontal, ctx->r8) = S32(ctx->r11);
        const int32_t h = S32(ctx->r11) >> 1;
        const bool player2_left = MEM_W(GameObject::pos_x, ctx->r10) < MEM_W(GameObject::pos_x, ctx->r9);
        if (player2_left) {
            if (v2(rdram) < 0) set_v2(rdram, 0);
            if (v1(rdram) > 0) set_v1(rdram, 0);
        } else {
            if (v2(rdram) > 0) set_v2(rdram, 0);
            if (v1(rdram) < 0) set_v1(rdram, 0);
        }
        if (S32(ctx->r11) >= 4) {
            const int32_t toward = player2_left ? h : -h;
            MEM_W(kProcHorizontal, ctx->r8) = -toward;
            MEM_H(GameObject::pos_x, ctx->r10) = ADD32(MEM_H(GameObject::pos_x, ctx->r10), toward);
            MEM_H(GameObject::pos_x, ctx->r9) = SUB32(MEM_H(GameObject::pos_x, ctx->r9), toward);
        }
    }
    MEM_W(GameObject::vel_x, ctx->r9) = v1(rdram);
    MEM_W(GameObject::vel_x, ctx->r10) = v2(rdram);
}

// a0 = object: its vertical extent from its frame, top into +0x438 and
// bottom into +0x43C of the current process.
ZRV_FUNC void func_80070DE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(GameObject::frame, ctx->r4);
    ctx->r9 = SUB32(MEM_H(GameObject::pos_y, ctx->r4), MEM_H(SpriteFrame::anchor_y, ctx->r8));  // top
    ctx->r10 = ADD32(ctx->r9, MEM_H(SpriteFrame::height, ctx->r8));  // bottom
    if (S32(ctx->r9) < 0x7FFFFFFF) {
        set_v1(rdram, S32(ctx->r9));
    }
    if (S32(ctx->r10) > -0xFFFFF) {
        set_v2(rdram, S32(ctx->r10));
    }
}

// The fighters' distances: vertical into +0x430, horizontal into +0x434.
ZRV_FUNC void func_80070E50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t dy = SUB32(MEM_H(GameObject::pos_y, player1(rdram)), MEM_H(GameObject::pos_y, player2(rdram)));
    const int32_t dx = SUB32(MEM_H(GameObject::pos_x, player1(rdram)), MEM_H(GameObject::pos_x, player2(rdram)));
    MEM_W(kProcVertical, current(rdram)) = dy < 0 ? -dy : dy;
    MEM_W(kProcHorizontal, current(rdram)) = dx < 0 ? -dx : dx;
}

// The spacing process (kind 11): one pass per tick, for ever.
ZRV_FUNC void func_80070A08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    for (;;) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
        if (MEM_HU(0, hold_countdown) != 0) {
            MEM_H(0, hold_countdown) = MEM_HU(0, hold_countdown) - 1;
        }
        MEM_H(0, kHoldThisTick) = MEM_HU(0, hold_countdown);
        const bool held = MEM_HU(0, kHoldThisTick) != 0;

        // Vertical extents: player 1's into +0x430/+0x434, player 2's stay
        // in +0x438/+0x43C; both bottoms 38 pixels up.
        ctx->r4 = player1(rdram);
        func_80070DE0(rdram, ctx);
        MEM_W(kProcVertical, current(rdram)) = v1(rdram);
        MEM_W(kProcHorizontal, current(rdram)) = SUB32(v2(rdram), kFeetOverlap);
        ctx->r4 = player2(rdram);
        func_80070DE0(rdram, ctx);
        set_v2(rdram, SUB32(v2(rdram), kFeetOverlap));
        const bool apart = S32(MEM_W(kProcHorizontal, current(rdram))) < v1(rdram) ||
                           v2(rdram) < S32(MEM_W(kProcVertical, current(rdram)));

        func_80070E50(rdram, ctx);
        const int32_t s1 = MEM_W(0, fighter_speed_p1);
        const int32_t s2 = MEM_W(0, fighter_speed_p2);
        const int32_t dx = MEM_W(kProcHorizontal, current(rdram));
        const int32_t x1 = MEM_H(GameObject::pos_x, player1(rdram));
        const int32_t x2 = MEM_H(GameObject::pos_x, player2(rdram));
        const bool player2_left_word = MEM_W(GameObject::pos_x, player2(rdram)) < MEM_W(GameObject::pos_x, player1(rdram));
        if (apart) {
            set_v1(rdram, s1);
            set_v2(rdram, s2);
        } else if (!held && dx < kTooClose) {
            const bool player2_left = x2 < x1;
            set_v1(rdram, player2_left ? kPushApart : -kPushApart);
            set_v2(rdram, player2_left ? -kPushApart : kPushApart);
        } else {
            set_v1(rdram, s1);
            const bool near = !held && dx <= kContact;
            // Player 1 toward player 2, with player 2 coming the other way?
            const bool p1_left_case = s1 < 0 && player2_left_word;
            const bool p1_toward = near && s1 != 0 && (p1_left_case || (s1 > 0 && x1 < x2));
            const bool p2_left_case = s2 < 0 && x1 < x2;
            const bool p2_toward = near && s2 != 0 && (p2_left_case || (s2 > 0 && x2 < x1));
            if (p1_toward) {
                if (p1_left_case ? s2 > 0 : s2 < 0) {
                    MEM_W(GameObject::vel_x, player1(rdram)) = 0;
                    MEM_W(GameObject::vel_x, player2(rdram)) = 0;
                    continue;
                }
                set_v1(rdram, s1 >> 1);
                set_v2(rdram, s1 >> 1);
            } else {
                set_v2(rdram, s2);
                if (p2_toward) {
                    if (p2_left_case ? s1 > 0 : s1 < 0) {
                        MEM_W(GameObject::vel_x, player1(rdram)) = 0;
                        MEM_W(GameObject::vel_x, player2(rdram)) = 0;
                        continue;
                    }
                    set_v1(rdram, s2 >> 1);
                    set_v2(rdram, s2 >> 1);
                }
            }
        }
        func_80070870(rdram, ctx);
    }
}
