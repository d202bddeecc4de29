// Squash and stretch, the short actions and the flash-and-bounce,
// held-flash, summoned-figure and shaken-pose reactions.
#include "action_fixture.h"

using namespace kit;
using namespace actions;

namespace {

// Checks the scaling wobbles, the short actions and several reactions by sampling object and
// process memory at each sleep and reading the call log after the run. Values that a routine puts
// back before it ends, such as positions, a cue or the script pointer, can only be seen from hooks
// while it runs. Scripted replies steer the branches, for instance whether the held flash breaks
// off. Hand-overs to the opponent are recognised by the entry address passed to func_8006D730.
constexpr uint32_t kFrame = 0x80530000;
constexpr uint32_t kSequenceCue = 0x802575D8;

// One entry per tick in each list, all with the same index: the scale half under test and the
// object's position.
struct Wobble {
    std::vector<uint32_t> stored;
    std::vector<int16_t> x, y;
};

// The wobble of `f` on the fighter's object, recording the scale half and
// the position at every tick.
Wobble wobble(GameMemory& m, Caller& c, zrv_func_t* f, uint32_t depth, uint32_t increment, bool vertical) {
    Wobble w;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        const uint32_t pair = m.w(kFighter + 0x4C);
        // The process keeps the same scale pair at +0x41C that it gives to the object, so the two
        // are compared on each tick.
        EXPECT_EQ(m.w(kProc + 0x41C), pair);
        // The pair holds the vertical scale in its upper half and the horizontal one in its lower
        // half; 256 is natural size.
        w.stored.push_back(vertical ? pair >> 16 : pair & 0xFFFF);
        w.x.push_back(m.h(kFighter + 0x14));
        w.y.push_back(m.h(kFighter + 0x18));
    });
    c.call(f, {uint32_t(100), uint32_t(120), kFrame, 2}, {depth, increment});
    return w;
}

// The step grows by the increment: 5, 10, 15 and so on until the scale is at or below 256 - 96 =
// 160, here 151. The way back grows by twice the increment until it reaches 256 + 96 = 352, here
// 361. The release steps down by 5, 10 and so on; the step after 286 would reach 256 and is not
// stored.
TEST_F(Actions, HorizontalWobbleSqueezesStretchesAndReleasesAsWritten) {
    m.h(kFrame + 6) = 64;  // width
    m.h(kFrame + 4) = 48;  // height
    const Wobble w = wobble(m, c, func_8001B604, 96, 5, false);
    const std::vector<uint32_t> expected = {256, 256, 251, 241, 226, 206, 181, 151, 151, 161, 181,
                                            211, 251, 301, 361, 361, 356, 346, 331, 311, 286};
    EXPECT_EQ(w.stored, expected);
    EXPECT_EQ(m.w(kFighter + 0x4C) & 0xFFFF, 286u) << "the object keeps the last stored pair";
    EXPECT_EQ(m.w(kFighter + 0x4C) >> 16, 256u);
    // Centred: x = 100 - (64 * 256 / c - 64) / 2, toward zero; bottom line kept.
    EXPECT_EQ(w.x[2], 100 - (int16_t(64 * 256 / 251) - 64) / 2);
    // The scale is a divisor, so larger values draw smaller: 64 * 256 / 301 gives 54, ten pixels
    // less than 64, and x moves by half of that to 105.
    EXPECT_EQ(w.x[13], 100 - (int16_t(64 * 256 / 301) - 64) / 2);
    EXPECT_EQ(w.y[13], 120);
    EXPECT_EQ(m.h(kFighter + 0x14), 100);
    EXPECT_EQ(m.h(kFighter + 0x18), 120);
    const auto shakes = fakes().calls_of("func_8006D674");
    ASSERT_EQ(shakes.size(), 2u);
    EXPECT_EQ(shakes[0].a[1], 6u);
    EXPECT_EQ(shakes[0].a[2], 0u);
    EXPECT_EQ(shakes[0].a[3], 2u);
    EXPECT_EQ(shakes[0].stack[0], 2u);
    EXPECT_EQ(shakes[1].a[1], 5u);
    EXPECT_EQ(shakes[1].a[3], 3u);
    EXPECT_EQ(a0s("func_800054A8"), (std::vector<uint32_t>{36, 37}));
}

