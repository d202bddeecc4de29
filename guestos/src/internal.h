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

// Asks for the cache line at p in the state for writing, without waiting
// for it: the turn's next holder fetches the lines the last one wrote all
// at once, instead of one miss after another, each read then written.
inline void prefetch_for_write(const void* p) {
#if defined(__x86_64__)
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p, 1, 3);
#endif
}

// A wait asked of a thread that runs no guest thread: fatal.
[[noreturn]] void fatal_wait_without_thread();

// Unwinds the calling thread when the layer is stopping (stop_guest_threads).
void throw_if_stopping();

}  // namespace guestos::detail
