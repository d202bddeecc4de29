// The game on the real runtime: the boot program (boot_game_main.cpp)
// imports its cartridge image and runs headless with one scripted
// controller. It comes up with the game's six threads on their queues, the
// sound banks read by DMA and the power-on screen's controller message,
// which a press of A answers, then the title screens and the
// attract loop on the image's scenes, and a start press opens the select
// menu, the selection screen, the match intro and a two-player fight; the
// frame scheduler hands the headless renderer one display list per retrace
// throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "boot_report.h"
#include "child_program.h"
#include "game_image.h"

namespace {

using boot_report::first_from;
using boot_report::fight_lines;
using boot_report::first_shown;
using boot_report::arenas_shown;
using boot_report::past_retrace;
using boot_report::FightLine;
using boot_report::round_lines;
using boot_report::Second;
using boot_report::seconds;
using child_program::RunResult;

// From two controllers into a two-player round: player 1's start press
// opens the select menu, A confirms the one-on-one, player 2 joins
// on the selection screen, player 1 chooses the cell right of its start
// (value 1) and player 2 the cell left of its start (value 4); the match
// intro follows, and the round's clock starts about retrace 1330. Both
// fighters start 24 pixels either side of the stage's middle.
const std::string kIntoTheFight = "0-1:P2,240:P1+START,420-440:P1+A,600:P2+START,700:P1+DR,730:P1+L,760:P2+DL,790:P2+L";

// A run's deadline: the game takes some 3 minutes to the end of a whole
// match at full speed, and its start and frames slow with the machine's load.
constexpr unsigned kDeadline = 900;

// Whether the reports have shown `arena`.
bool arena_shown(const std::string& out, int arena) {
    const std::vector<int> all = arenas_shown(out);
    return std::find(all.begin(), all.end(), arena) != all.end();
}

// Whether the last `n` seconds' reports all hold `holds` (at least n reports).
bool last_seconds(const std::string& out, size_t n, const std::function<bool(const Second&)>& holds) {
    const std::vector<Second> s = seconds(out);
    return s.size() >= n && std::all_of(s.end() - long(n), s.end(), holds);
}

class SystemBoot : public testing::Test {
protected:
    static void SetUpTestSuite() { folder_ = new child_program::Folder("zrv_syslayer_boot", BOOT_GAME_PATH, game_image::make_rom()); }
    static void TearDownTestSuite() { delete folder_; }

    RunResult run(unsigned secs, const std::string& script) {
        EXPECT_EQ(folder_->run({"--import", folder_->rom_path().string(), "--headless"}).status, 0);
        return folder_->run({"--headless", "--seconds", std::to_string(secs)}, {"ZRV_INPUT_SCRIPT=" + script});
    }

    // A run that the test ends once `done` holds for its reports.
    RunResult run_until(const std::string& script, const std::function<bool(const std::string&)>& done,
                        std::vector<std::string> switches = {}) {
        EXPECT_EQ(folder_->run({"--import", folder_->rom_path().string(), "--headless"}).status, 0);
        switches.push_back("ZRV_INPUT_SCRIPT=" + script);
        return boot_report::run_until(*folder_, kDeadline, switches, done);
    }

    static void expect_clean_run(const RunResult& r) { boot_report::expect_clean_run(r); }

