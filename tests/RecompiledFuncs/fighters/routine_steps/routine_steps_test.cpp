// The opening and closing steps with the posted cue, the view shake and
// the helper start.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Each test runs one recompiled routine on a guest memory image while the functions it calls are
// fakes that record their arguments and the ticks slept. The fixture sets the current process, its
// object and an empty cue; a test adds its own words, runs the routine, then reads back guest
// memory and the recorded calls. c.call serves routines that return, and c.run_to_exit those that
// end in a no-return fake, whose name it gives back. Resetting the fakes inside a loop leaves
// guest memory as it was, so values carry over from row to row.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006D3D8)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_80002474)
ZRV_FAKE(func_80005AF4)
ZRV_FAKE(func_8008AA30)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_80005650)
ZRV_FAKE(func_80005630)
ZRV_FAKE(func_8003DCC4)
ZRV_FAKE(func_800745C4)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8000F9B0)

// The routine of an object kind: records the cue and the ticks it starts at.
extern "C" void kind_routine(uint8_t* rdram, zrv_context* ctx) {
    // Entered under its own name, so a handler set with on("kind routine") can read guest memory
    // at the moment of the call.
    kit::fakes().enter("kind routine", rdram, ctx);
    kit::fakes().leave("kind routine", ctx);
}

namespace {

constexpr uint32_t kProc = 0x8012D328;
// Process records lie 0x450 bytes apart, so this is the next one, 0x8012D778; the highest field
// offset used here, 0x444, still falls inside a record.
constexpr uint32_t kChild = kProc + 0x450;
constexpr uint32_t kObject = 0x80390000;
constexpr uint32_t kGameState = 0x80169924;
// Halfword holding the posted cue. The closing step puts back 0xFFFF, which stands for no cue.
constexpr uint32_t kCue = 0x802575D8;
constexpr uint32_t kFloorImages = 0x80257634;
constexpr uint32_t kViewY = 0x8015D690;

class Steps : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // The routines find their process through this word and its object at +0x418, so both have
        // to be set before a call.
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kObject;
        m.hu(kCue) = 0xFFFF;
    }
    GameMemory m;
    // Built from m, which therefore has to be declared first.
    Caller c{m};
};

TEST_F(Steps, OpeningStepInGameState1OnlyClearsTheFloorImages) {
    m.hu(kGameState) = 1;
    // Starts at 1, so that the 0 expected below can only have been written by the routine.
    m.h(kFloorImages) = 1;
    c.call(func_80026E34);
    EXPECT_EQ(m.h(kFloorImages), 0);
    EXPECT_TRUE(fakes().calls.empty());
    EXPECT_EQ(m.hu(kCue), 0xFFFF);
}

