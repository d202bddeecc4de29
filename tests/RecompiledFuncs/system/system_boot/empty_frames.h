#pragma once
// What the test programs' main loops share: an empty frame built whenever
// the frame scheduler has prepared a buffer (its first command is the
// scheduler's, then the end of the list), and the game's whole function
// table as the runtime's sections (threads' entries, the synthesizer's
// nodes and clients are reached by address).
#include "hooks/hook_points.h"
#include "hooks/overlay_table.h"
#include "recompiled/funcs.h"
#include "recompiled/function_table.h"

namespace boot_game {

inline void submit_empty_frame(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        func_80081230(rdram, ctx);
        if (ctx->r2 == 0) {
            break;
        }
        game_yield(rdram);
    }
    ctx->r8 = MEM_W(0, S32(0x80169C54));
    MEM_W(8, ctx->r8) = S32(0xDF000000);
    MEM_W(12, ctx->r8) = 0;
    MEM_W(0, S32(0x80169C54)) = ADD32(ctx->r8, 16);
    func_800812D8(rdram, ctx);
}

inline void register_function_table() {
    hooks::overlays::register_overlay_sections(recompiled::function_lists());
}

}  // namespace boot_game
