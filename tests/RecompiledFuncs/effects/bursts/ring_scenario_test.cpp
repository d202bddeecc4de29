// The ring of pieces on the real scheduler and the process fibers:
// six ring pieces and the ring's own process live, and the whole ring ends
// when the watched process leaves state 2, whichever of them notices it.
#include <gtest/gtest.h>

#include "fakes.h"
#include "object_maker.h"
#include "recompiled/funcs.h"
#include "scheduler_runner.h"

using namespace kit;

ZRV_SCHEDULER_HOOK_STUBS()
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006E1AC)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_8007F8F4)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(func_80082B24)

// 1..n as its text says; this one answers n.
extern "C" void func_8006E490(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006E490", rdram, ctx);
    const uint32_t n = uint32_t(ctx->r4);
    fakes().leave("func_8006E490", ctx);
    ctx->r2 = sx(n);
}

namespace {

constexpr uint32_t kOwner = addr::kObjectPool;
constexpr uint32_t kFree = addr::kObjectPool + 10 * addr::kObjectSize;
constexpr uint32_t kWatched = 0x80380000;

size_t ring_processes(GameMemory& m) {
    size_t n = 0;
    for (uint32_t r : m.list(addr::kProcessListHead, addr::kProcessCount + 1)) {
        n += m.hu(r + 0x40C) == 268;
    }
    return n;
}

// The ring checks every 27 ticks, the pieces first after 30: the state
// change at pass `change` is noticed by the ring (20, 40) or by a piece (29).
void run_ring(int change, size_t ring_sounds, size_t pieces) {
    fakes().reset();
    GameMemory m;
    bursts::memory = &m;
    SchedulerRunner runner(m);
    zrv::overlays::add_loaded_function(int32_t(0x8002E6C8), func_8002E6C8);
    m.w(addr::kObjectFreeList) = kFree;
    for (uint32_t i = 0; i < 16; ++i) {
        m.w(kFree + i * addr::kObjectSize) = i < 15 ? kFree + (i + 1) * addr::kObjectSize : 0;
    }
    m.hu(kWatched + 0x414) = 2;
    const uint32_t ring = runner.start(268, 0x8002E5D4, func_8002E5D4);
    m.w(ring + 0x418) = kOwner;
    m.w(ring + 0x3CC) = kWatched;
    m.w(ring + 0x41C) = 0x80410000;  // animation 2 of the second table, as the pieces find it
    m.w(0x80410000) = 0x100;
    m.w(kOwner + 0x58) = 0x80400000;
    runner.run_until([&] { return false; }, change);
    EXPECT_EQ(ring_processes(m), 7u);
    m.hu(kWatched + 0x414) = 0;
    const int passes = runner.run_until([&] { return ring_processes(m) == 0; }, 40);
    EXPECT_LT(passes, 40);
    EXPECT_EQ(ring_processes(m), 0u);
    const auto removals = fakes().calls_of("func_8006D45C");
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0].a[0], 768u);
    EXPECT_EQ(fakes().calls_of("func_8005A570").size(), 0u);  // the real one ran
    // Each ring sound is one check of the ring's own loop; 
    EXPECT_EQ(fakes().calls_of("func_80005760").size(), ring_sounds);
    EXPECT_EQ(fakes().calls_of("func_8006DBC8").size(), pieces);
}

TEST(RingScenario, TheRingNoticesFirst) {
    on_fresh_thread([] { run_ring(20, 1, 0); });
}

// With the six pieces shown, the ring's own check ends them with it.
TEST(RingScenario, ShownPiecesEndWithTheRing) {
    on_fresh_thread([] { run_ring(40, 2, 6); });
}

TEST(RingScenario, APieceNoticesFirst) {
    on_fresh_thread([] { run_ring(29, 2, 0); });
}

}  // namespace
