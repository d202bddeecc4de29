#pragma once
// The boot image's part for the fighters and the fight.
#include "game_image_records.h"

namespace game_image {

// This part's records lie from here in the empty code range.
inline constexpr uint32_t kFightRecords = 0x80040000;

inline void write_fight(sound_game::Writer& o) {
    (void)o;
}

}  // namespace game_image
