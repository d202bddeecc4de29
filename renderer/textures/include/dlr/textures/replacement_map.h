#pragma once
// The replacement state of the loaded texture packs, kept inside the
// texture map: the replacement pool's counters and the use counts of
// evictable replacement textures. Without loaded packs nothing is counted
// and nothing is evicted.
#include <cstdint>
#include <memory>
#include <vector>

#include "dlr/textures/texture.h"

namespace DLR {

struct ReplacementMap {
    uint64_t usedPoolSize = 0;
    uint64_t cachedPoolSize = 0;
    uint64_t maxPoolSize = 0;

    // A texture-map index starts or stops using a loaded replacement;
    // textures the packs did not load are not counted.
    void addReference(const Texture *texture);
    void removeReference(const Texture *texture);
    // Keeps the pool within maxPoolSize, handing unloaded textures to the
    // deferred deletion.
    void evict(std::vector<std::unique_ptr<Texture>> &evictedTextures);
};

}  // namespace DLR
