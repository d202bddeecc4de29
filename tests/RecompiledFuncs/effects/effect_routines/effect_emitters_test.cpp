// The emitters and their particles against fakes of the toolkit and the
// process system: spawn counts under the budget, the trail's watch, the
// single piece's extra particle and the particles' placements and speeds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace effects_test;

// Emitters are judged by the entries they hand to func_8005A380, by their budget tests and by the
// ticks slept; particles by their placement, their random draws and the speeds left in the object.
// A spawned child does not run here, so its routine is started directly in a test of its own.
// Scripted results are used up in call order, which ties the expected numbers to the order in
// which a routine draws. Speeds are 16.16 fixed point, with negative values going up.
ZRV_FAKE(func_800428C0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_80044CD0)
ZRV_FAKE(func_80043FE0)
ZRV_FAKE(func_800449EC)
ZRV_FAKE(func_80044758)
ZRV_FAKE(func_8006E454)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E4DC)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(func_80044BAC)
ZRV_FAKE_NORETURN(func_80044D3C)
ZRV_FAKE_NORETURN(process_exec)

ZRV_FAKE_PARTICLE_CREATION(func_80044A84)

namespace {

// The same record as the fixture's kChild, here in the role of the process that the trail watches.
constexpr uint32_t kWatched = 0x8012D778;

using Emitters = effects_test::EffectTest;

TEST_F(Emitters, PairEmittersTestTheBudgetOncePerCycle) {
    struct Case {
        zrv_func_t* emitter;
        uint32_t first, second;
        uint32_t cycles;
    };
    // One budget answer covers both particles of a cycle. The refused first cycle therefore costs
    // one of each entry but still takes its tick: 7 cycles give 6 and 6 in 7 ticks.
    const Case cases[] = {{func_80042DE8, 0x80042E98, 0x80042F80, 7},
                          {func_800437B4, 0x80043914, 0x80043AD0, 12},
                          {func_80043864, 0x80043990, 0x80043B74, 2}};
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_800428C0", {0x4000});
        // Scripted answers queue up behind one another, so only the first cycle is refused.
        for (uint32_t i = 1; i < k.cycles; ++i) {
            fakes().script("func_800428C0", {0x8000});
        }
        EXPECT_EQ(c.run_to_exit(k.emitter), "func_8005A69C");
        EXPECT_EQ(fakes().calls_of("func_800428C0").size(), k.cycles);
        EXPECT_EQ(spawned(k.first), k.cycles - 1);
        EXPECT_EQ(spawned(k.second), k.cycles - 1);
        EXPECT_EQ(fakes().ticks, k.cycles);
    }
}

TEST_F(Emitters, FountainSpawnsTwentyUnbudgetedParticlesTwice) {
    // The source arrives at +0x440. With +0x418 cleared, the checks below show that the emitter
    // itself puts it there and at +0x444.
    m.w(kProc + 0x440) = kSource;
    m.w(kProc + 0x418) = 0;
    fakes().script("func_8006E454", {0x80000000, 1, 0xFFFFFFFF});
    EXPECT_EQ(c.run_to_exit(func_800429F4), "func_8005A69C");
    EXPECT_EQ(spawned(0x80042AE4), 40u);
    EXPECT_TRUE(fakes().calls_of("func_800428C0").empty());
    EXPECT_EQ(m.w(kProc + 0x418), kSource);
    EXPECT_EQ(m.w(kProc + 0x444), kSource);
    // Two ticks for each of the 40 particles make 80, and the 34 others bring the run to 114.
    EXPECT_EQ(fakes().ticks, 40u * 2 + 2 + 32);
}

