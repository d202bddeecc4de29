// Guest time and timers.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "guestos_fixture.h"

namespace guestos::test {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr uint64_t kMs = kCountsPerSecond / 1000;

TEST(GuestTime, ConversionsPassThroughWholeMicroseconds) {
    struct ToCount {
        nanoseconds since_start;
        uint64_t count;
    };
    const ToCount to_count[] = {
        {nanoseconds(0), 0},
        {nanoseconds(999), 0},               // below one microsecond
        {nanoseconds(1999), 46},             // 1 us: 46.875 truncated
        {milliseconds(1), 46875},
        {std::chrono::seconds(1), 46875000},
        {microseconds(91625968), 4294967250},  // the last microsecond below 2^32 counts
        {microseconds(91625969), 4294967296},  // the 32-bit count wraps here
    };
    for (const ToCount& c : to_count) {
        EXPECT_EQ(time_to_count(c.since_start), c.count) << c.since_start.count() << " ns";
    }
    EXPECT_EQ(static_cast<uint32_t>(time_to_count(microseconds(91625969))), 0u);

    struct ToTime {
        uint64_t count;
        microseconds since_start;
    };
    const ToTime to_time[] = {
        {0, microseconds(0)},
        {46, microseconds(0)},  // 0.98 us truncated
        {47, microseconds(1)},
        {46875, microseconds(1000)},
        {46875000, microseconds(1000000)},
    };
    for (const ToTime& c : to_time) {
        EXPECT_EQ(count_to_time(c.count) - get_start_time(), c.since_start) << c.count << " counts";
    }
}

TEST(GuestTime, CountFollowsTheSteadyClockAndSetTimeMovesOnlyTime) {
    EXPECT_GT(time_since_start().count(), 0);  // the start point is taken before main
    EXPECT_EQ(get_speed_multiplier(), 1u);

    uint64_t c0 = get_count();
    auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(milliseconds(50));
    uint64_t c1 = get_count();
    auto elapsed = std::chrono::steady_clock::now() - t0;
    // The counts match the time that passed (plus the truncations).
    EXPECT_GE(c1 - c0 + 2, 50 * kMs);
    EXPECT_LE(c1 - c0, time_to_count(elapsed) + 100);

    set_time(0);
    uint64_t g0 = get_time();
    std::this_thread::sleep_for(milliseconds(1));
    uint64_t g1 = get_time();
    EXPECT_LT(g0, 100 * kMs);  // starts again from 0
    EXPECT_LT(g0, g1);
    EXPECT_GE(g1, kMs);
    EXPECT_LT(g1, 500 * kMs);
    EXPECT_GE(get_count(), c1);  // the count itself is not moved
    set_time(get_count());
}

TEST(GuestTime, SleepUntil) {
    auto t0 = std::chrono::steady_clock::now();
    sleep_until(t0 - milliseconds(100));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, milliseconds(100));
    sleep_until(t0 + microseconds(2500));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, microseconds(2500));
}

// ---- timers, received by a guest thread ----

// Counts at which messages of queue 0 were received, and the messages.
std::vector<uint64_t> g_received_at;
std::vector<uint32_t> g_received;
void (*g_body)(uint8_t* rdram) = nullptr;

uint32_t receive_blocking(uint8_t* rdram) {
    receive_message(rdram, queue_addr(0), out_addr(0), kMesgBlock);
    g_received_at.push_back(get_count());
    g_received.push_back(zrv::mem_wu(rdram, out_addr(0)));
    return g_received.back();
}

// Messages that arrive within ms, without blocking.
int drain_for(uint8_t* rdram, int ms) {
    std::this_thread::sleep_for(milliseconds(ms));
    int n = 0;
    while (receive_message(rdram, queue_addr(0), out_addr(0), 0) == 0) {
        ++n;
    }
    return n;
}

class TimersTest : public TracingTest {
protected:
    void SetUp() override {
        TracingTest::SetUp();
        g_received_at.clear();
        g_received.clear();
        make_queue(0, 16);
    }

    // Runs body on a guest thread of priority 5, with an idle thread.
    void run(void (*body)(uint8_t* rdram)) {
        g_body = body;
        create(0, idle_entry, 0);
        create(1,
               [](uint8_t* rdram, zrv_context*) {
                   start_thread(rdram, thread_addr(0));
                   g_body(rdram);
                   g_done.signal();
               },
               5);
        start(1);
        wait_done();
    }

    void fill(uint32_t timer, uint64_t value, uint32_t message) {
        std::memcpy(rdram() + zrv::guest_offset(timer + timer_field::value), &value, 8);
        uint64_t zero = 0;
        std::memcpy(rdram() + zrv::guest_offset(timer + timer_field::interval), &zero, 8);
        word(timer + timer_field::queue) = queue_addr(0);
        word(timer + timer_field::message) = message;
    }
};

TEST_F(TimersTest, ZeroCountdownAndIntervalFiresOnceAtOnce) {
    run([](uint8_t* rdram) {
        set_timer(rdram, timer_addr(0), 0, 0, queue_addr(0), 7);
        EXPECT_EQ(receive_blocking(rdram), 7u);
        EXPECT_EQ(drain_for(rdram, 30), 0);
    });
}

