// The behaviour set's attacks, rushes, leaps and throw on the real attack
// step, against fakes of their other callees: the codes, animations, slots
// and pauses of each attack, the hit branches, the follow-up leap by the
// edge distance, the walk's stop at 205, the rushes' first tests, braking
// and end codes, and the throw's protected and parked cases.
#include "behaviour_fixture.h"

using namespace behaviour_test;

// Runs one attack routine at a time until it reaches a fake that does not return, then checks the
// name of that fake, the calls recorded on the way and the values left in game memory. Scripted
// answers from the fakes for hit, facing and draws steer the routine into a branch, and sleeps are
// recorded too, so pauses can be compared as plain lists. Values that a routine overwrites before
// it ends are sampled by hooks on a fake called in between. Tests that run several cases call
// SetUp again before the next one, since call counts and answers would otherwise carry over.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_80068628)
ZRV_FAKE_NORETURN(func_80040BFC)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000507C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80005868)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DA70)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000FC90)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DACC)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003DB80)
ZRV_FAKE(func_8003E170)
ZRV_FAKE(func_8003E1A0)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_8005EC4C)
ZRV_FAKE(func_8005FD70)
ZRV_FAKE(func_8006028C)
ZRV_FAKE(func_8006152C)
ZRV_FAKE(func_80061A7C)
ZRV_FAKE(func_80062714)
ZRV_FAKE(func_8006C7FC)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D940)
ZRV_FAKE(func_8006D980)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_800704D8)
ZRV_FAKE(func_8007A570)

namespace {

// Address of a 16-byte slot record, for comparison with the first argument of func_8003E620: slot
// 3 gives 0x80394030.
uint32_t move(uint32_t slot) { return 0x80394000 + 0x10 * slot; }

class Actions : public Fighters {
protected:
    // The baseline is an owner that faces the opponent and whose hit tests miss. A test overrides
    // either answer after SetUp, never before it, because SetUp installs both again.
    void SetUp() override {
        Fighters::SetUp();
        always("func_8006CD70", kYes);
        always("func_8003E620", kNo);
    }
    // The a0 of every sleep, in order.
    std::vector<uint32_t> sleeps() const { return a0("func_8005A88C"); }
    // First arguments of the play-outs, in call order; a repeated value such as {3, 4, 4} means
    // separate calls.
    std::vector<uint32_t> play_outs() const { return a0("func_8000DB98"); }
};

TEST_F(Actions, AttacksOfTheTable) {
    // Written once, ahead of the loop that calls SetUp for every run, so these values must survive
    // SetUp. The last case depends on them: its animation 19, slot 4 and first play-out 2 come
    // from here, while the other three routines expect numbers of their own.
    m.hu(0x800A9F34) = 19;  // the record: animation, slot, pause
    m.hu(0x800A9F36) = 4;
    m.hu(0x800A9F38) = 2;
    // In each case, pause is the argument of the first play-out, frames is the number of hit tests
    // when all of them miss, and hit_sleep is the sleep that replaces the one-frame sleeps after a
    // hit. With set_up, func_80050420 is expected twice instead of once.
    struct Case {
        zrv_func_t* f;
        uint16_t code;
        uint32_t pause, animation, frames, slot, hit_sleep;
        bool set_up;
    } cases[] = {
        {func_80069380, 0x11E, 1, 26, 2, 2, 14, true},
        {func_80069430, 0x103, 2, 17, 2, 1, 14, true},
        {func_800694C8, 0x101, 3, 14, 1, 0, 14, true},
        {func_8006A5E0, 0x101, 2, 19, 3, 4, 8, false},
    };
    for (const Case& k : cases) {
        for (bool hit : {true, false}) {
            SetUp();
            uint16_t code_at_step = 0;
            // The action code is back at 0 when the routine ends, so it has to be read during the
            // step. Where the step is called twice, the sample from the second call is the one
            // kept.
            fakes().on("func_80050420", [&](uint8_t*, zrv_context*) { code_at_step = m.hu(kA + fighter::kActionCode); });
            if (hit) only("func_8003E620", {kYes});
            EXPECT_EQ(run(k.f), "func_80068628");
            EXPECT_EQ(code_at_step, k.code) << "the own code before the step";
            EXPECT_EQ(m.hu(kA + fighter::kActionCode), 0u) << "the step's code";
            EXPECT_EQ(count("func_80050420"), k.set_up ? 2u : 1u);
            EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], k.animation);
            const auto tests = fakes().calls_of("func_8003E620");
            // A hit on the first test must stop the testing, hence one call; a miss uses up all
            // the frames.
            ASSERT_EQ(tests.size(), hit ? 1u : k.frames);
            EXPECT_EQ(tests[0].a[0], move(k.slot));
            EXPECT_EQ(play_outs(), (std::vector<uint32_t>{k.pause, 3}));
            EXPECT_EQ(called("func_800704D8"), hit);
            // One sleep of 1 per missed test, or the single hit sleep, and then a closing 8. For
            // func_8006A5E0 that makes {1, 1, 1, 8} on a miss and {8, 8} on a hit.
            std::vector<uint32_t> expected(hit ? 0 : k.frames, 1);
            if (hit) expected.push_back(k.hit_sleep);
            expected.push_back(8);
            EXPECT_EQ(sleeps(), expected) << k.code << " hit " << hit;
        }
    }
    // Looks at the last run of the loop, func_8006A5E0 with a miss, because SetUp dropped the
    // calls of the earlier runs.
    EXPECT_EQ(fakes().calls_of("func_80005760").at(0).a[0], 2u);
}

