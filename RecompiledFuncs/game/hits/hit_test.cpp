// The attack hit test: the attack box of the attacker's own body attack or
// of a carried attack, the defender's body box (narrowed), the overlap, the
// guard decision, the damage and the defender's reaction restart.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kBlkOpponent = 0x3BC;
constexpr int32_t kBlkOpponentProcess = 0x3C0;
constexpr int32_t kBlkAction = 0x3F6;
constexpr int32_t kBlkFlags = 0x3FA;
constexpr int32_t kBlkLastAttacker = 0x400;
constexpr int32_t kBlkId = 0x40C;

// Attack descriptor (14 bytes).
constexpr int32_t kDescX = 0x00;
constexpr int32_t kDescY = 0x02;
constexpr int32_t kDescWidth = 0x04;
constexpr int32_t kDescHeight = 0x06;
constexpr int32_t kDescReactions = 0x08;  // high byte clean hit, low byte guard
constexpr int32_t kDescDamage = 0x0A;     // high byte clean hit, low byte chip
constexpr int32_t kDescFlags = 0x0C;

constexpr int32_t kCleanReactions = int32_t(0x800A8AE0);
constexpr int32_t kGuardReactions = int32_t(0x800A8D28);
constexpr int32_t kHealth[2] = {player_health_p1, player_health_p2};
constexpr uint32_t kCannotBeHit = 0x0100;
constexpr uint32_t kFacing = 0x0010;
constexpr int32_t kYes = 0x8000;
constexpr int32_t kNo = 0x4000;

// The test's frame: the boxes as (top, left) and (bottom, right) halfword
// pairs, the damage amount and the low-guard halfword.
using Frame = StackFrame<0x48, 6>;
constexpr int32_t kAttackTopLeft = 0x18;
constexpr int32_t kAttackBottomRight = 0x1C;
constexpr int32_t kBodyTopLeft = 0x20;
constexpr int32_t kBodyBottomRight = 0x24;
constexpr int32_t kAmount = 0x28;
constexpr int32_t kLowGuard = 0x2A;

inline gpr current(uint8_t* rdram) { return MEM_W(0, process_current); }

// The attack box from its top, left, width and height.
inline void set_attack_box(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t top, int32_t left, int32_t width, int32_t height) {
    MEM_H(0, ADD32(ctx->r29, kAttackTopLeft)) = top;
    MEM_H(2, ADD32(ctx->r29, kAttackTopLeft)) = left;
    MEM_H(0, ADD32(ctx->r29, kAttackBottomRight)) = S32(int16_t(top + height));
    MEM_H(2, ADD32(ctx->r29, kAttackBottomRight)) = S32(int16_t(left + width));
}

inline void show_box(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t top_left, int32_t bottom_right, int32_t body) {
    ctx->r4 = ADD32(ctx->r29, top_left);
    ctx->r5 = ADD32(ctx->r29, bottom_right);
    ctx->r6 = body;
    func_8005B8C0(rdram, ctx);
}

// Steps 2 and 3: a defender that cannot be hit, or an attacker with a
// partner process, is missed before any box is built.
inline bool untouchable(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if ((MEM_W(0x24, MEM_W(kBlkOpponent, current(rdram))) & kCannotBeHit) != 0) {
        return true;
    }
    func_8007F628(rdram, ctx);
    return ctx->r2 == kYes;
}

// Applies damage `amount` to side s4 through the frame's amount halfword
// and adds what was dealt to the defender's damage taken.
inline void deal(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr amount) {
    MEM_H(kAmount, ctx->r29) = S32(amount);
    ctx->r4 = ctx->r20;
    ctx->r5 = ADD32(ctx->r29, kAmount);
    func_8003EB54(rdram, ctx);
    ctx->r4 = MEM_HU(kAmount, ctx->r29);
    func_8006C53C(rdram, ctx);
}

