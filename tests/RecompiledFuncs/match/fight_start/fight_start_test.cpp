// Fight start: the round's number sound and text, the hidden encounter's
// chance, the counter events only at a match opening between two players
// with the states kept, and the streak screen for the loser only.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Each routine runs against scripted fakes of its callees, and the tests then read the fakes' call
// log and the emulated memory. Tables drive the cases, and every case calls SetUp again, so call
// counts, tick totals and sound lists belong to that case alone. The memory itself lasts for the
// whole test, so each case writes the halfwords it depends on before the call.
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80004650)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8003B6AC)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE(func_8003A09C)
ZRV_FAKE(func_8003B498)
ZRV_FAKE(func_8003B5D4)
ZRV_FAKE(func_8003B518)
ZRV_FAKE(func_8006D380)
ZRV_FAKE(func_8005B7A0)
ZRV_FAKE(func_8005A910)

extern "C" void trace_match_check(uint8_t*) {
    // Logged in the same list as the fakes, so its place among their calls can be checked.
    kit::fakes().calls.push_back({"trace_match_check", {0, 0, 0, 0}, {0, 0}});
}

namespace {

constexpr uint32_t kState1 = 0x80169938, kState2 = 0x80169BD0, kRound = 0x802576A4, kCounter = 0x802576BC;
constexpr uint32_t kTrigger = 0x80169920, kWon1 = 0x801699B8, kKind = 0x8015D610, kPhase = 0x80169924;
constexpr uint32_t kChar1 = 0x8016997C, kChar2 = 0x80169C20, kTextList = 0x80156A78;
constexpr uint32_t kStreak1 = 0x802576C0, kStreak2 = 0x802576C4;
const uint32_t kProc = process_record(6);

class FightStart : public testing::Test {
protected:
    // Also called by the tests at the top of each case; it empties the log but leaves the memory
    // as the last case left it.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
    }
    // Collects the first argument of each sound call in call order, and checks on the way that the
    // second is 0.
    std::vector<uint32_t> sounds() const {
        std::vector<uint32_t> out;
        for (const FakeCall& s : fakes().calls_of("func_800054A8")) {
            out.push_back(s.a[0]);
            EXPECT_EQ(s.a[1], 0u);
        }
        return out;
    }
    GameMemory m;
    // Must stay below m: members are built in declaration order and this one takes m.
    Caller c{m};
};

TEST_F(FightStart, TheRoundAnnouncementPlaysTheNumberSoundUpToRound4) {
    for (uint16_t round = 0; round <= 6; ++round) {
        SetUp();
        const uint32_t a = object_record(1), b = object_record(2);
        write_object_list(m, kTextList, {a, b});
        // One object holds the value the routine looks for, 2049, and the other holds 256, which
        // has to come through unchanged.
        m.hu(a + 0x30) = 2049;
        m.hu(b + 0x30) = 256;
        m.hu(kRound) = round;
        c.call(func_80039C54);
        // Round 4 gives 16 + 4 = 20; rounds 5 and 6 must give no sound at all.
        EXPECT_EQ(sounds(), round < 5 ? std::vector<uint32_t>{16u + round} : std::vector<uint32_t>{}) << round;
        EXPECT_EQ(fakes().calls_of("func_80004650")[0].a[0], 0x800B41FCu);
        EXPECT_EQ(m.hu(a + 0x30), 2560);
        EXPECT_EQ(m.hu(b + 0x30), 256);
        EXPECT_EQ(fakes().ticks, 48u);
        const auto removed = fakes().calls_of("func_8006D45C");
        ASSERT_EQ(removed.size(), 2u);
        // The removal calls are faked, so both objects survive and the change from 2049 to 2560
        // can still be read above. The order matters here: 2560 goes first, then 2049 with the
        // mask 0xFFFF.
        EXPECT_EQ(removed[0].a[0], 2560u);
        EXPECT_EQ(removed[1].a[0], 2049u);
        EXPECT_EQ(removed[1].a[1], 0xFFFFu);
    }
}

