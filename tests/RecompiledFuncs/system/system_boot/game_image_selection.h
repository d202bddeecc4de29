#pragma once
// The boot image's part for the selection screen.
#include "game_image_records.h"

namespace game_image {

// This part's records lie from here in the empty code range.
inline constexpr uint32_t kSelectionRecords = 0x80030000;

inline void write_selection(sound_game::Writer& o) {
    (void)o;
}

}  // namespace game_image
