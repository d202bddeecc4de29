// Bursts, burst emitters, the shower and the sequences against fakes of the
// toolkit, the launcher and the process system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace effects_test;

// The callees are faked, so each test runs one routine by itself until it reaches a fake that does
// not return, and run_to_exit names that fake. func_8005A69C means that the process ended,
// process_exec that it restarts at the entry left at +0x008. Scripts set the results of the fakes,
// their log gives arguments and order, and the process record shows what was stored. A budget
// answer of 0x8000 lets a spawn through and 0x4000 refuses it.
ZRV_FAKE(func_800428C0)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_80043FE0)
ZRV_FAKE(func_800446DC)
ZRV_FAKE(func_800449EC)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_800053BC)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(process_exec)

ZRV_FAKE_PARTICLE_CREATION(func_80044A84)

namespace {

using Bursts = effects_test::EffectTest;

TEST_F(Bursts, BurstsThrowPairsPlaceTheirPiecesAndRestart) {
    struct Case {
        const char* what;
        zrv_func_t* burst;
        // func_80043120 takes this off its vertical offsets: 115 - 43 = 72 for its own piece, and
        // 0x81 - 0x2B = 0x56 for the children.
        uint32_t raise;
        // In child_offset the high halfword is the children's dy and the low one their dx:
        // 0xFFF30000 is dy -13, dx 0.
        uint32_t pairs, child_offset;
        uint32_t own_dx, own_dy;
        uint32_t partner, routine;
    };
    const Case cases[] = {
        {"raised 0", func_80043120, 0, 2, 0x00810001, 4, 115, 0x80043250, 0x80043F60},
        {"raised 43", func_80043120, 43, 2, 0x00560001, 4, 72, 0x80043250, 0x80043F60},
        {"dy 61", func_8004335C, 43, 3, 0x00410001, 4, 61, 0x80043464, 0x80043F60},
        {"dy 102", func_800434CC, 0, 3, 0x00710001, 4, 102, 0x800435D4, 0x80043F60},
        {"dy 20", func_80043DF0, 0, 3, 0x00010001, 4, 20, 0x80043EF8, 0x80043F60},
        {"dx -8", func_8004402C, 0, 3, 0xFFF30000, 0xFFFFFFF8, 20, 0x80044148, 0x800441B0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fakes().reset();
        // The creation fake replaces this word with the particle, so the source is put back for
        // each row. The burst in turn has to copy it to +0x444 before it creates its piece.
        m.w(kProc + 0x418) = kSource;
        m.w(kProc + 0x440) = k.raise;
        fakes().script("func_800428C0", {0x8000});
        EXPECT_EQ(c.run_to_exit(k.burst), "process_exec");
        EXPECT_EQ(m.w(kProc + 0x444), kSource);
        // The six words from +0x420 are the block that func_800446DC hands to each child at
        // +0x3CC, among them the sideways range, the upward base, the offsets and the script word
        // checked here.
        EXPECT_EQ(m.w(kProc + 0x420), 0x19999u);
        EXPECT_EQ(m.w(kProc + 0x42C), 0x44000u);
        EXPECT_EQ(m.w(kProc + 0x430), k.child_offset);
        EXPECT_EQ(m.w(kProc + 0x434), 0x00040000u);
        EXPECT_EQ(m.w(kProc + 0x440), k.raise);
        EXPECT_EQ(fakes().calls_of("func_800446DC").at(0).a[0], k.pairs);
        EXPECT_EQ(spawned(), std::vector<uint32_t>{k.partner});
        EXPECT_EQ(fakes().calls_of("func_80044A84").at(0).a[0], 0x800DB97Cu);
        const FakeCall place = fakes().calls_of("func_80043FE0").at(0);
        EXPECT_EQ(place.a[0], k.own_dx);
        EXPECT_EQ(place.a[1], k.own_dy);
        EXPECT_EQ(fakes().calls_of("func_8000E564").size(), 1u);
        EXPECT_EQ(m.w(kProc + 0x008), k.routine);
    }
    // Over the budget the partner is lost.
    fakes().reset();
    // This one answer goes to the partner's test: func_800446DC is faked, so the pairs' own tests
    // do not use up the script.
    fakes().script("func_800428C0", {0x4000});
    EXPECT_EQ(c.run_to_exit(func_80043DF0), "process_exec");
    EXPECT_TRUE(spawned().empty());
}

TEST_F(Bursts, PartnerPiecesAreUnmirrored) {
    struct Case {
        zrv_func_t* partner;
        uint32_t raise, dx, dy, routine;
    };
    // A partner's dx is four less than that of the burst's own piece, at the same dy: 0 against 4,
    // and -12 against -8.
    const Case cases[] = {{func_80043250, 43, 0, 72, 0x80043F60}, {func_80043250, 0, 0, 115, 0x80043F60},
                          {func_80043464, 0, 0, 61, 0x80043F60},  {func_800435D4, 0, 0, 102, 0x80043F60},
                          {func_80043EF8, 0, 0, 20, 0x80043F60},  {func_80044148, 0, 0xFFFFFFF4, 20, 0x800441B0}};
    for (const Case& k : cases) {
        fakes().reset();
        m.w(kProc + 0x440) = k.raise;
        EXPECT_EQ(c.run_to_exit(k.partner), "process_exec");
        const FakeCall place = fakes().calls_of("func_80043FE0").at(0);
        EXPECT_EQ(place.a[0], k.dx);
        EXPECT_EQ(place.a[1], k.dy);
        EXPECT_TRUE(fakes().calls_of("func_8000E564").empty());
        EXPECT_EQ(m.w(kProc + 0x008), k.routine);
    }
}

TEST_F(Bursts, PieceRoutinesPlayTheirFramesAndRemove) {
    for (zrv_func_t* routine : {func_80043F60, func_800441B0}) {
        fakes().reset();
        m.w(kProc + 0x418) = kParticle;
        EXPECT_EQ(c.run_to_exit(routine), "func_8005A69C");
        // The frames have to be played before func_80002C14 and func_80001730 take the particle
        // away, and func_8005A69C comes last because nothing after it would run.
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8000126C", "func_8000E59C", "func_80002C14",
                                                             "func_80001730", "func_8005A69C"}));
        EXPECT_EQ(fakes().calls_of("func_8000E59C")[0].a[0], 3u);
        EXPECT_EQ(m.w(kProc + 0x41C), 0x800DB88Cu);
    }
}

