// Guest threads: queue primitives, hand-over, preemption, destruction,
// priorities, names and the fatal cases.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "guestos_fixture.h"
#include "platform/thread.h"

namespace guestos::test {
namespace {

using zrv::mem_w;
using zrv::mem_wu;

std::vector<uint32_t> ready_list(uint8_t* rdram) {
    std::vector<uint32_t> out;
    for (uint32_t t = get_queue_head(rdram, kReadyQueue); t != 0; t = mem_wu(rdram, t + thread_field::next)) {
        out.push_back(t);
    }
    return out;
}

using ThreadsTest = TracingTest;

// ---- queue primitives, on records alone ----

TEST_F(ThreadsTest, QueueInsertOrdersByPriorityNewInFrontOfEqual) {
    const uint32_t q = queue_addr(0);
    word(q) = 0;
    struct Case {
        int thread;
        int32_t priority;
    };
    // Inserted in this order; the list must end up as expected.
    const Case cases[] = {{1, 5}, {2, 5}, {3, 9}, {4, 1}, {5, 5}, {6, 9}};
    for (const Case& c : cases) {
        mem_w(rdram(), thread_addr(c.thread) + thread_field::priority) = c.priority;
        thread_queue_insert(rdram(), q, thread_addr(c.thread));
        EXPECT_EQ(word(thread_addr(c.thread) + thread_field::queue), q);
    }
    std::vector<uint32_t> order;
    for (uint32_t t = word(q); t != 0; t = word(t + thread_field::next)) {
        order.push_back(t);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{thread_addr(6), thread_addr(3), thread_addr(5), thread_addr(2),
                                            thread_addr(1), thread_addr(4)}));
    EXPECT_EQ(word(thread_addr(4) + thread_field::next), 0u);

    // Remove from the middle and the end; a thread not on the queue and the
    // queue id 0 yield false and change nothing.
    EXPECT_TRUE(thread_queue_remove(rdram(), q, thread_addr(5)));
    EXPECT_TRUE(thread_queue_remove(rdram(), q, thread_addr(4)));
    EXPECT_FALSE(thread_queue_remove(rdram(), q, thread_addr(7)));
    EXPECT_FALSE(thread_queue_remove(rdram(), 0, thread_addr(6)));
    order.clear();
    for (uint32_t t = word(q); t != 0; t = word(t + thread_field::next)) {
        order.push_back(t);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{thread_addr(6), thread_addr(3), thread_addr(2), thread_addr(1)}));

    // Pop takes the head, clears its queue and leaves its link.
    EXPECT_EQ(thread_queue_peek(rdram(), q), thread_addr(6));
    EXPECT_EQ(thread_queue_pop(rdram(), q), thread_addr(6));
    EXPECT_EQ(word(thread_addr(6) + thread_field::queue), 0u);
    EXPECT_EQ(word(thread_addr(6) + thread_field::next), thread_addr(3));
    EXPECT_EQ(word(q), thread_addr(3));
    for (int i = 0; i < 3; ++i) {
        thread_queue_pop(rdram(), q);
    }
    EXPECT_TRUE(thread_queue_empty(rdram(), q));

    // The ready queue's head word is the runtime's, not guest memory's.
    mem_w(rdram(), thread_addr(1) + thread_field::priority) = 3;
    thread_queue_insert(rdram(), kReadyQueue, thread_addr(1));
    EXPECT_EQ(get_queue_head(rdram(), kReadyQueue), thread_addr(1));
    EXPECT_EQ(word(thread_addr(1) + thread_field::queue), kReadyQueue);
    EXPECT_EQ(word(thread_addr(1) + thread_field::next), 0u);
    thread_queue_pop(rdram(), kReadyQueue);
    EXPECT_TRUE(thread_queue_empty(rdram(), kReadyQueue));
}

