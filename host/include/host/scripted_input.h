#pragma once
// Scripted controller input (ZRV_INPUT_SCRIPT): timed button presses and
// stick positions keyed by the host VI count, merged into what the game reads.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ScriptedInput {
    uint32_t first_vi = 0;
    uint32_t last_vi = 0;  // exclusive
    uint16_t buttons = 0;
    float stick_x = 0.0f;
    float stick_y = 0.0f;
    int32_t controller = 0;
};

// "first[-last]:TOKEN+TOKEN,..."; malformed entries and unknown tokens are
// skipped. Without "-last" an entry lasts 6 VIs.
// Entries that don't parse and unknown tokens are left out, each with a
// line in warnings when given.
std::vector<ScriptedInput> parse_input_script(std::string_view text, std::vector<std::string>* warnings = nullptr);

// ORs the buttons of the entries for this controller that cover the VI into
// buttons and replaces the stick axes they set; true when any entry names
// the controller, whatever the VI.
bool apply_scripted_input(const std::vector<ScriptedInput>& script, int32_t controller, uint32_t vi,
                          uint16_t& buttons, float& stick_x, float& stick_y);

// The process's script, parsed from ZRV_INPUT_SCRIPT once.
const std::vector<ScriptedInput>& load_input_script();
bool get_scripted_input(int32_t controller, uint32_t vi, uint16_t& buttons, float& stick_x, float& stick_y);
bool script_drives_controller(int32_t controller);

}  // namespace host
