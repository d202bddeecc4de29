// The behaviour set's reaction routines against fakes: each threshold at
// its edge, the declines that restore the interrupted action (and those
// that also clear the last reaction), the hand-overs and calls, and the
// draws each path makes.
#include <cstdio>

#include "behaviour_fixture.h"

using namespace behaviour_test;

// Runs one reaction routine at a time with its callees replaced by fakes, then judges it by where
// it ended, which chances it drew and what it left in A's memory. outcome() rebuilds the fighters,
// scripts the answers, runs the routine and turns its end into text for comparison with a table
// row. The call log and memory stay as the run left them until the next SetUp(), so checks on a
// run must come before another outcome(). A callee declared NORETURN here ends the run, and its
// name becomes the result.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_80068628)
ZRV_FAKE_NORETURN(func_80061204)
ZRV_FAKE_NORETURN(func_80069148)
ZRV_FAKE_NORETURN(func_80069350)
ZRV_FAKE_NORETURN(func_80069430)
ZRV_FAKE_NORETURN(func_8006A128)
ZRV_FAKE_NORETURN(func_8006A2F0)
ZRV_FAKE_NORETURN(func_8006A5E0)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8005FD70)
ZRV_FAKE(func_8005FEB4)
ZRV_FAKE(func_80061878)
ZRV_FAKE(func_80065454)
ZRV_FAKE(func_80065524)
ZRV_FAKE(func_8006ACA4)
ZRV_FAKE(func_8006ACFC)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006E454)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_800763C0)

