/*
 * Provides a fallback texture lookup that answers false to both queries, handed out by reference
 * as one shared static instance.
 */
#include "dlr/common/texture_lookup.h"

namespace DLR {

namespace {

struct NoTextureLookup final : TextureLookup {
    bool hasReplacement(uint64_t) override { return false; }
    bool hasCachedTexture(uint64_t) override { return false; }
};

}  // namespace

TextureLookup &noTextureLookup() {
    static NoTextureLookup lookup;
    return lookup;
}

}  // namespace DLR
