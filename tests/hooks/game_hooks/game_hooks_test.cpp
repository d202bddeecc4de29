/*
 * Checks the game hooks against simulated guest memory: with no switch set they must leave memory
 * and registers alone and print nothing, and with a switch set they must make one exact change or
 * print one exact line. The tests set an environment switch, reset the hooks' remembered state,
 * put values at the guest addresses the hooks read, call a hook and compare memory, return value
 * or captured stdout. The order matters because most switches are remembered after the first read.
 * The VI count is shared by the whole process, so tests only raise it and never assume that it
 * starts at zero.
 */
#include "hooks/game_hooks.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "guest_memory_fixture.h"
#include "guestos/message_queue.h"
#include "hooks/env_switches.h"
#include "hooks/handlers.h"
#include "hooks/hook_points.h"
#include "guestmem/guest_memory.h"

namespace {

using namespace hooks::game_hooks;

// The fixture clears these variables around every test. A switch used by a test but absent here
// would stay set for the tests after it, and could also be inherited from the shell.
constexpr const char* kSwitches[] = {"ZRV_TRACE",       "ZRV_TRACE_SWITCHES", "ZRV_TEST_GOD",
                                     "ZRV_TEST_P2WEAK", "ZRV_TEST_MATCHES",   "ZRV_TEST_STAGES"};

class GameHooks : public ::testing::Test {
protected:
    // The variables go first and the reset second, so that whatever the hooks read next comes from
    // the cleared environment.
    void SetUp() override {
        for (const char* name : kSwitches) {
            unsetenv(name);
        }
        reset_for_testing();
    }
    // Cleaning up here as well keeps a test's switches from reaching other suites in the same
    // process.
    void TearDown() override { SetUp(); }
    // Adds one switch and leaves those already set in place. The default empty value is enough for
    // switches that only test for presence. Without the reset, a value the hooks had already read
    // would stay in force.
    void with(const char* name, const char* value = "") {
        setenv(name, value, 1);
        reset_for_testing();
    }
    // Does nothing when the count is already at or past the target, so the result is "at least
    // count", not "exactly count".
    static void reach_vi(uint32_t count) {
        while (hooks::vi_count() < count) {
            hooks::count_vi();
        }
    }
    uint8_t* rdram() const { return memory_.rdram(); }
    // Returns a reference into guest memory, so assigning to p1() or p2() stores the halfword the
    // hooks will read.
    uint16_t& p1() { return zrv::mem_hu(rdram(), kP1Energy); }
    uint16_t& p2() { return zrv::mem_hu(rdram(), kP2Energy); }

