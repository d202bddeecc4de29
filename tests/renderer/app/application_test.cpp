// The application's set-up on the recording fake: the order of the graphics
// interfaces and their fall-back, the device workarounds with their lines,
// the thread counts, the per-user folder, the mended release order and the
// developer hotkeys through SDL's event filter (dummy video driver).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>
#include <filesystem>
#include <fstream>
#include <functional>

#include <SDL.h>

#include "dlr/app/application.h"
#include "frame_queue_fixture.h"
#include "recording_render.h"
#include "sdl_keys.h"

namespace {

namespace fs = std::filesystem;
using API = DLR::UserConfiguration::GraphicsAPI;
using Result = DLR::Application::SetupResult;

std::unique_ptr<rhi::RenderDevice> fakeDevice(uint32_t vendor, uint64_t driver, uint64_t memory = 0) {
    auto device = std::make_unique<rhi_test::RecordingDevice>();
    device->description.vendor = vendor;
    device->description.driverVersion = driver;
    device->description.dedicatedVideoMemory = memory;
    device->description.name = "Fake Device";
    return device;
}

// A home folder of the test's own, so that the per-user folder lands there.
struct TemporaryHome {
    fs::path path;
    std::string oldHome;
    bool hadHome = false;

    TemporaryHome() {
        char pattern[] = "/tmp/zrv_home_XXXXXX";
        path = mkdtemp(pattern);
        if (const char *home = getenv("HOME")) {
            oldHome = home;
            hadHome = true;
        }
        setenv("HOME", path.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
    }
    ~TemporaryHome() {
        if (hadHome) {
            setenv("HOME", oldHome.c_str(), 1);
        }
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path, ignored);
    }
    fs::path userFolder() const { return path / ".local" / "share" / "dlr"; }
};

// Counts of interface creations and what the factories give.
struct Factories {
    uint32_t d3d12Calls = 0;
    uint32_t vulkanCalls = 0;
    std::function<std::unique_ptr<rhi::RenderDevice>()> d3d12Device;
    std::function<std::unique_ptr<rhi::RenderDevice>()> vulkanDevice;
    bool d3d12Interface = true;
    bool vulkanInterface = true;
    // Null: set-up stops at the swap chain.
    std::function<std::unique_ptr<rhi::RenderSwapChain>()> swapChain;
    uint32_t hardwareThreads = 8;

    DLR::ApplicationFactories make() {
        DLR::ApplicationFactories f;
        f.createD3D12Interface = [this]() -> std::unique_ptr<rhi::RenderInterface> {
            d3d12Calls++;
            if (!d3d12Interface) return nullptr;
            auto i = std::make_unique<rhi_test::RecordingInterface>();
            i->makeDevice = d3d12Device;
            return i;
        };
        f.createVulkanInterface = [this]() -> std::unique_ptr<rhi::RenderInterface> {
            vulkanCalls++;
            if (!vulkanInterface) return nullptr;
            auto i = std::make_unique<rhi_test::RecordingInterface>();
            i->makeDevice = vulkanDevice;
            return i;
        };
        f.createSwapChain = [this](rhi::RenderCommandQueue &, const rhi::RenderSwapChainDesc &) {
            return swapChain ? swapChain() : std::unique_ptr<rhi::RenderSwapChain>();
        };
        f.hardwareThreads = hardwareThreads;
        return f;
    }
};

DLR::ApplicationConfiguration noFile() {
    DLR::ApplicationConfiguration configuration;
    configuration.useConfigurationFile = false;
    return configuration;
}

// A core whose window is a placeholder: set-up makes no window of its own.
DLR::Application::Core headlessCore() {
    DLR::Application::Core core;
    core.window.window = 1;
    return core;
}

class ApplicationTest : public testing::Test {
protected:
    TemporaryHome home;
    Factories factories;

    Result setUp(DLR::Application &app, std::string &out, std::string &err) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const Result result = app.setup(0);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return result;
    }
};

}  // namespace

