// The hold-and-pummel on the real scheduler and the process fibers,
// with the real process services: the attacker's series against a held
// opponent that runs its held routine, one blow process per blow, and the
// end of the series by the count, a stale stamp or the opponent breaking
// free.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "hooks/processes.h"
#include "records.h"
#include "scheduler_runner.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8003E170)
ZRV_FAKE(func_8006D980)
ZRV_FAKE(func_8006D940)
ZRV_FAKE(func_8000DB28)
ZRV_FAKE(func_8006C5C0)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8006C568)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_800704D8)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8006D824)
ZRV_FAKE(func_8006C53C)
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

constexpr uint32_t kAttackerObject = 0x80390000;
constexpr uint32_t kOpponentObject = 0x80391000;
constexpr uint32_t kHeldScript = 0x80388000;  // three frames, then 0
constexpr uint32_t kKnockDown = 0x80056920;
constexpr uint32_t kIdle = 0x80410000;
constexpr uint32_t kClock = 0x8012C6A4;
constexpr uint32_t kStamps = 0x80257740;

std::vector<std::string> g_log;

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

}  // namespace

// As their own texts have them.
// The hit test: the grab connects on its first try.
extern "C" void func_8003E620(uint8_t*, zrv_context* ctx) {
    Fakes::scramble(ctx);
    ctx->r2 = 0x8000;
}
// One script step: shows the frame at +0x41C and moves past it.
extern "C" void func_8000D408(uint8_t* rdram, zrv_context* ctx) {
    zrv::mem_wu(rdram, current(rdram) + 0x41C) += 4;
    Fakes::scramble(ctx);
}
// The opponent's animation: its held script.
extern "C" void func_8006D8D0(uint8_t*, zrv_context* ctx) {
    Fakes::scramble(ctx);
    ctx->r2 = S32(kHeldScript);
}
// Shakes sleep count x 2 x ticks.
extern "C" void func_8006D674(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t ticks = zrv::mem_wu(rdram, uint32_t(ctx->r29) + 0x10);
    ctx->r4 = S32(2 * (uint32_t(ctx->r7) & 0xFFFF) * ticks);
    func_8005A88C(rdram, ctx);
}
// Forcing the opponent into a routine: mode 1 sets the hold countdown,
// then the redirect.
extern "C" void func_8006D730(uint8_t* rdram, zrv_context* ctx) {
    if (uint32_t(ctx->r4) == 1) zrv::mem_hu(rdram, 0x802575E4) = 64;
    ctx->r4 = S32(zrv::mem_wu(rdram, current(rdram) + 0x3C0));
    func_8006D3B4(rdram, ctx);
}
// The end of a move: the process goes idle.
extern "C" void func_8004C13C(uint8_t* rdram, zrv_context* ctx) {
    g_log.push_back(current(rdram) == process_record(0) ? "opponent end" : "attacker end");
    ctx->r4 = S32(current(rdram));
    ctx->r5 = S32(kIdle);
    func_8006D3B4(rdram, ctx);
    func_8005A88C(rdram, ctx);
}

ZRV_FUNC void knocked_down(uint8_t* rdram, zrv_context* ctx) {
    g_log.push_back("knocked down");
    kit::sleeping_routine(rdram, ctx);
}