// Release steps are 2, 4, 6 and so on, even though the increment passed is 5. After 271 the next
// step of 20 would fall below 256, so 271 stays in the object.
TEST_F(Actions, VerticalWobbleReleasesByTwoWhateverItsIncrement) {
    m.h(kFrame + 6) = 64;
    m.h(kFrame + 4) = 48;
    const Wobble w = wobble(m, c, func_8001B8F0, 96, 5, true);
    // The first 14 entries belong to the squeeze and stretch; entry 14 is the peak of 361.
    const std::vector<uint32_t> release(w.stored.begin() + 14, w.stored.end());
    EXPECT_EQ(release, (std::vector<uint32_t>{361, 361, 359, 355, 349, 341, 331, 319, 305, 289, 271}));
    EXPECT_EQ(m.w(kFighter + 0x4C) >> 16, 271u);
    // Standing on its bottom line: y = 120 + 48 - 48 * 256 / c.
    EXPECT_EQ(w.y[3], 120 + 48 - int16_t(48 * 256 / 241));
    EXPECT_EQ(w.x[3], 100);
    EXPECT_EQ(fakes().calls_of("func_8006D674")[0].a[2], 6u);
}

// Kind 7 takes its frame from the word before the script, kind 9 from the script word itself. Two
// different offsets are stored there so that the chosen frame shows in the call.
TEST_F(Actions, WobbleReactionPicksItsPoseByTheObjectsKindAndRunsSevenWobbles) {
    for (uint16_t kind : {7, 9}) {
        SetUp();
        m.hu(kFighter + 0x38) = kind;
        m.w(kScript) = 0x40;
        m.w(kScript - 4) = 0x80;
        m.h(kBase + 0x40 + 6) = 32;
        m.h(kBase + 0x40 + 4) = 32;
        m.h(kBase + 0x80 + 6) = 32;
        m.h(kBase + 0x80 + 4) = 32;
        EXPECT_EQ(c.run_to_exit(func_8001BBD8), "func_8006D628");
        const auto pose = fakes().calls_of("func_8000DA0C");
        EXPECT_EQ(pose[0].a[0], kind == 7 ? 7u : 0u);
        EXPECT_EQ(pose[0].a[1], 37u);
        EXPECT_EQ(fakes().calls_of("func_80023F2C")[0].a[0], kBase + (kind == 7 ? 0x80 : 0x40));
        EXPECT_EQ(fakes().calls_of("func_80004FE4").size(), 7u) << "one voice a wobble";
        // Of the three masked flag bits, 0x80 and 0x20 must be set and 0x10 clear.
        EXPECT_EQ(m.w(kFighter + 0x24) & 0xB0, 0xA0u);
    }
}

// Thirty rounds of nine pieces make 270. A round's time is taken when its opening sound is logged,
// before its own sleeps are added, so the last one begins at 29 * 6 = 174.
TEST_F(Actions, ShowerStartsNineSparkPiecesEverySixTicksForThirtyRounds) {
    EXPECT_EQ(c.run_to_exit(func_8001BE70), "func_8006D628");
    uint32_t ticks = 0, sparks = 0;
    std::vector<uint32_t> round_start;
    for (const auto& call : fakes().calls) {
        if (call.name == "func_800058B0") {
            round_start.push_back(ticks);
        }
        if (call.name == "func_8005A380") {
            EXPECT_EQ(call.a[0], 29u);
            EXPECT_EQ(call.a[1], 0x8002CF24u);
            ++sparks;
        }
        ticks += call.name == "func_8005A88C" ? call.a[0] : 0;
    }
    EXPECT_EQ(sparks, 270u);
    ASSERT_EQ(round_start.size(), 30u);
    EXPECT_EQ(round_start[1] - round_start[0], 6u);
    EXPECT_EQ(round_start[29], 29u * 6u);
    EXPECT_EQ(m.hu(kFighter + 0x38), 22u);
    EXPECT_EQ(fakes().calls_of("func_8006D730")[0].a[1], 0x8001BBD8u);
}

TEST_F(Actions, ShortActionReplaysTheSameSectionSlowerEachTime) {
    fakes().script("func_8006D8D0", {0x80512000});
    std::vector<uint32_t> starts;
    fakes().on("func_8000DC84", [&](uint8_t*, zrv_context*) { starts.push_back(m.w(kProc + 0x444)); });
    // Stands in for the script reader by moving the script pointer 12 bytes on. The section to
    // replay therefore starts at 0x80512000 + 12, and all five replays must return to exactly that
    // address.
    fakes().on("func_8000D1A4", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x41C) += 12; });
    EXPECT_EQ(c.run_to_exit(func_8001C0DC), "func_8006D628");
    EXPECT_EQ(a0s("func_8000DC84"), (std::vector<uint32_t>{2, 4, 6, 8, 8}));
    EXPECT_EQ(starts, std::vector<uint32_t>(5, 0x80512000 + 12));
    EXPECT_EQ(m.w(kProc + 0x3CC), 0x80512000u + 12);
    EXPECT_EQ(m.w(kProc + 0x41C), kScript) << "the own script is back";
    EXPECT_EQ(m.w(kOpponent + 0x10), 55705u);
    const auto push = fakes().calls_of("func_8006EBB0");
    EXPECT_EQ(push[0].a[0], kOpponentProc);
    EXPECT_EQ(push[0].a[2], uint32_t(-52428));
}

