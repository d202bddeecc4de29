// The ranking table: the qualifying threshold, insertion at the front, the
// back and in the middle with byte +3 travelling along, a score that does
// not qualify left out, and the screen's rows and timing.
#include <gtest/gtest.h>

#include <array>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks the ranking table's threshold test, its insertion and the screen that prints it, all on
// one table of ten 6-byte entries in emulated memory. An entry holds three initials, a byte at +3
// and a 16-bit score at +4, sorted from the highest score down. Insertion takes its input from the
// current process's record, so the fixture sets that process before the routines run. The screen
// test reads the print position from memory inside the print hooks, because the position is
// overwritten for the next print.
ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE(func_80004790)
ZRV_FAKE(func_800047D0)
ZRV_FAKE(func_80004448)
ZRV_FAKE(func_800090CC)
ZRV_FAKE(func_800097A4)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_8006C810)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_8006EE58)
ZRV_FAKE(func_80008E94)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kTable = 0x800A7530;
const uint32_t kProc = process_record(3);

class Ranking : public testing::Test {
protected:
    // Also called directly by the insertion test, since an insertion changes the table and the
    // next case needs the original ten entries.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        // Scores 1000, 900, ..., 100; initials "A".."J" three times; byte
        // +3 the entry number.
        for (uint32_t n = 0; n < 10; ++n) {
            for (uint32_t b = 0; b < 3; ++b) {
                m.bu(kTable + 6 * n + b) = uint8_t('A' + n);
            }
            m.bu(kTable + 6 * n + 3) = uint8_t(n);
            m.hu(kTable + 6 * n + 4) = uint16_t(1000 - 100 * n);
        }
    }
    std::string initials(uint32_t n) {
        return {char(m.bu(kTable + 6 * n)), char(m.bu(kTable + 6 * n + 1)), char(m.bu(kTable + 6 * n + 2))};
    }
    // Letters are passed as indexes from A, so 25, 0, 2 is stored as "ZAC". The score goes in as a
    // word although the table keeps 16 bits.
    void insert(uint32_t score, uint32_t c1, uint32_t c2, uint32_t c3) {
        m.w(kProc + 0x420) = 0x100 + c1;  // only the low byte counts
        m.w(kProc + 0x424) = c2;
        m.w(kProc + 0x428) = c3;
        m.w(kProc + 0x42C) = score;
        c.call(func_8005B7D4);
    }
    GameMemory m;
    Caller c{m};
};

// A score equal to the last entry qualifies, and one point less does not. Only the low 16 bits
// count: 0x10000 + 100 is treated as 100.
TEST_F(Ranking, TheLastScoreIsTheThreshold) {
    EXPECT_EQ(c.call(func_8005B7A0, {100}), 0x8000u);
    EXPECT_EQ(c.call(func_8005B7A0, {99}), 0x4000u);
    EXPECT_EQ(c.call(func_8005B7A0, {0x10000 + 100}), 0x8000u);
}

// A tie goes ahead of the older entry, so 1000 takes place 0 and pushes the old 1000 to place 1.
// 550 falls between 600 and 500 and takes place 5. 100 takes place 9, where the old last entry
// drops out with nothing below it to move.
TEST_F(Ranking, AnEntryGoesInFrontOfTheFirstScoreNotAboveIt) {
    struct Case {
        uint32_t score;
        uint32_t at;
    };
    for (const Case& k : {Case{1000, 0}, Case{550, 5}, Case{100, 9}}) {
        SetUp();
        insert(k.score, 25, 0, 2);
        EXPECT_EQ(initials(k.at), "ZAC") << k.score;
        EXPECT_EQ(m.hu(kTable + 6 * k.at + 4), k.score) << k.score;
        for (uint32_t n = 0; n < 10; ++n) {
            if (n == k.at) {
                continue;
            }
            // For 550, place 6 has to hold what was at place 5: "FFF", 500 and a byte +3 of 5.
            const uint32_t old = n < k.at ? n : n - 1;  // entries below moved down with their byte +3
            EXPECT_EQ(initials(n), std::string(3, char('A' + old))) << k.score << " " << n;
            EXPECT_EQ(m.bu(kTable + 6 * n + 3), old) << k.score << " " << n;
            EXPECT_EQ(m.hu(kTable + 6 * n + 4), 1000 - 100 * old) << k.score << " " << n;
        }
        // The new entry keeps the byte that was already at its place, which equals the place
        // number in this table. After inserting at 5, both places 5 and 6 therefore hold 5.
        EXPECT_EQ(m.bu(kTable + 6 * k.at + 3), k.at == 9 ? 9 : k.at) << "byte +3 is not written";
    }
}

TEST_F(Ranking, AScoreBelowEveryEntryIsNotInserted) {
    insert(99, 1, 2, 3);
    for (uint32_t n = 0; n < 10; ++n) {
        EXPECT_EQ(initials(n), std::string(3, char('A' + n)));
    }
    // Ten entries of 6 bytes end at offset 60, so a score appended as an eleventh entry would show
    // up here.
    EXPECT_EQ(m.hu(kTable + 60), 0);  // past the table
}

TEST_F(Ranking, TheScreenShowsTenRowsFor640Passes) {
    m.hu(0x80169D64) = 12;
    m.w(0x800F9524) = 0x803F5524;
    std::vector<std::array<uint32_t, 3>> rows;  // a1, x, y at each print
    auto at_print = [&](uint8_t*, zrv_context* ctx) {
        // Both print routines feed one list, which keeps their calls in order. r5 is the second
        // argument: a number for the place and the score, an address for the initials.
        rows.push_back({uint32_t(ctx->r5), m.hu(0x80169C7C), m.hu(0x80169C7E)});
    };
    fakes().on("func_80004790", at_print);
    fakes().on("func_800047D0", at_print);
    c.call(func_8005B520);
    // 647 ticks in all, of which the last 640 are the time the table stays up.
    EXPECT_EQ(fakes().ticks, 4u + 2 + 1 + 640);
    EXPECT_EQ(m.hu(0x802576C6), 33);
    EXPECT_EQ(fakes().calls_of("func_800090CC")[0].a[0], 0x803F5524u);
    ASSERT_EQ(rows.size(), 30u);
    for (uint32_t n = 0; n < 10; ++n) {
        // Rows are 16 apart, from y = 40 for the first to y = 184 for the tenth.
        const uint32_t y = 40 + n * 16;
        EXPECT_EQ(rows[3 * n], (std::array<uint32_t, 3>{n + 1, 40, y}));
        EXPECT_EQ(rows[3 * n + 1], (std::array<uint32_t, 3>{kTable + 6 * n, 60, y}));
        EXPECT_EQ(rows[3 * n + 2], (std::array<uint32_t, 3>{1000 - 100 * n, 264, y}));
    }
    EXPECT_EQ(fakes().calls_of("func_80093D50")[1].a[1], 0x800B42D0u);
    EXPECT_EQ(fakes().calls_of("func_80004448")[0].a[0], 0x800A8DF0u);
    const auto screens = fakes().calls_of("func_80093DF0");
    EXPECT_EQ(screens[0].a[0], 1u);
    EXPECT_EQ(screens[1].a[0], 0u);
    EXPECT_EQ(m.hu(0x8015D612), 0);
    EXPECT_EQ(m.hu(0x802575F0), 1);
    EXPECT_EQ(m.hu(0x8014C3E4), 1);
}

}  // namespace