namespace {

struct Series {
    uint32_t blows = 0, combo_damage = 0, damage = 0, blow_processes = 0;
    bool redirected = false, held_routine = false;
};

// stale_after / free_after: the blow after which the stamp stops being
// refreshed / the opponent breaks free (0: never).
Series run(uint32_t stale_after, uint32_t free_after) {
    Series r;
    on_fresh_thread([&] {
        fakes().reset();
        g_log.clear();
        // Reached through the hold, the blows, the placing and the redirects.
        for (auto [a, f] : {std::pair<uint32_t, zrv_func_t*>{0x800753FC, func_800753FC}, {0x800754B0, func_800754B0},
                            {0x80075524, func_80075524}, {kKnockDown, knocked_down}, {kIdle, kit::sleeping_routine}}) {
            zrv::overlays::add_loaded_function(int32_t(a), f);
        }
        GameMemory m;
        SchedulerRunner runner(m);
        m.hu(kAttackerObject + 0x30) = 1;
        m.hu(kOpponentObject + 0x30) = 2;
        m.h(kOpponentObject + 0x14) = 160;
        m.w(0x800AFDB0) = 0x80280000;  // character 0's move table
        m.h(0x802576EC) = -1000;  // edge bounds far away
        m.h(0x802576F0) = -1000;
        for (uint32_t i = 0; i < 3; ++i) m.w(kHeldScript + 4 * i) = 0x1000 + i;
        m.w(kHeldScript + 12) = 0;

        const uint32_t opponent = runner.start(2, kIdle, kit::sleeping_routine);
        const uint32_t attacker = runner.start(1, 0x80074EB8, func_80074EB8);
        for (auto [p, own, opp, other] : {std::tuple{attacker, kAttackerObject, kOpponentObject, opponent},
                                          {opponent, kOpponentObject, kAttackerObject, attacker}}) {
            m.w(p + 0x418) = own;
            m.w(p + 0x3BC) = opp;
            m.w(p + 0x3C0) = other;
        }
        EXPECT_EQ(opponent, process_record(0));

        bool saw_held = false, saw_countdown = false;
        for (int pass = 0; pass < 400; ++pass) {
            m.hu(kClock) = uint16_t(m.hu(kClock) + 1);
            const uint32_t blows = uint32_t(fakes().calls_of("func_8006C53C").size());
            if (stale_after == 0 || blows < stale_after) m.hu(kStamps) = m.hu(kClock);  // the player keeps at it
            if (free_after != 0 && blows >= free_after) m.hu(opponent + 0x3FA) |= 0x40;
            runner.pass();
            saw_held = saw_held || m.w(opponent + 0x08) == 0x800753FC;
            saw_countdown = saw_countdown || (m.w(opponent + 0x08) == 0x800753FC && m.hu(0x802575E4) == 4);
        }
        for (const FakeCall& k : fakes().calls_of("func_8006C53C")) r.combo_damage += k.a[0];
        for (const FakeCall& k : fakes().calls_of("func_8006D824")) {
            r.damage += k.a[0];
            EXPECT_EQ(k.a[1], kOpponentObject);
        }
        r.blows = uint32_t(fakes().calls_of("func_8006C53C").size());
        r.redirected = std::count(g_log.begin(), g_log.end(), "knocked down") == 1;
        r.held_routine = saw_held && saw_countdown;
        r.blow_processes = uint32_t(fakes().calls_of("func_8002A750").size());
        // Every blow process has ended: the two fighters are all that is left.
        const std::vector<uint32_t> active = m.list(addr::kProcessListHead);
        EXPECT_EQ(active.size(), 2u);
        EXPECT_EQ(m.list(addr::kProcessFreeList).size(), 113u);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "attacker end"), 1);
        EXPECT_EQ(hooks::processes::process_stats().finished, 0u);
    });
    return r;
}

TEST(PummelScenario, FreshStampFiveBlowsThenTheKnockDown) {
    const Series r = run(0, 0);
    EXPECT_EQ(r.blows, 5u);
    EXPECT_EQ(r.combo_damage, 35u);
    EXPECT_EQ(r.damage, 35u);
    EXPECT_EQ(r.blow_processes, 5u);
    EXPECT_TRUE(r.held_routine);
    EXPECT_TRUE(r.redirected);
}

TEST(PummelScenario, StaleStampAfterTheSecondBlowMakesTheThirdTheLast) {
    const Series r = run(2, 0);
    EXPECT_EQ(r.blows, 3u);
    EXPECT_EQ(r.damage, 21u);
    EXPECT_EQ(r.blow_processes, 3u);
    EXPECT_TRUE(r.redirected);
}

TEST(PummelScenario, BreakingFreeMidSeriesSkipsTheKnockDown) {
    const Series r = run(0, 2);
    EXPECT_EQ(r.blows, 2u);
    EXPECT_EQ(r.damage, 14u);
    EXPECT_FALSE(r.redirected);
    EXPECT_LE(r.blow_processes, 2u) << "a blow process finds the opponent free";
}

}  // namespace
