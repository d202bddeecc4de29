#pragma once
// The shared overlay area: overlay_in_use holds the number of the overlay
// loaded there, 255 when the area is free. Routines that show an overlay's
// pictures wait tick by tick until it is free, load theirs and free it
// again when done.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_calls.h"
#include "recompiled/funcs.h"

namespace recompiled::game {

inline constexpr uint32_t kOverlayFree = 255;

inline void wait_and_load_overlay(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t overlay) {
    while (MEM_BU(0, data::overlay_in_use) != kOverlayFree) {
        sleep_ticks(rdram, ctx, 1);
    }
    call1(rdram, ctx, func_800061DC, overlay);
}

inline void free_overlay_area(uint8_t* rdram) {
    MEM_B(0, data::overlay_in_use) = kOverlayFree;
}

}  // namespace recompiled::game
