// The throw protocol against fakes: the two seizures, the bonus gate, the
// hold loop's check of the thrower's code and the release.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks the shared steps of a throw one at a time: a seizure restarts the opponent into the hold
// loop, the loop watches the thrower's code, and a release restarts the opponent into a flight.
// The steps meet in the two process blocks, where field 0x444 holds the noted script for the
// thrower and the code to compare for the held opponent. Restarts go through this program's own
// func_8006D730, which writes the opponent's state and records its arguments instead of switching
// routines. SetUp links the two processes both ways, because the tests enter from either side.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_800704EC)
ZRV_FAKE(func_8006C580)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006D8D0)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8002A820)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kOpponentProc = 0x8012D328;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;
constexpr uint32_t kScript = 0x80310000;

// func_8006D730 as its text has it: with a0 = 1 the hold countdown is 64
// and the opponent held with code 0 and flag 4; the restart is recorded.
std::vector<std::pair<uint32_t, uint32_t>> g_restarts;
// The process that was current when func_8006D1CC was called; the seizure has put the old one back
// by its end, so it must be caught during the call.
uint32_t g_current_at_turn = 0;

class ThrowFramework : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_restarts.clear();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        m.w(kOpponentProc + 0x418) = kOpponent;
        m.w(kOpponentProc + 0x3BC) = kOwn;
        m.w(kOpponentProc + 0x3C0) = kProc;
        m.w(0x8016994C) = kOwn;
        m.hu(kOwn + 0x38) = 2;
        // Halfword entry 2 of the table at 0x800A7F98, chosen by the character 2 set above:
        // 0x800A7F98 + 2 * 2 holds script 44.
        m.hu(0x800A7F98 + 4) = 44;
        // 0x31 has bit 0x20 set; the seizure has to clear that bit alone and leave 0x11.
        m.w(kOpponent + 0x24) = 0x31;
        fakes().script("func_8006D8D0", {kScript});
        fakes().on("func_8006D1CC", [this](uint8_t*, zrv_context*) { g_current_at_turn = m.w(addr::kProcessCurrent); });
    }
    GameMemory m;
    Caller c{m};
};

}  // namespace

// Defined outside the unnamed namespace so that the recompiled code links to it. It finds the
// opponent through the current process, so a caller that has switched processes must switch back
// first. With a0 = 0, as in a release, the countdown stays as it was.
extern "C" void func_8006D730(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t opponent = zrv::mem_wu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + 0x3C0);
    if (ctx->r4 & 1) zrv::mem_hu(rdram, 0x802575E4) = 64;
    zrv::mem_hu(rdram, opponent + 0x3F6) = 0;
    zrv::mem_hu(rdram, opponent + 0x3FA) |= 4;
    g_restarts.emplace_back(uint32_t(ctx->r4), uint32_t(ctx->r5));
    Fakes::scramble(ctx);
}

namespace {

TEST_F(ThrowFramework, SeizureWithTheCharacterScript) {
    // The bonus goes to the thrower's player index, and that player's gate halfword must be 0. In
    // the second case the opponent is player 1, so the index is 1 and the gate is read at
    // 0x80169A1A; in the third the gate is 1 and no bonus is given.
    const struct { uint32_t player1; uint16_t gate; uint32_t options; } cases[] = {
        {kOwn, 0, 0}, {kOpponent, 0, 2}, {kOwn, 1, 0}};
    for (const auto& k : cases) {
        SetUp();
        m.w(0x8016994C) = k.player1;
        const uint32_t p = k.player1 == kOwn ? 0 : 1;
        m.hu(0x80169A18 + 2 * p) = k.gate;
        m.w(0x80156AC4) = k.options;
        c.call(func_80042698, {kOwn});
        const auto bonus = fakes().calls_of("func_8006C580");
        ASSERT_EQ(bonus.size(), k.gate == 0 ? 1u : 0u);
        if (!bonus.empty()) {
            EXPECT_EQ(bonus[0].a[0], 1164u);
            EXPECT_EQ(bonus[0].a[1], p);
        }
        EXPECT_EQ(fakes().calls_of("func_8002A820").size(), k.options ? 1u : 0u);
        EXPECT_EQ(fakes().calls_of("func_8006D8D0").at(0).a[1], 44u);
        EXPECT_EQ(fakes().calls_of("func_80004FE4").at(0).a[0], 3u);
        EXPECT_EQ(fakes().calls_of("func_8006D1CC").at(0).a[0], kOpponent);
        // The turn of the opponent runs with the opponent's process as the current one, and the
        // thrower's is current again afterwards.
        EXPECT_EQ(g_current_at_turn, kOpponentProc);
        EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
        EXPECT_EQ(m.w(kOpponent + 0x24), 0x11u);
        EXPECT_EQ(m.hu(0x802575E4), 64u);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x504u);
        EXPECT_EQ(m.hu(kOpponentProc + 0x3F6), 0u);
        EXPECT_EQ(m.hu(kOpponentProc + 0x3FA), 4u);
        // The opponent notes the code 0x504 it is held on, the value the hold loop later compares
        // with the thrower's code.
        EXPECT_EQ(m.w(kOpponentProc + 0x444), 0x504u);
        EXPECT_EQ(m.w(kProc + 0x444), kScript);
        EXPECT_EQ(m.w(kProc + 0x440), kOpponent);
        ASSERT_EQ(g_restarts.size(), 1u);
        EXPECT_EQ(g_restarts[0], std::make_pair(1u, 0x80042600u));
    }
}