TEST_F(Bursts, BurstEmittersSkipBurstsOverTheBudget) {
    struct Case {
        const char* what;
        zrv_func_t* emitter;
        const char* exit;
        size_t tests;
        uint64_t ticks;
        uint32_t raise;
    };
    const Case cases[] = {{"3 then itself", func_80043064, "process_exec", 3, 30, 0},
                          {"4 at e = 0", func_80043CB8, "func_8005A69C", 4, 32, 0},
                          {"4 at e = 43", func_80043D50, "func_8005A69C", 4, 32, 43},
                          {"one then itself", func_800432DC, "process_exec", 1, 8, 7}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fakes().reset();
        // A marker: 7 is still there after func_800432DC, which passes its own raise through,
        // while the other emitters store 0 or 43.
        m.w(kProc + 0x440) = 7;
        // The first test is refused, so n tests spawn n - 1 bursts. The sleep is not skipped with
        // the burst: three tests still take 30 ticks and four take 32.
        fakes().script("func_800428C0", {0x4000, 0x8000, 0x8000, 0x8000});
        EXPECT_EQ(c.run_to_exit(k.emitter), k.exit);
        EXPECT_EQ(fakes().calls_of("func_800428C0").size(), k.tests);
        EXPECT_EQ(spawned().size(), k.tests - 1);
        EXPECT_EQ(fakes().ticks, k.ticks);
        EXPECT_EQ(m.w(kProc + 0x440), k.raise);
    }
    // This is the state after the last row: func_800432DC itself goes on as the burst
    // func_8004335C.
    EXPECT_EQ(m.w(kProc + 0x008), 0x8004335Cu);
}

TEST_F(Bursts, SequenceStartsEffectZeroOnOddCountsForCharacters14And22) {
    struct Case {
        uint16_t character;
        std::vector<uint32_t> effects;
    };
    // A round starts 0, 1 and 5, but for characters 14 and 22 the first and third of the four
    // rounds leave out 0, which makes 10 starts instead of 12. A round takes 28 ticks either way.
    const Case cases[] = {{5, {0, 1, 5, 0, 1, 5, 0, 1, 5, 0, 1, 5}}, {14, {1, 5, 0, 1, 5, 1, 5, 0, 1, 5}},
                          {22, {1, 5, 0, 1, 5, 1, 5, 0, 1, 5}}};
    for (const Case& k : cases) {
        fakes().reset();
        m.w(kProc + fighter::kOpponent) = 0x80390000;
        m.hu(0x80390000 + 0x38) = k.character;
        EXPECT_EQ(c.run_to_exit(func_8004363C), "func_8005A69C");
        const auto start = fakes().calls_of("func_8005A380");
        ASSERT_EQ(start.size(), 1u);
        EXPECT_EQ(start[0].a[0], 0x100u);
        EXPECT_EQ(start[0].a[1], 0x80043730u);
        std::vector<uint32_t> effects;
        for (const FakeCall& e : fakes().calls_of("func_80042934")) {
            effects.push_back(e.a[0]);
        }
        EXPECT_EQ(effects, k.effects);
        EXPECT_EQ(fakes().ticks, 4u * 28);
    }
}

