// Who plays, the ladder steps and the per-match counters, the computer
// level and arena, and the stage rotation with its music: the small rules
// of the match flow against fakes of the sound, text and object services.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "ladder_fixture.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks the small routines that settle who plays whom, at which level, on which stage and with
// which music. Most tests are tables: a row writes player states, winner, characters or counters
// to guest memory, runs the routines and compares what they returned or wrote. State 1 marks a
// side played by a human, and ladder, losses, computer level and arena all depend on it: with one
// such side the other belongs to the computer, with two these rules change nothing. Guest memory
// persists from row to row, so each row sets its own inputs, while calls to the outside services
// land in recording fakes.
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_80005650)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_80004220)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_8002A820)
ZRV_FAKE_SLEEP(func_8005A88C)

[[noreturn]] void pause_self(uint8_t*) {
    // No macro makes this fake, so it records its own call, and does so before the throw ends the
    // function.
    kit::fakes().calls.push_back(kit::FakeCall{"pause_self", {0, 0, 0, 0}, {0, 0}});
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

// A side counts as playing at 1; 0, 2 and 3 do not count. A playing side that loses goes to 2.
constexpr uint32_t kState1 = 0x80169938, kState2 = 0x80169BD0;
constexpr uint32_t kChar1 = 0x8016997C, kChar2 = 0x80169C20;
constexpr uint32_t kWinner = 0x802576A8;
constexpr uint32_t kLadder = 0x802576AC, kLadderPos = 0x802576B4;
constexpr uint32_t kLevel = 0x80257694, kCounter = 0x8025769C;
constexpr uint32_t kArena = 0x80257684;
constexpr uint32_t kFlow = process_record(3);

class MatchRules : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // Routines that write to the current process reach this record; the ladder step, for one,
        // clears a word at kFlow + 0x3C4.
        m.w(addr::kProcessCurrent) = kFlow;
    }
    void players(uint16_t s1, uint16_t s2) {
        m.hu(kState1) = s1;
        m.hu(kState2) = s2;
    }
    void ladder(std::initializer_list<uint16_t> entries, uint16_t position) { write_ladder(m, entries, position); }
    void group(uint32_t g, std::initializer_list<uint16_t> members) { write_group(m, g, members); }
    GameMemory m;
    Caller c{m};
};

TEST_F(MatchRules, CountsOnlyPlayingPlayersAndTellsTheSinglePlayer) {
    struct Case { uint16_t s1, s2; uint32_t count, single; };
    // In {2, 1} only side 2 is in state 1, so the count is 1 and the single player is 2. With
    // nobody playing, as in {0, 0} or {2, 3}, the single player falls back to 1.
    const Case cases[] = {{0, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 2}, {2, 1, 1, 2}, {1, 3, 1, 1}, {2, 3, 0, 1}};
    for (const Case& k : cases) {
        players(k.s1, k.s2);
        EXPECT_EQ(c.call(func_8003A09C), k.count) << k.s1 << k.s2;
        EXPECT_EQ(c.call(func_8003A1E8), k.single) << k.s1 << k.s2;
        // The result is the address of the opposite side's character: player 1 alone gives kChar2,
        // where the ladder step then writes the computer's character.
        EXPECT_EQ(c.call(func_8003A144), k.single == 1 ? 0x80169C20 : 0x8016997C);
    }
}

TEST_F(MatchRules, BothPlayingParksTheAskerInTheIdleTrap) {
    players(1, 1);
    testing::internal::CaptureStderr();
    // With two humans there is no single player to name, so the call does not return and has to be
    // run with run_to_exit.
    EXPECT_EQ(c.run_to_exit(func_8003A1E8), "pause_self");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("func_8003A1E8"), std::string::npos);
}

