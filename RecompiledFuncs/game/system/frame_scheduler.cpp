// The frame scheduler: two display-list buffers, two framebuffers, one
// graphics task and one audio task on the signal processor, paced by the
// retrace. The main loop takes a buffer and submits it; the scheduler thread
// answers messages 1-5 on its queue.
#include "game/common/game_data.h"
#include "game/common/system_addresses.h"
#include "hooks/hook_points.h"
#include "recompiled/funcs.h"

using namespace recompiled::game::sys;
using namespace recompiled::game::data;

namespace {

// Guest address of GfxBuffer `index` / FramebufferSlot `index`.
inline int32_t gfx_buffer(uint64_t index) {
    return ADD32(gfx_buffers, S32(index) * kGfxBufferSize);
}
inline int32_t fb_slot(uint64_t index) {
    return ADD32(framebuffers, S32(index << 3));
}

}  // namespace

// Start of a frame: v0 = 1 when no buffer is prepared, else 0 with the
// prepared buffer now being built.
ZRV_FUNC void func_80081230(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(0, prepared_buffer);
    if (SIGNED(ctx->r8) < 0) {
        ctx->r2 = 1;
        return;
    }
    ctx->r9 = gfx_buffer(ctx->r8);
    MEM_W(0, kDlCursor) = MEM_W(kGfxDl, ctx->r9);
    MEM_W(0, alloc_top) = MEM_W(kGfxHeap, ctx->r9);
    MEM_W(0, sprite_palette) = 0;
    MEM_W(kGfxStamp, ctx->r9) = MEM_W(0, retrace_count);
    MEM_W(0, building_buffer) = S32(ctx->r8);
    MEM_W(0, prepared_buffer) = -1;
    ctx->r2 = 0;
}

// Submission of the finished frame; a frame still waiting for the signal
// processor is dropped for it.
ZRV_FUNC void func_800812D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    func_80084440(rdram, ctx);
    MEM_W(0x18, ctx->r29) = S32(ctx->r2);

    MEM_W(0, submit_count) = ADD32(MEM_W(0, submit_count), 1);
    ctx->r8 = gfx_buffer(MEM_W(0, building_buffer));
    MEM_W(kGfxDlSize, ctx->r8) = SUB32(MEM_W(0, kDlCursor), MEM_W(kGfxDl, ctx->r8));
    if (SIGNED(MEM_W(0, queued_buffer)) < 0) {
        MEM_W(0, queued_buffer) = MEM_W(0, building_buffer);
        MEM_W(0, building_buffer) = -1;
        func_80081A74(rdram, ctx);
    } else {
        ctx->r4 = MEM_W(0, building_buffer);
        func_80081AD4(rdram, ctx);
        MEM_W(kGfxFree, gfx_buffer(MEM_W(0, queued_buffer))) = 1;
        ctx->r8 = MEM_W(0, building_buffer);
        MEM_W(0, queued_buffer) = S32(ctx->r8);
        MEM_W(0, building_buffer) = -1;
        MEM_W(0, replaced_stamp) = MEM_W(kGfxStamp, gfx_buffer(ctx->r8));
    }

    ctx->r4 = MEM_W(0x18, ctx->r29);
    func_80084460(rdram, ctx);
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Waits until no frame is queued, drawing or waiting to be shown; v0 =
// `shown_framebuffer`.
ZRV_FUNC void func_8008140C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    while (SIGNED(MEM_W(0, queued_buffer)) >= 0 || SIGNED(MEM_W(0, rsp_buffer)) >= 0 ||
           SIGNED(MEM_W(0, drawing_fb)) >= 0 || SIGNED(MEM_W(0, finished_fb)) >= 0 ||
           SIGNED(MEM_W(0, swapped_framebuffer)) >= 0) {
        trace_slots(rdram);
        game_yield(rdram);
    }
    ctx->r2 = MEM_W(0, shown_fb);
}

// Scheduler thread (priority 90): messages 1-5 to their handlers through
// the jump table at 0x800F96B4; other values are skipped.
ZRV_FUNC void func_800814DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint64_t jr_addend_80081530 = 0;
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x18, ctx->r29) = S32(ctx->r31);
    MEM_W(0x20, ctx->r29) = S32(ctx->r4);
    for (;;) {
        ctx->r4 = sched_queue;
        ctx->r5 = ADD32(ctx->r29, 0x1C);
        ctx->r6 = 1;
        osRecvMesg_zrv(rdram, ctx);
        ctx->r14 = ADD32(MEM_W(0x1C, ctx->r29), -1);
        if (U32(ctx->r14) >= 5) {
            continue;
        }
        jr_addend_80081530 = S32(ctx->r14 << 2);
        switch (jr_addend_80081530 >> 2) {
            case 0: func_8008159C(rdram, ctx); break;
            case 1: func_80081684(rdram, ctx); break;
            case 2: func_800816F0(rdram, ctx); break;
            case 3: func_800818E8(rdram, ctx); break;
            case 4: func_80081A48(rdram, ctx); break;
            default: switch_error(__func__, 0x80081530, 0x800F96B4);
        }
    }
}

