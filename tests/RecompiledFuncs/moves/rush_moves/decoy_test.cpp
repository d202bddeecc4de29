// The decoy and the reappearance beside the opponent, and the steered
// hover with its stances and the rising rush, against fakes of their
// callees.
#include "move_fixture.h"
#include "real_object_pool.h"

using namespace rush;

// Checks two groups of moves against scripted fakes. In the first, a move starts a second process
// that builds a decoy object, tests it against the opponent's body and then hands over to another
// entry; the real object maker is used, so tests supply a free object first. In the second, a
// hover loop reads held controller bits, steers and corrects its height until the guard bit drops
// it, and a rising rush climbs before it strikes. The held bits live in one global that the
// hand-written controller fakes read and the Hover fixture clears.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D2A4)
ZRV_FAKE(func_8000D3C8)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000DE80)
ZRV_FAKE(func_8000DEB0)
ZRV_FAKE(func_8000DEE4)
ZRV_FAKE(func_8000DF14)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000FD28)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE_STOP(func_8003DB54)
ZRV_FAKE_PLAYER_SPEED(func_8003DB80)
ZRV_FAKE(func_8003E620)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8005B8C0)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006CBE4)
ZRV_FAKE(func_8006CD14)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D228)
ZRV_FAKE(func_8006D258)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006D9E8)
ZRV_REAL_OBJECT_MAKER(func_8006DA14)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_80076E48)
ZRV_FAKE(func_8007F5C0)
ZRV_FAKE_NORETURN(process_exec)

namespace {

// The two controller fakes below are free functions without access to a fixture, so the held bits
// are shared through this global. Tests change it directly, also from inside a sleep hook.
uint16_t g_held = 0;

}  // namespace

// The controller bits of the current process as held by the test.
extern "C" void func_8003E13C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8003E13C", rdram, ctx);
    // The mask is read before leave() and the answer written after it, so nothing leave() does to
    // the registers can disturb either.
    const uint32_t mask = uint32_t(ctx->r5);
    fakes().leave("func_8003E13C", ctx);
    // One matching bit of the mask is enough for the held answer 0x8000; otherwise the answer is
    // 0x4000.
    ctx->r2 = (g_held & mask) != 0 ? 0x8000 : 0x4000;
}
extern "C" void func_8003DA68(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8003DA68", rdram, ctx);
    fakes().leave("func_8003DA68", ctx);
    // This routine takes no mask: it reports the fixed bit 0x0008, which ends the hover and its
    // rise.
    ctx->r2 = (g_held & 0x0008) != 0 ? 0x8000 : 0x4000;
}

namespace {

// Slot 9 of a table of processes that are 0x450 bytes apart.
constexpr uint32_t kDecoyProc = 0x8012D328 + 9 * 0x450;
constexpr uint32_t kDecoy = 0x80395000;

class Decoy : public MoveTest {};

TEST_F(Decoy, MoveStartsTheDecoyProcessAndHopsBack) {
    m.h(kOwn + fobj::kX) = 100;
    m.h(kOpp + fobj::kX) = 40;
    m.hu(kOwn + 0x30) = 2;
    fakes().script("func_8005A380", {kDecoyProc});
    EXPECT_EQ(run(func_80049218), "func_8004C13C");
    EXPECT_EQ(last("func_8005A380").a[0], 0x205u);
    // The new process receives the distance between the fighters, 100 - 40 = 60, and the
    // opponent's object and process. TooClose and LivesItsTests start the decoy routine with this
    // distance already in place.
    EXPECT_EQ(m.w(kDecoyProc + 0x444), 60u);
    EXPECT_EQ(m.w(kDecoyProc + 0x3BC), kOpp);
    EXPECT_EQ(m.w(kDecoyProc + 0x3C0), kOppProc);
    // The hop of 4.8 pixels a tick is positive because the opponent stands on the side of smaller
    // x.
    EXPECT_EQ(last("func_8006EC50").a[1], 0x4CCCCu);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x304u);
    EXPECT_EQ(fakes().ticks, 3u);
}

TEST_F(Decoy, TooCloseMakesOnlyTheEffect) {
    // 63 is the largest distance that is refused; the next test builds its decoy at 64.
    m.w(kProc + 0x444) = 63;
    EXPECT_EQ(run(func_80049378), "func_8005A69C");
    // Comparing the whole call list proves that no object was made: the effect is followed
    // directly by the end of the process.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8002A820", "func_8005A69C"}));
}

