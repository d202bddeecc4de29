#pragma once
// Presses a test sends while the game runs, for the screens it waits on:
// with ZRV_BOOT_PRESSES naming a FIFO, each line written to it is a script
// in the form of ZRV_INPUT_SCRIPT ("first[-last]:TOKEN+TOKEN,..."), keyed by
// the game's logic ticks from the tick the line is read at, so that a press
// lasts as many of the game's ticks however far a busy machine's game falls
// behind its retraces. At each input tick, before the online exchange, the
// buttons of the entries that cover the tick are merged into what the game
// read from its controllers, as the input script's are (online, the first
// controller's are the local player's). Once the game has played a line's
// last tick it prints "[boot] press N played at tick T" (N counts the
// lines from 1, T the ticks from the first input tick), and each second's
// report names its tick, so that a test presses again only once the game
// has played a press and the ticks it takes to show the next screen. The
// line "quit" ends the run as its --seconds would, once the test has seen
// what it waits for.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hooks/env_switches.h"
#include "host/online_session.h"
#include "host/scripted_input.h"
#include "zrv/forms.h"
#include "zrv/runtime.h"

namespace boot_presses {

// A line's entries and the tick after its last one.
struct Line {
    uint32_t n = 0, end = 0;
    std::vector<host::ScriptedInput> entries;
};

struct State {
    std::mutex lock;
    std::vector<Line> lines;
    uint32_t lines_read = 0;
    uint32_t tick = 0;  // the input ticks played
};

// Never destroyed: the reader may still wait on the FIFO at exit.
inline State& state() {
    static State* s = new State();
    return *s;
}

// The input ticks played so far.
inline uint32_t ticks() {
    State& s = state();
    std::lock_guard held(s.lock);
    return s.tick;
}

// One line of the FIFO: its entries, moved to the tick it is read at.
inline void take_line(const std::string& line) {
    if (line == "quit") {
        zrv::quit();
        return;
    }
    std::vector<std::string> warnings;
    std::vector<host::ScriptedInput> entries = host::parse_input_script(line, &warnings);
    for (const std::string& w : warnings) {
        std::fprintf(stderr, "[boot] press \"%s\": %s\n", line.c_str(), w.c_str());
    }
    State& s = state();
    std::lock_guard held(s.lock);
    Line taken{++s.lines_read, s.tick, std::move(entries)};
    for (host::ScriptedInput& e : taken.entries) {
        e.first_vi += s.tick;
        e.last_vi += s.tick;
        taken.end = std::max(taken.end, e.last_vi);
    }
    s.lines.push_back(std::move(taken));
}

// Reads the FIFO for the rest of the run; opened for writing too, so that
// it never ends while no test writes.
inline void read_fifo(std::string path) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "[boot] cannot open ZRV_BOOT_PRESSES %s\n", path.c_str());
        return;
    }
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        take_line(line);
        line.clear();
    }
    close(fd);
}

inline void start() {
    if (const auto path = hooks::env_value("ZRV_BOOT_PRESSES")) {
        std::thread(read_fifo, *path).detach();
    }
}

// The game's held mask of controller bits, as its input tick makes it from
// a controller's: bit i of the controller's adds the mask of entry i of the
// game's table (0x800CA6F0).
inline uint16_t held_mask(uint8_t* rdram, uint16_t pressed) {
    constexpr uint32_t kHeldMasks = 0x800CA6F0;
    uint16_t mask = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        if (((pressed >> i) & 1) != 0) {
            mask |= zrv::mem_hu(rdram, kHeldMasks + 2 * i + 2);
        }
    }
    return mask;
}

// At the input tick, after the controllers were read: each player's
// pressed buttons merged into the held mask the game made of its read;
// the lines played to their end said and dropped.
inline void apply(uint8_t* rdram) {
    State& s = state();
    std::lock_guard held(s.lock);
    const uint32_t tick = s.tick++;
    const uint32_t buttons[2] = {host::online_addr::kPlayer1Buttons, host::online_addr::kPlayer2Buttons};
    for (auto line = s.lines.begin(); line != s.lines.end();) {
        for (int32_t p = 0; p < 2; ++p) {
            uint16_t pressed = 0;
            float x = 0, y = 0;
            host::apply_scripted_input(line->entries, p, tick, pressed, x, y);
            zrv::mem_hu(rdram, buttons[p]) |= held_mask(rdram, pressed);
        }
        if (line->end > tick + 1) {
            ++line;
            continue;
        }
        std::printf("[boot] press %u played at tick %u\n", line->n, tick);
        std::fflush(stdout);
        line = s.lines.erase(line);
    }
}

}  // namespace boot_presses
