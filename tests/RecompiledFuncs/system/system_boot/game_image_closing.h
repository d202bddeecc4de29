#pragma once
// The boot image's part for the closing sequence that ends a won ladder:
// the large figure's overlay, the thrower's schedule and the item grid
// that follows the text pages, and the title loop's text after it.
#include <cstdint>

#include "game_image_fight.h"
#include "game_image_selection.h"

namespace game_image {

namespace closing {

using W = sound_game::Writer;

// Overlay 14, loaded into the shared overlay area: the large figure's
// script (one frame reference and the end), the reference, its frame
// record, and the list of the figure's parts (one data block and the end).
inline constexpr uint32_t kOverlayRom = 0xAF8000;
inline constexpr uint32_t kFigureScript = 0x803E1540;
inline constexpr uint32_t kFigureReference = 0x803E1560;
inline constexpr uint32_t kFigureFrame = 0x803E1570;
inline constexpr uint32_t kParts = 0x803E15D0;
inline constexpr uint32_t kPart = 0x803E15E0;
// The thrower's tick marks: three marks, so two figures, then the end.
inline constexpr uint32_t kSchedule = 0x800A61B0;
inline constexpr uint16_t kMarks[] = {0, 20, 40, 0xFFFF};
// The item grid (its text pages before it are the characters' names): 24
// item names, the characters' empty name, every item's entry the scene
// reset back to the title loop, every item's picture the match intro's
// frame and every portrait the grid's marker frame. The limit tables are zero: only item 0 can be chosen.
inline constexpr uint32_t kItems = 24;
inline constexpr uint32_t kItemNames = 0x800A67C4;
inline constexpr uint32_t kItemEntries = 0x800A626C;
inline constexpr uint32_t kTitleLoopReturn = 0x80034528;
inline constexpr uint32_t kPortraits = 0x803E3E18;
// The items' pictures: the match intro's digits are the first ten.
inline constexpr uint32_t kItemPictures = 0x803F190C;
inline constexpr uint32_t kIntroDigits = 10;
// The winner's page of the text pages names the character of the winner's
// fighter object, which the scene reset before the figures freed: the
// large figure (character 31) or a thrown one (0-25) may have it. So the
// closing row of names has all 32 characters' (the fight's part writes
// 0-29).
inline constexpr uint32_t kClosingNames = 0x800B4CD8 + 4 * kCharacters;
// The title loop's title text after the grid: a list of no lines (its
// first entry's text word is the end).
inline constexpr uint32_t kTitleText = 0x800A7428;

inline void write_closing(W& o) {
    using namespace selection;
    write_overlay_entry(o, 14, kOverlayRom);
    const auto at = [](uint32_t address) { return kOverlayRom + (address - kOverlayArea); };
    o.w(at(kFigureScript), kFigureReference);
    o.w(at(kFigureScript) + 4, 0);
    o.w(at(kFigureReference), kFigureFrame);
    write_overlay_frame(o, kOverlayRom, kFigureFrame, 64, 48, kFightPalette);
    o.w(at(kParts), kPart);
    o.w(at(kParts) + 4, 0);
    write_overlay_frame(o, kOverlayRom, kPart, 8, 8, kFightPalette);
    for (uint32_t i = 0; i < std::size(kMarks); ++i) o.h(W::g(kSchedule + 2 * i), kMarks[i]);
    for (uint32_t i = 0; i < kItems; ++i) {
        o.w(W::g(kItemNames + 4 * i), moves::kName);
        o.w(W::g(kItemEntries + 4 * i), kTitleLoopReturn);
        if (i >= kIntroDigits) o.w(rom_of(kItemPictures + 4 * i), kIntroFrame);
    }
    for (uint32_t c = 30; c < kCharacters; ++c) o.w(W::g(kClosingNames + 4 * c), moves::kName);
    o.w(W::g(kTitleText), 0xFFFFFFFF);
    for (uint32_t c = 0; c < kCharacters; ++c) o.w(kGridOverlayRom + (kPortraits + 4 * c - kOverlayArea), kMarkerFrame);
}

}  // namespace closing

}  // namespace game_image
