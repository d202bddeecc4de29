// The fighter state services: side words, controller tests, the repeat
// counter, the winner-code call, stances, depth and the attack window.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Each test pokes guest memory, runs a recompiled function through Caller, and checks v0, the
// words it wrote and the log of faked calls. SetUp wires one process block to its own object, the
// opponent's object and block, and two controller halfwords, and the functions under test find
// their fighter by following those links. Scripted results are handed out in call order, so a
// script's length and order must match the calls made. The fakes are shared by the whole program,
// so a loop that counts calls or sleeps resets them first.
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE(func_8006D7E0)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8005C130)
ZRV_FAKE(func_8005BDC4)
ZRV_FAKE(func_8005C08C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8006D228)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE(func_8004FF24)

namespace {

constexpr uint32_t kBlock = 0x8012D328;
// The blocks lie 0x450 bytes apart, so the highest field used here, the word at +0x420, stays
// clear of the opponent's block.
constexpr uint32_t kOpponentBlock = kBlock + 0x450;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;
constexpr uint32_t kPad = 0x8014C376;  // player 1's controller
constexpr uint32_t kPad2 = 0x8014C374;
constexpr uint32_t kRing = 0x801699C8;

}  // namespace

// Selects ring 1 of the player, as its own description has it.
extern "C" void func_8004FF50(uint8_t* rdram, zrv_context* ctx) {
    // The ring address goes out through the pointer in a0, and the ring's first word, its index,
    // comes back in v0. v0 is written after leave, so this value is what the caller sees.
    fakes().enter("func_8004FF50", rdram, ctx);
    zrv::mem_wu(rdram, uint32_t(ctx->r4)) = kRing;
    fakes().leave("func_8004FF50", ctx);
    ctx->r2 = zrv::mem_wu(rdram, kRing);
}

