// The paired shots and the reaching strike against fakes, with the real
// move-script services and flight loop: the waits of the one- and two-shot
// forms, the faster start against a stunned opponent, the reach's steps
// and boxes, a hit at the first step, and the tip's restart.
#include "shot_test_env.h"

using namespace kit;
using namespace shots;

// Runs each routine alone up to the non-returning fake it ends in, then judges it by the fields
// left in guest memory, the recorded calls and the list of waits. The spawn call is faked, so no
// child runs here: one test checks the start address and fields the child was given, and another
// enters that routine directly with its process fields set by hand. Position and speed words are
// 16.16 fixed point, and a halfword read gives the whole pixels.
SHOT_TEST_FAKES()
SHOT_HIT_FAKES()
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_800056B0)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE_NORETURN(process_exec)

namespace {

class Paired : public ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        // The new object is handed over in +0x418. Since kMade differs from kOwn, a test can tell
        // whether the own object was put back.
        fakes().on("func_8006DA14", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = kMade; });
        // The second reply lies 0x450 bytes after the first, so the two-shot form gets two
        // separate child blocks.
        for (int i = 0; i < 2; ++i) fakes().script("func_8005A380", {kChild + 0x450 * uint32_t(i)});
    }
};

TEST_F(Paired, WaitsOfTheOneAndTwoShotForms) {
    struct Case {
        zrv_func_t* f;
        uint16_t state;
        std::vector<uint32_t> sleeps;
        uint32_t shots, speed, first_ticks;
    };
    // The second and third case differ only in the opponent's state: 0x507 raises the speed from
    // 0x66666, about 6.4 pixels a tick, to 0x80000, exactly 8, and cuts the first tick count from
    // 3 to 1.
    for (const Case& k : {Case{func_8007AA68, 0x503, {32}, 1, 0x66666, 3}, Case{func_8007AA88, 0x503, {10, 48}, 2, 0x66666, 3},
                          Case{func_8007AA88, 0x507, {10, 48}, 2, 0x80000, 1}}) {
        // gtest runs SetUp once per test, but the checks count calls from zero, so each case sets
        // the fixture up again.
        SetUp();
        m.hu(kOpponentProc + 0x3F6) = k.state;
        EXPECT_EQ(run_to_end(k.f), "func_8004C13C");
        EXPECT_EQ(sleeps(), k.sleeps);
        const auto spawns = fakes().calls_of("func_8005A380");
        ASSERT_EQ(spawns.size(), k.shots);
        EXPECT_EQ(spawns[0].a[1], 0x8007AC30u);
        EXPECT_EQ(m.w(kChild + 0x444), k.speed);
        EXPECT_EQ(fakes().calls_of("func_8000D98C").at(0).a[0], k.first_ticks);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x604u);
    }
}

TEST_F(Paired, ShotFliesAtItsSpeedAndBurstsHighOverTheOpponent) {
    for (uint32_t speed : {0x66666u, 0x80000u}) {
        SetUp();
        moving = {kOwn};
        m.w(kProc + 0x444) = speed;
        m.hu(0x802576CE) = 200;
        place(kOwn, 150, 150);
        place(kOpponent, 300, 190);
        // Hits are numbered by move test, counting from 1.
        g_move_hits = {2};
        EXPECT_EQ(run_to_end(func_8007AC30), "func_8005A69C");
        EXPECT_EQ(fakes().calls_of("func_8000E0C0").at(0).a[0], speed == 0x66666 ? 3u : 1u);
        EXPECT_EQ(count("func_8000E184"), 2u) << "two flight ticks";
        EXPECT_EQ(m.h(kOwn + 0x18), 10) << "190 above the floor line";
        EXPECT_EQ(m.h(kOwn + 0x14), 300 + 102) << "turned (mirrored), then 102 back";
        const FakeCall effect = fakes().calls_of("func_8002A750").at(0);
        EXPECT_EQ(effect.a[0], 4u);
        EXPECT_EQ(effect.a[1], 8u);
    }
}

