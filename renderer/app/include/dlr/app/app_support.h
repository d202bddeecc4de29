#pragma once
// Process-level services of the renderer: libraries loaded from the
// program's folder, the per-user folder, precise waits, read-only file
// mappings (dlr/common/file_mapping.h) and the render hooks through which the
// UI draws.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>

#include "dlr/common/file_mapping.h"

namespace rhi {
struct RenderCommandList;
struct RenderDevice;
struct RenderFramebuffer;
struct RenderInterface;
}  // namespace rhi

namespace DLR {

struct DynamicLibrary {
    const char *name;  // UTF-8 file name inside the program's folder
    bool required;
};

// The libraries the renderer needs beside the program (none here: shaders
// are not compiled by a loaded library on this platform).
std::span<const DynamicLibrary> requiredDynamicLibraries();
bool loadDynamicLibraries();
// Loads each library from the folder of the module that holds the renderer;
// a required one that fails stops the walk with a line on standard error.
bool loadDynamicLibraries(std::span<const DynamicLibrary> libraries);

// The user's local application-data folder joined with appId; empty when
// there is none.
std::filesystem::path localAppDataFolder(const std::filesystem::path &appId);

constexpr const char *ConfigurationFileName = "dlr.json";
constexpr const char *ImGuiIniFileName = "dlr-imgui.ini";

struct UserPaths {
    std::filesystem::path userPath;
    std::filesystem::path configurationPath;
    std::filesystem::path imguiIniPath;

    // The derived paths follow only a non-empty path.
    void setUserPath(const std::filesystem::path &path);
    bool isEmpty() const { return userPath.empty(); }
};

// How long a 100 µs sleep takes on the calling thread, in seconds.
struct PreciseWaitStatistics {
    double estimate = 0.0001;
    double mean = 0.0001;
    double m2 = 0.0;
    uint64_t count = 1;

    // Sleeps of 2 ms or more are left out.
    void addSleep(double measured);
};

// The calling thread's statistics.
PreciseWaitStatistics &preciseWaitStatistics();
// Returns at the deadline, not before: sleeps while the remaining time
// exceeds the estimate, then spins.
void preciseWaitUntil(std::chrono::steady_clock::time_point deadline);

using RenderHookInit = void(rhi::RenderInterface *renderInterface, rhi::RenderDevice *device);
using RenderHookDraw = void(rhi::RenderCommandList *commandList, rhi::RenderFramebuffer *framebuffer);
using RenderHookDeinit = void();
// Asked before each present: true when the draw hook will cover the whole
// frame with opaque pixels, so that nothing of the picture under it shows.
using RenderHookCovers = bool();

void setRenderHooks(RenderHookInit *init, RenderHookDraw *draw, RenderHookDeinit *deinit,
                    RenderHookCovers *covers = nullptr);
RenderHookInit *getRenderHookInit();
RenderHookDraw *getRenderHookDraw();
RenderHookDeinit *getRenderHookDeinit();
RenderHookCovers *getRenderHookCovers();

}  // namespace DLR