TEST_F(ApplicationTest, GraphicsInterfacesAndTheirFallBack) {
    std::string out, err;
    {
        // An explicit D3D12 request whose device fails does not try Vulkan.
        factories.d3d12Device = [] { return nullptr; };
        DLR::Application app(headlessCore(), noFile(), factories.make());
        app.userConfig.graphicsAPI = API::D3D12;
        EXPECT_EQ(setUp(app, out, err), Result::GraphicsDeviceNotFound);
        EXPECT_EQ(factories.vulkanCalls, 0u);
        EXPECT_EQ(factories.d3d12Calls, 1u);
        EXPECT_NE(err.find("Unable to find compatible graphics device.\n"), std::string::npos) << err;
    }
    {
        // Automatic: Vulkan first on this platform, then D3D12 once.
        factories = Factories();
        factories.vulkanDevice = [] { return nullptr; };
        factories.d3d12Interface = false;
        DLR::Application app(headlessCore(), noFile(), factories.make());
        EXPECT_EQ(setUp(app, out, err), Result::GraphicsAPINotFound);
        EXPECT_EQ(factories.vulkanCalls, 1u);
        EXPECT_EQ(factories.d3d12Calls, 1u);
        EXPECT_NE(err.find("Unable to initialize a Vulkan device. Falling back to D3D12.\n"), std::string::npos) << err;
        EXPECT_NE(err.find("Unable to initialize graphics API.\n"), std::string::npos) << err;
    }
    {
        // The default factories: no Direct3D 12 interface here.
        DLR::Application app(headlessCore(), noFile());
        app.userConfig.graphicsAPI = API::D3D12;
        EXPECT_EQ(setUp(app, out, err), Result::GraphicsAPINotFound);
        EXPECT_NE(err.find("Unable to initialize graphics API.\n"), std::string::npos) << err;
    }
    const struct {
        API api;
        const char *message;
    } invalid[] = {{API::Metal, "Metal is not supported on this platform. Please select a different Graphics API.\n"},
                   {API(7), "Unknown Graphics API specified in configuration.\n"}};
    for (const auto &c : invalid) {
        factories = Factories();
        DLR::Application app(headlessCore(), noFile(), factories.make());
        app.userConfig.graphicsAPI = c.api;
        EXPECT_EQ(setUp(app, out, err), Result::InvalidGraphicsAPI);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(factories.vulkanCalls + factories.d3d12Calls, 0u);
    }
}

// The Intel rule on a D3D12 device: the driver version exactly at the bound
// falls back to Vulkan with the line on standard output, one more does not.
TEST_F(ApplicationTest, IntelDriverWorkaroundFallsBackToVulkan) {
    std::string out, err;
    {
        factories.d3d12Device = [] { return fakeDevice(0x8086, 0x1F000000650843ull); };
        factories.vulkanInterface = false;
        DLR::Application app(headlessCore(), noFile(), factories.make());
        app.userConfig.graphicsAPI = API::D3D12;
        EXPECT_EQ(setUp(app, out, err), Result::GraphicsAPINotFound);
        EXPECT_NE(out.find("Device Vendor: 0x8086\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Driver Version: 0x1f000000650843\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Falling back to Vulkan due to device workaround.\n"), std::string::npos) << out;
        EXPECT_EQ(factories.vulkanCalls, 1u);
    }
    {
        factories = Factories();
        factories.d3d12Device = [] { return fakeDevice(0x8086, 0x1F000000650844ull); };
        DLR::Application app(headlessCore(), noFile(), factories.make());
        app.userConfig.graphicsAPI = API::D3D12;
        // Set-up goes on with the D3D12 device and stops at the swap chain.
        EXPECT_EQ(setUp(app, out, err), Result::GraphicsDeviceNotFound);
        EXPECT_EQ(out.find("Falling back"), std::string::npos) << out;
        EXPECT_EQ(factories.vulkanCalls, 0u);
        EXPECT_EQ(app.chosenGraphicsAPI, API::D3D12);
        EXPECT_NE(err.find("Unable to create the swap chain.\n"), std::string::npos) << err;
    }
}

