// The held reactions: how long each hold lasts (while the opponent keeps
// its action or tag, at most 96 checks, 80 pushing ticks with the stop
// from the 42nd when close), what repeats inside (effects every eighth
// pass, palette swaps after 3 ticks and then every 5, the hover's jitter),
// the pinned shake's early end and the floor clamp.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "reaction_trace.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs reaction routines on a prepared pair of fighter records while the calls they make land in
// recording fakes. A routine either returns or ends in a no-return fake, and run_to_exit gives
// back that fake's name, so the exit taken can be compared like a value. Time passes in
// fakes().ticks, which adds up the lengths slept, and a hook on the sleep or animation fake
// changes memory between passes to end a loop. Calls, ticks and memory are then compared with the
// expected hold. The fakes are global and outlive a run, so hooks and scripted answers go in after
// a reset and before the routine starts.
ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_8006D824)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_80058014)
ZRV_FAKE(func_8006168C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006C684)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000FD28)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_8000D3C8)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8003DB80)
ZRV_FAKE(func_80055154)
ZRV_FAKE(func_8006C568)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8006CDCC)

namespace {

// Process records are kA and kB; kOA and kOB are the objects they own. Tag, action and move id are
// read from the records, position and speed from the objects.
constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
// Ground level that owner heights are measured from. Y grows downward, so ground 200 with an owner
// at y 60 is a height of 140.
constexpr uint32_t kGroundY = 0x802576CE;

class Holds : public testing::Test {
protected:
    // Memory is new for each test, but the fakes are shared by the whole program and must be
    // emptied. The owners start 200 apart, the opponent on the right.
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        m.h(kOA + fobj::kX) = 100;
        m.h(kOB + fobj::kX) = 300;
    }
    // The opponent's action (or tag) is `code` for the first `passes`
    // sleeps, 0 from then on.
    void opponent_keeps(uint32_t field, uint16_t code, int passes) {
        m.hu(kB + field) = code;
        // The counter lives inside the hook, and fakes().reset() drops the hook, so a loop that
        // resets must call this again. Without it nothing clears the field.
        fakes().on("func_8005A88C", [this, field, passes, n = 0](uint8_t*, zrv_context*) mutable {
            // The field is cleared during the last counted sleep: with passes 3, sleeps 1 and 2
            // leave the code in place, and the check after sleep 3 is the first to read 0.
            if (++n >= passes) {
                m.hu(kB + field) = 0;
            }
        });
    }
    size_t count(const char* name) { return fakes().calls_of(name).size(); }
    GameMemory m;
    // Built from m, so m has to stay declared before it.
    Caller c{m};
};

TEST_F(Holds, HeldWhileTheOpponentHolds) {
    // Action 288: damage 1 a pass, the effect and sounds on passes 1, 9, 17.
    opponent_keeps(fighter::kActionCode, 288, 17);
    // 17 passes are just enough to reach the third effect; 16 would show two.
    EXPECT_EQ(c.run_to_exit(func_80053554), "func_800587C0");
    EXPECT_EQ(count("func_8006D824"), 17u);
    EXPECT_EQ(count("func_80042934"), 3u);
    EXPECT_EQ(count("func_800058B0"), 3u);
    // A pass sleeps 2 ticks, so 17 passes take 34.
    EXPECT_EQ(fakes().ticks, 34u);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 1579u);
    EXPECT_EQ(m.hu(kA + fighter::kMoveId), 288u);
    const Trace t = reaction_trace();
    EXPECT_EQ(t[1], "anim 0 89");
    EXPECT_EQ(Trace(t.end() - 2, t.end()), (Trace{"fly 4CCCC FFFBC000 6CCC 5 30", "func_800587C0"}));
    // Character 31 is held on animation 7.
    fakes().reset();
    // The reset clears calls and the hook but not memory: the opponent's action is still 0 from
    // the first run, so this run needs no new hold to finish.
    m.hu(kOA + fobj::kCharacter) = 31;
    c.run_to_exit(func_80053554);
    EXPECT_EQ(reaction_trace()[1], "anim 0 7");
}

