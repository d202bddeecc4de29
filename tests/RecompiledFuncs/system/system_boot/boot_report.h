#pragma once
// The boot program's reports as the tests read them: the line a second,
// the fight lines every 50 ms, and the checks of a clean run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "child_program.h"

namespace boot_report {

struct Second {
    unsigned n = 0, phase = 0, retrace = 0, clock = 0, players = 0, tens = 0, units = 0, side1 = 0, side2 = 0;
    unsigned frames = 0;  // the frames the game has handed to the signal processor
    int arena = 0, choice1 = 0, choice2 = 0;
    int fighter_x[2] = {0, 0};
};

// The reporter's lines, one a second.
inline std::vector<Second> seconds(const std::string& out) {
    std::vector<Second> all;
    for (size_t p = out.find("[boot] second "); p != std::string::npos; p = out.find("[boot] second ", p + 1)) {
        Second s;
        if (std::sscanf(out.c_str() + p,
                        "[boot] second %u: phase %u, arena %d, retrace %u, game clock %u, players %u, round clock "
                        "%1u%1u, sides %u %u, choices %d %d, fighters %d %d, frames %u",
                        &s.n, &s.phase, &s.arena, &s.retrace, &s.clock, &s.players, &s.tens, &s.units, &s.side1,
                        &s.side2, &s.choice1, &s.choice2, &s.fighter_x[0], &s.fighter_x[1], &s.frames) == 15) {
            all.push_back(s);
        }
    }
    return all;
}

// The fight lines, every 50 ms while a fighter exists.
struct FightLine {
    unsigned ms = 0, phase = 0, winner = 0, result = 0;
    int x[2] = {0, 0}, y[2] = {0, 0};
    unsigned energy[2] = {0, 0}, action[2] = {0, 0}, rounds[2] = {0, 0};
};

inline std::vector<FightLine> fight_lines(const std::string& out) {
    std::vector<FightLine> all;
    for (size_t p = out.find("[boot] fight "); p != std::string::npos; p = out.find("[boot] fight ", p + 1)) {
        FightLine f;
        if (std::sscanf(out.c_str() + p,
                        "[boot] fight %u ms: phase %u, x %d %d, y %d %d, energy %u %u, action 0x%X 0x%X, rounds %u %u, "
                        "winner %u, result %u",
                        &f.ms, &f.phase, &f.x[0], &f.x[1], &f.y[0], &f.y[1], &f.energy[0], &f.energy[1], &f.action[0],
                        &f.action[1], &f.rounds[0], &f.rounds[1], &f.winner, &f.result) == 14) {
            all.push_back(f);
        }
    }
    return all;
}

// The lines of the running round (phase 2).
inline std::vector<FightLine> round_lines(const std::string& out) {
    std::vector<FightLine> all = fight_lines(out);
    all.erase(std::remove_if(all.begin(), all.end(), [](const FightLine& f) { return f.phase != 2; }), all.end());
    return all;
}

// The index of the first line from `from` on for which `holds` is true,
// or the number of lines.
template <typename F>
size_t first_from(const std::vector<FightLine>& all, size_t from, F holds) {
    while (from < all.size() && !holds(all[from])) {
        ++from;
    }
    return from;
}

// The order in which values first show in the reports.
template <typename F>
std::vector<int> first_shown(const std::vector<Second>& all, F value) {
    std::vector<int> order;
    for (const Second& x : all) {
        if (order.empty() || order.back() != value(x)) {
            order.push_back(value(x));
        }
    }
    return order;
}

// The arenas in the order the reports first show them; with `past_power_on`
// without a first -1, the power-on message that a slow start reports
// before a game with two controllers goes on.
inline std::vector<int> arenas_shown(const std::string& out, bool past_power_on = false) {
    std::vector<int> all = first_shown(seconds(out), [](const Second& x) { return x.arena; });
    if (past_power_on && !all.empty() && all.front() == -1) all.erase(all.begin());
    return all;
}

// The presses FIFO of a boot run, through which the test ends the run (its
// line "quit") as its --seconds would.
class QuitLine {
public:
    explicit QuitLine(const std::filesystem::path& fifo) : path_(fifo.string()) {
        unlink(path_.c_str());
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0) << path_;
        // Opened for reading too, so that the write never waits for the game.
        fd_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd_, 0) << path_;
    }
    ~QuitLine() {
        if (fd_ >= 0) close(fd_);
    }
    QuitLine(const QuitLine&) = delete;
    QuitLine& operator=(const QuitLine&) = delete;

    // The run's switch that names the FIFO.
    std::string presses() const { return "ZRV_BOOT_PRESSES=" + path_; }
    void quit() const {
        if (fd_ >= 0) {
            EXPECT_EQ(write(fd_, "quit\n", 5), 5);
        }
    }

private:
    std::string path_;
    int fd_ = -1;
};

// A headless run that the test ends once `done` holds for its stdout (the
// report's lines), through its quit line, so that it ends as at its
// --seconds; those are only its deadline, for a run that never gets there.
// A run that ended by itself first fails the test.
inline child_program::RunResult run_until(child_program::Folder& f, unsigned deadline,
                                          std::vector<std::string> switches,
                                          const std::function<bool(const std::string&)>& done) {
    const QuitLine line(f.dir() / "quit");
    switches.push_back(line.presses());
    const child_program::Folder::Started run = f.start({"--headless", "--seconds", std::to_string(deadline)}, switches);
    const bool reached = child_program::Folder::follow(run, done);
    if (reached) line.quit();
    child_program::RunResult r = child_program::Folder::wait(run);
    EXPECT_TRUE(reached) << "the run ended before the state the test waits for\n" << r.out << r.err;
    return r;
}

// Whether the game's retrace in the last second's report has come to
// `retrace`: a bound for a wait on a state the presses up to it should
// have brought.
inline bool past_retrace(const std::string& out, unsigned retrace) {
    const std::vector<Second> s = seconds(out);
    return !s.empty() && s.back().retrace >= retrace;
}

// No fault, nothing untranslated, one display list per retrace from
// the two buffers.
inline void expect_clean_run(const child_program::RunResult& r) {
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("not translated"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("[host] signal"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Failed to find function"), std::string::npos) << r.err;
    for (size_t p = r.out.find("data_ptr="); p != std::string::npos; p = r.out.find("data_ptr=", p + 1)) {
        const std::string ptr = r.out.substr(p + 9, 10);
        EXPECT_TRUE(ptr == "0x801B3D20" || ptr == "0x801C5D20") << ptr;
    }
    unsigned lists = 0, updates = 0;
    const size_t at = r.out.find("[null renderer] shutdown after ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "[null renderer] shutdown after %u display lists, %u screen updates",
                          &lists, &updates),
              2);
    // At most one a retrace, and one for most retraces once the game runs:
    // a busy machine's game misses some (up to 30% at a load of ten times
    // the cores), where a list for every other retrace would be half.
    EXPECT_LE(lists, updates);
    EXPECT_GE(lists * 2, updates + 20) << lists << " display lists, " << updates << " retraces";
}

}  // namespace boot_report