TEST_F(ThreadsTest, CreateFillsTheRecordAndDoesNotRun) {
    static bool ran;
    ran = false;
    create(1, [](uint8_t*, zrv_context*) { ran = true; }, 12, 0, 42);
    const uint32_t t = thread_addr(1);
    EXPECT_EQ(word(t + thread_field::next), 0u);
    EXPECT_EQ(word(t + thread_field::queue), 0u);
    EXPECT_EQ(mem_w(rdram(), t + thread_field::priority), 12);
    EXPECT_EQ(mem_w(rdram(), t + thread_field::id), 42);
    EXPECT_EQ(zrv::mem_hu(rdram(), t + thread_field::state), 0);
    EXPECT_EQ(word(t + thread_field::stack), kStackTop - 0x1000u - 16);
    uint64_t context;  // the host pointer, 8 bytes in host order
    std::memcpy(&context, rdram() + zrv::guest_offset(t + thread_field::context), 8);
    EXPECT_NE(context, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ran);
    destroy_thread(rdram(), t);
}

// ---- the entry function's context ----

TEST_F(ThreadsTest, EntryRunsWithArgumentAndStack) {
    static uint64_t seen_arg, seen_sp;
    create(0, idle_entry, 0);
    create(1,
           [](uint8_t* rdram, zrv_context* ctx) {
               seen_arg = ctx->r4;
               seen_sp = ctx->r29;
               start_thread(rdram, thread_addr(0));
               g_done.signal();
           },
           5, 0x80123456u);
    start(1);
    wait_done();
    EXPECT_EQ(seen_arg, 0xFFFFFFFF80123456ull);  // sign-extended like a register
    EXPECT_EQ(seen_sp, 0xFFFFFFFF80000000ull | (kStackTop - 0x1000u - 16));
}

// ---- preemption ----

TEST_F(ThreadsTest, HigherPriorityStartSwitchesAtOnceEqualDoesNot) {
    create(0, idle_entry, 0);
    create(2, [](uint8_t*, zrv_context*) { trace("B"); g_done.signal(); }, 10);
    create(3,
           [](uint8_t* rdram, zrv_context*) {
               trace("C");
               // The starter is the head among the priority-10 threads.
               std::vector<uint32_t> ready = ready_list(rdram);
               EXPECT_EQ(ready, (std::vector<uint32_t>{thread_addr(1), thread_addr(2), thread_addr(0)}));
           },
           11);
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               trace("A1");
               start_thread(rdram, thread_addr(0));
               start_thread(rdram, thread_addr(2));
               trace("A2");
               start_thread(rdram, thread_addr(3));
               trace("A3");
           },
           10);
    start(1);
    wait_done();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"A1", "A2", "C", "A3", "B"}));
    EXPECT_EQ(zrv::mem_hu(rdram(), thread_addr(2) + thread_field::state), 1);
}

TEST_F(ThreadsTest, StoppedThreadRunsAgainWhenStarted) {
    create(0, idle_entry, 0);
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               start_thread(rdram, thread_addr(0));
               start_thread(rdram, thread_addr(2));  // lower: keeps running
               trace("S1 stops");
               stop_thread(rdram, 0);
               trace("S1 again");
           },
           5);
    create(2,
           [](uint8_t* rdram, zrv_context*) {
               trace("S2");
               stop_thread(rdram, thread_addr(1));  // another thread: nothing
               start_thread(rdram, thread_addr(1));
               trace("S2 after");
               g_done.signal();
           },
           3);
    start(1);
    wait_done();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"S1 stops", "S2", "S1 again", "S2 after"}));
}