// Steps 6 to 10 with the attack box in the frame, the descriptor in s0 and
// the mode in s1: the body box, the overlap, the guard decision, damage
// and reaction; v0 = 0x8000 on a connect, else 0x4000.
inline void test_against_body(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r18 = MEM_W(kBlkOpponent, current(rdram));
    ctx->r4 = ctx->r18;
    func_8000DE80(rdram, ctx);
    MEM_H(0, ADD32(ctx->r29, kBodyTopLeft)) = S32(ctx->r2);
    ctx->r4 = ctx->r18;
    func_8000DEE4(rdram, ctx);
    MEM_H(2, ADD32(ctx->r29, kBodyTopLeft)) = S32(ctx->r2);
    ctx->r4 = ctx->r18;
    func_8000DEB0(rdram, ctx);
    MEM_H(0, ADD32(ctx->r29, kBodyBottomRight)) = S32(ctx->r2);
    ctx->r4 = ctx->r18;
    func_8000DF14(rdram, ctx);
    MEM_H(2, ADD32(ctx->r29, kBodyBottomRight)) = S32(ctx->r2);
    ctx->r8 = SUB32(MEM_H(2, ADD32(ctx->r29, kBodyBottomRight)), MEM_H(2, ADD32(ctx->r29, kBodyTopLeft)));
    ctx->r4 = ADD32(ctx->r29, kBodyTopLeft);
    ctx->r5 = ADD32(ctx->r29, kBodyBottomRight);
    ctx->r6 = SIGNED(ctx->r8) < 0 ? gpr(SUB32(0, ctx->r8)) : ctx->r8;
    ctx->r7 = MEM_HU(kDescFlags, ctx->r16);
    func_8003ED78(rdram, ctx);
    show_box(rdram, ctx, kBodyTopLeft, kBodyBottomRight, 1);

    const int32_t a_top = MEM_H(0, ADD32(ctx->r29, kAttackTopLeft));
    const int32_t a_left = MEM_H(2, ADD32(ctx->r29, kAttackTopLeft));
    const int32_t a_bottom = MEM_H(0, ADD32(ctx->r29, kAttackBottomRight));
    const int32_t a_right = MEM_H(2, ADD32(ctx->r29, kAttackBottomRight));
    const int32_t b_top = MEM_H(0, ADD32(ctx->r29, kBodyTopLeft));
    const int32_t b_left = MEM_H(2, ADD32(ctx->r29, kBodyTopLeft));
    const int32_t b_bottom = MEM_H(0, ADD32(ctx->r29, kBodyBottomRight));
    const int32_t b_right = MEM_H(2, ADD32(ctx->r29, kBodyBottomRight));
    if (b_right < a_left || b_bottom < a_top || a_right < b_left || a_bottom < b_top) {
        ctx->r2 = kNo;
        return;
    }
    if ((ctx->r17 & 0xFFFF) == 1) {
        ctx->r2 = kYes;
        return;
    }
    ctx->r4 = ctx->r18;
    ctx->r5 = S64(held_hit_areas);
    func_8003DA3C(rdram, ctx);
    ctx->r19 = MEM_W(kBlkOpponentProcess, current(rdram));
    MEM_H(kBlkLastAttacker, ctx->r19) = MEM_HU(kBlkAction, current(rdram));
    ctx->r20 = ctx->r18 == gpr(MEM_W(0, fighter_object_p1)) ? 0 : 1;

    ctx->r4 = ADD32(ctx->r29, kLowGuard);
    ctx->r5 = MEM_HU(kDescFlags, ctx->r16);
    ctx->r6 = ctx->r20;
    func_8006CBE4(rdram, ctx);
    if (ctx->r2 == kYes) {
        func_8007F69C(rdram, ctx);
        if (ctx->r2 == kNo) {
            MEM_H(0, alt_sound_switch) = 1;
            ctx->r21 = MEM_HU(kDescDamage, ctx->r16) & 0xFF;
            if (SIGNED(SUB32(MEM_HU(0, kHealth[ctx->r20]), ctx->r21)) >= 1) {
                ctx->r4 = ctx->r19;
                ctx->r5 = MEM_W(0, ADD32(kGuardReactions, S32((MEM_HU(kDescReactions, ctx->r16) & 0xFF) << 2)));
                func_8006D3B4(rdram, ctx);
                deal(rdram, ctx, ctx->r21);
                ctx->r2 = kYes;
                return;
            }
        }
    }
    deal(rdram, ctx, MEM_HU(kDescDamage, ctx->r16) >> 8);
    ctx->r4 = MEM_W(0, ADD32(kCleanReactions, S32((MEM_HU(kDescReactions, ctx->r16) >> 8) << 2)));
    func_8003EAD4(rdram, ctx);
    ctx->r2 = kYes;
}

}  // namespace

