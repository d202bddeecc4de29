#pragma once
// The scripted display list the synthetic test game draws in the windowed
// program's tests: the renderer tests' own seeded F3DEX2 microcode (whose
// rows the program learns before its renderer starts) and the depth scene of
// two overlapping quads over a depth image cleared by a fill, drawn into the
// image the video mode shows.
//
// The scene lives in the low guest memory where the boot copies the test
// game's code, which the translated game never reads.
#include <cstdint>
#include <vector>

#include "pixel_scene.h"

namespace scripted_display_list {

namespace px = dlr_test::pixel_scene;

constexpr uint32_t kListAddress = 0x40000;
constexpr uint32_t kColorImage = 0x400000, kDepthImage = 0x440000;
constexpr uint32_t kText = 0x80000000u | px::F3DEX2Text, kData = 0x80000000u | px::F3DEX2Data;
constexpr uint32_t kList = 0x80000000u | kListAddress, kFramebuffer = 0x80000000u | kColorImage;

// The console's NTSC low-resolution mode (320 x 240, 16-bit) as the words of
// an OSViMode record.
constexpr uint32_t kVideoMode[20] = {
    0x02000000, 0x311E,     0x140,      0x03E52239, 0x20D,      0xC15, 0x0C150C15,
    0x006C02EC, 0x200,      0,          0x280,      0x400,      0x002501FF, 0x000E0204,
    2,          0x280,      0x400,      0x002501FF, 0x000E0204, 2,
};

// Adds the microcode's rows to the known microcodes; before the renderer
// starts, whose first identification sorts the rows.
inline void registerMicrocode() {
    std::vector<uint8_t> scratch(0x20000);
    px::MicrocodeRows rows = px::writeMicrocodeAndMatrices(scratch.data());
    DLR::GBITextHashes().push_back(rows.text);
    DLR::GBIDataHashes().push_back(rows.data);
}

// The microcode, the matrices and the display list in guest memory.
inline void write(uint8_t *rdram) {
    px::writeMicrocodeAndMatrices(rdram);
    px::writeDepthQuads(rdram, kListAddress, kColorImage, kDepthImage, true, true);
}

}  // namespace scripted_display_list
