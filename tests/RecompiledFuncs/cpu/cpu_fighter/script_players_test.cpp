// The scripted moves against fakes of their callees: the input matcher's
// stray buttons and groups, the script player's windows and endings for a
// person and for the computer, the chain player's two passes, position
// and sequence state, and the closing poses.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Runs the scripted-move routines on a small hand-built game memory, with their callees faked.
// SetUp lays out two fighters, the input code table and a refusing condition; each test then
// writes steps, input flags and latches, runs a routine, and checks its answer, the ticks slept,
// the arguments the fakes logged and the memory left behind. Routines that return go through call,
// and those that end in a callee that never returns go through run_to_exit, which gives that
// callee's name. Resetting the fakes midway drops their scripted answers and tick count but keeps
// game memory, so later parts of a test build on earlier writes.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_80005AF4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_80026E84)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003E0B4)
ZRV_FAKE(func_8003E0F8)
ZRV_FAKE(func_8003E13C)
ZRV_FAKE(func_8003E170)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8003F298)
ZRV_FAKE(func_8003F558)
ZRV_FAKE(func_8004BFD4)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_800762E0)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
constexpr uint32_t kYes = 0x8000, kNo = 0x4000;
constexpr uint32_t kInputCodes = 0x800A4CF4;
constexpr uint32_t kFlags = 0x80396000;  // flag pairs, 4 bytes per code
constexpr uint32_t kLatches[5] = {0x8012C670, 0x8012C674, 0x8012C678, 0x8012C680, 0x8012C684};
constexpr uint32_t kSteps = 0x80397000;
constexpr uint32_t kHold = 0x80398000;  // the word the matcher reads
constexpr uint32_t kNoCondition = 0x80410000;

// One step as step() lays it out, 16 bytes apart in a group. Bit 0x8000 of window marks the last
// alternative of its group, and the low byte of input is the input code. The high byte of a pose
// word picks the pose.
struct Step {
    uint16_t window, pose, input, fail_pose, move;
    // Either the address of the next group, as kSteps + 16, or a small number of frames after
    // which the script ends, as 20.
    uint32_t next;
};

class Scripts : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        m.w(0x8016994C) = kOA;
        m.w(0x80169BF4) = kOB;
        for (uint32_t code = 0; code < 16; ++code) {
            // A code's entry is 8 bytes with the flag pointer in its second word. Code 3 has its
            // pointer at kInputCodes + 28, leading to kFlags + 12 for side 0 and kFlags + 14 for
            // side 1.
            m.w(kInputCodes + 8 * code + 4) = kFlags + 4 * code;
        }
        // Registered under a game address so that the matcher's call through the condition table
        // lands in this lambda. It answers 0x4000, a refusal.
        zrv::overlays::add_loaded_function(int32_t(kNoCondition), [](uint8_t* r, zrv_context* c) {
            fakes().enter("condition", r, c);
            fakes().leave("condition", c);
            c->r2 = 0x4000;
        });
        m.w(0x800A9044) = kNoCondition;  // condition 1
        // At level 2 the computer performs its steps; at 0 and 1 it does not.
        m.h(0x80257694) = 2;
    }
    void step(uint32_t at, const Step& s) {
        m.hu(at) = s.window;
        m.hu(at + 2) = s.pose;
        m.hu(at + 4) = s.input;
        m.hu(at + 6) = s.fail_pose;
        m.hu(at + 8) = s.move;
        m.w(at + 0xC) = s.next;
    }
    void given(uint32_t code, bool on, int side = 0) { m.hu(kFlags + 4 * code + 2 * side) = on ? 1 : 0; }
    void pressed(std::initializer_list<int> buttons, int side = 0) {
        // All five latches of the side are cleared first, so the list is exactly what is pressed
        // there. The other side keeps its latches.
        for (int k = 0; k < 5; ++k) m.hu(kLatches[k] + 2 * side) = 0;
        for (int k : buttons) m.hu(kLatches[k] + 2 * side) = 1;
    }
    uint32_t match(uint32_t first) {
        // The matcher is given the address of a word, not of a step. The word names the first
        // alternative going in and the matched one coming out, so it is written again before each
        // call.
        m.w(kHold) = first;
        return c.call(func_8005D230, {kHold});
    }
    GameMemory m;
    Caller c{m};
    std::vector<int16_t> seq_during;
};

