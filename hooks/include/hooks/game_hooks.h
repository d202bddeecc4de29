#pragma once
// State of the game hooks that give the turn away, trace the game's progress
// and steer it for automated tests (the hooks are in hooks/hook_points.h).
// Their switches are read at each hook's first call and kept for the run.
#include <array>
#include <cstdint>

namespace hooks::game_hooks {

// Guest addresses the hooks read and write.
inline constexpr uint32_t kP1Energy = 0x8016998C;  // 166 when full
inline constexpr uint32_t kP2Energy = 0x80169C60;
inline constexpr uint32_t kMatchCounter = 0x802576BC;
inline constexpr uint32_t kP1Counter = 0x80169938;
inline constexpr uint32_t kP2Counter = 0x80169BD0;
inline constexpr uint32_t kMatchFlag = 0x802576A4;
inline constexpr uint32_t kFramebuffer0 = 0x80169C10;
inline constexpr uint32_t kFramebuffer1 = 0x80169C18;
inline constexpr uint32_t kShownSlot = 0x80169BFC;
inline constexpr uint32_t kPendingSlot = 0x80169BF0;
inline constexpr std::array<uint32_t, 5> kSlotWords = {0x80169BCC, 0x80169BD4, 0x80169BDC, 0x80169BE4,
                                                       0x80169BF0};
inline constexpr uint32_t kSlotExtra = 0x80169B40;
inline constexpr uint32_t kInputWords = 0x8014C374;  // player 2 high half, player 1 low half

inline constexpr uint16_t kFullEnergy = 166;

// Arenas ZRV_TEST_STAGES cycles through.
inline constexpr std::array<uint32_t, 22> kTestArenas = {0,  2,  3,  4,  5,  7,  8,  9,  10, 11, 12,
                                                         14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26};

// Forgets all hook state and reads the switches again, as at a first call
// (tests).
void reset_for_testing();

}  // namespace hooks::game_hooks
