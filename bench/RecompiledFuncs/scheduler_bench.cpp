// ns per process switch in a scheduler pass over 40 processes that each
// sleep one pass, against its anchor: the same walk over the run queue with
// every process frozen, plus, per process, the work of a visit that is not
// the scheduler's own, on bare fibers: the sleep routine's body, the block
// stores and cache checks of the two switches there and back, and a bare
// fiber round trip.
//
// Every measured loop runs on a fiber of the benchmark's own, and so does
// every bare fiber it switches to: none of them runs on the main stack,
// whose place moves with the size of the program's environment and
// arguments. The process fibers switch back to that fiber too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "cpu_pinning.h"
#include "game/common/game_data.h"
#include "hooks/processes.h"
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

// The anchor's processes stand for the live ones on copies of their records
// kShadow bytes above them, and on a copy of the scheduler's block, so that
// they store what a visit stores without touching what the live pass
// resumes from.
constexpr uint32_t kShadow = 0x00300000;
namespace data = recompiled::game::data;
constexpr uint32_t kProcessCurrent = uint32_t(data::process_current);
constexpr uint32_t kActiveList = uint32_t(data::process_active_list);
constexpr uint32_t kSchedulerBlock = uint32_t(data::scheduler_block);
constexpr uint32_t kRecordBlock = data::GameProcess::block;
constexpr uint32_t kRecordStackTop = data::GameProcess::stack_top;
constexpr uint32_t kRecordWait = data::GameProcess::wait;
constexpr uint32_t kRecordBusy = data::GameProcess::busy;

// The words of a block that its switch saved last, and a block cache in
// front of them that maps blocks as the switch's own does.
struct Saved {
    uint32_t ra = 0, sp = 0;
};
struct AnchorSlot {
    uint32_t block = 0;
    const Saved* saved = nullptr;
};
struct AnchorCache {
    AnchorSlot own;
    std::array<AnchorSlot, 64> slots;
    AnchorSlot& slot_of(uint32_t block) { return own.block == block ? own : slots[(block >> 4) % slots.size()]; }
};

struct BareProcess {
    platform::Fiber fiber = nullptr;
    zrv_context ctx;
    uint32_t record = 0;  // the copy's
    Saved saved;
};

class Anchor {
public:
    // The processes of the active list, in its order.
    Anchor(uint8_t* rdram, const zrv_context& ctx) : rdram_(rdram) {
        s_anchor = this;
        processes_.reserve(kProcesses);
        for (uint32_t r = zrv::mem_wu(rdram, kActiveList); r != 0; r = zrv::mem_wu(rdram, r)) {
            BareProcess& p = processes_.emplace_back();
            p.ctx = ctx;
            p.record = r + kShadow;
            p.ctx.r29 = S64(int32_t(p.record + kRecordStackTop));
            cache_.slot_of(p.record + kRecordBlock) = {p.record + kRecordBlock, &p.saved};
        }
        cache_.own = {kSchedulerBlock + kShadow, &scheduler_};
        for (BareProcess& p : processes_) {
            p.fiber = platform::create_fiber(kStack, bare_process, &p);
        }
        zrv_context warm = ctx;
        pass(warm);  // every block stored once: the checks match from here on
        misses_ = 0;
    }
    ~Anchor() {
        for (BareProcess& p : processes_) {
            platform::delete_fiber(p.fiber);
        }
        s_anchor = nullptr;
    }

    // The frozen walk, then a visit of each process.
    void pass(zrv_context& ctx) {
        zrv::mem_h(rdram_, kFreezeLevel) = 5;
        func_8005A758(rdram_, &ctx);
        zrv::mem_h(rdram_, kFreezeLevel) = 0;
        for (BareProcess& p : processes_) {
            zrv::mem_w(rdram_, kProcessCurrent) = int32_t(p.record);
            store_and_check(ctx, scheduler_, kSchedulerBlock + kShadow, p.record + kRecordBlock);
            platform::switch_to_fiber(p.fiber);
        }
    }

