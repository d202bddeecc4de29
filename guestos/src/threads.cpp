#include "guestos/threads.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "guestos/error_handling.h"
#include "guestos/message_queue.h"
#include "guestos/timers.h"
#include "guestos/turn_signal.h"
#include "internal.h"
#include "platform/clock.h"
#include "platform/faults.h"
#include "platform/thread.h"
#include "guestmem/guest_memory.h"
#include "guestos/runtime_callbacks.h"

namespace guestos {
namespace detail {
// Read at every scheduling point by every guest thread: its own line.
alignas(64) std::atomic<bool> g_stopping{false};

thread_local constinit uint32_t t_current_thread = 0;
thread_local constinit bool t_is_game_thread = false;
thread_local constinit UltraThreadContext* t_context = nullptr;

// Written at every hand-over, so it keeps a cache line to itself.
alignas(64) uint32_t g_ready_queue_head = 0;
}  // namespace detail

namespace {

using detail::g_ready_queue_head;
using detail::g_stopping;
using detail::head_word;
using detail::next_of;
using detail::priority_of;
using detail::queue_of;
using detail::state_of;
using detail::t_context;
using detail::t_current_thread;
using detail::t_is_game_thread;

// True while this guest thread holds the turn.
thread_local bool t_holds_turn = false;

threads::callbacks_t g_callbacks;

// Shutdown: g_turns counts the turns that exist, held or on their way to a
// thread: a hand-over passes a turn on, a start from the entry thread makes
// one, and a thread that sees g_stopping ends its own. A destroyed thread is
// woken without a turn and touches no guest memory.
alignas(64) std::atomic<int> g_turns{0};

struct Cleaner {
    detail::SleepingQueue<UltraThreadContext*> queue;
    std::thread thread;
    std::mutex mutex;  // running and the choice between cleaner and detaching
    bool running = false;
    std::atomic<bool> stop{false};
};
Cleaner& cleaner() {
    static Cleaner* c = new Cleaner();  // never destroyed: threads may still post at exit
    return *c;
}

int32_t& id_of(uint8_t* rdram, uint32_t t) { return zrv::mem_w(rdram, t + thread_field::id); }
uint32_t& stack_of(uint8_t* rdram, uint32_t t) { return zrv::mem_wu(rdram, t + thread_field::stack); }

// Raised under the live threads' mutex by every change of their contexts;
// read at every hand-over, written only when threads come and go: its own
// line.
alignas(64) std::atomic<uint64_t> g_context_generation{0};

// The record keeps its context pointer where the layout puts it, but guest
// or mod code can write over it: host code only uses the contexts it made,
// looked up by record address.
struct LiveThreads {
    std::mutex mutex;
    std::unordered_map<uint32_t, UltraThreadContext*> contexts;
    std::unordered_set<uint32_t> reported;

    // A direct-mapped copy of the recent lookups, so a switch between a few
    // threads reads one slot instead of the map; it follows every change.
    struct Recent {
        uint32_t record = 0;  // 0: empty (no record lives at guest address 0)
        UltraThreadContext* context = nullptr;
    };
    static constexpr uint32_t kRecentSlots = 64;
    std::array<Recent, kRecentSlots> recent{};

    static uint32_t slot_of(uint32_t t) { return (t >> 3) % kRecentSlots; }

