// The recoil, two-object and palette shots and the hovering dive against
// fakes, with the real move-script services and flight loop: the air
// shot's two recoil pushes, the point-blank two-object shot, the palette
// chosen with the speed, and the hover's checks before the dive lands.
#include "shot_test_env.h"

using namespace kit;
using namespace shots;

// Checks what fast shots do to the shooter and to the object they make: recoil, palette,
// point-blank placement and a hover that ends in a dive. The fixture's faked maker leaves kMade in
// the process record, and the dive routine is registered by address so that the hover can hand
// over to it. Scripted answers choose between the air and ground paths, and handlers log speeds
// and ticks as the calls happen. The run's final routine tells the paths apart, so each test
// checks its name first.
SHOT_TEST_FAKES()
SHOT_HIT_FAKES()
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_800056B0)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DC24)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE_NORETURN(func_80040BFC)
ZRV_FAKE_NORETURN(func_80045050)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE_NORETURN(func_80076CE8)

extern "C" void func_8000DEB0(uint8_t* rdram, zrv_context* ctx) {
    // Returns the object's y from +0x18, sign-extended into r2. It reads real memory, so height
    // comparisons follow wherever the flight has moved the object.
    ctx->r2 = gpr(int64_t(zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x18)));
}

namespace {

class Fast : public ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        // A shot finds its new object through +0x418, so the faked maker has to store it there
        // before the shot goes on to place it.
        fakes().on("func_8006DA14", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = kMade; });
        zrv::overlays::add_loaded_function(int32_t(0x8007E1FC), func_8007E1FC);
        place(kOwn, 200);
    }
};

TEST_F(Fast, AirShotRecoilsInTwoStepsSixTicksApart) {
    // The answer 0x8000 leads to the air path with its recoil; the ground test below scripts
    // 0x4000 and expects no push.
    fakes().script("func_8003E07C", {0x8000});
    std::vector<std::pair<uint32_t, uint64_t>> pushes;  // speed, tick
    fakes().on("func_8006EBB0", [&](uint8_t*, zrv_context* ctx) { pushes.push_back({uint32_t(ctx->r6), fakes().ticks}); });
    EXPECT_EQ(run_to_end(func_8007DADC), "func_80040BFC");
    // Pushes of 4.8 and then 3.2 pixels a tick, the second after a wait of six ticks.
    EXPECT_EQ(pushes, (std::vector<std::pair<uint32_t, uint64_t>>{{314572, 0}, {209715, 6}}));
    EXPECT_EQ(m.hu(kProc + 0x3F6), 22u);
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x8007DC50u);
    EXPECT_EQ(m.h(kMade + 0x18), 150 + 13);
}

TEST_F(Fast, GroundShotStandsAndRemovesItsObject) {
    fakes().script("func_8003E07C", {0x4000});
    EXPECT_EQ(run_to_end(func_8007DADC), "func_8004C13C");
    EXPECT_EQ(count("func_8006EBB0"), 0u);
    // On the ground the shooter removes the made object itself; its last position, 12 in front of
    // the shooter, can still be read from memory.
    EXPECT_EQ(count("func_8006D288"), 1u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x604u);
    EXPECT_EQ(m.h(kMade + 0x14), 200 + 12);
}

TEST_F(Fast, TwoObjectShotStrikesPointBlankOrFlies) {
    struct Case {
        std::set<size_t> box;
        int16_t dx, dy;
        uint64_t ticks;
    };
    // A first box hit places the object at 44, 27 and ends without a tick. With no box hit it
    // starts at 10, 0 and flies until the second move test hits, two ticks on.
    for (const Case& k : {Case{{1}, 44, 27, 0}, Case{{}, 10, 0, 2}}) {
        SetUp();
        moving = {kOwn};
        g_box_hits = k.box;
        g_move_hits = {2};
        std::vector<std::pair<int32_t, int32_t>> moves;
        // The casts to int16_t take the signed low halves of the registers, so an offset to the
        // left or upward would read as negative.
        fakes().on("func_8000DD3C", [&](uint8_t*, zrv_context* ctx) { moves.push_back({int16_t(ctx->r5), int16_t(ctx->r6)}); });
        EXPECT_EQ(run_to_end(func_8007DD84), "func_8005A69C");
        EXPECT_EQ(moves, (std::vector<std::pair<int32_t, int32_t>>{{k.dx, k.dy}}));
        EXPECT_EQ(fakes().ticks, k.ticks);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x500u);
        EXPECT_EQ(m.w(kOwn + 0x0C), 0u);
    }
}