TEST_F(Actions, AttackWithLeapFollowUp) {
    // A miss: no leap, two play-outs at 4.
    for (zrv_func_t* f : {func_80069BC0, func_80069CAC}) {
        SetUp();
        EXPECT_EQ(run(f), "func_80068628");
        EXPECT_FALSE(called("func_8006EC50"));
        EXPECT_EQ(play_outs(), (std::vector<uint32_t>{3, 4, 4}));
        EXPECT_EQ(m.hu(kA + fighter::kActionCode), 0u);
    }
    // A hit: the short leap near the edge in front or by the draw, else the
    // long one with animation 26.
    struct Case {
        uint32_t edge, draw;
        uint32_t h;
        uint32_t animation;
        size_t draws;
    } cases[] = {
        {229, kNo, 0xCCCC, 0xFFFFFFFF, 0}, {230, kYes, 0xCCCC, 0xFFFFFFFF, 1},
        {230, kNo, 0xFFF80000, 26, 1}, {0xFFFFFFFF, kNo, 0xFFF80000, 26, 1},
    };
    // An edge distance of 229 selects the short leap without a draw; from 230 on one draw decides.
    // 0xFFFFFFFF counts as a very large distance, so it takes the draw as well. In 16.16 fixed
    // point the speeds are 0.8 for the short leap and -8.0 for the long one, and the short leap
    // passes 0xFFFFFFFF where the long one passes animation 26.
    for (const Case& k : cases) {
        SetUp();
        only("func_8003E620", {kYes});
        script("func_8006152C", {k.edge});
        script("func_8006E50C", {k.draw});
        EXPECT_EQ(run(func_80069BC0), "func_80068628");
        EXPECT_EQ(count("func_8006E50C"), k.draws);
        const auto leap = fakes().calls_of("func_8006EC50");
        ASSERT_EQ(leap.size(), 1u);
        EXPECT_EQ(leap[0].a[1], k.h) << k.edge;
        EXPECT_EQ(leap[0].a[3], 0x6CCCu);
        EXPECT_EQ(leap[0].stack[0], 4u);
        EXPECT_EQ(leap[0].stack[1], k.animation);
        EXPECT_TRUE(called("func_800704D8"));
        EXPECT_EQ(sleeps(), (std::vector<uint32_t>{8, 10}));
    }
    // The plain 0x10D attack after a hit: no signal, no leap.
    SetUp();
    only("func_8003E620", {kYes});
    EXPECT_EQ(run(func_80069CAC), "func_80068628");
    EXPECT_FALSE(called("func_800704D8"));
    EXPECT_EQ(play_outs(), (std::vector<uint32_t>{3, 4, 4}));
    EXPECT_EQ(sleeps(), (std::vector<uint32_t>{8, 10}));
}

