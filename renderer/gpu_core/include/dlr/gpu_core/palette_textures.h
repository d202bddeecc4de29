#pragma once
// What the framebuffer operations ask of the texture cache: the GPU texture
// of a palette by its hash. The cache implements it.
#include <cstdint>

#include "rhi/rhi.h"

namespace DLR {

struct PaletteTextures {
    virtual ~PaletteTextures() = default;
    // The texture cached under the palette's hash, marked used with the
    // stamp; null when the cache has none.
    virtual const rhi::RenderTexture *usePaletteTexture(uint64_t tlutHash, uint64_t useStamp) = 0;
};

}  // namespace DLR
