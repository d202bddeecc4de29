// The carry and leap throws against fakes: the aborts, where the damage
// is dealt, and the leap that ends below the ground with or without the
// opponent.
#include <gtest/gtest.h>

#include <algorithm>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Each throw routine runs from start to finish in one guest call, with its sleeps faked, so the
// tests play the passing of time through actions on the sleep function. Such an action can set the
// opponent's free flag or move the thrower at a chosen sleep, and the routine reacts when it
// resumes. A routine must end through func_8004C13C with the thrower's object, which run() checks.
// What happened on the way is read from the call log, the tick total and the fields left in
// memory.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8003E170)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8006D9BC)
ZRV_FAKE(func_8006D940)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8006D8D0)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8006D824)
ZRV_FAKE(func_8003DC90)
ZRV_FAKE(func_80042698)
ZRV_FAKE(func_80042668)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8003DB80)
ZRV_FAKE(func_8000E3CC)
ZRV_FAKE(func_8000531C)
ZRV_FAKE(func_80042580)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

// Three blocks after the opponent's, so code that assumes neighbouring or first blocks would fail.
constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kOpponentProc = 0x8012D328;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;

class SpecialThrows : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        // The opponent's object is reachable through two fields of the thrower's block and through
        // the opponent's own block; all three must agree.
        m.w(kProc + 0x440) = kOpponent;
        m.w(kOpponentProc + 0x418) = kOpponent;
        // The height at which the leap tests expect the thrower to end.
        m.hu(kProc + 0x3F8) = 150;
        // Cleared on every SetUp, because bit 0x40 here marks the opponent as free and a test may
        // call SetUp again after setting it.
        m.hu(kOpponentProc + 0x3FA) = 0;
        m.w(kOwn + 0x24) = 0x31;
        m.w(kOpponent + 0x24) = 0x31;
    }
    // Returning normally is a failure: these routines end only by the exit, and it has to carry
    // the thrower's object.
    void run(zrv_func_t* f) {
        c.prepare();
        try {
            f(m.rdram(), &c.ctx());
            ADD_FAILURE() << "returned";
        } catch (const GuestExit& e) {
            EXPECT_EQ(e.name, "func_8004C13C");
            EXPECT_EQ(e.a0, kOwn);
        }
    }
    // Frees the opponent during the nth sleep, counted from 1, so the routine finds the flag set
    // when it wakes. The lambda is mutable because it keeps its own count.
    void free_at_sleep(int n) {
        fakes().on("func_8005A88C", [this, n, sleeps = 0](uint8_t*, zrv_context*) mutable {
            if (++sleeps == n) m.hu(kOpponentProc + 0x3FA) = 0x40;
        });
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(SpecialThrows, CarryDealsItsDamageBeforeTheRelease) {
    fakes().script("func_8006D8D0", {0x80388000});
    run(func_80041D6C);
    // Two restarts are expected, first with the carry's address and then with the release's.
    const auto restarts = fakes().calls_of("func_8006D730");
    ASSERT_EQ(restarts.size(), 2u);
    EXPECT_EQ(restarts[0].a[0], 1u);
    EXPECT_EQ(restarts[0].a[1], 0x80042600u);
    EXPECT_EQ(restarts[1].a[0], 0u);
    EXPECT_EQ(restarts[1].a[1], 0x80042060u);
    const auto damage = fakes().calls_of("func_8006D824");
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].a[0], 26u);
    EXPECT_EQ(damage[0].a[1], kOpponent);
    const auto names = fakes().names();
    const auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    // Compares the first damage call with the last restart. The reverse search gives a distance
    // one too high, hence the final - 1.
    EXPECT_LT(at("func_8006D824"), names.rend() - std::find(names.rbegin(), names.rend(), "func_8006D730") - 1);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x403u);
    EXPECT_EQ(m.w(kOpponentProc + 0x444), 0x403u);
    EXPECT_EQ(m.w(kOpponentProc + 0x41C), 0x80388000u);
    EXPECT_EQ(m.w(kProc + 0x3DC), 0x80388000u);
    EXPECT_EQ(m.w(kProc + 0x438), 0x80042040u);
    // From 0x31 the opponent loses bits 0x20 and 0x10, while the thrower loses only 0x10.
    EXPECT_EQ(m.w(kOpponent + 0x24), 0x01u);
    EXPECT_EQ(m.w(kOwn + 0x24), 0x21u);
    EXPECT_EQ(fakes().ticks, 6u + 3 + 3 + 24);
    EXPECT_EQ(fakes().calls_of("func_8003DC90").size(), 1u);
    // The current process must be the thrower's at the end, even though fields of the opponent's
    // block were written.
    EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
}