    zrv::test::GuestMemory memory_;
};

TEST_F(GameHooks, WithoutSwitchesTheHooksChangeNoGuestMemory) {
    // The game's data area, filled with a pattern, with plausible values at
    // the addresses the hooks look at.
    constexpr uint32_t kFrom = 0x8014C000, kTo = 0x80258000;
    for (uint32_t a = kFrom; a < kTo; a += 4) {
        // The product wraps modulo 2^32, and the odd multiplier gives each address in the range a
        // different word, so a stray write or a copied word is likely to show up.
        zrv::mem_wu(rdram(), a) = a * 2654435761u;
    }
    // 50 lies in the range that both energy switches alter, so a switch wrongly taken as on would
    // change it. The two counters at 1 do the same for the match switch.
    p1() = 50;
    p2() = 50;
    zrv::mem_hu(rdram(), kP1Counter) = 1;
    zrv::mem_hu(rdram(), kP2Counter) = 1;
    const std::vector<uint8_t> before(rdram() + zrv::guest_offset(kFrom), rdram() + zrv::guest_offset(kTo));
    // Arena replacement starts at VI 3000. Below that, the unchanged arena 7 further down would
    // prove nothing about the switch.
    reach_vi(3000);
    zrv_context ctx{};
    ctx.r5 = 0x1234;
    ctx.r10 = 0x5678;
    const zrv_context ctx_before = ctx;

    testing::internal::CaptureStdout();
    apply_test_player_switches(rdram());
    trace_point("main loop");
    trace_vi_framebuffers(rdram(), 0x80400000);
    trace_slots(rdram());
    trace_switches(rdram());
    trace_match_check(rdram());
    EXPECT_EQ(filter_arena_choice(rdram(), 7), 7u);
    EXPECT_EQ(filter_arena_choice(rdram(), 0xFFFFFFFFu), 0xFFFFFFFFu);
    online_exchange_inputs(rdram());
    online_override_seed(&ctx);
    online_publish_tick(rdram());
    online_mark_session(rdram());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const std::vector<uint8_t> after(rdram() + zrv::guest_offset(kFrom), rdram() + zrv::guest_offset(kTo));
    // Compared as a single bool, so a mismatch in this range of about a megabyte does not print
    // vector contents.
    EXPECT_TRUE(before == after);
    EXPECT_EQ(std::memcmp(&ctx, &ctx_before, sizeof ctx), 0);
}

TEST_F(GameHooks, EnergySwitches) {
    struct Case {
        uint16_t p1, p2;          // before
        uint16_t p1_god, p2_weak;  // after, with each switch
    };
    // Energies from 1 to 166 become 166 under the first switch and 1 under the second. 0 and
    // values from 167 up stay as they are, so 165 gives 166 or 1 while 167 remains 167.
    const Case cases[] = {
        {0, 0, 0, 0},        // the fight is over or not yet begun
        {1, 1, 166, 1},
        {2, 2, 166, 1},
        {165, 165, 166, 1},
        {166, 166, 166, 1},
        {167, 167, 167, 167},
        {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
    };
    with("ZRV_TEST_GOD");
    for (const Case& c : cases) {
        p1() = c.p1;
        p2() = c.p2;
        apply_test_player_switches(rdram());
        EXPECT_EQ(p1(), c.p1_god) << c.p1;
        EXPECT_EQ(p2(), c.p2) << "player 2 untouched";
    }
    // with() only adds switches, so the first one has to go before the reset or player 1 would
    // still be raised to 166.
    unsetenv("ZRV_TEST_GOD");
    with("ZRV_TEST_P2WEAK");
    for (const Case& c : cases) {
        p1() = c.p1;
        p2() = c.p2;
        apply_test_player_switches(rdram());
        EXPECT_EQ(p2(), c.p2_weak) << c.p2;
        EXPECT_EQ(p1(), c.p1) << "player 1 untouched";
    }
}

TEST_F(GameHooks, SwitchesAreReadOnceAndPresenceCountsWhateverTheValue) {
    with("ZRV_TEST_GOD", "0");
    p1() = 10;
    apply_test_player_switches(rdram());
    EXPECT_EQ(p1(), 166);
    unsetenv("ZRV_TEST_GOD");  // no effect once read
    p1() = 10;
    apply_test_player_switches(rdram());
    EXPECT_EQ(p1(), 166);
}

TEST_F(GameHooks, TracePointPrintsAtTheFirstThreeAndEveryHundredth) {
    with("ZRV_TRACE");
    testing::internal::CaptureStdout();
    for (int i = 0; i < 250; ++i) {
        trace_point("main loop");
    }
    // A second name starts at #1, which shows that the calls are counted for each name separately.
    trace_point("game init");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[trace] main loop #1\n[trace] main loop #2\n[trace] main loop #3\n"
              "[trace] main loop #100\n[trace] main loop #200\n[trace] game init #1\n");
}

TEST_F(GameHooks, TraceLinesOfFramebuffersAndSlots) {
    with("ZRV_TRACE");
    zrv::mem_wu(rdram(), kFramebuffer0) = 0x80700000;
    zrv::mem_wu(rdram(), kFramebuffer1) = 0x80725800;
    zrv::mem_wu(rdram(), kShownSlot) = 1;
    // All bits set must print as -1: the slot words are shown as signed numbers.
    zrv::mem_wu(rdram(), kPendingSlot) = 0xFFFFFFFF;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 240; ++i) {
        trace_vi_framebuffers(rdram(), 0x80725800);
    }
    std::string out = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (char c : out) {
        lines += c == '\n';
    }
    EXPECT_EQ(lines, 7u);  // counts 1-5, 120 and 240
    EXPECT_EQ(out.substr(0, out.find('\n') + 1),
              "[vi] #1 current fb 0x80725800  fb0 0x80700000 fb1 0x80725800  shown 1 pending -1\n");
    EXPECT_NE(out.find("[vi] #120 "), std::string::npos);
    EXPECT_NE(out.find("[vi] #240 "), std::string::npos);

