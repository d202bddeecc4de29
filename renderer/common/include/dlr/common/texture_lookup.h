#pragma once
// What display-list interpretation asks of the texture cache while it
// records a frame. The cache implements it; until one is connected the
// state answers through noTextureLookup().
#include <cstdint>

namespace DLR {

struct TextureLookup {
    virtual ~TextureLookup() = default;
    // Some loaded texture pack knows the hash.
    virtual bool hasReplacement(uint64_t hash) = 0;
    // The cache holds a texture under the hash, so an image with that hash
    // can be drawn from it whole.
    virtual bool hasCachedTexture(uint64_t hash) = 0;
};

// Answers no to every question: no cache, no packs.
TextureLookup &noTextureLookup();

}  // namespace DLR
