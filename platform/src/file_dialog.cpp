#include "platform/file_dialog.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

extern char** environ;

namespace platform {

namespace {

std::mutex answer_mutex;
std::function<FileDialogResult(bool)> test_answer;

}  // namespace

int run_and_capture(const std::vector<std::string>& argv, std::string& output) {
    if (argv.empty()) return -1;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (spawned != 0) {
        close(pipe_fds[0]);
        return -1;
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
        if (n > 0) output.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    close(pipe_fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

FileDialogResult open_file_dialog(bool multiple) {
    {
        std::lock_guard lock(answer_mutex);
        if (test_answer) return test_answer(multiple);
    }
    FileDialogResult result;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return result;
    std::vector<std::string> argv = {"zenity", "--file-selection"};
    if (multiple) {
        argv.push_back("--multiple");
        argv.push_back("--separator=\n");
    }
    std::string output;
    if (run_and_capture(argv, output) != 0) return result;
    result.ok = true;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        if (end > start) result.paths.emplace_back(output.substr(start, end - start));
        start = end + 1;
    }
    if (!multiple && result.paths.size() > 1) result.paths.resize(1);
    return result;
}

void set_file_dialog_for_testing(std::function<FileDialogResult(bool multiple)> answer) {
    std::lock_guard lock(answer_mutex);
    test_answer = std::move(answer);
}

}  // namespace platform
