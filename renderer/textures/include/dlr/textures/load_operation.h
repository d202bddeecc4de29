#pragma once
// The records of texture-memory loads that travel with textures: the load
// tile, the texture image a load reads and the load itself. The display
// processor keeps one load record per 64-bit word of texture memory.
#include <cstdint>

#include "dlr/frame/frame_records.h"

namespace DLR {

// The display processor's tile descriptor of a TMEM load.
using LoadTile = TileDescriptor;

// Bytes of texture memory; the upper half holds the palettes.
constexpr uint32_t TMEMBytes = 4096;
// 64-bit words of texture memory, one load record each.
constexpr uint32_t TMEMWords = TMEMBytes / 8;

// The texture image of a load; the address is RDRAM-relative.
struct LoadTexture {
    uint32_t address = 0;
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t width = 0;  // texels
};

struct LoadOperation {
    enum class Type : uint32_t { Tile = 0, Block = 1, TLUT = 2 };

    Type type = Type::Tile;
    // Coordinates in 10.2 fixed point for tile and TLUT loads, whole texels
    // for block loads.
    LoadTile tile;
    LoadTexture texture;
};

// The other-mode TLUT bits.
constexpr uint32_t TLUTNone = 0;
constexpr uint32_t TLUTRGBA16 = 0x8000;
constexpr uint32_t TLUTIA16 = 0xC000;

}  // namespace DLR
