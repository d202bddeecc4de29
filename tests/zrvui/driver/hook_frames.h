#pragma once
// Frames through the renderer's registered UI draw hook, and SDL events
// pushed for the input layer's pump to take.
#include <SDL.h>

#include <initializer_list>

#include "dlr/app/app_support.h"
#include "render_fixture.h"
#include "zrvinput/devices.h"

namespace ui_test {

inline void draw_hook_frame(OffscreenTarget& target, rhi::RenderColor clear) {
    target.frame(clear, [](rhi::RenderCommandList* list, rhi::RenderFramebuffer* framebuffer) {
        DLR::getRenderHookDraw()(list, framebuffer);
    });
}

// Pushes the events and lets the input layer's pump take them.
inline void pump(std::initializer_list<SDL_Event> events) {
    for (SDL_Event e : events) SDL_PushEvent(&e);
    zrvinput::poll_events();
}

inline SDL_Event mouse(uint32_t type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

}  // namespace ui_test
