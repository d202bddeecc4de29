#pragma once
// Texels of a tile in texture memory decoded on the CPU by the console's
// formats, sizes, row layout and palettes: the pictures of texture dumps
// and of the developer tools' TMEM views. The decode program of the shader
// library follows the same rules on the GPU.
#include <cstdint>
#include <vector>

#include "dlr/textures/load_operation.h"

namespace DLR {

struct TexelColor {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

// One byte of a texture: offset from the tile's start, masked into the area
// (2047 or 4095) and ORed with upper (0 or 2048). Odd rows read the other
// 32-bit half of their 64-bit word; a stride of 0 takes the offset as the
// column.
uint8_t readTMEMByte(uint32_t offset, uint32_t mask, uint32_t upper, bool oddRow, uint32_t tmemStart, uint32_t stride,
                     const uint8_t *tmem);

// The texel (x, y) with fmt 0 RGBA, 1 YUV, 2 CI, 3 IA, 4 I and siz 0 4-bit
// to 3 32-bit; tlut the other-mode TLUT bits, palette the tile's palette
// number. Combinations without a rule are opaque black.
TexelColor decodeTMEMTexel(uint32_t x, uint32_t y, uint32_t siz, uint32_t fmt, uint32_t tmemStart, uint32_t stride,
                           uint32_t tlut, uint32_t palette, const uint8_t *tmem);

// Every texel of a width x height tile, row by row, as RGBA8 with red in the
// lowest byte. A tile whose line is 0 has no row layout: no odd-row swap.
void decodeTMEMTile(const uint8_t *tmem, const LoadTile &tile, uint32_t width, uint32_t height, uint32_t tlut,
                    std::vector<uint32_t> &pixels);

// A channel in 0..1 as a byte, halves rounded away from zero.
uint8_t unitToByte(float value);

}  // namespace DLR
