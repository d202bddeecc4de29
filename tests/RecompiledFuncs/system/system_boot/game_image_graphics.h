#pragma once
// The boot image's graphics: microcode bytes of its own at the graphics
// task's microcode address (text) and just past it (data), named by the
// task record, and the video modes.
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

// The video-mode records the boot sets (the first when the console is
// NTSC, the other otherwise): both the console's NTSC low-resolution mode,
// 320 x 240 in 16 bits, whose timing, start and scale fields give the
// picture its place on the screen; each field's origin is one line into
// the buffer the game shows.
inline constexpr uint32_t kVideoModes[2] = {0x800F7D60, 0x800F81C0};
inline constexpr uint32_t kVideoMode[20] = {
    0x02000000, 0x311E, 320,        0x03E52239, 0x20D, 0xC15, 0x0C150C15, 0x006C02EC, 0x200,      0,
    0x280,      0x400,  0x002501FF, 0x000E0204, 2,     0x280, 0x400,      0x002501FF, 0x000E0204, 2,
};

// The task's microcode data address and size, and the video modes, in the
// image.
inline void write_task(std::vector<uint8_t>& rom) {
    boot_game::put_word(rom, kGfxTask + kTaskUcodeData, kData);
    boot_game::put_word(rom, kGfxTask + kTaskUcodeDataSize, kDataSize);
    for (uint32_t mode : kVideoModes) {
        for (uint32_t i = 0; i < 20; ++i) boot_game::put_word(rom, mode + 4 * i, kVideoMode[i]);
    }
}

}  // namespace game_image_graphics
