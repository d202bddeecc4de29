// The initials entry with fakes: the cursor's moves, repeat delay and
// borders, the box's edges (and an exhausted pool), the back cell, the
// letter left out without a free object, and the screen's time-out.
#include <gtest/gtest.h>

#include <functional>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Exercises the initials entry from its parts up to the whole screen: cursor movement over a
// 27-cell grid, the four-edged box around a cell, the picking of one letter, and the screen that
// waits for a cursor process to deliver three. The sleep replacement drives time: each tick it
// counts first sets the input from g_input, then runs g_on_pass. Both hooks reach guest memory
// through the fixture, so SetUp must run before anything sleeps.
ZRV_FAKE(func_800042D8)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80001208)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_8006DF8C)
ZRV_FAKE(func_8006C810)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_80071024)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_800043EC)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_8005B7D4)

namespace {
// The rectangle is four halfwords: x, y, width and height of the selected cell.
constexpr uint32_t kInput = 0x8014C376, kRect = 0x80257780;
const uint32_t kProc = process_record(2), kCursor = process_record(3);
std::function<uint16_t(uint64_t)> g_input;  // the input at each pass
std::function<void(uint64_t)> g_on_pass;
GameMemory* g_m = nullptr;
}  // namespace

// One pass: the scripted input of that pass is set.
extern "C" void func_8005A88C(uint8_t* rdram, zrv_context* ctx) {
    Fakes& f = fakes();
    f.enter("func_8005A88C", rdram, ctx);
    const uint32_t n = uint32_t(ctx->r4) & 0xFFFF;
    // Even a long sleep goes tick by tick, so the hooks see each count and can act in the middle
    // of it.
    for (uint32_t i = 0; i < n; ++i) {
        ++f.ticks;
        if (g_input) {
            g_m->hu(kInput) = g_input(f.ticks);
        }
        if (g_on_pass) {
            g_on_pass(f.ticks);
        }
    }
    // Stops a routine that waits for input that never comes.
    if (f.ticks > 100000) {
        throw TickBudgetExceeded{f.ticks};
    }
    f.leave("func_8005A88C", ctx);
}

namespace {

class Initials : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_m = &m;
        g_input = nullptr;
        g_on_pass = nullptr;
        m.w(addr::kProcessCurrent) = kProc;
        // The process reads its buttons through this pointer, and the mask set next names the ones
        // that pick. The picks used here, 0x0004, 0x0010 and 0x0080, all lie within 0xFC.
        m.w(kProc + 0x3B8) = kInput;
        m.w(kProc + 0x3E8) = 0xFC;
        m.w(0x80156A68) = object_record(300);  // the pool is not empty
    }
    // Sets the cell and its rectangle together, since the cursor code moves both. Cell 13 is
    // column 4 of row 1, so x = 62 + 80 = 142 and y = 74 + 21 = 95.
    void at_cell(uint32_t cell) {
        m.w(kProc + 0x444) = cell;
        m.hu(kRect) = uint16_t(62 + 20 * (cell % 9));
        m.hu(kRect + 2) = uint16_t(74 + 21 * (cell / 9));
        m.hu(kRect + 4) = 20;
        m.hu(kRect + 6) = 21;
    }
    size_t sounds(uint32_t n) {
        size_t k = 0;
        for (const FakeCall& s : fakes().calls_of("func_800054A8")) {
            // The comparison adds 1 for a match and 0 otherwise.
            k += s.a[0] == n;
        }
        return k;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Initials, AHeldDirectionMovesEveryEightPasses) {
    at_cell(0);
    // Moves fall on passes 1, 9 and 17 of the 20 held; pass 21 picks.
    g_input = [](uint64_t pass) -> uint16_t { return pass <= 20 ? 0x2000 : pass == 21 ? 0x0010 : 0; };
    c.call(func_8005AFD4);
    EXPECT_EQ(m.w(kProc + 0x444), 3u);
    EXPECT_EQ(m.hu(kRect), 62 + 60);
    EXPECT_EQ(fakes().ticks, 21u);
    EXPECT_EQ(sounds(12), 4u);  // three moves and the pick
    // The box is drawn first, again after each move and after the pick.
    EXPECT_EQ(fakes().calls_of("func_80001208").size(), 4u * 5);
}