TEST_F(Scripts, MatcherCountsStrayButtons) {
    step(kSteps, {0, 0, 1, 0, 0, 0x80000000});
    step(kSteps + 16, {0x8000, 0, 2, 0, 0, 0x80000000});
    step(kSteps + 32, {0x8000, 0, 3, 0, 0, 0x80000000});  // past the group's end
    given(1, true);
    given(2, true);
    given(3, true);
    struct Case {
        std::initializer_list<int> latched;
        uint32_t previous;
        uint32_t answer;
    } cases[] = {
        {{}, 0, kYes},
        {{4}, 0, kYes},        // one stray
        {{3, 4}, 0, kNo},      // two: both alternatives rejected
        {{3, 4}, 3, kYes},     // the previous step's button is not stray
        {{0, 4}, 0, kYes},     // before the first step button 0 is not counted
    };
    for (const Case& k : cases) {
        pressed(k.latched);
        // The button held at +0x440 is left out of the count. Latches 3 and 4 make two strays when
        // it is 0, but only one when it is 3, and one stray is let through.
        m.w(kA + 0x440) = k.previous;
        EXPECT_EQ(match(kSteps), k.answer);
        if (k.answer == kYes) { EXPECT_EQ(m.w(kHold), kSteps); }
    }
    EXPECT_EQ(m.w(kA + 0x448), 1u) << "the input code of the match";
    // The first alternative's input not given: the second matches.
    pressed({4});
    given(1, false);
    EXPECT_EQ(match(kSteps), kYes);
    EXPECT_EQ(m.w(kHold), kSteps + 16);
    given(2, false);
    EXPECT_EQ(match(kSteps), kNo) << "the third lies past the group's end";
    EXPECT_EQ(m.w(kHold), kSteps) << "left as it was";
    // A condition answering 0x4000 rejects an alternative.
    given(1, true);
    m.hu(kSteps + 8) = 1;
    EXPECT_EQ(match(kSteps), kNo);
    // Only the first alternative gets as far as its condition; the second falls earlier, since
    // input 2 is no longer given.
    EXPECT_EQ(fakes().calls_of("condition").size(), 1u);
    EXPECT_EQ(m.w(kA + 0x420), 1u);
    // Player 2's side: its flag and its latches.
    m.w(kA + proc::kOwner) = kOB;
    m.hu(kSteps + 8) = 0;
    pressed({}, 0);
    pressed({2, 3}, 1);
    given(1, false, 0);
    given(1, true, 1);
    // Input 1 is given on this side, so the refusal comes from the two latched buttons. With
    // button 3 released, one stray remains and the step matches.
    EXPECT_EQ(match(kSteps), kNo);
    pressed({2}, 1);
    EXPECT_EQ(match(kSteps), kYes);
    EXPECT_EQ(m.w(kA + 0x424), 1u);
    // The chain's step test reads the code from +0x2.
    m.hu(kSteps + 0x42) = 0x0301;
    EXPECT_EQ(c.call(func_8005D7A4, {kSteps + 0x40}), kYes);
    pressed({2, 4}, 1);
    EXPECT_EQ(c.call(func_8005D7A4, {kSteps + 0x40}), kNo);
}

TEST_F(Scripts, ClosingPosesAndLatches) {
    for (uint32_t ch = 14; ch <= 28; ++ch) {
        const uint32_t pose = ch == 17 ? 0x9302 : (ch == 19 || ch == 20 || ch == 21 || ch == 23 || ch == 26) ? 0x8002 : 0x1002;
        // The extra 0x10000 must have no effect: the character is taken from the low half of the
        // argument, so 0x1000E counts as 14.
        EXPECT_EQ(c.call(func_8005D754, {0x10000 + ch}), pose) << ch;
    }
    for (int side : {0, 1}) {
        m.w(kA + proc::kOwner) = side ? kOB : kOA;
        pressed({0, 1, 2, 3, 4}, 0);
        pressed({0, 1, 2, 3, 4}, 1);
        // This halfword lies between the third and fourth latches, so a clear that simply ran
        // through the addresses would wipe it.
        m.hu(0x8012C67C + 2 * side) = 1;
        c.call(func_8005D57C);
        EXPECT_EQ(m.w(kA + 0x420), uint32_t(side));
        for (uint32_t l : kLatches) {
            EXPECT_EQ(m.hu(l + 2 * side), 0u);
            EXPECT_EQ(m.hu(l + 2 * (1 - side)), 1u);
        }
        EXPECT_EQ(m.hu(0x8012C67C + 2 * side), 1u) << "not a latch";
    }
    // The pose word splits in three: bit 0x8000 gives the first argument 1, the seven bits below
    // it give 0x13, and the low byte 5 goes to func_8000D1F4.
    c.call(func_8005D4F8, {0x9305});
    auto sel = fakes().calls_of("func_8000F910").at(0);
    EXPECT_EQ(sel.a[0], 1u);
    EXPECT_EQ(sel.a[1], 0x13u);
    EXPECT_EQ(fakes().calls_of("func_8000D1F4").at(0).a[0], 5u);
}

