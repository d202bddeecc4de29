// The fight runner against fakes of the scene, display, process and sound
// services: the set-up's order and waits, the round clock with its
// knock-out watch, the result from the healths and the round's accounting
// (with the real player queries and ladder reset).
#include <gtest/gtest.h>

#include <functional>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "round_fakes.h"

using namespace kit;

ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_SLEEP(func_8005A88C)

[[noreturn]] void pause_self(uint8_t*) {
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

constexpr uint32_t kFlow = process_record(7);
constexpr uint32_t kPhase = 0x80169924;
constexpr uint32_t kHealth1 = 0x8016998C, kHealth2 = 0x80169C60;
constexpr uint32_t kTens = 0x8014C3D6, kUnits = 0x8014C3D8;
constexpr uint32_t kRounds1 = 0x801699B8, kRounds2 = 0x80169C8A;

class FightRunner : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kFlow;
        m.hu(kHealth1) = 100;
        m.hu(kHealth2) = 120;
        // `each_sleep` sees the ticks already slept and the sleep's length.
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context* ctx) {
            if (each_sleep) {
                each_sleep(fakes().ticks, uint32_t(ctx->r4) & 0xFFFF);
            }
        });
        fakes().on("func_800034BC", [this](uint8_t*, zrv_context* ctx) {
            digits.push_back({uint32_t(ctx->r4), uint32_t(ctx->r5), uint32_t(ctx->r6), int32_t(ctx->r7)});
        });
        fakes().on("func_800054A8", [this](uint8_t*, zrv_context*) {
            sounds.push_back(10 * m.h(kTens) + m.h(kUnits));
        });
    }
    // A knock-out of player 1 once `tick` ticks have passed.
    void knock_out_at(uint64_t tick) {
        each_sleep = [this, tick](uint64_t before, uint32_t n) {
            if (before + n >= tick) {
                m.hu(kHealth1) = 0;
            }
        };
    }
    struct Digit { uint32_t record, x, y; int32_t value; };
    GameMemory m;
    Caller c{m};
    std::function<void(uint64_t, uint32_t)> each_sleep;
    std::vector<Digit> digits;
    std::vector<int32_t> sounds;
};

TEST_F(FightRunner, SetUpStartsTheFightAndWaitsForFightersAndAnnouncement) {
    m.hu(kPhase) = 4;
    m.hu(0x8016997C) = 5;
    m.hu(0x80169C20) = 9;
    m.w(0x80169A7C) = 0x80070598;
    m.hu(0x80257684) = 14;
    m.hu(0x8014C36A) = 1;
    m.hu(0x80169FAE) = 1;
    m.hu(0x80169F18) = 1;
    std::vector<uint16_t> phases;
    for (const char* f : {"func_8006D2FC", "func_8003A6BC", "func_8003B270", "func_8000210C"}) {
        fakes().on(f, [this, &phases](uint8_t*, zrv_context*) { phases.push_back(m.hu(kPhase)); });
    }
    // The fighters' entry code says they may start after 4 ticks; the
    // announcement ends after 9; player 1 is knocked out at tick 20.
    each_sleep = [this](uint64_t before, uint32_t n) {
        if (before + n == 4) {
            m.hu(0x80169B3C) = 1;
        }
        if (before + n == 9) {
            m.hu(0x80169F18) = 0;
        }
        if (before + n >= 20) {
            m.hu(kHealth1) = 0;
        }
    };
    EXPECT_EQ(c.call(func_80038A48), 1u);
    EXPECT_EQ(phases, (std::vector<uint16_t>{6, 6, 7, 7}));
    EXPECT_EQ(m.hu(kPhase), 2);
    EXPECT_EQ(m.hu(0x80169980), 5);
    EXPECT_EQ(m.hu(0x80169C50), 9);
    EXPECT_EQ(m.w(0x80169A7C), 0u);
    EXPECT_EQ(m.hu(0x801D7D20), 1);
    EXPECT_EQ(m.hu(0x802575EC), 1);
    EXPECT_EQ(m.hu(kHealth2), 1);  // both healths started at 1
    EXPECT_EQ(m.hu(kRounds1), 1);
    EXPECT_EQ(m.hu(kRounds2), 1);
    EXPECT_EQ(fakes().calls_of("func_80005650")[0].a[0], 0u);
    EXPECT_EQ(fakes().calls_of("func_80093DF0")[0].a[0], 1u);
    EXPECT_EQ(fakes().calls_of("func_80008E30")[0].a[0], 14u);
    EXPECT_EQ(fakes().calls_of("func_8000210C")[0].a[0], 32u);
    std::vector<std::pair<uint32_t, uint32_t>> started;
    for (const FakeCall& f : fakes().calls_of("func_8005A380")) {
        started.push_back({f.a[0], f.a[1]});
    }
    EXPECT_EQ(started, (std::vector<std::pair<uint32_t, uint32_t>>{{11, 0x80070A08}, {8, 0x8000B20C}, {256, 0x80039B78}}));
    const auto names = fakes().names();
    const std::vector<std::string> head(names.begin(), names.begin() + 15);
    EXPECT_EQ(head, (std::vector<std::string>{"func_80005650", "func_8006D2FC", "func_80001050", "func_80002FE0",
                                              "func_80093DF0", "func_8003A6BC", "func_800397AC", "func_80003520",
                                              "func_800035EC", "func_80003238", "func_8003B378", "func_80008E30",
                                              "func_8005A88C", "func_8005A380", "func_8005A380"}));
    // 1 tick, then the waits to tick 9, then 3-tick steps to the knock-out.
    EXPECT_EQ(fakes().ticks, 9u + 12u);
}

