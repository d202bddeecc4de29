// The hold-and-squeeze and the edges of the hold-and-pummel against fakes:
// the squeezes' damage with and without breaking free, the grab windows,
// the recoils, the placing of the held pair and the edge push.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Calls the grab, hold, placing and blow routines one at a time and reads the outcome from damage
// calls, ticks and the process record. Bit 0x40 at the opponent's +0x3FA marks it as free and
// steers most of the paths; a test either sets it beforehand or lets func_8000E3CC raise it after
// a chosen number of calls. That count lives in two globals which SetUp clears, so table rows that
// depend on it call SetUp again. The placing routine func_80075524 is the real one, entered by
// address through the overlay table.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D980)
ZRV_FAKE(func_8003E170)
ZRV_FAKE(func_8006DDA8)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_8006D824)
ZRV_FAKE(func_800704D8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8006D8D0)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006D940)
ZRV_FAKE(func_8000DB28)
ZRV_FAKE(func_8006C53C)
ZRV_FAKE(func_8006C5C0)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006C568)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8006D7E0)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kOpponentProc = 0x8012D328;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;
constexpr uint32_t kPlace = 0x80075524;

uint32_t g_squeezes_before_free = 0;  // free once this many squeeze advances ran (0: never)
uint32_t g_e3cc = 0;

}  // namespace

// The held pair advances one frame; the held script ends at every call
// (so each advance-to-the-end is one step). Breaking free is scripted.
extern "C" void func_8000E3CC(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000E3CC", rdram, ctx);
    ++g_e3cc;
    // The comparison is strict: with 3, the first three calls leave the opponent held and the
    // fourth sets the flag, which leaves 16 of the full 32 damage.
    if (g_squeezes_before_free != 0 && g_e3cc > g_squeezes_before_free) {
        zrv::mem_hu(rdram, kOpponentProc + 0x3FA) = 0x40;
    }
    fakes().leave("func_8000E3CC", ctx);
    // Set after leave() so that nothing done to the registers there can replace the result.
    ctx->r2 = 2;
}

namespace {

class Holds : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_squeezes_before_free = 0;
        g_e3cc = 0;
        // The hold receives this routine as an address, so it must be in the overlay table before
        // any test places the pair.
        zrv::overlays::add_loaded_function(int32_t(kPlace), func_80075524);
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        m.hu(kOpponentProc + 0x3FA) = 0;
        m.w(0x800AFDB0) = 0x80280000;
        // The table is indexed by move number: 16 is the squeeze and 20 the pummel, the same
        // numbers the grabs store at +0x3FE. The distinct addresses let a test tell which entry
        // reached the hit test.
        m.w(0x80280000 + 4 * 16) = 0x80281600;
        m.w(0x80280000 + 4 * 20) = 0x80282000;
    }
    // The routines finish by throwing from a no-return fake. A plain return is recorded as a
    // failure, and the empty result then lets the caller's checks carry on.
    GuestExit run_to_end(zrv_func_t* f, std::initializer_list<uint32_t> args = {}) {
        c.prepare(args);
        try {
            f(m.rdram(), &c.ctx());
        } catch (const GuestExit& e) {
            return e;
        }
        ADD_FAILURE() << "returned";
        return {};
    }
    // Adds up the first argument of each damage call, so four squeezes of 8 read as 32.
    uint32_t damage() const {
        uint32_t sum = 0;
        for (const FakeCall& k : fakes().calls_of("func_8006D824")) sum += k.a[0];
        return sum;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Holds, SqueezesAndBreakingFree) {
    const struct { uint32_t free_after_e3cc; uint32_t damage; bool released; } cases[] = {
        {0, 32, true},   // the full hold: 4 x 8, then the release
        {3, 16, false},  // free during the third squeeze
        {1, 0, false},   // free during the first advance of the pair
    };
    for (const auto& k : cases) {
        SetUp();
        g_squeezes_before_free = k.free_after_e3cc;
        // Recognisable values for the two pointers that the squeezes overwrite; they must come
        // back whether the hold runs out or is broken.
        m.w(kProc + 0x41C) = 0x80300000;
        m.w(kProc + 0x444) = 0x80310000;
        const GuestExit end = run_to_end(func_80075810, {kOwn});
        EXPECT_EQ(end.name, "func_8004C13C");
        EXPECT_EQ(end.a0, kOwn);
        EXPECT_EQ(damage(), k.damage) << k.free_after_e3cc;
        for (const FakeCall& d : fakes().calls_of("func_8006D824")) EXPECT_EQ(d.a[1], kOpponent);
        const auto forced = fakes().calls_of("func_8006D730");
        // The first forced routine holds the opponent and the second releases it. An opponent that
        // broke free has left the hold already and mustn't be redirected again.
        EXPECT_EQ(forced.size(), k.released ? 2u : 1u);
        EXPECT_EQ(forced.at(0).a[1], 0x80075A00u);
        if (k.released) {
            EXPECT_EQ(forced.at(1).a[1], 0x800571D4u);
            EXPECT_EQ(m.w(kOpponentProc + 0x440), 0u);
            // The last 8 ticks are the closing part, the same 8 that remain when the opponent is
            // free from the start.
            EXPECT_EQ(fakes().ticks, 3u + 3 + 8);
        }
        EXPECT_EQ(m.w(kProc + 0x41C), 0x80300000u);
        EXPECT_EQ(m.w(kProc + 0x444), 0x80310000u) << "the squeezes put the pair back";
        EXPECT_EQ(fakes().calls_of("func_8006DDA8").at(0).a[0], 68u);
    }
}

