// The hold-and-shake against fakes: the reach at its edge, the recoil, the
// seize, the hold pose and the 96 ticks of shakes.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Runs func_80073228 to its exit over fake callees, then judges it by the calls it made, the ticks
// it slept and the fields it left in game memory. SetUp stages a pair that can be seized, and a
// test changes positions or queued results before calling run(), which expects the routine to
// leave through func_8004C13C. The two bank routines are entered by address through the overlay
// table and log to g_banks, so SetUp has to register them first.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_8006CBE4)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D824)
ZRV_FAKE(func_8006C5C0)
ZRV_FAKE(func_8006C740)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D8D0)
ZRV_FAKE(func_8006D980)
ZRV_FAKE(func_8006D940)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000D408)
ZRV_FAKE_NORETURN(func_80058728)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kOpponentProc = 0x8012D328;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;

std::vector<std::string> g_banks;  // the bank routines, with the process they ran as
// The current process is read at the moment of the call, because the routine has put the attacker
// back by the time a test could look.
ZRV_FUNC void alternate_bank(uint8_t* rdram, zrv_context*) {
    g_banks.push_back(zrv::mem_wu(rdram, addr::kProcessCurrent) == kOpponentProc ? "alternate" : "wrong process");
}
ZRV_FUNC void own_bank(uint8_t* rdram, zrv_context*) {
    g_banks.push_back(zrv::mem_wu(rdram, addr::kProcessCurrent) == kOpponentProc ? "own" : "wrong process");
}

class HoldAndShake : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_banks.clear();
        zrv::overlays::add_loaded_function(int32_t(0x8000FD28), alternate_bank);
        zrv::overlays::add_loaded_function(int32_t(0x8000F9B0), own_bank);
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        m.hu(kOpponentProc + 0x3FA) = 0;
        // 154 - 100 is 54, the largest distance that still seizes, so the default pair is just
        // within reach.
        m.h(kOwn + 0x14) = 100;
        m.h(kOpponent + 0x14) = 154;
        fakes().script("func_8006CBE4", {0x4000});
        fakes().script("func_8006CDCC", {0x4000});
    }
    void run() {
        c.prepare();
        try {
            func_80073228(m.rdram(), &c.ctx());
            ADD_FAILURE() << "returned";
        } catch (const GuestExit& e) {
            EXPECT_EQ(e.name, "func_8004C13C");
            EXPECT_EQ(e.a0, kOwn);
        }
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(HoldAndShake, ReachAndRecoil) {
    // With the attacker at 100, an opponent at 46 is 54 away and is seized, while 45 is 55 away
    // and is missed. The two rows at 120 are well within reach, so the 0x8000 answer alone causes
    // the recoil.
    const struct { int16_t opponent_x; uint32_t guard, airborne; bool seized; } cases[] = {
        {46, 0x4000, 0x4000, true}, {45, 0x4000, 0x4000, false},  // the opponent on the left
        {120, 0x8000, 0x4000, false}, {120, 0x4000, 0x8000, false}};
    for (const auto& k : cases) {
        SetUp();
        // Queued results are used in order, so the 0x4000 answers from SetUp would be read before
        // this row's own if they stayed.
        fakes().results.clear();
        fakes().script("func_8006CBE4", {k.guard});
        fakes().script("func_8006CDCC", {k.airborne});
        m.h(kOpponent + 0x14) = k.opponent_x;
        run();
        EXPECT_EQ(fakes().calls_of("func_8006D824").size(), k.seized ? 1u : 0u) << k.opponent_x;
        EXPECT_EQ(m.hu(kProc + 0x3F6), k.seized ? 290u : 1587u) << k.opponent_x;
        EXPECT_EQ(fakes().calls_of("func_8006C740").size(), k.seized ? 0u : 1u);
        if (!k.seized) {
            EXPECT_EQ(fakes().calls_of("func_8000E0C0").at(0).a[0], 3u);
            EXPECT_EQ(fakes().calls_of("func_8000E0C0").at(0).a[1], 15u);
            EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
        }
    }
}

TEST_F(HoldAndShake, SeizeHoldShakesAndDrop) {
    // The halfword at +0x38 picks a 6-byte record: 3 x 6 = 18 gives the offset of the three values
    // below.
    m.hu(kOpponent + 0x38) = 3;
    m.h(0x800AAF8C + 18) = -2;   // frame: a signed word count
    m.h(0x800AAF8C + 20) = 24;   // dx
    m.h(0x800AAF8C + 22) = -10;  // dy
    m.w(kProc + 0x41C) = 0x80300000;
    fakes().script("func_8006D8D0", {0x80310000});
    // The pose pointer sits in the attacker's +0x41C just while the opponent's pose is shown and
    // is put back afterwards, so it has to be caught inside the call.
    uint32_t pose_script = 0;
    fakes().on("func_8000D408", [&](uint8_t*, zrv_context* ctx) {
        if (uint32_t(ctx->r4) == kOpponent) pose_script = m.w(kProc + 0x41C);
    });
    run();
    EXPECT_EQ(fakes().ticks, 3u + 96);
    const auto damage = fakes().calls_of("func_8006D824").at(0);
    EXPECT_EQ(damage.a[0], 32u);
    EXPECT_EQ(damage.a[1], kOpponent);
    const auto forced = fakes().calls_of("func_8006D730");
    ASSERT_EQ(forced.size(), 2u);
    EXPECT_EQ(forced[0].a[1], 0x8005A1B8u);
    EXPECT_EQ(forced[1].a[1], 0x800734CCu);
    // The count of -2 moves the script back two 4-byte words, which an unsigned read would turn
    // into a huge step forward.
    EXPECT_EQ(pose_script, 0x80310000u - 4 * 2);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x80300000u);
    const FakeCall offset = fakes().calls_of("func_8006D940").at(0);
    EXPECT_EQ(int32_t(offset.a[0]), 24);
    // The table's -10 with a further 8 taken off; dx goes through unchanged.
    EXPECT_EQ(int32_t(offset.a[1]), -18);
    // Sixteen bank calls over 96 ticks, starting with the alternate bank and ending on the
    // opponent's own, so the opponent isn't left with the wrong one.
    EXPECT_EQ(g_banks.size(), 16u);
    EXPECT_EQ(g_banks.front(), "alternate");
    EXPECT_EQ(g_banks.back(), "own");
    EXPECT_EQ(m.hu(0x802575E4), 10u);
    EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
}

TEST_F(HoldAndShake, BrokenFreeDuringTheFirstTicksIsNotShaken) {
    // The flag goes up in the first sleep, yet all three opening ticks still run; the second
    // forced routine and the shakes are what it cancels.
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) { m.hu(kOpponentProc + 0x3FA) = 0x40; });
    run();
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(fakes().calls_of("func_8006D730").size(), 1u);
    EXPECT_TRUE(g_banks.empty());
}

TEST_F(HoldAndShake, DroppedOpponentFalls) {
    // This routine runs as the opponent, so the state value must land in the opponent's record.
    m.w(addr::kProcessCurrent) = kOpponentProc;
    EXPECT_EQ(c.run_to_exit(func_800734CC), "func_80058728");
    EXPECT_EQ(m.hu(kOpponentProc + 0x3F6), 1587u);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80058728"}));
}

}  // namespace
