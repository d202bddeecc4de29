// CPU time per emulated second of the boot program (the real host, runtime
// and game code, headless) over 20 seconds of its attract loop: the title
// screens and the demonstration fight. The program runs as a child process;
// its threads' CPU times come from the process's own scheduler counters
// (/proc/<pid>/task/*/schedstat), read after its start-up and shortly before
// its end. Emulated time is the game's retrace count over 60. Counters: the
// total, each thread name's share, the emulated seconds and the machine's
// load. BOOT_PROGRAM names another build of the boot program to measure
// (an earlier one, for a ratio in the same run).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game_image.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRunSeconds = 20;
// Sampled from the reporter's second 3 (start-up and import done) to its
// second 19.
constexpr int kFirstSecond = 3;
constexpr int kLastSecond = 19;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Thread id to (name, nanoseconds on a CPU) of a live process.
std::map<int, std::pair<std::string, uint64_t>> thread_times(pid_t pid) {
    std::map<int, std::pair<std::string, uint64_t>> times;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::string name = read_text(e.path() / "comm");
        while (!name.empty() && name.back() == '\n') name.pop_back();
        uint64_t ns = 0;
        std::istringstream(read_text(e.path() / "schedstat")) >> ns;
        times[std::stoi(e.path().filename().string())] = {name, ns};
    }
    return times;
}

// The game's retrace count in the reporter's line for second n, or -1.
long retrace_at(const std::string& out, int n) {
    const std::string head = "[boot] second " + std::to_string(n) + ": ";
    const size_t at = out.find(head);
    if (at == std::string::npos) return -1;
    const size_t r = out.find("retrace ", at);
    return r == std::string::npos ? -1 : std::strtol(out.c_str() + r + 8, nullptr, 10);
}

// The boot program in a folder of its own (its data folder goes beside it).
class BootFolder {
public:
    BootFolder() {
        dir_ = fs::temp_directory_path() / ("zrv_boot_cpu_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        const char* program = std::getenv("BOOT_PROGRAM");
        fs::copy_file(program != nullptr ? program : BOOT_GAME_PATH, exe());
        const std::vector<uint8_t> rom = game_image::make_rom();
        std::ofstream(dir_ / "game.z64", std::ios::binary)
            .write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
    }
    ~BootFolder() { fs::remove_all(dir_); }

    fs::path exe() const { return dir_ / "bin" / "game"; }
    fs::path out() const { return dir_ / "out.txt"; }

    pid_t start(std::vector<std::string> args, const std::vector<std::string>& switches) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string(*e).rfind("ZRV_", 0) != 0) env.emplace_back(*e);
        }
        env.insert(env.end(), switches.begin(), switches.end());
        args.insert(args.begin(), exe().string());
        std::vector<char*> argv, envp;
        for (std::string& s : args) argv.push_back(s.data());
        for (std::string& s : env) envp.push_back(s.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawn(&pid, exe().c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    static int wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string import_path() const { return (dir_ / "game.z64").string(); }

private:
    fs::path dir_;
};

double load_average() {
    double one = 0;
    std::istringstream(read_text("/proc/loadavg")) >> one;
    return one;
}

void BM_BootCpuPerEmulatedSecond(benchmark::State& state) {
    BootFolder folder;
    if (BootFolder::wait(folder.start({"--import", folder.import_path(), "--headless"}, {})) != 0) {
        state.SkipWithError("the boot program did not import its image");
        return;
    }
    std::map<std::string, double> per_thread;  // name -> ms per emulated second, summed over iterations
    double total = 0, emulated = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const pid_t pid = folder.start({"--headless", "--seconds", std::to_string(kRunSeconds)},
                                       {"ZRV_INPUT_SCRIPT=120:P1+DU"});
        if (pid < 0) {
            state.SkipWithError("the boot program did not start");
            return;
        }
        // The reporter prints second n at n seconds past its own start,
        // which comes a moment after ours: sample a little after each.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(kFirstSecond * 1000 + 200));
        const auto first = thread_times(pid);
        std::this_thread::sleep_until(start + std::chrono::milliseconds(kLastSecond * 1000 + 200));
        const auto last = thread_times(pid);
        const int status = BootFolder::wait(pid);
        const std::string out = read_text(folder.out());
        const long r0 = retrace_at(out, kFirstSecond), r1 = retrace_at(out, kLastSecond);
        if (status != 0 || r0 < 0 || r1 <= r0) {
            state.SkipWithError("the boot run failed or reported no retraces");
            return;
        }
        const double seconds = double(r1 - r0) / 60.0;
        emulated += seconds;
        for (const auto& [tid, entry] : last) {
            const auto before = first.find(tid);
            const uint64_t start_ns = before == first.end() ? 0 : before->second.second;
            const double ms = double(entry.second - start_ns) / 1e6 / seconds;
            per_thread[entry.first] += ms;
            total += ms;
        }
    }
    const double n = double(state.iterations());
    state.counters["total_ms_per_s"] = total / n;
    state.counters["emulated_s"] = emulated / n;
    state.counters["load"] = load_average();
    for (const auto& [name, ms] : per_thread) {
        state.counters["ms_per_s " + name] = ms / n;
    }
}
BENCHMARK(BM_BootCpuPerEmulatedSecond)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
