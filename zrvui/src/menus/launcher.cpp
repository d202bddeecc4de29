/*
 * Builds the launcher screen and keeps the one shared record of its context, menu and host
 * callbacks. init_launcher_menu() creates the screen and fills it through the host's init
 * callback, or with a default option list if there is none. After that update_launcher_menu() runs
 * the update callback with the context open. The menu switches between the game's option list and
 * the game mode menu, and the current game mod id is stored beside this state for other menus to
 * read.
 */
#include "zrvui/menus/launcher.h"

#include <utility>

#include "zrv/game.h"
#include "zrv/runtime.h"
#include "zrvui/document.h"
#include "zrvui/label.h"
#include "zrvui/program_config.h"
#include "zrvui/theme.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

// context and menu are set together by init_launcher_menu() and cleared together by
// forget_launcher_menu(). The callbacks are independent of them and may be registered before the
// launcher exists.
struct LauncherState {
    ContextId context = ContextId::null();
    LauncherMenu* menu = nullptr;
    std::function<void(LauncherMenu&)> init_callback;
    std::function<void(LauncherMenu&)> update_callback;
};

// The state is created on first use, so a callback can be registered during static initialisation.
LauncherState& state() {
    static LauncherState s;
    return s;
}

// Kept outside LauncherState, so forget_launcher_menu() leaves the id as it is.
std::string& game_mod_id() {
    static std::string id;
    return id;
}

}  // namespace

// ---- The launcher ----

LauncherMenu::LauncherMenu(ResourceId id, Element* parent, ContextId context)
    : Element(id, parent, 0, "div", false), context(context) {
    // Relative positioning makes this element the reference for the absolutely placed children
    // below.
    set_position(Position::Relative);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    set_background_color(ThemeColor::Background1);

    // Created first so that it lies behind the title, menus and version label that follow it.
    background_container = context.create_element<Element>(this, 0u, std::string("div"), false);
    background_container->set_position(Position::Absolute);
    background_container->set_top(0, Unit::Dp);
    background_container->set_left(0, Unit::Dp);
    background_container->set_height(100, Unit::Percent);
    background_container->set_width(100, Unit::Percent);

    title_container = context.create_element<Element>(this, 0u, std::string("div"), false);
    title_container->set_position(Position::Absolute);
    title_container->set_top(25, Unit::Percent);
    title_container->set_left(50, Unit::Percent);
    // Shifting by half the title's own size puts its centre, not its corner, at 50% across and 25%
    // down, whatever the length of the name.
    title_container->set_translate(-50, -50, Unit::Percent);
    title_container->set_width_auto();
    title_container->set_height_auto();
    Label* title = context.create_element<Label>(title_container, programconfig::get_program_name(), LabelStyle::Small);
    title->set_color(ThemeColor::Primary);

    menu_container = context.create_element<Element>(this, 0u, std::string("div"), false);
    menu_container->set_position(Position::Absolute);
    // Insets on all four sides fix the size without a width or height: a 1000 by 600 launcher
    // leaves 952 by 552 here.
    menu_container->set_top(24, Unit::Dp);
    menu_container->set_right(24, Unit::Dp);
    menu_container->set_bottom(24, Unit::Dp);
    menu_container->set_left(24, Unit::Dp);

    version_label = context.create_element<Label>(this, "v" + zrv::get_project_version().to_string(), LabelStyle::Normal);
    version_label->set_position(Position::Absolute);
    version_label->set_bottom(4, Unit::Dp);
    version_label->set_left(4, Unit::Dp);
}

LauncherMenu::~LauncherMenu() = default;

GameOptionsMenu* LauncherMenu::init_game_options_menu(std::string game_id, std::string mod_game_id,
                                                      std::string display_name, ThumbnailView thumbnail,
                                                      GameOptionsMenuLayout layout) {
    // A replaced list would stay alive and clickable in the document: it
    // goes with its entries.
    if (game_options_menu != nullptr) {
        menu_container->remove_child(game_options_menu->get_resource_id(), true);
        game_options_menu = nullptr;
    }
    // Copied first because mod_game_id is moved into the new element and can no longer be relied
    // on afterwards.
    const std::string mod_id = mod_game_id;
    game_options_menu = get_current_context().create_element<GameOptionsMenu>(
        menu_container, std::move(game_id), std::move(mod_game_id), std::move(display_name), thumbnail, layout);
    update_game_mod_id(mod_id);
    return game_options_menu;
}