TEST_F(Holds, AlreadyFreeIsNeitherHeldNorDamaged) {
    // With the flag up before entry the hold is skipped altogether, leaving just the closing part.
    m.hu(kOpponentProc + 0x3FA) = 0x40;
    run_to_end(func_80075810, {kOwn});
    EXPECT_EQ(fakes().calls_of("func_8006D730").size(), 0u);
    EXPECT_EQ(damage(), 0u);
    EXPECT_EQ(fakes().ticks, 8u);
    EXPECT_EQ(fakes().calls_of("func_8000DF4C").at(0).a[0], 2u);
}

TEST_F(Holds, SqueezeGrabWindow) {
    // The window gives six tries a tick apart, and a failure adds 10 ticks of recoil. In the
    // second row the third try connects, so 2 ticks have passed. In the third row the second try
    // meets a guard after 1 tick and goes straight to the recoil, giving 11 in place of 16.
    const struct { uint32_t special; std::vector<uint32_t> tests; bool guard; bool held; uint32_t ticks; } cases[] = {
        {0x8000, {}, false, false, 6 + 10},  // characters 30 and 31: never tested
        {0x4000, {0x4000, 0x4000, 0x8000}, false, true, 2},
        {0x4000, {0x4000, 0x8000}, true, false, 1 + 10},  // guarded: the window stops
        {0x4000, {}, false, false, 6 + 10},
    };
    for (const auto& k : cases) {
        SetUp();
        for (int i = 0; i < 6; ++i) fakes().script("func_80061654", {k.special});
        for (uint32_t t : k.tests) fakes().script("func_8003E620", {t});
        // Fills the queue up to six answers with misses, so that each try in the window has a
        // scripted result.
        for (size_t i = k.tests.size(); i < 6; ++i) fakes().script("func_8003E620", {0x4000});
        m.hu(0x8014C3B8) = k.guard;
        m.hu(kOpponentProc + 0x3FA) = 0x40;  // so that a hold ends at once
        run_to_end(func_80075650);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 273u);
        EXPECT_EQ(m.hu(kProc + 0x3FE), 16u);
        // A successful grab goes on into the hold, which ends at once here and adds its 8 closing
        // ticks.
        EXPECT_EQ(fakes().ticks, k.held ? k.ticks + 8 : k.ticks);
        if (k.special == 0x8000) { EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 0u); }
        for (const FakeCall& t : fakes().calls_of("func_8003E620")) EXPECT_EQ(t.a[0], 0x80281600u);
        // The argument tells the two endings apart: 2 closes a hold, 5 is the recoil.
        EXPECT_EQ(fakes().calls_of("func_8000DF4C").at(0).a[0], k.held ? 2u : 5u);
    }
}

TEST_F(Holds, PummelGrabWindowAndRecoil) {
    // Same six tries as the squeeze but with 12 ticks of recoil, so a full miss takes 18 and a
    // guarded second try 13. The tick value of the series row isn't compared.
    const struct { std::vector<uint32_t> tests; bool guard; bool series; uint32_t ticks; } cases[] = {
        {{}, false, false, 6 + 12},
        {{0x4000, 0x8000}, true, false, 1 + 12},
        {{0x8000}, false, true, 0},
    };
    for (const auto& k : cases) {
        SetUp();
        for (uint32_t t : k.tests) fakes().script("func_8003E620", {t});
        for (size_t i = k.tests.size(); i < 6; ++i) fakes().script("func_8003E620", {0x4000});
        m.hu(0x8014C3B8) = k.guard;
        m.hu(kOpponentProc + 0x3FA) = 0x40;  // a series ends at once
        const GuestExit end = run_to_end(func_80074EB8);
        EXPECT_EQ(end.name, "func_8004C13C");
        EXPECT_EQ(m.hu(kProc + 0x3FE), 20u);
        for (const FakeCall& t : fakes().calls_of("func_8003E620")) EXPECT_EQ(t.a[0], 0x80282000u);
        if (k.series) {
            EXPECT_EQ(fakes().calls_of("func_8006D730").at(0).a[1], 0x800753FCu);
            // The opponent is already free when the series starts, so it is forced into the held
            // routine but no blow is counted.
            EXPECT_EQ(fakes().calls_of("func_8006C53C").size(), 0u);
            EXPECT_EQ(fakes().calls_of("func_8006C568").at(0).a[0], kOpponentProc);
        } else {
            EXPECT_EQ(m.hu(kProc + 0x3F6), 1563u);
            EXPECT_EQ(fakes().ticks, k.ticks);
            EXPECT_EQ(fakes().calls_of("func_8000D408").size(), 2u);
        }
    }
}

