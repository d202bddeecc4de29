// The routines with a loaded image table and the copy-object routines: how
// they end, the walking copy's stop, the sparks, the debris and the jumping
// copy's stop and offsets.
#include "action_fixture.h"

using namespace kit;
using namespace actions;

namespace {

// Runs recompiled copy and image-table routines against faked game calls, then checks the recorded
// call log and the game memory they leave behind. Nothing else moves objects while a routine
// sleeps, so a hook on the sleep call func_8005A88C moves the copy for the loops that wait on a
// distance. Tick counts come from the sleeps logged between two marker calls, which makes the
// order of the log part of each check. Tests with a case table call SetUp() at the start of each
// row and only then write the row's own values and scripts.
constexpr uint32_t kCopy = kNewObjects;  // the first object made

// Each sleep of one tick moves the copy one pixel toward the opponent.
void walk_toward_opponent(GameMemory& m) {
    // Only a sleep whose count, the low half of r4, is exactly 1 moves the copy; longer sleeps
    // leave it where it is. When both x values are equal the step is -1, so a copy starting on the
    // opponent ends one pixel to its left.
    fakes().on("func_8005A88C", [&m](uint8_t*, zrv_context* ctx) {
        if ((ctx->r4 & 0xFFFF) == 1) {
            m.h(kCopy + 0x14) += m.h(kCopy + 0x14) < m.h(kOpponent + 0x14) ? 1 : -1;
        }
    });
}

// Both ends are excluded, so the marker calls themselves are not counted. If `to` is not beyond
// `from` + 1 the result is 0.
uint32_t sleeps_of_one_between(int from, int to) {
    uint32_t n = 0;
    for (int i = from + 1; i < to; ++i) {
        const auto& call = fakes().calls[size_t(i)];
        n += call.name == "func_8005A88C" && call.a[0] == 1 ? 1 : 0;
    }
    return n;
}

// Rows with the exit func_80019F60 must pass it 1. For the others the closing step func_80026FC4
// has to be the very last call before the exit, hence the look at the entry before the final one.
TEST_F(Actions, LoadedImageRoutinesEndIdleAfterTheClosingStep) {
    const struct {
        zrv_func_t* f;
        const char* name;
        const char* exit;
    } cases[] = {{func_80015CB0, "CB0", "func_80019F60"},
                 {func_80015DC8, "DC8", "func_8006D628"},
                 {func_80015E80, "E80", "func_8006D628"},
                 {func_80015F6C, "F6C", "func_80019F60"},
                 {func_80016358, "6358", "func_8006D628"}};
    for (const auto& k : cases) {
        SetUp();
        EXPECT_EQ(c.run_to_exit(k.f), k.exit) << k.name;
        const auto& last = fakes().calls.back();
        if (std::string(k.exit) == "func_80019F60") {
            EXPECT_EQ(last.a[0], 1u) << k.name << ": close and stay";
        } else {
            EXPECT_EQ(fakes().calls[fakes().calls.size() - 2].name, "func_80026FC4") << k.name;
        }
        // A restart would go through process_exec, so an empty list shows that these routines end
        // without one.
        EXPECT_TRUE(fakes().calls_of("process_exec").empty()) << k.name;
    }
}

// With the opponent stored as player 1's object the fighter is on the other side, which shows as
// the second load argument, 1. The scripted result must land in the fighter's own object at +0x58.
TEST_F(Actions, LoadedTableGoesToTheObjectOfItsSide) {
    fakes().script("func_80006138", {0x80600000});
    m.w(addr::kPlayer1Object) = kOpponent;
    c.run_to_exit(func_80015CB0);
    ASSERT_EQ(fakes().calls_of("func_80006138").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_80006138")[0].a[0], 10u);
    EXPECT_EQ(fakes().calls_of("func_80006138")[0].a[1], 1u);
    EXPECT_EQ(m.w(kFighter + 0x58), 0x80600000u);
    // The voice on the opponent's behalf runs with its process current.
    fakes().reset();
    uint32_t current_at_voice = 0;
    // The current process is switched only for the length of the voice call, so it has to be read
    // from inside that call. After the run it must be the fighter's process again.
    fakes().on("func_80004FE4", [&](uint8_t*, zrv_context*) { current_at_voice = m.w(addr::kProcessCurrent); });
    c.run_to_exit(func_80015CB0);
    EXPECT_EQ(current_at_voice, kOpponentProc);
    EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
}

// With the opponent at 100, a copy from 90 walks to 94 and one from 120 walks to 106, which takes
// 4 and 14 ticks. Starts already within six, such as 103 or 100 itself, still take 1 tick, because
// the loop sleeps before it first tests the distance.
TEST_F(Actions, WalkingCopyStopsWithinSixOnEitherSide) {
    const struct {
        int16_t start;
        uint32_t ticks;
    } cases[] = {{90, 4}, {110, 4}, {120, 14}, {103, 1}, {97, 1}, {107, 1}, {100, 1}};
    for (const auto& k : cases) {
        SetUp();
        m.h(kOpponent + 0x14) = 100;
        // The start is written inside the placement call, since the routine creates and places the
        // copy itself and a value stored before the run would not be tied to that moment.
        fakes().on("func_8006E02C", [&](uint8_t*, zrv_context*) { m.h(kCopy + 0x14) = k.start; });
        walk_toward_opponent(m);
        EXPECT_EQ(c.run_to_exit(func_80016358), "func_8006D628");
        const int walk = index_of("func_8000E13C");
        const int finish = index_of("func_8005A380");
        // Both positions are used below as a range and as an index into the log, so the test stops
        // here if the start of the child process does not follow the walk.
        ASSERT_GT(finish, walk);
        EXPECT_EQ(sleeps_of_one_between(walk, finish), k.ticks) << "start " << k.start;
        const auto start = fakes().calls[size_t(finish)];
        EXPECT_EQ(start.a[0], 513u);
        EXPECT_EQ(start.a[1], 0x800165E0u);
        EXPECT_EQ(m.w(kChildren + 0x3BC), kOpponent) << "linked";
        EXPECT_EQ(m.w(kChildren + 0x3C0), kOpponentProc);
        // 16 and 32 further ticks; the fighter's object is back at the end.
        EXPECT_EQ(sleeps_of_one_between(finish, int(fakes().calls.size())), 48u);
        EXPECT_EQ(own(), kFighter);
    }
}

// Sixty sparks in 120 ticks give the two-tick spacing, and the first logged call being a sleep
// shows that the wait comes before a spark, not after it.
TEST_F(Actions, SparkEmitterStartsSixtyLinkedSparksTwoTicksApart) {
    EXPECT_EQ(c.run_to_exit(func_80016140), "func_8005A69C");
    const auto starts = fakes().calls_of("func_8005A380");
    ASSERT_EQ(starts.size(), 60u);
    for (const auto& s : starts) {
        EXPECT_EQ(s.a[0], 513u);
        EXPECT_EQ(s.a[1], 0x800161D4u);
    }
    EXPECT_EQ(fakes().ticks, 120u);
    EXPECT_EQ(fakes().names()[0], "func_8005A88C");
    // Child processes lie 0x450 bytes apart, so index 59 is the last spark; its link word is
    // checked for the opponent's process.
    EXPECT_EQ(m.w(kChildren + 59 * 0x450 + 0x3C0), kOpponentProc);
}

// Speeds are 16.16 fixed point, a base plus a scripted random word. The sideways speed runs from
// 0xCCCC + 1, about 0.8 pixels, to 0xCCCC + 0x26666, about 3.2. The upward one runs from about
// 0.85 to 2.55.
TEST_F(Actions, SparkSpeedsSpanTheirRangesAndTheSparkLivesTwelveTicksPastItsMarker) {
    const uint32_t entry = 0x80500000;
    // The table word and the emitter's position are written once, before the loop, and the checks
    // in both rows still count on them after SetUp(). Only the object word at +0x418 is stored
    // again for each row.
    m.w(0x800CC7E0) = entry;
    m.w(kProc + 0x418) = 0x80398000;  // the emitter's object, the copy
    m.h(0x80398000 + 0x14) = 50;
    m.h(0x80398000 + 0x18) = 70;
    const struct {
        uint32_t r1, r2;
        uint32_t speed, up;
        uint16_t facing;
        int16_t x;
    } cases[] = {{1, 1, 0xCCCC + 1, 0xD999 + 1, 0, 50},
                 {0x26666, 0x1B333, 0xCCCC + 0x26666, 0xD999 + 0x1B333, 0x10, 66}};
    for (const auto& k : cases) {
        SetUp();
        m.w(kProc + 0x418) = 0x80398000;
        m.hu(0x80398000 + 0x50) = k.facing;
        // With the pool count at zero the spark is the first object made, which is the address
        // kCopy stands for.
        pools().objects = 0;
        fakes().script("func_8006E490", {k.r1, k.r2});
        EXPECT_EQ(c.run_to_exit(func_800161D4), "func_8005A69C");
        EXPECT_EQ(m.w(kProc + 0x444), 0x80398000u);
        EXPECT_EQ(m.w(kProc + 0x41C), 0x800CC7E0u);
        EXPECT_EQ(fakes().calls_of("func_8006DBC8")[0].a[0], entry);
        const auto speed = fakes().calls_of("func_8007F27C");
        ASSERT_EQ(speed.size(), 1u);
        EXPECT_EQ(speed[0].a[0], kCopy);
        EXPECT_EQ(speed[0].a[1], k.speed);
        EXPECT_EQ(speed[0].a[2], 0xFFFFu);
        // Upward movement is a negative y speed, so the sum is stored negated.
        EXPECT_EQ(m.w(kCopy + 0x10), uint32_t(-int32_t(k.up)));
        EXPECT_EQ(m.h(kCopy + 0x14), k.x);
        EXPECT_EQ(m.h(kCopy + 0x18), 70);
        // A set facing adds one extra call and moves the spark's x by 16, from 50 to 66; with
        // facing 0 neither happens.
        EXPECT_EQ(fakes().calls_of("func_8000E564").size(), k.facing ? 1u : 0u);
        EXPECT_EQ(m.h(kCopy + 0x1C), 280);
        const int marker = index_of("func_8000E59C");
        EXPECT_EQ(fakes().calls[size_t(marker)].a[0], 6u);
        EXPECT_EQ(ticks_between(marker, index_of("func_80002C14")), 12u);
        EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kCopy);
    }
}

// Sixty starts within sixty ticks average one piece a tick, with one sound for every two pieces.
TEST_F(Actions, DebrisEmitterStartsSixtyPiecesAndThirtySounds) {
    EXPECT_EQ(c.run_to_exit(func_800172E4), "func_8005A69C");
    const auto starts = fakes().calls_of("func_8005A380");
    ASSERT_EQ(starts.size(), 60u);
    for (const auto& s : starts) {
        EXPECT_EQ(s.a[1], 0x800170ECu);
    }
    EXPECT_EQ(fakes().calls_of("func_80005204").size(), 30u);
    EXPECT_EQ(fakes().ticks, 60u);
}

// The debris begins on the opponent's x, so the distance test can succeed the first time it runs.
// The total of 21 ticks is that one leading tick plus 20 after the hit.
TEST_F(Actions, DebrisWaitsATickBeforeItTestsItsDistance) {
    m.w(kProc + 0x444) = kOpponent;  // the emitter's opponent word
    m.h(kOpponent + 0x14) = 0;        // already at the debris's x
    fakes().script("func_8006E490", {0x1000});
    fakes().script("func_8006E454", {0x80000000});
    EXPECT_EQ(c.run_to_exit(func_800170EC), "func_8005A69C");
    EXPECT_EQ(index_of("func_8005A88C"), index_of("func_8006E454") - 1) << "one tick first";
    EXPECT_EQ(fakes().ticks, 1u + 20u);
    EXPECT_EQ(fakes().calls_of("func_800053E4").size(), 1u) << "negative random word";
    EXPECT_EQ(m.w(kCopy + 0x10), 0u) << "stopped";
    const auto speed = fakes().calls_of("func_8007F27C");
    // Read as signed 16.16 this is about -9.6, a fast move to the left.
    EXPECT_EQ(speed[0].a[1], 0xFFF66667u);
    const auto moved = fakes().calls_of("func_8000DD3C");
    EXPECT_EQ(moved[0].a[1], 19u);
    EXPECT_EQ(moved[0].a[2], 12u);
}

// The gap starts at 60 and shrinks by one pixel a tick. With a speed of zero or less the loop ends
// after 12 ticks, at a gap of 48; with a positive speed one tick is enough, at 59.
TEST_F(Actions, JumpingCopyStopDistanceFollowsTheSignOfItsOwnSpeed) {
    const struct {
        int32_t speed;
        uint32_t ticks;
    } cases[] = {{0, 12}, {-0x26666, 12}, {0x26666, 1}};
    for (const auto& k : cases) {
        SetUp();
        m.h(kCopy + 0x14) = 0;
        m.h(kOpponent + 0x14) = 60;
        // The faked launch call stores no speed itself, so the hook writes the row's value into
        // the copy's x speed word, where the routine looks for the sign.
        fakes().on("func_8007F27C", [&](uint8_t*, zrv_context*) { m.w(kCopy + 0x0C) = uint32_t(k.speed); });
        walk_toward_opponent(m);
        EXPECT_EQ(c.run_to_exit(func_80017658), "func_80019F60");
        const int jump = index_of("func_8007F27C");
        EXPECT_EQ(sleeps_of_one_between(jump, index_of("func_8000E20C", size_t(jump))), k.ticks) << k.speed;
    }
}

// The expected dy of 2 in most rows is the negative of R. The rounding matters: -5 / 2 gives -2,
// while an arithmetic shift would give -3.
TEST_F(Actions, JumpingCopyOffsetByTheOpponentsCharacter) {
    // P = 40 - 30 = 10, R = (10 - 15) / 2 = -2 (toward zero).
    const struct {
        uint16_t c;
        int32_t dx, dy;
    } cases[] = {{0, -34, 2},  {3, -34, 2},  {7, -34, 2},  {13, -34, 2}, {25, -34, 2}, {27, -34, 2},
                 {40, -34, 2}, {11, -38, 2}, {12, -10, -3}, {4, -19, 2}, {6, -19, 2},  {15, -19, 2},
                 {23, -19, 2}, {26, -19, 2}};
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOpponent + 0x38) = k.c;
        m.h(kCopy + 0x4A) = 40;
        m.h(kCopy + 0x48) = 10;
        m.h(kOpponent + 0x4A) = 30;
        m.h(kOpponent + 0x48) = 15;
        EXPECT_EQ(c.run_to_exit(func_80017658), "func_80019F60");
        int placed = -1;
        // The loop has no break, so the last placement on the opponent wins over earlier ones. An
        // entry after it exists because the run ends with the logged exit call.
        for (size_t i = 0; i < fakes().calls.size(); ++i) {
            if (fakes().calls[i].name == "func_8006E02C" && fakes().calls[i].a[1] == kOpponent) {
                placed = int(i);
            }
        }
        ASSERT_GE(placed, 0);
        const auto& move = fakes().calls[size_t(placed) + 1];
        ASSERT_EQ(move.name, "func_8000DD3C");
        EXPECT_EQ(move.a[0], kCopy);
        // The log keeps arguments as unsigned words, so negative offsets are cast back before
        // comparing.
        EXPECT_EQ(int32_t(move.a[1]), k.dx) << "character " << k.c;
        EXPECT_EQ(int32_t(move.a[2]), k.dy) << "character " << k.c;
        EXPECT_EQ(m.h(kCopy + 0x1C), 566);
    }
}

