#pragma once
// Guest addresses of the match flow's globals: who plays, the rounds, the
// clock, the ladder and the computer level (sign-extended, as loaded).
#include <cstdint>

#include "game/common/game_data.h"
#include "recompiled/funcs.h"

namespace recompiled::game::match {

inline constexpr int32_t kPlaying = 1;
inline constexpr int32_t kFullHealth = 166;

// Display objects' tags.
inline constexpr int32_t kNewTextTag = 2049;
inline constexpr int32_t kFightTag = 256;
inline constexpr int32_t kWholeTag = 0xFFFF;

// Yes/no answers.
inline constexpr int32_t kYes = 0x8000;
inline constexpr int32_t kNo = 0x4000;

// Nobody plays any more: phase 11 (match over), the match not running,
// no ladder, level 0 and both players out.
inline void leave_match(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_HU(0, data::game_state) = 11;
    MEM_HU(0, data::hud_ready) = 0;
    func_8003A770(rdram, ctx);
    MEM_H(0, data::cpu_level) = 0;
    MEM_HU(0, data::side_state_p1) = 0;
    MEM_HU(0, data::side_state_p2) = 0;
}

}  // namespace recompiled::game::match
