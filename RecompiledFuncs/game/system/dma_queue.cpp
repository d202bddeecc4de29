// The cartridge DMA queue: whole transfers cut into chunks of at most 0x6000
// bytes, the dma thread (priority 50) that issues them one at a time, the
// request lists and the finished-request callbacks.
#include "game/common/game_data.h"
#include "game/common/system_addresses.h"
#include "hooks/hook_points.h"
#include "recompiled/funcs.h"

using namespace recompiled::game::sys;
using namespace recompiled::game::data;

// Whole transfer (a0 cartridge, a1 RAM, a2 size, a3 flags); returns when its
// last chunk is done.
ZRV_FUNC void func_80082EE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    on_rom_dma(U32(ctx->r4), U32(ctx->r5), U32(ctx->r6));
    ctx->r29 = ADD32(ctx->r29, -0x28);
    MEM_W(0x24, ctx->r29) = S32(ctx->r31);
    MEM_W(0x20, ctx->r29) = S32(ctx->r16);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r17);
    MEM_W(0x18, ctx->r29) = S32(ctx->r18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r19);
    ctx->r17 = ctx->r4;  // cartridge
    ctx->r18 = ctx->r5;  // RAM
    ctx->r19 = ctx->r6;  // remaining
    MEM_W(0, dma_call_flags) = S32(ctx->r7);
    MEM_W(0, dma_cleared) = 0;
    ctx->r16 = S64(dma_records);
    for (;;) {
        MEM_W(0, dma_remaining) = S32(ctx->r19);
        ctx->r8 = U32(ctx->r19) <= U32(kDmaChunk) ? ctx->r19 : S64(kDmaChunk);
        MEM_W(kReqCart, ctx->r16) = S32(ctx->r17);
        MEM_W(kReqRam, ctx->r16) = S32(ctx->r18);
        MEM_W(kReqSize, ctx->r16) = S32(ctx->r8);
        MEM_W(kReqCallback, ctx->r16) = 0;
        MEM_W(kReqFlags, ctx->r16) = MEM_W(0, dma_call_flags);
        MEM_W(0, dma_chunk_cart) = S32(ctx->r17);
        MEM_W(0, dma_chunk_ram) = S32(ctx->r18);
        MEM_W(0x10, ctx->r29) = S32(ctx->r8);
        ctx->r4 = ctx->r16;
        func_80082FDC(rdram, ctx);
        ctx->r8 = MEM_W(0x10, ctx->r29);
        ctx->r19 = SUB32(MEM_W(0, dma_remaining), ctx->r8);
        if (ctx->r19 == 0) {
            break;
        }
        ctx->r17 = ADD32(ctx->r17, ctx->r8);
        ctx->r18 = ADD32(ctx->r18, ctx->r8);
        ctx->r16 = ADD32(ctx->r16, kReqRecordSize);
        if (ctx->r16 == gpr(S64(dma_records_end))) {
            // More than 32 chunks: the records are used again once every
            // chunk issued so far is done, instead of writing past them.
            for (ctx->r9 = S64(dma_records); ctx->r9 != gpr(S64(dma_records_end));) {
                if ((MEM_W(kReqFlags, ctx->r9) & kDmaFlagDone) == 0) {
                    game_yield(rdram);
                    continue;
                }
                ctx->r9 = ADD32(ctx->r9, kReqRecordSize);
            }
            ctx->r16 = S64(dma_records);
        }
    }
    MEM_W(0, dma_remaining) = 0;
    while ((MEM_W(kReqFlags, ctx->r16) & kDmaFlagDone) == 0) {
        game_yield(rdram);
    }
    ctx->r19 = MEM_W(0x14, ctx->r29);
    ctx->r18 = MEM_W(0x18, ctx->r29);
    ctx->r17 = MEM_W(0x1C, ctx->r29);
    ctx->r16 = MEM_W(0x20, ctx->r29);
    ctx->r31 = MEM_W(0x24, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x28);
}

