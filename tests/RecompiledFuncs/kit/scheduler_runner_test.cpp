// The scheduler runner: a process started at a translated function runs on
// the first pass, sleeps its ticks on real fibers, keeps what it left in
// s-registers across sleeps and ends back into the free list.
#include <gtest/gtest.h>

#include <vector>

#include "fakes.h"
#include "scheduler_runner.h"

using namespace kit;

ZRV_FAKE_NORETURN(func_80082B24)
ZRV_SCHEDULER_HOOK_STUBS()

namespace {

constexpr uint32_t kEntry = 0x80410000;
std::vector<uint32_t> g_runs;  // the pass counter at each run

ZRV_FUNC void counting_routine(uint8_t* rdram, zrv_context* ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    for (ctx->r16 = 1; ctx->r16 <= 3; ctx->r16 = ADD32(ctx->r16, 1)) {
        g_runs.push_back(uint32_t(ctx->r16));
        ctx->r4 = S32(ctx->r16);
        func_8005A88C(rdram, ctx);
    }
    func_8005A69C(rdram, ctx);
}

TEST(SchedulerRunner, AProcessRunsSleepsAndEnds) {
    g_runs.clear();
    on_fresh_thread([] {
        GameMemory m;
        SchedulerRunner run(m);
        const uint32_t p = run.start(0x101, kEntry, counting_routine);
        ASSERT_NE(p, 0u);
        EXPECT_TRUE(run.active(p));
        const int passes = run.run_until([&] { return !run.active(p); }, 100);
        EXPECT_EQ(passes, 1 + 1 + 2 + 3);
        EXPECT_EQ(g_runs, (std::vector<uint32_t>{1, 2, 3}));
        EXPECT_EQ(m.list(addr::kProcessFreeList, 200).size(), addr::kProcessCount);
    });
}

}  // namespace
