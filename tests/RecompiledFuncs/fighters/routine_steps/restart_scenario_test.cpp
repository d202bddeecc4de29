// A routine closing through the closing chain restarts its process at the
// base routine on a real fiber, a thousand times in a row; the view shake
// runs on the real scheduler.
#include <gtest/gtest.h>

#include <thread>

#include "call.h"
#include "fakes.h"
#include "hooks/hook_points.h"
#include "hooks/processes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Here the process functions themselves are real: records are created, run by scheduler passes and
// ended as in the game, and only the surrounding effects are faked. The first test lets a routine
// close itself repeatedly and then looks for leftovers in the lists and fiber counts. The second
// runs view shakes to their end or replaces one while it runs. Both set up the scheduler with
// func_8005A2C0 before creating a process, and func_8005A758 then makes one pass.
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_80005204)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_80002474)
ZRV_FAKE(func_80005AF4)
ZRV_FAKE(func_8008AA30)
ZRV_FAKE(func_80005650)
ZRV_FAKE(func_80005630)
ZRV_FAKE(func_8003DCC4)
ZRV_FAKE(func_800745C4)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8006D674)

// As its own text says: the others of the id ended, a new one started.
extern "C" void func_8006D3D8(uint8_t* rdram, zrv_context* ctx) {
    // Both arguments are saved first: r5 is reused for the ending call, which may also change the
    // argument registers.
    const gpr id = ctx->r4, entry = ctx->r5;
    ctx->r5 = 0xFFFF;
    func_8005A570(rdram, ctx);
    ctx->r4 = id;
    ctx->r5 = entry;
    func_8005A380(rdram, ctx);
}
extern "C" void trace_point(const char*) {}
extern "C" void online_mark_session(uint8_t*) {}

namespace {

// Globals, because each restart enters the routine anew and its locals do not survive.
int entries = 0;
bool stack_fresh = true;

// The base routine: closes at once until it has run 1001 times, then sleeps.
extern "C" void base_routine(uint8_t* rdram, zrv_context* ctx) {
    const gpr record = MEM_W(0, int32_t(addr::kProcessCurrent));
    // A restart must begin with the stack at the record's +0x3A0 again. The result is combined
    // with the earlier ones, so a single wrong entry keeps it false.
    stack_fresh = stack_fresh && uint32_t(ctx->r29) == uint32_t(record) + 0x3A0 &&
                  uint32_t(ctx->r30) == uint32_t(record) + 0x3A0;
    // 1000 entries close and the 1001st stays in the sleep loop, which lets the scheduler pass
    // return.
    if (++entries <= 1000) {
        ctx->r4 = 0;
        func_80019F60(rdram, ctx);
        ADD_FAILURE() << "the abandoned routine continued";
        return;
    }
    for (;;) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

TEST(RestartScenario, ClosingChainRunsTheBaseRoutineAfreshEveryTime) {
    std::thread([] {
        fakes().reset();
        zrv::overlays::add_loaded_function(int32_t(0x8005C300), base_routine);
        GameMemory m;
        Caller c{m};
        m.w(addr::kSchedulerGp) = 0x80123450;
        c.call(func_8005A2C0);
        const uint32_t free_before = uint32_t(m.list(addr::kProcessFreeList, 200).size());
        const uint32_t r = c.call(func_8005A380, {10, 0x8005C300});
        ASSERT_NE(r, 0u);
        // A single pass covers all 1001 entries, so a restart does not wait for the next tick.
        c.call(func_8005A758);
        EXPECT_EQ(entries, 1001);
        EXPECT_TRUE(stack_fresh);
        EXPECT_EQ(fakes().calls_of("func_80005650").size(), 1000u);  // the closing step ran each time
        // The list holds only the record created at the start: restarting reuses it, and the free
        // list is short by just that one.
        EXPECT_EQ(m.list(addr::kProcessListHead), (std::vector<uint32_t>{r}));
        EXPECT_EQ(m.list(addr::kProcessFreeList, 200).size() + 1, free_before);
        const hooks::processes::ProcessStats stats = hooks::processes::process_stats();
        EXPECT_LE(stats.records, 2u);
        EXPECT_LE(stats.finished, 1u);
        // If every restart kept its old fiber, this difference would come near 1000.
        EXPECT_LE(stats.fibers_created - stats.fibers_deleted, 2u);
    }).join();
}

TEST(ShakeScenario, ViewMovesEvery3TicksAndANewShakeEndsTheRunningOne) {
    std::thread([] {
        fakes().reset();
        // The shake's process is started by guest address, so the real function is registered
        // under its own.
        zrv::overlays::add_loaded_function(int32_t(0x8002A78C), func_8002A78C);
        GameMemory m;
        Caller c{m};
        m.w(addr::kSchedulerGp) = 0x80123450;
        c.call(func_8005A2C0);
        constexpr uint32_t kViewY = 0x8015D690;
        // The moves alternate down and up. Six of them end where they began, at 100; three end one
        // amplitude lower, at 100 - 3 = 97.
        const struct { uint32_t amplitude, steps; int16_t end; } cases[] = {{6, 6, 100}, {3, 3, 97}};
        for (const auto& k : cases) {
            m.h(kViewY) = 100;
            // The shake is requested from outside a process, so the list head takes the place of
            // the current one.
            m.w(addr::kProcessCurrent) = addr::kProcessListHead;
            const uint32_t shake = c.call(func_8002A750, {k.amplitude, k.steps});
            std::vector<int16_t> seen;
            // Six moves of 3 ticks need about 18 passes; the limit of 40 keeps a shake that does
            // not end from hanging the test.
            for (int pass = 0; pass < 40 && !m.list(addr::kProcessListHead).empty(); ++pass) {
                c.call(func_8005A758);
                seen.push_back(m.h(kViewY));
            }
            EXPECT_TRUE(m.list(addr::kProcessListHead).empty()) << shake;
            EXPECT_EQ(m.h(kViewY), k.end);
            EXPECT_EQ(seen[0], 100 - int(k.amplitude));
        }
        // A second shake ends the first at once, in whatever phase.
        m.h(kViewY) = 100;
        m.w(addr::kProcessCurrent) = addr::kProcessListHead;
        // With 64 steps the first shake is certain to be running when the second one starts.
        const uint32_t first = c.call(func_8002A750, {5, 64});
        c.call(func_8005A758);
        EXPECT_EQ(m.h(kViewY), 95);
        m.w(addr::kProcessCurrent) = addr::kProcessListHead;
        const uint32_t second = c.call(func_8002A750, {2, 2});
        const std::vector<uint32_t> alive = m.list(addr::kProcessListHead);
        EXPECT_EQ(alive, (std::vector<uint32_t>{second}));
        EXPECT_NE(first, 0u);
        for (int pass = 0; pass < 20 && !m.list(addr::kProcessListHead).empty(); ++pass) {
            c.call(func_8005A758);
        }
        // The second shake starts from the 95 at which the first was cut off and returns there
        // after its two moves; the lost 5 are not given back.
        EXPECT_EQ(m.h(kViewY), 95);
    }).join();
}

}  // namespace
