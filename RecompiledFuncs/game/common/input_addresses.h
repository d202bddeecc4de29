#pragma once
// Guest addresses of the game's controller and per-frame input state, as
// the translated code loads them (sign-extended).
#include <cstdint>

namespace recompiled::game::input {

// Records the runtime's controller service fills.
inline constexpr int32_t kContStatus = int32_t(0x802AECD0);  // 4 x 4 bytes
inline constexpr int32_t kContPads = int32_t(0x802AECE0);    // 4 x 6 bytes

// Raw records per player (16 bytes): buttons, stick x, stick y, new flag.
inline constexpr int32_t kRawPads = int32_t(0x802AEDB0);
inline constexpr int32_t kRawSize = 0x10;
inline constexpr int32_t kRawNew = 0xC;

// Player assignment and its per-frame copy for the controller threads.
inline constexpr int32_t kPlayerCount = int32_t(0x802AEDD0);
inline constexpr int32_t kPlayerPorts = int32_t(0x802AEDD8);
inline constexpr int32_t kReadCount = int32_t(0x802AECFC);
inline constexpr int32_t kReadPorts = int32_t(0x802AED00);

// Reads and queries.
inline constexpr int32_t kBusy = int32_t(0x802AED08);
inline constexpr int32_t kReadsLeft = int32_t(0x802AED28);
inline constexpr int32_t kRetries = int32_t(0x802AEDE0);
inline constexpr int32_t kDelay = int32_t(0x802AED98);        // 64-bit
inline constexpr int32_t kRetraceTime = int32_t(0x802AEDA0);  // 64-bit
inline constexpr int32_t kEndTime = int32_t(0x802AEDA8);      // 64-bit
inline constexpr int32_t kTimers = int32_t(0x802AED58);       // two, 0x20 apart
inline constexpr int32_t kTimerSelect = int32_t(0x800F784C);
inline constexpr int32_t kStepCounter = int32_t(0x800F7848);
inline constexpr int32_t kClockRate = int32_t(0x800F7D50);  // 64-bit

// Message queues of the controller threads.
inline constexpr int32_t kContQueue = int32_t(0x80169F00);
inline constexpr int32_t kTimerQueue = int32_t(0x80169F50);

// Per-frame input.
inline constexpr int32_t kPlayerInputs = int32_t(0x802AED30);  // 2 x 20 bytes
inline constexpr int32_t kPlayerInputSize = 20;
inline constexpr int32_t kDeadZones = int32_t(0x802AED10);
inline constexpr int32_t kCentres = int32_t(0x802AED18);  // x, y per player
inline constexpr int32_t kStickTravel = int32_t(0x800F7820);
inline constexpr int32_t kDerivedMasks = int32_t(0x800F7828);  // 4 x (test, set)
inline constexpr int32_t kRepeatCounters = int32_t(0x802AEDF8);
inline constexpr int32_t kPressEvents = int32_t(0x802AEDE8);
inline constexpr int32_t kArmedBits = int32_t(0x802AEDF0);
inline constexpr int32_t kEventListTop = int32_t(0x8014C38C);
inline constexpr int32_t kEventListEnd = int32_t(0x8014C3B8);
inline constexpr int32_t kHeldMaskTable = int32_t(0x800CA6F0);
inline constexpr int32_t kGameButtons = int32_t(0x8014C374);  // player 2; player 1 at +2

}  // namespace recompiled::game::input
