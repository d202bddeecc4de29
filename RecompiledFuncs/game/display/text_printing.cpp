// Text printing: every visible character of a string becomes a glyph
// object on the draw list (with a drop shadow by the style's kind), lines
// aligned left, centred or right, and an optional sleep after each glyph.
#include <iterator>

#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/common/system_addresses.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// The current text style (16 bytes) and its fields.
struct TextStyle { static constexpr int32_t size = 16; };
constexpr int32_t kFont = text_style + 0x0;
constexpr int32_t kSpacing = text_style + 0x2;
constexpr int32_t kPenX = text_style + 0x4;
constexpr int32_t kPenY = text_style + 0x6;
constexpr int32_t kPalette = text_style + 0x8;
constexpr int32_t kKind = text_style + 0xC;
constexpr int32_t kDelay = text_style + 0xE;

constexpr int32_t kArgumentLengths = int32_t(0x800A189C);
constexpr int32_t space_advance = int32_t(0x80169D66);
constexpr int32_t text_shadow_on = int32_t(0x80169CF4);
constexpr int32_t kGlyphTag = 0x801;

// Glyph record fields.
constexpr int32_t kGlyphAdvance = 0x06;
constexpr int32_t kGlyphOriginX = 0x08;
constexpr int32_t kGlyphOriginY = 0x0A;
constexpr int32_t kGlyphOneAdvance = 0x12;  // the advance of character 1 when printed

constexpr int32_t kSetPen = 5;
constexpr int32_t kSetSpacing = 6;
constexpr int32_t kMovePen = 7;
constexpr int32_t kNewline = 10;
constexpr int32_t kSpace = 32;
constexpr int32_t kOne = 0x31;

