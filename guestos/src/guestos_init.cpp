/*
 * Start-up in two stages: preinit hands each host callback set except the graphics one to its
 * subsystem, and init_guestos then passes the event and audio set-up to init_guestos_steps as
 * callables.
 */
#include "guestos/guestos.h"

namespace guestos {

void preinit(const rsp::callbacks_t& rsp_callbacks, const renderer::RendererCallbacks& renderer_callbacks,
             const audio_callbacks_t& audio_callbacks, const input::callbacks_t& input_callbacks,
             const gfx_callbacks_t& /*gfx_callbacks: the runtime's start uses them itself*/,
             const events::callbacks_t& events_callbacks,
             const error_handling::callbacks_t& error_handling_callbacks,
             const threads::callbacks_t& threads_callbacks) {
    rsp::set_callbacks(rsp_callbacks);
    renderer::set_callbacks(renderer_callbacks);
    set_audio_callbacks(audio_callbacks);
    input::set_callbacks(input_callbacks);
    events::set_callbacks(events_callbacks);
    error_handling::set_callbacks(error_handling_callbacks);
    threads::set_callbacks(threads_callbacks);
}

void init_guestos(uint8_t* rdram, renderer::WindowHandle window) {
    // The first callable captures rdram and window by reference, so it must run before this call
    // returns.
    init_guestos_steps(
        rdram, [&] { events_init(rdram, window); }, [] { init_audio(); });
}

}  // namespace guestos
