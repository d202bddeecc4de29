#pragma once
// The texture cache as the framebuffer operations' palette source: a
// palette is the TMEM texture of the texture cached under its hash.
#include "dlr/gpu_core/palette_textures.h"
#include "dlr/textures/texture_cache.h"

namespace DLR {

struct TextureCachePalettes final : PaletteTextures {
    TextureCache &cache;

    explicit TextureCachePalettes(TextureCache &cache) : cache(cache) {}
    const rhi::RenderTexture *usePaletteTexture(uint64_t tlutHash, uint64_t useStamp) override;
};

}  // namespace DLR