TEST(ApplicationWorkarounds, Table) {
    using Resolve = DLR::UserConfiguration::HardwareResolve;
    const struct {
        const char *name;
        uint32_t vendor;
        uint64_t driver;
        std::string deviceName;
        API chosen, requested;
        Resolve resolve;
        bool fallBack, hardwareResolve;
    } cases[] = {
        {"nvidia below the resolve bound", 0x10DE, 0x200000000F19BDull, "", API::D3D12, API::D3D12, Resolve::Automatic, false, true},
        {"nvidia from the resolve bound", 0x10DE, 0x200000000F19BEull, "", API::D3D12, API::D3D12, Resolve::Automatic, false, false},
        {"nvidia resolve enabled", 0x10DE, 0x200000000F19BEull, "", API::D3D12, API::D3D12, Resolve::Enabled, false, true},
        {"nvidia on Vulkan", 0x10DE, 0x200000000F19BEull, "", API::Vulkan, API::Vulkan, Resolve::Automatic, false, true},
        {"nvidia resolve disabled", 0x1234, 0, "", API::D3D12, API::D3D12, Resolve::Disabled, false, false},
        {"old nvidia, explicit request", 0x10DE, 0x1E0000000E1D5Aull, "", API::D3D12, API::D3D12, Resolve::Automatic, false, true},
        {"old nvidia, automatic", 0x10DE, 0x1E0000000E1D5Aull, "", API::D3D12, API::Automatic, Resolve::Automatic, true, true},
        {"old amd", 0x1002, 0x1800142B080004ull, "", API::D3D12, API::D3D12, Resolve::Automatic, true, true},
        {"rx 90 automatic", 0x1002, 0x300000000000000ull, "AMD Radeon RX 9070", API::D3D12, API::Automatic, Resolve::Automatic, true, true},
        {"a 16-character rx 90 name counts", 0x1002, 0x200000794103ECull, "AMD Radeon RX 90", API::D3D12, API::D3D12, Resolve::Automatic, true, true},
        {"rx 90 past its bound, explicit", 0x1002, 0x200000794103EDull, "AMD Radeon RX 9070", API::D3D12, API::D3D12, Resolve::Automatic, false, true},
        {"intel at the bound", 0x8086, 0x1F000000650843ull, "", API::D3D12, API::D3D12, Resolve::Automatic, true, true},
        {"intel on Vulkan", 0x8086, 0x1F000000650843ull, "", API::Vulkan, API::Vulkan, Resolve::Automatic, false, true},
    };
    for (const auto &c : cases) {
        rhi::RenderDeviceDescription description;
        description.vendor = c.vendor;
        description.driverVersion = c.driver;
        description.name = c.deviceName;
        DLR::UserConfiguration user;
        user.graphicsAPI = c.requested;
        user.hardwareResolve = c.resolve;
        const DLR::Application::Workarounds w =
            DLR::Application::deviceWorkarounds(description, rhi::RenderDeviceCapabilities(), c.chosen, user);
        EXPECT_EQ(w.fallBackToVulkan, c.fallBack) << c.name;
        EXPECT_EQ(w.hardwareResolve, c.hardwareResolve) << c.name;
    }
}

TEST(ApplicationThreads, CountsFollowTheHardware) {
    EXPECT_EQ(DLR::Application::compileThreadCountFor(1), 1u);
    EXPECT_EQ(DLR::Application::pipelineThreadCountFor(1), 1u);
    EXPECT_EQ(DLR::TextureCache::streamThreadCountFor(1), 1u);
    EXPECT_EQ(DLR::Application::compileThreadCountFor(16), 8u);
    EXPECT_EQ(DLR::Application::pipelineThreadCountFor(16), 14u);
    EXPECT_EQ(DLR::TextureCache::replacementPoolSizeFor(0), 512ull << 20);
    EXPECT_EQ(DLR::TextureCache::replacementPoolSizeFor(3ull << 30), 2ull << 30);
}

// A whole set-up on the recording fake with one hardware thread, and an
// application destroyed without end: the threads stop and the device goes
// before the interface.
TEST_F(ApplicationTest, SetUpOnTheFakeAndDestroyedWithoutEnd) {
    auto log = std::make_shared<rhi_test::CallLog>();
    factories.vulkanDevice = [] { return fakeDevice(0x1234, 1, 6ull << 30); };
    factories.swapChain = [log] { return std::make_unique<frame_queue_test::FakeSwapChain>(log.get()); };
    factories.hardwareThreads = 1;
    std::string out, err;
    auto app = std::make_unique<DLR::Application>(headlessCore(), noFile(), factories.make());
    ASSERT_EQ(setUp(*app, out, err), Result::Success) << err;
    EXPECT_EQ(app->textureCache->streamThreadCount, 1u);
    uint64_t used = 0, cached = 0, max = 0;
    app->textureCache->getReplacementPoolStats(used, cached, max);
    EXPECT_EQ(max, 4ull << 30);
    EXPECT_NE(app->workloadQueue->ext.renderer, nullptr) << "the queue renders with its own frame renderer";
    EXPECT_NE(app->presentQueue->ext.renderer, nullptr);
    app.reset();
}

