/*
 * Owns the renderer's objects and drives them from set-up to shutdown. The constructor settles
 * threads and folders, setup builds window, device, swap chain, caches and the two frame queues,
 * and then hands raw pointers to them to the state, which display lists and screen updates go
 * through afterwards. Those pointers make the order of destruction matter: the state goes first,
 * then the queues, then the objects they use, with the device and its interface last. Key events
 * can arrive before set-up is complete, so a flag under hotkeyMutex decides whether they may reach
 * the queues.
 */
#include "dlr/app/application.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <SDL.h>

#include "dlr/gpu_core/multisampling.h"
#include "dlr/gpu_core/raster_shader_uber.h"

namespace DLR {

namespace {

using GraphicsAPI = UserConfiguration::GraphicsAPI;

bool contains(const std::string &text, const char *part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

ApplicationFactories ApplicationFactories::defaults() {
    ApplicationFactories factories;
    // The renderer has no Direct3D 12 programs on this platform.
    factories.createD3D12Interface = [] { return std::unique_ptr<rhi::RenderInterface>(); };
    factories.createVulkanInterface = [] { return rhi::createVulkanInterface(); };
    factories.createSwapChain = [](rhi::RenderCommandQueue &queue, const rhi::RenderSwapChainDesc &desc) {
        return queue.createSwapChain(desc);
    };
    return factories;
}

Application::Application(const Core &core_, const ApplicationConfiguration &configuration, ApplicationFactories factories_)
    : core(core_), appConfig(configuration), factories(std::move(factories_)) {
    const uint32_t hardware = factories.hardwareThreads != 0 ? factories.hardwareThreads : std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; one thread is then assumed so
    // that the pool sizes have a base.
    threadsAvailable = hardware != 0 ? hardware : 1;
    FileDialog::initialize();
    if (appConfig.useLocalAppData) {
        appConfig.userPath = localAppDataFolder(appConfig.appId);
    }
    userPaths.setUserPath(appConfig.userPath);
    if (!userPaths.isEmpty() && !ensureDirectory(userPaths.userPath)) {
        // Without a folder there is nothing to read or write.
        userPaths = UserPaths();
    }
}

// After a successful set-up end does the work, and the resets below then find most pointers
// already null. They matter when setup returned early, which can leave any prefix of the objects
// built.
Application::~Application() {
    if (setupSucceeded && !ended) {
        end();
    }
    // What is left of a failed set-up goes in end's order: the device
    // before the interface.
    state.reset();
    workloadQueue.reset();
    presentQueue.reset();
    releaseObjects();
    appWindow.reset();
    interpreter.reset();
}

// Users go before what they use: the caches hold pointers to the workers and the shader library,
// the swap chain was created from the present worker's command queue, and everything here rests on
// the device. The callers drop the state and both queues first, since those hold pointers to these
// objects too.
void Application::releaseObjects() {
    for (std::unique_ptr<BufferUploader> &uploader : bufferUploaders) {
        uploader.reset();
    }
    sharedRenderState.reset();
    rasterShaderCache.reset();
    textureCache.reset();
    framebufferGraphicsWorker.reset();
    textureDirectWorker.reset();
    textureCopyWorker.reset();
    swapChain.reset();
    workloadGraphicsWorker.reset();
    presentGraphicsWorker.reset();
    shaderLibrary.reset();
    device.reset();
    renderInterface.reset();
}

bool Application::ensureDirectory(const std::filesystem::path &path) {
    try {
        if (std::filesystem::is_directory(path)) {
            return true;
        }
        return std::filesystem::create_directories(path);
    } catch (const std::filesystem::filesystem_error &error) {
        fprintf(stderr, "Unable to create the folder %s: %s\n", path.string().c_str(), error.code().message().c_str());
        return false;
    }
}

// A false result makes setup write the current settings out. That covers a missing file, which is
// thereby created, and also a failed read, whose file is then overwritten. Validation runs in
// either case, so values taken from a partial read are checked as well.
bool Application::loadConfiguration() {
    if (!appConfig.useConfigurationFile || userPaths.isEmpty()) {
        return false;
    }
    std::ifstream stream(userPaths.configurationPath, std::ios::binary);
    if (!stream.is_open()) {
        return false;
    }
    const bool read = userConfig.read(stream);
    userConfig.validate();
    return read;
}

bool Application::saveConfiguration() {
    if (!appConfig.useConfigurationFile || userPaths.isEmpty() || !ensureDirectory(userPaths.userPath)) {
        return false;
    }
    std::ofstream stream(userPaths.configurationPath, std::ios::binary | std::ios::trunc);
    if (!stream.is_open()) {
        return false;
    }
    return userConfig.write(stream);
}

// Half the threads, but at least one: 16 gives 8, and 1 gives max(1, 0) = 1.
uint32_t Application::compileThreadCountFor(uint32_t n) {
    return std::max<uint32_t>(1, n / 2);
}

uint32_t Application::pipelineThreadCountFor(uint32_t n) {
    // The subtraction is signed because n can be 1: as uint32_t, 1 - 2 would wrap to 4294967295
    // and win the max. Here it is -1, so the result is 1; 16 gives 14.
    return static_cast<uint32_t>(std::max<int64_t>(1, static_cast<int64_t>(n) - 2));
}

// Decides from vendor, driver version and device name whether hardware resolve stays on and
// whether to leave D3D12. It only computes; setup acts on the result. The tests concern D3D12
// alone, so under another interface the user's resolve setting is returned unchanged.
Application::Workarounds Application::deviceWorkarounds(const rhi::RenderDeviceDescription &description,
                                                        const rhi::RenderDeviceCapabilities &capabilities,
                                                        GraphicsAPI chosen, const UserConfiguration &user) {
    using HardwareResolve = UserConfiguration::HardwareResolve;
    Workarounds result;
    result.hardwareResolve = user.hardwareResolve != HardwareResolve::Disabled;
    if (chosen != GraphicsAPI::D3D12) {
        return result;
    }
    const uint64_t v = description.driverVersion;
    const bool automatic = user.graphicsAPI == GraphicsAPI::Automatic;
    switch (description.vendor) {
    case 0x10DE:
        // The automatic setting alone is overridden; a user who enabled hardware resolve
        // explicitly keeps it on these drivers. Both ends of the range are included.
        if (user.hardwareResolve == HardwareResolve::Automatic && v >= 0x200000000F19BEull && v <= 0xFFFFFFFFFFFFFFFEull) {
            result.hardwareResolve = false;
        }
        // An explicit choice of D3D12 is respected here, unlike the driver tests of the next two
        // vendors, which ignore the automatic flag.
        result.fallBackToVulkan = automatic && v <= 0x1E0000000E1D5Aull;
        break;
    case 0x1002: {
        const std::string &name = description.name;
        const bool rx90 = name.size() >= 16 && contains(name, "AMD Radeon RX 90");
        // These driver limits apply even when the user picked D3D12 by hand. The second limit is
        // higher and holds only for the RX 90 names, so a version between the two falls back for
        // them and not for other devices.
        if (v <= 0x1800142B080004ull || (rx90 && v <= 0x200000794103ECull)) {
            result.fallBackToVulkan = true;
        } else if (automatic) {
            // On newer drivers only the automatic choice is moved. RX 90 names move regardless; RX
            // 7 names move only if the automatic colour format would resolve to HDR, the same
            // condition setup uses for usesHDR. An "AMD Radeon RX 7800" with the format set by
            // hand therefore stays on D3D12.
            if (rx90) {
                result.fallBackToVulkan = true;
            } else if ((contains(name, "AMD Radeon RX 7") || contains(name, "AMD Radeon(TM) RX 7")) &&
                       user.internalColorFormat == UserConfiguration::InternalColorFormat::Automatic &&
                       capabilities.preferHDR) {
                result.fallBackToVulkan = true;
            }
        }
        break;
    }
    case 0x8086:
        result.fallBackToVulkan = v <= 0x1F000000650843ull;
        break;
    default:
        break;
    }
    return result;
}

// An unset factory counts as a failed interface, so callers need only test for null. Any value
// other than D3D12 ends up at the Vulkan factory, which is why setup rejects Metal and unknown
// values before calling.
std::unique_ptr<rhi::RenderInterface> Application::createInterface(GraphicsAPI api) {
    if (api == GraphicsAPI::D3D12) {
        return factories.createD3D12Interface ? factories.createD3D12Interface() : nullptr;
    }
    return factories.createVulkanInterface ? factories.createVulkanInterface() : nullptr;
}

// Each step needs the results of earlier ones, so the order is fixed. An early return leaves the
// objects built so far in place for the destructor, and setupSucceeded stays false, which keeps it
// from calling end.
Application::SetupResult Application::setup(uint32_t) {
    // The required list is empty on this platform, so this fails only if the path of the
    // renderer's module cannot be found.
    if (!loadDynamicLibraries()) {
        fprintf(stderr, "Failed to load dynamic libraries. Make sure the dependencies are next to the Plugin's DLL.\n");
        return SetupResult::DynamicLibrariesNotFound;
    }
    if (!loadConfiguration()) {
        saveConfiguration();
    }

    interpreter = std::make_unique<Interpreter>();
    // The state exists from here on but is not usable until its own setup near the end, when all
    // the pointers in its context are known.
    state = std::make_unique<State>(core.rdram, core.miInterruptRegister, core.checkInterrupts);
    interpreter->setState(state.get());

    appWindow = std::make_unique<ApplicationWindow>();
    if (core.window.window != 0) {
        appWindow->setupForWindow(core.window, this);
    } else if (!appWindow->setupOwnWindow("DLR", this)) {
        fprintf(stderr, "Unable to create the renderer's window.\n");
    }
    // A loaded machine shows the window for seconds before the first frame:
    // an F1 in that time is kept.
    appWindow->installSdlEventFilter();
    appWindow->detectRefreshRate();

    // The device, with one fall-back to the other interface for Automatic.
    chosenGraphicsAPI = UserConfiguration::resolveGraphicsAPI(userConfig.graphicsAPI);
    uint32_t attempts = userConfig.graphicsAPI == GraphicsAPI::Automatic ? 2 : 1;
    // With Automatic resolved to D3D12, the default factory yields no interface, device stays null
    // and the second pass tries Vulkan. An explicit choice gets one pass, so it is never replaced
    // here.
    for (uint32_t attempt = 0; device == nullptr && attempt < attempts; attempt++) {
        if (attempt == 1) {
            if (chosenGraphicsAPI == GraphicsAPI::D3D12) {
                fprintf(stderr, "Unable to initialize a D3D12 device. Falling back to Vulkan.\n");
                chosenGraphicsAPI = GraphicsAPI::Vulkan;
            } else if (chosenGraphicsAPI == GraphicsAPI::Vulkan) {
                fprintf(stderr, "Unable to initialize a Vulkan device. Falling back to D3D12.\n");
                chosenGraphicsAPI = GraphicsAPI::D3D12;
            }
            // Drops an interface that produced no device, so the two checks after the loop
            // describe the last attempt only.
            renderInterface.reset();
        }
        if (chosenGraphicsAPI == GraphicsAPI::Metal) {
            fprintf(stderr, "Metal is not supported on this platform. Please select a different Graphics API.\n");
            return SetupResult::InvalidGraphicsAPI;
        }
        if (chosenGraphicsAPI != GraphicsAPI::D3D12 && chosenGraphicsAPI != GraphicsAPI::Vulkan) {
            fprintf(stderr, "Unknown Graphics API specified in configuration.\n");
            return SetupResult::InvalidGraphicsAPI;
        }
        renderInterface = createInterface(chosenGraphicsAPI);
        if (renderInterface != nullptr) {
            device = renderInterface->createDevice("");
        }
    }
    if (renderInterface == nullptr) {
        fprintf(stderr, "Unable to initialize graphics API.\n");
        return SetupResult::GraphicsAPINotFound;
    }
    if (device == nullptr) {
        fprintf(stderr, "Unable to find compatible graphics device.\n");
        return SetupResult::GraphicsDeviceNotFound;
    }

    rhi::RenderDeviceDescription description = device->getDescription();
    printf("Device Name: %s\n", description.name.c_str());
    printf("Device Vendor: 0x%X\n", description.vendor);
    printf("Driver Version: 0x%llx\n", static_cast<unsigned long long>(description.driverVersion));
    fflush(stdout);

    const Workarounds workarounds = deviceWorkarounds(description, device->getCapabilities(), chosenGraphicsAPI, userConfig);
    if (workarounds.fallBackToVulkan) {
        printf("Falling back to Vulkan due to device workaround.\n");
        fflush(stdout);
        // The device must go before the next line, because that assignment destroys the interface
        // it was created from.
        device.reset();
        renderInterface = createInterface(GraphicsAPI::Vulkan);
        if (renderInterface == nullptr) {
            fprintf(stderr, "Unable to initialize graphics API.\n");
            return SetupResult::GraphicsAPINotFound;
        }
        chosenGraphicsAPI = GraphicsAPI::Vulkan;
        device = renderInterface->createDevice("");
        if (device == nullptr) {
            fprintf(stderr, "Unable to find compatible graphics device.\n");
            return SetupResult::GraphicsDeviceNotFound;
        }
        // Refreshed because the texture cache's pool size is taken from this description further
        // down.
        description = device->getDescription();
    }
    // Still valid after a fall-back. The one branch that clears it needs a driver version above
    // the limit at which the same vendor falls back, so a replaced device carries the user's own
    // setting.
    const bool hardwareResolve = workarounds.hardwareResolve;
    // Fetched only now, since the fall-back above may have replaced the device.
    const rhi::RenderDeviceCapabilities &capabilities = device->getCapabilities();

    bool usesHDR = false;
    // Settled once for the whole session: the shader library, the sample count query and the
    // render target manager must all get the same answer, or pipelines and targets would differ in
    // format.
    switch (userConfig.internalColorFormat) {
    case UserConfiguration::InternalColorFormat::High: usesHDR = true; break;
    case UserConfiguration::InternalColorFormat::Automatic: usesHDR = capabilities.preferHDR; break;
    default: usesHDR = false; break;
    }

    // Runs after the fall-back, so the hook is given the interface and device that will really be
    // used.
    if (RenderHookInit *init = getRenderHookInit()) {
        init(renderInterface.get(), device.get());
    }

    for (std::unique_ptr<BufferUploader> &uploader : bufferUploaders) {
        uploader = std::make_unique<BufferUploader>(device.get());
    }
    using ListType = rhi::RenderCommandListType;
    framebufferGraphicsWorker = std::make_unique<RenderWorker>(device.get(), "Framebuffer Graphics", ListType::DIRECT);
    textureDirectWorker = std::make_unique<RenderWorker>(device.get(), "Texture Direct", ListType::DIRECT);
    textureCopyWorker = std::make_unique<RenderWorker>(device.get(), "Texture Copy", ListType::COPY);
    workloadGraphicsWorker = std::make_unique<RenderWorker>(device.get(), "Workload Graphics", ListType::DIRECT);
    presentGraphicsWorker = std::make_unique<RenderWorker>(device.get(), "Present Graphics", ListType::DIRECT);

    rhi::RenderSwapChainDesc swapChainDesc;
    swapChainDesc.window = appWindow->windowHandle;
    swapChainDesc.format = rhi::RenderFormat::B8G8R8A8_UNORM;
    swapChainDesc.textureCount = userConfig.displayBuffering == UserConfiguration::DisplayBuffering::Triple ? 3 : 2;
    // Enabled and Automatic act alike here: neither can turn the wait on without the device's
    // support.
    const bool presentWait = capabilities.presentWait && (userConfig.presentWait == UserConfiguration::PresentWait::Enabled ||
                                                          userConfig.presentWait == UserConfiguration::PresentWait::Automatic);
    swapChainDesc.syncByWait = presentWait;
    // With waiting on, Vulkan is allowed two frames and D3D12 one; 0 is passed when there is no
    // wait.
    swapChainDesc.maxFrameLatency = presentWait ? (chosenGraphicsAPI == GraphicsAPI::Vulkan ? 2 : 1) : 0;
    if (factories.createSwapChain) {
        // The present worker has to exist already, as the swap chain is created on its command
        // queue.
        swapChain = factories.createSwapChain(*presentGraphicsWorker->commandQueue, swapChainDesc);
    }
    if (swapChain == nullptr) {
        // Nothing could be shown, and the present thread needs one.
        fprintf(stderr, "Unable to create the swap chain.\n");
        return SetupResult::GraphicsDeviceNotFound;
    }

    const uint32_t requestedSamples = userConfig.msaaSampleCount();
    // Sample counts are bits, and a count is usable only if colour and depth targets both offer
    // it. With 1, 2 and 4 supported the mask is 7; a request for 8 gives 7 & 8 = 0, and
    // antialiasing is switched off.
    const rhi::RenderSampleCounts supported = device->getSampleCountsSupported(RenderTarget::colorBufferFormat(usesHDR)) &
                                              device->getSampleCountsSupported(RenderTarget::depthBufferFormat());
    if ((supported & requestedSamples) == 0) {
        userConfig.antialiasing = UserConfiguration::Antialiasing::None;
    }
    // The count is asked for again rather than reusing requestedSamples, because the setting may
    // just have changed to None.
    const rhi::RenderMultisampling multisampling =
        createMultisampling(userConfig.msaaSampleCount(), capabilities.sampleLocations);

    shaderLibrary = std::make_unique<ShaderLibrary>(usesHDR, hardwareResolve);
    // The library has to be filled before the raster shader cache is set up from it just below.
    shaderLibrary->setupCommonShaders(renderInterface.get(), device.get());
    shaderLibrary->setupMultisamplingShaders(renderInterface.get(), device.get(), multisampling);

    rasterShaderCache = std::make_unique<RasterShaderCache>(compileThreadCountFor(threadsAvailable),
                                                            pipelineThreadCountFor(threadsAvailable));
    rasterShaderCache->setup(device.get(), renderInterface->getCapabilities().shaderFormat, *shaderLibrary, multisampling);

    textureCache = std::make_unique<TextureCache>(textureDirectWorker.get(), textureCopyWorker.get(),
                                                  TextureCache::streamThreadCountFor(threadsAvailable), shaderLibrary.get());
    textureCache->setReplacementPoolMaxSize(TextureCache::replacementPoolSizeFor(description.dedicatedVideoMemory));

    workloadQueue = std::make_unique<WorkloadQueue>();
    presentQueue = std::make_unique<PresentQueue>();
    // Filled in before the queues are given the pointer, so that their setup finds complete
    // settings and sizes.
    sharedRenderState = std::make_unique<SharedRenderState>();
    sharedRenderState->setUserConfiguration(userConfig, false);
    sharedRenderState->setEmulatorConfiguration(emulatorConfig);
    sharedRenderState->setEnhancementConfiguration(enhancementConfig);
    sharedRenderState->setSwapChainSize(swapChain->getWidth(), swapChain->getHeight());
    sharedRenderState->setRefreshRate(appWindow->getRefreshRate());
    sharedRenderState->renderTargetManager.setMultisampling(multisampling);
    sharedRenderState->renderTargetManager.setUsesHDR(usesHDR);

    WorkloadQueue::External workloadExternal;
    workloadExternal.device = device.get();
    workloadExternal.worker = workloadGraphicsWorker.get();
    // Uploaders 3 to 5 go to the workload queue and 0 to 2 to the state further down. Keeping the
    // sets apart means the two never write through the same uploader.
    for (uint32_t i = 0; i < 3; i++) {
        workloadExternal.uploaders[i] = bufferUploaders[3 + i].get();
    }
    // The queues refer to each other, which is why both are created before either is set up.
    workloadExternal.presentQueue = presentQueue.get();
    workloadExternal.sharedRenderState = sharedRenderState.get();
    workloadExternal.rasterShaderCache = rasterShaderCache.get();
    workloadExternal.textureCache = textureCache.get();
    workloadExternal.shaderLibrary = shaderLibrary.get();
    workloadExternal.graphicsAPI = chosenGraphicsAPI;
    workloadQueue->setup(workloadExternal);

    PresentQueue::External presentExternal;
    presentExternal.appWindow = appWindow.get();
    presentExternal.device = device.get();
    presentExternal.swapChain = swapChain.get();
    presentExternal.worker = presentGraphicsWorker.get();
    presentExternal.workloadQueue = workloadQueue.get();
    presentExternal.sharedRenderState = sharedRenderState.get();
    presentExternal.shaderLibrary = shaderLibrary.get();
    presentExternal.graphicsAPI = chosenGraphicsAPI;
    presentExternal.usePresentWait = presentWait;
    presentQueue->setup(presentExternal);

    // Everything in the context is a borrowed pointer into this object's members. The state must
    // therefore be destroyed before any of them, as end does.
    StateContext context;
    context.application = this;
    context.applicationWindow = appWindow.get();
    context.interpreter = interpreter.get();
    context.device = device.get();
    context.swapChain = swapChain.get();
    context.framebufferGraphicsWorker = framebufferGraphicsWorker.get();
    context.shaderLibrary = shaderLibrary.get();
    for (uint32_t i = 0; i < 3; i++) {
        context.bufferUploaders[i] = bufferUploaders[i].get();
    }
    context.workloadQueue = workloadQueue.get();
    context.presentQueue = presentQueue.get();
    context.sharedRenderState = sharedRenderState.get();
    context.rasterShaderCache = rasterShaderCache.get();
    context.textureCache = textureCache.get();
    context.textureLookup = textureCache.get();
    context.emulatorConfig = &emulatorConfig;
    context.enhancementConfig = &enhancementConfig;
    context.userConfig = &userConfig;
    context.displayListApiTimer = &displayListTimer;
    context.updateScreenApiTimer = &screenTimer;
    context.graphicsAPI = static_cast<uint32_t>(chosenGraphicsAPI);
    DeveloperWindow::Host developerHost;
    // These pointers reach into the two queues, so the developer window must not use them once the
    // queues are gone. The callbacks capture this object and read the current window and settings
    // when called.
    developerHost.presentLock = &presentQueue->inspectorMutex;
    developerHost.inspector = &presentQueue->inspector;
    developerHost.inspectorCreated = &inspectorCreated;
    developerHost.updateMultisampling = [this] { updateMultisampling(); };
    developerHost.windowRefreshRate = [this] { return appWindow != nullptr ? appWindow->getRefreshRate() : 0u; };
    developerHost.presentTimer = &presentQueue->presentTimer;
    developerHost.rendererCpuTimer = &workloadQueue->rendererCpuTimer;
    developerHost.rendererGpuTimer = &workloadQueue->rendererGpuTimer;
    developerHost.matchingTimer = &workloadQueue->matchingTimer;
    developerHost.workloadTimer = &workloadQueue->workloadTimer;
    developerHost.ubershadersOnly = &workloadQueue->ubershadersOnly;
    developerHost.ubershadersVisible = &workloadQueue->ubershadersVisible;
    developerWindow = std::make_unique<DeveloperWindow>(developerHost);
    context.developerUI = developerWindow.get();
    state->setup(context);
    state->rdp->setGBI(interpreter->gbiManager.getRDPGBI());
    setupSucceeded = true;
    bool askedEarly = false;
    {
        // Setting the flag and taking the early request happen under one lock. An F1 arriving at
        // this moment is either recorded before it and picked up here, or sees hotkeysReady and
        // takes the normal path; it cannot be lost or handled twice.
        std::lock_guard lock(hotkeyMutex);
        hotkeysReady = true;
        askedEarly = std::exchange(inspectorAskedEarly, false);
    }
    // Runs after the lock is released, because the action takes inspectorMutex; hotkeyMutex is
    // never held together with it in this class.
    if (askedEarly) {
        handleHotkeyAction(0);
    }
    return SetupResult::Success;
}

// Both addresses are offsets into rdram, and an end address of 0 becomes a null stop pointer. The
// stop pointer serves the RDP path alone; the HLE path is given just its start and is followed by
// the SP interrupt.
void Application::processDisplayLists(uint8_t *rdram, uint32_t startAddress, uint32_t endAddress, bool isHLE) {
    if (isHLE) {
        displayListTimer.logAndRestart();
    }
    auto *start = reinterpret_cast<DisplayList *>(rdram + startAddress);
    auto *stop = endAddress != 0 ? reinterpret_cast<DisplayList *>(rdram + endAddress) : nullptr;
    if (state->debugger.paused) {
        // The game runs on without drawing: its tasks end at once.
        state->raiseDPInterrupt();
        if (isHLE) {
            state->raiseSPInterrupt();
        }
    } else {
        const uint64_t fullSyncs = state->fullSyncCount;
        if (isHLE) {
            interpreter->processDisplayLists(startAddress, start);
            state->raiseSPInterrupt();
        } else {
            interpreter->processRDPLists(startAddress, start, stop);
        }
        // A full sync built the developer window's frame already.
        if (userConfig.developerMode && state->fullSyncCount == fullSyncs) {
            state->inspect();
        }
    }
    // The file is written only once the shared state reports the settings as applied. Until then
    // the flag stays set and the next call tries again. The mutex covers just the read of that
    // flag, so the file is not written while others wait for the lock.
    if (state->configurationChanged) {
        bool applied = false;
        {
            std::lock_guard lock(sharedRenderState->mutex);
            applied = sharedRenderState->userConfigApplied;
        }
        if (applied) {
            saveConfiguration();
            state->configurationChanged = false;
        }
    }
}

void Application::updateScreen(bool forced) {
    appWindow->installSdlEventFilter();
    screenTimer.logAndRestart();
    uint32_t registers[VI::RegisterCount] = {};
    for (int i = 0; i < VI::RegisterCount; i++) {
        // A host may leave register pointers null; those read as 0. The values are copied first,
        // so the state works from one set even if the registers change meanwhile.
        registers[i] = core.viRegisters[i] != nullptr ? *core.viRegisters[i] : 0;
    }
    state->updateScreen(VI::fromRegisters(registers), forced);
}

void Application::setFullScreen(bool on) {
    appWindow->setFullScreen(on);
}

void Application::updateUserConfiguration(bool discardFramebuffers) {
    sharedRenderState->setUserConfiguration(userConfig, discardFramebuffers);
}

void Application::updateEnhancementConfiguration() {
    sharedRenderState->setEnhancementConfiguration(enhancementConfig);
}

// Waits until both queues have reached the state's current counts, then synchronizes them. Only
// after that is the shader cache emptied, since frames in flight could still be using its
// specialized shaders.
void Application::waitForIdle() {
    workloadQueue->waitForWorkloadId(state->workloadCount);
    presentQueue->waitForPresentId(state->presentCount);
    workloadQueue->synchronize();
    presentQueue->synchronize();
    rasterShaderCache->clearQueue();
    rasterShaderCache->resetSpecializedShaders();
}

// Without sample locations a running renderer keeps the multisampling it was set up with. Past the
// check the capability is known, hence the literal true.
void Application::updateMultisampling() {
    if (!device->getCapabilities().sampleLocations) {
        return;
    }
    applyMultisampling(createMultisampling(userConfig.msaaSampleCount(), true));
}

// Everything must be idle first, because shaders and pipelines in use are replaced. The library is
// rebuilt before the raster cache that reads it, and the queues and the state follow once the
// shared state holds the new value. The final wait keeps drawing from resuming before the uber
// shader's pipelines exist.
void Application::applyMultisampling(const rhi::RenderMultisampling &multisampling) {
    waitForIdle();
    shaderLibrary->setupMultisamplingShaders(renderInterface.get(), device.get(), multisampling);
    rasterShaderCache->setup(device.get(), renderInterface->getCapabilities().shaderFormat, *shaderLibrary, multisampling);
    sharedRenderState->updateMultisampling(multisampling);
    workloadQueue->updateMultisampling();
    state->updateMultisampling();
    rasterShaderCache->getUberShader()->waitForPipelineCreation();
}

// May be called more than once: the destructor relies on the ended flag to skip a shutdown the
// host has already requested.
void Application::end() {
    if (ended) {
        return;
    }
    ended = true;
    {
        // From here new key events take the early path of sdlEventFilter, which returns without
        // reading the queues or the state about to be destroyed.
        std::lock_guard lock(hotkeyMutex);
        hotkeysReady = false;
    }
    state.reset();
    // Each frame thread can wait inside the other queue: both stop first.
    if (workloadQueue != nullptr && presentQueue != nullptr) {
        stopFrameThreads(*workloadQueue, *presentQueue);
    }
    workloadQueue.reset();
    presentQueue.reset();
    // The hook runs after the frame threads have stopped, so no frame can still call on it, and
    // before releaseObjects frees the device that the init hook was given.
    if (setupSucceeded) {
        if (RenderHookDeinit *deinit = getRenderHookDeinit()) {
            deinit();
        }
    }
    releaseObjects();
    FileDialog::finish();
}

bool Application::usesWindowMessageFilter() {
    return userConfig.developerMode;
}

// Returns true when the event was consumed. The inspector gets it first, then the F1 to F4
// hotkeys; anything else is left to the host.
bool Application::sdlEventFilter(SDL_Event *event) {
    {
        // Before the frame queues exist the hotkeys are taken as ever, and
        // an F1 is kept for the end of set-up.
        std::unique_lock lock(hotkeyMutex);
        if (!hotkeysReady) {
            // The range test relies on F1 to F4 having consecutive scancodes. F2 to F4 are
            // swallowed during set-up without any effect.
            if (event->type != SDL_KEYDOWN || event->key.keysym.scancode < SDL_SCANCODE_F1 ||
                event->key.keysym.scancode > SDL_SCANCODE_F4) {
                return false;
            }
            if (event->key.keysym.scancode == SDL_SCANCODE_F1) {
                if (userConfig.developerMode) {
                    // Toggled rather than set, so a second F1 before set-up ends cancels the
                    // first, just as it would close an open inspector.
                    inspectorAskedEarly = !inspectorAskedEarly;
                } else {
                    // In this case the action merely prints that developer mode is off, so it can
                    // run before the queues exist. The lock is released first to keep hotkeyMutex
                    // out of the action.
                    lock.unlock();
                    handleHotkeyAction(0);
                }
            }
            return true;
        }
    }
    // While a dialog is open the graphics thread holds the present queue's
    // lock; the inspector is left alone then.
    bool pauseKeyShown = false;
    if (userConfig.developerMode && presentQueue != nullptr && state != nullptr && !FileDialog::isOpen.load()) {
        std::lock_guard lock(presentQueue->inspectorMutex);
        if (presentQueue->inspector != nullptr && presentQueue->inspector->handleSdlEvent(event)) {
            return true;
        }
        // Read while the inspector is known to exist, and kept in a local because the lock is gone
        // by the time F4 is tested.
        pauseKeyShown = presentQueue->inspector != nullptr && developerWindow != nullptr &&
                        developerWindow->debuggerShown.load(std::memory_order_relaxed);
    }
    if (event->type != SDL_KEYDOWN) {
        return false;
    }
    const SDL_Scancode code = event->key.keysym.scancode;
    if (code < SDL_SCANCODE_F1 || code > SDL_SCANCODE_F4) {
        return false;
    }
    // Over the debugger F4 is its pause, which the inspector has been
    // handed; it leaves the replacements as they are.
    if (code == SDL_SCANCODE_F4 && pauseKeyShown) {
        return true;
    }
    // Maps F1 to action 0, F2 to 1, F3 to 2 and F4 to 3. F2 has no case in the handler but is
    // still reported as consumed.
    handleHotkeyAction(static_cast<uint32_t>(code - SDL_SCANCODE_F1));
    return true;
}

// Toggles the inspector (0), presenting from RAM (2) or texture replacements (3). Case 0 takes
// inspectorMutex itself, so callers must have let go of it; in sdlEventFilter the guard ends with
// its block.
void Application::handleHotkeyAction(uint32_t action) {
    switch (action) {
    case 0: {
        if (!userConfig.developerMode) {
            printf("Inspector is not available: developer mode is not enabled in the configuration.\n");
            fflush(stdout);
            return;
        }
        if (presentQueue == nullptr) {
            return;
        }
        std::lock_guard lock(presentQueue->inspectorMutex);
        // Tests the request and not the inspector pointer, because the inspector is built later. A
        // second F1 before it exists thus withdraws the request instead of asking again.
        if (!presentQueue->inspectorWanted) {
            // Built off this thread: its set-up waits for the GPU.
            SDL_Window *window = appWindow != nullptr ? appWindow->sdlWindow : nullptr;
            // The first callback runs later and uses the device, swap chain and paths through this
            // object, so these have to outlive the present queue; end stops the frame threads
            // before releasing them.
            presentQueue->showInspector(
                [this, window] {
                    auto inspector = std::make_unique<Inspector>(device.get(), swapChain.get(), chosenGraphicsAPI, window);
                    if (inspector->usable() && !userPaths.isEmpty()) {
                        inspector->setIniPath(userPaths.imguiIniPath);
                    }
                    return inspector;
                },
                [this] { inspectorCreated = true; });
        } else {
            presentQueue->removeInspector();
            if (developerWindow != nullptr) {
                // Cleared along with the inspector, so after reopening it F4 toggles the
                // replacements until the debugger is shown again.
                developerWindow->debuggerShown = false;
            }
        }
        return;
    }
    case 2:
        if (presentQueue != nullptr) {
            presentQueue->presentFromRAM = !presentQueue->presentFromRAM;
        }
        return;
    case 3:
        if (textureCache != nullptr) {
            textureCache->textureMap.replacementsEnabled = !textureCache->textureMap.replacementsEnabled;
        }
        return;
    default:
        return;
    }
}

}  // namespace DLR
