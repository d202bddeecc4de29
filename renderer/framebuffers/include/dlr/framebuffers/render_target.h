#pragma once
// The GPU image that stands for one framebuffer: a colour or a depth target,
// drawn at a scaled resolution and possibly multisampled. Every operation
// records into the command list of the worker it is given; none submits.
#include <cstdint>
#include <memory>

#include "dlr/common/vector_types.h"
#include "dlr/frame/framebuffer_change_pool.h"
#include "dlr/gpu_core/render_worker.h"
#include "dlr/gpu_core/framebuffer_descriptor_sets.h"
#include "dlr/gpu_core/pass_descriptor_sets.h"
#include "dlr/gpu_core/shader_library.h"
#include "rhi/rhi.h"

namespace DLR {

struct RenderTarget {
    std::unique_ptr<rhi::RenderTexture> texture;
    // Single-sample copy of a multisampled colour texture.
    std::unique_ptr<rhi::RenderTexture> resolvedTexture;
    std::unique_ptr<rhi::RenderTextureView> textureView;
    std::unique_ptr<rhi::RenderTextureView> resolvedTextureView;
    std::unique_ptr<rhi::RenderTexture> downsampledTexture;
    // The multiplier downsampledTexture was made for; 0 when none.
    uint32_t downsampledTextureMultiplier = 0;
    // Colour attachment of a depth target's framebuffer.
    std::unique_ptr<rhi::RenderTexture> dummyTexture;
    // Over texture (colour), or over dummyTexture with texture as depth.
    std::unique_ptr<rhi::RenderFramebuffer> textureFramebuffer;
    std::unique_ptr<rhi::RenderFramebuffer> resolvedTextureFramebuffer;
    rhi::RenderMultisampling multisampling;
    rhi::RenderFormat format = rhi::RenderFormat::UNKNOWN;
    // Binds texture when this target is the source of a colour/depth copy.
    std::unique_ptr<RenderTargetCopyDescriptorSet> targetCopyDescriptorSet;
    // Binds the resolved texture; made and filled by the framebuffer
    // operations, never by the target itself.
    std::unique_ptr<TextureCopyDescriptorSet> textureCopyDescriptorSet;
    // Binds texture for the shader resolve.
    std::unique_ptr<TextureCopyDescriptorSet> textureResolveDescriptorSet;
    std::unique_ptr<RenderTargetDownsampleDescriptorSet> downsampleDescriptorSet;
    // Binds the resolved texture for the copies to guest memory.
    std::unique_ptr<FramebufferReadbackAuxDescriptorSet> readbackDescriptorSet;
    uint32_t addressForName = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t usage = 0;  // 1 colour, 2 depth
    // Written by the callers after each resize; the target only reads them.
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

    // The x scale corrected so that the scaled width is even (2..16384).
    static float2 adjustResolutionScale(uint32_t width, float2 resolutionScale);
    static void computeScaledSize(uint32_t width, uint32_t height, float2 resolutionScale, uint32_t &scaledWidth,
                                  uint32_t &scaledHeight, uint32_t &misalignX);

    // Grows to at least width x height (never shrinks); true when the
    // textures were recreated, which loses their contents.
    bool resize(RenderWorker *worker, uint32_t width, uint32_t height);
    void setupColor(RenderWorker *worker, uint32_t width, uint32_t height);
    void setupDepth(RenderWorker *worker, uint32_t width, uint32_t height);
    // Each creates its object only when it does not exist yet.
    void setupDummy(RenderWorker *worker);
    void setupDummy(rhi::RenderDevice *device);
    void setupColorFramebuffer(RenderWorker *worker);
    void setupDepthFramebuffer(RenderWorker *worker);
    void setupResolvedFramebuffer(RenderWorker *worker);
    // Drops every GPU object, dependants first.
    void releaseTextures();

    // To (0, 0, 0, 1), and to depth 1.0.
    void clearColorTarget(RenderWorker *worker);
    void clearDepthTarget(RenderWorker *worker);
    // Draws the pixels a change marks, width x height console pixels from
    // rowStart, with one uniform scale centred along the larger axis.
    void copyFromChanges(RenderWorker *worker, const FramebufferChange &changes, uint32_t width, uint32_t height,
                         uint32_t rowStart, const ShaderLibrary &shaderLibrary);
    // Colour to depth or depth to colour over a rectangle of this target's
    // pixels; nothing for any other pair of formats.
    void copyFromTarget(RenderWorker *worker, RenderTarget &source, uint32_t x, uint32_t y, uint32_t width,
                        uint32_t height, const ShaderLibrary &shaderLibrary);
    // Brings the resolved texture up to date with a multisampled texture.
    void resolveTarget(RenderWorker *worker, const ShaderLibrary &shaderLibrary);
    // Resolves a multisampled source into this single-sample target and takes
    // its scale fields.
    void resolveFromTarget(RenderWorker *worker, RenderTarget &source, const ShaderLibrary &shaderLibrary);
    // Averages the samples of the texture bound by descriptorSet into the
    // rectangle of this target's resolved (or main) texture.
    void resolveWithShader(RenderWorker *worker, TextureCopyDescriptorSet &descriptorSet, uint32_t x, uint32_t y,
                           uint32_t width, uint32_t height, const ShaderLibrary &shaderLibrary);
    // Resolves, then box-filters into downsampledTexture by downsampleMultiplier.
    void downsampleTarget(RenderWorker *worker, const ShaderLibrary &shaderLibrary);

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
