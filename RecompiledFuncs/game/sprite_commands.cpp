// Flat screen elements as display-list commands: a filled rectangle in one
// colour, and colour-indexed sprites cut into bands of texture rectangles
// that fit texture memory, upright or mirrored, translucent or tinted.
#include <algorithm>

#include "recompiled/funcs.h"

namespace {

constexpr int32_t kDlCursor = int32_t(0x80169C54);
// Halfword record of the combine set-up last sent: 0 for the default, 0x8000 plus an alpha in the
// low byte for a translucent sprite, 0x4000 for a tinted one. func_80085FA0 compares against it to
// avoid repeating commands, so code that changes the combiner or the primitive colour has to keep
// it in step.
constexpr int32_t kCombinerState = int32_t(0x80169C88);
constexpr int32_t kColourScale = int32_t(0x8025765C);
// One request at a fixed address, shared by the band builders and func_80085FA0. The filled
// rectangle reads only its origin fields.
constexpr int32_t kRequest = int32_t(0x80169960);

// SpriteRequest fields.
constexpr int32_t kPalette = 0x00;
constexpr int32_t kImage = 0x04;
constexpr int32_t kX = 0x08;
constexpr int32_t kY = 0x0A;
constexpr int32_t kW = 0x0C;
constexpr int32_t kH = 0x0E;
// The scales are 8.8 divisors, so larger values shrink: 0x100 is full size, 0x200 half size and
// 0x80 double size.
constexpr int32_t kXScale = 0x10;
constexpr int32_t kYScale = 0x12;
constexpr int32_t kFirstColumn = 0x14;
constexpr int32_t kColumnsLeftOut = 0x16;
// Bit 0 asks for the sprite combiner, bit 2 then picks the tint over translucency, bit 4 mirrors
// left-right, bit 5 mirrors top-bottom, and the high byte is the alpha. For example, 0x8011 is a
// left-right mirrored sprite with alpha 0x80.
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

// The load rectangle's far edge is inclusive, so a full piece loads 19 rows of 97 texels. At one
// byte per texel, each row takes 13 words of 8 bytes, which makes 19 * 104 = 1976 bytes. That fits
// the 2048-byte lower half of texture memory, with the palette in the upper half. Another row
// would need 2080 bytes, so raising either limit means redoing this sum.
constexpr int32_t kBandRows = 18;
constexpr int32_t kPieceColumns = 96;
constexpr int32_t kScreenW = 320;
constexpr int32_t kScreenH = 240;

inline void emit(uint8_t* rdram, uint32_t w0, uint32_t w1) {
    const gpr at = MEM_W(0, kDlCursor);
    MEM_W(0, at) = S32(w0);
    MEM_W(4, at) = S32(w1);
    MEM_W(0, kDlCursor) = ADD32(at, 8);
}

// n in screen units at an 8.8 scale; a zero scale is the guest's trap.
inline int32_t scaled(int32_t n, uint32_t scale, uint32_t trap_zero, uint32_t trap_overflow) {
    if (scale == 0x100) {
        return n;
    }
    uint64_t hi = 0, lo = 0;
    // The quotient is cut toward zero: 18 rows at scale 0x140 give 4608 / 320 = 14 pixels.
    DIV(uint64_t(S64(n << 8)), scale, &lo, &hi);
    if (scale == 0) {
        do_break(trap_zero);
    }
    if (int32_t(scale) == -1 && (n << 8) == INT32_MIN) {
        do_break(trap_overflow);
    }
    return S32(lo);
}

// One pair per division site: the first code is for a zero scale, the second for an overflowing
// quotient. An edge pair is zero in the builders that never compute that edge.
struct Traps {
    uint32_t edge_x[2], edge_y[2], band[2], piece[2], ds[2], dt[2];
};

// The band builders: mirror_x and mirror_y select the orientation.
template <bool MirrorX, bool MirrorY>
inline void bands(uint8_t* rdram, zrv_context* ctx, const Traps& t) {
    const gpr r = kRequest;
    ctx->r8 = MEM_HU(kW, r);
    // Image rows are padded to a multiple of 4 texels, and this padded width is also the row
    // stride given to the texture loader. A width of 13 becomes 16, so the request must leave out
    // 3 columns to stop the drawing at column 13.
    ctx->r9 = (ctx->r8 + 3) & 0xFFFC;                                 // padded width
    ctx->r10 = SUB32(ctx->r9, MEM_HU(kColumnsLeftOut, r));           // end column
    ctx->r11 = MEM_HU(kH, r);
    // An empty sprite returns before any division, so its scales may be zero.
    if (ctx->r11 == 0) {
        return;
    }
    const uint32_t xs = MEM_HU(kXScale, r);
    const uint32_t ys = MEM_HU(kYScale, r);
    const int32_t x = MEM_H(kX, r);
    const int32_t y = MEM_H(kY, r);
    const uint32_t pw = U32(ctx->r9);
    const uint32_t image = U32(MEM_W(kImage, r));
    int32_t bottom = 0, right_start = 0;
    // Mirroring always reads the image from its first row and column, but places the pieces from
    // the far screen edge backwards. That edge comes from the unpadded width or height.
    if (MirrorY) {
        bottom = y + scaled(int32_t(ctx->r11), ys, t.edge_y[0], t.edge_y[1]);
    }
    if (MirrorX) {
        right_start = x + scaled(int32_t(ctx->r8), xs, t.edge_x[0], t.edge_x[1]);
    }
    int32_t top = y;
    for (int32_t row = 0; row < int32_t(ctx->r11);) {
        const int32_t rows = std::min<int32_t>(int32_t(ctx->r11) - row, kBandRows);
        // Each band is rounded by itself and the next one starts at its rounded edge, so bands
        // meet without gaps, though the total can come out smaller: 54 rows at 0x140 cover 3 * 14
        // = 42 pixels, where a single division would give 43.
        const int32_t bandh = scaled(rows, ys, t.band[0], t.band[1]);
        if (MirrorY) {
            top = bottom - bandh;
        }
        int32_t left = x, right = right_start;
        for (int32_t col = MEM_HU(kFirstColumn, r); col < int32_t(S32(ctx->r10));) {
            const int32_t cols = std::min<int32_t>(int32_t(S32(ctx->r10)) - col, kPieceColumns);
            const int32_t bandw = scaled(cols, xs, t.piece[0], t.piece[1]);
            if (MirrorX) {
                left = right - bandw;
            }
            // Both forms make the same test against the 320 by 240 screen. A rejected piece emits
            // nothing, but the position and column still advance below, so later pieces keep their
            // places.
            const bool visible = MirrorX ? (right >= 0 && top + bandh >= 0 && left <= kScreenW - 1 &&
                                            top <= kScreenH - 1)
                                         : (left + bandw >= 0 && top + bandh >= 0 && left < kScreenW &&
                                            top < kScreenH);
            if (visible) {
                const int32_t ds = scaled(std::max(0, -left), xs, t.ds[0], t.ds[1]);
                const int32_t dt = scaled(std::max(0, -top), ys, t.dt[0], t.dt[1]);
                // The line length in 8-byte words leaves room for the extra inclusive column: 96
                // columns give 104 >> 3 = 13.
                const uint32_t tile = 0xF5480000u | ((((uint32_t(cols) + 8) >> 3) & 0x1FF) << 9);
                const uint32_t from = ((4u * uint32_t(col)) & 0xFFF) << 12 | ((4u * uint32_t(row)) & 0xFFF);
                const uint32_t to =
                    ((4u * uint32_t(col + cols)) & 0xFFF) << 12 | ((4u * uint32_t(row + rows)) & 0xFFF);
                // A mirrored piece starts at its last texel and steps backwards. With column 0, 96
                // columns and nothing cut off, s starts at 95.
                const int32_t s = MirrorX ? col + cols - ds - 1 : col + ds;
                const int32_t tt = MirrorY ? row + rows - dt - 1 : row + dt;
                // Texture steps are 5.10 fixed point, so four times the 8.8 scale is the step per
                // pixel: 0x100 gives 1024, or one texel. Scales below 0x2000 keep it within the
                // signed 16-bit field.
                const int32_t dsdx = MirrorX ? -4 * int32_t(xs) : 4 * int32_t(xs);
                const int32_t dtdy = MirrorY ? -4 * int32_t(ys) : 4 * int32_t(ys);
                // Tile 7 does the loading and tile 0 the drawing, both with the same line length.
                // The load sync waits for earlier loads, and the pipe sync keeps the tile change
                // from disturbing work still in the pipeline.
                emit(rdram, 0xFD480000u | ((pw - 1) & 0xFFF), image);
                emit(rdram, tile, 0x07000000);
                emit(rdram, kLoadSync, 0);
                emit(rdram, 0xF4000000u | from, 0x07000000u | to);
                emit(rdram, kPipeSync, 0);
                emit(rdram, tile, 0);
                emit(rdram, 0xF2000000u | from, to);
                // The first word holds the lower right corner and the second the upper left, in
                // quarter pixels. The next two commands carry the start texel and the steps for
                // this rectangle, so nothing may be emitted between the three.
                emit(rdram,
                     0xE4000000u | ((4u * uint32_t(left + bandw)) & 0xFFF) << 12 |
                         ((4u * uint32_t(top + bandh)) & 0xFFF),
                     ((4u * uint32_t(left + ds)) & 0xFFF) << 12 | ((4u * uint32_t(top + dt)) & 0xFFF));
                emit(rdram, 0xB3000000u, uint32_t(s) << 21 | ((uint32_t(tt) << 5) & 0xFFFF));
                emit(rdram, 0xB2000000u, uint32_t(dsdx) << 16 | (uint32_t(dtdy) & 0xFFFF));
            }
            if (MirrorX) {
                right = left;
            } else {
                left += bandw;
            }
            col += cols;
        }
        if (MirrorY) {
            bottom = top;
        } else {
            top += bandh;
        }
        row += rows;
    }
}

}  // namespace

