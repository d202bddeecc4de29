#pragma once
// A call of a translated function with its arguments set in a0 to a2.
#include "recompiled/funcs.h"

namespace recompiled::game {

inline void call1(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f, int32_t a0) {
    ctx->r4 = a0;
    f(rdram, ctx);
}
inline void call2(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f, int32_t a0, int32_t a1) {
    ctx->r4 = a0;
    ctx->r5 = a1;
    f(rdram, ctx);
}
inline void call3(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f, int32_t a0, int32_t a1, int32_t a2) {
    ctx->r4 = a0;
    ctx->r5 = a1;
    ctx->r6 = a2;
    f(rdram, ctx);
}

}  // namespace recompiled::game
