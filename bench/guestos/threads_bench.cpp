// Guest-thread hand-over against a bare pair passing the turn with the same
// signal and wait, and timer lateness.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "cpu_pinning.h"
#include "guestos/message_queue.h"
#include "guestos/threads.h"
#include "guestos/timers.h"
#include "guestos/turn_signal.h"
#include "platform/memory.h"
#include "zrv/game.h"
#include "guestmem/guest_memory.h"
#include "zrv/overlays.h"
#include "zrv/runtime.h"

namespace {

using moodycamel::LightweightSemaphore;

constexpr int kRoundTrips = 10000;  // per benchmark iteration
constexpr uint32_t kThreads = 0x80100000;
constexpr uint32_t kQueues = 0x80200000;
constexpr uint32_t kBuffers = 0x80210000;
constexpr uint32_t kTimers = 0x80300000;
constexpr uint32_t kOut = 0x80400000;

uint8_t* g_rdram = nullptr;

// Guest memory, a current game and the OS layer's threads, once.
void setup_runtime() {
    if (g_rdram != nullptr) {
        guestos::start_timer_thread(g_rdram);  // a benchmark's end stops it
        return;
    }
    g_rdram = static_cast<uint8_t*>(platform::reserve_no_access(zrv::kGuestWindowSize));
    platform::protect_read_write(g_rdram, zrv::kGuestMemorySize);
    zrv::GameEntry game;
    game.display_name = "Guest OS Bench";
    game.game_id = "guestos_bench";
    zrv::register_game(game);
    zrv::connect_os_layer();
    zrv::start_game("guestos_bench", "");
    guestos::MessageQueueControl control;
    control.requeue_timer = true;
    guestos::set_message_queue_control(control);
    guestos::set_game_thread_flag();
    guestos::start_timer_thread(g_rdram);
    guestos::start_thread_cleaner();
}

uint32_t thread_at(int i) { return kThreads + 0x40u * i; }
// Records a cache line apart, as separate threads' data would be: the
// benchmark measures the hand-over, not false sharing of its own layout.
uint32_t queue_at(int i) { return kQueues + 0x40u * i; }
uint32_t out_at(int i) { return kOut + 0x40u * i; }

void create(int i, uint32_t entry, zrv_func_t* fn, int32_t priority) {
    zrv::overlays::add_loaded_function(static_cast<int32_t>(entry), fn);
    guestos::create_thread(g_rdram, thread_at(i), i, entry, 0, 0x80600000u - 0x1000u * i, priority);
}

void idle(uint8_t* rdram, zrv_context*) { pause_self(rdram); }

// Ends a benchmark's guest threads (the blocked ones stay blocked).
void end_guest_threads() {
    guestos::stop_guest_threads(2000);
    guestos::reset_guest_threads();
}

// ---- hand-over ----

// Both pairs run on the same two processors.
void pin_to(int which) {
    bench_pinning::pin_to(0, which);
}

std::atomic<bool> g_quit{false};

// Two host threads passing a turn back and forth with the runtime's own turn
// signal and wait (the same spin, then the same sleep) and nothing of the
// guest scheduling around them; run() does one batch of round trips.
class BarePair {
public:
    BarePair() {
        a_ = std::thread([this] {
            pin_to(0);
            for (;;) {
                go_.wait();
                if (quit_.load()) {
                    return;
                }
                for (int i = 0; i < kRoundTrips; ++i) {
                    guestos::detail::signal_turn(&pong_);
                    guestos::detail::wait_for_turn(&ping_);
                }
                done_.signal();
            }
        });
        b_ = std::thread([this] {
            pin_to(1);
            for (;;) {
                guestos::detail::wait_for_turn(&pong_);
                if (quit_.load()) {
                    return;
                }
                guestos::detail::signal_turn(&ping_);
            }
        });
    }
    ~BarePair() {
        quit_.store(true);
        go_.signal();
        guestos::detail::signal_turn(&pong_);
        a_.join();
        b_.join();
    }
    void run() {
        go_.signal();
        done_.wait();
    }

private:
    // The turns' contexts: only their run semaphores and spin state are used.
    guestos::UltraThreadContext ping_, pong_;
    LightweightSemaphore go_, done_;
    std::atomic<bool> quit_{false};
    std::thread a_, b_;
};

LightweightSemaphore g_go, g_done;

// Two guest threads of equal priority pass one message back and forth
// through two queues of one slot.
void pinger(uint8_t* rdram, zrv_context*) {
    pin_to(0);
    guestos::start_thread(rdram, thread_at(0));
    guestos::start_thread(rdram, thread_at(2));
    for (;;) {
        g_go.wait();  // holds the turn while the host decides
        if (g_quit.load()) {
            return;
        }
        for (int i = 0; i < kRoundTrips; ++i) {
            guestos::send_message(rdram, queue_at(0), 1, guestos::kMesgBlock);
            guestos::receive_message(rdram, queue_at(1), out_at(0), guestos::kMesgBlock);
        }
        g_done.signal();
    }
}

void ponger(uint8_t* rdram, zrv_context*) {
    pin_to(1);
    for (;;) {
        guestos::receive_message(rdram, queue_at(0), out_at(1), guestos::kMesgBlock);
        guestos::send_message(rdram, queue_at(1), 2, guestos::kMesgBlock);
    }
}

class GuestPair {
public:
    GuestPair() {
        setup_runtime();
        g_quit.store(false);
        guestos::create_message_queue(g_rdram, queue_at(0), kBuffers, 1);
        guestos::create_message_queue(g_rdram, queue_at(1), kBuffers + 0x100, 1);
        create(0, 0x80001000, idle, 0);
        create(1, 0x80001004, pinger, 5);
        create(2, 0x80001008, ponger, 5);
        guestos::start_thread(g_rdram, thread_at(1));
    }
    ~GuestPair() {
        g_quit.store(true);
        g_go.signal();
        end_guest_threads();
    }
    void run() {
        g_go.signal();
        g_done.wait();
    }
};

void set_round_trip(benchmark::State& state) {
    state.counters["round_trip"] =
        benchmark::Counter(kRoundTrips, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BarePingPong(benchmark::State& state) {
    BarePair pair;
    for (auto _ : state) {
        pair.run();
    }
    set_round_trip(state);
}
BENCHMARK(BM_BarePingPong)->UseRealTime();

void BM_GuestPingPong(benchmark::State& state) {
    GuestPair pair;
    for (auto _ : state) {
        pair.run();
    }
    set_round_trip(state);
}
BENCHMARK(BM_GuestPingPong)->UseRealTime();

// Both in turns within one run, so that both see the same machine: the
// guest round trip against the bare one.
void BM_HandOverRatio(benchmark::State& state) {
    BarePair bare;
    GuestPair guest;
    using clock = std::chrono::steady_clock;
    clock::duration bare_time{}, guest_time{};
    for (auto _ : state) {
        auto t0 = clock::now();
        bare.run();
        auto t1 = clock::now();
        guest.run();
        auto t2 = clock::now();
        bare_time += t1 - t0;
        guest_time += t2 - t1;
    }
    double n = double(state.iterations()) * kRoundTrips;
    double bare_ns = std::chrono::duration<double, std::nano>(bare_time).count() / n;
    double guest_ns = std::chrono::duration<double, std::nano>(guest_time).count() / n;
    state.counters["bare_ns"] = bare_ns;
    state.counters["guest_ns"] = guest_ns;
    state.counters["ratio"] = guest_ns / bare_ns;
}
BENCHMARK(BM_HandOverRatio)->UseRealTime();

// ---- timer lateness ----

constexpr int kTimerCount = 1000;
std::vector<uint64_t> g_due(kTimerCount);
std::vector<double> g_lateness_us;
LightweightSemaphore g_timer_go, g_timer_done;

// Arms 1000 timers of 1-20 ms, then receives their messages; the lateness
// of each is the guest count at receipt minus its due count.
void timer_receiver(uint8_t* rdram, zrv_context*) {
    guestos::start_thread(rdram, thread_at(0));
    std::mt19937 rng(99);
    std::uniform_int_distribution<uint64_t> countdown(guestos::kCountsPerSecond / 1000,
                                                      20 * guestos::kCountsPerSecond / 1000);
    for (;;) {
        g_timer_go.wait();
        if (g_quit.load()) {
            return;
        }
        for (int i = 0; i < kTimerCount; ++i) {
            uint32_t t = kTimers + 0x20u * i;
            guestos::set_timer(rdram, t, countdown(rng), 0, queue_at(2), static_cast<uint32_t>(i));
            std::memcpy(&g_due[i], rdram + zrv::guest_offset(t + guestos::timer_field::value), 8);
        }
        for (int i = 0; i < kTimerCount; ++i) {
            guestos::receive_message(rdram, queue_at(2), out_at(2), guestos::kMesgBlock);
            uint64_t now = guestos::get_count();
            uint32_t which = zrv::mem_wu(rdram, out_at(2));
            g_lateness_us.push_back((double(now) - double(g_due[which])) * 1e6 / guestos::kCountsPerSecond);
        }
        g_timer_done.signal();
    }
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_TimerLateness(benchmark::State& state) {
    setup_runtime();
    g_quit.store(false);
    g_lateness_us.clear();
    guestos::create_message_queue(g_rdram, queue_at(2), kBuffers + 0x200, kTimerCount);
    create(0, 0x80001000, idle, 0);
    create(3, 0x8000100C, timer_receiver, 5);
    guestos::start_thread(g_rdram, thread_at(3));
    for (auto _ : state) {
        g_timer_go.signal();
        g_timer_done.wait();
    }
    g_quit.store(true);
    g_timer_go.signal();
    end_guest_threads();
    state.counters["median_us"] = percentile(g_lateness_us, 0.5);
    state.counters["p99_us"] = percentile(g_lateness_us, 0.99);
    state.counters["min_us"] = percentile(g_lateness_us, 0.0);
    state.counters["max_us"] = percentile(g_lateness_us, 1.0);
}
BENCHMARK(BM_TimerLateness)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