namespace {

constexpr const char* kDecline = "decline";
constexpr const char* kDeclineClear = "decline, last reaction cleared";

// One row is one run. Thresholds are pinned by pairs of rows one unit apart: 114 attacks and 115
// declines, so that routine's limit is dx < 115.
struct Case {
    const char* name;
    zrv_func_t* f;
    // Signed offset of B from A. -89 puts B at 100 - 89 = 11, on A's left, and still has to count
    // as a distance of 89.
    int16_t dx;
    std::vector<uint32_t> draws;  // v0 of func_8006E50C in order
    uint32_t test;                // v0 of the set's test (func_8006ACA4 / func_8006ACFC / func_80061878)
    std::string outcome;          // a never-returning callee, "continued as 0x...", or a decline
    // Expected a0 of the draws, in order. A draw that settles the matter hides later ones: a yes
    // to 500 leaves {500}, a no goes on to {500, 400}.
    std::vector<uint32_t> chances;
};

class Reactions : public Fighters {
protected:
    // Calls SetUp() itself because gtest does so only once per test, while one test here runs many
    // rows. The 0x777 put in the last reaction code is nonzero, so a routine that clears it can be
    // told from one that leaves it alone.
    std::string outcome(const Case& k) {
        SetUp();
        m.hu(kA + fighter::kLastReactionCode) = 0x777;
        at(k.dx);
        // Queued singly because script() takes an initializer list, which a vector cannot become.
        for (uint32_t d : k.draws) script("func_8006E50C", {d});
        for (const char* t : {"func_8006ACA4", "func_8006ACFC", "func_80061878"}) always(t, k.test);
        const std::string end = run(k.f);
        // A plain return counts as a decline only if the saved 0x11 and 0x22 have replaced the
        // working 0x33 and 0x44; otherwise the expectation fails, though a decline text is still
        // returned.
        if (end == "returned") {
            EXPECT_TRUE(declined()) << k.name;
            return m.hu(kA + fighter::kLastReactionCode) == 0 ? kDeclineClear : kDecline;
        }
        // Hand-overs share this callee, so its name alone would not tell them apart; the routine
        // address left at A + 8 does.
        if (end == "process_exec") {
            char text[32];
            std::snprintf(text, sizeof text, "continued as 0x%08X", continued_as());
            return text;
        }
        return end;
    }
};

TEST_F(Reactions, ThresholdsChancesAndHandOvers) {
    const Case cases[] = {
        {"near 115", func_8006A690, 114, {}, 0, "func_80061204", {}},
        {"at 115", func_8006A690, 115, {}, 0, kDeclineClear, {}},
        {"rush near", func_8006A710, 88, {}, 0, "continued as 0x8006955C", {}},
        {"rush at 89", func_8006A710, 89, {}, 0, "continued as 0x800697D0", {}},
        {"800 fails", func_8006A7C0, 10, {kNo}, kYes, kDecline, {800}},
        {"800 watch", func_8006A7C0, 10, {kYes}, kNo, "func_80068628", {800}},
        {"800 near", func_8006A7C0, 88, {kYes}, kYes, "continued as 0x8006955C", {800}},
        {"800 far", func_8006A7C0, 89, {kYes}, kYes, "continued as 0x80069350", {800}},
        {"870 fails", func_8006A8C4, 10, {kNo}, kYes, kDecline, {870}},
        {"870 far", func_8006A8C4, -89, {kYes}, kYes, "continued as 0x800697D0", {870}},
        {"870 watch", func_8006A8C4, 89, {kYes}, kNo, "func_80068628", {870}},
        {"level no", func_8006AA10, 10, {}, kNo, kDecline, {}},
        {"level near", func_8006AA10, 89, {}, kYes, "func_80061204", {}},
        {"level at 90", func_8006AA10, 90, {}, kYes, kDeclineClear, {}},
        {"far shot no", func_8006AAC0, 300, {}, kNo, kDecline, {}},
        {"far shot 166", func_8006AAC0, 166, {}, kYes, "func_80061204", {}},
        {"far shot 167", func_8006AAC0, 167, {}, kYes, "func_80069350", {}},
        {"700 fails", func_8006AB58, 10, {kNo}, 0, kDecline, {700}},
        {"700", func_8006AB58, 10, {kYes}, 0, "func_80069430", {700}},
        {"500 declines", func_8006ABAC, 10, {kYes}, 0, kDecline, {500}},
        {"400 strike", func_8006ABAC, 10, {kNo, kYes}, 0, "func_80069148", {500, 400}},
        {"wait and stand", func_8006ABAC, 10, {kNo, kNo}, 0, "func_80068628", {500, 400}},
        {"throw near", func_8006AF08, 115, {kYes}, 0, "continued as 0x8006A32C", {500}},
        {"throw at 116", func_8006AF08, 116, {kYes}, 0, kDecline, {500}},
        {"throw fails", func_8006AF08, 10, {kNo}, 0, kDecline, {500}},
        {"stand 128", func_8006AFD4, 10, {kNo}, 0, "func_80068628", {500}},
        {"stand declines", func_8006AFD4, 10, {kYes}, 0, kDecline, {500}},
        {"coming 102", func_8006B030, 102, {kYes}, kYes, "continued as 0x8006A5E0", {350}},
        {"coming 103", func_8006B030, 103, {kYes}, kYes, kDecline, {350}},
        {"not coming", func_8006B030, 10, {}, kNo, kDecline, {}},
        {"750 fails", func_8006B0F4, 10, {kNo}, 0, kDecline, {750}},
        {"750 at 116", func_8006B0F4, 116, {kYes}, 0, kDecline, {750}},
        {"750 advance", func_8006B0F4, 90, {kYes}, 0, "func_8006A128", {750}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(outcome(k), k.outcome) << k.name;
        // Reads the log of the run just made. An empty list is a check too: "not coming" must be
        // refused by the test before any chance is drawn.
        EXPECT_EQ(a0("func_8006E50C"), k.chances) << k.name;
    }
    // The waits of the two that wait.
    outcome(cases[21]);
    // Rows are picked by position: 21 is "wait and stand", 22 "throw near" and 5 "800 watch". A
    // row inserted ahead of them shifts these indexes.
    auto wait = fakes().calls_of("func_8005FEB4").at(0);
    EXPECT_EQ(wait.a[0], 192u);
    EXPECT_EQ(wait.a[1], 0x8006AC34u);
    EXPECT_EQ(a0("func_8005FD70"), std::vector<uint32_t>{64});
    outcome(cases[22]);
    wait = fakes().calls_of("func_8005FEB4").at(0);
    EXPECT_EQ(wait.a[0], 64u);
    EXPECT_EQ(wait.a[1], 0x8006CDCCu);
    // The watch: facing, stance, both projectile watches, the end; no rush.
    outcome(cases[5]);
    // Compares the whole log, so an extra, missing or reordered call fails.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8006E50C", "func_8006ACFC", "func_8006D1CC",
                                                          "func_800763C0", "func_80065454", "func_80065524",
                                                          "func_80068628"}));
}

TEST_F(Reactions, CloseAttackChoiceAfterEightFramesFacing) {
    // The two words are complements, bit 27 alone and every bit but 27, so the choice must follow
    // that bit and no other.
    for (uint32_t word : {0x08000000u, 0xF7FFFFFFu}) {
        SetUp();
        // One unit inside the "750 advance" row, which at 90 goes to func_8006A128 instead.
        at(89);
        script("func_8006E50C", {kYes});
        script("func_8006E454", {word});
        const std::string end = run(func_8006B0F4);
        EXPECT_EQ(end, word == 0x08000000u ? "func_8006A2F0" : "func_8006A5E0");
        EXPECT_EQ(fakes().ticks, 8u);
        // Equal to the tick count: facing is renewed on every one of the eight frames, not just
        // once before the wait.
        EXPECT_EQ(count("func_8006D1CC"), 8u);
        EXPECT_FALSE(called("func_8006A128"));
    }
}

}  // namespace
