#pragma once
// Start of the OS layer: the host's callback records, then the layer's
// threads on the game entry thread.
#include <cstdint>

#include "guestos/audio.h"
#include "guestos/error_handling.h"
#include "guestos/events.h"
#include "guestos/input.h"
#include "guestos/renderer_context.h"
#include "guestos/runtime_callbacks.h"
#include "guestos/threads.h"

namespace guestos {

// Used by the runtime's start on the main thread; not stored here.
struct gfx_callbacks_t {
    using gfx_data_t = void*;
    using pre_init_t = gfx_data_t();
    using create_window_t = renderer::WindowHandle(gfx_data_t data);
    using update_t = void(gfx_data_t data);
    pre_init_t* pre_init = nullptr;
    create_window_t* create_window = nullptr;
    update_t* update = nullptr;
};

// Stores the records before any thread of the layer exists.
void preinit(const rsp::callbacks_t& rsp_callbacks, const renderer::RendererCallbacks& renderer_callbacks,
             const audio_callbacks_t& audio_callbacks, const input::callbacks_t& input_callbacks,
             const gfx_callbacks_t& gfx_callbacks, const events::callbacks_t& events_callbacks,
             const error_handling::callbacks_t& error_handling_callbacks,
             const threads::callbacks_t& threads_callbacks);

// On the game entry thread: marks it as a game thread, starts the Gfx, task
// and retrace threads, the timer thread, the audio output at 48000 Hz and
// the thread cleaner.
void init_guestos(uint8_t* rdram, renderer::WindowHandle window);

}  // namespace guestos
