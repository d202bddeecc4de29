// The launch reactions as call traces: every opening and flight, the
// knock-away's damage by the combo, the corner recoil's animation by
// height and its hand-over, and the airborne entry that takes the corner
// launch instead.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "reaction_trace.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs each launch reaction in emulated memory with the routines it calls replaced by logging
// fakes, then compares the log, rendered as text, with an expected list. A fake declared NORETURN
// ends the run, and run_to_exit returns its name, which is how a test tells where the reaction
// handed over. Memory and the shared fakes carry state from one run to the next, so loops reset
// the fakes and seed the fields they compare.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE_NORETURN(func_80058780)
ZRV_FAKE_NORETURN(func_800587FC)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_80005254)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_80056C24)
ZRV_FAKE(func_8000522C)
ZRV_FAKE(func_8006CE9C)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006D824)

namespace {

constexpr uint32_t kA = 0x8012D328;
// The second fighter's record lies 0x450 bytes after the first, at 0x8012D778.
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;

class Launches : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
    }
    // Stays declared above the Caller, which is built from it: members are initialised in
    // declaration order.
    GameMemory m;
    Caller c{m};
};

// Traces are compared whole, so an added, missing or reordered call fails its case. In a "fly"
// entry the first three numbers are hexadecimal and the last two decimal: FFF59667 is the 32-bit
// form of -A6999, and 71 is an animation number.
TEST_F(Launches, EveryScript) {
    struct Case {
        zrv_func_t* f;
        const char* name;
        const char* exit;
        Trace want;
        uint16_t move, action;  // afterwards (0: unchanged)
        // True where the run has to leave exactly 0x800 in the word at kOA + 0x24.
        bool marked;
    } cases[] = {
        {func_80052E20, "52E20", "func_800587C0",
         {"entry 0 0 0 0", "side 54", "voice 6", "sleep 2", "fly 0 FFF59667 4400 4 71", "func_8003DB54",
          "func_800587C0"}, 1573, 0, true},
        {func_80054830, "54830", "func_800587C0",
         {"entry 0 0 0 0", "voice 6", "fly FFFD3334 FFF93334 5199 4 71", "func_8003DB54", "func_800587C0"}, 1573, 0,
         true},
        {func_80054588, "54588", "func_800587C0",
         {"entry 0 0 1 0", "voice 6", "func_8000527C", "fly FFFD3334 FFF93334 5199 4 71", "func_800587C0"}, 0, 537,
         true},
        {func_80053374, "53374", "func_800587FC",
         {"func_8000527C", "entry 0 0 4 0", "voice 2", "shake 4 4", "fly 2CCCC FFF3F334 6CCC 5 30", "func_80058BA0",
          "end 30", "play 6", "sleep 8", "getup 33"}, 0, 0, false},
        {func_80055190, "55190", "func_800587C0",
         {"entry 0 0 7 0", "voice 5", "speed 26666", "fly 2CCCC FFFAE667 5199 4 30", "func_800587C0"}, 0, 0, false},
        {func_800553C8, "553C8", "func_800587C0",
         {"entry 0 0 1 0", "func_80005254", "voice 2", "shake 5 5", "fly 4CCCC FFFD7334 3666 5 30", "func_800587C0"},
         0, 0, false},
        {func_80055508, "55508", "func_80058780",
         {"entry 0 0 1 0", "voice 2", "func_8006D1CC", "func_8000E374", "fly FFFD999A FFF8599A 5199 5 30",
          "func_80058780"}, 0, 0, false},
        {func_80055838, "55838", "func_80058780",
         {"entry 0 0 2 0", "voice 2", "func_8000527C", "shake 6 6", "fly 66666 FFFAE667 5199 5 30", "func_80058780"},
         0, 0, false},
        {func_800558C8, "558C8", "func_80058780",
         {"effect 1", "opp 9", "entry 0 0 1 80057350", "voice 2", "fly CCCC FFF93334 5199 5 30", "func_80058780"}, 0,
         0, true},
        {func_80055C48, "55C48", "func_800587C0",
         {"func_80005254", "voice 6", "func_80056C24", "fly 2CCCC FFFAE667 6CCC 5 30", "func_800587C0"}, 0, 0, false},
    };
    for (const Case& k : cases) {
        // The reset covers the fakes alone. Memory carries over between cases, so the fields
        // compared below are seeded again by hand.
        fakes().reset();
        m.w(kOA + 0x24) = 0;
        // A nonzero seed, so the zero expected afterwards proves that the run cleared the field.
        m.w(kA + fighter::kEdgeDistRight) = 0x80001234;
        // With zero as the seed, an expected 0 in the table reads as "not written".
        m.hu(kA + fighter::kMoveId) = 0;
        m.hu(kA + fighter::kActionCode) = 0;
        EXPECT_EQ(c.run_to_exit(k.f), k.exit) << k.name;
        EXPECT_EQ(reaction_trace(), k.want) << k.name;
        EXPECT_EQ(m.hu(kA + fighter::kMoveId), k.move) << k.name;
        EXPECT_EQ(m.hu(kA + fighter::kActionCode), k.action) << k.name;
        EXPECT_EQ(m.w(kOA + 0x24), k.marked ? 0x800u : 0u) << k.name;
        // Every flight runs with no tick routine, on the owner.
        EXPECT_EQ(m.w(kA + fighter::kEdgeDistRight), 0u) << k.name;
        EXPECT_EQ(fakes().calls_of("func_8006EC50").at(0).a[0], kOA) << k.name;
    }
    // The log still holds the last case's calls, so this checks func_80055C48, which has to stay
    // at the end of the table.
    EXPECT_EQ(fakes().calls_of("func_80056C24").at(0).a[0], 3u);
}

