/*
 * Runs a Dear ImGui context of its own and draws it over the renderer's picture with Vulkan,
 * taking input from SDL once a window is attached. The constructor sets up the Vulkan side, and
 * attachWindow and detachWindow add and remove the SDL side. A frame goes through newFrame, the
 * caller's widgets and endFrame, after which draw records the result into a command list.
 * frameMutex is held from newFrame to endFrame and during draw, so a frame is not drawn while it
 * is being built.
 */
#include "dlr/tools/inspector.h"

#include <cstdio>
#include <string>

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_vulkan.h>

#include "rhi/vulkan.h"

namespace DLR {

namespace {

// Dear ImGui keeps a pointer to the ini file's name, so the text lives as
// long as the process.
std::string &iniPathText() {
    static std::string text;
    return text;
}

// The back end hands its Vulkan results here. A failure is printed and execution goes on.
void checkVulkanResult(VkResult result) {
    if (result != VK_SUCCESS) {
        fprintf(stderr, "ImGui Vulkan Backend failed with error code 0x%X.\n", uint32_t(result));
    }
}

// Fits the loader callback of ImGui's back end, which passes the instance through as an untyped
// pointer.
PFN_vkVoidFunction loadVulkanFunction(const char *name, void *instance) {
    return vkGetInstanceProcAddr(static_cast<VkInstance>(instance), name);
}

// Serves both as the number of sets in the pool and as the number of image samplers they share.
constexpr uint32_t DescriptorPoolSize = 8;

}  // namespace

// Owns the render pass but not the device, which must still exist when this is destroyed. The
// handle stays null if creation failed, and the destructor then does nothing.
struct Inspector::RenderPass {
    VkDevice device = VK_NULL_HANDLE;
    VkRenderPass vk = VK_NULL_HANDLE;

    ~RenderPass() {
        if (vk != VK_NULL_HANDLE) {
            vkDestroyRenderPass(device, vk, nullptr);
        }
    }
};

// What the Vulkan back end needs besides the render pass: the pool of its
// descriptor sets and the queue the font texture is uploaded on.
struct Inspector::Vulkan {
    rhi::VulkanDevice *device = nullptr;
    VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
    std::unique_ptr<rhi::RenderCommandQueue> uploadQueue;

