#pragma once
// Guest addresses of the game's controller and per-frame input state, as
// the translated code loads them (sign-extended).
#include <cstdint>
#include "game/common/game_data.h"

namespace recompiled::game::input {

// Raw records per player (16 bytes): buttons, stick x, stick y, new flag.
inline constexpr int32_t kRawSize = 0x10;
inline constexpr int32_t kRawNew = 0xC;

// Per-frame input.
inline constexpr int32_t kPlayerInputSize = 20;

}  // namespace recompiled::game::input