// A start only makes a created or stopped thread ready: one already on the
// ready queue or a waiting list, a destroyed one and the caller itself stay
// as they are (a second link would make the queue loop, a null context
// would be resumed).
TEST_F(ThreadsTest, StartOfAQueuedFinishedOrRunningThreadChangesNothing) {
    make_queue(0, 2);
    create(0, idle_entry, 0);
    create(2, idle_entry, 3);
    create(3,
           [](uint8_t* rdram, zrv_context*) {
               receive_message(rdram, queue_addr(0), 0, kMesgBlock);
               trace("waiter woke");
           },
           7);
    create(4, [](uint8_t*, zrv_context*) { trace("destroyed ran"); }, 9);
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               start_thread(rdram, thread_addr(0));
               start_thread(rdram, thread_addr(2));
               start_thread(rdram, thread_addr(3));  // runs, blocks on the queue, hands back
               destroy_thread(rdram, thread_addr(4));
               const std::vector<uint32_t> ready = ready_list(rdram);
               start_thread(rdram, thread_addr(2));
               start_thread(rdram, thread_addr(3));
               start_thread(rdram, thread_addr(4));
               start_thread(rdram, thread_addr(1));
               EXPECT_EQ(ready_list(rdram), ready);
               EXPECT_EQ(ready, (std::vector<uint32_t>{thread_addr(2), thread_addr(0)}));
               EXPECT_EQ(mem_wu(rdram, queue_addr(0)), thread_addr(3));
               EXPECT_EQ(mem_wu(rdram, thread_addr(3) + thread_field::next), 0u);
               trace("starter");
               g_done.signal();
           },
           5);
    start(1);
    wait_done();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"starter"}));
    // From the entry thread too: the destroyed thread is not resumed.
    start(4);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g_trace, (std::vector<std::string>{"starter"}));
}

// Guest code that writes over a record's context word does not steer host
// code: the thread keeps its own context, a record the runtime never made a
// context for is not resumed, and each is reported once.
TEST_F(ThreadsTest, ContextWordWrittenByTheGuestIsNotTrusted) {
    create(0, idle_entry, 0);
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               trace("own context");
               start_thread(rdram, thread_addr(0));
               // Never created, with a pointer-like word in its record.
               mem_w(rdram, thread_addr(5) + thread_field::priority) = 20;
               std::memset(rdram + zrv::guest_offset(thread_addr(5) + thread_field::context), 0x5A, 8);
               start_thread(rdram, thread_addr(5));
               start_thread(rdram, thread_addr(5));
               EXPECT_EQ(ready_list(rdram), (std::vector<uint32_t>{thread_addr(0)}));
               g_done.signal();
           },
           5);
    const uint64_t stray = 0x00007F0012345678ull;
    std::memcpy(rdram() + zrv::guest_offset(thread_addr(1) + thread_field::context), &stray, 8);
    testing::internal::CaptureStderr();
    start(1);
    wait_done();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"own context"}));
    EXPECT_NE(err.find("0x80100040 holds a context"), std::string::npos) << err;
    EXPECT_NE(err.find("0x80100140 holds a context"), std::string::npos) << err;
    EXPECT_EQ(err.find("0x80100140 holds a context"), err.rfind("0x80100140 holds a context")) << err;
}

// ---- priorities ----

TEST_F(ThreadsTest, PriorityChangesResortAndYield) {
    create(0, idle_entry, 0);
    create(2, [](uint8_t*, zrv_context*) { trace("H"); }, 9);
    create(3, [](uint8_t*, zrv_context*) { trace("R"); }, 3);
    create(4, [](uint8_t*, zrv_context*) { trace("L"); }, 3);
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               start_thread(rdram, thread_addr(0));
               // Ready without a yield check: the same priority runs none.
               schedule_running_thread(rdram, thread_addr(2));
               set_thread_priority(rdram, 0, 5);
               trace("T same");
               check_running_queue(rdram);  // H runs and ends
               trace("T after H");
               start_thread(rdram, thread_addr(3));
               start_thread(rdram, thread_addr(4));
               EXPECT_EQ(get_thread_priority(rdram, thread_addr(3)), 3);
               // Raising a ready thread above the caller switches to it.
               set_thread_priority(rdram, thread_addr(3), 7);
               trace("T after R");
               // Lowering oneself below a ready thread switches as well.
               set_thread_priority(rdram, 0, 2);
               trace("T last");
               EXPECT_EQ(get_thread_priority(rdram, 0), 2);
               EXPECT_EQ(get_thread_id(rdram, 0), 1);
               g_done.signal();
           },
           5);
    start(1);
    wait_done();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"T same", "H", "T after H", "R", "T after R", "L", "T last"}));
}

