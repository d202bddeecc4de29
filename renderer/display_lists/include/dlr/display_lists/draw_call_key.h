#pragma once
// The key a draw call is matched by against the draw-call presets: the
// texture-memory hashes of its tiles, its combiner words, its other-mode
// words and its geometry mode; and the mask of what a preset compares.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dlr/frame/draw_attributes.h"
#include "dlr/frame/frame_records.h"

namespace DLR {

struct DrawCallKey {
    static constexpr uint32_t TileCount = 8;
    // The bytes the key hash covers: the fields in order, little-endian.
    static constexpr size_t HashedBytes = TileCount * 8 + 5 * 4;

    // Per tile of the call, in order: the hash of the texture memory it
    // samples; 0 for a tile served by a tile copy, one without a hash, and
    // after the last tile.
    uint64_t tmemHashes[TileCount] = {};
    uint32_t combineL = 0;  // the combine command's first word
    uint32_t combineH = 0;  // and its second
    uint32_t otherModeL = 0;
    uint32_t otherModeH = 0;
    uint32_t geometryMode = 0;

    DrawCallKey() = default;
    // The key of a call whose tiles are in the frame's draw-call tile list;
    // a call of more than eight tiles keys on its first eight.
    DrawCallKey(const DrawCall &call, const std::vector<DrawTile> &drawTiles);

    friend bool operator==(const DrawCallKey &, const DrawCallKey &) = default;
};

// XXH3-64 with seed 0 over the key's 84 little-endian bytes.
uint64_t drawCallKeyHash(const DrawCallKey &key);

// What a draw-call preset compares: the attribute groups (bit n for draw
// attribute n) and, for the mode words, which bits.
struct DrawCallMask {
    static constexpr uint64_t Combine = uint64_t(1) << uint32_t(DrawAttribute::Combine);              // 0x80
    static constexpr uint64_t Texture = uint64_t(1) << uint32_t(DrawAttribute::Texture);              // 0x100
    static constexpr uint64_t OtherMode = uint64_t(1) << uint32_t(DrawAttribute::OtherMode);          // 0x200
    static constexpr uint64_t GeometryMode = uint64_t(1) << uint32_t(DrawAttribute::GeometryMode);    // 0x800

    uint32_t otherModeL = 0;
    uint32_t otherModeH = 0;
    uint32_t geometryMode = 0;
    // Only the four bits above are tested; the others are kept as read.
    uint64_t attribute = 0;

    friend bool operator==(const DrawCallMask &, const DrawCallMask &) = default;
};

// Whether a preset's key matches a call's key under the preset's mask.
// Texture: the non-zero hashes before each list's first 0 are the same set;
// Combine: one of the two words is equal; the mode words: equal under their
// masks. A mask testing none of the four groups matches every key.
bool drawCallKeyMatches(const DrawCallKey &preset, const DrawCallMask &mask, const DrawCallKey &key);

}  // namespace DLR
