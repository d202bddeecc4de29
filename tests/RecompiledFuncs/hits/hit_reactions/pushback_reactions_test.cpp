// The push-back, stagger and get-up reactions as call traces with what
// they leave in the process; the choices by facing and by height, the
// twenty ticks on the spot, the lying shake's cursor, the slide's
// friction, the recoil while close (distance 89 against 90), the stagger
// held by the opponent, the reaction index and the character-24 variant.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "reaction_trace.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the push-back, stagger and get-up reactions against logging fakes and checks three things:
// the order of the calls, the routine that ends the run, and the fields left in the fighter,
// process and object records. Where a reaction loops or reads back something a callee would have
// changed, the test hooks a fake with a lambda that makes the change, so the loop sees a moving
// cursor, a velocity or an opponent who changes action. Ticks are counted from the faked sleeps.
// Memory outlives a reset of the fakes, so fields that matter are seeded before the run.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_80057BEC)
ZRV_FAKE_NORETURN(func_80057F94)
ZRV_FAKE_NORETURN(func_80058728)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_800587FC)
ZRV_FAKE_NORETURN(func_800583F8)
ZRV_FAKE_NORETURN(func_80058438)
ZRV_FAKE_NORETURN(func_80057390)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_800052F4)
ZRV_FAKE(func_8006D038)
ZRV_FAKE(func_8000522C)
ZRV_FAKE(func_8006CE9C)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8005A1E8)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DD04)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_80005204)
ZRV_FAKE(func_80058554)
ZRV_FAKE(func_8006D824)
ZRV_FAKE(func_800051DC)
ZRV_FAKE(func_80058628)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_80005760)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
constexpr uint32_t kCursor = 0x80300000;

class PushBacks : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        // Gives the reactions that step or rewind the animation cursor a known start, so its final
        // place can be checked as an offset from kCursor.
        m.w(kA + proc::kAnim) = kCursor;
    }
    GameMemory m;
    Caller c{m};
};