TEST_F(ThreadsTest, PriorityOfAThreadWaitingOnAQueueResortsItThere) {
    make_queue(0, 1);
    create(0, idle_entry, 0);
    auto waiter = [](uint8_t* rdram, zrv_context* ctx) {
        receive_message(rdram, queue_addr(0), 0, kMesgBlock);
        trace("W" + std::to_string(arg_of(ctx)));
    };
    create(2, waiter, 4, 2);
    create(3, waiter, 4, 3);
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               start_thread(rdram, thread_addr(0));
               start_thread(rdram, thread_addr(2));
               start_thread(rdram, thread_addr(3));
               set_thread_priority(rdram, 0, 1);  // both run and block
               // The one that blocked last is in front; raising the other
               // moves it ahead.
               EXPECT_EQ(mem_wu(rdram, queue_addr(0)), thread_addr(2));
               set_thread_priority(rdram, thread_addr(3), 6);
               EXPECT_EQ(mem_wu(rdram, queue_addr(0)), thread_addr(3));
               send_message(rdram, queue_addr(0), 1, 0);
               receive_message(rdram, queue_addr(0), 0, 0);  // nothing: taken already
               send_message(rdram, queue_addr(0), 2, 0);
               g_done.signal();
           },
           5);
    start(1);
    wait_done();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"W3", "W2"}));
}

TEST(NativeThreadPriority, OnlyLevelsZeroToFour) {
    for (int level : {0, 1, 2, 3, 4}) {
        EXPECT_NO_THROW(set_native_thread_priority(level));
    }
    for (int level : {-1, 5, 100}) {
        try {
            set_native_thread_priority(level);
            ADD_FAILURE() << "level " << level << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid thread priority!");
        }
    }
}

// ---- destruction ----

TEST_F(ThreadsTest, DestroyedNeverStartedThreadNeverRunsAndIsReaped) {
    static bool ran;
    ran = false;
    int before = host_thread_count();
    create(1, [](uint8_t*, zrv_context*) { ran = true; }, 5);
    EXPECT_EQ(host_thread_count(), before + 1);
    destroy_thread(rdram(), thread_addr(1));
    uint64_t context;
    std::memcpy(&context, rdram() + zrv::guest_offset(thread_addr(1) + thread_field::context), 8);
    EXPECT_EQ(context, 0u);
    EXPECT_TRUE(eventually([&] { return host_thread_count() == before; }));
    EXPECT_FALSE(ran);
    // Destroying it again, or starting it, does nothing.
    destroy_thread(rdram(), thread_addr(1));
    start(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(ran);
}

// Records 8 apart share a slot of the runtime's recent-context lookup, and
// a record destroyed and created again gets a new context: each switch
// must still reach the thread's own live context.
TEST_F(ThreadsTest, SwitchesReachTheLiveContextOfRecordsThatShareALookupSlot) {
    create(0, idle_entry, 0);
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               start_thread(rdram, thread_addr(0));
               trace("T1");
               start_thread(rdram, thread_addr(9));  // higher: runs at once
               trace("T1 back");
               destroy_thread(rdram, thread_addr(9));
               create_thread(rdram, thread_addr(9), 9,
                             entry_of([](uint8_t*, zrv_context*) {
                                 trace("T9 again");
                             }),
                             0, kStackTop - 0x9000u, 6);
               start_thread(rdram, thread_addr(9));
               trace("T1 end");
               g_done.signal();
           },
           5);
    create(9,
           [](uint8_t* rdram, zrv_context*) {
               trace("T9");
               stop_thread(rdram, 0);
           },
           6);
    start(1);
    wait_done();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"T1", "T9", "T1 back", "T9 again", "T1 end"}));
}

TEST_F(ThreadsTest, DestroyingAWaitingThreadUnlinksItAndTheDestroyerKeepsRunning) {
    make_queue(0, 2);
    create(0, idle_entry, 0);
    create(2,
           [](uint8_t* rdram, zrv_context*) {
               receive_message(rdram, queue_addr(0), 0, kMesgBlock);
               trace("W woke");
           },
           5);
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               start_thread(rdram, thread_addr(0));
               start_thread(rdram, thread_addr(2));  // runs, blocks, hands back
               EXPECT_EQ(mem_wu(rdram, queue_addr(0)), thread_addr(2));
               destroy_thread(rdram, thread_addr(2));
               trace("D");
               EXPECT_EQ(mem_wu(rdram, queue_addr(0)), 0u);
               EXPECT_EQ(send_message(rdram, queue_addr(0), 9, 0), 0);
               trace("D sent");
               g_done.signal();
           },
           3);
    int before = host_thread_count();
    start(1);
    wait_done();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"D", "D sent"}));
    EXPECT_EQ(mem_w(rdram(), queue_addr(0) + mesg_queue_field::valid_count), 1);
    EXPECT_TRUE(eventually([&] { return host_thread_count() == before - 2; }));  // the waiter and D are reaped
}

