// The symbol row: building the frame and six slots, raising press flags,
// stepping symbols both ways with the wrap, and a null row doing nothing;
// the intro's code entry process building its panel and digits and
// stepping each player's three positions every tick.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives the symbol row and the intro's digit entry with image records, mask and flag tables laid
// out in emulated memory. Button changes raise one halfword flag per position; the stepping
// functions then read the flags and the held buttons, move the symbol, and store it in the object,
// the symbol array and a marker. The current process record carries the state between these calls:
// a position counter at +0x420, the direction at +0x42C and the object last handled at +0x418.
// Fakes hand out prepared object records, so the tests know which object each recorded call should
// name.
ZRV_FAKE(func_8006EFA0)
ZRV_FAKE(func_8006C9F8)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_80031578)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)

namespace {

constexpr uint32_t kMain = 0x80156A70, kSymbols = 0x8015D660, kButtons = 0x8014C374;
constexpr uint32_t kMasks = 0x800A7518, kFlagTable = 0x800A74F0, kImages = 0x803F190C;
constexpr uint32_t kFlags = 0x80257738;
// The addresses are two bytes apart except between symbols 5 and 6, where 0x8012C67A is followed
// by 0x8012C680, so a marker can't be computed as base plus 2 * n.
constexpr uint32_t kMarks[10] = {0x8012C670, 0x8012C672, 0x8012C674, 0x8012C676, 0x8012C678,
                                 0x8012C67A, 0x8012C680, 0x8012C682, 0x8012C684, 0x8012C686};
const uint32_t kProc = process_record(4);

// Each image record gets values derived from its number n, so an address or word seen in a fake's
// arguments tells which symbol's record was used.
class CodeRow : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        for (uint32_t n = 0; n < 10; ++n) {
            const uint32_t record = 0x80310000 + 0x20 * n;
            m.w(kImages + 4 * n) = record;
            m.w(record) = 0x80400000 + n;  // image data key
            m.hu(record + 4) = 12;         // height
            m.hu(record + 6) = uint16_t(14 + n);
            m.w(record + 0x0C) = 0x80500000 + n;
        }
        for (uint32_t i = 0; i < 6; ++i) {
            // Position i answers to bit i, and its flag is reached through a pointer in the table,
            // not by a fixed offset.
            m.w(kMasks + 4 * i) = 1u << i;
            m.w(kFlagTable + 4 * i) = kFlags + 2 * i;
        }
    }
    // A frame and six slots linked through +0x04, with these symbols.
    uint32_t write_row(const std::vector<int16_t>& symbols) {
        const uint32_t frame = object_record(1);
        uint32_t previous = frame;
        for (uint32_t i = 0; i < 6; ++i) {
            const uint32_t slot = object_record(2 + i);
            m.w(previous + 4) = slot;
            m.h(slot + 0x42) = symbols[i];
            // A different value for each slot, so that the third argument of func_8000E61C shows
            // which slot a call was made for.
            m.hu(slot + 0x50) = uint16_t(0x30 + i);
            previous = slot;
        }
        // The zero link ends the row; a rerun of the fixture does not clear old links.
        m.w(previous + 4) = 0;
        return frame;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(CodeRow, TheRowIsAFrameAndSixSlotsTwoApart) {
    const uint32_t frame = object_record(1);
    fakes().script("func_8006EFA0", {frame});
    // Stands in for the centring call by storing a left edge of 101, from which the slot positions
    // below are counted.
    fakes().on("func_8006C9F8", [this](uint8_t*, zrv_context* ctx) { m.h(uint32_t(ctx->r4) + 0x14) = 101; });
    std::vector<uint32_t> slots;
    for (uint32_t i = 0; i < 6; ++i) {
        slots.push_back(object_record(2 + i));
        // The slots start with values that differ from the expected ones where it matters: symbol
        // 7 must become 0, and 0xFFFF at +0x52 must reach func_80080538 before its result replaces
        // it.
        m.w(slots.back() + 0x5C) = 0x803F8B04;
        m.hu(slots.back() + 0x52) = 0xFFFF;
        m.hu(slots.back() + 0x4A) = 14;
        m.h(slots.back() + 0x42) = 7;
    }
    fakes().script("func_8006DBC8", {slots[0], slots[1], slots[2], slots[3], slots[4], slots[5]});
    fakes().script("func_80080538", {3, 4, 5, 6, 7, 8});
    EXPECT_EQ(c.call(func_80036878, {200}), frame);

    const FakeCall box = fakes().calls_of("func_8006EFA0")[0];
    EXPECT_EQ(box.a[0], 31u);
    EXPECT_EQ(box.a[1], 116u);
    EXPECT_EQ(box.a[2], 18u);
    EXPECT_EQ(m.h(frame + 0x18), 200);
    EXPECT_EQ(fakes().calls_of("func_8006C9F8")[0].a[1], 159u);
    const auto inserts = fakes().calls_of("func_8000126C");
    ASSERT_EQ(inserts.size(), 7u);
    EXPECT_EQ(inserts[0].a[0], frame);
    for (uint32_t i = 0; i < 6; ++i) {
        const uint32_t s = slots[i];
        EXPECT_EQ(inserts[1 + i].a[0], s);
        EXPECT_EQ(inserts[1 + i].a[1], kMain);
        const FakeCall made = fakes().calls_of("func_8006DBC8")[i];
        EXPECT_EQ(made.a[0], 0x80310000u);
        EXPECT_EQ(made.a[1], 0x803F8B04u);
        EXPECT_EQ(made.stack[0], 1u);
        const FakeCall load = fakes().calls_of("func_80080538")[i];
        EXPECT_EQ(load.a[0], 0x803F8B04u);
        EXPECT_EQ(load.a[1], 0x80400000u);
        EXPECT_EQ(load.a[2], 0xFFFFu);
        EXPECT_EQ(load.a[3], 1u);
        EXPECT_EQ(m.hu(s + 0x52), 3 + i);
        // The first slot sits 2 right of the frame's edge at 101, and each next one is a width of
        // 14 plus a gap of 2 further on: 103, 119, up to 183.
        EXPECT_EQ(m.h(s + 0x14), int16_t(103 + 16 * i)) << i;
        EXPECT_EQ(m.w(s + 0x24) & 1, 1u);
        EXPECT_EQ(m.h(s + 0x28), 14);
        EXPECT_EQ(m.h(s + 0x2A), 12);
        EXPECT_EQ(m.h(s + 0x42), 0);
        // The frame is the head of the chain, so slot 0 hangs from it and the others from their
        // predecessor.
        EXPECT_EQ(m.w((i == 0 ? frame : slots[i - 1]) + 4), s);
    }
    EXPECT_EQ(m.w(slots[5] + 4), 0u);
    EXPECT_EQ(m.w(kProc + 0x440), frame);
    EXPECT_EQ(m.w(kProc + 0x41C), slots[5]);
    EXPECT_EQ(m.hu(kProc + 0x3F4), 0);
}

TEST_F(CodeRow, AFlagIsRaisedWhenMaskedBitsChangeAndWereSetBefore) {
    struct Case {
        uint32_t now, before;
        std::vector<uint16_t> flags;
    };
    // A flag needs a bit that was set before and is clear now. In the last case 0x3C has bits 2 to
    // 5 set and 0x10 keeps bit 4, so bits 2, 3 and 5 raise their flags while bit 4 counts as held.
    const Case cases[] = {
        {0x00, 0x01, {1, 0, 0, 0, 0, 0}},   // released
        {0x01, 0x00, {0, 0, 0, 0, 0, 0}},   // pressed: not yet
        {0x03, 0x03, {0, 0, 0, 0, 0, 0}},   // held
        {0x10, 0x3C, {0, 0, 1, 1, 0, 1}},   // several at once
    };
    for (const Case& k : cases) {
        for (uint32_t i = 0; i < 6; ++i) {
            m.hu(kFlags + 2 * i) = 0;
        }
        c.call(func_800365E4, {k.now, k.before});
        for (uint32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(m.hu(kFlags + 2 * i), k.flags[i]) << k.now << " " << k.before << " slot " << i;
        }
    }
}

TEST_F(CodeRow, FlaggedSlotsStepAndWrapBothWays) {
    struct Case {
        const char* name;
        uint32_t buttons;
        std::vector<int16_t> before, after;
    };
    // Forward turns 9 into 0 and backward turns 0 into 9. The button word holds player 1 in its
    // low half and player 2 in its high half, so 0x1000 and 0x10000000 are the same button, and
    // either one reverses the whole row.
    const Case cases[] = {
        {"forward", 0, {9, 3, 0, 5, 8, 1}, {0, 4, 1, 5, 9, 2}},
        {"player 1 holds 0x1000", 0x1000, {9, 3, 0, 5, 8, 1}, {8, 2, 9, 5, 7, 0}},
        {"player 2 holds 0x1000", 0x10000000, {9, 3, 0, 5, 8, 1}, {8, 2, 9, 5, 7, 0}},
    };
    for (const Case& k : cases) {
        SetUp();
        const uint32_t frame = write_row(k.before);
        for (uint32_t i = 0; i < 6; ++i) {
            m.hu(kFlags + 2 * i) = i == 3 ? 0 : 1;  // slot 3 not pressed
            // 0xEEEE is no symbol, so it shows whether the stepping wrote to this position.
            m.hu(kSymbols + 2 * i) = 0xEEEE;
        }
        m.w(kButtons) = k.buttons;
        c.call(func_80036A2C, {frame});

        // The counter moves on for the unflagged slot too: six slots walked, five redrawn.
        EXPECT_EQ(m.w(kProc + 0x420), 6u) << k.name;
        const auto palettes = fakes().calls_of("func_8006D5DC");
        const auto frames = fakes().calls_of("func_8000E61C");
        ASSERT_EQ(palettes.size(), 5u) << k.name;
        // Counts the redraws apart from i, because slot 3 makes no calls and the records after it
        // move up by one.
        size_t call = 0;
        for (uint32_t i = 0; i < 6; ++i) {
            const uint32_t slot = object_record(2 + i);
            const int16_t n = k.after[i];
            EXPECT_EQ(m.h(slot + 0x42), n) << k.name << i;
            if (i == 3) {
                EXPECT_EQ(m.hu(kSymbols + 6), 0xEEEE) << k.name;
                continue;
            }
            EXPECT_EQ(m.h(kSymbols + 2 * i), n) << k.name << i;
            EXPECT_EQ(m.h(kMarks[n]), n) << k.name << i;
            // The palette word comes from +0x0C of the new symbol's image record, and the frame
            // call gets the record itself, so both must be looked up after the step.
            EXPECT_EQ(palettes[call].a[0], 0x80500000u + n) << k.name << i;
            EXPECT_EQ(palettes[call].a[1], slot) << k.name << i;
            EXPECT_EQ(frames[call].a[0], 1u);
            EXPECT_EQ(frames[call].a[1], 0x80310000u + 0x20 * n) << k.name << i;
            EXPECT_EQ(frames[call].a[2], 0x30u + i) << k.name << i;
            ++call;
        }
        EXPECT_EQ(m.w(kProc + 0x418), object_record(7)) << k.name;
    }
}

TEST_F(CodeRow, TheIntroDigitsStepOnlyOnTheirFlagsAndWrap) {
    struct Case {
        uint32_t buttons, mask;
        std::vector<uint32_t> before, after;
    };
    // Here the caller's mask picks the player who sets the direction. In the last case player 2's
    // button is held but the mask is player 1's, so the digits still go forward and 9 wraps to 0.
    const Case cases[] = {
        {0, 0x1000, {9, 4, 0}, {0, 4, 1}},
        {0x1000, 0x1000, {9, 4, 0}, {8, 4, 9}},
        {0x10000000, 0x10000000, {9, 4, 0}, {8, 4, 9}},
        {0x10000000, 0x1000, {9, 4, 0}, {0, 4, 1}},  // the other player's bit
    };
    constexpr uint32_t kPositionFlags = 0x800A618C;
    for (const Case& k : cases) {
        SetUp();
        for (uint32_t i = 0; i < 3; ++i) {
            m.w(kPositionFlags + 4 * i) = kFlags + 2 * i;
            m.hu(kFlags + 2 * i) = i == 1 ? 0 : 1;
            m.w(object_record(2 + i) + 4) = k.before[i];
            m.hu(kSymbols + 2 * i) = 0xEEEE;
        }
        m.w(kButtons) = k.buttons;
        // The direction has to be set before the digits are stepped, since func_800334E8 receives
        // just the digit object and finds the rest in memory.
        c.call(func_80033480, {k.mask});
        // The digit function takes its position from this counter and advances it by one per call,
        // flagged or not, so it must start at 0 and ends at 3.
        m.w(kProc + 0x420) = 0;
        for (uint32_t i = 0; i < 3; ++i) {
            c.call(func_800334E8, {object_record(2 + i)});
        }
        EXPECT_EQ(m.w(kProc + 0x420), 3u);
        EXPECT_EQ(m.w(kProc + 0x418), object_record(4));
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(m.w(object_record(2 + i) + 4), k.after[i]) << k.buttons << " " << i;
            EXPECT_EQ(m.hu(kSymbols + 2 * i), i == 1 ? 0xEEEE : k.after[i]) << i;
        }
        EXPECT_EQ(m.hu(kMarks[k.after[0]]), k.after[0]);
        EXPECT_EQ(fakes().calls_of("func_8006D5DC").size(), 2u);
        // Position 1 is not flagged and draws nothing, so the second recorded call belongs to
        // position 2.
        EXPECT_EQ(fakes().calls_of("func_8000E61C")[1].a[1], 0x80310000u + 0x20 * k.after[2]);
    }
}

