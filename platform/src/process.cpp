#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <thread>

#include "platform/file_limit.h"
#include "platform/files.h"

namespace platform {

bool start_program(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The child gets the soft limit of open files this program was started
    // with back from the fork handler that raise_open_file_limit set.
    struct sigaction default_action{};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    // The child tells a failed exec through the pipe, which closes unread
    // once the exec succeeds.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    // This program's quit handler is not the child's, not even until the
    // exec: the child starts with the quit signals blocked (one that comes
    // meanwhile waits) and unblocks them once they have their defaults.
    sigset_t quit, before;
    sigemptyset(&quit);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&quit, signal);
    ::pthread_sigmask(SIG_BLOCK, &quit, &before);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        ::close(report[0]);
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &default_action, nullptr);
        // Nor does the child inherit the signals this thread blocks.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execvp(args[0], args.data());
        const int error = errno;
        [[maybe_unused]] ssize_t n = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return false;
    }
    int error = 0;
    const ssize_t got = retry_interrupted([&] { return ::read(report[0], &error, sizeof error); });
    ::close(report[0]);
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return got == 0;
}

bool start_detached_program(const std::string& path, const std::vector<std::string>& args, std::string* why) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // posix_spawn runs no fork handler, so the program is told the limit of
    // open files this one was started with and puts it back itself.
    std::vector<std::string> told;
    const std::string name = std::string(kStarterOpenFileLimit) + "=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, name.c_str(), name.size()) != 0) told.emplace_back(*entry);
    }
    if (const uint64_t started = started_open_file_limit(); started != 0 && started != UINT64_MAX) {
        told.push_back(name + std::to_string(started));
    }
    std::vector<char*> envp;
    envp.reserve(told.size() + 1);
    for (std::string& entry : told) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // posix_spawn runs nothing of this program's between its fork and exec.
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    int error = posix_spawnattr_init(&attr);
    if (error != 0) {
        if (why != nullptr) *why = std::strerror(error);
        return false;
    }
    error = posix_spawn_file_actions_init(&actions);
    if (error != 0) {
        posix_spawnattr_destroy(&attr);
        if (why != nullptr) *why = std::strerror(error);
        return false;
    }
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    const int steps[] = {
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK),
        posix_spawnattr_setsigdefault(&attr, &all),
        posix_spawnattr_setsigmask(&attr, &none),
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0),
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0),
        posix_spawn_file_actions_addclosefrom_np(&actions, 3),
    };
    for (int step : steps) {
        if (error == 0) error = step;
    }
    pid_t pid = -1;
    if (error == 0) error = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (error != 0) {
        if (why != nullptr) *why = std::strerror(error);
        return false;
    }
    int status = 0;
    if (retry_interrupted([&] { return ::waitpid(pid, &status, 0); }) != pid) {
        if (why != nullptr) *why = std::strerror(errno);
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (why != nullptr) {
        *why = WIFSIGNALED(status) ? "it ended by signal " + std::to_string(WTERMSIG(status))
                                   : "it ended with status " + std::to_string(WEXITSTATUS(status));
    }
    return false;
}

}  // namespace platform
