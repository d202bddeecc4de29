// A stopwatch over the console's 64-bit time counter: start, stop (adding
// the measured time to a total), extra time, reset and the average per stop
// in a unit set by the game's data. Record (32 bytes): +0x00 start time,
// +0x08 total, +0x10 extra time (64-bit, high word first), +0x18 stops,
// +0x1C flags (1 running, 2 reset pending).
#include "game/common/game_data.h"
#include "recompiled/funcs.h"
#include "zrv/os_replacements.h"

using namespace recompiled::game::data;

namespace {

struct Stopwatch {
    static constexpr int32_t start = 0x00;
    static constexpr int32_t total = 0x08;
    static constexpr int32_t extra = 0x10;
    static constexpr int32_t stops = 0x18;
    static constexpr int32_t flags = 0x1C;
};
constexpr uint32_t kRunning = 1;
constexpr uint32_t kResetPending = 2;

constexpr int32_t kAverageUnit = int32_t(0x800F9750);  // double

// The 64-bit value in v0:v1.
inline uint64_t v0v1(const zrv_context* ctx) {
    return (U64(U32(ctx->r2)) << 32) | U32(ctx->r3);
}

// A frame of 0x20 bytes keeping ra and s0 (the record).
inline void frame_enter(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    MEM_W(0x18, ctx->r29) = S32(ctx->r16);
    ctx->r16 = ctx->r4;
}
inline void frame_leave(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r16 = MEM_W(0x18, ctx->r29);
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

}  // namespace

// Reset: total, extra and stops to 0, the pending reset cleared.
ZRV_FUNC void func_80086628(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    SD(0, Stopwatch::total, ctx->r4);
    SD(0, Stopwatch::extra, ctx->r4);
    MEM_W(Stopwatch::stops, ctx->r4) = 0;
    ctx->r8 = MEM_W(Stopwatch::flags, ctx->r4);
    MEM_W(Stopwatch::flags, ctx->r4) = S32(ctx->r8 & ~uint64_t(kResetPending));
}

// Reset request: at once when stopped, at the next stop when running.
ZRV_FUNC void func_800862D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r8 = MEM_W(Stopwatch::flags, ctx->r16);
    if ((ctx->r8 & kRunning) == 0) {
        ctx->r4 = ctx->r16;
        func_80086628(rdram, ctx);
    } else {
        MEM_W(Stopwatch::flags, ctx->r16) = S32(ctx->r8 | kResetPending);
    }
    frame_leave(rdram, ctx);
}

// Start: a new start time; a running stopwatch also loses its extra time.
ZRV_FUNC void func_80086324(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    osGetTime_zrv(rdram, ctx);
    MEM_W(Stopwatch::start, ctx->r16) = S32(ctx->r2);
    MEM_W(Stopwatch::start + 4, ctx->r16) = S32(ctx->r3);
    ctx->r8 = MEM_W(Stopwatch::flags, ctx->r16);
    if ((ctx->r8 & kRunning) != 0) {
        SD(0, Stopwatch::extra, ctx->r16);
    }
    MEM_W(Stopwatch::flags, ctx->r16) = S32(ctx->r8 | kRunning);
    frame_leave(rdram, ctx);
}