// Alignment (0 left, 1 centred, 2 right), screen-fixed and shadow by kind.
struct KindLook {
    int8_t align, fixed, shadow;
};
constexpr KindLook kKinds[] = {{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {2, 1, 1}, {1, 1, 0}, {2, 1, 0}, {0, 1, 0}};

// The glyph record of character c of the style's font.
inline int32_t glyph_of(uint8_t* rdram, uint64_t c) {
    const int32_t font = MEM_W(0, ADD32(font_table, S32(U32(MEM_HU(0, kFont)) << 2)));
    return MEM_W(0, ADD32(font, S32((U32(c) - 33) << 2)));
}

inline int32_t cursor(uint8_t* rdram) {
    return MEM_W(GameProcess::owner, MEM_W(0, process_current));
}
inline void set_cursor(uint8_t* rdram, int32_t at) {
    MEM_W(GameProcess::owner, MEM_W(0, process_current)) = at;
}

inline void add_pen(uint8_t* rdram, int32_t field, uint64_t amount) {
    MEM_H(0, field) = ADD32(MEM_H(0, field), amount);
}

inline void copy_style(uint8_t* rdram, uint64_t from) {
    for (int32_t i = 0; i < TextStyle::size; i += 4) {
        MEM_W(i, text_style) = MEM_W(i, from);
    }
}

// Formats the format a0 with the value a1 into the text buffer.
inline void format(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r6 = ctx->r5;
    ctx->r5 = ctx->r4;
    ctx->r4 = MEM_W(0, alloc_top);
    func_80093E60(rdram, ctx);
}

// The preset a0's style with the pen at (a1, a2).
inline void use_preset(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t preset) {
    copy_style(rdram, S64(preset));
    MEM_H(0, kPenX) = S32(ctx->r5);
    MEM_H(0, kPenY) = S32(ctx->r6);
}

// Draws glyph s5 (character s4) at the pen: a glyph object on the text
// list, and its shadow when the print has one. Without free objects the
// glyph (or its shadow) is skipped.
void draw_glyph(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80001208(rdram, ctx);
    ctx->r22 = ctx->r2;
    if (ctx->r22 == 0) {
        return;
    }
    MEM_W(GameObject::flags, ctx->r22) = S32(ctx->r17);
    MEM_W(GameObject::image, ctx->r22) = S32(ctx->r21);
    MEM_W(GameObject::frame, ctx->r22) = S32(ctx->r21);
    MEM_W(GameObject::anim_base, ctx->r22) = 0;
    MEM_W(GameObject::create_param, ctx->r22) = digit_param;
    MEM_W(GameObject::vel_x, ctx->r22) = 0;
    MEM_W(GameObject::vel_y, ctx->r22) = 0;
    MEM_W(GameObject::pos_x, ctx->r22) = 0;
    MEM_W(GameObject::pos_y, ctx->r22) = 0;
    MEM_H(GameObject::id, ctx->r22) = kGlyphTag;
    ctx->r4 = MEM_W(0, kPalette);
    func_80002AD8(rdram, ctx);
    MEM_H(GameObject::palette, ctx->r22) = S32(ctx->r2);
    MEM_H(GameObject::sort_key, ctx->r22) = 1;
    MEM_H(GameObject::pos_x, ctx->r22) = SUB32(MEM_H(0, kPenX), MEM_H(kGlyphOriginX, ctx->r21));
    MEM_H(GameObject::pos_y, ctx->r22) = SUB32(MEM_H(0, kPenY), MEM_H(kGlyphOriginY, ctx->r21));
    // The glyph is the current object while its image is set.
    ctx->r8 = MEM_W(0, process_current);
    ctx->r23 = MEM_W(GameProcess::owner, ctx->r8);
    MEM_W(GameProcess::owner, ctx->r8) = S32(ctx->r22);
    ctx->r4 = 0;
    ctx->r5 = ctx->r21;
    ctx->r6 = MEM_HU(GameObject::draw_flags, ctx->r22);
    func_8000E61C(rdram, ctx);
    MEM_W(GameProcess::owner, MEM_W(0, process_current)) = S32(ctx->r23);
    ctx->r4 = ctx->r22;
    ctx->r5 = S64(text_list);
    func_8000126C(rdram, ctx);
    if (MEM_HU(0, text_shadow_on) == 0 || MEM_HU(0, shadows_off) == 1) {
        return;
    }
    func_80001208(rdram, ctx);
    ctx->r23 = ctx->r2;
    if (ctx->r23 == 0) {
        return;
    }
    ctx->r4 = ctx->r22;
    ctx->r5 = ctx->r23;
    func_80004F50(rdram, ctx);
    add_pen(rdram, ADD32(ctx->r23, GameObject::pos_x), 1);
    add_pen(rdram, ADD32(ctx->r23, GameObject::pos_y), 1);
    MEM_H(GameObject::sort_key, ctx->r23) = 0;
    ctx->r4 = S64(burst_palette);
    func_80002AD8(rdram, ctx);
    MEM_H(GameObject::palette, ctx->r23) = S32(ctx->r2);
    ctx->r4 = ctx->r23;
    ctx->r5 = S64(text_list);
    func_8000126C(rdram, ctx);
}

// s0-s7 of the print (alignment, screen-fixed, line start x and y,
// character, glyph, glyph object, shadow object).
using PrintFrame = StackFrame<0x38, 8>;
using OneSaved = StackFrame<0x20, 1>;

}  // namespace

// The current font's space advance and line height.
ZRV_FUNC void func_80004D64(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, kFont) == 0) {
        MEM_H(0, space_advance) = 8;
        MEM_H(0, line_height) = 16;
        return;
    }
    ctx->r8 = glyph_of(rdram, 33);
    MEM_H(0, space_advance) = MEM_H(0x1DA, ctx->r8) >> 1;
    ctx->r9 = MEM_H(0x1D8, ctx->r8);
    MEM_H(0, line_height) = ADD32(ctx->r9, SIGNED(ctx->r9) >> 1);
}