TEST_F(Initials, TheGridsBordersStopTheCursorSilently) {
    struct Case {
        uint32_t cell;
        uint16_t direction;
        uint32_t end;
    };
    // The first five cases push against a border and stay put. The last two press two directions
    // at once and move along both axes: from 13, up and left is 13 - 9 - 1 = 3.
    for (const Case& k : {Case{4, 0x1000, 4}, Case{8, 0x2000, 8}, Case{18, 0x8000, 18}, Case{22, 0x4000, 22},
                          Case{26, 0x2000, 26}, Case{13, 0x1000 | 0x8000, 3}, Case{13, 0x4000 | 0x2000, 23}}) {
        SetUp();
        at_cell(k.cell);
        g_input = [&](uint64_t pass) -> uint16_t { return pass == 1 ? k.direction : pass == 2 ? 0x0080 : 0; };
        c.call(func_8005AFD4);
        EXPECT_EQ(m.w(kProc + 0x444), k.end) << k.cell;
        // One sound belongs to the pick. A blocked move adds none and a diagonal one adds two, so
        // 13 to 3 makes three in all.
        EXPECT_EQ(sounds(12), 1u + (k.end != k.cell) * (k.direction == 0x2000 || k.direction == 0x1000 ? 1 : 2))
            << k.cell;
        EXPECT_EQ(m.hu(kRect), 62 + 20 * (k.end % 9)) << k.cell;
        EXPECT_EQ(m.hu(kRect + 2), 74 + 21 * (k.end / 9)) << k.cell;
    }
}

TEST_F(Initials, TheBoxHasFourEdgesAndSkipsOnesWithoutAnObject) {
    const uint32_t o[] = {object_record(1), object_record(2), object_record(3), object_record(4)};
    at_cell(10);  // (82, 95), 20 x 21
    fakes().script("func_80001208", {o[0], o[1], o[2], o[3]});
    c.call(func_8005B2E0, {kRect});
    EXPECT_EQ(m.w(kProc + 0x418), o[0]);
    // Top, bottom, right and left, each as x, y, width and height. The right edge is 21 + 3 = 24
    // high so that it closes the corner with the bottom edge.
    const int16_t want[4][4] = {{82, 95, 20, 3}, {82, 116, 20, 3}, {102, 95, 3, 24}, {82, 95, 3, 21}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.h(o[i] + 0x14), want[i][0]) << i;
        EXPECT_EQ(m.h(o[i] + 0x18), want[i][1]) << i;
        EXPECT_EQ(m.h(o[i] + 0x4A), want[i][2]) << i;
        EXPECT_EQ(m.h(o[i] + 0x48), want[i][3]) << i;
        EXPECT_EQ(m.hu(o[i] + 0x30), 0x802) << i;
        EXPECT_EQ(m.hu(o[i] + 0x42), 255) << i;
        EXPECT_EQ(m.hu(o[i] + 0x50) & 2, 2) << i;
        // The edges are chained through +4, and the last link must be zero because removal walks
        // this chain.
        EXPECT_EQ(m.w(o[i] + 4), i < 3 ? o[i + 1] : 0u) << i;
    }
    EXPECT_EQ(fakes().calls_of("func_8000126C").size(), 4u);

    // The pool runs out after the first edge: the rest are left out.
    SetUp();
    at_cell(10);
    // A stale link in a reused object. It has to be overwritten with zero, or removal would run on
    // into it.
    m.w(o[0] + 4) = 0xDEAD;
    fakes().script("func_80001208", {o[0], 0, 0, 0});
    c.call(func_8005B2E0, {kRect});
    EXPECT_EQ(m.w(kProc + 0x418), o[0]);
    EXPECT_EQ(m.w(o[0] + 4), 0u);
    EXPECT_EQ(fakes().calls_of("func_8000126C").size(), 1u);
    // Removing the box follows the chain.
    c.call(func_8005B4CC);
    EXPECT_EQ(fakes().calls_of("func_80001730").size(), 1u);

    SetUp();
    c.call(func_8005B2E0, {kRect});
    // With no object at all the head of the chain must still be written as zero.
    EXPECT_EQ(m.w(kProc + 0x418), 0u);
    EXPECT_TRUE(fakes().calls_of("func_8000126C").empty());
}

