// Shutdown: once the guest threads (and with them the timer thread) are
// stopped, guest memory can go (its window stays reserved with no access, so any late touch
// would fault and end this test).
#include <gtest/gtest.h>

#include <thread>

#include "guestos_fixture.h"
#include "platform/memory.h"

namespace guestos::test {
namespace {

using ShutdownTest = TracingTest;

TEST_F(ShutdownTest, NothingTouchesGuestMemoryAfterTheStop) {
    make_queue(0, 8);
    make_queue(1, 8);
    create(0, idle_entry, 0);
    // Receives a periodic timer's messages for ever.
    create(1,
           [](uint8_t* rdram, zrv_context*) {
               start_thread(rdram, thread_addr(0));
               start_thread(rdram, thread_addr(2));
               set_timer(rdram, timer_addr(0), 0, kCountsPerSecond / 1000, queue_addr(0), 1);
               for (;;) {
                   receive_message(rdram, queue_addr(0), out_addr(0), kMesgBlock);
               }
           },
           5);
    // Busy-waits on host messages for ever.
    create(2,
           [](uint8_t* rdram, zrv_context*) {
               for (;;) {
                   pump_external_messages_and_yield(rdram);
                   receive_message(rdram, queue_addr(1), out_addr(1), 0);
               }
           },
           3);
    start(1);
    std::thread host([] {
        for (int i = 0; i < 50; ++i) {
            send_queued_message(queue_addr(1), 7, false, MessageSource::SI);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));

    ASSERT_TRUE(stop_guest_threads(2000));  // the timer thread stops with them
    ASSERT_TRUE(platform::release(rdram(), zrv::kGuestWindowSize));
    host.join();  // went on posting meanwhile
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    // The game entry thread's idle loop ends as well, at once.
    EXPECT_THROW(pause_self(rdram()), thread_terminated);
    EXPECT_THROW(pump_external_messages_and_yield(rdram()), thread_terminated);
}

}  // namespace
}  // namespace guestos::test
