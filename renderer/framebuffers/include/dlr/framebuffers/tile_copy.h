#pragma once
// Tile copies: GPU copies of framebuffer areas that draw calls sample in
// place of the framebuffer's stale guest memory, and the texture-memory
// ranges that texture loads filled from framebuffer memory.
#include <cstdint>
#include <memory>

#include "dlr/common/vector_types.h"
#include "dlr/frame/framebuffer_operation.h"
#include "rhi/rhi.h"

namespace DLR {

// A value of the manager's tileCopies map; a new one is all zero. Its
// texture and framebuffer are made by the operations' setup pass.
struct TileCopy {
    uint64_t id = 0;
    std::unique_ptr<rhi::RenderTexture> texture;
    uint32_t textureWidth = 0;  // multiples of 32
    uint32_t textureHeight = 0;
    uint32_t address = 0;       // framebuffer of a plain copy
    uint32_t left = 0;          // origin in render-target pixels
    uint32_t top = 0;
    uint32_t width = 0;         // the valid part of texture
    uint32_t height = 0;
    uint64_t lastUsedFrame = 0;
    uint8_t ulScaleS = 0;
    uint8_t ulScaleT = 0;
    uint32_t texelShiftS = 0;
    uint32_t texelShiftT = 0;
    uint32_t texelMaskS = 0;
    uint32_t texelMaskT = 0;
    uint32_t ditherOffset[2] = {};
    uint32_t ditherPattern = 0;
    float sampleScale = 0.0f;
    uint8_t colorTargetCreated = 0;
    uint8_t depthTargetCreated = 0;
    uint8_t textureCreated = 0;
    uint8_t skip = 0;
    std::unique_ptr<rhi::RenderFramebuffer> framebuffer;
};

// Texture-memory words [start, end) loaded from framebuffer memory (words
// 0-511, palettes from 256).
struct TrackedRange {
    uint32_t start = 0;
    uint32_t end = 0;
    // All zero but the address when the words hold no usable area.
    FramebufferReadRange readRange;
    uint64_t tileCopyId = 0;
    // The load read memory the framebuffer drew this frame.
    uint8_t overlapsDrawn = 0;
};

// What findTileCopyForTMEM found for a tile.
struct TrackedTileCopy {
    uint64_t tileCopyId = 0;  // 0: none
    uint32_t width = 0;       // in the tile's pixel size
    uint32_t height = 0;
    uint32_t lineWidth = 0;
    uint8_t siz = 0;          // the framebuffer's
    uint8_t fmt = 0;
    // The tile reads the bytes with another pixel size or format.
    uint8_t reinterpret = 0;
    // Some range the tile touches was loaded from memory drawn this frame.
    uint8_t readsFramebuffer = 0;
};

}  // namespace DLR