TEST_F(Holds, CarriedWhileTheOpponentCarries) {
    // The rows differ in three inputs at once: a distance of 63 against 64, a height of 150
    // against 149, and the answer of func_8006168C. The turn, voice and rise are therefore checked
    // for the combination, not for one input alone.
    struct Case {
        int16_t x;  // owner x, the opponent at 300
        int16_t height;
        uint32_t boss;
        bool turned, voiced;
        uint32_t vel_y;
    } cases[] = {
        {237, 150, 0x4000, true, true, 0xD999},
        {236, 149, 0x8000, false, false, 0},
    };
    for (const Case& k : cases) {
        fakes().reset();
        opponent_keeps(fighter::kActionCode, 289, 3);
        fakes().script("func_8006168C", {k.boss});
        m.h(kOA + fobj::kX) = k.x;
        m.h(kGroundY) = 200;
        // Turns the wanted height into a y: 200 - 150 = 50 for the first row, 200 - 149 = 51 for
        // the second.
        m.h(kOA + fobj::kY) = 200 - k.height;
        EXPECT_EQ(c.run_to_exit(func_800536D0), "func_800587C0");
        EXPECT_EQ(count("func_8000E374"), k.turned ? 1u : 0u) << k.x;
        EXPECT_EQ(count("func_80004FE4"), k.voiced ? 1u : 0u) << k.x;
        if (k.turned) {
            // Looked up only in the turned row, because at(0) throws when no such call was
            // recorded.
            const FakeCall moved = fakes().calls_of("func_8000DD3C").at(0);
            EXPECT_EQ(moved.a[0], kOA);
            EXPECT_EQ(int32_t(moved.a[1]), -38);
            EXPECT_EQ(int32_t(moved.a[2]), -27);
        }
        EXPECT_EQ(m.w(kOA + fobj::kVelY), k.vel_y) << k.x;
        EXPECT_EQ(count("func_8006D1CC"), 3u);
        EXPECT_EQ(fakes().ticks, 6u);
    }
}

TEST_F(Holds, HeldByTheOpponentsTag) {
    // No hook clears the tag here, so 24 runs into the limit: 96 checks of 2 ticks make 192. With
    // tag 0 one sleep still passes, which gives 2.
    for (const auto& [tag, ticks] : {std::pair{24, 192}, {0, 2}}) {
        fakes().reset();
        m.hu(kB + proc::kWaitTag) = tag;
        EXPECT_EQ(c.run_to_exit(func_80053884), "func_8004C13C");
        EXPECT_EQ(fakes().ticks, uint64_t(ticks)) << tag;
        EXPECT_EQ(m.hu(kA + fighter::kMoveId), 542u);
    }
}

TEST_F(Holds, WaitsWithItsTagWhileTheOpponentSpins) {
    for (const auto& [f, sound] : {std::pair<zrv_func_t*, uint32_t>{func_80054CFC, 17u}, {func_80054D1C, 31u}}) {
        fakes().reset();
        opponent_keeps(fighter::kActionCode, 282, 3);
        std::vector<uint16_t> tags;
        // Copied before the next line replaces it, since a fake holds one action per name; without
        // the copy the opponent would keep 282.
        auto keep = fakes().actions["func_8005A88C"];
        fakes().on("func_8005A88C", [&, keep](uint8_t* r, zrv_context* x) mutable {
            // Read inside the sleep, the moment at which other processes would see the tag. It
            // must be 27 on all three sleeps and 0 again by the exit.
            tags.push_back(m.hu(kA + proc::kWaitTag));
            keep(r, x);
        });
        EXPECT_EQ(c.run_to_exit(f), "func_8004C13C");
        EXPECT_EQ(reaction_trace(), (Trace{"opp " + std::to_string(sound), "entry 0 0 0 0", "voice 2", "effect 12",
                                           "sleep 2", "sleep 2", "sleep 2", "control"}));
        EXPECT_EQ(tags, (std::vector<uint16_t>{27, 27, 27}));
        EXPECT_EQ(m.hu(kA + proc::kWaitTag), 0u);
    }
}

