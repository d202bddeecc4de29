/*
 * Supplies the application with start-up and timing helpers: it loads libraries from the folder of
 * the renderer's own module, derives the user's file paths, waits precisely for a deadline and
 * stores the render hooks. The wait combines short sleeps with a final spin, steered by per-thread
 * statistics of how long those sleeps really took. The hooks are plain globals without a lock, so
 * Application::setup sees an init hook only if it was registered beforehand.
 */
#include "dlr/app/app_support.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "dlr/common/utf8.h"
#include "platform/paths.h"

namespace DLR {

std::span<const DynamicLibrary> requiredDynamicLibraries() {
    return {};
}

bool loadDynamicLibraries() {
    return loadDynamicLibraries(requiredDynamicLibraries());
}

bool loadDynamicLibraries(std::span<const DynamicLibrary> libraries) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&requiredDynamicLibraries), &info) == 0) {
        std::fprintf(stderr, "dladdr failed: %s\n", dlerror());
        return false;
    }
    std::filesystem::path module;
    if (info.dli_fname != nullptr && info.dli_fname[0] == '/') {
        module = info.dli_fname;
    } else {
        // The main program is not named by its full path.
        module = platform::program_path();
    }
    if (module.empty()) {
        std::fprintf(stderr, "Unable to find the path of the renderer's module.\n");
        return false;
    }
    const std::filesystem::path folder = module.parent_path();
    for (const DynamicLibrary &library : libraries) {
        (void)win32::Utf8ToUtf16(library.name);
        const std::string path = (folder / library.name).string();
        // The handle is not kept, so nothing here can unload the library again. An optional
        // library that fails to load is passed over silently; a required one ends the loop,
        // leaving those before it loaded.
        if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr && library.required) {
            std::fprintf(stderr, "dlopen with path %s failed with error: %s\n", path.c_str(), dlerror());
            return false;
        }
    }
    return true;
}

std::filesystem::path localAppDataFolder(const std::filesystem::path &appId) {
    const std::filesystem::path base = platform::local_app_data_folder();
    if (base.empty()) {
        return {};
    }
    return base / appId;
}

void UserPaths::setUserPath(const std::filesystem::path &path) {
    userPath = path;
    if (!path.empty()) {
        configurationPath = path / ConfigurationFileName;
        imguiIniPath = path / ImGuiIniFileName;
    }
}

// Keeps a running mean and variance, with the estimate two standard deviations above the mean. The
// divisor is count - 1 after the increment, so count must start at 1 or more. From count 1, mean
// 0.001 and m2 0, a sleep of 0.0012 gives mean 0.0011, m2 2e-8 and an estimate of about 0.00138.
// Sleeps of 2 ms or more are dropped, so one long stall does not inflate the estimate.
void PreciseWaitStatistics::addSleep(double measured) {
    if (measured >= 0.002) {
        return;
    }
    count += 1;
    const double delta = measured - mean;
    mean += delta / static_cast<double>(count);
    m2 += (measured - mean) * delta;
    estimate = mean + 2.0 * std::sqrt(m2 / static_cast<double>(count - 1));
}

PreciseWaitStatistics &preciseWaitStatistics() {
    thread_local PreciseWaitStatistics statistics;
    return statistics;
}

void preciseWaitUntil(std::chrono::steady_clock::time_point deadline) {
    using clock = std::chrono::steady_clock;
    const auto now = clock::now();
    if (deadline <= now) {
        return;
    }
    PreciseWaitStatistics &statistics = preciseWaitStatistics();
    double remaining = std::chrono::duration<double>(deadline - now).count();
    auto last = clock::now();
    // Sleeping stops once another sleep might overrun the deadline; the loop below spins through
    // the rest.
    while (remaining > statistics.estimate) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(100000));
        const auto t = clock::now();
        const double measured = std::chrono::duration<double>(t - last).count();
        remaining -= measured;
        last = t;
        statistics.addSleep(measured);
    }
    while (clock::now() < deadline) {
    }
}

namespace {

RenderHookInit *renderHookInit = nullptr;
RenderHookDraw *renderHookDraw = nullptr;
RenderHookDeinit *renderHookDeinit = nullptr;
RenderHookCovers *renderHookCovers = nullptr;

}  // namespace

void setRenderHooks(RenderHookInit *init, RenderHookDraw *draw, RenderHookDeinit *deinit, RenderHookCovers *covers) {
    renderHookInit = init;
    renderHookDraw = draw;
    renderHookDeinit = deinit;
    renderHookCovers = covers;
}

RenderHookInit *getRenderHookInit() {
    return renderHookInit;
}

RenderHookDraw *getRenderHookDraw() {
    return renderHookDraw;
}

RenderHookDeinit *getRenderHookDeinit() {
    return renderHookDeinit;
}

RenderHookCovers *getRenderHookCovers() {
    return renderHookCovers;
}

}  // namespace DLR
