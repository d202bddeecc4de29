// Text printing: font metrics, line widths and alignment, control codes,
// the glyph objects and their shadows by kind, the sleep after each glyph,
// a print without free objects, and the string, format and preset entries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

namespace {

// Tests the text printer with its object pool, palette lookup, sleep and sprintf replaced by fakes
// that record their calls. SetUp gives every glyph simple metrics, with exceptions for B, 1 and 2
// so that advances can be told apart. A test writes a style and a string, runs a print entry, and
// then rebuilds the result from the objects passed to func_8000126C. The process's proc::kOwner
// word is shared: it holds the text cursor while characters are read and the new object while a
// frame is set.
constexpr uint32_t kStyle = 0x80169C78;
constexpr uint32_t kAllocTop = 0x802575E0, kBuffer = 0x80500000;
constexpr uint32_t kFontTable = 0x800A1890, kArgLengths = 0x800A189C;
constexpr uint32_t kSpaceAdvance = 0x80169D66, kLineHeight = 0x80169D64;
constexpr uint32_t kShadowsOff = 0x80169C8C;
constexpr uint32_t kShadowPalette = 0x800B946C, kStylePalette = 0x80480000;
constexpr uint32_t kFont0 = 0x80410000, kGlyphs = 0x80420000;
constexpr uint32_t kString = 0x80460000;
constexpr uint32_t kTextList = 0x80156A78;
const uint32_t kProc = process_record(2);
// A recognisable value for the cursor word, distinct from the addresses used for the text buffer
// and the objects.
constexpr uint32_t kCursorMark = 0x80777770;  // +0x418 before a print

uint32_t glyph(uint8_t c) {
    return kGlyphs + 0x40 * (c - 33u);
}

// Refilled by SetUp; a test that clears or shortens it decides at which allocation the pool runs
// out.
std::vector<uint32_t> g_free;  // the pool the object fake hands out
uint32_t g_object_at_frame = 0;

}  // namespace

// Takes the next free object, cleared as the pool's own routine does.
extern "C" void func_80001208(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80001208", rdram, ctx);
    fakes().leave("func_80001208", ctx);
    // With the pool empty the result stays 0, which is how the printer learns that there is no
    // object.
    uint32_t o = 0;
    if (!g_free.empty()) {
        o = g_free.front();
        g_free.erase(g_free.begin());
        for (uint32_t i = 0; i < 0x70; ++i) {
            zrv::mem_bu(rdram, o + i) = 0;
        }
        // Fields that do not start at zero after an allocation; +0x40 reads 0xFFFF until a palette
        // slot is stored there.
        zrv::mem_hu(rdram, o + 0x52) = 0xFFFF;
        zrv::mem_wu(rdram, o + 0x4C) = 0x01000100;
        zrv::mem_hu(rdram, o + 0x40) = 0xFFFF;
    }
    ctx->r2 = sx(o);
}
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_800806AC)
ZRV_FAKE_SLEEP(func_8005A88C)
// Slot 9 for the shadow palette, 4 for any other.
extern "C" void func_80002AD8(uint8_t* rdram, zrv_context* ctx) {
    // Two different slots let a test tell from +0x40 which palette an object was given.
    const bool shadow = uint32_t(ctx->r4) == kShadowPalette;
    fakes().enter("func_80002AD8", rdram, ctx);
    fakes().leave("func_80002AD8", ctx);
    ctx->r2 = shadow ? 9 : 4;
}
extern "C" void func_8000E61C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000E61C", rdram, ctx);
    // Captured during the call because the same word holds the text cursor again once the print is
    // over.
    g_object_at_frame = zrv::mem_wu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + proc::kOwner);
    fakes().leave("func_8000E61C", ctx);
}
ZRV_FAKE_STRLEN(func_80093D7C)
ZRV_FAKE_MEMCPY(func_80093D50)
// The system sprintf with one integer argument, as its text says.
extern "C" void func_80093E60(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80093E60", rdram, ctx);
    std::string format;
    for (uint32_t a = uint32_t(ctx->r5); zrv::mem_bu(rdram, a) != 0; ++a) {
        format += char(zrv::mem_bu(rdram, a));
    }
    char out[64];
    const int n = std::snprintf(out, sizeof out, format.c_str(), int32_t(ctx->r6));
    const uint32_t d = uint32_t(ctx->r4);
    // Copies n + 1 bytes so that the terminating zero reaches the guest buffer.
    for (int i = 0; i <= n; ++i) {
        zrv::mem_bu(rdram, d + uint32_t(i)) = uint8_t(out[i]);
    }
    fakes().leave("func_80093E60", ctx);
    ctx->r2 = uint32_t(n);
}

