#pragma once
// The boot image's part for the fight arenas: their stage limits and view,
// and the frame's command list that walks (moves and draws) the fighters'
// display list relative to a camera.
#include <cstdint>

#include "game_image_records.h"

namespace game_image {

// This part's records lie here in the empty code range.
inline constexpr uint32_t kStageRecords = 0x80048000;

// The arenas fights run on: those the attract loop's demonstration fight
// draws (0-28), but 24, the first title screen's (its scene stays the
// screen's; a fight drawn on it holds both fighters at the screen's left
// wall). The screens have the others.
inline constexpr uint32_t kTitleArena = 24;
inline bool is_fight_arena(uint32_t arena) {
    return arena <= 28 && arena != kTitleArena;
}

// A one-screen stage centred on x 0: no Part gives a versus fight's start
// positions, and the fight set-up makes both fighters at x 0. The walls
// lie at the left limit and 319 past the right limit (the limits are the
// smallest and largest camera x), so with both limits at -160 the camera
// stays at the view's -160, the screen shows x -160 to 159 and the main
// loop keeps fighters between x -114 and 121. The spacing process then
// pushes the two fighters apart, 24 to either side of the middle.
inline constexpr int16_t kStageView = -160;
inline constexpr int16_t kStageLeft = -160;
inline constexpr int16_t kStageRight = -160;

// The camera the fighters' list is walked with: x and y halfwords. The
// stage's camera never moves (both limits are the view), so the record is
// fixed data: the view's x and the view's y of 0.
inline constexpr uint32_t kFightCamera = kStageRecords;
// The frame's command list of a fight arena: {kind, value} pairs ended by
// kind 0. A kind that is not -1 is a camera record, the value a display
// list head walked relative to it (func_80001498: positions follow the
// speeds, then the records are drawn); a kind of -1 calls the routine at
// the value. One entry: the main object list, which holds the fighters.
inline constexpr uint32_t kFightCommands = kStageRecords + 0x10;
inline constexpr uint32_t kObjectList = 0x80156A70;

// A fight arena's scene at ROM offset d: the view and limits above and the
// fight's command list.
inline void write_stage(sound_game::Writer& o, uint32_t d) {
    o.h(d + 6, uint16_t(kStageView));
    o.h(d + 8, uint16_t(kStageLeft));
    o.h(d + 10, uint16_t(kStageRight));
    o.w(d + 20, kFightCommands);
}

inline void write_frame_commands(sound_game::Writer& o) {
    using W = sound_game::Writer;
    o.h(W::g(kFightCamera), uint16_t(kStageView));
    o.h(W::g(kFightCamera + 2), 0);
    o.w(W::g(kFightCommands), kFightCamera);
    o.w(W::g(kFightCommands + 4), kObjectList);
    o.w(W::g(kFightCommands + 8), 0);
}

}  // namespace game_image
