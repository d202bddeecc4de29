// Flat screen elements as display-list commands: a filled rectangle in one
// colour, and colour-indexed sprites cut into bands of texture rectangles
// that fit texture memory, upright or mirrored, translucent or tinted.
#include "game/common/display_list.h"
#include "game/common/game_data.h"
#include "recompiled/funcs.h"

using namespace recompiled::game::data;

namespace {

// Appends eight-byte commands to the display list at a shared cursor, with the request block at
// hud_sprite as the sprite input. func_80085FA0 loads the palette if its address changed, brings
// the colour combiner to the state the flags ask for, adds the origin to the position and picks
// one of four instances of the bands template, which loads and draws the image piece by piece.
// combiner_state records the set-up last emitted, so func_800849E8, which uses its own, has to
// restore the default and clear that record.
constexpr int32_t kDlCursor = dl_cursor;

// SpriteRequest fields.
constexpr int32_t kPalette = 0x00;
constexpr int32_t kImage = 0x04;
constexpr int32_t kX = 0x08;
constexpr int32_t kY = 0x0A;
constexpr int32_t kW = 0x0C;
constexpr int32_t kH = 0x0E;
constexpr int32_t kXScale = 0x10;
constexpr int32_t kYScale = 0x12;
constexpr int32_t kFirstColumn = 0x14;
constexpr int32_t kColumnsLeftOut = 0x16;
constexpr int32_t kFlags = 0x18;
constexpr int32_t kOriginX = 0x1E;
constexpr int32_t kOriginY = 0x22;
constexpr int32_t kPaletteLoaded = 0x28;

constexpr uint32_t kPipeSync = 0xE7000000;
constexpr uint32_t kTileSync = 0xE8000000;
constexpr uint32_t kLoadSync = 0xE6000000;
constexpr uint32_t kPrimColour = 0xFA000000;
constexpr uint32_t kCombine = 0xFCFFFFFF;
constexpr uint32_t kCombineFill = 0xFFFDF6FB;
constexpr uint32_t kCombineDefault = 0xFFFCF279;
constexpr uint32_t kCombineSprite0 = 0xFC119623;
constexpr uint32_t kCombineSprite1 = 0xFF2FFFFF;
constexpr uint32_t kOtherMode0 = 0xB900031D;
constexpr uint32_t kOtherMode1 = 0x00504240;

// A tile load includes its end row and column, so a full piece loads 97 texels of 19 rows. At 13
// eight-byte words per row that is 1976 bytes; one row more would make 2080 and run into the
// palette at byte 2048.
constexpr int32_t kBandRows = 18;
constexpr int32_t kPieceColumns = 96;
constexpr int32_t kScreenW = 320;
constexpr int32_t kScreenH = 240;

// Writes one two-word command and moves the cursor past it. The guest registers are left alone, so
// callers can keep values in them from one command to the next. Room at the cursor is up to the
// caller.
inline void emit(uint8_t* rdram, uint32_t w0, uint32_t w1) {
    MEM_W(0, MEM_W(0, kDlCursor)) = S32(w0);
    MEM_W(4, MEM_W(0, kDlCursor)) = S32(w1);
    MEM_W(0, kDlCursor) = ADD32(MEM_W(0, kDlCursor), 8);
}

// v0 = n (a0) in screen units at the 8.8 scale a1; a zero scale is the
// guest's trap after the division.
inline void scaled(zrv_context* ctx, const uint32_t* traps) {
    uint64_t hi = 0, lo = 0;
    // The scale counts source texels per screen pixel, with 0x100 as one to one: 96 texels at
    // 0x200 give 96 * 256 / 512 = 48 pixels, and at 0x80 they give 192. Results round towards
    // zero.
    if (U32(ctx->r5) == 0x100) {
        ctx->r2 = ctx->r4;
        return;
    }
    ctx->r8 = S32(ctx->r4 << 8);
    DIV(ctx->r8, ctx->r5, &lo, &hi);
    if (ctx->r5 == 0) {
        do_break(traps[0]);
    }
    // The scales passed in by the band builders are read as unsigned halfwords, so they do not
    // reach -1.
    if (SIGNED(ctx->r5) == -1 && S32(ctx->r8) == INT32_MIN) {
        do_break(traps[1]);
    }
    ctx->r2 = S32(lo);
}

// Each pair holds the codes for do_break, first for a zero divisor and then for an overflowing
// quotient. An orientation that is not mirrored on an axis never computes that far edge, which is
// why its pair is zero.
struct Traps {
    uint32_t edge_x[2], edge_y[2], band[2], piece[2], ds[2], dt[2];
};

// The band builders; MirrorX and MirrorY select the orientation. Frame
// words: rows to draw, end column, padded width, bottom edge, right edge,
// the clip amounts ds and dt.
constexpr int32_t kFrame = 0x58;
constexpr int32_t H = 0x10, ENDCOL = 0x14, PW = 0x18, BOTTOM = 0x1C, RIGHT0 = 0x20, DS = 0x24, DT = 0x28;

// Walks the image in source order, band by band and piece by piece. Mirroring changes where a
// piece lands and which way its texels are read: a mirrored axis starts at the far edge and works
// back, an upright one starts at the near edge and works on.
template <bool MirrorX, bool MirrorY>
inline void bands(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const Traps& t) {
    // s0 row, s1 col, s2 rows, s3 cols, s4 top, s5 left, s6 band height,
    // s7 piece width, fp right edge
    ctx->r29 = ADD32(ctx->r29, -kFrame);
    MEM_W(0x54, ctx->r29) = S32(ctx->r31);
    MEM_W(0x50, ctx->r29) = S32(ctx->r30);
    MEM_W(0x4C, ctx->r29) = S32(ctx->r23);
    MEM_W(0x48, ctx->r29) = S32(ctx->r22);
    MEM_W(0x44, ctx->r29) = S32(ctx->r21);
    MEM_W(0x40, ctx->r29) = S32(ctx->r20);
    MEM_W(0x3C, ctx->r29) = S32(ctx->r19);
    MEM_W(0x38, ctx->r29) = S32(ctx->r18);
    MEM_W(0x34, ctx->r29) = S32(ctx->r17);
    MEM_W(0x30, ctx->r29) = S32(ctx->r16);
    // Image rows are padded to a multiple of four, and the columns left out count from the padded
    // width: a width of 30 pads to 32, and leaving out 2 ends at column 30.
    ctx->r8 = ADD32(MEM_HU(kW, hud_sprite), 3) & 0xFFFC;
    MEM_W(PW, ctx->r29) = S32(ctx->r8);
    MEM_W(ENDCOL, ctx->r29) = SUB32(ctx->r8, MEM_HU(kColumnsLeftOut, hud_sprite));
    MEM_W(H, ctx->r29) = MEM_HU(kH, hud_sprite);
    if (MEM_W(H, ctx->r29) == 0) {
        goto done;
    }
    if (MirrorY) {
        ctx->r4 = MEM_W(H, ctx->r29);
        ctx->r5 = MEM_HU(kYScale, hud_sprite);
        scaled(ctx, t.edge_y);
        MEM_W(BOTTOM, ctx->r29) = ADD32(MEM_H(kY, hud_sprite), ctx->r2);
    }
    if (MirrorX) {
        ctx->r4 = MEM_HU(kW, hud_sprite);
        ctx->r5 = MEM_HU(kXScale, hud_sprite);
        scaled(ctx, t.edge_x);
        MEM_W(RIGHT0, ctx->r29) = ADD32(MEM_H(kX, hud_sprite), ctx->r2);
    }
    ctx->r20 = MEM_H(kY, hud_sprite);
    for (ctx->r16 = 0; S32(ctx->r16) < S32(MEM_W(H, ctx->r29)); ctx->r16 = ADD32(ctx->r16, ctx->r18)) {
        // The last band takes what is left: 40 rows are drawn as 18, 18 and 4.
        ctx->r18 = SUB32(MEM_W(H, ctx->r29), ctx->r16);
        if (S32(ctx->r18) > kBandRows) {
            ctx->r18 = kBandRows;
        }
        ctx->r4 = ctx->r18;
        ctx->r5 = MEM_HU(kYScale, hud_sprite);
        scaled(ctx, t.band);
        ctx->r22 = ctx->r2;
        if (MirrorY) {
            ctx->r20 = SUB32(MEM_W(BOTTOM, ctx->r29), ctx->r22);
        }
        ctx->r21 = MEM_H(kX, hud_sprite);
        ctx->r30 = MEM_W(RIGHT0, ctx->r29);
        for (ctx->r17 = MEM_HU(kFirstColumn, hud_sprite); S32(ctx->r17) < S32(MEM_W(ENDCOL, ctx->r29));
             ctx->r17 = ADD32(ctx->r17, ctx->r19)) {
            ctx->r19 = SUB32(MEM_W(ENDCOL, ctx->r29), ctx->r17);
            if (S32(ctx->r19) > kPieceColumns) {
                ctx->r19 = kPieceColumns;
            }
            ctx->r4 = ctx->r19;
            ctx->r5 = MEM_HU(kXScale, hud_sprite);
            scaled(ctx, t.piece);
            ctx->r23 = ctx->r2;
            if (MirrorX) {
                ctx->r21 = SUB32(ctx->r30, ctx->r23);
            }
            // A piece off the screen skips only its commands. The position below still moves on,
            // so later pieces land where they belong.
            const bool visible =
                MirrorX ? (SIGNED(ctx->r30) >= 0 && S32(ADD32(ctx->r20, ctx->r22)) >= 0 &&
                           S32(ctx->r21) <= kScreenW - 1 && S32(ctx->r20) <= kScreenH - 1)
                        : (S32(ADD32(ctx->r21, ctx->r23)) >= 0 && S32(ADD32(ctx->r20, ctx->r22)) >= 0 &&
                           S32(ctx->r21) < kScreenW && S32(ctx->r20) < kScreenH);
            if (visible) {
                // The rectangle's coordinate fields are unsigned, so a negative start cannot be
                // written. At scale 0x100 a left of -10 gives DS = 10: drawing starts at 0 and the
                // texture ten texels further in.
                ctx->r4 = SIGNED(ctx->r21) < 0 ? SUB32(0, ctx->r21) : 0;
                ctx->r5 = MEM_HU(kXScale, hud_sprite);
                scaled(ctx, t.ds);
                MEM_W(DS, ctx->r29) = S32(ctx->r2);
                ctx->r4 = SIGNED(ctx->r20) < 0 ? SUB32(0, ctx->r20) : 0;
                ctx->r5 = MEM_HU(kYScale, hud_sprite);
                scaled(ctx, t.dt);
                MEM_W(DT, ctx->r29) = S32(ctx->r2);
                // texel tile, tile load and size fields
                ctx->r9 = S32(0xF5480000u | (((U32(ctx->r19) + 8) >> 3) & 0x1FF) << 9);
                ctx->r10 = S32(((4 * U32(ctx->r17)) & 0xFFF) << 12 | ((4 * U32(ctx->r16)) & 0xFFF));
                ctx->r11 = S32(((4 * U32(ADD32(ctx->r17, ctx->r19))) & 0xFFF) << 12 |
                               ((4 * U32(ADD32(ctx->r16, ctx->r18))) & 0xFFF));
                emit(rdram, 0xFD480000u | ((U32(MEM_W(PW, ctx->r29)) - 1) & 0xFFF), U32(MEM_W(kImage, hud_sprite)));
                // Tile 7 serves for the load and tile 0 for the drawing, both with the same row
                // length. The syncs keep the load and the new tile settings from overtaking work
                // that still uses the old ones.
                emit(rdram, U32(ctx->r9), 0x07000000);
                emit(rdram, kLoadSync, 0);
                emit(rdram, 0xF4000000u | U32(ctx->r10), 0x07000000u | U32(ctx->r11));
                emit(rdram, kPipeSync, 0);
                emit(rdram, U32(ctx->r9), 0);
                emit(rdram, 0xF2000000u | U32(ctx->r10), U32(ctx->r11));
                ctx->r12 = ADD32(ctx->r21, MEM_W(DS, ctx->r29));
                ctx->r13 = ADD32(ctx->r20, MEM_W(DT, ctx->r29));
                // The lower right corner goes in the first word and the upper left in the second.
                // The texture start and steps follow in the next two commands, so nothing may be
                // emitted between the three.
                emit(rdram,
                     0xE4000000u | ((4 * U32(ADD32(ctx->r21, ctx->r23))) & 0xFFF) << 12 |
                         ((4 * U32(ADD32(ctx->r20, ctx->r22))) & 0xFFF),
                     ((4 * U32(ctx->r12)) & 0xFFF) << 12 | ((4 * U32(ctx->r13)) & 0xFFF));
                // texture start S, T and steps
                ctx->r12 = MirrorX ? SUB32(SUB32(ADD32(ctx->r17, ctx->r19), MEM_W(DS, ctx->r29)), 1)
                                   : ADD32(ctx->r17, MEM_W(DS, ctx->r29));
                // A mirrored axis starts at its last texel and steps back: with no clipping, the
                // band of 18 rows from row 18 starts at 35 when mirrored and at 18 when upright.
                ctx->r13 = MirrorY ? SUB32(SUB32(ADD32(ctx->r16, ctx->r18), MEM_W(DT, ctx->r29)), 1)
                                   : ADD32(ctx->r16, MEM_W(DT, ctx->r29));
                // The step has ten fraction bits, so a scale of 0x100 becomes 0x400, one texel per
                // pixel.
                ctx->r14 = S32(MEM_HU(kXScale, hud_sprite) << 2);
                ctx->r15 = S32(MEM_HU(kYScale, hud_sprite) << 2);
                if (MirrorX) {
                    ctx->r14 = SUB32(0, ctx->r14);
                }
                if (MirrorY) {
                    ctx->r15 = SUB32(0, ctx->r15);
                }
                emit(rdram, 0xB3000000u, U32(ctx->r12) << 21 | ((U32(ctx->r13) << 5) & 0xFFFF));
                emit(rdram, 0xB2000000u, U32(ctx->r14) << 16 | (U32(ctx->r15) & 0xFFFF));
            }
            if (MirrorX) {
                ctx->r30 = ctx->r21;
            } else {
                ctx->r21 = ADD32(ctx->r21, ctx->r23);
            }
        }
        if (MirrorY) {
            // This band's top edge becomes the bottom edge of the next band, which is drawn above
            // it.
            MEM_W(BOTTOM, ctx->r29) = S32(ctx->r20);
        } else {
            ctx->r20 = ADD32(ctx->r20, ctx->r22);
        }
    }
done:
    ctx->r16 = MEM_W(0x30, ctx->r29);
    ctx->r17 = MEM_W(0x34, ctx->r29);
    ctx->r18 = MEM_W(0x38, ctx->r29);
    ctx->r19 = MEM_W(0x3C, ctx->r29);
    ctx->r20 = MEM_W(0x40, ctx->r29);
    ctx->r21 = MEM_W(0x44, ctx->r29);
    ctx->r22 = MEM_W(0x48, ctx->r29);
    ctx->r23 = MEM_W(0x4C, ctx->r29);
    ctx->r30 = MEM_W(0x50, ctx->r29);
    ctx->r31 = MEM_W(0x54, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, kFrame);
}

}  // namespace

