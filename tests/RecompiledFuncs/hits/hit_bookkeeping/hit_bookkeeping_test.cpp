// The end of a hit sequence with its report, the hit counters and credits,
// damage to a player, and the routines that act for the opponent: each
// leaves process_current (and the cursors the texts keep) as it found them.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks the hit counters, credits and opponent helpers by the memory they leave and the calls
// they make. Some fakes do a little real work: they fill bytes, select a cursor or advance one, so
// that a routine's later steps have something to read back. Two of them also log which process was
// current during the call, because a routine that acts for the opponent swaps process_current for
// a while and the swap can't be seen once it has returned. The fixture links two fighters and
// registers their objects as player 1's and player 2's.
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8000F8D8)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8006CDCC)

namespace {

constexpr uint32_t kA = 0x8012D328;  // the current fighter (player 1)
constexpr uint32_t kB = kA + 0x450;  // its opponent
constexpr uint32_t kReport = kA + 0x8A0;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
constexpr uint32_t kTally = 0x801699BC;
constexpr uint32_t kGate = 0x80169998;       // hit_tally_block
constexpr uint32_t kSeizureBonus = 0x80169A18;  // another Part's gate: no effect here

uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

}  // namespace

// The report process; the record it returns.
extern "C" void func_8002A820(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8002A820", rdram, ctx);
    fakes().leave("func_8002A820", ctx);
    // Set after leave(), so this is the result the caller sees.
    ctx->r2 = sx(kReport);
}

// A working byte fill: r4 is the start, r5 the value (low byte), r6 the count, and a count of 0
// writes nothing. It must really write, or memory cleared through it would keep its old contents.
extern "C" void func_80082AE8(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80082AE8", rdram, ctx);
    for (uint32_t i = 0; i < uint32_t(ctx->r6); ++i) {
        zrv::mem_bu(rdram, uint32_t(ctx->r4) + i) = uint8_t(ctx->r5);
    }
    fakes().leave("func_80082AE8", ctx);
}

// Records the victim and the damage halfword a1 points at.
extern "C" void func_8003EB54(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8003EB54", rdram, ctx);
    // The halfword is read during the call because the pointer may lead to the caller's stack,
    // which can be reused by the time the test looks.
    fakes().calls.back().stack[0] = zrv::mem_hu(rdram, uint32_t(ctx->r5));
    fakes().leave("func_8003EB54", ctx);
}

// Selects an animation for the current process: its cursor = 0x80400000 +
// 0x100 * a1 + 0x10000 * a0; v0 = that cursor.
extern "C" void func_8000F910(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000F910", rdram, ctx);
    fakes().calls.back().stack[0] = current(rdram);
    // Both arguments are cut to 16 bits: a0 = 1 and a1 = 0x10005 give 0x80400000 + 0x500 + 0x10000
    // = 0x80410500.
    const uint32_t cursor = 0x80400000 + 0x100 * (uint32_t(ctx->r5) & 0xFFFF) + 0x10000 * (uint32_t(ctx->r4) & 0xFFFF);
    // Written to whichever process is current, so a routine that swaps in the opponent overwrites
    // the opponent's cursor and has to put it back if it should survive.
    zrv::mem_wu(rdram, current(rdram) + 0x41C) = cursor;
    fakes().leave("func_8000F910", ctx);
    ctx->r2 = sx(cursor);
}

// One frame step: the current process's cursor moves one word on.
extern "C" void func_8000D408(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000D408", rdram, ctx);
    fakes().calls.back().stack[0] = current(rdram);
    zrv::mem_wu(rdram, current(rdram) + 0x41C) += 4;
    fakes().leave("func_8000D408", ctx);
    ctx->r2 = 0x4001;
}

extern "C" void func_8006C580(uint8_t* rdram, zrv_context* ctx);

namespace {

class Hits : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        m.w(addr::kPlayer1Object) = kOA;
        m.w(addr::kPlayer2Object) = kOB;
    }
    GameMemory m;
    Caller c{m};
};