    static child_program::Folder* folder_;
};

child_program::Folder* SystemBoot::folder_ = nullptr;

TEST_F(SystemBoot, PowerOnScreenWaitsForTheControllerAndGoesOnToTheTitle) {
    const RunResult r = run_until("120:P1+A", [](const std::string& out) {
        return (out.find("[null renderer] display list #120:") != std::string::npos && seconds(out).size() >= 4 &&
                last_seconds(out, 1, [](const Second& x) { return x.arena == 24; })) ||
               past_retrace(out, 3 * 5 * 60);
    });
    expect_clean_run(r);
    // Each thread waits on its queue unless it runs as the report is taken
    // (the idle thread is ready, below everything).
    const struct {
        int id, priority;
        unsigned queue;
    } threads[] = {{1, 0, 0xFFFFFFFF}, {2, 10, 0xFFFFFFFF}, {3, 50, 0x802AD500},
                   {4, 90, 0x80169CF8}, {7, 70, 0x80169F00}, {8, 85, 0x80169F50}};
    for (const auto& t : threads) {
        const std::string head = "[boot] thread " + std::to_string(t.id) + " priority " + std::to_string(t.priority);
        const size_t at = r.out.find(head + " queue 0x");
        ASSERT_NE(at, std::string::npos) << head << "\n" << r.out;
        const unsigned queue = unsigned(std::stoul(r.out.substr(at + head.size() + 9, 8), nullptr, 16));
        EXPECT_TRUE(queue == t.queue || queue == 0 || t.id == 2) << head << std::hex << " queue " << queue;
    }
    for (const char* line : {
             "[boot] sound banks 1, ",
             "[null renderer] display list #1: ucode=0x80270000 data_ptr=0x801B3D20 ",
             "[null renderer] display list #120: ucode=0x80270000 data_ptr=0x801",
         }) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out << r.err;
    }
    const std::vector<Second> s = seconds(r.out);
    ASSERT_GE(s.size(), 4u) << r.out;
    // The message waits for the press at retrace 120, then the first title
    // screen shows its arena; the demonstration phase holds throughout.
    EXPECT_EQ(s[0].arena, -1);
    EXPECT_EQ(s[0].players, 1u);
    EXPECT_EQ(s.back().arena, 24);
    for (const Second& x : s) {
        EXPECT_EQ(x.phase, 1u) << x.n;
    }
    // About one game tick per retrace (the clock runs at 55/60).
    EXPECT_GT(s.back().clock, s.back().retrace * 8 / 10);
}

// Nobody presses start: the two title screens, the demonstration script's
// scene, the ranking screen and the first fighter presentation, each on its
// arena, all in the demonstration phase. At full speed the presentation
// starts after about 26 seconds; the run ends once it shows.
TEST_F(SystemBoot, AttractLoopRunsTheTitleScreensUpToTheFirstPresentation) {
    const RunResult r = run_until("120:P1+A", [](const std::string& out) {
        return (seconds(out).size() >= 24 && arena_shown(out, 37)) || past_retrace(out, 3 * 32 * 60);
    });
    expect_clean_run(r);
    const std::vector<Second> s = seconds(r.out);
    ASSERT_GE(s.size(), 24u) << r.out;
    EXPECT_EQ(first_shown(s, [](const Second& x) { return x.arena; }), (std::vector<int>{-1, 24, 43, 0, 33, 37}))
        << r.out;
    EXPECT_EQ(first_shown(s, [](const Second& x) { return int(x.phase); }), std::vector<int>{1});
}

// The demonstration script's scene after the second title screen: both
// fighters made from the image's character data by the fight set-up, placed
// at the script's x (100 and 220 from the screen's left edge) and kept there
// by their processes and the spacing process for the scene's 150 ticks;
// then the ranking screen, where the run ends.
TEST_F(SystemBoot, DemonstrationScriptRunsBothFighters) {
    const RunResult r = run_until("120:P1+A", [](const std::string& out) {
        return (seconds(out).size() >= 16 && arena_shown(out, 33)) || past_retrace(out, 3 * 20 * 60);
    });
    expect_clean_run(r);
    const std::vector<Second> s = seconds(r.out);
    ASSERT_GE(s.size(), 16u) << r.out;
    EXPECT_EQ(first_shown(s, [](const Second& x) { return x.arena; }), (std::vector<int>{-1, 24, 43, 0, 33}))
        << r.out;
    unsigned scene = 0;
    for (const Second& x : s) {
        if (x.arena == 0) {
            ++scene;
            EXPECT_EQ(x.fighter_x[0], game_image::kStageView + 100) << x.n;
            EXPECT_EQ(x.fighter_x[1], game_image::kStageView + 220) << x.n;
        }
    }
    EXPECT_GE(scene, 2u) << r.out;
}

