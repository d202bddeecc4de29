#pragma once
// The boot program's online additions, around the host's own tick hook:
// - ZRV_BOOT_TICKS=<file>: one line per logic tick, written as the tick hook
//   returns: "tick T: local L, buttons P1 P2, phase P, fighters X1 X2,
//   round clock TU, hash H" (L the local controller's buttons as the game
//   read them, P1 P2 the two players' buttons the tick plays, H the state
//   hash of the hashed ranges), followed by ", alone" on a tick played
//   without a session (after the partner left or was lost);
// - ZRV_BOOT_POKE=<tick>:<address>:<value>: after that tick's hook, the
//   guest byte at the address becomes the value (a desync made on purpose);
// - ZRV_BOOT_P2_ENERGY=<n>: in the first round of a match between two
//   players (round counter 1, both in state 1), player 2's energy above n
//   becomes n at the start of each tick, so that one hit knocks it out (the
//   match tests; later rounds and a side of the computer keep the game's
//   energies).
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "guestmem/guest_memory.h"
#include "hooks/env_switches.h"
#include "hooks/handlers.h"
#include "host/online_session.h"
#include "host/program.h"

namespace online_boot {

struct Poke {
    bool on = false;
    uint32_t tick = 0, address = 0;
    uint8_t value = 0;
};

struct State {
    void (*register_sections)() = nullptr;
    int p2_energy = -1;  // -1: energies as the game keeps them
    std::FILE* ticks = nullptr;
    Poke poke;
    uint32_t tick = 0;  // logic ticks played since power-on
    void (*local_input)(uint8_t* rdram) = nullptr;  // the boot program's presses, before the exchange
    void (*after_tick)(uint8_t* rdram) = nullptr;   // the boot program's own tick work
};

inline State& state() {
    static State s;
    return s;
}

// "<tick>:<address>:<value>", each number decimal or 0x-hexadecimal.
inline Poke parse_poke(const std::string& text) {
    Poke p;
    char* end = nullptr;
    const char* at = text.c_str();
    const unsigned long values[3] = {std::strtoul(at, &end, 0), *end == ':' ? std::strtoul(end + 1, &end, 0) : 0,
                                     *end == ':' ? std::strtoul(end + 1, &end, 0) : 0};
    if (*end == '\0' && values[1] >= zrv::kGuestBase && values[1] < zrv::kGuestBase + zrv::kConsoleRamSize &&
        values[2] <= 0xFF) {
        p = {true, uint32_t(values[0]), uint32_t(values[1]), uint8_t(values[2])};
    } else {
        std::fprintf(stderr, "[boot] ZRV_BOOT_POKE \"%s\" is not <tick>:<address>:<value>\n", text.c_str());
    }
    return p;
}

inline uint32_t word(uint8_t* rdram, uint32_t address) {
    return zrv::mem_wu(rdram, address);
}
inline uint32_t half(uint8_t* rdram, uint32_t address) {
    return zrv::mem_hu(rdram, address);
}

// A fighter's x; 0 without a fighter object.
inline int fighter_x(uint8_t* rdram, int player) {
    const uint32_t f = word(rdram, player == 0 ? 0x8016994C : 0x80169BF4);
    return f >= zrv::kGuestBase && f < zrv::kGuestBase + zrv::kConsoleRamSize ? int16_t(half(rdram, f + 0x14)) : 0;
}

// Player 2's energy lowered to the switch's value in a two-player match's
// first round.
inline void lower_p2_energy(uint8_t* rdram, int most) {
    constexpr uint32_t kStates[2] = {0x80169938, 0x80169BD0}, kEnergy = 0x80169C60, kRound = 0x802576A4;
    if (most >= 0 && half(rdram, kRound) == 1 && half(rdram, kStates[0]) == 1 && half(rdram, kStates[1]) == 1 &&
        int(half(rdram, kEnergy)) > most) {
        zrv::mem_hu(rdram, kEnergy) = uint16_t(most);
    }
}

inline void exchange_inputs(uint8_t* rdram) {
    State& s = state();
    lower_p2_energy(rdram, s.p2_energy);
    if (s.local_input != nullptr) {
        s.local_input(rdram);
    }
    const uint32_t local = half(rdram, host::online_addr::kPlayer1Buttons);
    host::online_session().exchange_inputs(rdram);
    const uint32_t t = s.tick++;
    if (s.ticks != nullptr) {
        std::fprintf(s.ticks,
                     "tick %u: local %04X, buttons %04X %04X, phase %u, fighters %d %d, round clock %u%u, "
                     "hash %08X%s\n",
                     t, local, half(rdram, host::online_addr::kPlayer1Buttons),
                     half(rdram, host::online_addr::kPlayer2Buttons), half(rdram, 0x80169924), fighter_x(rdram, 0),
                     fighter_x(rdram, 1), half(rdram, 0x8014C3D6), half(rdram, 0x8014C3D8),
                     host::OnlineSession::hash_game_state(rdram),
                     host::online_session().is_connected() ? "" : ", alone");
        std::fflush(s.ticks);
    }
    if (s.poke.on && t == s.poke.tick) {
        zrv::mem_bu(rdram, s.poke.address) = s.poke.value;
        std::printf("[boot] tick %u: the byte at 0x%08X is now 0x%02X\n", t, s.poke.address, s.poke.value);
    }
    if (s.after_tick != nullptr) {
        s.after_tick(rdram);
    }
}

// The host connects its hooks before it registers the game's sections, so
// the tick hook is taken over there, on the main thread before the game runs.
inline void register_sections() {
    State& s = state();
    if (s.register_sections != nullptr) {
        s.register_sections();
    }
    if (const auto path = hooks::env_value("ZRV_BOOT_TICKS")) {
        s.ticks = std::fopen(path->c_str(), "w");
        if (s.ticks == nullptr) {
            std::fprintf(stderr, "[boot] cannot write %s\n", path->c_str());
        }
    }
    if (const auto poke = hooks::env_value("ZRV_BOOT_POKE")) {
        s.poke = parse_poke(*poke);
    }
    if (const auto energy = hooks::env_value("ZRV_BOOT_P2_ENERGY")) {
        s.p2_energy = std::clamp(std::atoi(energy->c_str()), 0, 166);
    }
    hooks::set_online_play({
        exchange_inputs,
        [](zrv_context* ctx) { host::online_session().override_seed(ctx); },
        [](uint8_t* rdram) { host::online_session().publish_tick(rdram); },
        [](uint8_t* rdram) { host::online_session().mark_session(rdram); },
    });
}

inline void install(host::GameRegistration& g) {
    state().register_sections = g.register_sections;
    g.register_sections = register_sections;
}

}  // namespace online_boot
