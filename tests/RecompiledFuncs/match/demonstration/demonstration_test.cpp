// Demonstration: the arena and the mute survive the match reset, level 6;
// the blinker hides only non-playing sides and puts its value back only
// into a byte still 0; the indicator process waits for both to be clear.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives three demonstration routines against recorded fakes: a test plants values in emulated
// memory, calls one routine, then checks memory and the call log. Hooks on the faked callees
// change or sample memory at the moment the routine calls them, which shows the order of its
// steps. The blinker and the indicator process loop without end, so a tick budget stops them with
// an exception that the test expects.
ZRV_FAKE(func_80038914)
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_8003A9EC)
ZRV_FAKE(func_80038A48)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kMute = 0x801B3D08, kArena = 0x80257684, kFlag = 0x80169922;
constexpr uint32_t kVisible2 = 0x80169B65, kVisible1 = 0x80169B6B, kState1 = 0x80169938, kState2 = 0x80169BD0;

class Demonstration : public testing::Test {
protected:
    void SetUp() override { fakes().reset(); }
    GameMemory m;
    Caller c{m};
};

TEST_F(Demonstration, TheFightKeepsTheArenaAndTheMuteAtLevel6) {
    m.hu(kMute) = 1;
    m.hu(kArena) = 17;
    m.hu(kFlag) = 5;
    // The faked reset wipes both halfwords, so 1 and 17 can be there at the end only if the
    // routine saved them before this call and stored them back after it.
    fakes().on("func_80038914", [this](uint8_t*, zrv_context*) {
        m.hu(kMute) = 0;
        m.hu(kArena) = 0;
    });
    EXPECT_EQ(c.run_to_exit(func_8003AA24), "func_8006D628");
    EXPECT_EQ(m.hu(kMute), 1);
    EXPECT_EQ(m.hu(kArena), 17);
    EXPECT_EQ(m.hu(kFlag), 0);
    EXPECT_EQ(fakes().calls_of("func_8003A9EC")[0].a[0], 6u);
    std::vector<uint32_t> loaded;
    for (const FakeCall& l : fakes().calls_of("func_80002AD8")) {
        loaded.push_back(l.a[0]);
    }
    EXPECT_EQ(loaded, (std::vector<uint32_t>{0x800B8E7C, 0x800B8E10, 0x800B8E34, 0x800B8E58, 0x800B9004}));
    const auto names = fakes().names();
    EXPECT_EQ(names.front(), "func_80038914");
    // The last name is the exit func_8006D628 itself, so the last call before leaving sits at size
    // - 2.
    EXPECT_EQ(names[names.size() - 2], "func_80038A48");
}

TEST_F(Demonstration, TheBlinkerHidesNonPlayingSidesForHalfOfEach28Ticks) {
    struct Case {
        const char* name;
        uint16_t s1, s2;
        uint8_t set_while_hidden;  // written to player 1's byte during the hidden half; 0 none
        std::vector<std::pair<uint8_t, uint8_t>> seen;  // (player 1, player 2) at each sleep
    };
    const Case cases[] = {
        {"player 2 out", 1, 2, 0, {{7, 0}, {7, 9}, {7, 0}, {7, 9}}},
        {"both out", 0, 3, 0, {{0, 0}, {7, 9}, {0, 0}, {7, 9}}},
        {"both playing", 1, 1, 0, {{7, 9}, {7, 9}, {7, 9}, {7, 9}}},
        {"other code shows player 1", 2, 1, 4, {{0, 9}, {4, 9}, {0, 9}, {4, 9}}},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kState1) = k.s1;
        m.hu(kState2) = k.s2;
        m.bu(kVisible1) = 7;
        m.bu(kVisible2) = 9;
        std::vector<std::pair<uint8_t, uint8_t>> seen;
        // Four sleeps of 14 reach 56 without passing the budget; the fifth overruns it and throws.
        fakes().tick_budget = 14 * 4;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            seen.push_back({m.bu(kVisible1), m.bu(kVisible2)});
            // An odd count means the hidden half has just begun. The 4 written here makes the byte
            // nonzero, so the blinker must leave it instead of restoring the 0 or 7 it knew.
            if (k.set_while_hidden != 0 && seen.size() % 2 == 1) {
                m.bu(kVisible1) = k.set_while_hidden;
            }
        });
        EXPECT_THROW(c.call(func_8003AB3C), TickBudgetExceeded);
        // Drops the sample taken at the fifth sleep, the one that overruns the budget.
        seen.resize(4);
        EXPECT_EQ(seen, k.seen) << k.name;
        for (const FakeCall& s : fakes().calls_of("func_8005A88C")) {
            EXPECT_EQ(s.a[0], 14u);
        }
    }
}

TEST_F(Demonstration, TheBlinkerFrameIsTheOneItsEndReleases) {
    c.ctx().r29 = 0x80200400;
    c.ctx().r31 = 0x80001234;
    gpr* s[] = {&c.ctx().r16, &c.ctx().r17, &c.ctx().r18, &c.ctx().r19, &c.ctx().r20, &c.ctx().r21};
    for (int i = 0; i < 6; ++i) {
        *s[i] = 0x100 + i;
    }
    // The first sleep of 14 already overruns 13, so the frame is seen as it stands there:
    // 0x80200400 - 0x30 = 0x802003D0, with r31 at +0x2C and r16 to r21 from +0x14.
    fakes().tick_budget = 13;
    EXPECT_THROW(func_8003AB3C(m.rdram(), &c.ctx()), TickBudgetExceeded);
    EXPECT_EQ(c.ctx().r29, gpr(int64_t(int32_t(0x802003D0))));
    EXPECT_EQ(m.w(0x802003FC), 0x80001234u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m.w(0x802003E4 + 4 * i), 0x100u + i) << i;
    }
}

TEST_F(Demonstration, TheIndicatorProcessWaitsForBothToBeClear) {
    m.bu(kVisible1) = 1;
    m.bu(kVisible2) = 1;
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        // The hook runs before its sleep is counted. The second sleep therefore sees 3 ticks and
        // the third 6, so both bytes are clear after 9.
        if (fakes().ticks == 3) m.bu(kVisible2) = 0;
        if (fakes().ticks == 6) m.bu(kVisible1) = 0;
    });
    m.hu(kState1) = 1;
    m.hu(kState2) = 1;
    // Three polls of 3 and one sleep of 14 make 23, just within the budget; the next 14 ends the
    // run at 37.
    fakes().tick_budget = 9 + 14;
    EXPECT_THROW(c.call(func_8003AAD4), TickBudgetExceeded);
    const auto sleeps = fakes().calls_of("func_8005A88C");
    ASSERT_EQ(sleeps.size(), 5u);
    EXPECT_EQ(sleeps[2].a[0], 3u);
    EXPECT_EQ(sleeps[3].a[0], 14u);
    EXPECT_EQ(fakes().ticks, 9u + 14 + 14);
}

}  // namespace
