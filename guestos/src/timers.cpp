#include "guestos/timers.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <set>
#include <thread>
#include <unordered_map>
#include <variant>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "guestos/message_queue.h"
#include "guestos/threads.h"
#include "platform/faults.h"
#include "guestmem/guest_memory.h"
#include "internal.h"

namespace guestos {
namespace {

using clock = std::chrono::steady_clock;

const clock::time_point& start_time() {
    static const clock::time_point start = clock::now();
    return start;
}
// Taken while static data is initialised, before main.
[[maybe_unused]] const clock::time_point& g_start_at_init = start_time();

std::atomic<int64_t> g_time_offset{0};

struct AddTimerAction {
    uint32_t timer;
};
struct RemoveTimerAction {
    uint32_t timer;
};
using TimerAction = std::variant<AddTimerAction, RemoveTimerAction>;

struct TimerThread {
    detail::SleepingQueue<TimerAction> actions;
    std::thread thread;
    std::atomic<bool> stop{false};
};
TimerThread& timer_thread() {
    static TimerThread* t = new TimerThread();  // never destroyed
    return *t;
}

// The timer record's words are shared by the arming guest thread and the
// timer thread, so both reach them atomically. A 64-bit field is one
// host-order value, but a record need only be 4-byte aligned: it is reached
// as its two 32-bit halves, low half first in host order.
uint32_t load_u32(uint8_t* rdram, uint32_t address) {
    return std::atomic_ref<uint32_t>(zrv::mem_wu(rdram, address)).load(std::memory_order_relaxed);
}
void store_u32(uint8_t* rdram, uint32_t address, uint32_t value) {
    std::atomic_ref<uint32_t>(zrv::mem_wu(rdram, address)).store(value, std::memory_order_relaxed);
}
uint64_t load_u64(uint8_t* rdram, uint32_t address) {
    return uint64_t(load_u32(rdram, address)) | uint64_t(load_u32(rdram, address + 4)) << 32;
}
void store_u64(uint8_t* rdram, uint32_t address, uint64_t value) {
    store_u32(rdram, address, uint32_t(value));
    store_u32(rdram, address + 4, uint32_t(value >> 32));
}

// A due count, saturated: a timer too far off to ever fall due stays armed
// instead of wrapping round to now.
uint64_t due_after(uint64_t now, uint64_t counts) {
    return counts > UINT64_MAX - now ? UINT64_MAX : now + counts;
}

// Whole microseconds since the start at which the count reaches `count`
// (rounded up), in 128 bits so that no count wraps.
uint64_t count_to_us_ceil(uint64_t count) {
    constexpr uint64_t per_ms = kCountsPerSecond / 1000;
    const unsigned __int128 us = ((unsigned __int128)count * 1000 + per_ms - 1) / per_ms;
    return us > UINT64_MAX ? UINT64_MAX : uint64_t(us);
}

// The longest single wait of the timer thread: a farther due time is waited
// for in rounds (each ends early at an action anyway).
constexpr int64_t kMaxWaitUs = 3'600'000'000;  // an hour

// The timer thread's view of an armed timer, taken when the arming action is
// applied: the set stays ordered even when the game rewrites a record that is
// still armed.
struct Armed {
    uint64_t value;
    uint32_t timer;
    bool operator<(const Armed& o) const { return value != o.value ? value < o.value : timer < o.timer; }
};
struct ArmedTimer {
    uint64_t value;
    uint64_t interval;
    uint32_t queue;
    uint32_t message;
};

class ActiveSet {
public:
    explicit ActiveSet(uint8_t* rdram) : rdram_(rdram) {}

    void apply(const TimerAction& action) {
        if (const auto* add = std::get_if<AddTimerAction>(&action)) {
            uint32_t t = add->timer;
            remove(t);  // armed again: its old place goes
            ArmedTimer a{load_u64(rdram_, t + timer_field::value), load_u64(rdram_, t + timer_field::interval),
                         load_u32(rdram_, t + timer_field::queue), load_u32(rdram_, t + timer_field::message)};
            timers_.emplace(t, a);
            order_.insert(Armed{a.value, t});
        } else {
            remove(std::get<RemoveTimerAction>(action).timer);
        }
    }

    bool empty() const { return order_.empty(); }
    const Armed& first() const { return *order_.begin(); }

    void fire(const Armed& due) {
        ArmedTimer a = timers_.at(due.timer);
        order_.erase(order_.begin());
        send_queued_message(a.queue, a.message, false, MessageSource::Timer);
        if (a.interval == 0) {
            timers_.erase(due.timer);
            return;
        }
        // The period counts from the firing, not from the previous due time.
        a.value = due_after(get_count(), a.interval);
        store_u64(rdram_, due.timer + timer_field::value, a.value);
        timers_[due.timer] = a;
        order_.insert(Armed{a.value, due.timer});
    }

private:
    void remove(uint32_t t) {
        auto it = timers_.find(t);
        if (it != timers_.end()) {
            order_.erase(Armed{it->second.value, t});
            timers_.erase(it);
        }
    }

