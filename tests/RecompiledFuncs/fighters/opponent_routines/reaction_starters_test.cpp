// The fighter routines that start reactions in the opponent, against fakes
// of the animation, sound, loading and process calls.
#include <gtest/gtest.h>

#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

// Runs each routine up to process_exec with the functions it calls faked, then compares the fakes'
// call log, the tick total and words left in memory. Hooks on individual fakes sample memory while
// the routine is still running, for values that are gone or changed by its end. All three tests
// work on the fixture's one memory and call log.
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80006138)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006D730)
ZRV_FAKE_NORETURN(process_exec)

namespace {

using Reactions = RoutineTest;

TEST_F(Reactions, EachRoutineStartsItsReactionsAndRestartsAtTheBaseRoutine) {
    struct Case {
        zrv_func_t* routine;
        std::vector<uint32_t> reactions;
        uint64_t ticks;  // besides those of the faked calls
    } cases[] = {
        {func_80023FF4, {0x800240EC, 0x80024240}, 48 + 16},
        {func_800245D4, {0x80024680, 0x80024708}, 48 + 64},
        {func_80024824, {0x80024910}, 64},
        {func_80025044, {0x80025134}, 16},
        {func_800251D4, {0x80025278}, 6 + 64},
        {func_800244D0, {0x80025DDC}, 1 + 32 + 128},
    };
    for (const Case& k : cases) {
        // Tick totals and call counts are compared as absolute values, so each case has to begin
        // from a reset fixture.
        reset();
        EXPECT_EQ(c.run_to_exit(k.routine), "process_exec");
        EXPECT_EQ(reactions(), k.reactions);
        EXPECT_EQ(fakes().ticks, k.ticks);
        EXPECT_EQ(fakes().names().front(), "func_80026E34");
        EXPECT_EQ(fakes().calls_of("func_80026FC4").size(), 1u);
        EXPECT_EQ(restarted_at(), 0x8005C300u);
        EXPECT_EQ(m.w(kProc + 0x0C), kProc + 0x3A0);
    }
}

TEST_F(Reactions, EighteenPassesCountedDownInTheProcessWord) {
    std::vector<uint32_t> counts;
    // Only calls with 6 as first argument are sampled, which gives one sample a pass.
    fakes().on("func_80005760", [&](uint8_t*, zrv_context* ctx) {
        if (ctx->r4 == 6) {
            counts.push_back(m.w(kProc + 0x440));
        }
    });
    EXPECT_EQ(c.run_to_exit(func_80025044), "process_exec");
    ASSERT_EQ(counts.size(), 18u);
    // The samples run 18, 17 and so on to 1, so the word drops only after the call; the eighteenth
    // pass leaves the 0 checked below.
    for (uint32_t i = 0; i < 18; ++i) {
        EXPECT_EQ(counts[i], 18 - i);
    }
    EXPECT_EQ(m.w(kProc + 0x440), 0u);
    EXPECT_EQ(fakes().calls_of("func_8000D0B4").size(), 18u);
}

TEST_F(Reactions, LoadedFileIsTheBaseThroughTheClosingStep) {
    for (bool player1 : {true, false}) {
        reset();
        // The word decides the second load argument: 0 when it holds this fighter's object, 1 when
        // it holds the opponent's.
        m.w(0x8016994C) = player1 ? kObj : kOppObj;
        fakes().script("func_80006138", {0x80500000});
        uint32_t base_at_close = 0;
        // Sampled during the call, because the routine has put kBase back by the time it exits.
        fakes().on("func_80026FC4", [&](uint8_t*, zrv_context*) { base_at_close = m.w(kObj + 0x58); });
        EXPECT_EQ(c.run_to_exit(func_800244D0), "process_exec");
        const FakeCall load = fakes().calls_of("func_80006138")[0];
        EXPECT_EQ(load.a[0], 5u);
        EXPECT_EQ(load.a[1], player1 ? 0u : 1u);
        EXPECT_EQ(base_at_close, 0x80500000u);
        EXPECT_EQ(m.w(kObj + 0x58), kBase);
        EXPECT_EQ(fakes().calls_of("func_8006D288").size(), 1u);
    }
}

}  // namespace
