// The option effects against fakes of the process calls, the random
// routines and the fighter tests: the flicker's spans and its end, the
// form-change step and its process (refusals, the spread of equal and near
// countdowns), regeneration's cap and its end, the mover's walk over a
// table, and the delayed special screens' order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "call.h"
#include "effect_fakes.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the option effect routines on emulated memory, with sleeping, process start and process
// exit replaced by fakes. A test writes the starting state through m, scripts the answers of the
// random and fighter fakes, runs a routine through c and then compares memory with the recorded
// calls. Nothing else advances time, so a sleep hook plays the rest of the game: it starts the
// fight, drains an energy or decides the result. The call log and scripts sit behind fakes() and
// outlive a single run, so tests that loop over cases reset them before each case.
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE(func_8005A380)

namespace {

constexpr uint32_t kFightRunning = 0x802575EC, kDecided = 0x8025762C, kWinner = 0x802576A8;
constexpr uint32_t kEnergy1 = 0x8016998C, kEnergy2 = 0x80169C60;
constexpr uint32_t kFighter1 = 0x80169958, kFighter2 = 0x80169C08;
// kMoverTable holds a pointer to the table that func_8007042C walks, not the table itself; zero
// there means there is nothing to walk.
constexpr uint32_t kFlag = 0x801D7D20, kSoundOff = 0x801B3D08, kMoverTable = 0x80257730;
// Offsets inside a process record. Both countdowns live in the record of the process running
// func_8006FE28, so they can still be read after it has exited.
constexpr uint32_t kCountA = 0x3CC, kCountB = 0x3D0, kFighterField = 0x434;
// The two answers the faked tests give in v0. Both are non-zero, so a plain zero test on the
// result would not tell them apart.
constexpr uint32_t kYes = 0x8000, kNo = 0x4000;

const uint32_t kSelf = process_record(5), kP1 = process_record(6), kP2 = process_record(7);
const uint32_t kObj1 = object_record(1), kObj2 = object_record(2);

// Gives the requested length of each sleep in call order since the last reset, which lets a test
// check the timing of a whole run at once.
std::vector<uint32_t> sleeps() {
    std::vector<uint32_t> out;
    for (const FakeCall& c : fakes().calls_of("func_8005A88C")) {
        out.push_back(c.a[0]);
    }
    return out;
}

// The starting state is a running fight with energy on both sides and nothing decided, in which
// the looping routines keep going. A test of such a routine has to end the run itself, from a
// sleep hook or by setting kDecided beforehand.
class Effects : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kSelf;
        m.w(addr::kPlayer1Object) = kObj1;
        m.w(addr::kPlayer2Object) = kObj2;
        m.w(kFighter1) = kP1;
        m.w(kFighter2) = kP2;
        m.hu(kEnergy1) = 100;
        m.hu(kEnergy2) = 100;
        m.hu(kFightRunning) = 1;
    }
    // Runs `f` on each sleep, given the number of sleeps so far (1 for the
    // first).
    void on_sleep(std::function<void(int)> f) {
        // The counter goes up before f runs, so f sees 1 during the first sleep. Resetting the
        // fakes does not touch slept, so a test that installs the hook for several cases has to
        // zero it as well.
        fakes().on("func_8005A88C", [this, f](uint8_t*, zrv_context*) { f(int(++slept)); });
    }
    GameMemory m;
    Caller c{m};
    int slept = 0;
};