// Filled rectangle: a0 = x, a1 = y (s16), a2 = width, a3 = height; stack:
// colour (5-5-5-1), alpha.
ZRV_FUNC void func_800849E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x28);
    MEM_W(0x24, ctx->r29) = S32(ctx->r31);
    MEM_W(0x20, ctx->r29) = S32(ctx->r17);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r16);
    ctx->r16 = S64(int16_t(ADD32(ctx->r4, MEM_H(kOriginX, hud_sprite))));
    ctx->r17 = S64(int16_t(ADD32(ctx->r5, MEM_H(kOriginY, hud_sprite))));
    ctx->r8 = ADD32(ctx->r16, ctx->r6 & 0xFFFF);  // x1
    ctx->r9 = ADD32(ctx->r17, ctx->r7 & 0xFFFF);  // y1
    // A rectangle that ends at or before the left or top edge of the screen emits nothing and
    // leaves combiner_state as it was.
    if (SIGNED(ctx->r8) > 0 && SIGNED(ctx->r9) > 0) {
        MEM_W(0x10, ctx->r29) = S32(ctx->r8);
        MEM_W(0x14, ctx->r29) = S32(ctx->r9);
        // The caller's frame starts 0x28 above this one. Big-endian order puts the colour in the
        // low half of its word at 0x10 and the alpha in the last byte of its word at 0x14.
        ctx->r4 = MEM_HU(0x28 + 0x12, ctx->r29);
        ctx->r5 = MEM_W(0, fade_level);
        func_80002914(rdram, ctx);
        // Each five-bit channel is widened by shifting alone, so 31 becomes 0xF8. A returned
        // colour of 0xF801 with alpha 0x80 gives 0xF8000080.
        ctx->r9 = S32(((U32(ctx->r2) & 0xF800) >> 8) << 24 | ((U32(ctx->r2) & 0x7C0) >> 3) << 16 |
                      ((U32(ctx->r2) & 0x3E) << 2) << 8 | MEM_BU(0x28 + 0x17, ctx->r29));
        // the clipped left and top edges
        ctx->r10 = SIGNED(ctx->r16) < 0 ? 0 : ctx->r16;
        ctx->r11 = SIGNED(ctx->r17) < 0 ? 0 : ctx->r17;
        ctx->r12 = MEM_W(0x10, ctx->r29);
        ctx->r13 = MEM_W(0x14, ctx->r29);
        emit(rdram, kPipeSync, 0);
        emit(rdram, kPrimColour, U32(ctx->r9));
        emit(rdram, kCombine, kCombineFill);
        emit(rdram, kOtherMode0, kOtherMode1);
        emit(rdram, 0xF6000000u | (U32(ctx->r12) & 0x3FF) << 14 | (U32(ctx->r13) & 0x3FF) << 2,
             (U32(ctx->r10) & 0x3FF) << 14 | (U32(ctx->r11) & 0x3FF) << 2);
        emit(rdram, kPipeSync, 0);
        emit(rdram, kOtherMode0, kOtherMode1);
        emit(rdram, kCombine, kCombineDefault);
        emit(rdram, kPrimColour, 0);
        // Matches the default combiner and zero colour just emitted. With an older mark left here,
        // the next sprite could skip a set-up it needs.
        MEM_H(0, combiner_state) = 0;
    }
    ctx->r16 = MEM_W(0x1C, ctx->r29);
    ctx->r17 = MEM_W(0x20, ctx->r29);
    ctx->r31 = MEM_W(0x24, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x28);
}

