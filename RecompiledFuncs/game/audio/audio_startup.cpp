// The audio start-up (audio task off, the audio heap, the driver's message
// callback, the tuned sizes, the audio manager), the loading of the sound
// banks from their cartridge addresses, and the driver's decompression
// callback over the frame's work heap.
#include "game/common/audio_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/common/system_addresses.h"

using namespace recompiled::game;
using namespace recompiled::game::audio;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kMessageCallback = int32_t(0x80005B38);
constexpr int32_t kInflateCallback = int32_t(0x80082C0C);
constexpr int32_t kSoundBankRom = 0x00A8F550;
constexpr int32_t kSequenceBankRom = 0x00AA7070;
constexpr int32_t kSequenceEntries = 0x248;
constexpr int32_t kScratchSize = 20000;
constexpr int32_t kBuildingWorkSize = 0x1E000;
constexpr int32_t kIdleWorkSize = 0x3C000;

// The start-up's changes to the tuning request: mask bit, set or add, value.
struct TuningChange {
    int bit;
    bool set;
    int32_t value;
};
constexpr TuningChange kTuningChanges[] = {
    {0, false, 12}, {1, false, 24}, {2, true, 0x500}, {3, true, 0xAA}, {5, false, 4}, {6, false, 24}, {8, false, 5},
};
constexpr int32_t kTuningMask = 0x16F;

// The mask word, then tuning value i at +4 + 4i.
struct AudioTuningRequest {
    static constexpr int32_t mask = 0;
    static constexpr int32_t value(int i) { return 4 + 4 * i; }
};

// Frame of the start-up: the tuning request at sp + 0x18 (0x3C bytes), the
// start record at sp + 0x58 (0x1C bytes).
using StartFrame = StackFrame<0x78, 0>;
constexpr int32_t kRequestAt = 0x18;
constexpr int32_t kConfigAt = 0x58;

using BankFrame = StackFrame<0x20, 0>;

}  // namespace

// Audio off, the audio heap over its block, the message callback, the
// seven tuning changes written back under mask 0x16F, then the manager's
// start-up with 60 frames a second at 22050 Hz.
ZRV_FUNC void func_80082CA4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StartFrame::enter(rdram, ctx);
    MEM_W(0, audio_on) = 0;
    ctx->r4 = audio_heap;
    ctx->r5 = audio_heap_base;
    ctx->r6 = kAudioHeapSize;
    func_80095A80(rdram, ctx);
    ctx->r4 = kMessageCallback;
    func_8008F310(rdram, ctx);

    const int32_t request = ADD32(ctx->r29, kRequestAt);
    ctx->r4 = request;
    func_80089728(rdram, ctx);
    for (const TuningChange& c : kTuningChanges) {
        const int32_t at = AudioTuningRequest::value(c.bit);
        MEM_W(at, request) = c.set ? c.value : ADD32(MEM_W(at, request), c.value);
    }
    MEM_W(AudioTuningRequest::mask, request) = kTuningMask;
    ctx->r4 = request;
    func_80089560(rdram, ctx);

    const int32_t config = ADD32(ctx->r29, kConfigAt);
    MEM_W(0x00, config) = S32(0x42700000);  // 60.0f
    MEM_W(0x04, config) = 22050;
    MEM_W(0x08, config) = 0xC00;
    MEM_W(0x0C, config) = audio_heap;
    MEM_W(0x10, config) = 0x00AB4370;
    MEM_W(0x14, config) = 0;
    MEM_W(0x18, config) = 0;
    ctx->r4 = config;
    func_800887FC(rdram, ctx);
    StartFrame::leave(rdram, ctx);
}

// The sound bank, the sequence bank and its first 0x248 entries, and a
// 20,000-byte block, each from the audio heap.
ZRV_FUNC void func_80082D94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    BankFrame::enter(rdram, ctx);
    ctx->r4 = kInflateCallback;
    func_8008F348(rdram, ctx);

    ctx->r4 = kSoundBankRom;
    func_80089B50(rdram, ctx);
    int32_t size = S32(ctx->r2);
    int32_t block = take_from_heap(rdram, ctx, audio_heap, size, "the sound bank");
    ctx->r4 = kSoundBankRom;
    ctx->r5 = block;
    ctx->r6 = size;
    func_80089E1C(rdram, ctx);

    func_80089854(rdram, ctx);
    ctx->r4 = ctx->r2;
    ctx->r5 = kSequenceBankRom;
    func_80093550(rdram, ctx);
    size = S32(ctx->r2);
    block = take_from_heap(rdram, ctx, audio_heap, size, "the sequence bank");
    func_80089854(rdram, ctx);
    ctx->r4 = ctx->r2;
    ctx->r5 = kSequenceBankRom;
    ctx->r6 = 0;
    ctx->r7 = block;
    MEM_W(0x10, ctx->r29) = size;
    func_80093614(rdram, ctx);

    ctx->r4 = 0;
    ctx->r5 = kSequenceEntries;
    func_80093B60(rdram, ctx);
    size = S32(ctx->r2);
    block = take_from_heap(rdram, ctx, audio_heap, size, "the sequence entries");
    ctx->r4 = 0;
    ctx->r5 = kSequenceEntries;
    ctx->r6 = block;
    func_80093BDC(rdram, ctx);

    MEM_W(0, song_request) = take_from_heap(rdram, ctx, audio_heap, kScratchSize, "the sound work block");
    take_from_heap(rdram, ctx, audio_heap, 4, "a sound work word");
    BankFrame::leave(rdram, ctx);
}

// The driver's decompression callback (a1 cartridge base, a2 offset, a3
// destination): inflates the stream over the work heap of the frame being
// built, or of the first buffer when none is; v0 = -1 when the inflate's
// low 16 bits report an error, else its result.
ZRV_FUNC void func_80082C0C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    BankFrame::enter(rdram, ctx);
    // The destination word is a3's home slot in the caller's argument area.
    MEM_W(0x20 + 0x0C, ctx->r29) = S32(ctx->r7);
    ctx->r4 = ADD32(ctx->r5, ctx->r6);
    ctx->r5 = ADD32(ctx->r29, 0x20 + 0x0C);
    const int32_t building = MEM_W(0, building_buffer);
    if (building >= 0) {
        ctx->r6 = MEM_W(sys::kGfxHeap, ADD32(gfx_buffers, building * sys::kGfxBufferSize));
        ctx->r7 = kBuildingWorkSize;
    } else {
        ctx->r6 = MEM_W(sys::kGfxHeap, gfx_buffers);
        ctx->r7 = kIdleWorkSize;
    }
    func_80088624(rdram, ctx);
    if ((ctx->r2 & 0xFFFF) != 0) {
        ctx->r2 = -1;
    }
    BankFrame::leave(rdram, ctx);
}