// A span is the random value plus 31: the draws 1, 32 and 5 give sleeps of 32, 63 and 36. The flag
// is flipped before the sleep, so from a starting 1 the hook sees 0, 1, 0.
TEST_F(Effects, TheFlickerAlternatesRandomSpansAndEndsOnWithAWinner) {
    fakes().script("func_8006E490", {1, 32, 5});
    std::vector<uint32_t> flags;
    on_sleep([&](int n) {
        flags.push_back(m.hu(kFlag));
        // The winner appears during the third sleep, while the flag is 0. The 1 found at the end
        // therefore has to come from the exit path and not from a flip that happened to fall
        // right.
        if (n == 3) {
            m.hu(kWinner) = 2;
        }
    });
    m.hu(kFlag) = 1;
    EXPECT_EQ(c.run_to_exit(func_8006FA7C), "func_8005A69C");
    EXPECT_EQ(sleeps(), (std::vector<uint32_t>{32, 63, 36}));
    EXPECT_EQ(flags, (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(m.hu(kFlag), 1) << "ends with the flag on";
    for (const FakeCall& r : fakes().calls_of("func_8006E490")) {
        EXPECT_EQ(r.a[0], 32u);
    }
}

// Called alone, the step returns the span in v0 instead of sleeping: 17 + 31 = 48.
TEST_F(Effects, AFlickerStepReturnsItsSpan) {
    fakes().script("func_8006E490", {17});
    EXPECT_EQ(c.call(func_8006FAD4), 48u);
}

// One step of func_8007000C for the fighter of player 1.
struct StepCase {
    const char* name;
    // countdown is stored at kCountA before the step, while other is passed by value as the second
    // argument and stands for the other fighter's countdown.
    uint32_t countdown, other;
    uint32_t airborne;  // v0 of func_8003E07C
    uint16_t status;
    uint32_t allowed;  // v0 of func_8006E5CC
    // Answers of func_8006E490 in order: the first reloads the countdown, a second is needed when
    // the result lands too near the other one.
    std::vector<uint32_t> randoms;
    uint32_t after;
    std::vector<std::string> trace;
};

// A step takes 2 off the countdown and stops at 0. At 0 it runs the tests, and a refusal leaves 0
// so that the next step tries again. A change reloads 255 plus the draw, so 10 gives 265. If that
// is 0 to 3 above the other countdown, a second draw plus 1 is added: against 262, a draw of 5
// gives 265 + 6 = 271.
TEST_F(Effects, AFormChangeStepCountsDownTestsAndReloads) {
    // The order matters as well as the set: a refusal cuts this list short, which shows that the
    // status bits are looked at after func_8003E07C and before func_8006E5CC.
    const std::vector<std::string> fired = {"func_8003E07C", "func_8006E5CC", "func_8006D3B4", "func_8006E490"};
    std::vector<std::string> near = fired;
    near.push_back("func_8006E490");
    const StepCase cases[] = {
        {"above 2 only counts", 5, 0, kNo, 0, kYes, {}, 3, {}},
        {"1 becomes 0 and fires", 1, 0, kNo, 0, kYes, {10}, 265, fired},
        {"2 becomes 0 and fires", 2, 0, kNo, 0, kYes, {10}, 265, fired},
        {"0 fires", 0, 0, kNo, 0, kYes, {1}, 256, fired},
        {"airborne is refused", 0, 0, kYes, 0, kYes, {}, 0, {"func_8003E07C"}},
        {"status 0x10 is refused", 1, 0, kNo, 0x10, kYes, {}, 0, {"func_8003E07C"}},
        {"status 0x4 is refused", 0, 0, kNo, 0x4, kYes, {}, 0, {"func_8003E07C"}},
        {"status 0x8 does not block", 0, 0, kNo, 0x8, kYes, {10}, 265, fired},
        {"a change not allowed is refused", 0, 0, kNo, 0, kNo, {}, 0, {"func_8003E07C", "func_8006E5CC"}},
        {"3 above the other is spread", 0, 262, kNo, 0, kYes, {10, 5}, 271, near},
        {"equal to the other is spread", 0, 265, kNo, 0, kYes, {10, 10}, 276, near},
        {"4 above the other is kept", 0, 261, kNo, 0, kYes, {10}, 265, fired},
        {"below the other is kept", 0, 266, kNo, 0, kYes, {10}, 265, fired},
    };
    for (const StepCase& k : cases) {
        SCOPED_TRACE(k.name);
        fakes().reset();
        // The fighter and the object both come from the calling process's record, so these fields
        // have to be filled before the step runs.
        m.w(kSelf + kFighterField) = kP1;
        m.w(kSelf + 0x418) = kObj1;
        m.w(kP1 + 0x418) = kObj2;  // the step tests the caller's object
        m.hu(kP1 + 0x3FA) = k.status;
        m.w(kSelf + kCountA) = k.countdown;
        m.w(addr::kProcessCurrent) = kSelf;
        fakes().script("func_8003E07C", {k.airborne});
        fakes().script("func_8006E5CC", {k.allowed});
        for (uint32_t v : k.randoms) {
            fakes().script("func_8006E490", {v});
        }
        std::vector<uint32_t> current;
        // Both tests note which process is current while they run. The step has to switch to the
        // fighter's process for them and switch back afterwards, which the check for kSelf below
        // confirms.
        for (const char* name : {"func_8003E07C", "func_8006E5CC"}) {
            fakes().on(name, [&](uint8_t*, zrv_context*) { current.push_back(m.w(addr::kProcessCurrent)); });
        }
        c.call(func_8007000C, {kSelf + kCountA, k.other});
        EXPECT_EQ(m.w(kSelf + kCountA), k.after);
        EXPECT_EQ(fakes().names(), k.trace);
        EXPECT_EQ(m.w(addr::kProcessCurrent), kSelf);
        for (uint32_t p : current) {
            EXPECT_EQ(p, kP1) << "the tests run as the fighter";
        }
        if (!fakes().calls_of("func_8003E07C").empty()) {
            EXPECT_EQ(fakes().calls_of("func_8003E07C")[0].a[0], kObj1);
        }
        if (!fakes().calls_of("func_8006D3B4").empty()) {
            const FakeCall r = fakes().calls_of("func_8006D3B4")[0];
            EXPECT_EQ(r.a[0], kP1);
            EXPECT_EQ(r.a[1], 0x8003C16Cu);
        }
        const std::vector<FakeCall> randoms = fakes().calls_of("func_8006E490");
        // The reload draws with a bound of 64 and the spread with a bound of 10, so swapped bounds
        // fail here even though the scripted answers would give the same sums.
        for (size_t i = 0; i < randoms.size(); ++i) {
            EXPECT_EQ(randoms[i].a[0], i == 0 ? 64u : 10u);
        }
    }
}

// Both draws of 4 give a countdown of 5, one more than the draw. Being equal, one of them gets the
// third draw plus 1, so 5 + 3 + 1 = 9. The value 0x8000 picks A and 0x7FFF picks B, so it is bit
// 15 that decides, whatever the lower bits hold.
TEST_F(Effects, EqualCountdownsAreSpreadByOneRandomBit) {
    struct Case {
        uint32_t bit;
        uint32_t a, b;
    };
    for (const Case& k : {Case{0x8000, 9, 5}, Case{0x7FFF, 5, 9}}) {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kSelf;
        // With the fight already decided the process exits before any step, which leaves the
        // countdowns in the record as they were drawn.
        m.hu(kDecided) = 1;
        fakes().script("func_8006E490", {4, 4, 3});
        fakes().script("func_8006E454", {k.bit});
        EXPECT_EQ(c.run_to_exit(func_8006FE28), "func_8005A69C");
        EXPECT_EQ(m.w(kSelf + kCountA), k.a);
        EXPECT_EQ(m.w(kSelf + kCountB), k.b);
        std::vector<uint32_t> bounds;
        for (const FakeCall& r : fakes().calls_of("func_8006E490")) {
            bounds.push_back(r.a[0]);
        }
        EXPECT_EQ(bounds, (std::vector<uint32_t>{16, 16, 7}));
    }
}

TEST_F(Effects, FormChangesWaitForTheFightAndRetryARefusal) {
    m.hu(kFightRunning) = 0;
    // A = 2, B = 10; A's first change is refused, its second 2 ticks later
    // goes through (A = 275); the fight is decided after the third step.
    fakes().script("func_8006E490", {1, 9, 20});
    // func_8006E5CC is asked only when A has reached 0: after the third sleep it refuses, after
    // the fourth it allows the change.
    fakes().script("func_8006E5CC", {kNo, kYes});
    std::vector<uint32_t> a_after_step;
    on_sleep([&](int n) {
        // The first two sleeps are the 8-tick waits for the fight. From the third on, a sleep of 2
        // comes before each step, so the hook reads what the previous step left behind.
        if (n == 2) {
            m.hu(kFightRunning) = 1;
        }
        if (n > 2) {
            a_after_step.push_back(m.w(kSelf + kCountA));
        }
        if (n == 5) {
            m.hu(kDecided) = 1;
        }
    });
    EXPECT_EQ(c.run_to_exit(func_8006FE28), "func_8005A69C");
    EXPECT_EQ(sleeps(), (std::vector<uint32_t>{8, 8, 2, 2, 2}));
    EXPECT_EQ(a_after_step, (std::vector<uint32_t>{2, 0, 275}));
    // B starts at 9 + 1 = 10 and loses 2 in each of three steps. The step after the fifth sleep
    // therefore still runs although the fight is decided during that sleep.
    EXPECT_EQ(m.w(kSelf + kCountB), 4u);
    const std::vector<FakeCall> restarts = fakes().calls_of("func_8006D3B4");
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].a[0], kP1);
    // The step of player 2 leaves its fighter and object in the process.
    EXPECT_EQ(m.w(kSelf + kFighterField), kP2);
    EXPECT_EQ(m.w(kSelf + 0x418), kObj2);
}

