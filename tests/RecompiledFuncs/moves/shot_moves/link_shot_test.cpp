// The link shot and the pull against fakes, with the real move-script
// services and flight loop: the link's length against the head's distance,
// the head's hit by the fighter's wait and the guard, the pull and the
// pulled opponent's stop within 51 pixels, and the low byte of the length.
#include "shot_test_env.h"

using namespace kit;
using namespace shots;

// Checks both sides of a shot whose head and link are separate objects, from the stretching link
// to the pull that draws the opponent in. The shot, the pull and the pulled opponent are run
// separately, each with the process fields that the step before would have left. Where one hands
// over to another, the test compares the address passed on, such as 0x80079104 for the pull.
// Positions and speeds are changed by hand between ticks, because the routines that would set them
// are fakes.
SHOT_TEST_FAKES()
SHOT_HIT_FAKES()
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DB28)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(process_exec)

namespace {

constexpr uint32_t kFighter = 0x80396000;

class Link : public ShotTest {};

TEST_F(Link, LengthStoresTheLowByteAndMovesByTheDifference) {
    struct Case {
        int16_t a0, a1;
        bool mirrored;
        int16_t x;
        uint16_t length;
    };
    // The object moves by the full difference in its facing direction, but just the low byte is
    // stored: 0 to 300 moves it from 200 to 500, or to -100 when mirrored, and stores 300 - 256 =
    // 44. The last case, 255, is the largest length kept whole.
    for (const Case& k : {Case{0, 300, false, 500, 44}, Case{0, 300, true, -100, 44}, Case{10, 4, false, 194, 4},
                          Case{0, 255, false, 455, 255}}) {
        SetUp();
        place(kOwn, 200);
        m.hu(kOwn + 0x50) = k.mirrored ? 0x10 : 0;
        // Widening through int32_t first keeps the sign, as a 16-bit argument would arrive in a
        // register.
        c.call(func_80079484, {uint32_t(int32_t(k.a0)), uint32_t(int32_t(k.a1))});
        EXPECT_EQ(m.h(kOwn + 0x14), k.x);
        EXPECT_EQ(m.hu(kOwn + 0x44), k.length);
    }
}

TEST_F(Link, LinkLengthFollowsTheHeadAroundTheReferenceLength) {
    for (uint16_t character : {uint16_t(18), uint16_t(5)}) {
        SetUp();
        // The reference length depends on the fighter's character: 234 for 18 and 250 for 5.
        const int32_t K = character == 18 ? 234 : 250;
        m.w(kProc + 0x444) = kFighter;
        m.hu(kFighter + 0x38) = character;
        // The shot reaches the fighter's moves through a table of pointers indexed by character,
        // so the entry has to exist for each one tried.
        m.w(0x800AFDB0 + 4 * character) = 0x80384000;
        place(kFighter, 150);
        place(kOwn, 150);
        fakes().on("func_8006DA14", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = kMade; });
        // The head's distance on the passes after the first (where it sits
        // on the fighter): K, K + 10; then the link leaves the screen.
        const std::vector<int32_t> ds = {K, K + 10};
        std::vector<uint16_t> lengths;
        // Each tick records the length and then sets the head's distance for the next pass. After
        // the two listed distances the link is moved to x 1000, which ends the run.
        on_tick = [&, this] {
            lengths.push_back(m.hu(kOwn + 0x44));
            if (lengths.size() <= ds.size()) {
                m.h(kMade + 0x14) = int16_t(150 + ds[lengths.size() - 1]);
            } else {
                m.h(kOwn + 0x14) = 1000;
            }
        };
        EXPECT_EQ(run_to_end(func_80078BBC), "func_8005A69C");
        // The length is the gap between distance and reference, without sign: distance 0 gives K,
        // K gives 0 and K + 10 gives 10.
        EXPECT_EQ(lengths, (std::vector<uint16_t>{uint16_t(K), 0, 10})) << character;
        EXPECT_EQ(m.w(kProc + 0x418), kMade);
        EXPECT_EQ(m.w(kProc + 0x440), kOwn);
        EXPECT_EQ(m.hu(kMade + 0x38), character);
        EXPECT_EQ(count("func_80001730"), 2u) << "link and head leave the draw list";
    }
}

TEST_F(Link, HeadHitPullsOrFlashes) {
    struct Case {
        uint16_t waiting, guard;
        const char* end;
        uint32_t palettes;
    };
    // Three outcomes: a waiting, unguarded fighter starts the pull; one not in wait 22 sends the
    // process to process_exec; a guarded hit flashes six palettes at three ticks each, 18 ticks in
    // all.
    for (const Case& k : {Case{22, 0, "func_8005A69C", 0}, Case{0, 0, "process_exec", 0}, Case{22, 1, "func_8005A69C", 6}}) {
        SetUp();
        m.w(kProc + 0x418) = kMade;  // the head
        m.w(kProc + 0x440) = kOwn;   // the link
        m.w(kProc + 0x3DC) = kChild;
        m.hu(kChild + 0x414) = k.waiting;
        m.hu(kGuardFlag) = k.guard;
        m.w(kOwn + 0x0C) = 0x80000;
        EXPECT_EQ(run_to_end(func_80078E80), k.end);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x500u);
        // After the hit the link has taken the head's place in +0x418, and its speed is zero.
        EXPECT_EQ(m.w(kProc + 0x418), kOwn);
        EXPECT_EQ(m.w(kOwn + 0x0C), 0u);
        EXPECT_EQ(count("func_8006D5DC"), k.palettes);
        EXPECT_EQ(fakes().ticks, 3u * k.palettes);
        if (k.waiting == 22 && k.guard == 0) {
            EXPECT_EQ(fakes().calls_of("func_8006D3B4").at(0).a[1], 0x80079104u);
            // The fighter's process receives the link in two fields, +0x440 and +0x3C4; the pull
            // test below starts from the same two.
            EXPECT_EQ(m.w(kChild + 0x440), kOwn);
            EXPECT_EQ(m.w(kChild + 0x3C4), kOwn);
        } else if (k.waiting != 22) {
            EXPECT_EQ(fakes().calls_of("func_8006D730").at(0).a[1], 0x80054CB8u);
            EXPECT_EQ(m.w(kProc + 0x08), 0x80078FECu);
        } else {
            // The first two palette loads differ, which is what makes the flash visible.
            EXPECT_EQ(fakes().calls_of("func_8006D5DC")[0].a[0], 0x800B9570u);
            EXPECT_EQ(fakes().calls_of("func_8006D5DC")[1].a[0], 0x800BC46Cu);
        }
    }
}

