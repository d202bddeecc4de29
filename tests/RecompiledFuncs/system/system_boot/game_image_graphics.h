#pragma once
// The boot image's graphics microcode: bytes of its own at the graphics
// task's microcode address (text) and just past it (data), named by the
// task record.
#include <cstdint>
#include <vector>

#include "boot_game.h"

namespace game_image_graphics {

inline constexpr uint32_t kText = boot_game::kUcode, kTextSize = 0x1000;
inline constexpr uint32_t kData = kText + kTextSize, kDataSize = 0x800;
// The graphics task record and its microcode data fields.
inline constexpr uint32_t kGfxTask = 0x800CA6B0, kTaskUcodeData = 0x18, kTaskUcodeDataSize = 0x1C;

inline uint8_t text_byte(uint32_t i) {
    return uint8_t((i * 29 + 7) ^ (i >> 5));
}
inline uint8_t data_byte(uint32_t i) {
    return uint8_t((i * 53 + 11) ^ (i >> 3));
}

// The task's microcode data address and size, in the image.
inline void write_task(std::vector<uint8_t>& rom) {
    boot_game::put_word(rom, kGfxTask + kTaskUcodeData, kData);
    boot_game::put_word(rom, kGfxTask + kTaskUcodeDataSize, kDataSize);
}

}  // namespace game_image_graphics
