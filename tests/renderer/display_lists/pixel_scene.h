// Scenes in console pixels for the tests that check pictures and guest
// memory: a viewport and projection that place a vertex at (x, y) on pixel
// (160 + x, 120 - y) with z halved; two overlapping depth-tested quads over
// a depth image cleared by a fill or left to the CPU; and a Gouraud-shaded
// strip textured with a 32 x 32 RGBA16 checker loaded by LoadBlock under the
// (TEXEL0 - 0) x SHADE combiner. Each display list ends with a full sync.
// The expected values are worked out here from the lists, so that a test
// compares the renderer's answer with the display list's, not with itself.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "flat_scene.h"

namespace dlr_test::pixel_scene {

using namespace flat_scene;

constexpr uint32_t PixelViewport = 0x1100, PixelProjection = 0x3100, TextureAddress = 0x50000;
constexpr uint32_t Width = 320, Height = 240;
// 5-bit channels with the alpha bit.
constexpr uint16_t Red16 = 0xF801, Blue16 = 0x003F, Grey16 = 0x4211, White16 = 0xFFFF, Cyan16 = 0x07FF;
constexpr uint16_t FarDepth = 0xFFFC;

// (TEXEL0 - 0) x SHADE + 0 for colour and alpha, in both cycles.
constexpr uint32_t TexelShadeCombine0 = 0xFC000000u | 1u << 20 | 4u << 15 | 1u << 12 | 4u << 9 | 1u << 5 | 4u;
constexpr uint32_t TexelShadeCombine1 =
    15u << 28 | 15u << 24 | 1u << 21 | 4u << 18 | 7u << 15 | 7u << 12 | 7u << 9 | 7u << 6 | 7u << 3 | 7u;

// F3DEX2 geometry mode bits and other-mode commands.
constexpr uint32_t ZBuffer = 0x1, Shade = 0x4, SmoothShading = 0x200000;
constexpr uint32_t DepthModes = 0xE2001A01;  // Z_CMP (0x10) and Z_UPD (0x20)
constexpr uint32_t CompareAndUpdate = 0x30, UpdateOnly = 0x20;
constexpr uint32_t ColourDither = 0xE3001801, DitherOff = 0xC0;
constexpr uint32_t CycleType = 0xE3000A01, FillCycle = 3u << 20, OneCycle = 0;

struct Vertex {
    int16_t x, y, z, s, t;
    uint8_t rgba[4];
};

inline void writeVertices(uint8_t *rdram, std::initializer_list<Vertex> vertices) {
    uint32_t i = 0;
    for (const Vertex &v : vertices) {
        writeConsoleHalfwords(rdram, VertexAddress + 16 * i, {v.x, v.y, v.z, 0, v.s, v.t});
        writeConsoleBytes(rdram, VertexAddress + 16 * i + 12, v.rgba, 4);
        i++;
    }
}

// A viewport of 128 pixels a clip unit centred on (160, 120), and the
// projection diag(1/128, 1/128, 1/2, 1) in the console's fixed point.
inline void writePixelUnits(uint8_t *rdram) {
    writeConsoleHalfwords(rdram, PixelViewport, {512, 512, 511, 0, 640, 480, 511, 0});
    const uint16_t fractions[16] = {0x0200, 0, 0, 0, 0, 0x0200, 0, 0, 0, 0, 0x8000, 0, 0, 0, 0, 0};
    for (int e = 0; e < 16; e++) {
        writeConsoleHalfwords(rdram, PixelProjection + 2 * e, {int16_t(e == 15 ? 1 : 0)});
        writeConsoleHalfwords(rdram, PixelProjection + 32 + 2 * e, {int16_t(fractions[e])});
    }
}

// Colour image, scissor and a fill of the whole image with fillWord.
inline ListWriter &fillImage(ListWriter &writer, uint32_t image, uint32_t fillWord) {
    return writer.cmd(imageW0(0xFF, 0, 2, Width), image)
        .cmd(0xED000000, (Width * 4) << 12 | (Height * 4))
        .cmd(CycleType, FillCycle)
        .cmd(0xF7000000, fillWord)
        .cmd(0xF6000000 | ((Width - 1) * 4) << 12 | ((Height - 1) * 4), 0);
}

// One cycle, colour dither off, the pixel-unit viewport and projection, the
// identity model view and the geometry mode. Vertices load after it, once
// the texture scale that they take is set.
inline ListWriter &openPixelScene(ListWriter &writer, uint32_t geometry) {
    return writer.cmd(CycleType, OneCycle)
        .cmd(ColourDither, DitherOff)
        .cmd(f3dex2::geometryMode(0xFFFFFF), geometry)
        .cmd(f3dex2::Viewport, PixelViewport)
        .cmd(f3dex2::matrix(f3dex2::Load | f3dex2::Projection), PixelProjection)
        .cmd(f3dex2::matrix(f3dex2::Load), MatrixAddress);
}

// The console's 16-bit depth word of a depth in [0, 1]: 18 bits, then as
// many leading ones as fit in 3 bits as the exponent and the next 11 bits.
inline uint16_t depthWord(double depth) {
    const uint32_t z = uint32_t(std::nearbyint(std::clamp(depth, 0.0, 1.0) * 262143.0));
    uint32_t e = 0;
    while (e < 7 && (z & (1u << (17 - e))) != 0) {
        e++;
    }
    const uint32_t m = (z >> (6 - std::min(e, 6u))) & 0x7FF;
    return uint16_t(e << 13 | m << 2);
}

// The depth of clip z through the projection's halving and the viewport's
// z (scale and offset 511 / 1024).
inline double depthOfVertexZ(int z) { return (0.5 * z * 511.0 + 511.0) / 1024.0; }

// Two quads: red A at vertex z -1 over pixels [60, 180) x [75, 165), then
// blue B at z 1 over [140, 260) x [105, 195); the overlap is
// [140, 180) x [105, 165).
struct DepthQuads {
    static constexpr int NearZ = -1, FarZ = 1;
    struct Point {
        uint32_t x, y;
        const char *what;
    };
    static constexpr Point OnlyA = {100, 90, "A alone"}, OnlyB = {220, 180, "B alone"},
                           Overlap = {160, 135, "the overlap"}, Beside = {30, 135, "beside the quads"},
                           Corner = {300, 20, "above the quads"};
};

// Writes the depth scene: with depthByFill the depth image is cleared to the
// far depth by a fill first (else the caller's guest memory holds it), the
// colour image is filled grey, then A and B are drawn with Z_UPD and, with
// compare, Z_CMP.
inline void writeDepthQuads(uint8_t *rdram, uint32_t listAddress, uint32_t colorImage, uint32_t depthImage,
                            bool depthByFill, bool compare) {
    const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    auto quad = [](int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t z, const uint8_t (&c)[4]) {
        return std::array<Vertex, 4>{Vertex{left, top, z, 0, 0, {c[0], c[1], c[2], c[3]}},
                                     Vertex{right, top, z, 0, 0, {c[0], c[1], c[2], c[3]}},
                                     Vertex{left, bottom, z, 0, 0, {c[0], c[1], c[2], c[3]}},
                                     Vertex{right, bottom, z, 0, 0, {c[0], c[1], c[2], c[3]}}};
    };
    const auto a = quad(-100, 45, 20, -45, DepthQuads::NearZ, red);
    const auto b = quad(-20, 15, 100, -75, DepthQuads::FarZ, blue);
    writeVertices(rdram, {a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]});
    writePixelUnits(rdram);
    ListWriter writer{rdram, listAddress};
    if (depthByFill) {
        fillImage(writer, depthImage, uint32_t(FarDepth) << 16 | FarDepth);
    }
    fillImage(writer, colorImage, uint32_t(Grey16) << 16 | Grey16).cmd(0xFE000000, depthImage);
    openPixelScene(writer, ZBuffer | Shade)
        .cmd(f3dex2::vertex(8, 8), VertexAddress)
        .cmd(ShadeCombine0, ShadeCombine1)
        .cmd(DepthModes, compare ? CompareAndUpdate : UpdateOnly)
        .cmd(f3dex2::tri1(0, 1, 2))
        .cmd(f3dex2::tri1(2, 1, 3))
        .cmd(f3dex2::tri1(4, 5, 6))
        .cmd(f3dex2::tri1(6, 5, 7))
        .cmd(0xE9000000)
        .cmd(f3dex2::EndDisplayList);
}

