// The character routines: transformations that may or may not happen,
// walks with their tests and the moves after them, the jump's height
// follow-up, the starters and the reactions by distance.
#include "reactions_fixture.h"

using namespace reactions;

namespace {

// Runs the character routines with their callees faked and checks the move each one ends in. Most
// follow one path: ask a question or start a walk with a budget and the address of a test, then
// pick the next move by distance or by an answer. Since the walk is a fake, the test passed to it
// is compared as an address and not run. The run helper gives the name of the function a routine
// ended in, while ends also spells out the address given to process_exec. Cases in one body call
// SetUp again to drop earlier calls and answers.
class Characters : public Reactions {};

// Each routine asks func_80050834 first. After a yes it goes straight into its transformation;
// after a no it takes a walk and continues as 8005F478.
TEST_F(Characters, ATransformationOnlyWhenItMayHappen) {
    const struct {
        zrv_func_t* routine;
        const char* into;
    } table[] = {
        {func_80063018, "func_80050038"}, {func_80063064, "func_8004FFF8"}, {func_800630B0, "func_800502D8"},
        {func_800630FC, "func_80050118"}, {func_80063148, "func_80050098"},
    };
    for (const auto& t : table) {
        SetUp();
        character(7);
        fakes().script("func_80050834", {kYes});
        EXPECT_EQ(run(t.routine), t.into);
        // Two calls: the question and the transformation.
        EXPECT_EQ(fakes().names().size(), 2u) << "nothing after the transformation";
        SetUp();
        character(7);
        fakes().script("func_80050834", {kNo});
        EXPECT_EQ(ends(t.routine), "exec 8005F478");
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80050834", "func_8005FC5C", "process_exec"}));
        // The second call is the walk, and its second argument is the test that may end it.
        EXPECT_EQ(fakes().calls[1].a[1], 0x80063444u);
        // The refused transformation must leave the character number untouched.
        EXPECT_EQ(m.hu(kOA + fobj::kCharacter), 7);
    }
}

// The rows come in pairs around a limit. func_80063194 lets the answer choose between two moves up
// to 152, but at 153 it takes func_80045050 even though the answer is yes; func_80063604 changes
// its move between 139 and 140.
TEST_F(Characters, WalksUntilATestThenAMove) {
    struct Case {
        zrv_func_t* routine;
        int16_t dx;
        uint32_t answer;  // func_80061B2C and func_8007F628
        const char* walk;
        // The address of the condition given to the walk, compared as a number.
        uint32_t test;
        std::string end;
        // First argument of the last call; 0 means it is not checked.
        uint32_t a0;
    } cases[] = {
        {func_800633E4, 10, kNo, "func_8005FC5C", 0x80063444, "exec 8005F478", 0},
        {func_8006332C, 10, kNo, "func_8005FC5C", 0x8006338C, "exec 8005F478", 0},
        {func_80063194, 152, kYes, "func_8005FC5C", 0x800636A4, "exec 8005F0DC", 0},
        {func_80063194, 152, kNo, "func_8005FC5C", 0x800636A4, "exec 8005F618", 0},
        {func_80063194, 153, kYes, "func_8005FC5C", 0x800636A4, "func_80045050", 20},
        {func_80063604, 139, kNo, "func_8005FC5C", 0x800636A4, "func_80068628", 0},
        {func_80063604, 140, kNo, "func_8005FC5C", 0x800636A4, "func_8004EE20", 0},
        {func_80063584, 10, kNo, "func_8005FBA8", 0x800635BC, "func_8004EEC0", 0},
        {func_800634A0, 10, kNo, "func_8005FBA8", 0x800634EC, "func_8004EEE0", 0},
        {func_800634A0, 10, kYes, "func_8005FBA8", 0x800634EC, "func_80068628", 0},
        {func_800636D0, 10, kNo, "func_8005FBA8", 0x80063788, "func_80045050", 28},
        {func_80063750, 10, kNo, "func_8005FBA8", 0x80063788, "func_80045050", 1},
    };
    for (const Case& k : cases) {
        SetUp();
        at(k.dx);
        // Both questions get the same answer, so a row need not say which of them its routine
        // asks.
        always("func_80061B2C", k.answer);
        always("func_8007F628", k.answer);
        EXPECT_EQ(ends(k.routine), k.end) << k.end << " " << k.dx;
        const auto walk = fakes().calls_of(k.walk);
        // An assertion that stops the test, because the next lines index the first walk and would
        // read past an empty list.
        ASSERT_EQ(walk.size(), 1u) << k.end;
        EXPECT_EQ(walk[0].a[0], 64u);
        EXPECT_EQ(walk[0].a[1], k.test);
        if (k.a0 != 0) { EXPECT_EQ(fakes().calls.back().a[0], k.a0); }
    }
}

TEST_F(Characters, TheJumpsHeightFollowUpAndTheStarters) {
    EXPECT_EQ(run(func_80063288), "func_80076DA0");
    // The jump is given the address of the follow-up, and the lines below call that follow-up
    // directly.
    EXPECT_EQ(fakes().calls.back().a[0], 0x800632B4u);
    // Height is the floor line minus y, as y grows downwards: 200 - 150 = 50 is not enough, 200 -
    // 149 = 51 is.
    m.hu(kA + fighter::kFloor) = 200;
    m.h(kOA + fobj::kY) = 150;
    EXPECT_EQ(c.call(func_800632B4), kNo) << "exactly 50 above";
    m.h(kOA + fobj::kY) = 149;
    EXPECT_EQ(ends(func_800632B4), "exec 8005F4C8");

    const struct {
        zrv_func_t* routine;
        const char* end;
        uint32_t a0;
    } starters[] = {
        {func_80063534, "func_80076F70", 49}, {func_8006355C, "func_80076F70", 7},
        {func_8006367C, "func_8004EE20", 0},  {func_80063708, "func_80045050", 26},
        {func_80063730, "func_80072020", 31},
    };
    for (const auto& s : starters) {
        // Clears the record so that the last call belongs to this starter.
        fakes().reset();
        EXPECT_EQ(run(s.routine), s.end);
        if (s.a0 != 0) { EXPECT_EQ(fakes().calls.back().a[0], s.a0); }
    }
}

// The range from the table is tested before the fixed limit of 76. With a range of 90 a distance
// of 90 still gives func_800601F4; with a range of 50 a distance of 76 falls to func_80061204, and
// 77 is too far for both.
TEST_F(Characters, TheLevelDistanceAndTheAttackChoice) {
    struct Case {
        uint16_t range;
        int16_t dx;
        std::string end;
    } cases[] = {
        {90, 90, "func_800601F4"}, {90, -90, "func_800601F4"}, {90, 91, "func_8005F478"},
        {50, 76, "func_80061204"}, {50, 77, "func_8005F478"},
    };
    for (const Case& k : cases) {
        SetUp();
        // Entry 3 of a table of halfwords, two bytes each.
        m.hu(0x800A989C + 2 * 3) = k.range;
        at(k.dx);
        EXPECT_EQ(run(func_80063838), k.end) << k.range << " " << k.dx;
    }
}

TEST_F(Characters, ReactionsByDistance) {
    // The slot chance declines; else farther than 159 the attack choice
    // first, else the stand with its floor test.
    chances(0x800A98CC, 0);
    c.call(func_80063954);
    EXPECT_TRUE(declined());
    for (int16_t dx : {160, 159}) {
        SetUp();
        // The same table as above, now with a chance that lets the reaction go ahead.
        chances(0x800A98CC, 1000);
        at(dx);
        EXPECT_EQ(run(func_80063954), "func_8005F478");
        // Both distances end in the same function, so the number of waits is what tells the two
        // paths apart.
        EXPECT_EQ(fakes().calls_of("func_8005FE30").size(), dx == 160 ? 0u : 1u);
    }
    // Reads the record left by the last pass, so 159 has to stay the last distance in the loop.
    EXPECT_EQ(fakes().calls_of("func_8005FE30").at(0).a[1], 0x80063918u);

    // func_80063A50: the own slot-4 move (no fit), then the opponent's move.
    struct Case {
        int16_t dx;
        uint32_t opponent_fits;
        std::string end;
    } cases[] = {
        {160, kYes, "returned"}, {159, kYes, "func_8005F478"}, {102, kYes, "func_80061038"}, {102, kNo, "returned"},
    };
    for (const Case& k : cases) {
        SetUp();
        at(k.dx);
        // The first answer is for the own move and the second for the opponent's, in the order the
        // routine asks.
        answers("func_8003E620", {kNo, k.opponent_fits});
        EXPECT_EQ(run(func_80063A50), k.end) << k.dx;
        // The count shows how far the routine got: at 160 it asks nothing, at 159 it stops after
        // its own move, at 102 it asks about both.
        EXPECT_EQ(fakes().calls_of("func_8003E620").size(), k.dx == 160 ? 0u : k.dx == 159 ? 1u : 2u);
        if (k.end == "returned") { EXPECT_TRUE(declined()); }
    }
    // A fitting slot-4 move hands over first.
    SetUp();
    at(50);
    answers("func_8003E620", {kYes});
    // One yes is enough here, as the routine leaves before asking about the opponent's move.
    EXPECT_EQ(ends(func_80063A50), "exec 8006069C");

    for (int16_t dx : {103, 102}) {
        SetUp();
        at(dx);
        always("func_8003E620", kNo);
        // With no move fitting, the distance alone decides, and the limit lies between 102 and
        // 103.
        EXPECT_EQ(run(func_80063B78), dx == 103 ? "func_8005F478" : "func_80063BE0");
    }
}

}  // namespace
