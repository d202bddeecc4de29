// The knock-back family as call traces (launches, push-backs, falls, the
// heavy-hit landing with its low-health side process, its second entry
// and character 10's cursor), the staggers, the split corner push on the
// second hit counter, the wait for the opponent's action code to change,
// and the move-history pick.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "reaction_trace.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks launches, staggers, waits and landings mostly by their order: the recorded calls are
// turned into a short trace and compared whole with the expected script. Two fixtures build on
// each other; the plain one writes a pair of fighters, and the derived one adds health, a floor
// answer and a hook that collects the edge hook at each flight. Scripted answers choose the branch
// taken, while fields such as the action code decide whether a landing counts as the first entry
// or the second. Since memory outlives a reset of the fakes, cases restore the fields that an
// earlier run may have changed.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_800583F8)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_800051DC)
ZRV_FAKE(func_80005204)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8006D038)
ZRV_FAKE(func_80056C24)
ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE_NORETURN(func_800587FC)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_80058C78)
ZRV_FAKE(func_80058B18)
ZRV_FAKE(func_8003DACC)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_800704EC)
ZRV_FAKE(func_80058014)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006C568)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8003E1A0)
ZRV_FAKE(func_8000FD28)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000DAC4)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_8006CD44)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;

class Recoveries : public testing::Test {
protected:
    // The derived fixture calls this first and then adds its own setup.
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Recoveries, TheStaggers) {
    // Shared by two routines that must behave exactly alike, so a change to just one of them shows
    // up.
    const Trace kAirborne = {"entry 1 80057790 0 80057330", "func_80005204", "speed 19999", "stagger 3 2"};
    struct Case {
        zrv_func_t* f;
        const char* name;
        // Scripted for each row, but the outcome depends on it only in func_8005A07C: 0x8000 gives
        // speed 40000 and 0x4000 gives 26666, both in hexadecimal.
        uint32_t facing;
        Trace want;
    } cases[] = {
        {func_80059EFC, "EFC", 0, {"entry 1 0 0 80057330", "func_800051DC", "speed 30000", "stagger 3 2"}},
        {func_80059F54, "F54", 0, {"shake 4 4", "entry 1 0 0 80057330", "func_800051DC", "speed 3CCCC", "stagger 4 3"}},
        {func_80059FBC, "FBC", 0, kAirborne},
        {func_8005A01C, "01C", 0, kAirborne},
        {func_8005A07C, "07C", 0x8000, {"func_80005204", "entry 1 0 0 8005A14C", "speed 40000", "stagger 2 3"}},
        {func_8005A07C, "07C", 0x4000, {"func_80005204", "entry 1 0 0 8005A14C", "speed 26666", "stagger 2 3"}},
        {func_8005A0F0, "0F0", 0, {"func_80005204", "entry 1 0 0 8005A14C", "speed 19999", "stagger 3 2"}},
        {func_80059EA0, "EA0", 0, {"shake 4 4", "exec"}},
        {func_8005A2A0, "2A0", 0, {"func_8006D628"}},
    };
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_8006D038", {k.facing});
        // run_to_exit answers "returned" when a routine comes back to its caller, which none of
        // these may do.
        EXPECT_NE(c.run_to_exit(k.f), "returned") << k.name;
        EXPECT_EQ(reaction_trace(), k.want) << k.name;
    }
    // Left by func_80059EA0, whose trace ends in exec: it restarts the process in the first
    // routine of the table. The row after it ends without a restart and leaves the block alone.
    EXPECT_EQ(read_block(m, kA).ra, 0x80059EFCu);
}

TEST_F(Recoveries, SplitCornerPushCountsTheSecondCounter) {
    // Different values in the two counters, so the test can tell which one the push sees.
    m.hu(kA + fighter::kComboHits) = 7;
    m.hu(kA + fighter::kSecondHits) = 2;
    uint32_t seen = 0;
    // Read during the call, because the second count stands in the first one's place only for that
    // time.
    fakes().on("func_80056C24", [&](uint8_t*, zrv_context*) { seen = m.hu(kA + fighter::kComboHits); });
    c.call(func_8005A14C);
    EXPECT_EQ(fakes().calls_of("func_80056C24").at(0).a[0], 3u);
    EXPECT_EQ(seen, 2u);
    // The borrowed counter must be put back; otherwise the combo would go on from 2 instead of 7.
    EXPECT_EQ(m.hu(kA + fighter::kComboHits), 7u);
}

