#pragma once
// The running process and its owner object, as the fighter code reads them,
// and the distance between the two fighters.
#include "game/common/game_addresses.h"
#include "recompiled/funcs.h"

namespace recompiled::game {

inline gpr current_process(uint8_t* rdram) {
    return MEM_W(0, kProcessCurrent);
}

inline gpr current_owner(uint8_t* rdram) {
    return MEM_W(kProcOwner, current_process(rdram));
}

// |v| of a 32-bit value.
inline gpr abs32(gpr v) {
    return SIGNED(v) < 0 ? SUB32(0, v) : v;
}

// The distance of the current owner from its opponent: the integer x
// halves, as signed values.
inline gpr fighter_distance(uint8_t* rdram) {
    const gpr p = current_process(rdram);
    return abs32(SUB32(MEM_H(0x14, MEM_W(kProcOwner, p)), MEM_H(0x14, MEM_W(kProcOpponent, p))));
}

}  // namespace recompiled::game