namespace {

class FighterState : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // The opponent's controller is reached in two steps, +0x3C0 to its block and then that
        // block's +0x3B8, so both blocks need a controller pointer.
        m.w(addr::kProcessCurrent) = kBlock;
        m.w(kBlock + 0x418) = kOwn;
        m.w(kBlock + 0x3BC) = kOpponent;
        m.w(kBlock + 0x3C0) = kOpponentBlock;
        m.w(kBlock + 0x3B8) = kPad;
        m.w(kOpponentBlock + 0x3B8) = kPad2;
        // These two words decide which side an object belongs to: kOwn acts as player 1 and
        // kOpponent as player 2 throughout.
        m.w(addr::kPlayer1Object) = kOwn;
        m.w(addr::kPlayer2Object) = kOpponent;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(FighterState, SideWords) {
    // This object belongs to neither player, which separates clearing the object's own words from
    // clearing a side's push word.
    constexpr uint32_t kOther = 0x80392000;
    for (uint32_t o : {kOwn, kOpponent, kOther}) {
        m.w(o + 0x08) = 1;
        m.w(o + 0x0C) = 2;
        m.w(o + 0x10) = 3;
    }
    m.w(0x80169984) = 7;
    m.w(0x80169C58) = 8;
    c.call(func_8003DB54, {kOther});
    // The three words are ORed, so the sum is zero just when all of them were cleared.
    EXPECT_EQ(m.w(kOther + 0x08) | m.w(kOther + 0x0C) | m.w(kOther + 0x10), 0u);
    EXPECT_EQ(m.w(0x80169984), 7u) << "another object leaves the push words";
    EXPECT_EQ(m.w(0x80169C58), 8u);
    c.call(func_8003DB54, {kOpponent});
    EXPECT_EQ(m.w(0x80169C58), 0u);
    c.call(func_8003DB80, {kOwn, 0x12345});
    EXPECT_EQ(m.w(0x80169984), 0x12345u);
    c.call(func_8003DA3C, {kOwn, 0x800A7DA4});
    c.call(func_8003DA3C, {kOther, 0x800A7DB8});  // anything else is player 2
    EXPECT_EQ(m.w(0x80169954), 0x800A7DA4u);
    EXPECT_EQ(m.w(0x80169C00), 0x800A7DB8u);
}

TEST_F(FighterState, ControllerTests) {
    struct Case {
        uint16_t pad, opponent_pad;
        zrv_func_t* test;
        std::initializer_list<uint32_t> args;
        uint32_t v0;
    };
    // For func_8003DBBC, 0x1000 must be joined by 0x2000 (answer 1) or 0x8000 (answer 2); alone it
    // gives 0. func_8003E13C uses the low 16 bits of its mask: 0x10060 shares 0x0040 with the pad,
    // while 0x10000 is an empty mask and answers no.
    const Case cases[] = {
        {0x0008, 0, func_8003DA68, {}, 0x8000},
        {0x0000, 8, func_8003DA68, {}, 0x4000},
        {0x0000, 8, func_8003DA98, {}, 0x8000},
        {0x3000, 0, func_8003DBBC, {}, 1},
        {0x9000, 0, func_8003DBBC, {}, 2},
        {0xB000, 0, func_8003DBBC, {}, 1},  // all three: the first test wins
        {0x1000, 0, func_8003DBBC, {}, 0},
        {0x0040, 0, func_8003E13C, {kBlock, 0x10060}, 0x8000},
        {0x0040, 0, func_8003E13C, {kBlock, 0x10000}, 0x4000},
    };
    for (const Case& k : cases) {
        m.hu(kPad) = k.pad;
        m.hu(kPad2) = k.opponent_pad;
        EXPECT_EQ(c.call(k.test, k.args), k.v0) << std::hex << k.pad;
    }
    // Toward and away by func_8006D228 (0x8000: left of the opponent).
    struct Dir {
        uint32_t left_of, pad;
        uint32_t toward, away;
    };
    for (const Dir& d : {Dir{0x8000, 0x2000, 0x8000, 0x4000}, Dir{0x8000, 0x8000, 0x4000, 0x8000},
                         Dir{0x4000, 0x8000, 0x8000, 0x4000}, Dir{0x4000, 0x2000, 0x4000, 0x8000}}) {
        m.hu(kPad) = uint16_t(d.pad);
        // The side is scripted twice because the toward and the away test each ask for it once.
        // With 0x8000 (left of the opponent), pad bit 0x2000 is toward and pad bit 0x8000 away;
        // with 0x4000 the two swap.
        fakes().script("func_8006D228", {d.left_of, d.left_of});
        EXPECT_EQ(c.call(func_8003E0B4, {kBlock}), d.toward);
        EXPECT_EQ(c.call(func_8003E0F8, {kBlock}), d.away);
        EXPECT_EQ(fakes().calls_of("func_8006D228").back().a[0], kBlock);
    }
}

TEST_F(FighterState, WaitForAJumpCombination) {
    // The pad after each sleep; v0 and the sleeps made.
    struct Case {
        std::vector<uint16_t> pads;  // at entry, then after each sleep
        uint32_t v0, sleeps;
    };
    // Entry and up to three sleeps give four looks at the pad. On the last look 0x3000 still
    // answers 1, but 0x9000 answers 0, although it answered 2 after the second sleep.
    const Case cases[] = {
        {{0x3000}, 1, 0}, {{0x9000}, 2, 0}, {{0, 0, 0x9000}, 2, 2}, {{0, 0, 0, 0x3000}, 1, 3},
        {{0, 0, 0, 0x9000}, 0, 3}, {{0, 0, 0, 0}, 0, 3},
    };
    for (const Case& k : cases) {
        fakes().reset();
        size_t i = 0;
        m.hu(kPad) = k.pads[0];
        // The handler refers to this pass's i and k, so it is installed anew for each case. Once
        // the list runs out the pad reads 0, so a surplus sleep shows up in the tick count and not
        // as a read past the end.
        fakes().on("func_8005A88C", [&](uint8_t* rdram, zrv_context*) {
            ++i;
            zrv::mem_hu(rdram, kPad) = i < k.pads.size() ? k.pads[i] : 0;
        });
        EXPECT_EQ(c.call(func_8003DC00), k.v0) << k.pads.size();
        EXPECT_EQ(fakes().ticks, k.sleeps);
    }
}

TEST_F(FighterState, QuickRepeatsWithinSixtyFourFrames) {
    // Starting from 5, just the call with 64 elapsed frames counts, giving 6; 65 and 1920 leave
    // the counter alone. The stamp is renewed on all three calls.
    m.hu(0x80156A66) = 5;
    for (uint32_t frames : {64u, 65u, 1920u}) {
        fakes().script("func_8006D7E0", {frames});
        c.call(func_8003D948);
    }
    EXPECT_EQ(m.hu(0x80156A66), 6u);
    const auto stamps = fakes().calls_of("func_8006D010");
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_EQ(stamps[0].a[0], 0x80156A60u);
    EXPECT_EQ(stamps[0].a[1], kOwn);
    EXPECT_EQ(fakes().calls_of("func_8006D7E0").at(0).a[0], 0x80156A60u);
}

TEST_F(FighterState, OwnAttackAndCharacter) {
    m.hu(kOwn + 0x38) = 3;
    // The attack is found in two steps: character 3 selects the table word at +12, and attack 5
    // the pointer at +20 of that table, which leads to 0x80281230.
    m.w(0x800AFDB0 + 12) = 0x80280000;
    m.w(0x80280000 + 4 * 5) = 0x80281230;
    fakes().script("func_8003E620", {0x4000, 0x8000});
    // The argument is cut to 16 bits, so 0x10005 is attack 5. A test result of 0x4000 hands the
    // attack number back, and 0x8000 turns the answer into -1.
    EXPECT_EQ(c.call(func_8003D9D8, {0x10005}), 5u);
    EXPECT_EQ(c.call(func_8003D9D8, {5}), 0xFFFFFFFFu);
    EXPECT_EQ(fakes().calls_of("func_8003E620").at(0).a[0], 0x80281230u);
    EXPECT_EQ(fakes().calls_of("func_8003E620").at(0).a[1], 0u);
    // Again the low half counts: 0x10003 matches character 3.
    EXPECT_EQ(c.call(func_8003D9AC, {0x10003}), 0x8000u);
    EXPECT_EQ(c.call(func_8003D9AC, {4}), 0x4000u);
}

TEST_F(FighterState, WinnerCodeCalls) {
    const struct { uint16_t code; const char* call; uint32_t a0; } cases[] = {
        {0, nullptr, 0}, {1, "func_8005C130", 1}, {2, "func_8005C130", 2},
        {3, "func_8005BDC4", 0}, {4, "func_8005C08C", 0}};
    for (const auto& k : cases) {
        fakes().reset();
        m.hu(0x802576A8) = k.code;
        c.call(func_8003DACC);
        if (k.call == nullptr) {
            EXPECT_TRUE(fakes().calls.empty());
        } else {
            ASSERT_EQ(fakes().names(), (std::vector<std::string>{k.call}));
            // An a0 of 0 in the table means the argument is not checked, since codes 3 and 4 have
            // none to compare.
            if (k.a0 != 0) {
                EXPECT_EQ(fakes().calls[0].a[0], k.a0);
            }
        }
    }
    m.hu(0x802576A8) = 5;
    // Code 5 ends in the fake that never returns. The function is entered directly and the
    // exception caught by hand, because EXPECT_THROW would not let its name and a0 be read.
    // Reaching ADD_FAILURE means the function came back.
    c.prepare();
    try {
        func_8003DACC(m.rdram(), &c.ctx());
        ADD_FAILURE() << "no stop";
    } catch (const GuestExit& e) {
        EXPECT_EQ(e.name, "func_80082B24");
        EXPECT_EQ(e.a0, 2u);
    }
}

TEST_F(FighterState, StancesAndDepth) {
    c.call(func_8003DC90);
    EXPECT_EQ(m.hu(kBlock + 0x3F6), 0x0301u);
    EXPECT_EQ(fakes().calls_of("func_8000DF4C").at(0).a[0], 2u);
    EXPECT_EQ(fakes().calls_of("func_8000DF4C").at(0).a[1], 4u);
    struct Stance {
        zrv_func_t* func;
        std::vector<std::string> trace;
        uint32_t script, action, ticks;
    };
    for (const Stance& k : {Stance{func_8003DCC4, {"func_8006D1CC", "func_8000F910", "func_8000DB98"}, 4, 0x0302, 2},
                            Stance{func_8003DD20, {"func_8006D1CC", "func_8000F910", "func_8000F9B0", "func_8000DB98"},
                                   6, 0x0701, 3}}) {
        // The whole log is compared with the expected trace, so calls from the previous stance
        // must be gone.
        fakes().reset();
        // Nonzero seeds make the zeros below proof that the stance stops the object and clears
        // player 1's push word.
        m.w(kOwn + 0x0C) = 5;
        m.w(0x80169984) = 9;
        c.call(k.func);
        EXPECT_EQ(fakes().names(), k.trace);
        EXPECT_EQ(m.w(kOwn + 0x0C), 0u);
        EXPECT_EQ(m.w(0x80169984), 0u);
        EXPECT_EQ(fakes().calls_of("func_8006D1CC").at(0).a[0], kOwn);
        EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[0], 0u);
        EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], k.script);
        EXPECT_EQ(m.hu(kBlock + 0x3F6), k.action);
        EXPECT_EQ(fakes().calls_of("func_8000DB98").at(0).a[0], k.ticks);
    }
    // The two functions are mirror images: this one gives the own object 80 and the opponent 79,
    // the next one exchanges the values.
    c.call(func_8003E170);
    EXPECT_EQ(m.hu(kOpponent + 0x1C), 79u);
    EXPECT_EQ(m.hu(kOwn + 0x1C), 80u);
    c.call(func_8003E1A0);
    EXPECT_EQ(m.hu(kOpponent + 0x1C), 80u);
    EXPECT_EQ(m.hu(kOwn + 0x1C), 79u);

    // Airborne: a vertical velocity, or a y off the ground level.
    m.hu(kBlock + 0x3F8) = 180;
    // The ground level is the 180 stored at the block's +0x3F8. Either condition is enough:
    // velocity 0x10000 at y 180 counts as airborne, and so does y 179 with no velocity.
    const struct { uint32_t vy; int16_t y; uint32_t v0; } air[] = {
        {0, 180, 0x4000}, {0x10000, 180, 0x8000}, {0, 179, 0x8000}};
    for (const auto& k : air) {
        m.w(kOwn + 0x10) = k.vy;
        m.h(kOwn + 0x18) = k.y;
        EXPECT_EQ(c.call(func_8003E07C, {kOwn}), k.v0);
    }
}

