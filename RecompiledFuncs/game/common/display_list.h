#pragma once
// The display list the game is building: the word that points at its end,
// and the append of one 8-byte command as the game's routines inline it
// (t0 is left holding the command's address).
#include "game/common/game_data.h"
#include "zrv/forms.h"

namespace recompiled::game {

inline void append_command(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t w0, uint32_t w1) {
    ctx->r8 = MEM_W(0, data::dl_cursor);
    MEM_W(0, data::dl_cursor) = ADD32(ctx->r8, 8);
    MEM_W(0, ctx->r8) = S32(w0);
    MEM_W(4, ctx->r8) = S32(w1);
}

}  // namespace recompiled::game