TEST_F(FightRunner, DemonstrationEndsTheProcessBeforeTheClock) {
    m.hu(kPhase) = 1;
    m.hu(0x80169B3C) = 1;
    m.hu(0x8014C36A) = 1;
    fakes().on("func_8000210C", [this](uint8_t*, zrv_context*) { m.hu(0x80169B3C) = 1; });
    each_sleep = [this](uint64_t, uint32_t) { m.hu(0x80169B3C) = 1; };
    EXPECT_EQ(c.run_to_exit(func_80038A48), "func_8005A69C");
    EXPECT_EQ(m.hu(kPhase), 1);
    EXPECT_EQ(m.hu(0x802575EC), 1);
    EXPECT_EQ(m.hu(kHealth1), 100);
    EXPECT_TRUE(fakes().calls_of("func_8006D2FC").empty());
    EXPECT_TRUE(digits.empty());
}

TEST_F(FightRunner, ClockUnitLasts33TicksOr66ForTeamKinds) {
    struct Case { uint16_t kind; uint64_t knock_out; uint64_t seen; int32_t shown; };
    const Case cases[] = {
        {0, 100, 102, 96},  // seen at the next 3-tick step; three units gone
        {2, 33, 33, 99},    // the unit's last step: the digit is not lowered yet
        {1, 100, 102, 98},
        {4, 67, 69, 98},
        {0, 1, 3, 99},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(0x8015D610) = k.kind;
        knock_out_at(k.knock_out);
        EXPECT_EQ(c.call(func_80038C94), 1u) << k.kind << " " << k.knock_out;
        EXPECT_EQ(fakes().ticks, k.seen) << k.kind << " " << k.knock_out;
        EXPECT_EQ(10 * m.h(kTens) + m.h(kUnits), k.shown) << k.kind << " " << k.knock_out;
        EXPECT_EQ(fakes().calls_of("func_8006D19C").size(), 1u);
    }
}

