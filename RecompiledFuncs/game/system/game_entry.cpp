// The game's entry: clears the zero-initialised data, sets the initial stack
// and goes on in the boot code through the function lookup.
#include "recompiled/funcs.h"

ZRV_FUNC void func_80001000(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = S64(S32(0x800FA5F0));
    ctx->r9 = 0x1BB168;
    MEM_W(0, ctx->r8) = 0;
    MEM_W(4, ctx->r8) = 0;
    while (ctx->r9 != 0) {
        ctx->r8 = ADD32(ctx->r8, 8);
        ctx->r9 = ADD32(ctx->r9, -8);
        MEM_W(0, ctx->r8) = 0;
        MEM_W(4, ctx->r8) = 0;
    }
    ctx->r8 = ADD32(ctx->r8, 8);
    ctx->r10 = S64(S32(0x80080B1C));
    ctx->r29 = S64(S32(0x802578C0));
    LOOKUP_FUNC(ctx->r10)(rdram, ctx);
    return;
}
