// Stress: guest threads at mixed priorities trading many messages through a
// few small queues, and many timers due together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "guestos_fixture.h"

namespace guestos::test {
namespace {

constexpr int kWorkers = 8;
constexpr int kQueues = 4;
constexpr int32_t kCapacity = 3;
constexpr int kMessages = 100000;
constexpr int kJanitor = kWorkers;  // thread index of the lowest-priority helper
const int32_t kPriorities[kWorkers] = {1, 2, 2, 3, 4, 4, 5, 6};

struct Event {
    uint8_t thread;
    char op;  // 'S' send, 'J' jam, 'R' receive
    uint8_t queue;
    bool ok;
    uint32_t message;
};

// All written by the thread holding the turn only.
std::vector<Event> g_log;
int g_finished = 0;
int g_priority_faults = 0;

void check_priority(uint8_t* rdram) {
    uint32_t head = get_queue_head(rdram, kReadyQueue);
    if (head != 0 && zrv::mem_w(rdram, head + thread_field::priority) >
                         zrv::mem_w(rdram, get_current_thread() + thread_field::priority)) {
        ++g_priority_faults;  // a higher-priority thread was ready while this one ran
    }
}

// The guest send and receive operations, with the log written between the
// core and the yield check.
bool send(uint8_t* rdram, int self, int q, uint32_t message, bool jam, bool block) {
    check_priority(rdram);
    deliver_external_messages(rdram);
    bool ok = message_queue_send(rdram, queue_addr(q), message, jam, block);
    g_log.push_back({uint8_t(self), jam ? 'J' : 'S', uint8_t(q), ok, message});
    check_running_queue(rdram);
    return ok;
}

void receive(uint8_t* rdram, int self, int q, bool block) {
    check_priority(rdram);
    deliver_external_messages(rdram);
    bool ok = message_queue_recv(rdram, queue_addr(q), out_addr(self), block);
    g_log.push_back({uint8_t(self), 'R', uint8_t(q), ok, ok ? zrv::mem_wu(rdram, out_addr(self)) : 0});
    check_running_queue(rdram);
}

void worker(uint8_t* rdram, zrv_context* ctx) {
    const int self = static_cast<int>(arg_of(ctx));
    std::mt19937 rng(1234 + self);
    uint32_t seq = 0;
    const uint32_t quota = kMessages / kWorkers;
    while (seq < quota) {
        int r = static_cast<int>(rng() % 100);
        int q = static_cast<int>(rng() % kQueues);
        if (r < 40) {
            seq += send(rdram, self, q, (uint32_t(self) << 24) | seq, r >= 30, r < 5);
        } else {
            receive(rdram, self, q, r < 50);
        }
    }
    ++g_finished;
}

// Runs only when every worker is blocked or done: unblocks one waiting
// worker per round, and drains the queues at the end.
void janitor(uint8_t* rdram, zrv_context*) {
    for (int i = 0; i < kWorkers; ++i) {
        start_thread(rdram, thread_addr(i));
    }
    uint32_t filler = 0xFF000000u;
    while (g_finished < kWorkers) {
        bool acted = false;
        for (int q = 0; q < kQueues && !acted; ++q) {
            if (!thread_queue_empty(rdram, queue_addr(q) + mesg_queue_field::recv_waiters)) {
                send(rdram, kJanitor, q, filler++, false, false);
                acted = true;
            } else if (!thread_queue_empty(rdram, queue_addr(q) + mesg_queue_field::send_waiters)) {
                receive(rdram, kJanitor, q, false);
                acted = true;
            }
        }
        if (!acted) {
            ADD_FAILURE() << "workers neither done nor waiting";
            break;
        }
    }
    for (int q = 0; q < kQueues; ++q) {
        while (zrv::mem_w(rdram, queue_addr(q) + mesg_queue_field::valid_count) > 0) {
            receive(rdram, kJanitor, q, false);
        }
    }
    g_done.signal();
    pause_self(rdram);
}

using StressTest = TracingTest;

TEST_F(StressTest, MessagesKeepTheirOrderUnderContention) {
    g_log.clear();
    g_log.reserve(4 * kMessages);
    g_finished = 0;
    g_priority_faults = 0;
    for (int q = 0; q < kQueues; ++q) {
        make_queue(q, kCapacity);
    }
    for (int i = 0; i < kWorkers; ++i) {
        create(i, worker, kPriorities[i], static_cast<uint32_t>(i));
    }
    create(kJanitor, janitor, 0);
    start(kJanitor);
    ASSERT_TRUE(g_done.wait(60'000'000));

    EXPECT_EQ(g_priority_faults, 0);
    // Replay the log on a model of each queue: FIFO, jams in front, a fixed
    // capacity. Every receive must get the message the model gives.
    std::deque<uint32_t> model[kQueues];
    size_t worker_sends = 0, received = 0, sent = 0;
    for (size_t i = 0; i < g_log.size(); ++i) {
        const Event& e = g_log[i];
        std::deque<uint32_t>& m = model[e.queue];
        if (e.op == 'R') {
            if (!e.ok) {
                ASSERT_TRUE(m.empty()) << "event " << i << ": a receive failed on a queue holding messages";
                continue;
            }
            ASSERT_FALSE(m.empty()) << "event " << i;
            ASSERT_EQ(e.message, m.front()) << "event " << i << " on queue " << int(e.queue);
            m.pop_front();
            ++received;
            continue;
        }
        if (!e.ok) {
            ASSERT_EQ(m.size(), size_t(kCapacity)) << "event " << i << ": a send failed on a queue with room";
            continue;
        }
        ASSERT_LT(m.size(), size_t(kCapacity)) << "event " << i;
        if (e.op == 'J') {
            m.push_front(e.message);
        } else {
            m.push_back(e.message);
        }
        ++sent;
        worker_sends += e.thread != kJanitor;
    }
    EXPECT_EQ(worker_sends, size_t(kMessages));
    EXPECT_EQ(received, sent);
    for (const auto& m : model) {
        EXPECT_TRUE(m.empty());
    }
}

TEST_F(StressTest, TimersDueTogetherFireByDueCountThenAddress) {
    // 64 timers in 8 groups sharing a due count, armed in a shuffled order
    // while the timer thread is stopped, as with interrupts off: it takes
    // every arming first once it starts, however long the arming took.
    constexpr int kTimers = 64;
    static std::vector<uint32_t> order;
    order.clear();
    make_queue(0, kTimers);
    stop_timer_thread();
    uint64_t base = get_count() + 200 * (kCountsPerSecond / 1000);
    std::vector<int> arm(kTimers);
    for (int i = 0; i < kTimers; ++i) {
        arm[i] = i;
    }
    std::shuffle(arm.begin(), arm.end(), std::mt19937(7));
    struct Due {
        uint64_t value;
        uint32_t timer;
        bool operator<(const Due& o) const { return value != o.value ? value < o.value : timer < o.timer; }
    };
    std::vector<Due> expected;
    for (int i : arm) {
        uint32_t t = timer_addr(i);
        uint64_t value = base + uint64_t((i * 5) % 8) * 47;  // 8 due counts about a microsecond apart
        uint64_t zero = 0;
        std::memcpy(rdram() + zrv::guest_offset(t + timer_field::value), &value, 8);
        std::memcpy(rdram() + zrv::guest_offset(t + timer_field::interval), &zero, 8);
        word(t + timer_field::queue) = queue_addr(0);
        word(t + timer_field::message) = t;
        add_timer(t);
        expected.push_back({value, t});
    }
    std::sort(expected.begin(), expected.end());
    start_timer_thread(rdram());
    create(0, idle_entry, 0);
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               start_thread(rdram, thread_addr(0));
               for (int i = 0; i < kTimers; ++i) {
                   receive_message(rdram, queue_addr(0), out_addr(0), kMesgBlock);
                   order.push_back(zrv::mem_wu(rdram, out_addr(0)));
               }
               g_done.signal();
           },
           5);
    start(1);
    wait_done();
    std::vector<uint32_t> want;
    for (const Due& d : expected) {
        want.push_back(d.timer);
    }
    EXPECT_EQ(order, want);
}

}  // namespace
}  // namespace guestos::test
