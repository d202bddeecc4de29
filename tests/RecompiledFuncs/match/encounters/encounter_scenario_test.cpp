// On the real scheduler: the announcement's companion process 54 lives
// from its creation to the release of the character display; the hidden
// encounter fights until a side has two wins, gives the borrowed side
// back and restarts its process in the match flow's start; without its
// trigger it returns at once.
#include <gtest/gtest.h>

#include <vector>

#include "encounter_fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "scheduler_runner.h"

using namespace kit;

// Runs the announcement and the hidden encounter as processes on the real scheduler, with the
// callees around them faked. Small guest routines wrap the code under test and leave marks in
// scratch words from 0x80600000 on, which the run_until predicates poll after each pass. The
// predicates also advance pass_number, so hooks, marks and process counts share one clock. A test
// sets pass_number to 0 after run.start and before run_until.
ZRV_FAKE(func_8000EC54)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_SCHEDULER_HOOK_STUBS()

namespace {

constexpr uint32_t kDone = 0x80600000;     // the routine came back (pass + 1)
constexpr uint32_t kStarted = 0x80600004;  // the match start ran (pass + 1)
constexpr uint32_t kStartKind = 0x80600008;
constexpr uint32_t kStartSp = 0x8060000C;
constexpr uint32_t kChar1 = 0x8016997C, kChar2 = 0x80169C20, kState1 = 0x80169938, kState2 = 0x80169BD0;
constexpr uint32_t kWins1 = 0x801699B8, kWins2 = 0x80169C8A;
// Lives outside the tests because the guest routines below cannot capture locals. They store it
// plus one, so a mark made in pass 0 still differs from the 0 of untouched memory.
int pass_number = 0;

extern "C" void announcer(uint8_t* rdram, zrv_context* ctx) {
    func_8003B6AC(rdram, ctx);
    // The mark has to come before func_8005A69C, which ends the process and does not come back
    // here.
    zrv::mem_wu(rdram, kDone) = uint32_t(pass_number + 1);
    func_8005A69C(rdram, ctx);
}

extern "C" void shine(uint8_t* rdram, zrv_context* ctx) {
    func_8005A69C(rdram, ctx);
}

extern "C" void encounter(uint8_t* rdram, zrv_context* ctx) {
    // Argument 0 picks player 1, the side that arm() prepares.
    ctx->r4 = 0;
    func_8003B928(rdram, ctx);
    zrv::mem_wu(rdram, kDone) = uint32_t(pass_number + 1);
    func_8005A69C(rdram, ctx);
}

// Registered at 0x800372EC, where the encounter restarts its process. It notes the kind and stack
// pointer on entry, before anything else can move them, then sleeps so that the process stays
// alive.
extern "C" void match_start(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t p = zrv::mem_wu(rdram, addr::kProcessCurrent);
    zrv::mem_wu(rdram, kStarted) = uint32_t(pass_number + 1);
    zrv::mem_wu(rdram, kStartKind) = zrv::mem_hu(rdram, p + proc::kKind);
    zrv::mem_wu(rdram, kStartSp) = uint32_t(ctx->r29);
    sleeping_routine(rdram, ctx);
}

TEST(EncounterOnTheScheduler, Character27sCompanionLivesFromItsCreationToTheDisplaysRelease) {
    on_fresh_thread([] {
        GameMemory m;
        fakes().reset();
        SchedulerRunner run(m);
        m.hu(0x800A7D14) = 27;
        m.w(0x800A7D14 + 4) = 0x80300000;
        fakes().script("func_8006E490", {1, 1});
        // One object for the portrait; with an empty script there would be no portrait to release
        // and the released hook would not fire.
        fakes().script("func_8000EC54", {object_record(3)});
        zrv::overlays::add_loaded_function(int32_t(0x8003FC88), sleeping_routine);
        zrv::overlays::add_loaded_function(int32_t(0x8003B684), shine);
        // Each hook notes the pass in which its callee ran. The predicate sees the same number,
        // since it runs after the pass and increments last.
        int created = 0, shown = 0, released = 0, first = 0, last = 0;
        fakes().on("func_8000EC54", [&](uint8_t*, zrv_context*) { created = pass_number; });
        fakes().on("func_800043EC", [&](uint8_t*, zrv_context*) { shown = pass_number; });
        fakes().on("func_80001730", [&](uint8_t*, zrv_context*) { released = pass_number; });
        ASSERT_NE(run.start(0x100, 0x80400000, announcer), 0u);
        pass_number = 0;
        run.run_until(
            [&] {
                if (run.count(54) != 0) {
                    EXPECT_EQ(run.count(54), 1);
                    // A first of 0 means not seen yet, so this relies on the companion appearing
                    // later than pass 0.
                    first = first == 0 ? pass_number : first;
                    last = pass_number;
                }
                ++pass_number;
                return m.w(kDone) != 0;
            },
            1000);
        ASSERT_NE(m.w(kDone), 0u);
        EXPECT_EQ(first, created) << "from step 3";
        EXPECT_GT(last, shown);
        // In the releasing pass the companion is already gone when the predicate counts, so its
        // last sighting is one pass earlier.
        EXPECT_EQ(last, released - 1) << "to step 7 and no longer";
        // One pass is one tick, so the sleeps of 112, 32 and 10 between the two calls add up to
        // 154 passes.
        EXPECT_EQ(released - created, 112 + 32 + 10);
        EXPECT_EQ(run.count(54), 0);
    });
}

// The hidden encounter's trigger for player 1 (stage 7, button 0x0004,
// within 180 frames of the announcement).
void arm(GameMemory& m) {
    // Meets every condition at once: the clock 1100 less the announcement's 1000 is 100 frames,
    // inside the 180. A test breaks the trigger by overwriting one halfword afterwards.
    m.hu(kState1) = 1;
    m.hu(kState2) = 1;
    m.hu(0x80169924) = 2;
    m.hu(0x80257684) = 7;
    m.hu(0x80257734) = 1000;
    m.hu(0x8012C6A4) = 1100;
    m.hu(0x8014C376) = 0x0004;
}

TEST(EncounterOnTheScheduler, TheFightsEndAtTwoWinsAndTheBorrowedSideComesBack) {
    on_fresh_thread([] {
        GameMemory m;
        fakes().reset();
        SchedulerRunner run(m);
        arm(m);
        m.hu(kChar1) = 4;
        m.hu(kChar2) = 11;
        // A win left over from before must be cleared by the encounter. If it were kept, the first
        // round would make it 2 and the fights would end after one round instead of three.
        m.hu(kWins1) = 1;
        m.hu(0x802576A4) = 3;
        zrv::overlays::add_loaded_function(int32_t(0x800372EC), match_start);
        // The fight runner's round: player 1, player 2, player 1 win.
        std::vector<std::pair<uint16_t, uint16_t>> fighters;
        // The results are the winning side, 0 for player 1. Rounds 0, 1, 0 give 2 wins to 1, so
        // the fourth value stays unused.
        fakes().script("func_80038A48", {0, 1, 0, 1});
        fakes().on("func_80038A48", [&](uint8_t*, zrv_context*) {
            fighters.emplace_back(m.hu(kChar2), m.hu(kState2));
        });
        // The fake keeps the score that the encounter's loop reads; without it no side would reach
        // two wins.
        fakes().on("func_80038ED4", [&](uint8_t*, zrv_context* ctx) {
            m.hu(uint32_t(ctx->r4) == 0 ? kWins1 : kWins2) += 1;
        });
        fakes().script("func_8006DBC8", {object_record(5)});
        fakes().script("func_8006E490", {5});
        const uint32_t p = run.start(0x22, 0x80400000, encounter);
        ASSERT_NE(p, 0u);
        pass_number = 0;
        run.run_until(
            [&] {
                ++pass_number;
                return m.w(kStarted) != 0 || m.w(kDone) != 0;
            },
            5000);
        EXPECT_EQ(m.w(kDone), 0u) << "the encounter never returns";
        ASSERT_NE(m.w(kStarted), 0u);
        EXPECT_EQ(fakes().calls_of("func_80038A48").size(), 3u);
        // In each round side 2 is character 27 with state 0. The checks below expect 11 and 1
        // again, so the borrowing ends before the match start runs.
        EXPECT_EQ(fighters, (std::vector<std::pair<uint16_t, uint16_t>>{{27, 0}, {27, 0}, {27, 0}}));
        EXPECT_EQ(m.hu(kWins1), 2);
        EXPECT_EQ(m.hu(kWins2), 1);
        EXPECT_EQ(m.hu(kChar1), 4);
        EXPECT_EQ(m.hu(kChar2), 11);
        EXPECT_EQ(m.hu(kState2), 1);
        // The random result 5 counts from 1, so it becomes stage 4.
        EXPECT_EQ(m.hu(0x80257684), 4) << "a random stage";
        EXPECT_EQ(m.hu(0x802576A4), 0);
        EXPECT_EQ(m.w(kStartKind), 7u);
        EXPECT_EQ(m.w(kStartSp), p + 0x3A0) << "a fresh stack";
        EXPECT_EQ(m.hu(0x80169924), 15);
        const auto stage = fakes().calls_of("func_80008E30");
        ASSERT_EQ(stage.size(), 1u);
        EXPECT_EQ(stage[0].a[0], 23u);
        const auto pages = fakes().calls_of("func_80035D5C");
        EXPECT_EQ(pages.size(), 5u);
        EXPECT_EQ(fakes().calls_of("func_80005A90")[0].a[0], 608u);
        // The picture faded 41 steps down and 40 back up.
        EXPECT_EQ(fakes().calls_of("func_8002DF2C").size(), 81u);
        EXPECT_EQ(m.w(object_record(5) + 0x4C), 0x02F002F0u);
    });
}

TEST(EncounterOnTheScheduler, WithoutTheTriggerTheCallReturnsAtOnce) {
    on_fresh_thread([] {
        GameMemory m;
        fakes().reset();
        SchedulerRunner run(m);
        arm(m);
        m.hu(0x8014C376) = 0;
        const uint32_t p = run.start(0x22, 0x80400000, encounter);
        pass_number = 0;
        run.run_until(
            [&] {
                ++pass_number;
                return m.w(kDone) != 0;
            },
            10);
        // The 1 is pass 0 plus one, so the call came back without a single sleep.
        EXPECT_EQ(m.w(kDone), 1u) << "in the first pass";
        EXPECT_TRUE(fakes().calls.empty());
        EXPECT_EQ(m.hu(0x80169924), 2);
        EXPECT_EQ(m.hu(kChar2), 0);
        (void)p;
    });
}

}  // namespace
