// Arena sections 6 and 9: section 6's division traps and the fighter's new
// x, its button pairs, the palette cycle; section 9's facing-chosen limit,
// its edge stop and the landing object's process.
#include <unistd.h>

#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Tests two arena sections that share one fixture: a sequence that moves the fighter to a new
// place on the screen and a palette cycle for section 6, then a throw, an edge stop and a landing
// object for section 9. Section 6's sequence is run through one helper that supplies the fighter's
// movement, while each test sets the opponent, width, divisor or buttons first. In section 9 a
// fake supplies the limit distances by writing two process words, and the throw leaves the fighter
// in +0x440, where the edge stop looks for it. Exact positions, call orders and a trap on division
// by zero are checked.
ZRV_FAKE(func_8000CA4C)
ZRV_FAKE(func_8000CB70)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_80001768)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_8000FD28)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8006CAD4)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE_NORETURN(func_80002C9C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProcess = 0x8012D328;
constexpr uint32_t kFighter = 0x8014C3F0;
constexpr uint32_t kOpponent = 0x8014C460;
constexpr uint32_t kObj = 0x8014C4D0;

class ArenaSections0609 : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(0x8014C31C) = kProcess;
        m.w(kProcess + 0x418) = kFighter;
        m.w(kProcess + 0x3BC) = kOpponent;
        m.hu(kProcess + 0x40C) = 1;
        m.w(0x8016994C) = kFighter;
        // The sequence takes the head off the free list, so the two-object list is laid again for
        // every case.
        m.w(0x80156A68) = kObj;
        m.w(kObj) = kObj + 0x70;
    }
    // Section 6's sequence with the fighter climbing at once and reaching
    // height 127 at the first wait of the drop.
    std::string run_sequence6() {
        // Floor and height are set here, but not the opponent's x or the fighter's width, which a
        // test must write after SetUp and before this call. Since the helper sets the wait handler
        // itself, a test should hook some other function.
        m.hu(kProcess + 0x3F8) = 300;
        m.hu(kFighter + 0x18) = 50;
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context* ctx) {
            if (ctx->r4 == 1) m.hu(kFighter + 0x18) = 127;
        });
        return c.run_to_exit(func_803F1028_s06);
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(ArenaSections0609, Section6NewXStaysAtOrRightOf102) {
    struct Case { int16_t opponent, layer; uint16_t x; };
    // The distance d is opponent minus layer. From 160 up the new x is d - 102, below that it is d
    // + 102, and the result is never under 102. So 200 gives d 160 and 58, raised to 102, while
    // 199 gives 159 + 102 = 261. For -100 the sum is 2, raised to 102.
    const Case cases[] = {
        {300, 40, 158}, {400, 40, 258}, {200, 40, 102}, {199, 40, 261}, {60, 40, 122}, {-100, 0, 102}, {100, 100, 102},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kOpponent + 0x14) = uint16_t(k.opponent);
        m.hu(0x8015D6D8) = uint16_t(k.layer);
        m.hu(kFighter + 0x28) = 0;  // no shift
        m.hu(kFighter + 0x4E) = 0x100;
        EXPECT_EQ(run_sequence6(), "func_8006D628");
        EXPECT_EQ(m.hu(kFighter + 0x14), k.x) << k.opponent;
    }
    // Fixed to the screen in list 0x80156A98; the free list's head taken
    // back off it; the player word holds the fighter again.
    EXPECT_EQ(m.w(kFighter + 0x24) & 1, 1u);
    EXPECT_EQ(m.w(0x80156A68), kObj + 0x70);
    EXPECT_EQ(m.w(0x8016994C), kFighter);
    EXPECT_EQ(fakes().calls_of("func_80001768").at(0).a[1], 0x80156A70u);
    EXPECT_EQ(fakes().calls_of("func_8000126C").at(0).a[1], 0x80156A98u);
    EXPECT_EQ(m.hu(kFighter + 0x18), 3840u);
    // The scale word is 0x01C001C0 during the move and has to be back at 0x01000100, full size on
    // both axes, when the sequence ends.
    EXPECT_EQ(m.w(kFighter + 0x4C), 0x01000100u);
}

// The divisor is the low half of the scale word 0x01C001C0 the sequence
// sets: 33 * 256 / 448 = 18, half 9, toward zero for a negative width.
TEST_F(ArenaSections0609, Section6ShiftsByHalfTheScaledWidth) {
    for (int16_t width : {33, -33}) {
        SetUp();
        m.hu(kOpponent + 0x14) = 300;
        m.hu(kFighter + 0x28) = uint16_t(width);
        EXPECT_EQ(run_sequence6(), "func_8006D628");
        // Without a shift x would be 300 - 102 = 198. A width of 33 takes off 9 and gives 189, and
        // -33 adds 9 and gives 207.
        EXPECT_EQ(m.hu(kFighter + 0x14), width > 0 ? 189u : 207u);
    }
}