// Fewer than two hits give no report. The share grows with the damage, 83 giving 50 and 166 giving
// 100, which fits damage * 100 / 166.
TEST_F(Hits, SequenceEndReportsTwoHitsOrMoreAndResets) {
    struct Case {
        uint16_t hits, damage;
        bool report;
        uint32_t share;
    } cases[] = {{1, 83, false, 0}, {0, 0, false, 0}, {2, 83, true, 50}, {5, 166, true, 100}};
    for (const Case& k : cases) {
        fakes().reset();
        // A value no case expects, so a share that was not written can't pass as a result.
        m.w(kReport + 0x440) = 0xAAAA;
        m.hu(kA + fighter::kComboHits) = k.hits;
        m.hu(kA + fighter::kComboDamage) = k.damage;
        // Non-zero everywhere first, so the zeros checked below must come from the routine.
        for (uint32_t f : {fighter::kHits404, fighter::kSecondHits, fighter::kActionCode, fighter::kMoveSlot}) {
            m.hu(kA + f) = 7;
        }
        m.hu(kA + fighter::kControlBits) = 0xFFFF;
        m.w(kOA + 0x24) = 0xFFFFFFFF;
        m.hu(kOA + 0x50) = 0xFFFF;
        c.call(func_8006C3B0);
        EXPECT_EQ(fakes().calls_of("func_8002A820").size(), k.report ? 1u : 0u) << k.hits;
        if (k.report) {
            EXPECT_EQ(fakes().calls_of("func_8002A820")[0].a[0], 13u);
            EXPECT_EQ(m.w(kReport + 0x444), k.hits);
            EXPECT_EQ(m.w(kReport + 0x440), k.share);
        }
        for (uint32_t f : {fighter::kComboHits, fighter::kComboDamage, fighter::kHits404, fighter::kSecondHits,
                           fighter::kActionCode, fighter::kMoveSlot}) {
            EXPECT_EQ(m.hu(kA + f), 0u) << std::hex << f;
        }
        // From all ones, exactly the bits 0x1E are gone; the others have to survive.
        EXPECT_EQ(m.hu(kA + fighter::kControlBits), 0xFFE1u);
        EXPECT_EQ(m.w(kOA + 0x24), ~0x1D0Cu) << "bit 0x20 set: no 0x10 added";
        EXPECT_EQ(m.hu(kOA + 0x50), 0xFFDFu);
        std::vector<std::string> trace{"func_8000F8D8", "func_8000F9B0", "func_8006D288"};
        if (k.report) {
            // The report comes before the other calls.
            trace.insert(trace.begin(), "func_8002A820");
        }
        EXPECT_EQ(fakes().names(), trace);
        EXPECT_EQ(fakes().calls_of("func_8000F8D8")[0].a[0], kOA);
    }
    // Here bit 0x20 is clear: the mask 0x1D0C leaves 0, and then 0x10 is added.
    m.w(kOA + 0x24) = 0x1D0C;
    c.call(func_8006C3B0);
    EXPECT_EQ(m.w(kOA + 0x24), 0x10u);
}

