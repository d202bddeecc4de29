#pragma once
// The boot program's reports as the tests read them: the line a second,
// the fight lines every 50 ms, and the checks of a clean run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_program.h"

namespace boot_report {

struct Second {
    unsigned n = 0, phase = 0, retrace = 0, clock = 0, players = 0, tens = 0, units = 0, side1 = 0, side2 = 0;
    unsigned frames = 0;  // the frames the game has handed to the signal processor
    unsigned tick = 0;    // the logic ticks played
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
                        "%1u%1u, sides %u %u, choices %d %d, fighters %d %d, frames %u, tick %u",
                        &s.n, &s.phase, &s.arena, &s.retrace, &s.clock, &s.players, &s.tens, &s.units, &s.side1,
                        &s.side2, &s.choice1, &s.choice2, &s.fighter_x[0], &s.fighter_x[1], &s.frames,
                        &s.tick) == 16) {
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

// The presses FIFO of a boot run (boot_presses.h): the test's presses as
// the game goes, and the line "quit" that ends the run as its --seconds
// would.
class PressLine {
public:
    explicit PressLine(const std::filesystem::path& fifo) : path_(fifo.string()) {
        unlink(path_.c_str());
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0) << path_;
        // Opened for reading too, so that the write never waits for the game.
        fd_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd_, 0) << path_;
    }
    ~PressLine() {
        if (fd_ >= 0) close(fd_);
    }
    PressLine(const PressLine&) = delete;
    PressLine& operator=(const PressLine&) = delete;

    // The run's switch that names the FIFO.
    std::string presses() const { return "ZRV_BOOT_PRESSES=" + path_; }
    // A press line (a script keyed by the ticks from the one it is read
    // at); its number, as the game's "[boot] press N played" names it.
    unsigned press(const std::string& line) {
        send(line + "\n");
        return ++pressed_;
    }
    void quit() const { send("quit\n"); }

private:
    void send(const std::string& text) const {
        if (fd_ >= 0) {
            EXPECT_EQ(write(fd_, text.data(), text.size()), ssize_t(text.size()));
        }
    }

    std::string path_;
    int fd_ = -1;
    unsigned pressed_ = 0;
};

// The tick at which the game played press `n` to its end, if it has.
inline std::optional<unsigned> played_at(const std::string& out, unsigned n) {
    const std::string head = "[boot] press " + std::to_string(n) + " played at tick ";
    const size_t at = out.find(head);
    if (at == std::string::npos || out.find('\n', at) == std::string::npos) return std::nullopt;
    return unsigned(std::strtoul(out.c_str() + at + head.size(), nullptr, 10));
}

// What a press waits for, in the reports written from the press on.
using Shown = std::function<bool(const std::string& since)>;

// Presses `line` until the reports from the press on show what `shown`
// waits for: again each time the game has played the press and `settle`
// ticks more without it, so that a press the screen missed is made again
// and a press the screen took never is. Returns once the game has played
// the press that did it (true), or when the run ended first (false).
inline bool press_until(const child_program::Folder::Started& run, PressLine& presses, const std::string& line,
                        const Shown& shown, unsigned settle = 60) {
    for (;;) {
        const size_t from = child_program::read_text(run.out).size();
        const unsigned n = presses.press(line);
        bool seen = false;
        const bool ended = !child_program::Folder::follow(run, [&](const std::string& out) {
            seen = shown(out.substr(std::min(from, out.size())));
            const std::optional<unsigned> played = played_at(out, n);
            const std::vector<Second> s = seconds(out);
            return seen || (played && !s.empty() && s.back().tick >= *played + settle);
        });
        if (seen) {
            // The next press starts once this one is played.
            return child_program::Folder::follow(
                run, [&](const std::string& out) { return played_at(out, n).has_value(); });
        }
        if (ended) return false;
    }
}

// A Shown of the second's reports: one of them holds `holds`.
inline Shown second_shows(std::function<bool(const Second&)> holds) {
    return [holds = std::move(holds)](const std::string& since) {
        const std::vector<Second> s = seconds(since);
        return std::any_of(s.begin(), s.end(), holds);
    };
}

// Waits for a second's report from now on that holds `holds`; false when
// the run ended first.
inline bool wait_for_second(const child_program::Folder::Started& run,
                            const std::function<bool(const Second&)>& holds) {
    const size_t from = child_program::read_text(run.out).size();
    return child_program::Folder::follow(run, [&](const std::string& out) {
        return second_shows(holds)(out.substr(std::min(from, out.size())));
    });
}

// A headless run that the test presses as it goes and ends through its
// press line once it has seen what it waits for, so that it ends as at its
// --seconds; those are only its deadline, for a run that never gets there.
class PressedRun {
public:
    PressedRun(child_program::Folder& f, unsigned deadline, std::vector<std::string> switches)
        : presses_(f.dir() / "presses") {
        switches.push_back(presses_.presses());
        run_ = f.start({"--headless", "--seconds", std::to_string(deadline)}, switches);
    }
    // A run the test left on a failure ends with it.
    ~PressedRun() {
        if (!finished_) finish();
    }
    PressedRun(const PressedRun&) = delete;
    PressedRun& operator=(const PressedRun&) = delete;

    bool press_until(const std::string& line, const Shown& shown, unsigned settle = 60) {
        return boot_report::press_until(run_, presses_, line, shown, settle);
    }
    // Presses `line` once and waits until the game has played it; false
    // when the run ended first.
    bool play(const std::string& line) {
        const unsigned n = presses_.press(line);
        return wait_for([n](const std::string& out) { return played_at(out, n).has_value(); });
    }
    // Waits until `done` holds for the run's stdout; false when the run
    // ended first.
    bool wait_for(const std::function<bool(const std::string&)>& done) {
        return child_program::Folder::follow(run_, done);
    }
    bool wait_for_second(const std::function<bool(const Second&)>& holds) {
        return boot_report::wait_for_second(run_, holds);
    }
    std::string out() const { return child_program::read_text(run_.out); }
    // Ends the run, through its quit line, and waits for it; with `quit`
    // false only waits for a run that ends by itself.
    child_program::RunResult finish(bool quit = true) {
        if (quit) presses_.quit();
        finished_ = true;
        return child_program::Folder::wait(run_);
    }

private:
    PressLine presses_;
    child_program::Folder::Started run_;
    bool finished_ = false;
};

// A headless run that the test ends once `done` holds for its stdout (the
// report's lines). A run that ended by itself first fails the test.
inline child_program::RunResult run_until(child_program::Folder& f, unsigned deadline,
                                          std::vector<std::string> switches,
                                          const std::function<bool(const std::string&)>& done) {
    PressedRun run(f, deadline, std::move(switches));
    const bool reached = run.wait_for(done);
    child_program::RunResult r = run.finish();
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