TEST_F(Scripts, ComputerBelowLevelTwoPerformsNoStep) {
    step(kSteps, {5, 0x0101, 0x0100, 0, 0, 20});
    for (int16_t level : {0, 1}) {
        fakes().reset();
        m.h(0x80257694) = level;
        pressed({1});
        EXPECT_EQ(c.call(func_8005CFBC, {kSteps}), 0u) << "returns";
        // The computer waits 4 ticks whatever the window: it is 5 here, and 6 in the failing move
        // test further down, which also starts with 4.
        EXPECT_EQ(fakes().ticks, 4u);
        EXPECT_EQ(m.hu(kA + 0x3F6), 278u);
        EXPECT_EQ(m.hu(kLatches[1]), 0u);
        EXPECT_TRUE(fakes().calls_of("func_8003E620").empty());
    }
}

TEST_F(Scripts, PlayerWindowsAndTheirEndings) {
    fakes().results["func_8006CD44"].assign(64, kYes);
    fakes().results["func_8006CDCC"].assign(64, kYes);
    step(kSteps, {6, 0x0203, 0x0301, 0x0409, 0x0200, kSteps + 16});
    step(kSteps + 16, {0x8000 | 4, 0x0205, 0x0402, 0x040A, 0x0300, 20});
    // The first input comes at the window's second test; the second never.
    given(1, false);
    // The whole script runs within one call, so the input has to change from inside the sleep
    // fake.
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        if (fakes().ticks == 4) given(1, true);  // before the second test
    });
    fakes().results["func_8003E620"].assign(4, kYes);
    EXPECT_EQ(c.run_to_exit(func_8005CFBC, {kSteps}), "func_8004C13C");
    // 3 + 2 passes for the first window, 3 + 1 + ... for the second: 4 - 3
    // = 1 frame, then the failure's 5.
    EXPECT_EQ(fakes().ticks, 3u + 2 + 3 + 1 + 5);
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 1u);
    auto poses = fakes().calls_of("func_8000F910");
    ASSERT_EQ(poses.size(), 2u);
    EXPECT_EQ(poses[0].a[1], 2u) << "the first step's pose";
    EXPECT_EQ(poses[1].a[1], 4u) << "the second step's failure pose";
    auto plays = fakes().calls_of("func_8000DB98");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].a[0], 3u);
    EXPECT_EQ(plays[1].a[0], 4u) << "the end at 4";
    EXPECT_EQ(m.w(kA + 0x43C), kSteps);

    // Mode 2: no windows; the script ends after its 20 frames.
    fakes().reset();
    fakes().results["func_8006CD44"].assign(64, kYes);
    fakes().results["func_8003E620"].assign(4, kYes);
    fakes().results["func_8006CDCC"].assign(64, kNo);
    // The steps written above are still in memory, and this mode also stays set for the run after
    // this one.
    m.h(0x8025766A) = 2;
    EXPECT_EQ(c.run_to_exit(func_8005CFBC, {kSteps}), "func_8004C13C");
    // The 20 is the second step's next value; neither window adds a tick, though both moves are
    // tested.
    EXPECT_EQ(fakes().ticks, 20u);
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 2u);
    EXPECT_EQ(fakes().calls_of("func_8003DB54").size(), 2u) << "the opponent on the ground stops";
    // A failing move test: sleep 16, then the failure.
    fakes().reset();
    fakes().results["func_8006CD44"].assign(64, kNo);
    fakes().script("func_8003E620", {kNo});
    EXPECT_EQ(c.run_to_exit(func_8005CFBC, {kSteps}), "func_8004C13C");
    EXPECT_EQ(fakes().ticks, 4u + 16 + 5);
}

