// Controller reading: player assignment, the timer delay's tuning and its
// bounds, the two controller threads, read and query completion with their
// retries, against fakes of the runtime's calls.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "fake_clock.h"
#include "recompiled/funcs.h"
#include "guestmem/guest_memory.h"

using namespace kit;

namespace {

constexpr uint32_t kStatus = 0x802AECD0, kPads = 0x802AECE0, kRaw = 0x802AEDB0;
// The player list exists twice: assignment writes kCount and kPorts, while the read completion
// goes by kReadCount and kReadPorts. Setting one pair in a test does not change the other.
constexpr uint32_t kCount = 0x802AEDD0, kPorts = 0x802AEDD8, kReadCount = 0x802AECFC, kReadPorts = 0x802AED00;
constexpr uint32_t kBusy = 0x802AED08, kReadsLeft = 0x802AED28, kRetries = 0x802AEDE0;
// These three are 64-bit tick values. For the retrace and end times, zero means that none was
// noted.
constexpr uint32_t kDelay = 0x802AED98, kRetraceTime = 0x802AEDA0, kEndTime = 0x802AEDA8;
constexpr uint32_t kTimerA = 0x802AED58, kTimerB = 0x802AED78, kTimerSelect = 0x800F784C;
constexpr uint32_t kStep = 0x800F7848, kRate = 0x800F7D50;
// Two queues drive the two threads: the timer's messages ask for a read, and the controller
// queue's messages report that a read or query has ended.
constexpr uint32_t kContQueue = 0x80169F00, kTimerQueue = 0x80169F50;
constexpr uint64_t kClockRate = 46875000;  // the console's counter rate

// Multiplies before dividing to keep the fraction as long as possible. 1000 us is exactly 46875
// ticks, so whole milliseconds add up without error, while 13666 us is cut from 640593.75 to
// 640593.
uint64_t ticks(uint64_t us) { return us * kClockRate / 1000000; }

// A reference to the fake clock's own variable, so moving it in a test moves the time the code
// under test reads.
uint64_t& g_now = g_fake_now;
int g_receives_left = 0;  // the blocking receive ends the thread after these
struct Timer {
    uint32_t record, queue, message;
    uint64_t countdown, interval;
};
std::vector<Timer> g_timers;

}  // namespace

extern "C" void osSetTimer_zrv(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("osSetTimer_zrv", rdram, ctx);
    // The 64-bit countdown needs an even register pair, so it skips r5 and arrives in r6 and r7,
    // high word first. The interval, queue and message follow on the stack from +0x10.
    auto stack = [&](uint32_t off) { return uint32_t(zrv::mem_wu(rdram, ctx->r29 + off)); };
    g_timers.push_back({uint32_t(ctx->r4), stack(0x18), stack(0x1C),
                        (uint64_t(uint32_t(ctx->r6)) << 32) | uint32_t(ctx->r7),
                        (uint64_t(stack(0x10)) << 32) | stack(0x14)});
    fakes().leave("osSetTimer_zrv", ctx);
}
extern "C" void osRecvMesg_zrv(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("osRecvMesg_zrv", rdram, ctx);
    // The thread routines loop forever, so an exception is the way out. With 2, two receives
    // return and the third throws; it has been recorded by then, so it still appears in the list
    // of calls.
    if (g_receives_left-- == 0) {
        throw GuestExit{"osRecvMesg_zrv", uint32_t(ctx->r4)};
    }
    fakes().leave("osRecvMesg_zrv", ctx);
}
ZRV_FAKE(osContStartReadData_zrv)
ZRV_FAKE(osContGetReadData_zrv)
ZRV_FAKE(osContStartQuery_zrv)
ZRV_FAKE(osContGetQuery_zrv)

