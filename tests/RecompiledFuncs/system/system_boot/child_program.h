#pragma once
// A test game program run as a child process in a temporary folder of its
// own: the program linked or copied in, its cartridge image written beside it, and
// runs with arguments (no shell), without inherited ZRV_ switches but with
// the ones a test gives, stdout and stderr kept.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace child_program {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string out, err;
};

inline std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Folder {
public:
    Folder(const std::string& name, const char* program, const std::vector<uint8_t>& rom) {
        dir_ = fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        exe_ = dir_ / "bin" / "game";
        // A link where the file system allows one (runs never change the
        // program), a copy otherwise.
        std::error_code linked;
        fs::create_hard_link(program, exe_, linked);
        if (linked) {
            fs::copy_file(program, exe_);
        }
        std::ofstream(rom_path(), std::ios::binary)
            .write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
    }
    ~Folder() { fs::remove_all(dir_); }

    const fs::path& dir() const { return dir_; }
    fs::path rom_path() const { return dir_ / "game.z64"; }
    // Later runs go through a launcher (an absolute path, then its own
    // arguments) that runs the program in its place, for example prlimit
    // with other resource limits; empty runs the program itself.
    void set_launcher(std::vector<std::string> launcher) { launcher_ = std::move(launcher); }

    // A run of the program, started and not waited for.
    struct Started {
        pid_t pid = -1;
        fs::path out, err;
    };

    Started start(std::vector<std::string> args, const std::vector<std::string>& switches = {}) {
        std::vector<std::string> env_strings;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "ZRV_", 4) != 0) {
                env_strings.emplace_back(*e);
            }
        }
        env_strings.insert(env_strings.end(), switches.begin(), switches.end());
        std::vector<char*> envp;
        for (std::string& s : env_strings) {
            envp.push_back(s.data());
        }
        envp.push_back(nullptr);
        args.insert(args.begin(), exe_.string());
        args.insert(args.begin(), launcher_.begin(), launcher_.end());
        std::vector<char*> argv;
        for (std::string& s : args) {
            argv.push_back(s.data());
        }
        argv.push_back(nullptr);
        Started started{-1, dir_ / "out.txt", dir_ / "err.txt"};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, started.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int rc = posix_spawn(&started.pid, args.front().c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "posix_spawn: " << std::strerror(rc);
            started.pid = -1;
        }
        return started;
    }

    // Waits for the run's end; a signal's end is 128 + the signal.
    static RunResult wait(const Started& started) {
        RunResult r;
        if (started.pid <= 0) {
            return r;
        }
        int status = 0;
        waitpid(started.pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = read_text(started.out);
        r.err = read_text(started.err);
        return r;
    }

    RunResult run(std::vector<std::string> args, const std::vector<std::string>& switches = {}) {
        return wait(start(std::move(args), switches));
    }

    // Reads the run's stdout as it grows until `done` holds for it, or the
    // run has ended by itself (its own deadline): whether `done` held. The
    // run is not waited for.
    static bool follow(const Started& started, const std::function<bool(const std::string&)>& done) {
        for (;; std::this_thread::sleep_for(std::chrono::milliseconds(200))) {
            siginfo_t info{};
            const bool ended = started.pid <= 0 ||
                               (waitid(P_PID, id_t(started.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                                info.si_pid != 0);
            if (done(read_text(started.out))) return true;
            if (ended) return false;
        }
    }

private:
    fs::path dir_, exe_;
    std::vector<std::string> launcher_;
};

}  // namespace child_program
