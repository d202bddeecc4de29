// The table screen: numbers with names, the fixed text for a value of 0,
// the highlighted pair in the blinking group, an empty table, and the
// blinker alternating the group's head.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the table screen and its blinker in emulated memory, with the routines they call replaced
// by recording fakes. The fixture seeds the current process, the text position and the two objects
// the screen will be handed. A test then lays out table entries, calls the screen with the index
// of the highlighted pair, and reads back the recorded arguments and the memory left behind. The
// fakes draw nothing, so the tests show which text goes where and into which glyph group.
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_800090CC)
ZRV_FAKE(func_800097A4)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_8000471C)
ZRV_FAKE(func_8000455C)
ZRV_FAKE(func_8006DF8C)
ZRV_FAKE(func_8006EFA0)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80004334)
ZRV_FAKE(func_8000210C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kTable = 0x800A5E8C, kNames = 0x800A6000, kNameIndex = 0x8015D616;
constexpr uint32_t kBlink = 0x80156AC0, kOther = 0x80156AB8, kGlyphs = 0x80156A78;
const uint32_t kProc = process_record(2);

class TableScreen : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(0x800F94A0 + 4 * 35) = 0x80123450;
        m.h(0x80169C7C) = 77;
        m.h(0x80169C7E) = 88;
        fakes().script("func_8006EFA0", {object_record(1), object_record(2)});
    }
    // An entry takes 8 bytes: x, y, then a pointer to the value rather than the value itself. The
    // values sit in their own array of halfwords, so entry 2 points to 0x80300004.
    void entry(uint32_t i, int16_t x, int16_t y, uint16_t value) {
        m.h(kTable + 8 * i) = x;
        m.h(kTable + 8 * i + 2) = y;
        m.w(kTable + 8 * i + 4) = 0x80300000 + 2 * i;
        m.hu(0x80300000 + 2 * i) = value;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(TableScreen, LinesShowNumbersAndNamesAndTheHighlightedPairBlinks) {
    entry(0, 10, 20, 3);
    entry(1, 30, 20, 0);
    entry(2, 10, 40, 5);
    entry(3, 30, 40, 0);
    entry(4, 0, 60, 1);  // the end
    // A number reaches its name in two steps: value 3 has name index 2, and word 2 of the name
    // table, at kNames + 8, holds the string's address. Value 5 goes through index 4 to kNames +
    // 16.
    m.hu(kNameIndex + 2 * 3) = 2;
    m.hu(kNameIndex + 2 * 5) = 4;
    m.w(kNames + 8) = 0x80400002;
    m.w(kNames + 16) = 0x80400004;
    c.call(func_80032268, {1});

    EXPECT_EQ(m.hu(kProc + 0x3FA), 1);
    EXPECT_EQ(m.hu(0x802576C6), 35);
    EXPECT_EQ(fakes().calls_of("func_800090CC")[0].a[0], 0x80123450u);
    EXPECT_EQ(m.w(0x802576FC), 0x800F9664u);
    EXPECT_EQ(fakes().calls_of("func_80005A90")[0].a[0], 590u);
    const auto numbers = fakes().calls_of("func_8000471C");
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0].a[0], 0x800A5E70u);
    EXPECT_EQ(numbers[0].a[1], 10u);
    EXPECT_EQ(numbers[0].a[2], 20u);
    EXPECT_EQ(numbers[0].a[3], 3u);
    EXPECT_EQ(numbers[1].a[3], 5u);
    const auto texts = fakes().calls_of("func_8000455C");
    ASSERT_EQ(texts.size(), 4u);
    const uint32_t strings[] = {0x80400002, 0x800A5F0C, 0x80400004, 0x800A5F0C};
    // Names go to the position stored at 0x80169C7C and 0x80169C7E, which stays 77, 88 because the
    // number printer is a fake. The text for a value of 0 goes to its entry's own x and y.
    const uint32_t xs[] = {77, 30, 77, 30}, ys[] = {88, 20, 88, 40};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texts[i].a[0], strings[i]) << i;
        EXPECT_EQ(texts[i].a[1], xs[i]) << i;
        EXPECT_EQ(texts[i].a[2], ys[i]) << i;
    }
    const auto moves = fakes().calls_of("func_8006DF8C");
    ASSERT_EQ(moves.size(), 4u);
    // Entries 0 and 1 make pair 0; entries 2 and 3 make pair 1, the one the argument highlights.
    const uint32_t groups[] = {kOther, kOther, kBlink, kBlink};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(moves[i].a[0], kGlyphs);
        EXPECT_EQ(moves[i].a[1], groups[i]) << i;
    }
    EXPECT_EQ(fakes().calls_of("func_8006EFA0")[0].a[0], 0xF800u);
    EXPECT_EQ(m.h(object_record(2) + 0x18), 214);
    EXPECT_EQ(fakes().calls_of("func_8000126C").size(), 2u);
    const FakeCall blinker = fakes().calls_of("func_8005A380")[0];
    EXPECT_EQ(blinker.a[0], 0x100u);
    EXPECT_EQ(blinker.a[1], 0x800324DCu);
    EXPECT_EQ(fakes().ticks, 2u + 2 + 3 + 256);
    EXPECT_EQ(m.hu(0x8015D612), 0);
    EXPECT_EQ(m.hu(0x802575F0), 1);
}

TEST_F(TableScreen, AnEmptyTableDrawsNoLines) {
    // An x of 0 ends the table whatever y and the value are, so the very first entry stops it.
    entry(0, 0, 20, 3);
    c.call(func_80032268, {0});
    EXPECT_TRUE(fakes().calls_of("func_8000471C").empty());
    EXPECT_TRUE(fakes().calls_of("func_8000455C").empty());
    EXPECT_TRUE(fakes().calls_of("func_8006DF8C").empty());
    EXPECT_EQ(fakes().calls_of("func_80004334")[0].a[0], 0x800A5E74u);
}

TEST_F(TableScreen, TheBlinkerAlternatesTheGroupEvery10Ticks) {
    m.w(kBlink) = 0x80500000;
    std::vector<uint32_t> heads;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { heads.push_back(m.w(kBlink)); });
    // With sleeps of 10 ticks the fourth one reaches 40, past the budget, and so breaks the
    // endless loop after two full turns.
    fakes().tick_budget = 35;
    EXPECT_THROW(c.call(func_800324DC), TickBudgetExceeded);
    EXPECT_EQ(heads, (std::vector<uint32_t>{0x80500000, 0, 0x80500000, 0}));
}

}  // namespace
