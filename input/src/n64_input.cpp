/*
 * Builds one player's console input, a button word and a stick position, from the bindings of up
 * to two profiles, one for a controller and one for a keyboard. The buttons of both are ORed
 * together. The stick pushes are added, the controller's first, so that the dead zone can be
 * applied between the two. While a menu is open the result is neutral.
 */
#include <algorithm>
#include <array>

#include "zrvinput/devices.h"
#include "zrvinput/players.h"

namespace zrvinput {
namespace {

// The console's button masks of game inputs 4 (A) to 17 (DPAD_RIGHT).
constexpr std::array<uint16_t, 14> n64_buttons = {
    0x8000,  // A
    0x4000,  // B
    0x2000,  // Z
    0x0020,  // L
    0x0010,  // R
    0x1000,  // START
    0x0008,  // C_UP
    0x0004,  // C_DOWN
    0x0002,  // C_LEFT
    0x0001,  // C_RIGHT
    0x0800,  // DPAD_UP
    0x0400,  // DPAD_DOWN
    0x0200,  // DPAD_LEFT
    0x0100,  // DPAD_RIGHT
};
// Entry i of n64_buttons belongs to game input 4 + i, so entry 3 (0x0020) is input 7, L. The table
// must keep the order of GameInput.
constexpr int first_button_input = static_cast<int>(GameInput::A);

struct Stick {
    float x = 0.0f;
    float y = 0.0f;
};

float value(int player, const InputProfile& p, GameInput input) {
    return read_bindings_analog(player, p.mappings[size_t(input)]);
}

// Adds to what s already holds. Opposite directions cancel: 1.0 positive and 0.25 negative give
// 0.75.
void add_stick(int player, const InputProfile& p, Stick& s) {
    s.x += value(player, p, GameInput::X_AXIS_POS) - value(player, p, GameInput::X_AXIS_NEG);
    s.y += value(player, p, GameInput::Y_AXIS_POS) - value(player, p, GameInput::Y_AXIS_NEG);
}

uint16_t buttons_of(int player, const InputProfile& p) {
    uint16_t word = 0;
    for (size_t i = 0; i < n64_buttons.size(); i++) {
        if (read_bindings_digital(player, p.mappings[first_button_input + i])) {
            word |= n64_buttons[i];
        }
    }
    return word;
}

}  // namespace

// Writes all three outputs on each call, so the pointers must not be null.
bool get_n64_input(int player, uint16_t* buttons, float* x, float* y) {
    uint16_t word = 0;
    Stick stick;
    if (!is_menu_open()) {
        const bool single = is_single_player();
        const int controller = single ? get_sp_controller_profile_index() : get_player_profile_index(player, InputDevice::Controller);
        const int keyboard = single ? get_sp_keyboard_profile_index() : get_player_profile_index(player, InputDevice::Keyboard);
        // Copies: one consistent view of each profile for this read.
        const bool has_controller = controller >= 0 && controller < get_profile_count();
        // get_profile throws for an index outside the store, so -1 and indices past the end are
        // dropped here.
        const bool has_keyboard = keyboard >= 0 && keyboard < get_profile_count();
        InputProfile cp, kp;
        if (has_controller) {
            cp = get_profile(controller);
            word |= buttons_of(player, cp);
        }
        if (has_keyboard) {
            kp = get_profile(keyboard);
            word |= buttons_of(player, kp);
        }
        if (has_controller) {
            add_stick(player, cp, stick);
        }
        // The dead zone shapes only the controller profile's push.
        apply_joystick_deadzone(stick.x, stick.y, &stick.x, &stick.y);
        // The sum may leave the range: 0.5 from the controller and 1.0 from the keyboard make 1.5,
        // which the clamp below cuts to 1.0.
        if (has_keyboard) {
            add_stick(player, kp, stick);
        }
    }
    *buttons = word;
    *x = std::clamp(stick.x, -1.0f, 1.0f);
    *y = std::clamp(stick.y, -1.0f, 1.0f);
    return true;
}

}  // namespace zrvinput