// The counter rises from 3 to 4 in every case, also when the gate is shut or the move earns
// nothing (292). The credit goes to the other side than the victim: kB's hits to entry 0, kA's to
// entry 1.
TEST_F(Hits, CountersRiseAndTheAttackerIsCreditedByTheVictimsMove) {
    struct Case {
        zrv_func_t* f;
        const char* name;
        uint32_t victim, counter, attacker;
        uint32_t amounts[4];  // move 257, 278, 292, 1000
    } cases[] = {
        {func_8006C5C0, "opponent", kB, fighter::kComboHits, 0, {291, 582, 0, 1164}},
        {func_8006C684, "self", kA, fighter::kComboHits, 1, {291, 582, 0, 1164}},
        {func_8006C740, "second", kA, fighter::kSecondHits, 1, {582, 776, 0, 2328}},
    };
    const uint16_t moves[] = {257, 278, 292, 1000};
    for (const Case& k : cases) {
        for (int i = 0; i < 4; ++i) {
            for (uint16_t gate : {0, 1}) {
                m.hu(k.victim + fighter::kMoveId) = moves[i];
                // Set opposite to the real gate, so a routine that read this pair instead would
                // credit exactly when it should not.
                m.hu(kSeizureBonus) = uint16_t(gate ^ 1);
                m.hu(kSeizureBonus + 2) = uint16_t(gate ^ 1);
                m.hu(k.victim + k.counter) = 3;
                m.h(kTally) = 0;
                m.h(kTally + 2) = 0;
                m.h(kTally + 2 * k.attacker) = 10;
                m.hu(kGate + 2 * k.attacker) = gate;
                c.call(k.f);
                EXPECT_EQ(m.hu(k.victim + k.counter), 4u) << k.name;
                // The tally starts at 10 and not at 0 to show that the amount is added: move 257
                // gives 301 with the gate open and 10 with it shut.
                EXPECT_EQ(m.hu(kTally + 2 * k.attacker), 10u + (gate ? 0 : k.amounts[i])) << k.name << " " << moves[i];
                EXPECT_EQ(m.hu(kTally + 2 * (k.attacker ^ 1)), 0u);
            }
        }
    }
    // Move 258 earns the same 291 as 257.
    m.hu(kA + fighter::kMoveId) = 258;
    m.h(kTally + 2) = 0;
    m.hu(kGate + 2) = 0;
    c.call(func_8006C684);
    EXPECT_EQ(m.hu(kTally + 2), 291u);
}

TEST_F(Hits, SmallCounters) {
    // An empty counter stays at 0 and does not wrap to 0xFFFF. Otherwise the result is the count
    // before the decrement: 3 is returned and 2 is left.
    m.hu(kB + fighter::kComboHits) = 0;
    EXPECT_EQ(c.call(func_8006C568, {kB}), 0u);
    EXPECT_EQ(m.hu(kB + fighter::kComboHits), 0u);
    m.hu(kB + fighter::kComboHits) = 3;
    EXPECT_EQ(c.call(func_8006C568, {kB}), 3u);
    EXPECT_EQ(m.hu(kB + fighter::kComboHits), 2u);

    // The low half of the argument, 0x20, is added to the opponent's damage: 0xFFF0 + 0x20 =
    // 0x10010, stored and returned as 0x10.
    m.hu(kB + fighter::kComboDamage) = 0xFFF0;
    EXPECT_EQ(c.call(func_8006C53C, {0x10020}), 0x10u) << "16 bits";
    EXPECT_EQ(m.hu(kB + fighter::kComboDamage), 0x10u);
    // The first argument picks the player's halfword. The sum wraps as a signed 16-bit number,
    // 32767 + 1 = -32768, and comes back sign-extended.
    m.h(kTally + 2) = 32767;
    EXPECT_EQ(c.call(func_8006C580, {1, 0x10001}), uint32_t(-32768));
    EXPECT_EQ(m.h(kTally + 2), -32768);

    // The filled range is wider than the cleared one, so the words on either side, at 0x3B4 and
    // 0x40C, show that the clearing from 0x3B8 stops in time.
    for (uint32_t a = kA + 0x3B0; a < kA + 0x410; a += 4) {
        m.w(a) = 0xFFFFFFFF;
    }
    c.call(func_8006C380);
    EXPECT_EQ(m.w(kA + 0x3B4), 0xFFFFFFFFu);
    for (uint32_t a = kA + 0x3B8; a < kA + 0x40C; a += 4) {
        EXPECT_EQ(m.w(a), 0u) << std::hex << a;
    }
    EXPECT_EQ(m.w(kA + 0x40C), 0xFFFFFFFFu);
}

// The amount is cut to 16 bits, 0x10025 becoming 0x25. Index 0 is for player 1's object; the third
// call shows that an object belonging to neither player is charged to index 1.
TEST_F(Hits, DamageGoesToTheObjectsPlayer) {
    c.call(func_8006D824, {0x10025, kOA});
    c.call(func_8006D824, {9, kOB});
    c.call(func_8006D824, {9, 0x80395000});
    const auto calls = fakes().calls_of("func_8003EB54");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].a[0], 0u);
    EXPECT_EQ(calls[0].stack[0], 0x25u);
    EXPECT_EQ(calls[1].a[0], 1u);
    EXPECT_EQ(calls[2].a[0], 1u);
}

