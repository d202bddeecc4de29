// The scheduler game inside the synthetic test game's program, on its main
// guest thread, run headless as a child process in a folder of its own.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "scheduler_game.h"
#include "synthetic_game.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the program with args, without inherited ZRV_ switches, its output
// going to out.txt beside it.
pid_t start_program(const fs::path& exe, std::vector<std::string> args) {
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string_view(*e).substr(0, 4) != "ZRV_") {
            envp.push_back(*e);
        }
    }
    envp.push_back(nullptr);
    args.insert(args.begin(), exe.string());
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const fs::path out = exe.parent_path() / "out.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs the program with args to its end; its output.
std::string run_program(const fs::path& exe, std::vector<std::string> args, int* status) {
    waitpid(start_program(exe, std::move(args)), status, 0);
    return read_text(exe.parent_path() / "out.txt");
}

TEST(ProcessGame, SchedulerRunsThreeProcessesOnTheMainGuestThread) {
    const fs::path dir = fs::temp_directory_path() / ("zrv_process_game_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path exe = dir / "game";
    fs::copy_file(PROCESS_GAME_PATH, exe);
    const fs::path rom = dir / "synthetic.z64";
    {
        const auto image = synthetic::make_rom();
        std::ofstream(rom, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                   std::streamsize(image.size()));
    }
    int status = -1;
    // Under a sanitizer the program's own per-thread signal stacks are
    // reported at exit, so only the output counts there.
    const std::string imported = run_program(exe, {"--import", rom.string(), "--headless"}, &status);
    ASSERT_TRUE(kSanitized || status == 0) << imported;
    // A run of an hour, ended once the game has printed its two lines (or
    // after five minutes without them).
    const pid_t pid = start_program(exe, {"--headless", "--seconds", "3600"});
    const std::string fibers_head = "[game] fibers created ";
    std::string out;
    for (auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
         std::chrono::steady_clock::now() < give_up;
         std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
        out = read_text(dir / "out.txt");
        const size_t at = out.find(fibers_head);
        if (at != std::string::npos && out.find('\n', at) != std::string::npos) {
            break;
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    out = read_text(dir / "out.txt");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status << "\n" << out;

    int restarts = 0;
    const std::string expected = scheduler_game::model_log(scheduler_game::kFrames, &restarts);
    EXPECT_NE(out.find("[game] processes: " + expected + "\n"), std::string::npos) << out;
    const std::string fibers = fibers_head + std::to_string(3 + restarts) + " deleted " +
                               std::to_string(1 + restarts) + " live 2\n";
    EXPECT_NE(out.find(fibers), std::string::npos) << out;
    fs::remove_all(dir);
}

}  // namespace