TEST_F(Decoy, LivesItsTestsJittersAndVanishes) {
    for (uint32_t player : {0x4000u, 0x8000u}) {
        SetUp();
        m.w(kProc + 0x444) = 64;
        // The real maker hands out kDecoy and leaves it in +0x418.
        free_objects(m, {kDecoy});
        m.w(kProc + 0x41C) = 0x80410000;
        first_frame(m, 0x80410000, 0x80440000);
        fakes().script("func_8006CD14", {player});
        // 80 answers cover the longest case of 42 tested ticks, so the script does not run out
        // before the decoy vanishes.
        for (int i = 0; i < 80; ++i) fakes().script("func_8006CBE4", {0x8000});  // it guards: no strike
        m.hu(kOwn + 0x50) = 0x51;
        m.w(kOwn + 0x34) = 0x80300040;
        EXPECT_EQ(run(func_80049378), "process_exec");
        EXPECT_EQ(saved_entry(), 0x800495A0u);
        // The decoy takes the owner's flags without bit 0x40: 0x51 becomes 0x11.
        EXPECT_EQ(m.hu(kDecoy + 0x50), 0x11u);
        EXPECT_EQ(last("func_8000D2A4").a[1], 0x80300040u);
        // The field that brought in the distance is reused for the owner's object before the
        // process hands over.
        EXPECT_EQ(m.w(kProc + 0x444), kOwn);
        EXPECT_EQ(fakes().calls_of("func_8000DD3C").size(), 10u);
        // 10 drifting, 32 or 42 tested, 6 x 6 jittering.
        EXPECT_EQ(fakes().ticks, 10u + (player == 0x8000 ? 42 : 32) + 36);
    }
}

// A decoy frame 40 wide and 80 high: the box 10 by 20 in its middle.
TEST_F(Decoy, TestShrinksTheBoxAndStrikesOnTouch) {
    m.w(kProc + 0x418) = kDecoy;
    std::vector<int16_t> box;
    fakes().on("func_8005B8C0", [&, this](uint8_t*, zrv_context* ctx) {
        // The fake is also called with other values of r6, and just the rectangle passed with 0 is
        // wanted. It arrives by address, so its four halfwords (top, left, bottom, right) are
        // copied while the call is in progress.
        if (ctx->r6 != 0) return;
        for (uint32_t i = 0; i < 4; ++i) box.push_back(m.h(uint32_t(ctx->r4) + 2 * i));
    });
    // Decoy top 100, left 200, bottom 180, right 240; the opponent's body
    // touches it at its right edge.
    fakes().script("func_8000DE80", {100, 0});
    // Each edge routine answers first for the decoy and then for the opponent, whose body spans 0
    // to 215 across and 0 to 300 down. Its right edge equals the left edge of the shrunken box,
    // 215, so this also pins that equal edges count as touching.
    fakes().script("func_8000DEE4", {200, 0});
    fakes().script("func_8000DEB0", {180, 300});
    fakes().script("func_8000DF14", {240, 215});
    fakes().script("func_8006CBE4", {0x4000});
    fakes().script("func_8007F5C0", {0x4000});
    m.hu(kGuardFlag) = 1;
    EXPECT_EQ(c.call(func_80049704), 0x8000u);
    // Three eighths of the size come off each side: 30 of 80 gives 130 to 150, and 15 of 40 gives
    // 215 to 225.
    EXPECT_EQ(box, (std::vector<int16_t>{130, 215, 150, 225}));
    // The flag was set to 1 beforehand, so a strike has to clear what an earlier hit left there.
    EXPECT_EQ(m.hu(kGuardFlag), 0u);
    EXPECT_EQ(last("func_8006D3B4").a[1], 0x80059C14u);
    EXPECT_EQ(last("func_8003DA3C").a[1], 0x800A7D90u);

    // reset() drops the scripts and the recorded calls but not the emulated memory, so the decoy
    // pointer set above stays valid.
    fakes().reset();
    fakes().script("func_8006CBE4", {0x8000});
    EXPECT_EQ(c.call(func_80049704), 0x4000u) << "a guarding opponent";
    fakes().reset();
    fakes().script("func_8007F5C0", {0x8000});
    EXPECT_EQ(c.call(func_80049704), 0x4000u) << "character 16 with its partner";
    EXPECT_TRUE(fakes().calls_of("func_8006D3B4").empty());
}

