// The game on the real runtime: the boot program (boot_game_main.cpp)
// imports its cartridge image and runs headless with one scripted
// controller. It comes up with the game's six threads on their queues, the
// sound banks read by DMA and the power-on screen's controller message,
// which a press of the pad's up answers, then the title screens and the
// attract loop on the image's scenes, and a start press opens the select
// menu, the selection screen, the match intro and a two-player fight; the
// frame scheduler hands the headless renderer one display list per retrace
// throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "child_program.h"
#include "game_image.h"

namespace {

using child_program::RunResult;

struct Second {
    unsigned n = 0, phase = 0, retrace = 0, clock = 0, players = 0, tens = 0, units = 0, side1 = 0, side2 = 0;
    int arena = 0, choice1 = 0, choice2 = 0;
    int fighter_x[2] = {0, 0};
};

// The reporter's lines, one a second.
std::vector<Second> seconds(const std::string& out) {
    std::vector<Second> all;
    for (size_t p = out.find("[boot] second "); p != std::string::npos; p = out.find("[boot] second ", p + 1)) {
        Second s;
        if (std::sscanf(out.c_str() + p,
                        "[boot] second %u: phase %u, arena %d, retrace %u, game clock %u, players %u, round clock "
                        "%1u%1u, sides %u %u, choices %d %d, fighters %d %d",
                        &s.n, &s.phase, &s.arena, &s.retrace, &s.clock, &s.players, &s.tens, &s.units, &s.side1,
                        &s.side2, &s.choice1, &s.choice2, &s.fighter_x[0], &s.fighter_x[1]) == 14) {
            all.push_back(s);
        }
    }
    return all;
}

class SystemBoot : public testing::Test {
protected:
    static void SetUpTestSuite() { folder_ = new child_program::Folder("zrv_syslayer_boot", BOOT_GAME_PATH, game_image::make_rom()); }
    static void TearDownTestSuite() { delete folder_; }

    RunResult run(unsigned secs, const std::string& script) {
        EXPECT_EQ(folder_->run({"--import", folder_->rom_path().string(), "--headless"}).status, 0);
        return folder_->run({"--headless", "--seconds", std::to_string(secs)}, {"ZRV_INPUT_SCRIPT=" + script});
    }