TEST_F(Actions, WalkStopsBeyond204BeforeTheStep) {
    script("func_8000FC90", {2});
    // Stands in for the callee's side effect: the routine reads these two words back afterwards.
    // The 6 must reach func_8000E13C and the 0x18000 must reach func_8003DB80, which ties each
    // word to its use.
    fakes().on("func_8000FC90", [&](uint8_t*, zrv_context*) {
        m.w(kA + 0x420) = 6;
        m.w(kA + 0x424) = 0x18000;
    });
    at(204);
    EXPECT_EQ(run(func_80069DE4), "func_80068628");
    EXPECT_EQ(count("func_8000E184"), 96u);
    EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 2u);
    EXPECT_EQ(a0("func_8000E13C"), std::vector<uint32_t>{6});
    EXPECT_EQ(fakes().calls_of("func_8003DB80").at(0).a[1], 0x18000u);
    SetUp();
    script("func_8000FC90", {2});
    // The negative side shows that the limit applies to the distance and not to the signed offset.
    // No step is taken here, against 96 at 204.
    at(-205);
    EXPECT_EQ(run(func_80069DE4), "func_80068628");
    EXPECT_EQ(count("func_8000E184"), 0u);
    EXPECT_EQ(fakes().ticks, 1u);
    EXPECT_TRUE(called("func_8005FD70"));
    // Facing away turns and ends.
    SetUp();
    only("func_8006CD70", {kNo});
    EXPECT_EQ(run(func_80069DE4), "process_exec");
    // This ending goes through process_exec, so the name run returns does not tell which routine
    // follows; the continuation address does.
    EXPECT_EQ(continued_as(), 0x80060CE0u);
}

TEST_F(Actions, GuardedAdvance) {
    // Never connecting: 4 tests a frame apart, no hit effects.
    always("func_8006CD70", kNo);
    EXPECT_EQ(run(func_8006A128), "func_80068628");
    EXPECT_EQ(count("func_8003E620"), 4u);
    EXPECT_EQ(fakes().calls_of("func_8003E620")[0].a[0], move(1));
    EXPECT_EQ(sleeps(), (std::vector<uint32_t>{1, 1, 1, 1}));
    EXPECT_FALSE(called("func_800704D8"));
    EXPECT_EQ(play_outs(), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(count("func_8000D98C"), 1u) << "the turn when facing away";
    EXPECT_EQ(count("func_8000DA0C"), 1u);
    // Facing the opponent: the lead-in and the cursor back by 16; a hit on
    // the second test.
    SetUp();
    m.w(kA + 0x41C) = 0x80400040;
    // The fake puts the cursor at 0x80400040 each time an animation starts. The expected
    // 0x80400030 therefore requires the step back by 16 to come after the start; done earlier, it
    // would be overwritten.
    fakes().on("func_8000F910", [&](uint8_t*, zrv_context*) { m.w(kA + 0x41C) = 0x80400040; });
    only("func_8003E620", {kNo, kYes});
    EXPECT_EQ(run(func_8006A128), "func_80068628");
    EXPECT_EQ(m.w(kA + 0x41C), 0x80400030u);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 0x103u);
    EXPECT_EQ(play_outs(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(sleeps(), (std::vector<uint32_t>{1, 10}));
    EXPECT_TRUE(called("func_800704D8"));
    EXPECT_FALSE(called("func_8000D98C"));
    EXPECT_EQ(count("func_8000DA0C"), 1u);
}

TEST_F(Actions, RepeatedStrikeByWhoPlays) {
    // The draws lengthen a base pause of 10: 1 gives a sleep of 11 and 6 gives 16.
    script("func_8006E490", {1, 6});
    EXPECT_EQ(run(func_80069AA8), "func_80068628");
    EXPECT_FALSE(called("func_80050420"));
    EXPECT_FALSE(called("func_800704D8"));
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 0u);
    EXPECT_EQ(sleeps(), (std::vector<uint32_t>{11, 16}));
    EXPECT_EQ(play_outs(), (std::vector<uint32_t>{3, 3, 3}));
    EXPECT_EQ(a0("func_8000D12C"), std::vector<uint32_t>{24});
    EXPECT_EQ(count("func_8005FD70"), 1u);
    SetUp();
    always("func_8006CD44", kYes);
    EXPECT_EQ(run(func_80069AA8), "func_80068628");
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 0x30Du);
    EXPECT_TRUE(called("func_800704D8"));
    EXPECT_FALSE(called("func_8005FD70"));
}

