// Small routines of the game's system layer: the halt, the byte fill, the
// empty bracket functions and their users, the screen fills that append to
// the display list, and two routines of the chain projectile.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/system_addresses.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::sys;
using namespace recompiled::game::data;

namespace {

inline constexpr int32_t kOriginX = int32_t(0x8016997E);
inline constexpr int32_t kOriginY = int32_t(0x80169982);
inline constexpr int32_t kFillState = int32_t(0x802AEE10);
inline constexpr int32_t kBracketWord = int32_t(0x802AC748);

// Fill mode with colour c (16 bits, twice).
inline void emit_fill_start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t c) {
    recompiled::game::append_command(rdram, ctx, 0xE7000000, 0);
    recompiled::game::append_command(rdram, ctx, 0xBA001402, 0x00300000);
    recompiled::game::append_command(rdram, ctx, 0xB900031D, 0);
    recompiled::game::append_command(rdram, ctx, 0xF7000000, (c << 16) | c);
}

// Back to one-cycle mode.
inline void emit_fill_end(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    recompiled::game::append_command(rdram, ctx, 0xE7000000, 0);
    recompiled::game::append_command(rdram, ctx, 0xB900031D, 0x00504240);
    recompiled::game::append_command(rdram, ctx, 0xBA001402, 0);
}

// Full-width fill rectangle over rows first..last.
inline void emit_rows(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t first, uint32_t last) {
    recompiled::game::append_command(rdram, ctx, 0xF64FC000 | ((last & 0x3FF) << 2), (first & 0x3FF) << 2);
}

}  // namespace

// v0 = the current guest stack pointer.
ZRV_FUNC void func_80080ABC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = ctx->r29;
}

// Keeps v0, as the empty bracket leaves it, at 0x802AC748.
ZRV_FUNC void func_80080AD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    func_80084440(rdram, ctx);
    MEM_W(0, kBracketWord) = S32(ctx->r2);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Closes the bracket with the kept word in a0.
ZRV_FUNC void func_80080AF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    ctx->r4 = MEM_W(0, kBracketWord);
    func_80084460(rdram, ctx);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Byte fill: a2 (signed) bytes of value a1 from a0; v0 = a0.
ZRV_FUNC void func_80082AE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = ctx->r4;
    for (ctx->r8 = 0; SIGNED(ctx->r8) < SIGNED(S32(ctx->r6)); ctx->r8 = ADD32(ctx->r8, 1)) {
        MEM_B(0, ADD32(ctx->r4, ctx->r8)) = S32(ctx->r5);
    }
}

// The game's halt (a0: its error code): the thread stops for good; the
// runtime keeps delivering messages and running higher-priority threads.
ZRV_FUNC void func_80082B24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = 0;
    pause_self(rdram);
}

