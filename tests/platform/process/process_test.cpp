// Starting a program: the arguments reach it as they are, never through a
// shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/file_limit.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

TEST(StartProgram, ArgumentsReachTheProgramUnchanged) {
    const fs::path folder = fs::temp_directory_path() / ("zrv-process-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // A shell would split, run or expand each of these.
    const fs::path file = folder / "a b; touch c $(touch d) `touch e` *";
    ASSERT_TRUE(platform::start_program({"touch", file.string()}));
    for (int i = 0; i < 200 && !fs::exists(file); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(file));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    size_t count = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) count++;
    EXPECT_EQ(count, 1u);
    fs::remove_all(folder);

    EXPECT_FALSE(platform::start_program({}));
    EXPECT_FALSE(platform::start_program({"zrv-no-such-program-here"}));
}

// The program's own raised limit of open files is not handed on: a started
// program gets the soft limit this one was started with.
TEST(StartProgram, AStartedProgramGetsTheSoftLimitThisOneStartedWith) {
    struct rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= 200) GTEST_SKIP() << "hard limit " << limit.rlim_max;
    const struct rlimit before = limit;
    limit.rlim_cur = 200;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    platform::raise_open_file_limit();
    ASSERT_EQ(platform::open_file_limit(), limit.rlim_max == RLIM_INFINITY ? UINT64_MAX : uint64_t(limit.rlim_max));

    const fs::path folder = fs::temp_directory_path() / ("zrv-process-limit-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path out = folder / "limit", done = folder / "done";
    ASSERT_TRUE(platform::start_program(
        {"sh", "-c", "ulimit -Sn > \"$1\" && touch \"$2\"", "sh", out.string(), done.string()}));
    for (int i = 0; i < 3000 && !fs::exists(done); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(done)) << "the started shell never wrote " << done;
    std::string seen;
    std::ifstream(out) >> seen;
    EXPECT_EQ(seen, "200");
    ::setrlimit(RLIMIT_NOFILE, &before);
    fs::remove_all(folder);
}

// The quit signals reach a started program with their default action, not
// as this program handles them: one it ignores is not ignored there either.
TEST(StartProgram, AStartedProgramTakesTheQuitSignalsAsDefault) {
    const fs::path folder = fs::temp_directory_path() / ("zrv-process-signals-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    struct sigaction ignore{}, before[3]{};
    ignore.sa_handler = SIG_IGN;
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(::sigaction(signals[i], &ignore, &before[i]), 0);
    const fs::path out = folder / "status", done = folder / "done";
    const bool started = platform::start_program(
        {"sh", "-c", "grep SigIgn /proc/$$/status > \"$1\" && touch \"$2\"", "sh", out.string(), done.string()});
    for (int i = 0; i < 3; ++i) ::sigaction(signals[i], &before[i], nullptr);
    ASSERT_TRUE(started);
    for (int i = 0; i < 3000 && !fs::exists(done); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(done)) << "the started shell never wrote " << done;
    std::string label, mask;
    std::ifstream(out) >> label >> mask;
    const uint64_t ignored = std::stoull(mask, nullptr, 16);
    for (int signal : signals) EXPECT_EQ(ignored & (uint64_t(1) << (signal - 1)), 0u) << "signal " << signal;
    fs::remove_all(folder);
}

pid_t g_handler_owner = 0;
int g_child_ran[2] = {-1, -1};

// The program's handler: in a process other than the program it reports
// that process.
void note_signal(int) {
    const pid_t self = ::getpid();
    if (self != g_handler_owner) [[maybe_unused]] ssize_t n = ::write(g_child_ran[1], &self, sizeof self);
}

// Starts programs while the quit signals keep coming to this process's
// group, which it leads; ends with 0 when no child ran the handler.
[[noreturn]] void start_programs_under_signals() {
    ::setpgid(0, 0);
    g_handler_owner = ::getpid();
    if (::pipe2(g_child_ran, O_CLOEXEC | O_NONBLOCK) != 0) ::_exit(2);
    struct sigaction handler{};
    handler.sa_handler = note_signal;
    handler.sa_flags = SA_RESTART;
    sigemptyset(&handler.sa_mask);
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int signal : signals) ::sigaction(signal, &handler, nullptr);
    std::atomic<bool> starting{true};
    // At odd times: a fork that a signal meets starts again.
    std::thread sender([&] {
        for (unsigned i = 0; starting.load(); ++i) {
            ::kill(0, signals[i % 3]);
            std::this_thread::sleep_for(std::chrono::microseconds(i * 7919 % 1000));
        }
    });
    int started = 0;
    for (int i = 0; i < 1000; ++i) started += platform::start_program({"true"}) ? 1 : 0;
    starting = false;
    sender.join();
    pid_t child = 0;
    if (::read(g_child_ran[0], &child, sizeof child) == sizeof child) {
        std::fprintf(stderr, "child %d ran the program's handler\n", int(child));
        ::_exit(1);
    }
    ::_exit(started == 0 ? 2 : 0);
}

// A program whose quit signals have a handler of its own starts programs
// while the signals come to its process group (as a terminal's Ctrl+C comes
// to the children it has just forked too): no child runs that handler,
// between its fork and its exec or ever. In a fresh process of its own.
TEST(StartProgram, TheProgramsSignalHandlerNeverRunsInAStartedChild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(start_programs_under_signals(), testing::ExitedWithCode(0), "");
}

}  // namespace