// Hit test of an attack carried by object a0: attack a1 (u16) of the
// carrier's character list, the box at (a2, a3) pixels from the carrier
// with the width and height at sp+0x10 and sp+0x14 (low halfwords, signed),
// mirrored by the carrier's facing. v0 = 0x8000 on a connect, else 0x4000.
ZRV_FUNC void func_8003E2A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, alt_sound_switch) = 0;
    Frame::enter(rdram, ctx);
    ctx->r21 = ctx->r4;
    ctx->r16 = MEM_W(0, ADD32(cpu_move_tables, S32(MEM_HU(0x38, ctx->r21) << 2)));
    ctx->r16 = MEM_W(0, ADD32(ctx->r16, S32((ctx->r5 & 0xFFFF) << 2)));
    ctx->r17 = 0;
    ctx->r18 = ctx->r6;
    ctx->r19 = ctx->r7;
    if (untouchable(rdram, ctx)) {
        ctx->r2 = kNo;
    } else {
        const int32_t width = int16_t(MEM_W(0x48 + 0x10, ctx->r29));
        const int32_t height = int16_t(MEM_W(0x48 + 0x14, ctx->r29));
        const int32_t x = MEM_H(0x14, ctx->r21);
        const int32_t top = int16_t(MEM_H(0x18, ctx->r21) + int16_t(ctx->r19));
        const int32_t left = (MEM_HU(0x50, ctx->r21) & kFacing) != 0 ? x - int16_t(ctx->r18)
                                                                       : x + int16_t(ctx->r18) - width;
        set_attack_box(rdram, ctx, top, int16_t(left), width, height);
        show_box(rdram, ctx, kAttackTopLeft, kAttackBottomRight, 0);
        test_against_body(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// Hit test of the attacker's own body attack with the descriptor a0, the
// box scaled (x by 80 / 100, y by 85 / 100) and mirrored by its facing.
// Mode a1: 0 normal and the attack box shown, 1 test only, others normal.
// v0 = 0x8000 on a connect, else 0x4000.
ZRV_FUNC void func_8003E620(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, alt_sound_switch) = 0;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5 & 0xFFFF;
    if (untouchable(rdram, ctx)) {
        ctx->r2 = kNo;
    } else {
        ctx->r8 = MEM_W(GameProcess::owner, current(rdram));
        const int32_t x = MEM_H(0x14, ctx->r8);
        const int32_t y = MEM_H(0x18, ctx->r8);
        const int32_t dx = MEM_H(kDescX, ctx->r16);
        const int32_t dw = MEM_H(kDescWidth, ctx->r16);
        const int32_t top = int16_t(y + MEM_H(kDescY, ctx->r16) * 85 / 100);
        const int32_t left = (MEM_HU(0x50, ctx->r8) & kFacing) != 0 ? x - dx * 80 / 100 : x + (dx - dw) * 80 / 100;
        set_attack_box(rdram, ctx, top, int16_t(left), dw * 80 / 100, MEM_H(kDescHeight, ctx->r16) * 85 / 100);
        if (ctx->r17 == 0) {
            show_box(rdram, ctx, kAttackTopLeft, kAttackBottomRight, 0);
        }
        test_against_body(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// The defender's clean-hit reaction a0: its companion processes (0x300 for
// process id 1, else 0x301) ended, its process restarted at a0 on its next
// turn, and its flag 0x0004 set.
ZRV_FUNC void func_8003EAD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = MEM_W(kBlkOpponentProcess, current(rdram));
    ctx->r4 = MEM_HU(kBlkId, ctx->r17) == 1 ? 0x300 : 0x301;
    ctx->r5 = 0xFFFF;
    func_8005A570(rdram, ctx);
    ctx->r4 = ctx->r17;
    ctx->r5 = ctx->r16;
    func_8006D3B4(rdram, ctx);
    MEM_H(kBlkFlags, ctx->r17) = S32(MEM_HU(kBlkFlags, ctx->r17) | 0x0004);
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// Narrows the body box at a0 (top, left) and a1 (bottom, right) of width a2
// when hit-flags a3 have bit 0x0001: character 30 is shrunk vertically and
// shifted (64 when busy, else 29, by its facing); every defender keeps a
// quarter of its width unless 0x802575D8 is 2.
ZRV_FUNC void func_8003ED78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if ((ctx->r7 & 1) == 0) {
        return;
    }
    StackFrame<0x28, 4>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = S32(int16_t(ctx->r6));
    ctx->r19 = MEM_W(kBlkOpponent, current(rdram));
    if (MEM_HU(0x38, ctx->r19) == 30) {
        ctx->r8 = SUB32(MEM_H(0, ctx->r16), MEM_H(0, ctx->r17));
        ctx->r8 = (SIGNED(ctx->r8) < 0 ? gpr(SUB32(0, ctx->r8)) : ctx->r8) >> 8;
        MEM_H(0, ctx->r16) = ADD32(MEM_H(0, ctx->r16), ctx->r8);
        MEM_H(0, ctx->r17) = SUB32(MEM_H(0, ctx->r17), ctx->r8);
        func_8006CDCC(rdram, ctx);
        ctx->r8 = ctx->r2 == kYes ? 64 : 29;
        if ((MEM_HU(0x50, ctx->r19) & kFacing) != 0) {
            ctx->r8 = SUB32(0, ctx->r8);
        }
        MEM_H(2, ctx->r16) = ADD32(MEM_H(2, ctx->r16), ctx->r8);
        MEM_H(2, ctx->r17) = ADD32(MEM_H(2, ctx->r17), ctx->r8);
    }
    if (MEM_H(0, sequence_cue) != 2) {
        ctx->r8 = ADD32(S32(ctx->r18) >> 2, S32(ctx->r18) >> 3);
        MEM_H(2, ctx->r16) = ADD32(MEM_H(2, ctx->r16), ctx->r8);
        MEM_H(2, ctx->r17) = SUB32(MEM_H(2, ctx->r17), ctx->r8);
    }
    StackFrame<0x28, 4>::leave(rdram, ctx);
}
