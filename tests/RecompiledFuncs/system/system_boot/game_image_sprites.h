#pragma once
// The boot image's pictures as the game's drawing code reads them: the
// frame's fixed drawing set-up, every scene's screen colour (a distinct one
// for each arena and screen), each character's palette with a colour of its
// own and the entrance that gives it to the character's fighters, and pixels
// for the fighters' frames and the selection grid's cells.
// Pictures are stored assets (type 0: the pixels follow the type word) of
// 8-bit colour indexes into 16-bit palettes; index 1 is the picture's
// colour, index 0 is clear.
#include <cstdint>

#include "game_image_fight.h"
#include "game_image_records.h"
#include "game_image_selection.h"

namespace game_image {

namespace sprites {

using W = sound_game::Writer;

// This part's records lie from here in the empty code range.
inline constexpr uint32_t kSpriteRecords = 0x80060000;
// The frame's fixed list (its prologue calls it): one-cycle mode with
// 16-bit palettes and point sampling, the sprites' blend, the texel
// colour, the whole screen as scissor; then its end.
inline constexpr uint32_t kFrameSetup = 0x800F7850;
// Each character's palette (a count word, then its colours).
inline constexpr uint32_t kPalettes = kSpriteRecords;
inline constexpr uint32_t kPaletteSize = 8;
// Every character's flash palette (white), which its entrance shows first.
inline constexpr uint32_t kFlashPalette = kSpriteRecords + 0x100;
// The grid cells' palette and a solid picture for the cells.
inline constexpr uint32_t kCellColourPalette = kSpriteRecords + 0x200;
inline constexpr uint32_t kCellImage = kSpriteRecords + 0x210;
inline constexpr uint32_t kCellSide = 32;

// 16-bit colours (5-5-5-1), opaque.
inline constexpr uint16_t rgba16(uint32_t r, uint32_t g, uint32_t b) {
    return uint16_t((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | 1);
}
// 8-bit channels of a 16-bit colour, as the screen shows them.
inline uint32_t channel(uint16_t c, int shift) {
    const uint32_t v = (c >> shift) & 0x1F;
    return (v << 3) | (v >> 2);
}

// A character's colour: hues around the circle, bright and saturated, so
// that no two of the 32 characters share one and none is the cells' or a
// screen's.
inline uint16_t character_colour(uint32_t c) {
    static constexpr uint8_t kLevels[8][3] = {{248, 40, 40},  {40, 248, 40},  {64, 96, 248},  {248, 248, 40},
                                              {248, 40, 248}, {40, 248, 248}, {248, 136, 40}, {144, 40, 248}};
    const uint8_t* l = kLevels[c % 8];
    const uint32_t dim = 8 * (c / 8);  // four shades of each hue
    return rgba16(l[0] - (l[0] > 100 ? dim : 0), l[1] - (l[1] > 100 ? dim : 0), l[2] - (l[2] > 100 ? dim : 0));
}
inline constexpr uint16_t kCellColour = rgba16(232, 232, 232);

// A scene's screen colour as the scene record holds it (red in bits 0-4,
// green 5-9, blue 10-14) and as the screen shows it (5-5-5-1): middle
// shades, each arena its own.
inline uint16_t scene_record_colour(uint32_t scene) {
    const uint32_t r = 6 + scene % 4 * 3, g = 6 + scene / 4 % 4 * 3, b = 6 + scene / 16 % 5 * 3;
    return uint16_t(r | g << 5 | b << 10);
}
inline uint16_t screen_colour(uint16_t record) {
    return uint16_t((record & 0x1F) << 11 | ((record >> 5) & 0x1F) << 6 | ((record >> 10) & 0x1F) << 1 | 1);
}
// The scenes of the data set take numbers past the 64 arenas.
inline constexpr uint32_t kSecondTitleColour = 64, kCaptionColour = 65, kSelectionColour = 66;

// A character's entrance: script 0 of its first table, which every
// fighter runs as it takes its stance for the fight (and each preview on
// the selection screen). After its first standing frame, script command 6
// calls two entries of the scripts' callback table 0x800A3530: the flash
// palette (func_8000FD28, which marks the palette for renewal) and the
// character's own (func_8000F9B0); then it jumps into the standing script.
// The game's own callbacks of that table are not named, so the image
// chooses these two, as a fighter taking its place in an arena renews its
// palette. The script lies in the animation data past the fighters'
// picture.
inline constexpr uint32_t kCallbacks = 0x800A3530;
inline constexpr uint32_t kFlashCallback = 2, kOwnPaletteCallback = 3;
inline constexpr uint32_t kEntrance = 0x1010;
static_assert(fighter::kImage + 4 + 48 * 64 <= kEntrance && kEntrance + 28 <= kFighterSize - kFighterFirstFile);

inline void write_entrance(W& o) {
    o.w(W::g(kCallbacks + 4 * kFlashCallback), 0x8000FD28);
    o.w(W::g(kCallbacks + 4 * kOwnPaletteCallback), 0x8000F9B0);
    const uint32_t d = kFighterRom + kFighterFirstFile;
    const uint32_t words[] = {fighter::kStandReference, 6, kFlashCallback, 6, kOwnPaletteCallback, 1, fighter::kStand};
    for (uint32_t i = 0; i < 7; ++i) o.w(d + kEntrance + 4 * i, words[i]);
    o.w(d + 4 * fighter::kStandScript, kEntrance);
}

inline void command(W& o, uint32_t& at, uint32_t w0, uint32_t w1) {
    o.w(W::g(at), w0);
    o.w(W::g(at + 4), w1);
    at += 8;
}

inline void write_frame_setup(W& o) {
    uint32_t at = kFrameSetup;
    command(o, at, 0xE7000000, 0);
    command(o, at, 0xBA001402, 0);           // one cycle
    command(o, at, 0xBA000E02, 0x00008000);  // 16-bit palettes
    command(o, at, 0xBA000C02, 0);           // point sampling
    command(o, at, 0xB900031D, 0x00504240);  // the sprites' blend
    command(o, at, 0xFCFFFFFF, 0xFFFCF279);  // the texel's colour and alpha
    command(o, at, 0xED000000, 0x005003C0);  // the whole 320 x 240 screen
    command(o, at, 0xB8000000, 0);
}

// A stored picture of n pixels of index 1.
inline void write_solid(W& o, uint32_t rom, uint32_t n) {
    o.w(rom, 0);
    for (uint32_t i = 0; i < n; ++i) o.b(rom + 4 + i, 1);
}

inline void write_palette(W& o, uint32_t at, uint16_t colour) {
    o.w(W::g(at), 2);
    o.h(W::g(at + 4), 0);
    o.h(W::g(at + 6), colour);
}

}  // namespace sprites

// Runs after the other parts: it gives their pictures pixels and colours.
inline void write_sprites(sound_game::Writer& o) {
    using namespace sprites;
    write_frame_setup(o);
    // Scene colours: the arenas by number, then the data set's screens.
    for (uint32_t arena = 0; arena < 64; ++arena) {
        const uint32_t at = W::g(0x800F94A0 + 4 * arena);
        const uint32_t scene = uint32_t(o.rom[at]) << 24 | uint32_t(o.rom[at + 1]) << 16 |
                               uint32_t(o.rom[at + 2]) << 8 | o.rom[at + 3];
        o.h(rom_of(scene), scene_record_colour(arena));
    }
    o.h(rom_of(kSecondTitleScene), scene_record_colour(kSecondTitleColour));
    o.h(rom_of(kCaptionScene), scene_record_colour(kCaptionColour));
    o.h(rom_of(kSelectionScene), scene_record_colour(kSelectionColour));
    // The characters' palettes: the normal and the alternate one, and the
    // flash palette their entrance shows first.
    write_palette(o, kFlashPalette, rgba16(248, 248, 248));
    for (uint32_t c = 0; c < kCharacters; ++c) {
        const uint32_t palette = kPalettes + kPaletteSize * c;
        write_palette(o, palette, character_colour(c));
        o.w(W::g(0x800A3660 + 4 * c), palette);
        o.w(W::g(0x800A36E0 + 4 * c), palette);
        o.w(W::g(0x800A38B0 + 4 * c), kFlashPalette);
    }
    write_entrance(o);
    // The fighters' frames (48 wide, up to 64 high) share one picture.
    write_solid(o, kFighterRom + kFighterFirstFile + fighter::kImage, 48 * 64);
    // The grid's cells.
    write_palette(o, kCellColourPalette, kCellColour);
    write_solid(o, W::g(kCellImage), kCellSide * kCellSide);
    o.w(W::g(selection::kCellFrame), kCellImage);
    o.w(W::g(selection::kCellFrame + 12), kCellColourPalette);
    for (uint32_t n = 0; n < selection::kCells; ++n) o.w(W::g(0x800A2EAC + 4 * n), kCellColourPalette);
}

}  // namespace game_image
