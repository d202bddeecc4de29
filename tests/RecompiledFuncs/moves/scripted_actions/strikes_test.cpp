// The posed strikes and the close-in, lift and break routines: their
// thresholds, the end of the strike processes, the knock-away leap and the
// break while lifted.
#include "action_fixture.h"

using namespace kit;
using namespace actions;

namespace {

// Poses words in the emulated memory, runs one recompiled routine until a call that does not
// return ends it, then judges the run by that call's name, the call log and the memory left
// behind. Time passes only as logged sleeps, so the tests measure thresholds by counting sleeps
// between two log positions, and hooks on func_8005A88C play the part of the object update.
// Routines handed to the opponent in one test, seen as an address in an argument, are often run
// themselves in another. SetUp is called again wherever a test makes a further run, so that each
// run starts posed afresh.
uint32_t sleeps_of_one(int from, int to) {
    uint32_t n = 0;
    // Both ends are left out, so the calls at from and to are not counted themselves.
    for (int i = from + 1; i < to; ++i) {
        const auto& call = fakes().calls[size_t(i)];
        // The conditional binds looser than &&, so a sleep of any other length adds 0.
        n += call.name == "func_8005A88C" && call.a[0] == 1 ? 1 : 0;
    }
    return n;
}
// n counts from 0, and the && lowers it only on a matching name: n = 1 skips the first match and
// gives the second. Too few matches give -1, and as the upper bound of sleeps_of_one that counts
// nothing.
int nth_index_of(const std::string& name, int n) {
    for (size_t i = 0; i < fakes().calls.size(); ++i) {
        if (fakes().calls[i].name == name && n-- == 0) {
            return int(i);
        }
    }
    return -1;
}

TEST_F(Actions, StrikeEndsTheOtherStrikeProcessesOnceEightTicksAfterItsPush) {
    fakes().script("func_80006138", {0x80600000});
    EXPECT_EQ(c.run_to_exit(func_80017DC8), "func_80019F60");
    EXPECT_EQ(fakes().calls.back().a[0], 0u) << "close and restart";
    const auto ended = fakes().calls_of("func_8005A570");
    // ASSERT rather than EXPECT, since the next lines index into the list and an empty one must
    // end the test here.
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].a[0], 11u);
    EXPECT_EQ(ended[0].a[1], 0xFFFFu);
    const int push = index_of("func_8006EC00");
    EXPECT_EQ(fakes().calls[size_t(push)].a[2], 0x80000u);
    EXPECT_EQ(ticks_between(push, index_of("func_8005A570")), 8u);
    EXPECT_EQ(m.w(kFighter + 0x58), kBase) << "the kept base is back";
    // The mask 0x430 looks at three bits at once: 0x400 must be set and both bits of 0x30 clear.
    EXPECT_EQ(m.w(kFighter + 0x24) & 0x430, 0x400u);
    EXPECT_EQ(a0s("func_8006D730").size(), 1u);
    // The second argument is the address of the routine given to the opponent, here the one the
    // next test runs as func_80017F78.
    EXPECT_EQ(fakes().calls_of("func_8006D730")[0].a[1], 0x80017F78u);
}

TEST_F(Actions, StrikeReactionsLeaveTheOpponentIdle) {
    EXPECT_EQ(c.run_to_exit(func_80017F78), "func_8006D628");
    EXPECT_EQ(a0s("func_8002A820"), (std::vector<uint32_t>{32, 32, 32}));
    EXPECT_EQ(fakes().ticks, 18u);
    EXPECT_EQ(a0s("func_800054A8"), (std::vector<uint32_t>{36, 37}));
    EXPECT_EQ(m.w(kFighter + 0x24) & 0x30, 0x20u);
    // The held opponent is handed its reaction, then the idle routine.
    SetUp();
    // This run ends in the attacker's exit func_80019F60, not in the idle routine as the reaction
    // above does.
    EXPECT_EQ(c.run_to_exit(func_80018044), "func_80019F60");
    const auto handed = fakes().calls_of("func_8006D730");
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].a[1], 0x80019AC8u);
    // 0x8006D628 is the exit the reactions themselves end in, so the opponent goes idle by the
    // same routine.
    EXPECT_EQ(handed[1].a[1], 0x8006D628u);
    EXPECT_EQ(fakes().calls.back().a[0], 0u);
}