// Scripts with a branch appear once for each side of it. The height pair for func_80055CC0 sits on
// the boundary: 108 gives animation 7 and 109 gives 29. For func_80055AB0 the answer 0x8000 gives
// 7 and 0x4000 gives 29.
TEST_F(PushBacks, EveryScript) {
    struct Case {
        zrv_func_t* f;
        const char* name;
        uint32_t answer;  // of func_8003E07C, func_8006D038 and func_8006CE9C
        const char* exit;
        Trace want;
        // The push field is kScratchValue in the fighter record. The cases that end in
        // func_80057F94 expect a nonzero speed there, such as 0x26666 or 0x33333.
        uint32_t push, move;  // push_speed and move_id afterwards (0: unchanged)
    } cases[] = {
        {func_8005331C, "5331C", 0, "func_80057BEC", {"func_80057BEC"}, 0, 42},
        {func_80053348, "53348", 0, "func_80057BEC", {"func_80057BEC"}, 0, 48},
        {func_80054CB8, "54CB8", 0, "func_80057F94", {"entry 0 0 0 0", "func_80057F94"}, 0x33333, 0},
        {func_80054630, "54630", 0, "func_80057F94",
         {"func_8000527C", "entry 0 80057790 0 0", "voice 6", "shake 4 4", "func_80057F94"}, 0x26666, 536},
        {func_8005474C, "5474C", 0, "func_80057F94",
         {"func_8000527C", "entry 0 80057790 0 0", "shake 3 3", "voice 2", "func_80057F94"}, 0x26666, 0},
        {func_800547C8, "547C8", 0, "func_80057F94",
         {"opp 16", "entry 0 80057790 0 0", "voice 2", "func_80057F94"}, 0x26666, 1574},
        {func_800548E0, "548E0", 0, "func_80057F94",
         {"shake 4 6", "voice 2", "opp 5", "effect 11", "entry 0 800577C0 0 0", "func_80057F94"}, 0x33333, 0},
        {func_800554B8, "554B8 floor", 0x4000, "func_80057F94", {"func_80057F94"}, 0x26666, 0},
        {func_800554B8, "554B8 air", 0x8000, "func_80058728", {"func_80058728"}, 0, 0},
        {func_80055460, "55460", 0, "process_exec", {"sleep 128", "exec"}, 0, 0},
        {func_800534C8, "534C8", 0, "func_8004C13C",
         {"effect 2", "opp 1", "entry 0 800577C0 2 0", "voice 2", "speed 33333", "recoil 4 32", "control"}, 0, 287},
        {func_80055AB0, "55AB0 facing", 0x8000, "func_8004C13C",
         {"func_800052F4", "voice 6", "entry 0 80057790 1 0", "speed 33333", "recoil 4 7", "control"}, 0, 0},
        {func_80055AB0, "55AB0 not facing", 0x4000, "func_8004C13C",
         {"func_800052F4", "voice 6", "entry 0 80057790 1 0", "speed 33333", "recoil 4 29", "control"}, 0, 0},
        {func_80055CC0, "55CC0 108", 108, "func_8004C13C",
         {"entry 0 80057790 1 80057350", "func_8000522C", "voice 6", "speed 39999", "recoil 3 7", "func_8003DB54",
          "control"}, 0, 0},
        {func_80055CC0, "55CC0 109", 109, "func_8004C13C",
         {"entry 0 80057790 1 80057350", "func_8000522C", "voice 6", "speed 39999", "recoil 3 29", "func_8003DB54",
          "control"}, 0, 0},
        {func_80054DF8, "54DF8", 0, "func_8004C13C",
         {"entry 0 0 0 0", "effect 9", "voice 2", "end 32", "shake 3 12", "frames 4 13", "control"}, 0, 0},
        {func_800546A0, "546A0 air", 0x8000, "func_8004C13C", {"control"}, 0, 0},
        {func_80054E64, "54E64", 0, "process_exec", {"entry 0 0 1 0", "exec"}, 0, 0},
        {func_80054C98, "54C98", 0, "func_8006D628", {"func_8006D628"}, 0, 0},
        {func_80053424, "53424", 0, "func_800587FC",
         {"entry 0 80057790 1 0", "func_8000527C", "voice 2", "shake 4 4", "speed 4CCCC", "recoil 4 30",
          "func_8003DB54", "shake 4 4", "play 4", "sleep 10", "getup 33"}, 0, 0},
        {func_8005391C, "5391C", 0, "func_800587FC",
         {"func_8003DB54", "func_8000F9B0", "func_8003DA3C", "func_8006D1CC", "anim 0 30", "play 5", "play 5",
          "getup 33"}, 0, 0},
        {func_80055334, "55334", 0, "func_800587FC",
         {"entry 0 0 1 0", "voice 2", "anim 0 30", "play 2", "play 2", "getup 33"}, 0, 0},
        {func_80053C2C, "53C2C", 0, "func_800583F8",
         {"entry 1 0 0 0", "func_80005204", "func_80058554", "stagger 1 2"}, 0, 0},
    };
    for (const Case& k : cases) {
        fakes().reset();
        // The three queries get the same answer, so a case needs one field whichever of them its
        // reaction asks.
        for (const char* q : {"func_8003E07C", "func_8006D038", "func_8006CE9C"}) {
            fakes().script(q, {k.answer});
        }
        // Both result fields start at zero, otherwise a value left by the previous case would pass
        // for one written by this run.
        m.w(kA + fighter::kScratchValue) = 0;
        m.hu(kA + fighter::kMoveId) = 0;
        EXPECT_EQ(c.run_to_exit(k.f), k.exit) << k.name;
        EXPECT_EQ(reaction_trace(), k.want) << k.name;
        EXPECT_EQ(m.w(kA + fighter::kScratchValue), k.push) << k.name;
        EXPECT_EQ(m.hu(kA + fighter::kMoveId), k.move) << k.name;
        // "control" is the trace's word for the exit through func_8004C13C. That call ends the
        // run, so it is the last one logged, and its first argument has to be the owner.
        if (k.want.back() == "control") {
            EXPECT_EQ(fakes().calls.back().a[0], kOA) << k.name;
        }
    }
}