namespace {

// Host-side picture of the 16-byte style record that style() writes. The defaults place the first
// glyph exactly at the pen (kind 2) and do not sleep between glyphs.
struct Style {
    uint16_t font = 0;
    int16_t spacing = 1, x = 0, y = 0;
    uint32_t palette = kStylePalette;
    uint16_t kind = 2, delay = 0;
};

// x and y are the upper halves of 16.16 positions with the glyph's origin already subtracted, so
// tests add 2 and 3 to get back to the pen. An order of 1 marks a glyph, 0 its shadow.
struct Placed {
    uint32_t object;
    int16_t x, y;
    uint16_t order;
};

class TextPrinting : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_free.clear();
        for (uint32_t i = 0; i < 40; ++i) {
            g_free.push_back(object_record(10 + i));
        }
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + proc::kOwner) = kCursorMark;
        m.w(kAllocTop) = kBuffer;
        m.w(kFontTable) = kFont0;
        for (uint32_t c = 33; c < 128; ++c) {
            m.w(kFont0 + 4 * (c - 33)) = glyph(uint8_t(c));
            m.h(glyph(uint8_t(c)) + 6) = 10;
            m.h(glyph(uint8_t(c)) + 8) = 2;
            m.h(glyph(uint8_t(c)) + 10) = 3;
            m.h(glyph(uint8_t(c)) + 0x12) = 10;
        }
        m.h(glyph('B') + 6) = 12;
        m.h(glyph('B') + 0x12) = 12;
        m.h(glyph('1') + 6) = 4;  // printed with +0x12, measured as the 2
        m.h(glyph('1') + 0x12) = 9;
        m.h(glyph('2') + 6) = 9;
        // Numbers of argument bytes that follow the control codes 5, 6 and 7.
        m.bu(kArgLengths + 5) = 2;
        m.bu(kArgLengths + 6) = 1;
        m.bu(kArgLengths + 7) = 2;
    }
    void style(const Style& s, uint32_t at = kStyle) {
        m.hu(at) = s.font;
        m.h(at + 2) = s.spacing;
        m.h(at + 4) = s.x;
        m.h(at + 6) = s.y;
        m.w(at + 8) = s.palette;
        m.hu(at + 12) = s.kind;
        m.hu(at + 14) = s.delay;
    }
    // Takes a std::string so that control bytes can be part of the text, and writes one byte past
    // its end as the terminator.
    void text(uint32_t at, const std::string& s) {
        for (size_t i = 0; i <= s.size(); ++i) {
            m.bu(at + uint32_t(i)) = i < s.size() ? uint8_t(s[i]) : 0;
        }
    }
    // Puts the text straight into the print buffer and calls the inner routine, bypassing the
    // copying and formatting entries.
    void print(const Style& s, const std::string& str) {
        style(s);
        text(kBuffer, str);
        c.call(func_80004858);
    }
    // Every object inserted into the text list, in order.
    std::vector<Placed> placed() const {
        std::vector<Placed> out;
        // Positions are read from memory when this is called, not when the object was inserted,
        // and a fakes().reset() empties the list.
        for (const FakeCall& f : fakes().calls_of("func_8000126C")) {
            out.push_back({f.a[0], m.h(f.a[0] + 0x14), m.h(f.a[0] + 0x18), m.hu(f.a[0] + 0x1C)});
        }
        return out;
    }
    std::vector<Placed> glyphs() const {
        std::vector<Placed> out;
        for (const Placed& p : placed()) {
            if (p.order == 1) {
                out.push_back(p);
            }
        }
        return out;
    }
    int16_t pen_x() const { return m.h(kStyle + 4); }
    int16_t pen_y() const { return m.h(kStyle + 6); }
    GameMemory m;
    Caller c{m};
};

