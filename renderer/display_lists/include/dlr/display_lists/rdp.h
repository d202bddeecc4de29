#pragma once
// The renderer's model of the display processor's state: texture memory,
// tile descriptors, images, other mode, combiner, constant colours, scissor,
// key and convert constants, and the renderer's extended-command state
// (push/pop stacks, alignment records, extension modes, extended flags).
#include <cstdint>

#include "dlr/common/records.h"
#include "dlr/common/vector_types.h"
#include "dlr/frame/frame_records.h"

namespace DLR {

struct State;

// A SetTextureImage or SetColorImage; the address is RDRAM-relative.
struct TextureImage {
    uint32_t address = 0;
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t width = 0;

    friend bool operator==(const TextureImage &, const TextureImage &) = default;
};

// Moves rectangle and scissor edges relative to the colour image's left or
// right edge. Origins are in 1/1024 of the colour image width; 2048 and
// above mean no origin.
struct ExtendedAlignment {
    uint16_t leftOrigin = DrawCall::NoOrigin;
    uint16_t rightOrigin = DrawCall::NoOrigin;
    int32_t ulxOffset = 0;
    int32_t ulyOffset = 0;
    int32_t lrxOffset = 0;
    int32_t lryOffset = 0;
    int32_t minX = INT32_MIN;
    int32_t minY = INT32_MIN;
    int32_t maxX = INT32_MAX;
    int32_t maxY = INT32_MAX;
};

struct RDP {
    static constexpr int StackSize = 16;

    uint8_t tmem[4096] = {};
    TextureImage textureImage;
    TileDescriptor tiles[8];
    uint64_t tileReplacementHashes[8] = {};
    TextureImage colorImage;
    bool colorImageChanged = false;
    uint32_t depthImageAddress = 0;
    bool depthImageChanged = false;
    ExtendedAlignment rectAlign;
    ExtendedAlignment scissorAlign;
    uint8_t rectExtensionMode = 0;
    uint8_t scissorExtensionMode = 0;
    uint16_t scissorLeftOrigins[StackSize] = {};
    uint16_t scissorRightOrigins[StackSize] = {};
    uint32_t extendedFlags = 0;
    State *state = nullptr;
    OtherMode otherMode;
    uint64_t combineStack[StackSize] = {};
    float4 envColorStack[StackSize];
    float4 primColorStack[StackSize];
    float4 primLODStack[StackSize];
    float4 primDepthStack[StackSize];
    float4 blendColorStack[StackSize];
    float4 fogColorStack[StackSize];
    uint32_t fillColorStack[StackSize] = {};
    FixedRect scissorRectStack[StackSize];
    uint8_t scissorModeStack[StackSize] = {};
    int32_t combineStackSize = 1;
    int32_t envColorStackSize = 1;
    int32_t primColorStackSize = 1;  // shared by the prim LOD
    int32_t primDepthStackSize = 1;
    int32_t blendColorStackSize = 1;
    int32_t fogColorStackSize = 1;
    int32_t fillColorStackSize = 1;
    int32_t scissorStackSize = 1;
    int32_t convertK[6] = {};
    float4 keyCenter;
    float4 keyScale;

    explicit RDP(State *state);
    RDP(const RDP &) = delete;
    RDP &operator=(const RDP &) = delete;

    void reset();
    // The extended-command state, reset at every full sync too.
    void resetExtensions();
    // RDRAM-relative image address: with extended RDRAM an address with bit
    // 31 set is taken minus 0x80000000, every other one keeps 24 bits.
    uint32_t maskAddress(uint32_t address) const;

    // Stack tops.
    uint64_t combine() const { return combineStack[combineStackSize - 1]; }
    const float4 &envColor() const { return envColorStack[envColorStackSize - 1]; }
    const float4 &primColor() const { return primColorStack[primColorStackSize - 1]; }
    const float4 &primLOD() const { return primLODStack[primColorStackSize - 1]; }
    const float4 &primDepth() const { return primDepthStack[primDepthStackSize - 1]; }
    const float4 &blendColor() const { return blendColorStack[blendColorStackSize - 1]; }
    const float4 &fogColor() const { return fogColorStack[fogColorStackSize - 1]; }
    uint32_t fillColor() const { return fillColorStack[fillColorStackSize - 1]; }
    const FixedRect &scissorRect() const { return scissorRectStack[scissorStackSize - 1]; }
    uint8_t scissorMode() const { return scissorModeStack[scissorStackSize - 1]; }
    uint16_t scissorLeftOrigin() const { return scissorLeftOrigins[scissorStackSize - 1]; }
    uint16_t scissorRightOrigin() const { return scissorRightOrigins[scissorStackSize - 1]; }
};

}  // namespace DLR
