#pragma once
// One GPU texture of the texture cache: a texture made from a TMEM load, or
// a replacement image from a pack.
#include <cstdint>
#include <memory>
#include <vector>

#include "dlr/textures/load_operation.h"
#include "rhi/rhi.h"

namespace DLR {

struct Texture {
    uint64_t creationFrame = 0;
    std::unique_ptr<rhi::RenderTexture> texture;
    std::unique_ptr<rhi::RenderTexture> tmem;
    rhi::RenderFormat format = rhi::RenderFormat::UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t tlut = 0;
    LoadTile loadTile;
    uint32_t mipmaps = 0;
    uint64_t memorySize = 0;
    // Declared last so that it goes first: bytesTMEM, tmem, then texture.
    std::vector<uint8_t> bytesTMEM;
    bool decodeTMEM = false;

    // An RGBA8 texture of one level from rows rowPitch bytes apart (at
    // least 4 x width); records the upload on commandList through a new
    // staging buffer in stagingSlot, which must live until it has run.
    // False, with nothing recorded and no texture kept, when the device could
    // not make the texture or the staging buffer.
    bool setRGBA32(rhi::RenderDevice *device, rhi::RenderCommandList *commandList, const uint8_t *pixels,
                   uint32_t width, uint32_t height, uint32_t rowPitch,
                   std::unique_ptr<rhi::RenderBuffer> &stagingSlot);
};

}  // namespace DLR
