#pragma once
// The renderer as the runtime sees it: a context object the host creates,
// called only from the graphics thread, and the graphics settings record.
#include <cstdint>
#include <memory>
#include <string>

#include "guestos/os_task.h"

namespace guestos::renderer {

enum class SetupResult : int32_t {
    Success = 0,
    DynamicLibrariesNotFound = 1,
    InvalidGraphicsAPI = 2,
    GraphicsAPINotFound = 3,
    GraphicsDeviceNotFound = 4,
};

enum class GraphicsApi : int32_t {
    Auto = 0,
    D3D12 = 1,
    Vulkan = 2,
    Metal = 3,
};

// The native window and the id of the thread that created it. The default
// value is the empty handle.
struct WindowHandle {
    void* window = nullptr;
    uint32_t thread_id = 0xFFFFFFFFu;
    bool operator==(const WindowHandle&) const = default;
};

// Values of the "graphics" settings store; all zero until the settings set them.
class GraphicsConfig {
public:
    virtual ~GraphicsConfig() = default;
    bool operator==(const GraphicsConfig&) const = default;

    bool developer_mode = false;
    int32_t res_option = 0;   // 0 Original, 1 Original2x, 2 Auto
    int32_t wm_option = 0;    // 0 Windowed, 1 Fullscreen
    int32_t hr_option = 0;    // 0 Original, 1 Clamp16x9, 2 Expand
    int32_t api_option = 0;   // a GraphicsApi
    int32_t ar_option = 0;    // 0 Original, 1 Expand
    int32_t msaa_option = 0;  // 0 None, 1 MSAA2X, 2 MSAA4X
    int32_t rr_option = 0;    // 0 Original, 1 Display, 2 Manual
    int32_t hpfb_option = 0;  // 0 Auto, 1 On, 2 Off
    int32_t rr_manual_value = 0;
    int32_t ds_option = 0;
};

class RendererContext {
public:
    virtual ~RendererContext() = default;
    virtual bool valid() = 0;
    virtual SetupResult get_setup_result() const { return setup_result; }
    virtual GraphicsApi get_chosen_api() const { return chosen_api; }
    // True when the new settings were applied (they then count as current).
    virtual bool update_config(const GraphicsConfig& old_config, const GraphicsConfig& new_config) = 0;
    virtual void enable_instant_present() = 0;
    virtual void send_dl(const OSTask* task) = 0;
    virtual void send_dummy_workload(uint32_t framebuffer) = 0;
    // Presents the frame the register block of guestos::get_vi_regs describes.
    virtual void update_screen() = 0;
    virtual void shutdown() = 0;
    virtual int32_t get_display_framerate() const = 0;  // Hz
    virtual float get_resolution_scale() const = 0;

protected:
    SetupResult setup_result = SetupResult::Success;
    GraphicsApi chosen_api = GraphicsApi::Auto;
};

struct RendererCallbacks {
    using create_render_context_t = std::unique_ptr<RendererContext>(uint8_t* rdram, WindowHandle window,
                                                                     bool developer_mode);
    using get_graphics_api_name_t = std::string(GraphicsApi api);
    create_render_context_t* create_render_context = nullptr;  // mandatory
    get_graphics_api_name_t* get_graphics_api_name = nullptr;
};

void set_callbacks(const RendererCallbacks& callbacks);

// The host's context; ends the process when the host gave no callback.
std::unique_ptr<RendererContext> create_render_context(uint8_t* rdram, WindowHandle window, bool developer_mode);
std::string get_graphics_api_name(GraphicsApi api);

// Any thread.
GraphicsConfig get_graphics_config();
// Stores the settings and has the graphics thread offer them to the context.
void set_graphics_config(const GraphicsConfig& config);

}  // namespace guestos::renderer
