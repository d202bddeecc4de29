// The straight and homing projectiles against fakes, with the real
// move-script services and flight loop: the step table's ticks and
// routine calls, the time-out that only the homing ticks count, the
// arrival on the projectile's own spot, the direction frames, the straight
// projectile's top speed and the puff every second call.
#include "shot_test_env.h"

using namespace kit;
using namespace shots;

SHOT_TEST_FAKES()
SHOT_HIT_FAKES()
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E20C)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A820)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_80080538)

// The approximate length as its text has it: the longer side plus half
// the other.
extern "C" void func_8006C9C0(uint8_t*, zrv_context* ctx) {
    int32_t a = int32_t(ctx->r4), b = int32_t(ctx->r5);
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    ctx->r2 = gpr(int64_t(a > b ? a + (b >> 1) : (a >> 1) + b));
}

namespace {

constexpr uint32_t kSteps = 0x800AB220;
constexpr uint32_t kMarker = 0x80395000;
constexpr uint32_t kScript = 0x80396000;

class Homing : public ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        using Entry = std::pair<uint32_t, zrv_func_t*>;
        for (auto [a, f] : {Entry{0x8007C81Cu, func_8007C81C}, Entry{0x8007C854u, func_8007C854},
                            Entry{0x8007C88Cu, func_8007C88C}, Entry{0x8007C4ACu, func_8007C4AC}}) {
            zrv::overlays::add_loaded_function(int32_t(a), f);
        }
        moving = {kOwn};
        place(kOwn, 200, 100);
        place(kOpponent, 300, 100);
        m.w(kOwn + 0x58) = 0x80397000;
        fakes().on("func_8000F910", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x41C) = kScript; });
        fakes().script("func_8006DBC8", {kMarker});
    }
    void steps(std::initializer_list<std::tuple<uint32_t, int16_t, uint16_t>> entries) {
        uint32_t a = kSteps;
        for (auto [routine, parameter, ticks] : entries) {
            m.w(a) = routine;
            m.h(a + 4) = parameter;
            m.hu(a + 6) = ticks;
            a += 8;
        }
        m.w(a) = 0;
        m.hu(a + 6) = 0;
    }
    // The objects the burst and the marker's removal took off the list.
    std::vector<uint32_t> removed() const {
        std::vector<uint32_t> out;
        for (const FakeCall& k : fakes().calls_of("func_80001730")) out.push_back(k.a[0]);
        return out;
    }
};

TEST_F(Homing, StepOfNTicksCallsItsRoutineOnTheFirstNMinusOne) {
    steps({{0x8007C854, 100, 3}, {0x8007C81C, 40, 2}});
    EXPECT_EQ(run_to_end(func_8007C25C), "func_8005A69C");
    EXPECT_EQ(fakes().ticks, 5u);
    EXPECT_EQ(int32_t(m.w(kOwn + 0x10)), 2 * 100 - 40);
    EXPECT_EQ(m.w(kProc + 0x3D8), 128u) << "the step ticks leave the time-out alone";
    EXPECT_EQ(m.hu(kProc + 0x40C), 0x704u);
    // The marker made, placed each tick, removed before the burst.
    EXPECT_EQ(m.w(kProc + 0x3E0), kMarker);
    EXPECT_EQ(m.hu(kMarker + 0x1C), 81u);
    EXPECT_EQ(count("func_8006E02C"), 1u + 5u);
    EXPECT_EQ(removed(), (std::vector<uint32_t>{kMarker, kOwn}));
    EXPECT_EQ(fakes().calls_of("func_8002A820").back().a[0], 5u);
    EXPECT_EQ(m.w(kProc + 0x440), 223u) << "the burst's x: five ticks at 314572, just short of 24";
}

TEST_F(Homing, TimeOutCountsOnlyHomingTicks) {
    // Four step ticks, then the homing step: 128 ticks of flight toward an
    // opponent too far to reach.
    place(kOpponent, 3000, 100);
    steps({{0x8007C88C, 0, 4}, {0x8007C4AC, 0, 9}});
    EXPECT_EQ(run_to_end(func_8007C25C), "func_8005A69C");
    EXPECT_EQ(fakes().ticks, 4u + 1u + 128u);
    EXPECT_EQ(m.w(kProc + 0x3D8), 0u);
}

