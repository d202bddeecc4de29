#pragma once
// The store of the texture cache: one texture per TMEM hash at a stable
// index, parallel per-index arrays that the framebuffer renderer copies
// whole, and a least-recently-used list that eviction walks from its back.
// Every operation expects the cache's textureMapMutex to be held.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dlr/common/vector_types.h"
#include "dlr/textures/replacement_map.h"
#include "dlr/textures/texture.h"

namespace DLR {

struct TextureMap {
    using AccessList = std::list<std::pair<uint32_t, uint64_t>>;  // (index, frame of last use)

    std::unordered_map<uint64_t, uint32_t> hashMap;
    std::vector<Texture *> textures;  // owned; null for a free index
    std::vector<float3> dimensions;
    std::vector<Texture *> replacements;  // not owned
    std::vector<float3> replacementDimensions;  // width, height, mip count
    std::vector<bool> replacementShiftHalf;
    std::vector<bool> replacementReferenced;
    std::vector<float2> scales;
    std::vector<uint64_t> hashes;
    std::vector<uint32_t> freeIndices;  // a stack: the last freed goes first
    std::vector<uint32_t> versions;
    std::vector<uint64_t> creationFrames;
    uint32_t globalVersion = 0;
    AccessList accessList;  // most recently used first
    std::vector<AccessList::iterator> accessIterators;
    // Waiting for the texture lock to be released.
    std::vector<std::unique_ptr<Texture>> evictedTextures;
    ReplacementMap replacementMap;
    // Written by the window thread without the mutex.
    std::atomic<bool> replacementsEnabled{true};

    TextureMap() = default;
    ~TextureMap();
    TextureMap(const TextureMap &) = delete;
    TextureMap &operator=(const TextureMap &) = delete;

    // Takes ownership; the texture counts as used at its creation frame.
    void add(uint64_t hash, uint64_t creationFrame, Texture *texture);
    // No effect for a hash that is not in the map.
    void replace(uint64_t hash, Texture *replacement, bool shiftHalf, bool referenced);
    // A miss gives index 0, scale (1, 1) and both flags false, and leaves
    // textureReplaced and textureDimensions as the caller set them.
    bool use(uint64_t hash, uint64_t submissionFrame, uint32_t &textureIndex, float2 &textureScale,
             float3 &textureDimensions, bool &textureReplaced, bool &hasMipmaps, bool &shiftedByHalf);
    // Frees every index whose age reached its threshold: its lifetime (last
    // use minus creation) clamped to 8..128 frames. Stops at the first entry
    // used in this frame. True when anything went.
    bool evict(uint64_t submissionFrame, std::vector<uint64_t> &evictedHashes);
    // Null for a free index and for one outside the arrays.
    Texture *get(uint32_t textureIndex) const;
    void clearReplacements();
    // The number of indices handed out so far.
    uint32_t size() const { return uint32_t(textures.size()); }

private:
    void evictIndex(uint32_t index, std::vector<uint64_t> &evictedHashes);
};

}  // namespace DLR
