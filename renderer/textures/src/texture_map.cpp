/*
 * Keeps textures in numbered slots found by hash, with each slot's data spread over parallel
 * vectors that share its index. A texture enters through add, may be overlaid by replace, and is
 * looked up by use, which also moves its slot to the front of the access list. evict walks that
 * list from its oldest end and retires slots unused for too long, handing their textures to
 * evictedTextures and their indices to freeIndices for the next add. Version counters, one per
 * slot and one global, rise when textures are added or replacements change.
 */
#include "dlr/textures/texture_map.h"

#include <algorithm>

namespace DLR {
namespace {

// Bounds, in submission frames, on how long evict lets a texture go unused.
constexpr uint64_t MinimumThreshold = 8;
constexpr uint64_t MaximumThreshold = 128;

}  // namespace

// Slots that were evicted hold null, which delete ignores; their textures are in evictedTextures
// instead.
TextureMap::~TextureMap() {
    for (Texture *texture : textures) {
        delete texture;
    }
    evictedTextures.clear();
}

// The map owns the texture from here on, and it must not be null. The hash must not be mapped yet,
// because a slot it already points to is not retired here.
void TextureMap::add(uint64_t hash, uint64_t creationFrame, Texture *texture) {
    uint32_t index;
    if (!freeIndices.empty()) {
        index = freeIndices.back();
        freeIndices.pop_back();
    } else {
        index = uint32_t(textures.size());
        // These vectors grow together so that one index is valid in each of them.
        textures.push_back(nullptr);
        dimensions.push_back({});
        replacements.push_back(nullptr);
        replacementDimensions.push_back({});
        replacementShiftHalf.push_back(false);
        replacementReferenced.push_back(false);
        scales.push_back({1.0f, 1.0f});
        hashes.push_back(0);
        versions.push_back(0);
        creationFrames.push_back(0);
        // end() marks a slot without an entry in the access list; use checks for it before
        // erasing.
        accessIterators.push_back(accessList.end());
    }

    hashMap[hash] = index;
    textures[index] = texture;
    dimensions[index] = {float(texture->width), float(texture->height), 1.0f};
    replacements[index] = nullptr;
    replacementShiftHalf[index] = false;
    replacementReferenced[index] = false;
    scales[index] = {1.0f, 1.0f};
    hashes[index] = hash;
    // Counted up rather than reset, so a reused index never repeats a version its former texture
    // had.
    versions[index]++;
    creationFrames[index] = creationFrame;
    globalVersion++;

    accessList.emplace_front(index, creationFrame);
    accessIterators[index] = accessList.begin();
}

// An unknown hash is ignored, and no reference is taken on the replacement.
void TextureMap::replace(uint64_t hash, Texture *replacement, bool shiftHalf, bool referenced) {
    const auto found = hashMap.find(hash);
    if (found == hashMap.end()) {
        return;
    }
    const uint32_t index = found->second;
    // Setting the same replacement again only updates the shift; no version rises and no second
    // reference is counted.
    if (replacements[index] == replacement) {
        replacementShiftHalf[index] = shiftHalf;
        return;
    }
    // Only a reference this slot took is given back, which is what replacementReferenced records.
    if (replacements[index] != nullptr && replacementReferenced[index]) {
        replacementMap.removeReference(replacements[index]);
    }
    replacements[index] = replacement;
    replacementShiftHalf[index] = shiftHalf;
    replacementReferenced[index] = referenced;
    const Texture *texture = textures[index];
    // Size of the replacement relative to the original: 256x256 over 64x32 gives {4, 8}.
    scales[index] = {float(replacement->width) / float(texture->width),
                     float(replacement->height) / float(texture->height)};
    replacementDimensions[index] = {float(replacement->width), float(replacement->height), float(replacement->mipmaps)};
    versions[index]++;
    globalVersion++;
    if (referenced) {
        replacementMap.addReference(replacement);
    }
}

// On a miss the index is 0 and textureDimensions and textureReplaced are left unwritten, so the
// caller must check the result before reading them.
bool TextureMap::use(uint64_t hash, uint64_t submissionFrame, uint32_t &textureIndex, float2 &textureScale,
                     float3 &textureDimensions, bool &textureReplaced, bool &hasMipmaps, bool &shiftedByHalf) {
    textureScale = {1.0f, 1.0f};
    hasMipmaps = false;
    shiftedByHalf = false;
    const auto found = hashMap.find(hash);
    if (found == hashMap.end()) {
        textureIndex = 0;
        return false;
    }
    const uint32_t index = found->second;
    textureIndex = index;
    const Texture *replacement = replacements[index];
    // With replacements disabled the slot keeps its replacement but reports the original's
    // dimensions and a scale of 1. The relaxed load reads just the flag and orders no other
    // memory.
    if (replacementsEnabled.load(std::memory_order_relaxed) && replacement != nullptr) {
        textureReplaced = true;
        textureScale = scales[index];
        textureDimensions = replacementDimensions[index];
        hasMipmaps = replacement->mipmaps > 1;
        shiftedByHalf = replacementShiftHalf[index];
    } else {
        textureReplaced = false;
        textureDimensions = dimensions[index];
    }

    if (accessIterators[index] != accessList.end()) {
        accessList.erase(accessIterators[index]);
    }
    // Reinserting at the front keeps the least recently used slots at the back, where evict
    // begins.
    accessList.emplace_front(index, submissionFrame);
    accessIterators[index] = accessList.begin();
    return true;
}

bool TextureMap::evict(uint64_t submissionFrame, std::vector<uint64_t> &evictedHashes) {
    evictedHashes.clear();
    if (accessList.empty()) {
        return false;
    }
    auto cursor = accessList.end();
    while (cursor != accessList.begin()) {
        const auto candidate = std::prev(cursor);
        // Copied out of the entry, because the entry is erased below.
        const auto [index, lastUse] = *candidate;
        const uint64_t age = submissionFrame - lastUse;
        const uint64_t lifetime = lastUse - creationFrames[index];
        // A texture that has been in use for longer is kept for longer. Created in frame 100 and
        // last used in 130, it has a lifetime of 30 and goes once 30 frames pass, at frame 160.
        // One used only in its creation frame goes after 8, and one used over 5000 frames after
        // 128.
        const uint64_t threshold = std::clamp(lifetime, MinimumThreshold, MaximumThreshold);
        if (age >= threshold) {
            evictIndex(index, evictedHashes);
            // The cursor stays on the entry after the erased one, so the next std::prev reaches
            // the next newer entry.
            accessList.erase(candidate);
        } else if (age == 0) {
            // Entries nearer the front were used no earlier, so the walk can end. An entry that is
            // merely too young is stepped over instead, since thresholds differ and a newer entry
            // may already be due.
            break;
        } else {
            cursor = candidate;
        }
    }
    return !evictedHashes.empty();
}

// Leaves the access list entry to the caller, which must erase it. The hash is saved before the
// slot is cleared, as it is needed to unmap the slot and to report it.
void TextureMap::evictIndex(uint32_t index, std::vector<uint64_t> &evictedHashes) {
    evictedTextures.emplace_back(textures[index]);
    textures[index] = nullptr;
    scales[index] = {1.0f, 1.0f};
    const uint64_t hash = hashes[index];
    hashes[index] = 0;
    creationFrames[index] = 0;
    freeIndices.push_back(index);
    accessIterators[index] = accessList.end();
    hashMap.erase(hash);
    evictedHashes.push_back(hash);
    if (replacementReferenced[index] && replacements[index] != nullptr) {
        replacementMap.removeReference(replacements[index]);
    }
    replacements[index] = nullptr;
    replacementShiftHalf[index] = false;
    replacementReferenced[index] = false;
}

// Null both for an index out of range and for an evicted slot.
Texture *TextureMap::get(uint32_t textureIndex) const {
    return textureIndex < textures.size() ? textures[textureIndex] : nullptr;
}

void TextureMap::clearReplacements() {
    for (size_t index = 0; index < replacements.size(); index++) {
        if (replacements[index] != nullptr) {
            replacements[index] = nullptr;
            replacementShiftHalf[index] = false;
            replacementReferenced[index] = false;
            // Only slots that lose a replacement get a new version; the global one rises in any
            // case.
            versions[index]++;
        }
    }
    globalVersion++;
}

}  // namespace DLR
