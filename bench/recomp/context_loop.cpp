// The memory-forms benchmark's register-context loop, built as the
// translated functions are.
#include "zrv/forms.h"

// Registers kept in the context, in a function of the translated form:
// a0 = first word, a1 = word count.
ZRV_FUNC void add_to_words(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    while (ctx->r5 != 0) {
        ctx->r8 = MEM_W(0, ctx->r4);
        ctx->r8 = ADD32(ctx->r8, 0x1234);
        MEM_W(0, ctx->r4) = ctx->r8;
        ctx->r4 = ADD32(ctx->r4, 4);
        ctx->r5 = ADD32(ctx->r5, -1);
    }
}
