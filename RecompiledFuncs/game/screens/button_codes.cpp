// Button codes: each input recorded in its ring is compared with the code
// table; a matching entry (its sequence within its time window, no other
// button held) runs its test and its action, which raise the code flags.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t code_table = int32_t(0x800ABB38);
// One entry of a code table; the codes follow the window, a 0 code ends them.
struct CodeEntry {
    static constexpr int32_t size = 0x2C;
    static constexpr int32_t held_mask_p1 = 0x00;  // 0 ends the table
    static constexpr int32_t held_mask_p2 = 0x02;
    static constexpr int32_t test = 0x08;
    static constexpr int32_t action = 0x0C;
    static constexpr int32_t window = 0x10;
};
constexpr int32_t kHeld[] = {input_p1, input_p2};
constexpr int32_t kButtonRing[] = {int32_t(0x801699C8), int32_t(0x80169CA0)};
constexpr int32_t kCodeRing[] = {int32_t(0x80169A28), int32_t(0x80169D10)};
constexpr int32_t kYes = 0x8000, kNo = 0x4000;

// Raises a flag halfword once, with its sound.
void raise_flag(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t flag, int32_t sound, int32_t bank) {
    if (MEM_HU(0, flag) == 0) {
        MEM_H(0, flag) = 1;
        call2(rdram, ctx, func_800054A8, sound, bank);
    }
}

// Raises the code level to `level`, with its sound, unless it is there.
void raise_level(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t level, int32_t sound) {
    if (MEM_H(0, code_level) < level) {
        MEM_H(0, code_level) = level;
        call2(rdram, ctx, func_800054A8, sound, 0);
    }
}

}  // namespace

// Records code a0 in ring a1, scans the code table for both players and
// ends the calling process.
ZRV_FUNC void func_800529A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_80015844, S32(ctx->r4 & 0xFFFF), S32(ctx->r5));
    call2(rdram, ctx, func_800529FC, 0, code_table);
    call2(rdram, ctx, func_800529FC, 1, code_table);
    func_8005A69C(rdram, ctx);
}

// Runs the first entry of table a1 that matches for player a0: its test
// (0x4000 ends the calling process at once), then its action.
ZRV_FUNC void func_800529FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the entry, s1 the player.
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r17 = ctx->r4 & 0xFFFF;
    for (ctx->r16 = ctx->r5; MEM_HU(CodeEntry::held_mask_p1, ctx->r16) != 0; ctx->r16 = ADD32(ctx->r16, CodeEntry::size)) {
        call3(rdram, ctx, func_80052AC0, S32(ctx->r17), MEM_HU(CodeEntry::held_mask_p1 + 2 * S32(ctx->r17), ctx->r16),
              ADD32(ctx->r16, CodeEntry::window));
        if (ctx->r2 != kYes) {
            continue;
        }
        if (MEM_W(CodeEntry::test, ctx->r16) != 0) {
            LOOKUP_FUNC(MEM_W(CodeEntry::test, ctx->r16))(rdram, ctx);
            if (S32(ctx->r2) == kNo) {
                func_8005A69C(rdram, ctx);
                return;
            }
        }
        LOOKUP_FUNC(MEM_W(CodeEntry::action, ctx->r16))(rdram, ctx);
        break;
    }
    Frame::leave(rdram, ctx);
}

// v0 0x8000 when player a0 holds no button of bits 2..7 outside mask a1
// and the codes from a2 + 2 are the latest inputs of one ring, all within
// the window at a2 (0: no ring is read); else 0x4000.
ZRV_FUNC void func_80052AC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the code address, s1 the ring, s2 the oldest stamp, s3 now;
    // the ring cursor lives at sp + 0x10.
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    const int32_t player = (ctx->r4 & 0xFFFF) != 0 ? 1 : 0;
    ctx->r19 = MEM_HU(0, frame_stamp);
    ctx->r2 = kNo;
    const int32_t window_at = S32(ctx->r6);
    if ((MEM_HU(0, kHeld[player]) & ~(ctx->r5 & 0xFFFF) & 0xFC) != 0) {
        // A button the entry does not allow is held.
    } else if (MEM_HU(0, window_at) == 0) {
        ctx->r2 = kYes;
    } else {
        ctx->r17 = MEM_HU(2, window_at) < 6 ? kButtonRing[player] : kCodeRing[player];
        MEM_W(0x10, ctx->r29) = MEM_W(0, ctx->r17);
        ctx->r18 = 0;
        bool matched = true;
        for (ctx->r16 = ADD32(window_at, 2); MEM_HU(0, ctx->r16) != 0; ctx->r16 = ADD32(ctx->r16, 2)) {
            call2(rdram, ctx, func_8004FF24, ADD32(ctx->r29, 0x10), S32(ctx->r17));
            if (U32(ctx->r2) >> 16 != MEM_HU(0, ctx->r16)) {
                matched = false;
                break;
            }
            ctx->r18 = ctx->r2 & 0xFFFF;
        }
        const int32_t age = S32(ctx->r19) - S32(ctx->r18);
        ctx->r2 = matched && age >= 0 && age <= MEM_HU(0, window_at) ? kYes : kNo;
    }
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80052CE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    raise_flag(rdram, ctx, code_flag_a, 147, 0);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80052D20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    raise_flag(rdram, ctx, code_flag_b, 27, 1);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80052D5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    raise_flag(rdram, ctx, code_flag_c, 22, 1);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80052D98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    raise_level(rdram, ctx, 2, 126);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80052DD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    raise_level(rdram, ctx, 4, 184);
    Frame::leave(rdram, ctx);
}

// While flag b or c is still 0 (and not in game mode 19), the process of
// kind 21 is restarted at the code screen 0x80036054.
ZRV_FUNC void func_80052C78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    if ((MEM_HU(0, code_flag_c) == 0 || MEM_HU(0, code_flag_b) == 0) && MEM_HU(0, game_state) != 19) {
        call2(rdram, ctx, func_8005A614, 21, 0xFFFF);
        if (ctx->r2 != 0) {
            call2(rdram, ctx, func_8006D3B4, S32(ctx->r2), int32_t(0x80036054));
        }
    }
    Frame::leave(rdram, ctx);
}
