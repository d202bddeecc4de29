#pragma once
// The renderer context the runtime's graphics thread drives: it makes the
// renderer application, registers the UI's render hooks, maps the graphics
// settings onto the renderer's configuration, probes the multisampling
// level for the settings page, and sends display lists, screen updates and
// the launcher's dummy workload. Texture-pack actions queued by other
// threads are applied at the start of every display list.
//
// Every renderer call goes through RendererCalls, so that the unit tests
// drive a recording fake and the program the real application.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "dlr/app/application.h"
#include "dlr/state/configurations.h"
#include "dlr/state/user_configuration.h"
#include "dlr/textures/replacement_map.h"
#include "guestos/renderer_context.h"
#include "rhi/rhi.h"

struct SDL_Rect;

namespace zrvui::renderer {

class RendererCalls {
public:
    virtual ~RendererCalls() = default;

    // The application.
    virtual DLR::UserConfiguration& user_config() = 0;
    virtual DLR::EnhancementConfiguration& enhancement_config() = 0;
    virtual DLR::Application::SetupResult setup(uint32_t thread_id) = 0;
    virtual DLR::UserConfiguration::GraphicsAPI chosen_graphics_api() = 0;
    virtual void set_full_screen(bool on) = 0;
    virtual void update_user_configuration(bool discard_framebuffers) = 0;
    virtual void update_enhancement_configuration() = 0;
    virtual void update_multisampling() = 0;
    virtual void update_screen() = 0;
    // Presents the frame the VI registers describe at once, with the last
    // pictures drawn.
    virtual void present_screen() = 0;
    virtual void process_display_lists(uint8_t* rdram, uint32_t start, uint32_t end, bool high_level) = 0;
    virtual void end() = 0;
    // What the renderer's threads keep: the window's display rate (0 until
    // known) and the output's height in pixels (0 before the first size).
    virtual uint32_t display_refresh_rate() = 0;
    virtual uint32_t output_height() = 0;

    // The device, after a successful set-up.
    virtual bool sample_locations_supported() = 0;
    virtual rhi::RenderSampleCounts sample_counts(rhi::RenderFormat format) = 0;

    // The signal processor, the interpreter and the display processor.
    virtual void reset_rsp() = 0;
    virtual void load_microcode(uint32_t text, uint32_t data, bool task_start) = 0;
    virtual void begin_display_list_timing() = 0;
    virtual void set_color_image(uint8_t format, uint8_t size, uint16_t width, uint32_t address) = 0;
    virtual void set_other_mode(uint32_t high, uint32_t low) = 0;
    virtual void fill_rect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) = 0;
    virtual void full_sync() = 0;
    virtual void end_display_list_timing() = 0;

    // The texture cache's replacement packs.
    virtual void load_replacement_directories(const std::vector<DLR::ReplacementDirectory>& directories) = 0;
    virtual void clear_replacements() = 0;

    // The application itself, for tests that read what it made; null in fakes.
    virtual DLR::Application* application() { return nullptr; }
};

using RendererCallsFactory = std::function<std::unique_ptr<RendererCalls>(const DLR::Application::Core& core,
                                                                          const DLR::ApplicationConfiguration& config)>;

// The renderer's window for the host's handle: the display is that of SDL's
// window 1, the window the renderer takes.
rhi::RenderWindow native_window(const guestos::renderer::WindowHandle& handle);

// Run once by the thread that pumps SDL events, once SDL is up and before
// the renderer starts: the renderer's hotkeys filter the window's events
// from then on, without SDL's queue being touched as the renderer comes.
void hook_window_events();

// Run by the thread that pumps SDL events, at every pump: the settings'
// window mode takes effect there, whatever events come and whatever the
// graphics thread saw of it; a mode the window manager chose on its own
// becomes the settings' mode.
void apply_window_requests();

// Without a window manager, the monitor (as the X server has it) that the
// window's place shares most with, else the nearest; false when a window
// manager runs or the server gives no monitors.
bool monitor_without_window_manager(const SDL_Rect& place, SDL_Rect& monitor);

// The real application, made with these factories (a test's swap chain).
RendererCallsFactory application_calls(DLR::ApplicationFactories factories = DLR::ApplicationFactories::defaults());

class DLRContext final : public guestos::renderer::RendererContext {
public:
    DLRContext(uint8_t* rdram, guestos::renderer::WindowHandle window, int presentation_mode, bool developer_mode,
               const RendererCallsFactory& make_calls);
    ~DLRContext() override;

    bool valid() override { return app != nullptr; }
    bool update_config(const guestos::renderer::GraphicsConfig& old_config,
                       const guestos::renderer::GraphicsConfig& new_config) override;
    void enable_instant_present() override;
    void send_dl(const guestos::OSTask* task) override;
    void send_dummy_workload(uint32_t framebuffer) override;
    void update_screen() override;
    void shutdown() override;
    int32_t get_display_framerate() const override;
    float get_resolution_scale() const override;

    // Null when set-up failed.
    std::unique_ptr<RendererCalls> app;
    std::unordered_set<std::string> enabled_texture_packs;
    std::unordered_set<std::string> secondary_disabled_texture_packs;
    uint32_t last_display_refresh_rate = 0;

private:
    void check_display_refresh_rate();

    uint8_t* rdram_;
    bool dummy_drawn_last_ = false;
    // The framebuffers the dummy workload filled since the renderer's
    // pictures were last discarded or a display list drew.
    std::unordered_set<uint32_t> dummy_filled_;
};

std::unique_ptr<guestos::renderer::RendererContext> create_render_context(uint8_t* rdram,
                                                                          guestos::renderer::WindowHandle window,
                                                                          int presentation_mode, bool developer_mode);
// The same over other renderer calls (the tests' recording fake, or the
// real application with a test's swap chain).
std::unique_ptr<DLRContext> create_render_context(uint8_t* rdram, guestos::renderer::WindowHandle window,
                                                  int presentation_mode, bool developer_mode,
                                                  const RendererCallsFactory& make_calls);

// The settings onto the user configuration.
void set_application_user_config(DLR::UserConfiguration& config, const guestos::renderer::GraphicsConfig& settings);
// Bit 1: two samples, bit 2: four, bit 3: eight; 0 none to 3 eight samples.
int32_t compute_max_msaa_level(rhi::RenderSampleCounts counts);
// Values outside the enumerations print a line on standard error and end
// the process with status 1.
guestos::renderer::SetupResult map_setup_result(DLR::Application::SetupResult result);
guestos::renderer::GraphicsApi map_graphics_api(DLR::UserConfiguration::GraphicsAPI api);
// Whether the device of the last context set up has programmable sample
// locations (false before).
bool get_sample_positions_supported();

// The queued texture-pack actions into the context's two sets, and the
// enabled packs, by load order, into the texture cache when any arrived.
void apply_texture_pack_actions(DLRContext& context);

}  // namespace zrvui::renderer