// Issues request a0 now when the dma thread is idle, else puts it on its
// list (high-priority with flag 0x8; at the front with flag 0x10). v0 = a0.
ZRV_FUNC void func_80082FDC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    MEM_W(0x18, ctx->r29) = S32(ctx->r4);
    ctx->r8 = MEM_W(kReqFlags, ctx->r4);
    ctx->r5 = ctx->r4;
    ctx->r4 = (ctx->r8 & kDmaFlagHigh) != 0 ? S64(dma_high_list) : S64(dma_normal_list);
    MEM_W(kReqFlags, ctx->r5) = S32(ctx->r8 & ~uint64_t(kDmaFlagDone));
    if (MEM_W(0, dma_current) == 0) {
        ctx->r4 = ctx->r5;
        func_80083190(rdram, ctx);
    } else if ((ctx->r8 & kDmaFlagFront) != 0) {
        func_80084150(rdram, ctx);
    } else {
        func_800841C0(rdram, ctx);
    }
    ctx->r2 = MEM_W(0x18, ctx->r29);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// The dma thread: completes the current request at each completion message
// and starts the next, high-priority list first.
ZRV_FUNC void func_800830B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    trace_point("dma thread");
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    MEM_W(0x18, ctx->r29) = S32(ctx->r4);
    for (;;) {
        ctx->r4 = dma_queue;
        ctx->r5 = dma_message;
        ctx->r6 = 1;
        osRecvMesg_zrv(rdram, ctx);
        ctx->r4 = MEM_W(0, dma_current);
        MEM_W(kReqFlags, ctx->r4) = S32(MEM_W(kReqFlags, ctx->r4) | kDmaFlagDone);
        func_80084480(rdram, ctx);
        ctx->r4 = dma_high_list;
        func_800842CC(rdram, ctx);
        if (ctx->r2 == 0) {
            ctx->r4 = dma_normal_list;
            func_800842CC(rdram, ctx);
        }
        ctx->r4 = ctx->r2;
        func_80083190(rdram, ctx);
    }
}

// Makes request a0 current and starts its transfer; a0 = 0 leaves the dma
// thread idle. No transfer starts while a reset is pending.
ZRV_FUNC void func_80083190(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x28);
    MEM_W(0x24, ctx->r29) = S32(ctx->r31);
    MEM_W(0x20, ctx->r29) = S32(ctx->r16);
    ctx->r16 = ctx->r4;
    MEM_W(0, dma_current) = S32(ctx->r16);
    if (ctx->r16 == 0) {
        goto done;
    }
    ctx->r8 = MEM_W(kReqFlags, ctx->r16);
    if ((ctx->r8 & kDmaFlagWrite) == 0) {
        if ((ctx->r8 & kDmaFlagDCache) != 0) {
            osWritebackDCacheAll_zrv(rdram, ctx);
            ctx->r4 = MEM_W(kReqRam, ctx->r16);
            ctx->r5 = MEM_W(kReqSize, ctx->r16);
            osInvalDCache_zrv(rdram, ctx);
        }
        if ((MEM_W(kReqFlags, ctx->r16) & kDmaFlagICache) != 0) {
            ctx->r4 = MEM_W(kReqRam, ctx->r16);
            ctx->r5 = MEM_W(kReqSize, ctx->r16);
            osInvalICache_zrv(rdram, ctx);
        }
    } else if ((ctx->r8 & kDmaFlagDCache) != 0) {
        ctx->r4 = MEM_W(kReqRam, ctx->r16);
        ctx->r5 = MEM_W(kReqSize, ctx->r16);
        osWritebackDCache_zrv(rdram, ctx);
    }
    if (MEM_W(0, reset_pending) == 0) {
        ctx->r4 = dma_io_message;
        ctx->r5 = 0;
        ctx->r6 = MEM_W(kReqFlags, ctx->r16) & kDmaFlagWrite;
        ctx->r7 = MEM_W(kReqCart, ctx->r16);
        MEM_W(0x10, ctx->r29) = MEM_W(kReqRam, ctx->r16);
        MEM_W(0x14, ctx->r29) = MEM_W(kReqSize, ctx->r16);
        MEM_W(0x18, ctx->r29) = dma_queue;
        osPiStartDma_zrv(rdram, ctx);
    }
done:
    ctx->r16 = MEM_W(0x20, ctx->r29);
    ctx->r31 = MEM_W(0x24, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x28);
}

// Inserts node a1 at the front of list a0; v0 = a1.
ZRV_FUNC void func_80084150(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = ctx->r5;
    if (ctx->r5 == 0) {
        return;
    }
    ctx->r8 = MEM_W(kListFirst, ctx->r4);
    MEM_W(kReqPrev, ctx->r5) = 0;
    MEM_W(kReqNext, ctx->r5) = S32(ctx->r8);
    if (ctx->r8 != 0) {
        MEM_W(kReqPrev, ctx->r8) = S32(ctx->r5);
    } else {
        MEM_W(kListLast, ctx->r4) = S32(ctx->r5);
    }
    MEM_W(kListFirst, ctx->r4) = S32(ctx->r5);
}

