/*
 * Pins the fixed table that ties UI key numbers to menu actions, game inputs and SDL key codes,
 * through both the lookup function and the table itself.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "zrvui/menu_actions.h"

using namespace zrvui;

TEST(MenuActionsTest, TheSixKeys) {
    struct Row {
        uint8_t key;
        MenuAction action;
        zrvinput::GameInput input;
        int32_t keycode;
    };
    const Row rows[] = {
        {72, MenuAction::Accept, zrvinput::GameInput::ACCEPT_MENU, 13},
        {17, MenuAction::Apply, zrvinput::GameInput::APPLY_MENU, 102},
        {121, MenuAction::Back, zrvinput::GameInput::BACK_MENU, SDLK_F15},
        {81, MenuAction::Toggle, zrvinput::GameInput::TOGGLE_MENU, 27},
        {122, MenuAction::TabLeft, zrvinput::GameInput::TAB_LEFT_MENU, SDLK_F16},
        {123, MenuAction::TabRight, zrvinput::GameInput::TAB_RIGHT_MENU, SDLK_F17},
    };
    // Catches an added entry that no row here covers.
    ASSERT_EQ(menu_action_mappings.size(), 6u);
    for (const Row& r : rows) {
        EXPECT_EQ(get_menu_action_for_key(r.key), r.action) << int(r.key);
        const MenuActionMapping& m = menu_action_mappings.at(r.key);
        EXPECT_EQ(m.input, r.input);
        EXPECT_EQ(m.sdl_keycode, r.keycode);
        // Each entry repeats its own map key, so the two must agree.
        EXPECT_EQ(m.rml_key, r.key);
    }
    // Includes neighbours of mapped keys (18, 120, 124) and both ends of the range.
    for (uint8_t other : {0, 90, 93, 18, 120, 124, 255}) EXPECT_EQ(get_menu_action_for_key(other), MenuAction::None);
}
