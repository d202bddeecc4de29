// The process hooks one edge at a time, with small translated-form process
// functions at made-up guest addresses.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "guestos/threads.h"
#include "platform/fiber.h"
#include "process_fixture.h"
#include "zrv/forms.h"

namespace {

using namespace zrv::test;
using hooks::processes::process_stats;

constexpr uint32_t kBlockP = 0x80200008;
constexpr uint32_t kStackP = 0x80300000;
constexpr uint32_t kFuncP = 0x80400100;
constexpr uint32_t kFuncQ = 0x80400200;
constexpr uint32_t kFuncR = 0x80400300;

std::string g_log;
zrv_context g_seen;       // registers a process found at its start
hooks::processes::ProcessStats g_stats;
int g_entries = 0;

void log(const char* text) {
    g_log += text;
    g_log += ' ';
}

// Back to the scheduler's block, saving into the block at a0 (the caller's).
void yield_to_scheduler(uint8_t* rdram, zrv_context* ctx, uint32_t own_block) {
    ctx->r4 = sx(kSchedulerBlock);
    ctx->r5 = sx(own_block);
    process_switch(rdram, ctx);
}

// Starts, then switches back and forth for ever.
ZRV_FUNC void proc_sleeper(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t block = U32(ctx->r4);
    ctx->r16 = block;  // s0 survives the switches
    log("start");
    for (;;) {
        yield_to_scheduler(rdram, ctx, U32(ctx->r16));
        log("resume");
    }
}

ZRV_FUNC void proc_inspect(uint8_t* rdram, zrv_context* ctx) {
    g_seen = *ctx;
    g_stats = process_stats();
    log("inspect");
    for (;;) {
        yield_to_scheduler(rdram, ctx, U32(g_seen.r4));
    }
}

class Processes : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_entries = 0;
        zrv::overlays::add_loaded_function(S32(kFuncP), proc_sleeper);
        zrv::overlays::add_loaded_function(S32(kFuncQ), proc_inspect);
    }
    // The scheduler's side: switch to block, saving into the scheduler's.
    void run(zrv_context& ctx, uint32_t block) {
        ctx.r4 = sx(block);
        ctx.r5 = sx(kSchedulerBlock);
        process_switch(rdram(), &ctx);
    }
    uint8_t* rdram() const { return memory_.rdram(); }

    GuestMemory memory_;
};

TEST_F(Processes, FirstSaveConvertsTheThreadAndMapsTheSchedulerBlock) {
    on_fresh_thread([this] {
        zrv_context ctx = fresh_context();
        ctx.r31 = sx(0x80012340);
        ctx.r29 = sx(0x803FFF00);
        ctx.r30 = 0x12345678'803FFF20ull;  // only low words go to the block
        ctx.r28 = sx(0x80150000);
        for (int i = 0; i < 8; ++i) {
            (&ctx.r16)[i] = 0xFFFFFFFF'00000010ull + uint64_t(i);
        }
        ctx.r4 = sx(kSchedulerBlock);
        process_save(rdram(), &ctx);
        EXPECT_EQ(zrv::mem_wu(rdram(), kSchedulerBlock + 0), 0x80012340u);
        EXPECT_EQ(zrv::mem_wu(rdram(), kSchedulerBlock + 4), 0x803FFF00u);
        EXPECT_EQ(zrv::mem_wu(rdram(), kSchedulerBlock + 8), 0x803FFF20u);
        EXPECT_EQ(zrv::mem_wu(rdram(), kSchedulerBlock + 12), 0x80150000u);
        EXPECT_EQ(zrv::mem_wu(rdram(), kSchedulerBlock + 16), 0x10u);
        EXPECT_EQ(zrv::mem_wu(rdram(), kSchedulerBlock + 44), 0x17u);
        const auto stats = process_stats();
        EXPECT_TRUE(stats.current_is_own);
        EXPECT_EQ(stats.current_block, kSchedulerBlock);
        EXPECT_EQ(stats.fibers_created, 0u);
        EXPECT_NE(platform::current_fiber(), nullptr);
    });
}

