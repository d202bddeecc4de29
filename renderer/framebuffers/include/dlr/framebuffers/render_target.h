#pragma once
// The GPU image that stands for one framebuffer: a colour or a depth target,
// drawn at a scaled resolution and possibly multisampled.
//
// The textures beyond the main one, the views, framebuffers and descriptor
// sets, and the resize, clear, copy, resolve and downsample operations come
// with the GPU work on render targets.
#include <cstdint>
#include <memory>

#include "dlr/common/vector_types.h"
#include "rhi/rhi.h"

namespace DLR {

struct RenderTarget {
    std::unique_ptr<rhi::RenderTexture> texture;
    uint32_t downsampledTextureMultiplier = 0;
    rhi::RenderMultisampling multisampling;
    rhi::RenderFormat format = rhi::RenderFormat::UNKNOWN;
    uint32_t addressForName = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t usage = 0;  // 1 colour, 2 depth
    float2 resolutionScale = {1.0f, 1.0f};
    uint32_t downsampleMultiplier = 1;
    int32_t misalignX = 0;
    int32_t invMisalignX = 0;
    bool resolvedTextureDirty = false;
    bool usesHDR = false;

    // Creates no GPU object.
    RenderTarget(uint32_t addressForName, uint32_t usage, const rhi::RenderMultisampling &multisampling, bool usesHDR);
    RenderTarget(const RenderTarget &) = delete;
    RenderTarget &operator=(const RenderTarget &) = delete;

    bool isEmpty() const { return texture == nullptr; }

    static rhi::RenderFormat colorBufferFormat(bool usesHDR);
    static rhi::RenderFormat depthBufferFormat();
};

}  // namespace DLR