// An empty energy sends the process back to its start rather than to its exit: it draws both
// countdowns again and repeats the 8-tick wait. Each round uses three draws, since 15 and 15 are
// equal and need the spread.
TEST_F(Effects, FormChangesStartAfreshWhenAnEnergyRunsOut) {
    fakes().script("func_8006E490", {15, 15, 1, 15, 15, 1});
    fakes().script("func_8006E454", {0, 0});
    on_sleep([&](int n) {
        if (n == 2) {
            m.hu(kEnergy2) = 0;
        }
        // The energy is refilled here, so the exit that follows is due to kDecided.
        if (n == 3) {
            m.hu(kEnergy2) = 50;
            m.hu(kDecided) = 1;
        }
    });
    EXPECT_EQ(c.run_to_exit(func_8006FE28), "func_8005A69C");
    EXPECT_EQ(sleeps(), (std::vector<uint32_t>{8, 2, 8}));
    EXPECT_EQ(fakes().calls_of("func_8006E490").size(), 6u) << "both countdowns drawn twice";
}

// Each round adds 2 to both energies, stops at 166 and then sleeps 30 ticks. The addition comes
// before the sleep: with two rounds, 120 goes to 122 and 124, and an energy set to 0 during the
// second sleep stays 0.
TEST_F(Effects, RegenerationGrowsBothEnergiesToTheCapUntilTheFightEnds) {
    struct Case {
        const char* name;
        uint16_t e1, e2;
        int stop_after;  // sleeps of 30
        bool by_energy;
        uint16_t want1, want2;
    };
    const Case cases[] = {
        {"165 gives 166", 165, 100, 1, false, 166, 102},
        {"166 stays", 166, 164, 1, false, 166, 166},
        {"an energy at 0 stops it", 120, 130, 2, true, 124, 0},
        {"decided from the start", 50, 50, 0, false, 50, 50},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fakes().reset();
        // The hook counts on across cases unless it is zeroed, and the comparisons with n below
        // would then miss their sleeps.
        slept = 0;
        m.hu(kFightRunning) = 0;
        m.hu(kDecided) = k.stop_after == 0 ? 1 : 0;
        m.hu(kEnergy1) = k.e1;
        m.hu(kEnergy2) = k.e2;
        on_sleep([&](int n) {
            if (n == 2) {
                m.hu(kFightRunning) = 1;
            }
            // The first two sleeps are the 1-tick waits for the fight, so round number stop_after
            // sleeps at n = 2 + stop_after.
            if (n == 2 + k.stop_after && k.by_energy) {
                m.hu(kEnergy2) = 0;
            } else if (n == 2 + k.stop_after) {
                m.hu(kDecided) = 1;
            }
        });
        EXPECT_EQ(c.run_to_exit(func_80070150), "func_8005A69C");
        // Two waits of one tick are expected even when the fight is decided from the start; the
        // decision is acted on after the wait, before anything is added.
        std::vector<uint32_t> want = {1, 1};
        want.insert(want.end(), size_t(k.stop_after), 30);
        EXPECT_EQ(sleeps(), want);
        EXPECT_EQ(m.hu(kEnergy1), k.want1);
        EXPECT_EQ(m.hu(kEnergy2), k.want2);
    }
}