TEST_F(Recoveries, WaitsForTheOpponentsCodeToChange) {
    // The code changes after the third pass; a change back to the first
    // value before the end would not count.
    m.hu(kB + fighter::kActionCode) = 0x300;
    int passes = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        // The wait is tagged with 10 for as long as it sleeps; the tag has to be back at 0 when it
        // ends.
        EXPECT_EQ(m.hu(kA + proc::kWaitTag), 10u);
        if (++passes == 3) {
            m.hu(kB + fighter::kActionCode) = 0x301;
        }
    });
    c.call(func_8005A1E8);
    EXPECT_EQ(passes, 3);
    // Three passes take six ticks, so each pass sleeps for two.
    EXPECT_EQ(fakes().ticks, 6u);
    // The starting code is kept in the process record, and every pass compares against that copy.
    EXPECT_EQ(m.w(kA + fighter::kParamTable), 0x300u);
    EXPECT_EQ(m.hu(kA + proc::kWaitTag), 0u);
    // The wait then the fighter's routine: a code that changes in the first
    // pass ends the wait after that pass.
    fakes().reset();
    // The counter belongs to the test and is captured by reference, so resetting the fakes does
    // not clear it.
    passes = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        ++passes;
        m.hu(kB + fighter::kActionCode) = 0x302;
    });
    // This routine does not return after the wait but goes on to the control routine with the
    // owner as argument.
    EXPECT_EQ(c.run_to_exit(func_8005A1B8), "func_8004C13C");
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(fakes().calls.back().a[0], kOA);
}

TEST_F(Recoveries, NeverChangingCodeKeepsWaiting) {
    // The wait has no limit of its own. The budget turns the endless loop into an exception, which
    // is the expected result here.
    fakes().tick_budget = 200;
    EXPECT_THROW(c.run_to_exit(func_8005A1E8), TickBudgetExceeded);
}

TEST_F(Recoveries, MoveHistoryPick) {
    // Player 1's object decides the pick: the same object gives the first address, another gives
    // the one 0x10 further on.
    m.w(addr::kPlayer1Object) = kOA;
    c.call(func_8005A260, {kOA});
    EXPECT_EQ(m.w(kA + fighter::kScratchValue), 0x802576D0u);
    c.call(func_8005A260, {kOB});
    // The result still lands in A's record although B's object was passed, so the argument selects
    // the value and not the destination.
    EXPECT_EQ(m.w(kA + fighter::kScratchValue), 0x802576E0u);
}

constexpr uint32_t kHealthP1 = 0x8016998C;
constexpr uint32_t kHealthP2 = 0x80169C60;
constexpr uint32_t kSide = 0x80140000;  // the process func_8002A820 returns

// The knock-back family on the floor (func_8003E07C answers 0x4000) with
// full health; each flight checked to start with tick_hook cleared.
class KnockBack : public Recoveries {
protected:
    void SetUp() override {
        Recoveries::SetUp();
        m.w(addr::kPlayer1Object) = kOA;
        // Well above the limit for the dazed process, so that it does not appear in tests that are
        // not about it.
        m.hu(kHealthP1) = 166;
        m.hu(kHealthP2) = 166;
        arm();
    }
    // func_8003E07C answers `floor` (0x4000: on the floor).
    void arm(uint32_t floor = 0x4000) {
        fakes().script("func_8003E07C", {floor});
        // The landing writes into the process it gets back, so the fake has to return an address
        // that tests can inspect.
        fakes().script("func_8002A820", {kSide, kSide});
        fakes().on("func_8006EC50", [this](uint8_t*, zrv_context*) {
            // Collected in a list because the check must hold for each flight that a run makes.
            hooks.push_back(m.w(kA + fighter::kEdgeDistRight));
        });
        m.w(kA + fighter::kEdgeDistRight) = 0x1234;
        // Zero makes the next landing a first entry; the code 0x610 left by an earlier landing
        // would send it down the second path.
        m.hu(kA + fighter::kActionCode) = 0;
    }
    uint32_t flags() const { return m.w(kOA + 0x24); }
    std::vector<uint32_t> hooks;
};

