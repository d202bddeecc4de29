// The flying copy, the boulders it flags and the opponent takeover against
// fakes of the object, animation, speed and process calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

// Follows an attack in which a copy of the fighter flies across and sets a flag in the boulder
// processes near the opponent. The routines meet through memory: boulders are found by walking the
// process list and matching their id, and the flag is the word at +0x3CC. The flight routine
// tested first is the one whose address the copy routine hands over in the last test. Where motion
// matters, callbacks do the moving that the faked callees would leave undone.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_80006138)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DC24)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8001A08C)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8002E308)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8007F014)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE_NORETURN(func_8007F75C)
ZRV_FAKE(func_8007F8F4)
ZRV_FAKE(func_8007F9E8)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(process_exec)

namespace {

using Flying = RoutineTest;

// The opponent's x is read once: the copy flags the boulders on its first
// tick within reach of where the opponent stood, whatever it does later.
TEST_F(Flying, FlagSetOnceAgainstTheStartingTarget) {
    // The flying object is handed over in +0x418, and its halfword at +0x4A is added to x when the
    // distance is measured.
    m.w(kProc + 0x418) = kMade;
    m.h(kOppObj + 0x14) = 300;
    m.h(kMade + 0x4A) = 20;
    const uint32_t boulder1 = kChild, other = kChild + 0x450, boulder2 = kChild + 0x8A0;
    // The first word of a process record links to the next one and 0 ends the list. A process with
    // another id sits between the boulders, to show that the walk neither flags it nor stops at
    // it.
    m.w(addr::kProcessListHead) = boulder1;
    m.w(boulder1) = other;
    m.w(other) = boulder2;
    m.w(boulder2) = 0;
    m.hu(boulder1 + 0x40C) = 1792;
    m.hu(other + 0x40C) = 513;
    m.hu(boulder2 + 0x40C) = 1792;
    // Stores the requested speed in the object, where the sleep callback below picks it up.
    fakes().on("func_8007F27C", [&](uint8_t*, zrv_context* ctx) { m.w(uint32_t(ctx->r4) + 0x0C) = uint32_t(ctx->r5); });
    // Moves the object once per sleep call, so the prediction below holds only because the flight
    // sleeps one tick at a time.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        m.w(kMade + 0x14) = m.w(kMade + 0x14) + m.w(kMade + 0x0C);
        m.h(kOppObj + 0x14) = 1000;  // the opponent moves away: no matter
    });
    // Sets the result for each call from the current x: 0x8000 up to x 599 and 0x4000 from 600,
    // which lets the flight finish.
    fakes().on("func_8007F8F4", [&](uint8_t*, zrv_context*) {
        fakes().script("func_8007F8F4", {m.h(kMade + 0x14) < 600 ? 0x8000u : 0x4000u});
    });
    uint64_t flagged = 0;
    fakes().on("func_8002A750", [&](uint8_t*, zrv_context*) { flagged = fakes().ticks; });
    EXPECT_EQ(c.run_to_exit(func_80027C3C), "func_8007F75C");
    uint64_t k = 0;
    int32_t x = 0;
    do {
        ++k;
        // 0x73333 is about 7.2 in 16.16. After 34 ticks the whole part is 244 and the distance
        // |244 + 20 - 300| is 36; after 35 ticks it is 251 and the distance is 29, the first below
        // 30.
        x += 0x73333;
    } while (!(std::abs(int16_t(x >> 16) + 20 - 300) < 30));
    EXPECT_EQ(flagged, k);
    EXPECT_EQ(m.w(kProc + 0x3CC), 1u);
    EXPECT_EQ(m.w(boulder1 + 0x3CC), 1u);
    EXPECT_EQ(m.w(boulder2 + 0x3CC), 1u);
    EXPECT_EQ(m.w(other + 0x3CC), 0u);
    // The object stays within reach for several ticks, so a single call shows that the flag stops
    // a second trigger.
    EXPECT_EQ(fakes().calls_of("func_8002A750").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_800054A8").size(), 3u);
    EXPECT_EQ(m.h(kMade + 0x1C), 191);
    EXPECT_EQ(fakes().calls_of("func_8007F75C")[0].a[0], kMade);
}

TEST_F(Flying, TakeoverLeavesTheFighterOfKindTwenty) {
    EXPECT_EQ(c.run_to_exit(func_800281EC), "process_exec");
    EXPECT_EQ(m.hu(kObj + 0x38), 20);
    // The order counts: the opponent is first put on 0x80027F84 and later on 0x800280B0.
    EXPECT_EQ(reactions(), (std::vector<uint32_t>{0x80027F84, 0x800280B0}));
    EXPECT_EQ(fakes().ticks, 16u + 224u + 64u);
    EXPECT_EQ(restarted_at(), 0x80028F68u);
}

TEST_F(Flying, TenBouldersAtTheOpponentsX) {
    m.h(kOppObj + 0x14) = -5;
    fakes().script("func_80006138", {0x80500000});
    fakes().on("func_8005A380", [&](uint8_t*, zrv_context*) {
        // Gives each start its own record, 0x450 apart. The current call is already counted, so
        // the first child is at kChild + 0x450, which is why the loop below uses i + 1.
        fakes().script("func_8005A380", {kChild + 0x450 * uint32_t(fakes().calls_of("func_8005A380").size())});
    });
    EXPECT_EQ(c.run_to_exit(func_80027B60), "func_8005A69C");
    ASSERT_EQ(starts().size(), 10u);
    EXPECT_EQ(starts()[0], (std::pair<uint32_t, uint32_t>{1792, 0x800278BC}));
    for (uint32_t i = 0; i < 10; ++i) {
        const uint32_t child = kChild + 0x450 * (i + 1);
        EXPECT_EQ(m.w(child + 0x440), i);
        // The opponent's x is a signed halfword stored as a full word, so -5 must arrive
        // sign-extended as 0xFFFFFFFB.
        EXPECT_EQ(m.w(child + 0x444), 0xFFFFFFFBu);
        EXPECT_EQ(m.w(child + 0x3BC), kOppObj);
    }
    EXPECT_EQ(fakes().calls_of("func_80006138")[0].a[0], 11u);
    EXPECT_EQ(m.w(kObj + 0x58), kBase);
}

TEST_F(Flying, CopyFlightStartsFromTheCopy) {
    // The real callee leaves the new copy in +0x440, from which the routine reads it before
    // placing it.
    fakes().on("func_8007F9E8", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x440) = kMade; });
    EXPECT_EQ(c.run_to_exit(func_80027DE0), "process_exec");
    const FakeCall move = fakes().calls_of("func_8000DD3C")[0];
    EXPECT_EQ((std::vector<uint32_t>{move.a[0], move.a[1], move.a[2]}), (std::vector<uint32_t>{kMade, 0, 81}));
    EXPECT_EQ(fakes().calls_of("func_8007F014")[0].a[0], 0x80027C3Cu);
    EXPECT_EQ(m.w(kProc + 0x444), kScript);
    EXPECT_EQ(fakes().ticks, 64u + 96u + 64u);
    EXPECT_EQ(restarted_at(), 0x8005C300u);
}

}  // namespace
