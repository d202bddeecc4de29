/*
 * Builds the launcher's column of options for one game and runs what each option does. A press
 * either checks a chosen ROM, starts the game, opens the game mode menu, opens a settings tab or
 * quits. rom_valid decides what the first option does: it is read once at construction and becomes
 * true when select_rom() reports success. The options also set the game mod id shared with the
 * launcher before they open or start anything that belongs to the game.
 */
#include <utility>

#include "zrv/game.h"
#include "zrv/mods/mods.h"
#include "zrv/runtime.h"
#include "zrvui/menus/launcher.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/program_config.h"
#include "zrvui/ui_driver.h"

namespace zrvui {

namespace {

// The message for each ROM check result; none for a good ROM or a result
// the list does not know.
const char* rom_error_text(zrv::RomValidationError result) {
    // A nullptr makes select_rom() report failure without opening a message box.
    switch (result) {
    case zrv::RomValidationError::FailedToOpen: return "Failed to open ROM file.";
    case zrv::RomValidationError::NotARom: return "This is not a valid ROM file.";
    case zrv::RomValidationError::IncorrectRom: return "This ROM is not the correct game.";
    case zrv::RomValidationError::NotYetSupported: return "This game isn't supported yet.";
    case zrv::RomValidationError::IncorrectVersion:
        return "This ROM is the correct game, but the wrong version.\n"
               "This project requires the NTSC-U N64 version of the game.";
    case zrv::RomValidationError::OtherError: return "An unknown error has occurred.";
    default: return nullptr;
    }
}

using RomCheck = std::function<zrv::RomValidationError(const std::filesystem::path&, const std::string&)>;

RomCheck& rom_check_for_testing() {
    static RomCheck check;
    return check;
}

}  // namespace

// Replaces the check that select_rom() runs; an empty function brings back zrv::select_rom().
void set_rom_check_for_testing(RomCheck check) { rom_check_for_testing() = std::move(check); }

// The ROM query uses this->game_id because the parameter of the same name has already been moved
// from. Members initialise in declaration order, so game_id must stay declared before rom_valid.
GameOptionsMenu::GameOptionsMenu(ResourceId id, Element* parent, std::string game_id, std::string mod_game_id,
                                 std::string display_name, ThumbnailView thumbnail, GameOptionsMenuLayout layout)
    : Element(id, parent, 0, "div", false),
      game_id(std::move(game_id)),
      mod_game_id(std::move(mod_game_id)),
      display_name(std::move(display_name)),
      thumbnail(thumbnail),
      rom_valid(zrv::is_rom_valid(this->game_id)),
      layout(layout) {
    set_position(Position::Absolute);
    set_display(Display::Flex);
    set_height_auto();
    set_width(50, Unit::Percent);
    set_flex_direction(FlexDirection::Column);
    set_gap(8, Unit::Dp);
    set_align_items(AlignItems::Center);
    set_as_navigation_container(NavigationType::Vertical);
    set_nav_wrapping(true);
    switch (layout) {
    case GameOptionsMenuLayout::Left:
        set_left(24, Unit::Dp);
        set_bottom(24, Unit::Dp);
        break;
    case GameOptionsMenuLayout::Center:
        set_left(50, Unit::Percent);
        set_bottom(25, Unit::Percent);
        // The shift is half the menu's own width. In a parent 1000 wide the menu is 500 wide,
        // starts at 500 and moves back 250, so it spans 250 to 750.
        set_translate(-50, 0, Unit::Percent);
        break;
    case GameOptionsMenuLayout::Right:
        set_right(24, Unit::Dp);
        set_bottom(24, Unit::Dp);
        break;
    }
}

GameOptionsMenu::~GameOptionsMenu() = default;

GameOption* GameOptionsMenu::add_option(const std::string& title, std::function<void()> callback) {
    GameOption* option = get_current_context().create_element<GameOption>(this, title, std::move(callback), layout);
    options.push_back(option);
    return option;
}

GameOption* GameOptionsMenu::add_start_game_or_load_rom_option(const std::string& load_rom_text,
                                                               const std::string& start_game_text) {
    // The callback starts empty because the real one captures the option, which exists only after
    // this call.
    GameOption* option = add_option(rom_valid ? start_game_text : load_rom_text, {});
    option->set_as_primary_focus(true);
    get_current_context().set_autofocus_element(option);
    // start_game_text is captured by copy, since the callback outlives the caller's reference.
    // rom_valid is read at each press, so the same option loads a ROM first and starts the game on
    // a later press.
    option->set_callback([this, option, start_game_text] {
        if (rom_valid) {
            update_game_mod_id(mod_game_id);
            if (zrv::mods::get_mod_count(mod_game_id, false) != 0) {
                get_launcher_menu()->open_game_mode_menu(game_id, display_name, thumbnail);
            } else {
                zrv::start_game(game_id, "");
                hide_all_contexts();
            }
            return;
        }
        select_rom([this, option, start_game_text](bool success) {
            if (!success) return;
            rom_valid = true;
            // The answer can arrive while the launcher's context is not open, and the title
            // changes with it open. It is closed again only if this call opened it, so an outer
            // caller's open context stays open.
            const bool opened = get_launcher_context_id().open_if_not_already();
            option->set_title(start_game_text);
            if (opened) get_launcher_context_id().close();
        });
    });
    // LauncherMenu::close_game_mode_menu() gives the focus back to this option.
    start_option = option;
    return option;
}

GameOption* GameOptionsMenu::add_tab_option(const std::string& title, const char* tab_id) {
    // The tab id is copied into a string, so the callback does not depend on the caller's pointer
    // staying valid.
    return add_option(title, [this, tab = std::string(tab_id)] {
        update_game_mod_id(mod_game_id);
        config::open_tab(tab);
        // Hiding comes before open_modal(), so the modal is not among the contexts hidden.
        hide_all_contexts();
        config::open_modal();
    });
}

GameOption* GameOptionsMenu::add_setup_controls_option(const std::string& title) {
    return add_tab_option(title, "controls");
}

GameOption* GameOptionsMenu::add_settings_option(const std::string& title) { return add_tab_option(title, "general"); }

GameOption* GameOptionsMenu::add_mods_option(const std::string& title) { return add_tab_option(title, "mods"); }

GameOption* GameOptionsMenu::add_exit_option(const std::string& title) {
    return add_option(title, [] { zrv::quit(); });
}

void GameOptionsMenu::add_default_options() {
    add_start_game_or_load_rom_option("Load ROM", "Start Game");
    add_setup_controls_option("Controls");
    add_settings_option("Settings");
    add_mods_option("Mods");
    add_exit_option("Exit");
}

// Reports through completion: a cancelled dialog gives false at once, a refusal with a message
// gives false after the frame, and a good ROM gives true at once.
void GameOptionsMenu::select_rom(std::function<void(bool)> completion) {
    open_file_dialog([this, completion = std::move(completion)](bool success, const std::filesystem::path& path) {
        if (!success) {
            completion(false);
            return;
        }
        // The message waits until the frame that took the answer has drawn
        // the launcher without the chooser over it.
        auto refuse = [completion](std::string text) {
            run_after_frame([completion, text = std::move(text)] {
                message_box(text);
                completion(false);
            });
        };
        // A set no_rom_check_text turns down every chosen file with that message, before any check
        // runs.
        if (!no_rom_check_text.empty()) {
            refuse(no_rom_check_text);
            return;
        }
        const RomCheck& check = rom_check_for_testing();
        const zrv::RomValidationError result = check ? check(path, game_id) : zrv::select_rom(path, game_id);
        if (result == zrv::RomValidationError::Good) {
            completion(true);
            return;
        }
        if (const char* text = rom_error_text(result)) {
            refuse(text);
            return;
        }
        completion(false);
    });
}

}  // namespace zrvui
