// The demonstration fights and preset starts, every fixed-argument entry
// from its table row: the caption, the fights from their records with the
// demonstration flag up only while one runs, the series' drawn stages and
// opponents, and the one-player starts with their tables and levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game/screens/show_entries.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Calls the show entries directly and checks which caption, fight or one-player game each starts,
// and where control goes afterwards. The entries come from the same row macros that the game
// header provides, so a new row is tested without a change here. A hook on the fight runner copies
// the series record and the demonstration flag at the moment of the call, because both change
// again before the entry ends. Entries that do not return finish in a no-return fake, whose name
// run_to_exit hands back.
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_800357D0)
ZRV_FAKE(func_800715A4)
ZRV_FAKE_NORETURN(func_80034528)
ZRV_FAKE(func_8006E490)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE(func_8003A0E0)
ZRV_FAKE(func_800397AC)
ZRV_FAKE(func_8003849C)

namespace {

constexpr uint32_t kSeriesRecord = 0x800A73F4, kDemoFlag = 0x80257620, kOnePlayer = 0x80169922;
const uint32_t kProc = process_record(6);

struct Fight {
    uint32_t record;
    uint16_t flag;
    int16_t stage, character, opponent;
};

class Shows : public testing::Test {
protected:
    // Tests that loop over rows call this again for each pass to drop the recorded calls and
    // fights. It does not clear the emulated memory, so a value left by one row is still there for
    // the next unless the test writes it anew.
    void SetUp() override {
        fakes().reset();
        fights.clear();
        m.w(addr::kProcessCurrent) = kProc;
        fakes().on("func_800715A4", [this](uint8_t*, zrv_context* ctx) {
            // The stage, character and opponent are read from the series record whichever record
            // the fight was given, so they mean something only for series fights.
            fights.push_back({uint32_t(ctx->r4), m.hu(kDemoFlag), m.h(kSeriesRecord), m.h(kSeriesRecord + 2),
                              m.h(kSeriesRecord + 4)});
        });
    }
    void expect_caption(uint32_t text1, uint32_t text2, uint32_t y) {
        const auto captions = fakes().calls_of("func_800357D0");
        // A failed ASSERT leaves this helper alone; the calling test carries on with its next
        // line.
        ASSERT_EQ(captions.size(), 1u);
        EXPECT_EQ(captions[0].a[0], text1);
        EXPECT_EQ(captions[0].a[1], text2);
        EXPECT_EQ(captions[0].a[2], 160u);
        EXPECT_EQ(captions[0].a[3], y);
        // The fifth argument travels on the stack, after the four in registers.
        EXPECT_EQ(captions[0].stack[0], 37u);
    }
    GameMemory m;
    Caller c{m};
    std::vector<Fight> fights;
};

TEST_F(Shows, EveryDemonstrationRowCaptionsAndRunsItsRecordWithTheFlagUp) {
    struct Row { zrv_func_t* entry; uint32_t record, text, heading; };
#define X(name, record, text, heading) {name, record, text, heading},
    const Row rows[] = {ZRV_DEMONSTRATION_SHOWS(X)};
#undef X
    ASSERT_EQ(std::size(rows), 12u);
    for (const Row& r : rows) {
        SetUp();
        // Checked inside the caption's hook, since both words have to be set before the caption is
        // shown; a look after the exit could not tell the order.
        fakes().on("func_800357D0", [this](uint8_t*, zrv_context*) {
            EXPECT_EQ(m.w(0x80169954), 0x800A7D90u);
            EXPECT_EQ(m.w(0x80169C00), 0x800A7D90u);
        });
        EXPECT_EQ(c.run_to_exit(r.entry), "func_80034528");
        EXPECT_EQ(fakes().names(),
                  (std::vector<std::string>{"func_8006D2FC", "func_800357D0", "func_800715A4", "func_80034528"}));
        expect_caption(r.text, r.heading, 40);
        ASSERT_EQ(fights.size(), 1u);
        EXPECT_EQ(fights[0].record, r.record);
        EXPECT_EQ(fights[0].flag, 1);
        // The fight saw the flag as 1, and by the exit it is down again.
        EXPECT_EQ(m.hu(kDemoFlag), 0);
    }
}

TEST_F(Shows, SeriesStaysInRangeAndStepsStageAndOpponentByOne) {
    // The whole range of 27 characters and a range of one stand beside the rows' own ranges. With
    // {3, 3} half the range is 0, so the opponent starts at the drawn number less 1.
    std::vector<std::pair<uint16_t, uint16_t>> ranges = {{0, 26}, {3, 3}};
#define X(name, text, first, last) ranges.push_back({first, last});
    ZRV_SERIES_SHOWS(X)
#undef X
    for (const auto& [first, last] : ranges) {
        // Goes through all 29 * 27 = 783 pairs of draws, because wrapping depends on where the
        // draw lands. The draws count from 1, the stored stages and opponents from 0.
        for (uint32_t s = 1; s <= 29; ++s) {
            for (uint32_t r = 1; r <= 27; ++r) {
                SetUp();
                fakes().script("func_8006E490", {s, r});
                c.call(func_800352DC, {first, last});
                ASSERT_EQ(fights.size(), size_t(last - first + 1));
                EXPECT_EQ(fakes().calls_of("func_8006E490")[0].a[0], 29u);
                EXPECT_EQ(fakes().calls_of("func_8006E490")[1].a[0], 27u);
                EXPECT_EQ(fights[0].stage, int16_t(s - 1));
                for (size_t i = 0; i < fights.size(); ++i) {
                    const Fight& f = fights[i];
                    EXPECT_EQ(f.record, kSeriesRecord);
                    EXPECT_EQ(f.character, int16_t(first + i));
                    // ASSERT rather than EXPECT, so that a value out of range ends the test at
                    // once instead of repeating through thousands of passes.
                    ASSERT_TRUE(f.stage >= 0 && f.stage <= 28) << f.stage;
                    ASSERT_TRUE(f.opponent >= 0 && f.opponent <= 26) << first << ".." << last << " r " << r;
                    if (i > 0) {
                        EXPECT_EQ(f.stage, (fights[i - 1].stage + 1) % 29);
                        EXPECT_EQ(f.opponent, (fights[i - 1].opponent + 1) % 27);
                    }
                }
            }
        }
    }
    // The opponent starts half the range past the drawn number.
    SetUp();
    // The highest draws force both wraps: stage 29 - 1 = 28 is followed by 0, and half of 0 to 7,
    // rounded down, is 3, so the opponent is 26 + 3 - 27 = 2.
    fakes().script("func_8006E490", {29, 27});
    c.call(func_800352DC, {0, 7});
    EXPECT_EQ(fights[0].stage, 28);
    EXPECT_EQ(fights[1].stage, 0);
    EXPECT_EQ(fights[0].opponent, 2);  // 3 + 27 - 1, past 26
}

TEST_F(Shows, EmptySeriesRunsNoFightAndLeavesTheRecord) {
    // A byte pattern over the 24 bytes of the record makes a stray write show up. With first 9 and
    // last 8 the loop must stop before it fills in anything.
    for (uint32_t i = 0; i < 24; ++i) {
        m.bu(kSeriesRecord + i) = 0xAB;
    }
    fakes().script("func_8006E490", {5, 5});
    c.call(func_800352DC, {9, 8});
    EXPECT_TRUE(fights.empty());
    for (uint32_t i = 0; i < 24; ++i) {
        EXPECT_EQ(m.bu(kSeriesRecord + i), 0xAB);
    }
}

TEST_F(Shows, SeriesRowsCaptionTheirRangeAndGoBackToTheTitle) {
    struct Row { zrv_func_t* entry; uint32_t text; uint16_t first, last; };
#define X(name, text, first, last) {name, text, first, last},
    const Row rows[] = {ZRV_SERIES_SHOWS(X)};
#undef X
    for (const Row& r : rows) {
        SetUp();
        fakes().script("func_8006E490", {1, 1});
        EXPECT_EQ(c.run_to_exit(r.entry), "process_exec");
        expect_caption(r.text, 0x800A64EC, 68);
        ASSERT_EQ(fights.size(), size_t(r.last - r.first + 1));
        EXPECT_EQ(fights.front().character, int16_t(r.first));
        // Unlike the demonstration rows, a series runs its fights with the flag down.
        EXPECT_EQ(fights.front().flag, 0);
        EXPECT_EQ(fakes().calls.front().name, "func_8006D2FC");
        // The process's restart block: the entry at +8 is the title loop's restart point, and the
        // stack pointer at +12 is set back to the record's own 0x3A0.
        EXPECT_EQ(m.w(kProc + 8), 0x800344C0u);
        EXPECT_EQ(m.w(kProc + 12), kProc + 0x3A0);
    }
}

TEST_F(Shows, LongSequenceRunsItsRecordsAroundTheWholeSeries) {
    fakes().script("func_8006E490", {1, 1});
    EXPECT_EQ(c.run_to_exit(func_800353C8), "process_exec");
    expect_caption(0x800A62F8, 0x800A6310, 40);
    std::vector<uint32_t> want = {0x800A6854, 0x800A692C, 0x800A69EC, 0x800A6A94,
                                  0x800A6B3C, 0x800A6C14, 0x800A6CD4, 0x800A6D7C};
    // The series in the middle gives one fight per character, 0 to 26, all from the same record;
    // with 8 fights before and 5 after, that makes 40.
    want.insert(want.end(), 27, kSeriesRecord);
    want.insert(want.end(), {0x800A6E24, 0x800A6EFC, 0x800A6FD4, 0x800A725C, 0x800A70F4});
    std::vector<uint32_t> got;
    for (const Fight& f : fights) {
        got.push_back(f.record);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(m.w(kProc + 8), 0x800344C0u);
}

TEST_F(Shows, PresetRowsStartTheOnePlayerGameWithTheirTableAndLevel) {
    struct Row { zrv_func_t* entry; uint32_t table; uint16_t level; };
#define X(name, table, level) {name, table, level},
    const Row rows[] = {ZRV_PRESET_STARTS(X)};
#undef X
    for (const Row& r : rows) {
        SetUp();
        // These words start out nonzero so that the zeros expected below can only come from the
        // entry.
        m.hu(0x802576B4) = 0x1234;
        for (uint32_t a : {0x80169C8Au, 0x801699B8u, 0x802576A4u}) {
            m.hu(a) = 3;
        }
        fakes().script("func_8006E490", {17});
        uint16_t during = 0;
        // The one-player flag is 0 again at the exit, so only a look from within the game call can
        // show that it was up.
        fakes().on("func_8003849C", [&](uint8_t*, zrv_context*) { during = m.hu(kOnePlayer); });
        EXPECT_EQ(c.run_to_exit(r.entry), "func_80034528");
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8003A0E0", "func_800397AC", "func_8006E490",
                                                             "func_8003849C", "func_80034528"}));
        EXPECT_EQ(m.w(0x802576AC), r.table);
        EXPECT_EQ(m.hu(0x802576B4), 0);
        EXPECT_EQ(m.hu(0x80257694), r.level);
        EXPECT_EQ(fakes().calls_of("func_8006E490")[0].a[0], 28u);
        // The drawn number is stored as it comes, 17 for 17, without the step down to a count from
        // 0 that the series makes.
        EXPECT_EQ(m.hu(0x80257684), 17);
        for (uint32_t a : {0x80169C8Au, 0x801699B8u, 0x802576A4u}) {
            EXPECT_EQ(m.hu(a), 0);
        }
        EXPECT_EQ(m.hu(0x80169BD8), 0xFFFF);
        EXPECT_EQ(m.hu(0x8016993A), 0xFFFF);
        EXPECT_EQ(during, 1);
        EXPECT_EQ(m.hu(kOnePlayer), 0);
    }
}

