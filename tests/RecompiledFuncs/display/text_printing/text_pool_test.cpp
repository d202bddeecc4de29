// Prints on the real object pool, display lists and palette cache: glyphs
// and shadows in depth order with their palette references, and a print
// with the pool exhausted that completes without writing anywhere else.
#include <gtest/gtest.h>

#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Prints a short two-line string through the real pool, list and palette-cache routines, with
// fakes standing in only around them. SetUp runs the real reset and then builds a font, two
// palettes and the string; print() writes the style afresh and calls the string entry. One test
// follows the objects into the text list and the references into the palette slots. The other
// empties the free list and compares memory before and after to see that a failed allocation
// writes nowhere unexpected.
ZRV_FAKE(func_80008E94)
ZRV_FAKE(func_800806E8)
ZRV_FAKE(func_800806AC)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80093E60)
ZRV_FAKE_MEMSET(func_80082AE8)
ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE_STRLEN(func_80093D7C)

[[noreturn]] void pause_self(uint8_t*) {
    // A pause has nothing to switch to here, so it becomes an exception that names its cause.
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

constexpr uint32_t kStyle = 0x80169C78;
constexpr uint32_t kAllocTop = 0x802575E0, kBuffer = 0x80500000;
constexpr uint32_t kFontTable = 0x800A1890, kFont0 = 0x80410000, kGlyphs = 0x80420000;
constexpr uint32_t kStylePalette = 0x80480000, kShadowPalette = 0x800B946C;
constexpr uint32_t kTextList = 0x80156A78, kSlots = 0x8015D9F8;
constexpr uint32_t kString = 0x80460000;
const uint32_t kProc = process_record(0);

class TextOnThePool : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        c.call(func_80001050);  // lists, cache and pool reset
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kAllocTop) = kBuffer;
        m.w(kFontTable) = kFont0;
        // Glyph records lie 0x40 apart, and the font's pointer table starts at character 33, so
        // 'A' (65) is entry 32.
        for (uint32_t ch = 33; ch < 128; ++ch) {
            const uint32_t g = kGlyphs + 0x40 * (ch - 33);
            m.w(kFont0 + 4 * (ch - 33)) = g;
            m.h(g + 6) = 10;
            m.h(g + 8) = 2;
            m.h(g + 10) = 3;
            m.h(g + 0x12) = 10;
        }
        m.w(kStylePalette) = 2;
        m.w(kShadowPalette) = 2;
        const char* s = "AB\nBA";
        // Six bytes, so that the terminating zero is copied too.
        for (uint32_t i = 0; i < 6; ++i) {
            m.bu(kString + i) = uint8_t(s[i]);
        }
    }
    void print() {
        // The style is rewritten before each print because printing moves the pen held in it.
        m.hu(kStyle) = 0;       // font
        m.h(kStyle + 2) = 1;    // spacing
        m.h(kStyle + 4) = 160;  // pen
        m.h(kStyle + 6) = 100;
        m.w(kStyle + 8) = kStylePalette;
        m.hu(kStyle + 12) = 0;  // centred, with shadows
        m.hu(kStyle + 14) = 0;
        c.call(func_80004808, {kString});
    }
    // Returns the palette's slot index; slots are 8 bytes each, with the reference count at +4.
    uint32_t slot_of(uint32_t resource) { return c.call(func_800029A4, {resource}); }
    GameMemory m;
    Caller c{m};
};

TEST_F(TextOnThePool, GlyphsAndShadowsGoIntoTheTextListInDepthOrder) {
    // Taken before printing, as this palette may already hold references; the print is then
    // expected to add four, one for each shadow.
    const int16_t shadow_refs = m.h(kSlots + 8 * slot_of(kShadowPalette) + 4);  // a standard palette
    print();
    const std::vector<uint32_t> list = m.list(kTextList);
    ASSERT_EQ(list.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(m.hu(list[i] + 0x1C), i < 4 ? 0 : 1) << i;  // shadows behind
    }
    const uint32_t glyph_slot = slot_of(kStylePalette), shadow_slot = slot_of(kShadowPalette);
    EXPECT_EQ(m.h(kSlots + 8 * glyph_slot + 4), 4);
    EXPECT_EQ(m.h(kSlots + 8 * shadow_slot + 4), shadow_refs + 4);
    EXPECT_EQ(m.hu(list[0] + 0x40), shadow_slot);
    EXPECT_EQ(m.hu(list[4] + 0x40), glyph_slot);
    // The reset leaves 380 free objects, and four glyphs with four shadows take 8; the newline
    // takes none.
    EXPECT_EQ(m.list(addr::kObjectFreeList, 400).size(), 380u - 8u);
}

TEST_F(TextOnThePool, AnExhaustedPoolLeavesAllButThePrintsOwnStateAlone) {
    print();
    const int16_t x = m.h(kStyle + 4), y = m.h(kStyle + 6);
    // The reference print used real objects, so everything is reset before the free list is
    // emptied. The snapshot comes after both steps, which keeps their own writes out of the
    // comparison.
    SetUp();
    m.w(addr::kObjectFreeList) = 0;
    constexpr uint32_t kFrom = 0x80000000, kTo = 0x80800000;
    std::vector<uint8_t> before(kTo - kFrom);
    for (uint32_t a = kFrom; a < kTo; ++a) {
        before[a - kFrom] = m.bu(a);
    }
    print();
    EXPECT_EQ(m.h(kStyle + 4), x);
    EXPECT_EQ(m.h(kStyle + 6), y);
    EXPECT_EQ(m.w(kTextList), 0u);
    // What a print may change: the style, the font metrics, the shadow
    // switch, the cursor, the text buffer and the caller's stack.
    const std::vector<std::pair<uint32_t, uint32_t>> own = {
        {kStyle, kStyle + 16}, {0x80169D64, 0x80169D68}, {0x80169CF4, 0x80169CF6},
        {kProc + 0x418, kProc + 0x41C}, {kBuffer, kBuffer + 6}, {addr::kTestStackTop - 0x1000, addr::kTestStackTop},
    };
    size_t changed = 0;
    for (uint32_t a = kFrom; a < kTo; ++a) {
        if (m.bu(a) == before[a - kFrom]) {
            continue;
        }
        bool allowed = false;
        for (const auto& [lo, hi] : own) {
            allowed = allowed || (a >= lo && a < hi);
        }
        // Each disallowed byte is counted, but only the first five are reported, which keeps a
        // large overwrite readable.
        if (!allowed && ++changed <= 5) {
            ADD_FAILURE() << "changed 0x" << std::hex << a;
        }
    }
    EXPECT_EQ(changed, 0u);
}

}  // namespace
