// Controller reading on the game's two controller threads: a timer armed at
// every retrace starts a read (thread 8), the controller event completes it
// (thread 7) into one raw record per player; the timer's delay is tuned so
// that a read ends shortly before the next retrace. Every 60th read is
// followed by a query, after which the players are assigned again.
#include "game/common/game_data.h"
#include "game/common/input_addresses.h"
#include "recompiled/funcs.h"
#include "zrv/os_replacements.h"

using namespace recompiled::game::input;
using namespace recompiled::game::data;

namespace {

// v0:v1 = `us` microseconds in counter ticks: us x clock rate / 1,000,000.
inline void us_to_ticks(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t us) {
    ctx->r4 = MEM_W(0, clock_rate);
    ctx->r5 = MEM_W(4, clock_rate);
    ctx->r6 = 0;
    ctx->r7 = us;
    __ll_mul_zrv(rdram, ctx);
    ctx->r4 = ctx->r2;
    ctx->r5 = ctx->r3;
    ctx->r6 = 0;
    ctx->r7 = 1000000;
    __ull_div_zrv(rdram, ctx);
}

// The 64-bit value in v0:v1.
inline uint64_t v0v1(const zrv_context* ctx) {
    return (U64(U32(ctx->r2)) << 32) | U32(ctx->r3);
}

// One more failed read or query: the retry counter steps down, from 0 (or
// below) to 3 first; r8 = the new count, 0 when the retries are used up.
inline void count_retry(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(0, retries);
    ctx->r8 = ADD32(ctx->r8, -1);
    if (SIGNED(ctx->r8) < 0) {
        ctx->r8 = 3;
    }
    MEM_W(0, retries) = S32(ctx->r8);
}

}  // namespace

// Player assignment: the first two ports whose status error byte is 0, in
// port order; the count at 0x802AEDD0.
ZRV_FUNC void func_800832E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = 0;  // count
    ctx->r9 = 0;  // port
    do {
        ctx->r10 = ADD32(S32(ctx->r9 << 2), cont_status);
        ctx->r11 = MEM_BU(3, ctx->r10);
        if (ctx->r11 == 0) {
            ctx->r12 = ADD32(S32(ctx->r8 << 2), player_ports);
            MEM_W(0, ctx->r12) = S32(ctx->r9);
            ctx->r8 = ADD32(ctx->r8, 1);
            if (SIGNED(ctx->r8) >= 2) {
                break;
            }
        }
        ctx->r9 = ADD32(ctx->r9, 1);
    } while (SIGNED(ctx->r9) < 4);
    MEM_W(0, player_count) = S32(ctx->r8);
}

// Steps the halfword at 0x800F7848 through 0..30, then back to 0. No
// translated caller; read as a wrapping count (it has no direction flag).
ZRV_FUNC void func_800838EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_HU(0, S32(step_counter));
    ctx->r8 = ADD32(ctx->r8, 1);
    if (U32(ctx->r8 & 0xFFFF) > 30) {
        ctx->r8 = 0;
    }
    MEM_H(0, S32(step_counter)) = S32(ctx->r8);
}

// Retrace (scheduler thread): lengthen the delay after a read that ended
// early, note a retrace that came during a read, and arm the next timer.
ZRV_FUNC void func_80083944(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x38);
    MEM_W(0x30, ctx->r29) = S32(ctx->r31);
    osGetTime_zrv(rdram, ctx);
    MEM_W(0x20, ctx->r29) = S32(ctx->r2);  // now
    MEM_W(0x24, ctx->r29) = S32(ctx->r3);
    ctx->r8 = LD(0, end_time);
    if (ctx->r8 == 0) {
        ctx->r9 = MEM_W(0, cont_busy);
        if (ctx->r9 != 0) {
            ctx->r10 = LD(0, retrace_time);
            if (ctx->r10 == 0) {
                ctx->r11 = LD(0x20, ctx->r29);
                SD(ctx->r11, 0, retrace_time);
            }
        }
        goto L_arm;
    }
    ctx->r9 = LD(0x20, ctx->r29);
    ctx->r9 = ctx->r9 - ctx->r8;  // slack since the read ended
    SD(ctx->r9, 0x28, ctx->r29);
    us_to_ticks(rdram, ctx, 2000);
    ctx->r8 = LD(0x28, ctx->r29);
    if (!(ctx->r8 > v0v1(ctx))) {
        goto L_arm;
    }
    us_to_ticks(rdram, ctx, 1000);
    ctx->r8 = LD(0x28, ctx->r29);
    ctx->r8 = ctx->r8 - v0v1(ctx);
    ctx->r9 = LD(0, cont_delay);
    ctx->r8 = ctx->r8 + ctx->r9;
    SD(ctx->r8, 0x28, ctx->r29);
    us_to_ticks(rdram, ctx, 13666);
    ctx->r8 = LD(0x28, ctx->r29);
    if (ctx->r8 > v0v1(ctx)) {
        ctx->r8 = v0v1(ctx);
    }
    SD(ctx->r8, 0, cont_delay);