// Every routine that acts for the opponent: process_current as found, and
// the cursors the texts keep.
TEST_F(Hits, ActingForTheOpponentRestoresTheCurrentProcess) {
    m.w(kA + 0x41C) = 0x80500000;
    m.w(kB + 0x41C) = 0x80510000;
    EXPECT_EQ(c.call(func_8006D8D0, {1, 0x10005}), 0x80410500u);
    EXPECT_EQ(fakes().calls_of("func_8000F910")[0].stack[0], kB) << "selected as the opponent";
    EXPECT_EQ(m.w(kB + 0x41C), 0x80510000u) << "the opponent's cursor kept";
    EXPECT_EQ(current(m.rdram()), kA);

    // Unlike the call before, this one keeps the selected cursor, in the fighter's own record at
    // 0x444 with the opponent's object at 0x440, while both processes' cursors stay as they were.
    c.call(func_8006DDA8, {0xFFFF0007});
    EXPECT_EQ(fakes().calls_of("func_8000F910")[1].a[1], 7u);
    EXPECT_EQ(fakes().calls_of("func_8000F910")[1].a[0], 0u);
    EXPECT_EQ(m.w(kA + 0x444), 0x80400700u);
    EXPECT_EQ(m.w(kA + 0x440), kOB);
    EXPECT_EQ(m.w(kA + 0x41C), 0x80500000u);
    EXPECT_EQ(m.w(kB + 0x41C), 0x80510000u);

    // Replaced by an object that is not the opponent's, to show that the step takes its object
    // from this field.
    m.w(kA + 0x440) = 0x80395000;
    c.call(func_8006C4D4);
    const FakeCall step = fakes().calls_of("func_8000D408").at(0);
    EXPECT_EQ(step.a[0], 0x80395000u);
    EXPECT_EQ(step.stack[0], kB);
    // The step went on from the saved 0x80400700 and not from the opponent's own 0x80510000, and
    // the new position was saved back for the next step.
    EXPECT_EQ(m.w(kA + 0x444), 0x80400704u);
    EXPECT_EQ(m.w(kB + 0x41C), 0x80400704u) << "the opponent keeps the advanced cursor";
    EXPECT_EQ(m.w(kA + 0x41C), 0x80500000u);
    EXPECT_EQ(current(m.rdram()), kA);
}

TEST_F(Hits, ResetTheOpponentIntoARoutine) {
    // 0x10001 behaves like 1, so only the low half of the argument decides whether 64 is written.
    for (uint32_t a0 : {0u, 0x10001u, 1u}) {
        fakes().reset();
        m.hu(0x802575E4) = 5;
        m.hu(kB + fighter::kActionCode) = 77;
        m.hu(kB + fighter::kControlBits) = 0x101;
        std::vector<uint32_t> current_at;
        for (const char* f : {"func_8000F9B0", "func_8006D288", "func_8006D3B4"}) {
            fakes().on(f, [&](uint8_t* rdram, zrv_context*) { current_at.push_back(current(rdram)); });
        }
        c.call(func_8006D730, {a0, 0x80057390});
        EXPECT_EQ(m.hu(0x802575E4), a0 == 1 || a0 == 0x10001 ? 64u : 5u) << a0;
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8003DB54", "func_8003DA3C", "func_8000F9B0",
                                                             "func_8006D288", "func_8006D3B4"}));
        EXPECT_EQ(fakes().calls_of("func_8003DB54")[0].a[0], kOB);
        EXPECT_EQ(fakes().calls_of("func_8003DA3C")[0].a[0], kOB);
        EXPECT_EQ(fakes().calls_of("func_8003DA3C")[0].a[1], 0x800A7D90u);
        // The first two calls must run as the opponent, while the restart is made with the fighter
        // current again and names the opponent's process as its argument.
        EXPECT_EQ(current_at, (std::vector<uint32_t>{kB, kB, kA}));
        const FakeCall restart = fakes().calls_of("func_8006D3B4")[0];
        EXPECT_EQ(restart.a[0], kB);
        EXPECT_EQ(restart.a[1], 0x80057390u);
        EXPECT_EQ(m.hu(kB + fighter::kActionCode), 0u);
        // Bit 4 is added and the bits already there, 0x101, are kept.
        EXPECT_EQ(m.hu(kB + fighter::kControlBits), 0x105u);
    }
}