TEST_F(KnockBack, EveryScript) {
    const Trace kLanding = {"func_800704EC", "func_80058014", "func_8006D288", "func_8006C568", "func_8003DB54",
                            "func_8003E1A0", "func_8000FD28", "jolt 3 0 2 3", "jolt 3 0 8 3", "sleep 96",
                            "func_8000F9B0", "control"};
    // func_80059C14 is the same landing with two steps in front, so its trace is built from the
    // shared one.
    Trace from_c14 = {"side 3", "opp 5"};
    from_c14.insert(from_c14.end(), kLanding.begin(), kLanding.end());
    struct Case {
        zrv_func_t* f;
        const char* name;
        const char* exit;
        uint32_t flags;  // owner flag bits set afterwards
        Trace want;
    } cases[] = {
        {func_80059690, "59690", "func_800587C0", 0x804,
         {"voice 2", "shake 6 6", "entry 0 800576F0 9 0", "func_8000527C", "effect 4", "side 14",
          "fly 19999 FFF93334 6CCC 5 30", "func_800587C0"}},
        {func_80059754, "59754", "process_exec", 0, {"effect 4", "effect 1", "exec"}},
        {func_800597B4, "597B4", "process_exec", 0x800, {"exec"}},
        {func_80059818, "59818", "func_800587C0", 0x4,
         {"entry 0 0 9 0", "effect 4", "voice 2", "func_8000527C", "side 14", "shake 10 10",
          "fly 80000 FFF93334 6CCC 5 30", "func_800587C0"}},
        {func_80059934, "59934", "func_8004C13C", 0, {"anim 0 28", "play 4", "sleep 8", "control"}},
        {func_8005998C, "5998C", "func_8004C13C", 0,
         {"entry 0 80059AE4 1 0", "opp 2", "voice 9", "shake 10 10", "effect 4", "effect 1", "speed 26666",
          "recoil 4 32", "func_8003DB54", "anim 0 37", "frames 5 16", "control"}},
        {func_80059A24, "59A24", "func_800587FC", 0,
         {"entry 0 0 1 0", "effect 4", "effect 1", "voice 2", "func_8000527C", "shake 10 10",
          "fly 4CCCC FFFAE667 6CCC 5 30", "func_80058BA0", "end 30", "play 6", "sleep 4", "getup 33"}},
        {func_80059AE4, "59AE4", "func_8004C13C", 0,
         {"effect 4", "effect 1", "entry 0 0 1 0", "voice 2", "func_8000527C", "shake 10 10",
          "fly 66666 FFF93334 6CCC 5 30", "func_80058BA0", "bounce 3 1", "sleep 4", "func_80058B18",
          "func_8003DACC", "recoil 4 33", "control"}},
        {func_80059BC4, "59BC4", "func_8004C13C", 0, {"anim 0 37", "frames 5 16", "control"}},
        {func_80059C14, "59C14", "func_8004C13C", 0x4, from_c14},
        {func_80059C44, "59C44", "func_8004C13C", 0x4, kLanding},
        {func_80059E10, "59E10", "func_8004C13C", 0, {"func_8000F9B0", "control"}},
    };
    for (const Case& k : cases) {
        fakes().reset();
        hooks.clear();
        arm();
        // Only bit 0x8 is set beforehand, so 0x4 and 0x800 can come from nowhere but the routine.
        m.w(kOA + 0x24) = 0x8;
        m.w(kA + proc::kAnim) = 0x80300000;
        m.hu(kA + fighter::kActionCode) = 0;
        EXPECT_EQ(c.run_to_exit(k.f), k.exit) << k.name;
        EXPECT_EQ(reaction_trace(), k.want) << k.name;
        // The mask leaves out 0x8, whose clearing is checked separately after the loop.
        EXPECT_EQ(flags() & 0x804, k.flags & 0x804) << k.name;
        // With no flight in the script this loop checks nothing; whether there is a flight is
        // settled by the trace.
        for (uint32_t h : hooks) {
            EXPECT_EQ(h, 0u) << k.name;
        }
        // The conversion to std::string compares the text; two plain character pointers would be
        // compared by address.
        if (k.exit == std::string("process_exec")) {
            // Both routines that restart the process resume in func_80059818, the row that follows
            // them.
            EXPECT_EQ(read_block(m, kA).ra, 0x80059818u) << k.name;
        }
    }
    // What the scripts leave in the process and on the owner.
    fakes().reset();
    arm();
    c.run_to_exit(func_80059934);
    // The loop left the cursor at 0x80300000, and the routine moves it on by one word.
    EXPECT_EQ(m.w(kA + proc::kAnim), 0x80300004u);
    c.run_to_exit(func_8005998C);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 0x620u);
    // No reset lies between these runs, so the newest call is taken and not the first.
    EXPECT_EQ(fakes().calls_of("func_8004C13C").back().a[0], kOA);
    m.w(kOA + 0x24) = 0x8;
    c.run_to_exit(func_80059C44);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 0x610u);
    EXPECT_EQ(m.hu(kA + fighter::kMoveId), 6u);
    // Of the two bits, the landing clears 0x8 and sets 0x4.
    EXPECT_EQ(flags() & 0xC, 0x4u);
    EXPECT_EQ(fakes().calls_of("func_8006C568").back().a[0], kA);
    // func_80059908 returns after its voice and shake.
    fakes().reset();
    // Called directly, since this one comes back to its caller and has no exit fake to report.
    c.call(func_80059908);
    EXPECT_EQ(reaction_trace(), (Trace{"voice 2", "shake 6 6"}));
}

