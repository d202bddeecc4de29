// Sliding text pages: a page slides up for its ticks and joins the main
// list in front of what is there; a page without glyphs changes no list;
// the three-page sequence and the page table lookup.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the recompiled page functions on emulated guest memory, with the printer, the string
// lookup, the copy and the sleep faked. The printer's handler puts glyph objects in the glyph
// list, and the sleep's handler notes their speeds and the motion switch while the page is
// sliding. Both values are changed again before the call returns, so the sleep is the one place to
// see them. The tests then compare the two object lists, the ticks and the recorded calls.
ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE(func_80004808)
ZRV_FAKE(func_80010640)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kMain = 0x80156A70, kGlyphs = 0x80156A78, kHold = 0x802575F4, kStyle = 0x80169C78;
constexpr uint32_t kPageStrings = 0x800B4CD8, kPageStyle = 0x800B4CC8;
const uint32_t kProc = process_record(3);

class SlidingPages : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        // Glyph records are numbered from 20, clear of record 1, which stands for an object
        // already on screen.
        next_glyph = 20;
        glyphs_per_page = 2;
        // The printer's glyphs join the glyph list; the sleep records their
        // speeds and the motion switch.
        fakes().on("func_80004808", [this](uint8_t*, zrv_context*) {
            std::vector<uint32_t> list = m.list(kGlyphs);
            for (int i = 0; i < glyphs_per_page; ++i) {
                list.push_back(object_record(next_glyph++));
            }
            // The list is rewritten with the new glyphs at its end, so their order is the order of
            // printing.
            write_object_list(m, kGlyphs, list);
        });
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
            for (uint32_t o : m.list(kGlyphs)) {
                // Signed, because a page moving up has a negative speed.
                speeds.push_back(int32_t(m.w(o + 0x10)));
            }
            holds.push_back(m.hu(kHold));
        });
        // Sixteen distinct bytes, so that finding 0x4F at offset 15 shows the style was copied to
        // its end.
        for (uint32_t i = 0; i < 16; ++i) {
            m.bu(kPageStyle + i) = uint8_t(0x40 + i);
        }
    }
    GameMemory m;
    Caller c{m};
    uint32_t next_glyph = 0;
    int glyphs_per_page = 2;
    std::vector<int32_t> speeds;
    std::vector<uint16_t> holds;
};

TEST_F(SlidingPages, APageSlidesUpAndJoinsTheMainListInFront) {
    const uint32_t old = object_record(1);
    write_object_list(m, kMain, {old});
    m.w(kProc + 0x420) = 0x80300000;
    // The low half, 0x19, is the 25 ticks expected below.
    m.w(kProc + 0x3CC) = 0x00070019;  // the low half counts
    c.call(func_80035DA8);

    EXPECT_EQ(fakes().calls_of("func_80004808")[0].a[0], 0x80300000u);
    EXPECT_EQ(fakes().calls_of("func_80093D50")[0].a[0], kStyle);
    EXPECT_EQ(m.bu(kStyle + 15), 0x4F);
    EXPECT_EQ(fakes().ticks, 25u);
    // In 16.16 fixed point this is -8 per tick, once for each of the two glyphs.
    EXPECT_EQ(speeds, (std::vector<int32_t>{-0x80000, -0x80000}));
    // The switch is 0 during the slide and back to 1 after it.
    EXPECT_EQ(holds, (std::vector<uint16_t>{0}));
    const auto main = m.list(kMain);
    EXPECT_EQ(main, (std::vector<uint32_t>{object_record(20), object_record(21), old}));
    EXPECT_EQ(m.w(object_record(20) + 0x10), 0u);
    EXPECT_EQ(m.w(object_record(21) + 0x10), 0u);
    EXPECT_EQ(m.w(kGlyphs), 0u);
    EXPECT_EQ(m.hu(kHold), 1);
}

TEST_F(SlidingPages, APageWithoutGlyphsLeavesBothListsAsTheyWere) {
    const uint32_t old = object_record(1);
    write_object_list(m, kMain, {old});
    glyphs_per_page = 0;
    m.w(kProc + 0x3CC) = 5;
    c.call(func_80035DA8);
    EXPECT_EQ(m.list(kMain), (std::vector<uint32_t>{old}));
    EXPECT_EQ(m.w(kGlyphs), 0u);
    // The ticks pass even though there is nothing to move.
    EXPECT_EQ(fakes().ticks, 5u);
    EXPECT_EQ(m.hu(kHold), 1);
}

TEST_F(SlidingPages, ThreePagesAccumulateWithTheirTicks) {
    write_object_list(m, kMain, {});
    m.w(kPageStrings) = 0x80310000;
    m.w(kPageStrings + 4) = 0x80320000;
    // The first page's string comes from this lookup; the other two come from the table.
    fakes().script("func_80010640", {0x80330000});
    c.call(func_80035CC8);

    std::vector<uint32_t> strings, sleeps;
    for (const FakeCall& p : fakes().calls_of("func_80004808")) {
        strings.push_back(p.a[0]);
    }
    for (const FakeCall& s : fakes().calls_of("func_8005A88C")) {
        sleeps.push_back(s.a[0] & 0xFFFF);
    }
    EXPECT_EQ(strings, (std::vector<uint32_t>{0x80330000, 0x80310000, 0x80320000}));
    // Each page sleeps twice, first for its slide and then for its rest: 25 and 160, 19 and 160,
    // 14 and 240.
    EXPECT_EQ(sleeps, (std::vector<uint32_t>{25, 160, 19, 160, 14, 240}));
    // The latest page stands first.
    EXPECT_EQ(m.list(kMain), (std::vector<uint32_t>{object_record(24), object_record(25), object_record(22),
                                                    object_record(23), object_record(20), object_record(21)}));
}

}  // namespace
