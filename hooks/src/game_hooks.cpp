/*
 * Hooks that print the game's progress and, under test switches, change its energy, match counter
 * and arena choice. Most test a cached switch first and return at once when it is off; those that
 * go on read guest memory through half and word or write it through mem_hu. What must last between
 * calls, such as counts, the last print time and the next arena, is kept in one State object.
 */
#include "hooks/game_hooks.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "guestos/threads.h"
#include "hooks/env_switches.h"
#include "hooks/handlers.h"
#include "hooks/hook_points.h"
#include "guestmem/guest_memory.h"

namespace hooks::game_hooks {
namespace {

using Clock = std::chrono::steady_clock;

// Switches read once, at the first call of the hook that uses them.
struct Switches {
    bool trace_point = hooks::env_present("ZRV_TRACE");
    bool trace_vi = hooks::env_present("ZRV_TRACE");
    bool trace_slots = hooks::env_present("ZRV_TRACE");
    bool trace_switches = hooks::env_present("ZRV_TRACE_SWITCHES");
    bool god = hooks::env_present("ZRV_TEST_GOD");
    bool p2_weak = hooks::env_present("ZRV_TEST_P2WEAK");
    std::optional<std::string> test_matches = hooks::env_value("ZRV_TEST_MATCHES");
    bool test_stages = hooks::env_present("ZRV_TEST_STAGES");
};

Switches& switches() {
    // One object holds all the switches, so the first hook to ask reads the whole set, and later
    // changes to the environment do not reach it.
    static Switches s;
    return s;
}

struct State {
    std::mutex trace_mutex;
    std::map<std::string, uint32_t> trace_counts;
    uint32_t vi_trace_count = 0;
    // Empty until the first slot line, which is therefore never held back.
    std::optional<Clock::time_point> last_slot_print;
    uint32_t last_switch_word = 0;
    bool match_test_applied = false;
    // A running position in kTestArenas, not an arena number; empty until the first choice is
    // replaced.
    std::optional<int64_t> next_test_arena;
};

State& state() {
    static State s;
    return s;
}

uint16_t half(uint8_t* rdram, uint32_t address) {
    return zrv::mem_hu(rdram, address);
}

uint32_t word(uint8_t* rdram, uint32_t address) {
    return zrv::mem_wu(rdram, address);
}

}  // namespace

void reset_for_testing() {
    // The member initialisers query the environment again, so a fresh object is all that rereading
    // takes.
    switches() = Switches{};
    State& s = state();
    std::lock_guard lock(s.trace_mutex);
    s.trace_counts.clear();
    s.vi_trace_count = 0;
    s.last_slot_print.reset();
    s.last_switch_word = 0;
    s.match_test_applied = false;
    s.next_test_arena.reset();
}

}  // namespace hooks::game_hooks

using namespace hooks::game_hooks;

extern "C" void game_yield(uint8_t* rdram) {
    guestos::pump_external_messages_and_yield(rdram);
}

extern "C" void apply_test_player_switches(uint8_t* rdram) {
    const Switches& sw = switches();
    if (sw.god) {
        zrv::guest_u16& energy = zrv::mem_hu(rdram, kP1Energy);
        // Refills only a value from 1 to 165, so 40 becomes 166. Zero stays zero, and a full value
        // is not written again.
        if (energy >= 1 && energy <= kFullEnergy - 1) {
            energy = kFullEnergy;
        }
    }
    if (sw.p2_weak) {
        zrv::guest_u16& energy = zrv::mem_hu(rdram, kP2Energy);
        // Anything from 2 to 166 drops to 1; 0 and 1 stay as they are.
        if (energy >= 2 && energy <= kFullEnergy) {
            energy = 1;
        }
    }
}

extern "C" void trace_point(const char* name) {
    if (!switches().trace_point) {
        return;
    }
    State& s = state();
    // Held through the print as well, so that lines from several threads come out in the order of
    // their counts.
    std::lock_guard lock(s.trace_mutex);
    const uint32_t count = ++s.trace_counts[name];
    // Prints calls 1, 2, 3, 100, 200 and so on for each name, which keeps a busy trace point
    // readable.
    if (count < 4 || count % 100 == 0) {
        std::printf("[trace] %s #%u\n", name, count);
        std::fflush(stdout);
    }
}

