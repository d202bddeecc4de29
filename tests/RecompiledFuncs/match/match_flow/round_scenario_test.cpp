// A round on the real scheduler: the flow process runs the fight set-up and
// the round loop on a host fiber while the fight's processes (fakes at
// their entries) run beside it. Fighters that never lose health let the
// clock run from 99 to 00, one unit per 33 passes, with sound 23 from 19
// down, and the idle round ends the match; a knock-out after 100 ticks is
// returned at the next 3-tick step.
#include <gtest/gtest.h>

#include <vector>

#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "round_fakes.h"
#include "scheduler_runner.h"

using namespace kit;

ZRV_FAKE_NORETURN(func_80082B24)
ZRV_SCHEDULER_HOOK_STUBS()
ZRV_FAKE(func_8003A09C)
ZRV_FAKE(func_8003A770)

namespace {

constexpr uint32_t kHealth1 = 0x8016998C, kHealth2 = 0x80169C60;
constexpr uint32_t kTens = 0x8014C3D6, kUnits = 0x8014C3D8;
constexpr uint32_t kFlowEntry = 0x80400000;
constexpr uint32_t kResult = 0x80600000;  // the round's result, written by the flow routine
constexpr uint32_t kMatchOverSeen = 0x80600004;
constexpr uint32_t kKnockOutTick = 0x80600008;  // 0: the fighter never loses health
constexpr uint32_t kKnockOutPass = 0x8060000C;

int pass_number = 0;

void sleep_for(uint8_t* rdram, zrv_context* ctx, uint32_t ticks) {
    ctx->r4 = ticks;
    func_8005A88C(rdram, ctx);
}

// The flow process: one fight, its result kept, then its end.
extern "C" void flow_routine(uint8_t* rdram, zrv_context* ctx) {
    func_80038A48(rdram, ctx);
    zrv::mem_wu(rdram, kResult) = uint32_t(ctx->r2);
    func_8005A69C(rdram, ctx);
}

// Where the idle round restarts the flow process.
extern "C" void match_over(uint8_t* rdram, zrv_context* ctx) {
    zrv::mem_wu(rdram, kMatchOverSeen) = uint32_t(pass_number);
    for (;;) {
        sleep_for(rdram, ctx, 1000);
    }
}

// The fight's background processes (ids 11 and 8) idle; process 8 stands
// for the fighters: it knocks player 1 out at the given tick.
extern "C" void background(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        sleep_for(rdram, ctx, 1000);
    }
}
extern "C" void fighters(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t at = zrv::mem_wu(rdram, kKnockOutTick);
    if (at != 0) {
        sleep_for(rdram, ctx, at);
        zrv::mem_hu(rdram, kHealth1) = 0;
        zrv::mem_wu(rdram, kKnockOutPass) = uint32_t(pass_number);
    }
    for (;;) {
        sleep_for(rdram, ctx, 1000);
    }
}

// The fight-start process: the fighters' entry code lets them start.
extern "C" void fight_start(uint8_t* rdram, zrv_context* ctx) {
    zrv::mem_hu(rdram, 0x80169B3C) = 1;
    func_8005A69C(rdram, ctx);
}

struct RoundTrace {
    std::vector<std::pair<int, int16_t>> units;  // pass, digit drawn
    std::vector<int> sounds;                     // clock value at each sound 23
    int ko_pass = 0;   // the pass after which the flow had its result
    int ko_set = 0;    // the pass in which player 1 was knocked out
};

RoundTrace run_round(uint32_t knock_out_tick) {
    RoundTrace out;
    on_fresh_thread([&] {
        GameMemory m;
        fakes().reset();
        SchedulerRunner run(m);
        m.hu(kHealth1) = 166;
        m.hu(kHealth2) = 166;
        m.w(kResult) = 0xFFFFFFFF;
        m.w(kKnockOutTick) = knock_out_tick;
        zrv::overlays::add_loaded_function(int32_t(0x80070A08), background);
        zrv::overlays::add_loaded_function(int32_t(0x8000B20C), fighters);
        zrv::overlays::add_loaded_function(int32_t(0x80039B78), fight_start);
        zrv::overlays::add_loaded_function(int32_t(0x800387B8), match_over);
        fakes().on("func_800034BC", [&](uint8_t*, zrv_context* ctx) {
            if (uint32_t(ctx->r4) == 0x80169B72) {
                out.units.push_back({pass_number, int16_t(ctx->r7)});
            }
        });
        fakes().on("func_800054A8", [&](uint8_t*, zrv_context* ctx) {
            if (uint32_t(ctx->r4) == 23) {
                out.sounds.push_back(10 * m.h(kTens) + m.h(kUnits));
            }
        });
        const uint32_t flow = run.start(7, kFlowEntry, flow_routine);
        ASSERT_NE(flow, 0u);
        pass_number = 0;
        run.run_until(
            [&] {
                ++pass_number;
                return m.w(kResult) != 0xFFFFFFFF || m.w(kMatchOverSeen) != 0;
            },
            4000);
        out.ko_pass = m.w(kResult) != 0xFFFFFFFF ? pass_number : 0;
        out.ko_set = int(m.w(kKnockOutPass));
        EXPECT_EQ(m.w(kMatchOverSeen) != 0, knock_out_tick == 0);
        if (knock_out_tick != 0) {
            EXPECT_EQ(m.w(kResult), 1u);  // player 2 had more health left
        }
    });
    return out;
}

TEST(RoundOnTheScheduler, ClockRunsOutAndTheIdleRoundEndsTheMatch) {
    const RoundTrace r = run_round(0);
    // The first units digit is the 9 at the start, then one per value.
    ASSERT_EQ(r.units.size(), 1u + 100u);
    std::vector<int16_t> shown;
    for (size_t i = 1; i < r.units.size(); ++i) {
        shown.push_back(r.units[i].second);
        if (i >= 2) {
            EXPECT_EQ(r.units[i].first - r.units[i - 1].first, 33) << "unit " << i;
        }
    }
    std::vector<int16_t> want;
    for (int v = 99; v >= 0; --v) {
        want.push_back(int16_t(v % 10));
    }
    EXPECT_EQ(shown, want);
    std::vector<int> sounds;
    for (int v = 19; v >= 0; --v) {
        sounds.push_back(v);
    }
    EXPECT_EQ(r.sounds, sounds);
}

TEST(RoundOnTheScheduler, KnockOutIsReturnedAtTheNextStep) {
    const RoundTrace r = run_round(100);
    ASSERT_FALSE(r.units.empty());
    // The clock started on the fighters' pass; process 8 knocks player 1 out
    // 100 ticks after its first pass; the flow sees it at its next 3-tick
    // step and returns 1.
    // Pass numbers count the passes done before the one that ran the code.
    const int clock_start = r.units.front().first;
    const int returned = r.ko_pass - 1;
    EXPECT_GT(r.ko_set, clock_start);
    EXPECT_GT(returned, r.ko_set);
    EXPECT_LE(returned - r.ko_set, 3);
    EXPECT_EQ((returned - clock_start) % 3, 0);
}

}  // namespace