void LauncherMenu::init_default_game_options_menu() {
    // The runtime's registry holds the games the host registered; with none
    // there is nothing to offer.
    const std::vector<zrv::GameEntry> games = zrv::registered_games();
    // front() on an empty vector is undefined, so this return must stay ahead of it. With several
    // games registered, only the first gets a menu.
    if (games.empty()) return;
    const zrv::GameEntry& game = games.front();
    init_game_options_menu(game.game_id, game.mod_game_id, game.display_name, game.thumbnail,
                           GameOptionsMenuLayout::Center)
        ->add_default_options();
}

// The game mode menu is created on first use and then reused, with open_for_game() pointing it at
// the game each time.
void LauncherMenu::open_game_mode_menu(const std::string& game_id, const std::string& display_name,
                                       ThumbnailView thumbnail) {
    if (game_options_menu != nullptr) game_options_menu->hide();
    if (game_mode_menu == nullptr) game_mode_menu = get_current_context().create_element<GameModeMenu>(this);
    game_mode_menu->open_for_game(game_id, display_name, thumbnail);
}

// Works even if the mode menu was never opened. Its thumbnails are released on closing, and the
// option list is shown before the focus moves into it.
void LauncherMenu::close_game_mode_menu() {
    if (game_mode_menu != nullptr) {
        game_mode_menu->hide();
        game_mode_menu->release_thumbnails();
    }
    if (game_options_menu == nullptr) return;
    game_options_menu->show();
    // start_option stays null when the host built a list without a start option; the focus is then
    // left alone.
    if (game_options_menu->start_option != nullptr) game_options_menu->start_option->focus();
}

// Must be called before init_launcher_menu(), the only place that runs it. A second registration
// replaces the first.
void register_launcher_init_callback(std::function<void(LauncherMenu&)> callback) {
    state().init_callback = std::move(callback);
}

void register_launcher_update_callback(std::function<void(LauncherMenu&)> callback) {
    state().update_callback = std::move(callback);
}

void init_launcher_menu() {
    LauncherState& s = state();
    s.context = create_context();
    s.context.open();
    // The pointer is stored before the callback runs, so host code inside it can already use
    // get_launcher_menu(). Elements are created while the context is open.
    s.menu = s.context.create_element<LauncherMenu>(s.context.get_root_element(), s.context);
    if (s.init_callback) {
        s.init_callback(*s.menu);
    } else {
        s.menu->init_default_game_options_menu();
    }
    s.context.close();
}

// Needs a launcher built by init_launcher_menu() and not yet forgotten, as the callback receives
// the menu by reference.
void update_launcher_menu() {
    LauncherState& s = state();
    s.context.open();
    if (s.update_callback) s.update_callback(*s.menu);
    s.context.close();
}

ContextId get_launcher_context_id() { return state().context; }

LauncherMenu* get_launcher_menu() { return state().menu; }

// Drops the handles without destroying anything. The callbacks remain, so a later
// init_launcher_menu() fills the new launcher the same way.
void forget_launcher_menu() {
    state().context = ContextId::null();
    state().menu = nullptr;
}

void reset_launcher_for_testing() {
    state() = {};
    game_mod_id().clear();
}

// ---- The game mod id and thumbnail names ----

void update_game_mod_id(const std::string& id) { game_mod_id() = id; }

// Returns a reference to the shared string, so a caller that keeps it sees later updates; copy it
// to hold on to one id.
const std::string& get_game_mod_id() { return game_mod_id(); }

// An id of "abc" gives "?/game/abc/thumb". Mods use a different prefix, so a game and a mod with
// equal ids do not share a name.
std::string generate_thumbnail_src_for_game(const std::string& game_id) { return "?/game/" + game_id + "/thumb"; }

std::string generate_thumbnail_src_for_mod(const zrv::mods::ModDetails& mod) {
    return "?/mods/" + mod.mod_id + "/thumb";
}

}  // namespace zrvui
