#pragma once
// Texture descriptions and the pixel formats of the renderer's targets.
#include "rhi/rhi.h"

namespace DLR {

// Colour targets keep 16-bit channels for HDR output; the change textures
// that draw into them use the same format.
inline rhi::RenderFormat colorTargetFormat(bool usesHDR) {
    return usesHDR ? rhi::RenderFormat::R16G16B16A16_UNORM : rhi::RenderFormat::R8G8B8A8_UNORM;
}

// A 2D texture with one mip level and one layer.
inline rhi::RenderTextureDesc texture2DDesc(uint32_t width, uint32_t height, rhi::RenderFormat format,
                                            rhi::RenderTextureFlags flags) {
    rhi::RenderTextureDesc desc;
    desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
    desc.width = width;
    desc.height = height;
    desc.depth = 1;
    desc.mipLevels = 1;
    desc.arraySize = 1;
    desc.format = format;
    desc.flags = flags;
    return desc;
}

}  // namespace DLR
