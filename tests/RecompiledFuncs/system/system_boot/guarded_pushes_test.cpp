// Guarded attacks in the boot program (boot_game_main.cpp), headless on
// the boot image: the computer fighter guards player 1's kicks and is
// pushed back from them, on the image's one-screen arena, where no fight is
// ever far from a wall.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "boot_paths.h"
#include "boot_report.h"
#include "child_program.h"
#include "game_image.h"

namespace {

using boot_report::FightLine;
using child_program::Folder;
using child_program::RunResult;

constexpr unsigned kKickAction = 0x0102, kGuardAction = 0x0700;

// The image's one-screen arena: its walls.
constexpr int kLeftWall = game_image::kStageLeft, kRightWall = game_image::kStageRight + 319;

// A one-player game from the select menu (boot_paths.h) against the
// computer's character 2, in which player 1 kicks every 24 ticks for 900
// ticks from when the round's clock runs, where it stands (often at its
// bound in front of the left wall): the computer guards most kicks it sees
// start, and each guard pushes it away from player 1. Player 1's energy
// stays full. No fighter leaves the arena, and in one line (50 ms, three
// ticks) none moves farther than the arena is wide: a guard's push-back once
// read the computer's move-history cursor as its speed, and its x went from
// 22 to -32,709 and back to the left bound.
TEST(GuardedPushes, GuardedKicksNeverMoveAFighterOutOfTheArena) {
    // Three runs at once, their kicks 8 ticks apart, meet more of the
    // computer's draws: one run alone showed the jump about half the time.
    std::vector<std::unique_ptr<Folder>> folders;
    std::vector<std::future<RunResult>> runs;
    for (unsigned run = 0; run < 3; ++run) {
        std::string kicks;
        for (unsigned t = 8 * run; t < 900; t += 24) {
            kicks += (kicks.empty() ? "" : ",") + std::to_string(t) + ":P1+B";
        }
        folders.push_back(std::make_unique<Folder>("zrv_boot_guarded_pushes" + std::to_string(run), BOOT_GAME_PATH,
                                                   game_image::make_rom()));
        ASSERT_EQ(folders.back()->run({"--import", folders.back()->rom_path().string(), "--headless"}).status, 0);
        // Each run lasts until the game has played the kicks.
        runs.push_back(std::async(std::launch::async, [&f = *folders.back(), kicks] {
            boot_report::PressedRun run(f, 900, {"ZRV_TEST_GOD=1"});
            std::vector<boot_paths::Step> steps = {boot_paths::kPastThePowerOn};
            for (boot_paths::Step& s : boot_paths::into_the_match(false)) steps.push_back(std::move(s));
            std::string fault = boot_paths::press_through(run, steps);
            if (fault.empty() && !run.wait_for_second(boot_paths::round_running)) {
                fault = "the round never ran";
            }
            if (fault.empty() && !run.play(kicks)) fault = "the run ended before the kicks were played";
            RunResult r = run.finish();
            EXPECT_EQ(fault, "") << r.out;
            return r;
        }));
    }
    for (unsigned run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const RunResult r = runs[run].get();
        boot_report::expect_clean_run(r);
        const std::vector<FightLine> rounds = boot_report::round_lines(r.out);
        ASSERT_FALSE(rounds.empty()) << r.out;
        unsigned guarded = 0;
        for (size_t i = 0; i < rounds.size(); ++i) {
            const FightLine& l = rounds[i];
            guarded += l.action[0] == kKickAction && l.action[1] == kGuardAction ? 1 : 0;
            for (int side = 0; side < 2; ++side) {
                EXPECT_GE(l.x[side], kLeftWall) << l.ms << " ms, side " << side;
                EXPECT_LE(l.x[side], kRightWall) << l.ms << " ms, side " << side;
                if (i > 0) {
                    EXPECT_LE(std::abs(l.x[side] - rounds[i - 1].x[side]), kRightWall - kLeftWall)
                        << l.ms << " ms, side " << side;
                }
            }
        }
        EXPECT_GT(guarded, 0u) << "no kick guarded\n" << r.out;
    }
}

}  // namespace
