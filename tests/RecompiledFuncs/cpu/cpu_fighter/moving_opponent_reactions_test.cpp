// The reaction to a moving opponent: the gate by level, counter and
// chance, the standing opponent, the answers while it comes nearer, the
// distance bands near an edge, the step and the openers by character.
#include <cstdlib>
#include <set>

#include "reactions_fixture.h"
#include "zrv/overlays.h"

using namespace reactions;

namespace {

// The gate compares this with 10: at level 1, a count of 11 passes without a draw, while 10 has to
// draw.
constexpr uint32_t kCounter = 0x80156A66;
constexpr uint32_t kReactChance = 0x800A97CC;
// One word for each character number: character 13's entry is at 0x800A97F4 + 52 = 0x800A9828. A
// zero entry leaves the reaction to its own distance tests.
constexpr uint32_t kOwnRoutines = 0x800A97F4;
constexpr uint32_t kReturning = 0x80410000;

// Starts from a state in which the gate passes without a draw: level 1 with the counter at 11. The
// opponent is moving and both scripted tests answer no, so each test sets just what it varies.
class Moving : public Reactions {
protected:
    void SetUp() override {
        Reactions::SetUp();
        m.h(kLevel) = 1;
        m.hu(kCounter) = 11;
        m.w(kOB + fobj::kVelX) = 0x10000;
        // Set as already answered, so that a reaction which clears the code leaves a visible
        // change.
        m.hu(kA + fighter::kLastReactionCode) = kOpponentCode;
        always("func_80061878", kNo);
        always("func_80061B2C", kNo);
    }
};

// Level 1 with counter 11 passes with no draw. Level 0, or a counter of 10, costs one draw against
// the chance, where 0 fails and 1000 passes. A high level does not make up for a low counter:
// level 9 with 10 still draws.
TEST_F(Moving, TheGateByLevelCounterAndChance) {
    struct Case {
        int16_t level;
        uint16_t counter;
        uint16_t chance;
        bool acts;
        int draws;
    } cases[] = {
        {0, 50, 0, false, 1}, {0, 50, 1000, true, 1}, {1, 11, 0, true, 0}, {1, 10, 0, false, 1}, {9, 10, 1000, true, 1},
    };
    for (const Case& k : cases) {
        SetUp();
        m.h(kLevel) = k.level;
        m.hu(kCounter) = k.counter;
        chances(kReactChance, k.chance);
        m.w(kOB + fobj::kVelX) = 0;  // acting then clears the code
        EXPECT_EQ(draws([&] { c.call(func_8006282C); }), k.draws) << k.level << " " << k.counter;
        // The reaction declines whether or not it acts, so the cleared code on the next line is
        // what tells the two apart.
        EXPECT_TRUE(declined());
        EXPECT_EQ(m.hu(kA + fighter::kLastReactionCode), k.acts ? 0 : kOpponentCode) << k.level << " " << k.counter;
    }
}

TEST_F(Moving, OnTheTickAStandingOpponentsCodeTriggersAgain) {
    // Character 0 answers the opponent's code with this reaction.
    zrv::overlays::add_loaded_function(int32_t(0x8006282C), func_8006282C);
    // The lookup takes three steps: the character picks a table, the code's high byte a page, its
    // low byte the routine. A code of 0x0102 would read the page at 0x80386004 and then the
    // routine at that page + 8.
    m.w(0x800A96D4) = 0x80386000;
    m.w(0x80386000 + 4 * (kOpponentCode >> 8)) = 0x80387000;
    m.w(0x80387000 + 4 * (kOpponentCode & 0xFF)) = 0x8006282C;
    m.hu(kA + fighter::kLastReactionCode) = 0;
    // Each tick that calls the reaction saves the running budget first.
    auto reacted = [&](uint32_t budget) {
        m.w(kA + fighter::kBudget) = budget;
        c.call(func_80062714);
        return m.w(kA + fighter::kSavedBudget) == budget && m.w(kA + fighter::kBudget) == budget;
    };
    m.w(kOB + fobj::kVelX) = 0;
    for (uint32_t budget : {100u, 101u, 102u}) {
        EXPECT_TRUE(reacted(budget)) << budget;
        EXPECT_EQ(m.hu(kA + fighter::kLastReactionCode), 0);
    }
    // Moving, with the gate failing: once only.
    m.h(kLevel) = 0;
    // With level 0 and chance 0 the gate fails and the code is kept. The tick with 104 then sees a
    // code it has already answered, and the saved budget stays at 103.
    chances(kReactChance, 0);
    m.w(kOB + fobj::kVelX) = 0x10000;
    EXPECT_TRUE(reacted(103));
    EXPECT_FALSE(reacted(104));
    EXPECT_EQ(m.hu(kA + fighter::kLastReactionCode), kOpponentCode);
}

// For character 0 the answer changes between 101 and 114 and stops at 115, while character 13
// already gets the farther answer at 101. A nonzero routine entry is called before these bands
// count, as for character 4 at -300.
TEST_F(Moving, AnOpponentComingNearer) {
    zrv::overlays::add_loaded_function(int32_t(kReturning), [](uint8_t* rdram, zrv_context* ctx) {
        fakes().enter("own routine", rdram, ctx);
        fakes().leave("own routine", ctx);
    });
    struct Case {
        int16_t own;
        int16_t dx;
        int32_t vel_y;
        uint32_t routine;
        std::string end;
    } cases[] = {
        {0, 30, 1, kReturning, "returned"},  // falling: nothing
        {0, 101, 0, 0, "exec 8006070C"},     {13, 101, 0, 0, "exec 80060608"},
        {0, 114, -5, 0, "exec 80060608"},    {0, 115, 0, 0, "returned"},
        {4, -300, 0, kReturning, "returned"},
    };
    for (const Case& k : cases) {
        SetUp();
        always("func_80061878", kYes);
        character(k.own);
        at(k.dx);
        m.w(kOB + fobj::kVelY) = uint32_t(k.vel_y);
        m.w(kOwnRoutines + 4 * uint32_t(k.own)) = k.routine;
        EXPECT_EQ(ends(func_8006282C), k.end) << k.own << " " << k.dx;
        if (k.end == "returned") {
            EXPECT_TRUE(declined());
            // The vertical speed is tested before the routine is called: the first case has a
            // routine, but a speed of 1 keeps it from running.
            EXPECT_EQ(fakes().calls_of("own routine").size(), k.routine != 0 && k.vel_y <= 0 ? 1u : 0u) << k.dx;
        }
    }
}

// Near an edge the bands are up to 56, 57 to 107, and 153 or more; 108 to 152 has its own test
// below. Away from an edge they are up to 75, 76 to 139, and nothing from 140. The -400 case shows
// that the side does not matter.
TEST_F(Moving, DistanceBandsNearAnEdgeAndTheStep) {
    struct Case {
        uint32_t edge;
        int16_t dx;
        std::string end;
    } cases[] = {
        {kYes, 56, "exec 800606E4"}, {kYes, 57, "exec 8005F0DC"},  {kYes, 107, "exec 8005F0DC"},
        {kYes, 153, "exec 8005F478"}, {kYes, -400, "exec 8005F478"},
        {kNo, 75, "func_8005F0DC"},   {kNo, 76, "exec 800629E4"},  {kNo, 139, "exec 800629E4"},
        {kNo, 140, "returned"},
    };
    for (const Case& k : cases) {
        SetUp();
        always("func_80061B2C", k.edge);
        at(k.dx);
        EXPECT_EQ(ends(func_8006282C), k.end) << k.dx;
        const auto stand = fakes().calls_of("func_8005FE30");
        // Just the far band near an edge waits first, for 64 with the test at 0x80062F98.
        EXPECT_EQ(stand.size(), k.edge == kYes && std::abs(k.dx) >= 153 ? 1u : 0u) << k.dx;
        if (!stand.empty()) {
            EXPECT_EQ(stand[0].a[0], 64u);
            EXPECT_EQ(stand[0].a[1], 0x80062F98u);
        }
        if (k.end == "returned") { EXPECT_TRUE(declined()); }
    }
}

TEST_F(Moving, TheMiddleBandDrawsOnceBetweenAttackAndWalk) {
    std::set<std::string> seen;
    for (uint32_t seed = 1; seed < 40 && seen.size() < 2; ++seed) {
        SetUp();
        c.call(func_8006E384, {seed, 5});
        always("func_80061B2C", kYes);
        // Odd and even seeds take the two ends of the band, so 108 and 152 are both checked
        // against the same pair of answers.
        at(seed % 2 ? 108 : 152);
        uint16_t budget = 0;
        // The first argument points to a halfword, so it is read while the call is running, before
        // the caller can reuse that memory.
        fakes().on("func_8005EB2C", [&](uint8_t* rdram, zrv_context* ctx) {
            budget = zrv::mem_hu(rdram, uint32_t(ctx->r4));
        });
        std::string end;
        EXPECT_EQ(draws([&] { end = ends(func_8006282C); }), 1);
        seen.insert(end);
        if (end == "func_80068628") {
            const auto walk = fakes().calls_of("func_8005EB2C");
            ASSERT_EQ(walk.size(), 1u);
            EXPECT_EQ(budget, 128);
            EXPECT_EQ(walk[0].a[1], 128u);
        } else {
            EXPECT_EQ(end, "exec 8005F478");
        }
    }
    EXPECT_EQ(seen.size(), 2u) << "both answers drawn";
}

// Both characters matter: 21 starts routine 6 against 0 but hands over against 18, and 5 starts 25
// against 19. Against 0, character 5 with a certain draw starts 49.
TEST_F(Moving, OpenersByCharacter) {
    struct Case {
        int16_t own, opponent;
        uint16_t chance5;
        std::string end;
        uint32_t routine;
    } cases[] = {
        {21, 18, 0, "exec 8005F11C", 0}, {21, 0, 0, "func_80076F70", 6}, {5, 0, 1000, "func_80076F70", 49},
        {5, 19, 0, "func_80076F70", 25}, {13, 0, 0, "func_80076F70", 22}, {0, 23, 0, "exec 8005F11C", 0},
        {3, 16, 0, "exec 8005F478", 0},
    };
    for (const Case& k : cases) {
        SetUp();
        character(k.own);
        m.hu(kOB + fobj::kCharacter) = uint16_t(k.opponent);
        chances(0x800A97E0, k.chance5);
        EXPECT_EQ(ends(func_800629E4), k.end) << k.own << " " << k.opponent;
        if (k.routine != 0) { EXPECT_EQ(fakes().calls_of("func_80076F70").at(0).a[0], k.routine); }
    }
    // The small starters.
    EXPECT_EQ(run(func_80062AE0), "func_80076F70");
    EXPECT_EQ(fakes().calls.back().a[0], 40u);
    EXPECT_EQ(run(func_80062BE4), "func_80045050");
    EXPECT_EQ(fakes().calls.back().a[0], 37u);
    EXPECT_EQ(run(func_80062D90), "func_80060608");
    EXPECT_EQ(fakes().calls_of("func_8005EC4C").at(0).a[0], 48u);
    EXPECT_EQ(fakes().calls_of("func_8005EC4C").at(0).a[1], 89u);
}

TEST_F(Moving, TheRandomListEndsTheAction) {
    zrv::overlays::add_loaded_function(int32_t(kReturning), [](uint8_t* rdram, zrv_context* ctx) {
        fakes().enter("listed", rdram, ctx);
        fakes().leave("listed", ctx);
    });
    // One listed routine that returns: it must run exactly once, and the action must still end
    // through func_8004C13C afterwards.
    m.hu(0x800A986C + 2) = 1;
    m.w(0x800A986C + 4) = kReturning;
    EXPECT_EQ(run(func_80062FF4), "func_8004C13C");
    EXPECT_EQ(fakes().calls_of("listed").size(), 1u);
}

}  // namespace
