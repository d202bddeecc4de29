/*
 * Looks up a palette's texture by hash and returns a pointer still owned by the cache, or null if
 * there is none.
 */
#include "dlr/framebuffers/texture_cache_palettes.h"

namespace DLR {

const rhi::RenderTexture *TextureCachePalettes::usePaletteTexture(uint64_t tlutHash, uint64_t useStamp) {
    uint32_t index = 0;
    if (!cache.useTexture(tlutHash, useStamp, index)) {
        return nullptr;
    }
    const Texture *texture = cache.getTexture(index);
    return texture != nullptr ? texture->tmem.get() : nullptr;
}

}  // namespace DLR