    // No fault, nothing untranslated, one display list per retrace from
    // the two buffers.
    static void expect_clean_run(const RunResult& r) {
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err.find("not translated"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("[host] signal"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Failed to find function"), std::string::npos) << r.err;
        for (size_t p = r.out.find("data_ptr="); p != std::string::npos; p = r.out.find("data_ptr=", p + 1)) {
            const std::string ptr = r.out.substr(p + 9, 10);
            EXPECT_TRUE(ptr == "0x801B3D20" || ptr == "0x801C5D20") << ptr;
        }
        unsigned lists = 0, updates = 0;
        const size_t at = r.out.find("[null renderer] shutdown after ");
        ASSERT_NE(at, std::string::npos) << r.out;
        ASSERT_EQ(std::sscanf(r.out.c_str() + at, "[null renderer] shutdown after %u display lists, %u screen updates",
                              &lists, &updates),
                  2);
        // At most one a retrace, and one nearly every retrace once the game
        // runs (a loaded machine drops a few).
        EXPECT_LE(lists, updates);
        EXPECT_GE(lists + 10, updates * 9 / 10) << lists << " display lists, " << updates << " retraces";
    }

    static child_program::Folder* folder_;
};

child_program::Folder* SystemBoot::folder_ = nullptr;

TEST_F(SystemBoot, PowerOnScreenWaitsForTheControllerAndGoesOnToTheTitle) {
    const RunResult r = run(5, "120:P1+DU");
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

// The order in which values first show in the reports.
template <typename F>
std::vector<int> first_shown(const std::vector<Second>& all, F value) {
    std::vector<int> order;
    for (const Second& x : all) {
        if (order.empty() || order.back() != value(x)) {
            order.push_back(value(x));
        }
    }
    return order;
}

// Nobody presses start: the two title screens, the demonstration script's
// scene, the ranking screen and the first fighter presentation, each on its
// arena, all in the demonstration phase. At full speed the presentation
// starts after about 26 seconds and lasts about 12, so 32 seconds leave
// room for a loaded machine.
TEST_F(SystemBoot, AttractLoopRunsTheTitleScreensUpToTheFirstPresentation) {
    const RunResult r = run(32, "120:P1+DU");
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
// then the ranking screen.
TEST_F(SystemBoot, DemonstrationScriptRunsBothFighters) {
    const RunResult r = run(20, "120:P1+DU");
    expect_clean_run(r);
    const std::vector<Second> s = seconds(r.out);
    ASSERT_GE(s.size(), 16u) << r.out;
    EXPECT_EQ(first_shown(s, [](const Second& x) { return x.arena; }), (std::vector<int>{-1, 24, 43, 0, 33}))
        << r.out;
    unsigned scene = 0;
    for (const Second& x : s) {
        if (x.arena == 0) {
            ++scene;
            EXPECT_EQ(x.fighter_x[0], 100) << x.n;
            EXPECT_EQ(x.fighter_x[1], 220) << x.n;
        }
    }
    EXPECT_GE(scene, 2u) << r.out;
}

// With two controllers the power-on screen goes on at once; player 1's
// start press during the first title screen opens the select menu on its
// arena, which waits for a choice.
TEST_F(SystemBoot, StartPressOpensTheSelectMenu) {
    const RunResult r = run(9, "0-1:P2,240:P1+START");
    expect_clean_run(r);
    const std::vector<Second> s = seconds(r.out);
    ASSERT_GE(s.size(), 7u) << r.out;
    EXPECT_EQ(s[0].players, 2u);
    EXPECT_EQ(s[0].arena, 24);
    EXPECT_EQ(first_shown(s, [](const Second& x) { return int(x.phase); }), (std::vector<int>{1, 20})) << r.out;
    EXPECT_EQ(s.back().arena, 42);
}

// The pad's up confirms the first choice of the select menu (the
// one-on-one) for player 1; the selection screen then opens on its scene
// and its grid, player 2 joins with a start press, and each side's
// selector waits on its start cell (player 1 on value 0, player 2 on
// value 5), both sides selecting (state 3).
TEST_F(SystemBoot, ConfirmedSelectMenuOpensTheSelectionScreen) {
    const RunResult r = run(15, "0-1:P2,240:P1+START,420-440:P1+DU,640:P2+START");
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
    const RunResult r =
        run(20, "0-1:P2,240:P1+START,420-440:P1+DU,600:P2+START,700:P1+Z,730:P1+L,760:P2+A,790:P2+L");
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
// then player 1's start press opens the select menu, the pad's up confirms,
// player 2 joins, both choose and confirm, the match intro plays and the
// two players' first round runs until its clock has counted down 5
// seconds. The phase passes 1 (demonstration), 4 (match flow) and 2 (fight).
TEST_F(SystemBoot, FromTheAttractLoopIntoTheFirstRoundOfATwoPlayerFight) {
    const RunResult r =
        run(60, "0-1:P2,1500:P1+START,1680-1700:P1+DU,1860:P2+START,1960:P1+Z,1990:P1+L,2020:P2+A,2050:P2+L");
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
    int first_clock = -1, last_clock = -1;
    for (const Second& x : s) {
        if (x.phase == 2) {
            last_clock = int(10 * x.tens + x.units);
            first_clock = first_clock < 0 ? last_clock : first_clock;
        }
    }
    ASSERT_GE(first_clock, 0) << r.out;
    EXPECT_GE(first_clock - last_clock, 5) << r.out;
    EXPECT_EQ(s.back().choice1, 1);
    EXPECT_EQ(s.back().choice2, 4);
}

TEST_F(SystemBoot, WithoutAPressThePowerOnMessageStays) {
    const RunResult r = run(4, "1000:P1+DU");
    expect_clean_run(r);
    const std::vector<Second> s = seconds(r.out);
    ASSERT_GE(s.size(), 3u) << r.out;
    EXPECT_EQ(s.back().arena, -1);
}

}  // namespace
