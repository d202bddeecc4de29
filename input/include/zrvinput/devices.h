#pragma once
// Where the input layer meets SDL: the event pump and its filter on the main
// thread, the opened game controllers, the keyboard state, and the reads of
// buttons, axis directions and bindings for a player.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "zrvinput/game_input.h"
#include "zrvinput/profiles.h"

namespace zrvinput {

// Main thread: takes every pending event through the filter. Presses,
// motion and text of the program's windows that came in while a modal
// dialog held the program (see note_modal_dialog) are dropped: a dialog
// that holds the UI thread would see them acted on only once it closed.
// Releases, window events and the rest pass.
void poll_events();
// Any thread: a modal dialog opens (true) or has closed (false). A close
// with none open is passed over.
void note_modal_dialog(bool open);
// True when polling must stop (a quit before any game started).
bool handle_event(const SDL_Event& event);
// Game thread, once per input poll: the keyboard copy and the controller list.
void update_device_state();

// Null for an instance id no opened controller has.
SDL_GameController* get_controller_from_instance_id(SDL_JoystickID instance_id);

bool read_controller_button(int player, int32_t button);
// Signed axis id +/-(SDL axis + 1); how far that direction is pushed, in [0, 1].
float read_controller_axis(int player, int32_t axis_id);
float read_binding_analog(int player, const InputField& binding);
float read_bindings_analog(int player, std::span<const InputField> bindings);
bool read_binding_digital(int player, const InputField& binding);
bool read_bindings_digital(int player, std::span<const InputField> bindings);
// The axial dead zone of the joystick_deadzone setting; never NaN.
void apply_joystick_deadzone(float x, float y, float* out_x, float* out_y);

bool is_menu_open();
bool is_input_capture_active();
bool is_fullscreen_toggle_key(int32_t scancode, uint32_t modifiers);

// The player's N64 button word and stick in [-1, 1]; all zero while a menu
// captures input. Always true.
bool get_n64_input(int player, uint16_t* buttons, float* x, float* y);

// Where update_device_state takes the keyboard from: SDL_GetKeyboardState and
// SDL_GetModState unless replaced (tests: pushed key events leave SDL's array
// alone). The array must outlive its use.
struct KeyboardSnapshot {
    const uint8_t* keys = nullptr;
    int count = 0;
    uint32_t modifiers = 0;
};
void set_keyboard_source(std::function<KeyboardSnapshot()> source);

// The controller models first seen in single-player mode, keyed by hash;
// taking them empties the map.
std::vector<ControllerIdentity> take_pending_identities();
size_t pending_identity_count();

// The layer's own state back as at start: no opened controllers or pending
// models, no rumble, capture or assignment (and no replaced assignment
// clock), a fresh pump. For programs that run many test cases in one
// process; SDL, the profiles and the hooks are left alone.
void reset_input_state();

}  // namespace zrvinput
