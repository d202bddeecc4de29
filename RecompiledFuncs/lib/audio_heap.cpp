// Small routines of the audio library: the audio heap (a bump allocator in
// 16-byte steps), the two list-link operations, opening and closing the one
// active synthesizer, microseconds to output samples, and the header of an
// audio graph node.
#include "recompiled/funcs.h"

namespace {

inline constexpr int32_t kActiveSynth = int32_t(0x800F8670);
inline constexpr int32_t kUsecPerSecond = int32_t(0x800F97F0);  // double

// AudioHeap fields.
inline constexpr int32_t kHeapBase = 0x0;
inline constexpr int32_t kHeapNext = 0x4;
inline constexpr int32_t kHeapLength = 0x8;
inline constexpr int32_t kHeapCount = 0xC;

// AudioListNode links.
inline constexpr int32_t kNodeNext = 0x0;
inline constexpr int32_t kNodePrev = 0x4;

}  // namespace

// Heap a0 over the block at a1 (rounded up to 16 bytes) of length a2.
ZRV_FUNC void func_80095A80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = S32(ADD32(ctx->r5, 15) & ~uint64_t(15));
    MEM_W(kHeapBase, ctx->r4) = S32(ctx->r8);
    MEM_W(kHeapNext, ctx->r4) = S32(ctx->r8);
    MEM_W(kHeapLength, ctx->r4) = S32(ctx->r6);
    MEM_W(kHeapCount, ctx->r4) = 0;
}

// Allocates a3 elements of the size at sp+0x10 from heap a2, in 16-byte
// steps; v0 = the address, or 0 (heap unchanged) when it does not fit. a0
// and a1 are ignored.
ZRV_FUNC void func_80095AC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint64_t hi = 0, lo = 0;
    MEM_W(0x0, ctx->r29) = S32(ctx->r4);
    MEM_W(0x4, ctx->r29) = S32(ctx->r5);
    MULTU(ctx->r7, MEM_W(0x10, ctx->r29), &lo, &hi);
    ctx->r8 = S32(ADD32(lo, 15) & ~uint64_t(15));
    ctx->r9 = MEM_W(kHeapNext, ctx->r6);
    ctx->r10 = ADD32(MEM_W(kHeapBase, ctx->r6), MEM_W(kHeapLength, ctx->r6));
    ctx->r11 = ADD32(ctx->r9, ctx->r8);
    if (U32(ctx->r10) < U32(ctx->r11)) {
        ctx->r2 = 0;
        return;
    }
    MEM_W(kHeapNext, ctx->r6) = S32(ctx->r11);
    ctx->r2 = ctx->r9;
}

// Removes node a0 from its list; its own links stay as they were.
ZRV_FUNC void func_80096540(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(kNodeNext, ctx->r4);
    ctx->r9 = MEM_W(kNodePrev, ctx->r4);
    if (ctx->r8 != 0) {
        MEM_W(kNodePrev, ctx->r8) = S32(ctx->r9);
    }
    if (ctx->r9 != 0) {
        MEM_W(kNodeNext, ctx->r9) = S32(ctx->r8);
    }
}

// Inserts node a0 after node a1.
ZRV_FUNC void func_80096570(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(kNodeNext, ctx->r5);
    MEM_W(kNodeNext, ctx->r4) = S32(ctx->r8);
    MEM_W(kNodePrev, ctx->r4) = S32(ctx->r5);
    if (ctx->r8 != 0) {
        MEM_W(kNodePrev, ctx->r8) = S32(ctx->r4);
    }
    MEM_W(kNodeNext, ctx->r5) = S32(ctx->r4);
}

// Closes the synthesizer a0 when one is open.
ZRV_FUNC void func_80096594(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_W(0, kActiveSynth) == 0) {
        return;
    }
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    func_8009A560(rdram, ctx);
    MEM_W(0, kActiveSynth) = 0;
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Opens the synthesizer a0 with the configuration a1 when none is open.
ZRV_FUNC void func_800965CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_W(0, kActiveSynth) != 0) {
        return;
    }
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    MEM_W(0, kActiveSynth) = S32(ctx->r4);
    func_80096A90(rdram, ctx);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// v0 = a1 microseconds in output samples of synthesizer a0, a multiple of
// 16: rate x usec in single precision, over the double at 0x800F97F0, plus
// one half, narrowed, truncated.
ZRV_FUNC void func_800966C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->f4.fl = CVT_S_W(MEM_W(0x44, ctx->r4));
    ctx->f6.fl = CVT_S_W(U32(ctx->r5));
    ctx->f8.fl = MUL_S(ctx->f4.fl, ctx->f6.fl);
    ctx->f10.u64 = LD(0, kUsecPerSecond);
    ctx->f16.d = DIV_D(CVT_D_S(ctx->f8.fl), ctx->f10.d) + 0.5;
    ctx->f18.fl = CVT_S_D(ctx->f16.d);
    ctx->r2 = S32(TRUNC_W_S(ctx->f18.fl) & ~int32_t(15));
}

// Fills the header of audio graph node a0: no source, pull handler a1,
// parameter handler a2, kind a3.
ZRV_FUNC void func_8009E3B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0x00, ctx->r4) = 0;
    MEM_W(0x04, ctx->r4) = S32(ctx->r5);
    MEM_W(0x08, ctx->r4) = S32(ctx->r6);
    MEM_H(0x0C, ctx->r4) = 0;
    MEM_H(0x0E, ctx->r4) = 0;
    MEM_W(0x10, ctx->r4) = S32(ctx->r7);
}
