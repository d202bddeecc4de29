// The health refill on the real scheduler: both sides read 4, 6, ..., 166,
// one value a pass, and the process ends.
#include <gtest/gtest.h>

#include <vector>

#include "fakes.h"
#include "scheduler_runner.h"

using namespace kit;

ZRV_FAKE_NORETURN(func_80082B24)
ZRV_SCHEDULER_HOOK_STUBS()
// Callees of the file's other routines, never reached here.
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)

namespace {

TEST(RefillOnTheScheduler, BothBarsRiseTwoATickToFull) {
    on_fresh_thread([] {
        GameMemory m;
        SchedulerRunner run(m);
        const uint32_t p = run.start(282, 0x8002D6C4, func_8002D6C4);
        ASSERT_NE(p, 0u);
        std::vector<uint16_t> side1, side2;
        const int passes = run.run_until(
            [&] {
                side1.push_back(m.hu(0x8016998C));
                side2.push_back(m.hu(0x8014C3C0));
                return !run.active(p);
            },
            200);
        EXPECT_EQ(passes, 82);  // 81 ticks of sleep
        std::vector<uint16_t> want;
        for (uint16_t v = 4; v <= 166; v += 2) {
            want.push_back(v);
        }
        EXPECT_EQ(side1, want);
        EXPECT_EQ(side2, want);
        EXPECT_EQ(m.hu(0x80169C60), 166);
    });
}

}  // namespace
