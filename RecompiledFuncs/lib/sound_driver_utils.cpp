// The sound driver's nesting lock and small services: the ROM stream, the
// data and loader hooks, the tempo-to-rate arithmetic, byte copies and the
// routines the game's build left without a body.
#include "lib/sound_driver.h"

using namespace sound_driver;

namespace {

constexpr int kStreamBase = 0, kStreamCursor = 4;

// a0:a1 and a2:a3 = two 64-bit operands, the high word first.
void set_pair(zrv_context* ctx, uint64_t a, uint64_t b) {
    ctx->r4 = S32(a >> 32);
    ctx->r5 = S32(a);
    ctx->r6 = S32(b >> 32);
    ctx->r7 = S32(b);
}

uint64_t pair_result(const zrv_context* ctx) {
    return (U64(U32(ctx->r2)) << 32) | U32(ctx->r3);
}

uint64_t sign_extend(int32_t v) {
    return U64(S64(v));
}

// The forward byte copy of both copy routines.
void copy_bytes(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint32_t count = U32(ctx->r6);
    while (count-- != 0) {
        MEM_B(0, ctx->r4) = MEM_B(0, ctx->r5);
        ctx->r4 = ADD32(ctx->r4, 1);
        ctx->r5 = ADD32(ctx->r5, 1);
    }
    ctx->r6 = -1;
    ctx->r2 = 0;
}

// The body-less routines only store a0 in the caller's argument area.
void home_a0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, ctx->r29) = S32(ctx->r4);
}

}  // namespace

// Lock enter: the outermost one keeps the interrupt routine's v0.
ZRV_FUNC void func_8008F3DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t count = MEM_W(0, kLockCount);
    MEM_W(0, kLockCount) = count + 1;
    if (count == 0) {
        func_80093D10(rdram, ctx);
        MEM_W(0, kLockSaved) = S32(ctx->r2);
    }
}

// Lock leave: the outermost one hands the kept value back.
ZRV_FUNC void func_8008F41C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t count = MEM_W(0, kLockCount) - 1;
    MEM_W(0, kLockCount) = count;
    if (count == 0) {
        ctx->r4 = MEM_W(0, kLockSaved);
        func_80093D30(rdram, ctx);
    }
}

// Opens the ROM stream at a0; v0 = the stream.
ZRV_FUNC void func_8008F58C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(kStreamBase, kRomStream) = S32(ctx->r4);
    MEM_W(kStreamCursor, kRomStream) = S32(ctx->r4);
    ctx->r2 = kRomStream;
}

// Reads a1 bytes of stream a2 into a0; v0 = a1 whatever the read did.
ZRV_FUNC void func_8008F5A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t count = S32(ctx->r5), stream = S32(ctx->r6);
    ctx->r6 = count;
    ctx->r5 = ctx->r4;
    ctx->r4 = MEM_W(kStreamCursor, stream);
    func_80088714(rdram, ctx);
    MEM_W(kStreamCursor, stream) = ADD32(MEM_W(kStreamCursor, stream), count);
    ctx->r2 = count;
}

// Seek of stream a0 by a1 from origin a2 (0 base, 1 cursor, else none); v0 = 0.
ZRV_FUNC void func_8008F5F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t stream = S32(ctx->r4), offset = S32(ctx->r5);
    if (S32(ctx->r6) == 0) {
        MEM_W(kStreamCursor, stream) = ADD32(MEM_W(kStreamBase, stream), offset);
    } else if (S32(ctx->r6) == 1) {
        MEM_W(kStreamCursor, stream) = ADD32(MEM_W(kStreamCursor, stream), offset);
    }
    ctx->r2 = 0;
}

// v0 = the cursor of stream a0.
ZRV_FUNC void func_8008F630(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(kStreamCursor, ctx->r4);
}

// Closing a stream needs no work.
ZRV_FUNC void func_8008F63C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

ZRV_FUNC void func_8008F650(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = int32_t(0x802AFF30);
}

// Installs a0 as the data hook.
ZRV_FUNC void func_8008F310(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kDataHook) = S32(ctx->r4);
}

// Calls the data hook, when set, with a0-a3 as they came.
ZRV_FUNC void func_8008F31C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t hook = MEM_W(0, kDataHook);
    if (hook != 0) {
        LOOKUP_FUNC(hook)(rdram, ctx);
    }
}

// Installs a0 as the loader hook.
ZRV_FUNC void func_8008F348(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kLoaderHook) = S32(ctx->r4);
}

// v0 = the loader hook's answer for (low byte of a0, a1, a2, a3, sp+0x10),
// or -1 with no hook.
ZRV_FUNC void func_8008F354(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t hook = MEM_W(0, kLoaderHook);
    if (hook == 0) {
        ctx->r2 = -1;
        return;
    }
    ctx->r29 = ADD32(ctx->r29, -0x18);
    const int32_t sp = S32(ctx->r29);
    MEM_W(0x10, sp) = MEM_W(0x18 + 0x10, sp);
    ctx->r4 = ctx->r4 & 0xFF;
    LOOKUP_FUNC(hook)(rdram, ctx);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// v0 = 120, the driver ticks per second.
ZRV_FUNC void func_8008F45C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = 120;
}

// v0 = low word of (a2 × 65536) × a1 / 60 / a0: signed 64-bit products of
// the factors' low halfwords, unsigned 64-bit quotients.
ZRV_FUNC void func_8008F464(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t divisor = S32(ctx->r4);
    const int32_t first = int16_t(ctx->r5), second = int16_t(ctx->r6);
    set_pair(ctx, sign_extend(second), 65536);
    __ll_mul_zrv(rdram, ctx);
    set_pair(ctx, pair_result(ctx), sign_extend(first));
    __ll_mul_zrv(rdram, ctx);
    set_pair(ctx, pair_result(ctx), 60);
    __ull_div_zrv(rdram, ctx);
    set_pair(ctx, pair_result(ctx), sign_extend(divisor));
    __ull_div_zrv(rdram, ctx);
    ctx->r2 = S32(ctx->r3);
}

// Copies a2 bytes from a1 to a0 forward; v0 = 0, a2 = -1.
ZRV_FUNC void func_8008ED60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    copy_bytes(rdram, ctx);
}

ZRV_FUNC void func_8008F680(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    copy_bytes(rdram, ctx);
}

ZRV_FUNC void func_8008ED90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    home_a0(rdram, ctx);
}

// The driver's allocator: it never has memory (v0 = 0).
ZRV_FUNC void func_8008F3AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    home_a0(rdram, ctx);
    ctx->r2 = 0;
}

// The release of a driver-allocated buffer.
ZRV_FUNC void func_8008F3B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    home_a0(rdram, ctx);
}

ZRV_FUNC void func_8008F580(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    home_a0(rdram, ctx);
    ctx->r2 = 1;
}

ZRV_FUNC void func_8008F644(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    home_a0(rdram, ctx);
    ctx->r2 = 1;
}

ZRV_FUNC void func_8008F660(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    home_a0(rdram, ctx);
    ctx->r2 = 0;
}

ZRV_FUNC void func_8008F678(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    home_a0(rdram, ctx);
}

// The start and stop hooks: empty.
ZRV_FUNC void func_8008F39C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

ZRV_FUNC void func_8008F3A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}