// Appends node a1 to list a0; v0 = a1.
ZRV_FUNC void func_800841C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = ctx->r5;
    if (ctx->r5 == 0) {
        return;
    }
    ctx->r8 = MEM_W(kListLast, ctx->r4);
    MEM_W(kReqNext, ctx->r5) = 0;
    MEM_W(kReqPrev, ctx->r5) = S32(ctx->r8);
    if (ctx->r8 != 0) {
        MEM_W(kReqNext, ctx->r8) = S32(ctx->r5);
    } else {
        MEM_W(kListFirst, ctx->r4) = S32(ctx->r5);
    }
    MEM_W(kListLast, ctx->r4) = S32(ctx->r5);
}

// Unlinks node a1 from list a0, clearing its links; v0 = a1, or 0 when the
// list is empty.
ZRV_FUNC void func_80084230(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_W(kListFirst, ctx->r4) == 0) {
        ctx->r2 = 0;
        return;
    }
    ctx->r8 = MEM_W(kReqPrev, ctx->r5);
    ctx->r9 = MEM_W(kReqNext, ctx->r5);
    if (ctx->r8 != 0) {
        MEM_W(kReqNext, ctx->r8) = S32(ctx->r9);
    } else {
        MEM_W(kListFirst, ctx->r4) = S32(ctx->r9);
    }
    if (ctx->r9 != 0) {
        MEM_W(kReqPrev, ctx->r9) = S32(ctx->r8);
    } else {
        MEM_W(kListLast, ctx->r4) = S32(ctx->r8);
    }
    MEM_W(kReqPrev, ctx->r5) = 0;
    MEM_W(kReqNext, ctx->r5) = 0;
    ctx->r2 = ctx->r5;
}

// Removes and returns the first node of list a0 (0 when empty).
ZRV_FUNC void func_800842CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r5 = MEM_W(kListFirst, ctx->r4);
    func_80084230(rdram, ctx);
}

// Removes and returns the last node of list a0 (0 when empty).
ZRV_FUNC void func_80084310(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r5 = MEM_W(kListLast, ctx->r4);
    func_80084230(rdram, ctx);
}

// Makes list a0 the chain of a3 nodes of a2 bytes each from the pool a1.
ZRV_FUNC void func_80084354(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (SIGNED(S32(ctx->r7)) <= 0) {
        MEM_W(kListFirst, ctx->r4) = 0;
        MEM_W(kListLast, ctx->r4) = 0;
        return;
    }
    ctx->r8 = 0;        // previous node
    ctx->r9 = ctx->r5;  // node
    for (ctx->r10 = 0; SIGNED(ctx->r10) < SIGNED(S32(ctx->r7)); ctx->r10 = ADD32(ctx->r10, 1)) {
        MEM_W(kReqPrev, ctx->r9) = S32(ctx->r8);
        ctx->r11 = ADD32(ctx->r9, ctx->r6);
        MEM_W(kReqNext, ctx->r9) = ADD32(ctx->r10, 1) == S32(ctx->r7) ? 0 : S32(ctx->r11);
        ctx->r8 = ctx->r9;
        ctx->r9 = ctx->r11;
    }
    MEM_W(kListFirst, ctx->r4) = S32(ctx->r5);
    MEM_W(kListLast, ctx->r4) = S32(ctx->r8);
}

// A finished request with a callback goes on the callback list.
ZRV_FUNC void func_80084480(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_W(kReqCallback, ctx->r4) == 0) {
        return;
    }
    ctx->r5 = ctx->r4;
    ctx->r4 = dma_callback_list;
    func_800841C0(rdram, ctx);
}

// Runs the callbacks of the callback list, front first, each with its
// request in a0.
ZRV_FUNC void func_800844B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    for (;;) {
        ctx->r4 = dma_callback_list;
        func_800842CC(rdram, ctx);
        ctx->r4 = ctx->r2;
        if (ctx->r4 == 0) {
            break;
        }
        LOOKUP_FUNC(MEM_W(kReqCallback, ctx->r4))(rdram, ctx);
    }
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}