// The step answers 0x4000 while there is an opponent to fight and 0x8000 once the ladder has run
// out.
TEST_F(MatchRules, LadderStepsTakeCharactersGroupsAndTheEnd) {
    players(1, 0);
    m.hu(kChar2) = 3;
    m.w(kLadder) = 0;
    EXPECT_EQ(c.call(func_8003A17C), 0u);
    EXPECT_EQ(c.call(func_8003A0E0), 0x4000u);  // no ladder: characters stay
    EXPECT_EQ(m.hu(kChar2), 3);
    // No ladder and no computer character (a side that never joined): the
    // computer side takes the first preset start's first opponent, and the
    // game stays without a ladder.
    m.hu(0x800A623C) = 9;
    m.hu(0x800A623E) = 0xFFFF;
    m.hu(kLadderPos) = 4;
    m.hu(kChar2) = 0xFFFF;
    EXPECT_EQ(c.call(func_8003A0E0), 0x4000u);
    EXPECT_EQ(m.hu(kChar2), 9);
    EXPECT_EQ(m.w(kLadder), 0u);
    EXPECT_EQ(m.hu(kLadderPos), 4);

    // An entry with bit 7 set names a group by its low seven bits, so 0x81 leads to group 1. The
    // low seven bits of the end mark 0xFFFF are 0x7F, and that group is laid out here as an empty
    // list.
    group(1, {12, 13, 0xFFFF});
    group(0x7F, {0xFFFF});
    ladder({7, 0x81, 0xFFFF}, 0);
    EXPECT_EQ(c.call(func_8003A0E0), 0x4000u);
    EXPECT_EQ(m.hu(kChar2), 7);
    // Set to 5 so that the 0 checked below can only come from the group step.
    m.w(kFlow + 0x3C4) = 5;
    m.hu(kLadderPos) = 1;
    EXPECT_EQ(c.call(func_8003A0E0), 0x4000u);
    EXPECT_EQ(m.hu(kChar2), 12);  // the group's first member
    EXPECT_EQ(m.w(kFlow + 0x3C4), 0u);
    players(0, 1);
    m.hu(kLadderPos) = 0;
    EXPECT_EQ(c.call(func_8003A0E0), 0x4000u);
    EXPECT_EQ(m.hu(kChar1), 7);  // player 2 plays: the computer is player 1
    m.hu(kLadderPos) = 2;
    EXPECT_EQ(c.call(func_8003A0E0), 0x8000u);
}

// A winner's streak grows if that side is playing and is cleared if not. A loser goes to state 2
// only if it was playing. The ladder position moves when a lone human wins, the loss count when a
// lone human loses. In the last row side 1 wins in state 2: its streak falls from 4 to 0, side 2
// goes from 1 to 2 and the losses from 1 to 2.
TEST_F(MatchRules, WinnersStreakLoserStateAndLadderPosition) {
    struct Case { uint16_t winner, s1, s2; uint16_t streak1, streak2, out1, out2, pos, losses; };
    // Streaks start at 4 and 6, position 2, losses 1.
    const Case cases[] = {
        {1, 1, 0, 5, 6, 1, 0, 3, 1},  // the human beat the computer
        {2, 1, 0, 4, 0, 2, 0, 2, 2},  // the computer won: its streak clears, a loss
        {2, 1, 1, 4, 7, 2, 1, 2, 1},  // two humans: the ladder is left alone
        {1, 2, 1, 0, 6, 2, 2, 2, 2},  // the winner does not play: cleared, the human lost
    };
    for (const Case& k : cases) {
        m.hu(kWinner) = k.winner;
        players(k.s1, k.s2);
        m.hu(0x802576C0) = 4;
        m.hu(0x802576C4) = 6;
        m.hu(kLadderPos) = 2;
        m.hu(0x8014C330) = 1;
        // The three routines work on the same memory one after another, and the checks see only
        // their combined result.
        c.call(func_8003A240);
        c.call(func_8003A79C);
        c.call(func_8003A600);
        EXPECT_EQ(m.hu(0x802576C0), k.streak1) << k.winner << k.s1 << k.s2;
        EXPECT_EQ(m.hu(0x802576C4), k.streak2);
        EXPECT_EQ(m.hu(kState1), k.out1);
        EXPECT_EQ(m.hu(kState2), k.out2);
        EXPECT_EQ(m.hu(kLadderPos), k.pos);
        EXPECT_EQ(m.hu(0x8014C330), k.losses);
    }
}

TEST_F(MatchRules, LadderResetAndDifficultySetting) {
    ladder({1, 0xFFFF}, 1);
    m.h(kCounter) = 3;
    c.call(func_8003A770);
    EXPECT_EQ(m.w(kLadder), 0u);
    EXPECT_EQ(m.hu(kLadderPos), 0);
    EXPECT_EQ(m.h(kCounter), 0);
    EXPECT_EQ(m.h(0x8016991C), 5);
    // Settings 0 to 3 pass through and larger ones become 1. A negative one is not replaced: -1
    // comes back as the unsigned halfword 0xFFFF.
    const std::pair<int16_t, uint32_t> settings[] = {{0, 0}, {3, 3}, {4, 1}, {9, 1}, {-1, 0xFFFF}};
    for (auto [s, want] : settings) {
        m.h(0x802576BE) = s;
        EXPECT_EQ(c.call(func_8003A818), want) << s;
    }
}

