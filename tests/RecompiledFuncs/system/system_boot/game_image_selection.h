#pragma once
// The boot image's part for the selection screen.
#include "game_image_records.h"

namespace game_image {

// This part's records lie from here in the empty code range.
inline constexpr uint32_t kSelectionRecords = 0x80030000;

namespace selection {

using W = sound_game::Writer;

// A piece's graphics: a stored asset whose first word is its palette (no
// colours).
inline constexpr uint32_t kPieceGraphics = kSelectionRecords;
inline constexpr uint32_t kPiecePalette = kSelectionRecords + 0x10;
// The maps' mask words.
inline constexpr uint32_t kMaskWords5 = kSelectionRecords + 0x20;
inline constexpr uint32_t kMaskWords6 = kSelectionRecords + 0x30;
// Map records' origin pairs and layout records.
inline constexpr uint32_t kOrigin5 = kSelectionRecords + 0x40;
inline constexpr uint32_t kLayout5 = kSelectionRecords + 0x50;
inline constexpr uint32_t kLayout6 = kSelectionRecords + 0x70;
// The entry list's end word.
inline constexpr uint32_t kListEnd = 0xFFFF;
// The word the layer table's last entry names as its map word: -1, so the
// layer pass ends before layer 7 (see write_scene_layers).
inline constexpr uint32_t kLayersEnd = kSelectionRecords + 0x90;

// A layout record {x, y, graphics, depth}, then one right of every window.
inline void write_layout(W& o, uint32_t at, uint32_t x, uint32_t y) {
    o.h(W::g(at), x);
    o.h(W::g(at + 2), y);
    o.w(W::g(at + 4), kPieceGraphics);
    o.h(W::g(at + 8), 10);
    o.h(W::g(at + 10), 0x7FFF);
}

// The selection scene: its entry list fills the map words of layers 5, 6
// and 7. A map record is the entry's two words and the two words after it
// (its layout records and its mask words), so each entry's first word is
// also the layout address of the entry before it: the origin of layer 6's
// map is layer 5's layout record, and so on. The last entry's map then has
// the list's end word as its layout address, which no list can make even
// (an end word's low half is 0xFFFF), and the walk reads halfwords there:
// that map lies in layer 7, which the pass never reaches (kLayersEnd). The
// word after the end word says the scene has no background image.
inline void write_scene_layers(W& o) {
    const uint32_t d = rom_of(kSelectionScene);
    o.w(d + 24, 0x80257708 + 4 * 5);
    const uint32_t entries[8] = {kOrigin5, 0, kLayout5, kMaskWords5, kLayout6, kMaskWords6, kListEnd, 0};
    for (uint32_t i = 0; i < 8; ++i) o.w(d + 28 + 4 * i, entries[i]);
    o.w(W::g(kLayersEnd), 0xFFFFFFFF);
    o.w(W::g(kPieceGraphics), kPiecePalette);
    // Layer 5's piece at x 0, layer 6's at x 160 (both at y 0).
    o.h(W::g(kOrigin5), 0);
    o.h(W::g(kOrigin5 + 2), 0);
    write_layout(o, kLayout5, 0, 0);
    write_layout(o, kLayout6, 160, 0);
}

// Overlay 12 (the logo) and overlay 8 (the grid's and the marker's
// pictures) load into the shared overlay area from this part's ROM.
inline constexpr uint32_t kOverlayArea = 0x803E1000;
inline constexpr uint32_t kOverlaySize = 0x4000;
inline constexpr uint32_t kLogoOverlayRom = 0xAF0000;
inline constexpr uint32_t kGridOverlayRom = 0xAF4000;
inline constexpr uint32_t kLogo = 0x803E1540;
inline constexpr uint32_t kLockedCell = 0x803E40A4;
inline constexpr uint32_t kMarkerScript = 0x803E3D7C;
inline constexpr uint32_t kMarkerFrame = 0x803E3DA8;
// The cursor's frame in the scene's data set.
inline constexpr uint32_t kCursorFrame = 0x803F4050;

// A frame record in an overlay at ROM `rom` loaded at kOverlayArea: the
// empty image, height and width, and its palette at +12.
inline void write_overlay_frame(W& o, uint32_t rom, uint32_t at, uint32_t h, uint32_t w, uint32_t palette) {
    const uint32_t d = rom + (at - kOverlayArea);
    o.w(d, kEmptyImage);
    o.h(d + 4, h);
    o.h(d + 6, w);
    o.w(d + 12, palette);
}

inline void write_overlay_entry(W& o, uint32_t overlay, uint32_t rom) {
    const uint32_t e = W::g(0x800A27D4 + 24 * overlay);
    o.w(e, rom);
    o.w(e + 4, rom + kOverlaySize);
    o.w(e + 8, kOverlayArea);
}

// The grid: two rows of six cells, values 0-11 by index; cells 8 and 9 are
// the two that may be disabled (descriptor numbers 1 and 2, enabled by the
// halfwords 0x80257658 and 0x80257656).
inline constexpr uint32_t kColumns = 6;
inline constexpr uint32_t kCells = 12;
inline constexpr uint32_t kCellFrame = kSelectionRecords + 0x100;
inline constexpr uint32_t kCellPalette = kSelectionRecords + 0x120;
inline constexpr uint32_t kStart1 = kSelectionRecords + 0x140;
inline constexpr uint32_t kStart2 = kSelectionRecords + 0x150;
inline constexpr uint32_t kMarkFrame = kSelectionRecords + 0x160;
inline constexpr uint32_t kMarkTable = kSelectionRecords + 0x180;

inline uint32_t cell_x(uint32_t n) { return 34 * (n % kColumns) + 57; }
inline uint32_t cell_y(uint32_t n) { return 45 * (n / kColumns) + 14; }

inline void write_grid(W& o) {
    o.w(W::g(kCellFrame), kEmptyImage);
    o.h(W::g(kCellFrame + 4), 32);
    o.h(W::g(kCellFrame + 6), 32);
    o.w(W::g(kCellFrame + 12), kCellPalette);
    for (uint32_t n = 0; n < kCells; ++n) {
        const uint32_t e = W::g(0x800A2940 + 12 * n);
        o.w(e, n == 8 ? 1 : n == 9 ? 2 : kCellFrame);
        o.h(e + 4, cell_x(n));
        o.h(e + 6, cell_y(n));
        o.h(e + 8, n);
        // Zoom offsets from the grid's centre (160, 110).
        o.h(W::g(0x800A2CB4 + 4 * n), cell_x(n) - 160);
        o.h(W::g(0x800A2CB4 + 4 * n + 2), cell_y(n) - 110);
        // Moves: the row above or below, the cell left or right.
        const uint32_t c = n % kColumns;
        o.h(W::g(0x800A2DCC + 2 * n), n >= kColumns ? n - kColumns : n);
        o.h(W::g(0x800A2E04 + 2 * n), n < kColumns ? n + kColumns : n);
        o.h(W::g(0x800A2E3C + 2 * n), c == 0 ? n : n - 1);
        o.h(W::g(0x800A2E74 + 2 * n), c == kColumns - 1 ? n : n + 1);
        // A chosen cell keeps the cell's palette.
        o.w(W::g(0x800A2EAC + 4 * n), kCellPalette);
    }
    // The small descriptors 1 and 2 with their enable halfwords.
    o.w(W::g(0x800A2A94 + 8), kCellFrame);
    o.w(W::g(0x800A2A94 + 12), 0x80257658);
    o.w(W::g(0x800A2A94 + 16), kCellFrame);
    o.w(W::g(0x800A2A94 + 20), 0x80257656);
    // Edges: the top row, the bottom row, the first and the last column.
    const uint16_t up[] = {0, 1, 2, 3, 4, 5, 0xFFFF}, down[] = {6, 7, 8, 9, 10, 11, 0xFFFF};
    const uint16_t left[] = {0, 6, 0xFFFF}, right[] = {5, 11, 0xFFFF};
    for (uint32_t i = 0; i < 7; ++i) o.h(W::g(0x800A2D94 + 2 * i), up[i]), o.h(W::g(0x800A2DA4 + 2 * i), down[i]);
    for (uint32_t i = 0; i < 3; ++i) o.h(W::g(0x800A2DB4 + 2 * i), left[i]), o.h(W::g(0x800A2DC0 + 2 * i), right[i]);
    // Fourteen frame rectangles: a line above and below each row, one left
    // of each column and one right of the last.
    for (uint32_t i = 0; i < 14; ++i) {
        const uint32_t r = W::g(0x800A2D24 + 8 * i);
        if (i < 4) {
            o.h(r, 40), o.h(r + 2, 12 + 45 * (i / 2) + 34 * (i % 2)), o.h(r + 4, 204), o.h(r + 6, 2);
        } else {
            o.h(r, 40 + 34 * ((i - 4) % 7)), o.h(r + 2, 12 + 45 * ((i - 4) / 7)), o.h(r + 4, 2), o.h(r + 6, 34);
        }
    }
    // The overlays: the logo; the locked cell, the marker's frame and its
    // script (one frame, then the end).
    write_overlay_entry(o, 12, kLogoOverlayRom);
    write_overlay_entry(o, 8, kGridOverlayRom);
    write_overlay_frame(o, kLogoOverlayRom, kLogo, 48, 160, kCellPalette);
    write_overlay_frame(o, kGridOverlayRom, kLockedCell, 32, 32, kCellPalette);
    write_overlay_frame(o, kGridOverlayRom, kMarkerFrame, 16, 16, kCellPalette);
    o.w(kGridOverlayRom + (kMarkerScript - kOverlayArea), kMarkerFrame);
    o.w(kGridOverlayRom + (kMarkerScript - kOverlayArea) + 4, 0);
    // The cursor's frame; the mark under it, one frame record for every
    // entry of the animation table.
    write_picture(o, kCursorFrame);
    o.w(rom_of(kCursorFrame) + 12, kCellPalette);
    o.w(W::g(kMarkFrame), kEmptyImage);
    o.h(W::g(kMarkFrame + 4), 10);
    o.h(W::g(kMarkFrame + 6), 10);
    // The table is also the texts' font 0 (characters from 33 up): every
    // glyph of it, and of fonts 1 and 2, is that frame.
    for (uint32_t font = 0; font < 3; ++font) o.w(W::g(0x800A1890 + 4 * font), kMarkTable);
    for (uint32_t c = 33; c < 127; ++c) o.w(W::g(kMarkTable + 4 * (c - 33)), kMarkFrame);
}

// The two selectors of a one-on-one: player 1 starts on the first cell,
// player 2 on the last of the top row; both move with the game's direction
// bits and confirm with any of the buttons 0x00FC.
inline void write_selectors(W& o) {
    struct Side {
        uint32_t entry, input, choice, start, column, tag, preview;
    } sides[2] = {{0x800A2AAC, 0x8014C376, 0x8016997C, kStart1, 0, 0x802, 0x21},
                  {0x800A2ADC, 0x8014C374, 0x80169C20, kStart2, 5, 0x803, 0x22}};
    for (const Side& s : sides) {
        const uint32_t e = W::g(s.entry);
        o.w(e + 0x04, 0x800B41D0);
        o.w(e + 0x08, s.input);
        o.w(e + 0x0C, s.choice);
        // The first preview's routine idles: it is made before the cursor
        // is in the grid list, so the preview routine could not build its
        // object from the list link its animation cursor names.
        o.w(e + 0x14, 0x8006D628);
        o.w(e + 0x18, s.start);
        o.h(e + 0x1C, 0x00FC);
        o.h(e + 0x24, s.tag);
        o.h(e + 0x26, 36);
        o.h(e + 0x28, s.preview);
        o.h(e + 0x2A, s.column == 0 ? 40 : 280);
        o.h(e + 0x2C, 20);
        o.h(e + 0x2E, 0);
        o.h(W::g(s.start + 4), s.column);
        o.h(W::g(s.start + 6), 0);
        o.h(W::g(s.start + 8), s.column);
    }
    // Each selector's bit in the announced mask (ids 13 and 14).
    o.h(W::g(0x800A2F0E + 2 * 13), 1);
    o.h(W::g(0x800A2F0E + 2 * 14), 2);
}

}  // namespace selection

inline void write_selection(sound_game::Writer& o) {
    selection::write_scene_layers(o);
    selection::write_grid(o);
    selection::write_selectors(o);
    // The match flow of match kind 0 (one-on-one).
    o.w(sound_game::Writer::g(0x800A758C), 0x800374BC);
}

}  // namespace game_image
