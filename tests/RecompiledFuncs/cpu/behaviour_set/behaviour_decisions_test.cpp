// The behaviour set's tests and decision chain against fakes: health and
// rounds at their edges, the chances by difficulty, the range of the main
// decision and the distance bands at their thresholds, the close-range
// sequence's walk-ins, and the standing waits' counts.
#include "behaviour_fixture.h"
#include "zrv/overlays.h"

using namespace behaviour_test;

ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_80068628)
ZRV_FAKE_NORETURN(func_8006097C)
ZRV_FAKE_NORETURN(func_80060CE0)
ZRV_FAKE_NORETURN(func_80069350)
ZRV_FAKE_NORETURN(func_8006A5E0)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8003A818)
ZRV_FAKE(func_8003DACC)
ZRV_FAKE(func_8005EB2C)
ZRV_FAKE(func_8005FD70)
ZRV_FAKE(func_80061878)
ZRV_FAKE(func_800667D4)
ZRV_FAKE(func_8006BC24)
ZRV_FAKE(func_8006BFD8)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006EF30)
ZRV_FAKE(func_8006EF68)
ZRV_FAKE(func_8007A44C)

namespace {

constexpr uint32_t kHealth1 = 0x8016998C, kHealth2 = 0x80169C60;

class Decisions : public Fighters {
protected:
    void SetUp() override {
        Fighters::SetUp();
        always("func_8006E50C", kNo);
        always("func_8006CD70", kYes);
        always("func_8006BC24", kNo);
        always("func_8006CDCC", kYes);
    }
};

TEST_F(Decisions, HealthAndRoundsTests) {
    struct Case {
        uint16_t own_rounds, other_rounds, own_health, other_health;
        uint32_t ahead;
    } cases[] = {
        {0, 0, 160, 10, kNo}, {1, 0, 100, 83, kYes}, {1, 0, 100, 84, kNo}, {1, 1, 100, 10, kNo},
        {1, 0, 83, 83, kYes}, {1, 0, 82, 83, kNo}, {2, 0, 166, 0, kYes},
    };
    for (const Case& k : cases) {
        fakes().reset();
        script("func_8006EF30", {k.own_rounds});
        script("func_8006EF68", {k.other_rounds});
        m.hu(kHealth1) = k.own_health;
        m.hu(kHealth2) = k.other_health;
        EXPECT_EQ(c.call(func_8006AD30), k.ahead) << k.own_rounds << " " << k.other_health;
    }
    // The health test; the owner as player 2 reads player 2's health.
    m.hu(kHealth1) = 90;
    m.hu(kHealth2) = 90;
    EXPECT_EQ(c.call(func_8006AEA0), kYes);
    m.hu(kHealth1) = 89;
    EXPECT_EQ(c.call(func_8006AEA0), kNo);
    m.w(0x8016994C) = kOB;
    EXPECT_EQ(c.call(func_8006AEA0), kYes);
}

TEST_F(Decisions, OpponentSideTestReadsRoundsAndAnswersNo) {
    uint32_t current_at_call = 0;
    fakes().on("func_8006EF30", [&](uint8_t*, zrv_context*) { current_at_call = m.w(0x8014C31C); });
    script("func_8006EF30", {2});
    EXPECT_EQ(c.call(func_8006AE10), kNo);
    EXPECT_EQ(kNo, fixed_result("func_8006AE10")->v0) << "the fakes' answer";
    EXPECT_EQ(current_at_call, kB);
    EXPECT_EQ(m.w(0x8014C31C), kA);
    script("func_8006EF30", {0});
    EXPECT_EQ(c.call(func_8006AE4C), kNo);
    EXPECT_EQ(count("func_8006EF30"), 2u);
    // The close code test.
    m.hu(kB + fighter::kActionCode) = 0x620;
    EXPECT_EQ(c.call(func_8006AC34), kYes);
    m.hu(kB + fighter::kActionCode) = 0x621;
    EXPECT_EQ(c.call(func_8006AC34), kNo);
}

TEST_F(Decisions, ChancesByDifficulty) {
    for (uint32_t i = 0; i < 4; ++i) {
        m.hu(0x800AA238 + 2 * i) = uint16_t(10 + i);
        m.hu(0x800AA240 + 2 * i) = uint16_t(20 + i);
    }
    script("func_8003A818", {0xFFFF0002, 3});
    c.call(func_8006ACFC);
    c.call(func_8006ACA4);  // not ahead: the table's entry
    script("func_8006EF30", {1});
    m.hu(kHealth1) = 100;
    m.hu(kHealth2) = 10;
    c.call(func_8006ACA4);  // ahead: 75
    EXPECT_EQ(a0("func_8006E50C"), (std::vector<uint32_t>{22, 13, 75}));
    EXPECT_EQ(count("func_8003A818"), 2u);
}

TEST_F(Decisions, MainDecisionRange) {
    // From 128 on: no close-range walk; the difficulty's routine is called
    // and returns.
    static int routine_calls;
    routine_calls = 0;
    zrv::overlays::add_loaded_function(int32_t(0x80410000), [](uint8_t*, zrv_context*) { ++routine_calls; });
    m.w(0x800A9E54 + 4 * 2) = 0x80410000;
    script("func_8003A818", {2});
    at(128);
    c.call(func_80068880);
    EXPECT_EQ(routine_calls, 1);
    EXPECT_FALSE(called("func_8005EB2C"));
    // The draw picks from the main list.
    SetUp();
    at(-128);
    only("func_8006E50C", {kYes});
    EXPECT_EQ(run(func_80068880), "func_8006097C");
    EXPECT_EQ(a0("func_8006097C"), std::vector<uint32_t>{0x800A9E48});
    // 127: the close-range sequence, its two walk-ins with their budgets in
    // the frame, then the ground pick.
    SetUp();
    at(127);
    always("func_8006CDCC", kNo);
    std::vector<uint32_t> budgets;
    fakes().on("func_8005EB2C", [&](uint8_t*, zrv_context* x) { budgets.push_back(m.hu(uint32_t(x->r4))); });
    EXPECT_EQ(run(func_80068880), "func_8006097C");
    EXPECT_EQ(budgets, (std::vector<uint32_t>{256, 160}));
    auto walks = fakes().calls_of("func_8005EB2C");
    EXPECT_EQ(walks[0].a[1], 166u);
    EXPECT_EQ(walks[1].a[1], 57u);
    EXPECT_EQ(a0("func_8006097C"), std::vector<uint32_t>{0x800A9E88});
    // The leap attack in the middle range.
    SetUp();
    only("func_8006BC24", {kYes});
    only("func_8006E50C", {kYes});
    EXPECT_EQ(run(func_80068880), "process_exec");
    EXPECT_EQ(continued_as(), 0x80069BC0u);
}

TEST_F(Decisions, CloseRangeOnTheGroundCode) {
    m.hu(kB + fighter::kActionCode) = 0x308;
    // Moving in with the draw: the attack at 102, the main decision again
    // beyond (after the CPU reactions).
    for (int16_t dx : {102, 103}) {
        fakes().reset();
        at(dx);
        script("func_80061878", {kYes});
        script("func_8006E50C", {kYes});
        const std::string end = run(func_80069D54);
        if (dx == 102) {
            EXPECT_EQ(end, "func_8006A5E0");
        } else {
            EXPECT_EQ(end, "process_exec");
            EXPECT_EQ(continued_as(), 0x80068880u);
            EXPECT_TRUE(called("func_800667D4"));
        }
    }
    // Not moving in: no draw, the CPU reactions and the main decision.
    fakes().reset();
    at(50);
    EXPECT_EQ(run(func_80069D54), "process_exec");
    EXPECT_EQ(continued_as(), 0x80068880u);
    EXPECT_FALSE(called("func_8006E50C"));
    // Reached from the close-range sequence: the opponent on the ground.
    fakes().reset();
    at(60);
    always("func_8006E50C", kNo);
    EXPECT_EQ(run(func_80068AD8), "process_exec");
    EXPECT_EQ(count("func_800667D4"), 1u);
}

TEST_F(Decisions, DistanceBands) {
    struct Case {
        int16_t dx;
        uint16_t won;
        uint32_t list;
    } cases[] = {
        {75, 0, 0x800A9E98}, {76, 0, 0x800A9EE8}, {114, 1, 0x800A9EFC},
        {115, 0, 0x800A9EAC}, {178, 1, 0x800A9EC0},
    };
    for (const Case& k : cases) {
        fakes().reset();
        always("func_8006E50C", kNo);
        always("func_8006EF68", k.won);
        at(k.dx);
        EXPECT_EQ(run(func_80068EA8), "func_8006097C");
        EXPECT_EQ(a0("func_8006097C"), std::vector<uint32_t>{k.list}) << k.dx;
        EXPECT_FALSE(called("func_8005EB2C"));
    }
    // From 179: three walk-ins when every draw fails, then the near band.
    fakes().reset();
    always("func_8006E50C", kNo);
    at(179);
    EXPECT_EQ(run(func_80068EA8), "func_8006097C");
    std::vector<uint32_t> limits;
    for (const FakeCall& w : fakes().calls_of("func_8005EB2C")) limits.push_back(w.a[1]);
    EXPECT_EQ(limits, (std::vector<uint32_t>{179, 115, 76}));
    EXPECT_EQ(a0("func_8006E50C"), (std::vector<uint32_t>{75, 200, 500, 500}));
    EXPECT_EQ(a0("func_8006097C"), std::vector<uint32_t>{0x800A9E98});
    // The first draw: the chance list.
    fakes().reset();
    script("func_8006E50C", {kYes});
    EXPECT_EQ(run(func_80068EA8), "func_8006097C");
    EXPECT_EQ(a0("func_8006097C"), std::vector<uint32_t>{0x800A9F1C});
    // The fifth: the shot.
    fakes().reset();
    script("func_8006E50C", {kNo, kYes});
    at(300);
    EXPECT_EQ(run(func_80068EA8), "func_80069350");
}

TEST_F(Decisions, OpeningAndPicks) {
    struct Case {
        uint32_t wall, d300, d800;
        uint32_t next;
        size_t draws;
    } cases[] = {
        {kYes, kYes, kNo, 0x80069148, 1}, {kYes, kNo, kYes, 0x80069DE4, 2},
        {kYes, kNo, kNo, 0x80068880, 2}, {kNo, kYes, kYes, 0x80068880, 0},
    };
    for (const Case& k : cases) {
        fakes().reset();
        script("func_8006BFD8", {k.wall});
        script("func_8006E50C", {k.d300, k.d800});
        EXPECT_EQ(run(func_80068780), "process_exec");
        EXPECT_EQ(continued_as(), k.next);
        EXPECT_EQ(count("func_8006E50C"), k.draws);
    }
    // The three draws between the pause attack and a pick.
    struct Pick {
        zrv_func_t* f;
        uint32_t chance, list;
    } picks[] = {{func_8006897C, 333, 0x800A9E64}, {func_800689F0, 500, 0x800A9E70}, {func_80068A64, 100, 0x800A9E7C}};
    for (const Pick& k : picks) {
        fakes().reset();
        script("func_8006E50C", {kNo});
        EXPECT_EQ(run(k.f), "func_8006097C");
        EXPECT_EQ(a0("func_8006E50C"), std::vector<uint32_t>{k.chance});
        EXPECT_EQ(a0("func_8006097C"), std::vector<uint32_t>{k.list});
        script("func_8006E50C", {kYes});
        EXPECT_EQ(run(k.f), "process_exec");
        EXPECT_EQ(continued_as(), 0x80068CC4u);
    }
}

TEST_F(Decisions, PauseAttackEndsOrStands) {
    // The opponent-side test never ends it: the draw of 100 decides.
    script("func_8006E490", {5});
    EXPECT_EQ(run(func_80068CC4), "func_80068628");
    EXPECT_EQ(fakes().names()[0], "func_8007A44C");
    EXPECT_EQ(a0("func_8006E50C"), std::vector<uint32_t>{100});
    EXPECT_EQ(a0("func_8006E490"), std::vector<uint32_t>{32});
    EXPECT_EQ(a0("func_8005FD70"), std::vector<uint32_t>{36});
    fakes().reset();
    script("func_8006E50C", {kYes});
    EXPECT_EQ(run(func_80068CC4), "func_80068628");
    EXPECT_FALSE(called("func_8005FD70"));
}

TEST_F(Decisions, StandingWaits) {
    // 192 frames when ahead, else 48-95.
    script("func_8006EF30", {1});
    m.hu(kHealth1) = 100;
    m.hu(kHealth2) = 10;
    EXPECT_EQ(run(func_800691B4), "process_exec");
    EXPECT_EQ(continued_as(), 0x800692C0u);
    EXPECT_EQ(m.w(kA + fighter::kBudget), 192u);
    fakes().reset();
    EXPECT_EQ(run(func_800691B4), "process_exec");
    EXPECT_EQ(continued_as(), 0x8006925Cu);
    script("func_8006E490", {48});
    EXPECT_EQ(run(func_8006925C), "process_exec");
    EXPECT_EQ(continued_as(), 0x800692C0u);
    EXPECT_EQ(m.w(kA + fighter::kBudget), 95u);
    // budget frames, each with the step, the round check and a sleep.
    fakes().reset();
    always("func_8006CD70", kYes);
    m.w(kA + fighter::kBudget) = 3;
    EXPECT_EQ(run(func_800692C0), "func_80068628");
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(count("func_8000E184"), 3u);
    EXPECT_EQ(count("func_8003DACC"), 3u);
    EXPECT_EQ(fakes().names()[0], "func_8000FAC0");
    // Facing away turns and ends before the frame's sleep.
    fakes().reset();
    m.w(kA + fighter::kBudget) = 3;
    script("func_8006CD70", {kYes, kNo});
    EXPECT_EQ(run(func_800692C0), "func_80060CE0");
    EXPECT_EQ(fakes().ticks, 1u);
}

}  // namespace
