// ns per process switch in a scheduler pass over 40 processes that each
// sleep one pass, and the bare fiber round trip it is measured against.
#include <benchmark/benchmark.h>

#include <cstdlib>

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
constexpr int kProcesses = 40;

ZRV_FUNC void sleeping_process(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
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

void BM_SchedulerPass(benchmark::State& state) {
    zrv_context ctx;
    uint8_t* rdram = set_up(ctx);
    for (auto _ : state) {
        func_8005A758(rdram, &ctx);
    }
    state.SetItemsProcessed(state.iterations() * kProcesses);
    state.counters["ns_per_switch"] =
        benchmark::Counter(double(state.iterations() * kProcesses), benchmark::Counter::kIsRate |
                                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_SchedulerPass);

// The same pass while the freeze level holds every process: the walk alone.
void BM_SchedulerPassFrozen(benchmark::State& state) {
    zrv_context ctx;
    uint8_t* rdram = set_up(ctx);
    zrv::mem_h(rdram, 0x801B3D00) = 5;
    for (auto _ : state) {
        func_8005A758(rdram, &ctx);
    }
    state.counters["ns_per_process"] =
        benchmark::Counter(double(state.iterations() * kProcesses), benchmark::Counter::kIsRate |
                                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_SchedulerPassFrozen);

platform::Fiber g_main;
platform::Fiber g_other;

void bounce(void*) {
    for (;;) {
        platform::switch_to_fiber(g_main);
    }
}

// Switch to a fiber and back: what each process visit of the pass costs at
// the least.
void BM_BareFiberRoundTrip(benchmark::State& state) {
    g_main = platform::convert_thread_to_fiber();
    if (g_other == nullptr) {
        g_other = platform::create_fiber(0x40000, bounce, nullptr);
    }
    for (auto _ : state) {
        platform::switch_to_fiber(g_other);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["ns_per_switch"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareFiberRoundTrip);

}  // namespace