TEST_F(Actions, CloseInStrikesWithinSeventySixWhateverTheCharacter) {
    for (uint16_t kind : {0, 20}) {
        for (int16_t start : {100, 30, 0}) {
            SetUp();
            // The halfword at +0x38 is varied only to show that the distance does not depend on
            // it.
            m.hu(kFighter + 0x38) = kind;
            m.h(kFighter + 0x14) = start;
            m.h(kOpponent + 0x14) = 100;
            // The fake sleep is the only thing here that closes the gap: one unit for each sleep
            // of 1, none for longer sleeps. The length is taken from the low half of r4.
            fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
                if ((ctx->r4 & 0xFFFF) == 1) {
                    m.h(kFighter + 0x14) += 1;
                }
            });
            EXPECT_EQ(c.run_to_exit(func_80018C10), "func_80019F60");
            // One tick before the loop moves the fighter too.
            const uint32_t expected = start >= 22 ? 1 : uint32_t(23 - start);
            EXPECT_EQ(sleeps_of_one(index_of("func_8000E13C"), index_of("func_8000D1A4")), expected) << start;
            // The opponent gets the knock-away leap, which a later test runs as func_80018D94.
            EXPECT_EQ(fakes().calls_of("func_8006D730")[0].a[1], 0x80018D94u);
        }
    }
}

TEST_F(Actions, LiftsRiseAndApproachToTheirOwnThresholds) {
    // rise is how far above the height at kProc + 0x3F8 the fighter must get, and reach is the x
    // distance at which the approach ends.
    const struct {
        zrv_func_t* f;
        int16_t rise, reach;
    } routines[] = {{func_80019520, 47, 6}, {func_80019874, 40, 12}};
    for (const auto& r : routines) {
        for (bool already : {false, true}) {
            for (uint16_t kind : {3, 25}) {
                SetUp();
                m.hu(kFighter + 0x38) = kind;
                m.hu(kOpponent + 0x38) = kind;
                m.h(kProc + 0x3F8) = 150;
                // Heights shrink upwards, so a fighter that has already risen 47 starts at 150 -
                // 47 = 103.
                m.h(kFighter + 0x18) = already ? 150 - r.rise : 150;
                m.h(kOpponent + 0x14) = 100;
                m.h(kFighter + 0x14) = already ? 100 : 0;
                fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
                    if ((ctx->r4 & 0xFFFF) != 1) {
                        return;
                    }
                    // The first func_8003DB54 call parts the two phases: until it is logged each
                    // tick lifts the fighter by one, afterwards each tick moves it one towards the
                    // opponent.
                    if (fakes().calls_of("func_8003DB54").empty()) {
                        m.h(kFighter + 0x18) -= 1;
                    } else {
                        m.h(kFighter + 0x14) += 1;
                    }
                });
                EXPECT_EQ(c.run_to_exit(r.f), "func_80019F60");
                const int first_stop = nth_index_of("func_8003DB54", 0);
                const int second_stop = nth_index_of("func_8003DB54", 1);
                // Both loops sleep before they can end, so a fighter already in place still costs
                // one tick in each.
                EXPECT_EQ(sleeps_of_one(index_of("func_8000E13C"), first_stop), already ? 1u : uint32_t(r.rise));
                // For func_80019520 the approach takes 100 - 6 = 94 ticks, for func_80019874 it
                // takes 100 - 12 = 88.
                EXPECT_EQ(sleeps_of_one(first_stop, second_stop), already ? 1u : uint32_t(100 - r.reach));
                // As signed 16.16 this is about -0.85, an upward acceleration. Both objects must
                // get the same value to rise together.
                EXPECT_EQ(m.w(kFighter + 0x08), 0xFFFF2667u);
                EXPECT_EQ(m.w(kOpponent + 0x08), 0xFFFF2667u);
            }
        }
    }
}

TEST_F(Actions, LiftAndBreakLetsGoThroughTheOpponentsWord) {
    // Cleared first, so that the 1 found afterwards must come from the routine.
    m.w(kOpponentProc + 0x3CC) = 0;
    m.h(kProc + 0x3F8) = 150;
    // No sleep hook lifts the fighter in this test, so it starts 50 above the reference height,
    // past the 40 that func_80019874 asks for.
    m.h(kFighter + 0x18) = 100;
    m.h(kOpponent + 0x14) = 0;
    EXPECT_EQ(c.run_to_exit(func_80019874), "func_80019F60");
    // This is the release the lifted side waits for: the next but one test sets the same word, at
    // kProc + 0x3CC, to let its fighter go.
    EXPECT_EQ(m.w(kOpponentProc + 0x3CC), 1u);
    const auto handed = fakes().calls_of("func_8006D730");
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].a[1], 0x800196FCu);
    EXPECT_TRUE(fakes().calls_of("func_80019D48").empty());
    // The reaction must be handed over directly before the second func_80019D00 call, with no
    // other logged call between them.
    EXPECT_EQ(index_of("func_8006D730"), nth_index_of("func_80019D00", 1) - 1);
}

