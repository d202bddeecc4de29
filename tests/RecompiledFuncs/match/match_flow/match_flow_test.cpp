// The flow process's steps of a one-on-one match against fakes of the fight
// runner (rounds with scripted results, accounted as its text says), the
// screens and the window, with the real player queries and ladder steps.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "ladder_fixture.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(func_80031314)
ZRV_FAKE(func_80039784)
ZRV_FAKE(func_80006720)
ZRV_FAKE(func_80039CFC)
ZRV_FAKE(func_800388EC)
ZRV_FAKE(func_80038A48)
ZRV_FAKE(func_800394D4)
ZRV_FAKE(func_80039434)
ZRV_FAKE(func_80038C94)
ZRV_FAKE(func_80038ED4)
ZRV_FAKE(func_8003A370)
ZRV_FAKE(func_80003238)
ZRV_FAKE(func_80010160)
ZRV_FAKE(func_8003A568)
ZRV_FAKE(func_80039650)
ZRV_FAKE(func_80030DA0)
ZRV_FAKE(func_80039690)
ZRV_FAKE(func_80032550)
ZRV_FAKE_NORETURN(process_exec)

[[noreturn]] void pause_self(uint8_t*) {
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

constexpr uint32_t kFlow = process_record(7);
constexpr uint32_t kState1 = 0x80169938, kState2 = 0x80169BD0;
constexpr uint32_t kRounds1 = 0x801699B8, kRounds2 = 0x80169C8A;
constexpr uint32_t kLastRound = 0x80169ADC;
constexpr uint32_t kContinues = 0x8016991C;
constexpr uint32_t kLadder = 0x802576AC, kLadderPos = 0x802576B4;
constexpr uint32_t kFighter1 = process_record(1), kFighter2 = process_record(2);

class MatchFlow : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kFlow;
        m.w(0x80169958) = kFighter1;
        m.w(0x80169C08) = kFighter2;
        m.hu(0x8014C3D6) = 3;
        // The round's accounting as its text says: a win adds a round.
        fakes().on("func_80038ED4", [this](uint8_t*, zrv_context* ctx) {
            const uint16_t r = uint16_t(ctx->r4);
            if (r == 0 || r == 1) {
                m.hu(0x802576A8) = r + 1;
                m.hu(r == 0 ? kRounds1 : kRounds2) += 1;
            }
        });
    }
    void players(uint16_t s1, uint16_t s2) {
        m.hu(kState1) = s1;
        m.hu(kState2) = s2;
    }
    void ladder(std::initializer_list<uint16_t> entries, uint16_t position) { write_ladder(m, entries, position); }
    void group(uint32_t g, std::initializer_list<uint16_t> members) { write_group(m, g, members); }
    // The step run to its restart: the entry it continues at.
    uint32_t step(zrv_func_t* f) {
        EXPECT_EQ(c.run_to_exit(f), "process_exec");
        EXPECT_EQ(fakes().calls_of("process_exec").back().a[0], kFlow + 8);
        EXPECT_EQ(m.w(kFlow + 12), kFlow + 0x3A0);
        return m.w(kFlow + 8);
    }
    std::vector<std::string> names_without(std::initializer_list<const char*> skip) const {
        std::vector<std::string> out;
        for (const std::string& n : fakes().names()) {
            if (std::find(skip.begin(), skip.end(), n) == skip.end()) {
                out.push_back(n);
            }
        }
        return out;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(MatchFlow, MatchStartCountsAContinueForOnePlayer) {
    struct Case { uint16_t unlimited, s1, s2; int16_t before, after; };
    const Case cases[] = {
        {0, 1, 0, 3, 2}, {0, 0, 1, 1, 0}, {0, 1, 0, 0, 0},  // never below 0
        {1, 1, 0, 3, 3}, {1, 1, 0, 0, 0},                   // unlimited: unchanged
        {0, 1, 1, 3, 3}, {0, 2, 3, 3, 3},                   // not one player
        {1, 1, 1, -4, 0},                                   // a negative count becomes 0
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(0x8016991E) = k.unlimited;
        players(k.s1, k.s2);
        m.h(kContinues) = k.before;
        m.hu(0x8012C640) = 5;
        EXPECT_EQ(step(func_800372EC), 0x800373C8u);
        EXPECT_EQ(m.h(kContinues), k.after) << k.unlimited << k.s1 << k.s2 << k.before;
        EXPECT_EQ(m.hu(kFlow + proc::kKind), 7);
        EXPECT_EQ(m.hu(0x80169924), 4);
        EXPECT_EQ(m.hu(0x80169920), 0xFFFF);
        EXPECT_EQ(m.hu(0x8012C640), 0);
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80031314", "func_80039784", "func_80006720",
                                                             "process_exec"}));
    }
}

