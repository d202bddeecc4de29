// The flash cycles, the reactions that end in them and the overlay burst
// chain against fakes of the palette, animation and process calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

// Runs the flash cycles and the reactions built on them with their callees faked, so that timing
// and call arguments can be counted. Sleeping is a fake that adds up ticks, and process_exec and
// func_8006D628 are fakes that never return, so run_to_exit reports which of them ended a routine.
// A routine that hands over to another stops at process_exec, and the test reads the address it
// would have restarted at. Hooks stand in for callee side effects that later steps depend on, or
// sample guest memory in the middle of a run.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_800061DC)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000FD28)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE_NORETURN(process_exec)

namespace {

using Flash = RoutineTest;

// 24 ticks a cycle, palettes every 3, and no animation step inside the
// cycles: the script stays at animation 76's start for each cycle.
TEST_F(Flash, CyclesOfTwentyFourTicksWithoutSteps) {
    // 4 and 9 are the cycle counts that the two reactions in the next test run for.
    for (uint32_t cycles : {1u, 4u, 9u}) {
        reset();
        // The fake alone would leave the script pointer as it was. A start different from kScript
        // lets the check below tell a restarted script from an untouched one.
        fakes().on("func_8000F910", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x41C) = kScript + 0x40; });
        // Two words per cycle, +0x440 and then +0x41C, read during the call because a later cycle
        // may overwrite them. Cycle i is therefore at 2 * i and 2 * i + 1.
        std::vector<uint32_t> at_effect;
        fakes().on("func_8002A820", [&](uint8_t*, zrv_context*) {
            at_effect.push_back(m.w(kProc + 0x440));
            at_effect.push_back(m.w(kProc + 0x41C));
        });
        c.call(func_80026CBC, {cycles});
        EXPECT_EQ(fakes().ticks, 24 * cycles);
        EXPECT_EQ(fakes().calls_of("func_8000D408").size(), 1u);
        EXPECT_EQ(fakes().calls_of("func_8000E13C")[0].a[0], 4u);
        // Four of these and four func_8006D5DC calls make eight a cycle, which at one every 3
        // ticks fills the 24.
        EXPECT_EQ(fakes().calls_of("func_8000FD28").size(), 4 * cycles);
        EXPECT_EQ(fakes().calls_of("func_8006D5DC").size(), 4 * cycles);
        EXPECT_EQ(fakes().calls_of("func_8006D5DC")[0].a[0], 0x800B9570u);
        EXPECT_EQ(fakes().calls_of("func_8005A570").size(), cycles);
        EXPECT_EQ(helpers(), std::vector<uint32_t>(cycles, 20));
        for (uint32_t i = 0; i < cycles; ++i) {
            EXPECT_EQ(at_effect[2 * i], 3u);
            EXPECT_EQ(at_effect[2 * i + 1], kScript + 0x40);
        }
        EXPECT_EQ(m.hu(kProc + 0x3FA) & 0x20, 0x20);
        EXPECT_EQ(m.w(kProc + 0x444), 0u);
    }
}

// The tick totals, 9 * 24 = 216 and 4 * 24 = 96, leave no room for a sleep outside the flash
// cycles.
TEST_F(Flash, ReactionsPutByTheAttackerThenCollapse) {
    struct Case {
        zrv_func_t* routine;
        int32_t dx;
        uint64_t ticks;
        std::vector<uint32_t> sounds;
    } cases[] = {{func_80025134, -33, 9 * 24, {30}}, {func_80025278, -147, 4 * 24, {0, 1}}};
    for (const Case& k : cases) {
        reset();
        m.hu(kObj + 0x38) = 2;
        // Entry 2 of a halfword table, for the kind 2 set above; the first row's shift of -33 is
        // this value.
        m.h(0x800A5020 + 4) = -33;
        EXPECT_EQ(c.run_to_exit(k.routine), "process_exec");
        EXPECT_EQ(restarted_at(), 0x8005C9F8u);
        EXPECT_EQ(fakes().ticks, k.ticks);
        EXPECT_EQ(fakes().calls_of("func_8006D9E8").size(), 1u);
        EXPECT_EQ(fakes().calls_of("func_8000E374")[0].a[0], kObj);
        const FakeCall move = fakes().calls_of("func_8000DD3C")[0];
        EXPECT_EQ(move.a[0], kObj);
        // Arguments are recorded as unsigned words, so the cast brings back the sign.
        EXPECT_EQ(int32_t(move.a[1]), k.dx);
        std::vector<uint32_t> sounds;
        for (const FakeCall& s : fakes().calls_of("func_800054A8")) {
            sounds.push_back(s.a[0]);
        }
        EXPECT_EQ(sounds, k.sounds);
    }
}

// Each link runs alone because the faked process_exec stops it. Together the restart addresses
// show the order: func_80025E80 leads to func_80025ED8, and that one, like func_80025DDC, leads to
// 0x80025F60.
TEST_F(Flash, BurstChainGivesOverlayTenTableAndEndsInItsLastRoutine) {
    struct Case {
        zrv_func_t* routine;
        uint32_t script, next;
    } cases[] = {{func_80025DDC, 0x803E63E8, 0x80025F60}, {func_80025ED8, 0x803E63E0, 0x80025F60}};
    for (const Case& k : cases) {
        reset();
        EXPECT_EQ(c.run_to_exit(k.routine), "process_exec");
        EXPECT_EQ(restarted_at(), k.next);
        EXPECT_EQ(m.w(kProc + 0x41C), k.script);
        EXPECT_EQ(m.w(kObj + 0x58), 0u);
        EXPECT_EQ(m.w(kObj + 0x5C), 0x803EF544u);
        EXPECT_EQ(fakes().calls_of("func_800061DC")[0].a[0], 10u);
    }
    reset();
    EXPECT_EQ(c.run_to_exit(func_80025E80), "process_exec");
    EXPECT_EQ(restarted_at(), 0x80025ED8u);
}

TEST_F(Flash, BurstEffectIsTurnedRightAfterItIsPlaced) {
    m.h(kMade + 0x18) = 50;
    // The real call leaves the new object as the process's current one at +0x418. Without this
    // hook the steps that follow would not reach kMade.
    fakes().on("func_8006DA14", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = kMade; });
    EXPECT_EQ(c.run_to_exit(func_80025FD0), "func_8006D628");
    const auto names = fakes().names();
    const auto place = std::find(names.begin(), names.end(), "func_8000DD94");
    ASSERT_NE(place, names.end());
    // names() keeps call order, so the next entry shows that nothing runs between placing and
    // turning. The placement is given kObj and the turn kMade.
    EXPECT_EQ(*(place + 1), "func_8000E374");
    EXPECT_EQ(fakes().calls_of("func_8000DD94")[0].a[0], kObj);
    EXPECT_EQ(fakes().calls_of("func_8000E374")[0].a[0], kMade);
    EXPECT_EQ(m.h(kMade + 0x1C), 81);
    // Three less than the 50 set at the start.
    EXPECT_EQ(m.h(kMade + 0x18), 47);
    std::vector<uint32_t> runs;
    for (const FakeCall& r : fakes().calls_of("func_8000DB98")) {
        runs.push_back(r.a[0]);
    }
    EXPECT_EQ(runs, (std::vector<uint32_t>{5, 5, 5, 5, 5, 6}));
    EXPECT_EQ(fakes().ticks, 6u);
}

}  // namespace