TEST_F(FightStart, TheHiddenEncounterHasItsChanceOnlyBeforeTheFirstRound) {
    struct Case {
        const char* name;
        uint16_t round, kind, phase, c1, c2;
        uint32_t chance;
        bool asked, hidden;
    };
    // The first row meets every condition, and the rows from the third on each break one of them.
    // Those keep the answer 0x8000, so a condition that was ignored would show up as an encounter.
    // In the second row, 0x4000 shows that a nonzero answer is not enough.
    const Case cases[] = {
        {"drawn", 1, 0, 2, 5, 6, 0x8000, true, true},
        {"not drawn", 1, 0, 2, 5, 6, 0x4000, true, false},
        {"second round", 2, 0, 2, 5, 6, 0x8000, false, false},
        {"bracket", 1, 4, 2, 5, 6, 0x8000, false, false},
        {"title phase", 1, 0, 1, 5, 6, 0x8000, false, false},
        {"character 30", 1, 0, 2, 30, 6, 0x8000, false, false},
        {"character 31", 1, 0, 2, 5, 31, 0x8000, false, false},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kRound) = k.round;
        m.hu(kKind) = k.kind;
        m.hu(kPhase) = k.phase;
        m.hu(kChar1) = k.c1;
        m.hu(kChar2) = k.c2;
        fakes().script("func_8006E50C", {k.chance});
        // The routine ends in a call that doesn't return, so it is run up to that exit.
        EXPECT_EQ(c.run_to_exit(func_80039B78), "func_8005A69C") << k.name;
        const auto asked = fakes().calls_of("func_8006E50C");
        EXPECT_EQ(asked.size(), k.asked ? 1u : 0u) << k.name;
        // With no call in the log there is no element 0 to read.
        if (k.asked) {
            EXPECT_EQ(asked[0].a[0], 40u);
        }
        EXPECT_EQ(fakes().calls_of("func_8003B6AC").size(), k.hidden ? 1u : 0u) << k.name;
        const auto made = fakes().calls_of("func_8002A820");
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0].a[0], 19u);
        EXPECT_EQ(made[1].a[0], 11u);
        EXPECT_EQ(fakes().ticks, 48u + 16 + 32) << k.name;
        // The last sound is 16 in every case, even with the round at 1 or 2, where 16 + round
        // would be 17 or 18.
        EXPECT_EQ(sounds().back(), 16u) << k.name;
    }
}

TEST_F(FightStart, CounterEventsFireAtAMatchOpeningBetweenTwoPlayers) {
    struct Case {
        const char* name;
        uint16_t counter, round, trigger, won1;
        uint32_t playing;
        std::vector<std::string> starts;
    };
    // A counter event needs round 0 and two players, while the trigger also works in round 3. With
    // one player a set trigger starts nothing. When both apply, the counter's event comes first.
    const Case cases[] = {
        {"counter 100", 100, 0, 0, 0, 2, {"func_8003B498"}},
        {"counter 50", 50, 0, 0, 0, 2, {"func_8003B5D4"}},
        {"counter 100 later in the match", 100, 1, 0, 0, 2, {}},
        {"counter 100 with one player", 100, 0, 1, 0, 1, {}},
        {"other counter", 99, 0, 0, 0, 2, {}},
        {"trigger", 7, 3, 1, 0, 2, {"func_8003B518"}},
        {"counter 50 and trigger", 50, 0, 1, 1, 2, {"func_8003B5D4", "func_8003B518"}},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kCounter) = k.counter;
        m.hu(kRound) = k.round;
        m.hu(kTrigger) = k.trigger;
        m.hu(kWon1) = k.won1;
        m.hu(kState1) = 1;
        m.hu(kState2) = 1;
        fakes().script("func_8003A09C", {k.playing});
        // A special mode changes the states; they come back afterwards.
        for (const char* start : {"func_8003B498", "func_8003B5D4", "func_8003B518"}) {
            // The values differ from the 1 set above, so finding 1 in both states after the call
            // shows that they were put back.
            fakes().on(start, [this](uint8_t*, zrv_context*) {
                m.hu(kState1) = 9;
                m.hu(kState2) = 8;
            });
        }
        c.call(func_80039CFC);
        std::vector<std::string> starts;
        for (const std::string& n : fakes().names()) {
            if (n == "func_8003B498" || n == "func_8003B5D4" || n == "func_8003B518") {
                starts.push_back(n);
            }
        }
        EXPECT_EQ(fakes().names().front(), "trace_match_check") << k.name;
        EXPECT_EQ(starts, k.starts) << k.name;
        EXPECT_EQ(fakes().calls_of("func_8006D380").size(), k.starts.size()) << k.name;
        EXPECT_EQ(m.hu(kState1), 1) << k.name;
        EXPECT_EQ(m.hu(kState2), 1) << k.name;
        EXPECT_EQ(m.hu(kCounter), k.counter) << k.name;
        const auto one = fakes().calls_of("func_8003B518");
        if (!one.empty()) {
            // The trigger is used up only when its event runs; with one player it stays 1.
            EXPECT_EQ(m.hu(kTrigger), 0) << k.name;
            // The argument is 1 unless kWon1 is 1: the "trigger" row has 0 there and expects 1,
            // the last row has 1 and expects 0.
            EXPECT_EQ(one[0].a[0], k.won1 != 1 ? 1u : 0u) << k.name;
            EXPECT_EQ(one[0].a[1], 0u) << k.name;
        } else {
            EXPECT_EQ(m.hu(kTrigger), k.trigger) << k.name;
        }
    }
}

