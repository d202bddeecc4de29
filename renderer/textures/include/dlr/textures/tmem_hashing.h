#pragma once
// The 64-bit keys of textures: XXH3 of the texture-memory bytes a tile
// samples, with its size, palette mode, row stride, texel size and format.
// Texture packs name their images by these keys, so the rules of every
// version stay as they are: a pack matches only keys of its own version.
#include <cstdint>

#include "dlr/textures/load_operation.h"

namespace DLR {

// New textures are keyed with the latest version.
constexpr uint32_t LatestTMEMHashVersion = 5;

// Reads only the 4,096-byte image. Versions: 0 and 1 hash one contiguous
// span; 2 hashes row by row when rows have gaps; 3 keeps palette textures
// in the lower half; 4 reads odd rows with their 32-bit halves exchanged;
// 5 hashes only the palette entries the texels can select.
uint64_t hashTMEM(const uint8_t *tmem, const LoadTile &tile, uint16_t width, uint16_t height, uint32_t tlut,
                  uint32_t version);

// size bytes from offset, then offset and size (16 bits each, little-endian).
// Only the part of the range inside the image is read.
uint64_t hashRawTMEM(const uint8_t *tmem, uint16_t offset, uint16_t size);

}  // namespace DLR
