// The shot with catch against fakes, with the real move-script services
// and flight loop: the close tests decide the step back, the carry starts
// only against a caught opponent, the carry's steering and its limits, and
// the extra shake's length.
#include "shot_test_env.h"

using namespace kit;
using namespace shots;

// Drives the catching shot's routines, then checks the calls the fakes logged, the sleeps and the
// fields left in game memory. The fighter state at +0x3F6 decides most outcomes, so tests preset
// it, or change it from on_tick to let go of a fighter at a known tick. ShotCatch enters at the
// shot, the extra shake and the caught reaction, while Carry enters at the process the shot
// spawns. Loops over cases call SetUp again, because gtest runs it once per test and the call
// counts must start afresh for each case.
SHOT_TEST_FAKES()
SHOT_HIT_FAKES()
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80005394)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_80057538)
ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_800704EC)

namespace {

// Two strides of 0x450 past the base, which gives 0x8012DBC8.
constexpr uint32_t kHolder = 0x8012D328 + 2 * 0x450;
constexpr uint32_t kCarried = 0x80394000;
constexpr uint32_t kSteering = 0x80395000;
constexpr int16_t kTop = 40;  // the carry's upper limit halfword

class ShotCatch : public ShotTest {};

TEST_F(ShotCatch, FirstCloseTestStepsBack64WithoutFlying) {
    struct Case {
        std::set<size_t> box_hits;
        int16_t back;
        uint32_t box_tests;
    };
    // The set names which box test connects. A later hit means a shorter step back: 64, 51, then
    // 44.
    for (const Case& k : {Case{{1}, 64, 1}, Case{{2}, 51, 2}, Case{{3}, 44, 3}}) {
        SetUp();
        g_box_hits = k.box_hits;
        // Not the caught state 0x50B, so a hit here starts no carry.
        m.hu(kOpponentProc + 0x3F6) = 0x503;
        EXPECT_EQ(run_to_end(func_80077064), "func_8005A69C");
        EXPECT_EQ(count("func_8003E2A0"), k.box_tests);
        EXPECT_EQ(count("func_8003E620"), 0u) << "no flight";
        EXPECT_EQ(count("func_8000E184"), 0u);
        const FakeCall back = fakes().calls_of("func_8000DD3C").at(0);
        // The logged argument is a raw register word, so it is read as signed: a step back is
        // negative.
        EXPECT_EQ(int32_t(back.a[1]), -k.back);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x500u);
        // The box test's box and move, one step and 3 ticks per test.
        EXPECT_EQ(fakes().calls_of("func_8003E2A0")[0].a[1], 29u);
        EXPECT_EQ(fakes().calls_of("func_8003E2A0")[0].a[2], 69u);
        EXPECT_EQ(fakes().calls_of("func_8003E2A0")[0].a[3], 45u);
        EXPECT_EQ(fakes().calls_of("func_8003E2A0")[0].stack[0], 32u);
        EXPECT_EQ(fakes().calls_of("func_8003E2A0")[0].stack[1], 17u);
        // A hit on the second test, for example, must give the sleeps 3, 3, 2: the closing sleep
        // of 2 follows whichever test connected.
        std::vector<uint32_t> want(k.box_tests, 3);
        want.push_back(2);
        EXPECT_EQ(sleeps(), want);
    }
}

TEST_F(ShotCatch, AMissedShotFliesAndStepsBack19) {
    moving = {kOwn};
    place(kOwn, 200);
    // No close test is set to hit, so the shot reaches its flight, and the fourth flight test ends
    // it.
    g_move_hits = {4};
    m.hu(kOpponentProc + 0x3F6) = 0x503;
    EXPECT_EQ(run_to_end(func_80077064), "func_8005A69C");
    EXPECT_EQ(count("func_8003E620"), 4u);
    EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C").at(0).a[1]), -19);
    // 8 pixels a tick for the four flight ticks, then 19 back; velocities
    // are zeroed and the closing push is 1.6 a tick.
    EXPECT_EQ(m.h(kOwn + 0x14), 200 + 4 * 8 - 19);
    // Speeds are 16.16 fixed point: 1.6 * 65536 is 104857.6, cut to 0x19999.
    EXPECT_EQ(m.w(kOwn + 0x0C), 0x19999u);
}

