#pragma once
// What the input layer asks of the UI and the menus, which sit above it. The
// host installs the hooks once at start-up, before the main and game threads
// handle input; a hook left empty does nothing and reads as false (the dead
// zone as 5 %, the rumble strength as 25 %).
#include <SDL.h>

#include <filesystem>
#include <cstdint>
#include <functional>
#include <vector>

namespace zrvinput {

struct UiHooks {
    std::function<void(const SDL_Event&)> queue_event;
    std::function<bool()> is_input_captured;  // a shown context captures input
    std::function<bool()> is_mouse_mode_active;
    std::function<void()> activate_mouse_mode;
    std::function<void()> open_quit_game_prompt;
    // The window's close: true when the shown settings ask first (the quit
    // follows their answer).
    std::function<bool()> ask_before_quit;
    // How many events have been queued to the UI, and how many of them its
    // frames have handled: the window's close waits for those before it.
    std::function<uint64_t()> queued_events;
    std::function<uint64_t()> handled_events;
    std::function<void(const std::vector<std::filesystem::path>&)> drop_files;
    std::function<void()> update_mod_menu;
    std::function<void()> close_assign_players_modal;
    std::function<void()> request_controls_update;  // when a controls page exists
    std::function<void()> toggle_window_mode;
    std::function<bool()> has_mouse_sensitivity_option;
    std::function<double()> get_mouse_sensitivity;
    std::function<double()> get_joystick_deadzone;  // percent
    std::function<bool()> has_rumble_strength_option;
    std::function<double()> get_rumble_strength;  // percent
};

void set_ui_hooks(UiHooks hooks);
const UiHooks& ui_hooks();

}  // namespace zrvinput