// The pushes are only recorded and do not move the owner, so the gap stays as set: 52 counts as
// close and stops at push 42, while 53 goes on to 80.
TEST_F(Holds, SlowingPushStopsCloseFromThe42ndTick) {
    struct Case {
        int16_t opponent_x;  // the owner at 100
        size_t pushes;
    } cases[] = {{152, 42}, {153, 80}, {300, 80}};
    for (const Case& k : cases) {
        fakes().reset();
        m.h(kOB + fobj::kX) = k.opponent_x;
        EXPECT_EQ(c.run_to_exit(func_80054F7C), "func_8004C13C");
        const auto speeds = fakes().calls_of("func_8006EBB0");
        ASSERT_EQ(speeds.size(), k.pushes) << k.opponent_x;
        // The speed starts at 0x24CCD and drops by 0x1999 a push. After 23 steps 14 is left, so
        // the 24th push still points away and the 25th is the first below zero; the signed casts
        // make that visible.
        EXPECT_EQ(speeds[0].a[2], 0x24CCDu);
        // Away for 24 ticks, then toward the opponent.
        EXPECT_EQ(int32_t(speeds[23].a[2]), 0x24CCD - 23 * 0x1999);
        EXPECT_GT(int32_t(speeds[23].a[2]), 0);
        EXPECT_LT(int32_t(speeds[24].a[2]), 0);
        // One tick per push, 32 more after the stop.
        EXPECT_EQ(fakes().ticks, k.pushes + 32) << k.opponent_x;
        EXPECT_EQ(m.hu(kA + proc::kWaitTag), 0u);
    }
    // These checks see the last row's run, because every row begins with a reset.
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 1543u);
    EXPECT_EQ(count("func_8006EC50"), 0u);
    // In the air it falls before the control.
    fakes().reset();
    // The answer 0x8000 means airborne. It adds a fall to the end of the trace, with both speeds
    // 0, ahead of the return to control.
    fakes().script("func_8003E07C", {0x8000});
    c.run_to_exit(func_80054F7C);
    const Trace t = reaction_trace();
    EXPECT_EQ(Trace(t.end() - 2, t.end()), (Trace{"fly 0 0 6CCC 5 30", "control"}));
}

TEST_F(Holds, FlashingSwapsThePaletteAfter3ThenEvery5Ticks) {
    constexpr uint32_t kCursor = 0x80300000;
    m.w(kA + proc::kAnim) = kCursor;
    // A nonzero word at the cursor keeps the animation going; the hook below writes 0 on tick 14
    // to finish it.
    m.w(kCursor) = 1;
    int ticks = 0;
    std::vector<std::pair<int, std::string>> swaps;
    fakes().on("func_8000E184", [&](uint8_t*, zrv_context*) {
        if (++ticks == 14) {
            m.w(kCursor) = 0;
        }
    });
    // The two palette fakes also keep control bit 0x20, set while the alternate palette is on,
    // because a plain recorded call would leave the bit unchanged for the routine.
    fakes().on("func_8000FD28", [&](uint8_t*, zrv_context*) {
        swaps.emplace_back(ticks, "alternate");
        m.hu(kA + fighter::kControlBits) |= 0x20;
    });
    fakes().on("func_8000F9B0", [&](uint8_t*, zrv_context*) {
        swaps.emplace_back(ticks, "own");
        m.hu(kA + fighter::kControlBits) &= ~0x20;
    });
    c.call(func_80053B5C);
    // Swaps fall on 3, 3 + 5 = 8 and 8 + 5 = 13. The one on 14 does not wait its 5 ticks: the
    // animation has ended with the alternate palette on, and the fighter must be left with its
    // own.
    EXPECT_EQ(swaps, (std::vector<std::pair<int, std::string>>{
                         {3, "alternate"}, {8, "own"}, {13, "alternate"}, {14, "own"}}));
    EXPECT_EQ(fakes().ticks, 14u);
}

TEST_F(Holds, PaletteFlashesAwayOrToward) {
    m.hu(kOA + fobj::kCharacter) = 3;
    // The table holds one word per character, so character 3 reads the entry at 3 * 4 = 12; that
    // word must turn up in kWord440.
    m.w(0x800A38B0 + 12) = 0x80223344;
    for (zrv_func_t* f : {func_800539A8, func_80053A48}) {
        fakes().reset();
        m.w(kA + proc::kAnim) = 0x80300000;
        // A zero word ends an animation on its first tick, which keeps the run at one tick for
        // each of the two.
        m.w(0x80300000) = 0;
        EXPECT_EQ(c.run_to_exit(f), "func_8004C13C");
        EXPECT_EQ(count(f == func_800539A8 ? "func_8006EBB0" : "func_8006EC00"), 1u);
        EXPECT_EQ(fakes().calls_of("func_80057538").at(0).a[1], 0x800577C0u);
        EXPECT_EQ(m.w(kA + proc::kWord440), 0x80223344u);
        EXPECT_EQ(fakes().ticks, 2u);  // two flashing animations of one tick
    }
}

