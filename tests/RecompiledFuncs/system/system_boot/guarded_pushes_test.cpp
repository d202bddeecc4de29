// Guarded attacks in the boot program (boot_game_main.cpp), headless on
// the boot image: the computer fighter guards player 1's kicks near the
// left wall and is pushed back from them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "boot_report.h"
#include "child_program.h"
#include "game_image.h"

namespace {

using boot_report::FightLine;
using child_program::Folder;
using child_program::RunResult;

constexpr unsigned kKickAction = 0x0102, kGuardAction = 0x0700;

// The image's one-screen arena: its walls, and the left x bound the main
// loop keeps a fighter in (46 inside the wall).
constexpr int kLeftWall = game_image::kStageLeft, kRightWall = game_image::kStageRight + 319;
constexpr int kLeftBound = kLeftWall + 46;

// A one-player game (as ComputerFights.OnePlayerRoundsAgainstTheComputer
// starts it) in which player 1 kicks every 24 retraces from retrace 1400
// on, where it stands, which is mostly at its bound in front of the left
// wall: the computer guards most kicks it sees start, and each guard
// pushes it away from player 1. Player 1's energy stays full. No fighter
// leaves the arena, and in one line (50 ms, three ticks) none moves
// farther than the arena is wide: a guard's push-back once read the
// computer's move-history cursor as its speed, and its x went from 22 to
// -32,709 and back to the left bound.
TEST(GuardedPushes, AGuardedKickPushesTheComputerToTheWallAndNoFarther) {
    std::string script = "120:P1+A,400:P1+START,580-600:P1+A,860:P1+DR,890:P1+L";
    for (unsigned t = 1400; t < 2300; t += 24) {
        script += "," + std::to_string(t) + ":P1+B";
    }
    Folder f("zrv_boot_guarded_pushes", BOOT_GAME_PATH, game_image::make_rom());
    ASSERT_EQ(f.run({"--import", f.rom_path().string(), "--headless"}).status, 0);
    const RunResult r =
        f.run({"--headless", "--seconds", "40"}, {"ZRV_INPUT_SCRIPT=" + script, "ZRV_TEST_GOD=1"});
    boot_report::expect_clean_run(r);
    const std::vector<FightLine> rounds = boot_report::round_lines(r.out);
    ASSERT_FALSE(rounds.empty()) << r.out;
    unsigned guarded_at_wall = 0;
    for (size_t i = 0; i < rounds.size(); ++i) {
        const FightLine& l = rounds[i];
        guarded_at_wall += l.action[0] == kKickAction && l.action[1] == kGuardAction && l.x[0] == kLeftBound ? 1 : 0;
        for (int side = 0; side < 2; ++side) {
            EXPECT_GE(l.x[side], kLeftWall) << l.ms << " ms, side " << side;
            EXPECT_LE(l.x[side], kRightWall) << l.ms << " ms, side " << side;
            if (i > 0) {
                EXPECT_LE(std::abs(l.x[side] - rounds[i - 1].x[side]), kRightWall - kLeftWall)
                    << l.ms << " ms, side " << side;
            }
        }
    }
    EXPECT_GT(guarded_at_wall, 0u) << "no kick from the wall guarded\n" << r.out;
}

}  // namespace
