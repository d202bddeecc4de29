// The game's cooperative process scheduler: the pool of 115 process records,
// the active and free lists, creation, freeing, ending, the pass that runs
// every process whose wait has run down, and sleep. The stacks themselves
// are switched by the process hooks.
#include <cstdio>

#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "hooks/hook_points.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// (kind AND mask) == (key AND mask), all 16-bit: the match of the kind
// selections.
inline bool kind_matches(uint8_t* rdram, gpr record, gpr key, gpr mask) {
    return ((MEM_HU(GameProcess::kind, record) ^ U32(key)) & U32(mask) & 0xFFFF) == 0;
}

// Unlinks `record` behind `pred` and pushes it on the free list.
inline void unlink_to_free_list(uint8_t* rdram, gpr pred, gpr record) {
    MEM_W(0, pred) = MEM_W(0, record);
    MEM_W(0, record) = MEM_W(0, process_free_list);
    MEM_W(0, process_free_list) = S32(record);
}

}  // namespace

// Pool set-up: every record on the free list in address order, no active
// process, and the scheduler's own block recorded.
ZRV_FUNC void func_8005A2C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = S64(process_pool);
    MEM_W(0, process_free_list) = S32(ctx->r8);
    for (ctx->r9 = 0; S32(ctx->r9) < kProcessCount - 1; ctx->r9 = ADD32(ctx->r9, 1)) {
        ctx->r10 = ADD32(ctx->r8, GameProcess::size);
        MEM_W(0, ctx->r8) = S32(ctx->r10);
        ctx->r8 = ctx->r10;
    }
    MEM_W(0, ctx->r8) = 0;
    MEM_W(0, process_active_list) = 0;
    MEM_W(0, process_current) = process_active_list;
    ctx->r4 = S64(scheduler_block);
    process_save(rdram, ctx);
}

// Creation: a0 = kind (low 16 bits), a1 = entry routine; v0 = the record,
// placed right behind the running process.
ZRV_FUNC void func_8005A380(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(0, process_free_list);
    if (ctx->r2 == 0) {
        ctx->r8 = ctx->r4 & 0xFFFF;
        if (ctx->r8 == 0x201 || ctx->r8 == 0x113 || ctx->r8 == 0x114) {
            return;
        }
        ctx->r4 = kStopPoolExhausted;
        func_80082B24(rdram, ctx);
        return;
    }
    MEM_W(0, process_free_list) = MEM_W(0, ctx->r2);
    ctx->r9 = MEM_W(0, process_current);
    MEM_W(0, ctx->r2) = MEM_W(0, ctx->r9);
    MEM_W(0, ctx->r9) = S32(ctx->r2);
    MEM_H(GameProcess::wait, ctx->r2) = 1;
    MEM_H(GameProcess::kind, ctx->r2) = S32(ctx->r4);
    MEM_W(GameProcess::block_ra, ctx->r2) = S32(ctx->r5);
    ctx->r10 = ADD32(ctx->r2, GameProcess::stack_top);
    MEM_W(GameProcess::block_sp, ctx->r2) = S32(ctx->r10);
    MEM_W(GameProcess::block_fp, ctx->r2) = S32(ctx->r10);
    MEM_W(GameProcess::block_gp, ctx->r2) = MEM_W(0, scheduler_gp);
    MEM_H(GameProcess::busy, ctx->r2) = 0;
    MEM_H(GameProcess::resume_code, ctx->r2) = 0;
    MEM_H(GameProcess::wait_tag, ctx->r2) = 0;
    MEM_W(GameProcess::attached, ctx->r2) = 0;
    MEM_W(0x038, ctx->r2) = 0;
    MEM_W(GameProcess::stack_guard, ctx->r2) = 0x12345678;
    MEM_W(GameProcess::owner, ctx->r2) = MEM_W(GameProcess::owner, ctx->r9);
    MEM_W(GameProcess::anim_cursor, ctx->r2) = MEM_W(GameProcess::anim_cursor, ctx->r9);
    MEM_W(0x440, ctx->r2) = MEM_W(0x440, ctx->r9);
    MEM_W(GameProcess::palette, ctx->r2) = MEM_W(GameProcess::palette, ctx->r9);
}

// Frees one process: a0 = record; 0, the running process and records not
// in the active list are left alone.
ZRV_FUNC void func_8005A488(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (ctx->r4 == 0 || ctx->r4 == gpr(MEM_W(0, process_current))) {
        return;
    }
    ctx->r8 = S64(process_active_list);
    for (ctx->r9 = MEM_W(0, ctx->r8); ctx->r9 != 0; ctx->r9 = MEM_W(0, ctx->r9)) {
        if (ctx->r9 == ctx->r4) {
            unlink_to_free_list(rdram, ctx->r8, ctx->r9);
            return;
        }
        ctx->r8 = ctx->r9;
    }
}

// v0 = number of records in the active list.
ZRV_FUNC void func_8005A4F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = 0;
    for (ctx->r8 = MEM_W(0, process_active_list); ctx->r8 != 0; ctx->r8 = MEM_W(0, ctx->r8)) {
        ctx->r2 = ADD32(ctx->r2, 1);
    }
}

// v0 = number of records in the free list.
ZRV_FUNC void func_8005A534(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = 0;
    for (ctx->r8 = MEM_W(0, process_free_list); ctx->r8 != 0; ctx->r8 = MEM_W(0, ctx->r8)) {
        ctx->r2 = ADD32(ctx->r2, 1);
    }
}