// Filled rectangle: a0 = x, a1 = y (s16), a2 = width, a3 = height; stack:
// colour (5-5-5-1), alpha.
ZRV_FUNC void func_800849E8(uint8_t* rdram, zrv_context* ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x28);
    MEM_W(0x24, ctx->r29) = S32(ctx->r31);
    MEM_W(0x20, ctx->r29) = S32(ctx->r17);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r16);
    ctx->r16 = S64(int16_t(ADD32(ctx->r4, MEM_H(kOriginX, kRequest))));
    ctx->r17 = S64(int16_t(ADD32(ctx->r5, MEM_H(kOriginY, kRequest))));
    ctx->r8 = ADD32(ctx->r16, ctx->r6 & 0xFFFF);  // x1
    ctx->r9 = ADD32(ctx->r17, ctx->r7 & 0xFFFF);  // y1
    // A rectangle that ends at or before the left or top edge emits nothing and leaves the
    // combiner state alone.
    if (SIGNED(ctx->r8) > 0 && SIGNED(ctx->r9) > 0) {
        // The far corner is kept in the stack frame because the colour call may overwrite r8 and
        // r9; r16 and r17 survive it by calling convention.
        MEM_W(0x10, ctx->r29) = S32(ctx->r8);
        MEM_W(0x14, ctx->r29) = S32(ctx->r9);
        // Stack arguments are big-endian words, so the 16-bit colour sits in the low half of its
        // word and the alpha in the lowest byte of the next.
        ctx->r4 = MEM_HU(0x28 + 0x12, ctx->r29);
        ctx->r5 = MEM_W(0, kColourScale);
        func_80002914(rdram, ctx);
        const uint32_t c = U32(ctx->r2);
        const uint32_t alpha = MEM_BU(0x28 + 0x17, ctx->r29);
        // Each 5-bit channel moves to the top of its byte with the low three bits zero, so full
        // white 0xFFFF becomes 0xF8F8F8. The colour's own lowest bit is dropped in favour of the
        // alpha argument.
        const uint32_t colour = ((c & 0xF800) >> 8) << 24 | ((c & 0x7C0) >> 3) << 16 | ((c & 0x3E) << 2) << 8 | alpha;
        // A negative start becomes 0 while the far edge stays put: x = -5 with width 20 fills from
        // 0 to 15.
        const int32_t x0 = int16_t(ctx->r16 + (SIGNED(ctx->r16) < 0 ? -SIGNED(ctx->r16) : 0));
        const int32_t y0 = int16_t(ctx->r17 + (SIGNED(ctx->r17) < 0 ? -SIGNED(ctx->r17) : 0));
        const uint32_t x1 = U32(MEM_W(0x10, ctx->r29));
        const uint32_t y1 = U32(MEM_W(0x14, ctx->r29));
        emit(rdram, kPipeSync, 0);
        emit(rdram, kPrimColour, colour);
        emit(rdram, kCombine, kCombineFill);
        emit(rdram, kOtherMode0, kOtherMode1);
        // Only ten bits of whole pixels survive the masks, so the far edges must stay below 1024.
        emit(rdram, 0xF6000000u | (x1 & 0x3FF) << 14 | (y1 & 0x3FF) << 2,
             (uint32_t(x0) & 0x3FF) << 14 | (uint32_t(y0) & 0x3FF) << 2);
        emit(rdram, kPipeSync, 0);
        emit(rdram, kOtherMode0, kOtherMode1);
        emit(rdram, kCombine, kCombineDefault);
        emit(rdram, kPrimColour, 0);
        // The default combiner and a zero primitive colour were just restored, so the record has
        // to say so; otherwise the next sprite could skip a set-up it needs.
        MEM_H(0, kCombinerState) = 0;
    }
    ctx->r16 = MEM_W(0x1C, ctx->r29);
    ctx->r17 = MEM_W(0x20, ctx->r29);
    ctx->r31 = MEM_W(0x24, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x28);
}

