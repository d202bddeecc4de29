#pragma once
// The GPU image that stands for one framebuffer: a colour or a depth target,
// drawn at a scaled resolution and possibly multisampled.
//
// So far: the main and resolved textures with their views, resize and the
// colour and depth set-up, the hardware resolve of a multisampled colour
// target and the readback descriptor set. The downsampled and dummy
// textures, framebuffers, the other descriptor sets, clears, change draws,
// copies between targets, shader resolves and downsampling come with the
// framebuffer renderer.
#include <cstdint>
#include <memory>

#include "dlr/gpu_core/render_worker.h"
#include "dlr/common/vector_types.h"
#include "dlr/shaders/framebuffer_descriptor_sets.h"
#include "dlr/shaders/shader_library.h"
#include "rhi/rhi.h"

namespace DLR {

struct RenderTarget {
    std::unique_ptr<rhi::RenderTexture> texture;
    // Single-sample copy of a multisampled colour texture.
    std::unique_ptr<rhi::RenderTexture> resolvedTexture;
    std::unique_ptr<rhi::RenderTextureView> textureView;
    std::unique_ptr<rhi::RenderTextureView> resolvedTextureView;
    uint32_t downsampledTextureMultiplier = 0;
    rhi::RenderMultisampling multisampling;
    rhi::RenderFormat format = rhi::RenderFormat::UNKNOWN;
    // Binds the resolved texture for the copies to guest memory.
    std::unique_ptr<FramebufferReadbackAuxDescriptorSet> readbackDescriptorSet;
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
    ~RenderTarget();
    RenderTarget(const RenderTarget &) = delete;
    RenderTarget &operator=(const RenderTarget &) = delete;

    // Grows to at least width x height (never shrinks); true when the
    // textures were recreated, which loses their contents.
    bool resize(RenderWorker *worker, uint32_t width, uint32_t height);
    void setupColor(RenderWorker *worker, uint32_t width, uint32_t height);
    void setupDepth(RenderWorker *worker, uint32_t width, uint32_t height);
    void releaseTextures();
    // Brings the resolved texture up to date with a multisampled texture.
    void resolveTarget(RenderWorker *worker, const ShaderLibrary &shaderLibrary);

    rhi::RenderTexture *getResolvedTexture() const { return resolvedTexture ? resolvedTexture.get() : texture.get(); }
    rhi::RenderTextureView *getResolvedTextureView() const {
        return resolvedTexture ? resolvedTextureView.get() : textureView.get();
    }
    bool hasResolvedTexture() const { return resolvedTexture != nullptr; }
    bool isEmpty() const { return texture == nullptr; }
    void markForResolve() { resolvedTextureDirty = true; }

    static rhi::RenderFormat colorBufferFormat(bool usesHDR);
    static rhi::RenderFormat depthBufferFormat();
};

}  // namespace DLR
