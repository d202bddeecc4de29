#pragma once
// Shared between the thread, message and timer sources of the OS layer.
#include <cassert>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "guestos/message_queue.h"

namespace guestos::detail {

// The layer's queues between host threads wake their consumers a few hundred
// times a second, mostly after long waits: a waiting consumer sleeps at once
// instead of spinning first.
struct SleepingQueueTraits : moodycamel::ConcurrentQueueDefaultTraits {
    static const int MAX_SEMA_SPINS = 0;
};
template <typename T>
using SleepingQueue = moodycamel::BlockingConcurrentQueue<T, SleepingQueueTraits>;

// The process-wide queue of messages from host threads.
SleepingQueue<QueuedMessage>& external_queue();

// A wait asked of a thread that runs no guest thread: fatal.
[[noreturn]] void fatal_wait_without_thread();

// Unwinds the calling thread when the layer is stopping (stop_guest_threads).
void throw_if_stopping();

}  // namespace guestos::detail