TEST_F(TextPrinting, FontMetrics) {
    c.call(func_80004D64);
    EXPECT_EQ(m.hu(kSpaceAdvance), 8);
    EXPECT_EQ(m.hu(kLineHeight), 16);
    const uint32_t f1 = 0x80411000, g33 = 0x80430000;
    m.w(kFontTable + 4) = f1;
    m.w(f1) = g33;
    // Font 1 takes its space from a glyph field and halves it, dropping the fraction: 21 / 2 = 10.
    m.h(g33 + 0x1DA) = 21;
    m.h(g33 + 0x1D8) = 11;
    m.hu(kStyle) = 1;
    c.call(func_80004D64);
    EXPECT_EQ(m.hu(kSpaceAdvance), 10);
    EXPECT_EQ(m.hu(kLineHeight), 16);  // 11 + 5
}

TEST_F(TextPrinting, LineWidthSkipsArgumentsAndMeasuresTheOneAsATwo) {
    style(Style{});
    c.call(func_80004D64);
    // Each glyph adds its width plus the spacing of 1, so AB is 11 + 13 = 24, and a space adds 8 +
    // 1. The bytes 0x41 and 0x42 after code 5 are arguments and must not be measured as letters. A
    // 1 counts 9 + 1 = 10, not the 4 + 1 of its own width. Measuring stops at a newline.
    struct Case {
        std::string s;
        uint32_t width;
    } cases[] = {
        {"AB", 24}, {"A B", 11 + 9 + 13}, {std::string("\x05\x41\x42", 3) + "A", 11}, {"\x06\x01" "A", 11},
        {"A\x13" "B", 24}, {"1", 10}, {"A\nBBB", 11}, {"", 0},
    };
    for (const Case& k : cases) {
        text(kBuffer, k.s);
        // The width routine starts from the process's cursor rather than an argument, so the
        // cursor is set for every case.
        m.w(kProc + proc::kOwner) = kBuffer;
        EXPECT_EQ(c.call(func_80004E5C), k.width) << k.s;
    }
}

TEST_F(TextPrinting, RightAlignedLinesEndAtThePen) {
    Style s;
    s.kind = 3;
    s.x = 200;
    s.y = 50;
    // The first line is 11 + 13 = 24 wide and starts at 200 - 24 = 176; the second is 13 + 11 + 10
    // = 34 wide and starts at 166. Each line is measured anew after its newline.
    print(s, "AB\nBA1");
    const std::vector<Placed> g = glyphs();
    ASSERT_EQ(g.size(), 5u);
    // Pen positions (the glyph's x plus its origin 2, y plus 3).
    EXPECT_EQ(g[0].x + 2, 176);
    EXPECT_EQ(g[1].x + 2, 187);  // + 13 = 200
    EXPECT_EQ(g[0].y + 3, 50);
    EXPECT_EQ(g[2].x + 2, 166);
    EXPECT_EQ(g[3].x + 2, 179);
    EXPECT_EQ(g[4].x + 2, 190);  // the 1 advances 9 + 1: 200
    EXPECT_EQ(g[2].y + 3, 66);
    EXPECT_EQ(pen_x(), 200);
    EXPECT_EQ(pen_y(), 66);
    EXPECT_EQ(m.w(kProc + proc::kOwner), kBuffer + 6);  // on the terminating zero
}

