// The column screen's entry counts and switch guard, the cursor's moves,
// selection and zero-count trap, the selections, and the process routines
// reached by address.
#include <gtest/gtest.h>
#include <unistd.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the recompiled routines of one screen against guest memory and faked engine calls, then
// checks the calls made and the fields written into process blocks. The fakes share one log and
// one set of scripted answers, and SetUp clears both, so a test with several cases calls it again
// before each. Input reaches the cursor through the sleep fake's hook, which puts up the next
// frame's buttons each time the routine sleeps. Routines that end by an exception are entered
// through prepare and a direct call, so that the test can catch what they throw.
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)

[[noreturn]] void pause_self(uint8_t*) {
    // The entry is pushed by hand in the shape of the other logged calls, so names() lists the
    // pause as well. The throw then takes the place of a return, which a [[noreturn]] function
    // must not make.
    kit::fakes().calls.push_back(kit::FakeCall{"pause_self", {0, 0, 0, 0}, {0, 0}});
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

// A halfword: 3 before the screen starts, 21 while its request goes out, and 3 again once the call
// is over.
constexpr uint32_t kMode = 0x80169924;
// One word for both players: the low half holds player 1's buttons, the high half player 2's.
constexpr uint32_t kInput = 0x8014C374;

class ColumnScreen : public testing::Test {
protected:
    // Clears the fakes but not the guest memory, so values a test wrote earlier stay in place
    // between its cases.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = process_record(0);
    }
    // Blocks handed out by the process start, from record 1 on.
    void script_blocks(uint32_t n) {
        // Record 0 is the running process, so the blocks handed out begin at record 1. The answers
        // are used up in order: the nth start gets record n.
        for (uint32_t i = 1; i <= n; ++i) {
            fakes().script("func_8005A380", {process_record(i)});
        }
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(ColumnScreen, EntriesByLevelThenBothCursorsAndTheModeBack) {
    const struct {
        int16_t level;
        uint32_t entries;
    } cases[] = {{0, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 7}};
    for (const auto& t : cases) {
        SetUp();
        m.h(0x8016A020) = t.level;
        m.hu(kMode) = 3;
        // Sampled inside the fake, because the mode is back at 3 by the time the call returns.
        int16_t mode_at_request = 0;
        fakes().on("func_80005A90", [&](uint8_t*, zrv_context*) { mode_at_request = m.h(kMode); });
        // One block for each entry and two for the cursors; level 2 takes 6 + 2 = 8.
        script_blocks(t.entries + 2);
        c.call(func_80010830);
        EXPECT_EQ(mode_at_request, 21);
        EXPECT_EQ(m.hu(kMode), 3u);
        EXPECT_EQ(m.hu(0x802576C6), 37u);
        EXPECT_EQ(fakes().calls_of("func_80005A90")[0].a[0], 594u);
        auto starts = fakes().calls_of("func_8005A380");
        ASSERT_EQ(starts.size(), t.entries + 2) << t.level;
        for (uint32_t i = 0; i < t.entries; ++i) {
            EXPECT_EQ(starts[i].a[0], 52u);
            EXPECT_EQ(starts[i].a[1], 0x80011014u);
            // Each entry gets its own index at +0x420 and the shared count at +0x424.
            EXPECT_EQ(m.w(process_record(i + 1) + 0x420), i);
            EXPECT_EQ(m.w(process_record(i + 1) + 0x424), t.entries);
        }
        // The cursors: kinds 0xA02 and 0xA03, their masks and the count.
        for (uint32_t p = 0; p < 2; ++p) {
            // The cursor blocks follow those of the entries. At level 0, with 5 entries, player
            // 2's cursor (p = 1) is start number 6, counted from 0, and lives in record 7.
            const uint32_t block = process_record(t.entries + 1 + p);
            EXPECT_EQ(starts[t.entries + p].a[0], 0xA02u + p);
            EXPECT_EQ(starts[t.entries + p].a[1], 0x80010DACu);
            EXPECT_EQ(m.w(block + 0x3E4), p == 0 ? 0x0000FFFFu : 0xFFFF0000u);
            EXPECT_EQ(m.w(block + 0x424), t.entries);
        }
        auto ends = fakes().calls_of("func_8005A570");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].a[0], 52u);
        EXPECT_EQ(ends[0].a[1], 0xFFFFu);
    }
}