// Bands, upright.
ZRV_FUNC void func_80084C6C(uint8_t* rdram, zrv_context* ctx) {
    static constexpr Traps t{{0, 0}, {0, 0}, {0x80084D30, 0x80084D48}, {0x80084D90, 0x80084DA8},
                             {0x80084F60, 0x80084F78}, {0x80084F9C, 0x80084FB4}};
    bands<false, false>(rdram, ctx, t);
}

// Bands, mirrored left-right.
ZRV_FUNC void func_800850C8(uint8_t* rdram, zrv_context* ctx) {
    static constexpr Traps t{{0x80085170, 0x80085188}, {0, 0}, {0x800851DC, 0x800851F4}, {0x80085238, 0x80085250},
                             {0x8008540C, 0x80085424}, {0x80085448, 0x80085460}};
    bands<true, false>(rdram, ctx, t);
}

// Bands, mirrored top-bottom.
ZRV_FUNC void func_80085594(uint8_t* rdram, zrv_context* ctx) {
    static constexpr Traps t{{0, 0}, {0x8008561C, 0x80085634}, {0x800856A4, 0x800856BC}, {0x80085704, 0x8008571C},
                             {0x800858DC, 0x800858F4}, {0x80085918, 0x80085930}};
    bands<false, true>(rdram, ctx, t);
}