// The configuration file switched off: the per-user folder is made under
// the home folder, and no configuration file is read or written.
TEST_F(ApplicationTest, UserFolderWithoutConfigurationFile) {
    std::string out, err;
    {
        DLR::Application app(headlessCore(), noFile(), factories.make());
        EXPECT_TRUE(fs::is_directory(home.userFolder()));
        EXPECT_EQ(app.userPaths.configurationPath, home.userFolder() / "dlr.json");
        setUp(app, out, err);
        EXPECT_FALSE(app.loadConfiguration());
        EXPECT_FALSE(app.saveConfiguration());
    }
    EXPECT_FALSE(fs::exists(home.userFolder() / "dlr.json"));
    EXPECT_TRUE(fs::is_empty(home.userFolder()));
    {
        // With the file switched on the defaults are written at set-up.
        DLR::Application app(headlessCore(), DLR::ApplicationConfiguration(), factories.make());
        setUp(app, out, err);
    }
    EXPECT_TRUE(fs::exists(home.userFolder() / "dlr.json"));
}

// A home where the folder cannot be made: one line, no user paths, no throw.
TEST_F(ApplicationTest, UnwritableHomeGoesOnWithoutUserPaths) {
    std::ofstream(home.path / ".local") << "a file where the folder would go";
    testing::internal::CaptureStderr();
    DLR::Application app(headlessCore(), DLR::ApplicationConfiguration(), factories.make());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(app.userPaths.isEmpty());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(app.loadConfiguration());
}

TEST(ApplicationWindowRates, RoundingRule) {
    const struct {
        uint32_t frequency;
        bool interlaced;
        uint32_t rate;
    } cases[] = {{59, false, 60}, {119, false, 120}, {143, false, 143}, {60, false, 60}, {29, true, 58}};
    for (const auto &c : cases) {
        EXPECT_EQ(DLR::ApplicationWindow::roundRefreshRate(c.frequency, c.interlaced), c.rate) << c.frequency;
    }
}