namespace {

class Controllers : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_timers.clear();
        // Also keeps differences such as g_now minus a slack well above zero, which would
        // otherwise read as no time noted.
        g_now = 0x1'0000'0000ull;  // the high word matters too
        zrv::store_u64(m.rdram(), kRate, kClockRate);
        zrv::store_u64(m.rdram(), kDelay, ticks(13666));
        m.w(kReadsLeft) = 60;
        // Error 8 means that no controller answered, so a test starts with all four ports empty
        // and connects the ones it needs.
        for (uint32_t port = 0; port < 4; ++port) set_status(port, 8);
    }

    uint64_t u64(uint32_t a) const { return zrv::load_u64(m.rdram(), a); }
    void set_u64(uint32_t a, uint64_t v) const { zrv::store_u64(m.rdram(), a, v); }
    void set_status(uint32_t port, uint8_t error) const { m.bu(kStatus + 4 * port + 3) = error; }
    // Writes one 6-byte pad record as the runtime's read would leave it. The stick values are
    // stored as plain bytes, -5 as 0xFB, so the code under test has to extend their sign.
    void set_pad(uint32_t port, uint16_t buttons, int8_t x, int8_t y, uint8_t error) const {
        const uint32_t pad = kPads + 6 * port;
        m.hu(pad) = buttons;
        m.bu(pad + 2) = uint8_t(x);
        m.bu(pad + 3) = uint8_t(y);
        m.bu(pad + 4) = error;
    }
    // The position in the list is the player and the value is the port: {2, 0} gives player 0 the
    // third port.
    void set_players(std::vector<uint32_t> ports) const {
        m.w(kReadCount) = uint32_t(ports.size());
        for (size_t p = 0; p < ports.size(); ++p) m.w(kReadPorts + 4 * uint32_t(p)) = ports[p];
    }
    struct Raw {
        uint32_t buttons;
        int32_t x, y;
        uint32_t fresh;
        bool operator==(const Raw&) const = default;
    };
    Raw raw(uint32_t p) const {
        const uint32_t r = kRaw + 16 * p;
        return {m.w(r), int32_t(m.w(r + 4)), int32_t(m.w(r + 8)), m.w(r + 12)};
    }
    size_t count(const char* name) const { return fakes().calls_of(name).size(); }

    GameMemory m;
    Caller caller{m};
};

TEST_F(Controllers, PlayersAreTheFirstTwoConnectedPorts) {
    struct Case {
        std::array<uint8_t, 4> errors;
        uint32_t count;
        std::vector<uint32_t> ports;
    } cases[] = {
        {{8, 8, 0, 8}, 1, {2}},  // one pad, third port
        {{8, 8, 8, 0}, 1, {3}},  // one pad, last port
        {{0, 0, 0, 0}, 2, {0, 1}},
        {{8, 0, 8, 0}, 2, {1, 3}},
        {{4, 0, 1, 0}, 2, {1, 3}},  // any other code is not connected
        {{8, 8, 8, 8}, 0, {}},      // no controller
    };
    for (const Case& c : cases) {
        // A marker in both slots shows that ports without a player are left unwritten: with one
        // pad, the second slot must still read 0xEEEE.
        m.w(kPorts) = 0xEEEE;
        m.w(kPorts + 4) = 0xEEEE;
        for (uint32_t port = 0; port < 4; ++port) set_status(port, c.errors[port]);
        caller.call(func_800832E8);
        EXPECT_EQ(m.w(kCount), c.count);
        for (size_t p = 0; p < 2; ++p) {
            EXPECT_EQ(m.w(kPorts + 4 * uint32_t(p)), p < c.ports.size() ? c.ports[p] : 0xEEEEu) << p;
        }
    }
}

// No translated caller: read as a count that wraps after 30.
TEST_F(Controllers, StepCounterRunsToThirtyAndWraps) {
    std::vector<uint16_t> seen;
    // Starting at 28 brings the wrap on the third call. 30 itself is still stored, so the cycle
    // has 31 values.
    m.hu(kStep) = 28;
    for (int i = 0; i < 4; ++i) {
        caller.call(func_800838EC);
        seen.push_back(m.hu(kStep));
    }
    EXPECT_EQ(seen, (std::vector<uint16_t>{29, 30, 0, 1}));
}

// At a retrace after a read that ended d before it: the delay grows by
// d - 1 ms when d is more than 2 ms, never beyond 13666 us.
TEST_F(Controllers, EarlyReadLengthensTheDelayUpToItsBound) {
    struct Case {
        // Slack is the time from the read's end to the retrace. 8000 + 3000 - 1000 gives 10000 us;
        // 12000 + 5000 - 1000 would be 16000 and is held at 13666.
        uint64_t delay, slack, expected;
    } cases[] = {
        {ticks(8000), ticks(3000), ticks(8000) + ticks(3000) - ticks(1000)},
        {ticks(8000), ticks(2000), ticks(8000)},  // exactly 2 ms: no change
        {ticks(8000), ticks(2000) + 1, ticks(8000) + ticks(2000) + 1 - ticks(1000)},
        {ticks(12000), ticks(5000), ticks(13666)},
        {ticks(5000), ticks(16000), ticks(13666)},
    };
    for (const Case& c : cases) {
        set_u64(kDelay, c.delay);
        set_u64(kEndTime, g_now - c.slack);
        caller.call(func_80083944);
        EXPECT_EQ(u64(kDelay), c.expected) << c.slack;
        EXPECT_EQ(u64(kEndTime), g_now - c.slack) << "the next read clears it";
        ASSERT_FALSE(g_timers.empty());
        // The timer set in the same call already uses the new delay, so tuning has to come before
        // the timer is started.
        EXPECT_EQ(g_timers.back().countdown, c.expected);
    }
}

