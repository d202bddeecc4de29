// A key event pushed through SDL's queue, where the window's event filter
// sees it first.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace app_test {

// Whether the key event reached the event queue (the filter kept it).
inline bool keyReachesGame(uint32_t type, SDL_Scancode code) {
    SDL_Event event = {};
    event.type = type;
    event.key.keysym.scancode = code;
    SDL_PushEvent(&event);
    SDL_Event seen;
    bool found = false;
    while (SDL_PollEvent(&seen)) {
        found = found || (seen.type == type && seen.key.keysym.scancode == code);
    }
    return found;
}

}  // namespace app_test