// The fighter starts at 190, already below the line at 183, and no hook moves it. It still sleeps
// once and gains one gravity step, then lands with its speed upward at -313344 and is set on the
// line with both speeds cleared.
TEST_F(Actions, BounceFromBelowTheLineStillTakesATickAndAGravityStep) {
    m.h(kFighter + 0x18) = 190;  // the line is 200 - 17
    int32_t speed_at_landing = 0;
    fakes().on("func_800054A8", [&](uint8_t*, zrv_context*) { speed_at_landing = int32_t(m.w(kFighter + 0x10)); });
    c.call(func_8001C540, {uint32_t(-334233), 19660});
    EXPECT_EQ(fakes().ticks, 1u);
    EXPECT_EQ(speed_at_landing, -334233 + 20889);
    EXPECT_EQ(m.h(kFighter + 0x18), 183);
    EXPECT_EQ(m.w(kFighter + 0x10), 0u);
    EXPECT_EQ(m.w(kFighter + 0x0C), 0u);
    EXPECT_EQ(a0s("func_800054A8"), std::vector<uint32_t>{24});
}

// Only the low half of the argument selects the form: 0xFFFF0000 counts as zero and gives the
// short one.
TEST_F(Actions, ShortFlashFormMarksStartsHelperAndIdlesWithoutBounces) {
    EXPECT_EQ(c.run_to_exit(func_8001C3A4, {0xFFFF0000}), "func_8006D628");
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8002FDD4", "func_8002A820", "func_8006D628"}));
    EXPECT_EQ(a0s("func_8002A820"), std::vector<uint32_t>{24});
    EXPECT_EQ(m.w(kFighter + 0x24) & 0x30, 0x20u);
    // The long form drops a copy of the figure in four bounces.
    SetUp();
    m.h(kViewY) = 10;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        // The object is looked up on each tick because the long form puts a copy into the
        // process's object word and keeps the fighter at +0x440.
        const uint32_t o = m.w(kProc + 0x418);
        m.w(o + 0x18) += m.w(o + 0x10);
    });
    EXPECT_EQ(c.run_to_exit(func_8001C3A4, {1}), "func_8006D628");
    EXPECT_EQ(m.w(kProc + 0x440), kFighter);
    EXPECT_EQ(m.h(kNewObjects + 0x1C), 20);
    EXPECT_EQ(m.h(kNewObjects + 0x18), 183);
    EXPECT_EQ(fakes().calls_of("func_800054A8").size(), 4u);
}

// Without the state bit 0x8000 seven rounds run, giving one cycle call with 3 and seven with 1,
// and the stamp's age is not asked for. With the bit and an age of 1920 the first round breaks off
// and the closing step is skipped. Both ways restart at the base routine and tell the child
// process to stop.
TEST_F(Actions, HeldFlashRunsSevenRoundsOrBreaksOffOnAnOldStamp) {
    // The state test and the stamp age as their texts have them.
    fakes().on("func_8006CD44", [&](uint8_t*, zrv_context*) {});
    for (bool state_bit : {false, true}) {
        SetUp();
        m.hu(0x8012C6A4) = 5000;
        m.hu(0x80257758) = 0;  // side 1's stamp: 1920 old
        m.hu(0x80257748) = 4999;
        if (state_bit) {
            fakes().script("func_8006CD44", {0x8000});
            fakes().script("func_8006D7E0", {1920});
        } else {
            fakes().script("func_8006CD44", {0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000});
        }
        // The cue is 0xFFFF while the routine sleeps and 0 again on leaving, so the value has to
        // be caught during a sleep.
        uint16_t cue_while_sleeping = 0;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { cue_while_sleeping = m.hu(kSequenceCue); });
        EXPECT_EQ(c.run_to_exit(func_8001C5CC), "process_exec");
        EXPECT_EQ(m.w(kProc + 8), 0x8005C300u);
        const auto cycles = a0s("func_80073378");
        const auto handed = fakes().calls_of("func_8006D730");
        if (state_bit) {
            EXPECT_EQ(cycles, (std::vector<uint32_t>{3, 1})) << "broken off in the first round";
            EXPECT_EQ(handed.back().a[1], 0x8001C870u);
            EXPECT_TRUE(fakes().calls_of("func_80026FC4").empty());
            EXPECT_EQ(cue_while_sleeping, 0xFFFF);
            EXPECT_EQ(m.hu(kSequenceCue), 0u);
            EXPECT_EQ(fakes().calls_of("func_8006D7E0")[0].a[0], 0x80257758u);
        } else {
            EXPECT_EQ(cycles, (std::vector<uint32_t>{3, 1, 1, 1, 1, 1, 1, 1}));
            EXPECT_EQ(handed.back().a[1], 0x8001C898u);
            EXPECT_EQ(fakes().calls_of("func_80026FC4").size(), 1u);
            EXPECT_TRUE(fakes().calls_of("func_8006D7E0").empty());
            EXPECT_EQ(a0s("func_80005760"), (std::vector<uint32_t>{1, 1, 1, 1}));
        }
        EXPECT_EQ(m.w(kChildren + 0x440), 1u);
        EXPECT_EQ(m.w(kChildren + 0x418), kOpponent);
    }
}