TEST_F(Effects, TheMoverWalksTheListsOfItsTable) {
    // Lists A and B are named by ordinary entries; C sits where a -1 entry
    // of 12 bytes has its third word, D where an ordinary entry has its
    // second, and an empty list E as the second word of an 8-byte -1 entry:
    // a wrong entry length walks C or D.
    const uint32_t table = 0x80400000, heads = 0x80400100;
    const uint32_t a = heads, b = heads + 8, cl = heads + 16, d = heads + 24, e = heads + 32;
    // Read as {a, 0}, {-1, 0x80009688, cl}, {-1, e}, {b, d} and the closing 0. If the first -1
    // entry were taken as 8 bytes, cl would start an entry and list C would move; if the second
    // were taken as 12 bytes, b would be skipped and d would start one.
    const uint32_t words[] = {a, 0, 0xFFFFFFFF, 0x80009688, cl, 0xFFFFFFFF, e, b, d, 0};
    for (uint32_t i = 0; i < std::size(words); ++i) {
        m.w(table + 4 * i) = words[i];
    }
    write_object_list(m, a, {object_record(10), object_record(11)});
    write_object_list(m, b, {object_record(12)});
    write_object_list(m, cl, {object_record(13)});
    write_object_list(m, d, {object_record(14)});
    write_object_list(m, e, {});
    for (uint32_t i = 10; i <= 14; ++i) {
        const uint32_t o = object_record(i);
        m.w(o + fobj::kX) = 0x00100000;
        m.w(o + fobj::kY) = 0x00200000;
        // Positions and speeds are 16.16 fixed point. Object 11 goes left by half a unit,
        // 0x00100000 + 0xFFFF8000 = 0x000F8000 after the 32-bit wrap, and the others go right by
        // one and a half to 0x00118000.
        m.w(o + fobj::kVelX) = i == 11 ? 0xFFFF8000 : 0x00018000;
        m.w(o + fobj::kVelY) = 0x00004000;
    }
    m.w(kMoverTable) = table;
    c.call(func_8007042C);
    for (uint32_t i = 10; i <= 14; ++i) {
        SCOPED_TRACE(i);
        const uint32_t o = object_record(i);
        const bool moves = i <= 12;
        EXPECT_EQ(m.w(o + fobj::kX), !moves ? 0x00100000u : i == 11 ? 0x000F8000u : 0x00118000u);
        EXPECT_EQ(m.w(o + fobj::kY), moves ? 0x00204000u : 0x00200000u);
    }
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_800035E4"}));
}