// Stop: a pending reset first; then, when running, the time since the start
// plus the extra time goes to the total and the stop is counted.
ZRV_FUNC void func_80086390(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r8 = MEM_W(Stopwatch::flags, ctx->r16);
    if ((ctx->r8 & kResetPending) != 0) {
        ctx->r4 = ctx->r16;
        func_80086628(rdram, ctx);
    }
    ctx->r8 = MEM_W(Stopwatch::flags, ctx->r16);
    if ((ctx->r8 & kRunning) == 0) {
        goto L_return;
    }
    osGetTime_zrv(rdram, ctx);
    ctx->r8 = v0v1(ctx);
    ctx->r9 = LD(Stopwatch::start, ctx->r16);
    ctx->r8 = ctx->r8 - ctx->r9;
    ctx->r9 = LD(Stopwatch::extra, ctx->r16);
    ctx->r8 = ctx->r8 + ctx->r9;
    ctx->r9 = LD(Stopwatch::total, ctx->r16);
    ctx->r8 = ctx->r8 + ctx->r9;
    SD(ctx->r8, Stopwatch::total, ctx->r16);
    ctx->r10 = MEM_W(Stopwatch::stops, ctx->r16);
    MEM_W(Stopwatch::stops, ctx->r16) = ADD32(ctx->r10, 1);
    SD(0, Stopwatch::extra, ctx->r16);
    ctx->r8 = MEM_W(Stopwatch::flags, ctx->r16);
    MEM_W(Stopwatch::flags, ctx->r16) = S32(ctx->r8 & ~uint64_t(kRunning));
L_return:
    frame_leave(rdram, ctx);
}

// When running, the time since the start is added to the extra time.
ZRV_FUNC void func_80086478(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r8 = MEM_W(Stopwatch::flags, ctx->r16);
    if ((ctx->r8 & kRunning) != 0) {
        osGetTime_zrv(rdram, ctx);
        ctx->r8 = v0v1(ctx);
        ctx->r9 = LD(Stopwatch::start, ctx->r16);
        ctx->r8 = ctx->r8 - ctx->r9;
        ctx->r9 = LD(Stopwatch::extra, ctx->r16);
        SD(ctx->r8 + ctx->r9, Stopwatch::extra, ctx->r16);
    }
    frame_leave(rdram, ctx);
}

// The current time into the 64-bit word at a0.
ZRV_FUNC void func_80086508(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    osGetTime_zrv(rdram, ctx);
    MEM_W(0, ctx->r16) = S32(ctx->r2);
    MEM_W(4, ctx->r16) = S32(ctx->r3);
    frame_leave(rdram, ctx);
}

// f0 = the average per stop: total / stops, truncated to an integer by the
// library's conversion, x 10^9 / clock rate, over the double at 0x800F9750;
// 0.0 with no stops.
ZRV_FUNC void func_80086548(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    frame_enter(rdram, ctx);
    ctx->r8 = MEM_W(Stopwatch::stops, ctx->r16);
    if (ctx->r8 == 0) {
        ctx->f0.d = 0.0;
        goto L_return;
    }
    ctx->r4 = MEM_W(Stopwatch::total, ctx->r16);
    ctx->r5 = MEM_W(Stopwatch::total + 4, ctx->r16);
    __ull_to_d_zrv(rdram, ctx);
    ctx->r8 = MEM_W(Stopwatch::stops, ctx->r16);
    ctx->f4.d = CVT_D_W(U32(ctx->r8));
    if (SIGNED(ctx->r8) < 0) {
        ctx->f4.d = ctx->f4.d + 4294967296.0;
    }
    ctx->f12.d = DIV_D(ctx->f0.d, ctx->f4.d);
    func_80096208(rdram, ctx);
    ctx->r4 = ctx->r2;
    ctx->r5 = ctx->r3;
    ctx->r6 = 0;
    ctx->r7 = 1000000000;
    __ll_mul_zrv(rdram, ctx);
    ctx->r4 = ctx->r2;
    ctx->r5 = ctx->r3;
    ctx->r6 = MEM_W(0, clock_rate);
    ctx->r7 = MEM_W(4, clock_rate);
    __ull_div_zrv(rdram, ctx);
    ctx->r4 = ctx->r2;
    ctx->r5 = ctx->r3;
    __ull_to_d_zrv(rdram, ctx);
    ctx->f2.u64 = LD(0, kAverageUnit);
    ctx->f0.d = DIV_D(ctx->f0.d, ctx->f2.d);
L_return:
    frame_leave(rdram, ctx);
}