TEST_F(Scripts, ChainTwoPassesThenTheFinale) {
    constexpr uint32_t kChain = 0x80399000;
    m.hu(kChain) = 0x0301;
    m.hu(kChain + 2) = 0x0600;  // 6 ticks per frame, 3 in the second pass
    m.hu(kChain + 4) = 0x0100;
    // Ends the chain where a second step would begin, a step being three halfwords long.
    m.hu(kChain + 6) = 0xFFFF;
    m.h(kOA + fobj::kX) = 100;
    m.hu(kOA + fobj::kCharacter) = 17;
    fakes().results["func_8006CD44"].assign(64, kNo);
    fakes().results["func_8003E620"].assign(4, kYes);
    fakes().on("func_8000DB98", [this](uint8_t*, zrv_context* ctx) {
        // Plays the part of the animation moving the fighter. Each pass adds 11, from which the
        // routine takes 5 back before adding 4, so x goes from 100 to 110 and then 120.
        if (uint32_t(ctx->r4) != 2 && uint32_t(ctx->r4) != 4) m.h(kOA + fobj::kX) += 11;
        seq_during.push_back(m.h(0x802575D8));
    });
    EXPECT_EQ(c.run_to_exit(func_8005D9A0, {kChain}), "process_exec");
    // The process block keeps at +8 the routine it continues as; this is the one after a completed
    // chain.
    EXPECT_EQ(m.w(kA + 8), 0x8005C300u);
    EXPECT_EQ(m.h(kOA + fobj::kX), 100 + 6 + 4 + 6 + 4) << "11 on, 5 of it back, then 4 forward; twice";
    auto plays = fakes().calls_of("func_8000DB98");
    ASSERT_GE(plays.size(), 2u);
    EXPECT_EQ(plays[0].a[0], 6u);
    EXPECT_EQ(plays[1].a[0], 3u);
    EXPECT_EQ(seq_during.at(0), 6);
    EXPECT_EQ(fakes().calls_of("func_80026E84").at(0).a[0], 6u);
    EXPECT_EQ(fakes().calls_of("func_8006D730").at(0).a[1], 0x8001CE98u);
    // Four ticks of the computer's wait for each of the two passes, then 82 and 8 for the closing
    // part: 98.
    EXPECT_EQ(fakes().ticks, 4u + 4 + 82 + 8);
    auto poses = fakes().calls_of("func_8000F910");
    EXPECT_EQ(poses.back().a[0], 1u) << "character 17's closing pose 0x9302";
    EXPECT_EQ(poses.back().a[1], 0x13u);

    // A person missing the window: the chain fails.
    fakes().reset();
    fakes().results["func_8006CD44"].assign(64, kYes);
    given(1, false);
    std::vector<int16_t> states;
    // The state is back at 0 when the run ends, so the -1 of a failed chain can only be seen by
    // sampling it at each sleep.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { states.push_back(m.h(0x802575D8)); });
    EXPECT_EQ(c.run_to_exit(func_8005D9A0, {kChain}), "process_exec");
    EXPECT_EQ(fakes().ticks, 3u + 9 + 3 + 1 + 48) << "window 12: 3 passes, 9 tests";
    EXPECT_EQ(fakes().calls_of("func_8006D730").at(0).a[1], 0x8001C870u);
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[states.size() - 2], -1);
    EXPECT_EQ(states.back(), 0);
    EXPECT_EQ(m.h(0x802575D8), 0);
}

TEST_F(Scripts, CharacterScriptedMove) {
    m.hu(kOA + fobj::kCharacter) = 3;
    // One byte per character, here character 3. Its top bit becomes the pose call's first argument
    // and the remaining 5 its second.
    m.bu(0x800A9024 + 3) = 0x85;
    m.h(0x8025766A) = 1;
    // No script: action 1546 and 10 passes; the grab check's arguments.
    fakes().script("func_8003F298", {kYes});
    c.call(func_8005CDBC);
    auto g = fakes().calls_of("func_8003F298").at(0);
    EXPECT_EQ(g.a[2], 266u);
    EXPECT_EQ(g.a[3], 0xFFFFu);
    EXPECT_EQ(g.stack[0], 5u);
    EXPECT_EQ(g.stack[1], 15u);
    EXPECT_EQ(fakes().ticks, 10u);
    auto intro = fakes().calls_of("func_8000F910").at(0);
    EXPECT_EQ(intro.a[0], 1u);
    EXPECT_EQ(intro.a[1], 5u);
    EXPECT_EQ(fakes().calls_of("func_800762E0").at(0).a[0], 1546u);
    // The round's finish for a person runs the chain.
    fakes().reset();
    m.hu(0x802576A8) = 3;
    m.w(0x800A8FA0 + 12) = 0x80399000;
    // An empty chain, enough to show that the routine enters it and reaches the hand-over.
    m.hu(0x80399000) = 0xFFFF;
    fakes().script("func_8003F298", {kYes});
    fakes().results["func_8006CD44"].assign(8, kYes);
    EXPECT_EQ(c.run_to_exit(func_8005CDBC), "process_exec");
    // The grab check failing: straight to the end.
    fakes().reset();
    fakes().script("func_8003F298", {kNo});
    c.call(func_8005CDBC);
    // The chain and the round's finish are still set from the run above, so zero ticks shows that
    // a refused grab skips both.
    EXPECT_EQ(fakes().ticks, 0u);
    // Without a chain the process parks.
    fakes().reset();
    // The table holds one pointer per character, 4 bytes each, so +12 is character 3; zero means
    // no chain.
    m.w(0x800A8FA0 + 12) = 0;
    EXPECT_EQ(c.run_to_exit(func_8005CF6C), "func_8006D628");
}

}  // namespace