// A divisor changed under the sequence (the stop before the division sets
// it here) reaches the guest's zero-divisor trap; -1 divides.
TEST_F(ArenaSections0609, Section6DivisionTraps) {
    struct Case { uint16_t divisor; bool trap; };
    for (const Case& k : {Case{0, true}, Case{0xFFFF, false}}) {
        SetUp();
        m.hu(kOpponent + 0x14) = 300;
        m.hu(kFighter + 0x28) = 10;
        // The sequence writes the scale word itself, so a divisor set before the run would be
        // lost. This call comes after that write and before the division.
        fakes().on("func_8003DB54", [this, k](uint8_t*, zrv_context*) { m.hu(kFighter + 0x4E) = k.divisor; });
        if (k.trap) {
            // EXPECT_EXIT runs the statement in a child process and matches only its standard
            // error. dup2 sends standard output there too, so the trap's message is found
            // whichever stream it uses, and the test program's own output stays as it was.
            EXPECT_EXIT((dup2(2, 1), run_sequence6()), testing::ExitedWithCode(1),
                        "Encountered break at original vram 0x803F12D8");
        } else {
            EXPECT_EQ(run_sequence6(), "func_8006D628");
            // 0xFFFF is taken as -1: 10 * 256 / -1 = -2560, half is -1280, and subtracting that
            // from 198 gives 1478.
            EXPECT_EQ(m.hu(kFighter + 0x14), uint16_t(198 + 1280));
        }
    }
}

TEST_F(ArenaSections0609, Section6ButtonPairsFireIndependently) {
    struct Case { uint16_t b1, b2; bool sound, routine; };
    // In these rows the sound comes when both words have 0x04. The routine runs where the first
    // word has 0x10, and the last row has one bit in each word that do not match, so neither
    // happens.
    const Case cases[] = {
        {0x14, 0x14, true, true}, {0x04, 0x14, true, false}, {0x10, 0x14, false, true}, {0x04, 0x10, false, false},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kOpponent + 0x14) = 300;
        m.hu(kFighter + 0x4E) = 0x100;
        m.hu(0x8014C376) = k.b1;
        m.hu(0x8014C374) = k.b2;
        run_sequence6();
        bool sound = false;
        // The sequence plays other sounds as well, so the whole record is searched for number 102.
        for (const FakeCall& s : fakes().calls_of("func_800054A8")) sound |= s.a[0] == 102;
        const auto routines = fakes().calls_of("func_8002A820");
        EXPECT_EQ(sound, k.sound);
        // One call to func_8002A820 is made whatever the buttons are, so the pressed routine shows
        // up as a second call, at index 1.
        EXPECT_EQ(routines.size(), k.routine ? 2u : 1u);
        if (k.routine) {
            EXPECT_EQ(routines[1].a[0], 52u);
            EXPECT_EQ(m.w(kProcess + 0x444), 29u);
        }
    }
}

TEST_F(ArenaSections0609, Section6PaletteCycleWrapsToTheFirstKey) {
    m.w(0x803F3B6C) = 0x800C1000;
    m.w(0x803F3B70) = 0x800C2000;
    // The zero word ends the key table and sends the cycle back to its first key.
    m.w(0x803F3B74) = 0;
    m.hu(0x80257764) = 7;
    // Each turn waits 12 ticks, so three turns use 36 and the wait of the fourth goes past 40.
    // That gives exactly four keys.
    fakes().tick_budget = 40;
    fakes().script("func_80002AD8", {11, 12, 13, 14});
    fakes().script("func_8006E490", {9, 9, 9, 9});
    c.prepare();
    EXPECT_THROW(func_803F0F60_s06(m.rdram(), &c.ctx()), TickBudgetExceeded);
    std::vector<uint32_t> keys, released;
    for (const FakeCall& k : fakes().calls_of("func_80002AD8")) keys.push_back(k.a[0]);
    for (const FakeCall& k : fakes().calls_of("func_80002C14")) released.push_back(k.a[0]);
    EXPECT_EQ(keys, (std::vector<uint32_t>{0x800C1000, 0x800C2000, 0x800C1000, 0x800C2000}));
    // A turn releases the slot held before it: first the 7 already at 0x80257764, then the slots
    // from earlier turns. Slot 14 is still held when the run stops.
    EXPECT_EQ(released, (std::vector<uint32_t>{7, 11, 12, 13}));
    EXPECT_EQ(fakes().calls_of("func_8005A88C").at(0).a[0], 12u);
}