TEST_F(Actions, OntoTheOpponent) {
    m.w(kOA + 0x24) = 0x10;
    m.h(kOA + fobj::kY) = 150;
    script("func_80061A7C", {kYes});
    uint32_t flags_at_move = 0;
    // Both ends of the flag word hide the change: it starts at 0x10 and finishes at 0. Reading it
    // during the move shows that 0x10 has been dropped and 0x120 set by then.
    fakes().on("func_8006D9E8", [&](uint8_t*, zrv_context*) { flags_at_move = m.w(kOA + 0x24); });
    EXPECT_EQ(run(func_80068D34), "func_80068628");
    EXPECT_EQ(flags_at_move, 0x120u);
    EXPECT_EQ(m.w(kOA + 0x24), 0u);
    EXPECT_EQ(m.h(kOA + fobj::kY), 200);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 0x21Du);
    EXPECT_EQ(count("func_8000E374"), 1u);
    const auto back = fakes().calls_of("func_8000DD3C").at(0);
    EXPECT_EQ(back.a[0], kOA);
    EXPECT_EQ(int32_t(back.a[1]), -89);
    EXPECT_FALSE(called("func_8006D010")) << "no stamp for the computer";
}

TEST_F(Actions, RushFirstTestsAndConnect) {
    struct Case {
        zrv_func_t* f;
        size_t first_test_frame;
        uint32_t slot, hit_animation, hit_pause, end_script;
    } cases[] = {{func_8006955C, 6, 3, 25, 32, 25}, {func_800697D0, 4, 5, 20, 24, 20}};
    for (const Case& k : cases) {
        SetUp();
        size_t steps_at_test = 0;
        // The hook overwrites its sample at every hit test, so a rush that went on testing in
        // later frames after connecting would show a higher count than the first test's frame.
        fakes().on("func_8003E620", [&](uint8_t*, zrv_context*) { steps_at_test = count("func_8000E184"); });
        only("func_8003E620", {kYes});
        const std::string end = run(k.f);
        EXPECT_EQ(steps_at_test, k.first_test_frame);
        EXPECT_EQ(fakes().calls_of("func_8003E620")[0].a[0], move(k.slot));
        EXPECT_TRUE(called("func_800704D8"));
        EXPECT_EQ(fakes().calls_of("func_8000F910").back().a[1], k.hit_animation);
        EXPECT_EQ(sleeps().back(), k.hit_pause);
        EXPECT_EQ(a0("func_8000D12C"), std::vector<uint32_t>{k.end_script});
        // 0x631 and 0x630 are the codes the two rushes end with when they never connect, so
        // neither may appear after a hit.
        EXPECT_NE(m.hu(kA + fighter::kActionCode), 0x631u);
        EXPECT_NE(m.hu(kA + fighter::kActionCode), 0x630u);
        EXPECT_EQ(count("func_8006EC00"), 1u) << "no braking";
        EXPECT_EQ(m.w(kOA + 0x24) & 0x100, 0u);
        EXPECT_EQ(end, k.f == func_8006955C ? "func_80068628" : "func_80040BFC");
    }
}

