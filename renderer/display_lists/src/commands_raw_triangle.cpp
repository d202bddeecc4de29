// Raw display-processor triangles: edge equations with per-attribute slopes
// turned back into three vertices (screen position, depth, texture
// coordinate, colour) for the display processor's triangle drawing.
#include <cmath>

#include "commands.h"

#include "dlr/display_lists/rdp.h"
#include "dlr/display_lists/state.h"

namespace DLR::commands {

namespace {

// A 16.16 value from its 32-bit integer form.
float fixed16(uint32_t word) { return float(int32_t(word)) / 65536.0f; }

// A 14-bit signed Y with 2 fraction bits, in pixels.
float edgeY(uint32_t word) { return float(int32_t(word << 18) >> 18) * 0.25f; }

// The four 16.16 lanes of an attribute block field: integer halves from
// one unit, fractions from another.
void lanes(const DisplayList &integers, const DisplayList &fractions, float (&out)[4]) {
    const uint32_t ints[4] = {integers.w0 >> 16, integers.w0 & 0xFFFF, integers.w1 >> 16, integers.w1 & 0xFFFF};
    const uint32_t fracs[4] = {fractions.w0 >> 16, fractions.w0 & 0xFFFF, fractions.w1 >> 16, fractions.w1 & 0xFFFF};
    for (int i = 0; i < 4; i++) {
        out[i] = fixed16(ints[i] << 16 | fracs[i]);
    }
}

// Start values, x-slopes and edge slopes of a shade or texture block.
struct Attributes {
    float start[4], dx[4], de[4];

    explicit Attributes(const DisplayList *block) {
        lanes(block[0], block[2], start);
        lanes(block[1], block[3], dx);
        lanes(block[4], block[6], de);
    }
    float at(int lane, float d, float dx2 = 0.0f) const { return start[lane] + de[lane] * d + dx[lane] * dx2; }
};

}  // namespace

void rawTriangle(State *state, DisplayList **dl) {
    const DisplayList *c = *dl;
    const uint32_t opcode = bits(c[0].w0, 24, 6);
    if (opcode < 0x08 || opcode > 0x0F) {
        return;
    }
    const bool shade = (opcode & 4) != 0, texture = (opcode & 2) != 0, depth = (opcode & 1) != 0;
    const uint8_t level = uint8_t(bits(c[0].w0, 19, 3));
    const uint8_t tile = uint8_t(bits(c[0].w0, 16, 3));
    const float yl = edgeY(c[0].w0), ym = edgeY(c[0].w1 >> 16), yh = edgeY(c[0].w1);
    const float xl = fixed16(c[1].w0);
    const float xh = fixed16(c[2].w0), k = fixed16(c[2].w1);

    // The major edge, XH at the top scanline f.
    const float f = std::floor(yh);
    auto major = [&](float y) { return xh - f * k + k * y; };
    const float d[3] = {yh - f, yl - f, ym - f};
    const float dx2 = xl - major(ym);

    float positions[12] = {major(yh), yh, 0.0f, 1.0f, major(yl), yl, 0.0f, 1.0f, xl, ym, 0.0f, 1.0f};
    float texcoords[6] = {};
    float colors[12] = {};
    const DisplayList *block = c + 4;
    if (shade) {
        const Attributes colour(block);
        for (int v = 0; v < 3; v++) {
            for (int lane = 0; lane < 4; lane++) {
                colors[4 * v + lane] = colour.at(lane, d[v], v == 2 ? dx2 : 0.0f) / 255.0f;
            }
        }
        block += 8;
    }
    if (texture) {
        const Attributes stw(block);
        const bool perspective = (state->rdp->otherMode.H & (1u << 19)) != 0;
        for (int v = 0; v < 3; v++) {
            const float e = v == 2 ? dx2 : 0.0f;
            const float s = stw.at(0, d[v], e), t = stw.at(1, d[v], e), w = stw.at(2, d[v], e);
            if (perspective) {
                positions[4 * v + 3] = 65536000.0f / w;
                texcoords[2 * v] = s / w * 1024.0f;
                texcoords[2 * v + 1] = t / w * 1024.0f;
            } else {
                texcoords[2 * v] = s * 1024.0f / 16384.0f;
                texcoords[2 * v + 1] = t * 1024.0f / 16384.0f;
            }
        }
        block += 8;
    }
    if (depth) {
        constexpr float Scale = 1.0f / 2147483648.0f;
        const float z = float(int32_t(block[0].w0)) * Scale, dzdx = float(int32_t(block[0].w1)) * Scale;
        const float dzde = float(int32_t(block[1].w0)) * Scale;
        for (int v = 0; v < 3; v++) {
            positions[4 * v + 2] = z + dzde * d[v] + (v == 2 ? dzdx * dx2 : 0.0f);
        }
    }
    state->rdp->drawTriangles(1, positions, texcoords, colors, tile, level);
}

}  // namespace DLR::commands
