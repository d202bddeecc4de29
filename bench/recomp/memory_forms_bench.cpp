// The memory forms and 32-bit arithmetic against plain C++: 1M word loads,
// adds and stores through MEM_W/ADD32 on guest memory, and the same loop on
// a host uint32_t array. The ratio of the two is what counts (goal: 1.2x);
// the ratio rows take both loops in turns within one run, so that both see
// the same machine.
// Both loops are kept scalar (-fno-tree-vectorize): translated code does
// one access per guest instruction and is never vectorised. Each loop is a
// few instructions, and one that straddles a 64-byte line of code runs up
// to 1.6x slower than the same loop within one, so where the code around
// them happens to put them would decide the ratio: the loops start on a
// line of their own (-falign-loops=64).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "cpu_pinning.h"
#include "platform/memory.h"
#include "zrv/forms.h"

// Registers kept in the context (context_loop.cpp, built as translated
// code): a0 = first word, a1 = word count.
extern "C" void add_to_words(uint8_t* __restrict rdram, zrv_context* __restrict ctx);

namespace {

constexpr uint32_t kWords = 1u << 20;

struct Guest {
    uint8_t* rdram;
    Guest() {
        rdram = static_cast<uint8_t*>(platform::reserve_no_access(zrv::kGuestWindowSize));
        platform::protect_read_write(rdram, zrv::kGuestMemorySize);
    }
    ~Guest() { platform::release(rdram, zrv::kGuestWindowSize); }
};

Guest& guest() {
    static Guest g;
    return g;
}

uint32_t* host_words() {
    static uint32_t* words = new uint32_t[kWords]();
    return words;
}

uint16_t* host_halves() {
    static uint16_t* halves = new uint16_t[kWords]();
    return halves;
}

[[gnu::noinline]] void add_host_words(uint32_t* p) {
    benchmark::DoNotOptimize(p);
    for (uint32_t i = 0; i < kWords; ++i) {
        p[i] = p[i] + 0x1234;
    }
    benchmark::ClobberMemory();
}

// The same loop as translated code writes it, with the base and index in
// local registers.
[[gnu::noinline]] void add_guest_words(uint8_t* rdram) {
    gpr base = 0xFFFFFFFF80100000ull;
    benchmark::DoNotOptimize(base);
    for (uint32_t i = 0; i < kWords; ++i) {
        const gpr addr = base + uint64_t(i) * 4;
        MEM_W(0, addr) = ADD32(MEM_W(0, addr), 0x1234);
    }
    benchmark::ClobberMemory();
}

[[gnu::noinline]] void add_host_halves(uint16_t* p) {
    benchmark::DoNotOptimize(p);
    for (uint32_t i = 0; i < kWords; ++i) {
        p[i] = uint16_t(p[i] + 3);
    }
    benchmark::ClobberMemory();
}

// Halfwords with their address xor.
[[gnu::noinline]] void add_guest_halves(uint8_t* rdram) {
    gpr base = 0xFFFFFFFF80100000ull;
    benchmark::DoNotOptimize(base);
    for (uint32_t i = 0; i < kWords; ++i) {
        const gpr addr = base + uint64_t(i) * 2;
        MEM_H(0, addr) = ADD32(MEM_HU(0, addr), 3);
    }
    benchmark::ClobberMemory();
}

void BM_HostArray(benchmark::State& state) {
    bench_pinning::pin_to(0, 0);
    uint32_t* words = host_words();
    for (auto _ : state) {
        add_host_words(words);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWords);
}
BENCHMARK(BM_HostArray);

void BM_GuestWords(benchmark::State& state) {
    bench_pinning::pin_to(0, 0);
    uint8_t* rdram = guest().rdram;
    for (auto _ : state) {
        add_guest_words(rdram);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWords);
}
BENCHMARK(BM_GuestWords);

void BM_HostHalves(benchmark::State& state) {
    bench_pinning::pin_to(0, 0);
    uint16_t* halves = host_halves();
    for (auto _ : state) {
        add_host_halves(halves);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWords);
}
BENCHMARK(BM_HostHalves);

void BM_GuestHalves(benchmark::State& state) {
    bench_pinning::pin_to(0, 0);
    uint8_t* rdram = guest().rdram;
    for (auto _ : state) {
        add_guest_halves(rdram);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWords);
}
BENCHMARK(BM_GuestHalves);

double median(std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One guest pass and one host pass per iteration, in alternating order:
// the median guest pass against the median host pass.
template <typename Guest, typename Host>
void in_turns(benchmark::State& state, Guest guest_pass, Host host_pass) {
    bench_pinning::pin_to(0, 0);
    using Clock = std::chrono::steady_clock;
    auto timed = [](auto pass) {
        const auto start = Clock::now();
        pass();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    };
    std::vector<double> guest_us, host_us;
    bool guest_first = true;
    for (auto _ : state) {
        if (guest_first) {
            guest_us.push_back(timed(guest_pass));
            host_us.push_back(timed(host_pass));
        } else {
            host_us.push_back(timed(host_pass));
            guest_us.push_back(timed(guest_pass));
        }
        guest_first = !guest_first;
    }
    const double guest_median = median(guest_us);
    const double host_median = median(host_us);
    state.counters["guest_us"] = guest_median;
    state.counters["host_us"] = host_median;
    state.counters["ratio"] = guest_median / host_median;
}

void BM_WordsRatio(benchmark::State& state) {
    uint8_t* rdram = guest().rdram;
    uint32_t* words = host_words();
    in_turns(state, [rdram] { add_guest_words(rdram); }, [words] { add_host_words(words); });
}
BENCHMARK(BM_WordsRatio)->Iterations(400);

void BM_HalvesRatio(benchmark::State& state) {
    uint8_t* rdram = guest().rdram;
    uint16_t* halves = host_halves();
    in_turns(state, [rdram] { add_guest_halves(rdram); }, [halves] { add_host_halves(halves); });
}
BENCHMARK(BM_HalvesRatio)->Iterations(400);

void BM_GuestWordsContextRegisters(benchmark::State& state) {
    bench_pinning::pin_to(0, 0);
    uint8_t* rdram = guest().rdram;
    zrv_context c{};
    for (auto _ : state) {
        c.r4 = 0xFFFFFFFF80100000ull;
        c.r5 = kWords;
        add_to_words(rdram, &c);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWords);
}
BENCHMARK(BM_GuestWordsContextRegisters);

}  // namespace
