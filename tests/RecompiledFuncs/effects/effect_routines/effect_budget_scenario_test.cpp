// The effect launcher on the real scheduler and process pool: the budget of
// 39 is counted on the live process list (ids 0x201 and 0x114), doubled
// effects start twice, and each new effect takes the caller's +0x3BC and
// the words the creation hands down.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "fakes.h"
#include "records.h"
#include "scheduler_runner.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Each case fills the live list with sleeping processes, starts one caller that invokes
// func_80042934 and ends, and runs a single scheduler pass. What the launcher created is then
// found by difference: the 0x201 records on the list that are not fillers. The launched effects
// run the same sleeping routine, so they are still on the list when it is read.
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_SCHEDULER_HOOK_STUBS()

namespace {

constexpr uint32_t kRoutineTable = 0x800A7FE0;
constexpr uint32_t kEffectsOff = 0x8025761C;
constexpr uint32_t kDoubling1 = 0x80169F48;
constexpr uint32_t kDoubling2 = 0x80257666;
constexpr uint32_t kFiller = 0x80410000;
constexpr uint32_t kCaller = 0x80410010;
constexpr uint32_t kEffectEntries = 0x80410100;  // effect k at + 0x10 k
constexpr uint32_t kOpponentObject = 0x80390000;
constexpr uint32_t kOwn = 0x80391000;

// launching_caller has the fixed routine signature, so the effect number reaches it through this
// global, which must be set before run.pass().
uint32_t g_effect = 0;

ZRV_FUNC void launching_caller(uint8_t* rdram, zrv_context* ctx) {
    ctx->r4 = int32_t(g_effect);
    func_80042934(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

struct Case {
    const char* what;
    uint32_t effect;
    int alive_201, alive_114;
    int16_t doubling1, doubling2, effects_off;
    int started;
};

class EffectBudget : public ::testing::TestWithParam<Case> {};

TEST_P(EffectBudget, StartsWithinTheBudget) {
    const Case c = GetParam();
    on_fresh_thread([&] {
        GameMemory m;
        SchedulerRunner run(m);
        for (uint32_t k = 0; k < 17; ++k) {
            // The entries lie 0x10 apart, so a started record's entry tells its effect: effect 16
            // gives 0x80410200.
            m.w(kRoutineTable + 4 * k) = kEffectEntries + 0x10 * k;
            zrv::overlays::add_loaded_function(int32_t(kEffectEntries + 0x10 * k), kit::sleeping_routine);
        }
        std::set<uint32_t> fillers;
        for (int i = 0; i < c.alive_201 + c.alive_114; ++i) {
            fillers.insert(run.start(i < c.alive_201 ? 0x201 : 0x114, kFiller, kit::sleeping_routine));
        }
        ASSERT_EQ(fillers.count(0), 0u);
        g_effect = c.effect;
        const uint32_t caller = run.start(0x101, kCaller, launching_caller);
        // The caller's words and the switches below have to be in place before the pass, because
        // that is when the launcher reads them.
        m.w(caller + fighter::kOpponent) = kOpponentObject;
        m.w(caller + proc::kOwner) = kOwn;
        m.h(kDoubling1) = c.doubling1;
        m.h(kDoubling2) = c.doubling2;
        m.h(kEffectsOff) = c.effects_off;
        run.pass();

        std::vector<uint32_t> started;
        for (uint32_t r : m.list(addr::kProcessListHead, 200)) {
            // Fillers can carry the kind 0x201 too, so the kind alone does not mark a new effect.
            if (m.hu(r + proc::kKind) == 0x201 && fillers.count(r) == 0) {
                started.push_back(r);
            }
        }
        ASSERT_EQ(int(started.size()), c.started);
        EXPECT_FALSE(run.active(caller));
        for (uint32_t r : started) {
            EXPECT_EQ(m.w(r + proc::kBlock), kEffectEntries + 0x10 * (c.effect & 0xFFFF));
            EXPECT_EQ(m.w(r + fighter::kOpponent), kOpponentObject);
            EXPECT_EQ(m.w(r + proc::kOwner), kOwn);
        }
    });
}

// The budget is tested once per launch, not per copy: with 38 alive a doubled effect starts both
// copies and reaches 40, while at 39 nothing starts. Doubling needs a halfword of exactly 1, so 2
// and -1 leave one copy, whereas 1 and -1 both switch effects off. The test names use the index
// because gtest allows no spaces in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectBudget,
    ::testing::Values(Case{"none alive", 3, 0, 0, 0, 0, 0, 1},
                      Case{"38 alive: one more", 1, 38, 0, 0, 0, 0, 1},
                      Case{"38 alive, doubled: 40", 1, 38, 0, 1, 0, 0, 2},
                      Case{"39 alive: none", 1, 39, 0, 1, 0, 0, 0},
                      Case{"0x114 counts like 0x201", 1, 30, 9, 0, 0, 0, 0},
                      Case{"0x114 under the budget", 1, 30, 8, 0, 0, 0, 1},
                      Case{"second doubling halfword", 2, 0, 0, 0, 1, 0, 2},
                      Case{"2 and -1 do not double", 2, 0, 0, 2, -1, 0, 1},
                      Case{"-1 and 2 do not double", 2, 0, 0, -1, 2, 0, 1},
                      Case{"only the low halfword counts", 0x10001, 0, 0, 0, 0, 0, 1},
                      Case{"highest effect", 16, 0, 0, 0, 0, 0, 1},
                      Case{"17 starts nothing", 17, 0, 0, 1, 0, 0, 0},
                      Case{"effects off", 1, 0, 0, 1, 0, 1, 0},
                      Case{"effects off by a negative halfword", 1, 0, 0, 0, 0, -1, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