TEST_F(ColumnScreen, LevelOutsideTheTableIsASwitchError) {
    // The table covers levels 0 to 4, so 5 is the first value outside it.
    m.h(0x8016A020) = 5;
    // The traps report on stdout.
    EXPECT_EXIT((dup2(2, 1), c.call(func_80010830)), testing::ExitedWithCode(1),
                "Switch-case out of bounds in func_80010830");
}

TEST_F(ColumnScreen, CursorMovesOnNewPressesOfItsPlayerAndSelects) {
    const uint32_t block = process_record(0);
    // This mask keeps the high half of the input word. Player 1's held 0x4000 sits in the low half
    // and must not move this cursor.
    m.w(block + 0x3E4) = 0xFFFF0000;  // player 2
    m.w(block + 0x424) = 5;
    // Per frame: player 2's buttons (player 1 holds down throughout).
    const uint16_t frames[] = {0x4000, 0x4000, 0, 0x1000, 0, 0x1000, 0x1000, 0x0004};
    size_t frame = 0;
    // Has to run once before the routine starts and again after each sleep, since the routine
    // works on whatever input is in memory when it wakes.
    auto show = [&] { m.w(kInput) = uint32_t(frames[frame]) << 16 | 0x4000; };
    show();
    std::vector<uint32_t> cursor;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        // The cursor is noted before the next frame is shown, so each value belongs to the input
        // just handled.
        cursor.push_back(m.w(block + 0x420));
        ++frame;
        show();
    });
    c.prepare();
    EXPECT_THROW(func_80010DAC(m.rdram(), &c.ctx()), GuestExit);
    // With 5 entries, down moves 0 to 1 and holding it changes nothing. Up goes back to 0, and
    // after a release a second up wraps to 4. The eighth input selects, and the routine leaves
    // without another sleep, hence seven values.
    EXPECT_EQ(cursor, (std::vector<uint32_t>{1, 1, 1, 0, 0, 4, 4}));
    auto requests = fakes().calls_of("func_80005A90");
    ASSERT_EQ(requests.size(), 1u);
    // The request number is 584 plus the chosen entry, here 588.
    EXPECT_EQ(requests[0].a[0], 584u + 4);
}

TEST_F(ColumnScreen, CursorOverNoEntriesTrapsOnTheDivision) {
    // The count at +0x424 is left at zero, so the press set below leads to a division by zero when
    // the cursor wraps.
    m.w(process_record(0) + 0x3E4) = 0x0000FFFF;
    m.w(kInput) = 0x4000;
    // The statement runs in a child process, so neither the exit nor the redirected stdout touches
    // the other tests. The dup2 is needed because the death test matches its pattern against the
    // child's stderr.
    EXPECT_EXIT((dup2(2, 1), c.call(func_80010DAC)), testing::ExitedWithCode(1), "Encountered break at original vram 0x80010DAC");
}

TEST_F(ColumnScreen, OnePlayerSelectionWaitsForItsCursor) {
    script_blocks(1);
    // Two lookups still find the cursor and the third does not, which ends the wait after three
    // ticks.
    fakes().script("func_8005A614", {1, 1, 0});
    c.call(func_80011680, {6, 1});
    auto starts = fakes().calls_of("func_8005A380");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].a[0], 0xA03u);
    EXPECT_EQ(m.w(process_record(1) + 0x3E4), 0xFFFF0000u);
    EXPECT_EQ(m.w(process_record(1) + 0x424), 6u);
    EXPECT_EQ(fakes().ticks, 3u);
    for (const auto& find : fakes().calls_of("func_8005A614")) {
        EXPECT_EQ(find.a[0], 0xA03u);
        EXPECT_EQ(find.a[1], 0xFFFFu);
    }
}

TEST_F(ColumnScreen, EntryProcessHoldsAFrameAtATime) {
    // The routine loops without an end of its own, so the budget's exception is the way out of it.
    fakes().tick_budget = 10;
    c.prepare();
    EXPECT_THROW(func_80011014(m.rdram(), &c.ctx()), TickBudgetExceeded);
    for (const auto& sleep : fakes().calls_of("func_8005A88C")) {
        EXPECT_EQ(sleep.a[0], 1u);
    }
}

