// The sample-fetch cache: ROM windows in a pool of buffers, served to the
// synthesizer while it builds a frame and aged once per frame; and the
// blocking ROM read of the driver's bank loads.
#include "game/common/audio_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"

using namespace recompiled::game;
using namespace recompiled::game::audio;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kNoBufferMessage = int32_t(0x800F9780);
constexpr int32_t kMissingMessage = int32_t(0x800F978C);
constexpr int32_t kOsMesgNoBlock = 0;
constexpr int32_t kOsMesgBlock = 1;

// Frame of the DMA starts: stack arguments at sp + 0x10-0x1B, the request
// record at sp + 0x20 (0x18 bytes), the received message at sp + 0x38.
using DmaFrame = StackFrame<0x40, 0>;
constexpr int32_t kRecordAt = 0x20;
constexpr int32_t kMessageAt = 0x38;

void start_dma(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t record, int32_t rom, int32_t ram, int32_t size,
               int32_t queue) {
    ctx->r4 = record;
    ctx->r5 = 1;
    ctx->r6 = 0;
    ctx->r7 = rom;
    MEM_W(0x10, ctx->r29) = ram;
    MEM_W(0x14, ctx->r29) = size;
    MEM_W(0x18, ctx->r29) = queue;
    osPiStartDma_zrv(rdram, ctx);
}

int32_t physical(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t address) {
    ctx->r4 = address;
    osVirtualToPhysical_zrv(rdram, ctx);
    return S32(ctx->r2);
}

void print(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t message) {
    ctx->r4 = message;
    ctx->r5 = 0;
    ctx->r6 = 0;
    func_8008F31C(rdram, ctx);
}

}  // namespace

// Reads a2 bytes of ROM at a0 into a1 and waits for them; v0 = a2, or 0
// (nothing read) for 0 bytes or before the audio start-up has finished.
ZRV_FUNC void func_80088714(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t rom = S32(ctx->r4), ram = S32(ctx->r5), count = S32(ctx->r6);
    if (MEM_W(0, manager_active) == 0 || count == 0) {
        ctx->r2 = 0;
        return;
    }
    DmaFrame::enter(rdram, ctx);
    ctx->r4 = ram;
    ctx->r5 = count;
    osInvalDCache_zrv(rdram, ctx);
    start_dma(rdram, ctx, ADD32(ctx->r29, kRecordAt), rom, ram, count, read_queue);
    ctx->r4 = read_queue;
    ctx->r5 = ADD32(ctx->r29, kMessageAt);
    ctx->r6 = kOsMesgBlock;
    osRecvMesg_zrv(rdram, ctx);
    ctx->r2 = count;
    DmaFrame::leave(rdram, ctx);
}

// The synthesizer's fetch set-up: the first call puts every buffer on the
// free list; v0 = the fetch routine.
ZRV_FUNC void func_80089320(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_BU(0, cache_started) == 0) {
        MEM_W(0, cache_in_use) = 0;
        MEM_W(0, cache_free) = MEM_W(0, cache_descriptors);
        MEM_B(0, cache_started) = 1;
    }
    ctx->r2 = fetch_routine;
}

// v0 = the physical address of a1 bytes of ROM at a0: from a loaded window
// that holds them, else from a buffer loaded now with the window at the
// even address at or below a0.
ZRV_FUNC void func_8008914C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t addr = S32(ctx->r4), len = S32(ctx->r5);
    const int32_t size = MEM_W(0, fetch_buffer_size);
    int32_t after = 0;
    for (int32_t d = MEM_W(0, cache_in_use); d != 0; d = MEM_W(kBufNext, d)) {
        const int32_t start = MEM_W(kBufRom, d);
        if (U32(start) > U32(addr)) {
            break;
        }
        after = d;
        if (U32(ADD32(addr, len)) <= U32(ADD32(start, size))) {
            MEM_W(kBufUsed, d) = MEM_W(0, frame_counter);
            ctx->r2 = physical(rdram, ctx, ADD32(MEM_W(kBufData, d), SUB32(addr, start)));
            return;
        }
    }

    DmaFrame::enter(rdram, ctx);
    const int32_t d = MEM_W(0, cache_free);
    // A frame's DMAs are bounded by the request table and its queue: past
    // them the request is answered as when no buffer is free.
    if (d == 0 || MEM_W(0, fetch_dma_count) >= MEM_W(0, fetch_request_count)) {
        print(rdram, ctx, kNoBufferMessage);
        ctx->r2 = physical(rdram, ctx, MEM_W(0, cache_in_use));
        DmaFrame::leave(rdram, ctx);
        return;
    }
    MEM_W(0, cache_free) = MEM_W(kBufNext, d);
    ctx->r4 = d;
    func_80096540(rdram, ctx);
    if (after != 0) {
        ctx->r4 = d;
        ctx->r5 = after;
        func_80096570(rdram, ctx);
    } else {
        const int32_t head = MEM_W(0, cache_in_use);
        MEM_W(kBufNext, d) = head;
        MEM_W(kBufPrev, d) = 0;
        if (head != 0) {
            MEM_W(kBufPrev, head) = d;
        }
        MEM_W(0, cache_in_use) = d;
    }
    const int32_t odd = addr & 1;
    MEM_W(kBufRom, d) = SUB32(addr, odd);
    MEM_W(kBufUsed, d) = MEM_W(0, frame_counter);

    const int32_t n = MEM_W(0, fetch_dma_count);
    MEM_W(0, fetch_dma_count) = ADD32(n, 1);
    start_dma(rdram, ctx, ADD32(MEM_W(0, fetch_requests), n * FetchRequest::size), SUB32(addr, odd),
              MEM_W(kBufData, d), size, fetch_queue);
    ctx->r2 = ADD32(physical(rdram, ctx, MEM_W(kBufData, d)), odd);
    DmaFrame::leave(rdram, ctx);
}

// Ageing at the start of every audio frame: the last frame's DMA
// completions taken, windows unused for longer than the keep-frames back on
// the free list, the frame counted.
ZRV_FUNC void func_80089354(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    DmaFrame::enter(rdram, ctx);
    for (int32_t i = 0; i < MEM_W(0, fetch_dma_count); ++i) {
        ctx->r4 = fetch_queue;
        ctx->r5 = ADD32(ctx->r29, kMessageAt);
        ctx->r6 = kOsMesgNoBlock;
        osRecvMesg_zrv(rdram, ctx);
        if (S32(ctx->r2) == -1) {
            print(rdram, ctx, kMissingMessage);
        }
    }
    const int32_t counter = MEM_W(0, frame_counter);
    for (int32_t d = MEM_W(0, cache_in_use); d != 0;) {
        const int32_t next = MEM_W(kBufNext, d);
        if (U32(ADD32(MEM_W(kBufUsed, d), MEM_W(0, keep_frames))) < U32(counter)) {
            if (d == MEM_W(0, cache_in_use)) {
                MEM_W(0, cache_in_use) = next;
            }
            ctx->r4 = d;
            func_80096540(rdram, ctx);
            const int32_t free = MEM_W(0, cache_free);
            if (free != 0) {
                ctx->r4 = d;
                ctx->r5 = free;
                func_80096570(rdram, ctx);
            } else {
                MEM_W(0, cache_free) = d;
                MEM_W(kBufNext, d) = 0;
                MEM_W(kBufPrev, d) = 0;
            }
        }
        d = next;
    }
    MEM_W(0, fetch_dma_count) = 0;
    MEM_W(0, frame_counter) = ADD32(counter, 1);
    DmaFrame::leave(rdram, ctx);
}