// With two controllers the power-on screen goes on without a press (a
// slow start may still show its message in the first report); player 1's
// start press during the first title screen opens the select menu on its
// arena, which waits for a choice (three seconds of it).
TEST_F(SystemBoot, StartPressOpensTheSelectMenu) {
    const RunResult r = run_until("0-1:P2,240:P1+START", [](const std::string& out) {
        return (seconds(out).size() >= 7 && last_seconds(out, 3, [](const Second& x) { return x.arena == 42; })) ||
               past_retrace(out, 3 * 9 * 60);
    });
    expect_clean_run(r);
    const std::vector<Second> s = seconds(r.out);
    ASSERT_GE(s.size(), 7u) << r.out;
    EXPECT_EQ(s[0].players, 2u);
    // The title loop may have gone on to its next arena before the press.
    const std::vector<int> arenas = arenas_shown(r.out, true);
    ASSERT_FALSE(arenas.empty()) << r.out;
    EXPECT_EQ(arenas.front(), 24) << r.out;
    EXPECT_EQ(first_shown(s, [](const Second& x) { return int(x.phase); }), (std::vector<int>{1, 20})) << r.out;
    EXPECT_EQ(s.back().arena, 42);
}

// A press of A confirms the first choice of the select menu (the
// one-on-one) for player 1; the selection screen then opens on its scene
// and its grid, player 2 joins with a start press, and each side's
// selector waits on its start cell (player 1 on value 0, player 2 on
// value 5), both sides selecting (state 3) for two seconds.
TEST_F(SystemBoot, ConfirmedSelectMenuOpensTheSelectionScreen) {
    const RunResult r = run_until("0-1:P2,240:P1+START,420-440:P1+A,640:P2+START", [](const std::string& out) {
        return (seconds(out).size() >= 13 &&
                last_seconds(out, 2, [](const Second& x) { return x.phase == 4 && x.side1 == 3 && x.side2 == 3; })) ||
               past_retrace(out, 3 * 15 * 60);
    });
    expect_clean_run(r);
    const std::vector<Second> s = seconds(r.out);
    ASSERT_GE(s.size(), 13u) << r.out;
    EXPECT_EQ(first_shown(s, [](const Second& x) { return int(x.phase); }), (std::vector<int>{1, 20, 4})) << r.out;
    EXPECT_EQ(s.back().arena, 44);
    EXPECT_EQ(s.back().side1, 3u);
    EXPECT_EQ(s.back().side2, 3u);
    EXPECT_EQ(s.back().choice1, 0);
    EXPECT_EQ(s.back().choice2, 5);
}

// Both players choose: player 2 joins, player 1 moves one cell right and
// confirms (value 1), player 2 one cell left and confirms (value 4); each
// move replaces the side's preview and each confirm plays its pose. The
// screen closes (phase 13) with both sides chosen, and the match flow opens
// the match intro (phase 9).
TEST_F(SystemBoot, BothPlayersChooseAndTheMatchIntroOpens) {
    const RunResult r = run_until(kIntoTheFight, [](const std::string& out) {
        return (seconds(out).size() >= 18 && last_seconds(out, 1, [](const Second& x) { return x.phase == 9; })) ||
               past_retrace(out, 3 * 20 * 60);
    });
    expect_clean_run(r);
    const std::vector<Second> s = seconds(r.out);
    ASSERT_GE(s.size(), 18u) << r.out;
    EXPECT_EQ(first_shown(s, [](const Second& x) { return int(x.phase); }), (std::vector<int>{1, 20, 4, 13, 9}))
        << r.out;
    bool both_selecting = false;
    for (const Second& x : s) {
        both_selecting = both_selecting || (x.phase == 4 && x.side1 == 3 && x.side2 == 3);
    }
    EXPECT_TRUE(both_selecting) << r.out;
    EXPECT_EQ(s.back().choice1, 1);
    EXPECT_EQ(s.back().choice2, 4);
    EXPECT_EQ(s.back().side1, 1u);
    EXPECT_EQ(s.back().side2, 1u);
}