// Runs a process routine that ends itself; the routine's own block is
// record 0.
void run_process(Caller& c, zrv_func_t* routine, GameMemory& m) {
    // Returning normally counts as a failure, and so does ending through a different exit such as
    // pause_self.
    c.prepare();
    try {
        routine(m.rdram(), &c.ctx());
        ADD_FAILURE() << "the process did not end";
    } catch (const GuestExit& e) {
        EXPECT_EQ(e.name, "func_8005A69C");
    }
}

TEST_F(ColumnScreen, SelectionProcessesRunBothCursorsOverTheirCountAndEnd) {
    // Lookups are unscripted here and find nothing, so each wait is one sleep and one lookup. The
    // first routine starts both cursors before waiting; the second waits for one to end before
    // starting the other.
    const std::vector<std::string> together = {"func_8005A380", "func_8005A380", "func_8005A88C", "func_8005A614",
                                               "func_8005A88C", "func_8005A614", "func_8005A69C"};
    const std::vector<std::string> in_turns = {"func_8005A380", "func_8005A88C", "func_8005A614", "func_8005A380",
                                               "func_8005A88C", "func_8005A614", "func_8005A69C"};
    const struct {
        zrv_func_t* routine;
        const std::vector<std::string>& trace;
    } cases[] = {{func_8001137C, together}, {func_80011A24, in_turns}};
    for (const auto& t : cases) {
        SetUp();
        // The count comes from the routine's own block and has to reach both cursor blocks.
        m.w(process_record(0) + 0x424) = 6;
        script_blocks(2);
        run_process(c, t.routine, m);
        EXPECT_EQ(fakes().names(), t.trace);
        auto starts = fakes().calls_of("func_8005A380");
        ASSERT_EQ(starts.size(), 2u);
        for (uint32_t p = 0; p < 2; ++p) {
            EXPECT_EQ(starts[p].a[0], 0xA02u + p);
            EXPECT_EQ(m.w(process_record(1 + p) + 0x424), 6u);
        }
    }
}

TEST_F(ColumnScreen, EndAndRequestProcesses) {
    m.w(process_record(0) + 0x420) = 3;
    run_process(c, func_800119E8, m);
    auto ends = fakes().calls_of("func_8005A570");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].a[0], 52u);
    EXPECT_EQ(ends[0].a[1], 0xFFFFu);

    // Only the fakes are reset. The 3 at +0x420 of record 0 is still there and gives request 584 +
    // 3 = 587.
    fakes().reset();
    run_process(c, func_80011D28, m);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80005A90", "func_8005A69C"}));
    EXPECT_EQ(fakes().calls[0].a[0], 584u + 3);
}

TEST_F(ColumnScreen, CursorLookupByPlayerAndThePauseWhenNoneRuns) {
    for (uint32_t player : {0u, 1u}) {
        SetUp();
        fakes().script("func_8005A614", {process_record(5)});
        EXPECT_EQ(c.call(func_80011D50, {player}), process_record(5));
        auto finds = fakes().calls_of("func_8005A614");
        ASSERT_EQ(finds.size(), 1u);
        EXPECT_EQ(finds[0].a[0], 0xA02u + player);
        EXPECT_EQ(finds[0].a[1], 0xFFFFu);
    }
    SetUp();
    c.prepare({1});
    // With no scripted answer the lookup finds no cursor, and the routine pauses itself instead of
    // returning a null block.
    EXPECT_THROW(func_80011D50(m.rdram(), &c.ctx()), GuestExit);
    EXPECT_EQ(fakes().names().back(), "pause_self");
}

TEST_F(ColumnScreen, WatchProcessEndsOnceBothCursorsHaveEnded) {
    // The first two answers go to player 1's cursor, found once and then gone; the other three go
    // to player 2's. With one tick per lookup that makes 5.
    fakes().script("func_8005A614", {1, 0, 1, 1, 0});
    run_process(c, func_80011E74, m);
    EXPECT_EQ(fakes().ticks, 5u);
    std::vector<uint32_t> kinds;
    for (const auto& find : fakes().calls_of("func_8005A614")) {
        kinds.push_back(find.a[0]);
    }
    EXPECT_EQ(kinds, (std::vector<uint32_t>{0xA02, 0xA02, 0xA03, 0xA03, 0xA03}));
}

}  // namespace
