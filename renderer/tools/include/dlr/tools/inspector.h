#pragma once
// The Dear ImGui host of the renderer's developer windows: it owns the UI
// context, binds it to the SDL window and to the Vulkan device, joins the
// graphics thread that builds each UI frame with the present thread that
// records it, and takes the window input meant for its windows before the
// game sees it.
#include <filesystem>
#include <memory>
#include <mutex>

#include "dlr/state/user_configuration.h"
#include "rhi/rhi.h"

struct ImGuiContext;
struct SDL_Window;
union SDL_Event;

namespace DLR {

struct Inspector {
    // The render pass the UI draws in; destroying the record destroys it.
    struct RenderPass;

    rhi::RenderDevice *device = nullptr;
    rhi::RenderSwapChain *swapChain = nullptr;
    UserConfiguration::GraphicsAPI graphicsAPI = UserConfiguration::GraphicsAPI::Vulkan;
    SDL_Window *sdlWindow = nullptr;  // null: no platform back end, no input
    std::unique_ptr<rhi::RenderDescriptorSet> descriptorSet;  // the Direct3D 12 back end's; never made here
    std::unique_ptr<RenderPass> renderPass;
    std::mutex frameMutex;  // from newFrame to endFrame, and during draw

    // Builds the UI context and the GPU back end; the SDL one comes with
    // attachWindow. A back end that cannot be set up prints one line and
    // leaves the inspector unusable (usable()).
    Inspector(rhi::RenderDevice *device, rhi::RenderSwapChain *swapChain, UserConfiguration::GraphicsAPI graphicsAPI,
              SDL_Window *sdlWindow);
    // Shuts down what is still set up, the SDL back end too.
    ~Inspector();
    Inspector(const Inspector &) = delete;
    Inspector &operator=(const Inspector &) = delete;

    bool usable() const { return ready; }
    // The SDL back end, which makes SDL cursors and sets a hint: called on
    // the thread that uses SDL's cursors, as detachWindow, which frees them.
    // False when it could not be set up (said on the error stream); true
    // without an SDL window.
    bool attachWindow();
    void detachWindow();
    // Locks frameMutex and begins a UI frame; endFrame must follow on the
    // same thread.
    void newFrame();
    // Renders the frame into its draw data and unlocks frameMutex.
    void endFrame();
    // Records the last finished frame over what the list's bound swap-chain
    // framebuffer holds; nothing before the first frame ended.
    void draw(rhi::RenderCommandList *commandList);
    // Keyboard events are consumed while the UI wants the keyboard, mouse
    // events while it wants the mouse; every other event reaches the game.
    bool handleSdlEvent(SDL_Event *event);
    // Makes the file the UI context's ini file; the text outlives the
    // inspector. Without a call the library's own default stays.
    void setIniPath(const std::filesystem::path &path);
    // The UI context, for the code that builds the frames.
    ImGuiContext *uiContext() const { return context; }

private:
    struct Vulkan;

    bool initVulkan();
    void makeCurrent() const;

    ImGuiContext *context = nullptr;
    std::unique_ptr<Vulkan> vulkan;
    bool platformReady = false;
    bool rendererReady = false;
    bool ready = false;
    bool frameEnded = false;
};

}  // namespace DLR
