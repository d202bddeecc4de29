#pragma once
// The game inputs, the binding record, and the built-in tables of names,
// help texts and default bindings.
#include <cstdint>
#include <string>
#include <vector>

namespace zrvinput {

enum class GameInput : uint32_t {
    Y_AXIS_POS,
    Y_AXIS_NEG,
    X_AXIS_NEG,
    X_AXIS_POS,
    A,
    B,
    Z,
    L,
    R,
    START,
    C_UP,
    C_DOWN,
    C_LEFT,
    C_RIGHT,
    DPAD_UP,
    DPAD_DOWN,
    DPAD_LEFT,
    DPAD_RIGHT,
    TOGGLE_MENU,
    ACCEPT_MENU,
    BACK_MENU,
    APPLY_MENU,
    TAB_LEFT_MENU,
    TAB_RIGHT_MENU,
    COUNT  // also "no input"
};

constexpr int num_game_inputs = static_cast<int>(GameInput::COUNT);

enum class InputType : uint32_t {
    None = 0,
    Keyboard = 1,          // id: SDL scancode
    ControllerButton = 3,  // id: SDL game-controller button
    ControllerAxis = 4,    // id: +/-(axis + 1), sign is the direction
};

// One binding. All-zero is the empty binding.
struct InputField {
    InputType input_type = InputType::None;
    int32_t input_id = 0;

    // Short prompt-font text for the binding; "" when empty.
    std::string to_string() const;

    friend bool operator==(const InputField&, const InputField&) = default;
};

enum class InputDevice : int32_t {
    Controller = 0,
    Keyboard = 1,
};

// Texts; inputs outside 0-23 throw std::out_of_range.
const std::string& get_input_enum_name(GameInput input);
const std::string& get_input_name(GameInput input);
const std::string& get_input_description(GameInput input);
void set_input_name(GameInput input, const std::string& name);
void set_input_description(GameInput input, const std::string& description);

bool is_input_hidden(GameInput input);
void set_input_hidden(GameInput input, bool hidden);
bool is_menu_input(GameInput input);
bool is_input_clearable(GameInput input);

// The default bindings of an input for a device kind (slot 0 first). Other
// kinds give an empty list. Reading any default freezes them.
const std::vector<InputField>& get_default_mappings(InputDevice device, GameInput input);
// Throw std::runtime_error once any default has been read.
void set_default_controller_mapping(GameInput input, const std::vector<InputField>& mapping);
void set_default_keyboard_mapping(GameInput input, const std::vector<InputField>& mapping);
// Tests: the built-in defaults back, settable again.
void reset_default_mappings_for_testing();

}  // namespace zrvinput