TEST_F(Processes, MatchingBlockResumesAndRewrittenBlockStartsAfresh) {
    on_fresh_thread([this] {
        zrv_context ctx = fresh_context();
        write_block(rdram(), kBlockP, kFuncP, kStackP);
        run(ctx, kBlockP);
        run(ctx, kBlockP);
        EXPECT_EQ(g_log, "start resume ");
        EXPECT_EQ(process_stats().fibers_created, 1u);
        // The block's first words still hold what the fiber saved.
        EXPECT_EQ(zrv::mem_wu(rdram(), kBlockP + 0), kFuncP);
        EXPECT_EQ(zrv::mem_wu(rdram(), kBlockP + 4), kStackP);

        // The game rewrites ra and sp: a new fiber from the new ra, with the
        // block's fp, gp and s-registers; the old one goes.
        write_block(rdram(), kBlockP, kFuncQ, kStackP - 0x100, 0x802FFFF0, 0x80150000, 0x80000A00);
        run(ctx, kBlockP);
        EXPECT_EQ(g_log, "start resume inspect ");
        EXPECT_EQ(g_seen.r31, sx(kFuncQ));
        EXPECT_EQ(g_seen.r29, sx(kStackP - 0x100));
        EXPECT_EQ(g_seen.r30, sx(0x802FFFF0));
        EXPECT_EQ(g_seen.r28, sx(0x80150000));
        EXPECT_EQ(g_seen.r16, sx(0x80000A00));
        EXPECT_EQ(g_seen.r23, sx(0x80000A07));
        EXPECT_EQ(g_seen.r4, sx(kBlockP));
        EXPECT_EQ(g_stats.fibers_created, 2u);
        EXPECT_EQ(g_stats.fibers_deleted, 1u);  // by the new fiber, at its start
        EXPECT_EQ(g_stats.current_block, kBlockP);
        const auto after = process_stats();
        EXPECT_EQ(after.records, 1u);
        EXPECT_TRUE(after.current_is_own);
    });
}

ZRV_FUNC void proc_exec_self(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t block = U32(ctx->r4);
    log("exec");
    MEM_W(0, block) = S32(kFuncQ);
    MEM_W(4, block) = S32(kStackP - 0x40);
    MEM_W(8, block) = 0x1234;  // not used by an exec: fp = sp
    ctx->r4 = sx(block);
    process_exec(rdram, ctx);
    log("never");
}

TEST_F(Processes, ExecOfTheCallersOwnBlockHandsTheBlockOver) {
    on_fresh_thread([this] {
        zrv::overlays::add_loaded_function(S32(kFuncR), proc_exec_self);
        zrv_context ctx = fresh_context();
        write_block(rdram(), kBlockP, kFuncR, kStackP);
        run(ctx, kBlockP);
        EXPECT_EQ(g_log, "exec inspect ");
        EXPECT_EQ(g_seen.r30, sx(kStackP - 0x40));
        EXPECT_EQ(g_seen.r31, sx(kFuncQ));
        EXPECT_EQ(g_stats.fibers_created, 2u);
        EXPECT_EQ(g_stats.fibers_deleted, 1u);
        EXPECT_EQ(g_stats.current_block, kBlockP);
        // The new fiber resumes under the block; the caller is gone.
        run(ctx, kBlockP);
        EXPECT_EQ(process_stats().fibers_created, 2u);
        EXPECT_EQ(process_stats().records, 1u);
    });
}

ZRV_FUNC void proc_end_self(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t block = U32(ctx->r4);
    ctx->r16 = block;
    yield_to_scheduler(rdram, ctx, block);
    // Resumed: the block holds what this fiber saved.
    ctx->r4 = ctx->r16;
    process_end_and_switch(rdram, ctx);
    log("continued");
    g_stats = process_stats();
    // A real end this time.
    ctx->r4 = sx(kSchedulerBlock);
    process_end_and_switch(rdram, ctx);
    log("never");
}