// Message 1: a signal-processor task has finished.
ZRV_FUNC void func_8008159C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    trace_point("sp done (msg 1)");
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    if (MEM_W(0, audio_active) == 0) {
        // The graphics task ended.
        MEM_W(kGfxFree, gfx_buffer(MEM_W(0, rsp_buffer))) = 1;
        MEM_W(0, rsp_buffer) = -1;
        func_80081A74(rdram, ctx);
    } else if (MEM_HU(0, audio_started) == 0) {
        // The graphics task stopped for the waiting audio task.
        ctx->r4 = gfx_task;
        osSpTaskYielded_zrv(rdram, ctx);
        if (ctx->r2 == 0) {
            MEM_H(0, gfx_yielding) = 0;
            MEM_W(kGfxFree, gfx_buffer(MEM_W(0, rsp_buffer))) = 1;
            MEM_W(0, rsp_buffer) = -1;
        }
        ctx->r4 = MEM_W(0, audio_active);
        func_80081AA0(rdram, ctx);
        MEM_H(0, audio_started) = 1;
    } else {
        MEM_W(0, audio_active) = 0;
        func_80081A74(rdram, ctx);
    }
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Message 2: the display processor has finished the frame; it goes to the
// video output, or waits behind the one handed over and not yet shown.
ZRV_FUNC void func_80081684(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    trace_point("dp done (msg 2)");
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    ctx->r8 = MEM_W(0, drawing_fb);
    MEM_W(0, drawing_fb) = -1;
    if (SIGNED(MEM_W(0, swapped_framebuffer)) < 0) {
        MEM_W(0, swapped_framebuffer) = S32(ctx->r8);
        ctx->r4 = MEM_W(kFbAddress, fb_slot(ctx->r8));
        osViSwapBuffer_zrv(rdram, ctx);
    } else {
        MEM_W(0, finished_fb) = S32(ctx->r8);
    }
    func_80081A74(rdram, ctx);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Message 3: the retrace. Ticks, the audio task built at the last retrace,
// framebuffer bookkeeping, the next prepared buffer, the next audio task and
// the controller timer.
ZRV_FUNC void func_800816F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint64_t hi = 0, lo = 0;
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    MEM_H(0, pass_ticks) = ADD32(MEM_HU(0, pass_ticks), 1);
    MEM_W(0, retrace_count) = ADD32(MEM_W(0, retrace_count), 1);
    if (SIGNED(MEM_H(0, freeze_level)) < 3) {
        MEM_H(0, game_tick) = ADD32(MEM_HU(0, game_tick), 1);
    }
    online_publish_tick(rdram);
    ctx->r8 = S32(MEM_HU(0, game_tick) * 55);
    ctx->r9 = 60;
    DIV(ctx->r8, ctx->r9, &lo, &hi);
    MEM_H(0, frame_stamp) = S32(lo);

    ctx->r8 = MEM_W(0, audio_built);
    if (ctx->r8 != 0) {
        MEM_W(0, audio_waiting) = S32(ctx->r8);
        MEM_W(0, audio_built) = 0;
        func_800818E8(rdram, ctx);
    }

    osViGetCurrentFramebuffer_zrv(rdram, ctx);
    MEM_W(0x10, ctx->r29) = S32(ctx->r2);
    trace_vi_framebuffers(rdram, U32(MEM_W(0x10, ctx->r29)));
    ctx->r2 = MEM_W(0x10, ctx->r29);
    if (ctx->r2 == gpr(MEM_W(kFbAddress, fb_slot(0)))) {
        ctx->r8 = 0;
    } else if (ctx->r2 == gpr(MEM_W(kFbAddress, fb_slot(1)))) {
        ctx->r8 = 1;
    } else {
        ctx->r8 = S64(-1);
    }
    ctx->r9 = MEM_W(0, shown_fb);
    if (ctx->r8 != ctx->r9) {
        if (SIGNED(ctx->r9) >= 0) {
            MEM_W(kFbFree, fb_slot(ctx->r9)) = 1;
        }
        MEM_W(0, shown_fb) = S32(ctx->r8);
        ctx->r10 = MEM_W(0, finished_fb);
        if (SIGNED(ctx->r10) >= 0) {
            MEM_W(0, swapped_framebuffer) = S32(ctx->r10);
            MEM_W(0, finished_fb) = -1;
            ctx->r4 = MEM_W(kFbAddress, fb_slot(ctx->r10));
            osViSwapBuffer_zrv(rdram, ctx);
        } else {
            MEM_W(0, swapped_framebuffer) = -1;
        }
        func_80081A74(rdram, ctx);
    }

    if (SIGNED(MEM_W(0, prepared_buffer)) == -1) {
        for (ctx->r8 = 0; SIGNED(ctx->r8) < 2; ctx->r8 = ADD32(ctx->r8, 1)) {
            ctx->r9 = gfx_buffer(ctx->r8);
            if (MEM_W(kGfxFree, ctx->r9) != 0) {
                MEM_W(kGfxFree, ctx->r9) = 0;
                MEM_W(0, prepared_buffer) = S32(ctx->r8);
                break;
            }
        }
    }

    if (MEM_W(0, audio_on) != 0) {
        func_80088F04(rdram, ctx);
        MEM_W(0, audio_built) = S32(ctx->r2);
    }
    func_80083944(rdram, ctx);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Message 4: start what can start. The audio task first; the graphics task
// when the display processor is idle and a framebuffer is free.
ZRV_FUNC void func_800818E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    if (MEM_W(0, audio_active) != 0) {
        goto done;
    }
    ctx->r8 = MEM_W(0, audio_waiting);
    if (ctx->r8 != 0) {
        MEM_W(0, audio_active) = S32(ctx->r8);
        MEM_W(0, audio_waiting) = 0;
        if (SIGNED(MEM_W(0, rsp_buffer)) < 0) {
            MEM_H(0, audio_started) = 1;
            ctx->r4 = MEM_W(0, audio_active);
            func_80081AA0(rdram, ctx);
        } else {
            MEM_H(0, gfx_yielding) = 1;
            MEM_H(0, audio_started) = 0;
            // The task starts once the graphics task has given way; the
            // retrace that called this hands its buffer over before then.
            // An active task always starts, so the hold is let go.
            hold_audio_task_buffer(rdram, U32(MEM_W(0, audio_active)));
            osSpTaskYield_zrv(rdram, ctx);
        }
        goto done;
    }
    if (MEM_HU(0, gfx_yielding) != 0) {
        MEM_H(0, gfx_yielding) = 0;
        ctx->r4 = gfx_task;
        func_80081AA0(rdram, ctx);
        goto done;
    }
    if (SIGNED(MEM_W(0, drawing_fb)) < 0 && SIGNED(MEM_W(0, rsp_buffer)) < 0 && SIGNED(MEM_W(0, queued_buffer)) >= 0) {
        for (ctx->r8 = 0; SIGNED(ctx->r8) < 2; ctx->r8 = ADD32(ctx->r8, 1)) {
            ctx->r9 = fb_slot(ctx->r8);
            if (MEM_W(kFbFree, ctx->r9) != 0) {
                MEM_W(kFbFree, ctx->r9) = 0;
                MEM_W(0, rsp_buffer) = MEM_W(0, queued_buffer);
                MEM_W(0, drawing_fb) = S32(ctx->r8);
                MEM_W(0, queued_buffer) = -1;
                MEM_W(kTaskFlags, gfx_task) = 2;
                ctx->r4 = MEM_W(0, rsp_buffer);
                func_80081AD4(rdram, ctx);
                ctx->r4 = gfx_task;
                func_80081AA0(rdram, ctx);
                break;
            }
        }
    }
done:
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Message 5: reset. No more cartridge transfers; every sound is stopped.
ZRV_FUNC void func_80081A48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, reset_pending) = 1;
    func_8008B048(rdram, ctx);
}

