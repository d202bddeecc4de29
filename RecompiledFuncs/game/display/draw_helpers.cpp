// Drawing of display-object records: the walk of a display list, one record
// through the sprite request, and the full-width background band.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// The sprite request that func_80085FA0 draws (hud_sprite): palette and
// image addresses, position, size, the two 8.8 scales, the first column and
// the columns left out, and the flags.
constexpr int32_t kBlockPalette = 0x00;
constexpr int32_t kBlockTexture = 0x04;
constexpr int32_t kBlockX = 0x08;
constexpr int32_t kBlockY = 0x0A;
constexpr int32_t kBlockWidth = 0x0C;
constexpr int32_t kBlockHeight = 0x0E;
constexpr int32_t kBlockXScale = 0x10;
constexpr int32_t kBlockYScale = 0x12;
constexpr int32_t kBlockFirstColumn = 0x14;
constexpr int32_t kBlockColumnsLeftOut = 0x16;
constexpr int32_t kBlockFlags = 0x18;
// A record's drawing scale (+0x4C): vertical in the high half, horizontal
// in the low half; the background band is drawn one to one.
constexpr int32_t kRecordScale = 0x4C;
constexpr uint32_t kOneToOne = 0x01000100;

// Draw flags (+0x26) that choose the routine.
constexpr int32_t kFlagParamBlock = 0x10;
constexpr int32_t kFlagSecondRoutine = 0x20;

// Fills the sprite request (x in a0, y in a1, palette a2, texture a3,
// width t0, height t1, flags t2, the scales in t6) and draws it.
void draw_block(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(kBlockPalette, hud_sprite) = S32(ctx->r6);
    MEM_W(kBlockTexture, hud_sprite) = S32(ctx->r7);
    MEM_H(kBlockX, hud_sprite) = ctx->r4;
    MEM_H(kBlockY, hud_sprite) = ctx->r5;
    MEM_H(kBlockWidth, hud_sprite) = ctx->r8;
    MEM_H(kBlockHeight, hud_sprite) = ctx->r9;
    MEM_H(kBlockXScale, hud_sprite) = ctx->r14;
    MEM_H(kBlockYScale, hud_sprite) = S32(U32(ctx->r14) >> 16);
    MEM_H(kBlockFirstColumn, hud_sprite) = 0;
    MEM_H(kBlockColumnsLeftOut, hud_sprite) = 0;
    MEM_H(kBlockFlags, hud_sprite) = ctx->r10;
    func_80085FA0(rdram, ctx);
}

// a2 = the record's palette data, a3 = its resource's texture (the slot's
// data word +0x04: the asset as the frame's expansion left it, where the
// key word +0x00 names the asset's header), t0/t1 = width and height, t2 =
// its flags at +0x50.
void record_graphics(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr record) {
    ctx->r6 = ADD32(palette_buffers, S32(MEM_HU(0x40, record) << 9));
    ctx->r7 = MEM_W(4, ADD32(image_slot_table, S32(MEM_HU(0x52, record) << 4)));
    ctx->r8 = MEM_H(0x4A, record);
    ctx->r9 = MEM_H(0x48, record);
    ctx->r10 = MEM_HU(0x50, record);
}

}  // namespace

// Draws the list at a1 relative to the camera at a0 (x and y halfwords at
// +0 and +2). Flag 0x10 draws through the sprite request, flag 0x20
// through 0x800849E8, other records through 0x800847D0; those two take
// (x, y, width, height) in a0-a3 and the palette and texture on the stack.
ZRV_FUNC void func_80001498(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r18 = ctx->r5;
    if (MEM_H(0, countdown_done) == 0) {
        ctx->r8 = MEM_H(0, freeze_level);
        if (SIGNED(ctx->r8) < 3 || ctx->r8 == 5 || ctx->r8 == 6) {
            for (ctx->r17 = MEM_W(0, ctx->r18); ctx->r17 != 0; ctx->r17 = MEM_W(0, ctx->r17)) {
                MEM_W(0x14, ctx->r17) = ADD32(MEM_W(0x14, ctx->r17), MEM_W(0x0C, ctx->r17));
                MEM_W(0x18, ctx->r17) = ADD32(MEM_W(0x18, ctx->r17), MEM_W(0x10, ctx->r17));
            }
        }
    }
    for (ctx->r17 = MEM_W(0, ctx->r18); ctx->r17 != 0; ctx->r17 = MEM_W(0, ctx->r17)) {
        ctx->r4 = SUB32(MEM_H(0x14, ctx->r17), MEM_H(0, ctx->r16));
        if (SIGNED(ctx->r4) < -249 || SIGNED(ctx->r4) > 329) {
            continue;
        }
        ctx->r5 = SUB32(MEM_H(0x18, ctx->r17), MEM_H(2, ctx->r16));
        record_graphics(rdram, ctx, ctx->r17);
        ctx->r11 = MEM_HU(0x26, ctx->r17);
        if (ctx->r11 & kFlagParamBlock) {
            ctx->r14 = MEM_W(kRecordScale, ctx->r17);
            draw_block(rdram, ctx);
            continue;
        }
        MEM_W(0x10, ctx->r29) = S32(ctx->r6);
        MEM_W(0x14, ctx->r29) = S32(ctx->r7);
        ctx->r6 = ctx->r8;
        ctx->r7 = ctx->r9;
        if (ctx->r11 & kFlagSecondRoutine) {
            func_800849E8(rdram, ctx);
        } else {
            func_800847D0(rdram, ctx);
        }
    }
    Frame::leave(rdram, ctx);
}

// Draws the floor image of record a0 when its draw flag 0x10 is set: x
// less the view's x; y on the floor line (floor_y) plus a1 (signed), less
// the view's y. Reading: the floor image takes its y from the floor line.
ZRV_FUNC void func_80001A20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    if ((MEM_HU(0x26, ctx->r4) & kFlagParamBlock) == 0) {
        return;
    }
    Frame::enter(rdram, ctx);
    ctx->r12 = ctx->r4;
    ctx->r13 = ctx->r5;
    record_graphics(rdram, ctx, ctx->r12);
    ctx->r4 = SUB32(MEM_H(0x14, ctx->r12), MEM_H(0, view_x));
    ctx->r5 = SUB32(ADD32(MEM_H(0, floor_y), S32(int16_t(ctx->r13))), MEM_H(0, view_y));
    ctx->r14 = MEM_W(kRecordScale, ctx->r12);
    draw_block(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Draws a 320-wide band of a1 lines at y = a0 from the background's row
// buffer, with the palette of slot 0 as the background palette.
ZRV_FUNC void func_80001C3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    ctx->r9 = S64(int16_t(ctx->r5));
    ctx->r5 = S64(int16_t(ctx->r4));
    ctx->r4 = 0;
    ctx->r6 = S64(palette_buffers);
    ctx->r7 = S64(row_buffer);
    ctx->r8 = 320;
    ctx->r10 = 0;
    ctx->r14 = S32(kOneToOne);
    draw_block(rdram, ctx);
    Frame::leave(rdram, ctx);
}
