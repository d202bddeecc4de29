#pragma once
// Shared between the thread, message and timer sources of the OS layer.
#include <atomic>
#include <cassert>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "guestmem/guest_memory.h"
#include "guestos/message_queue.h"
#include "guestos/threads.h"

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
inline SleepingQueue<QueuedMessage>& external_queue() {
    // Never destroyed: host threads may post until the process ends.
    static auto* queue = new SleepingQueue<QueuedMessage>();
    return *queue;
}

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

// Set by stop_guest_threads; read at every scheduling point.
extern std::atomic<bool> g_stopping;
// Drops the calling thread's turn and unwinds it.
[[noreturn]] void stop_here();
// Unwinds the calling thread when the layer is stopping (stop_guest_threads).
inline void throw_if_stopping() {
    if (g_stopping.load()) [[unlikely]] {
        stop_here();
    }
}

// ---- the turn's state and the thread queues, inline for the message
// operations, which block and wake threads on every hand-over ----

// The guest thread this host thread runs (0: none), whether it is a game
// thread, and its context (null: none).
extern thread_local constinit uint32_t t_current_thread;
extern thread_local constinit bool t_is_game_thread;
extern thread_local constinit UltraThreadContext* t_context;
// The ready queue's head word: only the thread holding the turn reads or
// writes it.
extern uint32_t g_ready_queue_head;

inline uint32_t& next_of(uint8_t* rdram, uint32_t t) { return zrv::mem_wu(rdram, t + thread_field::next); }
inline int32_t& priority_of(uint8_t* rdram, uint32_t t) { return zrv::mem_w(rdram, t + thread_field::priority); }
inline uint32_t& queue_of(uint8_t* rdram, uint32_t t) { return zrv::mem_wu(rdram, t + thread_field::queue); }
inline uint16_t& state_of(uint8_t* rdram, uint32_t t) { return zrv::mem_hu(rdram, t + thread_field::state); }

inline uint32_t& head_word(uint8_t* rdram, uint32_t queue) {
    return queue == kReadyQueue ? g_ready_queue_head : zrv::mem_wu(rdram, queue);
}

inline void queue_insert(uint8_t* rdram, uint32_t queue, uint32_t t) {
    uint32_t* link = &head_word(rdram, queue);
    int32_t priority = priority_of(rdram, t);
    // In front of the threads of equal priority.
    while (*link != 0 && priority_of(rdram, *link) > priority) {
        link = &next_of(rdram, *link);
    }
    next_of(rdram, t) = *link;
    *link = t;
    queue_of(rdram, t) = queue;
}

inline uint32_t queue_pop(uint8_t* rdram, uint32_t queue) {
    uint32_t& head = head_word(rdram, queue);
    uint32_t t = head;
    head = next_of(rdram, t);
    queue_of(rdram, t) = 0;
    return t;
}

// Puts t on the ready queue.
inline void schedule(uint8_t* rdram, uint32_t t) {
    queue_insert(rdram, kReadyQueue, t);
    state_of(rdram, t) = 1;
}

// The yield check: gives the turn to the ready queue's head if it has a
// strictly higher priority than the calling thread.
inline void yield_check(uint8_t* rdram) {
    throw_if_stopping();
    uint32_t self = t_current_thread;
    if (self == 0) {
        return;  // the game entry thread has no record to yield with
    }
    uint32_t head = g_ready_queue_head;
    if (head != 0 && priority_of(rdram, head) > priority_of(rdram, self)) [[unlikely]] {
        swap_to_thread(rdram, queue_pop(rdram, kReadyQueue));
    }
}

}  // namespace guestos::detail
