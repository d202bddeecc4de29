// The random generator, bit for bit: its state after seeding, the first
// values from a table of seeds, and how many steps each routine draws.
#include <gtest/gtest.h>

#include <array>

#include "call.h"
#include "game_memory.h"
#include "recompiled/funcs.h"

using namespace kit;

namespace {

// The generator's three signed halfwords as one value, so a test can compare all of them in a
// single check. The rows below show how a step moves them: x takes the old y, and y takes the
// value just returned.
struct State {
    int16_t x, y, n;
    bool operator==(const State&) const = default;
};

class Random : public testing::Test {
protected:
    State state() const { return {m.h(addr::kRngX), m.h(addr::kRngY), m.h(addr::kRngN)}; }
    void set_state(State s) {
        m.h(addr::kRngX) = s.x;
        m.h(addr::kRngY) = s.y;
        m.h(addr::kRngN) = s.n;
    }
    void seed(uint32_t a, uint32_t b) { c.call(func_8006E384, {a, b}); }
    // The call's result is cut back to the 16 bits a step produces, so negative values compare
    // directly with the table.
    int16_t step() { return int16_t(c.call(func_8006E3DC)); }

    GameMemory m;
    // Declared after the memory it is built on, since members are constructed in declaration
    // order.
    Caller c{m};
};

TEST_F(Random, SeedsAndTheirFirstValues) {
    // The seeded count in these rows is the signed product of both halves divided by 3, truncated
    // toward zero and cut to 16 bits: -5 * 7 = -35 gives -11, and 0x7FFF * 0x7FFF gives 357892096,
    // whose low half is 0.
    struct Case {
        uint32_t a, b;
        State seeded;
        std::array<int16_t, 6> values;
        State after;
    };
    const Case cases[] = {
        {1, 2, {1, 2, 0}, {60, 1864, -7703, 22677, -25956, 28824}, {-25956, 28824, 8}},
        {uint32_t(-5), 7, {-5, 7, -11}, {128, -3874, -11026, 26514, 16540, -13363}, {16540, -13363, -3}},
        {0x1234, 0x5678, {0x1234, 0x5678, -21814}, {19401, -6259, -29083, -25368, 19173, 20027}, {19173, 20027, -21806}},
        {0x7FFF, 0x7FFF, {32767, 32767, 0}, {33, 31670, -1222, 8612, -20996, -4087}, {-20996, -4087, 8}},
        {0xFFFFFFFF, 0xFFFFFFFF, {-1, -1, 0}, {33, -1107, 31210, 19685, -26554, -21557}, {-26554, -21557, 9}},
        // Only the low halves count: 0x18000 seeds as -32768.
        {0x18000, 3, {-32768, 3, -32768}, {92, -29911, 23112, -6155, 15622, -30199}, {15622, -30199, -32762}},
    };
    for (const Case& k : cases) {
        seed(k.a, k.b);
        EXPECT_EQ(state(), k.seeded) << k.a << "," << k.b;
        std::array<int16_t, 6> got{};
        for (int16_t& v : got) {
            v = step();
        }
        EXPECT_EQ(got, k.values) << k.a << "," << k.b;
        EXPECT_EQ(state(), k.after) << k.a << "," << k.b;
    }
    // Seeded with (1, 2): 60, 1864, -7703, then the counter stands at 3.
    seed(1, 2);
    step(), step(), step();
    // The count is not simply the number of steps: it is 3 here after three, but the first row
    // ends at 8 after six.
    EXPECT_EQ(m.h(addr::kRngN), 3);
}

TEST_F(Random, StepFromTheZeroState) {
    set_state({0, 0, 0});
    // An all-zero state does not get stuck: the step answers -1, which becomes the new y, and the
    // count moves by 2 instead of 1.
    EXPECT_EQ(step(), -1);
    EXPECT_EQ(c.ctx().r2, ~uint64_t(0));  // sign-extended
    EXPECT_EQ(state(), (State{0, -1, 2}));
}

TEST_F(Random, WordIsTheProductOfTwoStepsAndIsKept) {
    seed(1, 2);
    // Each word is the signed product of two successive steps of the first table row: 60 * 1864 =
    // 111840, then -7703 * 22677, then -25956 * 28824.
    const int32_t expect[] = {111840, -174680931, -748155744};
    for (int32_t e : expect) {
        EXPECT_EQ(int32_t(c.call(func_8006E454)), e);
        EXPECT_EQ(int32_t(m.w(addr::kRandomWord)), e);
    }
    EXPECT_EQ(m.h(addr::kRngN), 8);  // six steps
}

TEST_F(Random, BoundedSymmetricAndChance) {
    // From the seed (0x1234, 0x5678) the words are -121430859, 737777544,
    // 383977671 and 620006860: taken unsigned, mod 7 each gives 0, so the
    // bound 7 answers 1; their (>> 7) mod 1000 are 753, 887, 825, 803.
    seed(0x1234, 0x5678);
    EXPECT_EQ(c.call(func_8006E490, {7}), 1u);
    seed(0x1234, 0x5678);
    // A bound wider than 16 bits is used whole. The word is 4173536437 unsigned, its remainder by
    // 0x44000 is 72885 and the answer 72886; a bound cut to 0x4000 would answer 7350.
    EXPECT_EQ(c.call(func_8006E490, {0x44000}), uint32_t(uint32_t(-121430859) % 0x44000 + 1));
    seed(0x1234, 0x5678);
    // The symmetric routine is the bounded one with twice the range, shifted down: the remainder
    // by 200 is 37, so the result is 38 - 100 = -62.
    EXPECT_EQ(int32_t(c.call(func_8006E4DC, {100})), int32_t(uint32_t(-121430859) % 200 + 1) - 100);

    struct Chance {
        uint32_t chance;
        uint32_t expect;
    };
    // The first value of k is 753.
    const Chance chances[] = {{753, 0x4000}, {754, 0x8000}, {0, 0x4000}, {1000, 0x8000},
                              {0xFFFF, 0x8000}, {0x10000 + 754, 0x8000}, {0x10000, 0x4000}};
    for (const Chance& k : chances) {
        seed(0x1234, 0x5678);
        EXPECT_EQ(c.call(func_8006E50C, {k.chance}), k.expect) << std::hex << k.chance;
        EXPECT_EQ(m.h(addr::kRngN), -21812) << "two steps";
    }
}

TEST_F(Random, ZeroRangesDrawNothing) {
    seed(1, 2);
    m.w(addr::kRandomWord) = 0x5A5A5A5A;
    const State before = state();
    // A zero range returns before drawing, so both the state and the kept word must survive. A
    // bound of 1 has only one possible answer but still uses up two steps, which shifts every
    // later value.
    EXPECT_EQ(c.call(func_8006E490, {0}), 0u);
    EXPECT_EQ(c.call(func_8006E4DC, {0}), 0u);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(m.w(addr::kRandomWord), 0x5A5A5A5Au);
    EXPECT_EQ(c.call(func_8006E490, {1}), 1u);
    EXPECT_EQ(m.h(addr::kRngN), 2);  // two steps
}

TEST_F(Random, SymmetricRangeStaysInBounds) {
    seed(0x2468, 0x1357);
    for (int i = 0; i < 2000; ++i) {
        const int32_t n = 1 + i % 9;
        const int32_t v = int32_t(c.call(func_8006E4DC, {uint32_t(n)}));
        // The range is lopsided: a remainder of 0 to 2n - 1, plus 1, minus n, gives 1 - n up to n.
        // For n = 1 that is 0 or 1, and -n itself is never returned.
        ASSERT_GE(v, 1 - n);
        ASSERT_LE(v, n);
    }
}

}  // namespace