// The strip covers pixels [64, 192) x [56, 184), four pixels a texel; its
// left edge is shaded (255, 255, 0), its right edge (0, 255, 255).
struct TexturedStrip {
    static constexpr int32_t Left = 64, Top = 56, Size = 128, PixelsPerTexel = 4;
    // Texel (s, t) of the checker: white when s + t is even, else cyan.
    static uint16_t texel(uint32_t s, uint32_t t) { return ((s + t) & 1) == 0 ? White16 : Cyan16; }
    // The shade at the centre of pixel column x: linear across the strip.
    static double shadeRed(uint32_t x) { return 255.0 * (1.0 - (x + 0.5 - Left) / Size); }
    static double shadeBlue(uint32_t x) { return 255.0 * (x + 0.5 - Left) / Size; }
};

inline void writeTexturedStrip(uint8_t *rdram, uint32_t listAddress, uint32_t colorImage) {
    for (uint32_t t = 0; t < 32; t++) {
        for (uint32_t s = 0; s < 32; s++) {
            const uint16_t word = TexturedStrip::texel(s, t);
            const uint8_t bytes[2] = {uint8_t(word >> 8), uint8_t(word)};
            writeConsoleBytes(rdram, TextureAddress + 2 * (t * 32 + s), bytes, 2);
        }
    }
    // 32 texels of 10.5 at a texture scale of one half.
    const int16_t far = 64 * 32;
    writeVertices(rdram, {{-96, 64, 0, 0, 0, {255, 255, 0, 255}},
                          {32, 64, 0, far, 0, {0, 255, 255, 255}},
                          {-96, -64, 0, 0, far, {255, 255, 0, 255}},
                          {32, -64, 0, far, far, {0, 255, 255, 255}}});
    writePixelUnits(rdram);
    ListWriter writer{rdram, listAddress};
    fillImage(writer, colorImage, uint32_t(Grey16) << 16 | Grey16);
    openPixelScene(writer, Shade | SmoothShading)
        .cmd(0xD7000002u, 0x8000u << 16 | 0x8000u)  // texture on, tile 0, scale 1/2
        .cmd(f3dex2::vertex(4, 4), VertexAddress)
        .cmd(TexelShadeCombine0, TexelShadeCombine1)
        .cmd(imageW0(0xFD, 0, 2, 1), TextureAddress)            // RGBA16 image
        .cmd(0xF5100000, 7u << 24)                               // load tile
        .cmd(0xE6000000)                                         // load sync
        .cmd(0xF3000000, 7u << 24 | (32u * 32u - 1) << 12 | 256)  // LoadBlock, 8 words a line
        .cmd(0xE7000000)                                         // pipe sync
        .cmd(0xF5100000 | 8u << 9, 0)                            // render tile 0, 8 words a line
        .cmd(0xF2000000, (31u * 4) << 12 | (31u * 4))
        .cmd(f3dex2::tri1(0, 1, 2))
        .cmd(f3dex2::tri1(2, 1, 3))
        .cmd(0xE9000000)
        .cmd(f3dex2::EndDisplayList);
}

}  // namespace dlr_test::pixel_scene