TEST_F(Processes, EndAndSwitchToOwnBlockReturnsAtOnce) {
    on_fresh_thread([this] {
        zrv::overlays::add_loaded_function(S32(kFuncR), proc_end_self);
        zrv_context ctx = fresh_context();
        write_block(rdram(), kBlockP, kFuncR, kStackP);
        run(ctx, kBlockP);
        run(ctx, kBlockP);
        EXPECT_EQ(g_log, "continued ");
        EXPECT_EQ(g_stats.finished, 0u);
        EXPECT_EQ(g_stats.fibers_deleted, 0u);
        EXPECT_EQ(g_stats.current_block, kBlockP);
        // The second end went through; the scheduler's fiber, back from its
        // switch, deleted the ended one.
        const auto after = process_stats();
        EXPECT_EQ(after.finished, 0u);
        EXPECT_EQ(after.records, 0u);
        EXPECT_EQ(after.fibers_deleted, 1u);
    });
}

// Returns twice with ra unchanged (entered again from its start), then
// returns with ra pointing at proc_inspect.
ZRV_FUNC void proc_returns(uint8_t* rdram, zrv_context* ctx) {
    (void)rdram;
    ++g_entries;
    ctx->r17 = ADD32(ctx->r17, 1);
    if (g_entries == 3) {
        ctx->r31 = sx(kFuncQ);
    }
}

TEST_F(Processes, ReturnedFunctionIsEnteredAgainAtRa) {
    on_fresh_thread([this] {
        zrv::overlays::add_loaded_function(S32(kFuncR), proc_returns);
        zrv_context ctx = fresh_context();
        write_block(rdram(), kBlockP, kFuncR, kStackP);
        run(ctx, kBlockP);
        EXPECT_EQ(g_entries, 3);
        EXPECT_EQ(g_log, "inspect ");
        EXPECT_EQ(g_seen.r17, 3u);  // the registers the function left
        EXPECT_EQ(g_seen.r31, sx(kFuncQ));
    });
}

TEST_F(Processes, TraceLinePerNewFiberOnly) {
    on_fresh_thread([this] {
        zrv::overlays::add_loaded_function(S32(kFuncR), proc_exec_self);
        hooks::processes::set_trace_procs(true);
        zrv_context ctx = fresh_context();
        testing::internal::CaptureStdout();
        write_block(rdram(), kBlockP, kFuncP, kStackP);
        run(ctx, kBlockP);
        run(ctx, kBlockP);  // resumed: no line
        write_block(rdram(), kBlockP, kFuncR, kStackP + 0x10);
        run(ctx, kBlockP);
        const std::string out = testing::internal::GetCapturedStdout();
        hooks::processes::set_trace_procs(false);
        EXPECT_EQ(out,
                  "[procs] start block 0x80200008 at 0x80400100 sp 0x80300000\n"
                  "[procs] start block 0x80200008 at 0x80400300 sp 0x80300010\n"
                  "[procs] start block 0x80200008 at 0x80400200 sp 0x802FFFC0 (exec)\n");
    });
}

ZRV_FUNC void proc_terminated(uint8_t* rdram, zrv_context* ctx) {
    (void)rdram;
    (void)ctx;
    g_stats = process_stats();
    throw guestos::thread_terminated();
}

TEST_F(Processes, ThreadTerminationIsRaisedOnTheThreadsOwnFiber) {
    on_fresh_thread([this] {
        zrv::overlays::add_loaded_function(S32(kFuncR), proc_terminated);
        zrv_context ctx = fresh_context();
        write_block(rdram(), kBlockP, kFuncR, kStackP);
        platform::Fiber own = nullptr;
        bool caught = false;
        try {
            ctx.r4 = sx(kSchedulerBlock);
            process_save(rdram(), &ctx);
            own = platform::current_fiber();
            run(ctx, kBlockP);
        } catch (const guestos::thread_terminated&) {
            caught = true;
            EXPECT_EQ(platform::current_fiber(), own);
        }
        EXPECT_TRUE(caught);
        EXPECT_EQ(g_stats.current_block, kBlockP);
        const auto after = process_stats();
        EXPECT_TRUE(after.current_is_own);
        EXPECT_EQ(after.fibers_deleted, 1u);  // the process that raised it
        EXPECT_EQ(after.records, 0u);
    });
}

// Yields three times, then raises: the resumes and the raise's way back to
// the scheduler go through steady switches.
ZRV_FUNC void proc_terminated_later(uint8_t* rdram, zrv_context* ctx) {
    ctx->r16 = ctx->r4;
    for (int i = 0; i < 3; ++i) {
        yield_to_scheduler(rdram, ctx, U32(ctx->r16));
        log("resume");
    }
    throw guestos::thread_terminated();
}

