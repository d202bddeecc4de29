// The throw with repeated strikes against fakes: four strikes for a
// computer-steered thrower, fewer when the player stops pressing, and the
// final step alone when the opponent breaks free.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives func_80041040 to its never-returning end, then judges it by the calls the fakes recorded
// and the ticks slept. What steers the path is the answer of func_8006CD44 (0x4000 for the
// computer, 0x8000 for a player), the age answered by func_8006D7E0 and flag 0x40 in the
// opponent's process. SetUp begins with a reset of the fakes, so a test gives its own answers
// after it and before run. The last test calls the stamp lookup func_800413F8 directly.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80042698)
ZRV_FAKE(func_80042668)
ZRV_FAKE(func_80042898)
ZRV_FAKE(func_80042580)
ZRV_FAKE(func_8000E3CC)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8006C53C)
ZRV_FAKE(func_8006D824)
ZRV_FAKE(func_8006C5C0)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006D7E0)
ZRV_FAKE(func_8006D8D0)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

// Process blocks are 0x450 bytes apart: the thrower has block 3 at 0x8012E018, the opponent block
// 0. Offsets used here, up to 0x41C, stay inside one block.
constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kOpponentProc = 0x8012D328;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;

class StrikeThrow : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        m.w(kProc + 0x41C) = 0x80380000;  // an ended script: every frame lands a strike
        m.hu(kOwn + 0x30) = 1;
        // The two stamps differ, so a lookup that takes the wrong player's halfword gives a wrong
        // number.
        m.hu(0x80257740) = 77;
        m.hu(0x80257742) = 99;
        fakes().script("func_8006D8D0", {0x80388000});
    }
    // The routine has no normal return: the faked func_8004C13C throws GuestExit, which carries
    // its name and a0. Coming back from the call is therefore itself a failure.
    void run() {
        c.prepare();
        try {
            func_80041040(m.rdram(), &c.ctx());
            ADD_FAILURE() << "returned";
        } catch (const GuestExit& e) {
            EXPECT_EQ(e.name, "func_8004C13C");
            EXPECT_EQ(e.a0, kOwn);
        }
    }
    size_t strikes() { return fakes().calls_of("func_8006D824").size(); }
    void player_steered(uint32_t elapsed) {
        fakes().results["func_8006CD44"].assign(8, 0x8000);
        fakes().results["func_8006D7E0"].assign(64, elapsed);
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(StrikeThrow, ComputerStrikesFourTimesThenThrows) {
    fakes().script("func_8006CD44", {0x4000, 0x4000, 0x4000, 0x4000});
    fakes().script("func_8006D7E0", {0x780});
    run();
    EXPECT_EQ(strikes(), 4u);
    EXPECT_EQ(fakes().calls_of("func_8006D824").at(0).a[0], 10u);
    EXPECT_EQ(fakes().calls_of("func_8006D824").at(0).a[1], kOpponent);
    EXPECT_EQ(fakes().calls_of("func_80042580").at(0).a[0], 0x80041428u);
    // The waits add up to 3 + 12 + 48 + 10 = 73 ticks, so a wait lost or added in any series shows
    // here.
    EXPECT_EQ(fakes().ticks, 3u + 4 * 3 + 3 * (4 + 4 * 3) + 10);
    EXPECT_EQ(m.w(kOpponent + 0x24) & 0x80, 0x80u);
    EXPECT_EQ(m.hu(0x802575E4), 48u);
    // The strike frames: phases 4, 3, 2, 2 with the opponent's script 40.
    const auto forty = fakes().calls_of("func_8006D8D0");
    ASSERT_EQ(forty.size(), 12u);
    EXPECT_EQ(forty[0].a[1], 40u);
    // Argument registers are compared as unsigned words, so -12 is expected as 0xFFFFFFF4.
    EXPECT_EQ(fakes().calls_of("func_8000DD3C").at(0).a[1], uint32_t(-12));
    EXPECT_EQ(fakes().calls_of("func_8000E374").at(1).a[0], kOpponent);
}

TEST_F(StrikeThrow, PlayerThatStopsPressingThrowsAfterTheCurrentStrike) {
    const struct { uint32_t elapsed; int change_at_sleep; size_t strikes; } cases[] = {
        {0x780, 0, 1},  // a first stamp of 0 counts as 1920 frames old
        {12, 0, 4},     // fresh, unchanged: all four
        {13, 0, 1},
        {2, 4, 2},      // the second stamp changes during the first series
        {2, 11, 3},
    };
    for (const auto& k : cases) {
        // The memory outlives a case: SetUp puts back the stamp 77 that the case before may have
        // left at 78.
        SetUp();
        player_steered(k.elapsed);
        int sleeps = 0;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            if (++sleeps == k.change_at_sleep) m.hu(0x80257740) = 78;
        });
        run();
        EXPECT_EQ(strikes(), k.strikes) << k.elapsed << " " << k.change_at_sleep;
        EXPECT_EQ(fakes().calls_of("func_80042580").size(), 1u);
    }
}

TEST_F(StrikeThrow, BreakingFreeInASeriesSkipsTheThrow) {
    fakes().script("func_8006CD44", {0x4000, 0x4000});
    // The flag goes up while the script is being selected, after the routine has begun, so the
    // first strike still lands and the release is skipped. The handler sets r2 itself to answer
    // with a script address.
    fakes().on("func_8006D8D0", [this](uint8_t*, zrv_context* ctx) {
        ctx->r2 = 0x80388000;
        m.hu(kOpponentProc + 0x3FA) = 0x40;
    });
    run();
    EXPECT_EQ(strikes(), 1u);
    EXPECT_TRUE(fakes().calls_of("func_80042580").empty());
    EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 35u);
    EXPECT_EQ(fakes().calls_of("func_8000D1F4").at(0).a[0], 3u);
    EXPECT_EQ(fakes().calls_of("func_8000DB98").at(0).a[0], 5u);
}

TEST_F(StrikeThrow, SecondStampByPlayer) {
    EXPECT_EQ(c.call(func_800413F8, {kOwn}), 77u);
    // Object halfword 0x30 holds the player number: 1 reads 0x80257740, 2 the halfword after it.
    m.hu(kOwn + 0x30) = 2;
    EXPECT_EQ(c.call(func_800413F8, {kOwn}), 99u);
}

}  // namespace
