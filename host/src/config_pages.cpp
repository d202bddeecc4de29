/*
 * Sets the default bindings, builds the settings pages and keeps the input layer's player mode in
 * step with the two-player option. register_config_pages does its work in a fixed order: bindings,
 * data folder, pages, finalize, then a frame rate reset that a marker file limits to once per data
 * folder. sync_two_player_mode is handed to the controls page as a callback and can be called at
 * other times too, since it does nothing when the mode already fits.
 */
#include "host/config_pages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "zrvui/menus/mod_menu.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/program_config.h"
#include "zrvui/ui_driver.h"
#include "zrvinput/game_input.h"
#include "zrvinput/players.h"
#include "zrvui/menus/config_page_controls.h"

namespace host {
namespace fs = std::filesystem;
namespace {

using zrvinput::GameInput;
using zrvinput::InputField;
using zrvinput::InputType;

// Only the marker's existence is tested; its text is never read back. A new name would make the
// reset run once more in every existing data folder, over the player's own choice.
constexpr const char* kMarkerName = "zrv_framerate_v1";
constexpr const char* kMarkerText = "frame rate set to Original\n";

const char* const kTwoPlayerDescription =
    "Lets a second controller play as player 2 on this PC. After turning it on, open <zrv-color "
    "primary>Controls</zrv-color> and press <zrv-color primary>Assign players</zrv-color>, then a button on each "
    "controller. Until players are assigned, every controller drives player 1.";

struct DefaultBinding {
    GameInput input;
    InputField controller;  // type None: none given
    InputField keyboard;
};

constexpr InputField button(int32_t id) { return {InputType::ControllerButton, id}; }
constexpr InputField axis(int32_t id) { return {InputType::ControllerAxis, id}; }
constexpr InputField key(int32_t id) { return {InputType::Keyboard, id}; }
constexpr InputField none() { return {}; }

// START and the X and Y axis inputs have no row here, so register_config_pages sets no default for
// them.
const DefaultBinding kDefaults[] = {
    {GameInput::B, button(3), key(24)},          {GameInput::A, button(2), key(13)},
    {GameInput::C_UP, button(1), key(18)},       {GameInput::C_RIGHT, button(0), key(15)},
    {GameInput::C_LEFT, button(10), key(12)},    {GameInput::R, axis(6), key(44)},
    {GameInput::C_DOWN, button(9), key(14)},     {GameInput::L, axis(5), key(225)},
    {GameInput::Z, button(8), key(20)},          {GameInput::DPAD_UP, none(), key(82)},
    {GameInput::DPAD_DOWN, none(), key(81)},     {GameInput::DPAD_LEFT, none(), key(80)},
    {GameInput::DPAD_RIGHT, none(), key(79)},
};

struct Description {
    std::vector<GameInput> inputs;
    const char* text;
};

// One text can serve several inputs; register_config_pages gives it to each input in the list.
const std::vector<Description>& descriptions() {
    static const std::vector<Description> d = {
        {{GameInput::Y_AXIS_POS, GameInput::Y_AXIS_NEG, GameInput::X_AXIS_NEG, GameInput::X_AXIS_POS,
          GameInput::DPAD_UP, GameInput::DPAD_DOWN, GameInput::DPAD_LEFT, GameInput::DPAD_RIGHT},
         "Moves the fighter, and moves through the menus."},
        {{GameInput::B}, "High Punch."},
        {{GameInput::A}, "Low Punch."},
        {{GameInput::C_UP}, "High Kick."},
        {{GameInput::C_RIGHT}, "Low Kick."},
        {{GameInput::C_LEFT, GameInput::R}, "Block."},
        {{GameInput::C_DOWN, GameInput::L}, "Run."},
        {{GameInput::START}, "Confirms in menus, joins a fight, pauses."},
    };
    return d;
}

const std::vector<zrv::config::ConfigOptionEnumOption>& two_player_choices() {
    // The 1 of "On" is the value two_player_mode_enabled compares with, so the two must change
    // together.
    static const std::vector<zrv::config::ConfigOptionEnumOption> c = {{0, "Off", "Off"}, {1, "On", "On"}};
    return c;
}

void reset_frame_rate_once(const fs::path& folder) {
    const fs::path marker = folder / kMarkerName;
    std::error_code ec;
    // If the check itself fails, the marker counts as absent and the reset goes ahead.
    if (fs::exists(marker, ec) && !ec) {
        return;
    }
    zrv::config::Config& graphics = zrvui::config::get_graphics_config();
    graphics.set_option_value("rr_option", zrv::config::ConfigValue(uint32_t(0)));
    // Marked done only once the reset is stored: else the next start tries again.
    if (!graphics.save_config()) {
        return;
    }
    std::ofstream out(marker, std::ios::binary | std::ios::trunc);
    out << kMarkerText;
    // Closed before the test because buffered text may reach the disk only now, and a failed write
    // would otherwise go unnoticed.
    out.close();
    if (!out) {
        std::fprintf(stderr, "[host] Couldn't write %s: %s\n", marker.c_str(), std::strerror(errno));
        std::error_code remove_ec;
        // A marker left half written would still exist and so count as done. With it removed, the
        // next start resets the frame rate again. The error code keeps a failed removal from
        // throwing.
        fs::remove(marker, remove_ec);
    }
}

}  // namespace

void register_config_pages() {
    for (const DefaultBinding& d : kDefaults) {
        // The DPAD inputs have no controller default, so their controller mapping isn't touched
        // here; every row does set a keyboard key.
        if (d.controller.input_type != InputType::None) {
            zrvinput::set_default_controller_mapping(d.input, {d.controller});
        }
    }
    for (const DefaultBinding& d : kDefaults) {
        zrvinput::set_default_keyboard_mapping(d.input, {d.keyboard});
    }
    const fs::path folder = zrvui::programconfig::get_app_folder_path();
    // With no folder nothing is created, and the reset at the end is skipped too, as its marker
    // would have no place. A folder that already exists is fine, but one that can't be created
    // throws.
    if (!folder.empty()) {
        fs::create_directories(folder);
    }
    // Rumble only: no gyro or mouse aiming in this game.
    const zrvui::config::GeneralTabOptions options{true, false, false};
    zrv::config::Config& general = zrvui::config::create_general_tab(options, "General");
    general.add_enum_option("two_players", "Two-player mode", kTwoPlayerDescription, two_player_choices(), 0);
    zrvui::config::create_graphics_tab("Graphics");
    // The descriptions are set before the controls page is created.
    for (const Description& d : descriptions()) {
        for (GameInput input : d.inputs) {
            zrvinput::set_input_description(input, d.text);
        }
    }
    // The page takes the player mode as it is built: the option turned on
    // or off just before shows at once.
    zrvui::config::create_controls_tab("Controls", sync_two_player_mode);
    zrvui::config::create_sound_tab("Sound");
    zrvui::config::create_mods_tab("Mods");
    zrvui::config::finalize();
    if (!folder.empty()) {
        reset_frame_rate_once(folder);
    }
}

bool two_player_mode_enabled() {
    const zrv::config::ConfigValue v = zrvui::config::get_general_config().get_option_value("two_players");
    // A value of another type gives null here and counts as off.
    const uint32_t* e = std::get_if<uint32_t>(&v);
    return e != nullptr && *e == 1;
}

void sync_two_player_mode() {
    // The option alone isn't enough: with it on, but no player committed and no input captured,
    // the game stays in single-player mode, as the option's description promises.
    const bool wanted =
        two_player_mode_enabled() && (zrvinput::get_committed_count() != 0 || zrvui::is_input_captured());
    // Both sides say whether two-player mode is on, so a repeated call ends here and doesn't set
    // the player count again.
    if (wanted == !zrvinput::is_single_player()) {
        return;
    }
    if (wanted) {
        // The count is set before single-player mode is left; on the way back it stays as it is.
        zrvinput::set_player_count(1, 2);
    }
    zrvinput::set_single_player(!wanted);
}

}  // namespace host
