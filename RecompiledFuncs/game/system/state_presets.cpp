// The game-state presets of game start.
#include "game/common/game_data.h"
#include "recompiled/funcs.h"

using namespace recompiled::game::data;

// Presets: of the game state it sets, only the effects-off halfword
// 0x8025761C and the suspend flag 0x80257662 are known; both start clear.
ZRV_FUNC void func_80014950(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, effects_off) = 0;
    MEM_H(0, int32_t(0x80257662)) = 0;
}