// The whole path: the attract loop up to the first fighter presentation,
// then player 1's start press opens the select menu, A confirms,
// player 2 joins, both choose and confirm, the match intro plays and the
// two players' first round runs until its clock has counted down 5
// seconds. The phase passes 1 (demonstration), 4 (match flow) and 2 (fight).
TEST_F(SystemBoot, FromTheAttractLoopIntoTheFirstRoundOfATwoPlayerFight) {
    // The round's clock: the first and the latest second of the fight.
    const auto round_clock = [](const std::vector<Second>& s) {
        std::pair<int, int> clock{-1, -1};
        for (const Second& x : s) {
            if (x.phase == 2) {
                clock.second = int(10 * x.tens + x.units);
                clock.first = clock.first < 0 ? clock.second : clock.first;
            }
        }
        return clock;
    };
    const RunResult r = run_until(
        "0-1:P2,1500:P1+START,1680-1700:P1+A,1860:P2+START,1960:P1+DR,1990:P1+L,2020:P2+DL,2050:P2+L",
        [&](const std::string& out) {
            const std::vector<Second> s = seconds(out);
            const auto [first, last] = round_clock(s);
            return (s.size() >= 50 && first >= 0 && first - last >= 5) || past_retrace(out, 3 * 60 * 60);
        });
    expect_clean_run(r);
    const std::vector<Second> s = seconds(r.out);
    ASSERT_GE(s.size(), 50u) << r.out;
    const std::vector<int> arenas = first_shown(s, [](const Second& x) { return x.arena; });
    const auto presentation = std::find(arenas.begin(), arenas.end(), 37);
    ASSERT_NE(presentation, arenas.end()) << r.out;
    EXPECT_EQ(std::find(arenas.begin(), presentation, 42), presentation) << "the menu came before the presentation";
    std::vector<int> passed;
    for (int phase : first_shown(s, [](const Second& x) { return int(x.phase); })) {
        if (phase == 1 || phase == 4 || phase == 2) {
            passed.push_back(phase);
        }
    }
    EXPECT_EQ(passed, (std::vector<int>{1, 4, 2})) << r.out;
    const auto [first_clock, last_clock] = round_clock(s);
    ASSERT_GE(first_clock, 0) << r.out;
    EXPECT_GE(first_clock - last_clock, 5) << r.out;
    EXPECT_EQ(s.back().choice1, 1);
    EXPECT_EQ(s.back().choice2, 4);
}

TEST_F(SystemBoot, WithoutAPressThePowerOnMessageStays) {
    const RunResult r = run(4, "1000:P1+A");
    expect_clean_run(r);
    const std::vector<Second> s = seconds(r.out);
    ASSERT_GE(s.size(), 3u) << r.out;
    EXPECT_EQ(s.back().arena, -1);
}



