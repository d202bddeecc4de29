// The finishing plans against fakes: the plan choice by the chances, the
// arena and the control bit, the jump-in beyond 203, the walk to the
// target or away from it, the wait for the dazed opponent and the move
// chosen by the random word's sign, and the choice by the nearer edge.
#include "behaviour_fixture.h"

using namespace behaviour_test;

ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_80068628)
ZRV_FAKE_NORETURN(func_8006097C)
ZRV_FAKE_NORETURN(func_80061E78)
ZRV_FAKE_NORETURN(func_800625FC)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8003DACC)
ZRV_FAKE(func_8003DCC4)
ZRV_FAKE(func_8005EB2C)
ZRV_FAKE(func_8005F618)
ZRV_FAKE(func_8005F8D0)
ZRV_FAKE(func_8005FD70)
ZRV_FAKE(func_8005FE30)
ZRV_FAKE(func_800617D8)
ZRV_FAKE(func_800623B4)
ZRV_FAKE(func_800624A0)
ZRV_FAKE(func_80068650)
ZRV_FAKE(func_8006D228)
ZRV_FAKE(func_8006E454)
ZRV_FAKE(func_8006E50C)

namespace {

constexpr uint32_t kArena = 0x80257684;

class Plans : public Fighters {};

TEST_F(Plans, ChoiceByChanceArenaAndControlBit) {
    // 350 fails, 400 succeeds: the arena's own sequence for six arenas.
    for (uint16_t arena : {0, 7, 10, 12, 17, 25, 1, 11, 16, 26}) {
        SetUp();
        m.hu(kArena) = arena;
        script("func_8006E50C", {kNo, kYes});
        EXPECT_EQ(run(func_80061BBC), "process_exec");
        const bool own = arena == 0 || arena == 7 || arena == 10 || arena == 12 || arena == 17 || arena == 25;
        EXPECT_EQ(continued_as(), own ? 0x80061DF8u : 0x80061D1Cu) << arena;
        EXPECT_EQ(a0("func_8006E50C"), (std::vector<uint32_t>{350, 400}));
        EXPECT_EQ(a0("func_80068650"), std::vector<uint32_t>{17});
    }
    // Bit 0x800 or the special mode: the plain plan without a draw.
    for (bool bit : {true, false}) {
        SetUp();
        if (bit) m.hu(kA + fighter::kControlBits) = 0x801;
        else m.h(0x8025761C) = -1;
        always("func_8006E50C", kYes);
        EXPECT_EQ(run(func_80061BBC), "process_exec");
        EXPECT_EQ(continued_as(), 0x80061D1Cu);
        EXPECT_FALSE(called("func_8006E50C"));
    }
    // The 350 draw: the mixed plan, here its first choice.
    SetUp();
    m.h(0x8025761C) = 0;
    m.hu(kA + fighter::kControlBits) = 0;
    script("func_8006E50C", {kYes, kYes});
    script("func_8006E454", {0x80000000});
    EXPECT_EQ(run(func_80061BBC), "func_80061E78");
}

TEST_F(Plans, JumpInBeyond203) {
    for (int16_t dx : {203, 204}) {
        SetUp();
        at(dx);
        c.call(func_8006226C);
        EXPECT_EQ(called("func_8005F8D0"), dx == 204);
        const auto walk = fakes().calls_of("func_8005EB2C").at(0);
        EXPECT_EQ(walk.a[0], kA + 0x440);
        EXPECT_EQ(walk.a[1], 50u);
        EXPECT_EQ(m.hu(kA + 0x440), 32000u);
        SetUp();
        at(dx);
        script("func_800623B4", {kYes});
        c.call(func_800622E8, {100});
        EXPECT_EQ(called("func_8005F8D0"), dx == 204);
        const auto in = fakes().calls_of("func_800623B4").at(0);
        EXPECT_EQ(in.a[0], 192u);
        EXPECT_EQ(in.a[1], 100u);
        EXPECT_EQ(m.h(kA + 0x446), 100);
    }
    // The walk running out: the victory pose.
    SetUp();
    script("func_800623B4", {kNo});
    EXPECT_EQ(run(func_800622E8, {100}), "func_800625FC");
    // The target not nearer than the distance: the walk away.
    for (uint32_t target : {200u, 300u}) {
        SetUp();
        c.call(func_800622E8, {target});
        EXPECT_TRUE(called("func_800624A0"));
        EXPECT_FALSE(called("func_800623B4"));
    }
}

TEST_F(Plans, WaitForTheDazedOpponent) {
    struct Case {
        zrv_func_t* f;
        uint32_t then;
    } cases[] = {{func_80061DF8, 0x8002701C}, {func_80061F94, 0x80015C00}, {func_80062034, 0x8005CF6C}};
    m.hu(kOA + fobj::kCharacter) = 3;
    m.h(0x800A92CC + 6) = 77;
    for (const Case& k : cases) {
        SetUp();
        at(10);
        script("func_8005FE30", {kYes});
        EXPECT_EQ(run(k.f), "process_exec");
        EXPECT_EQ(continued_as(), k.then);
        const auto wait = fakes().calls_of("func_8005FE30").at(0);
        EXPECT_EQ(wait.a[0], 64u);
        EXPECT_EQ(wait.a[1], 0x800617D8u);
        SetUp();
        EXPECT_EQ(run(k.f), "func_800625FC");
    }
    SetUp();
    run(func_80061F94);
    EXPECT_EQ(m.h(kA + 0x446), 77);
    // The plain plan picks from its list once the opponent waits dazed.
    SetUp();
    script("func_8005FE30", {kYes});
    EXPECT_EQ(run(func_80061D1C), "func_8006097C");
    EXPECT_EQ(a0("func_8006097C"), std::vector<uint32_t>{0x800A9284});
    // The close move from the first table's distance.
    SetUp();
    m.h(0x800A9294 + 6) = 55;
    EXPECT_EQ(run(func_80061F1C), "process_exec");
    EXPECT_EQ(continued_as(), 0x80028ED8u);
    EXPECT_EQ(m.h(kA + 0x446), 55);
}

TEST_F(Plans, MixedPlanBySign) {
    m.h(0x800A9304 + 12) = 40;
    m.h(0x800A9306 + 12) = 90;
    for (uint32_t word : {0xFFFFFFFEu, 0x7FFFFFFFu}) {
        SetUp();
        always("func_8006E50C", kNo);
        script("func_8006E454", {word});
        script("func_8005FE30", {kYes});
        EXPECT_EQ(run(func_800620B4), "process_exec");
        EXPECT_EQ(m.h(kA + 0x446), int32_t(word) < 0 ? 40 : 90);
        EXPECT_EQ(continued_as(), int32_t(word) < 0 ? 0x8001A148u : 0x8001A1A0u);
        EXPECT_EQ(a0("func_8006E50C"), (std::vector<uint32_t>{180, 75, 300}));
    }
    // The first draw: the sign chooses between two plans.
    SetUp();
    script("func_8006E50C", {kYes});
    script("func_8006E454", {1});
    EXPECT_EQ(run(func_800620B4), "process_exec");
    EXPECT_EQ(continued_as(), 0x80028ED8u);
}

TEST_F(Plans, EdgeChoiceTakesTheEdgeBehind) {
    m.h(0x802576EC) = 0;
    m.h(0x802576F0) = 100;  // the right edge at 419
    struct Case {
        int16_t x;
        uint32_t left_of;
        uint32_t next;
    } cases[] = {
        {50, kYes, 0x80060FD8}, {50, kNo, 0x8005F618}, {300, kNo, 0x80060FD8},
        {300, kYes, 0x8005F618}, {210, kNo, 0x80060FD8},  // equal: the right edge
    };
    for (const Case& k : cases) {
        SetUp();
        m.h(kOA + fobj::kX) = k.x;
        script("func_8006D228", {k.left_of});
        EXPECT_EQ(run(func_80060E38), "process_exec");
        EXPECT_EQ(continued_as(), k.next) << k.x;
        EXPECT_EQ(a0("func_8006D228"), std::vector<uint32_t>{kA});
    }
    SetUp();
    c.call(func_80060FD8);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8005F8D0", "func_8003DACC", "func_8005F618"}));
}

TEST_F(Plans, StanceEndByTheDazedTest) {
    EXPECT_EQ(run(func_80061D70), "func_80068628");
    EXPECT_EQ(a0("func_8005FD70"), std::vector<uint32_t>{16});
    EXPECT_EQ(a0("func_8005A88C"), std::vector<uint32_t>{8});
    SetUp();
    script("func_800617D8", {kYes});
    EXPECT_EQ(run(func_80061D70), "process_exec");
    EXPECT_EQ(continued_as(), 0x800606E4u);
}

}  // namespace