TEST_F(MatchRules, LevelIsClampedToZeroToNine) {
    // Only the low 16 bits count, read as signed: 0x10005 is 5, and 0x8000 is -32768 and so clamps
    // to 0.
    const std::pair<int32_t, int16_t> cases[] = {{-1, 0}, {12, 9}, {0, 0}, {9, 9}, {4, 4}, {0x10005, 5}, {0x8000, 0}};
    for (auto [a0, want] : cases) {
        EXPECT_EQ(c.call(func_8003A9EC, {uint32_t(a0)}), uint32_t(want)) << a0;
        EXPECT_EQ(m.h(kLevel), want);
    }
}

TEST_F(MatchRules, ComputerLevelFollowsTheHumansResults) {
    // Row u = 1, column D = 2: floor 3, step 2, threshold 4 (level 8), loss limit 2.
    m.h(0x8025768C) = 1;
    m.h(0x802576BE) = 2;
    // Floors and steps are stored in rows of four halfwords, so row 1, column 2 lies 2 * 2 + 8 * 1
    // = 12 bytes in. Thresholds and their levels go up by row from their base, but loss limits go
    // down from 0x800A7698, which puts row 1 at 0x800A7696.
    m.h(0x800A7640 + 2 * 2 + 8 * 1) = 3;
    m.h(0x800A7668 + 2 * 2 + 8 * 1) = 2;
    m.h(0x800A7690 + 2 * 1) = 4;
    m.h(0x800A769C + 2 * 1) = 8;
    m.h(0x800A7698 - 2 * 1) = 2;
    struct Case { uint16_t winner, s1, s2; int16_t counter, level, want_counter, want_level; };
    // The counter rises by 1 when the human wins and falls by 1 when the human loses. The loss
    // limit of 2 is met at -2: from counter 0 a loss only takes level 6 to 5, but from -1 it drops
    // level 7 to 0, which the floor lifts to 3.
    const Case cases[] = {
        {1, 1, 0, 0, 4, 1, 6},   // a win below the threshold: + step
        {1, 1, 0, 2, 8, 3, 9},   // + step, clamped to 9
        {1, 1, 0, 3, 1, 4, 8},   // the threshold: its level at once
        {1, 1, 0, 3, 0, 4, 8},
        {2, 1, 0, 0, 6, -1, 5},  // a loss above the limit: - 1
        {2, 1, 0, 0, 3, -1, 3},  // - 1 would fall below the floor
        {2, 1, 0, -1, 7, -2, 3}, // at the limit: 0, then the floor
        {1, 1, 1, 2, 5, 2, 5},   // two humans: nothing changes
        {2, 1, 1, 2, 5, 2, 5},
        {2, 0, 1, 1, 5, 2, 7},   // player 2 is the human and won
    };
    for (const Case& k : cases) {
        m.hu(kWinner) = k.winner;
        players(k.s1, k.s2);
        m.h(kCounter) = k.counter;
        m.h(kLevel) = k.level;
        c.call(func_8003A844);
        EXPECT_EQ(m.h(kCounter), k.want_counter) << k.winner << " " << k.counter << " " << k.level;
        EXPECT_EQ(m.h(kLevel), k.want_level) << k.winner << " " << k.counter << " " << k.level;
    }
}

TEST_F(MatchRules, ArenaComesFromTheComputerOpponentsCharacter) {
    const uint32_t list = 0x800A762C;
    // Pairs of character and arena, four bytes each, closed by character 0.
    const uint16_t entries[][2] = {{5, 20}, {9, 21}, {0, 0}};
    for (uint32_t i = 0; i < 3; ++i) {
        m.hu(list + 4 * i) = entries[i][0];
        m.hu(list + 4 * i + 2) = entries[i][1];
    }
    struct Case { uint16_t s1, s2, c1, c2, arena; };
    const Case cases[] = {
        {1, 0, 5, 9, 21},  // the human's character 5 is not looked up
        {0, 1, 9, 5, 21},
        {1, 0, 9, 5, 20},
        {1, 0, 2, 3, 99},  // no entry: unchanged
        {1, 1, 5, 9, 99},  // two humans: the list is not consulted
    };
    for (const Case& k : cases) {
        players(k.s1, k.s2);
        m.hu(kChar1) = k.c1;
        m.hu(kChar2) = k.c2;
        m.hu(kArena) = 99;
        c.call(func_8003A6BC);
        EXPECT_EQ(m.hu(kArena), k.arena) << k.s1 << k.s2 << k.c1 << k.c2;
    }
    // The end mark now comes first and the opponent's character is 0 as well. The end has to win
    // over the match: the first pair still holds arena 20, so a match would show as 20 instead of
    // 99.
    m.hu(list) = 0;
    players(1, 0);
    m.hu(kChar2) = 0;
    c.call(func_8003A6BC);
    EXPECT_EQ(m.hu(kArena), 99);
}

