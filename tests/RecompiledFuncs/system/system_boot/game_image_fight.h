#pragma once
// The boot image's part for the fighters and the fight.
#include "game_image_records.h"

namespace game_image {

// This part's records lie from here in the empty code range.
inline constexpr uint32_t kFightRecords = 0x80040000;

// Every character's data block (one for all of them), as it lies in ROM and
// in its cache slot: the two animation tables (script offsets from the
// block), one script of eight one-frame segments, its frame record and an
// empty image. The block is the character's two files: the first 0x100
// bytes, then the rest (loaded at block + 0x100).
inline constexpr uint32_t kFighterRom = 0xB00000;
inline constexpr uint32_t kFighterSize = 0x500;
inline constexpr uint32_t kFighterFirstFile = 0x100;
inline constexpr uint32_t kSecondTable = 0x168;
inline constexpr uint32_t kTableEntries = 90;
inline constexpr uint32_t kFighterScript = 0x400;
inline constexpr uint32_t kFighterFrame = 0x480;
inline constexpr uint32_t kFighterImage = 0x4C0;
inline constexpr uint32_t kCharacters = 32;

inline void write_fighter_block(sound_game::Writer& o) {
    const uint32_t d = kFighterRom;
    for (uint32_t n = 0; n < kTableEntries; ++n) {
        o.w(d + 4 * n, kFighterScript);
        o.w(d + kSecondTable + 4 * n, kFighterScript);
    }
    // Eight segments of one frame each, then a jump back to the start.
    uint32_t s = d + kFighterScript;
    for (uint32_t n = 0; n < 8; ++n, s += 8) {
        o.w(s, kFighterFrame);
        o.w(s + 4, 0);
    }
    o.w(s, 1);
    o.w(s + 4, kFighterScript);
    // The frame: the image, 64 high and 48 wide, its anchor at the feet's
    // middle (as a record's offsets and as the frame's anchor words).
    const uint32_t f = d + kFighterFrame;
    o.w(f, kFighterImage);
    o.h(f + 4, 64);
    o.h(f + 6, 48);
    o.h(f + 8, 24);
    o.h(f + 10, 64);
    o.h(f + 12, 64);
    o.h(f + 14, 24);
}

inline void write_fight(sound_game::Writer& o) {
    using W = sound_game::Writer;
    write_fighter_block(o);
    for (uint32_t c = 0; c < kCharacters; ++c) {
        o.w(W::g(0x800A257C + 8 * c), kFighterRom);
        o.w(W::g(0x800A257C + 8 * c + 4), kFighterRom + kFighterFirstFile);
        o.w(W::g(0x800A247C + 8 * c), kFighterRom + kFighterFirstFile);
        o.w(W::g(0x800A247C + 8 * c + 4), kFighterRom + kFighterSize);
        // Every character steps its animation every 4 ticks.
        o.b(W::g(0x800A3790 + c), 4);
    }
    // The demonstration script: characters 0 and 1 on arena 0 for 150 ticks.
    const uint32_t script = W::g(0x800A9C0C);
    o.h(script + 0, 0);
    o.h(script + 2, 0);
    o.h(script + 4, 1);
    o.h(script + 6, 100);
    o.h(script + 8, 220);
    o.h(script + 0x14, 150);
    o.h(script + 24, 0xFFFF);
}

}  // namespace game_image
