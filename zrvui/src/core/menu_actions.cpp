/*
 * Ties each menu action to its game input, SDL keycode and engine key in one table, and looks the
 * action up by engine key. The table is turned into a map during static initialisation.
 */
#include "zrvui/menu_actions.h"

#include <SDL.h>

#include "rml/input.h"

namespace zrvui {

namespace {
using zrvinput::GameInput;
using namespace Rml::Input;

// F15-F17 are on no ordinary keyboard: a controller's Back and tab buttons
// reach the engine through them.
constexpr MenuActionMapping rows[] = {
    {MenuAction::Accept, GameInput::ACCEPT_MENU, SDLK_RETURN, KI_RETURN},
    {MenuAction::Apply, GameInput::APPLY_MENU, SDLK_f, KI_F},
    {MenuAction::Back, GameInput::BACK_MENU, SDLK_F15, KI_F15},
    {MenuAction::Toggle, GameInput::TOGGLE_MENU, SDLK_ESCAPE, KI_ESCAPE},
    {MenuAction::TabLeft, GameInput::TAB_LEFT_MENU, SDLK_F16, KI_F16},
    {MenuAction::TabRight, GameInput::TAB_RIGHT_MENU, SDLK_F17, KI_F17},
};

std::unordered_map<uint8_t, MenuActionMapping> build_mappings() {
    // Keyed by the engine key; emplace keeps the first row if two rows ever share one.
    std::unordered_map<uint8_t, MenuActionMapping> map;
    for (const MenuActionMapping& row : rows) map.emplace(row.rml_key, row);
    return map;
}
}  // namespace

const std::unordered_map<uint8_t, MenuActionMapping> menu_action_mappings = build_mappings();

MenuAction get_menu_action_for_key(uint8_t rml_key) {
    auto it = menu_action_mappings.find(rml_key);
    // A key without a row, such as a letter other than F, gives None.
    return it == menu_action_mappings.end() ? MenuAction::None : it->second.action;
}

}  // namespace zrvui
