#pragma once
// The description of a 2D texture with one mip level and one layer.
#include "rhi/rhi.h"

namespace DLR {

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
