// The thrown grab, the reaching strike, the volleys and the pillars
// against fakes, with the real move-script services and flight loop: the
// grab's stay on a held opponent, the strike's boxes stopping at the first
// hit, the volleys' waits and start words, the point-blank shot against an
// opponent that broke free, and the pillar that tests until it has hit.
#include "shot_test_env.h"

using namespace kit;
using namespace shots;

// Drives each routine alone until a non-returning fake ends it, with the opponent's state and the
// hits chosen beforehand. Callbacks on the fakes feed in or record values in the middle of a run,
// where a check at the end would see only the last one. The data travels in fields of the process
// block: the current object in +0x418, the script pointer in +0x41C, and in +0x444 either a
// pillar's x or a shot's effect offset, depending on the routine.
SHOT_TEST_FAKES()
SHOT_HIT_FAKES()
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_8000507C)
ZRV_FAKE(func_800056B0)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE_NORETURN(func_80040BA0)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D038)
ZRV_FAKE(func_8006D228)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006DA14)

// The bottom edge: the object's integer y.
extern "C" void func_8000DEB0(uint8_t* rdram, zrv_context* ctx) {
    // The pillar's flight ends by its height, so this fake must give a real value. The upper half
    // of the 16.16 word is read signed and sign-extended into r2, the return register, so a y
    // above the screen's top stays negative.
    ctx->r2 = gpr(int64_t(zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x18)));
}

namespace {

constexpr uint32_t kScript = 0x80396000;
constexpr uint32_t kPillarObject = 0x80397000;

class Reach : public ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        // A known script start lets the volley test turn the pointer back into a word index.
        fakes().on("func_8000F910", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x41C) = kScript; });
        fakes().on("func_8006DA14", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = kMade; });
        place(kOwn, 200);
    }
    std::vector<uint32_t> effect_offsets() const {
        std::vector<uint32_t> out;
        for (const FakeCall& k : fakes().calls_of("func_8002A820")) out.push_back(k.a[0]);
        return out;
    }
};

TEST_F(Reach, GrabStaysOnlyWhileTheOpponentIsHeldByIt) {
    struct Case {
        std::vector<uint16_t> held;  // the opponent's +0x414 at each check
        uint32_t stuck_ticks;
    };
    // Only the value 9 keeps the grab in place. With 9, 9, 9, 0 it stays three checks and lets go
    // at the fourth, 1 + 4 = 5 ticks in all; 5 and 10 both end it at the first check.
    for (const Case& k : {Case{{5}, 1}, Case{{9, 9, 9, 0}, 4}, Case{{10}, 1}}) {
        SetUp();
        moving = {kOwn};
        g_move_hits = {1};
        size_t check = 0;
        fakes().on("func_8000E184", [&](uint8_t*, zrv_context*) {
            // Tick 1 is the flight to the hit, so the held values start at tick 2. Past the end of
            // the list the last value repeats.
            if (fakes().ticks >= 2) {
                m.hu(kOpponentProc + 0x414) = k.held[std::min(check++, k.held.size() - 1)];
            }
        });
        EXPECT_EQ(run_to_end(func_8007CD18), "func_8005A69C");
        EXPECT_EQ(fakes().ticks, 1u + k.stuck_ticks) << "one flight tick to the hit";
        EXPECT_EQ(fakes().calls_of("func_8000507C").at(0).a[0], 8u);
        EXPECT_EQ(m.w(kProc + 0x440), kOpponent);
    }
}

TEST_F(Reach, FirstBoxHitStopsTheStrikeAtOnce) {
    struct Case {
        std::set<size_t> hits;
        size_t boxes;
        std::vector<uint32_t> sleeps;
        bool flies;
    };
    // The 4-tick waits lie between the boxes: a hit at the third box has two of them, and four
    // misses have three. Only the complete miss spawns a child; a hit calls func_8006D288 instead.
    for (const Case& k : {Case{{1}, 1, {16}, false}, Case{{3}, 3, {4, 4, 16}, false},
                          Case{{}, 4, {4, 4, 4, 16}, true}}) {
        SetUp();
        m.w(kProc + 0x3C4) = kMade;
        m.w(kProc + 0x440) = kMade;
        g_box_hits = k.hits;
        EXPECT_EQ(run_to_end(func_8007D048), "func_8004C13C");
        EXPECT_EQ(count("func_8003E2A0"), k.boxes);
        EXPECT_EQ(sleeps(), k.sleeps);
        EXPECT_EQ(count("func_8006D288"), k.flies ? 0u : 1u);
        EXPECT_EQ(count("func_8005A380"), k.flies ? 1u : 0u);
        EXPECT_EQ(m.w(kProc + 0x418), kOwn) << "the own object put back";
        if (!k.flies) { EXPECT_EQ(effect_offsets(), std::vector<uint32_t>{16}); }
    }
}

