// Draw-call keys: building one from a call, hashing it and matching it
// against a preset's key under the preset's mask.
#include "dlr/display_lists/draw_call_key.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include <xxhash.h>

namespace DLR {

DrawCallKey::DrawCallKey(const DrawCall &call, const std::vector<DrawTile> &drawTiles) {
    combineL = uint32_t(call.colorCombiner);
    combineH = uint32_t(call.colorCombiner >> 32);
    otherModeL = call.otherMode.L;
    otherModeH = call.otherMode.H;
    geometryMode = call.geometryMode;
    const uint32_t count = call.tileCount < TileCount ? call.tileCount : TileCount;
    for (uint32_t i = 0; i < count; i++) {
        const size_t index = size_t(call.tileIndex) + i;
        if (index >= drawTiles.size()) {
            break;
        }
        const DrawTile &tile = drawTiles[index];
        if (tile.fromTileCopy == 0) {
            tmemHashes[i] = tile.tileCopyId;  // the texture hash when no copy serves the tile
        }
    }
}

namespace {

void putLittleEndian(uint8_t *out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; i++) {
        out[i] = uint8_t(value >> (8 * i));
    }
}

// Whether value is among the entries of list before its first 0.
bool foundBeforeGap(const uint64_t (&list)[DrawCallKey::TileCount], uint64_t value) {
    for (uint64_t entry : list) {
        if (entry == value) {
            return true;
        }
        if (entry == 0) {
            return false;
        }
    }
    return false;
}

// Every non-zero entry of a is found in b.
bool allFound(const uint64_t (&a)[DrawCallKey::TileCount], const uint64_t (&b)[DrawCallKey::TileCount]) {
    for (uint64_t entry : a) {
        if (entry != 0 && !foundBeforeGap(b, entry)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The fields lie in order without padding, so on a little-endian host the
// key's first 84 bytes are the hashed bytes.
static_assert(offsetof(DrawCallKey, combineL) == 64 && offsetof(DrawCallKey, geometryMode) == 80);

uint64_t drawCallKeyHash(const DrawCallKey &key) {
    if constexpr (std::endian::native == std::endian::little) {
        return XXH3_64bits(&key, DrawCallKey::HashedBytes);
    }
    uint8_t bytes[DrawCallKey::HashedBytes];
    uint8_t *out = bytes;
    for (uint64_t hash : key.tmemHashes) {
        putLittleEndian(out, hash, 8);
        out += 8;
    }
    for (uint32_t word : {key.combineL, key.combineH, key.otherModeL, key.otherModeH, key.geometryMode}) {
        putLittleEndian(out, word, 4);
        out += 4;
    }
    return XXH3_64bits(bytes, sizeof(bytes));
}

bool drawCallKeyMatches(const DrawCallKey &preset, const DrawCallMask &mask, const DrawCallKey &key) {
    const uint64_t tested = mask.attribute;
    if ((tested & DrawCallMask::Texture) != 0 &&
        (!allFound(preset.tmemHashes, key.tmemHashes) || !allFound(key.tmemHashes, preset.tmemHashes))) {
        return false;
    }
    if ((tested & DrawCallMask::Combine) != 0 && preset.combineL != key.combineL && preset.combineH != key.combineH) {
        return false;
    }
    if ((tested & DrawCallMask::OtherMode) != 0 &&
        ((preset.otherModeL & mask.otherModeL) != (key.otherModeL & mask.otherModeL) ||
         (preset.otherModeH & mask.otherModeH) != (key.otherModeH & mask.otherModeH))) {
        return false;
    }
    if ((tested & DrawCallMask::GeometryMode) != 0 &&
        (preset.geometryMode & mask.geometryMode) != (key.geometryMode & mask.geometryMode)) {
        return false;
    }
    return true;
}

}  // namespace DLR