TEST_F(Actions, RushThatNeverConnects) {
    // Facing the opponent: 8 frames of braking from the owner's speed.
    m.w(kOA + fobj::kVelX) = uint32_t(-0x80000);
    EXPECT_EQ(run(func_8006955C), "func_80068628");
    EXPECT_EQ(count("func_8003E620"), 15u);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 0x631u);
    auto toward = fakes().calls_of("func_8006EC00");
    ASSERT_EQ(toward.size(), 9u);
    EXPECT_EQ(toward[0].a[2], 0x66666u);
    EXPECT_EQ(toward[1].a[2], 0x54000u);
    EXPECT_EQ(fakes().ticks, 20u + 8u + 8u);
    // Facing away at the end: no braking.
    SetUp();
    // Set beforehand so that the final 0 proves the rush clears the flag.
    m.w(kOA + 0x24) = 0x100;
    only("func_8006CD70", {kNo});
    EXPECT_EQ(run(func_800697D0), "func_80040BFC");
    EXPECT_EQ(count("func_8003E620"), 13u);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 0x630u);
    EXPECT_EQ(count("func_8006EC00"), 1u);
    EXPECT_EQ(m.w(kOA + 0x24), 0u);
    EXPECT_EQ(m.w(kOA + fobj::kVelY), 0xFFFC999Au);
}

TEST_F(Actions, Leaps) {
    // The two sides of the threshold: 178 makes the extra func_8000E0C0 call and passes 0xFFFFFFFF
    // as the animation, while 179 skips the call and passes 26. Both leaps use the same speeds,
    // -8.0 and -9.35.
    for (int16_t dx : {178, 179}) {
        SetUp();
        at(dx);
        EXPECT_EQ(run(func_80069F58), "func_80068628");
        const auto leap = fakes().calls_of("func_8006EC50").at(0);
        EXPECT_EQ(leap.a[0], kOA);
        EXPECT_EQ(leap.a[1], 0xFFF80000u);
        EXPECT_EQ(leap.a[2], 0xFFF6A667u);
        EXPECT_EQ(leap.stack[1], dx == 178 ? 0xFFFFFFFFu : 26u);
        EXPECT_EQ(count("func_8000E0C0"), dx == 178 ? 1u : 0u);
        EXPECT_EQ(m.w(kA + 0x438), 0u);
        EXPECT_TRUE(called("func_80058BA0"));
    }
}

TEST_F(Actions, ThrowWhenNearAndNotCharacter30) {
    m.hu(kB + 0x414) = 15;  // parked as soon as it is restarted
    struct Case {
        int16_t dx;
        uint16_t character;
        bool throws;
    } cases[] = {{100, 30, false}, {128, 3, false}, {127, 3, true}, {-127, 31, true}};
    // A throw needs a distance below 128 on either side and a character other than 30. The first
    // case fails on the character alone and the second on the distance alone; when refused, the
    // action code stays 0.
    for (const Case& k : cases) {
        SetUp();
        // Repeated after SetUp so that every run starts with the opponent parked, whatever SetUp
        // leaves in this field.
        m.hu(kB + 0x414) = 15;
        at(k.dx);
        m.hu(kOB + fobj::kCharacter) = k.character;
        EXPECT_EQ(run(func_8006A270), "func_80068628");
        EXPECT_EQ(called("func_8006D730"), k.throws) << k.dx;
        EXPECT_EQ(m.hu(kA + fighter::kActionCode), k.throws ? 0x112u : 0u);
    }
}

