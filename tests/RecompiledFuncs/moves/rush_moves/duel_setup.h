// Two fighters' objects for the scenarios on the real scheduler: a frame
// box of 40 x 20 each, on the floor, every script empty, players 1 and 2
// at full health, and every attack a 40 x 40 box 20 pixels ahead, 20
// points clean, chip 3.
#pragma once

#include <cstdint>

#include "game_memory.h"
#include "records.h"

namespace rush_scenarios {

// Where the scenarios keep their data, and the entries they share.
constexpr uint32_t kScripts = 0x80300000;
constexpr uint32_t kAttacks = 0x80280000;
constexpr uint32_t kDescriptor = 0x80392000;
constexpr uint32_t kDefenderEntry = 0x80410100;
constexpr uint32_t kComputerIdle = 0x8005DEA8;
constexpr uint16_t kFloor = 180;

inline void write_duel(kit::GameMemory& m, uint32_t first, uint32_t second, int16_t first_x, int16_t second_x,
                       uint16_t floor, uint32_t scripts, uint32_t attacks, uint32_t descriptor) {
    for (uint32_t o : {first, second}) {
        m.w(o + 0x3C) = o + 0x60;
        m.h(o + 0x60 + 4) = 40;
        m.h(o + 0x60 + 6) = 20;
        m.h(o + 0x60 + 12) = 40;
        m.h(o + 0x60 + 14) = 10;
        m.h(o + 0x18) = int16_t(floor);
        m.w(o + 0x58) = scripts;
    }
    m.h(first + 0x14) = first_x;
    m.h(second + 0x14) = second_x;
    m.hu(first + 0x30) = 1;
    m.hu(second + 0x30) = 2;
    m.w(kit::addr::kPlayer1Object) = first;
    m.w(kit::addr::kPlayer2Object) = second;
    m.hu(0x8016998C) = 166;
    m.hu(0x80169C60) = 166;
    m.w(0x800AFDB0) = attacks;
    for (uint32_t n = 0; n < 32; ++n) {
        m.w(attacks + 4 * n) = descriptor;
    }
    m.h(descriptor + 0) = 20;
    m.h(descriptor + 2) = -30;
    m.h(descriptor + 4) = 40;
    m.h(descriptor + 6) = 40;
    m.hu(descriptor + 8) = 0x0100;
    m.hu(descriptor + 10) = 0x1403;
}

}  // namespace rush_scenarios
