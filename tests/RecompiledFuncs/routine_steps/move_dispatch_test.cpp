// The move dispatch: the history ring, the state gate and the cases in
// which the dispatch ends without calling a routine.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Calls the dispatch routines on a hand-built memory image with two players, their process records
// and move id 3, then checks what they wrote and which fakes they reached. A fake declared
// NORETURN ends the routine under test, and run_to_exit reports its name, so the tests can tell
// one way of ending from another. The ring, the gate and the full dispatch are called directly
// first; the last test goes in through two entries.
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(func_800529A8)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8003B928)
ZRV_FAKE(func_80036AB8)

namespace {

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kP1Proc = kProc + 0x450;
constexpr uint32_t kP2Proc = kProc + 0x8A0;
constexpr uint32_t kP1 = 0x80390000;
constexpr uint32_t kP2 = 0x80391000;
constexpr uint32_t kRing = 0x80169E08;
constexpr uint32_t kStampA = 0x80400000;
constexpr uint32_t kStampB = 0x80400010;

class Dispatch : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.hu(0x80169924) = 2;
        m.hu(0x80169938) = 1;
        m.hu(0x80169BD0) = 1;
        m.w(0x8016994C) = kP1;
        m.w(0x80169BF4) = kP2;
        m.w(0x80169958) = kP1Proc;
        m.w(0x80169C08) = kP2Proc;
        // Each id owns two stamp pointers, so the table advances 8 bytes per id. Just id 3 is
        // filled in here, which is why the tests that reach the stamps pass 3.
        m.w(0x800A4CF4 + 8 * 3) = kStampA;
        m.w(0x800A4CF4 + 8 * 3 + 4) = kStampB;
        m.hu(0x8012C6A4) = 0x1234;
        m.w(kRing) = 1;
    }
    GameMemory m;
    Caller c{m};
};

// Word 0 of the ring is the index of the next slot, and the entry is the id in the upper half with
// the stamp value below: id 7 and 0x1234 give 0x71234. Index 20 fills the last slot and goes back
// to 1, not 0, because slot 0 would be the index itself. Word 21 is a guard just past the ring.
TEST_F(Dispatch, RingLogsIdAndStampAndWrapsAfterSlot20) {
    const struct { uint32_t index, slot, next; } cases[] = {{20, 20, 1}, {1, 1, 2}, {0, 0, 1}};
    for (const auto& k : cases) {
        m.w(kRing) = k.index;
        m.w(kRing + 4 * 21) = 0xAAAA;
        EXPECT_EQ(c.call(func_80015844, {7, kRing}), k.next);
        if (k.slot != 0) {
            EXPECT_EQ(m.w(kRing + 4 * k.slot), 0x71234u);
        }
        EXPECT_EQ(m.w(kRing), k.next);
        EXPECT_EQ(m.w(kRing + 4 * 21), 0xAAAAu);
    }
}

TEST_F(Dispatch, GateGoesOnOnlyInState2AndStampsIn9And19) {
    const struct { uint16_t state, value, mode; bool goes_on; uint16_t stamp; } cases[] = {
        {2, 1, 1, true, 0},  {2, 0, 1, false, 0}, {19, 0, 1, false, 1}, {19, 1, 0, false, 0},
        {9, 1, 1, false, 1}, {9, 0, 1, false, 0}, {3, 1, 1, false, 0}};
    for (const auto& k : cases) {
        // Clears the calls of the case before, since the branch that goes on expects an empty
        // list.
        fakes().reset();
        m.hu(0x80169924) = k.state;
        m.hu(kStampA + 2) = 0;
        if (k.goes_on) {
            c.call(func_800159BC, {k.value, 1, k.mode, 3});
            EXPECT_TRUE(fakes().calls.empty());
        } else {
            EXPECT_EQ(c.run_to_exit(func_800159BC, {k.value, 1, k.mode, 3}), "func_8005A69C") << k.state;
        }
        EXPECT_EQ(m.hu(kStampA + 2), k.stamp) << k.state << " " << k.value;
    }
}

// The three runs share one memory image, so each changes just the field that makes it end.
// Expected values come from the setup: halfword 3 of the routines table, 77, lands at 0x412 of
// player 1's process, and the ring entry is 3 << 16 | 0x1234.
TEST_F(Dispatch, EndsWithoutACallOrStampsAndRedirectsInMode1) {
    const uint32_t tables = 0x80402000, routines = 0x80403000;
    m.w(0x800A8780 + 4 * 3) = tables;
    m.hu(kP1 + 0x38) = 5;
    m.w(tables + 4 * 5) = 0;  // no routine for the character
    m.w(0x80169954) = routines;
    m.hu(routines + 2 * 3) = 77;
    m.w(kP1Proc + 0x3B8) = 0x80405000;
    EXPECT_EQ(c.run_to_exit(func_8001559C, {3, kRing, 0, 1}), "func_8005A69C");
    EXPECT_EQ(m.w(kProc + 0x3BC), kP2);
    EXPECT_EQ(m.w(kProc + 0x3C0), kP2Proc);
    EXPECT_EQ(m.w(kProc + 0x3D8), kP1Proc);
    EXPECT_EQ(m.w(kProc + 0x3B8), 0x80405000u);
    EXPECT_EQ(m.w(kProc + 0x418), kP1);
    EXPECT_EQ(m.w(kProc + 0x420), 3u);
    EXPECT_EQ(m.hu(kP1Proc + 0x412), 77);
    EXPECT_EQ(fakes().calls_of("func_8006D3B4")[0].a[1], 0x8003C45Cu);
    EXPECT_EQ(m.hu(kStampA), 0x1234);
    EXPECT_EQ(m.hu(kStampB), 0x1234);
    EXPECT_EQ(m.w(kRing + 4), 0x31234u);

    // Routines turned off: a routine in the table is not called (an
    // unregistered address would stop the test).
    fakes().reset();
    m.w(tables + 4 * 5) = 0x80412340;
    m.h(0x80169FA2) = 1;
    EXPECT_EQ(c.run_to_exit(func_8001559C, {3, kRing, 0, 1}), "func_8005A69C");

    // No opponent: the process ends before the stamps.
    fakes().reset();
    m.hu(kStampA) = 0;
    m.w(0x80169BF4) = 0;
    EXPECT_EQ(c.run_to_exit(func_8001559C, {3, kRing, 0, 1}), "func_8005A69C");
    EXPECT_EQ(m.hu(kStampA), 0);
    EXPECT_TRUE(fakes().calls_of("func_8006D3B4").empty());
}

TEST_F(Dispatch, Mode1EntriesOnlyLogInGameState1) {
    m.hu(0x80169924) = 1;
    EXPECT_EQ(c.run_to_exit(func_80014D88), "func_800529A8");
    EXPECT_EQ(fakes().calls[0].a[0], 0u);
    EXPECT_EQ(fakes().calls[0].a[1], 0x801699C8u);
    fakes().reset();
    // A mode-0 entry in state 1 goes to the gate, which ends it.
    EXPECT_EQ(c.run_to_exit(func_80014C38), "func_8005A69C");
    EXPECT_TRUE(fakes().calls_of("func_800529A8").empty());
}

}  // namespace