// v0 = the width of the line at the cursor, up to a zero or a newline;
// the character 1 measures as the character 2, so that digits line up.
ZRV_FUNC void func_80004E5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = 0;
    ctx->r8 = cursor(rdram);
    for (;;) {
        ctx->r9 = MEM_BU(0, ctx->r8);
        ctx->r8 = ADD32(ctx->r8, 1);
        if (ctx->r9 == 0 || ctx->r9 == kNewline) {
            break;
        }
        if (ctx->r9 < kSpace) {
            ctx->r8 = ADD32(ctx->r8, MEM_BU(0, ADD32(kArgumentLengths, ctx->r9)));
            continue;
        }
        if (ctx->r9 == kSpace) {
            ctx->r10 = MEM_H(0, space_advance);
        } else {
            ctx->r11 = ctx->r9 == kOne ? glyph_of(rdram, '2') : glyph_of(rdram, ctx->r9);
            ctx->r10 = MEM_H(kGlyphAdvance, ctx->r11);
        }
        ctx->r2 = ADD32(ADD32(ctx->r2, ctx->r10), MEM_H(0, kSpacing)) & 0xFFFF;
    }
}

// Moves the pen for the line at the cursor: a0 = 0 left (no move), 1
// centred (half the width back, truncated), 2 right (the whole width back).
ZRV_FUNC void func_80004DD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    ctx->r4 &= 0xFFFF;
    if (ctx->r4 == 0) {
        return;
    }
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    func_80004E5C(rdram, ctx);
    ctx->r8 = ctx->r16 == 1 ? S64(S32(ctx->r2) / 2) : ctx->r2;
    MEM_H(0, kPenX) = SUB32(MEM_H(0, kPenX), ctx->r8);
    Frame::leave(rdram, ctx);
}

// Prints the text buffer with the current style. The process's +0x418 is
// the cursor; it is left on the terminating zero.
ZRV_FUNC void func_80004858(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    PrintFrame::enter(rdram, ctx);
    const KindLook look = kKinds[MEM_HU(0, kKind) % std::size(kKinds)];
    ctx->r16 = look.align;
    ctx->r17 = look.fixed;
    MEM_H(0, text_shadow_on) = look.shadow;
    set_cursor(rdram, MEM_W(0, alloc_top));
    func_80004D64(rdram, ctx);
    ctx->r18 = MEM_H(0, kPenX);
    ctx->r19 = MEM_H(0, kPenY);
    ctx->r4 = ctx->r16;
    func_80004DD0(rdram, ctx);
    for (;;) {
        ctx->r8 = cursor(rdram);
        ctx->r20 = MEM_BU(0, ctx->r8);
        if (ctx->r20 == 0) {
            break;
        }
        set_cursor(rdram, ADD32(ctx->r8, 1));
        switch (ctx->r20) {
            case kSetPen:
                MEM_H(0, kPenX) = MEM_BU(1, ctx->r8);
                MEM_H(0, kPenY) = MEM_BU(2, ctx->r8);
                set_cursor(rdram, ADD32(ctx->r8, 3));
                continue;
            case kSetSpacing:
                MEM_H(0, kSpacing) = MEM_BU(1, ctx->r8);
                set_cursor(rdram, ADD32(ctx->r8, 2));
                continue;
            case kMovePen:
                add_pen(rdram, kPenX, MEM_BU(1, ctx->r8));
                add_pen(rdram, kPenY, MEM_BU(2, ctx->r8));
                set_cursor(rdram, ADD32(ctx->r8, 3));
                continue;
            case kNewline:
                MEM_H(0, kPenX) = S32(ctx->r18);
                ctx->r19 = S64(int16_t(ADD32(ctx->r19, MEM_H(0, line_height))));
                MEM_H(0, kPenY) = S32(ctx->r19);
                ctx->r4 = ctx->r16;
                func_80004DD0(rdram, ctx);
                continue;
            case kSpace:
                add_pen(rdram, kPenX, ADD32(MEM_H(0, space_advance), MEM_H(0, kSpacing)));
                continue;
            default:
                break;
        }
        if (ctx->r20 < kSpace) {
            continue;
        }
        ctx->r21 = glyph_of(rdram, ctx->r20);
        draw_glyph(rdram, ctx);
        ctx->r8 = MEM_H(ctx->r20 == kOne ? kGlyphOneAdvance : kGlyphAdvance, ctx->r21);
        add_pen(rdram, kPenX, ADD32(ctx->r8, MEM_H(0, kSpacing)));
        ctx->r4 = MEM_HU(0, kDelay);
        if (ctx->r4 != 0) {
            func_8005A88C(rdram, ctx);
        }
    }
    PrintFrame::leave(rdram, ctx);
}

