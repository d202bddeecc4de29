// The renderer context's calls on the real renderer application.
#include <SDL.h>

#include <mutex>

#include "zrvui/renderer_context.h"

// Last: the X11 headers it brings define macros such as None.
#include <SDL_syswm.h>

namespace zrvui::renderer {

namespace {

// Passes the RendererCalls functions on to the DLR::Application it owns. Those that reach through
// the application's device, state, interpreter or texture cache do so without a null check, so
// they belong after a successful setup; DLRContext keeps the object only in that case.
class ApplicationCalls final : public RendererCalls {
public:
    ApplicationCalls(const DLR::Application::Core& core, const DLR::ApplicationConfiguration& config,
                     DLR::ApplicationFactories factories)
        : app(core, config, std::move(factories)) {}

    DLR::UserConfiguration& user_config() override { return app.userConfig; }
    DLR::EnhancementConfiguration& enhancement_config() override { return app.enhancementConfig; }
    DLR::Application::SetupResult setup(uint32_t thread_id) override { return app.setup(thread_id); }
    DLR::UserConfiguration::GraphicsAPI chosen_graphics_api() override { return app.chosenGraphicsAPI; }
    void set_full_screen(bool on) override { app.setFullScreen(on); }
    void update_user_configuration(bool discard) override { app.updateUserConfiguration(discard); }
    void update_enhancement_configuration() override { app.updateEnhancementConfiguration(); }
    void update_multisampling() override { app.updateMultisampling(); }
    void update_screen() override { app.updateScreen(); }
    // The same call as update_screen but with its flag set; send_dummy_workload uses it to show a
    // framebuffer again without a new workload.
    void present_screen() override { app.updateScreen(true); }
    void process_display_lists(uint8_t* rdram, uint32_t start, uint32_t end, bool high_level) override {
        app.processDisplayLists(rdram, start, end, high_level);
    }
    void end() override { app.end(); }
    // Gives 0 while there is no shared render state, which check_display_refresh_rate does not
    // pass on as a rate. Otherwise the value is copied while the state's mutex is held.
    uint32_t display_refresh_rate() override {
        if (app.sharedRenderState == nullptr) return 0;
        std::lock_guard lock(app.sharedRenderState->mutex);
        return app.sharedRenderState->displayRefreshRate;
    }
    // The height of the swap chain, or 0 without a shared state; get_resolution_scale answers 0
    // with a scale of 1.
    uint32_t output_height() override {
        if (app.sharedRenderState == nullptr) return 0;
        std::lock_guard lock(app.sharedRenderState->mutex);
        return app.sharedRenderState->swapChainHeight;
    }

    bool sample_locations_supported() override { return app.device->getCapabilities().sampleLocations; }
    rhi::RenderSampleCounts sample_counts(rhi::RenderFormat format) override {
        return app.device->getSampleCountsSupported(format);
    }

    void reset_rsp() override { app.state->rsp->reset(); }
    void load_microcode(uint32_t text, uint32_t data, bool task_start) override {
        app.interpreter->loadMicrocode(text, data, task_start);
    }
    void begin_display_list_timing() override { app.state->displayListCpuTimer.start(); }
    void set_color_image(uint8_t format, uint8_t size, uint16_t width, uint32_t address) override {
        app.state->rdp->setColorImage(format, size, width, address);
    }
    void set_other_mode(uint32_t high, uint32_t low) override { app.state->rdp->setOtherMode(high, low); }
    void fill_rect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) override {
        app.state->rdp->fillRect(ulx, uly, lrx, lry);
    }
    void full_sync() override { app.state->fullSync(); }
    void end_display_list_timing() override { app.state->displayListCpuTimer.end(); }

    void load_replacement_directories(const std::vector<DLR::ReplacementDirectory>& directories) override {
        app.textureCache->loadReplacementDirectories(directories);
    }
    void clear_replacements() override { app.textureCache->clearReplacements(); }
    // The pointer is lent: the application is a member and goes when this object does.
    DLR::Application* application() override { return &app; }

private:
    DLR::Application app;
};

}  // namespace

// The host's handle names the window; the display it lives on is the one
// of SDL's window 1, which the renderer takes as its own.
rhi::RenderWindow native_window(const guestos::renderer::WindowHandle& handle) {
    rhi::RenderWindow window;
    // Taken from the handle first, so it is returned even if SDL's video is not running or window
    // 1 is not an X11 window. In those cases display keeps its default.
    window.window = reinterpret_cast<uintptr_t>(handle.window);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return window;
    SDL_Window* sdl_window = SDL_GetWindowFromID(1);
    SDL_SysWMinfo info;
    // SDL reads this version to learn which layout of the struct the caller was built with, so it
    // has to be filled in before SDL_GetWindowWMInfo.
    SDL_VERSION(&info.version);
    if (sdl_window != nullptr && SDL_GetWindowWMInfo(sdl_window, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11) {
        window.display = info.info.x11.display;
        // Only a fallback: a window given by the handle stays, and a handle of 0 takes SDL's
        // window 1.
        if (window.window == 0) window.window = info.info.x11.window;
    }
    return window;
}

// The factories are const inside the lambda, so each call copies them and the returned factory can
// be used more than once.
RendererCallsFactory application_calls(DLR::ApplicationFactories factories) {
    return [factories = std::move(factories)](const DLR::Application::Core& core,
                                              const DLR::ApplicationConfiguration& config) {
        return std::unique_ptr<RendererCalls>(std::make_unique<ApplicationCalls>(core, config, factories));
    };
}

}  // namespace zrvui::renderer