TEST_F(TimersTest, OneShotFiresAfterItsCountdownNeverEarly) {
    static uint64_t value;
    run([](uint8_t* rdram) {
        set_timer(rdram, timer_addr(0), kMs, 0, queue_addr(0), 1);
        std::memcpy(&value, rdram + zrv::guest_offset(timer_addr(0) + timer_field::value), 8);
        receive_blocking(rdram);
        EXPECT_EQ(drain_for(rdram, 20), 0);
    });
    ASSERT_EQ(g_received_at.size(), 1u);
    EXPECT_GE(g_received_at[0], value);
    EXPECT_LT(g_received_at[0], value + 1000 * kMs);
    // The record holds what it was armed with.
    uint64_t interval;
    std::memcpy(&interval, rdram() + zrv::guest_offset(timer_addr(0) + timer_field::interval), 8);
    EXPECT_EQ(interval, 0u);
    EXPECT_EQ(word(timer_addr(0) + timer_field::queue), queue_addr(0));
    EXPECT_EQ(word(timer_addr(0) + timer_field::message), 1u);
}

TEST_F(TimersTest, PeriodicTimerRepeatsUntilStopped) {
    static uint64_t armed_at;
    run([](uint8_t* rdram) {
        armed_at = get_count();
        set_timer(rdram, timer_addr(0), 0, kMs, queue_addr(0), 3);
        for (int i = 0; i < 6; ++i) {
            receive_blocking(rdram);
        }
        stop_timer(timer_addr(0));
        // A one-shot armed after the stop fires after the stop is applied;
        // what the periodic timer posted before that comes first.
        set_timer(rdram, timer_addr(1), 0, 0, queue_addr(0), 99);
        while (receive_blocking(rdram) != 99) {
        }
        EXPECT_EQ(drain_for(rdram, 30), 0);  // and nothing after it
    });
    ASSERT_GE(g_received_at.size(), 7u);
    for (size_t i = 0; i < 6; ++i) {
        // Each period counts from the previous firing: firing n is at least
        // n periods after arming.
        EXPECT_GE(g_received_at[i], armed_at + (i + 1) * kMs) << i;
    }
}

TEST_F(TimersTest, WakesBeforeTheDueTimeNeitherFireNorLoseTheTimer) {
    // Every action wakes the timer thread before the timer is due; stopping
    // timers that are not armed does nothing else.
    static uint64_t value;
    run([](uint8_t* rdram) {
        set_timer(rdram, timer_addr(0), 20 * kMs, 0, queue_addr(0), 4);
        std::memcpy(&value, rdram + zrv::guest_offset(timer_addr(0) + timer_field::value), 8);
        for (int i = 0; i < 40; ++i) {
            stop_timer(timer_addr(5));
            std::this_thread::sleep_for(microseconds(250));
        }
        EXPECT_EQ(receive_blocking(rdram), 4u);
    });
    ASSERT_EQ(g_received_at.size(), 1u);
    EXPECT_GE(g_received_at[0], value);
}

// CPU ticks (user + system) the timer thread has used so far.
long timer_thread_ticks() {
    DIR* d = opendir("/proc/self/task");
    long ticks = -1;
    while (dirent* e = d != nullptr ? readdir(d) : nullptr) {
        const std::string task = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(task + "/comm");
        std::string name;
        if (!std::getline(comm, name) || name != "Timer Thread") {
            continue;
        }
        std::ifstream stat(task + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string f;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14) utime = std::stol(f);
            if (i == 15) stime = std::stol(f);
        }
        ticks = utime + stime;
    }
    if (d != nullptr) closedir(d);
    return ticks;
}

// Countdowns and periods so far off that the due count or its conversion
// would wrap: the timers stay armed without firing, the timer thread sleeps,
// and a near timer still fires.
TEST_F(TimersTest, FarOffTimersNeitherFireNorSpin) {
    run([](uint8_t* rdram) {
        set_timer(rdram, timer_addr(0), ~0ull, 0, queue_addr(0), 1);
        set_timer(rdram, timer_addr(1), 1ull << 60, 0, queue_addr(0), 2);
        set_timer(rdram, timer_addr(2), 0, ~0ull, queue_addr(0), 3);
        std::this_thread::sleep_for(milliseconds(20));
        const long before = timer_thread_ticks();
        ASSERT_GE(before, 0);
        EXPECT_EQ(drain_for(rdram, 300), 0);
        EXPECT_LE(timer_thread_ticks() - before, 3);  // a spinning thread takes about 30
        set_timer(rdram, timer_addr(3), kMs, 0, queue_addr(0), 4);
        EXPECT_EQ(receive_blocking(rdram), 4u);
    });
}

TEST_F(TimersTest, ArmingAgainReplacesTheOldDueTime) {
    run([](uint8_t* rdram) {
        set_timer(rdram, timer_addr(0), 100 * kMs, 0, queue_addr(0), 1);
        set_timer(rdram, timer_addr(0), 2 * kMs, 0, queue_addr(0), 2);
        EXPECT_EQ(receive_blocking(rdram), 2u);
        EXPECT_EQ(drain_for(rdram, 150), 0);
    });
}

TEST_F(TimersTest, EqualDueCountsFireInAddressOrder) {
    // Armed in the order given, due in 200 ms except timer 6, due earlier,
    // while the timer thread is stopped, as with interrupts off: it takes
    // every arming first once it starts, however long the arming took.
    stop_timer_thread();
    uint64_t due = get_count() + 200 * kMs;
    struct Arm {
        int timer;
        uint64_t value;
    };
    const Arm arms[] = {{5, due}, {2, due}, {6, due - kMs}, {4, due}, {3, due + kMs}};
    for (const Arm& a : arms) {
        fill(timer_addr(a.timer), a.value, static_cast<uint32_t>(a.timer));
        add_timer(timer_addr(a.timer));
    }
    start_timer_thread(rdram());
    run([](uint8_t* rdram) {
        for (int i = 0; i < 5; ++i) {
            receive_blocking(rdram);
        }
    });
    EXPECT_EQ(g_received, (std::vector<uint32_t>{6, 2, 4, 5, 3}));
}

}  // namespace
}  // namespace guestos::test