TEST_F(FightStart, TheStreakScreenIsForTheLoserOnly) {
    struct Case {
        const char* name;
        uint16_t s1, s2;
        std::vector<uint32_t> answers;  // of func_8005B7A0, in order
        std::vector<uint32_t> tested;   // the streaks asked about
        int side;                       // -1: no screen
    };
    // A side in state 2 has its own streak tested, and the other side's is not asked about. With
    // both in state 1, player 1 is asked first and player 2 only if that answer falls short:
    // 0x4000 then 0x8000 gives side 1, while 0x8000 at once stops after streak 11.
    const Case cases[] = {
        {"player 2 lost", 1, 2, {0x8000}, {22}, 1},
        {"player 1 lost", 2, 1, {0x8000}, {11}, 0},
        {"player 1 lost below the threshold", 2, 1, {0x4000}, {11}, -1},
        {"both playing, player 1 below", 1, 1, {0x4000, 0x8000}, {11, 22}, 1},
        {"both playing, player 1 at it", 1, 1, {0x8000}, {11}, 0},
        {"nobody", 0, 0, {}, {}, -1},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kState1) = k.s1;
        m.hu(kState2) = k.s2;
        m.hu(kStreak1) = 11;
        m.hu(kStreak2) = 22;
        // A filler that matches neither streak, so a later 11 or 22 must have been written by the
        // routine.
        m.w(kProc + 0x3C8) = 0x77;
        for (uint32_t a : k.answers) {
            fakes().script("func_8005B7A0", {a});
        }
        c.call(func_80039690);
        std::vector<uint32_t> tested;
        for (const FakeCall& t : fakes().calls_of("func_8005B7A0")) {
            tested.push_back(t.a[0]);
        }
        EXPECT_EQ(tested, k.tested) << k.name;
        EXPECT_EQ(fakes().calls_of("func_8005A910").size(), k.side < 0 ? 0u : 1u) << k.name;
        if (k.side >= 0) {
            EXPECT_EQ(m.hu(kProc + 0x3FA), k.side) << k.name;
            EXPECT_EQ(m.w(kProc + 0x3C8), k.side == 0 ? 11u : 22u) << k.name;
        }
    }
    // The entry asks for both states.
    for (uint16_t s1 : {0, 1}) {
        SetUp();
        m.hu(kState1) = s1;
        m.hu(kState2) = 2;
        // The answer would allow the screen both times, so its absence with s1 at 0 comes from the
        // state alone.
        fakes().script("func_8005B7A0", {0x8000});
        c.call(func_80039650);
        EXPECT_EQ(fakes().calls_of("func_8005A910").size(), s1 == 0 ? 0u : 1u) << s1;
    }
}

}  // namespace
