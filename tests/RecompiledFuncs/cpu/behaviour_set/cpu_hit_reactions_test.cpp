// The computer fighter's reaction choices, hit reactions and special
// sequences against fakes: the restore of the saved action at the
// thresholds, the draw that is spent even when ignored, the jump-back
// flight for a fighter hit in the air, the repeat list after three hits,
// the hold's order and the throw sequence's carried object.
#include "behaviour_fixture.h"

using namespace behaviour_test;

// Runs the real reaction routines on game memory and checks where each one ends, which calls it
// made and what it left in the fighter's record. The answers it gets come from script or always,
// and control leaves it by a normal return or inside one of the NORETURN fakes, whose name run
// hands back. A routine that goes on as another one passes an address to process_exec, which
// continued_as reads. The tests then look through the recorded calls for arguments and order.
// Several cases share one test body, so SetUp is called again between them to start with an empty
// record.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_80068628)
ZRV_FAKE_NORETURN(func_8006097C)
ZRV_FAKE_NORETURN(func_80061204)
ZRV_FAKE_NORETURN(func_80068CC4)
ZRV_FAKE_NORETURN(func_8006A128)
ZRV_FAKE_NORETURN(func_8006A5E0)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE_NORETURN(func_80058780)
ZRV_FAKE_NORETURN(func_80057F94)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005254)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80005868)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_80018948)
ZRV_FAKE(func_8001A2B0)
ZRV_FAKE(func_80021980)
ZRV_FAKE(func_80026E20)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_8003E1A0)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_80056C24)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_8005EB2C)
ZRV_FAKE(func_8005FD70)
ZRV_FAKE(func_8005FE30)
ZRV_FAKE(func_80060B0C)
ZRV_FAKE(func_80061878)
ZRV_FAKE(func_8006AD30)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_800763C0)

