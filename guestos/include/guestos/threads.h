#pragma once
// Guest threads on host threads. Every guest thread has a host thread of its
// own, and exactly one of them runs at a time: the one holding the turn. The
// turn moves by releasing the next thread's run semaphore and then blocking
// on one's own. The ready queue and the message queues' waiting lists are
// lists linked through the thread records in guest memory, by priority.
#include <atomic>
#include <cassert>  // the queue headers need it
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <thread>

#include <concurrentqueue/concurrentqueue.h>
#include <concurrentqueue/lightweightsemaphore.h>

namespace guestos {

// The guest thread record (only ever reached through guest memory).
struct OSThread;

// Offsets in the guest thread record.
namespace thread_field {
inline constexpr uint32_t next = 0x00;      // next thread of the queue it is on
inline constexpr uint32_t priority = 0x04;  // signed; larger runs first
inline constexpr uint32_t queue = 0x08;     // queue id: head word address, -1 ready, 0 none
inline constexpr uint32_t state = 0x10;     // u16: 0 created, 1 once queued
inline constexpr uint32_t id = 0x14;
inline constexpr uint32_t context = 0x20;   // host pointer (8 bytes, host order)
inline constexpr uint32_t stack = 0x28;     // initial stack pointer
}  // namespace thread_field

// Queue id of the ready queue, whose head word the runtime holds.
inline constexpr uint32_t kReadyQueue = 0xFFFFFFFFu;

// Host side of a guest thread.
struct UltraThreadContext {
    std::thread host_thread;
    // On a cache line of its own with the stamp beside it: the waiting
    // thread may spin on it while the thread holding the turn works on other
    // threads' data. Its own waits never spin: the thread spins first only
    // while a spin would mostly catch its turn (spin_score).
    alignas(64) moodycamel::LightweightSemaphore running{0, 0};  // one count per turn given
    // Set by the waiting thread when it sleeps without spinning: the thread
    // that gives it the turn then leaves the time it gave it (steady clock,
    // ns), so the waiter learns whether a spin would have caught the turn.
    std::atomic<bool> wants_stamp{false};
    std::atomic<int64_t> given_at{0};
    alignas(64) moodycamel::LightweightSemaphore initialized{0, 0};  // released once set up
    // Set by another thread that destroys this one, before it wakes it.
    std::atomic<bool> destroyed{false};
    // The thread's own: a running score (0-256) of how often its turn came
    // back within a spin, and its waits since it last tried a long spin.
    int spin_score = 256;
    int waits_since_probe = 0;
};

// Unwinds a guest thread's host thread.
class thread_terminated : public std::exception {};

namespace threads {
struct callbacks_t {
    using get_game_thread_name_t = std::string(const OSThread* thread);
    get_game_thread_name_t* get_game_thread_name = nullptr;
};
// Stored before any guest thread exists.
void set_callbacks(const callbacks_t& callbacks);
}  // namespace threads

// Thread operations (t = 0 means the caller where noted).
void create_thread(uint8_t* rdram, uint32_t t, int32_t id, uint32_t entry, uint32_t arg, uint32_t stack, int32_t priority);
void start_thread(uint8_t* rdram, uint32_t t);
void stop_thread(uint8_t* rdram, uint32_t t);     // t = 0
void destroy_thread(uint8_t* rdram, uint32_t t);  // t = 0
void set_thread_priority(uint8_t* rdram, uint32_t t, int32_t priority);  // t = 0
int32_t get_thread_priority(uint8_t* rdram, uint32_t t);                 // t = 0
int32_t get_thread_id(uint8_t* rdram, uint32_t t);                       // t = 0

// Run-queue services.
uint32_t get_current_thread();
bool is_game_thread();
// Marks the calling host thread (the game entry thread) as a game thread.
void set_game_thread_flag();
void check_running_queue(uint8_t* rdram);
void schedule_running_thread(uint8_t* rdram, uint32_t t);
void swap_to_thread(uint8_t* rdram, uint32_t t);
void run_next_thread(uint8_t* rdram);
void run_next_thread_and_wait(uint8_t* rdram);
void wait_for_resumed(uint8_t* rdram, UltraThreadContext* context);
// Waits up to 1 ms for one external message, delivers it, then the yield check.
void pump_external_messages_and_yield(uint8_t* rdram);

// Thread queue primitives.
uint32_t get_queue_head(uint8_t* rdram, uint32_t queue);
bool thread_queue_empty(uint8_t* rdram, uint32_t queue);
uint32_t thread_queue_peek(uint8_t* rdram, uint32_t queue);
void thread_queue_insert(uint8_t* rdram, uint32_t queue, uint32_t t);
uint32_t thread_queue_pop(uint8_t* rdram, uint32_t queue);
bool thread_queue_remove(uint8_t* rdram, uint32_t queue, uint32_t t);

// Native thread helpers.
void set_native_thread_name(const std::string& name);
void set_native_thread_priority(int level);  // 0-4; anything else throws

// Start of the OS layer on the game entry thread, in this order: marks the
// caller as a game thread, runs start_events (graphics, task and retrace
// threads), starts the timer thread, runs set_audio_frequency, starts the
// thread cleaner. The events layer's init_guestos(rdram, window) is this call
// with its own two steps.
void init_guestos_steps(uint8_t* rdram, const std::function<void()>& start_events,
                        const std::function<void()>& set_audio_frequency);

// The cleaner joins finished guest host threads and deletes their contexts.
void start_thread_cleaner();
void join_thread_cleaner_thread();

// Shutdown: from now on no guest thread touches guest memory again. Every
// guest thread unwinds at its next scheduling point (the one holding the turn
// is woken if it waits for host messages, and so is the game entry thread);
// blocked threads stay blocked. Then the timer thread is stopped. Returns
// once neither may still touch guest memory, or false when a guest thread
// did not reach a scheduling point within the time-out. Call before guest
// memory is released.
bool stop_guest_threads(int timeout_ms);
// After stop_guest_threads: an empty ready queue and no pending external
// messages, for a fresh set of guest threads.
void reset_guest_threads();

}  // namespace guestos

// Stands for a guest branch to itself (an idle loop): never returns; keeps
// delivering host messages and giving the turn to higher-priority threads.
[[noreturn]] void pause_self(uint8_t* rdram);
