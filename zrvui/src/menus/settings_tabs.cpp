/*
 * Registers the options of the general and sound settings tabs and reads their values back through
 * typed getters. Each create function fills a store under a fixed id, "general" or "sound", and
 * the getters look it up by that id on every call, keeping no pointer. A tab must therefore be
 * created before its getters run, or they throw std::runtime_error. The option ids tie the two
 * halves together: a string changed in a create function has to change in its getter too.
 */
#include "zrvui/menus/settings_tabs.h"

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "zrvui/menus/settings_modal.h"
#include "zrvui/theme.h"

namespace zrvui::config {

namespace {

using zrv::config::Config;
using zrv::config::ConfigOptionEnumOption;
using zrv::config::ConfigValue;
using zrv::config::OptionChangeContext;

// The tab's store, or the error naming the creating function.
Config& tab_config(const char* id, const char* message) {
    if (Config* config = lookup_config(id)) return *config;
    throw std::runtime_error(message);
}

// The first member is the value is_background_input_enabled() compares, so renumbering On means
// changing that test and the default of 1 in create_general_tab().
const std::vector<ConfigOptionEnumOption> background_input_choices = {{0, "Off", "Off"}, {1, "On", "On"}};

const char* const rumble_description =
    "Controls the strength of rumble when using a controller that supports it. <b>Setting this to zero will disable "
    "rumble.</b>";
const char* const gyro_description =
    "Controls the sensitivity of gyro aiming when using items in first person for controllers that support it.<b>"
    "Setting this to zero will disable gyro.</b><br /><br /><b>Note: To recalibrate controller gyro, set the "
    "controller down on a still, flat surface for 5 seconds.</b>";
const char* const mouse_description =
    "Controls the sensitivity of mouse aiming when using items in first person. <b>Setting this to zero will disable "
    "mouse aiming.</b><br /><br /><b>Note: This option does not allow mouse buttons to activate items. Mouse aiming "
    "is intended to be used with inputs that are mapped to mouse movement, such as gyro on Steam Deck.</b>";
const char* const background_input_description =
    "Allows the game to read controller input when out of focus.<br/><b>This setting does not affect keyboard "
    "input.</b>";

// Only for options added with add_percent_option: std::get throws when the stored value has
// another type, as it would for debug_mode, a bool.
double general_number(const char* id) { return std::get<double>(get_general_config().get_option_value(id)); }

}  // namespace

Config& create_general_tab(const GeneralTabOptions& options, const std::string& name) {
    Config& config = create_config_tab(name, "general", false);
    config.add_bool_option("debug_mode", "Debug Mode", "Enables debugging features.", false, true);
    // Rumble, gyro and mouse are registered only when asked for, so code that can't assume them
    // should check the matching has_..._option() before reading.
    if (options.has_rumble_strength)
        config.add_percent_option("rumble_strength", "Rumble Strength", rumble_description, 25);
    if (options.has_gyro_sensitivity)
        config.add_percent_option("gyro_sensitivity", "Gyro Sensitivity", gyro_description, 25);
    // The default is picked at creation: 50 if mouse_aim_default_enabled() is true then, otherwise
    // 0, which by the description turns mouse aiming off.
    if (options.has_mouse_sensitivity)
        config.add_percent_option("mouse_sensitivity", "Mouse Sensitivity", mouse_description,
                                  mouse_aim_default_enabled() ? 50 : 0);
    config.add_percent_option("joystick_deadzone", "Joystick Deadzone", "Applies a deadzone to joystick inputs.", 5);
    config.add_enum_option("background_input_mode", "Background Input Mode", background_input_description,
                           background_input_choices, 1);
    return config;
}

Config& create_sound_tab(const std::string& name) {
    Config& config = create_config_tab(name, "sound", false);
    config.add_percent_option("main_volume", "Main Volume", "Controls the main volume of the game.", 100);
    return config;
}

Config& get_general_config() {
    return tab_config("general", "General config has not been created yet. Call create_general_tab() first.");
}

Config& get_sound_config() {
    return tab_config("sound", "sound config has not been created yet. Call create_sound_tab() first.");
}

bool get_debug_mode() { return std::get<bool>(get_general_config().get_option_value("debug_mode")); }

bool is_background_input_enabled() {
    // std::get needs the exact type held, which for an enum option is uint32_t, not int.
    return std::get<uint32_t>(get_general_config().get_option_value("background_input_mode")) == 1;
}

double get_rumble_strength() { return general_number("rumble_strength"); }
double get_gyro_sensitivity() { return general_number("gyro_sensitivity"); }
double get_mouse_sensitivity() { return general_number("mouse_sensitivity"); }
double get_joystick_deadzone() { return general_number("joystick_deadzone"); }
// These ask the store itself, not the GeneralTabOptions once passed in, and throw like the value
// getters while the general tab does not exist.
bool has_rumble_strength_option() { return get_general_config().has_option("rumble_strength"); }
bool has_gyro_sensitivity_option() { return get_general_config().has_option("gyro_sensitivity"); }
bool has_mouse_sensitivity_option() { return get_general_config().has_option("mouse_sensitivity"); }

double get_main_volume() { return std::get<double>(get_sound_config().get_option_value("main_volume")); }

}  // namespace zrvui::config