// Copies string a0 with its zero into the text buffer and prints it.
ZRV_FUNC void func_80004808(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    OneSaved::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    func_80093D7C(rdram, ctx);
    ctx->r6 = ADD32(ctx->r2, 1);
    ctx->r5 = ctx->r16;
    ctx->r4 = MEM_W(0, alloc_top);
    func_80093D50(rdram, ctx);
    set_cursor(rdram, MEM_W(0, alloc_top));
    func_80004858(rdram, ctx);
    OneSaved::leave(rdram, ctx);
}

// The 16-byte style at a0, then the string that follows it.
ZRV_FUNC void func_80004614(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    copy_style(rdram, ctx->r4);
    ctx->r4 = ADD32(ctx->r4, TextStyle::size);
    func_80004808(rdram, ctx);
}

// The 16-byte style at a0, then the format that follows it with the u16 a1.
ZRV_FUNC void func_80004650(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    copy_style(rdram, ctx->r4);
    ctx->r4 = ADD32(ctx->r4, TextStyle::size);
    ctx->r5 &= 0xFFFF;
    format(rdram, ctx);
    func_80004858(rdram, ctx);
}

// Format a0 with the u16 a1, in the current style.
ZRV_FUNC void func_80004790(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r5 &= 0xFFFF;
    format(rdram, ctx);
    func_80004858(rdram, ctx);
}

// Format a0 with the word a1, in the current style.
ZRV_FUNC void func_800047D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    format(rdram, ctx);
    func_80004858(rdram, ctx);
}

// Clones object a0 into a1 (+0x08 on): a1 is chained nowhere and holds one
// more reference to the graphics record; the palette slot is copied without.
ZRV_FUNC void func_80004F50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (int32_t i = 0x08; i < 0x08 + 100; i += 4) {
        MEM_W(i, ctx->r5) = MEM_W(i, ctx->r4);
    }
    MEM_W(GameObject::owner, ctx->r5) = 0;
    ctx->r4 = MEM_HU(GameObject::resource, ctx->r5);
    func_800806AC(rdram, ctx);
}

// String prints in a preset style with the pen at (a1, a2).
#define ZRV_PRESET_PRINT(name, preset)                       \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {   \
        use_preset(rdram, ctx, int32_t(preset));             \
        func_80004808(rdram, ctx);                           \
    }
ZRV_PRESET_PRINT(func_80004220, 0x800B4244)
ZRV_PRESET_PRINT(func_8000427C, 0x800B4258)
ZRV_PRESET_PRINT(func_800042D8, 0x800B426C)
ZRV_PRESET_PRINT(func_80004334, 0x800B4280)
ZRV_PRESET_PRINT(func_80004390, 0x800B4294)
ZRV_PRESET_PRINT(func_800043EC, 0x800B42E4)
ZRV_PRESET_PRINT(func_80004448, 0x800B42A8)
ZRV_PRESET_PRINT(func_800044A4, 0x800B42BC)
ZRV_PRESET_PRINT(func_80004500, 0x800B42D0)
ZRV_PRESET_PRINT(func_8000455C, 0x800B430C)
ZRV_PRESET_PRINT(func_800045B8, 0x800B42F8)
#undef ZRV_PRESET_PRINT

// Number prints in a preset style: format a0 with the u16 a3, the pen at
// (a1, a2).
#define ZRV_PRESET_FORMAT(name, preset)                      \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {   \
        use_preset(rdram, ctx, int32_t(preset));             \
        ctx->r5 = ctx->r7 & 0xFFFF;                          \
        format(rdram, ctx);                                  \
        func_80004858(rdram, ctx);                           \
    }
ZRV_PRESET_FORMAT(func_800046A8, 0x800B42E4)
ZRV_PRESET_FORMAT(func_8000471C, 0x800B4294)
#undef ZRV_PRESET_FORMAT