    ~Vulkan() {
        // The pool goes before the upload queue, because a destructor's body runs before its
        // members are destroyed.
        if (descriptorPool != VK_NULL_HANDLE) {
            vkDestroyDescriptorPool(device->vk, descriptorPool, nullptr);
        }
    }
};

Inspector::Inspector(rhi::RenderDevice *device_, rhi::RenderSwapChain *swapChain_,
                     UserConfiguration::GraphicsAPI graphicsAPI_, SDL_Window *sdlWindow_)
    : device(device_), swapChain(swapChain_), graphicsAPI(graphicsAPI_), sdlWindow(sdlWindow_) {
    IMGUI_CHECKVERSION();
    // Whatever context the caller had current is put back at the end; if there was none, the new
    // one stays current.
    ImGuiContext *previous = ImGui::GetCurrentContext();
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGui::StyleColorsDark();

    // The SDL back end comes with attachWindow.
    if (graphicsAPI != UserConfiguration::GraphicsAPI::Vulkan) {
        fprintf(stderr, "Inspector: only the Vulkan renderer can show it.\n");
    } else {
        rendererReady = initVulkan();
    }
    ready = rendererReady;
    ImGui::SetCurrentContext(previous != nullptr ? previous : context);
}

// Returns true when there is nothing to do, either without a window or when one is already
// attached, so true does not by itself mean that input works.
bool Inspector::attachWindow() {
    // Without an SDL window the UI is drawn but takes no input.
    if (sdlWindow == nullptr || platformReady) {
        return true;
    }
    ImGuiContext *previous = ImGui::GetCurrentContext();
    makeCurrent();
    platformReady = ImGui_ImplSDL2_InitForVulkan(sdlWindow);
    if (!platformReady) {
        fprintf(stderr, "Inspector: the SDL back end could not be set up for the window.\n");
    }
    ImGui::SetCurrentContext(previous != nullptr ? previous : context);
    return platformReady;
}

// May be called without an attached window. Afterwards newFrame takes the display size from the
// swap chain again, and attachWindow can set the back end up anew.
void Inspector::detachWindow() {
    if (!platformReady) {
        return;
    }
    ImGuiContext *previous = ImGui::GetCurrentContext();
    makeCurrent();
    ImGui_ImplSDL2_Shutdown();
    platformReady = false;
    ImGui::SetCurrentContext(previous != nullptr ? previous : context);
}

// Each failure returns false and leaves what was already made in renderPass and vulkan, where the
// destructor releases it. rendererReady then stays false, which keeps the destructor from shutting
// down a back end that is not running.
bool Inspector::initVulkan() {
    auto *vulkanDevice = dynamic_cast<rhi::VulkanDevice *>(device);
    // The image count is checked because the first image may be asked for its format further down.
    if (vulkanDevice == nullptr || swapChain == nullptr || swapChain->getTextureCount() == 0) {
        fprintf(stderr, "Inspector: the renderer's device or swap chain is not a Vulkan one.\n");
        return false;
    }
    vulkan = std::make_unique<Vulkan>();
    vulkan->device = vulkanDevice;
    if (!ImGui_ImplVulkan_LoadFunctions(loadVulkanFunction, vulkanDevice->renderInterface->instance)) {
        fprintf(stderr, "Inspector: the Vulkan functions of the UI could not be loaded.\n");
        return false;
    }

    // The swap chain's own format and queue; a swap chain of another kind
    // gives its images' format, and the UI takes a queue of its own.
    VkFormat format = VK_FORMAT_UNDEFINED;
    rhi::VulkanCommandQueue *queue = nullptr;
    // Made in every case, since the font upload below uses it even when the swap chain brings a
    // queue for drawing.
    vulkan->uploadQueue = device->createCommandQueue(rhi::RenderCommandListType::DIRECT);
    auto *uploadQueue = static_cast<rhi::VulkanCommandQueue *>(vulkan->uploadQueue.get());
    if (auto *vulkanSwapChain = dynamic_cast<rhi::VulkanSwapChain *>(swapChain)) {
        format = vulkanSwapChain->surfaceFormat.format;
        queue = vulkanSwapChain->commandQueue;
    } else if (auto *texture = dynamic_cast<rhi::VulkanTexture *>(swapChain->getTexture(0))) {
        format = texture->imageFormat;
    }
    if (queue == nullptr) {
        queue = uploadQueue;
    }
    if (format == VK_FORMAT_UNDEFINED || queue == nullptr || queue->queue == nullptr) {
        fprintf(stderr, "Inspector: the swap chain's format or queue is not known.\n");
        return false;
    }

    // Loads and stores the picture beneath and stays in the colour layout.
    renderPass = std::make_unique<RenderPass>();
    renderPass->device = vulkanDevice->vk;
    renderPass->vk = rhi::createVulkanRenderPass(vulkanDevice, &format, 1, VK_FORMAT_UNDEFINED, VK_SAMPLE_COUNT_1_BIT);
    if (renderPass->vk == VK_NULL_HANDLE) {
        return false;
    }

    VkDescriptorPoolSize poolSize = {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, DescriptorPoolSize};
    VkDescriptorPoolCreateInfo poolInfo = {VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    // Lets the back end return single descriptor sets to the pool instead of only resetting it as
    // a whole.
    poolInfo.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    poolInfo.maxSets = DescriptorPoolSize;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &poolSize;
    const VkResult poolResult = vkCreateDescriptorPool(vulkanDevice->vk, &poolInfo, nullptr, &vulkan->descriptorPool);
    if (poolResult != VK_SUCCESS) {
        rhi::reportVulkanError("vkCreateDescriptorPool", poolResult);
        return false;
    }

    ImGui_ImplVulkan_InitInfo info = {};
    info.Instance = vulkanDevice->renderInterface->instance;
    info.PhysicalDevice = vulkanDevice->physicalDevice;
    info.Device = vulkanDevice->vk;
    info.QueueFamily = queue->familyIndex;
    info.Queue = queue->queue->queue;
    info.PipelineCache = VK_NULL_HANDLE;
    info.DescriptorPool = vulkan->descriptorPool;
    info.Subpass = 0;
    // The back end rotates through this many sets of vertex and index buffers, and two is the
    // least it accepts.
    info.MinImageCount = 2;
    info.ImageCount = 2;
    // Has to match the sample count the render pass was created with, as the back end builds its
    // pipeline for that pass.
    info.MSAASamples = VK_SAMPLE_COUNT_1_BIT;
    info.CheckVkResultFn = checkVulkanResult;
    if (!ImGui_ImplVulkan_Init(&info, renderPass->vk)) {
        fprintf(stderr, "Inspector: the Vulkan back end could not be set up.\n");
        return false;
    }

    // The font atlas goes up once, on a list of the UI's own queue.
    std::unique_ptr<rhi::RenderCommandList> list = uploadQueue->createCommandList();
    std::unique_ptr<rhi::RenderCommandFence> fence = device->createCommandFence();
    list->begin();
    const bool fontsRecorded = ImGui_ImplVulkan_CreateFontsTexture(static_cast<rhi::VulkanCommandList *>(list.get())->vk);
    list->end();
    const rhi::RenderCommandList *lists = list.get();
    uploadQueue->executeCommandLists(&lists, 1, nullptr, 0, nullptr, 0, fence.get());
    // The upload buffer freed next is read by the GPU during the copy, so the wait must come
    // before the release.
    uploadQueue->waitForCommandFence(fence.get());
    ImGui_ImplVulkan_DestroyFontUploadObjects();
    if (!fontsRecorded) {
        fprintf(stderr, "Inspector: the UI's font texture could not be made.\n");
        // Shut down here because the destructor does so only when this function has returned true.
        ImGui_ImplVulkan_Shutdown();
        return false;
    }
    return true;
}

Inspector::~Inspector() {
    ImGuiContext *previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    if (rendererReady) {
        // Comes before the resets, since the back end still frees objects on the device and in the
        // descriptor pool. The context has to outlive both back ends, which keep their state in
        // it.
        ImGui_ImplVulkan_Shutdown();
    }
    renderPass.reset();
    vulkan.reset();
    if (platformReady) {
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(context);
    // If this context was the current one, it is gone now, so none is left current.
    ImGui::SetCurrentContext(previous != context ? previous : nullptr);
    descriptorSet.reset();
}

void Inspector::makeCurrent() const {
    ImGui::SetCurrentContext(context);
}

// Locks without a guard because endFrame does the unlocking. Each call needs exactly one endFrame
// on the same thread, and draw must not be called from that thread in between.
void Inspector::newFrame() {
    frameMutex.lock();
    makeCurrent();
    if (platformReady) {
        ImGui_ImplSDL2_NewFrame();
    } else {
        // Without the SDL back end nobody fills in these fields, and ImGui needs a display size
        // and a time step above zero for each frame. The step is fixed at a sixtieth of a second,
        // whatever the real rate.
        ImGuiIO &io = ImGui::GetIO();
        io.DisplaySize = ImVec2(float(swapChain->getWidth()), float(swapChain->getHeight()));
        io.DeltaTime = 1.0f / 60.0f;
    }
    if (rendererReady) {
        ImGui_ImplVulkan_NewFrame();
    }
    ImGui::NewFrame();
}

void Inspector::endFrame() {
    makeCurrent();
    ImGui::Render();
    // Never reset, so draw may show the last finished frame again until a new one is ended.
    frameEnded = true;
    frameMutex.unlock();
}

// Waits while another thread is between newFrame and endFrame. Before the first finished frame, or
// without a working Vulkan back end, it records nothing.
void Inspector::draw(rhi::RenderCommandList *commandList) {
    std::lock_guard lock(frameMutex);
    if (!frameEnded || !rendererReady) {
        return;
    }
    makeCurrent();
    ImDrawData *drawData = ImGui::GetDrawData();
    if (drawData == nullptr) {
        return;
    }
    auto *list = static_cast<rhi::VulkanCommandList *>(commandList);
    // The back end draws inside the framebuffer's render pass.
    list->checkActiveRenderPass();
    ImGui_ImplVulkan_RenderDrawData(drawData, list->vk);
}

// Tells the caller whether the UI claims the event. A click over a panel normally gives true, one
// beside all panels false. Other kinds, such as text input, still reach the back end but give
// false.
bool Inspector::handleSdlEvent(SDL_Event *event) {
    if (!platformReady) {
        return false;
    }
    makeCurrent();
    if (!ImGui_ImplSDL2_ProcessEvent(event)) {
        return false;
    }
    const ImGuiIO &io = ImGui::GetIO();
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return io.WantCaptureKeyboard;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return io.WantCaptureMouse;
    default:
        return false;
    }
}

void Inspector::setIniPath(const std::filesystem::path &path) {
    const std::u8string text = path.u8string();
    // The bytes are UTF-8, which ImGui expects in file names. Assigning may move the text, so the
    // pointer is handed over again after it.
    iniPathText().assign(text.begin(), text.end());
    makeCurrent();
    ImGui::GetIO().IniFilename = iniPathText().c_str();
}

}  // namespace DLR