TEST_F(Emitters, TrailSpawnsAtTheObjectReadAtItsStart) {
    m.w(kProc + 0x440) = kWatched;
    m.w(kWatched + fighter::kOpponent) = kSource;
    m.hu(kWatched + 0x3F6) = 0x121;
    // The third answer refuses one spawn, so 12 tests give 11 particles.
    fakes().script("func_800428C0", {0x8000, 0x8000, 0x4000, 0x8000, 0x8000, 0x8000,
                                     0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000});
    int sleeps = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        // The watched process changes its object at the first sleep. The trail must keep the one
        // it read before that, or its particles would jump to another object in the middle of the
        // trail.
        m.w(kWatched + fighter::kOpponent) = 0x80390000;
        if (++sleeps == 2) {
            // 0x121 keeps the trail going and 0x600 ends it. At six tests and 5 ticks a cycle, the
            // 12 tests and 10 ticks checked below are two full cycles.
            m.hu(kWatched + 0x3F6) = 0x600;
        }
    });
    EXPECT_EQ(c.run_to_exit(func_80042BB0), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_800428C0").size(), 12u);
    EXPECT_EQ(spawned(0x80042C7C), 11u);
    EXPECT_EQ(m.w(kProc + 0x418), kSource);
    EXPECT_EQ(m.w(kProc + 0x444), kSource);
    EXPECT_EQ(fakes().ticks, 10u);

    // Not in the move at the start: still one cycle.
    fakes().reset();
    // The field decides only about a further cycle, so a value of 0 from the start still gives six
    // tests and 5 ticks.
    m.hu(kWatched + 0x3F6) = 0;
    EXPECT_EQ(c.run_to_exit(func_80042BB0), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_800428C0").size(), 6u);
    EXPECT_EQ(fakes().ticks, 5u);
}

TEST_F(Emitters, TrailParticleSitsBehindTheSource) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        fakes().reset();
        m.w(kProc + 0x444) = kSource;
        m.hu(kSource + 0x50) = mirrored ? 0x0010 : 0;
        m.h(kSource + 0x14) = 100;
        m.h(kSource + 0x18) = 150;
        // The draws are used in this order: 7 for the height, 0x10000 for the upward speed and
        // 0x20000 for the sideways speed.
        fakes().script("func_8006E490", {7, 0x10000, 0x20000});
        fakes().script("func_8006E50C", {mirrored ? 0x8000u : 0x4000u});
        EXPECT_EQ(c.run_to_exit(func_80042C7C), "func_8005A69C");
        // The particle stands 38 from the source's x: 100 + 38 = 138, or 100 - 38 = 62 when
        // mirrored. The sideways speed changes its sign along with it.
        EXPECT_EQ(m.h(kParticle + 0x14), mirrored ? 62 : 138);
        EXPECT_EQ(m.h(kParticle + 0x18), 150 + 40 + 7);
        EXPECT_EQ(int32_t(m.w(kParticle + 0x10)), -(0x28CCC + 0x10000));
        EXPECT_EQ(int32_t(m.w(kParticle + 0x0C)), (mirrored ? -1 : 1) * (0x3333 + 0x20000));
        EXPECT_EQ(fakes().calls_of("func_8006E50C").at(0).a[0], 300u);
        EXPECT_EQ(m.hu(kParticle + 0x1C), 78);
        EXPECT_EQ(m.w(kProc + 0x41C), 0x800DB928u);
        EXPECT_EQ(m.w(kProc + 0x440), 0x5199u);
        // func_800449EC is faked and adds no ticks, so these 12 are slept by the routine itself.
        EXPECT_EQ(fakes().ticks, 12u);
    }
}

TEST_F(Emitters, SinglePieceSpawnsItsExtraParticleOnlyForAPositiveDraw) {
    struct Case {
        uint32_t draw;
        uint16_t character;
        bool extra;
        uint32_t dx, dy;
    };
    // The draw is taken as a signed word: 1 and 0x7FFFFFFF give the extra particle, 0 and
    // 0x80000000 do not. Character 2 has an offset of its own, (9, 17) instead of (6, 13),
    // whatever the draw.
    const Case cases[] = {{1, 0, true, 6, 13}, {0x7FFFFFFF, 2, true, 9, 17},
                          {0, 2, false, 9, 17}, {0x80000000, 5, false, 6, 13}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.draw);
        fakes().reset();
        m.w(kProc + 0x418) = kSource;
        m.hu(kSource + 0x38) = k.character;
        fakes().script("func_8006E454", {k.draw});
        EXPECT_EQ(c.run_to_exit(func_80044548), "func_8005A69C");
        EXPECT_EQ(fakes().calls_of("func_80044758").size(), k.extra ? 1u : 0u);
        if (k.extra) {
            // As in the pairs' block, the high halfword is dy, here -1, and the low one dx, here
            // -12. The word at +0x43C is the entry for the extra child.
            EXPECT_EQ(m.w(kProc + 0x430), 0xFFFFFFF4u);
            EXPECT_EQ(m.w(kProc + 0x43C), 0x800447E8u);
        }
        EXPECT_EQ(m.w(kProc + 0x444), kSource);
        EXPECT_EQ(fakes().calls_of("func_8006E02C").at(0).a[1], kSource);
        const FakeCall move = fakes().calls_of("func_8000DD3C").at(0);
        EXPECT_EQ(move.a[1], k.dx);
        EXPECT_EQ(move.a[2], k.dy);
        EXPECT_EQ(m.w(kProc + 0x420), k.character);
        EXPECT_EQ(int32_t(m.w(kParticle + 0x10)), -0x6CCC);
        EXPECT_EQ(fakes().calls_of("func_8007F27C").at(0).a[1], 0xCCCCu);
        EXPECT_EQ(fakes().calls_of("func_8000E59C").at(0).a[0], 3u);
        EXPECT_EQ(m.w(kProc + 0x41C), 0x800DB86Cu);
    }
}

