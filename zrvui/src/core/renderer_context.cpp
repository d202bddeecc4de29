/*
 * Runs the renderer for the guest through a RendererCalls object, turning guestos settings and
 * tasks into DLR calls. The DLRContext constructor builds the core record, translates the settings
 * and runs setup; only on success does it keep the object as app, which shutdown alone checks for
 * null later. Tasks enter through send_dl and frames without one through send_dummy_workload,
 * while update_screen also follows the display's refresh rate. update_config reuses the same
 * settings translation. The multisampling limits found after setup live in globals that outlast
 * the context.
 */
#include "zrvui/renderer_context.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <SDL.h>

#include "dlr/app/application_window.h"
#include "guestos/events.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/ui_driver.h"

namespace zrvui::renderer {

namespace {

using GraphicsAPI = DLR::UserConfiguration::GraphicsAPI;

// What the renderer's core record points at in place of the console's
// memories: nothing reads or writes them.
std::array<uint8_t, 0x1000> g_cartridge_header{};
std::array<uint8_t, 0x1000> g_dmem{};
std::array<uint8_t, 0x1000> g_imem{};
// Entry 0 serves as the interrupt register and entries 1 to 8 as the runtime registers, hence the
// size of 9 and the i + 1 in make_core.
std::array<uint32_t, 9> g_registers{};

// The device of the last context set up: its highest multisample level and
// whether it places samples where asked.
std::atomic<int32_t> g_device_max_msaa{0};
bool g_sample_positions_supported = false;

[[noreturn]] void unhandled(const char* what) {
    std::fprintf(stderr, "Unhandled `%s` ?\n", what);
    // Flushed by hand, because _Exit ends the process without running exit handlers or static
    // destructors.
    std::fflush(stderr);
    std::_Exit(1);
}

DLR::Application::Core make_core(uint8_t* rdram, const guestos::renderer::WindowHandle& handle) {
    DLR::Application::Core core;
    core.window = native_window(handle);
    core.runtimeBuffer0 = g_cartridge_header.data();
    core.rdram = rdram;
    core.runtimeBuffer1 = g_dmem.data();
    core.runtimeBuffer2 = g_imem.data();
    core.miInterruptRegister = &g_registers[0];
    for (int i = 0; i < 8; i++) core.runtimeRegisters[i] = &g_registers[size_t(i) + 1];
    uint32_t* vi = guestos::get_vi_regs();
    // Unlike the placeholder registers, these point into the guest's own VI registers, so the
    // renderer sees their current values.
    for (int i = 0; i < DLR::VI::RegisterCount; i++) core.viRegisters[i] = &vi[i];
    // An empty function rather than none at all, so that it can be called.
    core.checkInterrupts = [] {};
    return core;
}

GraphicsAPI graphics_api_of(int32_t api_option) {
    switch (api_option) {
        case 1: return GraphicsAPI::D3D12;
        case 2: return GraphicsAPI::Vulkan;
        case 3: return GraphicsAPI::Metal;
        default: return GraphicsAPI::Automatic;
    }
}

// Compares the options that make update_config pass true to update_user_configuration. A change in
// the others, such as the refresh rate, goes through with false.
bool same_output(const guestos::renderer::GraphicsConfig& a, const guestos::renderer::GraphicsConfig& b) {
    return a.res_option == b.res_option && a.ar_option == b.ar_option && a.ds_option == b.ds_option &&
           a.msaa_option == b.msaa_option;
}

}  // namespace

// Fills in the settings but not graphicsAPI, which the constructor sets by itself; update_config
// therefore leaves the chosen API alone.
void set_application_user_config(DLR::UserConfiguration& config, const guestos::renderer::GraphicsConfig& settings) {
    using Config = DLR::UserConfiguration;
    // Zero and negative options count as 1. The factor goes into both multipliers below, so their
    // quotient keeps the chosen scale: res_option 1 with ds_option 2 gives 4.0 and 2, which is
    // still 2.
    const int32_t downsample = std::max(settings.ds_option, 1);
    switch (settings.res_option) {
        case 0:
            config.resolution = Config::Resolution::Manual;
            config.resolutionMultiplier = double(downsample);
            config.downsampleMultiplier = downsample;
            break;
        case 1:
            config.resolution = Config::Resolution::Manual;
            config.resolutionMultiplier = 2.0 * double(downsample);
            config.downsampleMultiplier = downsample;
            break;
        default:
            config.resolution = Config::Resolution::WindowIntegerScale;
            config.downsampleMultiplier = 1;
            break;
    }
    switch (settings.hr_option) {
        case 1:
            config.extAspectRatio = Config::AspectRatio::Manual;
            config.extAspectTarget = 16.0 / 9.0;
            break;
        case 2: config.extAspectRatio = Config::AspectRatio::Expand; break;
        default: config.extAspectRatio = Config::AspectRatio::Original; break;
    }
    // The options are cast by number here and in the next two lines, so their numbering has to
    // agree with DLR's enums.
    config.aspectRatio = Config::AspectRatio(settings.ar_option);
    config.antialiasing = Config::Antialiasing(settings.msaa_option);
    config.refreshRate = Config::RefreshRate(settings.rr_option);
    config.refreshRateTarget = settings.rr_manual_value;
    // The numbers are mapped by name here, not cast; only values outside 0 to 2 pass through
    // unchanged.
    switch (settings.hpfb_option) {
        case 0: config.internalColorFormat = Config::InternalColorFormat::Automatic; break;
        case 1: config.internalColorFormat = Config::InternalColorFormat::High; break;
        case 2: config.internalColorFormat = Config::InternalColorFormat::Standard; break;
        default: config.internalColorFormat = Config::InternalColorFormat(settings.hpfb_option); break;
    }
    config.displayBuffering = Config::DisplayBuffering::Triple;
}

// The level is the base-two logarithm of the sample count: 1 for 2 samples, 2 for 4, 3 for 8. Each
// step needs the one below it, so support for 2 and 8 without 4 gives 1.
int32_t compute_max_msaa_level(rhi::RenderSampleCounts counts) {
    if ((counts & rhi::RenderSampleCount::COUNT_2) == 0) return 0;
    if ((counts & rhi::RenderSampleCount::COUNT_4) == 0) return 1;
    if ((counts & rhi::RenderSampleCount::COUNT_8) != 0) return 3;
    return 2;
}

guestos::renderer::SetupResult map_setup_result(DLR::Application::SetupResult result) {
    const uint32_t value = uint32_t(result);
    // The result is cast by number, so both enums have to agree for 0 to 4. As an unsigned value a
    // negative result is also above 4 and ends the process.
    if (value > 4) unhandled("DLR::Application::SetupResult");
    return guestos::renderer::SetupResult(value);
}

guestos::renderer::GraphicsApi map_graphics_api(GraphicsAPI api) {
    switch (api) {
        case GraphicsAPI::D3D12: return guestos::renderer::GraphicsApi::D3D12;
        case GraphicsAPI::Vulkan: return guestos::renderer::GraphicsApi::Vulkan;
        case GraphicsAPI::Metal: return guestos::renderer::GraphicsApi::Metal;
        case GraphicsAPI::Automatic: return guestos::renderer::GraphicsApi::Auto;
    }
    // Reached only by a value outside the four cases above.
    unhandled("DLR::UserConfiguration::GraphicsAPI");
}

void hook_window_events() { DLR::ApplicationWindow::hookEvents(); }

void apply_window_requests() {
    DLR::ApplicationWindow::applyPendingRequests(int(guestos::renderer::get_graphics_config().wm_option == 1));
    // A negative value means there is no mode to take over; otherwise 1 is written back to the
    // settings as true and anything else as false.
    if (const int followed = DLR::ApplicationWindow::takeFollowedMode(); followed >= 0)
        config::set_window_mode(followed == 1);
}

// monitor is left untouched when no monitor is found.
bool monitor_without_window_manager(const SDL_Rect& place, SDL_Rect& monitor) {
    DLR::ApplicationWindow::Rect found;
    if (!DLR::ApplicationWindow::monitorWithoutWindowManager({place.x, place.y, place.w, place.h}, found)) return false;
    monitor = {found.x, found.y, found.width, found.height};
    return true;
}

bool get_sample_positions_supported() { return g_sample_positions_supported; }
int32_t get_max_msaa_level() { return g_device_max_msaa.load(); }
void set_max_msaa_level(int32_t level) { g_device_max_msaa.store(level); }

DLRContext::DLRContext(uint8_t* rdram, guestos::renderer::WindowHandle window, int presentation_mode,
                       bool developer_mode, const RendererCallsFactory& make_calls)
    : rdram_(rdram) {
    set_render_hooks();
    DLR::ApplicationConfiguration startup;
    startup.appId = "dlr";
    startup.userPath.clear();
    startup.useLocalAppData = true;
    startup.useConfigurationFile = false;
    std::unique_ptr<RendererCalls> calls = make_calls(make_core(rdram, window), startup);

    const guestos::renderer::GraphicsConfig settings = guestos::renderer::get_graphics_config();
    // The settings are written through references into the application before setup runs, so setup
    // already works with them.
    DLR::UserConfiguration& user = calls->user_config();
    set_application_user_config(user, settings);
    user.developerMode = developer_mode;
    DLR::EnhancementConfiguration& enhancement = calls->enhancement_config();
    enhancement.f3dex.forceBranch = true;
    enhancement.textures.scaleLOD = true;
    enhancement.presentation.mode = DLR::EnhancementConfiguration::PresentationMode(presentation_mode);
    user.graphicsAPI = graphics_api_of(settings.api_option);

    const DLR::Application::SetupResult result = calls->setup(window.thread_id);
    setup_result = map_setup_result(result);
    chosen_api = map_graphics_api(calls->chosen_graphics_api());
    // On failure calls is destroyed with this return and app stays null, while setup_result and
    // chosen_api are already set for the caller to read.
    if (setup_result != guestos::renderer::SetupResult::Success) return;

    app = std::move(calls);
    app->set_full_screen(settings.wm_option == 1);
    if (app->sample_locations_supported()) {
        // Only counts that both the colour and the depth format support remain. Without sample
        // locations the level is 0, whatever the counts are.
        const rhi::RenderSampleCounts counts =
            app->sample_counts(rhi::RenderFormat::R8G8B8A8_UNORM) & app->sample_counts(rhi::RenderFormat::D32_FLOAT);
        set_max_msaa_level(compute_max_msaa_level(counts));
        g_sample_positions_supported = true;
    } else {
        set_max_msaa_level(0);
        g_sample_positions_supported = false;
    }
    config::set_msaa_support(g_sample_positions_supported);
}

DLRContext::~DLRContext() = default;

// Returns whether anything changed. Expects a context whose setup succeeded, as app is used
// without a check.
bool DLRContext::update_config(const guestos::renderer::GraphicsConfig& old_config,
                               const guestos::renderer::GraphicsConfig& new_config) {
    if (old_config == new_config) return false;
    if (old_config.wm_option != new_config.wm_option) app->set_full_screen(new_config.wm_option == 1);
    set_application_user_config(app->user_config(), new_config);
    if (same_output(old_config, new_config)) {
        app->update_user_configuration(false);
    } else {
        app->update_user_configuration(true);
        if (old_config.msaa_option != new_config.msaa_option) app->update_multisampling();
    }
    // Framebuffers filled under the old settings have to be filled again.
    dummy_filled_.clear();
    return true;
}

void DLRContext::enable_instant_present() {
    app->enhancement_config().presentation.mode = DLR::EnhancementConfiguration::PresentationMode::PresentEarly;
    app->update_enhancement_configuration();
}

void DLRContext::send_dl(const guestos::OSTask* task) {
    // The task may draw over framebuffers that were filled before, so none of them counts as
    // filled any more.
    dummy_filled_.clear();
    apply_texture_pack_actions(*this);
    app->reset_rsp();
    // The mask keeps the low 26 bits: 0x80123456 becomes 0x00123456. The display list's address
    // below is cut the same way.
    app->load_microcode(task->ucode & 0x3FFFFFF, task->ucode_data & 0x3FFFFFF, true);
    app->process_display_lists(rdram_, task->data_ptr & 0x3FFFFFF, 0, true);
}

void DLRContext::send_dummy_workload(uint32_t framebuffer) {
    // One comes with every retrace, and each draws and presents a frame: the
    // launcher's frames, whose only motion is the focus pulse, are drawn on
    // every second one, and at once while input waits for the UI.
    if (dummy_drawn_last_ && !has_queued_events()) {
        dummy_drawn_last_ = false;
        return;
    }
    dummy_drawn_last_ = true;
    // Under the launcher, which covered the last frame, a framebuffer filled
    // before need not be filled again: the frame is presented as it is (and
    // should the launcher have gone meanwhile, the picture it shows is the
    // same fill).
    if (was_last_frame_covered() && dummy_filled_.count(framebuffer) != 0) {
        app->present_screen();
        return;
    }
    dummy_filled_.insert(framebuffer);
    // The fill is issued call by call without a display list, so the timing that brackets it is
    // started and ended by hand.
    app->begin_display_list_timing();
    app->set_color_image(0, 2, 320, framebuffer);
    app->set_other_mode(0x00382C30, 0);
    app->fill_rect(0, 0, 1280, 960);
    app->full_sync();
    app->end_display_list_timing();
}

void DLRContext::check_display_refresh_rate() {
    const uint32_t rate = uint32_t(get_display_framerate());
    if (rate == last_display_refresh_rate) return;
    // A rate of 0 is not reported but is remembered, so going from 60 to 0 and back reports 60
    // again.
    if (rate != 0) config::update_framerate_option(int32_t(rate));
    last_display_refresh_rate = rate;
}

void DLRContext::update_screen() {
    check_display_refresh_rate();
    app->update_screen();
}

void DLRContext::shutdown() {
    // app is null when setup failed, so there is nothing to end.
    if (app != nullptr) app->end();
}

int32_t DLRContext::get_display_framerate() const { return int32_t(app->display_refresh_rate()); }

float DLRContext::get_resolution_scale() const {
    const DLR::UserConfiguration& user = app->user_config();
    switch (user.resolution) {
        case DLR::UserConfiguration::Resolution::Original: return 1.0f;
        case DLR::UserConfiguration::Resolution::WindowIntegerScale: {
            const uint32_t height = app->output_height();
            if (height == 0) return 1.0f;
            // Rounds up to whole multiples of 240 lines: 720 gives 959 / 240 = 3 and 1080 gives
            // 1319 / 240 = 5.
            return std::max(1.0f, float((height + 239) / 240));
        }
        // Includes the downsampling factor, so a scale of 2 with a factor of 2 returns 4.
        case DLR::UserConfiguration::Resolution::Manual: return float(user.resolutionMultiplier);
        default: return 1.0f;
    }
}

std::unique_ptr<DLRContext> create_render_context(uint8_t* rdram, guestos::renderer::WindowHandle window,
                                                  int presentation_mode, bool developer_mode,
                                                  const RendererCallsFactory& make_calls) {
    return std::make_unique<DLRContext>(rdram, window, presentation_mode, developer_mode, make_calls);
}

// Supplies the calls that drive the real application; the overload above lets the caller choose
// another factory.
std::unique_ptr<guestos::renderer::RendererContext> create_render_context(uint8_t* rdram,
                                                                          guestos::renderer::WindowHandle window,
                                                                          int presentation_mode, bool developer_mode) {
    return create_render_context(rdram, window, presentation_mode, developer_mode, application_calls());
}

}  // namespace zrvui::renderer
