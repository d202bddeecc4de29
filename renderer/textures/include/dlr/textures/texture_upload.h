#pragma once
// One queued TMEM upload request of the texture cache.
#include <cstdint>
#include <vector>

#include "dlr/textures/load_operation.h"

namespace DLR {

struct TextureUpload {
    uint64_t hash = 0;
    uint64_t creationFrame = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // The other-mode TLUT bits: 0, or texels that index a palette.
    uint32_t tlut = 0;
    LoadTile loadTile;
    std::vector<uint8_t> bytesTMEM;  // at most 4,096 bytes
    bool decodeTMEM = false;
};

}  // namespace DLR
