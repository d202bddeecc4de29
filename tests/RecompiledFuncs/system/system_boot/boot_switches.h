#pragma once
// The boot program's own tick work and its test switches, for screens a
// run takes long to reach and for the run's end:
// - ZRV_BOOT_DEMO_ARENAS=<a>,<b>,...: the attract loop runs the power-on
//   screen and then only its demonstration fights, the game's own
//   (0x80071BD8), the k-th one on the k-th arena of the list (then the list
//   again): each logic tick holds the arena of the next fight (0x80257684)
//   at that arena, over the one the fight drew (the fight's match intro
//   sleeps between its draw and its set-up). It prints
//   "[boot] demonstration fight K on arena A" as each starts.
// - ZRV_BOOT_LADDER=<address>: a one-player game from the select menu fights
//   the fight table at <address> as its ladder, as a preset start gives it
//   one (the select menu gives none): once, at the first logic tick of game
//   phase 7 with no ladder, the ladder word is set to it at position 0. It
//   prints "[boot] ladder <address>".
// - ZRV_BOOT_QUIT_AFTER=<p>,<q>,...: the run ends (a quit) 90 logic ticks
//   after the game phase has shown each of these phases in this order, so
//   that a second's report shows the last. It prints "[boot] phase P shown"
//   for each.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hooks/env_switches.h"
#include "recompiled/funcs.h"
#include "zrv/forms.h"
#include "zrv/runtime.h"

namespace boot_switches {

inline constexpr uint32_t kNextArena = 0x80257684;
inline constexpr uint32_t kGamePhase = 0x80169924;
inline constexpr uint32_t kLadderWord = 0x802576AC, kLadderPosition = 0x802576B4;

struct State {
    std::vector<uint16_t> arenas;
    int held = -1;          // the arena held, or -1
    uint32_t ladder = 0;    // the ladder to give, until given
    std::vector<uint16_t> quit_after;  // the phases still to show
    int quit_in = -1;                  // ticks to the quit, or -1
};

inline State& state() {
    static State s;
    return s;
}

// Every logic tick.
inline void after_tick(uint8_t* rdram) {
    State& s = state();
    if (const int held = s.held; held >= 0) {
        zrv::mem_hu(rdram, kNextArena) = uint16_t(held);
    }
    if (s.ladder != 0 && zrv::mem_hu(rdram, kGamePhase) == 7 && zrv::mem_wu(rdram, kLadderWord) == 0) {
        zrv::mem_wu(rdram, kLadderWord) = s.ladder;
        zrv::mem_hu(rdram, kLadderPosition) = 0;
        std::printf("[boot] ladder 0x%08X\n", s.ladder);
        std::fflush(stdout);
        s.ladder = 0;
    }
    if (!s.quit_after.empty() && zrv::mem_hu(rdram, kGamePhase) == s.quit_after.front()) {
        std::printf("[boot] phase %u shown\n", unsigned(s.quit_after.front()));
        std::fflush(stdout);
        s.quit_after.erase(s.quit_after.begin());
        if (s.quit_after.empty()) s.quit_in = 90;
    }
    if (s.quit_in >= 0 && s.quit_in-- == 0) zrv::quit();
}

// A switch's list of numbers (0-0xFFFF, comma-separated), or empty (said
// on stderr when it is no such list).
inline std::vector<uint16_t> number_list(const char* name) {
    std::vector<uint16_t> numbers;
    const auto list = hooks::env_value(name);
    if (!list) {
        return numbers;
    }
    for (const char* at = list->c_str(); *at != '\0';) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(at, &end, 10);
        if (end == at || n > 0xFFFF || (*end != ',' && *end != '\0')) {
            std::fprintf(stderr, "[boot] %s \"%s\" is not a list of numbers\n", name, list->c_str());
            return {};
        }
        numbers.push_back(uint16_t(n));
        at = *end == ',' ? end + 1 : end;
    }
    return numbers;
}

// ZRV_BOOT_LADDER's address, or 0 (said on stderr when it is no address).
inline uint32_t ladder_switch() {
    const auto value = hooks::env_value("ZRV_BOOT_LADDER");
    if (!value) {
        return 0;
    }
    char* end = nullptr;
    const unsigned long a = std::strtoul(value->c_str(), &end, 0);
    if (end == value->c_str() || *end != '\0' || a < 0x80000000ul || a > 0xFFFFFFFFul) {
        std::fprintf(stderr, "[boot] ZRV_BOOT_LADDER \"%s\" is not a guest address\n", value->c_str());
        return 0;
    }
    return uint32_t(a);
}

// The attract loop's body under ZRV_BOOT_DEMO_ARENAS: the reset and the
// power-on screen with its controller check as the loop runs them, then the
// demonstration fights without the title screens, the scripted
// demonstration, the ranking screen and the presentations. Never returns.
inline void demonstration_fights(uint8_t* rdram, zrv_context* ctx) {
    func_80071D14(rdram, ctx);
    MEM_H(0, S32(kGamePhase)) = 1;
    func_8007186C(rdram, ctx);
    func_80071A44(rdram, ctx);
    State& s = state();
    for (uint32_t k = 0;; ++k) {
        s.held = s.arenas[k % s.arenas.size()];
        std::printf("[boot] demonstration fight %u on arena %d\n", k, s.held);
        std::fflush(stdout);
        func_80005630(rdram, ctx);
        func_80071BD8(rdram, ctx);
    }
}

// The sections to register: the game's, with the attract loop's body
// replaced under ZRV_BOOT_DEMO_ARENAS (kept for the run).
inline std::span<const std::span<zrv::overlays::FuncEntry>> sections(
    std::span<const std::span<zrv::overlays::FuncEntry>> game) {
    State& s = state();
    s.ladder = ladder_switch();
    s.quit_after = number_list("ZRV_BOOT_QUIT_AFTER");
    s.arenas = number_list("ZRV_BOOT_DEMO_ARENAS");
    if (s.arenas.empty()) {
        return game;
    }
    static std::vector<std::vector<zrv::overlays::FuncEntry>> copies;
    static std::vector<std::span<zrv::overlays::FuncEntry>> spans;
    for (const auto& section : game) {
        copies.emplace_back(section.begin(), section.end());
        for (zrv::overlays::FuncEntry& e : copies.back()) {
            if (e.func == func_800713F0) {
                e.func = demonstration_fights;
            }
        }
    }
    for (auto& c : copies) spans.emplace_back(c);
    return spans;
}

}  // namespace boot_switches
