// The game on the real runtime: the boot program (boot_game_main.cpp)
// imports its cartridge image and runs headless, pressed through its
// presses FIFO by the screens its reports show (boot_paths.h). It comes up
// with the game's six threads on their queues, the sound banks read by DMA
// and the power-on screen's controller message, which a press of A
// answers, then the title screens and the attract loop on the image's
// scenes, and a start press opens the select menu, the selection screen,
// the match intro and a two-player fight; the frame scheduler hands the
// headless renderer one display list per retrace throughout.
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

#include "boot_paths.h"
#include "boot_report.h"
#include "child_program.h"
#include "game_image.h"

namespace {

using boot_paths::press_through;
using boot_paths::round_running;
using boot_report::first_from;
using boot_report::fight_lines;
using boot_report::first_shown;
using boot_report::arenas_shown;
using boot_report::past_retrace;
using boot_report::PressedRun;
using boot_report::FightLine;
using boot_report::round_lines;
using boot_report::Second;
using boot_report::seconds;
using child_program::RunResult;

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

// A step of a round: a press made until the output from it on shows what
// `shown` waits for, or without a press only the wait.
struct Move {
    const char* what;
    std::string line;
    boot_report::Shown shown;
};

// A Shown of the fight lines from the press on.
boot_report::Shown lines_show(std::function<bool(const std::vector<FightLine>&)> holds) {
    return [holds = std::move(holds)](const std::string& since) { return holds(fight_lines(since)); };
}

// Whether a line holds `then` at or after the first that holds `first`.
bool first_then(const std::vector<FightLine>& f, const std::function<bool(const FightLine&)>& first,
                const std::function<bool(const FightLine&)>& then) {
    return first_from(f, first_from(f, 0, first), then) < f.size();
}

// The wait for the round's clock to run: the fighters answer their pads.
const Move kRoundRuns = {"the round", "", boot_report::second_shows(round_running)};

// A run of the folder's game from two controllers: once a second's report
// holds `before`, into a two-player match (boot_paths.h), then the moves in
// order, then on until `done` holds for its stdout, or with no `done` until
// it ends by itself; a screen or a move that never came fails the test.
RunResult match_with(child_program::Folder& folder, std::vector<std::string> switches,
                     const std::function<bool(const Second&)>& before, const std::vector<Move>& moves,
                     const std::function<bool(const std::string&)>& done) {
    EXPECT_EQ(folder.run({"--import", folder.rom_path().string(), "--headless"}).status, 0);
    switches.push_back("ZRV_INPUT_SCRIPT=0-1:P2");
    PressedRun run(folder, kDeadline, switches);
    std::string fault = run.wait_for_second(before) ? "" : "the attract loop's screen never came";
    if (fault.empty()) fault = press_through(run, boot_paths::into_the_match(true));
    for (const Move& m : moves) {
        if (!fault.empty()) break;
        if (m.line.empty()) {
            const size_t from = run.out().size();
            if (!run.wait_for([&](const std::string& out) { return m.shown(out.substr(std::min(from, out.size()))); }))
                fault = std::string(m.what) + " never came";
        } else if (!run.press_until(m.line, m.shown)) {
            fault = std::string(m.what) + " never came with " + m.line;
        }
    }
    if (fault.empty() && done && !run.wait_for(done)) fault = "the run ended before the state the test waits for";
    RunResult r = run.finish(!fault.empty() || done);
    EXPECT_EQ(fault, "") << r.out << r.err;
    return r;
}

// A run into a two-player round that runs, then the moves.
RunResult round_with(child_program::Folder& folder, std::vector<std::string> switches, std::vector<Move> moves,
                     const std::function<bool(const std::string&)>& done) {
    moves.insert(moves.begin(), kRoundRuns);
    return match_with(folder, std::move(switches), boot_paths::title_shown, moves, done);
}

class SystemBoot : public testing::Test {
protected:
    static void SetUpTestSuite() { folder_ = new child_program::Folder("zrv_syslayer_boot", BOOT_GAME_PATH, game_image::make_rom()); }
    static void TearDownTestSuite() { delete folder_; }

