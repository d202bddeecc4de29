#pragma once
// The boot program's own tick work and its test switch for fights the
// attract loop takes long to reach:
// - ZRV_BOOT_DEMO_ARENAS=<a>,<b>,...: the attract loop runs the power-on
//   screen and then only its demonstration fights, the game's own
//   (0x80071BD8), the k-th one on the k-th arena of the list (then the list
//   again): each logic tick holds the arena of the next fight (0x80257684)
//   at that arena, over the one the fight drew (the fight's match intro
//   sleeps between its draw and its set-up). It prints
//   "[boot] demonstration fight K on arena A" as each starts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hooks/env_switches.h"
#include "recompiled/funcs.h"
#include "zrv/forms.h"

namespace boot_switches {

inline constexpr uint32_t kNextArena = 0x80257684;
inline constexpr uint32_t kGamePhase = 0x80169924;

struct State {
    std::vector<uint16_t> arenas;
    int held = -1;  // the arena held, or -1
};

inline State& state() {
    static State s;
    return s;
}

// Every logic tick.
inline void after_tick(uint8_t* rdram) {
    if (const int held = state().held; held >= 0) {
        zrv::mem_hu(rdram, kNextArena) = uint16_t(held);
    }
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
    const auto list = hooks::env_value("ZRV_BOOT_DEMO_ARENAS");
    if (!list) {
        return game;
    }
    State& s = state();
    for (const char* at = list->c_str(); *at != '\0';) {
        char* end = nullptr;
        const unsigned long arena = std::strtoul(at, &end, 10);
        if (end == at || arena > 0xFFFF || (*end != ',' && *end != '\0')) {
            std::fprintf(stderr, "[boot] ZRV_BOOT_DEMO_ARENAS \"%s\" is not a list of arenas\n", list->c_str());
            s.arenas.clear();
            return game;
        }
        s.arenas.push_back(uint16_t(arena));
        at = *end == ',' ? end + 1 : end;
    }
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