TEST_F(ThrowFramework, SeizureWithGivenScripts) {
    // Only the low 16 bits of the own script number count: 0xFFFF0006 selects script 6. This
    // seizure leaves the countdown at 48, where the other one leaves 64.
    c.call(func_800427D8, {kOwn, 0xFFFF0006, 69});
    EXPECT_EQ(m.hu(0x802575E4), 48u);
    EXPECT_EQ(fakes().calls_of("func_800504A0").at(0).a[0], kOwn);
    EXPECT_EQ(fakes().calls_of("func_8006D8D0").at(0).a[1], 69u);
    EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[0], 1u);
    EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 6u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x504u);
    EXPECT_EQ(m.w(kProc + 0x444), kScript);
    for (const char* none : {"func_80004FE4", "func_8006C580", "func_8006D1CC", "func_8006C3B0", "func_8002A820"}) {
        EXPECT_TRUE(fakes().calls_of(none).empty()) << none;
    }
}

TEST_F(ThrowFramework, HoldLoopFreesOnlyOnAChangeThatStays) {
    // In the opponent's process, held on 0x504; the thrower's code flickers
    // within a tick, then changes for good at the fourth tick.
    m.w(addr::kProcessCurrent) = kOpponentProc;
    m.w(kOpponentProc + 0x444) = 0x504;
    m.hu(kOpponentProc + 0x3F8) = 150;
    m.h(kOpponent + 0x18) = 90;
    m.hu(kProc + 0x3F6) = 0x504;
    int sleeps = 0;
    // Sleeps 1 to 3 write 0x304 and put 0x504 back before the loop wakes, so it sees no change.
    // The fourth leaves 0x304, which ends the hold after 4 ticks.
    fakes().on("func_8005A88C", [this, &sleeps](uint8_t*, zrv_context*) {
        m.hu(kProc + 0x3F6) = 0x304;
        if (++sleeps < 4) m.hu(kProc + 0x3F6) = 0x504;
    });
    c.prepare();
    try {
        func_80042600(m.rdram(), &c.ctx());
        ADD_FAILURE() << "returned";
    } catch (const GuestExit& e) {
        EXPECT_EQ(e.name, "func_8004C13C");
        EXPECT_EQ(e.a0, kOpponent);
    }
    EXPECT_EQ(fakes().ticks, 4u);
    // On being freed the opponent is put from 90 onto its floor, the 150 in process field 0x3F8.
    EXPECT_EQ(m.h(kOpponent + 0x18), 150);
    EXPECT_EQ(fakes().calls_of("func_800704EC").size(), 1u);
}

TEST_F(ThrowFramework, ReleaseHandsOverTheNotedScript) {
    // The noted cursor stands three words into the script; the release must pass on that place,
    // not the script's start.
    m.w(kProc + 0x444) = kScript + 12;
    c.call(func_80042580, {0x80041600});
    ASSERT_EQ(g_restarts.size(), 1u);
    EXPECT_EQ(g_restarts[0], std::make_pair(0u, 0x80041600u));
    EXPECT_EQ(m.w(kOpponentProc + 0x41C), kScript + 12);
}

TEST_F(ThrowFramework, GrabScriptAndSounds) {
    // The sound number is cut to 16 bits, so 0x10004 plays 4, while the script is 35 whatever the
    // argument.
    c.call(func_80042668, {0x10004});
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8000F910", "func_8000DB98"}));
    EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 35u);
    EXPECT_EQ(fakes().calls_of("func_8000DB98").at(0).a[0], 4u);
    fakes().reset();
    c.call(func_80042898);
    EXPECT_EQ(fakes().calls_of("func_80004FE4").at(0).a[0], 4u);
}

}  // namespace
