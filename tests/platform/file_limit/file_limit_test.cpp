// The raised limit of open files stays this program's own: a child, however
// it is started, gets the soft limit the program was started with.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "own_process.h"
#include "platform/file_limit.h"

namespace {

constexpr const char* kReport = "ulimit -Sn; ulimit -Hn";

// What the shell started by GLib's spawn, as GLib starts dbus-launch, says.
std::string through_glib() {
    gchar* out = nullptr;
    GError* error = nullptr;
    const std::string command = std::string("sh -c '") + kReport + "'";
    if (!g_spawn_command_line_sync(command.c_str(), &out, nullptr, nullptr, &error)) {
        std::string why = error->message;
        g_error_free(error);
        return "no start: " + why;
    }
    std::string text = out;
    g_free(out);
    return text;
}

// The same from a plain fork and exec.
std::string through_fork() {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_ends[1], 1);
        execlp("sh", "sh", "-c", kReport, nullptr);
        _exit(127);
    }
    close(pipe_ends[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(pipe_ends[0]);
    waitpid(pid, nullptr, 0);
    return text;
}

TEST(OpenFileLimit, AChildGetsTheSoftLimitTheProgramStartedWith) {
    zrvtest::in_own_process([] {
        struct rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= 200) GTEST_SKIP() << "hard limit " << limit.rlim_max;
        limit.rlim_cur = 200;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
        const uint64_t hard = limit.rlim_max == RLIM_INFINITY ? UINT64_MAX : uint64_t(limit.rlim_max);
        EXPECT_EQ(platform::raise_open_file_limit(), hard);
        EXPECT_EQ(platform::open_file_limit(), hard);
        EXPECT_EQ(platform::started_open_file_limit(), 200u);

        const std::string expected =
            "200\n" + (limit.rlim_max == RLIM_INFINITY ? std::string("unlimited") : std::to_string(hard)) + "\n";
        EXPECT_EQ(through_glib(), expected);
        EXPECT_EQ(through_fork(), expected);
        // The program keeps its own.
        EXPECT_EQ(platform::open_file_limit(), hard);
    });
}

}  // namespace