// Player 1's pad in the first round: left walks its fighter toward smaller
// x, right walks it back, up jumps it (y rises above the floor and comes
// back), down crouches it (action 0x0302) until the release stands it up.
// Player 2's fighter stays where the spacing process put it.
TEST_F(SystemBoot, PlayerOnesPadWalksJumpsAndCrouchesItsFighter) {
    // The fight start's rare announcement (or a loaded machine) can put the
    // round off past the first presses: then the run goes again with them
    // 260 retraces later. The walk left is held 40 retraces, room for a game
    // that falls behind the retraces on a loaded machine; the walk back 24,
    // less than it takes to reach x -60, so that a round that starts during
    // the walk left never brings player 1 back against player 2. The walk
    // back counts from where the walk left ended.
    RunResult r;
    std::vector<FightLine> f;
    size_t left = 0;
    const auto leftmost = [](const std::vector<FightLine>& lines) {
        const auto at = std::min_element(lines.begin(), lines.end(),
                                         [](const FightLine& a, const FightLine& b) { return a.x[0] < b.x[0]; });
        return at != lines.end() && at->x[0] <= -60 ? size_t(at - lines.begin()) : lines.size();
    };
    for (const unsigned shift : {0u, 260u}) {
        const auto at = [shift](unsigned vi) { return std::to_string(vi + shift); };
        // Each run lasts until the game has played its presses and 2 seconds more.
        r = run_until(kIntoTheFight + "," + at(1400) + "-" + at(1440) + ":P1+DL," + at(1460) + "-" + at(1484) +
                          ":P1+DR," + at(1530) + ":P1+DU," + at(1620) + "-" + at(1680) + ":P1+DD",
                      [shift](const std::string& out) { return past_retrace(out, 1800 + shift); });
        f = round_lines(r.out);
        left = leftmost(f);
        if (left < f.size() &&
            first_from(f, left, [&](const FightLine& l) { return l.x[0] >= f[left].x[0] + 20; }) < f.size())
            break;
    }
    expect_clean_run(r);
    ASSERT_GE(f.size(), 100u) << r.out;
    EXPECT_EQ(f[0].x[0], -24);
    EXPECT_EQ(f[0].x[1], 24);
    ASSERT_LT(left, f.size()) << r.out;
    EXPECT_EQ(first_from(f, 0, [](const FightLine& l) { return l.action[0] == 0; }) < left, true) << "walking";
    const size_t right = first_from(f, left, [&](const FightLine& l) { return l.x[0] >= f[left].x[0] + 20; });
    ASSERT_LT(right, f.size()) << r.out;
    const size_t up = first_from(f, right, [](const FightLine& l) { return l.y[0] <= -40; });
    ASSERT_LT(up, f.size()) << r.out;
    const size_t landed = first_from(f, up, [](const FightLine& l) { return l.y[0] == 0; });
    ASSERT_LT(landed, f.size()) << r.out;
    const size_t crouched = first_from(f, landed, [](const FightLine& l) { return l.action[0] == 0x0302; });
    ASSERT_LT(crouched, f.size()) << r.out;
    EXPECT_EQ(f[crouched].y[0], 0);
    EXPECT_LT(first_from(f, crouched, [](const FightLine& l) { return l.action[0] != 0x0302; }), f.size())
        << "stood up";
    for (const FightLine& l : f) {
        EXPECT_EQ(l.x[1], 24) << l.ms;
        EXPECT_EQ(l.y[1], 0) << l.ms;
    }
}

// A punch in range: player 1 steps back to 78 pixels from player 2 (closer
// than 60 the same button throws) and presses A (attack chain A, action
// 0x0101): player 2's energy falls by the punch's clean damage and its
// fighter plays the standing hit (action 0x0503) and is pushed away. Then
// player 2 holds R (the standing guard, 0x0700): a second punch pushes it
// away again but takes no energy.
TEST_F(SystemBoot, PunchInRangeTakesEnergyUnlessGuarded) {
    // The presses again 260 retraces later, for a round that the fight
    // start's rare announcement puts off by some 4 seconds (to about
    // retrace 1555): the first ones end before it, so such a round meets
    // none of them (a punch pressed at 48 pixels would throw).
    // The run lasts until the game has played the presses and 1.5 seconds more.
    const RunResult r = run_until(kIntoTheFight +
                                      ",1400-1420:P1+DL,1440:P1+A,1470-1530:P2+R,1490:P1+A"
                                      ",1660-1680:P1+DL,1710:P1+A,1810-1910:P2+R,1850:P1+A",
                                  [](const std::string& out) { return past_retrace(out, 1980); });
    expect_clean_run(r);
    const std::vector<FightLine> f = round_lines(r.out);
    ASSERT_GE(f.size(), 80u) << r.out;
    const unsigned full = f[0].energy[1], damage = game_image::moves::kPunchDamage >> 8;
    EXPECT_EQ(full, 166u);
    const size_t punch = first_from(f, 0, [](const FightLine& l) { return l.action[0] == 0x0101; });
    const size_t hit = first_from(f, 0, [&](const FightLine& l) { return l.energy[1] < full; });
    ASSERT_LT(hit, f.size()) << r.out;
    EXPECT_LE(punch, hit);
    EXPECT_EQ(f[hit].energy[1], full - damage);
    const size_t reaction = first_from(f, punch, [](const FightLine& l) { return l.action[1] == 0x0503; });
    EXPECT_LE(reaction, hit + 2) << r.out;
    const size_t guard = first_from(f, hit, [](const FightLine& l) { return l.action[1] == 0x0700; });
    ASSERT_LT(guard, f.size()) << r.out;
    const size_t second = first_from(f, guard, [](const FightLine& l) { return l.action[0] == 0x0101; });
    ASSERT_LT(second, f.size()) << r.out;
    EXPECT_GT(f.back().x[1], f[second].x[1]) << "the guarded punch pushes";
    for (size_t i = hit; i < f.size(); ++i) {
        EXPECT_EQ(f[i].energy[1], full - damage) << f[i].ms;
    }
    for (const FightLine& l : f) {
        EXPECT_EQ(l.energy[0], full) << l.ms;
    }
}