TEST_F(Controllers, TimerAlternatesRecordsAndPostsToTheTriggerQueue) {
    m.w(kTimerSelect) = 0;
    for (int i = 0; i < 3; ++i) caller.call(func_80083944);
    ASSERT_EQ(g_timers.size(), 3u);
    // The selector is counted up first and its low bit then picks the record: 1 gives B, 2 gives
    // A, 3 gives B. It is not reduced afterwards, hence the 3 at the end.
    EXPECT_EQ(g_timers[0].record, kTimerB);
    EXPECT_EQ(g_timers[1].record, kTimerA);
    EXPECT_EQ(g_timers[2].record, kTimerB);
    for (const Timer& t : g_timers) {
        EXPECT_EQ(t.countdown, ticks(13666));
        // An interval of zero makes the timer fire once; each retrace sets a new one.
        EXPECT_EQ(t.interval, 0u);
        EXPECT_EQ(t.queue, kTimerQueue);
        EXPECT_EQ(t.message, 0u);
    }
    EXPECT_EQ(m.w(kTimerSelect), 3u);
}

// Without an end time, a retrace during a read is noted once.
TEST_F(Controllers, RetraceDuringAReadIsRecordedOnce) {
    caller.call(func_80083944);
    EXPECT_EQ(u64(kRetraceTime), 0u) << "no read under way";
    m.w(kBusy) = 1;
    caller.call(func_80083944);
    EXPECT_EQ(u64(kRetraceTime), g_now);
    const uint64_t first = g_now;
    g_now += ticks(16683);
    caller.call(func_80083944);
    // The first retrace's time has to survive, because the overrun is measured from it when the
    // read ends; a later one would make the read look less late.
    EXPECT_EQ(u64(kRetraceTime), first);
    EXPECT_EQ(u64(kDelay), ticks(13666));
}

// After a clean read overtaken by a retrace: the delay shrinks by the
// overrun plus 1 ms, never below 5000 us.
TEST_F(Controllers, LateReadShortensTheDelayDownToItsBound) {
    struct Case {
        // 10000 - 2000 - 1000 leaves 7000 us. With an overrun of 30000 the amount to take off
        // exceeds the delay, and a plain unsigned subtraction would wrap to a huge value instead
        // of stopping at 5000.
        uint64_t delay, overrun, expected;
    } cases[] = {
        {ticks(10000), ticks(2000), ticks(10000) - ticks(2000) - ticks(1000)},
        {ticks(10000), ticks(4000), ticks(5000)},   // delay - e exactly 5 ms
        {ticks(10000), ticks(4500), ticks(5000)},   // below 5 ms
        {ticks(10000), ticks(9000), ticks(5000)},   // e equal to the delay
        {ticks(10000), ticks(30000), ticks(5000)},  // e beyond the delay
    };
    for (const Case& c : cases) {
        set_u64(kDelay, c.delay);
        set_u64(kRetraceTime, g_now - c.overrun);
        set_u64(kEndTime, 0);
        caller.call(func_80083FA8);
        EXPECT_EQ(u64(kDelay), c.expected) << c.overrun;
        EXPECT_EQ(u64(kEndTime), 0u);
    }
    // With no retrace noted, the routine stores the current time as the end time and leaves the
    // delay alone, so 5000 us remains from the last case. The next retrace then works out its
    // slack from that end time.
    set_u64(kRetraceTime, 0);
    caller.call(func_80083FA8);
    EXPECT_EQ(u64(kEndTime), g_now) << "no retrace came: the end time is kept";
    EXPECT_EQ(u64(kDelay), ticks(5000));
}

