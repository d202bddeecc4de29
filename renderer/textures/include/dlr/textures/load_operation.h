#pragma once
// The load tile that travels with textures, and the sizes and palette modes
// of texture memory. The display processor keeps one load record
// (`LoadOperation`) per 64-bit word of texture memory.
#include <cstdint>

#include "dlr/frame/frame_records.h"

namespace DLR {

// The display processor's tile descriptor of a TMEM load.
using LoadTile = TileDescriptor;

// Bytes of texture memory; the upper half holds the palettes.
constexpr uint32_t TMEMBytes = 4096;
// 64-bit words of texture memory, one load record each.
constexpr uint32_t TMEMWords = TMEMBytes / 8;

// The other-mode TLUT bits.
constexpr uint32_t TLUTNone = 0;
constexpr uint32_t TLUTRGBA16 = 0x8000;
constexpr uint32_t TLUTIA16 = 0xC000;

}  // namespace DLR
