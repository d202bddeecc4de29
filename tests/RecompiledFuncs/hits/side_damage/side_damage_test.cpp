// Damage to a player side: the reductions in order, the health, the result
// and the once-per-side low-health warning.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Tests func_8003EB54, which takes a side number and a pointer to a damage amount, reduces the
// amount, writes it back and subtracts it from that side's health. It returns 0x8000 when the
// damage is more than the health left and 0x4000 otherwise. A health that drops low starts a
// warning process through func_8002A820, the one faked callee, and a bit per side in 0x802575FC
// keeps it from starting twice.
ZRV_FAKE(func_8002A820)

namespace {

constexpr uint32_t kP1 = 0x80390000;
constexpr uint32_t kP2 = 0x80391000;
constexpr uint32_t kAmount = 0x80392000;
constexpr uint32_t kWarning = 0x80393000;

class Damage : public testing::Test {
protected:
    // Run again for each case, so the side that is not hit is back at 166 when it is compared.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kPlayer1Object) = kP1;
        m.w(addr::kPlayer2Object) = kP2;
        m.hu(0x8016998C) = 166;
        m.hu(0x80169C60) = 166;
    }
    GameMemory m;
    Caller c{m};
};

// Divisions round down. Both guards raise a result of 0 to 1, even for an amount of 0, but the
// character reduction does not. With both guard bits set just the strong one applies: 17 / 4 = 4.
// The last row goes 40 to 30, 30 / 4 = 7, 7 / 2 = 3, and 3 * 3 / 2 = 4, so another order could
// give another result. Reaching exactly 0 still returns 0x4000.
TEST_F(Damage, ReductionsHealthAndResult) {
    struct Case {
        const char* what;
        uint32_t side;
        uint16_t health, amount;
        uint16_t character = 0;
        uint32_t flags = 0;         // the defender's +0x24
        bool halving = false, boost = false;
        uint16_t dealt, left;
        uint32_t v0;
    };
    const Case cases[] = {
        {"plain", 1, 10, 4, 0, 0, false, false, 4, 6, 0x4000},
        {"to exactly 0", 0, 4, 4, 0, 0, false, false, 4, 0, 0x4000},
        {"below 0", 0, 3, 4, 0, 0, false, false, 4, 0, 0x8000},
        {"character 31", 0, 100, 10, 31, 0, false, false, 7, 93, 0x4000},
        {"character 30, amount 1: no floor", 0, 100, 1, 30, 0, false, false, 0, 100, 0x4000},
        {"strong guard 3", 0, 100, 3, 0, 0x1000, false, false, 1, 99, 0x4000},
        {"strong guard 0", 0, 100, 0, 0, 0x1000, false, false, 1, 99, 0x4000},
        {"strong guard 17", 0, 100, 17, 0, 0x1800, false, false, 4, 96, 0x4000},
        {"guard 1", 0, 100, 1, 0, 0x0800, false, false, 1, 99, 0x4000},
        {"guard 9", 1, 100, 9, 0, 0x0800, false, false, 4, 96, 0x4000},
        {"halving", 1, 100, 9, 0, 0, true, false, 4, 96, 0x4000},
        {"boost", 1, 100, 9, 0, 0, false, true, 13, 87, 0x4000},
        {"all in order", 0, 100, 40, 30, 0x1000, true, true, 4, 96, 0x4000},  // 30, 7, 3, 4
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        m.hu(k.side ? 0x80169C60 : 0x8016998C) = k.health;
        m.hu(k.side ? 0x80169C20 : 0x8016997C) = k.character;
        m.w((k.side ? kP2 : kP1) + 0x24) = k.flags;
        m.hu(k.side ? 0x80169FA0 : 0x80169F98) = k.halving;
        m.h(k.side ? 0x80169998 : 0x8016999A) = k.boost;  // swapped against the row
        m.hu(kAmount) = k.amount;
        // Both sides' warning bits already set.
        m.hu(0x802575FC) = 3;  // no warnings here
        EXPECT_EQ(c.call(func_8003EB54, {k.side, kAmount}), k.v0);
        // The amount is written back after the reductions but not cut to the health: 4 against a
        // health of 3 stays 4.
        EXPECT_EQ(m.hu(kAmount), k.dealt);
        EXPECT_EQ(m.hu(k.side ? 0x80169C60 : 0x8016998C), k.left);
        EXPECT_EQ(m.hu(k.side ? 0x8016998C : 0x80169C60), 166u) << "the other side";
    }
}

// Side 0 is passed both times, so the second round shows that the other side's empty health also
// stops the damage.
TEST_F(Damage, AHealthAlreadyZeroChangesNothing) {
    for (uint32_t zero : {0x8016998Cu, 0x80169C60u}) {
        SetUp();
        m.hu(zero) = 0;
        m.hu(kAmount) = 9;
        EXPECT_EQ(c.call(func_8003EB54, {0, kAmount}), 0x8000u);
        EXPECT_EQ(m.hu(kAmount), 9u);
        EXPECT_EQ(m.hu(zero == 0x8016998C ? 0x80169C60 : 0x8016998C), 166u);
        EXPECT_TRUE(fakes().calls.empty());
    }
}

TEST_F(Damage, LowHealthWarningOncePerSide) {
    // Two different records, so that each side's warning can be checked for its own value.
    fakes().script("func_8002A820", {kWarning, kWarning + 0x100});
    // 10 - 4 = 6 is low enough to warn. The next hit leaves 5, also low, but side 1's bit is set
    // by then.
    m.hu(0x80169C60) = 10;
    m.hu(kAmount) = 4;
    c.call(func_8003EB54, {1, kAmount});
    ASSERT_EQ(fakes().calls_of("func_8002A820").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8002A820")[0].a[0], 39u);
    EXPECT_EQ(m.w(kWarning + 0x444), 2u);
    EXPECT_EQ(m.hu(0x802575FC), 2u);
    m.hu(kAmount) = 1;
    c.call(func_8003EB54, {1, kAmount});
    EXPECT_EQ(m.hu(0x80169C60), 5u);
    EXPECT_EQ(fakes().calls_of("func_8002A820").size(), 1u);
    // Side 0's own bit.
    m.hu(0x8016998C) = 7;
    // The amount is still 1, so 7 drops to 6. Side 0 adds bit 1 to the 2 already there, and its
    // warning gets 1 where side 1's got 2.
    c.call(func_8003EB54, {0, kAmount});
    EXPECT_EQ(m.hu(0x802575FC), 3u);
    EXPECT_EQ(m.w(kWarning + 0x100 + 0x444), 1u);
}

}  // namespace