TEST_F(Link, PulledOpponentStopsWithin51) {
    struct Case {
        int16_t start;
        uint64_t ticks;
    };
    // At 6.4 a tick, 70 falls to 57.2 after two ticks and 50.8 after three. 58 becomes 51.6, whose
    // whole part 51 is near enough; 40 is within reach already but still takes one tick.
    for (const Case& k : {Case{70, 3}, Case{58, 1}, Case{40, 1}}) {
        SetUp();
        moving = {kOwn};
        place(kOpponent, 200);
        place(kOwn, int16_t(200 + k.start));
        fakes().on("func_8006EC00", [this](uint8_t*, zrv_context*) { m.w(kOwn + 0x0C) = uint32_t(-0x66666); });
        uint64_t stopped = 0;
        // The stop is noted here and the speed cleared by hand, so that the 64 ticks that follow
        // do not carry the object on.
        fakes().on("func_8003DB54", [&](uint8_t*, zrv_context*) {
            stopped = fakes().ticks;
            m.w(kOwn + 0x0C) = 0;
        });
        EXPECT_EQ(run_to_end(func_800796E0), "func_8004C13C");
        EXPECT_EQ(stopped, k.ticks) << k.start;
        EXPECT_LE(std::abs(m.h(kOwn + 0x14) - 200), 51);
        EXPECT_EQ(fakes().ticks, k.ticks + 64);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x623u);
        EXPECT_EQ(m.w(kOwn + 0x24) & 4, 4u);
    }
}

TEST_F(Link, PullHoldsJigglesAndHandsTheOpponentOver) {
    // The fighter's process: the link in +0x440; the opponent waits in 27.
    m.w(kProc + 0x440) = kMade;
    m.w(kProc + 0x3C4) = kMade;
    // The pull needs the opponent's tag to be 27 when it begins; the next test shows it ending at
    // once with 26.
    m.hu(kOpponentProc + 0x414) = 27;
    // The floor line differs from the opponent's y of 120, so a final y of 190 proves that the
    // pull has put it there.
    m.hu(kOpponentProc + 0x3F8) = 190;
    m.w(kProc + 0x41C) = 0x80386000;
    place(kOwn, 150);
    place(kOpponent, 300, 120);
    m.w(kOpponent + 0x0C) = 0;
    EXPECT_EQ(run_to_end(func_80079104), "func_8004C13C");
    EXPECT_EQ(m.hu(kProc + 0x3F6), 282u);
    EXPECT_EQ(m.hu(kOpponentProc + 0x3F6), 0x623u);
    EXPECT_EQ(m.h(kOpponent + 0x18), 190) << "on its floor line, jiggled back";
    // The three are layered, with the opponent at 78, the link at 79 and the fighter at 80.
    EXPECT_EQ(m.hu(kOpponent + 0x1C), 78u);
    EXPECT_EQ(m.hu(kMade + 0x1C), 79u);
    EXPECT_EQ(m.hu(kOwn + 0x1C), 80u);
    EXPECT_EQ(fakes().calls_of("func_8006D3B4").at(0).a[0], kOpponentProc);
    EXPECT_EQ(fakes().calls_of("func_8006D3B4").at(0).a[1], 0x800796E0u);
    // 2, twelve jiggles of 2, 4, 3, then one tick of the pull.
    EXPECT_EQ(fakes().ticks, 2u + 24u + 4u + 3u + 1u);
    EXPECT_EQ(m.w(kProc + 0x3C4), 0u);
    EXPECT_EQ(fakes().calls_of("func_8006D010").at(0).a[0], 0x80156AA4u);
}

TEST_F(Link, PullEndsAtOnceWhenTheOpponentIsNotWaiting) {
    // Either condition is enough to call the pull off: a tag other than 27, or tag 27 with bit
    // 0x40 set in +0x3FA.
    for (auto [tag, flags] : {std::pair<uint16_t, uint16_t>{26, 0}, {27, 0x40}}) {
        SetUp();
        m.w(kProc + 0x440) = kMade;
        m.w(kProc + 0x41C) = 0x80386000;
        m.hu(kOpponentProc + 0x414) = tag;
        m.hu(kOpponentProc + 0x3FA) = flags;
        EXPECT_EQ(run_to_end(func_80079104), "func_8004C13C");
        EXPECT_EQ(fakes().ticks, 0u);
        // The link is still taken off the draw list, while the opponent's process is given no new
        // routine.
        EXPECT_EQ(count("func_80001730"), 1u);
        EXPECT_EQ(count("func_8006D3B4"), 0u);
    }
}

}  // namespace