TEST_F(FightRunner, TimeOverAfter99UnitsWithSoundsFrom19Down) {
    EXPECT_EQ(c.call(func_80038C94), 3u);
    EXPECT_EQ(fakes().ticks, 99u * 33u);
    EXPECT_EQ(m.h(kTens), 0);
    EXPECT_EQ(m.h(kUnits), 0);
    std::vector<int32_t> want;
    for (int32_t v = 19; v >= 0; --v) {
        want.push_back(v);
    }
    EXPECT_EQ(sounds, want);
    for (const FakeCall& f : fakes().calls_of("func_800054A8")) {
        EXPECT_EQ(f.a[0], 23u);
        EXPECT_EQ(f.a[1], 0u);
    }
    for (const Digit& d : digits) {
        EXPECT_GE(d.value, 0);
        EXPECT_LE(d.value, 9);
        EXPECT_EQ(d.y, 23u);
        EXPECT_EQ(d.x, d.record == 0x80169B72 ? 160u : 149u);
    }
    // The two at the start, a units digit per value 99-00, nine tens changes.
    EXPECT_EQ(digits.size(), 2u + 100u + 9u);
    EXPECT_EQ(fakes().calls_of("func_8006D19C").size(), 1u);
}

TEST_F(FightRunner, TimeOverWithBothHealthsFullEndsTheMatch) {
    m.hu(kHealth1) = 166;
    m.hu(kHealth2) = 166;
    EXPECT_EQ(c.run_to_exit(func_80038C94), "process_exec");
    EXPECT_EQ(m.w(kFlow + 8), 0x800387B8u);
    EXPECT_EQ(fakes().ticks, 99u * 33u);
}

TEST_F(FightRunner, FrozenClockKeepsItsDigitsButAKnockOutEndsTheRound) {
    m.hu(0x80169FAA) = 1;
    knock_out_at(5000);
    EXPECT_EQ(c.call(func_80038C94), 1u);
    EXPECT_EQ(m.h(kTens), 9);
    EXPECT_EQ(m.h(kUnits), 9);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(fakes().ticks, 5001u);
}

TEST_F(FightRunner, ResultFromHealthsAndTheIdleRoundCheck) {
    struct Case { uint16_t h1, h2, round; const char* end; uint32_t result; };
    const Case cases[] = {
        {0, 0, 1, "returned", 2},        // both out: a draw
        {0, 50, 1, "returned", 1},
        {50, 0, 2, "returned", 0},
        {80, 80, 4, "returned", 2},
        {166, 165, 4, "returned", 0},
        {166, 166, 1, "process_exec", 0},  // idle round: the match ends
        {50, 0, 5, "process_exec", 0},     // the fifth round
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kHealth1) = k.h1;
        m.hu(kHealth2) = k.h2;
        m.hu(0x802576A4) = k.round;
        EXPECT_EQ(c.run_to_exit(func_800390B8), k.end) << k.h1 << " " << k.h2 << " " << k.round;
        EXPECT_EQ(fakes().names().front(), "func_8006D19C");
        if (std::string(k.end) == "returned") {
            EXPECT_EQ(uint32_t(c.ctx().r2), k.result);
        } else {
            EXPECT_EQ(m.w(kFlow + 8), 0x800387B8u);
        }
    }
}

TEST_F(FightRunner, AccountingAddsRoundsToTheWinner) {
    struct Case { uint32_t result; uint16_t h1, h2; uint16_t winner, rounds1, rounds2, since1, since2; bool markers; };
    // Rounds won start at 0 and 1, rounds since entering at 3 and 4, winner 9.
    const Case cases[] = {
        {0, 50, 20, 1, 1, 1, 4, 4, true},
        {1, 50, 20, 2, 0, 2, 3, 5, true},
        {2, 0, 0, 9, 0, 1, 3, 4, false},   // a draw adds to neither side
        {3, 20, 50, 2, 0, 2, 3, 5, true},  // time over: decided by the healths
        {3, 60, 60, 9, 0, 1, 3, 4, false},
        {0x10001, 50, 20, 2, 0, 2, 3, 5, true},  // only the low 16 bits count
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kHealth1) = k.h1;
        m.hu(kHealth2) = k.h2;
        m.hu(0x802576A8) = 9;
        m.hu(kRounds1) = 0;
        m.hu(kRounds2) = 1;
        m.hu(0x802576C8) = 3;
        m.hu(0x802576CC) = 4;
        m.hu(0x8025762C) = 0;
        c.call(func_80038ED4, {k.result});
        EXPECT_EQ(m.hu(0x802576A8), k.winner) << k.result;
        EXPECT_EQ(m.hu(kRounds1), k.rounds1) << k.result;
        EXPECT_EQ(m.hu(kRounds2), k.rounds2) << k.result;
        EXPECT_EQ(m.hu(0x802576C8), k.since1) << k.result;
        EXPECT_EQ(m.hu(0x802576CC), k.since2) << k.result;
        EXPECT_EQ(fakes().calls_of("func_80003520").size(), k.markers ? 1u : 0u) << k.result;
        EXPECT_EQ(fakes().calls_of("func_8003A640").size(), k.result == 3 ? 1u : 0u);
        EXPECT_EQ(m.hu(0x8025762C), k.result == 3 ? 1 : 0);
    }
}

