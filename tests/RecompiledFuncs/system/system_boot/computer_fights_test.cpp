// The computer fighter in the boot program (boot_game_main.cpp), headless
// on the boot image: against player 1 in a one-player game, and against
// another computer fighter in the attract loop's demonstration fights, on
// every arena the loop draws.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "boot_report.h"
#include "child_program.h"
#include "game_image.h"

namespace {

using boot_report::FightLine;
using boot_report::Second;
using child_program::Folder;
using child_program::RunResult;

// The game's actions the checks read: the attack chain A and B steps, the
// standing hit, the guard; the scripted grab's reach and hit test, and its
// close.
constexpr unsigned kPunchAction = 0x0101, kKickAction = 0x0102, kHitAction = 0x0503, kGuardAction = 0x0700;
constexpr unsigned kGrabAction = 0x010A, kGrabCloseAction = 0x060A;

// The grabs in a run's fight lines (either side), and whether each ended:
// the fighter shows another action within 2 seconds (40 lines) of the
// grab's start, or the lines end first.
struct Grabs {
    unsigned seen = 0, ended = 0;
};

Grabs grabs_in(const std::vector<FightLine>& f) {
    const auto grabbing = [](unsigned action) { return action == kGrabAction || action == kGrabCloseAction; };
    Grabs g;
    for (size_t i = 0; i < f.size(); ++i) {
        for (int side = 0; side < 2; ++side) {
            if (!grabbing(f[i].action[side]) || (i > 0 && grabbing(f[i - 1].action[side]))) {
                continue;
            }
            ++g.seen;
            bool ended = i + 40 >= f.size();
            for (size_t j = i + 1; j < f.size() && j <= i + 40 && !ended; ++j) {
                ended = !grabbing(f[j].action[side]);
            }
            g.ended += ended ? 1 : 0;
        }
    }
    return g;
}

std::unique_ptr<Folder> folder(const std::string& name) {
    auto f = std::make_unique<Folder>(name, BOOT_GAME_PATH, game_image::make_rom());
    EXPECT_EQ(f->run({"--import", f->rom_path().string(), "--headless"}).status, 0);
    return f;
}

// A run's deadline: a one-player game's match takes about a minute at full
// speed, and the game's start and frames slow with the machine's load.
constexpr unsigned kDeadline = 900;

// A run that the test ends once `done` holds for its reports.
RunResult run_until(const std::string& script, std::vector<std::string> switches,
                    const std::function<bool(const std::string&)>& done) {
    const std::unique_ptr<Folder> f = folder("zrv_boot_computer");
    switches.push_back("ZRV_INPUT_SCRIPT=" + script);
    return boot_report::run_until(*f, kDeadline, switches, done);
}

// The phases the reports show from the fight line where `from` first
// holds on (empty before it).
template <typename F>
std::vector<int> phases_after(const std::string& out, F from) {
    const std::vector<FightLine> f = boot_report::fight_lines(out);
    const size_t at = boot_report::first_from(f, 0, from);
    if (at == f.size()) return {};
    const std::vector<Second> s = boot_report::seconds(out);
    const auto after = std::find_if(s.begin(), s.end(), [&](const Second& x) { return x.n * 1000 >= f[at].ms; });
    return boot_report::first_shown(std::vector<Second>(after, s.end()), [](const Second& x) { return int(x.phase); });
}

// Whether `phases` holds `first` and later `then`.
bool shows_then(const std::vector<int>& phases, int first, int then) {
    const auto at = std::find(phases.begin(), phases.end(), first);
    return at != phases.end() && std::find(at, phases.end(), then) != phases.end();
}

// A one-player game: player 1 opens the select menu, confirms the
// one-on-one, chooses the cell right of its start and confirms; nobody
// joins, so the match flow takes the computer opponent from the first
// preset start's fight table, its one character, 2. The first
// round starts about retrace 1300 with the fighters 48 apart. ZRV_TEST_GOD
// keeps player 1's energy full and ZRV_TEST_P2WEAK holds the computer's at
// 1, so an attack that lands clean ends a round. In the rounds the computer walks
// (20 pixels nearer player 1 while player 1 keeps its place), attacks
// (player 1 plays the standing hit, which only the computer's attacks
// start) and guards an attack it sees start (action 0x0700 while player 1
// attacks, its energy kept); the first round ends by knock-out, won by
// player 1.
//
// The presses are keyed to the host's retraces and the game's ticks drift
// against them, so each run meets other random draws of the computer: its
// repeated punches can hold player 1 in its hit reaction for seconds, and
// it guards most kicks it sees start. So player 1 presses often enough that
// a free moment is never far from a press: from retrace 1400 it kicks every
// 24 retraces where it stands (the computer guards nearly every kick it
// sees start), and from 1900 every 40 it walks right, kicks and presses A,
// which near the computer throws or grabs (the computer guards neither).
// Player 1's presses of a one-player game from the select menu that it
// fights to win, up to retrace `last`.
std::string winning_presses(unsigned last) {
    std::string script = "120:P1+A,400:P1+START,580-600:P1+A,860:P1+DR,890:P1+L";
    for (unsigned t = 1400; t < 1900; t += 24) {
        script += "," + std::to_string(t) + ":P1+B";
    }
    for (unsigned t = 1900; t <= last; t += 40) {
        script += "," + std::to_string(t) + "-" + std::to_string(t + 12) + ":P1+DR," + std::to_string(t + 14) +
                  ":P1+B," + std::to_string(t + 32) + ":P1+A";
    }
    return script;
}

// Whether the computer was seen walking, attacking and guarding in a
// run's rounds, as above.
struct ComputerSeen {
    bool walked = false, attacked = false, guarded = false;
    bool all() const { return walked && attacked && guarded; }
};

ComputerSeen computer_seen(const std::string& out) {
    const std::vector<FightLine> rounds = boot_report::round_lines(out);
    ComputerSeen seen;
    for (size_t i = 0; i < rounds.size(); ++i) {
        const FightLine& l = rounds[i];
        seen.attacked = seen.attacked || l.action[0] == kHitAction;
        seen.guarded = seen.guarded || ((l.action[0] == kPunchAction || l.action[0] == kKickAction) &&
                                        l.action[1] == kGuardAction && l.energy[1] == 1);
        for (size_t j = i + 1; j < rounds.size() && j < i + 20 && !seen.walked; ++j) {
            seen.walked = rounds[j].rounds[0] == l.rounds[0] && std::abs(rounds[j].x[0] - l.x[0]) <= 4 &&
                          std::abs(rounds[j].x[1] - rounds[j].x[0]) + 20 <= std::abs(l.x[1] - l.x[0]);
        }
    }
    return seen;
}

// The fight line where the first round has ended (a side has won it), or
// the number of lines.
size_t first_round_end(const std::vector<FightLine>& all) {
    const size_t start = boot_report::first_from(all, 0, [](const FightLine& l) { return l.phase == 2; });
    return boot_report::first_from(all, start, [](const FightLine& l) { return l.rounds[0] + l.rounds[1] > 0; });
}

TEST(ComputerFights, OnePlayerRoundsAgainstTheComputer) {
    // The computer's random draws decide when it walks, attacks and guards,
    // and player 1 may win a match before it has done all three: the won
    // match goes on to the next against the same opponent, so the run lasts
    // until the first round has ended and all three are seen, or 3.5
    // minutes of retraces.
    constexpr unsigned kLast = 3 * 70 * 60;
    const RunResult r = run_until(winning_presses(kLast), {"ZRV_TEST_GOD=1", "ZRV_TEST_P2WEAK=1"},
                                  [](const std::string& out) {
                                      const std::vector<FightLine> all = boot_report::fight_lines(out);
                                      return (first_round_end(all) < all.size() && computer_seen(out).all()) ||
                                             boot_report::past_retrace(out, kLast);
                                  });
    boot_report::expect_clean_run(r);
    const std::vector<Second> s = boot_report::seconds(r.out);
    ASSERT_FALSE(s.empty()) << r.out;
    EXPECT_EQ(s.back().players, 1u);
    EXPECT_EQ(s.back().side1, 1u);
    EXPECT_EQ(s.back().side2, 0u);
    const std::vector<FightLine> all = boot_report::fight_lines(r.out);
    const size_t end = first_round_end(all);
    ASSERT_LT(end, all.size()) << "the round did not end\n" << r.out;
    EXPECT_EQ(all[end].rounds[0], 1u);
    EXPECT_EQ(all[end].winner, 1u);
    EXPECT_EQ(all[end].energy[1], 0u);
    const ComputerSeen seen = computer_seen(r.out);
    EXPECT_TRUE(seen.walked) << r.out;
    EXPECT_TRUE(seen.attacked) << r.out;
    EXPECT_TRUE(seen.guarded) << r.out;
}

// A one-player game from the select menu that player 1 wins (two rounds
// against the computer's character 2, as above, about 35 seconds in): the
// game has no ladder, so the win does not end it in the closing sequence
// (phase 11) but goes on to the next match against the same opponent, set
// up and fought (phases 7 and 2 again). With the first preset start's
// table, one opponent long, taken as a ladder, the win ended the ladder.
TEST(ComputerFights, AWonSelectMenuMatchGoesOnToTheNextMatch) {
    const auto won = [](const FightLine& l) { return l.rounds[0] == 2; };
    const RunResult r =
        run_until(winning_presses(4000), {"ZRV_TEST_GOD=1", "ZRV_TEST_P2WEAK=1"}, [&](const std::string& out) {
            return shows_then(phases_after(out, won), 7, 2) || boot_report::past_retrace(out, 3 * 70 * 60);
        });
    boot_report::expect_clean_run(r);
    const std::vector<FightLine> f = boot_report::fight_lines(r.out);
    const size_t at = boot_report::first_from(f, 0, won);
    ASSERT_LT(at, f.size()) << r.out;
    EXPECT_EQ(f[at].rounds[1], 0u);
    const std::vector<Second> s = boot_report::seconds(r.out);
    const std::vector<int> phases = phases_after(r.out, won);
    ASSERT_FALSE(phases.empty()) << r.out;
    EXPECT_EQ(std::find(phases.begin(), phases.end(), 11), phases.end()) << testing::PrintToString(phases);
    const auto setup = std::find(phases.begin(), phases.end(), 7);
    ASSERT_NE(setup, phases.end()) << testing::PrintToString(phases) << r.out;
    EXPECT_NE(std::find(setup, phases.end(), 2), phases.end()) << testing::PrintToString(phases);
    EXPECT_EQ(s.back().choice2, int(game_image::computer::kLadderCharacters[0]));
    EXPECT_EQ(s.back().side1, 1u);
}

// A one-player game that player 1 loses: it chooses and then never
// presses; the computer knocks it out twice (its energy 0, the computer's
// rounds 2), the winning computer plays its finishing plan on the dazed
// fighter (one of its plans walks up and plays the image's finishing move;
// with that list empty it went to address 0), the match is over, the code
// screen counts down (phase 19; its slot flags once read address 2) and the
// game is back in its attract loop (phase 1), where the run ends. About 50
// seconds at full speed.
TEST(ComputerFights, APlayerBeatenByTheComputerSeesTheCodeScreenAndTheAttractLoop) {
    const auto beaten_line = [](const FightLine& l) { return l.rounds[1] == 2; };
    const RunResult r =
        run_until("120:P1+A,400:P1+START,580-600:P1+A,860:P1+DR,890:P1+L", {}, [&](const std::string& out) {
            return shows_then(phases_after(out, beaten_line), 19, 1) || boot_report::past_retrace(out, 3 * 62 * 60);
        });
    boot_report::expect_clean_run(r);
    const std::vector<FightLine> f = boot_report::fight_lines(r.out);
    const size_t beaten = boot_report::first_from(f, 0, [](const FightLine& l) { return l.rounds[1] == 2; });
    ASSERT_LT(beaten, f.size()) << r.out;
    EXPECT_EQ(f[beaten].rounds[0], 0u);
    EXPECT_EQ(f[beaten].energy[0], 0u);
    const std::vector<Second> s = boot_report::seconds(r.out);
    const size_t at = size_t(
        std::find_if(s.begin(), s.end(), [&](const Second& x) { return x.n * 1000 >= f[beaten].ms; }) - s.begin());
    ASSERT_LT(at, s.size()) << r.out;
    const std::vector<int> after = boot_report::first_shown(std::vector<Second>(s.begin() + long(at), s.end()),
                                                            [](const Second& x) { return int(x.phase); });
    EXPECT_NE(std::find(after.begin(), after.end(), 19), after.end()) << testing::PrintToString(after);
    EXPECT_EQ(after.back(), 1) << testing::PrintToString(after);
}

// A one-player game from two controllers that player 2 never joins: its
// side ends the selection out of the game (state 0) with no choice, and the
// match flow, which names no ladder for a game from the select menu, takes
// the computer's character from the first preset start's fight table (its
// one, 2) and leaves the game without a ladder. Player 1 never presses
// after choosing; the computer knocks it out twice and the match is over:
// both sides out, the code screen (phase 19), where the run ends. About 35
// seconds at full speed. A computer
// side left with the selection's "none" (0xFFFF) as its character would
// read its reactions through address 0 at its first tick of the fight.
TEST(ComputerFights, AGameThatPlayerTwoNeverJoinsIsFoughtAgainstTheComputerToTheMatchEnd) {
    const auto beaten_line = [](const FightLine& l) { return l.rounds[1] == 2; };
    const RunResult r = run_until("0-1:P2,240:P1+START,420-440:P1+A,700:P1+DR,730:P1+L", {}, [&](const std::string& out) {
        const std::vector<int> after = phases_after(out, beaten_line);
        return std::find(after.begin(), after.end(), 19) != after.end() || boot_report::past_retrace(out, 3 * 44 * 60);
    });
    boot_report::expect_clean_run(r);
    const std::vector<Second> s = boot_report::seconds(r.out);
    const auto fight = std::find_if(s.begin(), s.end(), [](const Second& x) { return x.phase == 2; });
    ASSERT_NE(fight, s.end()) << r.out;
    EXPECT_EQ(fight->side1, 1u);
    EXPECT_EQ(fight->side2, 0u);
    EXPECT_EQ(fight->choice1, 1);
    EXPECT_EQ(fight->choice2, int(game_image::computer::kLadderCharacters[0]));
    const std::vector<FightLine> f = boot_report::fight_lines(r.out);
    const size_t beaten = boot_report::first_from(f, 0, [](const FightLine& l) { return l.rounds[1] == 2; });
    ASSERT_LT(beaten, f.size()) << r.out;
    EXPECT_EQ(f[beaten].rounds[0], 0u);
    const auto over = std::find_if(fight, s.end(), [](const Second& x) { return x.phase == 19; });
    ASSERT_NE(over, s.end()) << r.out;
    EXPECT_EQ(over->side1 + over->side2, 0u);
}

// A one-player game from the select menu on a ladder of one opponent (the
// first preset start's fight table, given as a preset start gives it:
// ZRV_BOOT_LADDER), which player 1 wins in two rounds against the
// computer's character 2 (as above): the ladder is at its end and the game
// plays its closing sequence (phase 11), then its item grid (arena 35),
// which the test confirms with L (pressed until the grid is left, however
// late it comes), and goes on through the title loop to its attract loop
// (phase 1), where the run ends (ZRV_BOOT_QUIT_AFTER). The closing
// sequence's large figure once read its image slot through the maker's v0,
// which is 0, and the program died of a fault at guest 0x50.
TEST(ComputerFights, WinningTheLadderPlaysTheClosingSequenceThenTheAttractLoop) {
    const std::unique_ptr<Folder> f = folder("zrv_boot_ladder");
    const std::filesystem::path fifo = f->dir() / "presses";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading too, so that it never waits for the game.
    const int presses = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(presses, 0);
    const Folder::Started run = f->start(
        {"--headless", "--seconds", "900"},
        {"ZRV_INPUT_SCRIPT=" + winning_presses(4000), "ZRV_TEST_GOD=1", "ZRV_TEST_P2WEAK=1",
         "ZRV_BOOT_LADDER=0x800A623C", "ZRV_BOOT_QUIT_AFTER=11,1", "ZRV_BOOT_PRESSES=" + fifo.string()});
    // The item grid after the closing sequence: L every second while it shows.
    const auto in_grid = [](const std::vector<Second>& s) {
        return !s.empty() && s.back().phase == 11 && s.back().arena == 35;
    };
    int status = 0;
    while (waitpid(run.pid, &status, WNOHANG) == 0) {
        if (in_grid(boot_report::seconds(child_program::read_text(run.out)))) {
            const std::string line = "0-12:P1+L\n";
            ASSERT_EQ(write(presses, line.data(), line.size()), ssize_t(line.size()));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    close(presses);
    RunResult r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = child_program::read_text(run.out);
    r.err = child_program::read_text(run.err);
    boot_report::expect_clean_run(r);
    EXPECT_EQ(r.out.find("[host] 900 seconds elapsed"), std::string::npos) << "the attract loop never came\n" << r.out;
    EXPECT_NE(r.out.find("[boot] ladder 0x800A623C"), std::string::npos) << r.out;
    const std::vector<FightLine> lines = boot_report::fight_lines(r.out);
    const size_t won = boot_report::first_from(lines, 0, [](const FightLine& l) { return l.rounds[0] == 2; });
    ASSERT_LT(won, lines.size()) << r.out;
    EXPECT_EQ(lines[won].rounds[1], 0u);
    const std::vector<Second> s = boot_report::seconds(r.out);
    const auto closing = std::find_if(s.begin(), s.end(), [](const Second& x) { return x.phase == 11; });
    ASSERT_NE(closing, s.end()) << r.out;
    EXPECT_GE(closing->n * 1000, lines[won].ms);
    // The sequence's stages 10 and 12, then the grid's, all in phase 11.
    const std::vector<int> stages = boot_report::first_shown(
        std::vector<Second>(closing, s.end()), [](const Second& x) { return x.phase == 11 ? x.arena : -1; });
    const std::vector<int> expected{10, 12, 35};
    EXPECT_TRUE(std::search(stages.begin(), stages.end(), expected.begin(), expected.end()) != stages.end())
        << testing::PrintToString(stages);
    EXPECT_EQ(s.back().phase, 1u) << r.out;
}

// The arenas the attract loop's demonstration fight draws from (0-28).
constexpr int kLoopArenas = 29;

// The demonstration fight on an arena in a run's reports: the seconds the
// arena shows span at least 700 game ticks (the fight's 768 and the 48
// after, sampled once a second), and the computer fighters move from where
// the fight set them (but on the title screen's arena, which is no stage).
void expect_demonstration_fight(const RunResult& r, int arena) {
    // The fight: the longest run of seconds the arena shows (the scripted
    // demonstration's arena 0 shows for two seconds too).
    const std::vector<Second> s = boot_report::seconds(r.out);
    int first = -1, last = -1, first_tick = 0, last_tick = 0;
    for (size_t i = 0, j = 0; i < s.size(); i = j) {
        for (j = i + 1; j < s.size() && s[j].arena == s[i].arena; ++j) {
        }
        if (s[i].arena == arena && int(s[j - 1].clock - s[i].clock) > last_tick - first_tick) {
            first = int(s[i].n), last = int(s[j - 1].n);
            first_tick = int(s[i].clock), last_tick = int(s[j - 1].clock);
        }
    }
    ASSERT_GE(first, 0) << r.out;
    EXPECT_GE(last_tick - first_tick, 700) << r.out;
    bool moved = false;
    const FightLine* set = nullptr;
    for (const FightLine& l : boot_report::fight_lines(r.out)) {
        if (int(l.ms) > 1000 * first && int(l.ms) < 1000 * last) {
            set = set == nullptr ? &l : set;
            moved = moved || l.x[0] != set->x[0] || l.x[1] != set->x[1];
        }
    }
    EXPECT_EQ(moved, arena != int(game_image::kTitleArena)) << r.out;
}

// The game's own demonstration fight (ZRV_BOOT_DEMO_ARENAS, one run per
// arena, all at once): after the power-on screen the fight's match intro
// (arena 35), then the fight on the arena for its whole length (768 ticks
// and the 48 after), the two computer fighters moving, and then the next
// demonstration fight starts, where the run ends; no fault on any arena.
// About 19 seconds a run at full speed. (With zero held-button combinations, the image's
// data before, arenas 4, 10, 13, 14, 18 and 19 sent both fighters'
// processes to address 0 before the fight.) The computer grabs now and then
// at close range (about one fight in three): every grab ends, its reach
// played out (the image's opening animation of the grab once was the
// looping standing script, and the grab never ended).
TEST(ComputerFights, DemonstrationFightRunsOnEveryArena) {
    std::vector<std::unique_ptr<Folder>> folders;
    std::vector<std::future<RunResult>> runs;
    const auto next_fight = [](int arena) { return "[boot] demonstration fight 1 on arena " + std::to_string(arena); };
    for (int arena = 0; arena < kLoopArenas; ++arena) {
        folders.push_back(folder("zrv_boot_arena" + std::to_string(arena)));
        runs.push_back(std::async(std::launch::async, [&f = *folders.back(), arena, next_fight] {
            return boot_report::run_until(
                f, kDeadline, {"ZRV_INPUT_SCRIPT=0-1:P2", "ZRV_BOOT_DEMO_ARENAS=" + std::to_string(arena)},
                [&](const std::string& out) {
                    return out.find(next_fight(arena)) != std::string::npos ||
                           boot_report::past_retrace(out, 3 * 26 * 60);
                });
        }));
    }
    unsigned grabs = 0;
    for (int arena = 0; arena < kLoopArenas; ++arena) {
        SCOPED_TRACE("arena " + std::to_string(arena));
        const RunResult r = runs[arena].get();
        boot_report::expect_clean_run(r);
        const std::string next = next_fight(arena);
        EXPECT_NE(r.out.find(next), std::string::npos) << "the first fight did not end\n" << r.out;
        expect_demonstration_fight(r, arena);
        // On the title screen's arena, which is no stage, both fighters stand
        // at one x and keep turning (the turn writes no action code), so a
        // grab's code stays after its end.
        // The first fight's lines only: once it ends the reporter prints
        // its fighters as they were left until the next fight's are made,
        // so a grab the fight's end cut off would read as one held on.
        if (arena != int(game_image::kTitleArena)) {
            const Grabs g = grabs_in(boot_report::fight_lines(r.out.substr(0, r.out.find(next))));
            EXPECT_EQ(g.ended, g.seen) << r.out;
            grabs += g.seen;
        }
    }
    EXPECT_GT(grabs, 0u) << "no computer fighter grabbed";
}

// The attract loop as the game runs it, from the power-on with two
// controllers: the title screens, the scripted demonstration, the ranking
// screen and the first presentation, then the demonstration fight (its match
// intro on arena 35, the fight on the arena it drew, 0-28) and the ranking
// screen again, where the run ends. About 54 seconds at full speed (a
// slow start may show the power-on message in the first report).
TEST(ComputerFights, AttractLoopRunsItsDemonstrationFight) {
    const RunResult r = run_until("0-1:P2", {}, [](const std::string& out) {
        const std::vector<Second> s = boot_report::seconds(out);
        return (s.size() >= 50 && boot_report::arenas_shown(out, true).size() >= 8) ||
               boot_report::past_retrace(out, 3 * 60 * 60);
    });
    boot_report::expect_clean_run(r);
    const std::vector<Second> s = boot_report::seconds(r.out);
    ASSERT_GE(s.size(), 50u) << r.out;
    const std::vector<int> arenas = boot_report::arenas_shown(r.out, true);
    ASSERT_GE(arenas.size(), 8u) << r.out;
    EXPECT_EQ(std::vector<int>(arenas.begin(), arenas.begin() + 6), (std::vector<int>{24, 43, 0, 33, 37, 35}))
        << r.out;
    const int drawn = arenas[6];
    EXPECT_GE(drawn, 0);
    EXPECT_LT(drawn, kLoopArenas);
    EXPECT_EQ(arenas[7], 33) << r.out;
    expect_demonstration_fight(r, drawn);
    EXPECT_EQ(boot_report::first_shown(s, [](const Second& x) { return int(x.phase); }), std::vector<int>{1});
}

}  // namespace
