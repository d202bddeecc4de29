// Display lists written by the tests: a writer of commands into guest memory
// and encoders of the F3D and F3DEX2 commands the tests use, plus microcode
// rows of the tests' own for segments filled with seeded bytes.
#pragma once

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dlr/display_lists/gbi.h"

namespace dlr_test {

struct ListWriter {
    uint8_t *rdram;
    uint32_t address;

    ListWriter &cmd(uint32_t w0, uint32_t w1 = 0) {
        std::memcpy(rdram + address, &w0, 4);
        std::memcpy(rdram + address + 4, &w1, 4);
        address += 8;
        return *this;
    }
};

inline uint32_t imageW0(uint8_t opcode, uint32_t fmt, uint32_t siz, uint32_t width) {
    return uint32_t(opcode) << 24 | fmt << 21 | siz << 19 | (width - 1);
}

namespace f3dex2 {
constexpr uint32_t Push = 0x1, Load = 0x2, Projection = 0x4;
inline uint32_t vertex(uint32_t count, uint32_t end) { return 0x01000000 | count << 12 | end << 1; }
inline uint32_t tri1(uint32_t a, uint32_t b, uint32_t c) { return 0x05000000 | a * 2 << 16 | b * 2 << 8 | c * 2; }
inline uint32_t tri2Half(uint32_t a, uint32_t b, uint32_t c) { return a * 2 << 16 | b * 2 << 8 | c * 2; }
// Parameters as a game writes them: the push bit is stored inverted.
inline uint32_t matrix(uint32_t params) { return 0xDA380000 | (params ^ Push); }
inline uint32_t geometryMode(uint32_t clear) { return 0xD9000000 | (~clear & 0xFFFFFF); }
inline uint32_t segment(uint32_t index) { return 0xDB060000 | index * 4; }
constexpr uint32_t Viewport = 0xDC080008;
inline uint32_t displayList(bool branch) { return 0xDE000000 | (branch ? 1u << 16 : 0); }
constexpr uint32_t EndDisplayList = 0xDF000000;
constexpr uint32_t ExtensionControl = 0xE0525464;
}  // namespace f3dex2

namespace f3d {
constexpr uint32_t Projection = 0x1, Load = 0x2, Push = 0x4;
inline uint32_t vertex(uint32_t count, uint32_t first) { return 0x04000000 | (count - 1) << 20 | first << 16; }
inline uint32_t tri1(uint32_t a, uint32_t b, uint32_t c) { return a * 10 << 16 | b * 10 << 8 | c * 10; }
inline uint32_t matrix(uint32_t params) { return 0x01000040 | params << 16; }
constexpr uint32_t Viewport = 0x03800010;
constexpr uint32_t Triangle = 0xBF000000;
constexpr uint32_t EndDisplayList = 0xB8000000;
constexpr uint32_t SetGeometryMode = 0xB7000000;
inline uint32_t displayList(bool branch) { return 0x06000000 | (branch ? 1u << 16 : 0); }
}  // namespace f3d

// Fills [address, address + size) with seeded bytes and gives the XXH3-64
// of its first `prefix` bytes as guest memory holds them.
inline uint64_t fillSegment(uint8_t *rdram, uint32_t address, uint32_t size, uint32_t seed, uint32_t prefix) {
    std::mt19937 random(seed);
    for (uint32_t i = 0; i < size; i++) {
        rdram[address + i] = uint8_t(random());
    }
    return XXH3_64bits(rdram + address, prefix);
}

inline DLR::GBISegmentHash row(uint32_t size, uint64_t hash, std::initializer_list<uint32_t> entries) {
    DLR::GBISegmentHash r{size, hash, {}};
    for (uint32_t i : entries) {
        r.candidates.push_back(&DLR::GBIDatabase[i]);
    }
    return r;
}

}  // namespace dlr_test