TEST_F(MatchFlow, GoesOnOnlyWhileSomebodyPlaysAtTheKindsFlow) {
    const std::tuple<uint16_t, uint16_t, uint32_t> cases[] = {
        {0, 0, 0x800387B8}, {2, 3, 0x800387B8}, {1, 0, 0x8003745C}, {0, 1, 0x8003745C}};
    for (auto [s1, s2, next] : cases) {
        SetUp();
        players(s1, s2);
        EXPECT_EQ(step(func_800373C8), next);
    }
    for (uint16_t kind : {0, 1, 2, 4}) {
        SetUp();
        m.w(0x800A758C + 4 * kind) = 0x80037000 + kind;
        m.hu(0x8015D610) = kind;
        EXPECT_EQ(step(func_8003745C), 0x80037000u + kind);
    }
}

TEST_F(MatchFlow, OpeningTakesTheLadderOpponentAndPlaysARound) {
    // Nobody plays: the match is over.
    players(0, 2);
    EXPECT_EQ(step(func_800374BC), 0x800387B8u);

    // One player whose ladder is finished: over, with phase 7.
    SetUp();
    players(1, 0);
    ladder({3, 0xFFFF}, 1);
    EXPECT_EQ(step(func_800374BC), 0x800387B8u);
    EXPECT_EQ(m.hu(0x80169924), 7);
    EXPECT_TRUE(fakes().calls_of("func_80038A48").empty());

    // The next opponent comes in on the computer side and a round is played.
    SetUp();
    players(0, 1);
    ladder({3, 0xFFFF}, 0);
    m.hu(0x802576A4) = 0;
    m.hu(0x80169922) = 4;
    fakes().script("func_80038A48", {1});
    fakes().on("func_80038A48", [this](uint8_t*, zrv_context*) { EXPECT_EQ(m.hu(0x80169A1C), 1); });
    EXPECT_EQ(step(func_800374BC), 0x80037684u);
    EXPECT_EQ(m.hu(0x8016997C), 3);
    EXPECT_EQ(m.hu(kLastRound), 1);
    EXPECT_EQ(m.hu(0x80169922), 0);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80032550", "func_80039CFC", "func_800388EC",
                                                         "func_80038A48", "process_exec"}));
    for (uint32_t a : {0x80169BD8u, 0x8016993Au, 0x80169BE0u, 0x8016993Cu}) {
        EXPECT_EQ(m.hu(a), 0xFFFF);
    }

    // One player from the select menu: no ladder, player 2 never joined
    // (its choice 0xFFFF). The computer side fights the first fight table's
    // opponent, never character 0xFFFF, and the game has no ladder.
    SetUp();
    players(1, 0);
    m.w(kLadder) = 0;
    m.hu(0x80169C20) = 0xFFFF;
    m.hu(0x800A623C) = 5;
    m.hu(0x800A623E) = 0xFFFF;
    EXPECT_EQ(step(func_800374BC), 0x80037684u);
    EXPECT_EQ(m.hu(0x80169C20), 5);
    EXPECT_EQ(m.w(kLadder), 0u);

    // Two players from the second round on: no intro, no ladder; the round
    // left a routine to continue at.
    SetUp();
    players(1, 1);
    m.hu(0x802576A4) = 1;
    m.hu(0x80169BD8) = 7;
    fakes().on("func_80038A48", [this](uint8_t*, zrv_context*) { m.w(0x80169A7C) = 0x80070598; });
    EXPECT_EQ(step(func_800374BC), 0x80070598u);
    EXPECT_EQ(m.hu(0x80169BD8), 7);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80039CFC", "func_80038A48", "process_exec"}));
}

