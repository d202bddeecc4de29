// Loads of a library that stays loaded, after none and after 2,000 earlier
// loads of it, and loads of a library with none and with 999 other ones
// loaded, against the system loader's own loads of the same files: the cost
// does not grow with the loads before nor with the libraries loaded.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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

void* system_load(const fs::path& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void system_close(void* h) {
    if (h != nullptr) dlclose(h);
}

void BM_Dlopen(benchmark::State& state) { loads_of_a_held_library(state, "dlopen", system_load, system_close); }

BENCHMARK(BM_Dlopen)->Arg(0)->Arg(2000)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenLibrary)->Arg(0)->Arg(2000)->Iterations(500)->Unit(benchmark::kMicrosecond);

// Each iteration loads a copy of its own, the 1st or the 1,000th library of
// the run, and closes it again.
template <typename Load, typename Close>
void loads_among_loaded_libraries(benchmark::State& state, const char* kind, Load load, Close close) {
    const fs::path folder = fs::temp_directory_path() / ("zrv_bench_dynlib_" + std::to_string(getpid()) + "_" + kind +
                                                        "_among_" + std::to_string(state.range(0)));
    fs::create_directories(folder);
    const auto copy = [&](int64_t i) {
        const fs::path path = folder / ("lib" + std::to_string(i) + ".so");
        fs::copy_file(ZRV_BENCH_LIB, path, fs::copy_options::overwrite_existing);
        return path;
    };
    std::vector<void*> held;
    for (int64_t i = 0; i < state.range(0) && !state.error_occurred(); ++i) {
        held.push_back(load(copy(i)));
        if (held.back() == nullptr) state.SkipWithError(platform::last_library_error().c_str());
    }
    const fs::path path = copy(state.range(0));
    for (auto _ : state) close(load(path));
    for (void* h : held) close(h);
    fs::remove_all(folder);
}

void BM_OpenLibraryAmongLoaded(benchmark::State& state) {
    loads_among_loaded_libraries(state, "open_library", platform::open_library, platform::close_library);
}

void BM_DlopenAmongLoaded(benchmark::State& state) {
    loads_among_loaded_libraries(state, "dlopen", system_load, system_close);
}

BENCHMARK(BM_DlopenAmongLoaded)->Arg(0)->Arg(999)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenLibraryAmongLoaded)->Arg(0)->Arg(999)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