    RunResult run(unsigned secs, const std::string& script) {
        EXPECT_EQ(folder_->run({"--import", folder_->rom_path().string(), "--headless"}).status, 0);
        return folder_->run({"--headless", "--seconds", std::to_string(secs)}, {"ZRV_INPUT_SCRIPT=" + script});
    }

    // A run that the test presses as it goes, with the second controller
    // there from the start or without it.
    static std::unique_ptr<PressedRun> start(bool two_pads, std::vector<std::string> switches = {}) {
        EXPECT_EQ(folder_->run({"--import", folder_->rom_path().string(), "--headless"}).status, 0);
        if (two_pads) switches.push_back("ZRV_INPUT_SCRIPT=0-1:P2");
        return std::make_unique<PressedRun>(*folder_, kDeadline, switches);
    }

    // A run that the test ends once `done` holds for its reports: the power-on
    // message shows, and player 1's A answers it until the title shows.
    static RunResult past_the_power_on_until(const std::function<bool(const std::string&)>& done) {
        const std::unique_ptr<PressedRun> run = start(false);
        bool reached = run->wait_for_second([](const Second& s) { return s.arena == -1 && s.players == 1; });
        EXPECT_TRUE(reached) << "no power-on message";
        const boot_paths::Step& a = boot_paths::kPastThePowerOn;
        reached = reached && run->press_until(a.line, boot_report::second_shows(a.shown));
        EXPECT_TRUE(reached) << "the title never came";
        reached = reached && run->wait_for(done);
        RunResult r = run->finish();
        EXPECT_TRUE(reached) << "the run ended before the state the test waits for\n" << r.out << r.err;
        return r;
    }

    static void expect_clean_run(const RunResult& r) { boot_report::expect_clean_run(r); }

