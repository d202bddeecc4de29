/*
 * Keeps the renderer callbacks and the graphics configuration. A context can come only from the
 * registered callback, while API names fall back to a built-in table. A new configuration is
 * stored first and announced through an action afterwards, so whoever handles that action can read
 * it with get_graphics_config.
 */
#include "guestos/renderer_context.h"

#include <mutex>

#include "events_internal.h"
#include "guestos/error_handling.h"

namespace guestos::renderer {
namespace {

// No lock guards these, unlike g_config, so set_callbacks must not overlap with a reader.
RendererCallbacks g_callbacks;

std::mutex g_config_mutex;
GraphicsConfig g_config;

}  // namespace

void set_callbacks(const RendererCallbacks& callbacks) {
    g_callbacks = callbacks;
}

std::unique_ptr<RendererContext> create_render_context(uint8_t* rdram, WindowHandle window, bool developer_mode) {
    if (g_callbacks.create_render_context == nullptr) {
        error_handling::show_error_message(
            "[Error] The mandatory render callback `create_render_context` was not registered");
        ZRV_QUICK_EXIT();
    }
    return g_callbacks.create_render_context(rdram, window, developer_mode);
}

std::string get_graphics_api_name(GraphicsApi api) {
    if (g_callbacks.get_graphics_api_name != nullptr) {
        return g_callbacks.get_graphics_api_name(api);
    }
    switch (api) {
        case GraphicsApi::Auto: return "Auto";
        case GraphicsApi::D3D12: return "D3D12";
        case GraphicsApi::Vulkan: return "Vulkan";
        case GraphicsApi::Metal: return "Metal";
        default: return "[Unknown graphics API]";
    }
}

GraphicsConfig get_graphics_config() {
    std::lock_guard lock(g_config_mutex);
    return g_config;
}

void set_graphics_config(const GraphicsConfig& config) {
    {
        // The inner block frees the mutex before the action is queued, so the two locks never nest
        // here.
        std::lock_guard lock(g_config_mutex);
        g_config = config;
    }
    detail::queue_update_config_action();
}

}  // namespace guestos::renderer
