// Boot: the idle thread, the main thread with the dma thread, and the game's
// initialisation (remap tables, frame buffers, video, controllers, queues,
// events, the scheduler and controller threads, the first framebuffer,
// audio start-up) before the main loop.
#include "game/common/game_data.h"
#include "game/common/system_addresses.h"
#include "hooks/hook_points.h"
#include "recompiled/funcs.h"

using namespace recompiled::game::sys;
using namespace recompiled::game::data;

namespace {

// Creates thread `t` and starts it; the caller's frame holds the two stack
// arguments (stack top at sp+0x10, priority at sp+0x14).
inline void create_and_start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t t, int32_t id, int32_t entry, int32_t stack,
                             int32_t priority) {
    ctx->r4 = t;
    ctx->r5 = id;
    ctx->r6 = entry;
    ctx->r7 = 0;
    MEM_W(0x10, ctx->r29) = stack;
    MEM_W(0x14, ctx->r29) = priority;
    osCreateThread_zrv(rdram, ctx);
    ctx->r4 = t;
    osStartThread_zrv(rdram, ctx);
}

inline void create_queue(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t queue, int32_t buffer, int32_t count) {
    ctx->r4 = queue;
    ctx->r5 = buffer;
    ctx->r6 = count;
    osCreateMesgQueue_zrv(rdram, ctx);
}

inline void set_event(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t event, int32_t queue, int32_t message) {
    ctx->r4 = event;
    ctx->r5 = queue;
    ctx->r6 = message;
    osSetEventMesg_zrv(rdram, ctx);
}

// A button-remap table: 16 halfwords, entry i = the button bits that input
// bit i stands for, stored in pairs; w1-w3 hold entries 2-7, where the
// third table differs.
inline void store_remap(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t table, uint32_t w1, uint32_t w2, uint32_t w3) {
    ctx->r8 = table;
    MEM_W(0x00, ctx->r8) = 0x00040008;
    MEM_W(0x04, ctx->r8) = S32(w1);
    MEM_W(0x08, ctx->r8) = S32(w2);
    MEM_W(0x0C, ctx->r8) = S32(w3);
    MEM_W(0x10, ctx->r8) = 0x01000000;
    MEM_W(0x14, ctx->r8) = 0x00000800;
    MEM_W(0x18, ctx->r8) = 0x10002000;
    MEM_W(0x1C, ctx->r8) = S32(0x40008000);
}

}  // namespace

// Boot: start the idle thread and return (the entry's call ends here).
ZRV_FUNC void func_80080B1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    osInitialize_zrv(rdram, ctx);
    create_and_start(rdram, ctx, idle_thread, 1, int32_t(0x80080B74), idle_stack, 0);
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Idle thread (priority 0): the main thread, then it stops for good.
ZRV_FUNC void func_80080B74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    MEM_W(0x20, ctx->r29) = S32(ctx->r4);
    ctx->r4 = 150;
    ctx->r5 = pi_manager_queue;
    ctx->r6 = pi_manager_buffer;
    ctx->r7 = 500;
    osCreatePiManager_zrv(rdram, ctx);
    create_and_start(rdram, ctx, main_thread, 2, int32_t(0x80080BF0), main_stack, 10);
    pause_self(rdram);
}

