/*
 * Checks the names, flags, descriptions and default bindings of the game inputs, mostly by casting
 * a running index to the enum. Names, descriptions and hidden flags are shared by the whole
 * process, so the case that changes them puts them back before it ends. The default bindings are
 * locked by their first read, and the last case pins that down by reading first and then trying
 * both setters.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "zrvinput/game_input.h"

namespace {
using namespace zrvinput;

InputField key(int32_t s) { return {InputType::Keyboard, s}; }
InputField button(int32_t b) { return {InputType::ControllerButton, b}; }
// The sign is part of the id and picks the direction: -2 is the default for Y_AXIS_POS, 1 the one
// for X_AXIS_POS.
InputField axis(int32_t a) { return {InputType::ControllerAxis, a}; }

GameInput in(int i) { return static_cast<GameInput>(i); }

TEST(GameInputs, NamesAndFlags) {
    // Indexed by enum value, so the order must match the enum: an input inserted in the middle
    // shifts the later entries and the limit 18 used below.
    const char* ids[] = {"Y_AXIS_POS", "Y_AXIS_NEG", "X_AXIS_NEG", "X_AXIS_POS", "A", "B", "Z", "L",
                         "R", "START", "C_UP", "C_DOWN", "C_LEFT", "C_RIGHT", "DPAD_UP", "DPAD_DOWN",
                         "DPAD_LEFT", "DPAD_RIGHT", "TOGGLE_MENU", "ACCEPT_MENU", "BACK_MENU", "APPLY_MENU",
                         "TAB_LEFT_MENU", "TAB_RIGHT_MENU"};
    for (int i = 0; i < num_game_inputs; i++) {
        EXPECT_EQ(get_input_enum_name(in(i)), ids[i]);
        // 18 to 23 are the menu inputs, TOGGLE_MENU to TAB_RIGHT_MENU. Of these, 18 and 19
        // (TOGGLE_MENU and ACCEPT_MENU) can't be cleared, and only ids from 18 up come with a
        // description.
        EXPECT_EQ(is_menu_input(in(i)), i >= 18) << i;
        EXPECT_EQ(is_input_clearable(in(i)), i != 18 && i != 19) << i;
        EXPECT_FALSE(is_input_hidden(in(i)));
        EXPECT_EQ(get_input_description(in(i)).empty(), i < 18) << i;
    }
    EXPECT_EQ(get_input_name(GameInput::Y_AXIS_POS), "Up");
    EXPECT_EQ(get_input_name(GameInput::C_UP), "C Up");
    EXPECT_EQ(get_input_name(GameInput::DPAD_RIGHT), "D-Pad Right");
    EXPECT_EQ(get_input_name(GameInput::TAB_RIGHT_MENU), "Tab Right (Menu)");
    EXPECT_EQ(get_input_description(GameInput::TOGGLE_MENU),
              "Open or close this configuration menu from in game.");

    // 24 is "no input": not a menu input, clearable, but has no texts.
    EXPECT_FALSE(is_menu_input(GameInput::COUNT));
    EXPECT_TRUE(is_input_clearable(GameInput::COUNT));
    EXPECT_THROW(get_input_name(GameInput::COUNT), std::out_of_range);
    EXPECT_THROW(get_input_enum_name(in(-1)), std::out_of_range);
    EXPECT_THROW(get_input_description(GameInput::COUNT), std::out_of_range);
    EXPECT_THROW(set_input_description(GameInput::COUNT, "x"), std::out_of_range);
    EXPECT_THROW(set_input_name(in(100), "x"), std::out_of_range);
}

TEST(GameInputs, TextsAndHiddenSetAreReplaceable) {
    // The texts are process state: the built-in ones come back for the cases after this one.
    const std::string description = get_input_description(GameInput::TOGGLE_MENU);
    const std::string name = get_input_name(GameInput::A);
    set_input_description(GameInput::TOGGLE_MENU, "Open the menu.");
    EXPECT_EQ(get_input_description(GameInput::TOGGLE_MENU), "Open the menu.");
    set_input_name(GameInput::A, "Punch");
    EXPECT_EQ(get_input_name(GameInput::A), "Punch");

    set_input_hidden(GameInput::Z, true);
    // Hiding twice and showing once must leave Z visible: hidden is a flag, not a count. Z also
    // has to end visible, because NamesAndFlags expects no hidden input, whatever order the cases
    // run in.
    set_input_hidden(GameInput::Z, true);
    EXPECT_TRUE(is_input_hidden(GameInput::Z));
    set_input_hidden(GameInput::Z, false);
    EXPECT_FALSE(is_input_hidden(GameInput::Z));
    set_input_hidden(GameInput::L, false);  // not present: no effect
    EXPECT_FALSE(is_input_hidden(GameInput::L));
    set_input_description(GameInput::TOGGLE_MENU, description);
    set_input_name(GameInput::A, name);
}

TEST(GameInputs, BuiltInDefaults) {
    using V = std::vector<InputField>;
    // List order matters, since a profile reset puts the first entry in slot 0 and the second in
    // slot 1. The outer parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(get_default_mappings(InputDevice::Controller, GameInput::C_UP), (V{axis(-4), button(8)}));
    EXPECT_EQ(get_default_mappings(InputDevice::Keyboard, GameInput::C_UP), (V{key(82)}));

    struct Row {
        GameInput input;
        V controller;
        V keyboard;
    };
    const Row rows[] = {
        {GameInput::Y_AXIS_POS, {axis(-2)}, {key(26)}},
        {GameInput::X_AXIS_POS, {axis(1)}, {key(7)}},
        {GameInput::B, {button(2)}, {key(225)}},
        {GameInput::Z, {axis(5)}, {key(20)}},
        {GameInput::R, {axis(6)}, {key(21)}},
        {GameInput::C_RIGHT, {axis(3), button(1)}, {key(79)}},
        {GameInput::DPAD_LEFT, {button(13)}, {key(13)}},
        {GameInput::TOGGLE_MENU, {button(4)}, {key(41)}},
        {GameInput::ACCEPT_MENU, {button(0)}, {key(40)}},
        {GameInput::BACK_MENU, {button(2)}, {key(106)}},
        {GameInput::APPLY_MENU, {button(3), button(6)}, {key(9)}},
        {GameInput::TAB_RIGHT_MENU, {button(10)}, {key(108)}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(get_default_mappings(InputDevice::Controller, r.input), r.controller) << get_input_enum_name(r.input);
        EXPECT_EQ(get_default_mappings(InputDevice::Keyboard, r.input), r.keyboard) << get_input_enum_name(r.input);
    }
    for (int i = 0; i < num_game_inputs; i++) {
        EXPECT_FALSE(get_default_mappings(InputDevice::Controller, in(i)).empty());
        // Exactly one key each, so a keyboard reset has nothing to put in slot 1.
        EXPECT_EQ(get_default_mappings(InputDevice::Keyboard, in(i)).size(), 1u);
    }
    // Unknown device kinds and inputs without an entry give the empty list.
    EXPECT_TRUE(get_default_mappings(static_cast<InputDevice>(2), GameInput::A).empty());
    EXPECT_TRUE(get_default_mappings(InputDevice::Keyboard, GameInput::COUNT).empty());
}

TEST(GameInputs, DefaultsFreezeOnFirstReadEvenOfAnUnknownKind) {
    // Returns an empty list, yet counts as the first read. Doing it here keeps the case
    // independent of BuiltInDefaults having run before.
    get_default_mappings(static_cast<InputDevice>(2), GameInput::A);
    for (auto set : {set_default_controller_mapping, set_default_keyboard_mapping}) {
        try {
            set(GameInput::A, {key(4)});
            FAIL() << "setter did not throw";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Cannot set default mapping after it has been used.");
        }
    }
    // The refused writes must leave the defaults as they were: button 0 and key 44, not key 4.
    EXPECT_EQ(get_default_mappings(InputDevice::Controller, GameInput::A), std::vector<InputField>{button(0)});
    EXPECT_EQ(get_default_mappings(InputDevice::Keyboard, GameInput::A), std::vector<InputField>{key(44)});
}

}  // namespace