L_arm:
    ctx->r8 = MEM_W(0, timer_select);
    ctx->r8 = ADD32(ctx->r8, 1);
    MEM_W(0, timer_select) = S32(ctx->r8);
    ctx->r4 = (ctx->r8 & 1) != 0 ? ADD32(timers, 0x20) : timers;
    ctx->r6 = MEM_W(0, cont_delay);
    ctx->r7 = MEM_W(4, cont_delay);
    MEM_W(0x10, ctx->r29) = 0;
    MEM_W(0x14, ctx->r29) = 0;
    MEM_W(0x18, ctx->r29) = timer_queue;
    MEM_W(0x1C, ctx->r29) = 0;
    osSetTimer_zrv(rdram, ctx);
    ctx->r31 = MEM_W(0x30, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x38);
}

// Read-trigger thread (id 8): every timer message starts a read, unless a
// read or query is under way.
ZRV_FUNC void func_80083BE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x18, ctx->r29) = S32(ctx->r31);
    MEM_W(0x20, ctx->r29) = S32(ctx->r4);
    for (;;) {
        ctx->r4 = timer_queue;
        ctx->r5 = 0;
        ctx->r6 = 1;
        osRecvMesg_zrv(rdram, ctx);
        ctx->r8 = MEM_W(0, cont_busy);
        if (ctx->r8 != 0) {
            continue;
        }
        MEM_W(0, cont_busy) = 1;
        SD(0, 0, retrace_time);
        SD(0, 0, end_time);
        ctx->r4 = cont_queue;
        osContStartReadData_zrv(rdram, ctx);
    }
}

// Completion thread (id 7): the controller event ends a read while reads
// are left before the next query, else it ends a query.
ZRV_FUNC void func_80083CA4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x18, ctx->r29) = S32(ctx->r31);
    MEM_W(0x20, ctx->r29) = S32(ctx->r4);
    for (;;) {
        ctx->r4 = cont_queue;
        ctx->r5 = 0;
        ctx->r6 = 1;
        osRecvMesg_zrv(rdram, ctx);
        ctx->r8 = MEM_W(0, reads_left);
        if (ctx->r8 != 0) {
            func_80083DD8(rdram, ctx);
        } else {
            func_80083D18(rdram, ctx);
        }
    }
}

// Query completion: retried on error code 4 (three times), then the reads
// count restarts at 60 and the players are assigned again.
ZRV_FUNC void func_80083D18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x10, ctx->r29) = S32(ctx->r31);
    ctx->r4 = cont_status;
    osContGetQuery_zrv(rdram, ctx);
    ctx->r8 = 0;
    do {
        ctx->r9 = ADD32(S32(ctx->r8 << 2), cont_status);
        ctx->r10 = MEM_BU(3, ctx->r9);
        if (ctx->r10 == 4) {
            goto L_retry;
        }
        ctx->r8 = ADD32(ctx->r8, 1);
    } while (SIGNED(ctx->r8) < 4);
    goto L_done;
L_retry:
    count_retry(rdram, ctx);
    if (ctx->r8 != 0) {
        ctx->r4 = cont_queue;
        osContStartQuery_zrv(rdram, ctx);
        goto L_return;
    }
L_done:
    MEM_W(0, reads_left) = 60;
    MEM_W(0, cont_busy) = 0;
    func_800832E8(rdram, ctx);