extern "C" void trace_vi_framebuffers(uint8_t* rdram, uint32_t current) {
    if (!switches().trace_vi) {
        return;
    }
    const uint32_t count = ++state().vi_trace_count;
    // Prints the first five calls, then calls 120, 240 and so on.
    if (count <= 5 || count % 120 == 0) {
        std::printf("[vi] #%u current fb 0x%08X  fb0 0x%08X fb1 0x%08X  shown %d pending %d\n", count, current,
                    word(rdram, kFramebuffer0), word(rdram, kFramebuffer1), int32_t(word(rdram, kShownSlot)),
                    int32_t(word(rdram, kPendingSlot)));
        std::fflush(stdout);
    }
}

extern "C" void trace_slots(uint8_t* rdram) {
    if (!switches().trace_slots) {
        return;
    }
    State& s = state();
    const Clock::time_point now = Clock::now();
    if (!s.last_slot_print) {
        // Dated two seconds back so that the first call passes the one-second test below and
        // prints at once.
        s.last_slot_print = now - std::chrono::seconds(2);
    }
    if (now - *s.last_slot_print < std::chrono::seconds(1)) {
        return;
    }
    s.last_slot_print = now;
    std::printf("[slots]");
    for (uint32_t address : kSlotWords) {
        std::printf(" %d", int32_t(word(rdram, address)));
    }
    // The address is spelled out in the text and must be changed together with kSlotExtra.
    std::printf("  (0x80169B40 = %d)\n", int32_t(word(rdram, kSlotExtra)));
    std::fflush(stdout);
}

extern "C" void trace_switches(uint8_t* rdram) {
    if (!switches().trace_switches) {
        return;
    }
    State& s = state();
    const uint32_t w = word(rdram, kInputWords);
    // Prints on a change only. The stored word starts at 0, so nothing appears until some input is
    // non-zero; 0x00010200 prints P1 0200 and P2 0001.
    if (w != s.last_switch_word) {
        s.last_switch_word = w;
        std::printf("[switch] P1 %04X P2 %04X\n", w & 0xFFFF, w >> 16);
        std::fflush(stdout);
    }
}

extern "C" void trace_match_check(uint8_t* rdram) {
    if (hooks::env_present("ZRV_TRACE")) {
        std::printf("[matches] check: counter %u, players %u/%u, flag %u (VI %u)\n", half(rdram, kMatchCounter),
                    half(rdram, kP1Counter), half(rdram, kP2Counter), half(rdram, kMatchFlag), hooks::vi_count());
        std::fflush(stdout);
    }
    const Switches& sw = switches();
    State& s = state();
    // Waits until both players' counters read 1, then writes once; the flag keeps later checks
    // from setting the counter again.
    if (sw.test_matches && !s.match_test_applied && half(rdram, kP1Counter) == 1 && half(rdram, kP2Counter) == 1) {
        const int64_t number = hooks::parse_lenient_int(*sw.test_matches);
        // The counter is a halfword, so only the low 16 bits are stored: 65537 would store 1.
        zrv::mem_hu(rdram, kMatchCounter) = uint16_t(number);
        s.match_test_applied = true;
        std::printf("[test] match counter set to %d\n", int(number));
        std::fflush(stdout);
    }
}

extern "C" uint32_t filter_arena_choice(uint8_t* rdram, uint32_t arena) {
    (void)rdram;
    // Only the low half takes part in the trace and the range test; an unreplaced choice is
    // returned with all its bits.
    const uint32_t chosen = arena & 0xFFFF;
    const uint32_t vi = hooks::vi_count();
    if (hooks::env_present("ZRV_TRACE")) {
        std::printf("[stage] arena %u (VI %u)\n", chosen, vi);
        std::fflush(stdout);
    }
    State& s = state();
    // A choice above 28, or one made before retrace 3000, passes through and does not advance the
    // cycle.
    if (switches().test_stages && chosen <= 28 && vi >= 3000) {
        if (!s.next_test_arena) {
            // The switch's number is the starting position. Text without digits starts at 0, as
            // does a variable that has gone since the switches were read.
            s.next_test_arena = hooks::parse_lenient_int(hooks::env_value("ZRV_TEST_STAGES").value_or(""));
        }
        const int64_t taken = (*s.next_test_arena)++;
        // Starting at 21 picks arena 26, and the next choice wraps to position 0, arena 0. The
        // unsigned conversion keeps the position inside the table for a negative number too.
        const uint32_t picked = kTestArenas[uint64_t(taken) % kTestArenas.size()];
        std::printf("[stage] test arena %u (game chose %u)\n", picked, chosen);
        std::fflush(stdout);
        return picked;
    }
    return arena;
}
