// The clinging shot, the arcing drop, the close burst and the runner
// against fakes, with the real move-script services and flight loop: the
// cling only after a clean hit, its one tick at least, the drop's gravity,
// the close burst's removal of the old effect, and the runner's first 16
// ticks, its catch and its vanishing.
#include "shot_test_env.h"

using namespace kit;
using namespace shots;

// Exercises five move routines that share one process record and one own object, checking the
// order of their effects through handlers that sample memory at the moment of a call. Cling
// registers an address that is reached indirectly and sets the own object moving; Runner builds on
// it with a fighter process and a floor line. Flights go through run_to_end until func_8005A69C,
// while the two routines that return to their caller are called directly. Scripted results and
// on_tick changes play the opponent's part, so they must be in place before the run.
SHOT_TEST_FAKES()
SHOT_HIT_FAKES()
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_80040BA0)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_800617A8)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006DA14)

namespace {

// Process records are 0x450 bytes apart; index 9 gives 0x8012F9F8.
constexpr uint32_t kFighterProc = 0x8012D328 + 9 * 0x450;

class Cling : public ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        // Registers the function under its address, because a call through a stored address is
        // looked up in the overlay table and not linked directly.
        zrv::overlays::add_loaded_function(int32_t(0x8007A550), func_8007A550);
        moving = {kOwn};
        m.h(kOwn + 0x4A) = 20;
        m.w(kOwn + 0x24) = 0;
    }
};

// A guarded hit bounces at tick 2 with 6.4 pixels a tick. A clean one clings first and bounces at
// 8.8: an opponent already free still costs one tick (2 + 1 = 3), one held for three gives 2 + 3 =
// 5.
TEST_F(Cling, GuardedHitSkipsTheClingAndBouncesAtFlightSpeed) {
    struct Case {
        uint16_t guard;
        uint32_t cling_ticks;  // ticks the opponent's +0x414 stays 12
        int32_t bounce_vx;
        uint64_t ticks_before_bounce;
    };
    for (const Case& k : {Case{1, 0, -0x66666, 2}, Case{0, 0, -0x8CCCC, 3}, Case{0, 3, -0x8CCCC, 5}}) {
        // Repeated for each case, since ticks and call counts are compared per case and must not
        // add up across them.
        SetUp();
        m.hu(kGuardFlag) = k.guard;
        g_move_hits = {2};
        place(kOwn, 200, 150);
        m.hu(kOpponentProc + 0x414) = k.cling_ticks ? 12 : 0;
        place(kOpponent, 260, 150);
        m.hu(kOpponent + 0x50) = 0x10;  // facing the thrower
        uint32_t clung = 0;
        on_tick = [&, this] {
            // The cling is recognised by state 0x500 together with zero x speed. After cling_ticks
            // such ticks the opponent's +0x414 is cleared, which lets the shot go on to its
            // bounce.
            if (m.hu(kProc + 0x3F6) == 0x500 && m.w(kOwn + 0x0C) == 0 && ++clung >= k.cling_ticks) {
                m.hu(kOpponentProc + 0x414) = 0;
            }
        };
        uint64_t bounced_at = 0;
        // Notes the tick of the bounce itself, as the run goes on for a while afterwards. The
        // state check keeps calls made during the flight from being taken for it.
        fakes().on("func_8000E13C", [&](uint8_t*, zrv_context* ctx) {
            if ((uint32_t(ctx->r4) & 0xFFFF) == 2 && m.hu(kProc + 0x3F6) == 0x500) bounced_at = fakes().ticks;
        });
        EXPECT_EQ(run_to_end(func_8007A2B4), "func_8005A69C");
        EXPECT_EQ(int32_t(m.w(kOwn + 0x0C)), k.bounce_vx) << "guard " << k.guard;
        EXPECT_EQ(int32_t(m.w(kOwn + 0x10)), -0x44000);
        EXPECT_EQ(bounced_at, k.ticks_before_bounce);
        // One placement per cling tick, with a minimum of one after a clean hit and none after a
        // guarded one.
        EXPECT_EQ(count("func_8006D9E8"), k.guard ? 0u : std::max(1u, k.cling_ticks));
        EXPECT_EQ(m.hu(kProc + 0x40C), 0x706u);
    }
}

TEST_F(Cling, DropFallsUnderGravityAndStartsEffect16) {
    g_move_hits = {5};
    place(kOwn, 200, 100);
    std::vector<int32_t> vys;
    // Samples the speed as each call is made, before that pass's gravity is added: five tests give
    // 0 and then steps of 0x4400 up to 4 * 0x4400 = 0x11000.
    fakes().on("func_8000E184", [&, this](uint8_t*, zrv_context*) { vys.push_back(int32_t(m.w(kOwn + 0x10))); });
    EXPECT_EQ(run_to_end(func_8007A4DC), "func_8005A69C");
    EXPECT_EQ(vys, (std::vector<int32_t>{0, 0x4400, 0x8800, 0xCC00, 0x11000}));
    EXPECT_EQ(fakes().calls_of("func_8002A820").at(0).a[0], 16u);
}