L_return:
    ctx->r31 = MEM_W(0x10, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Read completion: one raw record per player from its port's pad record;
// a failed read is retried three times before it counts as finished.
ZRV_FUNC void func_80083DD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x10, ctx->r29) = S32(ctx->r31);
    ctx->r4 = cont_pads;
    osContGetReadData_zrv(rdram, ctx);
    ctx->r9 = 0;   // errors
    ctx->r10 = 0;  // player
    for (;;) {
        ctx->r11 = MEM_W(0, read_count);
        if (!(SIGNED(ctx->r10) < SIGNED(ctx->r11))) {
            break;
        }
        ctx->r12 = ADD32(S32(ctx->r10 << 2), read_ports);
        ctx->r12 = MEM_W(0, ctx->r12);  // port
        ctx->r13 = ADD32(S32(ctx->r12 << 2), S32(ctx->r12 << 1));
        ctx->r13 = ADD32(ctx->r13, cont_pads);  // its pad record
        ctx->r14 = MEM_BU(4, ctx->r13);
        ctx->r15 = ADD32(S32(ctx->r10 << 4), raw_pads);
        if (ctx->r14 == 0) {
            MEM_W(0, ctx->r15) = S32(MEM_HU(0, ctx->r13));
            MEM_W(4, ctx->r15) = S32(MEM_B(2, ctx->r13));
            MEM_W(8, ctx->r15) = S32(MEM_B(3, ctx->r13));
            MEM_W(RawPadInput::new_flag, ctx->r15) = 1;
        } else if (ctx->r14 == 8) {
            MEM_W(0, ctx->r15) = 0;
            MEM_W(4, ctx->r15) = 0;
            MEM_W(8, ctx->r15) = 0;
            MEM_W(RawPadInput::new_flag, ctx->r15) = 1;
            ctx->r9 = ADD32(ctx->r9, 1);
        } else {
            ctx->r9 = ADD32(ctx->r9, 1);
        }
        ctx->r10 = ADD32(ctx->r10, 1);
    }
    if (ctx->r9 == 0) {
        func_80083FA8(rdram, ctx);
        goto L_finished;
    }
    count_retry(rdram, ctx);
    if (ctx->r8 != 0) {
        ctx->r4 = cont_queue;
        osContStartReadData_zrv(rdram, ctx);
        goto L_return;
    }
L_finished:
    MEM_W(0, retries) = 0;
    ctx->r8 = MEM_W(0, reads_left);
    ctx->r8 = ADD32(ctx->r8, -1);
    MEM_W(0, reads_left) = S32(ctx->r8);
    if (ctx->r8 == 0) {
        ctx->r4 = cont_queue;
        osContStartQuery_zrv(rdram, ctx);
    } else {
        MEM_W(0, cont_busy) = 0;
    }
L_return:
    ctx->r31 = MEM_W(0x10, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// After a read without errors: a retrace that came during the read shortens
// the delay by the overrun plus 1 ms (not below 5 ms); otherwise the read's
// end time is kept for the next retrace.
ZRV_FUNC void func_80083FA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x28);
    MEM_W(0x20, ctx->r29) = S32(ctx->r31);
    osGetTime_zrv(rdram, ctx);
    MEM_W(0x10, ctx->r29) = S32(ctx->r2);  // now
    MEM_W(0x14, ctx->r29) = S32(ctx->r3);
    ctx->r8 = LD(0, retrace_time);
    if (ctx->r8 == 0) {
        ctx->r9 = LD(0x10, ctx->r29);
        SD(ctx->r9, 0, end_time);
        goto L_return;
    }
    ctx->r9 = LD(0x10, ctx->r29);
    ctx->r9 = ctx->r9 - ctx->r8;
    SD(ctx->r9, 0x18, ctx->r29);
    us_to_ticks(rdram, ctx, 1000);
    ctx->r8 = LD(0x18, ctx->r29);
    ctx->r8 = ctx->r8 + v0v1(ctx);  // e: the overrun plus 1 ms
    SD(ctx->r8, 0x18, ctx->r29);
    ctx->r9 = LD(0, cont_delay);
    if (ctx->r8 >= ctx->r9) {
        goto L_shortest;
    }
    us_to_ticks(rdram, ctx, 5000);
    ctx->r8 = LD(0x18, ctx->r29);
    ctx->r9 = LD(0, cont_delay);
    ctx->r9 = ctx->r9 - ctx->r8;
    if (ctx->r9 < v0v1(ctx)) {
        goto L_store_shortest;
    }
    SD(ctx->r9, 0, cont_delay);
    goto L_return;
L_shortest:
    us_to_ticks(rdram, ctx, 5000);
L_store_shortest:
    ctx->r8 = v0v1(ctx);
    SD(ctx->r8, 0, cont_delay);
L_return:
    ctx->r31 = MEM_W(0x20, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x28);
}