// Facing right measures the right limit, facing left the left one; below
// 243 the floor drops 8 with animation 71, else 32 with animation 30.
TEST_F(ArenaSections0609, Section9ThrowByTheFacedLimit) {
    struct Case { uint16_t facing; uint32_t left, right; uint16_t floor; uint32_t anim; };
    // The limit on the side not faced always falls in the other range, so measuring the wrong side
    // would give the other floor and animation in every row.
    const Case cases[] = {
        {0x10, 300, 242, 292, 71}, {0x10, 100, 243, 268, 30}, {0, 242, 300, 292, 71}, {0, 243, 100, 268, 30},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kFighter + 0x50) = k.facing;
        m.hu(kProcess + 0x3F8) = 300;
        fakes().on("func_8006CAD4", [&](uint8_t*, zrv_context*) {
            m.w(kProcess + 0x434) = k.left;
            m.w(kProcess + 0x438) = k.right;
        });
        // Two objects are made, the first checked for its layer and the second for its height.
        fakes().script("func_8006DBC8", {kObj, kObj + 0x70});
        EXPECT_EQ(c.run_to_exit(func_803F1098_s09), "func_8006D628");
        EXPECT_EQ(m.hu(kProcess + 0x3F8), k.floor);
        const auto launch = fakes().calls_of("func_8006EC50").at(0);
        EXPECT_EQ(launch.a[1], 0xFFFCCCCDu);
        EXPECT_EQ(launch.a[2], 0xFFF5CCCDu);
        EXPECT_EQ(launch.stack[1], k.anim);
        EXPECT_EQ(m.w(kProcess + 0x440), kFighter);
        EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x803F0FA4u);
        EXPECT_EQ(m.hu(kObj + 0x1C), 100u);
        EXPECT_EQ(m.hu(kObj + 0x70 + 0x18), 208u);
    }
}

TEST_F(ArenaSections0609, Section9EdgeStop) {
    struct Case { uint32_t n, frames; };
    // The function waits n - 1 frames, 31 for an n of 32, and an n of 0 must not wrap round into a
    // very long wait.
    for (const Case& k : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{32, 31}}) {
        SetUp();
        m.w(kProcess + 0x440) = kFighter;
        c.call(func_803F1018_s09, {k.n});
        EXPECT_EQ(fakes().ticks, k.frames) << k.n;
    }
    struct Stop { uint32_t left, right; bool stops; };
    // A distance of 47 on either side stops the fighter and 48 does not. 0xFFFFFFF0 is -16 as a
    // signed value, and a negative distance does not count as near.
    for (const Stop& k : {Stop{47, 100, true}, Stop{100, 47, true}, Stop{48, 48, false}, Stop{0xFFFFFFF0, 100, false}}) {
        SetUp();
        m.w(kProcess + 0x440) = kFighter;
        m.w(kFighter + 0x0C) = 0x6666;
        fakes().on("func_8006CAD4", [&](uint8_t*, zrv_context*) {
            m.w(kProcess + 0x434) = k.left;
            m.w(kProcess + 0x438) = k.right;
        });
        c.call(func_803F1018_s09, {2});
        // Stopping clears the word at +0x0C, here 0x6666 or about 0.4 a frame; otherwise it must
        // come through unchanged.
        EXPECT_EQ(m.w(kFighter + 0x0C), k.stops ? 0u : 0x6666u) << k.left << " " << k.right;
    }
}

TEST_F(ArenaSections0609, Section9LandingObjectEndsItself) {
    m.w(kProcess + 0x418) = kObj;
    m.hu(kObj + 0x40) = 17;
    EXPECT_EQ(c.run_to_exit(func_803F0FA4_s09), "func_8005A69C");
    // The whole call record is compared, so the order is fixed: the palette slot is released and
    // the object taken out of its list before the process ends, because nothing runs after that
    // last call. No wait appears among the names.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_800054A8", "func_8000E59C", "func_80002C14",
                                                         "func_80001730", "func_8005A69C"}));
    EXPECT_EQ(fakes().calls.at(0).a[0], 182u);
    EXPECT_EQ(m.w(kProcess + 0x41C), 0x803F1400u);
    EXPECT_EQ(fakes().calls.at(2).a[0], 17u);
    EXPECT_EQ(fakes().calls.at(3).a[0], kObj);
    EXPECT_EQ(fakes().calls.at(3).a[1], 0x80156A70u);
}

}  // namespace