// Posts message 4 to the scheduler, blocking while its queue is full.
ZRV_FUNC void func_80081A74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = sched_queue;
    ctx->r5 = 4;
    ctx->r6 = 1;
    osSendMesg_zrv(rdram, ctx);
}

// Starts the signal-processor task a0.
ZRV_FUNC void func_80081AA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    MEM_W(0x18, ctx->r29) = S32(ctx->r4);
    osWritebackDCacheAll_zrv(rdram, ctx);
    ctx->r4 = MEM_W(0x18, ctx->r29);
    osSpTaskLoad_zrv(rdram, ctx);
    hold_audio_task_buffer(rdram, U32(MEM_W(0x18, ctx->r29)));
    ctx->r4 = MEM_W(0x18, ctx->r29);
    osSpTaskStartGo_zrv(rdram, ctx);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// Fills in the graphics task for GfxBuffer a0: its first command sets
// segment 2 to the framebuffer being drawn into.
ZRV_FUNC void func_80081AD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = gfx_buffer(ctx->r4);
    ctx->r9 = MEM_W(kGfxDl, ctx->r8);
    MEM_W(0, ctx->r9) = S32(0xBC000806);
    MEM_W(4, ctx->r9) = ADD32(framebuffer0, S32(MEM_W(0, drawing_fb)) * kFramebufferStep);
    MEM_W(kTaskBootSize, gfx_task) = 0xD0;
    MEM_W(kTaskDl, gfx_task) = S32(ctx->r9);
    MEM_W(kTaskDlSize, gfx_task) = MEM_W(kGfxDlSize, ctx->r8);
}