// Opponent x (walls at 0 and 619) -> the offset: in front near a wall.
TEST_F(Decoy, ReappearsInFrontNearAWallElseBehind) {
    m.h(0x802576EC) = 0;
    m.h(0x802576F0) = 300;
    // A wall counts as near within 102 pixels: 102 - 0 and 619 - 517 are both 102 and give +67,
    // while 103 and 516 are 103 away and give -67.
    const struct { int16_t x; int32_t d; } cases[] = {{100, 67}, {102, 67}, {103, -67}, {516, -67}, {517, 67}};
    for (const auto& k : cases) {
        fakes().reset();
        m.h(kOpp + fobj::kX) = k.x;
        c.call(func_80049910);
        EXPECT_EQ(int32_t(last("func_8000DD3C").a[1]), k.d) << k.x;
    }
}

class Hover : public MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        // The global outlives a fixture, so bits held by one test would otherwise leak into the
        // next.
        g_held = 0;
        m.h(kGroundLine) = 200;
    }
    // The hover loop for `ticks` hover ticks, then the guard bit.
    void hover(uint64_t ticks) {
        // The guard bit is set during the last wanted sleep, and the loop sees it on waking. With
        // ticks = 1 the steering and height code has run once by then. The count must be at least
        // 1, or the bit is never set. Or-ing keeps the other held bits.
        fakes().on("func_8005A88C", [this, ticks](uint8_t*, zrv_context*) {
            if (fakes().ticks + 1 == ticks) g_held = uint16_t(g_held | 0x0008);
        });
        EXPECT_EQ(run(func_80049B28), "process_exec");
        EXPECT_EQ(saved_entry(), 0x80076D70u);
        EXPECT_EQ(fakes().ticks, ticks);
    }
};

// Height above the floor and the jump bit -> acceleration (none: left).
TEST_F(Hover, HeightControl) {
    // The height aimed for is 182, or 190 with the jump bit. Smaller y is higher, so above the
    // target the acceleration is positive (0x1B33) and below it negative. At exactly 182 nothing
    // is written, but at exactly 190 with the bit held it still pushes up.
    const struct { int16_t height; uint16_t held; uint32_t accel; } cases[] = {
        {182, 0, 0x777}, {183, 0, 0x1B33}, {181, 0, 0xFFFFD734},
        {191, 0x1000, 0x1B33}, {190, 0x1000, 0xFFFF5CCD}, {182, 0x1000, 0xFFFF5CCD}};
    for (const auto& k : cases) {
        SetUp();
        g_held = k.held;
        m.h(kOwn + fobj::kY) = int16_t(200 - k.height);
        // An arbitrary marker: finding 0x777 afterwards shows that the acceleration was not
        // written.
        m.w(kOwn + fobj::kAccelY) = 0x777;
        m.w(kOwn + fobj::kVelY) = 0x30000;
        hover(1);
        EXPECT_EQ(m.w(kOwn + fobj::kAccelY), k.accel) << k.height;
        EXPECT_EQ(m.w(kOwn + fobj::kVelY), k.accel == 0x777 ? 0x30000u : 0x28CCCu) << k.height;
        EXPECT_EQ(m.w(kProc + 0x434), uint32_t(k.height));
    }
}

TEST_F(Hover, SteeringClampsAndDecays) {
    // Held toward larger x at 6.3: clamped to 6.4; both bits count as 0x2000.
    g_held = 0xA000;
    m.h(kOwn + fobj::kY) = 200 - 182;
    // 0x64000 plus the step of 0x6666 would be 0x6A666, past the limit of 0x66666.
    m.w(kOwn + fobj::kVelX) = 0x64000;
    hover(1);
    EXPECT_EQ(m.w(kPlayerSpeedP1), 0x66666u);
    EXPECT_EQ(m.w(kProc + 0x444), 0x6666u);
    // Released: 1/16 of decay, and 0 once v >> 4 is 0 or -1.
    const struct { int32_t v; int32_t push; } cases[] = {{0x100, 0x100 - 0x10}, {0xF, 0}, {-0x10, 0}, {-0x11, -0x11 + 2}};
    for (const auto& k : cases) {
        SetUp();
        m.h(kOwn + fobj::kY) = 200 - 182;
        // The shift rounds down, so -0x11 >> 4 is -2 and the speed becomes -0xF. Without the cut
        // to 0, a speed of 0xF would lose 0 a tick and never stop.
        m.w(kOwn + fobj::kVelX) = uint32_t(k.v);
        // A nonzero marker, so that an expected 0 must really have been written.
        m.w(kPlayerSpeedP1) = 0x5555;
        hover(1);
        EXPECT_EQ(int32_t(m.w(kPlayerSpeedP1)), k.push) << k.v;
    }
    SetUp();
    g_held = 0x8000;
    m.w(kOwn + fobj::kVelX) = uint32_t(-0x66000);
    hover(1);
    EXPECT_EQ(m.w(kPlayerSpeedP1), uint32_t(-0x66666));
}