TEST_F(KnockBack, SpecialSlotOfTheHeavyLaunch) {
    struct Case {
        uint16_t character;
        uint32_t control;  // v0 of func_8006CD44
        uint32_t special;
    } cases[] = {
        {5, 0x8000, 9}, {29, 0x8000, 9}, {30, 0x8000, 0}, {30, 0x4000, 9}, {31, 0x8000, 0}, {31, 0x4000, 9},
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kOA + 0x38) = k.character;
        fakes().script("func_8006CD44", {k.control});
        c.run_to_exit(func_80059818);
        EXPECT_EQ(fakes().calls_of("func_80057538").at(0).a[2], k.special) << k.character << " " << k.control;
    }
}

TEST_F(KnockBack, LowHealthStartsTheDazedProcess) {
    for (const bool second : {false, true}) {
        // 8 still starts the process and 9 does not, so the limit is inclusive at 8.
        for (const uint16_t health : {8, 9}) {
            fakes().reset();
            arm();
            // The fakes' reset does not touch memory, and the value 28 from an earlier round would
            // make the check for no write fail.
            m.w(kSide + 0x444) = 0;
            // The owner is player 2's fighter in the second round.
            m.w(addr::kPlayer1Object) = second ? kOB : kOA;
            // The other player keeps 166, so a routine that read the wrong player's health would
            // start no process at 8.
            m.hu(second ? kHealthP2 : kHealthP1) = health;
            c.run_to_exit(func_80059C44);
            const std::vector<FakeCall> sides = fakes().calls_of("func_8002A820");
            if (health == 8) {
                // Exactly one side process, requested with 23; the value 28 is then written into
                // the record it returned.
                ASSERT_EQ(sides.size(), 1u);
                EXPECT_EQ(sides[0].a[0], 23u);
                EXPECT_EQ(m.w(kSide + 0x444), 28u);
            } else {
                EXPECT_TRUE(sides.empty());
                EXPECT_EQ(m.w(kSide + 0x444), 0u);
            }
            m.hu(second ? kHealthP2 : kHealthP1) = 166;
        }
    }
}

