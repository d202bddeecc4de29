// The game's one random generator (three signed halfwords of state), its
// seed, and the routines every random decision goes through. Online play
// relies on each routine drawing exactly the steps it draws here.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

// Seed: a0 and a1 (low halfwords); the counter is their signed product over
// 3, truncated toward zero.
ZRV_FUNC void func_8006E384(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint64_t hi = 0, lo = 0;
    MEM_H(0, rng_x) = S32(ctx->r4);
    MEM_H(0, rng_y) = S32(ctx->r5);
    ctx->r8 = S64(int16_t(ctx->r4));
    ctx->r9 = S64(int16_t(ctx->r5));
    MULT(ctx->r8, ctx->r9, &lo, &hi);
    ctx->r10 = 3;
    DIV(lo, ctx->r10, &lo, &hi);
    MEM_H(0, rng_n) = S32(lo);
}

// One step: v0 = the new signed 16-bit value.
ZRV_FUNC void func_8006E3DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_H(0, rng_x);
    ctx->r9 = MEM_H(0, rng_y);
    ctx->r10 = MEM_H(0, rng_n);
    ctx->r11 = S32(ctx->r9 << 5);
    ctx->r12 = S32(ctx->r10 << 3);
    ctx->r11 = ADD32(ctx->r11, ctx->r12);
    ctx->r11 = ADD32(ctx->r11, -1);
    ctx->r11 = ctx->r11 ^ ctx->r8;
    ctx->r11 = SUB32(ctx->r11, ctx->r9);
    ctx->r2 = S64(int16_t(ctx->r11 ^ ctx->r10));
    MEM_H(0, rng_n) = ADD32(ctx->r10, 1);
    ctx->r10 = MEM_H(0, rng_n);
    if (SIGNED(ctx->r9) < SIGNED(ctx->r10)) {
        MEM_H(0, rng_n) = ADD32(ctx->r10, 1);
    }
    MEM_H(0, rng_x) = S32(ctx->r9);
    MEM_H(0, rng_y) = S32(ctx->r2);
}

// v0 = the product of two steps (the first taken as 16 bits), also kept at
// 0x8014C3E0.
ZRV_FUNC void func_8006E454(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint64_t hi = 0, lo = 0;
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    MEM_W(0x10, ctx->r29) = S32(ctx->r16);
    func_8006E3DC(rdram, ctx);
    ctx->r16 = S64(int16_t(ctx->r2));
    func_8006E3DC(rdram, ctx);
    MULT(ctx->r16, ctx->r2, &lo, &hi);
    ctx->r2 = lo;
    MEM_W(0, rng_word) = S32(ctx->r2);
    ctx->r16 = MEM_W(0x10, ctx->r29);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// a0 = n (unsigned 32 bits); v0 = 1..n, or 0 without a step for n = 0.
ZRV_FUNC void func_8006E490(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint64_t hi = 0, lo = 0;
    if (U32(ctx->r4) == 0) {
        ctx->r2 = 0;
        return;
    }
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    MEM_W(0x18, ctx->r29) = S32(ctx->r4);
    func_8006E454(rdram, ctx);
    ctx->r4 = MEM_W(0x18, ctx->r29);
    DIVU(ctx->r2, ctx->r4, &lo, &hi);
    if (U32(ctx->r4) == 0) {
        do_break(0x8006E4C8);
    }
    ctx->r2 = ADD32(hi, 1);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// a0 = n; v0 = a value in [1 - n, n] (0 without a step for n = 0).
ZRV_FUNC void func_8006E4DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    MEM_W(0x18, ctx->r29) = S32(ctx->r4);
    ctx->r4 = S32(ctx->r4 << 1);
    func_8006E490(rdram, ctx);
    ctx->r8 = MEM_W(0x18, ctx->r29);
    ctx->r2 = SUB32(ctx->r2, ctx->r8);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// a0 = chance in thousandths (low 16 bits); v0 = 0x8000 (yes) or 0x4000.
ZRV_FUNC void func_8006E50C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint64_t hi = 0, lo = 0;
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    MEM_W(0x18, ctx->r29) = S32(ctx->r4);
    func_8006E454(rdram, ctx);
    ctx->r8 = S32(U32(ctx->r2) >> 7);
    ctx->r9 = 1000;
    DIVU(ctx->r8, ctx->r9, &lo, &hi);
    ctx->r10 = MEM_HU(0x1A, ctx->r29);  // low halfword of the saved a0
    ctx->r2 = U32(hi) < U32(ctx->r10) ? 0x8000 : 0x4000;
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}
