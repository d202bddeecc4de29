// Message queues: the ring, blocking and waking by priority, and messages
// from host threads with their keep-or-drop rule.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "guestos_fixture.h"

namespace guestos::test {
namespace {

using zrv::mem_w;
using zrv::mem_wu;

using MessageQueueTest = TracingTest;

// One operation on queue 0 and the result it must give; received messages
// are checked against `value`.
struct Op {
    char kind;  // 'S' send, 'J' jam, 'R' receive into a word, '0' receive discarding
    uint32_t value;
    int32_t result;
};

TEST_F(MessageQueueTest, RingOperationsWithoutBlocking) {
    struct Case {
        const char* name;
        int32_t capacity;
        std::vector<Op> ops;
    };
    const Case cases[] = {
        {"full queue of one refuses send and jam", 1, {{'S', 1, 0}, {'S', 2, -1}, {'J', 3, -1}, {'R', 1, 0}, {'R', 0, -1}}},
        {"jam goes before the oldest", 4, {{'S', 0xA, 0}, {'S', 0xB, 0}, {'J', 0xC, 0}, {'R', 0xC, 0}, {'R', 0xA, 0}, {'R', 0xB, 0}}},
        {"jam at index 0 wraps to the end", 3, {{'J', 5, 0}, {'J', 6, 0}, {'S', 7, 0}, {'R', 6, 0}, {'R', 5, 0}, {'R', 7, 0}}},
        {"receive with no target drops the oldest", 2, {{'S', 1, 0}, {'S', 2, 0}, {'0', 0, 0}, {'R', 2, 0}}},
        {"the ring wraps", 3, {{'S', 1, 0}, {'S', 2, 0}, {'R', 1, 0}, {'S', 3, 0}, {'S', 4, 0}, {'S', 5, -1},
                               {'R', 2, 0}, {'R', 3, 0}, {'R', 4, 0}, {'R', 0, -1}}},
        {"empty queue", 2, {{'R', 0, -1}, {'0', 0, -1}}},
    };
    const uint32_t q = queue_addr(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_queue(0, c.capacity);
        for (size_t i = 0; i < c.ops.size(); ++i) {
            const Op& op = c.ops[i];
            SCOPED_TRACE("op " + std::to_string(i));
            const uint32_t sentinel = 0xDEADBEEF;
            word(out_addr(0)) = sentinel;
            switch (op.kind) {
                case 'S': EXPECT_EQ(send_message(rdram(), q, op.value, 0), op.result); break;
                case 'J': EXPECT_EQ(jam_message(rdram(), q, op.value, 0), op.result); break;
                case 'R':
                    EXPECT_EQ(receive_message(rdram(), q, out_addr(0), 0), op.result);
                    EXPECT_EQ(word(out_addr(0)), op.result == 0 ? op.value : sentinel);
                    break;
                case '0': EXPECT_EQ(receive_message(rdram(), q, 0, 0), op.result); break;
            }
        }
    }
    // The record after the last case: every field where it should be.
    EXPECT_EQ(mem_w(rdram(), q + mesg_queue_field::valid_count), 0);
    EXPECT_EQ(mem_w(rdram(), q + mesg_queue_field::msg_count), 2);
    EXPECT_EQ(mem_wu(rdram(), q + mesg_queue_field::msg_buffer), buffer_addr(0));
    EXPECT_EQ(mem_wu(rdram(), q + mesg_queue_field::recv_waiters), 0u);
    EXPECT_EQ(mem_wu(rdram(), q + mesg_queue_field::send_waiters), 0u);
}

TEST_F(MessageQueueTest, SendWakesTheHighestPriorityReceiver) {
    make_queue(0, 4);
    create(0, idle_entry, 0);
    auto receiver = [](uint8_t* rdram, zrv_context* ctx) {
        receive_message(rdram, queue_addr(0), out_addr(arg_of(ctx)), kMesgBlock);
        trace("R" + std::to_string(arg_of(ctx)) + " got " + std::to_string(mem_wu(rdram, out_addr(arg_of(ctx)))));
    };
    create(5, receiver, 5, 5);
    create(7, receiver, 7, 7);
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               start_thread(rdram, thread_addr(0));
               start_thread(rdram, thread_addr(5));  // runs and blocks
               start_thread(rdram, thread_addr(7));  // runs and blocks
               trace("send");
               send_message(rdram, queue_addr(0), 1, kMesgBlock);
               send_message(rdram, queue_addr(0), 2, kMesgBlock);
               trace("done");
               g_done.signal();
           },
           3);
    start(1);
    wait_done();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"send", "R7 got 1", "R5 got 2", "done"}));
}

