// The reaction entries: every plain entry against its choice pair, and the
// entries that test first: the choice skipped or made, the decline after
// a choice that returns, and the throw answers by level and own code.
#include "reactions_fixture.h"

using namespace reactions;

namespace {

class Entries : public Reactions {};

// A plain entry makes one call, passes the opponent's code and its own pair, and gives back the
// choice's result unchanged. A wrong pair address would send the code to another reaction's
// routines, so each one is spelled out.
TEST_F(Entries, EveryPlainEntryHandsTheCodeAndItsPairToTheChoice) {
    const struct {
        zrv_func_t* entry;
        uint32_t pair;
    } table[] = {
        {func_80063C84, 0x800A98C4}, {func_80063F9C, 0x800A98EC}, {func_80063FD0, 0x800A98F4},
        {func_8006402C, 0x800A98FC}, {func_80064110, 0x800A9904}, {func_800641FC, 0x800A990C},
        {func_800642E0, 0x800A9914}, {func_80064458, 0x800A991C}, {func_8006456C, 0x800A9924},
        {func_80064638, 0x800A992C}, {func_800646DC, 0x800A9934}, {func_80064974, 0x800A993C},
        {func_80064AC0, 0x800A9944}, {func_8006599C, 0x800A99FC}, {func_800665DC, 0x800A9AE0},
        {func_800666B0, 0x800A9AE8}, {func_800667FC, 0x800A9AF0}, {func_800668E8, 0x800A9AF8},
        {func_800669A0, 0x800A9B00}, {func_800669D4, 0x800A9B08}, {func_80066A50, 0x800A9B10},
        {func_80066BFC, 0x800A9B18}, {func_80066C90, 0x800A9B20}, {func_80066D38, 0x800A9B28},
        {func_80066D6C, 0x800A9B30}, {func_80066DC0, 0x800A9B38}, {func_80067204, 0x800A9B40},
        // The character routines' entries.
        {func_800637D0, 0x800A9884}, {func_80063804, 0x800A988C}, {func_800638E4, 0x800A9894},
        {func_80063A1C, 0x800A98B4}, {func_80063B44, 0x800A98BC},
    };
    for (const auto& e : table) {
        fakes().reset();
        fakes().script("func_8006844C", {0x1234});
        EXPECT_EQ(c.call(e.entry), 0x1234u) << std::hex << e.pair;
        ASSERT_EQ(fakes().names(), std::vector<std::string>{"func_8006844C"});
        EXPECT_EQ(fakes().calls[0].a[0], kOpponentCode) << "zero-extended";
        EXPECT_EQ(fakes().calls[0].a[1], e.pair);
        // Restoring the budget is left to the choice: an entry that declined again here would undo
        // what the chosen routine set.
        EXPECT_TRUE(untouched()) << "a choice that returns leaves budget and table";
    }
}

// The distance counts on both sides: 76 and -76 ask the choice, 77 skips it. Unlike the plain
// entries, this one declines even after the choice returns.
TEST_F(Entries, TheShortChoiceBelow77ThenDeclines) {
    for (int16_t dx : {76, -76, 77}) {
        SetUp();
        at(dx);
        c.call(func_800673DC);
        EXPECT_EQ(fakes().calls_of("func_8006844C").size(), dx == 77 ? 0u : 1u) << dx;
        EXPECT_TRUE(declined()) << dx;
    }
}

TEST_F(Entries, TheOpponentsMoveGatesTheChoice) {
    // The move test runs as the opponent: its move slot's record.
    for (uint32_t fits : {kYes, kNo}) {
        for (zrv_func_t* entry : {func_80067330, func_8006745C}) {
            SetUp();
            m.hu(kB + fighter::kMoveSlot) = 3;
            // Slot 3 of the list of words is at +12, so the address handed to the move test shows
            // that the opponent's slot was used and not the owner's.
            m.w(kMoveList + 12) = 0x80395000;
            always("func_8003E620", fits);
            always("func_80061B2C", kNo);
            c.call(entry);
            const auto choices = fakes().calls_of("func_8006844C");
            ASSERT_EQ(choices.size(), fits == kYes ? 1u : 0u);
            EXPECT_EQ(fakes().calls_of("func_8003E620").at(0).a[0], 0x80395000u);
            // The move test switches the current process to the opponent; if it were not switched
            // back, the choice would work on the wrong fighter's record.
            EXPECT_EQ(m.w(addr::kProcessCurrent), kA) << "current again after the opponent's test";
            if (fits == kYes) {
                EXPECT_EQ(choices[0].a[1], entry == func_80067330 ? 0x800A9B48u : 0x800A9B58u);
                EXPECT_TRUE(untouched());
            } else {
                EXPECT_TRUE(declined());
            }
        }
    }
    // The opponent's back near an edge: the jump at it, no choice.
    SetUp();
    always("func_8003E620", kYes);
    always("func_80061B2C", kYes);
    // The edge test takes priority even though the move fits, so func_8006745C leaves through the
    // jump and never asks the choice.
    EXPECT_EQ(run(func_8006745C), "func_80060424");
    EXPECT_TRUE(fakes().calls_of("func_8006844C").empty());
}

// The direct answers need level 2 or more and own code 777. Then 56 gives the near one and 57 the
// far one, and -200 counts as 200. Level 1, or code 778, falls back on the choice.
TEST_F(Entries, TheThrowAnswerByLevelAndOwnCode) {
    struct Case {
        int16_t level;
        uint16_t own;
        int16_t dx;
        std::string end;
    } cases[] = {
        {1, 777, 40, "returned"}, {2, 778, 40, "returned"}, {2, 777, 56, "func_800601F4"},
        {2, 777, 57, "func_8006069C"}, {9, 777, -200, "func_8006069C"},
    };
    for (const Case& k : cases) {
        SetUp();
        m.h(kLevel) = k.level;
        m.hu(kA + fighter::kActionCode) = k.own;
        at(k.dx);
        EXPECT_EQ(run(func_80067584), k.end) << k.level << " " << k.own << " " << k.dx;
        const auto choices = fakes().calls_of("func_8006844C");
        EXPECT_EQ(choices.size(), k.end == "returned" ? 1u : 0u);
        if (!choices.empty()) { EXPECT_EQ(choices[0].a[1], 0x800A9B60u); }
    }
}

// Two own codes lead to a direct hand-over at level 3: 777 with no edge behind and 1287 with one.
// Otherwise the move test decides whether the choice is asked, and the entry declines in either
// case.
TEST_F(Entries, TheLateChoiceAfterTheCodeTestsThenDeclines) {
    struct Case {
        int16_t level;
        uint16_t own;
        uint32_t edge;  // the owner's back near an edge
        uint32_t fits;
        std::string end;
    } cases[] = {
        {3, 777, kNo, kYes, "exec 8005F618"}, {3, 1287, kYes, kYes, "exec 80061244"},
        {2, 777, kYes, kYes, "returned"}, {3, 778, kYes, kYes, "returned"}, {3, 778, kYes, kNo, "returned"},
    };
    for (const Case& k : cases) {
        SetUp();
        m.h(kLevel) = k.level;
        m.hu(kA + fighter::kActionCode) = k.own;
        always("func_80061B2C", k.edge);
        always("func_8003E620", k.fits);
        EXPECT_EQ(ends(func_80067748), k.end) << k.level << " " << k.own;
        const auto choices = fakes().calls_of("func_8006844C");
        if (k.end != "returned") {
            EXPECT_TRUE(choices.empty()) << "handed over before the choice";
            // A hand-over does not come back to the entry, so the checks on the choice and the
            // decline below do not apply.
            continue;
        }
        // Level and own code are tested before the edge. At level 2, or with code 778, the edge
        // test must not run, although its scripted answer is yes.
        EXPECT_TRUE(fakes().calls_of("func_80061B2C").empty()) << "the own code is not looked at";
        // With code 778 at level 3, a fitting move asks the choice once and one that does not fit
        // skips it; both then decline.
        EXPECT_EQ(choices.size(), k.fits == kYes ? 1u : 0u);
        if (!choices.empty()) { EXPECT_EQ(choices[0].a[1], 0x800A9B7Cu); }
        EXPECT_TRUE(declined());
    }
}

}  // namespace
