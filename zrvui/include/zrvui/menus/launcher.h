#pragma once
// The launcher: the windowed program's first screen, a context of its own
// with the program name, the version, the game's option list (start or load
// the ROM, controls, settings, mods, exit) and, for games with game-mode
// mods, the chooser of the mode to start in.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "zrv/game.h"
#include "zrv/mods/mod_context.h"
#include "zrvui/element.h"
#include "zrvui/game_option.h"
#include "zrvui/ui_context.h"

namespace zrvui {

class Label;
class Image;
class GameOptionsMenu;
class GameModeMenu;

// The game's picture: image-file bytes the host owns for the whole run.
using ThumbnailView = std::span<const uint8_t>;

class LauncherMenu : public Element {
public:
    LauncherMenu(ResourceId id, Element* parent, ContextId context);
    ~LauncherMenu() override;
    std::string_view get_type_name() override { return "LauncherMenu"; }

    // A new option list for the game, in place of an earlier one.
    GameOptionsMenu* init_game_options_menu(std::string game_id, std::string mod_game_id, std::string display_name,
                                            ThumbnailView thumbnail, GameOptionsMenuLayout layout);
    // The first registered game with the default entries.
    void init_default_game_options_menu();
    void open_game_mode_menu(const std::string& game_id, const std::string& display_name, ThumbnailView thumbnail);
    void close_game_mode_menu();

    Element* background_container = nullptr;
    Element* menu_container = nullptr;
    Label* version_label = nullptr;
    Element* title_container = nullptr;
    GameOptionsMenu* game_options_menu = nullptr;
    GameModeMenu* game_mode_menu = nullptr;

private:
    ContextId context;
};

class GameOptionsMenu : public Element {
public:
    GameOptionsMenu(ResourceId id, Element* parent, std::string game_id, std::string mod_game_id,
                    std::string display_name, ThumbnailView thumbnail, GameOptionsMenuLayout layout);
    ~GameOptionsMenu() override;
    std::string_view get_type_name() override { return "GameOptionsMenu"; }

    GameOption* add_option(const std::string& title, std::function<void()> callback);
    GameOption* add_start_game_or_load_rom_option(const std::string& load_rom_text, const std::string& start_game_text);
    GameOption* add_setup_controls_option(const std::string& title);
    GameOption* add_settings_option(const std::string& title);
    GameOption* add_mods_option(const std::string& title);
    GameOption* add_exit_option(const std::string& title);
    void add_default_options();
    // A build that cannot check a ROM: a chosen file is not read, and the
    // text says why. Empty (the default): the ROM check runs.
    void set_no_rom_check_text(std::string text) { no_rom_check_text = std::move(text); }

    std::vector<GameOption*> options;
    GameOption* start_option = nullptr;
    std::string game_id;
    std::string mod_game_id;
    std::string display_name;
    ThumbnailView thumbnail;
    bool rom_valid = false;
    GameOptionsMenuLayout layout;
    std::string no_rom_check_text;

private:
    GameOption* add_tab_option(const std::string& title, const char* tab_id);
    void select_rom(std::function<void(bool)> completion);
};

class GameModeOption : public Element {
public:
    GameModeOption(ResourceId id, Element* parent, std::function<void(const std::string&)> on_choose,
                   std::string mode_id, const std::string& title, const std::string& texture_name);
    ~GameModeOption() override;
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "GameModeOption"; }

    std::string mode_id;
    std::function<void(const std::string&)> on_choose;
    Image* thumbnail_image = nullptr;
    Element* text_container = nullptr;
    Label* title_label = nullptr;
    Style hover_style{ResourceId{0}};
    Style focus_style{ResourceId{0}};
    bool scroll_instantly = false;
};

class GameModeMenu : public Element {
public:
    GameModeMenu(ResourceId id, Element* parent);
    ~GameModeMenu() override;
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "GameModeMenu"; }

    void open_for_game(const std::string& game_id, const std::string& display_name, ThumbnailView thumbnail);
    void make_options();
    void release_thumbnails();

    Element* content_container = nullptr;
    Element* options_container = nullptr;
    std::vector<GameModeOption*> options;
    bool rebuild_pending = false;
    int32_t scroll_countdown = 0;
    std::string game_id;
    std::string display_name;
    ThumbnailView thumbnail;
    std::string selected_mode_id;
    std::unordered_set<std::string> loaded_thumbnails;
};

void register_launcher_init_callback(std::function<void(LauncherMenu&)> callback);
void register_launcher_update_callback(std::function<void(LauncherMenu&)> callback);
void init_launcher_menu();
void update_launcher_menu();
ContextId get_launcher_context_id();
// Null before init_launcher_menu.
LauncherMenu* get_launcher_menu();
// Forgets the launcher's context and menu once every context is destroyed;
// the callbacks stay.
void forget_launcher_menu();
// The same, and the callbacks and the game mod id (tests).
void reset_launcher_for_testing();

// Tests: the check a chosen ROM file goes through in place of
// zrv::select_rom; empty restores it.
void set_rom_check_for_testing(
    std::function<zrv::RomValidationError(const std::filesystem::path&, const std::string&)> check);

// The game whose mods the mod menu and the chooser list.
void update_game_mod_id(const std::string& id);
const std::string& get_game_mod_id();
std::string generate_thumbnail_src_for_game(const std::string& game_id);
std::string generate_thumbnail_src_for_mod(const zrv::mods::ModDetails& mod);

}  // namespace zrvui
