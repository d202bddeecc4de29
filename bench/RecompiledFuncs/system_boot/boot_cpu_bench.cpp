// CPU time per emulated second of the boot program (the real host, runtime
// and game code, headless) over 20 seconds of its attract loop: the title
// screens and the demonstration fight. The program runs as a child process;
// its threads' CPU times come from the process's own scheduler counters
// (/proc/<pid>/task/*/schedstat), read after its start-up and shortly before
// its end; a thread's wake-ups are its voluntary context switches (each a
// sleep that something then ended; being preempted on a busy machine is
// none). Emulated time is the game's retrace count over 60. Counters: the
// total, each thread name's share and wake-ups, the emulated seconds, the
// machine's load, and the same run's wake floor (wake_floor.h) with the
// ratio of the two totals, each floor thread's wake-ups over the game
// thread's of its name, and how many threads' wake-ups the floor misses by
// more than kWakeMargin. BOOT_PROGRAM names another build of the boot
// program to measure (an earlier one, for a ratio in the same run).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "wake_floor.h"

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

struct ThreadTime {
    std::string name;
    uint64_t ns = 0;     // on a CPU
    uint64_t wakes = 0;  // voluntary context switches
};

ThreadTime thread_time(const fs::path& task) {
    ThreadTime t;
    t.name = read_text(task / "comm");
    while (!t.name.empty() && t.name.back() == '\n') t.name.pop_back();
    std::istringstream(read_text(task / "schedstat")) >> t.ns;
    const std::string status = read_text(task / "status");
    const std::string key = "\nvoluntary_ctxt_switches:";
    const size_t at = status.find(key);
    if (at != std::string::npos) t.wakes = std::strtoull(status.c_str() + at + key.size(), nullptr, 10);
    return t;
}

// Thread id to its name and times, of a live process.
std::map<int, ThreadTime> thread_times(pid_t pid) {
    std::map<int, ThreadTime> times;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        times[std::stoi(e.path().filename().string())] = thread_time(e.path());
    }
    return times;
}

// CPU ms and wake-ups per second of each thread name between two readings.
struct Reading {
    double total_ms = 0;
    std::map<std::string, double> ms, wakes;

    void add(const std::map<int, ThreadTime>& first, const std::map<int, ThreadTime>& last, double seconds) {
        for (const auto& [tid, entry] : last) {
            const auto before = first.find(tid);
            const ThreadTime start = before == first.end() ? ThreadTime{} : before->second;
            const double thread_ms = double(entry.ns - start.ns) / 1e6 / seconds;
            ms[entry.name] += thread_ms;
            wakes[entry.name] += double(entry.wakes - start.wakes) / seconds;
            total_ms += thread_ms;
        }
    }
    void merge(const Reading& other) {
        total_ms += other.total_ms;
        for (const auto& [name, value] : other.ms) ms[name] += value;
        for (const auto& [name, value] : other.wakes) wakes[name] += value;
    }
    void report(benchmark::State& state, const std::string& prefix, double n) const {
        for (const auto& [name, value] : ms) state.counters[prefix + "ms_per_s " + name] = value / n;
        for (const auto& [name, value] : wakes) state.counters[prefix + "wakes_per_s " + name] = value / n;
    }
};

// The wake floor's threads over kFloorSeconds of wall time.
constexpr int kFloorSeconds = 8;

Reading floor_reading() {
    wake_floor::Program program;
    auto times = [&program] {
        std::map<int, ThreadTime> out;
        for (const wake_floor::Program::Thread& t : program.threads()) {
            out[t.tid] = thread_time("/proc/self/task/" + std::to_string(t.tid));
            out[t.tid].name = t.name;
        }
        return out;
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto first = times();
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kFloorSeconds));
    const auto last = times();
    Reading r;
    r.add(first, last, std::chrono::duration<double>(Clock::now() - start).count());
    return r;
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

// A floor thread's wake-ups may miss the game thread's by this share (or
// kWakeSlack a second, whichever is more) before the floor counts as off.
constexpr double kWakeMargin = 0.10;
constexpr double kWakeSlack = 5.0;

// Each floor thread's wake-ups over the game thread's of the same name, and
// the number of threads, on either side, whose wake-ups the other side
// misses by more than the margin.
void compare_wakes(benchmark::State& state, const Reading& game, const Reading& floor, double n) {
    int off = 0;
    auto missed = [n](double want, double got) {
        return std::abs(got - want) / n > std::max(kWakeMargin * want / n, kWakeSlack);
    };
    for (const auto& [name, wakes] : floor.wakes) {
        const auto it = game.wakes.find(name);
        const double game_wakes = it == game.wakes.end() ? 0.0 : it->second;
        state.counters["floor_over_game_wakes " + name] = game_wakes > 0 ? wakes / game_wakes : 0.0;
        off += missed(game_wakes, wakes) ? 1 : 0;
    }
    for (const auto& [name, wakes] : game.wakes) {
        if (floor.wakes.count(name) == 0) off += missed(wakes, 0.0) ? 1 : 0;
    }
    state.counters["wake_threads_off"] = off;
}

double load_average() {
    double one = 0;
    std::istringstream(read_text("/proc/loadavg")) >> one;
    return one;
}

// Each iteration runs the boot program, then the wake floor: the ratio
// of their totals is the boot's cost over the wake-ups it cannot avoid.
void BM_BootCpuPerEmulatedSecond(benchmark::State& state) {
    BootFolder folder;
    if (BootFolder::wait(folder.start({"--import", folder.import_path(), "--headless"}, {})) != 0) {
        state.SkipWithError("the boot program did not import its image");
        return;
    }
    Reading boot, floor;
    double emulated = 0;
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
        boot.add(first, last, seconds);
        floor.merge(floor_reading());
    }
    const double n = double(state.iterations());
    state.counters["total_ms_per_s"] = boot.total_ms / n;
    state.counters["floor_ms_per_s"] = floor.total_ms / n;
    state.counters["ratio"] = floor.total_ms > 0 ? boot.total_ms / floor.total_ms : 0.0;
    state.counters["emulated_s"] = emulated / n;
    state.counters["load"] = load_average();
    boot.report(state, "", n);
    floor.report(state, "floor ", n);
    compare_wakes(state, boot, floor, n);
}
BENCHMARK(BM_BootCpuPerEmulatedSecond)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The wake floor alone, per wall second.
void BM_WakeFloor(benchmark::State& state) {
    Reading floor;
    for (auto _ : state) {
        floor.merge(floor_reading());
    }
    const double n = double(state.iterations());
    state.counters["total_ms_per_s"] = floor.total_ms / n;
    state.counters["load"] = load_average();
    floor.report(state, "", n);
}
BENCHMARK(BM_WakeFloor)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