TEST_F(ThreadsTest, DestroyingItselfPassesTheTurn) {
    // By 0 and by its own address.
    for (uint32_t self_arg : {0u, 1u}) {
        g_trace.clear();
        create(0, idle_entry, 0);
        create(2, [](uint8_t*, zrv_context*) { trace("next"); g_done.signal(); }, 2);
        create(1,
               [](uint8_t* rdram, zrv_context* ctx) {
                   start_thread(rdram, thread_addr(0));
                   start_thread(rdram, thread_addr(2));
                   trace("self");
                   destroy_thread(rdram, arg_of(ctx) ? thread_addr(1) : 0);
                   trace("not reached");
               },
               5, self_arg);
        int before = host_thread_count();
        start(1);
        wait_done();
        EXPECT_EQ(g_trace, (std::vector<std::string>{"self", "next"}));
        // The destroyed thread and the finished one are joined by the cleaner.
        EXPECT_TRUE(eventually([&] { return host_thread_count() == before - 2; }));
        ASSERT_TRUE(stop_guest_threads(2000));
        reset_guest_threads();
    }
}

// ---- names ----

TEST_F(ThreadsTest, GuestThreadNames) {
    static std::string name;
    auto record_name = [](uint8_t* rdram, zrv_context*) {
        name = platform::get_current_thread_name();
        start_thread(rdram, thread_addr(0));
        g_done.signal();
    };
    create(0, idle_entry, 0);
    create(1, record_name, 5, 0, 7);
    start(1);
    wait_done();
    EXPECT_EQ(name, "Game Thread 7");
    ASSERT_TRUE(stop_guest_threads(2000));
    reset_guest_threads();

    threads::callbacks_t callbacks;
    callbacks.get_game_thread_name = [](const OSThread* t) {
        // The host pointer to the record: the id word at 0x14.
        int32_t id;
        std::memcpy(&id, reinterpret_cast<const uint8_t*>(t) + thread_field::id, 4);
        return "Fighter " + std::to_string(id);
    };
    threads::set_callbacks(callbacks);
    create(0, idle_entry, 0);
    create(1, record_name, 5, 0, 3);
    start(1);
    wait_done();
    EXPECT_EQ(name, "Fighter 3");
}

// ---- the game entry thread and the fatal cases ----

TEST_F(ThreadsTest, SchedulingCallsOnTheEntryThreadAreHarmless) {
    EXPECT_EQ(get_current_thread(), 0u);
    EXPECT_TRUE(is_game_thread());
    check_running_queue(rdram());
    set_thread_priority(rdram(), 0, 9);
    EXPECT_EQ(get_thread_priority(rdram(), 0), 0);
    EXPECT_EQ(get_thread_id(rdram(), 0), 0);
    // A non-blocking receive is fine there.
    make_queue(0, 1);
    EXPECT_EQ(receive_message(rdram(), queue_addr(0), 0, 0), -1);
}

TEST_F(ThreadsTest, BlockingOnTheEntryThreadIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    make_queue(0, 1);
    EXPECT_EXIT(receive_message(rdram(), queue_addr(0), 0, kMesgBlock), ::testing::ExitedWithCode(1),
                "runs no guest thread");
    EXPECT_EXIT(stop_thread(rdram(), 0), ::testing::ExitedWithCode(1), "runs no guest thread");
}

TEST_F(ThreadsTest, NoThreadLeftToRunIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            create(1, [](uint8_t*, zrv_context*) {}, 5);
            start(1);
            std::this_thread::sleep_for(std::chrono::seconds(5));
        },
        "No threads left to run!");
}

}  // namespace
}  // namespace guestos::test