int g_finished = 0;
void finish_one() {
    if (++g_finished == 2) {
        g_done.signal();
    }
}

TEST_F(MessageQueueTest, WokenReceiverRunsAtTheSendersYieldOnlyWhenHigher) {
    struct Case {
        int32_t receiver_priority;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {6, {"send", "receiver", "after send"}},
        {5, {"send", "after send", "receiver"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receiver_priority);
        g_trace.clear();
        g_finished = 0;
        make_queue(0, 1);
        create(0, idle_entry, 0);
        create(2,
               [](uint8_t* rdram, zrv_context*) {
                   trace("send");
                   send_message(rdram, queue_addr(0), 1, kMesgBlock);
                   trace("after send");
                   finish_one();
               },
               5);
        create(1,
               [](uint8_t* rdram, zrv_context*) {
                   start_thread(rdram, thread_addr(0));
                   start_thread(rdram, thread_addr(2));  // lower or equal: waits its turn
                   receive_message(rdram, queue_addr(0), 0, kMesgBlock);
                   trace("receiver");
                   finish_one();
               },
               c.receiver_priority);
        start(1);
        wait_done();
        EXPECT_EQ(g_trace, c.trace);
        ASSERT_TRUE(stop_guest_threads(2000));
        reset_guest_threads();
    }
}

TEST_F(MessageQueueTest, BlockingSendWaitsForRoom) {
    make_queue(0, 1);
    create(0, idle_entry, 0);
    create(2,
           [](uint8_t* rdram, zrv_context*) {
               receive_message(rdram, queue_addr(0), out_addr(0), kMesgBlock);
               trace("got " + std::to_string(mem_wu(rdram, out_addr(0))));
               receive_message(rdram, queue_addr(0), out_addr(0), kMesgBlock);
               trace("got " + std::to_string(mem_wu(rdram, out_addr(0))));
               g_done.signal();
           },
           3);
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               start_thread(rdram, thread_addr(0));
               start_thread(rdram, thread_addr(2));
               send_message(rdram, queue_addr(0), 1, kMesgBlock);
               EXPECT_EQ(send_message(rdram, queue_addr(0), 2, 0), -1);
               trace("full");
               send_message(rdram, queue_addr(0), 2, kMesgBlock);  // waits for the receiver
               trace("sent 2");
               EXPECT_EQ(mem_wu(rdram, queue_addr(0) + mesg_queue_field::send_waiters), 0u);
           },
           5);
    start(1);
    wait_done();
    // Receiving 1 wakes the higher sender, which fills the slot before the
    // receiver goes on.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"full", "sent 2", "got 1", "got 2"}));
}

// ---- messages from host threads ----

TEST_F(MessageQueueTest, HostThreadSendPostsAndReturnsZero) {
    make_queue(0, 1);
    EXPECT_EQ(send_message(rdram(), queue_addr(0), 1, 0), 0);  // the entry thread: a guest send
    int32_t results[2] = {-2, -2};
    std::thread host([&] {
        EXPECT_FALSE(is_game_thread());
        results[0] = send_message(rdram(), queue_addr(0), 2, kMesgBlock);
        results[1] = jam_message(rdram(), queue_addr(0), 3, 0);
    });
    host.join();
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(mem_w(rdram(), queue_addr(0) + mesg_queue_field::valid_count), 1);  // untouched
}