TEST_F(MatchFlow, GroupMembersComeInOnTheLosingSideUntilTheGroupEnds) {
    struct Case { uint16_t s1, s2; std::initializer_list<uint32_t> results; std::vector<uint32_t> tagged; uint16_t last; };
    const Case cases[] = {
        {1, 0, {0, 0}, {13, 14}, 0},  // the human beats every member: the group ends
        {1, 0, {1}, {13}, 1},         // the human loses to the second member
        {0, 1, {1, 0}, {13, 14}, 0},  // player 2 is the human: its wins are 1
        {0, 1, {0}, {13}, 0},
    };
    for (const Case& k : cases) {
        SetUp();
        players(k.s1, k.s2);
        group(1, {12, 13, 14, 0xFFFF});
        ladder({0x81, 0xFFFF}, 0);
        m.w(kFlow + 0x3C4) = 9;
        const bool human1 = k.s1 == 1;
        fakes().script("func_80038A48", {human1 ? 0u : 1u});
        for (uint32_t r : k.results) {
            fakes().script("func_80038C94", {r});
        }
        EXPECT_EQ(step(func_800374BC), 0x80037684u);
        EXPECT_EQ(m.hu(human1 ? 0x80169C20 : 0x8016997C), 12);  // the group's first member opened
        std::vector<uint32_t> tagged;
        for (const FakeCall& f : fakes().calls_of("func_800394D4")) {
            EXPECT_EQ(f.a[0], human1 ? kFighter2 : kFighter1);
            tagged.push_back(f.a[1]);
        }
        EXPECT_EQ(tagged, k.tagged);
        for (const FakeCall& f : fakes().calls_of("func_80039434")) {
            EXPECT_EQ(f.a[0], human1 ? 0x80169C60u : 0x8016998Cu);
        }
        EXPECT_EQ(m.hu(kLastRound), k.last);
        EXPECT_EQ(m.w(kFlow + 0x448), human1 ? 0u : 1u);
    }
}

TEST_F(MatchFlow, RoundWithoutAWinnerYetGoesToTheNextRound) {
    players(1, 1);
    m.hu(kLastRound) = 2;  // a draw
    m.hu(0x80169A1C) = 1;
    EXPECT_EQ(step(func_80037684), 0x8003745Cu);
    EXPECT_EQ(m.hu(0x80169A1C), 0);
    EXPECT_EQ(m.hu(0x8025762C), 1);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80038ED4", "func_80010160", "process_exec"}));
    EXPECT_EQ(fakes().calls[0].a[0], 2u);
}

TEST_F(MatchFlow, DecidedMatchEndsAndTheNextBegins) {
    struct Case { uint16_t kind; int16_t tens, units; uint32_t next; bool window; };
    const Case cases[] = {
        {0, 3, 0, 0x800373C8, true},
        {0, 0, 0, 0x800373C8, false},  // won at time over: no window
        {1, 0, 4, 0x80037904, true},
        {4, 5, 5, 0x80037904, true},
    };
    for (const Case& k : cases) {
        SetUp();
        players(1, 1);
        m.w(kLadder) = 0;
        m.hu(0x8015D610) = k.kind;
        m.h(0x8014C3D6) = k.tens;
        m.h(0x8014C3D8) = k.units;
        m.hu(kRounds1) = 1;
        m.hu(kLastRound) = 0;
        m.hu(0x8016998C) = 30;
        // The window sets the winner code 3; it is given back from the healths.
        fakes().on("func_8003A370", [this](uint8_t*, zrv_context*) { m.hu(0x802576A8) = 3; });
        m.hu(0x802576C0) = 2;
        EXPECT_EQ(step(func_80037684), k.next) << k.kind;
        std::vector<std::string> want = {"func_80038ED4", "func_80003238"};
        if (k.window) {
            want.push_back("func_8003A370");
        }
        want.insert(want.end(), {"func_80010160", "func_8003A568", "func_80039650", "func_80030DA0",
                                 "func_80039690", "process_exec"});
        EXPECT_EQ(fakes().names(), want) << k.kind;
        EXPECT_EQ(m.hu(0x802576C0), 3);               // the winner's streak
        EXPECT_EQ(m.hu(0x802576A8), 1);
        EXPECT_EQ(m.hu(kState2), 2);                   // the loser may come back
        EXPECT_EQ(m.w(kFlow + 0x424), k.kind);
        EXPECT_EQ(m.hu(0x8015D610), 0);
    }
}

