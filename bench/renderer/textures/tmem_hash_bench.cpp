// TMEM hashes against XXH3 of as many contiguous bytes, in the same run:
// version 5 of a 64 x 32 16-bit palette texture (2,048 texel bytes in the
// lower half, all 256 palette entries selected: 2,048 palette bytes, and
// the 12-byte tail) and a 4 KiB raw range (4,096 bytes and 4).
#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <random>
#include <vector>

#include "dlr/textures/tmem_hashing.h"

namespace {

std::vector<uint8_t> randomTMEM() {
    std::vector<uint8_t> tmem(4096);
    std::mt19937 random(1);
    for (uint8_t &b : tmem) b = uint8_t(random());
    return tmem;
}

void BM_HashTMEMVersion5Palette64x32(benchmark::State &state) {
    const std::vector<uint8_t> tmem = randomTMEM();
    DLR::LoadTile tile;
    tile.fmt = 2, tile.siz = 2, tile.line = 16;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DLR::hashTMEM(tmem.data(), tile, 64, 32, 0x8000, 5));
    }
}
BENCHMARK(BM_HashTMEMVersion5Palette64x32);

void BM_XXH3Contiguous4108(benchmark::State &state) {
    std::vector<uint8_t> bytes = randomTMEM();
    bytes.resize(4108, 7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(XXH3_64bits(bytes.data(), bytes.size()));
    }
}
BENCHMARK(BM_XXH3Contiguous4108);

void BM_HashRawTMEM4KiB(benchmark::State &state) {
    const std::vector<uint8_t> tmem = randomTMEM();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DLR::hashRawTMEM(tmem.data(), 0, 4096));
    }
}
BENCHMARK(BM_HashRawTMEM4KiB);

void BM_XXH3Contiguous4100(benchmark::State &state) {
    std::vector<uint8_t> bytes = randomTMEM();
    bytes.resize(4100, 7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(XXH3_64bits(bytes.data(), bytes.size()));
    }
}
BENCHMARK(BM_XXH3Contiguous4100);

}  // namespace