// A one-player game from the select menu (no ladder, player 2's choice the
// selection's 0xFFFF) with the preset starts' tables laid out as the game's:
// the first holds one opponent and its end, the next begins 4 bytes on. The
// computer side takes that opponent; a won match (the human's second round)
// does not end the game in the closing sequence, and the next match is
// against the same opponent; a lost match is accounted as any.
TEST_F(FightRunner, SelectMenuGameFightsTheFirstTablesOpponentWithoutALadder) {
    for (uint32_t result : {0u, 1u}) {
        SetUp();
        const uint16_t tables[] = {5, 0xFFFF, 2, 3, 4, 0xFFFF};
        for (uint32_t i = 0; i < 6; ++i) {
            m.hu(0x800A623C + 2 * i) = tables[i];
        }
        m.hu(0x80169938) = 1;
        m.hu(0x80169BD0) = 0;
        m.hu(0x80169C20) = 0xFFFF;
        m.w(0x802576AC) = 0;
        m.hu(kPhase) = 2;
        EXPECT_EQ(c.call(func_8003A0E0), 0x4000u);
        EXPECT_EQ(m.hu(0x80169C20), 5);
        m.hu(kRounds1) = 1;
        m.hu(kRounds2) = 1;
        EXPECT_EQ(c.run_to_exit(func_80038ED4, {result}), "returned") << result;
        EXPECT_EQ(m.hu(kPhase), 2);
        EXPECT_EQ(m.hu(result == 0 ? kRounds1 : kRounds2), 2);
        EXPECT_EQ(m.w(0x802576AC), 0u);
        EXPECT_EQ(c.call(func_8003A0E0), 0x4000u);
        EXPECT_EQ(m.hu(0x80169C20), 5);
    }
}

TEST_F(FightRunner, HumansSecondRoundAgainstTheLastOpponentEndsTheLadder) {
    m.hu(0x80400000) = 3;
    m.hu(0x80400002) = 4;
    m.hu(0x80400004) = 0xFFFF;
    struct Case { uint16_t s1, s2, position, result, rounds1; const char* end; };
    const Case cases[] = {
        {1, 0, 1, 0, 1, "process_exec"},
        {1, 0, 0, 0, 1, "returned"},  // an opponent is left
        {1, 0, 1, 0, 0, "returned"},  // only the first round
        {1, 1, 1, 0, 1, "returned"},  // two humans
        {0, 1, 1, 0, 1, "returned"},  // the computer side won
        {0, 1, 1, 1, 1, "process_exec"},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(0x80169938) = k.s1;
        m.hu(0x80169BD0) = k.s2;
        m.w(0x802576AC) = 0x80400000;
        m.hu(0x802576B4) = k.position;
        m.hu(kRounds1) = k.rounds1;
        m.hu(kRounds2) = k.rounds1;
        m.hu(kPhase) = 2;
        EXPECT_EQ(c.run_to_exit(func_80038ED4, {k.result}), k.end) << k.s1 << k.s2 << k.position << k.rounds1;
        if (std::string(k.end) == "process_exec") {
            EXPECT_EQ(m.w(kFlow + 8), 0x80033988u);
            EXPECT_EQ(m.hu(kPhase), 11);
            EXPECT_EQ(m.w(0x802576AC), 0u);
            EXPECT_EQ(m.h(0x8016991C), 5);
        } else {
            EXPECT_EQ(m.hu(kPhase), 2);
        }
    }
}

}  // namespace
