// Three game processes under a scheduler written in the translated form,
// over 600 frames: sleeps of different lengths, one process that ends and
// one that restarts itself by exec, checked against a plain model of the
// same rules.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process_fixture.h"
#include "zrv/recomp.h"

namespace {

using namespace zrv::test;
using host::processes::process_stats;

// Process records: +0 next, +8 save block, +0x40E frame counter, +0x420 runs.
constexpr uint32_t kActiveHead = 0x8014C320;
constexpr uint32_t kCurrent = 0x8014C324;
constexpr uint32_t kRecords = 0x80200000;
constexpr uint32_t kRecordSize = 0x450;
constexpr uint32_t kStacks = 0x80300000;
constexpr uint32_t kFuncA = 0x80410000;
constexpr uint32_t kFuncB = 0x80410100;
constexpr uint32_t kFuncC = 0x80410200;
constexpr int kFrames = 600;

std::string g_log;
std::vector<int> g_created_by_frame;

void log(char id, uint32_t n) {
    g_log += id;
    g_log += std::to_string(n);
    g_log += ' ';
}

// Sleep for a0 frames (the game's sleep routine: its own frame on the guest
// stack, counter, switch to the scheduler's block).
ZRV_FUNC void test_sleep(uint8_t* rdram, zrv_context* ctx) {
    ctx->r29 = ADD32(ctx->r29, -8);
    ctx->r8 = MEM_W(0, kCurrent);
    MEM_H(0x40E, ctx->r8) = S32(ctx->r4);
    ctx->r5 = ADD32(ctx->r8, 8);
    ctx->r4 = S32(kSchedulerBlock);
    process_switch(rdram, ctx);
    ctx->r29 = ADD32(ctx->r29, 8);
}

// End the current process: unlink it from the active list, then switch.
ZRV_FUNC void test_end(uint8_t* rdram, zrv_context* ctx) {
    ctx->r8 = MEM_W(0, kCurrent);
    ctx->r9 = S32(kActiveHead);
    while (MEM_W(0, ctx->r9) != S32(ctx->r8)) {
        ctx->r9 = MEM_W(0, ctx->r9);
    }
    MEM_W(0, ctx->r9) = MEM_W(0, ctx->r8);  // keep its own next for the walk
    ctx->r4 = S32(kSchedulerBlock);
    process_end_and_switch(rdram, ctx);
}

// Process A: sleeps 2 frames between runs; its run count lives in s0.
ZRV_FUNC void proc_a(uint8_t* rdram, zrv_context* ctx) {
    ctx->r16 = 0;
    for (;;) {
        log('A', U32(ctx->r16));
        ctx->r16 = ADD32(ctx->r16, 1);
        ctx->r4 = 2;
        test_sleep(rdram, ctx);
    }
}

// Process B: runs four times, 3 frames apart, then ends.
ZRV_FUNC void proc_b(uint8_t* rdram, zrv_context* ctx) {
    for (ctx->r16 = 0; ctx->r16 < 4; ctx->r16 = ADD32(ctx->r16, 1)) {
        log('B', U32(ctx->r16));
        ctx->r4 = 3;
        test_sleep(rdram, ctx);
    }
    test_end(rdram, ctx);
    return;
}

// Process C: starts, sleeps 5 frames between runs, and on every third run
// restarts itself from the start with a fresh stack.
ZRV_FUNC void proc_c(uint8_t* rdram, zrv_context* ctx) {
    ctx->r17 = MEM_W(0, kCurrent);
    log('S', 0);
    MEM_W(0x420, ctx->r17) = 0;
    for (;;) {
        ctx->r4 = 5;
        test_sleep(rdram, ctx);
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

// The scheduler: every process whose counter runs down to 0 runs until it
// switches back. s0 walks the list and is saved on the guest stack.
ZRV_FUNC void test_scheduler(uint8_t* rdram, zrv_context* ctx) {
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

// The same rules without fibers.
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

TEST(ProcessScheduler, ThreeProcessesOver600Frames) {
    GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    zrv::overlays::add_loaded_function(S32(kFuncA), proc_a);
    zrv::overlays::add_loaded_function(S32(kFuncB), proc_b);
    zrv::overlays::add_loaded_function(S32(kFuncC), proc_c);
    const uint32_t funcs[3] = {kFuncA, kFuncB, kFuncC};
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t record = kRecords + kRecordSize * i;
        zrv::mem_wu(rdram, record) = i < 2 ? record + kRecordSize : 0;
        write_block(rdram, record + 8, funcs[i], kStacks + 0x1000 * (i + 1), 0, 0x80150000);
        zrv::mem_hu(rdram, record + 0x40E) = 1;
    }
    zrv::mem_wu(rdram, kActiveHead) = kRecords;

    on_fresh_thread([rdram] {
        zrv_context ctx = fresh_context();
        ctx.r29 = sx(0x803FFF00);
        ctx.r31 = sx(0x80013EB8);
        ctx.r16 = 0x5A5A;
        ctx.r4 = sx(kSchedulerBlock);
        process_save(rdram, &ctx);
        std::vector<size_t> created;
        for (int frame = 0; frame < kFrames; ++frame) {
            test_scheduler(rdram, &ctx);
            g_log += "| ";
            created.push_back(process_stats().fibers_created);
            ASSERT_TRUE(process_stats().current_is_own);
            ASSERT_EQ(ctx.r16, 0x5A5Au);
            ASSERT_EQ(ctx.r29, sx(0x803FFF00));
        }
        int restarts = 0;
        const std::string expected = model_log(kFrames, &restarts);
        EXPECT_EQ(g_log, expected);
        EXPECT_GT(restarts, 30);
        const auto stats = process_stats();
        EXPECT_EQ(stats.fibers_created, size_t(3 + restarts));
        EXPECT_EQ(stats.fibers_deleted, size_t(1 + restarts));  // B and every restarted C
        EXPECT_EQ(stats.records, 2u);
        EXPECT_EQ(stats.finished, 0u);
        // Between restarts of C, switching creates nothing: the count only
        // moves on frames with a restart (every 15 frames from frame 0).
        for (int frame = 1; frame < kFrames; ++frame) {
            const bool restart_frame = frame % 15 == 0;
            EXPECT_EQ(created[size_t(frame)] - created[size_t(frame - 1)], restart_frame ? 1u : 0u) << frame;
        }
    });
}

}  // namespace
