#pragma once
// What process routines ask of the scheduler most: the running process's
// record and a sleep of a number of passes.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "recompiled/funcs.h"

namespace recompiled::game {

inline int32_t current_process(uint8_t* rdram) {
    return MEM_W(0, data::process_current);
}

inline void sleep_ticks(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint64_t ticks) {
    ctx->r4 = ticks;
    func_8005A88C(rdram, ctx);
}

}  // namespace recompiled::game