TEST_F(Initials, APickDrawsItsLetterAndTheBackCellNothing) {
    const uint32_t x = 0x80300000, y = 0x80300002, letter = object_record(7);
    struct Case {
        uint32_t cell, slot;
        bool pool;
        uint32_t v0;
        int16_t x_after;
    };
    // A letter leaves x as it was. The back cell, 26, moves x back by 15 only when there is a
    // letter before it: slot 2 gives 143 - 15 = 128, slot 0 stays at 143. An empty pool draws
    // nothing and returns 0.
    for (const Case& k : {Case{5, 1, true, letter, 143}, Case{26, 0, true, 0, 143}, Case{26, 2, true, 0, 128},
                          Case{5, 0, false, 0, 143}}) {
        SetUp();
        at_cell(k.cell);
        m.h(x) = 143;
        m.h(y) = 148;
        // Head of the list where the routine finds the object just drawn, which it returns.
        m.w(0x80156A78) = letter;
        m.w(kProc + 0x418) = 0x11110000;
        if (!k.pool) {
            m.w(0x80156A68) = 0;
        }
        fakes().on("func_800042D8", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = 0x22220000; });
        g_input = [](uint64_t pass) -> uint16_t { return pass <= 3 ? 0x0004 : 0; };  // held over the pick
        EXPECT_EQ(c.call(func_8005AE70, {x, y, k.slot}), k.v0) << k.cell;
        EXPECT_EQ(m.h(x), k.x_after) << k.cell;
        const auto drawn = fakes().calls_of("func_800042D8");
        EXPECT_EQ(drawn.size(), k.v0 != 0 ? 1u : 0u) << k.cell;
        if (!drawn.empty()) {
            // The letter is 'A' plus the cell number, handed over as a string of one character and
            // a zero.
            EXPECT_EQ(m.bu(drawn[0].a[0]), 'A' + 5);
            EXPECT_EQ(m.bu(drawn[0].a[0] + 1), 0);
            EXPECT_EQ(drawn[0].a[1], 143u);
            EXPECT_EQ(drawn[0].a[2], 148u);
        }
        // The button is down for passes 1 to 3, so the routine comes back only after the release
        // on pass 4. Without this wait one long press would fill several slots.
        EXPECT_EQ(fakes().ticks, 4u) << "the held select is waited out";
    }
}

TEST_F(Initials, WithoutAnEntryTheDefaultsAreStored) {
    m.w(kProc + 0x3C8) = 777;
    m.hu(kProc + 0x3FA) = 1;
    m.hu(0x802576C4) = 5;
    fakes().script("func_8005A380", {kCursor});
    c.call(func_8005A910);
    // Eight ticks of setting up, then the full 1280 of waiting, since the cursor never reports
    // that it is done.
    EXPECT_EQ(fakes().ticks, 2u + 3 + 3 + 1280);
    // On a time-out the screen ends the cursor process itself.
    EXPECT_EQ(fakes().calls_of("func_8005A488")[0].a[0], kCursor);
    EXPECT_EQ(m.w(kProc + 0x420), 2u);
    EXPECT_EQ(m.w(kProc + 0x424), 17u);
    EXPECT_EQ(m.w(kProc + 0x428), 11u);
    // The value from +0x3C8 is stored next to the three letters.
    EXPECT_EQ(m.w(kProc + 0x42C), 777u);
    EXPECT_EQ(fakes().calls_of("func_8005B7D4").size(), 1u);
    EXPECT_EQ(m.hu(kCursor + 0x3FA), 1);
    EXPECT_EQ(fakes().calls_of("func_800043EC")[0].a[0], 0x800B8C30u);
    EXPECT_EQ(m.hu(0x802576C4), 0);
    // The grid: 27 cells, 9 a row.
    const auto cells = fakes().calls_of("func_800042D8");
    ASSERT_EQ(cells.size(), 27u);
    // Cells are 20 apart across and 21 down: cell 9 opens the second row, and cell 26 is 8 columns
    // along in the third.
    EXPECT_EQ(cells[9].a[1], 74u);
    EXPECT_EQ(cells[9].a[2], 101u);
    EXPECT_EQ(cells[26].a[1], 74u + 160);
    EXPECT_EQ(cells[26].a[2], 122u);
}

TEST_F(Initials, TheCursorsThreeLettersReachTheScreen) {
    m.w(kProc + 0x3C8) = 55;
    fakes().script("func_8005A380", {kCursor});
    // The three letters wait in the cursor's own block, from where the screen copies them.
    m.w(kCursor + 0x3D8) = 4;
    m.w(kCursor + 0x3DC) = 5;
    m.w(kCursor + 0x3E0) = 6;
    g_on_pass = [&](uint64_t pass) {
        // Eight ticks of setting up and 20 of waiting; the halfword at +0x414 then tells the
        // screen that the cursor has finished.
        if (pass == 8 + 20) {
            m.hu(kCursor + 0x414) = 21;
        }
    };
    c.call(func_8005A910);
    // A cursor that finished by itself must not be ended a second time.
    EXPECT_TRUE(fakes().calls_of("func_8005A488").empty());
    EXPECT_EQ(m.w(kProc + 0x420), 4u);
    EXPECT_EQ(m.w(kProc + 0x428), 6u);
    EXPECT_EQ(fakes().ticks, 8u + 20);
    EXPECT_EQ(fakes().calls_of("func_800043EC")[0].a[0], 0x800B8C0Cu);
}

}  // namespace
