#include "scheduler_game.h"

#include "hooks/hook_points.h"
#include "guestmem/guest_memory.h"
#include "zrv/forms.h"

namespace scheduler_game {
namespace {

// Process records: +0 next, +8 save block, +0x40E frame counter, +0x420 runs.
constexpr uint32_t kActiveHead = 0x8014C320;
constexpr uint32_t kCurrent = 0x8014C324;
constexpr uint32_t kRecords = 0x80200000;
constexpr uint32_t kRecordSize = 0x450;
constexpr uint32_t kStacks = 0x80300000;

void log(char id, uint32_t n) {
    std::string& out = run_log();
    out += id;
    out += std::to_string(n);
    out += ' ';
}

}  // namespace

std::string& run_log() {
    static std::string log;
    return log;
}

extern "C" {

// Sleep for a0 frames (the game's sleep routine: its own frame on the guest
// stack, the counter, a switch to the scheduler's block).
ZRV_FUNC void sg_sleep(uint8_t* rdram, zrv_context* ctx) {
    ctx->r29 = ADD32(ctx->r29, -8);
    ctx->r8 = MEM_W(0, kCurrent);
    MEM_H(0x40E, ctx->r8) = S32(ctx->r4);
    ctx->r5 = ADD32(ctx->r8, 8);
    ctx->r4 = S32(kSchedulerBlock);
    process_switch(rdram, ctx);
    ctx->r29 = ADD32(ctx->r29, 8);
}

// End the current process: unlink it from the active list, then switch.
ZRV_FUNC void sg_end(uint8_t* rdram, zrv_context* ctx) {
    ctx->r8 = MEM_W(0, kCurrent);
    ctx->r9 = S32(kActiveHead);
    while (MEM_W(0, ctx->r9) != S32(ctx->r8)) {
        ctx->r9 = MEM_W(0, ctx->r9);
    }
    MEM_W(0, ctx->r9) = MEM_W(0, ctx->r8);  // keeps its own next for the walk
    ctx->r4 = S32(kSchedulerBlock);
    process_end_and_switch(rdram, ctx);
}

// Process A: sleeps 2 frames between runs; its run count lives in s0.
ZRV_FUNC void sg_proc_a(uint8_t* rdram, zrv_context* ctx) {
    ctx->r16 = 0;
    for (;;) {
        log('A', U32(ctx->r16));
        ctx->r16 = ADD32(ctx->r16, 1);
        ctx->r4 = 2;
        sg_sleep(rdram, ctx);
    }
}

// Process B: runs four times, 3 frames apart, then ends.
ZRV_FUNC void sg_proc_b(uint8_t* rdram, zrv_context* ctx) {
    for (ctx->r16 = 0; ctx->r16 < 4; ctx->r16 = ADD32(ctx->r16, 1)) {
        log('B', U32(ctx->r16));
        ctx->r4 = 3;
        sg_sleep(rdram, ctx);
    }
    sg_end(rdram, ctx);
    return;
}

// Process C: starts, sleeps 5 frames between runs, and on every third run
// restarts itself from the start with a fresh stack.
ZRV_FUNC void sg_proc_c(uint8_t* rdram, zrv_context* ctx) {
    ctx->r17 = MEM_W(0, kCurrent);
    log('S', 0);
    MEM_W(0x420, ctx->r17) = 0;
    for (;;) {
        ctx->r4 = 5;
        sg_sleep(rdram, ctx);
        ctx->r17 = MEM_W(0, kCurrent);
        MEM_W(0x420, ctx->r17) = ADD32(MEM_W(0x420, ctx->r17), 1);
        log('C', U32(MEM_W(0x420, ctx->r17)));
        if (MEM_W(0x420, ctx->r17) == 3) {
            MEM_W(8, ctx->r17) = S32(kFuncC);
            MEM_W(12, ctx->r17) = S32(kStacks + 0x3000);
            ctx->r4 = ADD32(ctx->r17, 8);
            process_exec(rdram, ctx);
            return;
        }
    }
}

// s0 walks the list and is kept on the guest stack.
ZRV_FUNC void sg_scheduler(uint8_t* rdram, zrv_context* ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x10, ctx->r29) = S32(ctx->r16);
    ctx->r16 = MEM_W(0, kActiveHead);
    while (ctx->r16 != 0) {
        ctx->r8 = ADD32(MEM_HU(0x40E, ctx->r16), -1);
        MEM_H(0x40E, ctx->r16) = S32(ctx->r8);
        if (U32(ctx->r8) == 0) {
            MEM_W(0, kCurrent) = S32(ctx->r16);
            ctx->r4 = ADD32(ctx->r16, 8);
            ctx->r5 = S32(kSchedulerBlock);
            process_switch(rdram, ctx);
        }
        ctx->r16 = MEM_W(0, ctx->r16);
    }
    ctx->r16 = MEM_W(0x10, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x18);
}

}  // extern "C"

void set_up(uint8_t* rdram) {
    const uint32_t funcs[3] = {kFuncA, kFuncB, kFuncC};
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t record = kRecords + kRecordSize * i;
        zrv::mem_wu(rdram, record) = i < 2 ? record + kRecordSize : 0;
        const uint32_t block = record + 8;
        for (uint32_t w = 0; w < 12; ++w) {
            zrv::mem_wu(rdram, block + 4 * w) = 0;
        }
        zrv::mem_wu(rdram, block + 0) = funcs[i];
        zrv::mem_wu(rdram, block + 4) = kStacks + 0x1000 * (i + 1);
        zrv::mem_wu(rdram, block + 12) = 0x80150000;
        zrv::mem_hu(rdram, record + 0x40E) = 1;
    }
    zrv::mem_wu(rdram, kActiveHead) = kRecords;
}

std::string model_log(int frames, int* restarts) {
    std::string out;
    auto put = [&out](char id, int n) { out += id + std::to_string(n) + ' '; };
    int counter[3] = {1, 1, 1};
    bool active[3] = {true, true, true};
    int runs_a = 0, runs_b = 0, runs_c = 0;
    bool c_started = false;
    *restarts = 0;
    for (int f = 0; f < frames; ++f) {
        for (int p = 0; p < 3; ++p) {
            if (!active[p] || --counter[p] != 0) {
                continue;
            }
            if (p == 0) {
                put('A', runs_a++);
                counter[0] = 2;
            } else if (p == 1) {
                if (runs_b == 4) {
                    active[1] = false;
                    continue;
                }
                put('B', runs_b++);
                counter[1] = 3;
            } else {
                if (c_started) {
                    put('C', ++runs_c);
                }
                if (!c_started || runs_c == 3) {
                    put('S', 0);
                    *restarts += c_started ? 1 : 0;
                    c_started = true;
                    runs_c = 0;
                }
                counter[2] = 5;
            }
        }
        out += "| ";
    }
    return out;
}

}  // namespace scheduler_game
