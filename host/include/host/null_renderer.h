#pragma once
// The headless renderer: accepts every display list and screen update,
// counts them, paces display lists through the frame limiter, prints
// progress lines and runs the display-list statistics and geometry capture.
#include <atomic>
#include <cstdint>
#include <memory>

#include "guestos/renderer_context.h"

namespace host {

class NullRenderer final : public guestos::renderer::RendererContext {
public:
    NullRenderer();
    bool valid() override { return true; }
    bool update_config(const guestos::renderer::GraphicsConfig&, const guestos::renderer::GraphicsConfig&) override {
        return true;
    }
    void enable_instant_present() override {}
    void send_dl(const guestos::OSTask* task) override;
    void send_dummy_workload(uint32_t) override {}
    void update_screen() override;
    void shutdown() override;
    int32_t get_display_framerate() const override { return 60; }
    float get_resolution_scale() const override { return 1.0f; }
};

// Counters of the headless renderer (process-wide).
uint32_t null_renderer_display_lists();
uint32_t null_renderer_screen_updates();

// Whether display list n gets a progress line: 1, 2, 3 and multiples of 120.
bool is_progress_display_list(uint32_t n);

// The create_render_context callback of headless runs: remembers guest
// memory and ZRV_CAPTURE_OBJ for the capture; ignores the window and mode.
std::unique_ptr<guestos::renderer::RendererContext> create_null_renderer(uint8_t* rdram,
                                                                         guestos::renderer::WindowHandle window,
                                                                         bool developer_mode);

}  // namespace host
