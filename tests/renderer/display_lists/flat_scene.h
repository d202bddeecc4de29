// A flat-shaded scene for the tests that draw display lists: the F3DEX2
// microcode of the tests' own seeded segments, a full-screen viewport,
// identity matrices, coloured vertices in clip units (-1, 0 or 1) and the
// combiner that draws the shade colour; with the writers of console-order
// data into guest memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "dl_encoder.h"
#include "dlr/display_lists/interpreter.h"

namespace dlr_test {

// Console bytes at an RDRAM address (byte a lives at a ^ 3).
inline void writeConsoleBytes(uint8_t *rdram, uint32_t address, const uint8_t *bytes, size_t count) {
    for (size_t i = 0; i < count; i++) {
        rdram[(address + i) ^ 3] = bytes[i];
    }
}

inline void writeConsoleHalfwords(uint8_t *rdram, uint32_t address, std::initializer_list<int16_t> values) {
    for (int16_t v : values) {
        const uint8_t bytes[2] = {uint8_t(uint16_t(v) >> 8), uint8_t(v)};
        writeConsoleBytes(rdram, address, bytes, 2);
        address += 2;
    }
}

namespace flat_scene {

constexpr uint32_t F3DEX2Text = 0x10000, F3DEX2Data = 0x12000;
constexpr uint32_t ViewportAddress = 0x1000, MatrixAddress = 0x3000, VertexAddress = 0x8000;
// The shade colour in both cycles, alpha likewise.
constexpr uint32_t ShadeCombine0 = 0xFC000000u | 15u << 20 | 31u << 15 | 7u << 12 | 7u << 9 | 15u << 5 | 31u;
constexpr uint32_t ShadeCombine1 =
    15u << 28 | 15u << 24 | 7u << 21 | 7u << 18 | 4u << 15 | 7u << 12 | 4u << 9 | 4u << 6 | 7u << 3 | 4u;

// The rows that identify the seeded segments as F3DEX2.fifo 2.08.
struct MicrocodeRows {
    DLR::GBISegmentHash text, data;
};

// Fills the microcode segments and writes the viewport and the identity
// matrix; gives the rows that know the microcode.
inline MicrocodeRows writeMicrocodeAndMatrices(uint8_t *rdram) {
    const uint64_t text = fillSegment(rdram, F3DEX2Text, 0x1400, 1, 0x1390);
    const uint64_t data = fillSegment(rdram, F3DEX2Data, 0x800, 2, 0x420);
    writeConsoleHalfwords(rdram, ViewportAddress, {640, 480, 511, 0, 640, 480, 511, 0});
    for (int e = 0; e < 16; e++) {
        writeConsoleHalfwords(rdram, MatrixAddress + 2 * e, {int16_t(e % 5 == 0 ? 1 : 0)});
        writeConsoleHalfwords(rdram, MatrixAddress + 32 + 2 * e, {0});
    }
    return {row(0x1390, text, {62}), row(0x420, data, {62})};
}

// The same, with an interpreter that knows the microcode.
inline std::unique_ptr<DLR::Interpreter> setUp(uint8_t *rdram) {
    MicrocodeRows rows = writeMicrocodeAndMatrices(rdram);
    return std::make_unique<DLR::Interpreter>(std::vector{rows.text}, std::vector{rows.data});
}

inline void writeVertex(uint8_t *rdram, uint32_t index, int16_t x, int16_t y, const uint8_t (&rgba)[4]) {
    writeConsoleHalfwords(rdram, VertexAddress + 16 * index, {x, y, 0, 0, 0, 0});
    writeConsoleBytes(rdram, VertexAddress + 16 * index + 12, rgba, 4);
}

// One cycle with the shade combiner, all geometry modes off, the viewport,
// both matrices and the first `vertices` vertices loaded.
inline ListWriter &openScene(ListWriter &writer, uint32_t vertices) {
    return writer.cmd(0xE3000A01, 0)
        .cmd(ShadeCombine0, ShadeCombine1)
        .cmd(f3dex2::geometryMode(0xFFFFFF), 0)
        .cmd(f3dex2::Viewport, ViewportAddress)
        .cmd(f3dex2::matrix(f3dex2::Load | f3dex2::Projection), MatrixAddress)
        .cmd(f3dex2::matrix(f3dex2::Load), MatrixAddress)
        .cmd(f3dex2::vertex(vertices, vertices), VertexAddress);
}

// A 320 x 240 16-bit colour image with a depth image: the fill rectangle
// (200, 20)-(300, 100), a green triangle over the top left quarter's upper
// half and a blue one in the bottom right quarter, then the full sync.
inline void writeFillAndTriangles(uint8_t *rdram, uint32_t listAddress, uint32_t colorImage, uint32_t depthImage,
                                  uint32_t fillWord) {
    const uint8_t green[4] = {0, 255, 0, 255}, blue[4] = {0, 0, 255, 255};
    writeVertex(rdram, 0, -1, 1, green);
    writeVertex(rdram, 1, 0, 1, green);
    writeVertex(rdram, 2, -1, 0, green);
    writeVertex(rdram, 3, 0, -1, blue);
    writeVertex(rdram, 4, 1, -1, blue);
    writeVertex(rdram, 5, 1, 0, blue);
    ListWriter writer{rdram, listAddress};
    writer.cmd(imageW0(0xFF, 0, 2, 320), colorImage)
        .cmd(0xFE000000, depthImage)
        .cmd(0xED000000, (320u * 4) << 12 | (240u * 4))
        .cmd(0xE3000A01, 3u << 20)  // fill cycle
        .cmd(0xF7000000, fillWord)
        .cmd(0xF6000000 | (299u * 4) << 12 | (99u * 4), (200u * 4) << 12 | (20u * 4));
    openScene(writer, 6)
        .cmd(f3dex2::tri1(0, 1, 2))
        .cmd(f3dex2::tri1(3, 4, 5))
        .cmd(0xE9000000)  // full sync
        .cmd(f3dex2::EndDisplayList);
}

}  // namespace flat_scene
}  // namespace dlr_test
