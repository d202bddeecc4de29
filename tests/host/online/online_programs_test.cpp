// Online play between two programs over loopback, and the dialogs'
// self-test in a network namespace of its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program; start() copies the entries into the child's
// environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Ended {
    int status = -1;  // exit status; -1 when it did not end in time
    std::string out;
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Starts a program with extra environment entries and its output in a file.
pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& extra_env, const fs::path& out) {
    // The arrays handed to posix_spawnp end with a null pointer. Their entries borrow the strings
    // of args and extra_env, which must live until the spawn call returns.
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
        envp.push_back(*e);
    }
    for (const std::string& e : extra_env) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child runs these actions in the order they were added: descriptor 1 has to be the file
    // before it is copied onto 2, or error output would miss the file.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // The p variant searches PATH, so "unshare" is found by its bare name. An error comes back as
    // the return value, not through errno.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Waits up to the time-out, then kills the program.
Ended finish(pid_t pid, const fs::path& out, int timeout_s) {
    Ended r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs, so the loop can poll every 10 ms
    // and watch the deadline.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // A killed child still has to be reaped, hence the second, blocking waitpid. r.status
            // stays -1, and the output written so far is returned for the failure message.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.out = read_file(out);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A program ended by a signal has no exit code and reports -1 too.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_file(out);
    return r;
}

class Programs : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs of the suite at once apart.
        dir = fs::path(::testing::TempDir()) / ("online_programs_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(Programs, TwoPeersPlay600TicksWithTheSameInputs) {
    const std::vector<std::string> env = {"ZRV_NET_DUMP=" + dir.string()};
    // Both programs are started before either is waited for, since neither can play its ticks
    // without the other.
    const pid_t host = start({NET_PEER_PATH, "host", dir.string()}, env, dir / "host.out");
    const pid_t guest = start({NET_PEER_PATH, "guest", dir.string()}, env, dir / "guest.out");
    ASSERT_GT(host, 0);
    ASSERT_GT(guest, 0);
    const Ended g = finish(guest, dir / "guest.out", 60);
    const Ended h = finish(host, dir / "host.out", 60);
    EXPECT_EQ(h.status, 0) << h.out;
    EXPECT_EQ(g.status, 0) << g.out;
    const std::string host_log = read_file(dir / "host_inputs.txt");
    // The input log holds one line per tick.
    EXPECT_EQ(std::count(host_log.begin(), host_log.end(), '\n'), 600);
    EXPECT_EQ(host_log, read_file(dir / "guest_inputs.txt"));
    EXPECT_EQ(read_file(dir / "host_000480.bin"), read_file(dir / "guest_000480.bin"));
    EXPECT_NE(h.out.find("[peer] host: 600 ticks, 0 desyncs, online - player 1"), std::string::npos) << h.out;
}

// The self-test beacons to broadcast addresses; in a namespace with only a
// loopback interface they cannot leave it.
TEST_F(Programs, SelfTestListsItsOwnBeaconInANetworkNamespace) {
    // Making a network namespace can be forbidden or unsupported, so a harmless command tries it
    // first and the test is skipped when that fails.
    const Ended probe = finish(start({"unshare", "--net", "true"}, {}, dir / "probe.out"), dir / "probe.out", 10);
    if (probe.status != 0) {
        GTEST_SKIP() << "no network namespaces here: " << probe.out;
    }
    std::vector<std::string> programs = {NET_PEER_PATH};
#ifdef ZRV_PROGRAM_PATH
    programs.push_back(ZRV_PROGRAM_PATH);
#endif
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        // A new network namespace starts with its loopback interface down, so it is brought up
        // first. The argument behind the -c script becomes $0, which passes the program's path
        // without quoting it into the script. With exec the program replaces the shell, so the
        // exit status and a kill on time-out are the program's own.
        const Ended r = finish(start({"unshare", "--net", "sh", "-c", "ip link set lo up && exec \"$0\" --mp-selftest",
                                    program},
                                   {}, dir / "selftest.out"),
                             dir / "selftest.out", 30);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("host dialog: address 127.0.0.1, port 7848, delay 3\n  note: No Radmin VPN found"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("join dialog: 1 game(s) listed: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("  -  127.0.0.1  -  1 of 2 players\n  address field: 127.0.0.1, port 7848"),
                  std::string::npos)
            << r.out;
    }
}

}  // namespace
