#pragma once
// The menu actions and the keys that stand for them: a process-wide table
// keyed by the engine's key identifier, read-only after start-up.
#include <cstdint>
#include <unordered_map>

#include "zrvinput/game_input.h"

namespace zrvui {

enum class MenuAction : uint32_t { None = 0, Accept = 1, Apply = 2, Back = 3, Toggle = 4, TabLeft = 5, TabRight = 6 };

struct MenuActionMapping {
    MenuAction action;
    zrvinput::GameInput input;
    int32_t sdl_keycode;
    uint8_t rml_key;
};

extern const std::unordered_map<uint8_t, MenuActionMapping> menu_action_mappings;

// None when the key has no row.
MenuAction get_menu_action_for_key(uint8_t rml_key);

}  // namespace zrvui
