// Slot-map lookups of live keys in random order against indexing a plain
// array of the same values in the same order, in the same run. Goal: the
// slot map within 2x of the array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "zrvui/slot_map.h"

namespace {

void BM_SlotMapAgainstArray(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    zrvui::SlotMap<uint64_t> map;
    std::vector<uint64_t> array(count);
    std::vector<uint32_t> keys(count);
    for (size_t i = 0; i < count; ++i) {
        array[i] = i * 7;
        keys[i] = map.insert(i * 7);
    }
    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    std::vector<uint32_t> shuffled_keys(count);
    for (size_t i = 0; i < count; ++i) shuffled_keys[i] = keys[order[i]];

    double map_seconds = 0, array_seconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        uint64_t sum = 0;
        for (uint32_t key : shuffled_keys) sum += *map.get(key);
        benchmark::DoNotOptimize(sum);
        auto t1 = std::chrono::steady_clock::now();
        uint64_t array_sum = 0;
        for (uint32_t index : order) array_sum += array[index];
        benchmark::DoNotOptimize(array_sum);
        auto t2 = std::chrono::steady_clock::now();
        map_seconds += std::chrono::duration<double>(t1 - t0).count();
        array_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["map_over_array"] = map_seconds / array_seconds;
}
// A context's few hundred resources, a page of them, and a map far beyond the caches.
BENCHMARK(BM_SlotMapAgainstArray)->Arg(500)->Arg(4096)->Arg(400000);

}  // namespace