TEST_F(Homing, ArrivalOnItsOwnSpotDividesByNothing) {
    // The target 54 above the projectile is its own aim point: the flight
    // ends at once, before any division.
    place(kOpponent, 200, 100 - 54);
    steps({{0x8007C4AC, 0, 2}});
    EXPECT_EQ(run_to_end(func_8007C25C), "func_8005A69C");
    EXPECT_EQ(fakes().ticks, 1u);
    EXPECT_EQ(int32_t(m.w(kOwn + 0x0C)), 314572) << "the launch speed untouched";
    EXPECT_EQ(m.w(kProc + 0x3D8), 128u);
}

TEST_F(Homing, SteeringTurnsTowardTheTarget) {
    // Straight below: after one tick the velocity points mostly down at 5.
    place(kOpponent, 200, 400);
    steps({{0x8007C4AC, 0, 2}});
    fakes().tick_budget = 3;
    EXPECT_THROW(run_to_end(func_8007C25C), TickBudgetExceeded);
    const int32_t vx = int32_t(m.w(kOwn + 0x0C)), vy = int32_t(m.w(kOwn + 0x10));
    EXPECT_GT(vy, 0);
    EXPECT_LT(vx, 314572);
    EXPECT_EQ(m.w(kProc + 0x3D8), 128u - 2u);
}

TEST_F(Homing, DirectionFrameFromTheVelocity) {
    struct Case {
        int32_t vx, vy;
        uint32_t index;
        bool mirrored;
    };
    for (const Case& k : {Case{0, -5 << 16, 0, true}, Case{0, 5 << 16, 4, true}, Case{5 << 16, 0, 3, false},
                          Case{-(5 << 16), 0, 3, true}, Case{5 << 16, -(5 << 16), 1, false},
                          Case{5 << 16, -(2 << 16), 2, false}, Case{-(2 << 16), 5 << 16, 5, true},
                          Case{1 << 16, 5 << 16, 4, false}}) {
        SetUp();
        m.w(kOwn + 0x0C) = uint32_t(k.vx);
        m.w(kOwn + 0x10) = uint32_t(k.vy);
        m.hu(kOwn + 0x50) = k.vx > 0 ? 0x10 : 0;  // facing the wrong way
        c.call(func_8007CA34, {kOwn});
        EXPECT_EQ(c.ctx().r2, k.index) << k.vx << "," << k.vy;
        EXPECT_EQ((m.hu(kOwn + 0x50) & 0x10) != 0, k.mirrored);
        EXPECT_EQ(fakes().calls_of("func_8000D1F4").back().a[0], k.index + 1);
        EXPECT_EQ(m.w(kProc + 0x440), kScript) << "switched to the new frame";
    }
}

TEST_F(Homing, StraightSpeedStaysAtMost734003) {
    struct Case {
        int32_t v;
        int32_t expected;
    };
    for (const Case& k : {Case{209715, 209715 + (209715 >> 4)}, Case{700000, 734003}, Case{734003, 734003},
                          Case{0x7FFFFFFF, 734003}, Case{-700000, 734003}}) {
        SetUp();
        m.w(kOwn + 0x0C) = uint32_t(k.v);
        m.hu(kOwn + 0x50) = 0;
        c.call(func_8007C1E0);
        EXPECT_EQ(int32_t(m.w(kOwn + 0x0C)), k.expected) << k.v;
        EXPECT_EQ(fakes().calls_of("func_8000E13C").back().a[0], uint32_t(k.v >> 4) & 0xFFFF);
    }
}

TEST_F(Homing, PuffEverySecondCallWithItsParameter) {
    for (uint32_t p : {1u, 2u, 3u, 4u}) c.call(func_8007C7C8, {p});
    ASSERT_EQ(count("func_8002A820"), 2u);
    EXPECT_EQ(m.w(kProc + 0x444), 4u);
}

}  // namespace
