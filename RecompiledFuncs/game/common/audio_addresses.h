#pragma once
// Guest addresses of the game's audio side (start-up, manager, fetch cache)
// and the audio heap allocation they share, which stops the game when the
// heap cannot supply a block rather than handing out guest address 0.
#include <cstdio>
#include <string>

#include "guestos/error_handling.h"
#include "recompiled/funcs.h"

namespace recompiled::game::audio {

// Start-up and banks.
inline constexpr int32_t kAudioHeap = int32_t(0x801699A0);
inline constexpr int32_t kAudioHeapBase = int32_t(0x80257A70);
inline constexpr int32_t kAudioHeapSize = 0x52800;
inline constexpr int32_t kAudioOn = int32_t(0x800CA6A0);
inline constexpr int32_t kSoundScratch = int32_t(0x80169940);

// The manager's state.
inline constexpr int32_t kListIndex = int32_t(0x800F7A98);
inline constexpr int32_t kFrameIndex = int32_t(0x800F7A9C);
inline constexpr int32_t kPreviousFrame = int32_t(0x800F7AA0);
inline constexpr int32_t kManagerActive = int32_t(0x800F7AA4);
inline constexpr int32_t kCommandLists = int32_t(0x802AFD80);  // 2 words
inline constexpr int32_t kFrames = int32_t(0x802AFD88);        // 3 words
inline constexpr int32_t kSynthRecord = int32_t(0x802AFD94);
inline constexpr int32_t kMinimumFrame = int32_t(0x802AFDF0);
inline constexpr int32_t kNominalFrame = int32_t(0x802AFDF4);
inline constexpr int32_t kMaximumFrame = int32_t(0x802AFDF8);
inline constexpr int32_t kListCapacity = int32_t(0x802AFDFC);
inline constexpr int32_t kVoiceArea = int32_t(0x802AFE00);
inline constexpr int32_t kVoiceBytes = int32_t(0x802AFE04);
inline constexpr int32_t kClientRecord = int32_t(0x802AFE60);
inline constexpr int32_t kClientData = int32_t(0x802AFE74);
inline constexpr int32_t kSynthDriver = int32_t(0x800F8670);
inline constexpr int32_t kOverflowMessage = int32_t(0x800F9774);

// AudioTuning: fourteen words; in a request, value i at + 4 + 4i.
inline constexpr int32_t kTuning = int32_t(0x800F7B38);
inline constexpr int kTuningCount = 14;
inline constexpr int32_t kFetchBufferCount = int32_t(0x800F7B38);
inline constexpr int32_t kFetchRequestCount = int32_t(0x800F7B3C);
inline constexpr int32_t kFetchBufferSize = int32_t(0x800F7B40);
inline constexpr int32_t kSpareFrames = int32_t(0x800F7B44);
inline constexpr int32_t kKeepFrames = int32_t(0x800F7B48);
inline constexpr int32_t kMaxVoices = int32_t(0x800F7B4C);
inline constexpr int32_t kMaxUpdates = int32_t(0x800F7B50);

// AudioFrame (0x48 bytes): output buffer, sample count, task record.
inline constexpr int32_t kFrameSize = 0x48;
inline constexpr int32_t kFrameBuffer = 0x00;
inline constexpr int32_t kFrameSamples = 0x04;
inline constexpr int32_t kFrameTask = 0x08;

// The fetch cache and its queues.
inline constexpr int32_t kCacheStarted = int32_t(0x802AFDE0);
inline constexpr int32_t kCacheInUse = int32_t(0x802AFDE4);
inline constexpr int32_t kCacheFree = int32_t(0x802AFDE8);
inline constexpr int32_t kCacheDescriptors = int32_t(0x802AFDEC);
inline constexpr int32_t kFetchQueue = int32_t(0x802AFE08);
inline constexpr int32_t kFetchRequests = int32_t(0x802AFE20);
inline constexpr int32_t kFetchMessages = int32_t(0x802AFE24);
inline constexpr int32_t kReadQueue = int32_t(0x802AFE28);
inline constexpr int32_t kReadMessages = int32_t(0x802AFE40);
inline constexpr int32_t kFrameCounter = int32_t(0x800F7A90);
inline constexpr int32_t kFetchDmaCount = int32_t(0x800F7A94);
inline constexpr int32_t kFetchRoutine = int32_t(0x8008914C);
inline constexpr int32_t kFetchRequestSize = 0x14;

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
inline int32_t take_from_heap(uint8_t* rdram, zrv_context* ctx, int32_t heap, int32_t size, const char* what) {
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
