// A round trip from the scheduler to a live process and back through the
// process hooks, against a bare round trip of two context jumps.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include <benchmark/benchmark.h>
#include <boost/context/detail/fcontext.hpp>

#include "cpu_pinning.h"
#include "hooks/hook_points.h"
#include "platform/fiber.h"
#include "platform/memory.h"
#include "zrv/context.h"
#include "guestmem/guest_memory.h"
#include "zrv/overlays.h"

namespace {

namespace fc = boost::context::detail;

void bounce(fc::transfer_t t) {
    for (;;) {
        t = fc::jump_fcontext(t.fctx, nullptr);
    }
}

void BM_BareJumpRoundTrip(benchmark::State& state) {
    bench_pinning::pin_to(0, 0);
    constexpr size_t kStack = 0x40000;
    void* stack = mmap(nullptr, kStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    fc::fcontext_t other = fc::make_fcontext(static_cast<char*>(stack) + kStack, kStack, bounce);
    for (auto _ : state) {
        other = fc::jump_fcontext(other, nullptr).fctx;
    }
    munmap(stack, kStack);
}
BENCHMARK(BM_BareJumpRoundTrip);

// The platform layer's fibers alone.
platform::Fiber g_main_fiber = nullptr;
[[noreturn]] void fiber_bounce(void*) {
    for (;;) {
        platform::switch_to_fiber(g_main_fiber);
    }
}

void BM_FiberRoundTrip(benchmark::State& state) {
    bench_pinning::pin_to(0, 0);
    g_main_fiber = platform::convert_thread_to_fiber();
    platform::Fiber other = platform::create_fiber(0x40000, fiber_bounce, nullptr);
    for (auto _ : state) {
        platform::switch_to_fiber(other);
    }
    platform::delete_fiber(other);
}
BENCHMARK(BM_FiberRoundTrip);

constexpr uint32_t kScheduler = 0x8014C338;
constexpr uint32_t kBlock = 0x80200008;
constexpr uint32_t kFunc = 0x80400000;

// A process that hands the turn straight back every time it runs.
void ping(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        ctx->r4 = gpr(int64_t(int32_t(kScheduler)));
        ctx->r5 = gpr(int64_t(int32_t(kBlock)));
        process_switch(rdram, ctx);
    }
}

void BM_ProcessSwitchRoundTrip(benchmark::State& state) {
    bench_pinning::pin_to(0, 0);
    auto* rdram = static_cast<uint8_t*>(platform::reserve_no_access(zrv::kGuestWindowSize));
    platform::protect_read_write(rdram, zrv::kGuestMemorySize);
    zrv::overlays::add_loaded_function(int32_t(kFunc), ping);
    zrv::mem_wu(rdram, kBlock) = kFunc;
    zrv::mem_wu(rdram, kBlock + 4) = 0x80300000;
    static zrv_context ctx;
    zrv::init_context(&ctx);
    ctx.r29 = gpr(int64_t(int32_t(0x803FFF00)));
    for (auto _ : state) {
        ctx.r4 = gpr(int64_t(int32_t(kBlock)));
        ctx.r5 = gpr(int64_t(int32_t(kScheduler)));
        process_switch(rdram, &ctx);
    }
    // The process stays suspended; guest memory stays for it.
}
BENCHMARK(BM_ProcessSwitchRoundTrip);

}  // namespace

BENCHMARK_MAIN();
