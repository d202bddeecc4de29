// The level-switched sub-screens and their switch guards, the processes
// they start, the per-frame callback's and the closing sub-screen's
// divisions by the level and their zero-level traps.
#include <gtest/gtest.h>
#include <unistd.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the sub-screens themselves, the two processes they start and the callback, with the process
// calls and sleeps faked. The level word steers them in two ways: three sub-screens switch on it
// and accept 0 to 4, while the callback and the closing sub-screen divide by it and so cannot take
// 0. Exits of a process arrive as a GuestExit exception, whereas traps end the whole program and
// have to be tested in a child process.
ZRV_FAKE(func_8005A380)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)

namespace {

constexpr uint32_t kLevel = 0x8016A020;
constexpr uint32_t kArena = 0x802576C6;
constexpr uint32_t kCallback = 0x8015D638;

class SequenceSubScreens : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = process_record(0);
        // The kind 7 is there to be recognised: the sub-screens start their processes with the
        // kind of the current one, which the test checks as the first argument.
        m.hu(process_record(0) + proc::kKind) = 7;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(SequenceSubScreens, EveryLevelOfTheTableTakesTheSubScreensPath) {
    for (int16_t level = 0; level <= 4; ++level) {
        SetUp();
        m.h(kLevel) = level;
        // Any value but 34 would do, so that the 34 found afterwards must have been written by the
        // sub-screens.
        m.hu(kArena) = 37;
        c.call(func_800124BC);
        EXPECT_EQ(m.w(kCallback), 0x800136F4u);
        c.call(func_80012F10);
        c.call(func_80013390);
        EXPECT_EQ(m.hu(kArena), 34u);
        auto starts = fakes().calls_of("func_8005A380");
        ASSERT_EQ(starts.size(), 2u) << level;
        EXPECT_EQ(starts[0].a[0], 7u);
        EXPECT_EQ(starts[0].a[1], 0x800127A4u);
        EXPECT_EQ(starts[1].a[0], 7u);
        EXPECT_EQ(starts[1].a[1], 0x80012DC8u);
    }
}

// The limits are tested on both sides, with 5 just above the table and -1 just below it.
TEST_F(SequenceSubScreens, LevelOutsideTheTableIsASwitchErrorNamingTheFunction) {
    const struct {
        zrv_func_t* func;
        const char* name;
        int16_t level;
    } cases[] = {{func_800124BC, "func_800124BC", 5},
                 {func_80012F10, "func_80012F10", 5},
                 {func_80013390, "func_80013390", -1}};
    for (const auto& t : cases) {
        // Set before EXPECT_EXIT, whose child process starts with a copy of this memory.
        // GoogleTest matches the child's stderr only, hence the dup2 that sends stdout there.
        m.h(kLevel) = t.level;
        // The traps report on stdout.
        EXPECT_EXIT((dup2(2, 1), c.call(t.func)), testing::ExitedWithCode(1),
                    std::string("Switch-case out of bounds in ") + t.name);
    }
}

TEST_F(SequenceSubScreens, ProcessesHoldUntilTheCallbackOrTheArenaGoes) {
    const struct {
        zrv_func_t* routine;
        uint32_t address;  // a word
        uint32_t held;
    } cases[] = {{func_800127A4, kCallback, 0x800136F4}, {func_80012DC8, kArena & ~3u, 34}};  // arena: the low half
    for (const auto& t : cases) {
        SetUp();
        m.w(t.address) = t.held;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            // The log already includes the sleep in progress, so the word is cleared during the
            // third sleep and the process leaves after exactly three ticks.
            if (fakes().calls_of("func_8005A88C").size() == 3) {
                m.w(t.address) = 0;
            }
        });
        c.prepare();
        EXPECT_THROW(t.routine(m.rdram(), &c.ctx()), GuestExit);
        EXPECT_EQ(fakes().ticks, 3u);
        EXPECT_EQ(fakes().names().back(), "func_8005A69C");
    }
}

// Both divisions drop the remainder: at level 3, 100 / 3 gives 33 and 64 / 3 gives 21.
TEST_F(SequenceSubScreens, CallbackAndClosingSubScreenDivideByTheLevel) {
    m.hu(addr::kGameClock) = 100;
    const struct {
        int16_t level;
        uint32_t clock_quotient;
        uint64_t frames;
    } cases[] = {{1, 100, 64}, {2, 50, 32}, {3, 33, 21}, {4, 25, 16}};
    for (const auto& t : cases) {
        fakes().reset();
        m.h(kLevel) = t.level;
        EXPECT_EQ(c.call(func_800136F4), t.clock_quotient);
        c.call(func_800139C8);
        EXPECT_EQ(fakes().ticks, t.frames);
    }
}

// Level 0 passes the switches of the other sub-screens, yet here it is a divisor, and the break
// ends the program with code 1.
TEST_F(SequenceSubScreens, ZeroLevelTrapsOnTheDivision) {
    m.h(kLevel) = 0;
    EXPECT_EXIT((dup2(2, 1), c.call(func_800136F4)), testing::ExitedWithCode(1),
                "Encountered break at original vram 0x800136F4");
    EXPECT_EXIT((dup2(2, 1), c.call(func_800139C8)), testing::ExitedWithCode(1),
                "Encountered break at original vram 0x800139C8");
}

}  // namespace