TEST_F(MatchFlow, OnePlayerMatchEndsWithoutContinuesOrAtTheLaddersEnd) {
    // The human lost with no continue left: the streak check, then over.
    players(1, 0);
    m.hu(kLastRound) = 1;
    m.hu(kRounds2) = 1;
    m.h(kContinues) = 0;
    EXPECT_EQ(step(func_80037684), 0x800387B8u);
    EXPECT_EQ(m.hu(kState1), 2);
    EXPECT_EQ(names_without({"func_80003238", "func_8003A370", "func_80010160", "func_8003A568"}),
              (std::vector<std::string>{"func_80038ED4", "func_80039650", "process_exec"}));

    // With a continue left the after-match screen runs and the match goes on.
    SetUp();
    players(1, 0);
    m.hu(kLastRound) = 1;
    m.hu(kRounds2) = 1;
    m.h(kContinues) = 2;
    m.w(kLadder) = 0;
    EXPECT_EQ(step(func_80037684), 0x800373C8u);
    EXPECT_TRUE(fakes().calls_of("func_80039690").empty());  // one player: no streak screen

    // The human won against the ladder's last entry: over.
    SetUp();
    players(1, 0);
    ladder({3, 0xFFFF}, 1);
    m.hu(kLastRound) = 0;
    m.hu(kRounds1) = 1;
    EXPECT_EQ(step(func_80037684), 0x800387B8u);
}

TEST_F(MatchFlow, BothPlayersReEnterForANewMatch) {
    for (uint32_t a : {0x802576C4u, 0x802576C0u, 0x802576CCu, 0x802576C8u}) {
        m.hu(a) = 4;
    }
    players(2, 1);
    EXPECT_EQ(step(func_80037904), 0x800372ECu);
    for (uint32_t a : {0x802576C4u, 0x802576C0u, 0x802576CCu, 0x802576C8u}) {
        EXPECT_EQ(m.hu(a), 0);
    }
    EXPECT_EQ(m.hu(kState1), 3);
    EXPECT_EQ(m.hu(kState2), 3);
}

TEST_F(MatchFlow, BestOfThreePlaysUntilASideHasTwoRounds) {
    players(1, 1);
    m.w(kLadder) = 0;
    m.hu(0x8016998C) = 40;
    fakes().script("func_80038A48", {0, 2, 1, 0});
    c.call(func_8003849C);
    EXPECT_EQ(fakes().calls_of("func_80038A48").size(), 4u);
    EXPECT_EQ(fakes().calls_of("func_80010160").size(), 4u);
    EXPECT_EQ(fakes().calls_of("func_8003A370").size(), 1u);
    EXPECT_EQ(m.hu(kRounds1), 2);
    EXPECT_EQ(m.hu(kRounds2), 1);
    EXPECT_EQ(m.hu(0x802576A8), 1);
    EXPECT_EQ(m.hu(0x80169A1C), 0);
    std::vector<uint32_t> accounted;
    for (const FakeCall& f : fakes().calls_of("func_80038ED4")) {
        accounted.push_back(f.a[0]);
    }
    EXPECT_EQ(accounted, (std::vector<uint32_t>{0, 2, 1, 0}));
}

}  // namespace