    for (uint32_t i = 0; i < kSlotWords.size(); ++i) {
        // Gives word i the value -1 - i, so the printed order also proves which address each
        // column comes from.
        zrv::mem_wu(rdram(), kSlotWords[i]) = uint32_t(-1 - int32_t(i));
    }
    zrv::mem_wu(rdram(), kSlotExtra) = 3;
    testing::internal::CaptureStdout();
    trace_slots(rdram());
    trace_slots(rdram());  // within the second: nothing
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[slots] -1 -2 -3 -4 -5  (0x80169B40 = 3)\n");
}

TEST_F(GameHooks, SwitchTracePrintsChangesOfTheInputWord) {
    with("ZRV_TRACE_SWITCHES");
    testing::internal::CaptureStdout();
    // The low half belongs to player 1 and the high half to player 2, so 0x00108000 prints P1 8000
    // and P2 0010. The leading 0 prints nothing because it equals the starting state, and repeats
    // are silent, which leaves two lines for six calls.
    const uint32_t words[] = {0, 0x00108000, 0x00108000, 0x00108000, 0, 0};
    for (uint32_t w : words) {
        zrv::mem_wu(rdram(), kInputWords) = w;
        trace_switches(rdram());
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[switch] P1 8000 P2 0010\n[switch] P1 0000 P2 0000\n");
}

TEST_F(GameHooks, MatchTestSetsTheCounterOnceBothPlayersAreAtOne) {
    struct Case {
        const char* value;
        uint16_t expected;
    };
    // The counter holds 16 bits, so 70000 is stored as 70000 - 65536 = 4464, while the printed
    // line keeps the full 70000. Leading blanks and trailing letters are tolerated, and text
    // without a number counts as 0.
    for (const Case& c : {Case{"7", 7}, Case{"abc", 0}, Case{"  70000x", uint16_t(70000)}}) {
        with("ZRV_TEST_MATCHES", c.value);
        zrv::mem_hu(rdram(), kMatchCounter) = 99;
        zrv::mem_hu(rdram(), kP1Counter) = 1;
        zrv::mem_hu(rdram(), kP2Counter) = 0;
        testing::internal::CaptureStdout();
        trace_match_check(rdram());
        // With player 2 still at 0 the hook must neither write the counter nor use up its single
        // chance.
        EXPECT_EQ(zrv::mem_hu(rdram(), kMatchCounter), 99) << c.value;
        zrv::mem_hu(rdram(), kP2Counter) = 1;
        trace_match_check(rdram());
        EXPECT_EQ(zrv::mem_hu(rdram(), kMatchCounter), c.expected) << c.value;
        zrv::mem_hu(rdram(), kMatchCounter) = 42;
        trace_match_check(rdram());  // at most once per run
        EXPECT_EQ(zrv::mem_hu(rdram(), kMatchCounter), 42) << c.value;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "[test] match counter set to " + std::to_string(hooks::parse_lenient_int(c.value)) + "\n");
    }
}

