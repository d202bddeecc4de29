#pragma once
// A recording fake of the runtime's address translation: the identity
// below the 512 MiB window, as the runtime's.
#include "fakes.h"

extern "C" void osVirtualToPhysical_zrv(uint8_t* rdram, zrv_context* ctx) {
    ::kit::fakes().enter("osVirtualToPhysical_zrv", rdram, ctx);
    const uint32_t a = uint32_t(ctx->r4) & 0x1FFFFFFF;
    ::kit::fakes().leave("osVirtualToPhysical_zrv", ctx);
    ctx->r2 = a;
}
