#pragma once
// The running process and its owner object, as the fighter code reads them.
#include "game/game_addresses.h"
#include "recompiled/funcs.h"

namespace recompiled::game {

inline gpr current_process(uint8_t* rdram) {
    return MEM_W(0, kProcessCurrent);
}

inline gpr current_owner(uint8_t* rdram) {
    return MEM_W(kProcOwner, current_process(rdram));
}

}  // namespace recompiled::game