TEST_F(TextPrinting, ControlCodesPlaceMoveAndSpace) {
    Style s;
    s.x = 50;
    s.y = 60;
    // Code 5 sets the pen, 6 the spacing, and 7 moves the pen relative to where it is. The 0x0A
    // after code 5 is its x argument of 10, although the same byte elsewhere starts a new line.
    print(s, std::string("\x05\x0A\x14" "A\nB\x06\x05" "C\x07\x03\x04" "D", 13));
    const std::vector<Placed> g = glyphs();
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].x, 8);   // (10, 20) minus the origin
    EXPECT_EQ(g[0].y, 17);
    EXPECT_EQ(g[1].x, 48);  // the first line's start x, one line below its start y
    // A newline goes back to the print's start and not to where code 5 put the pen: 60 + 16 = 76,
    // less the origin 3.
    EXPECT_EQ(g[1].y, 73);
    EXPECT_EQ(g[2].x, 48 + 13);      // after B with spacing 1
    EXPECT_EQ(g[3].x, 48 + 13 + 15 + 3);  // spacing 5, moved by 3
    // Code 7's second argument moves the pen down by 4, from 73 to 77.
    EXPECT_EQ(g[3].y, 77);
}

TEST_F(TextPrinting, OnlyGlyphsSleep) {
    Style s;
    s.delay = 2;
    print(s, "AB");
    EXPECT_EQ(fakes().calls_of("func_8005A88C").size(), 2u);
    EXPECT_EQ(fakes().ticks, 4u);
    fakes().reset();
    // Spaces, a newline and three control codes surround two glyphs, and only the glyphs may add a
    // sleep.
    print(s, std::string(" A\x06\x01 \x13\nB \x05\x01\x01", 12));
    EXPECT_EQ(fakes().calls_of("func_8005A88C").size(), 2u);
    fakes().reset();
    s.delay = 0;
    print(s, "ABC");
    // A delay of 0 skips the sleep call altogether rather than sleeping for zero ticks.
    EXPECT_TRUE(fakes().calls_of("func_8005A88C").empty());
}

TEST_F(TextPrinting, AGlyphObjectAndItsShadow) {
    Style s;
    s.kind = 0;
    s.x = 30;
    s.y = 40;
    print(s, "A");
    const std::vector<Placed> p = placed();
    ASSERT_EQ(p.size(), 2u);
    // The glyph is inserted before its shadow, which fixes the meaning of p[0] and p[1].
    const uint32_t o = p[0].object, sh = p[1].object;
    const uint32_t g = glyph('A');
    EXPECT_EQ(m.w(o + 0x5C), 0x800DB294u);
    EXPECT_EQ(m.hu(o + 0x30), 0x801);
    EXPECT_EQ(m.hu(o + 0x1C), 1);
    EXPECT_EQ(m.hu(o + 0x40), 4);
    EXPECT_EQ(m.w(o + 0x24), 0u);  // kind 0 scrolls with the playfield
    EXPECT_EQ(m.w(o + 0x54), g);
    EXPECT_EQ(m.w(o + 0x3C), g);
    EXPECT_EQ(m.w(o + 0x58), 0u);
    // Half the width is cut to a whole pixel: 11 / 2 = 5, so 30 - 5 - 2 = 23, stored in the upper
    // half of the word.
    EXPECT_EQ(m.w(o + 0x14), uint32_t(23) << 16);  // centred: 30 - 11 / 2, minus the origin
    EXPECT_EQ(m.w(o + 0x18), uint32_t(37) << 16);
    EXPECT_EQ(m.w(o + 0x0C), 0u);
    EXPECT_EQ(m.w(o + 0x10), 0u);
    for (const FakeCall& f : fakes().calls_of("func_8000126C")) {
        EXPECT_EQ(f.a[1], kTextList);
    }
    const std::vector<FakeCall> frames = fakes().calls_of("func_8000E61C");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].a[0], 0u);
    EXPECT_EQ(frames[0].a[1], g);
    EXPECT_EQ(frames[0].a[2], m.hu(o + 0x50));
    // While the frame is set, the process's owner word must name the new object and not the text
    // cursor.
    EXPECT_EQ(g_object_at_frame, o);
    const std::vector<FakeCall> palettes = fakes().calls_of("func_80002AD8");
    ASSERT_EQ(palettes.size(), 2u);
    EXPECT_EQ(palettes[0].a[0], kStylePalette);
    EXPECT_EQ(palettes[1].a[0], kShadowPalette);
    // The shadow: a clone one pixel right and down, behind, on its palette.
    EXPECT_EQ(m.h(sh + 0x14), 24);
    EXPECT_EQ(m.h(sh + 0x18), 38);
    EXPECT_EQ(m.hu(sh + 0x1C), 0);
    EXPECT_EQ(m.hu(sh + 0x40), 9);
    EXPECT_EQ(m.w(sh + 0x5C), 0x800DB294u);
    EXPECT_EQ(m.hu(sh + 0x30), 0x801);
    EXPECT_EQ(m.w(sh + 0x04), 0u);
    ASSERT_EQ(fakes().calls_of("func_800806AC").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_800806AC")[0].a[0], 0xFFFFu);
}

