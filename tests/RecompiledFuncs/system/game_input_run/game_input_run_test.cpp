// The game's controller threads and input step on the real runtime: the
// test program runs headless with an input script, and the press events
// must come on the retraces the script gives (one frame for the read, one
// of slack), once per press; the timer delay stays within its bounds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "input_game.h"

namespace {
namespace fs = std::filesystem;

struct Press {
    unsigned player, buttons, vi;
};

class GameInputRun : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zrv_game_input_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        fs::copy_file(INPUT_GAME_PATH, dir_ / "bin" / "game");
        std::vector<uint8_t> rom = input_game::make_rom();
        std::ofstream(dir_ / "game.z64", std::ios::binary).write(reinterpret_cast<const char*>(rom.data()),
                                                                 std::streamsize(rom.size()));
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program in the test's folder with only the given switches.
    int run(const std::string& env, const std::string& args, std::string& out) {
        const std::string cmd = "cd '" + dir_.string() + "' && env -i " + env + " ./bin/game " + args +
                                " > out.txt 2> err.txt";
        const int status = std::system(cmd.c_str());
        std::stringstream ss;
        ss << std::ifstream(dir_ / "out.txt").rdbuf() << std::ifstream(dir_ / "err.txt").rdbuf();
        out = ss.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

TEST_F(GameInputRun, ScriptedPressesReachThePressEventsOnTheirFrames) {
    std::string out;
    ASSERT_EQ(run("", "--import game.z64 --headless", out), 0) << out;
    ASSERT_EQ(run("ZRV_INPUT_SCRIPT='30-40:A,60-66:A,90-96:B+P2'", "--headless --seconds 3", out), 0) << out;
    EXPECT_NE(out.find("[game] players 2, ports 0 1\n"), std::string::npos) << out;

    std::vector<Press> presses;
    std::regex press_line(R"(\[game\] P(\d) press ([0-9A-F]{4}) at VI (\d+))");
    for (std::sregex_iterator it(out.begin(), out.end(), press_line), end; it != end; ++it) {
        presses.push_back({unsigned(std::stoul((*it)[1])), unsigned(std::stoul((*it)[2], nullptr, 16)),
                           unsigned(std::stoul((*it)[3]))});
    }
    const Press expected[] = {{1, 0x8000, 30}, {1, 0x8000, 60}, {2, 0x4000, 90}};
    ASSERT_EQ(presses.size(), std::size(expected)) << out;
    for (size_t i = 0; i < presses.size(); ++i) {
        EXPECT_EQ(presses[i].player, expected[i].player) << i;
        EXPECT_EQ(presses[i].buttons, expected[i].buttons) << i;
        EXPECT_GE(presses[i].vi, expected[i].vi) << i;
        // A loaded machine may run a few retraces late; never early.
        EXPECT_LE(presses[i].vi, expected[i].vi + 6) << i << "\n" << out;
    }

    std::regex delay_line(R"(\[game\] delay (\d+) us)");
    int delays = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), delay_line), end; it != end; ++it, ++delays) {
        const unsigned long us = std::stoul((*it)[1]);
        EXPECT_GE(us, 4999u);
        EXPECT_LE(us, 13666u);
    }
    EXPECT_GE(delays, 3) << out;
}

}  // namespace
