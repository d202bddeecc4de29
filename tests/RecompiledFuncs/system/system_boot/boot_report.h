#pragma once
// The boot program's reports as the tests read them: the line a second,
// the fight lines every 50 ms, and the checks of a clean run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "child_program.h"

namespace boot_report {

struct Second {
    unsigned n = 0, phase = 0, retrace = 0, clock = 0, players = 0, tens = 0, units = 0, side1 = 0, side2 = 0;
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
                        "%1u%1u, sides %u %u, choices %d %d, fighters %d %d",
                        &s.n, &s.phase, &s.arena, &s.retrace, &s.clock, &s.players, &s.tens, &s.units, &s.side1,
                        &s.side2, &s.choice1, &s.choice2, &s.fighter_x[0], &s.fighter_x[1]) == 14) {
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