// The damage drops between three and four combo hits: 3 still deals 32, 4 deals 8. Starting from
// 100, the combo damage ends at 132 or 108. The trace also fixes the order, with the flight before
// the damage.
TEST_F(Launches, KnockAwayDealsByTheCombo) {
    for (const auto& [hits, dealt] : {std::pair{0, 32}, {3, 32}, {4, 8}, {9, 8}}) {
        fakes().reset();
        m.hu(kA + fighter::kComboHits) = hits;
        m.hu(kA + fighter::kComboDamage) = 100;
        EXPECT_EQ(c.run_to_exit(func_80054EC8), "func_800587C0");
        // The flight keeps the animation (-1).
        EXPECT_EQ(reaction_trace(),
                  (Trace{"fly FFF9999A FFFAE667 6CCC 4 4294967295", "damage " + std::to_string(dealt), "func_800587C0"}))
            << hits;
        EXPECT_EQ(fakes().calls_of("func_8006D824").at(0).a[1], kOA);
        // The amount dealt is left in the process word too, not just added to the combo total.
        EXPECT_EQ(m.w(kA + proc::kWord440), uint32_t(dealt)) << hits;
        EXPECT_EQ(m.hu(kA + fighter::kComboDamage), 100 + dealt) << hits;
    }
}

// Two independent choices: a height of 107 gives animation 7 and 108 gives 29, while the player
// answer decides the ending, 0x8000 going to func_8004C13C and 0x4000 to process_exec.
TEST_F(Launches, CornerRecoilByHeightAndPlayer) {
    struct Case {
        uint32_t height, player;
        const char* exit;
        uint32_t animation;
    } cases[] = {
        {107, 0x8000, "func_8004C13C", 7},
        {108, 0x8000, "func_8004C13C", 29},
        {108, 0x4000, "process_exec", 29},
    };
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_8006CE9C", {k.height});
        fakes().script("func_8006CD44", {k.player});
        EXPECT_EQ(c.run_to_exit(func_80055B48), k.exit) << k.height;
        EXPECT_EQ(reaction_trace(),
                  (Trace{"entry 0 80055C48 1 80057350", "func_8000522C", "voice 6", "speed 33333",
                         "recoil 3 " + std::to_string(k.animation), "func_8003DB54",
                         k.player == 0x8000 ? "control" : "exec"}))
            << k.height;
    }
    // Read after the loop, so this is the block as left by the last case, the one ending in
    // process_exec. Moving that case up the table would change what is checked.
    EXPECT_EQ(read_block(m, kA).ra, 0x80060ADCu);
}

TEST_F(Launches, AirborneCornerRecoilTakesTheCornerLaunch) {
    // The entry runs its airborne routine, which never returns.
    fakes().on("func_80057538", [](uint8_t* rdram, zrv_context* ctx) {
        // The second argument carries the airborne routine's address. The cast compares its low 32
        // bits, and the check keeps the fake from launching for an entry that names another
        // routine.
        if (uint32_t(ctx->r5) == 0x80055C48u) {
            func_80055C48(rdram, ctx);
        }
    });
    // The exit belongs to func_80055C48, called inside the fake, and it unwinds through the entry
    // as well. The recoil's own voice, speed and animation steps are therefore missing from the
    // trace.
    EXPECT_EQ(c.run_to_exit(func_80055B48), "func_800587C0");
    EXPECT_EQ(reaction_trace(), (Trace{"entry 0 80055C48 1 80057350", "func_80005254", "voice 6", "func_80056C24",
                                       "fly 2CCCC FFFAE667 6CCC 5 30", "func_800587C0"}));
}

}  // namespace