TEST_F(Holds, ShakingHoverJittersEvery3Ticks) {
    // Bit 0x10 of the opponent's halfword at 0x50 picks the side of the drift: 0xFFFE6667 is
    // -0x19999, the same speed the other way.
    for (const auto& [mirrored, drift] : {std::pair{0x10, 0xFFFE6667u}, {0, 0x19999u}}) {
        fakes().reset();
        m.hu(kOB + 0x50) = mirrored;
        m.h(kGroundY) = 200;
        m.h(kOA + fobj::kY) = 60;  // height 140
        EXPECT_EQ(c.run_to_exit(func_8005494C), "func_8004C13C");
        EXPECT_EQ(fakes().ticks, 64u);
        const auto moves = fakes().calls_of("func_8000DD3C");
        // 64 ticks hold 21 full steps of 3, with one tick left over that moves nothing.
        ASSERT_EQ(moves.size(), 21u);
        EXPECT_EQ(int32_t(moves[0].a[1]), -4);
        EXPECT_EQ(int32_t(moves[0].a[2]), -4);
        EXPECT_EQ(int32_t(moves[1].a[1]), 4);
        const auto speed = fakes().calls_of("func_8003DB80").at(0);
        EXPECT_EQ(speed.a[0], kOA);
        EXPECT_EQ(speed.a[1], drift);
        const auto shake = fakes().calls_of("func_8006D674").at(0);
        // The fifth argument is passed on the stack, so it is read from stack[0] and not from the
        // a registers.
        EXPECT_EQ((std::vector<uint32_t>{shake.a[1], shake.a[2], shake.a[3], shake.stack[0]}),
                  (std::vector<uint32_t>{4, 0, 8, 3}));
        EXPECT_EQ(m.w(kOA + fobj::kVelY), 0xFFFF2667u);  // height 140 < 205
    }
}

TEST_F(Holds, PinnedShakeEndsWhenTheOpponentLeavesTheFloor) {
    m.hu(kA + fighter::kFloor) = 180;
    m.h(kOA + fobj::kY) = 180;
    struct Case {
        uint32_t airborne_at;  // pass on which func_8006CDCC answers yes
        uint16_t opponent_action;
        // A pass lasts 3 ticks: airborne on pass 3 gives 9, action 1557 ends after one pass with
        // 3, and the full 42 passes give 126. An airborne_at of 0 matches no pass, as they count
        // from 1. The full run stays last because the checks after the loop read its results.
        uint64_t ticks;
    } cases[] = {{3, 0, 9}, {0, 1557, 3}, {0, 0, 126}};
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kB + fighter::kActionCode) = k.opponent_action;
        m.h(kOA + fobj::kX) = 100;
        for (uint32_t pass = 1; pass <= 42; ++pass) {
            // Queues one answer for each possible pass; what an early end leaves unused is dropped
            // by the next reset.
            fakes().script("func_8006CDCC", {pass == k.airborne_at ? 0x8000u : 0x4000u});
        }
        EXPECT_EQ(c.run_to_exit(func_8005559C), "func_8004C13C");
        EXPECT_EQ(fakes().ticks, k.ticks);
        EXPECT_EQ(m.h(kOA + fobj::kY), 180);
    }
    // 42 passes shake by +4 and -4 and end where they began; far from the
    // opponent it is pushed toward it on the floor every pass.
    EXPECT_EQ(m.h(kOA + fobj::kX), 100);
    EXPECT_EQ(fakes().calls_of("func_8006EC00").size(), 42u);
    EXPECT_EQ(m.w(kA + 0x3CC), 0u);
}

TEST_F(Holds, PinnedShakeStopsOnceClose) {
    m.hu(kA + fighter::kFloor) = 180;
    m.h(kOA + fobj::kY) = 180;
    // The gap is exactly 64 at the start, x 100, and the first shake of +4 brings it to 60.
    m.h(kOB + fobj::kX) = 164;
    EXPECT_EQ(c.run_to_exit(func_8005559C), "func_8004C13C");
    // Within 64 after the first shake (x 104): pinned, no push.
    EXPECT_EQ(m.w(kA + 0x3CC), 1u);
    EXPECT_EQ(fakes().calls_of("func_8006EC00").size(), 0u);
}

TEST_F(Holds, NoLowerThanTheFloor) {
    // Y grows downward, so 181 lies below the floor and is pulled up to 180, while 180 and the
    // higher 120 stay as they are.
    for (const auto& [y, want] : {std::pair{181, 180}, {180, 180}, {120, 120}}) {
        m.hu(kA + fighter::kFloor) = 180;
        m.h(kOA + fobj::kY) = int16_t(y);
        c.call(func_80054320);
        EXPECT_EQ(m.h(kOA + fobj::kY), want) << y;
    }
}

}  // namespace