    // Checks that found the target's words changed: none after the first
    // pass, as in the live pass's steady switches.
    long misses() const { return misses_; }

private:
    // A switch's block store and check: the caller's words go into its
    // block, and the target's cached words are held against its block.
    [[gnu::noinline]] void store_and_check(const zrv_context& ctx, Saved& mine, uint32_t save, uint32_t target) {
        hooks::processes::store_block_runs(rdram_, &ctx, save);
        mine = {uint32_t(ctx.r31), uint32_t(ctx.r29)};
        const AnchorSlot& slot = cache_.slot_of(target);
        if (slot.block != target || slot.saved->ra != zrv::mem_wu(rdram_, target) ||
            slot.saved->sp != zrv::mem_wu(rdram_, target + 4)) [[unlikely]] {
            ++misses_;
        }
    }

    // The sleep routine's body, with the switch's store and check before
    // its switch.
    [[gnu::noinline]] void sleep(BareProcess& p) {
        uint8_t* rdram = rdram_;
        zrv_context* ctx = &p.ctx;
        ctx->r29 = ADD32(ctx->r29, -0x18);
        MEM_W(0x14, ctx->r29) = S32(ctx->r31);
        ctx->r8 = MEM_W(0, S64(int32_t(kProcessCurrent)));
        if (ctx->r8 == gpr(S64(int32_t(kActiveList)))) {
            std::abort();
        }
        MEM_H(kRecordWait, ctx->r8) = S32(ctx->r4);
        MEM_H(kRecordBusy, ctx->r8) = 0;
        ctx->r4 = S64(int32_t(kSchedulerBlock + kShadow));
        ctx->r5 = ADD32(ctx->r8, kRecordBlock);
        store_and_check(*ctx, p.saved, uint32_t(ctx->r5), uint32_t(ctx->r4));
        platform::switch_to_fiber(g_driver);
        ctx->r31 = MEM_W(0x14, ctx->r29);
        ctx->r29 = ADD32(ctx->r29, 0x18);
    }

    [[noreturn]] static void bare_process(void* param) {
        auto* p = static_cast<BareProcess*>(param);
        for (;;) {
            p->ctx.r4 = 1;
            s_anchor->sleep(*p);
        }
    }

    static inline Anchor* s_anchor = nullptr;
    uint8_t* rdram_;
    std::vector<BareProcess> processes_;
    AnchorCache cache_;
    Saved scheduler_;
    long misses_ = 0;
};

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
    const platform::Fiber other = platform::create_fiber(kStack, bounce, nullptr);
    for (auto _ : state) {
        platform::switch_to_fiber(other);
    }
    platform::delete_fiber(other);
    state.SetItemsProcessed(state.iterations());
    state.counters["ns_per_switch"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_BareFiberRoundTrip(benchmark::State& state) {
    on_driver(state, bare_round_trip);
}
BENCHMARK(BM_BareFiberRoundTrip);

// The frozen walk plus a visit's work off the scheduler for each process.
void anchor(benchmark::State& state) {
    zrv_context ctx;
    uint8_t* rdram = set_up(ctx);
    Anchor anchored(rdram, ctx);
    for (auto _ : state) {
        anchored.pass(ctx);
    }
    per_process(state, "ns_per_switch");
    state.counters["misses"] = double(anchored.misses());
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
// ratio, the scheduler's own cost over the rest of a visit's work.
void ratio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr int kTurn = 200;
    zrv_context ctx;
    uint8_t* rdram = set_up(ctx);
    Anchor anchored(rdram, ctx);
    std::vector<double> live, anchor_turns;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < kTurn; ++i) {
            func_8005A758(rdram, &ctx);
        }
        live.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
        start = Clock::now();
        for (int i = 0; i < kTurn; ++i) {
            anchored.pass(ctx);
        }
        anchor_turns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    const double live_ns = median(live) / (kTurn * kProcesses);
    const double anchor_ns = median(anchor_turns) / (kTurn * kProcesses);
    state.counters["pass_ns_per_switch"] = live_ns;
    state.counters["anchor_ns_per_switch"] = anchor_ns;
    state.counters["ratio"] = anchor_ns > 0 ? live_ns / anchor_ns : 0.0;
    state.counters["anchor_misses"] = double(anchored.misses());
}
void BM_SchedulerRatio(benchmark::State& state) {
    on_driver(state, ratio);
}
BENCHMARK(BM_SchedulerRatio)->Iterations(200)->UseRealTime();

}  // namespace