TEST_F(ShotCatch, CarryStartsOnlyAgainstACaughtOpponentWithoutTheFlag) {
    struct Case {
        uint16_t state, flags;
        bool carry;
    };
    // One case passes and each of the others breaks a single condition: two have a state other
    // than 0x50B, and the last is caught but has bit 0x40 set in +0x3FA.
    for (const Case& k : {Case{0x50B, 0, true}, Case{0x503, 0, false}, Case{0x636, 0, false}, Case{0x50B, 0x40, false}}) {
        SetUp();
        g_box_hits = {1};
        m.hu(kOpponentProc + 0x3F6) = k.state;
        m.hu(kOpponentProc + 0x3FA) = k.flags;
        // Cleared first, so that finding kProc here afterwards proves this run wrote the link.
        m.w(kChild + 0x3DC) = 0;
        EXPECT_EQ(run_to_end(func_80077064), "func_8005A69C");
        const auto spawns = fakes().calls_of("func_8005A380");
        EXPECT_EQ(spawns.size(), k.carry ? 1u : 0u) << std::hex << k.state << " " << k.flags;
        if (k.carry) {
            EXPECT_EQ(spawns[0].a[0], 298u);
            // The spawned routine is the one the Carry tests below run directly.
            EXPECT_EQ(spawns[0].a[1], 0x80077690u);
            EXPECT_EQ(m.w(kChild + 0x3DC), kProc) << "the caught fighter's opponent: the thrower";
        }
    }
}

// The carry process: current = kChild, holding kHolder whose opponent is
// kOpponentProc with the object kCarried.
class Carry : public ShotTest {
protected:
    // The base set-up comes first, then the links the carry follows: from its own record to the
    // holder, and from there to the carried object, the caught fighter and the steering word.
    void SetUp() override {
        ShotTest::SetUp();
        m.w(addr::kProcessCurrent) = kChild;
        m.w(kChild + 0x3DC) = kHolder;
        m.w(kHolder + 0x3BC) = kCarried;
        m.w(kHolder + 0x3C0) = kOpponentProc;
        m.w(kHolder + 0x3B8) = kSteering;
        m.hu(kHolder + 0x3F6) = 0x30E;
        // With bit 0 set, the random rise stays out of the steering tests;
        // RandomRiseOnlyWithTheHolderBitClear clears it.
        m.hu(kHolder + 0x3FA) = 1;
        m.hu(kOpponentProc + 0x3F6) = 0x50B;
        // The caught fighter's floor line, which is the carry's lower limit: a step down from 195
        // stops at 200, not 207.
        m.hu(kOpponentProc + 0x3F8) = 200;
        m.h(0x8015D690) = kTop;
    }
    // Runs the carry for `passes` steering passes, then lets the caught
    // fighter go.
    void run_passes(int passes) {
        int n = 0;
        // The lambda is mutable and keeps its own count between ticks. The first `passes` ticks
        // change nothing and the next one writes 0x636; with passes = 1 the release comes on tick
        // 2.
        on_tick = [this, passes, n]() mutable {
            if (++n > passes) m.hu(kOpponentProc + 0x3F6) = 0x636;
        };
        EXPECT_EQ(run_to_end(func_80077690), "func_8005A69C");
    }
};

TEST_F(Carry, SteersTwelveAPixelStepWithinTheLimits) {
    struct Case {
        uint16_t steering;
        int16_t x, y;
        int16_t want_x, want_y;
    };
    // Limits cut a step short rather than refuse it: left from kLeft + 40 stops at kLeft + 32
    // after 8 pixels, and up from kTop - 25 stops at kTop - 32 after 7. The sixth case holds left
    // and right together with up: right wins, and both axes move in the same pass.
    for (const Case& k : {Case{0x8000, kLeft + 40, 150, kLeft + 32, 150}, Case{0x8000, kLeft + 100, 150, kLeft + 88, 150},
                          Case{0x2000, kLeft + 280, 150, kLeft + 287, 150}, Case{0x1000, 200, kTop - 25, 200, kTop - 32},
                          Case{0x4000, 200, 195, 200, 200}, Case{0xA000 | 0x1000, kLeft + 40, 100, kLeft + 52, 88},
                          Case{0, 200, 150, 200, 150}}) {
        SetUp();
        m.hu(kSteering) = k.steering;
        place(kCarried, k.x, k.y);
        run_passes(1);
        EXPECT_EQ(m.h(kCarried + 0x14), k.want_x) << std::hex << k.steering;
        EXPECT_EQ(m.h(kCarried + 0x18), k.want_y) << std::hex << k.steering;
    }
}

TEST_F(Carry, RedirectsTheHolderAndCoolsDownFourPasses) {
    m.hu(kSteering) = 0x8000;
    place(kCarried, kLeft + 200);
    // Two steps of 12 in six passes give the 24 below; without the cool-down it would be 72.
    run_passes(6);
    // Moves on the first pass and the fifth (four passes of cool-down).
    EXPECT_EQ(m.h(kCarried + 0x14), kLeft + 200 - 24);
    const FakeCall redirect = fakes().calls_of("func_8006D3B4").at(0);
    EXPECT_EQ(redirect.a[0], kHolder);
    EXPECT_EQ(redirect.a[1], 0x800775E0u);
    // The holder's record must point back at the carry process.
    EXPECT_EQ(m.w(kHolder + 0x440), kChild);
    EXPECT_EQ(m.hu(kChild + 0x414), 0u) << "0 once it has woken and ends";
    EXPECT_EQ(count("func_800704EC"), 1u);
    // Sound 12 of character 16 on the first steering pass.
    EXPECT_EQ(fakes().calls_of("func_800058B0").at(0).a[0], 12u);
    EXPECT_EQ(fakes().calls_of("func_800058B0").at(0).a[1], 16u);
}