// Frees every active process but the running one whose kind matches a0
// under the mask a1.
ZRV_FUNC void func_8005A570(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r10 = MEM_W(0, process_current);
    ctx->r8 = S64(process_active_list);
    ctx->r9 = MEM_W(0, ctx->r8);
    while (ctx->r9 != 0) {
        if (kind_matches(rdram, ctx->r9, ctx->r4, ctx->r5) && ctx->r9 != ctx->r10) {
            unlink_to_free_list(rdram, ctx->r8, ctx->r9);
        } else {
            ctx->r8 = ctx->r9;
        }
        ctx->r9 = MEM_W(0, ctx->r8);
    }
}

// v0 = the first active process but the running one whose kind matches a0
// under the mask a1, or 0.
ZRV_FUNC void func_8005A614(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r10 = MEM_W(0, process_current);
    for (ctx->r2 = MEM_W(0, process_active_list); ctx->r2 != 0; ctx->r2 = MEM_W(0, ctx->r2)) {
        if (kind_matches(rdram, ctx->r2, ctx->r4, ctx->r5) && ctx->r2 != ctx->r10) {
            return;
        }
    }
}

// Ends the running process: it goes to the free list, its predecessor
// becomes the current record (the pass goes on behind it), and the turn goes
// back to the scheduler. Never returns.
ZRV_FUNC void func_8005A69C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r10 = MEM_W(0, process_current);
    ctx->r8 = S64(process_active_list);
    for (ctx->r9 = MEM_W(0, ctx->r8); ctx->r9 != 0; ctx->r9 = MEM_W(0, ctx->r9)) {
        if (ctx->r9 == ctx->r10) {
            unlink_to_free_list(rdram, ctx->r8, ctx->r9);
            MEM_W(0, process_current) = S32(ctx->r8);
            ctx->r4 = S64(scheduler_block);
            process_end_and_switch(rdram, ctx);
            return;
        }
        ctx->r8 = ctx->r9;
    }
    // No process runs. Parking the caller in a sleep would save registers
    // into the head record's block, over the free list's head and the
    // scheduler's block: stop the game instead.
    std::fprintf(stderr, "func_8005A69C: no process is running to end (current 0x%08X)\n", U32(ctx->r10));
    ctx->r4 = kStopNoProcess;
    func_80082B24(rdram, ctx);
}

// An empty routine.
ZRV_FUNC void func_8005A750(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
}

// One scheduler pass: the tick step, then every active process in list
// order has its wait counted down (only class 0x04 while the freeze level
// is 3 or more) and runs when it reaches 0.
ZRV_FUNC void func_8005A758(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    trace_point("process scheduler");
    ctx->r29 = ADD32(ctx->r29, -0x20);
    MEM_W(0x1C, ctx->r29) = S32(ctx->r31);
    MEM_W(0x18, ctx->r29) = S32(ctx->r16);
    MEM_W(0, process_current) = process_active_list;
    func_8005A8D8(rdram, ctx);
    MEM_H(0, pass_ticks) = 0;
    ctx->r8 = MEM_W(0, process_active_list);
    if (ctx->r8 != 0) {
        // The level is read once per pass.
        ctx->r16 = MEM_H(0, freeze_level) < 3 ? 1 : 0;
        MEM_W(0, process_current) = S32(ctx->r8);
        for (;;) {
            ctx->r8 = MEM_W(0, process_current);
            if (ctx->r16 != 0 || (MEM_HU(GameProcess::kind, ctx->r8) & 0xFF00) == 0x0400) {
                ctx->r9 = (MEM_HU(GameProcess::wait, ctx->r8) - 1) & 0xFFFF;
                MEM_H(GameProcess::wait, ctx->r8) = S32(ctx->r9);
                if (ctx->r9 == 0) {
                    ctx->r4 = ADD32(ctx->r8, GameProcess::block);
                    ctx->r5 = S64(scheduler_block);
                    process_switch(rdram, ctx);
                }
            }
            // A process that ended has made its predecessor current.
            ctx->r8 = MEM_W(0, process_current);
            ctx->r9 = MEM_W(0, ctx->r8);
            if (ctx->r9 == 0) {
                break;
            }
            MEM_W(0, process_current) = S32(ctx->r9);
        }
    }
    ctx->r16 = MEM_W(0x18, ctx->r29);
    ctx->r31 = MEM_W(0x1C, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x20);
}

// Sleep: a0 = passes to wait (0 waits 65536). Returns when a later pass
// brings the wait to 0. Its own frame tells a resumed process from one that
// was restarted at its entry.
ZRV_FUNC void func_8005A88C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x14, ctx->r29) = S32(ctx->r31);
    ctx->r8 = MEM_W(0, process_current);
    if (ctx->r8 == gpr(S64(process_active_list))) {
        // No process runs: the switch would save registers over the lists.
        std::fprintf(stderr, "func_8005A88C: no process is running to sleep\n");
        ctx->r29 = ADD32(ctx->r29, 0x18);
        ctx->r4 = kStopNoProcess;
        func_80082B24(rdram, ctx);
        return;
    }
    MEM_H(GameProcess::wait, ctx->r8) = S32(ctx->r4);
    MEM_H(GameProcess::busy, ctx->r8) = 0;
    ctx->r4 = S64(scheduler_block);
    ctx->r5 = ADD32(ctx->r8, GameProcess::block);
    process_switch(rdram, ctx);
    ctx->r31 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

// The pass's tick step: tick_cycle sums pass_ticks and restarts at 0 once
// the sum reaches 56.
ZRV_FUNC void func_8005A8D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    online_mark_session(rdram);
    ctx->r8 = (MEM_HU(0, tick_cycle) + MEM_HU(0, pass_ticks)) & 0xFFFF;
    if (ctx->r8 >= 56) {
        ctx->r8 = 0;
    }
    MEM_H(0, tick_cycle) = S32(ctx->r8);
}
