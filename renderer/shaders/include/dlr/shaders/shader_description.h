// The record that decides a raster shader: combiner words, other-mode words
// and renderer flags, laid out exactly as the shaders' RenderParams.
#pragma once

#include <cstdint>
#include <string>

namespace DLR {

struct ShaderDescription {
    uint32_t ccL = 0;
    uint32_t ccH = 0;
    uint32_t omL = 0;
    uint32_t omH = 0;
    uint32_t flags = 0;

    // XXH3-64 of the 20 bytes; the key of the specialised shader cache.
    uint64_t hash() const;

    // The description as shader source text building a RenderParams value.
    std::string toString() const;

    bool operator==(const ShaderDescription &other) const = default;
};

static_assert(sizeof(ShaderDescription) == 20, "ShaderDescription must match RenderParams");

// Bits of ShaderDescription::flags.
namespace RenderFlags {
constexpr uint32_t rect = 1u << 0;
constexpr uint32_t noDepthClip = 1u << 1;
constexpr uint32_t cullFront = 1u << 2;
constexpr uint32_t smoothShade = 1u << 3;
constexpr uint32_t linearFiltering = 1u << 4;
constexpr uint32_t blenderFastPathShift = 5;
constexpr uint32_t blenderFastPathMask = 3u << blenderFastPathShift;
constexpr uint32_t dynamicTiles = 1u << 7;
constexpr uint32_t tmemOverflow = 1u << 8;
constexpr uint32_t tile0AddressSShift = 9;
constexpr uint32_t tile0AddressTShift = 11;
constexpr uint32_t tile1AddressSShift = 13;
constexpr uint32_t tile1AddressTShift = 15;
constexpr uint32_t usesTexel0 = 1u << 17;
constexpr uint32_t usesTexel1 = 1u << 18;
constexpr uint32_t tile0NativeSamplerShift = 19;
constexpr uint32_t tile1NativeSamplerShift = 23;
constexpr uint32_t upscale = 1u << 27;
constexpr uint32_t scaleLOD = 1u << 28;
constexpr uint32_t usesHDR = 1u << 29;
constexpr uint32_t sampleCountShiftShift = 30;
} // namespace RenderFlags

// The blenderFastPath value (0, 1 or 2) for the blender state in omL and the
// cycle type in omH.
uint32_t blenderFastPath(uint32_t omL, uint32_t omH);

} // namespace DLR