TEST_F(Bursts, SoundSequencePlaysFourRounds) {
    EXPECT_EQ(c.run_to_exit(func_80043730), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_80004FE4").at(0).a[0], 9u);
    std::vector<uint32_t> sounds;
    for (const FakeCall& s : fakes().calls_of("func_800054A8")) {
        sounds.push_back(s.a[0]);
        EXPECT_EQ(s.a[1], 0u);
    }
    EXPECT_EQ(sounds, (std::vector<uint32_t>{36, 37, 36, 37, 36, 37, 36, 37}));
    // Sixteen ticks a round, so the sounds are over after 64 ticks, while the effect sequence that
    // starts this process runs for 112.
    EXPECT_EQ(fakes().ticks, 4u * 16);
}

TEST_F(Bursts, ShowerStopsAtTheFirstZeroOffset) {
    struct Case {
        const char* what;
        std::vector<int16_t> list;
        size_t pieces;
    };
    const Case cases[] = {{"three", {-40, 0, 0}, 1},
                          {"full", {-40, 12, 300, 0}, 3},
                          {"a zero in the middle", {-40, 0, 12, 0}, 1},
                          {"empty", {0, 5}, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fakes().reset();
        for (size_t i = 0; i < k.list.size(); ++i) {
            m.h(0x800A80B4 + 2 * uint32_t(i)) = k.list[i];
        }
        // A marker that stays when the sole creation got no record. With two or more pieces the
        // first offset is lost and the second, 12 in the full list, is written here.
        m.w(kChild + 0x440) = 0x7777;
        // The first creation finds the pool empty.
        fakes().script("func_8005A380", {0, kChild});
        EXPECT_EQ(c.run_to_exit(func_80044DC0), "func_8005A69C");
        EXPECT_EQ(spawned().size(), k.pieces);
        // A failed creation still takes its 10 ticks: the full list of three gives 64 + 30 = 94.
        EXPECT_EQ(fakes().ticks, 64 + 10 * k.pieces);
        if (k.pieces >= 2) {
            EXPECT_EQ(int32_t(m.w(kChild + 0x440)), k.list[1]);
        } else {
            EXPECT_EQ(m.w(kChild + 0x440), 0x7777u);
        }
    }
}

TEST_F(Bursts, ShowerPieceFallsFromAboveTheSource) {
    // The offset arrives in the field that later holds the gravity, so the piece must use -40 (100
    // - 40 = 60) before it stores 0x28CC there.
    m.w(kProc + 0x440) = uint32_t(-40);
    m.h(kSource + 0x14) = 100;
    m.h(kSource + 0x18) = 20;
    m.hu(kSource + 0x38) = 3;
    m.h(0x802576CE) = 150;
    m.w(0x800A8034 + 12) = 0x80300000;
    // This routine calls the object creation directly, not through func_80044A84, so the test has
    // to make the particle the process's own object.
    fakes().on("func_8006DBC8", [](uint8_t* rdram, zrv_context*) { zrv::mem_wu(rdram, kProc + 0x418) = kParticle; });
    // The draw is added to the floor halfword: 150 + 5 = 155 goes to +0x3F8.
    fakes().script("func_8006E490", {5});
    EXPECT_EQ(c.run_to_exit(func_80044E3C), "func_8005A69C");
    EXPECT_EQ(m.w(kProc + 0x444), kSource);
    EXPECT_EQ(fakes().calls_of("func_8006DBC8").at(0).a[0], 0x800DB97Cu);
    EXPECT_EQ(fakes().calls_of("func_8006D5DC").at(0).a[0], 0x80300000u);
    EXPECT_EQ(m.h(kParticle + 0x14), 60);
    EXPECT_EQ(m.h(kParticle + 0x18), 135);
    EXPECT_EQ(m.hu(kParticle + 0x1C), 180);
    EXPECT_EQ(m.hu(kProc + 0x3F8), 155);
    EXPECT_EQ(m.w(kProc + 0x420), 8u);
    EXPECT_EQ(m.w(kProc + 0x440), 0x28CCu);
    EXPECT_EQ(m.w(kParticle + 0x10), 0x28CCCu);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x800DB928u);
    EXPECT_EQ(fakes().names(),
              (std::vector<std::string>{"func_8006DBC8", "func_80080538", "func_8006D5DC", "func_8000126C",
                                        "func_8000E59C", "func_8006E490", "func_8000D244", "func_800449EC",
                                        "func_800053BC", "func_8000E59C", "func_80002C14", "func_80001730",
                                        "func_8005A69C"}));
}

}  // namespace