TEST_F(Cling, CloseBurstRemovesTheEffectAttachedBeforeTheMove) {
    constexpr uint32_t kOld = 0x80397000;
    m.w(kProc + 0x3C4) = kOld;
    m.w(kProc + 0x41C) = 0x80386000;
    fakes().on("func_8006DA14", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = kMade; });
    uint32_t removed = 0;
    // The field is read during the removal call, because it has to still name the old effect then;
    // a new object stored there first would be removed in its place.
    fakes().on("func_8006D288", [&, this](uint8_t*, zrv_context*) { removed = m.w(kProc + 0x3C4); });
    c.call(func_8007A570);
    EXPECT_EQ(removed, kOld);
    EXPECT_EQ(sleeps(), std::vector<uint32_t>{32});
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x8007A658u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 40u);
}

TEST_F(Cling, ArcingDropReturnsWithItsScriptPutBack) {
    m.w(kProc + 0x41C) = 0x80386000;
    fakes().on("func_8000D1A4", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x41C) = 0x80386010; });
    uint32_t inherited = 0;
    // Checks the script pointer at the moment func_8005A380 is called: it must be the changed one,
    // ...6010, while the caller gets ...6000 back once the routine returns.
    fakes().on("func_8005A380", [&, this](uint8_t*, zrv_context*) { inherited = m.w(kProc + 0x41C); });
    c.call(func_8007A44C);
    EXPECT_EQ(inherited, 0x80386010u);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x80386000u);
    EXPECT_EQ(sleeps(), std::vector<uint32_t>{4});
}

class Runner : public Cling {
protected:
    void SetUp() override {
        Cling::SetUp();
        m.w(kProc + 0x3CC) = kFighterProc;
        m.hu(0x802576CE) = 190;
    }
};

TEST_F(Runner, NeverTestedForLeavingDuringItsFirst16Ticks) {
    // Off the screen from its first tick on, against an opponent that
    // cannot be caught.
    for (int i = 0; i < 40; ++i) fakes().script("func_80061654", {0x8000});
    // Puts the object far outside after each tick, so the tick at which the run ends shows when
    // the screen test begins: it survives 16 ticks and goes at the 17th.
    on_tick = [this] { m.h(kOwn + 0x14) = -5000; };
    EXPECT_EQ(run_to_end(func_8007A7E8), "func_8005A69C");
    EXPECT_EQ(fakes().ticks, 17u);
    EXPECT_EQ(count("func_80061654"), 17u);
    EXPECT_EQ(count("func_8003E620"), 0u) << "no catch test against characters 30 and 31";
    EXPECT_EQ(m.hu(kProc + 0x40C), 0x206u);
}

TEST_F(Runner, EntersNearTheEdgeOnTheFloorLine) {
    for (int i = 0; i < 40; ++i) fakes().script("func_80061654", {0x8000});
    std::vector<int16_t> start;
    on_tick = [&, this] {
        // Keeps just the first position, taken before the next line throws the object off the
        // screen to end the run.
        if (start.empty()) start = {m.h(kOwn + 0x14), m.h(kOwn + 0x18)};
        m.h(kOwn + 0x14) = -5000;
    };
    EXPECT_EQ(run_to_end(func_8007A7E8), "func_8005A69C");
    // x = left + 159, turned (mirrored), then 153 on in the new facing;
    // the first tick moves it by its speed of 6.4 the other way.
    EXPECT_EQ(start, (std::vector<int16_t>{int16_t(kLeft + 159 + 153 - 7), 190}));
}

TEST_F(Runner, VanishesWhenItsFighterIsForcedAway) {
    // Bit 0x04 in the fighter's +0x3FA ends the runner within its first tick, before a catch test
    // is made.
    m.hu(kFighterProc + 0x3FA) = 0x04;
    EXPECT_EQ(run_to_end(func_8007A7E8), "func_8005A69C");
    EXPECT_EQ(fakes().ticks, 1u);
    EXPECT_EQ(count("func_8003E620"), 0u);
}

TEST_F(Runner, CatchRidesTheOpponentWhileItReactsThenLeavesFast) {
    g_move_hits = {3};
    place(kOpponent, 250, 180);
    // The opponent reacts (state 0x503) for 4 ticks after the catch.
    for (int i = 0; i < 4; ++i) fakes().script("func_800617A8", {0x8000});
    // The changed answer ends the ride: four calls returning 0x8000 and this one make the five
    // counted below.
    fakes().script("func_800617A8", {0x4000});
    EXPECT_EQ(run_to_end(func_8007A7E8), "func_8005A69C");
    EXPECT_EQ(m.hu(kProc + 0x40C), 0x207u);
    EXPECT_EQ(int32_t(m.w(kOwn + 0x0C)), 0xCCCCC) << "12.8 a tick in the opponent's facing";
    EXPECT_EQ(count("func_800617A8"), 5u);
    EXPECT_EQ(m.h(kOwn + 0x18), 190) << "its own height kept on the opponent";
}

}  // namespace
