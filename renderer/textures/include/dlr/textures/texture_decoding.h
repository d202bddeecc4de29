#pragma once
// Replacement images (DDS and PNG file bytes) into GPU textures: the device
// texture is created, a staging buffer filled and the barrier and copies
// recorded on the caller's open command list. DDS levels go up as stored,
// block-compressed ones included. Nothing is submitted here.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "dlr/textures/texture.h"

namespace DLR {

struct DDSHeaderInfo {
    uint32_t dxgiFormat = 0;  // 0: none of the known formats
    uint8_t dimension = 1;    // 0 1D, 1 2D, 2 volume, 3 cube
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 0;
    uint32_t bitsPerElement = 0;  // per pixel, or per block
    uint32_t blockWidth = 1;
    uint32_t blockHeight = 1;
    uint32_t headerSize = 0;  // 128, or 148 with the DX10 extension
    uint32_t depth = 1;       // volumes: slices of level 0
};

// The largest texture side the renderer creates, and the largest side of a
// volume (the smallest 3-D limit the GPU interfaces guarantee).
constexpr uint32_t MaxTextureSize = 16384;
constexpr uint32_t MaxVolumeSize = 2048;

// Null for anything but a complete, supported DDS or PNG file; a refused or
// failed file gives one line on standard error naming it (name) and the
// reason.
std::unique_ptr<Texture> loadTextureFromBytes(rhi::RenderDevice *device, rhi::RenderCommandList *commandList,
                                              const std::vector<uint8_t> &bytes,
                                              std::unique_ptr<rhi::RenderBuffer> &stagingSlot,
                                              std::string_view name = {});
// False (nothing recorded, nothing left created) for a header that is
// rejected, a format without a GPU counterpart, a cube map, an impossible
// level count, a side above MaxTextureSize (MaxVolumeSize for volumes),
// sizes that overflow, data shorter than the header describes, and a
// texture or staging buffer the device could not make. Volumes keep every
// slice of every level.
bool loadTextureDDS(Texture *texture, rhi::RenderDevice *device, rhi::RenderCommandList *commandList,
                    const uint8_t *data, uint64_t size, std::unique_ptr<rhi::RenderBuffer> &stagingSlot);
// Reads at most size bytes; false for a short or foreign header.
bool decodeDDSHeader(const uint8_t *data, uint64_t size, DDSHeaderInfo &info);
rhi::RenderFormat renderFormatFromDXGI(uint32_t dxgiFormat);

}  // namespace DLR
