#pragma once
// Guest addresses of the game's controller and per-frame input state, as
// the translated code loads them (sign-extended).
#include <cstdint>
#include "game/common/game_data.h"

namespace recompiled::game::input {

// Raw records per player (16 bytes): buttons, stick x, stick y, new flag.
struct RawPadInput {
    static constexpr int32_t size = 0x10;
    static constexpr int32_t new_flag = 0xC;
};

// Per-frame input.
struct PlayerInput { static constexpr int32_t size = 20; };

}  // namespace recompiled::game::input