TEST_F(Processes, TerminationAfterSteadySwitchesIsRaisedOnTheThreadsOwnFiber) {
    on_fresh_thread([this] {
        zrv::overlays::add_loaded_function(S32(kFuncR), proc_terminated_later);
        zrv_context ctx = fresh_context();
        ctx.r4 = sx(kSchedulerBlock);
        process_save(rdram(), &ctx);
        const platform::Fiber own = platform::current_fiber();
        write_block(rdram(), kBlockP, kFuncR, kStackP);
        int runs = 0;
        bool caught = false;
        try {
            for (; runs < 10; ++runs) {
                run(ctx, kBlockP);
            }
        } catch (const guestos::thread_terminated&) {
            caught = true;
            EXPECT_EQ(platform::current_fiber(), own);
        }
        EXPECT_TRUE(caught);
        EXPECT_EQ(runs, 3);
        EXPECT_EQ(g_log, "resume resume resume ");
        EXPECT_TRUE(process_stats().current_is_own);
        // The thread goes on switching: a fresh process runs and comes back.
        write_block(rdram(), kBlockP, kFuncP, kStackP);
        run(ctx, kBlockP);
        run(ctx, kBlockP);
        EXPECT_EQ(g_log, "resume resume resume start resume ");
        EXPECT_EQ(process_stats().fibers_deleted, 1u);
    });
}

TEST_F(Processes, ThreadEndReleasesEveryProcessFiber) {
    const size_t before = platform::live_fiber_count();
    on_fresh_thread([this] {
        zrv_context ctx = fresh_context();
        for (uint32_t i = 0; i < 4; ++i) {
            write_block(rdram(), kBlockP + 0x450 * i, kFuncP, kStackP + 0x1000 * i);
            run(ctx, kBlockP + 0x450 * i);
        }
        EXPECT_EQ(process_stats().records, 4u);
    });
    EXPECT_EQ(platform::live_fiber_count(), before);
}

// The game's pool: 115 records 0x450 bytes apart, each with its block at +8.
constexpr uint32_t kPoolBlock = 0x8012D330;
constexpr uint32_t kRecordStride = 0x450;
constexpr uint32_t kPoolRecords = 115;

// The switch's block cache has 64 slots for process blocks and one for the
// scheduler's: any 64 pool records in a row, run from the scheduler, are all
// cached at once beside the scheduler's block, and so are 64 when the whole
// pool ran.
TEST_F(Processes, PoolRecordsTakeDistinctCacheSlots) {
    auto cached_after = [this](uint32_t first, uint32_t count) {
        size_t cached = 0;
        on_fresh_thread([&] {
            zrv_context ctx = fresh_context();
            ctx.r4 = sx(kSchedulerBlock);
            process_save(rdram(), &ctx);
            for (uint32_t i = first; i < first + count; ++i) {
                write_block(rdram(), kPoolBlock + kRecordStride * i, kFuncP, kStackP);
                run(ctx, kPoolBlock + kRecordStride * i);
            }
            cached = process_stats().cached_blocks;
        });
        return cached;
    };
    for (uint32_t first : {0u, 24u, kPoolRecords - 64}) {
        EXPECT_EQ(cached_after(first, 64), 65u) << first;
    }
    EXPECT_EQ(cached_after(0, kPoolRecords), 65u);
}

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#endif
#endif
    return false;
}

TEST_F(Processes, FailedFiberCreationEndsTheProcess) {
    if (sanitized()) {
        GTEST_SKIP() << "sanitizers reserve address space of their own";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            zrv_context ctx = fresh_context();
            write_block(rdram(), kBlockP, kFuncP, kStackP);
            // Room for small allocations, none for a stack.
            long pages = 0;
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld", &pages) != 1) {
                    pages = 0;
                }
                std::fclose(f);
            }
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + 0x20000;
            setrlimit(RLIMIT_AS, &limit);
            run(ctx, kBlockP);
        },
        testing::ExitedWithCode(1), "\\[procs\\] CreateFiber failed \\(12\\)");
}

}  // namespace