TEST_F(MatchRules, EndOfMatchAdvancesStageCountsAndClears) {
    m.hu(0x8015D654) = 4;
    // The index steps from 4 to 5 before the table is read, so entry 5 is the one that must hold
    // the stage.
    m.hu(0x800A76A8 + 2 * 5) = 17;
    m.hu(0x802576BC) = 6;
    for (uint32_t a : {0x80156A34u, 0x802576F2u, 0x802576A4u, 0x80169C70u, 0x801699B0u, 0x801699B8u, 0x80169C8Au}) {
        m.hu(a) = 2;
    }
    players(1, 0);
    m.hu(kWinner) = 2;
    m.h(kLevel) = 5;
    // The loss takes the counter from 0 to -1, short of a limit of 3, so the level falls by one
    // step from 5 to 4 and not straight to the floor.
    m.h(0x800A7698) = 3;  // row 0's loss limit
    c.call(func_8003A568);
    EXPECT_EQ(m.hu(kArena), 17);
    EXPECT_EQ(m.hu(0x802576BC), 7);
    for (uint32_t a : {0x80156A34u, 0x802576F2u, 0x802576A4u, 0x80169C70u, 0x801699B0u, 0x801699B8u, 0x80169C8Au}) {
        EXPECT_EQ(m.hu(a), 0) << std::hex << a;
    }
    EXPECT_EQ(m.hu(0x8014C330), 1);  // a loss counted
    EXPECT_EQ(m.h(kLevel), 4);       // and the level lowered
    ASSERT_EQ(fakes().names(), std::vector<std::string>{"func_8006D45C"});
    EXPECT_EQ(fakes().calls[0].a[0], 2049u);
    EXPECT_EQ(fakes().calls[0].a[1], 0xFFFFu);
}

TEST_F(MatchRules, TimeOverFadeHoldsTheFightAndShowsItsText) {
    m.w(0x8015D650) = 7;
    c.call(func_8003A640);
    // The text call comes before the 80 ticks of sleep and func_8006D45C after them, so the text
    // is up for the whole wait.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80005650", "func_8000AEE4", "func_8005A570",
                                                         "func_80004220", "func_8005A88C", "func_8006D45C"}));
    EXPECT_EQ(m.hu(0x801B3D18), 1);
    EXPECT_EQ(m.hu(0x802575F4), 1);
    EXPECT_EQ(m.w(0x8015D650), 0u);
    EXPECT_EQ(fakes().calls_of("func_8005A570")[0].a[1], 0x8000u);
    auto text = fakes().calls_of("func_80004220")[0];
    EXPECT_EQ(text.a[0], 0x800A7620u);
    EXPECT_EQ(text.a[2], 63u);
    EXPECT_EQ(fakes().ticks, 80u);
    EXPECT_EQ(fakes().calls_of("func_8006D45C")[0].a[0], 256u);
}

TEST_F(MatchRules, StageRotationWrapsAfter28) {
    for (uint32_t i = 0; i < 29; ++i) {
        m.hu(0x800A76A8 + 2 * i) = uint16_t(100 + i);
    }
    // The index is advanced first and read afterwards. As a halfword, 0xFFFF plus 1 is 0, so that
    // value makes the next step choose the first stage; 28 is the last of the 29 entries and goes
    // back to 0.
    const std::pair<uint16_t, uint16_t> steps[] = {{0xFFFF, 0}, {0, 1}, {27, 28}, {28, 0}};
    for (auto [from, to] : steps) {
        m.hu(0x8015D654) = from;
        c.call(func_8003AC90);
        EXPECT_EQ(m.hu(0x8015D654), to);
        EXPECT_EQ(m.hu(kArena), 100 + to);
    }
}