TEST_F(Steps, OpeningStepPostsCue1ShowsFrame0AndSleeps32) {
    m.hu(kGameState) = 2;
    c.call(func_80026E34);
    EXPECT_EQ(m.hu(kCue), 1);
    EXPECT_EQ(m.hu(0x8014C328), 1);
    // ASSERT and not EXPECT, because the next line indexes the first call.
    ASSERT_EQ(fakes().calls_of("func_8000DA0C").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8000DA0C")[0].a[1], 0u);
    EXPECT_EQ(fakes().ticks, 32u);
}

TEST_F(Steps, PostingStartsCueProcess257UnlessTheCodeIs2Or6) {
    // `starts` counts the processes started: 256 for each code, and 257 after it unless the code
    // is 2 or 6.
    const struct { uint32_t code; size_t starts; } cases[] = {{1, 2}, {2, 1}, {6, 1}, {3, 2}};
    for (const auto& k : cases) {
        fakes().reset();
        m.hu(0x80257528) = 9;
        c.call(func_80026E84, {k.code});
        const auto starts = fakes().calls_of("func_8005A380");
        ASSERT_EQ(starts.size(), k.starts) << k.code;
        EXPECT_EQ(starts[0].a[0], 256u);
        // A start takes the process id and the guest address of its entry; this is func_80026F7C
        // and the other is func_80026F08, both run on their own in later tests.
        EXPECT_EQ(starts[0].a[1], 0x80026F7Cu);
        if (k.starts == 2) {
            EXPECT_EQ(starts[1].a[0], 257u);
            EXPECT_EQ(starts[1].a[1], 0x80026F08u);
        }
        EXPECT_EQ(fakes().calls_of("func_80050420")[0].a[0], kObject);
        EXPECT_EQ(m.hu(0x80257528), 0);
    }
}

TEST_F(Steps, ClosingStepMakesTheMusicCallOfThePostedCue) {
    // An empty cue and cue 1 share the default call, cue 3 has a call of its own, and nullptr
    // marks a cue that makes none. The cue is cleared in the silent row too.
    const struct { uint16_t cue; const char* call; uint32_t a0; } cases[] = {
        {0xFFFF, "func_80005650", 581}, {1, "func_80005650", 581}, {3, "func_80005A90", 585}, {4, nullptr, 0}};
    for (const auto& k : cases) {
        fakes().reset();
        m.hu(kCue) = k.cue;
        c.call(func_80026FC4);
        EXPECT_EQ(m.hu(kCue), 0xFFFF);
        if (k.call == nullptr) {
            EXPECT_TRUE(fakes().calls.empty()) << k.cue;
        } else {
            ASSERT_EQ(fakes().calls.size(), 1u) << k.cue;
            EXPECT_EQ(fakes().calls[0].name, k.call);
            EXPECT_EQ(fakes().calls[0].a[0], k.a0);
        }
    }
    // A second closing step in a row makes the default call again.
    fakes().reset();
    // The last row left the cue at 0xFFFF, so this call takes the path of the first row.
    c.call(func_80026FC4);
    EXPECT_EQ(fakes().names(), std::vector<std::string>{"func_80005650"});
}

TEST_F(Steps, CueProcess256StopsTheSongAndSoundsUnlessSoundIsOff) {
    // With the halfword at 1 only the func_8008AA30 call is dropped; the 2 ticks and the exit stay
    // the same.
    for (uint16_t off : {0, 1}) {
        fakes().reset();
        m.hu(0x801B3D08) = off;
        EXPECT_EQ(c.run_to_exit(func_80026F7C), "func_8005A69C");
        EXPECT_EQ(fakes().ticks, 2u);
        EXPECT_EQ(fakes().calls_of("func_8008AA30").size(), off ? 0u : 1u);
    }
}

TEST_F(Steps, ShakeMovesTheViewEvery3TicksAndEndsAfterItsSteps) {
    // Each step lasts 3 ticks and the steps alternate between moving the view up by the amplitude
    // and moving it back. Six steps of 6 go 94, 100, 94, 100, 94, 100 and end where they began;
    // three steps of 3 go 97, 100, 97, so an odd count leaves the view displaced.
    const struct { uint32_t amplitude, steps; int16_t end; } cases[] = {{6, 6, 100}, {3, 3, 97}};
    for (const auto& k : cases) {
        fakes().reset();
        fakes().script("func_8006D3D8", {kChild});
        m.w(kChild + 0x418) = kObject;
        // The high halves are filled with stray bits to show that only the low 16 bits of either
        // argument reach the child's record.
        EXPECT_EQ(c.call(func_8002A750, {0xFFFF0000 | k.amplitude, 0x10000 | k.steps}), kChild);
        EXPECT_EQ(fakes().calls_of("func_8006D3D8")[0].a[0], 259u);
        EXPECT_EQ(fakes().calls_of("func_8006D3D8")[0].a[1], 0x8002A78Cu);
        EXPECT_EQ(m.w(kChild + 0x444), k.amplitude);
        EXPECT_EQ(m.w(kChild + 0x440), k.steps);

        m.h(kViewY) = 100;
        // The start is faked and nothing runs by itself, so the test makes the child current and
        // runs the entry it was given.
        m.w(addr::kProcessCurrent) = kChild;
        std::vector<int16_t> seen;
        // Samples the view at each sleep, after the step has moved it.
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { seen.push_back(m.h(kViewY)); });
        EXPECT_EQ(c.run_to_exit(func_8002A78C), "func_8005A69C");
        EXPECT_EQ(fakes().ticks, 3 * k.steps);
        EXPECT_EQ(m.h(kViewY), k.end);
        EXPECT_EQ(seen[0], 100 - int(k.amplitude));
        EXPECT_EQ(seen[1], 100);
        // The next row starts its shake from the parent again.
        m.w(addr::kProcessCurrent) = kProc;
    }
}

TEST_F(Steps, HelperStartUsesTheLow16BitsAndCopiesTheOpponentWords) {
    // Entry 7 of a table of words: 0x30007 keeps its low half, 7, and so reads 0x800A55AC.
    m.w(0x800A5590 + 4 * 7) = 0x80028B84;
    m.w(kProc + 0x3BC) = 0x80391000;
    m.w(kProc + 0x3C0) = 0x8012E000;
    fakes().script("func_8005A380", {kChild});
    EXPECT_EQ(c.call(func_8002A820, {0x30007}), kChild);
    EXPECT_EQ(fakes().calls_of("func_8005A380")[0].a[0], 256u);
    EXPECT_EQ(fakes().calls_of("func_8005A380")[0].a[1], 0x80028B84u);
    EXPECT_EQ(m.w(kChild + 0x3BC), 0x80391000u);
    EXPECT_EQ(m.w(kChild + 0x3C0), 0x8012E000u);
}

TEST_F(Steps, PostingCue2RestartsAtTheBaseRoutine) {
    m.w(kProc + 0x3C0) = kChild;
    // Done by hand instead of with run_to_exit, because the test also needs the argument that
    // process_exec was given.
    c.prepare();
    try {
        func_8002701C(m.rdram(), &c.ctx());
        FAIL() << "returned";
    } catch (const GuestExit& e) {
        EXPECT_EQ(e.name, "process_exec");
        EXPECT_EQ(e.a0, kProc + 8);
    }
    EXPECT_EQ(m.hu(kCue), 2);
    EXPECT_EQ(m.w(kChild + 0x440), 0xEDB00u);
    EXPECT_EQ(m.w(kProc + 8), 0x8005C300u);
    EXPECT_EQ(m.w(kProc + 12), kProc + 0x3A0);
    EXPECT_EQ(m.w(kProc + 16), kProc + 0x3A0);
    EXPECT_EQ(fakes().ticks, 8u);
}

