#pragma once
// The boot image's part for the fighters and the fight.
#include "game_image_records.h"

namespace game_image {

// This part's records lie from here in the empty code range.
inline constexpr uint32_t kFightRecords = 0x80040000;
// A palette of no colours (count word, 256 colours: all zero) for every
// picture and fighter of this part.
inline constexpr uint32_t kFightPalette = kFightRecords;
// A table of no entries (256 zero words) for every character's computer
// reactions (no reaction to any action).
inline constexpr uint32_t kNoReactions = kFightRecords + 0x400;

// Every character's data block (one for all of them), as it lies in ROM and
// in its cache slot: the character's two files, the image data (0x100 bytes,
// empty) and at block + 0x100 the animation data: the two animation tables
// (script offsets from the animation data), one script of eight one-frame
// segments, the frame reference they name, its frame record and an empty
// image.
inline constexpr uint32_t kFighterRom = 0xB00000;
inline constexpr uint32_t kFighterFirstFile = 0x100;
inline constexpr uint32_t kFighterSize = kFighterFirstFile + 0x500;
inline constexpr uint32_t kSecondTable = 0x168;
inline constexpr uint32_t kTableEntries = 90;
inline constexpr uint32_t kFighterScript = 0x400;
inline constexpr uint32_t kFighterReference = 0x460;
inline constexpr uint32_t kFighterFrame = 0x480;
inline constexpr uint32_t kFighterImage = 0x4C0;
inline constexpr uint32_t kCharacters = 32;

inline void write_fighter_block(sound_game::Writer& o) {
    const uint32_t d = kFighterRom + kFighterFirstFile;
    for (uint32_t n = 0; n < kTableEntries; ++n) {
        o.w(d + 4 * n, kFighterScript);
        o.w(d + kSecondTable + 4 * n, kFighterScript);
    }
    // Eight segments of one frame each, then a jump back to the start.
    uint32_t s = d + kFighterScript;
    for (uint32_t n = 0; n < 8; ++n, s += 8) {
        o.w(s, kFighterReference);
        o.w(s + 4, 0);
    }
    o.w(s, 1);
    o.w(s + 4, kFighterScript);
    // The frame reference the script's words name.
    o.w(d + kFighterReference, kFighterFrame);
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

// The match intro's pictures and scripts in the scene data set (the intro
// loads its stage from that set): every picture block an empty picture,
// every script one frame and its end, every digit the same frame.
inline constexpr uint32_t kIntroFrame = 0x803F1840;

inline void write_intro(sound_game::Writer& o) {
    for (uint32_t block : {kIntroFrame, 0x803F16C0u, 0x803F1718u, 0x803F17B8u, 0x803F1870u, 0x803F1880u, 0x803F18FCu,
                           0x803F196Cu}) {
        write_picture(o, block);
        o.w(rom_of(block) + 12, kFightPalette);
    }
    for (uint32_t script : {0x803F15F8u, 0x803F161Cu, 0x803F1654u}) o.w(rom_of(script), kIntroFrame);
    for (uint32_t d = 0; d < 10; ++d) {
        o.w(rom_of(0x803F1694 + 4 * d), kIntroFrame);
        o.w(rom_of(0x803F190C + 4 * d), kIntroFrame);
    }
    // The code entry's change flags: position i changes while its halfword
    // (one of those the entry clears every tick) is set.
    const uint32_t flags[6] = {0x80257738, 0x80257740, 0x80257748, 0x8025773A, 0x80257742, 0x8025774A};
    for (uint32_t i = 0; i < 6; ++i) o.w(sound_game::Writer::g(0x800A618C + 4 * i), flags[i]);
}

// The fight-start picture: overlay 4 (loaded into the overlay area from
// 0x803E1000) holds its frame record and its closing script (the frame and
// its end); the start announcer's helper 11 is the routine that shows it
// and lets the fighters start (func_8002DBAC).
inline constexpr uint32_t kStartPictureRom = 0xB01000;
inline constexpr uint32_t kStartPictureRam = 0x803E1000;
inline constexpr uint32_t kStartPictureSize = 0x1000;

inline void write_start_picture(sound_game::Writer& o) {
    using W = sound_game::Writer;
    const uint32_t e = W::g(0x800A27D4 + 24 * 4);
    o.w(e, kStartPictureRom);
    o.w(e + 4, kStartPictureRom + kStartPictureSize);
    o.w(e + 8, kStartPictureRam);
    const uint32_t frame = kStartPictureRom + (0x803E1568 - kStartPictureRam);
    o.w(frame, kEmptyImage);
    o.h(frame + 4, 8);
    o.h(frame + 6, 8);
    o.w(frame + 12, kFightPalette);
    const uint32_t script = kStartPictureRom + (0x803E1540 - kStartPictureRam);
    o.w(script, 0x803E1568);
    o.w(W::g(0x800A5590 + 4 * 11), 0x8002DBAC);
}

inline void write_fight(sound_game::Writer& o) {
    using W = sound_game::Writer;
    write_fighter_block(o);
    write_intro(o);
    for (uint32_t c = 0; c < kCharacters; ++c) {
        o.w(W::g(0x800A257C + 8 * c), kFighterRom);
        o.w(W::g(0x800A257C + 8 * c + 4), kFighterRom + kFighterFirstFile);
        o.w(W::g(0x800A247C + 8 * c), kFighterRom + kFighterFirstFile);
        o.w(W::g(0x800A247C + 8 * c + 4), kFighterRom + kFighterSize);
        // Every character steps its animation every 4 ticks.
        o.b(W::g(0x800A3790 + c), 4);
    }
    for (uint32_t c = 0; c < kCharacters; ++c) o.w(W::g(0x800A96D4 + 4 * c), kNoReactions);
    // The fighters' helper processes (the table up to the message table
    // after it): each ends at once (func_8005A69C).
    for (uint32_t a = 0x800A5590; a < 0x800A56CC; a += 4) o.w(W::g(a), 0x8005A69C);
    write_start_picture(o);
    // The fighters' palette banks (the base banks, the flag bank among them,
    // and the other banks): all the one palette.
    for (uint32_t a = 0x800A3660; a < 0x800A3760; a += 4) o.w(W::g(a), kFightPalette);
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
