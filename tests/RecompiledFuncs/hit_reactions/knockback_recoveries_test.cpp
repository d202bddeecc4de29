// The knock-back family's staggers as call traces, the split corner push
// on the second hit counter, the wait for the opponent's action code to
// change, and the move-history pick.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the reaction routines against recording fakes and compares the log of their calls,
// arguments included, with expected text. The fixture puts two linked fighters into guest memory,
// the caller runs a routine there, and trace() turns the log into short strings. Routines that
// hand over to a no-return fake are started with run_to_exit, which gives that fake's name; those
// that come back use call. Hooks set with fakes().on change memory in the middle of a run, which
// is how the waits come to an end.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_800583F8)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_800051DC)
ZRV_FAKE(func_80005204)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8006D038)
ZRV_FAKE(func_80056C24)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;

using Trace = std::vector<std::string>;

class Recoveries : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
    }
    // Pointers and speeds are printed in hex, the other arguments in decimal. func_8006D038 is
    // skipped: it is asked for a value, and its effect already shows in the speed that follows.
    Trace trace() const {
        Trace out;
        for (const FakeCall& f : fakes().calls) {
            char text[64];
            if (f.name == "func_80057538") {
                snprintf(text, sizeof text, "entry %u %X %u %X", f.a[0], f.a[1], f.a[2], f.a[3]);
            } else if (f.name == "func_8006EBB0") {
                snprintf(text, sizeof text, "speed %X", f.a[2]);
            } else if (f.name == "func_8002A750") {
                snprintf(text, sizeof text, "shake %u %u", f.a[0], f.a[1]);
            } else if (f.name == "func_800583F8") {
                snprintf(text, sizeof text, "stagger %u %u", f.a[0], f.a[1]);
            } else if (f.name == "func_8006D038") {
                continue;
            } else {
                snprintf(text, sizeof text, "%s", f.name.c_str());
            }
            out.push_back(text);
        }
        return out;
    }
    GameMemory m;
    Caller c{m};
};

// The expected lists hold the order as well as the arguments. func_8005A07C appears twice because
// func_8006D038's answer picks its speed: 0x8000 gives 0x40000, 0x4000 gives 0x26666.
TEST_F(Recoveries, TheStaggers) {
    const Trace kAirborne = {"entry 1 80057790 0 80057330", "func_80005204", "speed 19999", "stagger 3 2"};
    struct Case {
        zrv_func_t* f;
        const char* name;
        uint32_t facing;
        Trace want;
    } cases[] = {
        {func_80059EFC, "EFC", 0, {"entry 1 0 0 80057330", "func_800051DC", "speed 30000", "stagger 3 2"}},
        {func_80059F54, "F54", 0, {"shake 4 4", "entry 1 0 0 80057330", "func_800051DC", "speed 3CCCC", "stagger 4 3"}},
        {func_80059FBC, "FBC", 0, kAirborne},
        {func_8005A01C, "01C", 0, kAirborne},
        {func_8005A07C, "07C", 0x8000, {"func_80005204", "entry 1 0 0 8005A14C", "speed 40000", "stagger 2 3"}},
        {func_8005A07C, "07C", 0x4000, {"func_80005204", "entry 1 0 0 8005A14C", "speed 26666", "stagger 2 3"}},
        {func_8005A0F0, "0F0", 0, {"func_80005204", "entry 1 0 0 8005A14C", "speed 19999", "stagger 3 2"}},
        {func_80059EA0, "EA0", 0, {"shake 4 4", "process_exec"}},
        {func_8005A2A0, "2A0", 0, {"func_8006D628"}},
    };
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_8006D038", {k.facing});
        EXPECT_NE(c.run_to_exit(k.f), "returned") << k.name;
        EXPECT_EQ(trace(), k.want) << k.name;
    }
    // Guest memory is not cleared between the cases, so this reads what the table left in the
    // fighter's block: the address of func_80059EFC, its first routine.
    EXPECT_EQ(read_block(m, kA).ra, 0x80059EFCu);
}

TEST_F(Recoveries, SplitCornerPushCountsTheSecondCounter) {
    m.hu(kA + fighter::kComboHits) = 7;
    m.hu(kA + fighter::kSecondHits) = 2;
    uint32_t seen = 0;
    // The count is read inside the call, since the routine lends the second counter only for that
    // long: 2 during the push, 7 again afterwards.
    fakes().on("func_80056C24", [&](uint8_t*, zrv_context*) { seen = m.hu(kA + fighter::kComboHits); });
    c.call(func_8005A14C);
    EXPECT_EQ(fakes().calls_of("func_80056C24").at(0).a[0], 3u);
    EXPECT_EQ(seen, 2u);
    EXPECT_EQ(m.hu(kA + fighter::kComboHits), 7u);
}

TEST_F(Recoveries, WaitsForTheOpponentsCodeToChange) {
    // The code changes after the third pass; a change back to the first
    // value before the end would not count.
    m.hu(kB + fighter::kActionCode) = 0x300;
    int passes = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        EXPECT_EQ(m.hu(kA + proc::kWaitTag), 10u);
        if (++passes == 3) {
            m.hu(kB + fighter::kActionCode) = 0x301;
        }
    });
    c.call(func_8005A1E8);
    EXPECT_EQ(passes, 3);
    // Three passes make 6 ticks, so one pass sleeps for 2.
    EXPECT_EQ(fakes().ticks, 6u);
    // The code seen at the start is kept here for the comparison, and it stays 0x300 after the
    // opponent has moved on to 0x301.
    EXPECT_EQ(m.w(kA + fighter::kParamTable), 0x300u);
    EXPECT_EQ(m.hu(kA + proc::kWaitTag), 0u);
    // The wait then the fighter's routine: a code that changes in the first
    // pass ends the wait after that pass.
    fakes().reset();
    passes = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        ++passes;
        m.hu(kB + fighter::kActionCode) = 0x302;
    });
    EXPECT_EQ(c.run_to_exit(func_8005A1B8), "func_8004C13C");
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(fakes().calls.back().a[0], kOA);
}

TEST_F(Recoveries, NeverChangingCodeKeepsWaiting) {
    // Nothing changes the opponent's code here, so the loop has no end of its own; the budget of
    // 200 ticks turns that into an exception the test can expect.
    fakes().tick_budget = 200;
    EXPECT_THROW(c.run_to_exit(func_8005A1E8), TickBudgetExceeded);
}

TEST_F(Recoveries, MoveHistoryPick) {
    m.w(addr::kPlayer1Object) = kOA;
    c.call(func_8005A260, {kOA});
    EXPECT_EQ(m.w(kA + fighter::kScratchValue), 0x802576D0u);
    // An object other than player 1's gets the second address, 0x10 bytes after the first.
    c.call(func_8005A260, {kOB});
    EXPECT_EQ(m.w(kA + fighter::kScratchValue), 0x802576E0u);
}

}  // namespace
