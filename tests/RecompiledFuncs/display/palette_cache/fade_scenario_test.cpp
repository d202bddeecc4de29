// The fade process on the real scheduler: one value a pass from black up,
// then the exact target, and its record back on the free list.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fakes.h"
#include "scheduler_runner.h"

using namespace kit;

ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE_MEMSET(func_80082AE8)
ZRV_SCHEDULER_HOOK_STUBS()

[[noreturn]] void pause_self(uint8_t*) {
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

constexpr uint32_t kFadeEntry = 0x80002868;
constexpr uint32_t kFadeColour = 0x8025772A, kFadeLevel = 0x8025765C;

TEST(FadeOnTheScheduler, ThirtyTwoValuesFromBlackThenTheTarget) {
    on_fresh_thread([] {
        GameMemory m;
        SchedulerRunner run(m);
        const uint16_t target = 0x7BDF;
        const uint32_t p = run.start(257, kFadeEntry, func_80002868);
        ASSERT_NE(p, 0u);
        m.w(p + 0x41C) = 2048;  // as its creator sets them right after
        m.w(p + 0x440) = target;
        std::vector<std::pair<uint32_t, uint16_t>> shown;
        const int passes = run.run_until(
            [&] {
                shown.push_back({m.w(kFadeLevel), m.hu(kFadeColour)});
                return !run.active(p);
            },
            100);
        ASSERT_EQ(passes, 33);
        for (uint32_t i = 0; i < 32; ++i) {
            EXPECT_EQ(shown[i].first, 2048 * i) << i;
            EXPECT_EQ(shown[i].second, run.caller().call(func_80002914, {target, 2048 * i})) << i;
        }
        EXPECT_EQ(shown[0].second, 1);  // black, alpha set
        EXPECT_EQ(shown[32], (std::pair<uint32_t, uint16_t>{0x10000, target}));
        EXPECT_EQ(m.list(addr::kProcessFreeList, 200).size(), addr::kProcessCount);
    });
}

}  // namespace