    UltraThreadContext* find(uint32_t t) {
        Recent& r = recent[slot_of(t)];
        if (r.record == t && t != 0) {
            return r.context;
        }
        auto it = contexts.find(t);
        UltraThreadContext* live = it == contexts.end() ? nullptr : it->second;
        r = {t, live};
        return live;
    }
    void update(uint32_t t, UltraThreadContext* ctx) {
        g_context_generation.fetch_add(1, std::memory_order_release);
        if (ctx != nullptr) {
            contexts[t] = ctx;
        } else {
            contexts.erase(t);
        }
        Recent& r = recent[slot_of(t)];
        if (r.record == t) {
            r.context = ctx;
        }
    }
    void clear() {
        g_context_generation.fetch_add(1, std::memory_order_release);
        contexts.clear();
        recent.fill(Recent{});
    }
};
LiveThreads& live_threads() {
    static LiveThreads* l = new LiveThreads();  // never destroyed, like the cleaner
    return *l;
}

// The context a host thread looked up last, good while no context changed
// since: a steady hand-over between two threads then takes no lock.
struct LastLookup {
    uint32_t record = 0;
    UltraThreadContext* context = nullptr;
    uint64_t generation = 0;
};
thread_local LastLookup t_last_lookup;

uint64_t record_context_word(uint8_t* rdram, uint32_t t) {
    uint64_t word;
    std::memcpy(&word, rdram + zrv::guest_offset(t + thread_field::context), sizeof(word));
    return word;
}

// context_of's look-up in the live threads, when the last one doesn't hold.
[[gnu::noinline]] UltraThreadContext* look_up_context(uint32_t t, uint64_t stored) {
    LiveThreads& l = live_threads();
    std::lock_guard lock(l.mutex);
    UltraThreadContext* live = l.find(t);
    t_last_lookup = {t, live, g_context_generation.load(std::memory_order_relaxed)};
    if (stored != reinterpret_cast<uintptr_t>(live) && l.reported.insert(t).second) {
        std::fprintf(stderr,
                     "[WARN] The guest thread record at 0x%08X holds a context the runtime did not make for it "
                     "(overwritten by guest code?); %s\n",
                     t, live != nullptr ? "its own context is used" : "it is not resumed");
    }
    return live;
}

// The live context of the thread at t, or null when it has none (finished,
// destroyed, never created). A record whose pointer is not the one made for
// it is reported once.
inline UltraThreadContext* context_of(uint8_t* rdram, uint32_t t) {
    const uint64_t stored = record_context_word(rdram, t);
    const LastLookup& last = t_last_lookup;
    if (last.context != nullptr && t == last.record && stored == reinterpret_cast<uintptr_t>(last.context) &&
        g_context_generation.load(std::memory_order_acquire) == last.generation) [[likely]] {
        return last.context;
    }
    return look_up_context(t, stored);
}

void set_context(uint8_t* rdram, uint32_t t, UltraThreadContext* ctx) {
    std::memcpy(rdram + zrv::guest_offset(t + thread_field::context), &ctx, sizeof(ctx));
    LiveThreads& l = live_threads();
    std::lock_guard lock(l.mutex);
    l.update(t, ctx);
    l.reported.erase(t);
}

// Host side only: the thread's context is about to be deleted.
void forget_context(uint32_t t, UltraThreadContext* ctx) {
    LiveThreads& l = live_threads();
    std::lock_guard lock(l.mutex);
    if (l.find(t) == ctx) {
        l.update(t, nullptr);
    }
}

// A turn that comes back within this long is waited for by spinning while
// most turns do: a quick hand-over between guest threads then needs no sleep
// in the OS, which costs more processor time than the spin on both sides.
constexpr auto kTurnSpin = std::chrono::microseconds(8);
// Two threads passing the turn while both sleep see it come back only after
// the other's wake-up, never within a spin. Now and then a thread that does
// not spin spins this long instead (about twice the OS's wake-up): when that
// catches the turn it spins again, and so does its partner, whose turns then
// come back quickly.
constexpr auto kProbeSpin = std::chrono::microseconds(50);
constexpr int kProbeEvery = 256;
// The score rises by half the way to the top on every turn a spin would
// have caught and falls by an eighth on every other: a thread spins while
// at least some one in five of its turns come back within the spin.
constexpr int kScoreTop = 256;
constexpr int kSpinScore = 128;

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void score_turn(UltraThreadContext* c, bool quick) {
    if (quick) {
        c->spin_score += (kScoreTop - c->spin_score) / 2;
    } else {
        c->spin_score -= c->spin_score / 8;
    }
}

// Spins until the turn comes or the deadline passes.
bool spin_for_turn(UltraThreadContext* c, int64_t until_ns) {
    do {
        for (int i = 0; i < 16; ++i) {
            cpu_relax();
            if (c->running.tryWait()) {
                return true;
            }
        }
    } while (platform::steady_now_ns() < until_ns);
    return false;
}

// Takes one count of the thread's run semaphore: spins for it first while
// spins mostly catch its turns, else sleeps at once.
void take_turn(UltraThreadContext* c) {
    if (c->running.tryWait()) {
        return;
    }
    const int64_t start = platform::steady_now_ns();
    if (c->spin_score >= kSpinScore) {
        const bool caught = spin_for_turn(c, start + std::chrono::nanoseconds(kTurnSpin).count());
        score_turn(c, caught);
        if (!caught) {
            c->running.wait();
        }
        return;
    }
    if (++c->waits_since_probe >= kProbeEvery) {
        c->waits_since_probe = 0;
        if (spin_for_turn(c, start + std::chrono::nanoseconds(kProbeSpin).count())) {
            c->spin_score = kScoreTop;
            return;
        }
        c->running.wait();
        return;
    }
    // A stamp of 0 after the wake: the turn came before the giver saw the
    // request, at once.
    c->given_at.store(0, std::memory_order_relaxed);
    c->wants_stamp.store(true, std::memory_order_seq_cst);
    c->running.wait();
    c->wants_stamp.store(false, std::memory_order_relaxed);
    const int64_t given = c->given_at.load(std::memory_order_relaxed);
    score_turn(c, given == 0 || given - start < std::chrono::nanoseconds(kTurnSpin).count());
}

// Wakes the thread waiting in take_turn on next.
void pass_turn(UltraThreadContext* next) {
    // An exchange: the line comes for writing, and the signal finds it here.
    if (next->wants_stamp.exchange(false, std::memory_order_seq_cst)) {
        next->given_at.store(platform::steady_now_ns(), std::memory_order_relaxed);
    }
    next->running.signal();
}

// The turn leaves this thread for next: this thread touches guest memory no
// more until resumed.
void give_turn(UltraThreadContext* next) {
    t_holds_turn = false;
    pass_turn(next);
}

// The calling thread's turn ends without going to another thread.
void drop_turn() {
    if (t_holds_turn) {
        t_holds_turn = false;
        g_turns.fetch_sub(1);
    }
}

// A finished host thread goes to the cleaner; once the cleaner has stopped
// (shutdown) it detaches itself instead.
void retire(UltraThreadContext* ctx) {
    Cleaner& c = cleaner();
    std::lock_guard lock(c.mutex);
    if (c.running) {
        thread_local moodycamel::ProducerToken token(c.queue);
        c.queue.enqueue(token, ctx);
        return;
    }
    ctx->host_thread.detach();
    delete ctx;
}

void guest_thread_func(uint8_t* rdram, uint32_t t, uint32_t entry, uint32_t arg, UltraThreadContext* ctx) {
    platform::ensure_alt_signal_stack();
    t_current_thread = t;
    t_is_game_thread = true;
    t_context = ctx;

    std::string name;
    if (g_callbacks.get_game_thread_name != nullptr) {
        name = g_callbacks.get_game_thread_name(reinterpret_cast<const OSThread*>(rdram + zrv::guest_offset(t)));
    } else {
        name = "Game Thread " + std::to_string(id_of(rdram, t));
    }
    set_native_thread_name(name);
    set_native_thread_priority(2);
    ctx->initialized.signal();

    bool first_turn = false;
    try {
        wait_for_resumed(rdram, ctx);
        first_turn = true;
    } catch (const thread_terminated&) {
        // Destroyed before it ever ran, or the layer stops.
    }
    if (first_turn) {
        try {
            uint32_t sp = stack_of(rdram, t);
            detail::run_thread_entry(rdram, static_cast<int64_t>(static_cast<int32_t>(entry)),
                                     static_cast<int64_t>(static_cast<int32_t>(sp)),
                                     static_cast<int64_t>(static_cast<int32_t>(arg)));
        } catch (const thread_terminated&) {
        }
        // Still holding the turn (the entry returned or the thread destroyed
        // itself): pass it on. A thread destroyed by another does not hold it.
        if (t_holds_turn && g_stopping.load()) {
            drop_turn();
        } else if (t_holds_turn) {
            set_context(rdram, t, nullptr);
            run_next_thread(rdram);
        }
    }
    t_context = nullptr;
    forget_context(t, ctx);
    retire(ctx);
}

void thread_cleaner_func() {
    set_native_thread_name("Thread Cleaner");
    Cleaner& c = cleaner();
    UltraThreadContext* ctx;
    auto reap = [](UltraThreadContext* ctx) {
        if (ctx->host_thread.joinable()) {
            ctx->host_thread.join();
        }
        delete ctx;
    };
    // The stop comes with a null context as its wake, so the cleaner sleeps
    // until there is something to reap instead of looking every 10 ms.
    while (!c.stop.load()) {
        c.queue.wait_dequeue(ctx);
        if (ctx != nullptr) {
            reap(ctx);
        }
    }
    while (c.queue.try_dequeue(ctx)) {
        if (ctx != nullptr) {
            reap(ctx);
        }
    }
}

}  // namespace

namespace threads {
void set_callbacks(const callbacks_t& callbacks) {
    g_callbacks = callbacks;
}
}  // namespace threads

namespace detail {
void fatal_wait_without_thread() {
    error_handling::show_error_message(
        "A guest thread wait was requested on a thread that runs no guest thread (the game entry thread).");
    ZRV_QUICK_EXIT();
}

void stop_here() {
    drop_turn();
    throw thread_terminated();
}

void signal_turn(UltraThreadContext* next) {
    pass_turn(next);
}

void wait_for_turn(UltraThreadContext* self) {
    take_turn(self);
}
}  // namespace detail

// ---- queue primitives ----

uint32_t get_queue_head(uint8_t* rdram, uint32_t queue) {
    return head_word(rdram, queue);
}

bool thread_queue_empty(uint8_t* rdram, uint32_t queue) {
    return head_word(rdram, queue) == 0;
}

uint32_t thread_queue_peek(uint8_t* rdram, uint32_t queue) {
    return head_word(rdram, queue);
}

void thread_queue_insert(uint8_t* rdram, uint32_t queue, uint32_t t) {
    detail::queue_insert(rdram, queue, t);
}

uint32_t thread_queue_pop(uint8_t* rdram, uint32_t queue) {
    return detail::queue_pop(rdram, queue);
}

bool thread_queue_remove(uint8_t* rdram, uint32_t queue, uint32_t t) {
    if (queue == 0) {
        return false;
    }
    for (uint32_t* link = &head_word(rdram, queue); *link != 0; link = &next_of(rdram, *link)) {
        if (*link == t) {
            *link = next_of(rdram, t);
            return true;
        }
    }
    return false;
}

// ---- run queue ----

uint32_t get_current_thread() {
    return t_current_thread;
}

bool is_game_thread() {
    return t_is_game_thread;
}

void set_game_thread_flag() {
    t_is_game_thread = true;
}

void schedule_running_thread(uint8_t* rdram, uint32_t t) {
    detail::schedule(rdram, t);
}

void check_running_queue(uint8_t* rdram) {
    detail::yield_check(rdram);
}

void swap_to_thread(uint8_t* rdram, uint32_t t) {
    UltraThreadContext* self = t_context;
    if (self == nullptr) {
        detail::fatal_wait_without_thread();
    }
    UltraThreadContext* next = context_of(rdram, t);
    if (next == nullptr) {
        return;  // not a live thread: the caller keeps the turn
    }
    schedule_running_thread(rdram, t_current_thread);
    give_turn(next);
    wait_for_resumed(rdram, self);
}

namespace {
// run_next_thread and wait_for_resumed, inline where a thread blocks.
[[gnu::always_inline]] inline void give_turn_to_next(uint8_t* rdram) {
    // Records without a live context are dropped from the queue, never resumed.
    for (;;) {
        if (g_ready_queue_head == 0) [[unlikely]] {
            throw std::runtime_error("No threads left to run!\n");
        }
        uint32_t t = detail::queue_pop(rdram, kReadyQueue);
        if (UltraThreadContext* next = context_of(rdram, t)) [[likely]] {
            give_turn(next);
            return;
        }
    }
}

[[gnu::always_inline]] inline void wait_for_turn_back(uint8_t* rdram, UltraThreadContext* context) {
    take_turn(context);
    // The run queue's head and the thread's own record come next.
    detail::prefetch_for_write(&g_ready_queue_head);
    if (t_current_thread != 0) {
        detail::prefetch_for_write(rdram + zrv::guest_offset(t_current_thread));
    }
    if (context->destroyed.load(std::memory_order_relaxed)) [[unlikely]] {
        // Woken without the turn: the destroyer still holds it.
        throw thread_terminated();
    }
    t_holds_turn = true;
    detail::throw_if_stopping();
}
}  // namespace

void run_next_thread(uint8_t* rdram) {
    give_turn_to_next(rdram);
}

void run_next_thread_and_wait(uint8_t* rdram) {
    UltraThreadContext* self = t_context;
    if (self == nullptr) {
        detail::fatal_wait_without_thread();
    }
    give_turn_to_next(rdram);
    wait_for_turn_back(rdram, self);
}

void wait_for_resumed(uint8_t* rdram, UltraThreadContext* context) {
    wait_for_turn_back(rdram, context);
}

void pump_external_messages_and_yield(uint8_t* rdram) {
    wait_for_external_message(rdram, 1);
    check_running_queue(rdram);
}

// ---- thread operations ----

void create_thread(uint8_t* rdram, uint32_t t, int32_t id, uint32_t entry, uint32_t arg, uint32_t stack,
                   int32_t priority) {
    next_of(rdram, t) = 0;
    queue_of(rdram, t) = 0;
    priority_of(rdram, t) = priority;
    id_of(rdram, t) = id;
    state_of(rdram, t) = 0;
    stack_of(rdram, t) = stack - 16;
    auto* ctx = new UltraThreadContext();
    set_context(rdram, t, ctx);
    ctx->host_thread = std::thread(guest_thread_func, rdram, t, entry, arg, ctx);
    ctx->initialized.wait();
}

void start_thread(uint8_t* rdram, uint32_t t) {
    // Only created, stopped or waiting-to-start threads are started: a
    // finished or destroyed one is never resumed, and one that is already on
    // a queue (or running) would be linked twice.
    UltraThreadContext* ctx = context_of(rdram, t);
    if (ctx == nullptr || queue_of(rdram, t) != 0 || (t == t_current_thread && t != 0)) {
        return;
    }
    if (t_current_thread != 0) {
        schedule_running_thread(rdram, t);
        check_running_queue(rdram);
        return;
    }
    // From the game entry thread: the thread runs at once.
    state_of(rdram, t) = 1;
    g_turns.fetch_add(1);
    ctx->running.signal();
}

void stop_thread(uint8_t* rdram, uint32_t t) {
    if (t == 0 || t == t_current_thread) {
        run_next_thread_and_wait(rdram);
    }
}

void destroy_thread(uint8_t* rdram, uint32_t t) {
    if (t == 0 || t == t_current_thread) {
        throw thread_terminated();
    }
    uint32_t queue = queue_of(rdram, t);
    if (state_of(rdram, t) != 0 && queue != 0) {
        thread_queue_remove(rdram, queue, t);
    }
    UltraThreadContext* ctx = context_of(rdram, t);
    if (ctx != nullptr) {
        set_context(rdram, t, nullptr);
        ctx->destroyed.store(true, std::memory_order_relaxed);
        ctx->running.signal();
    }
}

void set_thread_priority(uint8_t* rdram, uint32_t t, int32_t priority) {
    uint32_t self = t_current_thread;
    if (t == 0) {
        t = self;
    }
    if (t == 0) {
        return;  // the game entry thread has no record
    }
    if (priority_of(rdram, t) == priority) {
        return;
    }
    priority_of(rdram, t) = priority;
    uint32_t queue = queue_of(rdram, t);
    if (t != self && state_of(rdram, t) != 0 && queue != 0) {
        thread_queue_remove(rdram, queue, t);
        thread_queue_insert(rdram, queue, t);
    }
    check_running_queue(rdram);
}

int32_t get_thread_priority(uint8_t* rdram, uint32_t t) {
    if (t == 0) {
        t = t_current_thread;
    }
    return t == 0 ? 0 : priority_of(rdram, t);
}

int32_t get_thread_id(uint8_t* rdram, uint32_t t) {
    if (t == 0) {
        t = t_current_thread;
    }
    return t == 0 ? 0 : id_of(rdram, t);
}

// ---- native helpers ----

void set_native_thread_name(const std::string& name) {
    platform::set_current_thread_name(name);
}

void set_native_thread_priority(int level) {
    if (level < 0 || level > 4) {
        throw std::runtime_error("Invalid thread priority!");
    }
    platform::set_current_thread_priority(level);
}

// ---- start and shutdown ----

void init_guestos_steps(uint8_t* rdram, const std::function<void()>& start_events,
                        const std::function<void()>& set_audio_frequency) {
    set_game_thread_flag();
    if (start_events) {
        start_events();
    }
    start_timer_thread(rdram);
    if (set_audio_frequency) {
        set_audio_frequency();
    }
    start_thread_cleaner();
}

void start_thread_cleaner() {
    Cleaner& c = cleaner();
    std::lock_guard lock(c.mutex);
    if (c.running) {
        return;
    }
    c.running = true;
    c.stop.store(false);
    c.thread = std::thread(thread_cleaner_func);
}

void join_thread_cleaner_thread() {
    Cleaner& c = cleaner();
    {
        std::lock_guard lock(c.mutex);
        if (!c.running) {
            return;
        }
        c.running = false;
        c.stop.store(true);
    }
    c.queue.enqueue(nullptr);
    c.thread.join();
}

bool stop_guest_threads(int timeout_ms) {
    g_stopping.store(true);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool stopped = true;
    // Messages for no queue wake a thread that waits for host messages (a
    // turn holder, or the game entry thread); they are dropped on delivery.
    while (g_turns.load() != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            stopped = false;
            break;
        }
        enqueue_external_message(0, 0, false, false);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    enqueue_external_message(0, 0, false, false);
    // The timer thread reads and writes timer records.
    stop_timer_thread();
    return stopped;
}

void reset_guest_threads() {
    {
        // Threads left blocked at the stop are never resumed.
        LiveThreads& l = live_threads();
        std::lock_guard lock(l.mutex);
        l.clear();
        l.reported.clear();
    }
    QueuedMessage m;
    while (detail::external_queue().try_dequeue(m)) {
    }
    g_ready_queue_head = 0;
    g_stopping.store(false);
}

}  // namespace guestos