// The tail only unwinds a frame, so the test builds that 0x30-byte frame by hand: the return
// address at +0x2C and four saved registers from +0x28 down to +0x1C.
TEST_F(Actions, ReturnTailRestoresTheLoopRoutinesFrame) {
    c.prepare();
    zrv_context& ctx = c.ctx();
    const gpr sp = ctx.r29;
    ctx.r29 = sp - 0x30;
    m.w(uint32_t(sp) - 0x30 + 0x2C) = uint32_t(kCallerRa);
    for (uint32_t i = 0; i < 4; ++i) {
        m.w(uint32_t(sp) - 0x30 + 0x28 - 4 * i) = uint32_t(kSavedBase + i);
    }
    // With the registers cleared, the right values afterwards can only have come from the frame.
    ctx.r16 = ctx.r17 = ctx.r18 = ctx.r19 = 0;
    ctx.r31 = 0;
    func_80016D40(m.rdram(), &ctx);
    c.check_saved();
}

// The copy's speed is checked inside each of the 192 update calls, because by the end of the run
// it has been zeroed. The fighter then takes over the copy's x of 77.
TEST_F(Actions, RidingCopyFollowsTheOpponentsSpeedAndLeavesTheFighterAtItsX) {
    m.w(kOpponent + 0x0C) = 0x12345;
    fakes().on("func_8000E184", [&](uint8_t*, zrv_context*) {
        EXPECT_EQ(m.w(kCopy + 0x0C), 0x12345u);
    });
    m.h(kCopy + 0x14) = 77;
    EXPECT_EQ(c.run_to_exit(func_80017A1C), "func_8006D628");
    EXPECT_EQ(fakes().calls_of("func_8000E184").size(), 192u);
    EXPECT_EQ(own(), kFighter);
    EXPECT_EQ(m.h(kFighter + 0x14), 77);
    EXPECT_EQ(m.w(kCopy + 0x0C), 0u);
    EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kCopy);
}

// The time of each particle is the sum of the sleeps logged before it. Particle 64 comes at 1 + 63
// * 5 = 316.
TEST_F(Actions, RiddenOpponentGetsItsFirstParticleAfterOneTickThenEveryFive) {
    EXPECT_EQ(c.run_to_exit(func_80017C34), "func_8006D628");
    std::vector<uint32_t> at;
    uint32_t ticks = 0;
    for (const auto& call : fakes().calls) {
        ticks += call.name == "func_8005A88C" ? call.a[0] : 0;
        if (call.name == "func_80042934") {
            at.push_back(ticks);
        }
    }
    ASSERT_EQ(at.size(), 64u);
    EXPECT_EQ(at[0], 1u);
    EXPECT_EQ(at[1], 6u);
    EXPECT_EQ(at.back(), 316u);
    EXPECT_EQ(fakes().calls_of("func_8005A380")[0].a[0], 256u);
}

}  // namespace
