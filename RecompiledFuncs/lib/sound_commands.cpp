// The sound command queue (codes and their raw parameter bytes, drained
// by the tick), the driver tick with its millisecond clock, and commands 4
// (an immediate channel operation) and 5 (event 0x11 on a channel).
#include "lib/sound_driver.h"

using namespace sound_driver;

namespace {

// A post is all or nothing: the code's post notes where its parameters
// begin and whether it was refused; a parameter that does not fit takes
// the code back and drops what was stored of the command.
struct Post {
    bool refused = true;
    int32_t params = 0;
};
Post post;

void push(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t from, int32_t count) {
    ctx->r4 = from;
    ctx->r5 = count;
    func_8008F6EC(rdram, ctx);
}

void pop(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t to, int32_t count) {
    ctx->r4 = to;
    ctx->r5 = count;
    func_8008F738(rdram, ctx);
}

void post_code(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t code) {
    ctx->r4 = code;
    func_8008F6B0(rdram, ctx);
}

// Runs `apply` on the channel at (a0 handle, a1 position) under the lock,
// when the driver is initialised and that channel exists.
template <typename Apply>
void on_channel(uint8_t* __restrict rdram, zrv_context* __restrict ctx, Apply apply) {
    if (!initialised(rdram)) {
        return;
    }
    lock(rdram, ctx);
    func_8008CF40(rdram, ctx);
    const int32_t channel = S32(ctx->r2);
    if (channel != 0) {
        apply(channel);
    }
    unlock(rdram, ctx);
}

// Code 4 for (a0 handle, a1 position, value, operation).
void post_operation(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t value, int32_t operation) {
    ctx->r6 = value;
    ctx->r7 = operation;
    func_8008EC30(rdram, ctx);
}

}  // namespace

// Appends code a0 when fewer than 512 are queued.
ZRV_FUNC void func_8008F6B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t count = MEM_W(0, kQueuedCodes);
    post.refused = count >= kCodeQueueSize;
    post.params = MEM_W(0, kParamWrite);
    if (!post.refused) {
        MEM_B(count, kCodeQueue) = int8_t(ctx->r4);
        MEM_W(0, kQueuedCodes) = count + 1;
    }
}

// Appends a1 parameter bytes from a0 to the last posted code's command.
ZRV_FUNC void func_8008F6EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (post.refused) {
        return;
    }
    const int32_t write = MEM_W(0, kParamWrite), count = S32(ctx->r5);
    if (U32(count) > U32(kParamBufferEnd - write)) {
        post.refused = true;
        MEM_W(0, kQueuedCodes) = MEM_W(0, kQueuedCodes) - 1;
        MEM_W(0, kParamWrite) = post.params;
        return;
    }
    ctx->r6 = count;
    ctx->r5 = ctx->r4;
    ctx->r4 = write;
    func_8008F680(rdram, ctx);
    MEM_W(0, kParamWrite) = write + count;
}

// Takes the next a1 parameter bytes into a0.
ZRV_FUNC void func_8008F738(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t read = MEM_W(0, kParamRead), count = S32(ctx->r5);
    ctx->r6 = count;
    ctx->r5 = read;
    func_8008F680(rdram, ctx);
    MEM_W(0, kParamRead) = ADD32(read, count);
}

// Runs every queued command in posting order (with those its handlers
// post), then empties the queue.
ZRV_FUNC void func_8008F77C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kParamRead) = kParamBuffer;
    for (int32_t i = 0; i < MEM_W(0, kQueuedCodes); ++i) {
        const int32_t code = MEM_BU(i, kCodeQueue);
        LOOKUP_FUNC(MEM_W(4 * code, kCommandHandlers))(rdram, ctx);
    }
    lock(rdram, ctx);
    MEM_W(0, kQueuedCodes) = 0;
    MEM_W(0, kParamWrite) = kParamBuffer;
    unlock(rdram, ctx);
}

// The driver tick: 8.333328 ms on the clock, one tick counted, and with
// tick processing on the queue drained and the channels advanced; v0 = 0.
ZRV_FUNC void func_8008F4D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t sum = U32(MEM_W(0, kTimeFraction)) + 0x85555u;
    MEM_W(0, kTimeMs) = ADD32(MEM_W(0, kTimeMs), S32(sum >> 16));
    MEM_W(0, kTimeFraction) = S32(sum & 0xFFFF);
    MEM_W(0, kTickCount) = ADD32(MEM_W(0, kTickCount), 1);
    if (MEM_W(0, kTicksOn) != 0) {
        func_8008F77C(rdram, ctx);
        func_80090CEC(rdram, ctx);
    }
    ctx->r2 = 0;
}

ZRV_FUNC void func_8008F3CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kTicksOn) = 1;
}

ZRV_FUNC void func_8008F3C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kTicksOn) = 0;
}

ZRV_FUNC void func_8008F55C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kTicksOn) = 0;
    MEM_W(0, kStartedFlag) = 1;
}

ZRV_FUNC void func_8008F574(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kStartedFlag) = 0;
}

