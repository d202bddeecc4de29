// General routines of the system library between the audio library and the
// formatter: the overlap-safe block copy, the block clear, a list pop, a
// global read and the lock-queue set-up. Nothing in the program calls most
// of them.
#include "recompiled/funcs.h"

namespace {

inline constexpr int32_t kGlobal6F0 = int32_t(0x800F86F0);
inline constexpr int32_t kLockFlag = int32_t(0x800F8750);
inline constexpr int32_t kLockQueue = int32_t(0x802B5498);
inline constexpr int32_t kLockBuffer = int32_t(0x802B5490);

// One byte from r8 to r9.
inline void copy_byte(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_B(0, ctx->r9) = MEM_BU(0, ctx->r8);
}

// r10 bytes counted in steps of `block` (32, 16 or 4) from r8 to r9 by
// words: upward from the start, or downward from the ends.
inline void copy_blocks_up(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t block) {
    while (U32(ctx->r10) >= U32(block)) {
        for (ctx->r11 = 0; SIGNED(ctx->r11) < block; ctx->r11 = ADD32(ctx->r11, 4)) {
            MEM_W(0, ADD32(ctx->r9, ctx->r11)) = MEM_W(0, ADD32(ctx->r8, ctx->r11));
        }
        ctx->r8 = ADD32(ctx->r8, block);
        ctx->r9 = ADD32(ctx->r9, block);
        ctx->r10 = ADD32(ctx->r10, -block);
    }
}
inline void copy_blocks_down(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t block) {
    while (U32(ctx->r10) >= U32(block)) {
        ctx->r8 = ADD32(ctx->r8, -block);
        ctx->r9 = ADD32(ctx->r9, -block);
        ctx->r10 = ADD32(ctx->r10, -block);
        for (ctx->r11 = ADD32(block, -4); SIGNED(ctx->r11) >= 0; ctx->r11 = ADD32(ctx->r11, -4)) {
            MEM_W(0, ADD32(ctx->r9, ctx->r11)) = MEM_W(0, ADD32(ctx->r8, ctx->r11));
        }
    }
}

}  // namespace

// Block copy that allows overlap (a0 source, a1 destination, a2 count); v0
// = a1. Upward unless the destination lies inside the source, then downward
// from the ends; equally aligned blocks of 16 bytes or more go by words.
ZRV_FUNC void func_80099FD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = ctx->r5;
    if (U32(ctx->r6) == 0 || ctx->r4 == ctx->r5) {
        return;
    }
    ctx->r8 = ctx->r4;   // source
    ctx->r9 = ctx->r5;   // destination
    ctx->r10 = ctx->r6;  // count
    ctx->r12 = (U32(ctx->r10) >= 16 && ((ctx->r8 ^ ctx->r9) & 3) == 0) ? 1 : 0;  // by words
    if (U32(ctx->r9) < U32(ctx->r8) || U32(ctx->r9) >= U32(ADD32(ctx->r8, ctx->r10))) {
        if (ctx->r12 != 0) {
            for (ctx->r11 = (4 - (ctx->r8 & 3)) & 3; ctx->r11 != 0; ctx->r11 = ADD32(ctx->r11, -1)) {
                copy_byte(rdram, ctx);
                ctx->r8 = ADD32(ctx->r8, 1);
                ctx->r9 = ADD32(ctx->r9, 1);
                ctx->r10 = ADD32(ctx->r10, -1);
            }
            copy_blocks_up(rdram, ctx, 32);
            copy_blocks_up(rdram, ctx, 16);
            copy_blocks_up(rdram, ctx, 4);
        }
        for (; U32(ctx->r10) != 0; ctx->r10 = ADD32(ctx->r10, -1)) {
            copy_byte(rdram, ctx);
            ctx->r8 = ADD32(ctx->r8, 1);
            ctx->r9 = ADD32(ctx->r9, 1);
        }
        return;
    }
    // Downward: r8 and r9 are the ends.
    ctx->r8 = ADD32(ctx->r8, ctx->r10);
    ctx->r9 = ADD32(ctx->r9, ctx->r10);
    if (ctx->r12 != 0) {
        for (ctx->r11 = ctx->r8 & 3; ctx->r11 != 0; ctx->r11 = ADD32(ctx->r11, -1)) {
            ctx->r8 = ADD32(ctx->r8, -1);
            ctx->r9 = ADD32(ctx->r9, -1);
            ctx->r10 = ADD32(ctx->r10, -1);
            copy_byte(rdram, ctx);
        }
        copy_blocks_down(rdram, ctx, 32);
        copy_blocks_down(rdram, ctx, 16);
        copy_blocks_down(rdram, ctx, 4);
    }
    for (; U32(ctx->r10) != 0; ctx->r10 = ADD32(ctx->r10, -1)) {
        ctx->r8 = ADD32(ctx->r8, -1);
        ctx->r9 = ADD32(ctx->r9, -1);
        copy_byte(rdram, ctx);
    }
}

// Clears a1 bytes from a0: from 12 bytes on, the rest of the first word in
// one partial store, then 32-byte blocks and words; the remaining bytes one
// at a time.
ZRV_FUNC void func_800995D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = ctx->r4;
    ctx->r9 = ctx->r5;
    if (SIGNED(S32(ctx->r9)) >= 12) {
        ctx->r10 = (uint64_t(0) - ctx->r8) & 3;
        if (ctx->r10 != 0) {
            ctx->r9 = SUB32(ctx->r9, ctx->r10);
            do_swl(rdram, 0, ctx->r8, 0);
            ctx->r8 = ADD32(ctx->r8, ctx->r10);
        }
        for (; SIGNED(S32(ctx->r9)) >= 32; ctx->r9 = ADD32(ctx->r9, -32)) {
            for (ctx->r10 = 0; SIGNED(ctx->r10) < 32; ctx->r10 = ADD32(ctx->r10, 4)) {
                MEM_W(0, ADD32(ctx->r8, ctx->r10)) = 0;
            }
            ctx->r8 = ADD32(ctx->r8, 32);
        }
        for (; SIGNED(S32(ctx->r9)) >= 4; ctx->r9 = ADD32(ctx->r9, -4)) {
            MEM_W(0, ctx->r8) = 0;
            ctx->r8 = ADD32(ctx->r8, 4);
        }
    }
    for (; SIGNED(S32(ctx->r9)) > 0; ctx->r9 = ADD32(ctx->r9, -1)) {
        MEM_B(0, ctx->r8) = 0;
        ctx->r8 = ADD32(ctx->r8, 1);
    }
}

// Pops the head of the singly linked list whose head word is at a0; v0 = the
// old head, or 0 for an empty list, which is left as it is.
ZRV_FUNC void func_800993B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(0, ctx->r4);
    if (ctx->r2 == 0) {
        return;
    }
    MEM_W(0, ctx->r4) = MEM_W(0, ctx->r2);
}

// v0 = the word at 0x800F86F0.
ZRV_FUNC void func_80099AD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(0, kGlobal6F0);
}

// The lock queue: flag set, queue created and given its one token.
ZRV_FUNC void func_80099EF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    MEM_W(0, kLockFlag) = 1;
    ctx->r4 = kLockQueue;
    ctx->r5 = kLockBuffer;
    ctx->r6 = 1;
    osCreateMesgQueue_zrv(rdram, ctx);
    ctx->r4 = kLockQueue;
    ctx->r5 = 0;
    ctx->r6 = 0;
    osSendMesg_zrv(rdram, ctx);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Returns at once.
ZRV_FUNC void func_80096800(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}