TEST_F(SpecialThrows, CarryAborts) {
    // Free before the start: nothing but the exit may be called.
    m.hu(kOpponentProc + 0x3FA) = 0x40;
    run(func_80041D6C);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8004C13C"}));
    SetUp();
    // Free after the first sleep: the first restart has been made, but the second must not follow.
    free_at_sleep(1);
    run(func_80041D6C);
    EXPECT_TRUE(fakes().calls_of("func_8006EC50").empty());
    EXPECT_TRUE(fakes().calls_of("func_8003DC90").empty());
    EXPECT_EQ(fakes().calls_of("func_8006D730").size(), 1u);
}

TEST_F(SpecialThrows, CarryHookGivesTheOpponentTheThrowersFall) {
    m.w(kOwn + 0x10) = 0x12345;
    // Called directly here; the carry test above checks that this address is stored at +0x438 of
    // the thrower's block.
    c.call(func_80042040);
    EXPECT_EQ(m.w(kOpponent + 0x10), 0x12345u);
}

// The leap: each tick of it the own object falls by 4 pixels from 100 on;
// the opponent breaks free at its tick `free_at`.
void leap(GameMemory& m, int free_at) {
    m.h(kOwn + 0x18) = 100;
    fakes().on("func_8005A88C", [&m, free_at, sleeps = 0](uint8_t*, zrv_context* ctx) mutable {
        // Only sleeps of a single tick move the thrower; longer ones pass without a fall.
        if (uint32_t(ctx->r4) != 1) return;
        m.h(kOwn + 0x18) = int16_t(m.h(kOwn + 0x18) + 4);
        // The count starts at 1, so a free_at of 0 never matches and the opponent stays held.
        if (++sleeps == free_at) m.hu(kOpponentProc + 0x3FA) = 0x40;
    });
}

TEST_F(SpecialThrows, LeapSlamsTheOpponentBelowTheGround) {
    leap(m, 0);
    m.hu(kProc + 0x3F2) = 4;
    m.hu(kProc + 0x3F4) = 4;
    m.w(kProc + 0x41C) = 0x80380000;
    m.w(0x80380000) = 1;
    run(func_800422A4);
    EXPECT_EQ(fakes().calls_of("func_80042580").at(0).a[0], 0x80041448u);
    // The thrower is put back at the height from +0x3F8, although the fall carried it on to 164.
    EXPECT_EQ(m.h(kOwn + 0x18), 150);
    EXPECT_EQ(m.hu(0x802575E4), 64u);
    // Ticks: 4 of the grab, 16 of the leap (100 -> 164 >= 163), 14 after.
    EXPECT_EQ(fakes().ticks, 4u + 16 + 14);
    // One call before the leap and one for each of its ticks. Fifteen ticks reach only 160, so the
    // sixteenth is needed to pass 163.
    EXPECT_EQ(fakes().calls_of("func_8003DB80").size(), 1u + 16);
    EXPECT_EQ(fakes().calls_of("func_8000E3CC").size(), 4u);
    EXPECT_EQ(m.w(kOwn + 0x10), 0xFFEB999Au);
    // Thrower and opponent must have the same value at +0x10, so that they move together.
    EXPECT_EQ(m.w(kOpponent + 0x10), 0xFFEB999Au);
}

TEST_F(SpecialThrows, LeapWithTheOpponentFreeLandsWithoutRelease) {
    leap(m, 3);
    run(func_800422A4);
    EXPECT_TRUE(fakes().calls_of("func_80042580").empty());
    // The flag is set during the third leap sleep, so only the two ticks before it make their
    // call.
    EXPECT_EQ(fakes().calls_of("func_8003DB80").size(), 1u + 2);
    // The thrower still lands at the same height without the opponent.
    EXPECT_EQ(m.h(kOwn + 0x18), 150);
    EXPECT_EQ(fakes().calls_of("func_8003DC90").size(), 1u);
}

}  // namespace
