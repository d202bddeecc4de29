#pragma once
// The general, sound and graphics tabs of the settings modal, and the
// getters through which the rest of the program reads them. The getters
// give current (applied) values and throw std::runtime_error before their
// tab exists; a stored value of the wrong kind throws
// std::bad_variant_access.
#include <cstdint>
#include <string>

#include "guestos/renderer_context.h"
#include "zrv/config/config.h"

namespace zrvui::config {

struct GeneralTabOptions {
    bool has_rumble_strength = false;
    bool has_gyro_sensitivity = false;
    bool has_mouse_sensitivity = false;
};

// "debug_mode" (hidden), the optional input options, "joystick_deadzone"
// and "background_input_mode"; applied at once, written when the tab is left.
zrv::config::Config& create_general_tab(const GeneralTabOptions& options, const std::string& name);
zrv::config::Config& create_sound_tab(const std::string& name);
zrv::config::Config& get_general_config();
zrv::config::Config& get_sound_config();

bool get_debug_mode();
bool is_background_input_enabled();
double get_rumble_strength();
double get_gyro_sensitivity();
double get_mouse_sensitivity();
double get_joystick_deadzone();
bool has_rumble_strength_option();
bool has_gyro_sensitivity_option();
bool has_mouse_sensitivity_option();
double get_main_volume();

// The graphics store, which needs confirmation: its applied values reach
// the renderer when it is loaded or saved, and on the window-mode toggle.
zrv::config::Config& create_graphics_tab(const std::string& name);
zrv::config::Config& get_graphics_config();
// The record of the store's current values.
guestos::renderer::GraphicsConfig make_graphics_config();
void apply_graphics_config();
// F11 and Alt+Enter: flips the window mode, commits that option alone and
// applies; the file is not written.
void toggle_window_mode();
// The same for the mode the window is in (true full screen), when it is not
// the option's already, pending or applied.
void set_window_mode(bool full_screen);
// From the renderer context: programmable sample positions, and with them
// the device's highest multisample level, limit the multisampling choices.
void set_msaa_support(bool supported);
// The display's refresh rate in the frame-rate descriptions.
void update_framerate_option(int32_t refresh_rate);

std::string downsampling_note(uint32_t resolution, uint32_t downsampling);
std::string framerate_description(int32_t refresh_rate);

}  // namespace zrvui::config

namespace zrvui::renderer {
// 0 none, 1 two samples, 2 four, 3 eight; set by the renderer context when
// it is created (0 until then).
int32_t get_max_msaa_level();
void set_max_msaa_level(int32_t level);
}  // namespace zrvui::renderer