TEST_F(MessageQueueTest, FullQueueKeepsOrDropsHostMessagesBySource) {
    // Queue 0 is full; a retrace (dropped when full), a timer (kept) and a
    // message for no queue arrive from host threads. Queue 1 takes a jam.
    make_queue(0, 1);
    make_queue(1, 4);
    EXPECT_EQ(send_message(rdram(), queue_addr(0), 100, 0), 0);
    EXPECT_EQ(send_message(rdram(), queue_addr(1), 10, 0), 0);
    std::thread host([] {
        send_queued_message(queue_addr(0), 200, false, MessageSource::VI);
        send_queued_message(queue_addr(0), 300, false, MessageSource::Timer);
        send_queued_message(0, 400, false, MessageSource::Timer);
        send_queued_message(queue_addr(1), 11, true, MessageSource::SI);
    });
    host.join();
    create(0, idle_entry, 0);
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               start_thread(rdram, thread_addr(0));
               for (int q : {0, 0, 0, 1, 1, 1}) {
                   int32_t r = receive_message(rdram, queue_addr(q), out_addr(0), 0);
                   trace(std::to_string(q) + ":" + (r == 0 ? std::to_string(mem_wu(rdram, out_addr(0))) : "-"));
               }
               g_done.signal();
           },
           5);
    start(1);
    wait_done();
    // The first pass keeps the timer message; it fits on the next pass.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"0:100", "0:300", "0:-", "1:11", "1:10", "1:-"}));
}

TEST_F(MessageQueueTest, OwnBlockingSendAfterAPileOfHostMessagesFindsRoom) {
    // A thread that alone receives from its queue and posts to it after each
    // message it takes (as the frame scheduler does), when host messages
    // piled up while it did not run: four retraces fill the queue (two more
    // are dropped) and a task message is kept for a later pass. Having taken
    // one, its blocking send finds room for its own message; the kept
    // message, delivered first, once filled the slot, and the thread waited
    // on its own queue for good.
    make_queue(0, 4);
    std::thread host([] {
        for (uint32_t n = 1; n <= 6; ++n) {
            send_queued_message(queue_addr(0), n, false, MessageSource::VI);
        }
        send_queued_message(queue_addr(0), 100, false, MessageSource::SP);
    });
    host.join();
    create(0, idle_entry, 0);
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               start_thread(rdram, thread_addr(0));
               receive_message(rdram, queue_addr(0), out_addr(0), kMesgBlock);
               trace("got " + std::to_string(mem_wu(rdram, out_addr(0))));
               EXPECT_EQ(send_message(rdram, queue_addr(0), 50, kMesgBlock), 0);
               trace("sent 50");
               while (receive_message(rdram, queue_addr(0), out_addr(0), 0) == 0) {
                   trace("got " + std::to_string(mem_wu(rdram, out_addr(0))));
               }
               g_done.signal();
           },
           5);
    start(1);
    wait_done();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"got 1", "sent 50", "got 2", "got 3", "got 4", "got 50", "got 100"}));
}

// A host message waiting goes in before a guest thread's own: 100 then 50.
// Before a blocking send into its own queue a sender lets host messages fill
// all but one slot (the retraces past that are dropped, a task message
// kept), so its own message still fits and the kept one comes after it. A
// send that does not block finds the queue as the host messages leave it.
struct SendOrderCase {
    const char* name;
    int32_t capacity;
    std::vector<std::pair<uint32_t, MessageSource>> host;
    std::vector<std::string> received;
    int32_t flag = kMesgBlock;
    int32_t sent = 0;
};

void PrintTo(const SendOrderCase& c, std::ostream* os) { *os << c.name; }

class HostMessagesBeforeAGuestSend : public TracingTest, public ::testing::WithParamInterface<SendOrderCase> {};

// The case the guest thread's entry sends with.
const SendOrderCase* g_case = nullptr;

