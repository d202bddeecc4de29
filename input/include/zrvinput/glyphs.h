#pragma once
// Prompt-font texts of keys, controller buttons and axis directions. A value
// without a glyph gives "UNKNOWN".
#include <cstdint>
#include <string>

namespace zrvinput {

const std::string& get_key_glyph(int32_t scancode);
const std::string& get_button_glyph(int32_t button);
// Signed axis id: +/-(SDL axis + 1).
const std::string& get_axis_glyph(int32_t axis_id);

}  // namespace zrvinput
