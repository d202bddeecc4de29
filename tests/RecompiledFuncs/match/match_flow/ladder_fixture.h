#pragma once
// A one-player ladder at 0x80400000 and opponent groups at 0x80400100 + 0x20g
// in a test's guest memory; the terminator reads as group 0x7F, whose list
// is empty.
#include <cstdint>
#include <initializer_list>

#include "game_memory.h"

namespace kit {

inline void write_ladder(const GameMemory& m, std::initializer_list<uint16_t> entries, uint16_t position) {
    uint32_t a = 0x80400000;
    for (uint16_t e : entries) {
        m.hu(a) = e;
        a += 2;
    }
    m.w(0x802576AC) = 0x80400000;
    m.hu(0x802576B4) = position;
    m.w(0x800A4930 + 4 * 0x7F) = 0x804000F0;
    m.hu(0x804000F0) = 0xFFFF;
}

inline void write_group(const GameMemory& m, uint32_t g, std::initializer_list<uint16_t> members) {
    const uint32_t list = 0x80400100 + 0x20 * g;
    m.w(0x800A4930 + 4 * g) = list;
    uint32_t a = list;
    for (uint16_t c : members) {
        m.hu(a) = c;
        a += 2;
    }
}

}  // namespace kit