TEST_F(FighterState, LatestInputOfTheSide) {
    m.w(kRing) = 7;
    fakes().script("func_8004FF24", {0x00400123});
    EXPECT_EQ(c.call(func_8003E270), 0x00400123u);
    const FakeCall step = fakes().calls_of("func_8004FF24").at(0);
    EXPECT_EQ(step.a[1], kRing);
    // The fake does not step the index, so the word it was pointed at still holds 7 after the
    // call. Passing the ring's own address would let a real step move the shared index.
    EXPECT_EQ(m.w(step.a[0]), 7u) << "a copy of the index is stepped";
    EXPECT_EQ(m.w(kRing), 7u);
}

TEST_F(FighterState, AttackWindow) {
    m.hu(kOwn + 0x38) = 0;
    m.w(0x800AFDB0) = 0x80280000;
    m.w(kRing) = 3;
    // This is the input already known to the fighter. A ring that keeps answering 0x11 therefore
    // means nothing new was pressed.
    m.w(kBlock + 0x3D4) = 0x11;
    // n ticks: n sleeps and n tests; the window's end answers 0x4000.
    fakes().script("func_8004FF24", {0x11, 0x11, 0x11});
    EXPECT_EQ(c.call(func_8003E1D0, {3, 2}), 0x4000u);
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 3u);
    // The last input read from the ring is left at +0x420, also when the window runs out.
    EXPECT_EQ(m.w(kBlock + 0x420), 0x11u);

    // A connect on the first tick: no further tests, the ring still watched;
    // a new input answers func_8006CD70.
    fakes().reset();
    fakes().script("func_8003E620", {0x8000});
    // The window is 10 ticks long, but 0x22 on the third differs from the known 0x11 and ends it
    // there, hence 3 sleeps.
    fakes().script("func_8004FF24", {0x11, 0x11, 0x22});
    fakes().script("func_8006CD70", {0x8000});
    EXPECT_EQ(c.call(func_8003E1D0, {10, 2}), 0x8000u);
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 1u);
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(m.w(kBlock + 0x420), 0x22u);

    // No attack (negative) and a length of 0: 65536 ticks.
    fakes().reset();
    // One result is needed per tick. The length 0x10000 is 0 in its low 16 bits, and the counter
    // runs through all 65536 values before it reaches 0 again; attack 0xFFFF is -1 as a signed
    // halfword.
    fakes().results["func_8004FF24"].assign(65536, 0x11);
    EXPECT_EQ(c.call(func_8003E1D0, {0x10000, 0xFFFF}), 0x4000u);
    EXPECT_EQ(fakes().ticks, 65536u);
    EXPECT_TRUE(fakes().calls_of("func_8003E620").empty());
}

}  // namespace