TEST_P(HostMessagesBeforeAGuestSend, WhileASlotIsLeftForItsOwn) {
    const SendOrderCase& c = GetParam();
    make_queue(0, c.capacity);
    std::thread host([&] {
        for (const auto& [message, source] : c.host) {
            send_queued_message(queue_addr(0), message, false, source);
        }
    });
    host.join();
    create(0, idle_entry, 0);
    g_case = &c;
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               start_thread(rdram, thread_addr(0));
               trace("send " + std::to_string(send_message(rdram, queue_addr(0), 50, g_case->flag)));
               while (receive_message(rdram, queue_addr(0), out_addr(0), 0) == 0) {
                   trace(std::to_string(mem_wu(rdram, out_addr(0))));
               }
               g_done.signal();
           },
           5);
    start(1);
    wait_done();
    std::vector<std::string> expected = {"send " + std::to_string(c.sent)};
    expected.insert(expected.end(), c.received.begin(), c.received.end());
    EXPECT_EQ(g_trace, expected);
}

INSTANTIATE_TEST_SUITE_P(
    MessageQueueTest, HostMessagesBeforeAGuestSend,
    ::testing::Values(SendOrderCase{"RoomToSpare", 4, {{100, MessageSource::SP}}, {"100", "50"}},
                      SendOrderCase{"ARetraceWaiting", 2, {{100, MessageSource::VI}}, {"100", "50"}},
                      SendOrderCase{"HostMessagesWouldTakeTheLastSlot",
                                    3,
                                    {{1, MessageSource::VI},
                                     {2, MessageSource::VI},
                                     {3, MessageSource::VI},
                                     {100, MessageSource::SP}},
                                    {"1", "2", "50", "100"}},
                      SendOrderCase{"OneSlotBlockingKeepsATaskMessage", 1, {{100, MessageSource::SP}}, {"50", "100"}},
                      SendOrderCase{"OneSlotBlockingDropsARetrace", 1, {{100, MessageSource::VI}}, {"50"}},
                      SendOrderCase{"OneSlotNotBlockingAfterATaskMessage",
                                    1,
                                    {{100, MessageSource::SP}},
                                    {"100"},
                                    0,
                                    -1},
                      SendOrderCase{"OneSlotNotBlockingAfterARetrace", 1, {{100, MessageSource::VI}}, {"100"}, 0, -1}),
    [](const ::testing::TestParamInfo<SendOrderCase>& info) { return std::string(info.param.name); });

// Steps between the guest threads and the posting host thread.
moodycamel::LightweightSemaphore g_step;

TEST_F(MessageQueueTest, IdleAndBusyWaitLoopsDeliverHostMessages) {
    // A receiver blocked behind an idle thread gets a host message through
    // pause_self; a busy-waiting thread gets one through the pump.
    while (g_step.tryWait()) {
    }
    make_queue(0, 2);
    make_queue(1, 2);
    create(0, idle_entry, 0);
    create(2,
           [](uint8_t* rdram, zrv_context*) {
               receive_message(rdram, queue_addr(0), out_addr(0), kMesgBlock);
               trace("blocked got " + std::to_string(mem_wu(rdram, out_addr(0))));
               g_step.signal();
           },
           7);
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               start_thread(rdram, thread_addr(0));
               start_thread(rdram, thread_addr(2));  // blocks at once
               int rounds = 0;
               while (receive_message(rdram, queue_addr(1), out_addr(1), 0) != 0) {
                   if (rounds == 0) {
                       g_step.signal();  // busy-waiting now
                   }
                   pump_external_messages_and_yield(rdram);
                   ++rounds;
               }
               trace("busy got " + std::to_string(mem_wu(rdram, out_addr(1))));
               g_step.signal();
               // Block too: only the idle thread is left to deliver.
               receive_message(rdram, queue_addr(1), out_addr(1), kMesgBlock);
               trace("blocked got " + std::to_string(mem_wu(rdram, out_addr(1))));
               g_done.signal();
           },
           5);
    start(1);
    std::thread host([] {
        g_step.wait();
        send_queued_message(queue_addr(1), 1, false, MessageSource::SI);
        g_step.wait();
        send_queued_message(queue_addr(0), 2, false, MessageSource::SI);
        g_step.wait();
        send_queued_message(queue_addr(1), 3, false, MessageSource::SI);
    });
    host.join();
    wait_done();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"busy got 1", "blocked got 2", "blocked got 3"}));
}

}  // namespace
}  // namespace guestos::test
