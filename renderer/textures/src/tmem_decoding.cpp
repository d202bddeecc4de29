/*
 * Decodes TMEM texels on the CPU into float colours or packed 32-bit pixels. Both public decoders
 * go through decodeTexel, which fetches texel bytes with readTMEMByte, looks up a palette if tlut
 * is set, and otherwise converts by fmt and siz. Addresses wrap inside TMEM, so odd tile values
 * cannot read outside the 4096-byte image.
 */
#include "dlr/textures/tmem_decoding.h"

#include <algorithm>
#include <cmath>

namespace DLR {
namespace {

float unit(uint32_t byteValue) {
    return float(byteValue) / 255.0f;
}

TexelColor gray(uint32_t i, uint32_t a) {
    return {unit(i), unit(i), unit(i), unit(a)};
}

// Repeats the bits to fill a byte, so that 0 stays 0 and 7 becomes 255: 5 gives 160 | 20 | 2 =
// 182.
uint32_t expand3(uint32_t c) {
    return (c << 5) | (c << 2) | (c >> 1);
}

uint32_t expand5(uint32_t c) {
    return (c << 3) | (c >> 2);
}

TexelColor rgba5551(uint32_t w) {
    return {unit(expand5((w >> 11) & 31)), unit(expand5((w >> 6) & 31)), unit(expand5((w >> 1) & 31)),
            (w & 1) != 0 ? 1.0f : 0.0f};
}

TexelColor ia16(uint32_t w) {
    return gray((w >> 8) & 255, w & 255);
}

TexelColor decodeTexel(uint32_t x, uint32_t y, uint32_t siz, uint32_t fmt, uint32_t tmemStart, uint32_t stride,
                       uint32_t tlut, uint32_t palette, const uint8_t *tmem, bool oddRow) {
    if (siz > 3) {
        return {};
    }
    const bool rgba32 = fmt == 0 && siz == 3;
    const uint32_t shift = rgba32 ? 2 : siz;
    // Byte offset of the texel: for 4-bit texels x = 5 gives byte 2, whose low nibble is taken as
    // x is odd; for 16-bit ones it gives byte 10. 32-bit RGBA steps by 2, as each half of TMEM
    // holds two of its four bytes.
    const uint32_t offset = y * stride + ((x << shift) >> 1);
    // With a palette or 32-bit RGBA, texel addresses wrap within the lower 2048 bytes, because the
    // upper half holds the palette or the blue and alpha bytes.
    const uint32_t mask = (rgba32 || tlut != 0) ? 2047 : 4095;
    auto byteAt = [&](uint32_t o, uint32_t upper) { return readTMEMByte(o, mask, upper, oddRow, tmemStart, stride, tmem); };

    const uint32_t b0 = byteAt(offset, 0);
    const uint32_t b1 = byteAt(offset + 1, 0);
    const uint32_t n = (x & 1) == 0 ? (b0 >> 4) : (b0 & 15);

    if (tlut != 0) {
        // Entries are 8 bytes apart and entry 256 starts the upper half: palette 2 with nibble 3
        // gives 256 + 32 + 3 = 291, address 2328.
        const uint32_t entry = siz == 0 ? 256 + palette * 16 + n : 256 + b0;
        const uint32_t address = (entry * 8) & (TMEMBytes - 1);
        const uint32_t value = (uint32_t(tmem[address]) << 8) | tmem[(address + 1) & (TMEMBytes - 1)];
        if (tlut == TLUTRGBA16) {
            return rgba5551(value);
        }
        if (tlut == TLUTIA16) {
            return ia16(value);
        }
        return {};
    }

    const uint32_t secondOffset = rgba32 ? offset : offset + 2;
    const uint32_t upper = rgba32 ? TMEMBytes / 2 : 0;
    const uint32_t b2 = byteAt(secondOffset, upper);
    const uint32_t b3 = byteAt(secondOffset + 1, upper);

    if (fmt == 1 || fmt > 4) {
        return {};
    }
    switch (siz) {
    case 0:
        if (fmt == 3) {
            return {unit(expand3(n >> 1)), unit(expand3(n >> 1)), unit(expand3(n >> 1)), (n & 1) != 0 ? 1.0f : 0.0f};
        }
        if (fmt == 2) {
            const uint32_t index = n + 16 * palette;
            return gray(index, index);
        }
        return gray(n * 17, n * 17);
    case 1:
        if (fmt == 3) {
            return gray((b0 >> 4) * 17, (b0 & 15) * 17);
        }
        return gray(b0, b0);
    case 2:
        if (fmt == 0) {
            return rgba5551((b0 << 8) | b1);
        }
        if (fmt == 3) {
            return ia16((b0 << 8) | b1);
        }
        return {unit(b0), unit(b1), unit(b0), unit(b1)};
    case 3:
        if (fmt == 0) {
            return {unit(b0), unit(b1), unit(b2), unit(b3)};
        }
        if ((x & 1) != 0) {
            return {unit(b0), unit(b1), unit(b0), unit(b1)};
        }
        return {unit(b2), unit(b3), unit(b2), unit(b3)};
    default:
        return {};
    }
}

}  // namespace

uint8_t readTMEMByte(uint32_t offset, uint32_t mask, uint32_t upper, bool oddRow, uint32_t tmemStart, uint32_t stride,
                     const uint8_t *tmem) {
    if (oddRow) {
        // Odd rows have the 32-bit halves of each 64-bit word exchanged: with stride 64, offset 70
        // is column 6, which becomes 2, so byte 66 is read.
        const uint32_t column = stride != 0 ? offset % stride : offset;
        offset = offset - column + (column ^ 4);
    }
    return tmem[(upper | ((tmemStart + offset) & mask)) & (TMEMBytes - 1)];
}

TexelColor decodeTMEMTexel(uint32_t x, uint32_t y, uint32_t siz, uint32_t fmt, uint32_t tmemStart, uint32_t stride,
                           uint32_t tlut, uint32_t palette, const uint8_t *tmem) {
    return decodeTexel(x, y, siz, fmt, tmemStart, stride, tlut, palette, tmem, (y & 1) != 0);
}

uint8_t unitToByte(float value) {
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

void decodeTMEMTile(const uint8_t *tmem, const LoadTile &tile, uint32_t width, uint32_t height, uint32_t tlut,
                    std::vector<uint32_t> &pixels) {
    pixels.resize(size_t(width) * height);
    const uint32_t tmemStart = uint32_t(tile.tmem) * 8;
    const uint32_t stride = uint32_t(tile.line) * 8;
    for (uint32_t y = 0; y < height; y++) {
        const bool oddRow = stride != 0 && (y & 1) != 0;
        for (uint32_t x = 0; x < width; x++) {
            const TexelColor c = decodeTexel(x, y, tile.siz, tile.fmt, tmemStart, stride, tlut, tile.palette, tmem, oddRow);
            // Red lands in the lowest byte and alpha in the highest, so opaque red is 0xFF0000FF.
            pixels[size_t(y) * width + x] = uint32_t(unitToByte(c.r)) | (uint32_t(unitToByte(c.g)) << 8) |
                                            (uint32_t(unitToByte(c.b)) << 16) | (uint32_t(unitToByte(c.a)) << 24);
        }
    }
}

}  // namespace DLR
