// The memory forms and 32-bit arithmetic against plain C++: 1M word loads,
// adds and stores through MEM_W/ADD32 on guest memory, and the same loop on
// a host uint32_t array. The ratio of the two is what counts (goal: 1.2x).
// Both loops are kept scalar (-fno-tree-vectorize): translated code does
// one access per guest instruction and is never vectorised.
#include <benchmark/benchmark.h>

#include <cstring>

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

void BM_HostArray(benchmark::State& state) {
    static uint32_t* words = new uint32_t[kWords]();
    for (auto _ : state) {
        uint32_t* p = words;
        benchmark::DoNotOptimize(p);
        for (uint32_t i = 0; i < kWords; ++i) {
            p[i] = p[i] + 0x1234;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWords);
}
BENCHMARK(BM_HostArray);

// The same loop as translated code writes it, with the base and index in
// local registers.
void BM_GuestWords(benchmark::State& state) {
    uint8_t* rdram = guest().rdram;
    for (auto _ : state) {
        gpr base = 0xFFFFFFFF80100000ull;
        benchmark::DoNotOptimize(base);
        for (uint32_t i = 0; i < kWords; ++i) {
            const gpr addr = base + uint64_t(i) * 4;
            MEM_W(0, addr) = ADD32(MEM_W(0, addr), 0x1234);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWords);
}
BENCHMARK(BM_GuestWords);

// Halfwords with their address xor, against a host uint16_t array.
void BM_HostHalves(benchmark::State& state) {
    static uint16_t* halves = new uint16_t[kWords]();
    for (auto _ : state) {
        uint16_t* p = halves;
        benchmark::DoNotOptimize(p);
        for (uint32_t i = 0; i < kWords; ++i) {
            p[i] = uint16_t(p[i] + 3);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWords);
}
BENCHMARK(BM_HostHalves);

void BM_GuestHalves(benchmark::State& state) {
    uint8_t* rdram = guest().rdram;
    for (auto _ : state) {
        gpr base = 0xFFFFFFFF80100000ull;
        benchmark::DoNotOptimize(base);
        for (uint32_t i = 0; i < kWords; ++i) {
            const gpr addr = base + uint64_t(i) * 2;
            MEM_H(0, addr) = ADD32(MEM_HU(0, addr), 3);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWords);
}
BENCHMARK(BM_GuestHalves);

void BM_GuestWordsContextRegisters(benchmark::State& state) {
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
