#pragma once
// What the windowed host and the input layer use of the UI and the
// launcher's menus, in the small form this build has until those layers are
// complete: the controls and mods tabs, the launcher's game-options records,
// a renderer context that shows the video output's framebuffer, and the
// input layer's hand-overs to the UI. Program identity, folders and the
// message box are the UI's own (zrvui/program_config.h), and so is the
// primary font (zrvui/ui_engine.h).
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "guestos/renderer_context.h"
#include "zrv/config/config.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/program_config.h"
#include "zrvui/ui_driver.h"
#include "zrvui/ui_engine.h"

namespace zrvui {

// Hand-overs from the input layer's event filter that the UI does not
// have yet: the mod menu and the assign-players modal.
void update_mod_menu();
void close_assign_players_modal();

// The game window the host created (null before).
void set_game_window(SDL_Window* window);
SDL_Window* get_game_window();
// Main thread: shows the renderer's latest frame in the game window.
void present_latest_frame();

class GameOptionsMenu {
public:
    struct Option {
        std::string kind;  // "start_or_load", "controls", "settings", "mods", "exit"
        std::string label;
        std::string second_label;
    };
    std::string game_id;
    std::string mod_game_id;
    std::string display_name;
    std::vector<uint8_t> thumbnail;
    bool show_options = false;
    std::vector<Option> options;

    void add_start_game_or_load_rom_option(const std::string& load_rom_text, const std::string& start_game_text);
    void add_setup_controls_option(const std::string& label = "Controls");
    void add_settings_option(const std::string& label = "Settings");
    void add_mods_option(const std::string& label = "Mods");
    void add_exit_option(const std::string& label = "Exit");
    // The start-or-load button's text for the stored ROM's state.
    std::string start_or_load_label() const;
};

class LauncherMenu {
public:
    GameOptionsMenu* init_game_options_menu(const std::string& game_id, const std::string& mod_game_id,
                                            const std::string& display_name, const std::vector<uint8_t>& thumbnail,
                                            bool show_options);
    GameOptionsMenu* game_options() { return game_options_.get(); }

private:
    std::unique_ptr<GameOptionsMenu> game_options_;
};

void register_launcher_init_callback(std::function<void(LauncherMenu&)> callback);
// Builds the launcher: runs the registered callback on a fresh menu.
std::unique_ptr<LauncherMenu> build_launcher();

namespace config {
// Stand-ins registering the controls and mods tabs.
void create_controls_tab(const std::string& title);
void create_mods_tab(const std::string& title);
}  // namespace config

namespace renderer {
// The windowed renderer context: shows the 16-bit framebuffer the video
// registers describe, scaled to the window.
std::unique_ptr<guestos::renderer::RendererContext> create_render_context(uint8_t* rdram,
                                                                          guestos::renderer::WindowHandle window,
                                                                          int mode, bool developer_mode);
}  // namespace renderer

}  // namespace zrvui