TEST_F(Steps, TurningTheOpponentRunsOnItsProcessAndPutsTheCurrentBack) {
    m.w(kProc + 0x3C0) = kChild;
    m.w(kChild + 0x418) = 0x80391000;
    uint32_t during = 0;
    // The switch of process can be seen only from inside the call, since the word is back at kProc
    // when the routine returns.
    fakes().on("func_8006D1CC", [&](uint8_t*, zrv_context*) { during = m.w(addr::kProcessCurrent); });
    c.call(func_800270D4);
    EXPECT_EQ(during, kChild);
    EXPECT_EQ(fakes().calls_of("func_8006D1CC")[0].a[0], 0x80391000u);
    EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
}

TEST_F(Steps, StillPoseShakesTwelveTimesBy4Every3Ticks) {
    EXPECT_EQ(c.run_to_exit(func_8002719C), "func_8006D628");
    const auto shake = fakes().calls_of("func_8006D674");
    ASSERT_EQ(shake.size(), 1u);
    EXPECT_EQ(shake[0].a[0], kObject);
    EXPECT_EQ(shake[0].a[2], 4u);
    EXPECT_EQ(shake[0].a[3], 12u);
    // stack[0] is the fifth argument, the first one that does not fit in a0 to a3.
    EXPECT_EQ(shake[0].stack[0], 3u);
    EXPECT_EQ(fakes().calls_of("func_8000DA0C")[0].a[1], 76u);
}

TEST_F(Steps, CueProcess257ShowsTheMarkerForSevenTicks) {
    constexpr uint32_t kMarker = kProc + 0x8A0;
    fakes().script("func_8005A380", {kMarker});
    m.hu(0x80257628) = 0;
    m.h(kFloorImages) = 1;
    EXPECT_EQ(c.run_to_exit(func_80026F08), "func_8005A69C");
    // The order matters: process 22 is ended before the marker starts, and the marker's id 257
    // only after the sleep.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8005A570", "func_8005A380", "func_80002474",
                                                          "func_8005A88C", "func_8005A570", "func_8005A69C"}));
    const auto ends = fakes().calls_of("func_8005A570");
    EXPECT_EQ(ends[0].a[0], 22u);
    EXPECT_EQ(ends[0].a[1], 0xFFFFu);
    EXPECT_EQ(ends[1].a[0], 257u);
    EXPECT_EQ(ends[1].a[1], 0xFFFFu);
    const auto start = fakes().calls_of("func_8005A380").at(0);
    EXPECT_EQ(start.a[0], 257u);
    EXPECT_EQ(start.a[1], 0x80002708u);
    EXPECT_EQ(m.w(kMarker + 0x41C), 0x800u);
    EXPECT_EQ(fakes().calls_of("func_80002474").at(0).a[0], 0x800A1730u);
    EXPECT_EQ(fakes().ticks, 7u);
    EXPECT_EQ(m.hu(0x80257628), 1);
    EXPECT_EQ(m.h(kFloorImages), 0);
}

TEST_F(Steps, KindEntryPostsCue4ThenCallsTheRoutineOfTheKind) {
    constexpr uint32_t kRoutine = 0x80412340;
    // The routine is reached through a guest address read from a table, so a host function has to
    // be registered at that address. Kind 6 selects the word at 0x800A53C0 + 24.
    zrv::overlays::add_loaded_function(int32_t(kRoutine), kind_routine);
    m.hu(kObject + 0x38) = 6;
    m.w(0x800A53C0 + 4 * 6) = kRoutine;
    m.w(0x800A53C0 + 4 * 5) = 0x80412350;  // a neighbour's routine, not registered
    uint64_t ticks_at_call = 0;
    uint32_t cue_at_call = 0;
    // Taken at the moment of the call, to show that the cue was posted and the 32 ticks had passed
    // before the routine began.
    fakes().on("kind routine", [&](uint8_t*, zrv_context*) {
        ticks_at_call = fakes().ticks;
        cue_at_call = m.hu(kCue);
    });
    c.call(func_80028ED8);
    const std::vector<std::string> names = fakes().names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "kind routine");
    const auto songs = fakes().calls_of("func_80005A90");
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].a[0], 588u);
    EXPECT_EQ(fakes().calls_of("func_80005630").size(), 1u);
    // The second stand on the floor line comes after the pause, just
    // before the routine.
    EXPECT_EQ(names[names.size() - 2], "func_80050420");
    EXPECT_EQ(fakes().calls_of("func_80050420").size(), 2u);
    EXPECT_EQ(ticks_at_call, 32u);
    EXPECT_EQ(cue_at_call, 4u);
}

}  // namespace
