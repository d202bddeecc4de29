#pragma once
// The boot image's part for a match's start and end: the announcement a
// fight's start may show by chance, and the continue countdown's scene
// (scene 32, whose descriptor the countdown names at 0x803F0FE8, in the
// scene data set every scene uses), its texts and its colour cycle, and the
// code screen the game shows when a match is over.
#include <cstdint>

#include "game_image_records.h"
#include "game_image_stage.h"

namespace game_image {

// This part's records lie here in the empty code range.
inline constexpr uint32_t kMatchRecords = 0x8004C000;

namespace match {
inline constexpr uint32_t kCountdownScene = 0x803F0FE8;
// The countdown's screen is drawn with a camera at the screen's origin: its
// command list walks the main object list (the texts and the digit join it)
// so that they slide by their speeds. The image's choice: a screen camera.
inline constexpr uint32_t kScreenCamera = kMatchRecords;
inline constexpr uint32_t kScreenCommands = kMatchRecords + 0x10;
// The scene's table of base speeds (zero) and its output list (no entries).
inline constexpr uint32_t kBaseSpeeds = kMatchRecords + 0x40;
inline constexpr uint32_t kSceneOutput = kMatchRecords + 0x80;
// The countdown's texts: a 16-byte text style and what follows it (a
// format or a string). The style is the image's: font 0, centred, no
// delay, the standard palette.
inline constexpr uint32_t kStyle = 0x800B4128;
inline constexpr uint32_t kNumberRecords[2] = {0x800B40D4, 0x800B40B8};
inline constexpr uint32_t kCaptions[2] = {0x800B40F0, 0x800B410C};
inline constexpr uint32_t kGlyphPalette = 0x800B90D0;
// The colour cycle of the countdown's process 256: the standard palette, a
// step every 4 ticks, two colours.
inline constexpr uint32_t kCycle = 0x800B4198;
// The announcement's four entries: a character number and a list of ten
// lines. The image's choice: characters 1 to 4 (none has a companion), each
// line an empty string.
inline constexpr uint32_t kAnnouncements = 0x800A7D14;
inline constexpr uint32_t kAnnouncementLines = kMatchRecords + 0x100;
inline constexpr uint32_t kEmptyLine = kMatchRecords + 0x140;
// The code screen's six slots: the address of each slot's press flag (the
// first six of the halfwords the screen clears every tick), the buttons
// that step it (none: the image's row is not changed by the pads) and the
// stored sequence, ended by 0xFFFF (the image's own: 1 to 6).
inline constexpr uint32_t kSlotFlags = 0x800A74F0, kSlotMasks = 0x800A7518, kSequence = 0x800A74E0;
inline constexpr uint32_t kFlags[6] = {0x80257738, 0x8025773A, 0x80257740, 0x80257742, 0x80257748, 0x8025774A};
}  // namespace match

inline void write_text_style(sound_game::Writer& o, uint32_t at) {
    o.w(sound_game::Writer::g(at + 8), match::kGlyphPalette);
}

inline void write_string(sound_game::Writer& o, uint32_t at, const char* text) {
    for (uint32_t i = 0; text[i] != 0; ++i) o.b(sound_game::Writer::g(at + i), uint8_t(text[i]));
}

inline void write_match(sound_game::Writer& o) {
    using W = sound_game::Writer;
    using namespace match;
    // Scene 32: black, view 0, floor 200, the empty set-up routine, no
    // entries and no background image.
    const uint32_t d = rom_of(kCountdownScene);
    o.h(d + 4, 200);
    o.w(d + 12, kEmptyRoutine);
    o.w(d + 16, kBaseSpeeds);
    o.w(d + 20, kScreenCommands);
    o.w(d + 24, kSceneOutput);
    o.w(d + 28, 0xFFFF);
    o.w(W::g(kScreenCommands), kScreenCamera);
    o.w(W::g(kScreenCommands + 4), kObjectList);
    // The continue count, each side's caption and the side texts (an empty
    // string each: the screen's texts are the image's choice).
    write_text_style(o, kStyle);
    for (uint32_t side = 0; side < 2; ++side) {
        write_text_style(o, kNumberRecords[side]);
        write_string(o, kNumberRecords[side] + 16, "%d");
        write_text_style(o, kCaptions[side]);
        write_string(o, kCaptions[side] + 16, side == 0 ? "1P" : "2P");
    }
    for (uint32_t e = 0; e < 4; ++e) {
        o.h(W::g(kAnnouncements + 8 * e), uint16_t(e + 1));
        o.w(W::g(kAnnouncements + 8 * e + 4), kAnnouncementLines);
    }
    for (uint32_t n = 0; n < 10; ++n) o.w(W::g(kAnnouncementLines + 4 * n), kEmptyLine);
    for (uint32_t i = 0; i < 6; ++i) {
        o.w(W::g(kSlotFlags + 4 * i), kFlags[i]);
        o.w(W::g(kSlotMasks + 4 * i), 0);
        o.h(W::g(kSequence + 2 * i), uint16_t(i + 1));
    }
    o.h(W::g(kSequence + 12), 0xFFFF);
    o.w(W::g(kCycle), kGlyphPalette);
    o.h(W::g(kCycle + 4), 4);
    o.h(W::g(kCycle + 6), 0x7801);
    o.h(W::g(kCycle + 8), 0x03FF);
}

}  // namespace game_image