TEST_F(Actions, KnockAwayLeapTakesThePushWordOfTheObjectsSide) {
    m.w(0x80169984) = 0x11111;
    m.w(0x80169C58) = 0x22222;
    // The side is told by comparing the fighter with the player 1 object: the first pass makes
    // them equal and expects 0x11111, the second expects 0x22222.
    for (uint32_t player1 : {kFighter, kOpponent}) {
        SetUp();
        m.w(addr::kPlayer1Object) = player1;
        m.w(kProc + 0x438) = 0x80001234;
        // The start values differ from the expected ones, so a hook that never runs fails the
        // test. Both words are sampled inside the call because the routine goes on after the leap
        // and may change them.
        uint32_t speed_at_leap = 0, hook_at_leap = 1;
        fakes().on("func_8006EC50", [&](uint8_t*, zrv_context*) {
            speed_at_leap = m.w(kFighter + 0x0C);
            hook_at_leap = m.w(kProc + 0x438);
        });
        EXPECT_EQ(c.run_to_exit(func_80018D94), "func_8006D628");
        EXPECT_EQ(speed_at_leap, player1 == kFighter ? 0x11111u : 0x22222u);
        EXPECT_EQ(hook_at_leap, 0u);
        const auto leap = fakes().calls_of("func_8006EC50")[0];
        EXPECT_EQ(leap.a[1], 13u);
        EXPECT_EQ(leap.a[2], 0xFFF93334u);
        EXPECT_EQ(leap.a[3], 0x5199u);
        // Under the MIPS calling convention the first four arguments travel in registers, so
        // stack[0] is the fifth.
        EXPECT_EQ(leap.stack[0], 4u);
        EXPECT_EQ(leap.stack[1], 30u);
    }
}

TEST_F(Actions, BreakWhileLiftedLowersTheFloorForTheLaterLandings) {
    const uint32_t p1 = 0x80398000, p2 = 0x80398100;
    // The pieces form a chain linked through +4, with 0 at its end.
    m.w(p1 + 4) = p2;
    m.w(p2 + 4) = 0;
    m.h(p1 + 0x48) = 30;
    m.w(p1 + 0x18) = 0;
    m.w(p2 + 0x18) = 0x00100000;
    // The routine finds its pieces through kProc + 0x3D0, so the fake has to leave the head of the
    // chain there.
    fakes().on("func_80018948", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x3D0) = p1; });
    m.w(kOpponent + 0x08) = uint32_t(-0x1000);  // the attacker's acceleration
    m.w(kProc + 0x3CC) = 0;
    uint32_t ticks = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        if (++ticks == 3) {
            m.w(kProc + 0x3CC) = 1;  // the attacker lets go
        }
        // Only p1 is moved here, and only once it has become the process's own object. The rise of
        // p2 must therefore be the work of the routine.
        if (m.w(kProc + 0x418) == p1) {
            m.w(p1 + 0x18) += m.w(p1 + 0x10);  // the object update
        }
    });
    EXPECT_EQ(c.run_to_exit(func_800196FC), "func_8006D628");
    // Three ticks of -0x1000 give the speed -0x3000, and the height falls by 0x1000 + 0x2000 +
    // 0x3000 = 0x6000.
    EXPECT_EQ(m.w(p2 + 0x10), uint32_t(-0x3000));
    EXPECT_EQ(m.w(p2 + 0x18), 0x00100000u - 0x6000u);
    EXPECT_EQ(m.h(kGroundY), 170);
    EXPECT_EQ(own(), p1);
    EXPECT_EQ(m.h(p1 + 0x18), 170 - 17) << "landed on the lowered floor";
    EXPECT_EQ(fakes().calls_of("func_800054A8").size(), 2u + 4u) << "two sounds, four landings";
}

TEST_F(Actions, BurstReactionsMarkTheFirstTwoPiecesOfAShortChain) {
    const uint32_t p1 = 0x80398000;
    // A zero link makes p1 the whole chain.
    m.w(p1 + 4) = 0;
    fakes().on("func_80018948", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x3D0) = p1; });
    EXPECT_EQ(c.run_to_exit(func_800191B0), "func_8006D628");
    EXPECT_EQ(m.w(p1 + 0x24) & 0x30, 0x20u);
    EXPECT_EQ(a0s("func_80042934"), (std::vector<uint32_t>{8}));
    // The break while lifted rises and bounces its one piece alone (no
    // access through the missing second piece, which would fault).
    SetUp();
    fakes().on("func_80018948", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x3D0) = p1; });
    m.w(kOpponent + 0x08) = uint32_t(-0x1000);
    m.w(kProc + 0x3CC) = 0;
    m.w(p1 + 0x10) = 0x7777;
    m.h(p1 + 0x48) = 30;
    uint32_t ticks = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        if (++ticks == 2) {
            m.w(kProc + 0x3CC) = 1;
        }
        // Unlike the hook of the two-piece test, this one moves the piece on every sleep,
        // whichever object the process owns.
        m.w(p1 + 0x18) += m.w(p1 + 0x10);
    });
    EXPECT_EQ(c.run_to_exit(func_800196FC), "func_8006D628");
    EXPECT_EQ(m.h(kGroundY), 170);
    // One piece comes to rest at 153, the same height as with two.
    EXPECT_EQ(m.h(p1 + 0x18), 170 - 17);
}

}  // namespace