TEST_F(Reach, VolleysShootFromWords0Then3WithoutWaitsForOne) {
    struct Case {
        zrv_func_t* f;
        uint16_t state;
        std::vector<uint32_t> words, sleeps;
    };
    // Each shot adds one wait of 8, and two waits of 4 close the move, so three shots take 32
    // ticks and one takes 16.
    for (const Case& k : {Case{func_8007D3E8, 16, {0}, {8, 4, 4}}, Case{func_8007D40C, 17, {0, 3}, {8, 8, 4, 4}},
                          Case{func_8007D430, 18, {0, 3, 3}, {8, 8, 8, 4, 4}}}) {
        SetUp();
        std::vector<uint32_t> words;
        // The pointer is sampled at each call because every shot sets it again; 12 bytes past
        // kScript is word 3.
        fakes().on("func_8000DB98", [&](uint8_t*, zrv_context*) { words.push_back((m.w(kProc + 0x41C) - kScript) / 4); });
        EXPECT_EQ(run_to_end(k.f), "func_8004C13C");
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x604u);
        EXPECT_EQ(words, k.words);
        EXPECT_EQ(sleeps(), k.sleeps);
        EXPECT_EQ(count("func_8006D010"), k.words.size());
        EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x8007D5D0u);
    }
}

TEST_F(Reach, PointBlankShotIgnoresAnOpponentThatBrokeFree) {
    struct Case {
        uint16_t flags;
        int16_t dx;
        bool flies;
    };
    // Flag 0x40 makes the routine pass over the box hit, so the shot flies at 419430, about 6.4
    // pixels a tick, and hits on its first tick. Without the flag it stays where it is. The offset
    // packs 29 in the upper half and dx in the lower, so 52 gives 0x001D0034.
    for (const Case& k : {Case{0, 52, false}, Case{0x40, 116, true}}) {
        SetUp();
        moving = {kOwn};
        g_box_hits = {1};
        g_move_hits = {1};
        m.hu(kOpponentProc + 0x3FA) = k.flags;
        EXPECT_EQ(run_to_end(func_8007D5D0), "func_8005A69C");
        EXPECT_EQ(fakes().ticks, k.flies ? 1u : 0u);
        EXPECT_EQ(int32_t(m.w(kOwn + 0x0C)), k.flies ? 419430 : 0);
        // The effect's offset (dy:dx) handed over in +0x444.
        EXPECT_EQ(m.w(kProc + 0x444), (29u << 16) | uint16_t(k.dx));
        EXPECT_EQ(fakes().calls_of("func_800056B0").at(0).a[0], 2u);
    }
}

TEST_F(Reach, PillarThatHasHitRisesWithoutFurtherTests) {
    m.h(0x802576CE) = 180;
    m.h(0x8015D690) = 0;
    m.w(kProc + 0x444) = 260;
    std::vector<uint32_t> made = {kMade, kPillarObject};
    size_t next = 0;
    // The routine makes two objects, the base first and then the pillar, and each call replaces
    // the current one in +0x418.
    fakes().on("func_8006DA14", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = made[next++ % 2]; });
    moving = {kPillarObject};
    g_move_hits = {2};
    EXPECT_EQ(run_to_end(func_8007D880), "func_8005A69C");
    // The second test hits and the flight goes on for 25 ticks, so a count of 2 shows that testing
    // stopped at the hit.
    EXPECT_EQ(count("func_8003E620"), 2u);
    EXPECT_EQ(m.w(kProc + 0x3CC), 1u);
    EXPECT_EQ(m.h(kMade + 0x14), 260);
    EXPECT_EQ(m.h(kMade + 0x18), 180 - 13);
    EXPECT_LE(m.h(kPillarObject + 0x18), 0) << "left the top of the screen";
    // This is about 6.8 pixels a tick upward. From 167, tick 24 leaves y at 3 and tick 25 brings
    // it to -3, which ends the flight.
    EXPECT_EQ(int32_t(m.w(kPillarObject + 0x10)), -445644);
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x8007DA88u);
    EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[0], kPillarObject);
    // 167 / 6.8 ticks to the top.
    EXPECT_EQ(fakes().ticks, 25u);
}

TEST_F(Reach, SpawnerStepsThePillarsTowardTheOpponent) {
    for (bool left : {true, false}) {
        SetUp();
        fakes().script("func_8006D228", {left ? 0x8000u : 0x4000u});
        std::vector<int32_t> xs;
        // The spawner reuses its own +0x444 for each x, so the value is taken at the moment of
        // each spawn.
        fakes().on("func_8005A380", [&](uint8_t*, zrv_context*) { xs.push_back(int32_t(m.w(kProc + 0x444))); });
        EXPECT_EQ(run_to_end(func_8007D794), "func_8005A69C");
        // The pillars stand 76 apart: 430 - 2 x 76 = 278 going left, -30 + 2 x 76 = 122 going
        // right.
        EXPECT_EQ(xs, left ? (std::vector<int32_t>{430, 354, 278}) : (std::vector<int32_t>{-30, 46, 122}));
        EXPECT_EQ(sleeps(), (std::vector<uint32_t>{18, 18, 18}));
        EXPECT_EQ(m.w(kChild + 0x3BC), kOpponent) << "each pillar has the opponent links";
    }
}

}  // namespace