TEST_F(CodeRow, ANullRowDoesNothingAndTheDigitShowsTheCountdown) {
    // Arbitrary values for the direction and the counter: a null row must return before resetting
    // either of them.
    m.w(kProc + 0x42C) = 0x55;
    m.w(kProc + 0x420) = 3;
    c.call(func_80036A2C, {0});
    EXPECT_TRUE(fakes().calls.empty());
    EXPECT_EQ(m.w(kProc + 0x42C), 0x55u);
    EXPECT_EQ(m.w(kProc + 0x420), 3u);

    // Only the low half of the countdown word is shown, so 0x00120007 gives the digit 7.
    m.w(kProc + 0x440) = 0x00120007;
    c.call(func_800365B8, {object_record(9)});
    const FakeCall digit = fakes().calls_of("func_80031578")[0];
    EXPECT_EQ(digit.a[0], 7u);
    EXPECT_EQ(digit.a[1], object_record(9));
}

}  // namespace

namespace {

// Adds the scripted panel and digit objects to the row's fixture, keeping its image records and
// process.
class CodeEntry : public CodeRow {
protected:
    // The panel (object 20, 100 wide, centred on 159) and six digit objects.
    void script_objects() {
        // Results are handed out in the order they are scripted, so the panel has to come first,
        // as the process creates it before the digits.
        fakes().script("func_8006DBC8", {object_record(20)});
        for (uint32_t i = 0; i < 6; ++i) {
            fakes().script("func_8006DBC8", {object_record(21 + i)});
        }
        fakes().on("func_8006C9F8", [this](uint8_t*, zrv_context* ctx) {
            m.h(uint32_t(ctx->r4) + 0x14) = int16_t(int32_t(ctx->r5) - 50);
        });
    }
};

TEST_F(CodeEntry, InTheTitleSequenceTheDigitsAppearAtZeroAndTheProcessEnds) {
    script_objects();
    m.hu(0x80169924) = 1;
    // The values 3 to 8 differ from the zeros the digits must show, which proves that the digits
    // are not loaded from the symbol array and that building them does not overwrite it.
    for (uint32_t i = 0; i < 6; ++i) {
        m.hu(kSymbols + 2 * i) = uint16_t(i + 3);
    }
    EXPECT_EQ(c.run_to_exit(func_8003312C), "func_8005A69C");
    const uint32_t panel = object_record(20);
    EXPECT_EQ(m.h(panel + 0x14), 109);
    EXPECT_EQ(m.h(panel + 0x18), 210);
    EXPECT_EQ(m.h(panel + 0x1C), 1);
    EXPECT_EQ(m.w(kProc + 0x41C), panel);
    const auto made = fakes().calls_of("func_8006DBC8");
    ASSERT_EQ(made.size(), 7u);
    EXPECT_EQ(made[0].a[0], 0x803F18FCu);
    EXPECT_EQ(made[0].a[1], 0x803F1A0Cu);
    EXPECT_EQ(made[1].a[0], 0x803F196Cu);
    EXPECT_EQ(made[1].a[1], 0x803F8B04u);
    const auto listed = fakes().calls_of("func_8000126C");
    ASSERT_EQ(listed.size(), 7u);
    for (uint32_t i = 0; i < 6; ++i) {
        const uint32_t d = object_record(21 + i);
        EXPECT_EQ(m.w(kProc + 0x3CC + 4 * i), d);
        // Digits are placed from the panel's left edge, 159 - 50 = 109: the first at 112, then
        // every 19, up to 207.
        EXPECT_EQ(m.h(d + 0x14), 109 + 3 + 19 * int32_t(i)) << i;
        EXPECT_EQ(m.h(d + 0x18), 212);
        EXPECT_EQ(m.h(d + 0x1C), 2);
        EXPECT_EQ(m.w(d + 4), 0u);
        EXPECT_EQ(listed[1 + i].a[1], kMain);
        EXPECT_EQ(m.hu(kSymbols + 2 * i), i + 3) << "the digit halfwords keep their values";
    }
    // With the phase at 1 the process ends without sleeping once, so no digit is ever stepped.
    EXPECT_EQ(fakes().ticks, 0u);
    EXPECT_TRUE(fakes().calls_of("func_8006D5DC").empty());
}

TEST_F(CodeEntry, EachTickStepsThePositionsWhoseFlagsAreUpByTheirPlayersDirection) {
    script_objects();
    m.hu(0x80169924) = 2;
    m.hu(0x802575F4) = 1;
    m.hu(kMarks[7]) = 7;
    constexpr uint32_t kPositionFlags = 0x800A618C;
    for (uint32_t i = 0; i < 6; ++i) {
        m.w(kPositionFlags + 4 * i) = 0x80320000 + 2 * i;
    }
    // Player 1 holds 0x1000 (down); positions 0 and 2 and player 2's 4 are
    // pressed every tick.
    m.w(kButtons) = 0x00001000;
    // Raises the flags during each sleep, so a pass that follows a sleep finds them up whatever
    // the previous pass did to them.
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        for (uint32_t i : {0u, 2u, 4u}) {
            m.hu(0x80320000 + 2 * i) = 1;
        }
    });
    // The entry loop does not end by itself here, so the budget stops it with an exception; 12
    // ticks leave room for two steps of each flagged position.
    fakes().tick_budget = 10 + 2;
    EXPECT_THROW(c.call(func_8003312C), TickBudgetExceeded);
    EXPECT_EQ(m.hu(0x802575F4), 0);
    EXPECT_EQ(m.hu(kMarks[7]), 0) << "the markers were cleared";
    // Two steps from 0: down goes 0, 9, 8 for player 1's positions 0 and 2, and up goes 0, 1, 2
    // for player 2's position 4. Unflagged positions stay at 0.
    const uint16_t want[6] = {8, 0, 8, 0, 2, 0};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(m.w(object_record(21 + i) + 4), want[i]) << i;
    }
    EXPECT_EQ(m.hu(kSymbols + 0), 8);
    EXPECT_EQ(m.hu(kSymbols + 8), 2);
    // Left by the first of the two steps; moving on to 8 does not take the marker of 9 back.
    EXPECT_EQ(m.hu(kMarks[9]), 9);
    EXPECT_EQ(m.w(kProc + 0x420), 6u);
    EXPECT_EQ(m.w(kProc + 0x42C), 1u) << "player 2 steps up";
}

}  // namespace
