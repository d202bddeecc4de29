// The move dispatch: the history ring, the state gate, the cases in which
// the dispatch ends without calling a routine, the calls of the routine
// its tables name in both modes, and the control and ending entries.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// An entry passes the game-state gate, logs its id in the ring, fills the process fields for its
// side, and then looks up a routine by id and character. The tests enter at different points of
// that path: at the ring, the gate, the dispatch itself and the small entries. The fixture lays
// out the globals for id 3 with both fighters present in state 2, and a test changes only what its
// case needs. As func_8005A69C is a fake that does not return, reaching it ends a run, and its
// name is the usual result.
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(func_800529A8)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8003B928)
ZRV_FAKE(func_80036AB8)

// The routine a dispatch table names: records what its process points at.
extern "C" void dispatched_routine(uint8_t* rdram, zrv_context* ctx) {
    // Entering and leaving through the fakes puts this routine in the same log, so its place
    // before func_8005A69C can be checked.
    kit::fakes().enter("routine", rdram, ctx);
    kit::fakes().leave("routine", ctx);
}

namespace {

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kP1Proc = kProc + 0x450;
constexpr uint32_t kP2Proc = kProc + 0x8A0;
constexpr uint32_t kP1 = 0x80390000;
constexpr uint32_t kP2 = 0x80391000;
// Word 0 of the ring is the index of the next slot, and the slots are words 1 to 20. Word 21 is
// already outside it.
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
        // The stamp table holds two addresses per id, 8 bytes in all. Each address leads to a pair
        // of halfwords, the first for side 0 and the second for side 1.
        m.w(0x800A4CF4 + 8 * 3) = kStampA;
        m.w(0x800A4CF4 + 8 * 3 + 4) = kStampB;
        m.hu(0x8012C6A4) = 0x1234;
        m.w(kRing) = 1;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Dispatch, RingLogsIdAndStampAndWrapsAfterSlot20) {
    // Index 20 still writes slot 20 and then goes back to 1, not 0, because word 0 is the index.
    // With index 0 the entry falls on the index word, which then receives 1, so that row has no
    // slot to check.
    const struct { uint32_t index, slot, next; } cases[] = {{20, 20, 1}, {1, 1, 2}, {0, 0, 1}};
    for (const auto& k : cases) {
        m.w(kRing) = k.index;
        m.w(kRing + 4 * 21) = 0xAAAA;
        EXPECT_EQ(c.call(func_80015844, {7, kRing}), k.next);
        if (k.slot != 0) {
            // An entry has the id in the upper halfword and the stamp in the lower: 7 and 0x1234
            // give 0x71234.
            EXPECT_EQ(m.w(kRing + 4 * k.slot), 0x71234u);
        }
        EXPECT_EQ(m.w(kRing), k.next);
        EXPECT_EQ(m.w(kRing + 4 * 21), 0xAAAAu);
    }
}

