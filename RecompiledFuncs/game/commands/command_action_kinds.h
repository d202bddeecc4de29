#pragma once
// The action kinds of a command entry (0-7): the action routine each one
// calls with the move routine; every one ends the command process.
#include "recompiled/funcs.h"

namespace recompiled::game {

// Calls the action of `kind` (0-7) with `routine`; other kinds fall to the
// jump table's guard with the caller's name, jump and table.
inline void perform_action(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t kind, int32_t routine, const char* func,
                           uint32_t jump, uint32_t table) {
    switch (kind) {
        case 0:
        case 1:
            ctx->r4 = kind;
            ctx->r5 = routine;
            func_8004FDDC(rdram, ctx);
            return;
        case 2: ctx->r4 = routine; func_8004FCB4(rdram, ctx); return;
        case 3:
        case 6:
        case 7: ctx->r4 = routine; func_8004FD50(rdram, ctx); return;
        case 4: ctx->r4 = routine; func_8004FC78(rdram, ctx); return;
        case 5: ctx->r4 = routine; func_8004FBF8(rdram, ctx); return;
        default: switch_error(func, jump, table);
    }
}

}  // namespace recompiled::game
