// The ROM check (byte-order fix plus XXH3 over a 32 MiB image) against a bare
// XXH3 of the same bytes and a memcpy of them.
#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <cstring>
#include <vector>

#include "zrv/game.h"

namespace {

// Each benchmark builds the same image before its loop, so filling it is not timed. All three
// count the image's size once per iteration, even where the bytes are both copied and hashed, so
// their throughputs compare directly.
constexpr size_t kRomSize = 32u << 20;

std::vector<uint8_t> make_image() {
    std::vector<uint8_t> v(kRomSize);
    // The first term repeats every 256 bytes; the second adds one for every 512, so byte 0 is 0
    // and byte 512 is 1.
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 131 + (i >> 9));
    return v;
}

void BM_Xxh3(benchmark::State& state) {
    auto image = make_image();
    for (auto _ : state) benchmark::DoNotOptimize(XXH3_64bits(image.data(), image.size()));
    state.SetBytesProcessed(int64_t(state.iterations() * kRomSize));
}

void BM_Xxh3PlusMemcpy(benchmark::State& state) {
    auto image = make_image();
    // The vector zero-fills its storage, so its pages are already touched when timing starts.
    std::vector<uint8_t> copy(kRomSize);
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data(), kRomSize);
        benchmark::DoNotOptimize(XXH3_64bits(copy.data(), copy.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kRomSize));
}

void BM_RomCheck(benchmark::State& state) {
    const auto order = state.range(0) == 0 ? zrv::RomByteOrder::LittleEndian : zrv::RomByteOrder::ByteSwapped;
    auto image = make_image();
    for (auto _ : state) {
        benchmark::DoNotOptimize(zrv::fix_byte_order_and_hash(image, order));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kRomSize));
}

BENCHMARK(BM_Xxh3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xxh3PlusMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RomCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
