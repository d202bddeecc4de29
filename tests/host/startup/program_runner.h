/*
 * Starts one child at a time and blocks until it ends, so a test gets a finished result from a
 * single call. The child writes into two files rather than pipes, which are read back only after
 * the wait and so hold its whole output. Two runs sharing a folder must not overlap, as they would
 * write the same files.
 */
#pragma once
// Runs a test game's program as a child process (no shell) from a folder,
// with the environment without inherited ZRV_ switches plus the given ones,
// and collects its status and both outputs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace test_program {

struct RunResult {
    // Stays -1, with both texts empty, when the program couldn't be started.
    int status = -1;
    std::string out;
    std::string err;
};

// A file that can't be opened reads as an empty string.
inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void write_bytes(const std::filesystem::path& p, const std::vector<uint8_t>& data) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Overlapping matches count too, as the search resumes one character on: "aa" is found twice in
// "aaa".
inline int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The outputs go to stdout.txt and stderr.txt in the folder.
inline RunResult run(const std::filesystem::path& exe, const std::filesystem::path& folder,
                     const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "ZRV_", 4) != 0) env_strings.emplace_back(*e);
    }
    for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
    // The pointers lead into env_strings, which must not grow from here on: that could move the
    // texts.
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_strings{exe.string()};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    const std::filesystem::path out = folder / "stdout.txt", err = folder / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Relative paths are taken from the folder the program starts in.
    const std::filesystem::path cwd = std::filesystem::current_path();
    // The child inherits the working directory, which belongs to the whole process: no other
    // thread may use relative paths until it is set back.
    std::filesystem::current_path(folder);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    std::filesystem::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    RunResult r;
    // posix_spawn returns the error number itself and doesn't report through errno.
    if (rc != 0) {
        ADD_FAILURE() << "posix_spawn failed: " << std::strerror(rc);
        return r;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal is told as in a shell: SIGKILL (9) gives 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_text(out);
    r.err = read_text(err);
    return r;
}

}  // namespace test_program
