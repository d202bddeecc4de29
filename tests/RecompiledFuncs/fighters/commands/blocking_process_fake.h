#pragma once
// func_8007F628 as its text has it: another process with id 0x125 (for
// player 1's object) or 0x126 (any other) that owns the current process's
// object; v0 = 0x8000 with that process in the current +0x420, else 0x4000.
#include "fakes.h"
#include "game_memory.h"

extern "C" void func_8007F628(uint8_t* rdram, zrv_context* ctx) {
    kit::fakes().enter("func_8007F628", rdram, ctx);
    const uint32_t self = zrv::mem_wu(rdram, kit::addr::kProcessCurrent);
    const uint32_t object = zrv::mem_wu(rdram, self + 0x418);
    const uint32_t id = object == zrv::mem_wu(rdram, kit::addr::kPlayer1Object) ? 0x125 : 0x126;
    uint32_t v = 0x4000;
    for (uint32_t r = zrv::mem_wu(rdram, kit::addr::kProcessListHead); r != 0 && v != 0x8000; r = zrv::mem_wu(rdram, r)) {
        if (r != self && zrv::mem_hu(rdram, r + 0x40C) == id && zrv::mem_wu(rdram, r + 0x418) == object) {
            zrv::mem_wu(rdram, self + 0x420) = r;
            v = 0x8000;
        }
    }
    kit::fakes().leave("func_8007F628", ctx);
    ctx->r2 = v;
}