// Bands, mirrored both ways.
ZRV_FUNC void func_80085A4C(uint8_t* rdram, zrv_context* ctx) {
    static constexpr Traps t{{0x80085B6C, 0x80085B84}, {0x80085AE4, 0x80085AFC}, {0x80085BD0, 0x80085BE8},
                             {0x80085C34, 0x80085C4C}, {0x80085E14, 0x80085E2C}, {0x80085E50, 0x80085E68}};
    bands<true, true>(rdram, ctx, t);
}

// Draws the sprite request at 0x80169960: palette load when it changed,
// the colour-combine set-up its flags ask for, then its bands.
ZRV_FUNC void func_80085FA0(uint8_t* rdram, zrv_context* ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    ctx->r8 = kRequest;
    ctx->r9 = MEM_W(kPalette, ctx->r8);
    // The check compares addresses only, so new colours written at the same address do not cause a
    // reload.
    if (ctx->r9 != gpr(MEM_W(kPaletteLoaded, ctx->r8))) {
        MEM_W(kPaletteLoaded, ctx->r8) = S32(ctx->r9);
        emit(rdram, 0xFD100000u, U32(ctx->r9));
        emit(rdram, kTileSync, 0);
        // The 256 entries go to word 0x100 of texture memory, the start of the upper half, which
        // the bands' texels stay clear of.
        emit(rdram, 0xF5000100u, 0x07000000);
        emit(rdram, kLoadSync, 0);
        emit(rdram, 0xF0000000u, 0x073FC000);
        emit(rdram, kPipeSync, 0);
    }
    ctx->r10 = MEM_HU(kFlags, ctx->r8);
    ctx->r11 = MEM_HU(0, kCombinerState);
    if ((ctx->r10 & 1) == 0) {
        // Either mark means a sprite combiner is in force; plain sprites drawn in a row skip these
        // commands.
        if ((ctx->r11 & 0xC000) != 0) {
            emit(rdram, kPipeSync, 0);
            emit(rdram, kCombine, kCombineDefault);
            emit(rdram, kPrimColour, 0);
        }
        MEM_H(0, kCombinerState) = 0;
    } else if ((ctx->r10 & 4) == 0) {
        ctx->r12 = U32(ctx->r10) >> 8;
        // The set-up is sent again when the last one was not translucent or used another alpha.
        // Flags 0x8001 give alpha 0x80 and the record 0x8080.
        if ((ctx->r11 & 0x8000) == 0 || (ctx->r11 & 0xFF) != ctx->r12) {
            emit(rdram, kPipeSync, 0);
            emit(rdram, kCombineSprite0, kCombineSprite1);
            emit(rdram, kPrimColour, 0xFFFFFF00u | U32(ctx->r12));
        }
        MEM_H(0, kCombinerState) = S32(0x8000 | ctx->r12);
    } else {
        // The tint colour is fixed and the alpha byte of the flags is ignored, so one mark is
        // enough to recognise it.
        if ((ctx->r11 & 0x4000) == 0) {
            emit(rdram, kPipeSync, 0);
            emit(rdram, kCombineSprite0, kCombineSprite1);
            emit(rdram, kPrimColour, 0xFF2020FF);
        }
        MEM_H(0, kCombinerState) = 0x4000;
    }
    // The origin is added into the request itself, before the builders read it. X and Y must
    // therefore be written afresh for each draw, or the sprite shifts by the origin again.
    MEM_H(kX, ctx->r8) = ADD32(MEM_H(kX, ctx->r8), MEM_H(kOriginX, ctx->r8));
    MEM_H(kY, ctx->r8) = ADD32(MEM_H(kY, ctx->r8), MEM_H(kOriginY, ctx->r8));
    switch ((U32(ctx->r10) >> 4) & 3) {
        case 0: func_80084C6C(rdram, ctx); break;
        case 1: func_800850C8(rdram, ctx); break;
        case 2: func_80085594(rdram, ctx); break;
        default: func_80085A4C(rdram, ctx); break;
    }
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}