TEST_F(Dispatch, GateGoesOnOnlyInState2AndStampsIn9And19) {
    // Going on takes state 2 and a value other than 0. The gate stamps 1 in state 19 for value 0
    // and in state 9 for value 1; the other rows end without a stamp. Side 1 is passed, hence the
    // halfword at +2.
    const struct { uint16_t state, value, mode; bool goes_on; uint16_t stamp; } cases[] = {
        {2, 1, 1, true, 0},  {2, 0, 1, false, 0}, {19, 0, 1, false, 1}, {19, 1, 0, false, 0},
        {9, 1, 1, false, 1}, {9, 0, 1, false, 0}, {3, 1, 1, false, 0}};
    for (const auto& k : cases) {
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

TEST_F(Dispatch, EndsWithoutACallOrStampsAndRedirectsInMode1) {
    const uint32_t tables = 0x80402000, routines = 0x80403000;
    // The lookup has two levels: the id picks a table, and the character in the object's +0x38
    // picks the routine in it. A zero routine ends the process, but only after fields, stamps and
    // ring are written.
    m.w(0x800A8780 + 4 * 3) = tables;
    m.hu(kP1 + 0x38) = 5;
    m.w(tables + 4 * 5) = 0;  // no routine for the character
    m.w(0x80169954) = routines;
    // The halfword for this id, 77, is not zero, so it goes to +0x412 of the fighter's own process
    // and that process is redirected.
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
    // The stamp is cleared first, so a zero afterwards proves that the missing opponent was
    // noticed before anything was stamped.
    m.w(0x80169BF4) = 0;
    EXPECT_EQ(c.run_to_exit(func_8001559C, {3, kRing, 0, 1}), "func_8005A69C");
    EXPECT_EQ(m.hu(kStampA), 0);
    EXPECT_TRUE(fakes().calls_of("func_8006D3B4").empty());
}

TEST_F(Dispatch, Mode1EntriesOnlyLogInGameState1) {
    m.hu(0x80169924) = 1;
    // func_800529A8 does not return here, so the run ends in it, before the gate could end the
    // process.
    EXPECT_EQ(c.run_to_exit(func_80014D88), "func_800529A8");
    EXPECT_EQ(fakes().calls[0].a[0], 0u);
    EXPECT_EQ(fakes().calls[0].a[1], 0x801699C8u);
    fakes().reset();
    // A mode-0 entry in state 1 goes to the gate, which ends it.
    EXPECT_EQ(c.run_to_exit(func_80014C38), "func_8005A69C");
    EXPECT_TRUE(fakes().calls_of("func_800529A8").empty());
}

constexpr uint32_t kRoutine = 0x80412340;

TEST_F(Dispatch, CallsTheRoutineOfIdAndCharacterThenEnds) {
    // The dispatch calls by guest address, so the address must be registered before a table may
    // name it.
    zrv::overlays::add_loaded_function(int32_t(kRoutine), dispatched_routine);
    const uint32_t tables1 = 0x80402000, tables0 = 0x80402400, values = 0x80403000;
    m.w(0x800A8780 + 4 * 3) = tables1;
    m.w(0x800A8AB8 + 4 * 3) = tables0;
    m.w(0x80169C00) = values;
    m.hu(values + 2 * 3) = 0;  // mode 1 with id value 0: the fighter's process left alone
    m.hu(kP2Proc + 0x412) = 5;
    struct Case {
        uint32_t mode, tables;
    } cases[] = {{1, tables1}, {0, tables0}};
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kP2 + 0x38) = 9;
        // Only the table of the mode under test names the routine. A dispatch that read the other
        // mode's table would find zero and end without the call.
        m.w(tables1 + 4 * 9) = 0;
        m.w(tables0 + 4 * 9) = 0;
        m.w(k.tables + 4 * 9) = kRoutine;
        m.hu(kStampA + 2) = 0;
        m.hu(kStampB + 2) = 0;
        uint32_t owner = 0, opponent = 0;
        // The fields are captured during the call, which shows that they are filled before the
        // routine starts.
        fakes().on("routine", [&](uint8_t*, zrv_context*) {
            owner = m.w(kProc + 0x418);
            opponent = m.w(kProc + 0x3BC);
        });
        EXPECT_EQ(c.run_to_exit(func_8001559C, {3, kRing, 1, k.mode}), "func_8005A69C") << k.mode;
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"routine", "func_8005A69C"})) << k.mode;
        EXPECT_EQ(owner, kP2) << k.mode;
        EXPECT_EQ(opponent, kP1) << k.mode;
        EXPECT_EQ(m.w(kProc + 0x428), 1u);
        // Only mode 1 stamps (side 1: the second halfword of each pair).
        EXPECT_EQ(m.hu(kStampA + 2), k.mode == 1 ? 0x1234 : 0) << k.mode;
        EXPECT_EQ(m.hu(kStampB + 2), k.mode == 1 ? 0x1234 : 0) << k.mode;
        EXPECT_EQ(m.hu(kP2Proc + 0x412), 5u) << k.mode;
    }
}

TEST_F(Dispatch, ControlEntriesRunTheSidesControlRoutine) {
    struct Case {
        zrv_func_t* f;
        uint32_t side, state;
    } cases[] = {{func_800151A8, 0, 0x80169938}, {func_80015330, 1, 0x80169BD0}};
    for (const Case& k : cases) {
        fakes().reset();
        // The halfword at 0x800A4CF0 decides: with 0 the entry ends its process at once, with -1
        // it runs the two control calls and returns to its caller.
        m.h(0x800A4CF0) = 0;
        EXPECT_EQ(c.run_to_exit(k.f), "func_8005A69C") << k.side;
        EXPECT_EQ(fakes().calls.size(), 1u);
        fakes().reset();
        m.h(0x800A4CF0) = -1;
        EXPECT_EQ(c.run_to_exit(k.f), "returned") << k.side;
        ASSERT_EQ(fakes().names(), (std::vector<std::string>{"func_8003B928", "func_80036AB8"}));
        EXPECT_EQ(fakes().calls[0].a[0], k.side);
        EXPECT_EQ(fakes().calls[1].a[0], k.state);
        EXPECT_EQ(fakes().calls[1].a[1], k.side);
    }
}

TEST_F(Dispatch, EndingEntriesClearTheirLevelOnly) {
    struct Case {
        zrv_func_t* f;
        uint16_t before, after;
    } cases[] = {
        {func_800154B8, 1, 0}, {func_800154B8, 2, 2}, {func_800154F4, 2, 0}, {func_800154F4, 1, 1},
        {func_80015530, 1, 1}, {func_8001555C, 2, 2}, {func_8001557C, 1, 1},
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(0x801B3D00) = k.before;
        EXPECT_EQ(c.run_to_exit(k.f), "func_8005A69C");
        EXPECT_EQ(m.hu(0x801B3D00), k.after) << k.before;
    }
}

}  // namespace
