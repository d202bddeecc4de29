// Contexts of two functions made of random words, weighted toward real
// opcodes so that translation often gets past the first instruction.
#pragma once

#include <iterator>
#include <random>
#include <string>

#include "mips_recomp/context.h"

namespace mips_test {

inline uint32_t random_word(std::mt19937& rng) {
    static constexpr uint32_t kOpcodes[] = {0,  0,  0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                            14, 15, 16, 17, 17, 20, 21, 24, 25, 32, 33, 34, 35, 36, 37, 38,
                                            39, 40, 41, 42, 43, 44, 45, 46, 49, 53, 55, 57, 61, 63};
    uint32_t w = rng();
    if (rng() % 8 != 0) w = (w & 0x03FFFFFF) | (kOpcodes[rng() % std::size(kOpcodes)] << 26);
    return w;
}

// Function 0 at 0x80001000 and function 1 at 0x80001100, up to 48 words
// each, in one section over a ROM image of random bytes.
inline MipsRecomp::Context random_context(std::mt19937& rng) {
    MipsRecomp::Context ctx;
    MipsRecomp::Section section;
    section.ram_addr = 0x80001000;
    section.size = 0x400;
    ctx.sections.push_back(section);
    for (int f = 0; f < 2; f++) {
        MipsRecomp::Function func;
        func.vram = 0x80001000 + 0x100 * f;
        func.rom = 0x100 * f;
        func.name = "f" + std::to_string(f);
        for (int i = 0; i < 1 + int(rng() % 48); i++) func.words.push_back(__builtin_bswap32(random_word(rng)));
        ctx.functions_by_vram[func.vram].push_back(ctx.functions.size());
        ctx.functions.push_back(func);
    }
    ctx.rom.resize(0x400);
    for (auto& b : ctx.rom) b = uint8_t(rng());
    return ctx;
}

}  // namespace mips_test