    uint8_t* rdram_;
    std::set<Armed> order_;
    std::unordered_map<uint32_t, ArmedTimer> timers_;
};

void timer_thread_func(uint8_t* rdram) {
    platform::ensure_alt_signal_stack();  // it reads guest records: a bad one is reported
    set_native_thread_name("Timer Thread");
    set_native_thread_priority(3);
    TimerThread& tt = timer_thread();
    ActiveSet set(rdram);
    TimerAction action;
    while (!tt.stop.load()) {
        // Every waiting action first.
        if (tt.actions.try_dequeue(action)) {
            set.apply(action);
            continue;
        }
        if (set.empty()) {
            tt.actions.wait_dequeue(action);
            set.apply(action);
            continue;
        }
        Armed due = set.first();
        uint64_t now = get_count();
        if (now >= due.value) {
            set.fire(due);
            continue;
        }
        // Up to the first microsecond at which the count has reached the due
        // value. A wait that ends early comes back here and waits again.
        const uint64_t due_us = count_to_us_ceil(due.value);
        const auto now_us = std::chrono::floor<std::chrono::microseconds>(time_since_start()).count();
        int64_t left = kMaxWaitUs;
        if (due_us < uint64_t(now_us) + uint64_t(kMaxWaitUs)) {
            left = int64_t(due_us) - now_us;
        }
        if (tt.actions.wait_dequeue_timed(action, left > 0 ? left : 0)) {
            set.apply(action);
        }
    }
}

}  // namespace

clock::time_point get_start_time() {
    return start_time();
}

std::chrono::nanoseconds time_since_start() {
    return clock::now() - start_time();
}

uint32_t get_speed_multiplier() {
    return 1;
}

uint64_t time_to_count(std::chrono::nanoseconds since_start) {
    int64_t us = since_start.count() / 1000;
    return static_cast<uint64_t>(us) * (kCountsPerSecond / 1000) / 1000;
}

clock::time_point count_to_time(uint64_t count) {
    // In 128 bits: counts past 2^64 / 1000 would wrap.
    const unsigned __int128 us = (unsigned __int128)count * 1000 / (kCountsPerSecond / 1000);
    const auto room = std::chrono::duration_cast<std::chrono::microseconds>(clock::time_point::max() - start_time());
    if (us >= (unsigned __int128)room.count()) {
        return clock::time_point::max();
    }
    return start_time() + std::chrono::microseconds(int64_t(us));
}

uint64_t get_count() {
    return time_to_count(time_since_start());
}

uint64_t get_time() {
    return get_count() - static_cast<uint64_t>(g_time_offset.load(std::memory_order_relaxed));
}

void set_time(uint64_t time) {
    g_time_offset.store(static_cast<int64_t>(get_count() - time), std::memory_order_relaxed);
}

void set_timer(uint8_t* rdram, uint32_t timer, uint64_t countdown, uint64_t interval, uint32_t mq,
               uint32_t message) {
    uint64_t now = get_count();
    store_u64(rdram, timer + timer_field::value, due_after(now, countdown != 0 ? countdown : interval));
    store_u64(rdram, timer + timer_field::interval, interval);
    store_u32(rdram, timer + timer_field::queue, mq);
    store_u32(rdram, timer + timer_field::message, message);
    add_timer(timer);
}

namespace {
void post_action(const TimerAction& action) {
    thread_local moodycamel::ProducerToken token(timer_thread().actions);
    timer_thread().actions.enqueue(token, action);
}
}  // namespace

void add_timer(uint32_t timer) {
    post_action(AddTimerAction{timer});
}

void stop_timer(uint32_t timer) {
    post_action(RemoveTimerAction{timer});
}

void start_timer_thread(uint8_t* rdram) {
    TimerThread& tt = timer_thread();
    if (tt.thread.joinable()) {
        return;
    }
    tt.stop.store(false);
    tt.thread = std::thread(timer_thread_func, rdram);
}

void stop_timer_thread() {
    TimerThread& tt = timer_thread();
    if (!tt.thread.joinable()) {
        return;
    }
    tt.stop.store(true);
    post_action(RemoveTimerAction{0});  // wakes it
    tt.thread.join();
    TimerAction action;
    while (tt.actions.try_dequeue(action)) {
    }
}

void sleep_milliseconds(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void sleep_until(clock::time_point when) {
    auto now = clock::now();
    if (when > now) {
        std::this_thread::sleep_for(std::chrono::ceil<std::chrono::milliseconds>(when - now));
    }
}

}  // namespace guestos
