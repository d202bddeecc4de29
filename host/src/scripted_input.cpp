/*
 * Parses a text script of timed pad input and lays it over a controller's state. load_input_script
 * reads ZRV_INPUT_SCRIPT on the first query, prints its warnings once and keeps the parsed entries
 * for the rest of the run. get_scripted_input and script_drives_controller both start from that
 * list, so later changes to the setting have no effect. parse_input_script and
 * apply_scripted_input work only on their arguments and can be used without the setting.
 */
#include "host/scripted_input.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hooks/env_switches.h"

namespace host {
namespace {

struct Token {
    const char* text;
    uint16_t buttons;
    float x;
    float y;
    int32_t controller;  // -1: none
};

// Buttons are bit masks, so the tokens of one entry combine by OR. A zero x or y means the token
// leaves that axis alone, and P1 to P4 select controllers 0 to 3.
constexpr Token kTokens[] = {
    {"A", 0x8000, 0, 0, -1},      {"B", 0x4000, 0, 0, -1},      {"Z", 0x2000, 0, 0, -1},
    {"START", 0x1000, 0, 0, -1},  {"DU", 0x0800, 0, 0, -1},     {"DD", 0x0400, 0, 0, -1},
    {"DL", 0x0200, 0, 0, -1},     {"DR", 0x0100, 0, 0, -1},     {"L", 0x0020, 0, 0, -1},
    {"R", 0x0010, 0, 0, -1},      {"CU", 0x0008, 0, 0, -1},     {"CD", 0x0004, 0, 0, -1},
    {"CL", 0x0002, 0, 0, -1},     {"CR", 0x0001, 0, 0, -1},     {"SUP", 0, 0, 1.0f, -1},
    {"SDOWN", 0, 0, -1.0f, -1},   {"SLEFT", 0, -1.0f, 0, -1},   {"SRIGHT", 0, 1.0f, 0, -1},
    {"P1", 0, 0, 0, 0},           {"P2", 0, 0, 0, 1},           {"P3", 0, 0, 0, 2},
    {"P4", 0, 0, 0, 3},
};

// The copy supplies the terminating null that strtoul needs and a view lacks. Reading stops at the
// first character that is no digit: "120-180" gives 120, and text without a number gives 0.
uint32_t leading_number(std::string_view text) {
    std::string copy(text);
    return uint32_t(std::strtoul(copy.c_str(), nullptr, 10));
}

// Empty pieces are passed on too: "A++B" gives "A", "" and "B", and an empty text gives one empty
// piece. Callers have to handle them.
template <typename F>
void split(std::string_view text, char sep, F&& each) {
    size_t start = 0;
    while (true) {
        size_t end = text.find(sep, start);
        each(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return;
        }
        start = end + 1;
    }
}

}  // namespace

std::vector<ScriptedInput> parse_input_script(std::string_view text, std::vector<std::string>* warnings) {
    std::vector<ScriptedInput> out;
    auto warn = [&](std::string line) {
        if (warnings != nullptr) warnings->push_back(std::move(line));
    };
    split(text, ',', [&](std::string_view piece) {
        size_t colon = piece.find(':');
        if (piece.empty()) {
            return;
        }
        // Only the first character of the range is checked to be a digit; leading_number ignores
        // whatever follows the number.
        if (colon == std::string_view::npos || colon == 0 || piece[0] < '0' || piece[0] > '9') {
            warn("ZRV_INPUT_SCRIPT: ignoring \"" + std::string(piece) + "\" (not <from>[-<to>]:<tokens>)");
            return;
        }
        std::string_view range = piece.substr(0, colon);
        ScriptedInput e;
        e.first_vi = leading_number(range);
        size_t dash = range.find('-');
        // The end is exclusive. "100:A" holds A for VIs 100 to 105, and "100-103:A" for 100 to
        // 102.
        e.last_vi = dash == std::string_view::npos ? e.first_vi + 6 : leading_number(range.substr(dash + 1));
        split(piece.substr(colon + 1), '+', [&](std::string_view token) {
            // An empty token passes silently, so "10:" yields an entry that presses nothing.
            bool known = token.empty();
            for (const Token& t : kTokens) {
                if (token != t.text) {
                    continue;
                }
                known = true;
                e.buttons |= t.buttons;
                // Of two tokens on the same axis the later wins: "SLEFT+SRIGHT" leaves 1.0.
                if (t.x != 0) e.stick_x = t.x;
                if (t.y != 0) e.stick_y = t.y;
                if (t.controller >= 0) e.controller = t.controller;
            }
            // An unknown token costs only itself; the entry and its other tokens are kept.
            if (!known) {
                warn("ZRV_INPUT_SCRIPT: ignoring the unknown token \"" + std::string(token) + "\" in \"" +
                     std::string(piece) + "\"");
            }
        });
        out.push_back(e);
    });
    return out;
}

// The result tells whether an entry names this controller at any time, not whether one is active
// at vi. Outputs are never cleared: buttons are added to the caller's, and an axis changes only
// where an active entry sets it, the last such entry winning.
bool apply_scripted_input(const std::vector<ScriptedInput>& script, int32_t controller, uint32_t vi,
                          uint16_t& buttons, float& stick_x, float& stick_y) {
    bool named = false;
    for (const ScriptedInput& e : script) {
        if (e.controller != controller) {
            continue;
        }
        named = true;
        if (e.first_vi <= vi && vi < e.last_vi) {
            buttons |= e.buttons;
            if (e.stick_x != 0) stick_x = e.stick_x;
            if (e.stick_y != 0) stick_y = e.stick_y;
        }
    }
    return named;
}

const std::vector<ScriptedInput>& load_input_script() {
    // A local static: concurrent first queries parse once.
    static const std::vector<ScriptedInput> script = [] {
        auto text = hooks::env_value("ZRV_INPUT_SCRIPT");
        std::vector<std::string> warnings;
        auto script = text ? parse_input_script(*text, &warnings) : std::vector<ScriptedInput>{};
        for (const std::string& w : warnings) {
            std::fprintf(stderr, "[host] %s\n", w.c_str());
        }
        return script;
    }();
    return script;
}

bool get_scripted_input(int32_t controller, uint32_t vi, uint16_t& buttons, float& stick_x, float& stick_y) {
    return apply_scripted_input(load_input_script(), controller, vi, buttons, stick_x, stick_y);
}

bool script_drives_controller(int32_t controller) {
    for (const ScriptedInput& e : load_input_script()) {
        if (e.controller == controller) {
            return true;
        }
    }
    return false;
}

}  // namespace host