TEST_F(Actions, ThrowReleaseOnlyWhileParkedAndUnprotected) {
    // Parked: the carry, the three steps, the release and the hit test.
    m.hu(kB + 0x414) = 15;
    EXPECT_EQ(run(func_8006A32C), "func_80068628");
    auto restarts = fakes().calls_of("func_8006D730");
    // Two restarts of the opponent: the first parks it at 0x8006D628 for the carry, the second
    // releases it to 0x80040BFC. Without the release there is just the first.
    ASSERT_EQ(restarts.size(), 2u);
    EXPECT_EQ(restarts[0].a[1], 0x8006D628u);
    EXPECT_EQ(restarts[1].a[1], 0x80040BFCu);
    EXPECT_EQ(count("func_8006D980"), 6u);
    std::vector<uint32_t> moves;
    for (const FakeCall& k : fakes().calls_of("func_8006D940")) moves.push_back(k.a[0]);
    // Six carry moves of -64, as many as the calls of func_8006D980, followed by the three steps
    // 25, 28 and 0.
    EXPECT_EQ(moves, (std::vector<uint32_t>{uint32_t(-64), uint32_t(-64), uint32_t(-64), uint32_t(-64),
                                            uint32_t(-64), uint32_t(-64), 25, 28, 0}));
    EXPECT_EQ(m.hu(0x802575E4), 96u);
    const auto shake = fakes().calls_of("func_8006D674").at(0);
    EXPECT_EQ(shake.a[1], 3u);
    EXPECT_EQ(shake.a[3], 2u);
    EXPECT_EQ(shake.stack[0], 3u);
    const auto away = fakes().calls_of("func_8006EBB0");
    ASSERT_EQ(away.size(), 2u);
    EXPECT_EQ(away[0].a[2], 0u) << "no edge behind the opponent";
    EXPECT_EQ(away[1].a[0], kB);
    EXPECT_EQ(away[1].a[1], kOB);
    EXPECT_EQ(away[1].a[2], 0x19999u);
    EXPECT_EQ(fakes().calls_of("func_8003E620").at(0).a[0], move(0));
    // No longer parked after the carry: no release.
    SetUp();
    m.hu(kB + 0x414) = 0;
    EXPECT_EQ(run(func_8006A32C), "func_80068628");
    EXPECT_EQ(count("func_8006D730"), 1u);
    EXPECT_FALSE(called("func_8003E620"));
    // The same 96 as after a full throw, so this value does not depend on the release.
    EXPECT_EQ(m.hu(0x802575E4), 96u);
    // Protected from the start: sound, signal and code only.
    SetUp();
    m.hu(kB + fighter::kControlBits) = 0x40;
    EXPECT_EQ(run(func_8006A32C), "func_80068628");
    // Comparing the complete call list also rules out any restart, play-out or sleep for a
    // protected opponent.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80005760", "func_800704D8", "func_80068628"}));
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 0x112u);
    // Airborne opponent: the attack in place of the throw.
    SetUp();
    script("func_8006CDCC", {kYes});
    EXPECT_EQ(run(func_8006A2F0), "func_80068628");
    EXPECT_FALSE(called("func_8006D730"));
}

TEST_F(Actions, PausesAndParkingEnds) {
    // The draw is added to a base of 15, so 16 gives a pause of 31.
    script("func_8006E490", {16});
    EXPECT_EQ(run(func_80069F20), "func_80068628");
    EXPECT_EQ(a0("func_8005FD70"), std::vector<uint32_t>{31});
    SetUp();
    EXPECT_EQ(run(func_80068718), "func_8006D628");
    const auto approach = fakes().calls_of("func_8005EC4C").at(0);
    EXPECT_EQ(approach.a[0], 64u);
    EXPECT_EQ(approach.a[1], 51u);
    EXPECT_TRUE(called("func_8006028C"));
    SetUp();
    EXPECT_EQ(run(func_8006874C), "func_8006D628");
    EXPECT_EQ(play_outs(), std::vector<uint32_t>{6});
    SetUp();
    EXPECT_EQ(run(func_80069350), "func_80068628");
    // The full list shows that this routine makes two calls and ends, with no sleep between them.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80004FE4", "func_8007A570", "func_80068628"}));
    SetUp();
    EXPECT_EQ(run(func_80069148), "func_80068628");
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 0x30Du);
    const auto steps = fakes().calls_of("func_8000E0C0").at(0);
    EXPECT_EQ(steps.a[0], 5u);
    EXPECT_EQ(steps.a[1], 12u);
}

}  // namespace
