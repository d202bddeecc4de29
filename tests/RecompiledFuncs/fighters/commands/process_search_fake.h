#pragma once
// func_8005A614 as its text has it: the first process of the active list
// other than the current one whose id AND a1 equals a0 AND a1; 0 for none.
#include "fakes.h"
#include "game_memory.h"

extern "C" void func_8005A614(uint8_t* rdram, zrv_context* ctx) {
    kit::fakes().enter("func_8005A614", rdram, ctx);
    const uint32_t self = zrv::mem_wu(rdram, kit::addr::kProcessCurrent);
    const uint32_t mask = uint32_t(ctx->r5) & 0xFFFF, id = uint32_t(ctx->r4) & mask;
    uint32_t found = 0;
    for (uint32_t r = zrv::mem_wu(rdram, kit::addr::kProcessListHead); r != 0 && found == 0;
         r = zrv::mem_wu(rdram, r)) {
        if (r != self && (zrv::mem_hu(rdram, r + 0x40C) & mask) == id) {
            found = r;
        }
    }
    kit::fakes().leave("func_8005A614", ctx);
    ctx->r2 = found;
}