// The runs share one memory image and are reset just once, before the get-up, so the order of the
// steps matters: each check reads what the run directly above it left.
TEST_F(PushBacks, WhatTheScriptsLeave) {
    c.run_to_exit(func_80055460);
    // The return address saved in the process block tells where the process will go on after
    // process_exec.
    EXPECT_EQ(read_block(m, kA).ra, 0x800554B8u);
    c.run_to_exit(func_80054E64);
    EXPECT_EQ(read_block(m, kA).ra, 0x8005A1B8u);
    // Seeded with an unrelated bit: the result 0x801 shows that 0x800 is added to the word and the
    // rest kept.
    m.w(kOA + 0x24) = 0x1;
    c.run_to_exit(func_8005474C);
    EXPECT_EQ(m.w(kOA + 0x24), 0x801u);
    // The get-up from the floor line: stood on the process floor, the
    // facing hit areas chosen.
    m.hu(kA + fighter::kFloor) = 200;
    // Differs from the floor value of 200, so the check after the run can tell that the owner was
    // moved.
    m.h(kOA + fobj::kY) = 150;
    // Empties the log so that at(0) below finds the calls of this get-up and not those of an
    // earlier run.
    fakes().reset();
    c.run_to_exit(func_8005391C);
    EXPECT_EQ(m.h(kOA + fobj::kY), 200);
    const FakeCall areas = fakes().calls_of("func_8003DA3C").at(0);
    EXPECT_EQ(areas.a[0], kOA);
    EXPECT_EQ(areas.a[1], 0x800A7D90u);
    EXPECT_EQ(fakes().calls_of("func_8006D1CC").at(0).a[0], kOA);
    c.run_to_exit(func_80055334);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 779u);
}

// The answer 0x4000 takes the branch that "546A0 air" in the table skips: with 0x8000 the reaction
// goes straight to control. Here it sleeps one tick and calls func_8000E184 twenty times, and
// kBudget has to be spent to 0 when it ends.
TEST_F(PushBacks, TwentyTicksOnTheSpot) {
    fakes().script("func_8003E07C", {0x4000});
    EXPECT_EQ(c.run_to_exit(func_800546A0), "func_8004C13C");
    Trace want = {"entry 0 0 0 0", "func_8000FAC0"};
    for (int i = 0; i < 20; ++i) {
        want.insert(want.end(), {"sleep 1", "func_8000E184"});
    }
    want.push_back("control");
    EXPECT_EQ(reaction_trace(), want);
    EXPECT_EQ(m.w(kA + fighter::kBudget), 0u);
}

// Action code 527 on the opponent brings exactly one call of func_8005A1E8, and its neighbour 526
// brings none. Both get-ups finish the same way, with 33 passed to func_800587FC.
TEST_F(PushBacks, GetUpsWaitOutTheOpponentsFlurry) {
    for (zrv_func_t* f : {func_80055334, func_80055238}) {
        for (const uint16_t code : {527, 526}) {
            fakes().reset();
            // Set for each run because a reset of the fakes leaves the fighter records alone.
            m.hu(kB + fighter::kActionCode) = code;
            EXPECT_EQ(c.run_to_exit(f), "func_800587FC");
            EXPECT_EQ(fakes().calls_of("func_8005A1E8").size(), code == 527 ? 1u : 0u);
            EXPECT_EQ(fakes().calls.back().a[0], 33u);
        }
    }
}

TEST_F(PushBacks, LyingShakeShowsTheFrameBeforeTheEndThenTheEnd) {
    // func_8000D12C stands the cursor at the end E of animation 30; each
    // shake shows the frame at E - 8, then the one at E + 4.
    constexpr uint32_t kE = 0x80300040;
    // Puts the cursor back at E whenever the reaction asks for the end of the animation. That
    // happens at the head of each of the three rounds, so the offsets do not add up from round to
    // round.
    fakes().on("func_8000D12C", [&](uint8_t*, zrv_context*) { m.w(kA + proc::kAnim) = kE; });
    std::vector<uint32_t> shown;
    // Samples the cursor at the moment of showing; after the run just its last position would be
    // left. With E at 0x80300040 the samples alternate between 0x80300038 and 0x80300044.
    fakes().on("func_8000D408", [&](uint8_t*, zrv_context*) { shown.push_back(m.w(kA + proc::kAnim)); });
    EXPECT_EQ(c.run_to_exit(func_80055238), "func_800587FC");
    Trace want = {"voice 2"};
    for (int i = 0; i < 3; ++i) {
        want.insert(want.end(), {"end 30", "show", "func_8000DD04", "sleep 3", "func_8000F978", "show", "sleep 3"});
    }
    want.push_back("getup 33");
    EXPECT_EQ(reaction_trace(), want);
    EXPECT_EQ(shown, (std::vector<uint32_t>{kE - 8, kE + 4, kE - 8, kE + 4, kE - 8, kE + 4}));
    EXPECT_EQ(fakes().calls_of("func_8000DD04").at(0).a[0], kOA);
    // The run has to leave this field at zero.
    EXPECT_EQ(m.w(kA + fighter::kParamTable), 0u);
}