namespace {

using Fakes = std::vector<std::string>;

class HitReactions : public Fighters {
protected:
    // Turns the result of run into the word used in the case table. A normal return is split by
    // declined(), because a routine that gave up its reaction and one that merely came back look
    // the same to run.
    std::string ending(zrv_func_t* f) {
        const std::string end = run(f);
        if (end == "returned") return declined() ? "restored" : "returned";
        // Ending in process_exec becomes "continued", and the address is then checked apart
        // through continued_as. The name of another NORETURN fake passes through unchanged, so
        // func_80061204 appears as a name when B344 calls it, but as an address when B494
        // continues as it.
        return end == "process_exec" ? "continued" : end;
    }
};

// Each threshold is given by a pair of neighbouring distances. B5F0 goes on at 110 and gives up at
// 111, and the -111 in that row shows that the side of the opponent does not matter.
TEST_F(HitReactions, ChoicesRestoreAtTheirThresholds) {
    struct Case {
        const char* name;
        zrv_func_t* f;
        int16_t dx;
        // These are the answers of func_8006AD30, of the draw func_8006E50C and of func_80061878,
        // in that order.
        uint32_t ahead, draw, coming;
        std::string end;
        // The address expected at process_exec. Rows with 0 end in another way and skip that
        // check.
        uint32_t continued;
        // Tells whether the last reaction code must be 0 afterwards. Being restored does not imply
        // it: B5F0 clears the code when it is too far at 111, but keeps it when the draw fails at
        // 10.
        bool cleared;
    } cases[] = {
        {"B5F0 110", func_8006B5F0, 110, kNo, kYes, 0, "continued", 0x8006B704, false},
        {"B5F0 111", func_8006B5F0, -111, kNo, kYes, 0, "restored", 0, true},
        {"B5F0 no", func_8006B5F0, 10, kNo, kNo, 0, "restored", 0, false},
        {"B494 89", func_8006B494, 89, kYes, kNo, 0, "continued", 0x80061204, false},
        {"B494 90", func_8006B494, 90, kYes, kYes, 0, "restored", 0, true},
        {"B538 89", func_8006B538, 89, kNo, kNo, 0, "continued", 0x8006A5E0, false},
        {"B538 90", func_8006B538, 90, kNo, kYes, 0, "continued", 0x80069F58, false},
        {"B344 ahead", func_8006B344, 10, kYes, 0, kYes, "restored", 0, false},
        {"B344 coming 90", func_8006B344, 90, kNo, 0, kYes, "restored", 0, true},
        {"B344 coming 89", func_8006B344, 89, kNo, 0, kYes, "func_8006097C", 0, false},
        {"B344 102", func_8006B344, 102, kNo, 0, kNo, "func_80061204", 0, false},
        {"B344 103", func_8006B344, 103, kNo, 0, kNo, "restored", 0, false},
        {"B22C fails", func_8006B22C, 10, 0, kNo, 0, "restored", 0, false},
        {"B22C 116", func_8006B22C, 116, 0, kYes, 0, "func_80068CC4", 0, false},
        {"B22C 90", func_8006B22C, 90, 0, kYes, 0, "func_8006A128", 0, false},
        {"B22C 89", func_8006B22C, 89, 0, kYes, 0, "func_8006A5E0", 0, false},
        {"B704 101", func_8006B704, 101, 0, 0, 0, "continued", 0x8006A2F0, false},
        {"B704 102", func_8006B704, 102, 0, 0, 0, "func_80068628", 0, false},
    };
    for (const Case& k : cases) {
        // googletest runs SetUp once for the whole test, so each row has to call it by hand.
        SetUp();
        at(k.dx);
        // The seed is not zero, so a routine that clears the code can be told from one that leaves
        // it alone.
        m.hu(kA + fighter::kLastReactionCode) = 0x777;
        always("func_8006AD30", k.ahead);
        script("func_8006E50C", {k.draw});
        always("func_80061878", k.coming);
        EXPECT_EQ(ending(k.f), k.end) << k.name;
        if (k.continued != 0) {
            EXPECT_EQ(continued_as(), k.continued) << k.name;
        }
        EXPECT_EQ(m.hu(kA + fighter::kLastReactionCode) == 0, k.cleared) << k.name;
    }
    // The chance fails: nothing but budget and param_table changes.
    SetUp();
    // The complete list of calls is compared, so any extra call made after a failed draw shows up
    // here.
    script("func_8006E50C", {kNo});
    EXPECT_EQ(ending(func_8006B22C), "restored");
    EXPECT_EQ(fakes().names(), Fakes{"func_8006E50C"});
    EXPECT_EQ(a0("func_8006097C"), std::vector<uint32_t>{});
    // The list of the close choice.
    SetUp();
    // Same situation as the "coming 89" row, but now the argument is checked: which list the
    // choice hands to func_8006097C.
    always("func_80061878", kYes);
    at(10);
    run(func_8006B344);
    EXPECT_EQ(a0("func_8006097C"), std::vector<uint32_t>{0x800AA4B0});
    // The wait of B22C: up to 64 frames while the opponent rises.
    SetUp();
    script("func_8006E50C", {kYes});
    at(10);
    run(func_8006B22C);
    // The second argument is the address of the test that the wait is given.
    EXPECT_EQ(fakes().calls_of("func_8005FE30").at(0).a[1], 0x8006B318u);
    // B704's wait while the opponent is busy.
    SetUp();
    run(func_8006B704);
    EXPECT_EQ(a0("func_80060B0C"), std::vector<uint32_t>{64});
    EXPECT_TRUE(called("func_800763C0"));
}

// B494 and B538 go on at 89 in the table above although the draw says no there, yet the draw must
// still be made. Removing it as useless would fail here, since exactly one call is expected.
TEST_F(HitReactions, IgnoredAnswerStillDraws) {
    for (uint32_t ahead : {kYes, kNo}) {
        for (zrv_func_t* f : {func_8006B46C, func_8006B494, func_8006B538}) {
            SetUp();
            always("func_8006AD30", ahead);
            script("func_8006E50C", {kYes});
            run(f);
            // The chance passed to the draw depends on func_8006AD30: 100 after a yes and 500
            // after a no, the same for all three routines.
            EXPECT_EQ(a0("func_8006E50C"), std::vector<uint32_t>{ahead == kYes ? 100u : 500u});
        }
    }
    SetUp();
    script("func_8006E50C", {kNo});
    EXPECT_EQ(c.call(func_8006B6C0), kNo);
}

TEST_F(HitReactions, InTheAirTheJumpBackFlight) {
    for (zrv_func_t* f : {func_8006B880, func_8006B944, func_8006B9DC, func_8006BA88}) {
        SetUp();
        // A nonzero seed, so that the 0 expected at the end proves the routine cleared this word.
        m.w(kA + 0x438) = 0x80123456;
        script("func_8003E07C", {kYes});
        EXPECT_EQ(run(f), "func_800587C0");
        // The whole order matters: the air test comes first and nothing else, such as a push or an
        // animation call, may run between it and the flight.
        EXPECT_EQ(fakes().names(), (Fakes{"func_8003E07C", "func_8006EC50", "func_800587C0"}));
        const auto flight = fakes().calls_of("func_8006EC50")[0];
        EXPECT_EQ(flight.a[0], kOA);
        EXPECT_EQ(flight.a[1], 0x33333u);
        // Read as a signed word this is -222822, so it points the other way from the positive
        // value before it.
        EXPECT_EQ(flight.a[2], 0xFFFC999Au);
        EXPECT_EQ(flight.a[3], 0x5199u);
        // The first four arguments travel in registers and the fifth and sixth on the stack, which
        // is why they are read from another array.
        EXPECT_EQ(flight.stack[0], 5u);
        EXPECT_EQ(flight.stack[1], 30u);
        EXPECT_EQ(m.w(kA + 0x438), 0u);
    }
}

TEST_F(HitReactions, GroundReactions) {
    // Pushed, played out, a pause by who plays, back to the decision.
    script("func_8006E490", {3});
    EXPECT_EQ(run(func_8006B880), "func_80068628");
    EXPECT_EQ(fakes().calls_of("func_8006EBB0").at(0).a[2], 0x4CCCCu);
    EXPECT_EQ(fakes().calls_of("func_8000D98C").at(0).a[1], 32u);
    EXPECT_EQ(a0("func_8005FD70"), std::vector<uint32_t>{18});
    SetUp();
    // With this answer BB10 takes its other branch: it pauses in a plain sleep of 16 and does not
    // reach func_8005FD70, which B880 used above.
    always("func_8006CD44", kYes);
    EXPECT_EQ(run(func_8006BB10), "func_80068628");
    EXPECT_EQ(a0("func_80056C24"), std::vector<uint32_t>{2});
    EXPECT_EQ(a0("func_8000D98C"), (std::vector<uint32_t>{3, 4}));
    EXPECT_TRUE(called("func_8006C3B0"));
    EXPECT_EQ(a0("func_8005A88C"), std::vector<uint32_t>{16});
    EXPECT_FALSE(called("func_8005FD70"));
    // Two hits: the decision; three: the repeat list.
    for (uint16_t hits : {2, 3}) {
        SetUp();
        // The count is set after SetUp, and 2 and 3 are the two sides of the limit at which the
        // ending changes.
        m.hu(kA + fighter::kComboHits) = hits;
        EXPECT_EQ(run(func_8006B9DC), hits == 2 ? "func_80068628" : "func_8006097C");
        EXPECT_EQ(fakes().calls_of("func_8006EBB0").at(0).a[2], 0xCCCCu);
        EXPECT_EQ(a0("func_8005A88C"), std::vector<uint32_t>{6});
        const auto steps = fakes().calls_of("func_8000E0C0").at(0);
        EXPECT_EQ(steps.a[0], 3u);
        EXPECT_EQ(steps.a[1], 2u);
        if (hits == 3) {
            // A different list from the one B344 uses, 0x800AA4B0, so the two addresses must not
            // be mixed up.
            EXPECT_EQ(a0("func_8006097C"), std::vector<uint32_t>{0x800AA4BC});
        }
    }
    // The push-backs check the air first, with their own speeds.
    SetUp();
    EXPECT_EQ(run(func_8006BD70), "func_80057F94");
    EXPECT_EQ(m.w(kA + 0x420), 0x40000u);
    SetUp();
    script("func_8003E07C", {kYes});
    EXPECT_EQ(run(func_8006BDC0), "func_800587C0");
    const auto low = fakes().calls_of("func_8006EC50").at(0);
    // As a signed word this is -167116, smaller in size than the -222822 of the four routines
    // above. BDC0 ends in the same func_800587C0 but brings its own numbers.
    EXPECT_EQ(low.a[2], 0xFFFD7334u);
    EXPECT_EQ(low.a[3], 0x4400u);
    EXPECT_EQ(a0("func_80004FE4"), std::vector<uint32_t>{6});
    SetUp();
    EXPECT_EQ(run(func_8006BCEC), "func_80058780");
    EXPECT_EQ(fakes().calls_of("func_8006EC50").at(0).a[2], 0xFFF5CCCDu);
    SetUp();
    EXPECT_EQ(run(func_8006BCB0), "func_8006D628");
    EXPECT_EQ(fakes().names(), (Fakes{"func_8000D98C", "func_80058BA0", "func_8000DB98", "func_8006D628"}));
}

TEST_F(HitReactions, HoldOrderWithoutTheChanceInSpecialMode) {
    m.hu(0x8025761C) = 1;
    std::vector<int16_t> states;
    // The value is sampled inside the sleep, because it is back at 0 when the routine ends and a
    // check made afterwards could not see the -1.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { states.push_back(m.h(0x802575D8)); });
    EXPECT_EQ(run(func_8006C02C), "process_exec");
    EXPECT_EQ(continued_as(), 0x8005C300u);
    EXPECT_FALSE(called("func_8006E50C"));
    // Three waits in this exact order; swapping two of them would fail even though the sum stays
    // 64.
    EXPECT_EQ(a0("func_8005FD70"), (std::vector<uint32_t>{32, 24, 8}));
    EXPECT_EQ(fakes().calls_of("func_8006D730").at(0).a[1], 0x8001C870u);
    EXPECT_EQ(m.hu(0x8025762C), 1u);
    // One entry also means that exactly one sleep took place.
    EXPECT_EQ(states, std::vector<int16_t>{-1});
    EXPECT_EQ(m.h(0x802575D8), 0);
    // The chance of 150: the approach to 140 and the squeeze, which returns.
    SetUp();
    m.hu(0x8025761C) = 0;
    script("func_8006E50C", {kYes});
    std::vector<uint32_t> budgets;
    // The argument is a pointer to the budget, so the halfword is read while the call is in
    // progress, before later code can change it.
    fakes().on("func_8005EB2C", [&](uint8_t*, zrv_context* x) { budgets.push_back(m.hu(uint32_t(x->r4))); });
    // This branch comes back to its caller, so it is called directly and not through run.
    c.call(func_8006C02C);
    EXPECT_EQ(budgets, std::vector<uint32_t>{256});
    EXPECT_EQ(fakes().calls_of("func_8005EB2C").at(0).a[1], 140u);
    EXPECT_TRUE(called("func_80021980"));
    // The throw sequence's chance of 125 fails: the hold.
    SetUp();
    script("func_8006E50C", {kNo});
    EXPECT_EQ(run(func_8006C29C), "process_exec");
    // The same address that the hold reached in the first part, now entered from the throw
    // sequence.
    EXPECT_EQ(continued_as(), 0x8005C300u);
}

TEST_F(HitReactions, ThrowSequenceCarriesTheHeldObject) {
    constexpr uint32_t kE = 0x80398000;
    script("func_8006E50C", {kYes});
    // The held object should end with one more than this number, 79 + 1 = 80, which is checked at
    // the end.
    m.hu(kOA + 0x1C) = 79;
    m.h(kOA + fobj::kX) = 120;
    // The opponent's forced routine makes E before the sleep ends.
    fakes().on("func_8006D730", [&](uint8_t*, zrv_context*) { m.w(kB + 0x3D0) = kE; });
    std::vector<std::pair<int16_t, int16_t>> placed;
    std::vector<uint16_t> sort_keys;
    // Records E as it is on entry, before the offset would be applied. The fake itself moves
    // nothing, so the three positions read the same.
    fakes().on("func_8000DD3C", [&](uint8_t*, zrv_context* x) {
        EXPECT_EQ(uint32_t(x->r4), kE);
        placed.emplace_back(m.h(kE + fobj::kX), m.h(kE + fobj::kY));
        sort_keys.push_back(m.hu(kE + 0x1C));
    });
    EXPECT_EQ(run(func_8006C29C), "func_8006D628");
    EXPECT_EQ(fakes().calls_of("func_8005EB2C").at(0).a[1], 51u);
    EXPECT_EQ(fakes().calls_of("func_8006D730").at(0).a[1], 0x8006C110u);
    std::vector<int32_t> offsets;
    for (const FakeCall& k : fakes().calls_of("func_8000DD3C")) {
        // The arguments are recorded as unsigned words; the cast brings back negative offsets such
        // as -35.
        offsets.push_back(int32_t(k.a[1]));
        offsets.push_back(int32_t(k.a[2]));
    }
    // Three pairs of x and y: (-35, 24), (-15, -13) and (-18, -18).
    EXPECT_EQ(offsets, (std::vector<int32_t>{-35, 24, -15, -13, -18, -18}));
    EXPECT_EQ(placed, (std::vector<std::pair<int16_t, int16_t>>{{120, 200}, {120, 200}, {120, 200}}));
    // E still has its old number at the first placement and gets 80 later.
    EXPECT_EQ(sort_keys[0], 0u);
    EXPECT_EQ(m.hu(kE + 0x1C), 80u);
    // The sleep of 40 gives the opponent's routine time to run, then comes one sleep of 4 for each
    // of the three placements.
    EXPECT_EQ(a0("func_8005A88C"), (std::vector<uint32_t>{40, 4, 4, 4}));
    EXPECT_EQ(count("func_8000D408"), 3u);
    EXPECT_TRUE(called("func_80026FC4"));
    // The forced routine itself.
    SetUp();
    // The routine handed over by address above works on the fighter record this word points to, so
    // it has to be the opponent's before the direct call. The result shows it: the opponent's own
    // object lands in its own record.
    m.w(0x8014C31C) = kB;
    EXPECT_EQ(run(func_8006C110), "func_8006D628");
    EXPECT_EQ(m.w(kB + 0x440), kOB);
    EXPECT_EQ(fakes().names(),
              (Fakes{"func_80042934", "func_800054A8", "func_80018948", "func_8001A2B0", "func_8006D628"}));
}

}  // namespace
