#pragma once
// The game's process and object pools, the fighter's control bits and the
// codes of the game's fatal stop.
#include <cstdint>

#include "game/common/game_data.h"

namespace recompiled::game {

// Processes: 115 records of 0x450 bytes.
inline constexpr int32_t kProcessCount = 115;

// control_bits
inline constexpr uint32_t kControlPlayer = 0x0001;  // played by a person

// Objects: 380 records of 0x70 bytes.
inline constexpr int32_t kObjectCount = 380;

// Codes of the game's fatal stop.
inline constexpr int32_t kStopNoProcess = 4;
inline constexpr int32_t kStopNoObject = 5;
inline constexpr int32_t kStopPaletteMissing = 9;
inline constexpr int32_t kStopPoolExhausted = 16;

}  // namespace recompiled::game