TEST_F(GameHooks, TraceOfMatchesAndArenasFollowsTheEnvironmentAtEveryCall) {
    reach_vi(1);
    zrv::mem_hu(rdram(), kMatchCounter) = 3;
    zrv::mem_hu(rdram(), kP1Counter) = 1;
    zrv::mem_hu(rdram(), kP2Counter) = 2;
    zrv::mem_hu(rdram(), kMatchFlag) = 1;
    testing::internal::CaptureStdout();
    trace_match_check(rdram());
    setenv("ZRV_TRACE", "", 1);  // without a reset
    trace_match_check(rdram());
    // The full word 0x10005 comes back unchanged, but the trace shows only its low half, arena 5.
    EXPECT_EQ(filter_arena_choice(rdram(), 0x10005), 0x10005u);
    const std::string vi = std::to_string(hooks::vi_count());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[matches] check: counter 3, players 1/2, flag 1 (VI " + vi + ")\n[stage] arena 5 (VI " + vi + ")\n");
}

TEST_F(GameHooks, TestStagesCycleThroughTheTableFromVi3000) {
    setenv("ZRV_TEST_STAGES", "0", 1);
    reset_for_testing();
    testing::internal::CaptureStdout();
    // An earlier test in the same process may already have pushed the count past 3000, so this
    // check runs only when it still can.
    if (hooks::vi_count() < 3000) {
        EXPECT_EQ(filter_arena_choice(rdram(), 5), 5u);  // too early
    }
    reach_vi(3000);
    // This call must not use up a table entry either, since the picks below start at the table's
    // first arena.
    EXPECT_EQ(filter_arena_choice(rdram(), 29), 29u);  // not an arena the cycle replaces
    std::vector<uint32_t> picked;
    // Two picks more than the table holds show the wrap back to its first entries, 0 and 2.
    for (size_t i = 0; i < kTestArenas.size() + 2; ++i) {
        picked.push_back(filter_arena_choice(rdram(), 6));
    }
    std::vector<uint32_t> expected(kTestArenas.begin(), kTestArenas.end());
    expected.push_back(0);
    expected.push_back(2);
    EXPECT_EQ(picked, expected);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "[stage] test arena 0 (game chose 6)\n");

    // The value is the index where the cycle starts: the first pick is entry 21, arena 26. The
    // rejected 0x1FFFF does not advance the cycle, and the next pick wraps to arena 0.
    with("ZRV_TEST_STAGES", "21");
    testing::internal::CaptureStdout();
    EXPECT_EQ(filter_arena_choice(rdram(), 28), 26u);
    EXPECT_EQ(filter_arena_choice(rdram(), 0x1FFFF), 0x1FFFFu);  // low half above 28
    EXPECT_EQ(filter_arena_choice(rdram(), 1), 0u);
    testing::internal::GetCapturedStdout();
}

TEST_F(GameHooks, GameYieldDeliversAHostMessage) {
    constexpr uint32_t kQueue = 0x80300000, kBuffer = 0x80300100, kOut = 0x80300200;
    guestos::create_message_queue(rdram(), kQueue, kBuffer, 4);
    std::thread poster([] { guestos::enqueue_external_message(kQueue, 0x1234, false, false); });
    // Joining first guarantees that the message is already pending when the yield runs, so the
    // result does not depend on thread timing.
    poster.join();
    game_yield(rdram());
    // Flag 0 makes the receive non-blocking, so an undelivered message fails the test here instead
    // of hanging it, and the assert stops before the output word is read.
    ASSERT_EQ(guestos::receive_message(rdram(), kQueue, kOut, 0), 0);
    EXPECT_EQ(zrv::mem_wu(rdram(), kOut), 0x1234u);
    // With nothing pending it comes back after its short wait.
    game_yield(rdram());
    EXPECT_EQ(guestos::receive_message(rdram(), kQueue, kOut, 0), -1);
}

}  // namespace