// A whole two-player match. Player 2's energy in the first round is lowered
// to one kick (the boot program's ZRV_BOOT_P2_ENERGY); player 1 kicks every
// 30 retraces from about the round's start, long enough to reach a round
// that starts some 4 seconds later (the fight start's rare announcement),
// and a few times later in round 2, where the kicks take energy but cannot
// knock out. Round 1: the first kick knocks player 2 out (result 0) and the
// round's end (phase 5) follows. Round 2: the clock runs down to 00 (result
// 3, time over) and the energies give it to player 1 (rounds 2 0, winner code
// 1): the match is over and the winner's name shown (phase 5 with unequal
// energies). Player 2, beaten, gets the continue countdown on scene 32
// (phase 3, side states 1 2), which its held A hurries; then it is out
// (state 0) and player 1 plays on alone against the computer (side states
// 1 0). Player 1 does not attack and ZRV_TEST_GOD keeps its energy full, so
// that round's clock runs out with both energies full, which ends the match
// (phase 11, nobody playing); the code screen (phase 19) counts down and the
// game is back in its attract loop (phase 1), where the run ends
// (ZRV_BOOT_QUIT_AFTER).
std::string match_script() {
    std::string script = kIntoTheFight;
    for (unsigned at = 1400; at <= 1700; at += 30) {
        script += "," + std::to_string(at) + ":P1+B";
    }
    return script + ",1900:P1+B,1950:P1+B,5350-6000:P2+A";
}