TEST_F(Shows, FixedOpponentRowsGiveThePlayingSidesOpponentLevelNine) {
    struct Row { zrv_func_t* entry; uint16_t character; };
#define X(name, character) {name, character},
    const Row rows[] = {ZRV_FIXED_OPPONENT_STARTS(X)};
#undef X
    for (const Row& r : rows) {
        for (uint16_t state1 : {1, 0}) {
            SetUp();
            m.hu(0x80169938) = state1;
            // Both sides start with a marker, so the test sees the chosen side change and the
            // other keep its 99.
            m.hu(0x8016997C) = 99;
            m.hu(0x80169C20) = 99;
            EXPECT_EQ(c.run_to_exit(r.entry), "func_80034528");
            expect_caption(0x800A6630, 0, 68);
            // State 1 of 1 puts the fixed character at 0x80169C20; a 0 there puts it at
            // 0x8016997C.
            EXPECT_EQ(m.hu(state1 == 1 ? 0x80169C20 : 0x8016997C), r.character);
            EXPECT_EQ(m.hu(state1 == 1 ? 0x8016997C : 0x80169C20), 99);
            EXPECT_EQ(m.hu(0x80257694), 9);
            EXPECT_EQ(fakes().calls_of("func_8003849C").size(), 1u);
        }
    }
}

}  // namespace