// Empty; changes no register.
ZRV_FUNC void func_80084440(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Empty; changes no register.
ZRV_FUNC void func_80084460(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// Fills a2 full-width rows from row a1 with the 16-bit colour a0.
ZRV_FUNC void func_80084510(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = ctx->r4 & 0xFFFF;
    ctx->r5 = ctx->r5 & 0xFFFF;
    ctx->r6 = ctx->r6 & 0xFFFF;
    ctx->r12 = ctx->r5;
    ctx->r13 = ADD32(ADD32(ctx->r5, ctx->r6), -1);
    emit_fill_start(rdram, ctx, U32(ctx->r4));
    recompiled::game::append_command(rdram, ctx, 0xED000000, 0x004FC3BC);
    emit_rows(rdram, ctx, U32(ctx->r12), U32(ctx->r13));
    emit_fill_end(rdram, ctx);
    MEM_H(0, kFillState) = 0;
    MEM_H(0, combiner_state) = 0;
}

// Fills row a0 mod 240 with the colour a1 = 0x00RRGGBB.
ZRV_FUNC void func_80084680(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint64_t hi = 0, lo = 0;
    ctx->r9 = 240;
    DIVU(ctx->r4 & 0xFFFF, ctx->r9, &lo, &hi);
    ctx->r12 = hi;
    ctx->r10 = S32(((U32(ctx->r5) >> 19 & 0x1F) << 11) | ((U32(ctx->r5) >> 11 & 0x1F) << 6) |
                   ((U32(ctx->r5) >> 3 & 0x1F) << 1) | 1);
    emit_fill_start(rdram, ctx, U32(ctx->r10));
    emit_rows(rdram, ctx, U32(ctx->r12), U32(ctx->r12));
    emit_fill_end(rdram, ctx);
}

// Fills the rectangle a0, a1 (signed, from the drawing origin), a2 x a3 with
// the 16-bit colour at sp+0x10, scaled by the colour factor; clipped at the
// top and left, nothing when it lies wholly left of or above the screen.
ZRV_FUNC void func_800847D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x28);
    MEM_W(0x24, ctx->r29) = S32(ctx->r31);
    ctx->r8 = S64(int16_t(ADD32(ctx->r4, MEM_H(0, kOriginX))));  // X
    ctx->r9 = S64(int16_t(ADD32(ctx->r5, MEM_H(0, kOriginY))));  // Y
    ctx->r10 = ADD32(ADD32(ctx->r8, ctx->r6 & 0xFFFF), -1);      // right
    ctx->r11 = ADD32(ADD32(ctx->r9, ctx->r7 & 0xFFFF), -1);      // bottom
    if (SIGNED(ctx->r10) < 0 || SIGNED(ctx->r11) < 0) {
        goto done;
    }
    if (SIGNED(ctx->r8) < 0) {
        ctx->r8 = 0;
    }
    if (SIGNED(ctx->r9) < 0) {
        ctx->r9 = 0;
    }
    MEM_W(0x10, ctx->r29) = S32(ctx->r8);
    MEM_W(0x14, ctx->r29) = S32(ctx->r9);
    MEM_W(0x18, ctx->r29) = S32(ctx->r10);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r11);
    ctx->r4 = MEM_HU(0x3A, ctx->r29);  // low half of the caller's sp+0x10 word
    ctx->r5 = MEM_W(0, fade_level);
    func_80002914(rdram, ctx);
    ctx->r12 = ctx->r2 & 0xFFFF;
    emit_fill_start(rdram, ctx, U32(ctx->r12));
    recompiled::game::append_command(rdram, ctx, 0xF6000000 | (U32(MEM_W(0x18, ctx->r29)) & 0x3FF) << 14 | (U32(MEM_W(0x1C, ctx->r29)) & 0x3FF) << 2,
         (U32(MEM_W(0x10, ctx->r29)) & 0x3FF) << 14 | (U32(MEM_W(0x14, ctx->r29)) & 0x3FF) << 2);
    emit_fill_end(rdram, ctx);
done:
    ctx->r31 = MEM_W(0x24, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x28);
}

// Re-anchors the segments of the current process's chain to its lead
// object, after turning the process's own object back.
ZRV_FUNC void func_80080238(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    MEM_W(0x18, ctx->r29) = S32(ctx->r16);
    ctx->r8 = MEM_W(0, process_current);
    ctx->r16 = MEM_W(0x440, ctx->r8);
    ctx->r4 = MEM_W(GameProcess::owner, ctx->r8);
    func_8007F440(rdram, ctx);
    for (ctx->r16 = MEM_W(0x04, ctx->r16); ctx->r16 != 0; ctx->r16 = MEM_W(0x04, ctx->r16)) {
        ctx->r8 = MEM_W(0x440, MEM_W(0, process_current));  // lead
        ctx->r9 = MEM_W(GameObject::frame, ctx->r16);
        if ((MEM_HU(GameObject::draw_flags, ctx->r8) & 0x10) != 0) {
            MEM_H(GameObject::pos_x, ctx->r16) =
                ADD32(SUB32(MEM_H(GameObject::pos_x, ctx->r8), MEM_H(GameObject::frame_w, ctx->r16)), MEM_H(SpriteFrame::hot_x, ctx->r9));
        } else {
            MEM_H(GameObject::pos_x, ctx->r16) = SUB32(MEM_H(GameObject::pos_x, ctx->r8), MEM_H(SpriteFrame::hot_x, ctx->r9));
        }
        MEM_H(GameObject::pos_y, ctx->r16) = SUB32(MEM_H(GameObject::pos_y, ctx->r8), MEM_H(SpriteFrame::hot_y, ctx->r9));
        MEM_W(GameObject::vel_x, ctx->r16) = 0;
        MEM_W(GameObject::vel_y, ctx->r16) = 0;
    }
    ctx->r16 = MEM_W(0x18, ctx->r29);
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// v0 = 0x70C when the opponent record's kind is 1, else 0x70B.
ZRV_FUNC void func_800802F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(0x3BC, MEM_W(0, process_current));
    ctx->r2 = MEM_H(0x30, ctx->r8) == 1 ? 0x70C : 0x70B;
}
