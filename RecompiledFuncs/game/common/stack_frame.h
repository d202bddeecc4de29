#pragma once
// A guest stack frame of `Size` bytes that keeps ra at the top word and the
// first `Saved` of s0-s7 below it, as the translated prologues and
// epilogues do.
#include "recompiled/funcs.h"

namespace recompiled::game {

inline gpr& saved_register(zrv_context* ctx, int i) {
    gpr* const s[] = {&ctx->r16, &ctx->r17, &ctx->r18, &ctx->r19, &ctx->r20, &ctx->r21, &ctx->r22, &ctx->r23};
    return *s[i];
}

template <int Size, int Saved>
struct StackFrame {
    static_assert(Size % 8 == 0 && Size >= 4 * (Saved + 1) + 0x10, "frame too small");
    static void enter(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
        ctx->r29 = ADD32(ctx->r29, -Size);
        MEM_W(Size - 4, ctx->r29) = S32(ctx->r31);
        for (int i = 0; i < Saved; ++i) {
            MEM_W(Size - 8 - 4 * i, ctx->r29) = S32(saved_register(ctx, i));
        }
    }
    static void leave(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
        for (int i = 0; i < Saved; ++i) {
            saved_register(ctx, i) = MEM_W(Size - 8 - 4 * i, ctx->r29);
        }
        ctx->r31 = MEM_W(Size - 4, ctx->r29);
        ctx->r29 = ADD32(ctx->r29, Size);
    }
};

}  // namespace recompiled::game