TEST_F(Emitters, ScattersSpawnTheirDriftersAndParameterisedParticles) {
    for (uint32_t n : {2u, 4u}) {
        fakes().reset();
        fakes().script("func_800428C0", {0x4000, 0x8000, 0x8000, 0x8000});
        EXPECT_EQ(c.run_to_exit(n == 2 ? func_80044230 : func_80044344), "func_8005A69C");
        // The refusal costs a drifter only: n - 1 of them start, while func_80044758 is still
        // called n times.
        EXPECT_EQ(spawned(0x80044470), n - 1);
        EXPECT_EQ(fakes().calls_of("func_80044758").size(), n);
        // For the child the low halfword 1 is an index into the script table, and the high
        // halfword 6 is the argument for func_8000E13C.
        EXPECT_EQ(m.w(kProc + 0x434), 0x00060001u);
        EXPECT_EQ(m.w(kProc + 0x444), kSource);
        EXPECT_EQ(fakes().ticks, 0u);
    }
}

// Particles: placement, velocities and the order toggle/link/finish.
TEST_F(Emitters, ParticlesPlaceAndThrowTheirObjects) {
    struct Case {
        const char* what;
        zrv_func_t* particle;
        const char* placement;
        uint32_t dx, dy;
        const char* exit;
        std::vector<uint32_t> ranges;  // a0 of the random draws, in order
    };
    // The exit tells how a particle goes on: func_8005A69C when it finishes by itself,
    // func_80044BAC or func_80044D3C when it jumps into a shared ending, and process_exec when it
    // restarts in a second stage.
    const Case cases[] = {
        {"fountain", func_80042AE4, "func_80044CD0", 0, 47, "func_80044BAC", {0x28CCC, 0x19999}},
        {"drifting (0, 27)", func_80042E98, "func_80044CD0", 0, 27, "func_8005A69C", {0x19999}},
        {"falling (0, 68)", func_80042F80, "func_80044CD0", 0, 68, "func_80044D3C", {0x36666, 0x4CCCC}},
        {"drifting (12, 20)", func_80043914, "func_80044CD0", 12, 20, "process_exec", {}},
        {"drifting (12, 47)", func_80043990, "func_80044CD0", 12, 47, "process_exec", {}},
        {"falling (12, 40)", func_80043AD0, "func_80044CD0", 12, 40, "process_exec", {0x4CCCC}},
        {"falling (12, 81)", func_80043B74, "func_80044CD0", 12, 81, "process_exec", {0x4CCCC}},
        {"scatter", func_80044470, "func_80043FE0", 0, 0xFFFFFFF3, "func_8005A69C", {0xF4CC, 0x19999}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fakes().reset();
        m.w(kProc + 0x418) = kSource;
        // A marker: particles that take the object inherited at +0x418 as their source overwrite
        // it, while those of the fountain and the scatter use what is already at +0x444.
        m.w(kProc + 0x444) = 0x80390000;
        EXPECT_EQ(c.run_to_exit(k.particle), k.exit);
        const auto places = fakes().calls_of(k.placement);
        // Stops the test here if no placement was made, because the next checks index the first
        // one.
        ASSERT_EQ(places.size(), 1u);
        EXPECT_EQ(places[0].a[0], k.dx);
        EXPECT_EQ(places[0].a[1], k.dy);
        std::vector<uint32_t> ranges;
        for (const FakeCall& r : fakes().calls_of("func_8006E490")) {
            ranges.push_back(r.a[0]);
        }
        EXPECT_EQ(ranges, k.ranges);
        const bool own_source = k.particle != func_80042AE4 && k.particle != func_80044470;
        EXPECT_EQ(m.w(kProc + 0x444), own_source ? kSource : 0x80390000u);
    }
}

TEST_F(Emitters, RestartedParticlesFinish) {
    // After a restart the particle already is the process's own object, so these stages create
    // nothing and begin with its speed.
    m.w(kProc + 0x418) = kParticle;
    fakes().script("func_8006E4DC", {0xFFFF0000});
    fakes().script("func_8006E490", {1});
    EXPECT_EQ(c.run_to_exit(func_80043A0C), "func_8005A69C");
    EXPECT_EQ(m.w(kParticle + 0x10), 0xFFFF0000u);
    EXPECT_EQ(fakes().calls_of("func_8006E4DC").at(0).a[0], 0xD999u);
    // The base 0xCCCC plus the draw of 1.
    EXPECT_EQ(fakes().calls_of("func_8007F27C").at(0).a[1], 0xCCCDu);
    EXPECT_EQ(fakes().calls_of("func_8007F27C").at(0).a[2], 0xFFFFu);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x800DB8F0u);

    fakes().reset();
    fakes().script("func_8006E490", {2});
    EXPECT_EQ(c.run_to_exit(func_80043C18), "func_80044D3C");
    EXPECT_EQ(int32_t(m.w(kParticle + 0x10)), -(0x28CCC + 2));
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8006E490", "func_8000E564", "func_8000126C",
                                                         "func_80044D3C"}));
    // The fall inside func_80044D3C works from these fields, so they have to be stored before the
    // jump, which does not come back.
    EXPECT_EQ(m.w(kProc + 0x420), 8u);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x800DB914u);
    EXPECT_EQ(m.w(kProc + 0x440), 0x5199u);
}

}  // namespace
