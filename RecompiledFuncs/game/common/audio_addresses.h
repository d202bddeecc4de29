#pragma once
// Guest addresses of the game's audio side (start-up, manager, fetch cache)
// and the audio heap allocation they share, which stops the game when the
// heap cannot supply a block rather than handing out guest address 0.
#include <cstdio>
#include <string>

#include "game/common/game_data.h"
#include "guestos/error_handling.h"
#include "recompiled/funcs.h"

namespace recompiled::game::audio {

// Start-up and banks.
inline constexpr int32_t kAudioHeapSize = 0x52800;

// AudioTuning: fourteen words; in a request, value i at + 4 + 4i.
inline constexpr int kTuningCount = 14;

// AudioFrame (0x48 bytes): output buffer, sample count, task record.
inline constexpr int32_t kFrameSize = 0x48;
inline constexpr int32_t kFrameBuffer = 0x00;
inline constexpr int32_t kFrameSamples = 0x04;
inline constexpr int32_t kFrameTask = 0x08;

// The fetch cache and its queues.
struct FetchRequest { static constexpr int32_t size = 0x14; };

// FetchBuffer (0x14 bytes).
inline constexpr int32_t kBufNext = 0x00;
inline constexpr int32_t kBufPrev = 0x04;
inline constexpr int32_t kBufRom = 0x08;
inline constexpr int32_t kBufUsed = 0x0C;
inline constexpr int32_t kBufData = 0x10;
inline constexpr int32_t kBufDescriptorSize = 0x14;

// `size` bytes (count 1) from heap record `heap`, through the library's
// allocator; the caller's frame holds the stack argument at sp + 0x10.
// The allocator answers 0 when the heap is exhausted: the game would then
// store at guest address 0, so the game stops with a message naming the
// block instead.
inline int32_t take_from_heap(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t heap, int32_t size, const char* what) {
    ctx->r4 = 0;
    ctx->r5 = 0;
    ctx->r6 = heap;
    ctx->r7 = 1;
    MEM_W(0x10, ctx->r29) = size;
    func_80095AC0(rdram, ctx);
    if (ctx->r2 == 0) {
        char text[200];
        std::snprintf(text, sizeof text, "The audio heap is exhausted: %u bytes for %s could not be allocated.",
                      U32(size), what);
        guestos::error_handling::show_error_message(text);
        ZRV_QUICK_EXIT();
    }
    return S32(ctx->r2);
}

}  // namespace recompiled::game::audio
