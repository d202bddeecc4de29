/*
 * Waits for one key, button or stick press and stores it as a binding. start_scanning_binding
 * records the target, the capture_ functions test incoming events against it, and a match is
 * written to the player's profile and ends the wait. One Capture record is shared under
 * capture_mutex; the functions ending in _locked expect that lock to be held. just_ended stays set
 * after a capture ends, bound or not, until it is cleared or a new capture starts.
 */
#include "zrvinput/binding_capture.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "input_internal.h"
#include "zrvinput/players.h"
#include "zrvinput/profiles.h"

namespace zrvinput {
namespace {

constexpr int32_t scancode_escape = 41;

struct Capture {
    int player = -1;
    GameInput input = GameInput::COUNT;
    int slot = -1;
    InputDevice device = no_player_device;
};

// The controls page starts captures on the UI thread; the filter ends them
// on the main thread. The lock keeps the fields of one capture together;
// the flags are also read without it, the fields being written first.
std::mutex capture_mutex;
Capture capture;
std::atomic<bool> scanning{false};
std::atomic<bool> just_ended{false};

void stop_locked() {
    capture = {};
    scanning.store(false, std::memory_order_release);
    just_ended.store(true, std::memory_order_release);
}

// The profile is looked up when the press arrives, not when the capture starts. The capture ends
// even if nothing could be written.
void finish_locked(InputField binding) {
    const int profile = get_player_profile_index(capture.player, capture.device);
    // A player without a profile of the capture's kind: nothing to write.
    if (profile >= 0 && profile < get_profile_count()) {
        set_input_binding(profile, capture.input, capture.slot, binding);
    }
    stop_locked();
}

// In single-player mode any controller may answer. Otherwise the press must come from the
// controller in the player's committed slot, compared by SDL instance id.
bool accepts_locked(SDL_JoystickID instance_id) {
    if (!scanning.load(std::memory_order_relaxed) || capture.device != InputDevice::Controller) {
        return false;
    }
    if (is_single_player()) {
        return true;
    }
    if (!is_player_assigned(capture.player, false)) {
        return false;
    }
    SDL_GameController* controller = get_player_slot(capture.player, false).controller;
    return controller != nullptr &&
           SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == instance_id;
}

// Menu inputs that the D-pad, sticks and triggers may not be bound to.
bool is_confirm_input(GameInput input) {
    return input == GameInput::TOGGLE_MENU || input == GameInput::ACCEPT_MENU || input == GameInput::APPLY_MENU;
}

// The single-player controller profile's TOGGLE_MENU buttons end a
// controller capture.
bool is_toggle_menu_button(int32_t button) {
    const int profile = get_sp_controller_profile_index();
    if (profile < 0) {
        return false;
    }
    for (int slot = 0; slot < 2; slot++) {
        const InputField b = get_input_binding(profile, GameInput::TOGGLE_MENU, slot);
        // The type is compared too, since an axis binding can hold the same number as a button.
        if (b.input_type == InputType::ControllerButton && b.input_id == button) {
            return true;
        }
    }
    return false;
}

bool is_dpad_button(int32_t button) {
    // Relies on SDL numbering the four D-pad buttons consecutively, from up to right.
    return button >= SDL_CONTROLLER_BUTTON_DPAD_UP && button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

}  // namespace

void start_scanning_binding(int player, GameInput input, int slot, InputDevice device) {
    std::lock_guard lock(capture_mutex);
    capture = {player, input, slot, device};
    // Cleared before scanning is set, so that the end of the previous capture isn't taken for the
    // end of this one.
    just_ended.store(false, std::memory_order_release);
    scanning.store(true, std::memory_order_release);
}

bool is_scanning_binding() {
    return scanning.load(std::memory_order_acquire);
}

InputDevice get_scanning_device() {
    std::lock_guard lock(capture_mutex);
    return capture.device;
}

GameInput get_scanning_input() {
    std::lock_guard lock(capture_mutex);
    return capture.input;
}

bool scanning_accepts_controller(SDL_JoystickID instance_id) {
    std::lock_guard lock(capture_mutex);
    return accepts_locked(instance_id);
}

void finish_scanning_binding(InputField binding) {
    std::lock_guard lock(capture_mutex);
    finish_locked(binding);
}

void stop_scanning_binding() {
    std::lock_guard lock(capture_mutex);
    stop_locked();
}

bool scanning_just_ended() {
    return just_ended.load(std::memory_order_acquire);
}

void clear_scanning_ended() {
    just_ended.store(false, std::memory_order_release);
}

// Escape cancels a capture of either device kind, so it can't be bound here. Other keys are
// ignored during a controller capture.
void capture_key_down(int32_t scancode) {
    std::lock_guard lock(capture_mutex);
    if (!scanning.load(std::memory_order_relaxed)) {
        return;
    }
    if (scancode == scancode_escape) {
        stop_locked();
    } else if (capture.device == InputDevice::Keyboard) {
        finish_locked({InputType::Keyboard, scancode});
    }
}

// True means that the capture took the event, even when nothing was bound: a D-pad press for a
// confirm input is swallowed and the wait goes on.
bool capture_controller_button(const SDL_ControllerButtonEvent& event) {
    std::lock_guard lock(capture_mutex);
    if (!accepts_locked(event.which)) {
        return false;
    }
    const int32_t button = event.button;
    if (is_toggle_menu_button(button)) {
        stop_locked();
    } else if (!(is_confirm_input(capture.input) && is_dpad_button(button))) {
        finish_locked({InputType::ControllerButton, button});
    }
    return true;
}

bool capture_controller_axis(const SDL_ControllerAxisEvent& event) {
    std::lock_guard lock(capture_mutex);
    if (!accepts_locked(event.which)) {
        return false;
    }
    if (is_confirm_input(capture.input)) {
        return true;
    }
    const float v = float(event.value) / 32768.0f;
    // Half deflection is not enough: 16384 gives exactly 0.5 and is ignored, 16385 is taken.
    if (v > 0.5f || v < -0.5f) {
        SDL_Event pushed{};
        pushed.type = axis_captured_event;
        pushed.user.code = event.axis;
        ui::queue_event(pushed);
        // The 1 is added so that axis 0 can carry a sign. Axis 1 pushed to -20000 gives v of about
        // -0.61 and the id -2.
        const int32_t id = event.axis + 1;
        finish_locked({InputType::ControllerAxis, v > 0.5f ? id : -id});
    }
    return true;
}

// Unlike stop_locked, this leaves just_ended false, so no end of a capture is signalled.
void reset_capture_state() {
    std::lock_guard lock(capture_mutex);
    capture = {};
    scanning.store(false, std::memory_order_release);
    just_ended.store(false, std::memory_order_release);
}

}  // namespace zrvinput
