// ns per process switch in a scheduler pass over 40 processes that each
// sleep one pass, against its anchor: the same walk over the run queue with
// every process frozen, plus one bare fiber round trip per process.
//
// Every measured loop runs on a fiber of the benchmark's own, and so does
// every bare fiber it switches to: none of them runs on the main stack,
// whose place moves with the size of the program's environment and
// arguments. The process fibers switch back to that fiber too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "cpu_pinning.h"
#include "platform/fiber.h"
#include "platform/memory.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

extern "C" void trace_point(const char*) {}
extern "C" void online_mark_session(uint8_t*) {}
extern "C" void func_80082B24(uint8_t*, zrv_context*) {
    std::abort();
}

namespace {

constexpr uint32_t kEntry = 0x80410000;
constexpr uint32_t kFreezeLevel = 0x801B3D00;
constexpr int kProcesses = 40;
constexpr size_t kStack = 0x40000;

ZRV_FUNC void sleeping_process(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

// The thread's own fiber, and the one every benchmark body runs on.
platform::Fiber g_main;
platform::Fiber g_driver;
void (*g_body)(benchmark::State&) = nullptr;
benchmark::State* g_state = nullptr;

[[noreturn]] void driver_main(void*) {
    for (;;) {
        g_body(*g_state);
        platform::switch_to_fiber(g_main);
    }
}

// Runs body(state) on the benchmark's fiber, on the first processor.
void on_driver(benchmark::State& state, void (*body)(benchmark::State&)) {
    bench_pinning::pin_to(0, 0);
    g_main = platform::convert_thread_to_fiber();
    if (g_driver == nullptr) {
        g_driver = platform::create_fiber(kStack, driver_main, nullptr);
    }
    g_body = body;
    g_state = &state;
    platform::switch_to_fiber(g_driver);
}

[[noreturn]] void bounce(void*) {
    for (;;) {
        platform::switch_to_fiber(g_driver);
    }
}

// One bare fiber per process, each on a stack of a process's size.
const std::vector<platform::Fiber>& bare_fibers() {
    static const std::vector<platform::Fiber> fibers = [] {
        std::vector<platform::Fiber> made;
        for (int i = 0; i < kProcesses; ++i) {
            made.push_back(platform::create_fiber(kStack, bounce, nullptr));
        }
        return made;
    }();
    return fibers;
}

// Guest memory with the pool set up and 40 processes started.
uint8_t* set_up(zrv_context& ctx) {
    auto* rdram = static_cast<uint8_t*>(platform::reserve_no_access(zrv::kGuestWindowSize));
    platform::protect_read_write(rdram, zrv::kGuestMemorySize);
    zrv::overlays::add_loaded_function(int32_t(kEntry), sleeping_process);
    zrv::init_context(&ctx);
    ctx.r29 = S64(int32_t(0x80700000));
    func_8005A2C0(rdram, &ctx);
    for (int i = 0; i < kProcesses; ++i) {
        ctx.r4 = 1;
        ctx.r5 = S64(int32_t(kEntry));
        func_8005A380(rdram, &ctx);
    }
    func_8005A758(rdram, &ctx);  // every process starts its fiber
    return rdram;
}

// The anchor of one pass: the walk with every process frozen, then a bare
// round trip for each process the live pass switches to.
void anchor_pass(uint8_t* rdram, zrv_context& ctx) {
    zrv::mem_h(rdram, kFreezeLevel) = 5;
    func_8005A758(rdram, &ctx);
    zrv::mem_h(rdram, kFreezeLevel) = 0;
    for (platform::Fiber fiber : bare_fibers()) {
        platform::switch_to_fiber(fiber);
    }
}

void per_process(benchmark::State& state, const char* name) {
    state.SetItemsProcessed(state.iterations() * kProcesses);
    state.counters[name] =
        benchmark::Counter(double(state.iterations() * kProcesses), benchmark::Counter::kIsRate |
                                                                        benchmark::Counter::kInvert);
}

void scheduler_pass(benchmark::State& state) {
    zrv_context ctx;
    uint8_t* rdram = set_up(ctx);
    for (auto _ : state) {
        func_8005A758(rdram, &ctx);
    }
    per_process(state, "ns_per_switch");
}
void BM_SchedulerPass(benchmark::State& state) {
    on_driver(state, scheduler_pass);
}
BENCHMARK(BM_SchedulerPass);

// The same pass while the freeze level holds every process: the walk alone.
void frozen_pass(benchmark::State& state) {
    zrv_context ctx;
    uint8_t* rdram = set_up(ctx);
    zrv::mem_h(rdram, kFreezeLevel) = 5;
    for (auto _ : state) {
        func_8005A758(rdram, &ctx);
    }
    per_process(state, "ns_per_process");
}
void BM_SchedulerPassFrozen(benchmark::State& state) {
    on_driver(state, frozen_pass);
}
BENCHMARK(BM_SchedulerPassFrozen);

// Switch to a fiber and back: what each process visit of the pass costs at
// the least.
void bare_round_trip(benchmark::State& state) {
    const platform::Fiber other = bare_fibers().front();
    for (auto _ : state) {
        platform::switch_to_fiber(other);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["ns_per_switch"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_BareFiberRoundTrip(benchmark::State& state) {
    on_driver(state, bare_round_trip);
}
BENCHMARK(BM_BareFiberRoundTrip);

// The frozen walk plus 40 bare round trips over the same run queue.
void anchor(benchmark::State& state) {
    zrv_context ctx;
    uint8_t* rdram = set_up(ctx);
    for (auto _ : state) {
        anchor_pass(rdram, ctx);
    }
    per_process(state, "ns_per_switch");
}
void BM_SchedulerAnchor(benchmark::State& state) {
    on_driver(state, anchor);
}
BENCHMARK(BM_SchedulerAnchor);

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The live pass and its anchor in turns of 200 passes over one run queue,
// so that both see the same machine: the medians of the turns, and their
// ratio, the scheduler's own cost over the switches and the walk.
void ratio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr int kTurn = 200;
    zrv_context ctx;
    uint8_t* rdram = set_up(ctx);
    std::vector<double> live, anchored;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < kTurn; ++i) {
            func_8005A758(rdram, &ctx);
        }
        live.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
        start = Clock::now();
        for (int i = 0; i < kTurn; ++i) {
            anchor_pass(rdram, ctx);
        }
        anchored.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    const double live_ns = median(live) / (kTurn * kProcesses);
    const double anchor_ns = median(anchored) / (kTurn * kProcesses);
    state.counters["pass_ns_per_switch"] = live_ns;
    state.counters["anchor_ns_per_switch"] = anchor_ns;
    state.counters["ratio"] = anchor_ns > 0 ? live_ns / anchor_ns : 0.0;
}
void BM_SchedulerRatio(benchmark::State& state) {
    on_driver(state, ratio);
}
BENCHMARK(BM_SchedulerRatio)->Iterations(200)->UseRealTime();

}  // namespace
