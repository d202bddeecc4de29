#pragma once
// The renderer's root object: it chooses the graphics API, applies device
// workarounds and creates, in a fixed order, the window wrapper, the device,
// the workers, the uploaders, the swap chain, the shader library and caches,
// the texture cache, both frame queues with their threads and the renderer
// state, and owns all of them. The developer hotkeys come through it as the
// window's listener.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "dlr/app/app_support.h"
#include "dlr/app/application_window.h"
#include "dlr/app/present_queue.h"
#include "dlr/app/workload_queue.h"
#include "dlr/tools/developer_window.h"
#include "dlr/display_lists/interpreter.h"
#include "dlr/display_lists/state.h"
#include "dlr/gpu_core/buffer_uploader.h"
#include "dlr/gpu_core/raster_shader_cache.h"
#include "dlr/gpu_core/render_worker.h"
#include "dlr/gpu_core/shader_library.h"
#include "dlr/gpu_core/timer.h"
#include "dlr/state/configurations.h"
#include "dlr/state/shared_render_state.h"
#include "dlr/state/user_configuration.h"
#include "dlr/textures/texture_cache.h"
#include "rhi/rhi.h"

namespace DLR {

struct ApplicationConfiguration {
    std::filesystem::path appId = "dlr";
    std::filesystem::path userPath;
    bool useLocalAppData = true;
    bool useConfigurationFile = true;
};

// What the application makes its GPU objects with; a test seam. The
// defaults: no Direct3D 12 interface on this platform, the Vulkan back end,
// and the present queue's own swap chain.
struct ApplicationFactories {
    std::function<std::unique_ptr<rhi::RenderInterface>()> createD3D12Interface;
    std::function<std::unique_ptr<rhi::RenderInterface>()> createVulkanInterface;
    std::function<std::unique_ptr<rhi::RenderSwapChain>(rhi::RenderCommandQueue &, const rhi::RenderSwapChainDesc &)>
        createSwapChain;
    // 0: the hardware's own count.
    uint32_t hardwareThreads = 0;

    static ApplicationFactories defaults();
};

struct Application : ApplicationWindow::Listener {
    // The emulator core's handles, copied whole.
    struct Core {
        rhi::RenderWindow window;  // none: the application makes its own
        void *runtimeBuffer0 = nullptr;
        uint8_t *rdram = nullptr;
        void *runtimeBuffer1 = nullptr;
        void *runtimeBuffer2 = nullptr;
        uint32_t *miInterruptRegister = nullptr;
        uint32_t *runtimeRegisters[8] = {};
        // Status, origin, width, interrupt, current line, timing, V sync,
        // H sync, leap, H start, V start, V burst, X scale, Y scale.
        uint32_t *viRegisters[VI::RegisterCount] = {};
        void (*checkInterrupts)() = nullptr;
    };

    enum class SetupResult : uint32_t {
        Success = 0,
        DynamicLibrariesNotFound = 1,
        InvalidGraphicsAPI = 2,
        GraphicsAPINotFound = 3,
        GraphicsDeviceNotFound = 4,
    };

    // What the device workarounds decide.
    struct Workarounds {
        bool fallBackToVulkan = false;
        bool hardwareResolve = true;
    };

    Core core;
    UserConfiguration userConfig;
    EmulatorConfiguration emulatorConfig;
    EnhancementConfiguration enhancementConfig;
    ApplicationConfiguration appConfig;
    UserConfiguration::GraphicsAPI chosenGraphicsAPI = UserConfiguration::GraphicsAPI::Vulkan;
    // Set when F1 made an inspector; the developer window clears it.
    bool inspectorCreated = false;
    // The hotkeys are hooked from the window's set-up on; until the frame
    // queues and the state exist (and again from the end on) an F1 is kept
    // in inspectorAskedEarly and served at the end of set-up.
    std::mutex hotkeyMutex;
    bool hotkeysReady = false;
    bool inspectorAskedEarly = false;
    UserPaths userPaths;
    std::unique_ptr<Interpreter> interpreter;
    std::unique_ptr<State> state;
    std::unique_ptr<ApplicationWindow> appWindow;
    std::unique_ptr<rhi::RenderDevice> device;
    std::unique_ptr<rhi::RenderSwapChain> swapChain;
    std::unique_ptr<RenderWorker> framebufferGraphicsWorker;
    std::unique_ptr<BufferUploader> bufferUploaders[6];
    std::unique_ptr<RenderWorker> textureDirectWorker;
    std::unique_ptr<RenderWorker> textureCopyWorker;
    std::unique_ptr<RenderWorker> workloadGraphicsWorker;
    std::unique_ptr<RenderWorker> presentGraphicsWorker;
    std::unique_ptr<RasterShaderCache> rasterShaderCache;
    std::unique_ptr<TextureCache> textureCache;
    std::unique_ptr<ShaderLibrary> shaderLibrary;
    std::unique_ptr<WorkloadQueue> workloadQueue;
    std::unique_ptr<PresentQueue> presentQueue;
    std::unique_ptr<SharedRenderState> sharedRenderState;
    std::unique_ptr<rhi::RenderInterface> renderInterface;
    uint32_t threadsAvailable = 1;
    ProfilingTimer displayListTimer{120};
    ProfilingTimer screenTimer{120};
    // The "Game editor" window the state builds while an inspector exists.
    std::unique_ptr<DeveloperWindow> developerWindow;

    // Not part of the record: how GPU objects are made, whether set-up
    // succeeded and whether end ran.
    ApplicationFactories factories;
    bool setupSucceeded = false;
    bool ended = false;

    Application(const Core &core, const ApplicationConfiguration &configuration,
                ApplicationFactories factories = ApplicationFactories::defaults());
    // Runs end first when set-up succeeded and end did not run.
    virtual ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    SetupResult setup(uint32_t threadId);
    void processDisplayLists(uint8_t *rdram, uint32_t startAddress, uint32_t endAddress, bool isHLE);
    // A forced update presents the frame the registers describe at once,
    // with the last workload's pictures, as a full sync does in the
    // present-early mode.
    void updateScreen(bool forced = false);
    void setFullScreen(bool on);
    void updateUserConfiguration(bool discardFramebuffers);
    void updateEnhancementConfiguration();
    void updateMultisampling();
    // Everything that depends on the record made again with it, once the
    // frame threads are idle.
    void applyMultisampling(const rhi::RenderMultisampling &multisampling);
    void waitForIdle();
    bool loadConfiguration();
    bool saveConfiguration();
    // Creates the folder with its parents; a file-system error is one line
    // on standard error and false.
    static bool ensureDirectory(const std::filesystem::path &path);
    void end();

    // The window's listener and the hotkeys.
    bool usesWindowMessageFilter() override;
    bool sdlEventFilter(SDL_Event *event) override;
    void handleHotkeyAction(uint32_t action);

    // Decides the device workarounds for the chosen API.
    static Workarounds deviceWorkarounds(const rhi::RenderDeviceDescription &description,
                                         const rhi::RenderDeviceCapabilities &capabilities,
                                         UserConfiguration::GraphicsAPI chosen, const UserConfiguration &user);
    // Threads of the raster shader cache for n hardware threads.
    static uint32_t compileThreadCountFor(uint32_t hardwareThreads);
    static uint32_t pipelineThreadCountFor(uint32_t hardwareThreads);

private:
    std::unique_ptr<rhi::RenderInterface> createInterface(UserConfiguration::GraphicsAPI api);
    // The uploaders to the render interface, in end's order.
    void releaseObjects();
};

}  // namespace DLR