TEST_F(TextPrinting, KindsAlignFixAndShadow) {
    // With A 11 wide and the pen at 100, centred gives 100 - 5 = 95, left-aligned 100 and
    // right-aligned 100 - 11 = 89. Kinds 4 to 6 repeat the three alignments without a shadow, and
    // only kind 0 leaves +0x24 at zero.
    struct Case {
        uint16_t kind;
        int16_t x;  // the glyph's pen x for "A" (width 11) at 100
        uint32_t fixed;
        bool shadow;
    } cases[] = {
        {0, 95, 0, true}, {1, 95, 1, true}, {2, 100, 1, true}, {3, 89, 1, true},
        {4, 95, 1, false}, {5, 89, 1, false}, {6, 100, 1, false},
    };
    for (uint16_t off : {0, 1}) {
        for (const Case& k : cases) {
            fakes().reset();
            // Refills the pool for each case, so that shadows are absent only because of the kind
            // or the switch.
            SetUp();
            m.hu(kShadowsOff) = off;
            Style s;
            s.kind = k.kind;
            s.x = 100;
            print(s, "A");
            const std::vector<Placed> p = placed();
            // A shadow needs both a kind that has one and the global switch at 0.
            ASSERT_EQ(p.size(), k.shadow && off == 0 ? 2u : 1u) << k.kind << " off " << off;
            EXPECT_EQ(p[0].x + 2, k.x) << k.kind;
            EXPECT_EQ(m.w(p[0].object + 0x24), k.fixed) << k.kind;
        }
    }
}

TEST_F(TextPrinting, AnEmptyPoolStillCompletesThePrint) {
    Style s;
    s.kind = 3;
    s.x = 200;
    s.delay = 1;
    print(s, "AB\nBA");
    // The pen and the sleep total of a full print are the reference: layout and timing must not
    // depend on whether objects were available.
    const int16_t x = pen_x(), y = pen_y();
    const uint64_t ticks = fakes().ticks;
    fakes().reset();
    g_free.clear();
    print(s, "AB\nBA");
    EXPECT_EQ(pen_x(), x);
    EXPECT_EQ(pen_y(), y);
    EXPECT_EQ(fakes().ticks, ticks);
    EXPECT_TRUE(fakes().calls_of("func_8000126C").empty());
    EXPECT_TRUE(fakes().calls_of("func_80002AD8").empty());
    // One object left: the glyph, not its shadow.
    fakes().reset();
    // The glyph is allocated first, so with a single object the text still shows and just its
    // shadow is lost.
    g_free = {object_record(60)};
    s.kind = 0;
    print(s, "A");
    EXPECT_EQ(placed().size(), 1u);
}

