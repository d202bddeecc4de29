#pragma once
// A PulseAudio server of the test's own, in a folder of its own: a null
// sink ("zrv_test") as the default sink and a native socket in the folder,
// no other module; its clients reach it through client_env(). It can be
// stopped and started again on the same socket, and its sink's monitor
// recorded with parec.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace pulse_test {

namespace fs = std::filesystem;

inline constexpr const char* kSink = "zrv_test";

class PulseServer {
public:
    explicit PulseServer(fs::path dir) : dir_(std::move(dir)) {
        fs::create_directories(dir_ / "runtime");
        fs::create_directories(dir_ / "home");
        std::ofstream(dir_ / "server.pa") << "load-module module-null-sink sink_name=" << kSink << "\n"
                                          << "load-module module-native-protocol-unix auth-anonymous=1 socket="
                                          << socket().string() << "\n"
                                          << "set-default-sink " << kSink << "\n";
    }
    ~PulseServer() {
        stop_recording();
        stop();
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    fs::path socket() const { return dir_ / "native"; }

    // What a client needs to reach this server and no other.
    std::map<std::string, std::string> client_env() const {
        return {{"PULSE_SERVER", "unix:" + socket().string()},
                {"PULSE_RUNTIME_PATH", (dir_ / "runtime").string()},
                {"PULSE_COOKIE", (dir_ / "home" / "cookie").string()},
                {"XDG_RUNTIME_DIR", (dir_ / "runtime").string()}};
    }

    // Starts the server and waits until it takes clients (within 20 s).
    bool start() {
        fs::remove(socket());
        server_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--system=no",
                         "--disallow-exit", "-F", (dir_ / "server.pa").string()},
                        dir_ / "server.log");
        if (server_ <= 0) return false;
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
            if (run({"pactl", "info"}) == 0) return true;
        }
        return false;
    }

    void stop() {
        end(server_);
    }

    // parec of the sink's monitor into the file: 16-bit stereo at 22,050 Hz.
    bool start_recording(const fs::path& file) {
        recorder_ = spawn({"parec", "-d", std::string(kSink) + ".monitor", "--format=s16le", "--rate=22050",
                           "--channels=2", "--raw", file.string()},
                          dir_ / "parec.log");
        return recorder_ > 0;
    }
    void stop_recording() { end(recorder_); }

    std::string log() const {
        std::ifstream in(dir_ / "server.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // A client command's exit status.
    int run(const std::vector<std::string>& args) const {
        const pid_t pid = spawn(args, dir_ / "client.log");
        if (pid <= 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t spawn(const std::vector<std::string>& args, const fs::path& log) const {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string s = *e;
            const size_t eq = s.find('=');
            if (eq != std::string::npos) env[s.substr(0, eq)] = s.substr(eq + 1);
        }
        env["HOME"] = (dir_ / "home").string();
        for (const auto& [k, v] : client_env()) env[k] = v;
        std::vector<std::string> strings;
        for (const auto& [k, v] : env) strings.push_back(k + "=" + v);
        std::vector<char*> envp, argv;
        for (std::string& s : strings) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> a = args;
        for (std::string& s : a) argv.push_back(s.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, a[0].c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    static void end(pid_t& pid) {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    fs::path dir_;
    pid_t server_ = -1, recorder_ = -1;
};

}  // namespace pulse_test
