// Eight tracked 320 x 240 16-bit framebuffers in the real guest-memory
// window: the manager's rehash and change scan against plain XXH3 over the
// same bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include <xxhash.h>

#include "dlr/framebuffers/framebuffer_manager.h"
#include "guestmem/guest_memory.h"
#include "platform/memory.h"

namespace {

// Three benchmarks share one fixture of eight filled framebuffers registered with a manager, and
// each reports the same byte total per iteration. A framebuffer takes 153,600 bytes (0x25800),
// less than the stride of 0x40000, so no two overlap.
constexpr uint32_t Count = 8, Width = 320, Height = 240, Bytes = Width * Height * 2;
constexpr uint32_t Base = 0x00400000, Stride = 0x00040000;

struct Fixture {
    uint8_t *rdram = nullptr;
    DLR::FramebufferManager manager;

    Fixture() {
        // Reserves the whole guest window without access, then opens only the guest memory at its
        // start. The destructor must release the full window size, not just the opened part.
        rdram = static_cast<uint8_t *>(platform::reserve_no_access(zrv::kGuestWindowSize));
        platform::protect_read_write(rdram, zrv::kGuestMemorySize);
        for (uint32_t i = 0; i < Count; i++) {
            const uint32_t address = Base + i * Stride;
            for (uint32_t b = 0; b < Bytes; b++) {
                // The added i shifts the byte pattern, so the eight framebuffers differ in
                // content.
                rdram[address + b] = uint8_t(b * 31 + i);
            }
            DLR::Framebuffer &fb = manager.get(address, 2, Width, Height);
            fb.ramTrackedBytes = Bytes;
        }
    }
    ~Fixture() { platform::release(rdram, zrv::kGuestWindowSize); }
};

// Built on the first call and kept until exit, so the filling falls outside the timed loops and
// the manager's state carries over from one benchmark to the next.
Fixture &fixture() {
    static Fixture f;
    return f;
}

void BM_XXH3SameBytes(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < Count; i++) {
            sum += XXH3_64bits(f.rdram + Base + i * Stride, Bytes);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Count * Bytes);
}

void BM_RehashRAM(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        f.manager.rehashRAM(f.rdram);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Count * Bytes);
}

void BM_HashTracking(benchmark::State &state) {
    Fixture &f = fixture();
    std::vector<DLR::Framebuffer *> changed;
    // Room for all eight framebuffers up front keeps reallocation out of the timing for up to that
    // many entries.
    changed.reserve(Count);
    for (auto _ : state) {
        f.manager.hashTracking(f.rdram, changed, true);
        benchmark::DoNotOptimize(changed.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Count * Bytes);
}

}  // namespace

BENCHMARK(BM_XXH3SameBytes);
BENCHMARK(BM_RehashRAM);
BENCHMARK(BM_HashTracking);