TEST_F(TextPrinting, StringAndFormatEntries) {
    Style s;
    s.x = 10;
    text(kString, "AB");
    style(s);
    c.call(func_80004808, {kString});
    EXPECT_EQ(m.bu(kBuffer), 'A');
    EXPECT_EQ(m.bu(kBuffer + 2), 0);
    // The cursor stops on the terminator of the copy in the print buffer, not in the caller's
    // string.
    EXPECT_EQ(m.w(kProc + proc::kOwner), kBuffer + 2);
    EXPECT_EQ(glyphs().size(), 2u);

    // A style followed by its string, or by a format.
    fakes().reset();
    s.x = 70;
    s.spacing = 3;
    style(s, kString);
    // The string or format begins right after the 16-byte style.
    text(kString + 16, "%d");
    c.call(func_80004650, {kString, 0x12345});  // the u16 0x2345 = 9029
    EXPECT_EQ(m.h(kStyle + 2), 3);
    const std::vector<FakeCall> f = fakes().calls_of("func_80093E60");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].a[0], kBuffer);
    EXPECT_EQ(f[0].a[1], kString + 16);
    EXPECT_EQ(f[0].a[2], 0x2345u);
    // 9029 has four digits, hence four glyphs; the uncut 0x12345 would have printed five.
    EXPECT_EQ(glyphs().size(), 4u);
    fakes().reset();
    text(kString + 16, "Q");
    c.call(func_80004614, {kString});
    EXPECT_EQ(glyphs().size(), 1u);
    EXPECT_EQ(glyphs()[0].x + 2, 70);

    fakes().reset();
    // These entries take a plain format, so it goes where the style was. func_80004790 cuts the
    // value to 16 bits and passes 7, while func_800047D0 passes all of 0x10007.
    text(kString, "%d");
    c.call(func_80004790, {kString, 0x10007});
    c.call(func_800047D0, {kString, 0x10007});
    const std::vector<FakeCall> g = fakes().calls_of("func_80093E60");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].a[2], 7u);
    EXPECT_EQ(g[1].a[2], 0x10007u);
}

TEST_F(TextPrinting, PresetPrintsTakeTheirPresetWithThePen) {
    // Thirteen entries share eleven presets: 0x800B42E4 and 0x800B4294 each serve one string entry
    // and one format entry.
    struct Preset {
        zrv_func_t* f;
        uint32_t preset;
        bool format;
    } presets[] = {
        {func_80004220, 0x800B4244, false}, {func_8000427C, 0x800B4258, false}, {func_800042D8, 0x800B426C, false},
        {func_80004334, 0x800B4280, false}, {func_80004390, 0x800B4294, false}, {func_800043EC, 0x800B42E4, false},
        {func_80004448, 0x800B42A8, false}, {func_800044A4, 0x800B42BC, false}, {func_80004500, 0x800B42D0, false},
        {func_8000455C, 0x800B430C, false}, {func_800045B8, 0x800B42F8, false}, {func_800046A8, 0x800B42E4, true},
        {func_8000471C, 0x800B4294, true},
    };
    // Presets are 20 bytes apart, and each gets its own spacing, so the spacing found in kStyle
    // afterwards identifies the preset that was copied.
    for (uint32_t k = 0; k < 11; ++k) {
        Style s;
        s.spacing = int16_t(k + 1);
        s.kind = uint16_t(k % 7);
        style(s, 0x800B4244 + 20 * k);
    }
    text(kString, "%d");
    for (const Preset& p : presets) {
        fakes().reset();
        // Four objects are enough for the two glyphs of the unformatted "%d" and their shadows.
        g_free = {object_record(70), object_record(71), object_record(72), object_record(73)};
        c.call(p.f, {kString, uint32_t(-5), 30, 0x10009});
        EXPECT_EQ(m.h(kStyle + 2), m.h(p.preset + 2)) << std::hex << p.preset;
        EXPECT_EQ(m.hu(kStyle + 12), m.hu(p.preset + 12)) << std::hex << p.preset;
        // A format entry cuts 0x10009 to 9 and prints that; uncut it would be 65545 and start with
        // a 6. A string entry leaves the % as text.
        EXPECT_EQ(m.bu(kBuffer), p.format ? '9' : '%') << std::hex << p.preset;
        EXPECT_EQ(fakes().calls_of("func_80093E60").size(), p.format ? 1u : 0u);
        const std::vector<Placed> g = glyphs();
        ASSERT_FALSE(g.empty());
        // The presets were written with y = 0, so a pen y of 30 can only come from the call's
        // argument.
        EXPECT_EQ(g.back().y + 3, 30);
    }
}

}  // namespace
