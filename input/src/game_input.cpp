/*
 * Keeps the names, help texts, hidden marks and default bindings of the game inputs, looked up by
 * GameInput. builtin_inputs is the source for names and bindings: at startup they are copied into
 * arrays and maps, and the setters change those copies, not the table. Text lookups go through
 * checked_index, which throws on a value out of range. Default bindings can be replaced until the
 * first get_default_mappings call, which closes them for both devices at once.
 */
#include "zrvinput/game_input.h"

#include <array>
#include <atomic>
#include <map>
#include <set>
#include <stdexcept>

namespace zrvinput {
namespace {

constexpr InputField key(int32_t scancode) { return {InputType::Keyboard, scancode}; }
constexpr InputField button(int32_t b) { return {InputType::ControllerButton, b}; }
// The id is the axis number plus one, signed by direction, so that axis 0 can have a negative side
// too. read_controller_axis undoes this: axis(-4) reads axis 3 and negates it, axis(5) reads axis
// 4 as it is.
constexpr InputField axis(int32_t a) { return {InputType::ControllerAxis, a}; }

struct InputInfo {
    const char* enum_name;
    const char* name;
    std::vector<InputField> controller;
    std::vector<InputField> keyboard;
};

// Row i belongs to the GameInput of value i, because make_defaults casts the index, so a new row
// must stand at its enumerator's place. One row too few would leave a null name at the end, which
// make_texts cannot turn into a string. Rows may share a binding: key(40) is in both Start and
// Accept (Menu).
const std::array<InputInfo, num_game_inputs>& builtin_inputs() {
    // Built on the first call, so the initializers further down can use it while the program is
    // still starting.
    static const std::array<InputInfo, num_game_inputs> table{{
        {"Y_AXIS_POS", "Up", {axis(-2)}, {key(26)}},
        {"Y_AXIS_NEG", "Down", {axis(2)}, {key(22)}},
        {"X_AXIS_NEG", "Left", {axis(-1)}, {key(4)}},
        {"X_AXIS_POS", "Right", {axis(1)}, {key(7)}},
        {"A", "A", {button(0)}, {key(44)}},
        {"B", "B", {button(2)}, {key(225)}},
        {"Z", "Z", {axis(5)}, {key(20)}},
        {"L", "L", {button(9)}, {key(8)}},
        {"R", "R", {axis(6)}, {key(21)}},
        {"START", "Start", {button(6)}, {key(40)}},
        {"C_UP", "C Up", {axis(-4), button(8)}, {key(82)}},
        {"C_DOWN", "C Down", {axis(4), button(10)}, {key(81)}},
        {"C_LEFT", "C Left", {axis(-3), button(3)}, {key(80)}},
        {"C_RIGHT", "C Right", {axis(3), button(1)}, {key(79)}},
        {"DPAD_UP", "D-Pad Up", {button(11)}, {key(12)}},
        {"DPAD_DOWN", "D-Pad Down", {button(12)}, {key(14)}},
        {"DPAD_LEFT", "D-Pad Left", {button(13)}, {key(13)}},
        {"DPAD_RIGHT", "D-Pad Right", {button(14)}, {key(15)}},
        {"TOGGLE_MENU", "Toggle Menu", {button(4)}, {key(41)}},
        {"ACCEPT_MENU", "Accept (Menu)", {button(0)}, {key(40)}},
        {"BACK_MENU", "Back (Menu)", {button(2)}, {key(106)}},
        {"APPLY_MENU", "Apply (Menu)", {button(3), button(6)}, {key(9)}},
        {"TAB_LEFT_MENU", "Tab Left (Menu)", {button(9)}, {key(107)}},
        {"TAB_RIGHT_MENU", "Tab Right (Menu)", {button(10)}, {key(108)}},
    }};
    return table;
}

template <typename F>
std::array<std::string, num_game_inputs> make_texts(F&& f) {
    std::array<std::string, num_game_inputs> out;
    for (int i = 0; i < num_game_inputs; i++) {
        out[i] = f(i);
    }
    return out;
}

std::map<GameInput, std::vector<InputField>> make_defaults(bool keyboard) {
    std::map<GameInput, std::vector<InputField>> out;
    for (int i = 0; i < num_game_inputs; i++) {
        const InputInfo& info = builtin_inputs()[i];
        out[static_cast<GameInput>(i)] = keyboard ? info.keyboard : info.controller;
    }
    return out;
}

const std::array<std::string, num_game_inputs> input_enum_names =
    make_texts([](int i) { return builtin_inputs()[i].enum_name; });
// Getters return references into this array, so a reference taken earlier shows the new text after
// set_input_name.
std::array<std::string, num_game_inputs> input_names =
    make_texts([](int i) { return builtin_inputs()[i].name; });
std::array<std::string, num_game_inputs> input_descriptions = make_texts([](int i) -> std::string {
    switch (static_cast<GameInput>(i)) {
        case GameInput::TOGGLE_MENU:
            return "Open or close this configuration menu from in game.";
        case GameInput::ACCEPT_MENU:
            return "In the zrv interface, performs the action for the currently highlighted item. Like "
                   "pressing a button, or toggling a switch.";
        case GameInput::BACK_MENU:
            return "In the zrv interface, returns to the header or backs out to a previous menu.";
        case GameInput::APPLY_MENU:
            return "In the zrv interface, if changes are made to a configuration that requires applying "
                   "your settings, this will apply the current changes.";
        case GameInput::TAB_LEFT_MENU:
            return "In the zrv interface, switches the active tab to the one on the left of the current "
                   "tab.";
        case GameInput::TAB_RIGHT_MENU:
            return "In the zrv interface, switches the active tab to the one on the right of the "
                   "current tab.";
        default:
            return "";
    }
});

std::set<GameInput> hidden_inputs;
std::map<GameInput, std::vector<InputField>> default_controller_mappings = make_defaults(false);
std::map<GameInput, std::vector<InputField>> default_keyboard_mappings = make_defaults(true);
// Set by any read of the defaults and cleared only by reset_default_mappings_for_testing.
std::atomic<bool> default_mappings_used{false};
// Gives get_default_mappings something lasting to refer to when it has no list to return.
const std::vector<InputField> empty_mapping;

size_t checked_index(GameInput input) {
    // As unsigned, a negative value becomes a huge one, so the single comparison below rejects
    // both ends.
    auto i = static_cast<uint32_t>(input);
    if (i >= static_cast<uint32_t>(num_game_inputs)) {
        throw std::out_of_range("game input " + std::to_string(i) + " out of range");
    }
    return i;
}

void set_default_mapping(std::map<GameInput, std::vector<InputField>>& map, GameInput input,
                         const std::vector<InputField>& mapping) {
    // A read for one device or input blocks changes to all of them. Lists already handed out by
    // reference therefore stay as they were read.
    if (default_mappings_used.load()) {
        throw std::runtime_error("Cannot set default mapping after it has been used.");
    }
    // Replaces the whole list; the built-in bindings are not kept beside the new ones.
    map[input] = mapping;
}

}  // namespace

const std::string& get_input_enum_name(GameInput input) { return input_enum_names[checked_index(input)]; }
const std::string& get_input_name(GameInput input) { return input_names[checked_index(input)]; }
const std::string& get_input_description(GameInput input) {
    return input_descriptions[checked_index(input)];
}
void set_input_name(GameInput input, const std::string& name) { input_names[checked_index(input)] = name; }
void set_input_description(GameInput input, const std::string& description) {
    input_descriptions[checked_index(input)] = description;
}

// Membership in the set is the whole state, so hiding twice or showing a visible input changes
// nothing. There is no range check here: an unknown value is simply not hidden.
bool is_input_hidden(GameInput input) { return hidden_inputs.contains(input); }
void set_input_hidden(GameInput input, bool hidden) {
    if (hidden) {
        hidden_inputs.insert(input);
    } else {
        hidden_inputs.erase(input);
    }
}

// Relies on the menu enumerators being contiguous, from TOGGLE_MENU to TAB_RIGHT_MENU. A menu
// input added outside that run would not count as one.
bool is_menu_input(GameInput input) {
    auto i = static_cast<uint32_t>(input);
    return i >= static_cast<uint32_t>(GameInput::TOGGLE_MENU) && i <= static_cast<uint32_t>(GameInput::TAB_RIGHT_MENU);
}

// This only answers the question; the default setters accept an empty list for these two inputs as
// well.
bool is_input_clearable(GameInput input) {
    return input != GameInput::TOGGLE_MENU && input != GameInput::ACCEPT_MENU;
}

const std::vector<InputField>& get_default_mappings(InputDevice device, GameInput input) {
    // Comes before the device is looked at, so even a call that ends with the empty list closes
    // the defaults to changes.
    default_mappings_used.store(true);
    const std::map<GameInput, std::vector<InputField>>* map = nullptr;
    if (device == InputDevice::Controller) {
        map = &default_controller_mappings;
    } else if (device == InputDevice::Keyboard) {
        map = &default_keyboard_mappings;
    } else {
        return empty_mapping;
    }
    auto it = map->find(input);
    // Uses find rather than operator[], so that a lookup never adds an entry to the map.
    return it == map->end() ? empty_mapping : it->second;
}

// Replacing the maps ends the life of their lists, so no reference from get_default_mappings may
// be kept across this call. Names, descriptions and hidden marks are not restored.
void reset_default_mappings_for_testing() {
    default_controller_mappings = make_defaults(false);
    default_keyboard_mappings = make_defaults(true);
    default_mappings_used.store(false);
}

void set_default_controller_mapping(GameInput input, const std::vector<InputField>& mapping) {
    set_default_mapping(default_controller_mappings, input, mapping);
}

void set_default_keyboard_mapping(GameInput input, const std::vector<InputField>& mapping) {
    set_default_mapping(default_keyboard_mappings, input, mapping);
}

}  // namespace zrvinput