    static child_program::Folder* folder_;
};

child_program::Folder* SystemBoot::folder_ = nullptr;

TEST_F(SystemBoot, PowerOnScreenWaitsForTheControllerAndGoesOnToTheTitle) {
    const RunResult r = past_the_power_on_until([](const std::string& out) {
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
    // The message waits for the press, then the first title screen shows
    // its arena; the demonstration phase holds throughout.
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
    const RunResult r = past_the_power_on_until([](const std::string& out) {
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
    const RunResult r = past_the_power_on_until([](const std::string& out) {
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
    const std::unique_ptr<PressedRun> run = start(true);
    const bool title = run->wait_for_second([](const Second& x) { return x.arena == 24; });
    const boot_paths::Step menu = boot_paths::into_the_selection().front();
    const bool opened = title && run->press_until(menu.line, boot_report::second_shows(menu.shown));
    const bool waited = opened && run->wait_for([](const std::string& out) {
        return seconds(out).size() >= 7 && last_seconds(out, 3, [](const Second& x) { return x.arena == 42; });
    });
    const RunResult r = run->finish();
    ASSERT_TRUE(waited) << (title ? opened ? "the menu did not wait" : "no select menu" : "no title") << "\n" << r.out;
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
    const std::unique_ptr<PressedRun> run = start(true);
    ASSERT_TRUE(run->wait_for_second(boot_paths::title_shown)) << run->finish().out;
    std::vector<boot_paths::Step> steps = boot_paths::into_the_selection();
    steps.push_back(boot_paths::choosing(true).front());
    std::string fault = press_through(*run, steps);
    if (fault.empty() && !run->wait_for([](const std::string& out) {
            return seconds(out).size() >= 13 &&
                   last_seconds(out, 2, [](const Second& x) { return x.phase == 4 && x.side1 == 3 && x.side2 == 3; });
        })) {
        fault = "the selection screen did not wait";
    }
    const RunResult r = run->finish();
    ASSERT_EQ(fault, "") << r.out;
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
    const RunResult r = match_with(*folder_, {}, boot_paths::title_shown, {}, [](const std::string& out) {
        return last_seconds(out, 1, [](const Second& x) { return x.phase == 9; });
    });
    expect_clean_run(r);
    const std::vector<Second> s = seconds(r.out);
    ASSERT_FALSE(s.empty()) << r.out;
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
    const auto presented = [](const Second& x) { return x.arena == 37; };
    const RunResult r = match_with(*folder_, {}, presented, {}, [&](const std::string& out) {
        const std::vector<Second> s = seconds(out);
        const auto [first, last] = round_clock(s);
        return first >= 0 && first - last >= 5;
    });
    expect_clean_run(r);
    const std::vector<Second> s = seconds(r.out);
    ASSERT_FALSE(s.empty()) << r.out;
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
    // Each move once the one before it has shown: the walk left is held
    // until x -60, the walk back 24 ticks (less than it takes to reach x -60
    // again) until it has come 20 pixels back, the jump until the fighter
    // has landed, the crouch until it stands up again; the run goes on to
    // 100 lines of the round.
    const auto lowest = [](const std::vector<FightLine>& f) {
        return std::min_element(f.begin(), f.end(),
                                [](const FightLine& a, const FightLine& b) { return a.x[0] < b.x[0]; });
    };
    const RunResult r = round_with(
        *folder_, {},
        {{"the walk left", "0-40:P1+DL",
          lines_show([&](const std::vector<FightLine>& f) { return !f.empty() && lowest(f)->x[0] <= -60; })},
         {"the walk back", "0-24:P1+DR", lines_show([](const std::vector<FightLine>& f) {
              return !f.empty() &&
                     first_from(f, 0, [&](const FightLine& l) { return l.x[0] >= f[0].x[0] + 20; }) < f.size();
          })},
         {"the jump", "0-6:P1+DU", lines_show([](const std::vector<FightLine>& f) {
              return first_then(f, [](const FightLine& l) { return l.y[0] <= -40; },
                                [](const FightLine& l) { return l.y[0] == 0; });
          })},
         {"the crouch", "0-60:P1+DD", lines_show([](const std::vector<FightLine>& f) {
              return first_then(f, [](const FightLine& l) { return l.action[0] == 0x0302; },
                                [](const FightLine& l) { return l.action[0] != 0x0302; });
          })}},
        [](const std::string& out) { return round_lines(out).size() >= 100; });
    const std::vector<FightLine> f = round_lines(r.out);
    const size_t left = f.empty() || lowest(f)->x[0] > -60 ? f.size() : size_t(lowest(f) - f.begin());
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
    // The step back until 70 pixels apart (20 ticks of it make 30), the
    // punch until it hits, then the guard held with a punch 20 ticks into
    // it until the fight lines show both; the run goes on 1.5 seconds more,
    // and to 80 lines of the round.
    constexpr unsigned kFull = 166;
    const auto guarding = [](const FightLine& l) { return l.action[1] == 0x0700; };
    const auto punching = [](const FightLine& l) { return l.action[0] == 0x0101; };
    const RunResult r = round_with(
        *folder_, {},
        {{"the step back", "0-20:P1+DL", lines_show([](const std::vector<FightLine>& f) {
              return first_from(f, 0, [](const FightLine& l) { return l.x[1] - l.x[0] >= 70; }) < f.size();
          })},
         {"the hit", "0-6:P1+A", lines_show([](const std::vector<FightLine>& f) {
              return first_from(f, 0, [](const FightLine& l) { return l.energy[1] < kFull; }) < f.size();
          })},
         {"the guarded punch", "0-60:P2+R,20:P1+A",
          lines_show([&](const std::vector<FightLine>& f) { return first_then(f, guarding, punching); })}},
        [&](const std::string& out) {
            const std::vector<FightLine> f = round_lines(out);
            return first_from(f, first_from(f, 0, guarding), punching) + 30 < f.size() && f.size() >= 80;
        });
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
// to one kick (the boot program's ZRV_BOOT_P2_ENERGY); player 1 kicks once
// the round's clock runs, and once more in round 2, where the kick takes
// energy but cannot knock out. Round 1: the kick knocks player 2 out
// (result 0) and the round's end (phase 5) follows. Round 2: the clock runs
// down to 00 (result 3, time over) and the energies give it to player 1
// (rounds 2 0, winner code 1): the match is over and the winner's name shown
// (phase 5 with unequal energies). Player 2, beaten, gets the continue
// countdown on scene 32 (phase 3, side states 1 2), which its held A
// hurries; then it is out (state 0) and player 1 plays on alone against the
// computer (side states 1 0). Player 1 does not attack and ZRV_TEST_GOD
// keeps its energy full, so that round's clock runs out with both energies
// full, which ends the match (phase 11, nobody playing); the code screen
// (phase 19) counts down and the game is back in its attract loop (phase 1),
// where the run ends (ZRV_BOOT_QUIT_AFTER).
TEST_F(SystemBoot, AMatchOfAKnockOutAndATimeOverEndsAndTheGameGoesBackToItsAttractLoop) {
    // A kick that took player 2's energy below `energy` (a knock-out's line
    // may show the round's end already).
    const auto kicked = [](unsigned energy) {
        return lines_show([energy](const std::vector<FightLine>& f) {
            return first_from(f, 0, [&](const FightLine& l) { return l.energy[1] < energy; }) < f.size();
        });
    };
    const RunResult r = round_with(
        *folder_, {"ZRV_BOOT_P2_ENERGY=16", "ZRV_TEST_GOD=1", "ZRV_BOOT_QUIT_AFTER=19,1"},
        {{"the knock-out", "0-6:P1+B", kicked(1)},
         {"the round's end", "", lines_show([](const std::vector<FightLine>& f) {
              return first_from(f, 0, [](const FightLine& l) { return l.phase == 5; }) < f.size();
          })},
         {"round 2", "", boot_report::second_shows(round_running)},
         {"the kick of round 2", "0-6:P1+B", kicked(166)},
         {"the countdown", "",
          boot_report::second_shows([](const Second& x) { return x.phase == 3 && x.arena == 32; })},
         {"player 2's end", "0-120:P2+A", boot_report::second_shows([](const Second& x) { return x.side2 == 0; })}},
        nullptr);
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
// throw's damage. Each is pressed once the round's clock runs, until it
// hits; the run goes on 2 seconds more.
TEST(SystemBootAttacks, EachAttackInRangeTakesItsDamage) {
    using namespace game_image::moves;
    const struct Case {
        const char* name;
        const char* presses;
        unsigned action;
        uint16_t damage;
        unsigned reaction;
    } cases[] = {{"punch", "0-20:P1+DL,50:P1+A", 0x0101, kPunchDamage >> 8, 0x0503},
                 {"kick", "0-20:P1+DL,50:P1+B", 0x0102, kKickDamage >> 8, 0x0503},
                 {"special", "0-20:P1+DL,50:P1+CU,60:P1+L", 0x0210, kRushDamage >> 8, 0x0503},
                 {"throw", "50:P1+A", 0x0504, kThrowDamage, 0x0000}};
    std::vector<std::unique_ptr<child_program::Folder>> folders;
    std::vector<std::future<RunResult>> runs;
    for (const Case& k : cases) {
        folders.push_back(std::make_unique<child_program::Folder>(std::string("zrv_boot_attack_") + k.name,
                                                                  BOOT_GAME_PATH, game_image::make_rom()));
        runs.push_back(std::async(std::launch::async, [&f = *folders.back(), &k] {
            const auto hit = [](const FightLine& l) { return l.energy[1] < 166; };
            return round_with(f, {}, {{"the hit", k.presses, lines_show([&](const std::vector<FightLine>& l) {
                                           return first_from(l, 0, hit) < l.size();
                                       })}},
                              [&](const std::string& out) {
                                  const std::vector<FightLine> l = round_lines(out);
                                  return first_from(l, 0, hit) + 40 < l.size();
                              });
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
