#pragma once
// Shared between the thread, message and timer sources of the OS layer.
#include <cassert>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "guestos/message_queue.h"

namespace guestos::detail {

// The process-wide queue of messages from host threads.
moodycamel::BlockingConcurrentQueue<QueuedMessage>& external_queue();

// A wait asked of a thread that runs no guest thread: fatal.
[[noreturn]] void fatal_wait_without_thread();

// Unwinds the calling thread when the layer is stopping (stop_guest_threads).
void throw_if_stopping();

}  // namespace guestos::detail
