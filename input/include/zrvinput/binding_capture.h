#pragma once
// Recording a new binding: the controls page starts a capture for one slot of
// one input; the event filter completes or cancels it.
#include <SDL.h>

#include <cstdint>

#include "zrvinput/game_input.h"

namespace zrvinput {

// device: Controller, Keyboard, or 2 for a player without a device (only
// Escape or another start ends such a capture). Replaces a running capture.
void start_scanning_binding(int player, GameInput input, int slot, InputDevice device);
bool is_scanning_binding();
InputDevice get_scanning_device();
GameInput get_scanning_input();
bool scanning_accepts_controller(SDL_JoystickID instance_id);
// Stores the binding in the capture's profile (nothing when the player has
// no profile of that kind) and ends the capture.
void finish_scanning_binding(InputField binding);
void stop_scanning_binding();
bool scanning_just_ended();
void clear_scanning_ended();

// The user event queued for the UI when a stick or trigger completes a
// capture; its code is the SDL axis number.
constexpr uint32_t axis_captured_event = 0x8000;

}  // namespace zrvinput
