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

// Copies `n` bytes at a time from src to dst (both advanced by the caller).
inline void copy_bytes(uint8_t* rdram, uint64_t src, uint64_t dst, int n) {
    for (int i = 0; i < n; ++i) {
        MEM_B(i, dst) = MEM_BU(i, src);
    }
}

// Copies whole words from src to dst, lowest first (upward) or highest
// first (downward); both are word-aligned.
inline void copy_words(uint8_t* rdram, uint64_t src, uint64_t dst, int words, bool downward) {
    for (int i = 0; i < words; ++i) {
        const int k = downward ? words - 1 - i : i;
        MEM_W(4 * k, dst) = MEM_W(4 * k, src);
    }
}

}  // namespace

// Block copy that allows overlap (a0 source, a1 destination, a2 count); v0
// = a1. Upward unless the destination lies inside the source, then downward
// from the ends; equally aligned blocks of 16 bytes or more go by words.
ZRV_FUNC void func_80099FD0(uint8_t* rdram, zrv_context* ctx) {
    ctx->r2 = ctx->r5;
    if (U32(ctx->r6) == 0 || ctx->r4 == ctx->r5) {
        return;
    }
    ctx->r8 = ctx->r4;   // source
    ctx->r9 = ctx->r5;   // destination
    ctx->r10 = ctx->r6;  // count
    const bool by_words = U32(ctx->r10) >= 16 && ((ctx->r8 ^ ctx->r9) & 3) == 0;
    if (U32(ctx->r9) < U32(ctx->r8) || U32(ctx->r9) >= U32(ADD32(ctx->r8, ctx->r10))) {
        if (by_words) {
            ctx->r11 = (4 - (ctx->r8 & 3)) & 3;
            copy_bytes(rdram, ctx->r8, ctx->r9, int(ctx->r11));
            ctx->r8 = ADD32(ctx->r8, ctx->r11);
            ctx->r9 = ADD32(ctx->r9, ctx->r11);
            ctx->r10 = SUB32(ctx->r10, ctx->r11);
            for (const int block : {32, 16, 4}) {
                while (U32(ctx->r10) >= U32(block)) {
                    copy_words(rdram, ctx->r8, ctx->r9, block / 4, false);
                    ctx->r8 = ADD32(ctx->r8, block);
                    ctx->r9 = ADD32(ctx->r9, block);
                    ctx->r10 = ADD32(ctx->r10, -block);
                }
            }
        }
        for (; U32(ctx->r10) != 0; ctx->r10 = ADD32(ctx->r10, -1)) {
            copy_bytes(rdram, ctx->r8, ctx->r9, 1);
            ctx->r8 = ADD32(ctx->r8, 1);
            ctx->r9 = ADD32(ctx->r9, 1);
        }
        return;
    }
    // Downward: r8 and r9 are the ends.
    ctx->r8 = ADD32(ctx->r8, ctx->r10);
    ctx->r9 = ADD32(ctx->r9, ctx->r10);
    if (by_words) {
        for (ctx->r11 = ctx->r8 & 3; ctx->r11 != 0; ctx->r11 = ADD32(ctx->r11, -1)) {
            ctx->r8 = ADD32(ctx->r8, -1);
            ctx->r9 = ADD32(ctx->r9, -1);
            ctx->r10 = ADD32(ctx->r10, -1);
            copy_bytes(rdram, ctx->r8, ctx->r9, 1);
        }
        for (const int block : {32, 16, 4}) {
            while (U32(ctx->r10) >= U32(block)) {
                ctx->r8 = ADD32(ctx->r8, -block);
                ctx->r9 = ADD32(ctx->r9, -block);
                ctx->r10 = ADD32(ctx->r10, -block);
                copy_words(rdram, ctx->r8, ctx->r9, block / 4, true);
            }
        }
    }
    for (; U32(ctx->r10) != 0; ctx->r10 = ADD32(ctx->r10, -1)) {
        ctx->r8 = ADD32(ctx->r8, -1);
        ctx->r9 = ADD32(ctx->r9, -1);
        copy_bytes(rdram, ctx->r8, ctx->r9, 1);
    }
}

// Clears a1 bytes from a0: from 12 bytes on, the rest of the first word in
// one partial store, then 32-byte blocks and words; the remaining bytes one
// at a time.
ZRV_FUNC void func_800995D0(uint8_t* rdram, zrv_context* ctx) {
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
            for (int k = 0; k < 32; k += 4) {
                MEM_W(k, ctx->r8) = 0;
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
ZRV_FUNC void func_800993B8(uint8_t* rdram, zrv_context* ctx) {
    ctx->r2 = MEM_W(0, ctx->r4);
    if (ctx->r2 == 0) {
        return;
    }
    MEM_W(0, ctx->r4) = MEM_W(0, ctx->r2);
}

// v0 = the word at 0x800F86F0.
ZRV_FUNC void func_80099AD0(uint8_t* rdram, zrv_context* ctx) {
    ctx->r2 = MEM_W(0, kGlobal6F0);
}

// The lock queue: flag set, queue created and given its one token.
ZRV_FUNC void func_80099EF0(uint8_t* rdram, zrv_context* ctx) {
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
ZRV_FUNC void func_80096800(uint8_t* rdram, zrv_context* ctx) {
}