// The figure's x offset must equal the opponent's y offset on each of the 14 ticks. The jolt
// begins at 9 pixels and has faded to 0 on the last tick, and both objects end at their starting
// positions.
TEST_F(Actions, SummonedFigureJoltsTheOpponentAndPutsBothBack) {
    constexpr uint32_t kFigure = 0x80398000;
    m.w(kProc + 0x440) = kFigure;
    m.h(kFigure + 0x14) = 40;
    m.h(kFigure + 0x18) = 50;
    m.h(kOpponent + 0x14) = 60;
    m.h(kOpponent + 0x18) = 70;
    std::vector<int> offsets;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        EXPECT_EQ(m.h(kFigure + 0x14) - 40, m.h(kOpponent + 0x18) - 70);
        offsets.push_back(m.h(kFigure + 0x18) - 50);
    });
    EXPECT_EQ(c.run_to_exit(func_8001CA60), "func_8005A69C");
    ASSERT_EQ(offsets.size(), 14u);
    EXPECT_EQ(offsets[0], 9);
    EXPECT_EQ(offsets[13], 0);
    EXPECT_EQ(m.h(kFigure + 0x14), 40);
    EXPECT_EQ(m.h(kFigure + 0x18), 50);
    EXPECT_EQ(m.h(kOpponent + 0x14), 60);
    EXPECT_EQ(m.h(kOpponent + 0x18), 70);
    EXPECT_EQ(own(), kFigure);
    EXPECT_EQ(m.h(kFigure + 0x1C), 2580);
    EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kFigure);
}

// The first two rows swap kinds 7 and 9 to show that the fighter's own kind has no say. Opponents
// of kind 7, 8 and 14 give frame 7, while 9 and 15 give frame 0.
TEST_F(Actions, FrozenPoseFrameFollowsTheOpponentsKind) {
    const struct {
        uint16_t own, opponent;
        uint32_t frame;
    } cases[] = {{7, 9, 0}, {9, 7, 7}, {0, 8, 7}, {0, 14, 7}, {14, 15, 0}};
    for (const auto& k : cases) {
        SetUp();
        m.hu(kFighter + 0x38) = k.own;
        m.hu(kOpponent + 0x38) = k.opponent;
        EXPECT_EQ(c.run_to_exit(func_8001CCE0), "process_exec");
        EXPECT_EQ(fakes().calls_of("func_8000DA70")[0].a[0], k.frame) << k.opponent;
        EXPECT_EQ(m.w(kProc + 0x41C), kScript);
    }
}

// The image slot is released by number while the object's halfword at +0x52 still reads 7, so that
// field alone does not tell whether the slot is held. The figure also takes its y of 140 from the
// process's line at +0x3F8.
TEST_F(Actions, LyingFigureReleasesItsImageSlotButKeepsItsRecord) {
    m.hu(kFighter + 0x52) = 7;
    m.h(kProc + 0x3F8) = 140;
    EXPECT_EQ(c.run_to_exit(func_8001CE98), "func_8006D628");
    EXPECT_EQ(a0s("func_800806E8"), std::vector<uint32_t>{7});
    EXPECT_EQ(m.hu(kFighter + 0x52), 7u);
    EXPECT_EQ(m.w(kChildren + 0x440), 0x180000u);
    EXPECT_EQ(m.w(kFighter + 0x24) & 0x8130, 0x8120u);
    EXPECT_EQ(m.h(kFighter + 0x18), 140);
    // Other routines here pass their copy to func_80001730 when they finish; this one must not, as
    // the figure stays in place.
    EXPECT_TRUE(fakes().calls_of("func_80001730").empty());
}

}  // namespace