TEST_F(Hits, ObjectsPlacedOnEachOther) {
    // The first offset arrives as the signed number -10; the second loses its upper half and
    // arrives as 3.
    c.call(func_8006D940, {0xFFFFFFF6, 0x00010003});
    c.call(func_8006D9BC);
    c.call(func_8006D980);
    c.call(func_8006D9E8);
    const auto moved = fakes().calls_of("func_8000DD3C").at(0);
    EXPECT_EQ((std::vector<uint32_t>{moved.a[0], moved.a[1], moved.a[2]}), (std::vector<uint32_t>{kOB, uint32_t(-10), 3}));
    const auto placed = fakes().calls_of("func_8000DD94");
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].a[0], kOA);  // a0 the source, a1 the object placed
    EXPECT_EQ(placed[0].a[1], kOB);
    EXPECT_EQ(placed[1].a[1], kOB);
    // The last placement goes the other way: the opponent's object is the source and the fighter's
    // own is the one placed.
    EXPECT_EQ(placed[2].a[0], kOB);
    EXPECT_EQ(placed[2].a[1], kOA);
    EXPECT_EQ(fakes().calls_of("func_8000E374").at(0).a[0], kOB);
}

TEST_F(Hits, WaitsForTheOpponent) {
    // Down on the third pass, or its action 1552 on the second.
    fakes().script("func_8006CDCC", {0x8000, 0x8000, 0x4000});
    c.call(func_8006CF48);
    // One tick a pass, with the question asked after the sleep: three answers, three ticks.
    EXPECT_EQ(fakes().ticks, 3u);
    fakes().reset();
    fakes().script("func_8006CDCC", {0x8000});
    fakes().on("func_8005A88C", [&](uint8_t* rdram, zrv_context*) {
        if (fakes().ticks == 1) {  // the second sleep, before it counts
            zrv::mem_hu(rdram, kB + fighter::kActionCode) = 1552;
        }
    });
    c.call(func_8006CF48);
    EXPECT_EQ(fakes().ticks, 2u);

    // Falls 10 a pass from 30 above its floor; a0 = 0 ends at the floor, and
    // the first test comes after a sleep.
    fakes().reset();
    m.hu(kB + fighter::kFloor) = 150;
    m.h(kOB + 0x18) = 120;
    // The height field grows downwards, so falling adds to it: 120, then 130, 140 and 150, which
    // is the floor after three sleeps.
    fakes().on("func_8005A88C", [&](uint8_t* rdram, zrv_context*) { zrv::mem_h(rdram, kOB + 0x18) += 10; });
    c.call(func_8006CFB0, {0});
    EXPECT_EQ(fakes().ticks, 3u);
    m.h(kOB + 0x18) = 120;
    // Only the tick count goes back to 0; the hook that makes the opponent fall stays in place.
    fakes().ticks = 0;
    // The wait ends once the height reaches floor - a0, here 150 + 10 = 160, one sleep later than
    // before.
    c.call(func_8006CFB0, {0xFFFFFFF6});  // -10: 10 below the floor
    EXPECT_EQ(fakes().ticks, 4u);
    m.h(kOB + 0x18) = 120;
    fakes().ticks = 0;
    // The limit is 150 - 68 = 82, already passed at 120, yet one sleep still happens.
    c.call(func_8006CFB0, {68});
    EXPECT_EQ(fakes().ticks, 1u);
}

}  // namespace
