#pragma once
// The boot image's record places and writers, shared by the parts of the
// image.
#include <cstdint>

#include "sound_game.h"

namespace game_image {

// Records of the path lie in the code's address range, which this image
// leaves empty (the code is the translated functions), above its first
// 0x25800 bytes: a frame drawn with segment 2 at the prologue's 0 writes
// its 320 x 240 16-bit pixels there, and a windowed run's renderer can
// read a list the game has begun to rebuild.
inline constexpr uint32_t kLowestRecord = 0x80025800;
inline constexpr uint32_t kRecords = 0x80028000;
static_assert(kRecords >= kLowestRecord);
inline constexpr uint32_t kEmptyRoutine = 0x8000A624;
inline constexpr uint32_t kAttractCommands = 0x800F9610;

// A scene: black, view at 0, floor at 200, the empty set-up routine, a
// table of zero base speeds, the attract command list, no entries and no
// background image, at ROM offset d for guest address at. Returns the
// address after it.
inline uint32_t write_scene(sound_game::Writer& o, uint32_t d, uint32_t at) {
    o.h(d + 4, 200);
    o.w(d + 12, kEmptyRoutine);
    o.w(d + 16, at + 40);
    o.w(d + 20, kAttractCommands);
    o.w(d + 24, at + 80);
    o.w(d + 28, 0xFFFF);
    return at + 96;
}

// The data set every scene names (set 0, overlay 0): a block loaded into
// the overlay area with the scenes the screens name by address (the lowest
// is the continue countdown's, at 0x803F0FE8).
inline constexpr uint32_t kRomSize = 0xB10000;
inline constexpr uint32_t kSceneSetRom = 0xAD0000;
inline constexpr uint32_t kSceneSetRam = 0x803F0FE0;
inline constexpr uint32_t kSceneSetSize = 0x9020;
inline constexpr uint32_t kSecondTitleScene = 0x803F1194;
inline constexpr uint32_t kCaptionScene = 0x803F94E4;
inline constexpr uint32_t kSelectionScene = 0x803F63C8;
// An empty deflate stream (one final stored block of no bytes).
inline constexpr uint32_t kEmptyStreamRom = 0xADA000;

// The ROM offset of a guest address in the loaded code and data or in the
// scene data set.
inline uint32_t rom_of(uint32_t address) {
    return address >= kSceneSetRam && address < kSceneSetRam + kSceneSetSize ? kSceneSetRom + (address - kSceneSetRam)
                                                                          : address - 0x80000000u;
}

// An image of no pixels: a stored asset (type 0) at an empty word.
inline constexpr uint32_t kEmptyImage = kRecords - 0x10;
static_assert(kEmptyImage >= kLowestRecord);

// A picture's data block: the image, height and width.
inline void write_picture(sound_game::Writer& o, uint32_t block) {
    o.w(rom_of(block), kEmptyImage);
    o.h(rom_of(block) + 4, 8);
    o.h(rom_of(block) + 6, 8);
}

}  // namespace game_image