TEST_F(MatchRules, StageTracksByRoutineWithTheirDefaults) {
    for (uint32_t s = 0; s < 30; ++s) {
        // The hundreds digit tells which table a track came from. The table at 0x800A7798 supplies
        // the second track and the one at 0x800A7758 the third, so their order in memory is not
        // the order of play.
        m.hu(0x800A7718 + 2 * s) = uint16_t(300 + s);
        m.hu(0x800A7798 + 2 * s) = uint16_t(400 + s);
        m.hu(0x800A7758 + 2 * s) = uint16_t(500 + s);
    }
    struct Case { uint16_t stage; uint32_t options; int16_t marker; std::vector<uint32_t> tracks; };
    // Stages from 30 up have no table entry and use fixed tracks. Bit 0 of the options silences
    // all three tracks, while option value 2 does not.
    const Case cases[] = {
        {3, 0, 0, {303, 403, 503}},
        {29, 0, 5, {329, 429, 529}},
        {30, 0, 0, {617, 619, 618}},
        {45, 2, 0, {617, 619, 618}},
        {3, 1, 0, {}},            // no stage music
        {3, 0, -1, {303, 403}},   // the third routine waits for the marker
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kArena) = k.stage;
        m.w(0x80156AC4) = k.options;
        m.h(0x802575D8) = k.marker;
        // Returns the first track's number and ignores the options: stage 3 gives 303 even in the
        // row where nothing is played.
        EXPECT_EQ(c.call(func_8003B240), k.stage < 30 ? 300u + k.stage : 617u);
        c.call(func_8003B270);
        c.call(func_8003B2AC);
        c.call(func_8003B308);
        std::vector<uint32_t> played;
        for (const FakeCall& f : fakes().calls_of("func_80005A90")) {
            played.push_back(f.a[0]);
        }
        EXPECT_EQ(played, k.tracks) << k.stage << " " << k.options << " " << k.marker;
    }
}

TEST_F(MatchRules, AfterFightRoutineByTheLosersCharacter) {
    write_object(m, object_record(1), {});
    write_object(m, object_record(2), {});
    m.w(0x8016994C) = object_record(1);
    m.w(0x80169BF4) = object_record(2);
    for (uint16_t ch = 0; ch < 32; ++ch) {
        for (bool p1_standing : {true, false}) {
            fakes().reset();
            // Player 1's health alone tells who lost: non-zero means object 2 is the loser, zero
            // means object 1.
            m.hu(0x8016998C) = p1_standing ? 50 : 0;
            m.hu(object_record(p1_standing ? 2 : 1) + fobj::kCharacter) = ch;
            // Character 1 is among those that give 18, so reading the winner by mistake would turn
            // an expected 17 into 18.
            m.hu(object_record(p1_standing ? 1 : 2) + fobj::kCharacter) = 1;  // the winner's is not read
            c.call(func_8003AC14);
            const bool rare = ch == 1 || ch == 6 || ch == 11 || ch == 15 || ch == 16 || ch == 17 || ch == 27;
            ASSERT_EQ(fakes().calls_of("func_8002A820").size(), 1u);
            EXPECT_EQ(fakes().calls_of("func_8002A820")[0].a[0], rare ? 18u : 17u) << ch;
        }
    }
}

TEST_F(MatchRules, FrameEndRestoresRaAndS0ToS5) {
    // Called as the end of the blinking loop, on that loop's 48-byte frame.
    c.prepare();
    zrv_context& x = c.ctx();
    const uint32_t sp = Caller::kFrameSp - 0x30;
    x.r29 = sx(sp);
    // The frame holds s0 to s5 at 0x14 to 0x28 and the return address at 0x2C, just below its end
    // at 0x30.
    m.w(sp + 0x2C) = 0x8003AB90;
    for (uint32_t i = 0; i < 6; ++i) {
        // A different value in each slot, so two registers restored in swapped order would be
        // noticed.
        m.w(sp + 0x14 + 4 * i) = 0x80500000 + i;
    }
    x.r16 = x.r17 = x.r18 = x.r19 = x.r20 = x.r21 = 0;
    func_8003ABF0(m.rdram(), &x);
    // The stack pointer must move up by the full 0x30 bytes, back to where the caller had it.
    EXPECT_EQ(x.r29, sx(Caller::kFrameSp));
    EXPECT_EQ(x.r31, sx(0x8003AB90));
    const gpr s[] = {x.r16, x.r17, x.r18, x.r19, x.r20, x.r21};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(s[i], sx(0x80500000 + i)) << "s" << i;
    }
}

}  // namespace
