// The hold loop on the real scheduler with two processes: the thrower
// holds the opponent, flickers its action code within its passes, then
// changes it for good; the opponent is freed on its next pass only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "hooks/processes.h"
#include "scheduler_runner.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

ZRV_FAKE(func_800704EC)
// The seizures' other callees, not reached here.
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006C580)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006D8D0)
ZRV_FAKE(func_80082B24)
// Callees of the other process services, not reached here.
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8008074C)
ZRV_SCHEDULER_HOOK_STUBS()

namespace {

constexpr uint32_t kThrowerObject = 0x80390000;
constexpr uint32_t kOpponentObject = 0x80391000;
constexpr uint32_t kIdle = 0x80410000;
constexpr uint32_t kThrowerEntry = 0x80410100;
constexpr int kFlickerPasses = 5;

std::vector<std::string> g_log;
int g_pass = 0;

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

}  // namespace

// The seizure's restart of the opponent, as its text has it.
extern "C" void func_8006D730(uint8_t* rdram, zrv_context* ctx) {
    if (uint32_t(ctx->r4) == 1) zrv::mem_hu(rdram, 0x802575E4) = 64;
    const uint32_t opponent = zrv::mem_wu(rdram, current(rdram) + 0x3C0);
    zrv::mem_hu(rdram, opponent + 0x3F6) = 0;
    zrv::mem_hu(rdram, opponent + 0x3FA) |= 4;
    ctx->r4 = S32(opponent);
    func_8006D3B4(rdram, ctx);
}
// The end of a move: the process goes idle.
extern "C" void func_8004C13C(uint8_t* rdram, zrv_context* ctx) {
    g_log.push_back("freed at pass " + std::to_string(g_pass));
    ctx->r4 = S32(current(rdram));
    ctx->r5 = S32(kIdle);
    func_8006D3B4(rdram, ctx);
    func_8005A88C(rdram, ctx);
}

// Holds on 0x504; each pass its code changes and changes back; after the
// flickers it changes for good.
ZRV_FUNC void thrower(uint8_t* rdram, zrv_context* ctx) {
    ctx->r4 = 0x504;
    func_800425B4(rdram, ctx);
    for (int i = 0; i < kFlickerPasses; ++i) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
        zrv::mem_hu(rdram, current(rdram) + 0x3F6) = 0x600;
        zrv::mem_hu(rdram, current(rdram) + 0x3F6) = 0x504;
    }
    g_log.push_back("changed at pass " + std::to_string(g_pass));
    zrv::mem_hu(rdram, current(rdram) + 0x3F6) = 0x304;
    kit::sleeping_routine(rdram, ctx);
}

namespace {

TEST(HoldLoopScenario, OnlyAChangeThatStaysFreesTheOpponent) {
    on_fresh_thread([] {
        fakes().reset();
        g_log.clear();
        zrv::overlays::add_loaded_function(int32_t(0x80042600), func_80042600);
        GameMemory m;
        SchedulerRunner runner(m);
        const uint32_t opponent = runner.start(2, kIdle, kit::sleeping_routine);
        const uint32_t holder = runner.start(1, kThrowerEntry, thrower);
        for (auto [p, own, opp, other] : {std::tuple{holder, kThrowerObject, kOpponentObject, opponent},
                                          {opponent, kOpponentObject, kThrowerObject, holder}}) {
            m.w(p + 0x418) = own;
            m.w(p + 0x3BC) = opp;
            m.w(p + 0x3C0) = other;
        }
        m.hu(opponent + 0x3F8) = 150;
        m.h(kOpponentObject + 0x18) = 90;
        bool held = false;
        for (g_pass = 0; g_pass < 20; ++g_pass) {
            runner.pass();
            held = held || m.w(opponent + 0x08) == 0x80042600;
        }
        EXPECT_TRUE(held);
        EXPECT_EQ(m.w(opponent + 0x444), 0x504u);
        ASSERT_EQ(g_log.size(), 2u);
        EXPECT_EQ(g_log[0], "changed at pass " + std::to_string(kFlickerPasses));
        // The newer thrower runs first in a pass: the opponent sees the
        // change in the same pass, and none of the flickers before it.
        EXPECT_EQ(g_log[1], "freed at pass " + std::to_string(kFlickerPasses));
        EXPECT_EQ(m.h(kOpponentObject + 0x18), 150);
        EXPECT_EQ(m.hu(opponent + 0x3FA) & 4, 4u);
        EXPECT_EQ(fakes().calls_of("func_800704EC").size(), 1u);
        EXPECT_EQ(m.list(addr::kProcessListHead).size(), 2u);
    });
}

}  // namespace