TEST_F(Paired, ReachStepsAllMissThenTheTipAndTheClose) {
    m.w(kProc + 0x440) = kMade;
    EXPECT_EQ(run_to_end(func_8007AE38), "func_8004C13C");
    std::vector<std::vector<uint32_t>> boxes;
    // The MIPS calling convention passes only four arguments in registers, so the last two box
    // values are read from the stack.
    for (const FakeCall& k : fakes().calls_of("func_8003E2A0")) boxes.push_back({k.a[1], k.a[2], k.a[3], k.stack[0], k.stack[1]});
    EXPECT_EQ(boxes, (std::vector<std::vector<uint32_t>>{{19, 76, 38, 32, 13}, {19, 76, 38, 32, 13}, {19, 108, 38, 64, 13},
                                                          {19, 131, 38, 86, 13}, {19, 144, 38, 81, 13}}));
    // Each step: an animation step of the effect object, then 3 ticks;
    // the close waits 16.
    EXPECT_EQ(sleeps(), (std::vector<uint32_t>{3, 3, 3, 3, 3, 16}));
    const auto steps = fakes().calls_of("func_8000D408");
    ASSERT_EQ(steps.size(), 5u);
    for (const FakeCall& s : steps) EXPECT_EQ(s.a[0], kMade);
    EXPECT_EQ(m.w(kProc + 0x418), kOwn) << "the own object put back";
    // A complete miss spawns the tip at 0x8007B000; a hit makes the same routine spawn 0x8007B094
    // instead.
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x8007B000u);
}

TEST_F(Paired, ReachHitAtTheFirstStepClosesAtOnce) {
    m.w(kProc + 0x440) = kMade;
    g_box_hits = {1};
    m.hu(kGuardFlag) = 1;
    EXPECT_EQ(run_to_end(func_8007AE38), "func_8004C13C");
    EXPECT_EQ(count("func_8003E2A0"), 1u);
    EXPECT_EQ(count("func_8000D408"), 1u);
    // The hit skips even the 3-tick wait of its own step.
    EXPECT_EQ(sleeps(), std::vector<uint32_t>{16});
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x8007B094u);
    EXPECT_EQ(fakes().calls_of("func_800056B0").at(0).a[0], 4u);
}

TEST_F(Paired, CloseAnimationByCharacter) {
    for (uint16_t character : {uint16_t(21), uint16_t(5)}) {
        SetUp();
        m.hu(kOwn + 0x38) = character;
        EXPECT_EQ(run_to_end(func_8007AEC8), "func_8004C13C");
        const FakeCall anim = fakes().calls_of("func_8000F910").at(0);
        EXPECT_EQ(anim.a[0], character == 21 ? 1u : 0u);
        EXPECT_EQ(anim.a[1], character == 21 ? 17u : 36u);
        EXPECT_EQ(fakes().calls_of("func_8000D1F4").at(0).a[0], character == 21 ? 3u : 4u);
    }
}

TEST_F(Paired, TipFliesThenRestartsAsTheHitObject) {
    moving = {kOwn};
    place(kOwn, 200);
    g_move_hits = {4};
    EXPECT_EQ(run_to_end(func_8007B000), "process_exec");
    // The process becomes the hit object itself instead of spawning one: its start address is
    // replaced, and the next two words both point into its own block.
    EXPECT_EQ(m.w(kProc + 0x08), 0x8007B094u);
    EXPECT_EQ(m.w(kProc + 0x0C), kProc + 0x3A0);
    EXPECT_EQ(m.w(kProc + 0x10), kProc + 0x3A0);
    EXPECT_EQ(count("func_8000E184"), 4u);
}

TEST_F(Paired, HitObjectKeepsItsHeightOnTheOpponent) {
    place(kOwn, 200, 120);
    place(kOpponent, 300, 190);
    // The fake moves the object onto the opponent in both axes, y 190 included. Finding 120
    // afterwards shows that the routine restored its old height, while x follows the opponent: 300
    // + 115 = 415.
    fakes().on("func_8006D9E8", [this](uint8_t*, zrv_context*) {
        m.w(kOwn + 0x14) = m.w(kOpponent + 0x14);
        m.w(kOwn + 0x18) = m.w(kOpponent + 0x18);
    });
    EXPECT_EQ(run_to_end(func_8007B094), "func_8005A69C");
    EXPECT_EQ(m.h(kOwn + 0x18), 120);
    EXPECT_EQ(m.h(kOwn + 0x14), 300 + 115);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x500u);
}

}  // namespace