// The call of func_800035E4 does not depend on the table: it is made once here, just as it is
// after a full walk.
TEST_F(Effects, TheMoverWithoutATableMovesNothing) {
    m.w(kMoverTable) = 0;
    c.call(func_8007042C);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_800035E4"}));
}

TEST_F(Effects, TheDelayedScreensRunInOrderAndLeaveTheSoundOn) {
    struct Case {
        zrv_func_t* routine;
        const char* screen;
    };
    for (const Case& k : {Case{func_80070500, "func_8003B498"}, Case{func_8007054C, "func_8003B5D4"}}) {
        SCOPED_TRACE(k.screen);
        fakes().reset();
        m.hu(kSoundOff) = 1;
        // Starts at 0, so the check for 1 also fails if the hook never runs.
        uint32_t sound_at_start = 0;
        fakes().on("func_8005A380", [&](uint8_t*, zrv_context*) { sound_at_start = m.hu(kSoundOff); });
        EXPECT_EQ(c.run_to_exit(k.routine), "func_8005A69C");
        // The order is a 128-tick sleep, the screen, func_8006D2FC, the start of the next process
        // and the exit. kSoundOff is still 1 at that start and 0 at the end, so it is cleared
        // between the start and the exit.
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8005A88C", k.screen, "func_8006D2FC",
                                                             "func_8005A380", "func_8005A69C"}));
        EXPECT_EQ(sleeps(), (std::vector<uint32_t>{128}));
        const FakeCall start = fakes().calls_of("func_8005A380")[0];
        EXPECT_EQ(start.a[0], 21u);
        EXPECT_EQ(start.a[1], 0x800387B8u);
        EXPECT_EQ(sound_at_start, 1u);
        EXPECT_EQ(m.hu(kSoundOff), 0u);
    }
}

}  // namespace