TEST_F(Controllers, ReadTriggerStartsReadsOnlyWhenIdle) {
    // Small values other than zero, so that the checks below see both times cleared when a read
    // starts.
    set_u64(kRetraceTime, 5);
    set_u64(kEndTime, 6);
    g_receives_left = 2;
    fakes().on("osRecvMesg_zrv", [](uint8_t* rdram, zrv_context*) {
        // The hook runs before the fake counts down, so a value of 1 marks the second receive, by
        // which time the first message has been handled.
        if (g_receives_left == 1) {
            // The second message finds the read under way.
            EXPECT_EQ(zrv::mem_wu(rdram, kBusy), 1u);
        }
    });
    // Only loads the argument registers. The routine is then called directly, because it never
    // returns and leaves through the exception.
    caller.prepare({0x1234});
    EXPECT_THROW(func_80083BE0(m.rdram(), &caller.ctx()), GuestExit);
    EXPECT_EQ(m.w(kBusy), 1u);
    EXPECT_EQ(u64(kRetraceTime), 0u);
    EXPECT_EQ(u64(kEndTime), 0u);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"osRecvMesg_zrv", "osContStartReadData_zrv",
                                                          "osRecvMesg_zrv", "osRecvMesg_zrv"}));
    for (const FakeCall& c : fakes().calls_of("osRecvMesg_zrv")) {
        EXPECT_EQ(c.a[0], kTimerQueue);
        EXPECT_EQ(c.a[1], 0u);
        // A third argument of 1 makes the receive block, so the thread sleeps until the timer's
        // message arrives.
        EXPECT_EQ(c.a[2], 1u);
    }
    EXPECT_EQ(fakes().calls_of("osContStartReadData_zrv")[0].a[0], kContQueue);
}

TEST_F(Controllers, CompletionThreadEndsReadsThenTheQuery) {
    set_players({});
    // With one read left, the first message ends that read and starts the query at once. The
    // second message is then taken as the query's end, because the count has reached zero.
    m.w(kReadsLeft) = 1;
    m.w(kBusy) = 1;
    g_receives_left = 2;
    caller.prepare({0});
    EXPECT_THROW(func_80083CA4(m.rdram(), &caller.ctx()), GuestExit);
    EXPECT_EQ(fakes().names(),
              (std::vector<std::string>{"osRecvMesg_zrv", "osContGetReadData_zrv", "osGetTime_zrv",
                                        "osContStartQuery_zrv", "osRecvMesg_zrv", "osContGetQuery_zrv",
                                        "osRecvMesg_zrv"}));
    EXPECT_EQ(fakes().calls_of("osRecvMesg_zrv")[0].a[0], kContQueue);
    EXPECT_EQ(m.w(kReadsLeft), 60u);
    EXPECT_EQ(m.w(kBusy), 0u);
}

TEST_F(Controllers, ReadFillsRawRecordsPerPlayersPort) {
    set_players({2, 0});
    set_pad(2, 0x9001, -5, 127, 0);
    set_pad(0, 0x0020, -128, 3, 0);
    m.w(kBusy) = 1;
    // A count left over from earlier failures; a clean read has to reset it to 0, or the next
    // failure would get fewer retries.
    m.w(kRetries) = 2;
    caller.call(func_80083DD8);
    EXPECT_EQ(raw(0), (Raw{0x9001, -5, 127, 1}));
    EXPECT_EQ(raw(1), (Raw{0x0020, -128, 3, 1}));
    EXPECT_EQ(fakes().calls_of("osContGetReadData_zrv")[0].a[0], kPads);
    EXPECT_EQ(u64(kEndTime), g_now) << "the timing update ran";
    EXPECT_EQ(m.w(kRetries), 0u);
    EXPECT_EQ(m.w(kReadsLeft), 59u);
    EXPECT_EQ(m.w(kBusy), 0u);
}

// An absent pad gives an empty fresh record; any other code leaves it
// alone. Three retries, then the fourth failure counts as a finished read
// without the timing update.
TEST_F(Controllers, FailedReadsAreRetriedThreeTimes) {
    set_players({0, 1});
    set_pad(0, 0x8000, 10, 10, 8);
    set_pad(1, 0x4000, 20, 20, 4);
    m.w(kRaw + 16) = 0x1111;  // player 2's record as it was
    m.w(kBusy) = 1;
    // Zero means that no retry is under way, so the first failure sets 3 and starts a read again.
    // The next two count down to 2 and 1, and the fourth finds 1, drops it to 0 and gives up.
    m.w(kRetries) = 0;
    std::vector<uint32_t> retries;
    for (int i = 0; i < 4; ++i) {
        caller.call(func_80083DD8);
        retries.push_back(m.w(kRetries));
    }
    EXPECT_EQ(retries, (std::vector<uint32_t>{3, 2, 1, 0}));
    EXPECT_EQ(raw(0), (Raw{0, 0, 0, 1}));
    EXPECT_EQ(m.w(kRaw + 16), 0x1111u);
    EXPECT_EQ(count("osContStartReadData_zrv"), 3u);
    for (const FakeCall& c : fakes().calls_of("osContStartReadData_zrv")) EXPECT_EQ(c.a[0], kContQueue);
    EXPECT_EQ(count("osGetTime_zrv"), 0u);
    // The four attempts count as a single read, so the way to the next query is shortened by one
    // only.
    EXPECT_EQ(m.w(kReadsLeft), 59u);
    EXPECT_EQ(m.w(kBusy), 0u);
}