TEST_F(Hover, FastStancesAndTheirEnds) {
    // The stances taken, in order (the last is the drop's stance 0).
    const auto stances = [] {
        std::vector<uint32_t> out;
        // The animation number is the stance plus 2.
        for (const FakeCall& k : fakes().calls_of("func_8000F910")) out.push_back(k.a[1] - 2);
        return out;
    };
    // Fast toward the opponent: stance 1.
    fakes().script("func_8006D228", {0x8000});
    g_held = 0x2000;
    m.w(kOwn + fobj::kVelX) = 0x50000;
    hover(1);
    EXPECT_EQ(stances(), (std::vector<uint32_t>{1, 0}));
    // Not faster than 4.8: no turn.
    SetUp();
    g_held = 0x2000;
    m.w(kOwn + fobj::kVelX) = 0x4CCCC;
    hover(1);
    EXPECT_EQ(stances(), (std::vector<uint32_t>{0}));
    // Released in stance 1: stance 3; in stance 2: 4.
    for (uint32_t n : {1u, 2u}) {
        SetUp();
        // Stances 1 and 2 are left through their own return stances, 3 and 4, when no direction is
        // held.
        m.w(kProc + 0x3D4) = n;
        hover(1);
        EXPECT_EQ(stances(), (std::vector<uint32_t>{n + 2, 0}));
    }
    // Pushing away: stance 2.
    SetUp();
    fakes().script("func_8006D258", {0x4000});
    g_held = 0x8000;
    m.w(kOwn + fobj::kVelX) = uint32_t(-0x50000);
    hover(1);
    EXPECT_EQ(stances(), (std::vector<uint32_t>{2, 0}));
}

TEST_F(Hover, GuardBitEndsTheRise) {
    m.h(kOwn + fobj::kY) = 190;
    fakes().on("func_8005A88C", [](uint8_t*, zrv_context*) {
        // Set during the third sleep, so the rise ends at 3 ticks.
        if (fakes().ticks == 2) g_held = 0x0008;
    });
    EXPECT_EQ(run(func_800499C4), "process_exec");
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(saved_entry(), 0x80076D70u);
    EXPECT_EQ(m.w(kOwn + 0x24) & 0x80, 0u);
    EXPECT_EQ(m.w(kProc + 0x440), 0x51999u);
    EXPECT_EQ(last("func_8006EC50").a[3], 0x8800u);
}

TEST_F(Hover, StanceTicksFromTheTable) {
    // The table holds one halfword per stance. The argument 0x10004 below has a stray high half,
    // which must be dropped to reach stance 4 and its 9 ticks.
    m.hu(0x800A8270 + 2 * 4) = 9;
    c.call(func_80049F9C, {0x10004});
    EXPECT_EQ(m.w(kProc + 0x3D4), 4u);
    EXPECT_EQ(last("func_8000F910").a[1], 6u);
    EXPECT_EQ(last("func_8000E13C").a[0], 9u);
    c.call(func_8004A0A4);
    EXPECT_EQ(m.w(kProc + 0x3D4), 0u);
    EXPECT_EQ(m.hu(kProc + 0x3F2), 6u);
}

TEST_F(Hover, RisingRushRisesToEightyOneAndRushes) {
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        // Nine moves of 10 bring the object to 90 above the floor, where it stays. A height of 80
        // after eight is not enough, so the limit is 81.
        if (fakes().ticks < 9) m.h(kOwn + fobj::kY) = int16_t(m.h(kOwn + fobj::kY) - 10);
    });
    EXPECT_EQ(run(func_8004A0C8), "func_8004C13C");
    // Rising 10 a tick from 180: at 80 above after 8 ticks it goes on one more.
    EXPECT_EQ(test_ticks.front(), 9u + 1);
    EXPECT_EQ(test_ticks.size(), 26u);

    SetUp();
    connect_after(0);
    m.h(kOwn + fobj::kY) = int16_t(kFloor - 81);
    EXPECT_EQ(run(func_8004A0C8), "func_8004C13C");
    // Starting at 81 it still spends a tick rising, then one more before the first attack test.
    EXPECT_EQ(test_ticks, (std::vector<uint64_t>{2}));
    EXPECT_EQ(fakes().ticks, 2u + 10);
    EXPECT_EQ(last("func_8006EBB0").a[2], 0x19999u);
    EXPECT_EQ(last("func_8006EC50").a[2], 0x1B333u);
}

}  // namespace