// Main thread (priority 10): the dma thread, the game's initialisation, then
// the main loop with the sign-extended halfword at 0x800CA6AA.
ZRV_FUNC void func_80080BF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    trace_point("main thread");
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    MEM_W(0x20, ctx->r29) = S32(ctx->r4);
    create_queue(rdram, ctx, dma_queue, dma_queue_buffer, 1);
    create_and_start(rdram, ctx, dma_thread, 3, int32_t(0x800830B0), dma_stack, 50);
    func_80080C74(rdram, ctx);
    ctx->r4 = MEM_H(0, main_loop_arg);
    func_80013EB8(rdram, ctx);
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// The game's initialisation, once, on the main thread.
ZRV_FUNC void func_80080C74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    trace_point("game init");
    ctx->r29 = ADD32(ctx->r29, -0x28);
    MEM_W(0x24, ctx->r29) = S32(ctx->r31);
    MEM_W(0x20, ctx->r29) = S32(ctx->r16);

    store_remap(rdram, ctx, remap_table1, 0x00100080, 0x00080020, 0x00400004);
    store_remap(rdram, ctx, remap_table2, 0x00100080, 0x00080020, 0x00400004);
    store_remap(rdram, ctx, remap_table3, 0x00080004, 0x00100020, 0x00400080);

    // Display-list buffers while the work heap starts below its end.
    ctx->r8 = S64(gfx_buffers);
    ctx->r9 = S64(gfx_dl_start);
    ctx->r10 = S64(gfx_heap_start);
    ctx->r11 = 1;
    do {
        MEM_W(kGfxDl, ctx->r8) = S32(ctx->r9);
        MEM_W(kGfxHeap, ctx->r8) = S32(ctx->r10);
        MEM_W(kGfxFree, ctx->r8) = S32(ctx->r11);
        ctx->r9 = ADD32(ctx->r9, kGfxDlStep);
        ctx->r10 = ADD32(ctx->r10, kGfxHeapStep);
        ctx->r8 = ADD32(ctx->r8, kGfxBufferSize);
    } while (U32(ctx->r10) < U32(gfx_heap_end));
    MEM_W(kGfxFree, gfx_buffers) = 0;

    ctx->r8 = S64(framebuffers);
    ctx->r9 = S64(framebuffer0);
    do {
        MEM_W(kFbAddress, ctx->r8) = S32(ctx->r9);
        MEM_W(kFbFree, ctx->r8) = 1;
        ctx->r9 = ADD32(ctx->r9, kFramebufferStep);
        ctx->r8 = ADD32(ctx->r8, kFbSlotSize);
    } while (U32(ctx->r9) < U32(framebuffer_end));

    MEM_W(0, prepared_buffer) = 0;
    MEM_W(0, building_buffer) = -1;
    MEM_W(0, queued_buffer) = -1;
    MEM_W(0, rsp_buffer) = -1;
    MEM_W(0, drawing_fb) = -1;
    MEM_W(0, finished_fb) = -1;
    MEM_W(0, swapped_framebuffer) = -1;
    MEM_W(0, shown_fb) = -1;

    ctx->r4 = 0xFE;
    osCreateViManager_zrv(rdram, ctx);
    ctx->r4 = MEM_W(0, tv_type) == 1 ? S64(vi_mode_ntsc) : S64(vi_mode_other);
    osViSetMode_zrv(rdram, ctx);
    ctx->r4 = 2;
    osViSetSpecialFeatures_zrv(rdram, ctx);
    ctx->r4 = 1;
    func_80093DF0(rdram, ctx);

    // Controller timer: 13666 microseconds in counter ticks.
    MEM_W(0, reads_left) = 60;
    ctx->r4 = MEM_W(0, clock_rate);
    ctx->r5 = MEM_W(4, clock_rate);
    ctx->r6 = 0;
    ctx->r7 = 13666;
    __ll_mul_zrv(rdram, ctx);
    ctx->r4 = ctx->r2;
    ctx->r5 = ctx->r3;
    ctx->r6 = 0;
    ctx->r7 = 1000000;
    __ull_div_zrv(rdram, ctx);
    MEM_W(0, cont_delay) = S32(ctx->r2);
    MEM_W(4, cont_delay) = S32(ctx->r3);

    create_queue(rdram, ctx, cont_init_queue, cont_init_buffer, 10);
    set_event(rdram, ctx, 5, cont_init_queue, 0);
    // Up to three tries, until no status record reports error 4.
    ctx->r16 = 0;
    do {
        ctx->r4 = cont_init_queue;
        ctx->r5 = cont_pattern;
        ctx->r6 = cont_status;
        osContInit_zrv(rdram, ctx);
        ctx->r16 = ADD32(ctx->r16, 1);
        ctx->r9 = 0;
        for (ctx->r8 = 0; SIGNED(ctx->r8) < 4; ctx->r8 = ADD32(ctx->r8, 1)) {
            if (MEM_BU(3, ADD32(cont_status, S32(ctx->r8 << 2))) == 4) {
                ctx->r9 = 1;
            }
        }
    } while (ctx->r9 != 0 && SIGNED(ctx->r16) < 3);
    func_800832E8(rdram, ctx);

    MEM_W(0, dead_zones) = MEM_W(0, dead_zone_value);
    MEM_W(4, dead_zones) = MEM_W(0, dead_zone_value);
    ctx->f4.fl = 0.5f;
    for (ctx->r8 = 0; SIGNED(ctx->r8) < 16; ctx->r8 = ADD32(ctx->r8, 4)) {
        MEM_W(centres, ctx->r8) = S32(ctx->f4.u32l);
    }

    create_queue(rdram, ctx, cont_queue, cont_buffer, 10);
    set_event(rdram, ctx, 5, cont_queue, 0);
    create_queue(rdram, ctx, sched_queue, sched_buffer, 40);
    set_event(rdram, ctx, 14, sched_queue, 5);
    set_event(rdram, ctx, 4, sched_queue, 1);
    set_event(rdram, ctx, 9, sched_queue, 2);
    ctx->r4 = sched_queue;
    ctx->r5 = 3;
    ctx->r6 = 1;
    osViSetEvent_zrv(rdram, ctx);
    create_queue(rdram, ctx, timer_queue, timer_buffer, 10);

    create_and_start(rdram, ctx, sched_thread, 4, int32_t(0x800814DC), sched_stack, 90);
    create_and_start(rdram, ctx, cont_done_thread, 7, int32_t(0x80083CA4), cont_done_stack, 70);
    create_and_start(rdram, ctx, cont_read_thread, 8, int32_t(0x80083BE0), cont_status, 85);

    // Both framebuffers cleared, the first shown before the first frame.
    MEM_W(kFbFree, framebuffers) = 0;
    ctx->r4 = framebuffer0;
    ctx->r5 = 0x9600;
    func_80005BB0(rdram, ctx);
    ctx->r4 = ADD32(framebuffer0, kFramebufferStep);
    ctx->r5 = 0x9600;
    func_80005BB0(rdram, ctx);
    MEM_W(0, swapped_framebuffer) = 0;
    ctx->r4 = framebuffer0;
    osViSwapBuffer_zrv(rdram, ctx);
    func_8008140C(rdram, ctx);

    ctx->r4 = 0;
    func_80093DF0(rdram, ctx);
    MEM_H(0, screen_ready) = 0;
    ctx->r4 = 1;
    func_80093DF0(rdram, ctx);
    MEM_W(0, boot_cleared_word) = 0;
    MEM_W(0, sprite_palette) = 0;
    func_80080330(rdram, ctx);
    func_80082CA4(rdram, ctx);
    MEM_H(0, setting648) = 0x41;
    MEM_H(0, setting652) = 0x73;
    func_80004FA0(rdram, ctx);

    ctx->r16 = MEM_W(0x20, ctx->r29);
    ctx->r31 = MEM_W(0x24, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x28);
}
