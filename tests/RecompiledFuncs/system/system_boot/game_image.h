#pragma once
// The boot program's cartridge image: the sound program's (boot values,
// audio data and banks) with the game data the path from power on into a
// fight reads.
#include <cstdint>
#include <vector>

#include "sound_game.h"

namespace game_image {

// Records of the path lie in the code's address range, which this image
// leaves empty (the code is the translated functions).
inline constexpr uint32_t kRecords = 0x80020000;
inline constexpr uint32_t kEmptyRoutine = 0x8000A624;
inline constexpr uint32_t kAttractCommands = 0x800F9610;

// A scene: black, view at 0, floor at 200, the empty set-up routine, a
// table of zero base speeds, the attract command list, no entries and no
// background image. Returns the address after it.
inline uint32_t write_scene(sound_game::Writer& o, uint32_t at) {
    using W = sound_game::Writer;
    const uint32_t d = W::g(at);
    o.h(d + 4, 200);
    o.w(d + 12, kEmptyRoutine);
    o.w(d + 16, at + 40);
    o.w(d + 20, kAttractCommands);
    o.w(d + 24, at + 80);
    o.w(d + 28, 0xFFFF);
    return at + 96;
}

inline std::vector<uint8_t> make_rom() {
    std::vector<uint8_t> rom = sound_game::make_rom();
    sound_game::Writer o{rom};
    using W = sound_game::Writer;
    // The sound commands' parameter write position starts at its buffer.
    o.w(W::g(0x800F7BD0), 0x802AFF50);
    // Controllers: the stick's full travel; the buttons keep their bits and
    // the stick's directions stand for the pad's (up, down, left, right).
    o.w(W::g(0x800F7820), 80);
    o.w(W::g(0x800F7824), 80);
    for (uint32_t n = 0; n < 16; ++n) o.h(W::g(0x800CA6F0 + 2 * (n + 1)), 1u << n);
    const uint32_t directions[4] = {0x800, 0x400, 0x200, 0x100};
    for (uint32_t n = 16; n < 20; ++n) o.h(W::g(0x800CA6F0 + 2 * (n + 1)), directions[n - 16]);
    // The scene's eight layers: record, list head, positions, map word.
    for (uint32_t k = 0; k < 8; ++k) {
        const uint32_t e = W::g(0x800A3280 + 20 * k);
        o.w(e, 0x80156AD0 + 72 * k);
        o.w(e + 4, 0x80156A90 + 8 * k);
        o.w(e + 8, 0x8015D690);
        o.w(e + 12, 0x8015D6B8 + 4 * k);
        o.w(e + 16, 0x80257708 + 4 * k);
    }
    // The first title screen's scrolling text: an empty line, then the end.
    o.b(W::g(0x800B4D51), 0xFF);
    // Every arena's scene.
    uint32_t next = kRecords;
    for (uint32_t arena = 0; arena < 64; ++arena) {
        o.w(W::g(0x800F94A0 + 4 * arena), next);
        next = write_scene(o, next);
    }
    return rom;
}

}  // namespace game_image
