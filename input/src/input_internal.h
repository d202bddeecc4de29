#pragma once
// What the input layer's files share among themselves.
#include <SDL.h>

#include <mutex>
#include <unordered_map>
#include <vector>

#include "zrvinput/ui_hooks.h"

namespace zrvinput {

struct OpenedController {
    SDL_GameController* controller = nullptr;  // null in an entry made without one
    bool rumble_refused = false;
};

// The controller mutex guards the table and the list; it is taken for one
// operation at a time and no other lock of the layer is taken under it.
struct ControllerTable {
    std::mutex mutex;
    std::unordered_map<SDL_JoystickID, OpenedController> table;
    std::vector<SDL_GameController*> list;  // rebuilt by update_device_state
};
ControllerTable& opened_controllers();

void forward_event_to_ui(const SDL_Event& event);

// The parts of reset_input_state that other files own.
void reset_rumble_state();
void reset_player_state();
void reset_capture_state();

// The capture rules of the filter. The button and axis rules return true
// when the capture took the event.
void capture_key_down(int32_t scancode);
bool capture_controller_button(const SDL_ControllerButtonEvent& event);
bool capture_controller_axis(const SDL_ControllerAxisEvent& event);

// The UI hooks with their empty defaults.
namespace ui {
inline bool flag(const std::function<bool()>& f) {
    return f && f();
}
inline void call(const std::function<void()>& f) {
    if (f) f();
}
inline void queue_event(const SDL_Event& event) {
    if (ui_hooks().queue_event) ui_hooks().queue_event(event);
}
inline bool is_input_captured() {
    return flag(ui_hooks().is_input_captured);
}
}  // namespace ui

}  // namespace zrvinput