// Bands, upright.
ZRV_FUNC void func_80084C6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    static constexpr Traps t{{0, 0}, {0, 0}, {0x80084D30, 0x80084D48}, {0x80084D90, 0x80084DA8},
                             {0x80084F60, 0x80084F78}, {0x80084F9C, 0x80084FB4}};
    bands<false, false>(rdram, ctx, t);
}

// Bands, mirrored left-right.
ZRV_FUNC void func_800850C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    static constexpr Traps t{{0x80085170, 0x80085188}, {0, 0}, {0x800851DC, 0x800851F4}, {0x80085238, 0x80085250},
                             {0x8008540C, 0x80085424}, {0x80085448, 0x80085460}};
    bands<true, false>(rdram, ctx, t);
}

// Bands, mirrored top-bottom.
ZRV_FUNC void func_80085594(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    static constexpr Traps t{{0, 0}, {0x8008561C, 0x80085634}, {0x800856A4, 0x800856BC}, {0x80085704, 0x8008571C},
                             {0x800858DC, 0x800858F4}, {0x80085918, 0x80085930}};
    bands<false, true>(rdram, ctx, t);
}

// Bands, mirrored both ways.
ZRV_FUNC void func_80085A4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    static constexpr Traps t{{0x80085B6C, 0x80085B84}, {0x80085AE4, 0x80085AFC}, {0x80085BD0, 0x80085BE8},
                             {0x80085C34, 0x80085C4C}, {0x80085E14, 0x80085E2C}, {0x80085E50, 0x80085E68}};
    bands<true, true>(rdram, ctx, t);
}