TEST_F(KnockBack, SecondEntryHandsTheLandingToTheOpponent) {
    // Drops the floor answer from SetUp before the airborne one is scripted.
    fakes().reset();
    arm(0x8000);  // then in the air: a fall
    // Has to follow arm(), which zeroes the code. Finding 0x610 already there is what marks the
    // second entry.
    m.hu(kA + fighter::kActionCode) = 0x610;
    EXPECT_EQ(c.run_to_exit(func_80059C44), "func_800587C0");
    // The shared opening still runs, but the effects, jolts and long sleep of a first landing are
    // replaced by the reset with the landing's address. The airborne answer then leads to a fall
    // instead of control.
    EXPECT_EQ(reaction_trace(), (Trace{"func_800704EC", "func_80058014", "func_8006D288", "func_8006C568",
                                       "reset 0 80059C44", "func_8000F9B0", "fly 0 D999 6CCC 5 30",
                                       "func_800587C0"}));
    EXPECT_EQ(hooks, (std::vector<uint32_t>{0}));
}

TEST_F(KnockBack, CharacterTenKeepsItsCursorOutsideTheLandingFrames) {
    // Set-1 animation 1 starts at S = 0x80300100 and ends at E = 0x80300140.
    constexpr uint32_t kS = 0x80300100, kE = 0x80300140;
    struct Case {
        uint32_t cursor;
        // The window reaches from 16 bytes past the start to the end, both included: 0x80300110 to
        // 0x80300140. The cases probe one word outside each bound, the bounds themselves and an
        // address far away.
        bool kept;
    } cases[] = {{kS + 12, true}, {kS + 16, false}, {kE, false}, {kE + 4, true}, {0x80200000, true}};
    for (const Case& k : cases) {
        fakes().reset();
        arm();
        m.hu(kOA + 0x38) = 10;
        m.w(kA + proc::kAnim) = k.cursor;
        fakes().script("func_8000F910", {kS});
        // These two hooks mimic routines that move the live cursor to the start and the end of the
        // animation. The landing measures the window that way, so it must save the real cursor
        // first.
        fakes().on("func_8000F910", [this](uint8_t*, zrv_context*) { m.w(kA + proc::kAnim) = kS; });
        fakes().on("func_8000D1A4", [this](uint8_t*, zrv_context*) { m.w(kA + proc::kAnim) = kE; });
        fakes().on("func_8000DAC4", [this](uint8_t*, zrv_context*) { m.w(kA + proc::kAnim) = 0x80300404; });
        c.run_to_exit(func_80059C44);
        EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[0], 1u);
        EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 1u);
        if (k.kept) {
            // The old cursor has to be back after the measuring, not left at kS or kE.
            EXPECT_EQ(m.w(kA + proc::kAnim), k.cursor) << std::hex << k.cursor;
            // Outside the window, no new animation may be chosen.
            EXPECT_TRUE(fakes().calls_of("func_8000DAC4").empty());
        } else {
            EXPECT_EQ(m.w(kA + proc::kAnim), 0x80300404u) << std::hex << k.cursor;
            const std::vector<FakeCall> d = fakes().calls_of("func_8000DAC4");
            ASSERT_EQ(d.size(), 1u);
            EXPECT_EQ(d[0].a[0], 0u);
            EXPECT_EQ(d[0].a[1], 1u);
        }
    }
}

TEST_F(KnockBack, AirborneEndFallsToTheFloor) {
    fakes().reset();
    arm(0x8000);
    // The same routine ends in control when the floor answer is 0x4000; with 0x8000 it drops the
    // owner first and goes to the knockdown.
    EXPECT_EQ(c.run_to_exit(func_80059E10), "func_800587C0");
    // No sideways speed, and a start that is already downwards: D999 is positive.
    EXPECT_EQ(reaction_trace(), (Trace{"func_8000F9B0", "fly 0 D999 6CCC 5 30", "func_800587C0"}));
    EXPECT_EQ(hooks, (std::vector<uint32_t>{0}));
}

}  // namespace
