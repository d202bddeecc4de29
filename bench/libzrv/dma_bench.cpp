// Cartridge DMA of 1 MiB from the ROM buffer into guest memory, against a
// memcpy of the same size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/memory.h"
#include "zrv/game.h"
#include "guestmem/guest_memory.h"
#include "zrv/pi.h"

namespace {

// Both benchmarks copy the same ROM range to the same part of guest memory. They call
// guest_memory() ahead of their loops: its first call maps the memory and installs the ROM, so
// neither cost is timed, and get_rom() has contents to point at.
constexpr uint32_t kSize = 1u << 20;

uint8_t* guest_memory() {
    static uint8_t* rdram = [] {
        auto* p = static_cast<uint8_t*>(platform::reserve_no_access(zrv::kGuestWindowSize));
        platform::protect_read_write(p, zrv::kGuestMemorySize);
        std::vector<uint8_t> rom(4 * kSize);
        for (size_t i = 0; i < rom.size(); ++i) rom[i] = uint8_t(i * 7);
        zrv::set_rom_contents(std::move(rom));
        return p;
    }();
    return rdram;
}

void BM_Memcpy(benchmark::State& state) {
    uint8_t* rdram = guest_memory();
    const uint8_t* rom = zrv::get_rom().data();
    for (auto _ : state) {
        // The same places as in BM_RomToGuest: guest address 0x80100000 is offset 0x100000, and
        // cartridge address 0x10001000 is ROM offset 0x1000.
        std::memcpy(rdram + 0x100000, rom + 0x1000, kSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

void BM_RomToGuest(benchmark::State& state) {
    uint8_t* rdram = guest_memory();
    // With 1, the destination starts at 0x80100001, off any word boundary.
    const uint32_t misalign = uint32_t(state.range(0));
    for (auto _ : state) {
        zrv::copy_rom_to_guest(rdram, 0x80100000 + misalign, 0x10001000, kSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_RomToGuest)->Arg(0)->Arg(1);

}  // namespace