// Draws the sprite request at 0x80169960: palette load when it changed,
// the colour-combine set-up its flags ask for, then its bands.
ZRV_FUNC void func_80085FA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    ctx->r8 = hud_sprite;
    ctx->r9 = MEM_W(kPalette, ctx->r8);
    // Only the address is compared, so colours rewritten in place are not loaded again while the
    // address stays the same.
    if (ctx->r9 != gpr(MEM_W(kPaletteLoaded, ctx->r8))) {
        MEM_W(kPaletteLoaded, ctx->r8) = S32(ctx->r9);
        emit(rdram, 0xFD100000u, U32(ctx->r9));
        emit(rdram, kTileSync, 0);
        // Places the palette at word 0x100 of texture memory, byte 2048, above the texels. The
        // load that follows has a last index of 255, so it takes 256 entries.
        emit(rdram, 0xF5000100u, 0x07000000);
        emit(rdram, kLoadSync, 0);
        emit(rdram, 0xF0000000u, 0x073FC000);
        emit(rdram, kPipeSync, 0);
    }
    ctx->r10 = MEM_HU(kFlags, ctx->r8);
    ctx->r11 = MEM_HU(0, combiner_state);
    if ((ctx->r10 & 1) == 0) {
        if ((ctx->r11 & 0xC000) != 0) {
            emit(rdram, kPipeSync, 0);
            emit(rdram, kCombine, kCombineDefault);
            emit(rdram, kPrimColour, 0);
        }
        MEM_H(0, combiner_state) = 0;
    } else if ((ctx->r10 & 4) == 0) {
        ctx->r12 = U32(ctx->r10) >> 8;
        // Flags of 0x8001 give alpha 0x80, the colour 0xFFFFFF80 and the state 0x8080. A following
        // sprite with the same flags emits no set-up, while one with another alpha does.
        if ((ctx->r11 & 0x8000) == 0 || (ctx->r11 & 0xFF) != ctx->r12) {
            emit(rdram, kPipeSync, 0);
            emit(rdram, kCombineSprite0, kCombineSprite1);
            emit(rdram, kPrimColour, 0xFFFFFF00u | U32(ctx->r12));
        }
        MEM_H(0, combiner_state) = S32(0x8000 | ctx->r12);
    } else {
        if ((ctx->r11 & 0x4000) == 0) {
            emit(rdram, kPipeSync, 0);
            emit(rdram, kCombineSprite0, kCombineSprite1);
            emit(rdram, kPrimColour, 0xFF2020FF);
        }
        MEM_H(0, combiner_state) = 0x4000;
    }
    // Written back into the request because the band builders read the position from there.
    // Drawing the same request twice without setting the position again adds the origin twice.
    MEM_H(kX, ctx->r8) = ADD32(MEM_H(kX, ctx->r8), MEM_H(kOriginX, ctx->r8));
    MEM_H(kY, ctx->r8) = ADD32(MEM_H(kY, ctx->r8), MEM_H(kOriginY, ctx->r8));
    // Bit 4 of the flags mirrors left-right and bit 5 top-bottom.
    switch ((U32(ctx->r10) >> 4) & 3) {
        case 0: func_80084C6C(rdram, ctx); break;
        case 1: func_800850C8(rdram, ctx); break;
        case 2: func_80085594(rdram, ctx); break;
        default: func_80085A4C(rdram, ctx); break;
    }
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}
