// Loads of a library that stays loaded, after none and after 2,000 earlier
// loads of it, against the system loader's own load of the same file: the
// cost does not grow with the loads before.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dynlib.h"

namespace {
namespace fs = std::filesystem;

// A copy for each run, so that the loads before are only the run's own.
template <typename Load, typename Close>
void loads_of_a_held_library(benchmark::State& state, const char* kind, Load load, Close close) {
    const fs::path path = fs::temp_directory_path() / ("zrv_bench_dynlib_" + std::to_string(getpid()) + "_" + kind +
                                                      "_" + std::to_string(state.range(0)) + ".so");
    fs::copy_file(ZRV_BENCH_LIB, path, fs::copy_options::overwrite_existing);
    void* held = load(path);
    if (held == nullptr) {
        state.SkipWithError(platform::last_library_error().c_str());
        fs::remove(path);
        return;
    }
    for (int64_t i = 0; i < state.range(0); ++i) close(load(path));
    for (auto _ : state) close(load(path));
    close(held);
    fs::remove(path);
}

void BM_OpenLibrary(benchmark::State& state) {
    loads_of_a_held_library(state, "open_library", platform::open_library, platform::close_library);
}

void BM_Dlopen(benchmark::State& state) {
    loads_of_a_held_library(
        state, "dlopen", [](const fs::path& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); },
        [](void* h) {
            if (h != nullptr) dlclose(h);
        });
}

BENCHMARK(BM_Dlopen)->Arg(0)->Arg(2000)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenLibrary)->Arg(0)->Arg(2000)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