// Posts code 4: (a0 handle, a1 position, a2 value, a3 operation) as words.
ZRV_FUNC void func_8008EC30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x18, sp) = S32(ctx->r4);
    MEM_W(0x1C, sp) = S32(ctx->r5);
    MEM_W(0x20, sp) = S32(ctx->r6);
    MEM_W(0x24, sp) = S32(ctx->r7);
    post_code(rdram, ctx, 4);
    for (int i = 0; i < 4; ++i) {
        push(rdram, ctx, sp + 0x18 + 4 * i, 4);
    }
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Command 4: pops (handle, position, value, operation) and applies it.
ZRV_FUNC void func_8008EC90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x28);
    const int32_t sp = S32(ctx->r29);
    for (int i = 0; i < 4; ++i) {
        pop(rdram, ctx, sp + 0x18 + 4 * i, 4);
    }
    ctx->r4 = MEM_W(0x18, sp);
    ctx->r5 = MEM_W(0x1C, sp);
    ctx->r6 = MEM_W(0x20, sp);
    ctx->r7 = MEM_W(0x24, sp);
    func_8008ECF0(rdram, ctx);
    ctx->r29 = ADD32(ctx->r29, 0x28);
}

// Applies operation a3 with value a2 to channel (a0 handle, a1 position)
// through the scratch invocation, when that channel exists.
ZRV_FUNC void func_8008ECF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t value = S32(ctx->r6), operation = S32(ctx->r7);
    on_channel(rdram, ctx, [&](int32_t channel) {
        ctx->r4 = channel;
        ctx->r5 = value;
        ctx->r6 = operation;
        func_8008E2B8(rdram, ctx);
    });
}

// Posts code 5: words a0 handle and a1 position, bytes a2 and a3.
ZRV_FUNC void func_8008E6FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x18, sp) = S32(ctx->r4);
    MEM_W(0x1C, sp) = S32(ctx->r5);
    MEM_B(0x20, sp) = int8_t(ctx->r6);
    MEM_B(0x24, sp) = int8_t(ctx->r7);
    post_code(rdram, ctx, 5);
    push(rdram, ctx, sp + 0x18, 4);
    push(rdram, ctx, sp + 0x1C, 4);
    push(rdram, ctx, sp + 0x20, 1);
    push(rdram, ctx, sp + 0x24, 1);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Command 5: pops 4, 4, 1 and 1 bytes and runs event 0x11 with them.
ZRV_FUNC void func_8008E75C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x28);
    const int32_t sp = S32(ctx->r29);
    pop(rdram, ctx, sp + 0x18, 4);
    pop(rdram, ctx, sp + 0x1C, 4);
    pop(rdram, ctx, sp + 0x20, 1);
    pop(rdram, ctx, sp + 0x21, 1);
    ctx->r4 = MEM_W(0x18, sp);
    ctx->r5 = MEM_W(0x1C, sp);
    ctx->r6 = MEM_BU(0x20, sp);
    ctx->r7 = MEM_BU(0x21, sp);
    func_8008E7BC(rdram, ctx);
    ctx->r29 = ADD32(ctx->r29, 0x28);
}

// Event 0x11 (operands a2, a3) on channel (a0 handle, a1 position) from
// the scratch event buffer, the script pointer kept.
ZRV_FUNC void func_8008E7BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t first = S32(ctx->r6), second = S32(ctx->r7);
    on_channel(rdram, ctx, [&](int32_t channel) {
        const int32_t saved = MEM_W(SeqChannel::kScript, channel);
        MEM_W(SeqChannel::kScript, channel) = kScratchEvent;
        MEM_B(0, kScratchEvent) = 0x11;
        MEM_B(1, kScratchEvent) = int8_t(first);
        MEM_B(2, kScratchEvent) = int8_t(second);
        call_class(rdram, ctx, channel, 0x11);
        MEM_W(SeqChannel::kScript, channel) = saved;
    });
}

// The posting wrappers of code 4: a0 handle, a1 position, a2 value.
ZRV_FUNC void func_8008E6D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    post_operation(rdram, ctx, S32(ctx->r6) & 0xFFFF, int32_t(0x8008E140));
}

ZRV_FUNC void func_8008E8E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    post_operation(rdram, ctx, S32(ctx->r6) & 0xFF, int32_t(0x8008E890));
}

ZRV_FUNC void func_8008E914(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    post_operation(rdram, ctx, int16_t(ctx->r6), int32_t(0x8008E1A4));
}

ZRV_FUNC void func_8008E99C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    post_operation(rdram, ctx, S32(ctx->r6) & 0xFF, int32_t(0x8008E944));
}

ZRV_FUNC void func_8008EA20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    post_operation(rdram, ctx, S32(ctx->r6) & 0xFF, int32_t(0x8008E9C8));
}

ZRV_FUNC void func_8008EA4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    post_operation(rdram, ctx, S32(ctx->r6) & 0xFF, int32_t(0x8008E208));
}

ZRV_FUNC void func_8008EA78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    post_operation(rdram, ctx, S32(ctx->r6) & 0xFF, int32_t(0x8008E260));
}

ZRV_FUNC void func_8008EAFC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    post_operation(rdram, ctx, S32(ctx->r6) & 0xFF, int32_t(0x8008EAA4));
}

ZRV_FUNC void func_8008EB80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    post_operation(rdram, ctx, S32(ctx->r6) & 0xFF, int32_t(0x8008EB28));
}

ZRV_FUNC void func_8008EC04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    post_operation(rdram, ctx, S32(ctx->r6) & 0xFF, int32_t(0x8008EBAC));
}
