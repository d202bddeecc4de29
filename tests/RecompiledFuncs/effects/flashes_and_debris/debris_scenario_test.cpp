// A burst on the real scheduler and process pool: it asks for more pieces
// than there are free records, makes fewer without halting, and every
// piece that lands continues at its descriptor's routine on a fresh stack.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "fakes.h"
#include "scheduler_runner.h"
#include "zrv/overlays.h"

using namespace kit;

ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE_MEMSET(func_80082AE8)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8006D3D8)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE_NORETURN(func_8002BC44)
ZRV_SCHEDULER_HOOK_STUBS()
[[noreturn]] void pause_self(uint8_t*) {
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

constexpr uint32_t kBurstEntry = 0x80031000;
constexpr uint32_t kLandedEntry = 0x80031100;
constexpr uint32_t kList = 0x80400000;
constexpr uint32_t kCentre = 0x80390000;
constexpr uint32_t kPieceObjects = 0x80440000;  // 0x70 apart

GameMemory* memory = nullptr;
std::vector<uint32_t> continued;
std::set<uint32_t> fresh;

void burst_routine(uint8_t* rdram, zrv_context* ctx) {
    zrv::mem_w(rdram, memory->w(addr::kProcessCurrent) + 0x41C) = int32_t(kCentre);
    ctx->r4 = int32_t(kList);
    ctx->r5 = 0;
    ctx->r6 = 0;
    func_8002F358(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

// The routine a landed piece continues at: notes its record and whether
// it runs on the empty stack, then ends.
void landed_routine(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t record = memory->w(addr::kProcessCurrent);
    continued.push_back(record);
    if (uint32_t(ctx->r29) == record + 0x3A0 && uint32_t(ctx->r4) == record + 8) {
        fresh.insert(record);
    }
    func_8005A69C(rdram, ctx);
}

TEST(DebrisOnTheScheduler, BurstBeyondThePoolMakesFewerPiecesThatAllContinue) {
    on_fresh_thread([] {
        fakes().reset();
        continued.clear();
        fresh.clear();
        GameMemory m;
        memory = &m;
        SchedulerRunner run(m);
        // 200 pieces of routine 2; no speed, so each lands on its first tick.
        m.h(kList) = 200;
        m.w(kList + 8) = 0x80410000;
        m.hu(kList + 0x1A) = 2;
        m.h(kList + 28) = 0;
        m.w(0x800A5C64 + 8) = kLandedEntry;
        fakes().on("func_8006DBC8", [&](uint8_t*, zrv_context*) {
            const uint32_t n = uint32_t(fakes().calls_of("func_8006DBC8").size()) - 1;
            m.w(m.w(addr::kProcessCurrent) + 0x418) = kPieceObjects + 0x70 * n;
            fakes().script("func_8006DBC8", {kPieceObjects + 0x70 * n});
        });
        zrv::overlays::add_loaded_function(int32_t(0x8002F5D0), func_8002F5D0);
        zrv::overlays::add_loaded_function(int32_t(kLandedEntry), landed_routine);
        ASSERT_NE(run.start(300, kBurstEntry, burst_routine), 0u);
        run.pass();  // the burst
        const size_t made = fakes().calls_of("func_8006DBC8").size();
        EXPECT_EQ(made, addr::kProcessCount - 1);  // every record but the burst's
        EXPECT_TRUE(fakes().calls_of("func_80082B24").empty());
        run.run_until([&] { return continued.size() == made; }, 10);
        EXPECT_EQ(continued.size(), made);
        EXPECT_EQ(fresh.size(), made);
        EXPECT_EQ(m.list(addr::kProcessFreeList, 200).size(), addr::kProcessCount);
    });
}

}  // namespace

// Landed at once: the piece's y is never above the line.
extern "C" void func_8006E348(uint8_t* rdram, zrv_context* ctx) {
    ::kit::fakes().enter("func_8006E348", rdram, ctx);
    ::kit::fakes().leave("func_8006E348", ctx);
    ctx->r2 = 0x8000;
}
