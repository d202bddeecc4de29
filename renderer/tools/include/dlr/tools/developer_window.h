#pragma once
// The "Game editor" window: the renderer's settings while the game runs,
// texture-pack tools, the debugger, frame timings and device facts. One UI
// frame of the inspector is built per call, under the present queue's lock,
// and the changed settings are handed on after it.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "dlr/display_lists/file_dialogs.h"
#include "dlr/display_lists/state.h"
#include "dlr/tools/frame_plot.h"
#include "dlr/tools/inspector.h"

namespace DLR {

struct DeveloperWindow final : DeveloperUI {
    // What the window takes of the layer that owns the present and workload
    // queues and the window.
    struct Host {
        std::recursive_mutex *presentLock = nullptr;
        std::unique_ptr<Inspector> *inspector = nullptr;
        bool *inspectorCreated = nullptr;
        std::function<void()> updateMultisampling;
        std::function<uint32_t()> windowRefreshRate;
        const ProfilingTimer *presentTimer = nullptr;
        const ProfilingTimer *rendererCpuTimer = nullptr;
        const ProfilingTimer *rendererGpuTimer = nullptr;
        const ProfilingTimer *matchingTimer = nullptr;
        const ProfilingTimer *workloadTimer = nullptr;
        std::atomic<bool> *ubershadersOnly = nullptr;
        std::atomic<bool> *ubershadersVisible = nullptr;
        // The dialogs and pack loads of the "Textures" tab; null: the real
        // dialogs over the state's texture cache.
        FileDialogHost *fileDialogs = nullptr;
    };

    // What one frame changed, by the class it is handed on in.
    struct Changes {
        bool user = false;
        bool discard = false;
        bool emulator = false;
        bool enhancement = false;
    };

    Host host;
    FramePlot plot;
    // Whether the last frame drew the "Debugger" tab, where F4 pauses; read
    // by the thread that filters the window's events.
    std::atomic<bool> debuggerShown{false};

    explicit DeveloperWindow(const Host &host_) : host(host_) {}

    // The whole call: nothing while no inspector exists.
    void inspect(State &state) override;
    // Whether an inspector exists.
    bool isShown() override;

    // The frame's content inside an open UI frame: camera drags, picking and
    // the popup of picked calls, and the window with its four tabs.
    // graphicsAPI is the API in use.
    Changes buildFrame(State &state, UserConfiguration::GraphicsAPI graphicsAPI);
    // After the frame: multisampling when the sample count changed, then the
    // changed configurations to the shared render state.
    void handOn(State &state, const Changes &changes, uint32_t sampleCountBefore);

private:
    void configurationTab(State &state, UserConfiguration::GraphicsAPI graphicsAPI, Changes &changes);
    void texturesTab(State &state);
    void debuggerTab(State &state);
    void renderTab(State &state, UserConfiguration::GraphicsAPI graphicsAPI);
    void pickAtCursor(State &state);
};

}  // namespace DLR
