/*
 * Turns a binding into the text that shows it. The tables are built once at startup, and each
 * lookup returns a reference into them, or to unknown_glyph when the id has no entry.
 * InputField::to_string picks the lookup by input type and returns a copy.
 */
#include "zrvinput/glyphs.h"

#include <array>
#include <unordered_map>

#include "platform/utf8.h"
#include "zrvinput/game_input.h"

namespace zrvinput {
namespace {

using platform::utf8;

const std::string unknown_glyph = "UNKNOWN";

// The position is the button id, 0 to 20, the same range read_controller_button accepts, so the
// order of the code points matters.
const std::array<std::string, 21> button_glyphs = [] {
    constexpr char32_t cps[21] = {0x21A7, 0x21A6, 0x21A4, 0x21A5, 0x21FA, 0x21F9, 0x21FB,
                                  0x21BA, 0x21BB, 0x2198, 0x2199, 0x219F, 0x21A1, 0x219E,
                                  0x21A0, 0x21E5, 0x2276, 0x2277, 0x2278, 0x2279, 0x21E7};
    std::array<std::string, 21> out;
    for (size_t i = 0; i < out.size(); i++) {
        out[i] = utf8(cps[i]);
    }
    return out;
}();

struct AxisGlyphs {
    std::string positive;
    std::string negative;
};

// Indexed by |id| - 1.
const std::array<AxisGlyphs, 6> axis_glyphs{{
    {utf8(0x21C0), utf8(0x21BC)},
    {utf8(0x21C2), utf8(0x21BE)},
    {utf8(0x21C1), utf8(0x21BD)},
    {utf8(0x21C3), utf8(0x21BF)},
    {utf8(0x2196), utf8(0x21DC)},
    {utf8(0x2197), utf8(0x21DD)},
}};

// Keyed by SDL scancode. A key left out, such as 45, shows as unknown_glyph.
const std::unordered_map<int32_t, std::string> key_glyphs = [] {
    std::unordered_map<int32_t, std::string> m;
    for (int i = 0; i < 26; i++) {
        m[4 + i] = utf8(0xFF21 + i);  // A-Z
    }
    for (int i = 0; i < 9; i++) {
        m[30 + i] = utf8(0xFF11 + i);  // 1-9
    }
    // Zero comes after nine in scancode order, so it cannot join the loop above.
    m[39] = utf8(0xFF10);
    m[40] = utf8(0x242E);
    m[41] = utf8(0x242F);
    m[42] = utf8(0x242D);
    m[43] = utf8(0x242B);
    m[44] = utf8(0x243A);
    m[57] = utf8(0x242C);
    for (int i = 0; i < 12; i++) {
        m[58 + i] = utf8(0x2460 + i);  // F1-F12
    }
    // Print Screen .. Page Down
    constexpr char32_t nav[9] = {0x2430, 0x2431, 0x2432, 0x2434, 0x2435, 0x2436, 0x2437, 0x2438, 0x2439};
    // Scancodes 70 to 78 in order. The code point missing from the run, 0x2433, goes to key 83
    // below.
    for (int i = 0; i < 9; i++) {
        m[70 + i] = utf8(nav[i]);
    }
    m[79] = utf8(0x23F5);
    m[80] = utf8(0x23F4);
    m[81] = utf8(0x23F7);
    m[82] = utf8(0x23F6);
    m[83] = utf8(0x2433);
    for (int i = 0; i < 12; i++) {
        // Spelled out in plain letters: 104 gives F13 and 115 gives F24, so the default Back
        // (Menu) key, 106, reads F15.
        m[104 + i] = "F" + std::to_string(13 + i);
    }
    m[225] = "L" + utf8(0x2429);
    m[229] = "R" + utf8(0x2429);
    return m;
}();

}  // namespace

const std::string& get_key_glyph(int32_t scancode) {
    auto it = key_glyphs.find(scancode);
    return it == key_glyphs.end() ? unknown_glyph : it->second;
}

const std::string& get_button_glyph(int32_t button) {
    if (button < 0 || button >= static_cast<int32_t>(button_glyphs.size())) {
        return unknown_glyph;
    }
    return button_glyphs[button];
}

const std::string& get_axis_glyph(int32_t axis_id) {
    // Zero has no sign to tell a direction, so it is no valid id.
    if (axis_id == 0 || axis_id < -6 || axis_id > 6) {
        return unknown_glyph;
    }
    // The id -4 gives index 3 and, on the next line, the negative glyph. The range check above
    // also keeps the negation from overflowing.
    const AxisGlyphs& g = axis_glyphs[(axis_id > 0 ? axis_id : -axis_id) - 1];
    return axis_id > 0 ? g.positive : g.negative;
}

std::string InputField::to_string() const {
    switch (input_type) {
        case InputType::None:
            return "";
        case InputType::Keyboard:
            return get_key_glyph(input_id);
        case InputType::ControllerButton:
            return get_button_glyph(input_id);
        case InputType::ControllerAxis:
            return get_axis_glyph(input_id);
    }
    // Reached only when input_type holds none of the values handled above.
    return unknown_glyph;
}

}  // namespace zrvinput