// With no controller nothing is read, and the read finishes cleanly.
TEST_F(Controllers, NoPlayersReadNothing) {
    set_players({});
    // The fresh mark must stay 0: without players, no record is written at all.
    m.w(kRaw + 12) = 0;
    m.w(kBusy) = 1;
    caller.call(func_80083DD8);
    EXPECT_EQ(m.w(kRaw + 12), 0u);
    EXPECT_EQ(count("osGetTime_zrv"), 1u);
    EXPECT_EQ(m.w(kBusy), 0u);
}

// The 60th read starts the query and keeps the busy flag, so timer messages
// in between are dropped; the query's end assigns the players again.
TEST_F(Controllers, EverySixtiethReadIsFollowedByAQuery) {
    set_players({0});
    set_pad(0, 0, 0, 0, 0);
    for (int read = 1; read <= 60; ++read) {
        // Set by hand before each round, as the trigger thread does when it starts a read;
        // finishing a read clears it.
        m.w(kBusy) = 1;
        caller.call(func_80083DD8);
        ASSERT_EQ(count("osContStartQuery_zrv"), read == 60 ? 1u : 0u) << read;
    }
    EXPECT_EQ(m.w(kBusy), 1u);
    EXPECT_EQ(m.w(kReadsLeft), 0u);
    EXPECT_EQ(fakes().calls_of("osContStartQuery_zrv")[0].a[0], kContQueue);

    // Lets one timer message through and ends the thread at the next receive. The flag is still
    // set, so that message must not start a read.
    g_receives_left = 1;
    caller.prepare({0});
    EXPECT_THROW(func_80083BE0(m.rdram(), &caller.ctx()), GuestExit);
    EXPECT_EQ(count("osContStartReadData_zrv"), 0u) << "dropped during the query";

    // A pad appears in the second port while the query runs. Only the query's end looks at the
    // status again, so the assignment there has to find it: one player, on port 1.
    set_status(1, 0);
    caller.call(func_80083D18);
    EXPECT_EQ(fakes().calls_of("osContGetQuery_zrv")[0].a[0], kStatus);
    EXPECT_EQ(m.w(kReadsLeft), 60u);
    EXPECT_EQ(m.w(kBusy), 0u);
    EXPECT_EQ(m.w(kCount), 1u);
    EXPECT_EQ(m.w(kPorts), 1u);
}

TEST_F(Controllers, QueryWithErrorFourIsRetriedThreeTimes) {
    set_status(0, 0);
    set_status(3, 4);
    m.w(kBusy) = 1;
    m.w(kReadsLeft) = 0;
    // An impossible number of players as a marker: it has to survive the failed queries, as
    // players are assigned only once the query is accepted or given up.
    m.w(kCount) = 7;
    for (int i = 0; i < 3; ++i) {
        caller.call(func_80083D18);
        EXPECT_EQ(m.w(kCount), 7u) << "not assigned yet";
    }
    EXPECT_EQ(count("osContStartQuery_zrv"), 3u);
    // The same counter as for failed reads, with the same course: 3, 2, 1 over three restarts,
    // then 0 on the fourth call.
    EXPECT_EQ(m.w(kRetries), 1u);
    caller.call(func_80083D18);
    EXPECT_EQ(m.w(kRetries), 0u);
    EXPECT_EQ(count("osContStartQuery_zrv"), 3u);
    // After the last retry the port with error 4 simply counts as not connected, leaving port 0 as
    // the one player.
    EXPECT_EQ(m.w(kCount), 1u);
    EXPECT_EQ(m.w(kReadsLeft), 60u);
    EXPECT_EQ(m.w(kBusy), 0u);
}

}  // namespace