TEST_F(Holds, PlacingAndTheEdgePush) {
    // Records here are 4 bytes, so index 4 lands at offset 16. The vertical value is stored first,
    // while the placing call takes the horizontal one first.
    m.hu(kOwn + 0x38) = 4;
    m.h(0x800AB0C0 + 16) = -12;  // vertical
    m.h(0x800AB0C0 + 18) = 30;   // horizontal
    m.h(0x802576EC) = 20;
    m.h(0x802576F0) = 0;  // second bound at 319
    // The push starts within 50 of a bound, edge included. The first bound is 20, so 70 is pushed
    // and 71 isn't; the second is 319, which gives 269 and 369 as the outermost pushed positions.
    const struct { int16_t x; bool pushed; } cases[] = {
        {200, false}, {70, true}, {71, false}, {269, true}, {268, false}, {369, true}, {370, false}};
    for (const auto& k : cases) {
        fakes().reset();
        m.h(kOpponent + 0x14) = k.x;
        c.call(func_80075570, {kPlace});
        // A push places the pair again on each of its 8 ticks, which raises the count from 1 to 10
        // together with the calls around it.
        EXPECT_EQ(fakes().calls_of("func_8006D980").size(), k.pushed ? 10u : 1u) << k.x;
        EXPECT_EQ(fakes().ticks, k.pushed ? 8u : 0u);
        const FakeCall place = fakes().calls_of("func_8006D940").at(0);
        EXPECT_EQ(int32_t(place.a[0]), 30);
        EXPECT_EQ(int32_t(place.a[1]), -12);
        if (k.pushed) {
            const FakeCall push = fakes().calls_of("func_8006EBB0").at(0);
            EXPECT_EQ(push.a[0], kProc);
            EXPECT_EQ(push.a[1], kOwn);
            EXPECT_EQ(push.a[2], 0x4CCCCu);
            EXPECT_EQ(fakes().calls_of("func_8003DB54").at(0).a[0], kOwn);
        }
    }
}

TEST_F(Holds, StaleStampAndTheBlowProcess) {
    // The limit lies between these two: an age of 7 leaves +0x3CC at zero, and 8 sets it to 1 to
    // mark the stamp as stale.
    for (uint32_t since : {7u, 8u}) {
        fakes().reset();
        m.w(kProc + 0x3CC) = 0;
        fakes().script("func_8006D7E0", {since});
        c.call(func_80075470, {kOwn});
        EXPECT_EQ(fakes().calls_of("func_8006D7E0").at(0).a[0], 0x80257740u);
        EXPECT_EQ(m.w(kProc + 0x3CC), since > 7 ? 1u : 0u);
    }
    // The blow process checks the flag for itself, because the opponent may break free between the
    // spawn and the first run; it then ends with no effect and no shake.
    for (uint16_t flags : {0, 0x40}) {
        fakes().reset();
        m.hu(kOpponentProc + 0x3FA) = flags;
        EXPECT_EQ(run_to_end(func_800754B0).name, "func_8005A69C");
        EXPECT_EQ(fakes().calls_of("func_8002A750").size(), flags ? 0u : 1u);
        EXPECT_EQ(fakes().calls_of("func_8006D674").size(), flags ? 0u : 1u);
        if (flags == 0) {
            // The fifth argument is passed on the stack. By the pummel scenario's rule of count x
            // 2 x ticks, 4 and 3 make a shake of 24 ticks.
            const FakeCall shake = fakes().calls_of("func_8006D674").at(0);
            EXPECT_EQ((std::vector<uint32_t>{shake.a[0], shake.a[1], shake.a[2], shake.a[3], shake.stack[0]}),
                      (std::vector<uint32_t>{kOpponent, 5, 0, 4, 3}));
        }
    }
}

}  // namespace
