#pragma once
// The running process and its owner object, as the fighter code reads them,
// the distance between the two fighters, and the search for another
// process by id.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "recompiled/funcs.h"

namespace recompiled::game {

inline gpr current_process(uint8_t* rdram) {
    return MEM_W(0, data::process_current);
}

inline gpr current_owner(uint8_t* rdram) {
    return MEM_W(data::GameProcess::owner, current_process(rdram));
}

// |v| of a 32-bit value.
inline gpr abs32(gpr v) {
    return SIGNED(v) < 0 ? SUB32(0, v) : v;
}

// The distance of the current owner from its opponent: the integer x
// halves, as signed values.
inline gpr fighter_distance(uint8_t* rdram) {
    const gpr p = current_process(rdram);
    return abs32(SUB32(MEM_H(0x14, MEM_W(data::GameProcess::owner, p)), MEM_H(0x14, MEM_W(data::GameProcess::opponent, p))));
}

// Another process with exactly `id` (func_8005A614 with the mask 0xFFFF),
// or 0.
inline gpr find_other_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t id) {
    ctx->r4 = id;
    ctx->r5 = 0xFFFF;
    func_8005A614(rdram, ctx);
    return ctx->r2;
}

}  // namespace recompiled::game