TEST_F(Carry, RandomRiseOnlyWithTheHolderBitClear) {
    m.hu(kSteering) = 0;
    m.hu(kHolder + 0x3FA) = 0;
    place(kCarried, 200, 150);
    // The scripted draw returns 0x8000, and the object rises one normal step, 150 - 12 = 138, with
    // no direction held.
    fakes().script("func_8006E50C", {0x8000});
    run_passes(1);
    EXPECT_EQ(m.h(kCarried + 0x18), 138);
    EXPECT_EQ(fakes().calls_of("func_8006E50C").at(0).a[0], 500u);
}

TEST_F(Carry, EndsAtOnceWhenTheHolderLeavesTheHold) {
    m.hu(kHolder + 0x3F6) = 0x303;
    place(kCarried, 200, 150);
    // Left is held on purpose: a single steering pass would move the object to 188, so the
    // unchanged 200 shows that none ran.
    m.hu(kSteering) = 0x8000;
    EXPECT_EQ(run_to_end(func_80077690), "func_8005A69C");
    EXPECT_EQ(m.h(kCarried + 0x14), 200);
    EXPECT_EQ(sleeps(), std::vector<uint32_t>{1});
}

TEST_F(ShotCatch, ExtraShakeLastsWhileTheHoldLasts) {
    m.hu(kOpponentProc + 0x3F6) = 0x30E;
    place(kOwn, 200, 150);
    // A shake that runs its full length returns 0x4000; one cut short by the end of the hold
    // returns 0x8000.
    EXPECT_EQ(c.call(func_800772E0, {kOwn, 5, 2, 7}), 0x4000u);
    EXPECT_EQ(fakes().ticks, 28u);
    EXPECT_EQ(m.h(kOwn + 0x14), 200);
    EXPECT_EQ(count("func_800058B0"), 2u);

    SetUp();
    m.hu(kOpponentProc + 0x3F6) = 0x30E;
    on_tick = [this] {
        // Leaving the hold during tick 2 ends the shake by tick 3 instead of 28.
        if (fakes().ticks == 2) m.hu(kOpponentProc + 0x3F6) = 0x303;
    };
    EXPECT_EQ(c.call(func_800772E0, {kOwn, 5, 2, 7}), 0x8000u);
    EXPECT_EQ(fakes().ticks, 3u);
}

TEST_F(ShotCatch, CaughtReactionFallsFromTheAirOrStandsOnTheFloorLine) {
    for (bool airborne : {true, false}) {
        SetUp();
        m.w(addr::kPlayer1Object) = kOwn;
        m.hu(0x8016998C) = 100;
        // The opponent isn't holding (0x30E), so only the closing sleep of 8 remains.
        m.hu(kOpponentProc + 0x3F6) = 0x303;
        m.hu(kProc + 0x3F8) = 180;
        place(kOwn, 200, 150);
        // The scripted airborne answer alone picks the branch; the object starts at y 150 in both
        // cases.
        fakes().script("func_8003E07C", {airborne ? 0x8000u : 0x4000u});
        EXPECT_EQ(run_to_end(func_8007741C), airborne ? "func_800587C0" : "func_8004C13C");
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x636u);
        EXPECT_EQ(m.w(kOwn + 0x24) & 0x800, 0x800u);
        EXPECT_EQ(sleeps(), std::vector<uint32_t>{8}) << "no extra shake without a hold";
        if (airborne) {
            const FakeCall fall = fakes().calls_of("func_8006EC50").at(0);
            EXPECT_EQ(fall.a[3], 0x8800u);
            EXPECT_EQ(fall.stack[0], 4095u);
            EXPECT_EQ(fall.stack[1], 0xFFFFFFFFu);
        } else {
            // Standing moves the object from 150 down to its own process's floor line at +0x3F8.
            EXPECT_EQ(m.h(kOwn + 0x18), 180);
        }
    }
}

TEST_F(ShotCatch, CaughtReactionShakesLongerWhileHeld) {
    m.w(addr::kPlayer1Object) = kOwn;
    m.hu(0x8016998C) = 100;
    m.hu(kOpponentProc + 0x3F6) = 0x30E;
    on_tick = [this] {
        // Released on tick 27, the reaction leaves its shake at tick 28 and then sleeps the usual
        // 8, 36 in all.
        if (fakes().ticks == 27) m.hu(kOpponentProc + 0x3F6) = 0x303;
    };
    fakes().script("func_8003E07C", {0x4000});
    EXPECT_EQ(run_to_end(func_8007741C), "func_8004C13C");
    EXPECT_EQ(m.w(kProc + 0x440), 2u);
    EXPECT_EQ(fakes().ticks, 28u + 8u);
}

}  // namespace