TEST_F(SystemBoot, AMatchOfAKnockOutAndATimeOverEndsAndTheGameGoesBackToItsAttractLoop) {
    EXPECT_EQ(folder_->run({"--import", folder_->rom_path().string(), "--headless"}).status, 0);
    const RunResult r = folder_->run({"--headless", "--seconds", std::to_string(kDeadline)},
                                     {"ZRV_INPUT_SCRIPT=" + match_script(), "ZRV_BOOT_P2_ENERGY=16", "ZRV_TEST_GOD=1",
                                      "ZRV_BOOT_QUIT_AFTER=19,1"});
    expect_clean_run(r);
    EXPECT_EQ(r.out.find(" seconds elapsed"), std::string::npos) << "the attract loop never came\n" << r.out;
    const std::vector<FightLine> f = fight_lines(r.out);
    const std::vector<Second> s = seconds(r.out);
    const unsigned full = 166, lowered = game_image::moves::kKickDamage >> 8;

    // Round 1: a kick takes player 2's last 16.
    const size_t round1 = first_from(f, 0, [](const FightLine& l) { return l.phase == 2; });
    ASSERT_LT(round1, f.size()) << r.out;
    EXPECT_EQ(f[round1].energy[0], full);
    EXPECT_EQ(f[round1].energy[1], lowered);
    const size_t ko = first_from(f, round1, [](const FightLine& l) { return l.energy[1] == 0; });
    ASSERT_LT(ko, f.size()) << r.out;
    EXPECT_EQ(f[ko].energy[0], full);
    const size_t end1 = first_from(f, ko, [](const FightLine& l) { return l.phase == 5; });
    ASSERT_LT(end1, f.size()) << r.out;
    EXPECT_EQ(f[end1].result, 0u);
    EXPECT_EQ(f[end1].rounds[0], 1u);
    EXPECT_EQ(f[end1].rounds[1], 0u);

    // Round 2: the clock runs out; player 1 has more energy.
    const size_t round2 = first_from(f, end1, [](const FightLine& l) { return l.phase == 2; });
    ASSERT_LT(round2, f.size()) << r.out;
    EXPECT_EQ(f[round2].energy[1], full);
    const size_t end2 = first_from(f, round2, [](const FightLine& l) { return l.phase != 2; });
    ASSERT_LT(end2, f.size()) << r.out;
    for (size_t i = round2; i < end2; ++i) {
        ASSERT_EQ(f[i].energy[0], full) << f[i].ms;
        ASSERT_GT(f[i].energy[1], 0u) << f[i].ms;
    }
    EXPECT_LT(f[end2 - 1].energy[1], full) << "the kicks of round 2";
    const auto clock_at = [&](unsigned ms) {
        const auto at = std::find_if(s.begin(), s.end(), [&](const Second& x) { return x.n * 1000 >= ms; });
        return at == s.end() ? -1 : int(10 * at->tens + at->units);
    };
    EXPECT_GE(clock_at(f[round2].ms), 96);
    EXPECT_EQ(clock_at(f[end2].ms), 0);
    const size_t winner = first_from(f, end2, [](const FightLine& l) { return l.phase == 5; });
    ASSERT_LT(winner, f.size()) << r.out;
    EXPECT_EQ(f[winner].result, 3u);
    EXPECT_EQ(f[winner].rounds[0], 2u);
    EXPECT_EQ(f[winner].rounds[1], 0u);
    EXPECT_EQ(f[winner].winner, 1u);
    EXPECT_NE(f[winner].energy[0], f[winner].energy[1]) << "the winner's name is shown";

    // The beaten player's countdown on scene 32, the winner alone against the
    // computer, the code screen and the attract loop.
    const size_t match_over = size_t(
        std::find_if(s.begin(), s.end(), [&](const Second& x) { return x.n * 1000 >= f[winner].ms; }) - s.begin());
    std::vector<std::string> after;
    for (size_t i = match_over; i < s.size(); ++i) {
        const std::string state = "phase " + std::to_string(s[i].phase) +
                                  (s[i].phase == 3 ? " arena " + std::to_string(s[i].arena) : "") + ", sides " +
                                  std::to_string(s[i].side1) + " " + std::to_string(s[i].side2);
        if (after.empty() || after.back() != state) {
            after.push_back(state);
        }
    }
    const auto index = [&](const std::string& state) { return std::find(after.begin(), after.end(), state) - after.begin(); };
    const long countdown = index("phase 3 arena 32, sides 1 2"), alone = index("phase 2, sides 1 0"),
               code_screen = index("phase 19, sides 0 0");
    EXPECT_LT(countdown, alone) << testing::PrintToString(after);
    EXPECT_LT(alone, code_screen) << testing::PrintToString(after);
    EXPECT_LT(code_screen, long(after.size())) << testing::PrintToString(after);
    EXPECT_EQ(after.back(), "phase 1, sides 0 0") << testing::PrintToString(after);
    // The computer's round: player 1 never attacks, so the computer stays
    // full all through; its hits on player 1 show until the god switch fills
    // player 1's energy at the next frame's start, and the 50 ms lines catch
    // some of them (the round's last one too, now and then), so player 1 is
    // seen full once the round is over.
    const size_t computer = first_from(f, winner, [](const FightLine& l) { return l.phase == 2; });
    const size_t computer_end = first_from(f, computer, [](const FightLine& l) { return l.phase != 2; });
    ASSERT_LT(computer_end + 2, f.size()) << r.out;
    for (size_t i = computer; i < computer_end; ++i) {
        ASSERT_EQ(f[i].energy[1], full) << f[i].ms;
    }
    EXPECT_EQ(f[computer_end + 2].energy[0], full);
}

