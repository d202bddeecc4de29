// get_function, the lookup behind every computed call: a main section of
// the game's size and an overlay loaded over a shared region.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "zrv/overlays.h"

namespace {

// Times get_function on 4,096 addresses drawn beforehand, either all from the main section or all
// from the overlay. Table registers both sections, initialises the overlay system and loads them,
// in that order, and the lookups depend on that global state. The functions are only looked up,
// never called.
void nop(uint8_t*, zrv_context*) {}

struct Table {
    std::vector<zrv::overlays::FuncEntry> main_funcs, ovl_funcs;
    std::vector<zrv::overlays::SectionTableEntry> sections;
    std::vector<int32_t> main_addrs, ovl_addrs;

    Table() {
        for (uint32_t i = 0; i < 3678; ++i) main_funcs.push_back({nop, i * 0x40, 0x40});
        for (uint32_t i = 0; i < 200; ++i) ovl_funcs.push_back({nop, i * 0x20, 0x20});
        // The entry points into main_funcs, so the vector must be full by now: growing it later
        // could move its storage.
        sections.push_back({0x1000, 0x80001000, 3678 * 0x40, main_funcs.data(), main_funcs.size(), nullptr, 0, 0, 0});
        sections.push_back({0x196470, 0x803F0F30, 200 * 0x20, ovl_funcs.data(), ovl_funcs.size(), nullptr, 0, 1, 0});
        zrv::overlays::register_overlays(sections.data(), sections.size(), sections.size(), nullptr, 0);
        zrv::overlays::init_overlays();
        // The range ends at ROM 0x101000, past the main section but short of the overlay at
        // 0x196470, which gets a load of its own.
        zrv::overlays::load_overlays(0x1000, int32_t(0x80001000), 0x100000);
        zrv::overlays::load_overlays(0x196470, int32_t(0x803F0F30), 200 * 0x20);
        std::mt19937 rng(1);
        for (int i = 0; i < 4096; ++i) {
            main_addrs.push_back(int32_t(0x80001000 + (rng() % 3678) * 0x40));
            ovl_addrs.push_back(int32_t(0x803F0F30 + (rng() % 200) * 0x20));
        }
    }
};

Table& table() {
    static Table t;
    return t;
}

void lookup(benchmark::State& state, const std::vector<int32_t>& addrs) {
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index and works because each list holds exactly 4,096 addresses, a
        // power of two.
        benchmark::DoNotOptimize(get_function(addrs[i++ & 4095]));
    }
}

void BM_LookupMain(benchmark::State& state) { lookup(state, table().main_addrs); }
void BM_LookupOverlay(benchmark::State& state) { lookup(state, table().ovl_addrs); }

BENCHMARK(BM_LookupMain);
BENCHMARK(BM_LookupOverlay);

}  // namespace
