#pragma once
// Fakes for the flash reaction's scenarios, over the real process pool:
// the fighter's own companion (the kind-293/294 process of the same object,
// found with the real search) and the own palette put back. Include in one
// source file per test program.
#include <cstdint>

#include "records.h"
#include "recompiled/funcs.h"

extern "C" void func_8007F628(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t self = zrv::mem_wu(rdram, kit::addr::kProcessCurrent);
    const uint32_t owner = zrv::mem_wu(rdram, self + kit::proc::kOwner);
    ctx->r4 = owner == zrv::mem_wu(rdram, kit::addr::kPlayer1Object) ? 293 : 294;
    ctx->r5 = 0xFFFF;
    func_8005A614(rdram, ctx);
    if (ctx->r2 != 0 && zrv::mem_wu(rdram, uint32_t(ctx->r2) + kit::proc::kOwner) == owner) {
        zrv::mem_wu(rdram, self + 0x420) = uint32_t(ctx->r2);
        ctx->r2 = 0x8000;
    } else {
        ctx->r2 = 0x4000;
    }
}

// Run as the fighter: clears the flash bit of its control bits.
extern "C" void func_80073AF8(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t self = zrv::mem_wu(rdram, kit::addr::kProcessCurrent);
    const uint32_t fighter = zrv::mem_wu(rdram, self + kit::proc::kWord440);
    zrv::mem_hu(rdram, fighter + kit::fighter::kControlBits) &= ~0x20;
}