TEST_F(Fast, PaletteAndSpeedFollowOneReadOfTheFlag) {
    for (uint16_t flags : {uint16_t(0), uint16_t(4)}) {
        SetUp();
        // Bit 4 of the opponent's flags changes two results together: the first argument of
        // func_8000D98C goes from 3 to 1, and a palette is loaded.
        m.hu(kOpponentProc + 0x3FA) = flags;
        m.w(kProc + 0x3C4) = 0x1234;
        m.w(kProc + 0x440) = 0x5678;
        EXPECT_EQ(run_to_end(func_8007DE78), "func_8004C13C");
        EXPECT_EQ(fakes().calls_of("func_8000D98C").at(0).a[0], flags ? 1u : 3u);
        EXPECT_EQ(count("func_8006D5DC"), flags ? 1u : 0u);
        if (flags) { EXPECT_EQ(fakes().calls_of("func_8006D5DC").at(0).a[0], 0x800BB6B8u); }
        // The fields +0x3C4 and +0x440 must come out as they went in, so a routine that borrows
        // them has to put them back.
        EXPECT_EQ(m.w(kProc + 0x3C4), 0x1234u);
        EXPECT_EQ(m.w(kProc + 0x440), 0x5678u);
    }
}

TEST_F(Fast, HoverChecksFourStepsAndSixteenTicksThenDivesToTheFloor) {
    m.h(0x802576CE) = 400;
    place(kMade, 200, 150);
    // The made object does the diving here, so it is the one set moving.
    moving = {kMade};
    // At the dive's push: the ticks and steps of the checks.
    uint64_t ticks = 0;
    size_t steps = 0, tests = 0;
    // Overwritten at each call, so the values left are those of the last push, which begins the
    // dive. Four steps over 16 ticks with 16 tests come to one hit test a tick.
    fakes().on("func_8000E13C", [&](uint8_t*, zrv_context*) {
        ticks = fakes().ticks;
        steps = fakes().calls_of("func_8000D408").size();
        tests = fakes().calls_of("func_8003E620").size();
    });
    EXPECT_EQ(run_to_end(func_8007E11C), "func_8005A69C");
    EXPECT_EQ(ticks, 16u);
    EXPECT_EQ(steps, 4u);
    EXPECT_EQ(tests, 16u);
    // The dive from 150 + 7 at 6.8 until within 115 of the floor line.
    EXPECT_EQ(m.h(kMade + 0x18), 400 - 113);
    EXPECT_EQ(fakes().calls_of("func_8002A750").at(0).a[0], 4u);
    EXPECT_EQ(fakes().calls_of("func_8002A750").at(0).a[1], 8u);
    EXPECT_EQ(fakes().calls_of("func_80005760").at(0).a[0], 3u);
}

TEST_F(Fast, DiveAlreadyNearTheFloorLandsOnItsFirstTick) {
    m.h(0x802576CE) = 400;
    // The limit is inclusive: at 285 the object lands at 287 and the routine does not return, so
    // run_to_end is used. At 284 it returns without a change and can be called directly.
    place(kOwn, 200, 400 - 115);
    EXPECT_EQ(run_to_end(func_8007E1FC), "func_8005A69C");
    EXPECT_EQ(m.h(kOwn + 0x18), 400 - 113);
    place(kOwn, 200, 400 - 116);
    c.call(func_8007E1FC);
    EXPECT_EQ(m.h(kOwn + 0x18), 400 - 116) << "116 away: nothing yet";
}

}  // namespace