namespace {

// SDL's dummy video driver with one window (id 1), which the application's
// window wrapper adopts.
class HotkeyTest : public ApplicationTest {
protected:
    SDL_Window *window = nullptr;

    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("zrv hotkeys", 0, 0, 64, 64, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_EQ(SDL_GetWindowID(window), 1u);
        flush();
    }
    void TearDown() override {
        SDL_SetEventFilter(nullptr, nullptr);
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }
    static void flush() {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // An application whose set-up stopped after the window wrapper.
    std::unique_ptr<DLR::Application> application(bool developerMode) {
        auto app = std::make_unique<DLR::Application>(headlessCore(), noFile(), factories.make());
        app->userConfig.developerMode = developerMode;
        factories.vulkanInterface = false;
        std::string out, err;
        setUp(*app, out, err);
        app->appWindow->installSdlEventFilter();
        return app;
    }
};

}  // namespace

TEST_F(HotkeyTest, WithoutDeveloperModeNothingIsHooked) {
    auto app = application(false);
    EXPECT_FALSE(app->appWindow->sdlEventFilterInstalled);
    for (SDL_Scancode code : {SDL_SCANCODE_F1, SDL_SCANCODE_F2, SDL_SCANCODE_F3, SDL_SCANCODE_F4}) {
        EXPECT_TRUE(app_test::keyReachesGame(SDL_KEYDOWN, code)) << code;
    }
}

TEST_F(HotkeyTest, DeveloperModeTurnedOffKeepsTheHook) {
    auto app = application(true);
    ASSERT_TRUE(app->appWindow->sdlEventFilterInstalled);
    app->userConfig.developerMode = false;
    testing::internal::CaptureStdout();
    const bool reached = app_test::keyReachesGame(SDL_KEYDOWN, SDL_SCANCODE_F1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(reached) << "the press is consumed";
    EXPECT_EQ(out, "Inspector is not available: developer mode is not enabled in the configuration.\n");
    EXPECT_TRUE(app_test::keyReachesGame(SDL_KEYUP, SDL_SCANCODE_F1));
    EXPECT_TRUE(app_test::keyReachesGame(SDL_KEYDOWN, SDL_SCANCODE_F5));
    EXPECT_FALSE(app_test::keyReachesGame(SDL_KEYDOWN, SDL_SCANCODE_F2));
}

// The hotkeys are hooked as the window wrapper is set up, before any frame:
// the events already queued then stay queued (SDL drops them as a filter is
// set), an F1 among them is the hotkey's, and an F1 before the frame queues
// exist is kept for the end of set-up rather than dropped.
TEST_F(HotkeyTest, TheHookComesWithTheWindowAndKeepsWhatWasQueued) {
    SDL_Event user = {};
    user.type = SDL_USEREVENT;
    user.user.code = 77;
    SDL_Event f1 = {};
    f1.type = SDL_KEYDOWN;
    f1.key.keysym.scancode = SDL_SCANCODE_F1;
    ASSERT_EQ(SDL_PushEvent(&f1), 1);
    ASSERT_EQ(SDL_PushEvent(&user), 1);
    auto app = std::make_unique<DLR::Application>(headlessCore(), noFile(), factories.make());
    app->userConfig.developerMode = true;
    factories.vulkanInterface = false;
    std::string out, err;
    setUp(*app, out, err);
    ASSERT_TRUE(app->appWindow->sdlEventFilterInstalled) << "hooked by the set-up itself";
    std::vector<SDL_Event> seen;
    for (SDL_Event e; SDL_PollEvent(&e);) seen.push_back(e);
    ASSERT_EQ(seen.size(), 1u) << "the user event alone stays; the F1 is the hotkey's";
    EXPECT_EQ(seen[0].type, uint32_t(SDL_USEREVENT));
    EXPECT_EQ(seen[0].user.code, 77);
    {
        std::lock_guard lock(app->hotkeyMutex);
        EXPECT_TRUE(app->inspectorAskedEarly) << "the F1 is kept while the set-up has not ended";
    }
    EXPECT_FALSE(app_test::keyReachesGame(SDL_KEYDOWN, SDL_SCANCODE_F1));
    std::lock_guard lock(app->hotkeyMutex);
    EXPECT_FALSE(app->inspectorAskedEarly) << "a second F1 takes the first back";
}

// The filter is set by the thread that pumps events as the program starts;
// the listener comes and goes on another thread (the graphics thread's)
// while events are queued: none is lost and none passes an older one.
TEST_F(HotkeyTest, TheListenerComesWhileEventsAreQueuedAndKeepsThemAllInOrder) {
    DLR::ApplicationWindow::hookEvents();
    auto app = application(true);
    ASSERT_TRUE(app->appWindow->sdlEventFilterInstalled);
    constexpr int kEvents = 50000;
    std::atomic<bool> pushed{false};
    std::thread pusher([&] {
        SDL_Event event = {};
        event.type = SDL_USEREVENT;
        for (int i = 0; i < kEvents; ++i) {
            event.user.code = i;
            // A full queue refuses it; it is taken out below.
            while (SDL_PushEvent(&event) < 0) std::this_thread::yield();
        }
        pushed = true;
    });
    std::vector<int> seen;
    const auto take = [&] {
        for (SDL_Event e; SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_USEREVENT, SDL_USEREVENT) == 1;) {
            seen.push_back(e.user.code);
        }
    };
    while (!pushed.load()) {
        app->appWindow->unhook();
        app->appWindow->installSdlEventFilter();
        take();
    }
    pusher.join();
    take();
    ASSERT_TRUE(app->appWindow->sdlEventFilterInstalled);
    ASSERT_EQ(seen.size(), size_t(kEvents));
    for (int i = 0; i < kEvents; ++i) {
        ASSERT_EQ(seen[i], i) << "out of order";
    }
}

// Full screen on the thread that pumps events: entered once, and left again
// (the dummy driver keeps no maximised state to restore).
TEST_F(HotkeyTest, FullScreenIsEnteredOnceAndLeft) {
    auto app = application(false);
    DLR::ApplicationWindow &window = *app->appWindow;
    app->setFullScreen(true);
    EXPECT_TRUE(window.fullScreen);
    EXPECT_FALSE(window.lastMaximizedState);
    EXPECT_NE(SDL_GetWindowFlags(window.sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    window.lastMaximizedState = true;
    app->setFullScreen(true);
    EXPECT_TRUE(window.lastMaximizedState) << "entering twice changes nothing";
    app->setFullScreen(false);
    EXPECT_FALSE(window.fullScreen);
    EXPECT_EQ(SDL_GetWindowFlags(window.sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

// Full screen asked for on another thread (the graphics thread's) waits for
// the thread that pumps events, which applies it at its next pump with no
// window event to bring it; a window gone leaves the pump nothing to do.
TEST_F(HotkeyTest, FullScreenFromAnotherThreadTakesEffectAtTheNextPump) {
    auto app = application(false);
    DLR::ApplicationWindow &window = *app->appWindow;
    for (const bool on : {true, false}) {
        std::thread([&] { app->setFullScreen(on); }).join();
        EXPECT_EQ(window.fullScreen, !on) << "not applied on the asking thread";
        flush();
        DLR::ApplicationWindow::applyPendingRequests();
        EXPECT_EQ(window.fullScreen, on);
        EXPECT_EQ((SDL_GetWindowFlags(window.sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0, on);
    }
    std::thread([&] { app->setFullScreen(true); }).join();
    window.unhook();
    DLR::ApplicationWindow::applyPendingRequests();
    EXPECT_FALSE(window.fullScreen);
}
