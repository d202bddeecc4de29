#include <gtest/gtest.h>

#include "zrvinput/game_input.h"
#include "zrvinput/profiles.h"

namespace {
using namespace zrvinput;

// One test: nothing may read a default before the setters run.
TEST(DefaultSetters, ReplaceBeforeFirstReadThenFreeze) {
    const InputField k{InputType::Keyboard, 4};
    const InputField b{InputType::ControllerButton, 7};
    set_default_keyboard_mapping(GameInput::C_UP, {k});
    set_default_controller_mapping(GameInput::C_UP, {b, k, b});
    set_default_controller_mapping(GameInput::A, {});  // an empty list is allowed
    set_default_keyboard_mapping(GameInput::COUNT, {k});  // adds an entry

    EXPECT_EQ(get_default_mappings(InputDevice::Keyboard, GameInput::C_UP), std::vector<InputField>{k});
    EXPECT_EQ(get_default_mappings(InputDevice::Controller, GameInput::C_UP).size(), 3u);
    EXPECT_TRUE(get_default_mappings(InputDevice::Controller, GameInput::A).empty());
    EXPECT_EQ(get_default_mappings(InputDevice::Keyboard, GameInput::COUNT), std::vector<InputField>{k});

    // A profile filled from the defaults takes at most two, and an empty
    // list leaves both slots empty.
    int p = add_profile("p", "P", InputDevice::Controller, false);
    set_input_binding(p, GameInput::A, 0, k);
    apply_default_bindings(p, InputDevice::Controller);
    EXPECT_EQ(get_input_binding(p, GameInput::C_UP, 0), b);
    EXPECT_EQ(get_input_binding(p, GameInput::C_UP, 1), k);
    EXPECT_EQ(get_input_binding(p, GameInput::A, 0), InputField{});
    EXPECT_EQ(get_input_binding(p, GameInput::A, 1), InputField{});

    EXPECT_THROW(set_default_keyboard_mapping(GameInput::C_UP, {}), std::runtime_error);
    EXPECT_EQ(get_default_mappings(InputDevice::Keyboard, GameInput::C_UP), std::vector<InputField>{k});
}

}  // namespace