// Each attack of the image's characters, one run per attack, all at once:
// its action, then player 2's energy falls by the attack's damage and its
// fighter plays its reaction. The punch, the kick and the special move (a
// command of two presses, C-up then L: the ground rush strike) from 78
// pixels (player 1 steps back as in the punch test) end in the standing
// hit's code (the rush's knock-back too); A from the fight's start, 48
// pixels apart, throws: player 2 is held (action 0) and lands with the
// throw's damage.
TEST(SystemBootAttacks, EachAttackInRangeTakesItsDamage) {
    using namespace game_image::moves;
    struct Press {
        unsigned from, to;
        const char* button;
    };
    const struct Case {
        const char* name;
        std::vector<Press> presses;
        unsigned action;
        uint16_t damage;
        unsigned reaction;
    } cases[] = {{"punch", {{0, 20, "DL"}, {50, 50, "A"}}, 0x0101, kPunchDamage >> 8, 0x0503},
                 {"kick", {{0, 20, "DL"}, {50, 50, "B"}}, 0x0102, kKickDamage >> 8, 0x0503},
                 {"special", {{0, 20, "DL"}, {50, 50, "CU"}, {60, 60, "L"}}, 0x0210, kRushDamage >> 8, 0x0503},
                 {"throw", {{50, 50, "A"}}, 0x0504, kThrowDamage, 0x0000}};
    // Player 1's presses from retrace 1400, and again 260 retraces later
    // for a round that the fight start's rare announcement puts off by some
    // 4 seconds (the first ones are then lost in it).
    const auto script = [](const Case& k) {
        std::string s = kIntoTheFight;
        for (unsigned from : {1400u, 1660u}) {
            for (const Press& p : k.presses) {
                s += "," + std::to_string(from + p.from);
                if (p.to != p.from) s += "-" + std::to_string(from + p.to);
                s += std::string(":P1+") + p.button;
            }
        }
        return s;
    };
    std::vector<std::unique_ptr<child_program::Folder>> folders;
    std::vector<std::future<RunResult>> runs;
    for (const Case& k : cases) {
        folders.push_back(std::make_unique<child_program::Folder>(std::string("zrv_boot_attack_") + k.name,
                                                                  BOOT_GAME_PATH, game_image::make_rom()));
        child_program::Folder& f = *folders.back();
        EXPECT_EQ(f.run({"--import", f.rom_path().string(), "--headless"}).status, 0);
        // Each run lasts until the game has played the presses and 2 seconds more.
        runs.push_back(std::async(std::launch::async, [&f, s = script(k)] {
            return boot_report::run_until(f, kDeadline, {"ZRV_INPUT_SCRIPT=" + s},
                                          [](const std::string& out) { return past_retrace(out, 1860); });
        }));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.name);
        const RunResult r = runs[i].get();
        boot_report::expect_clean_run(r);
        const std::vector<FightLine> f = round_lines(r.out);
        ASSERT_GE(f.size(), 40u) << r.out;
        const unsigned full = f[0].energy[1];
        const size_t attack = first_from(f, 0, [&](const FightLine& l) { return l.action[0] == k.action; });
        const size_t hit = first_from(f, 0, [&](const FightLine& l) { return l.energy[1] < full; });
        ASSERT_LT(hit, f.size()) << r.out;
        EXPECT_LE(attack, hit) << r.out;
        EXPECT_EQ(f[hit].energy[1], full - k.damage);
        EXPECT_LT(first_from(f, attack, [&](const FightLine& l) { return l.action[1] == k.reaction; }), f.size())
            << r.out;
    }
}

}  // namespace