TEST_F(PushBacks, SlideLosesASixtyFourthEachTick) {
    // The speed routine moves the owner left at the speed it is given.
    fakes().on("func_8006EBB0", [&](uint8_t*, zrv_context* ctx) { m.w(kOA + fobj::kVelX) = 0u - uint32_t(ctx->r6); });
    EXPECT_EQ(c.run_to_exit(func_8005596C), "func_8004C13C");
    Trace want = {"effect 3", "voice 2", "func_8000527C", "entry 0 80057790 1 0", "speed 39999", "anim 0 28",
                  "show", "sleep 2", "show", "sleep 6"};
    uint32_t s = 0x39999;
    for (int i = 0; i < 10; ++i) {
        // The shift drops the fraction and each step starts from the previous result: 0x39999
        // loses 0xE66 and becomes 0x38B33, which loses 0xE2C and becomes 0x37D07. Computing the
        // ten values from the first speed would not give the same numbers.
        s -= s >> 6;
        char text[32];
        // The trace prints speeds as uppercase hexadecimal without a prefix, so the expected text
        // is built the same way.
        snprintf(text, sizeof text, "speed %X", s);
        want.insert(want.end(), {"sleep 1", text});
    }
    want.insert(want.end(), {"func_8003DB54", "anim 0 28", "play 4", "control"});
    EXPECT_EQ(reaction_trace(), want);
    EXPECT_EQ(m.w(kA + proc::kAnim), kCursor + 4);
    // The sleeps add up to 2 + 6 + 10 single ticks. The closing "play 4" is faked and adds
    // nothing.
    EXPECT_EQ(fakes().ticks, 18u);
}

// Distance counts without its sign, so each limit is tried on both sides. At 89 the reaction lasts
// 48 ticks and uses up kBudget; at 90 it stops after 4 ticks with 12 left.
TEST_F(PushBacks, RecoilWhileClose) {
    // Each show steps the cursor one frame.
    struct Case {
        int16_t distance;
        uint64_t ticks;
        uint32_t cursor, left;
    } cases[] = {{89, 48, kCursor + 4, 0}, {-89, 48, kCursor + 4, 0}, {90, 4, kCursor + 12, 12}, {-90, 4, kCursor + 12, 12}};
    for (const Case& k : cases) {
        fakes().reset();
        // The hook below moves the cursor during a run, so it has to be put back before the next
        // case.
        m.w(kA + proc::kAnim) = kCursor;
        fakes().on("func_8000D408", [&](uint8_t*, zrv_context*) { m.w(kA + proc::kAnim) = m.w(kA + proc::kAnim) + 4; });
        m.h(kOA + fobj::kX) = 100;
        // Places the opponent at 189, 11, 190 or 10 against the owner's 100.
        m.h(kOB + fobj::kX) = int16_t(100 + k.distance);
        EXPECT_EQ(c.run_to_exit(func_80053C74), "func_80058438") << k.distance;
        EXPECT_EQ(fakes().ticks, k.ticks) << k.distance;
        EXPECT_EQ(m.w(kA + proc::kAnim), k.cursor) << k.distance;
        EXPECT_EQ(m.w(kA + fighter::kBudget), k.left) << k.distance;
        const Trace t = reaction_trace();
        // The number of shows differs with the distance, so the trace is checked at its ends: the
        // first three entries here, and the last one before the exit below.
        EXPECT_EQ(Trace(t.begin(), t.begin() + 3), (Trace{"entry 1 0 0 0", "speed 19999", "anim 0 12"}));
        EXPECT_EQ(t[t.size() - 2], "func_8003DB54");
    }
}

