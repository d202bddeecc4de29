// Retrace jitter: how far the VI thread's retraces lie behind the 1/60 s
// schedule over 600 retraces, against a bare sleep loop on the same
// schedule run at the same time (the baseline: what the system's sleeps give).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "guestos/events.h"
#include "guestos/renderer_context.h"
#include "guestos/timers.h"
#include "platform/memory.h"
#include "guestmem/guest_memory.h"

namespace {

using clock_type = std::chrono::steady_clock;
// At 60 retraces a second this is about 10 s of measuring.
constexpr size_t kRetraces = 600;

// Stands in for a renderer and does no work, so that drawing adds nothing to the measured
// lateness.
class NullContext : public guestos::renderer::RendererContext {
public:
    bool valid() override { return true; }
    bool update_config(const guestos::renderer::GraphicsConfig&, const guestos::renderer::GraphicsConfig&) override {
        return false;
    }
    void enable_instant_present() override {}
    void send_dl(const guestos::OSTask*) override {}
    void send_dummy_workload(uint32_t) override {}
    void update_screen() override {}
    void shutdown() override {}
    int32_t get_display_framerate() const override { return 60; }
    float get_resolution_scale() const override { return 1.0f; }
};

std::unique_ptr<guestos::renderer::RendererContext> create_null(uint8_t*, guestos::renderer::WindowHandle, bool) {
    return std::make_unique<NullContext>();
}

// Guards g_vi_deviations_us, which on_retrace fills and the benchmark's thread copies. g_vi_done
// is atomic, so it can be polled without the lock.
std::mutex g_mutex;
std::vector<double> g_vi_deviations_us;
std::atomic<bool> g_vi_done{false};

void on_retrace() {
    // Read before taking the lock, so that waiting for the lock does not count as lateness.
    const auto now = clock_type::now();
    // Slots count from 0: when the count reads 1, the retrace being measured is slot 0.
    const uint64_t slot = guestos::get_retrace_count() - 1;  // the retrace just handled
    std::lock_guard lock(g_mutex);
    // Retraces go on until shutdown; those after the first 600 are ignored.
    if (g_vi_deviations_us.size() < kRetraces) {
        g_vi_deviations_us.push_back(
            std::chrono::duration<double, std::micro>(now - guestos::retrace_due_time(slot)).count());
        if (g_vi_deviations_us.size() == kRetraces) g_vi_done = true;
    }
}

// Takes a copy, so sorting leaves the caller's order alone; v must not be empty. With 600 values,
// 0.5 picks index 300 and 0.99 index 594; a p of 1.0 would give 600 and is clamped to 599.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void BM_RetraceJitter(benchmark::State& state) {
    auto* rdram = static_cast<uint8_t*>(platform::reserve_no_access(zrv::kGuestWindowSize));
    platform::protect_read_write(rdram, zrv::kGuestMemorySize);
    // Both callback sets are in place before events_init() below.
    guestos::renderer::set_callbacks({create_null, nullptr});
    guestos::events::set_callbacks({on_retrace, nullptr});

    for (auto _ : state) {
        // Reset before events_init(), since on_retrace may add values from then on.
        g_vi_deviations_us.clear();
        g_vi_done = false;
        guestos::events_init(rdram, {});

        // The baseline: the same schedule with plain sleeps.
        std::vector<double> base;
        std::thread baseline([&] {
            // Starts at the next retrace still to come. Each due time is computed from k, not from
            // the last wake-up, so one late sleep does not shift the ones after it.
            uint64_t k = guestos::retrace_count_after(guestos::time_since_start());
            while (base.size() < kRetraces) {
                const auto due = guestos::retrace_due_time(k);
                guestos::sleep_until(due);
                base.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - due).count());
                k++;
            }
        });
        // Once joined, base can be read without a lock. The retrace side may finish a little
        // later, hence the polling that follows.
        baseline.join();
        while (!g_vi_done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        guestos::notify_main_loop_exited();
        guestos::events_shutdown();

        std::vector<double> vi;
        {
            std::lock_guard lock(g_mutex);
            vi = g_vi_deviations_us;
        }
        const double vi_median = percentile(vi, 0.5), vi_p99 = percentile(vi, 0.99);
        const double base_median = percentile(base, 0.5), base_p99 = percentile(base, 0.99);
        state.counters["vi_median_us"] = vi_median;
        state.counters["vi_p99_us"] = vi_p99;
        state.counters["sleep_median_us"] = base_median;
        state.counters["sleep_p99_us"] = base_p99;
        // A ratio of 1 means the retraces were as late as plain sleeps; 30 us against 20 us gives
        // 1.5.
        state.counters["median_ratio"] = vi_median / base_median;
        state.counters["p99_ratio"] = vi_p99 / base_p99;
    }
    guestos::events::set_callbacks({});
    // Released last, after every iteration has shut down the events layer that was given this
    // memory.
    platform::release(rdram, zrv::kGuestWindowSize);
}
// One iteration is enough, as it already gathers 600 samples for each side.
BENCHMARK(BM_RetraceJitter)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