TEST_F(PushBacks, StaggerHeldWhileTheOpponentHolds) {
    m.hu(kB + fighter::kActionCode) = 288;
    int rounds = 0;
    // func_8000E184 closes a round, which makes it the place to release the stagger: on its second
    // call the opponent goes from 288 to 289, and the reaction has to stop after that round.
    // Without this change the opponent would hold on and the loop would have no end.
    fakes().on("func_8000E184", [&](uint8_t*, zrv_context*) {
        if (++rounds == 2) {
            m.hu(kB + fighter::kActionCode) = 289;
        }
    });
    EXPECT_EQ(c.run_to_exit(func_80053D8C), "func_80057390");
    const Trace round = {"func_800051DC", "rock 12 2 2", "sleep 2", "func_8000E184"};
    Trace want = {"entry 1 0 2 0", "damage 3"};
    for (int i = 0; i < 2; ++i) {
        want.insert(want.end(), round.begin(), round.end());
    }
    want.push_back("func_80057390");
    EXPECT_EQ(reaction_trace(), want);
    EXPECT_EQ(fakes().calls_of("func_8006D824").at(0).a[1], kOA);
    // An opponent no longer holding still gets one round.
    fakes().reset();
    // Code 0 is not a hold, yet one round still runs: the opponent's action is tested after a
    // round, not before the first.
    m.hu(kB + fighter::kActionCode) = 0;
    c.run_to_exit(func_80053D8C);
    // func_80058628 is counted as the measure of rounds.
    EXPECT_EQ(fakes().calls_of("func_80058628").size(), 1u);
}

// Character 31 gets 0 whatever index is asked for, here 1 and 8. The other characters tried get
// the low 16 bits back, so 0x10008 gives 8.
TEST_F(PushBacks, ReactionIndex) {
    struct Case {
        uint16_t character;
        uint32_t a0, v0;
    } cases[] = {{31, 1, 0}, {30, 1, 1}, {0, 1, 1}, {24, 0x10008, 8}, {31, 8, 0}};
    for (const Case& k : cases) {
        m.hu(kOA + fobj::kCharacter) = k.character;
        EXPECT_EQ(c.call(func_80055154, {k.a0}), k.v0) << k.character;
    }
    // func_80055334 passes the index to the entry.
    m.hu(kOA + fobj::kCharacter) = 31;
    fakes().reset();
    c.run_to_exit(func_80055334);
    // The entry's third argument is the index. It is 1 for this reaction in the table of scripts
    // and becomes 0 here because the owner is character 31.
    EXPECT_EQ(fakes().calls_of("func_80057538").at(0).a[2], 0u);
}

// Tries the characters on both sides of 24 to show that the match is exact. For 24 the bit 0x20 is
// added to the control bits, 0x1 becoming 0x21; for 23 and 25 the call leaves no trace and no
// change.
TEST_F(PushBacks, CharacterTwentyFourGetUpVariant) {
    for (const uint16_t who : {23, 24, 25}) {
        fakes().reset();
        m.hu(kOA + fobj::kCharacter) = who;
        m.hu(kA + fighter::kControlBits) = 0x1;
        c.call(func_80053AE8);
        if (who == 24) {
            EXPECT_EQ(reaction_trace(), (Trace{"anim 0 33", "func_8006D5DC", "func_80005760"}));
            EXPECT_EQ(fakes().calls_of("func_8006D5DC").at(0).a[0], 0x800B9B04u);
            EXPECT_EQ(fakes().calls_of("func_8006D5DC").at(0).a[1], kOA);
            EXPECT_EQ(fakes().calls_of("func_80005760").at(0).a[0], 7u);
            EXPECT_EQ(m.hu(kA + fighter::kControlBits), 0x21u);
        } else {
            EXPECT_TRUE(fakes().calls.empty()) << who;
            EXPECT_EQ(m.hu(kA + fighter::kControlBits), 0x1u);
        }
    }
}

}  // namespace
