#pragma once
// Descriptor sets of the library's compute and copy passes: the vertex
// transform, modification and world passes, the vertex depth test, texture
// copies and resolves, copies between render targets, downsampling,
// framebuffer reinterpretation and texture decoding. Each is built
// with a device, or with none for its layout only; the members hold the
// descriptor index of each binding.
#include "dlr/gpu_core/descriptor_set_base.h"

namespace DLR {

// Set 0 of the vertex processing program.
struct VertexTransformDescriptorSet : DescriptorSetBase {
    uint32_t srcPos, srcVel, srcTc, srcTcVel, srcCol, srcNorm;
    uint32_t srcViewProjIndices, srcWorldIndices, srcFogIndices, srcLightIndices, srcLightCounts, srcLookAtIndices;
    uint32_t rspViewportVector, rspFogVector, rspLightVector, rspLookAtVector, viewProjTransforms, worldTransforms;
    uint32_t dstPos, dstTc, dstCol;
    explicit VertexTransformDescriptorSet(rhi::RenderDevice *device = nullptr);
};

// Set 0 of the vertex modification program.
struct VertexModifyDescriptorSet : DescriptorSetBase {
    uint32_t srcModifyPos, screenPos;
    explicit VertexModifyDescriptorSet(rhi::RenderDevice *device = nullptr);
};

// Set 0 of the world transform program.
struct WorldTransformDescriptorSet : DescriptorSetBase {
    uint32_t srcPos, srcVel, srcNorm, srcIndices;
    uint32_t worldMats, invTWorldMats, prevWorldMats;
    uint32_t dstPos, dstNorm, dstVel;
    explicit WorldTransformDescriptorSet(rhi::RenderDevice *device = nullptr);
};

// Set 0 of the vertex depth test.
struct FramebufferRendererAuxDescriptorSet : DescriptorSetBase {
    uint32_t screenPos, srcFaceIndices, dstFaceIndices;
    explicit FramebufferRendererAuxDescriptorSet(rhi::RenderDevice *device = nullptr);
};

// The texture read by the texture copy and the shader resolve.
struct TextureCopyDescriptorSet : DescriptorSetBase {
    uint32_t gInput;
    explicit TextureCopyDescriptorSet(rhi::RenderDevice *device = nullptr);
};

// The picture of the video-interface output and its sampler, which is part
// of the layout: a set made for one sampler cannot take another.
struct VideoInterfaceDescriptorSet : DescriptorSetBase {
    uint32_t gInput;
    VideoInterfaceDescriptorSet(const rhi::RenderSampler *sampler, rhi::RenderDevice *device = nullptr);
};

// The source of a colour-to-depth or depth-to-colour copy between targets.
struct RenderTargetCopyDescriptorSet : DescriptorSetBase {
    uint32_t gInput;
    explicit RenderTargetCopyDescriptorSet(rhi::RenderDevice *device = nullptr);
};

// The box filter's input and output.
struct RenderTargetDownsampleDescriptorSet : DescriptorSetBase {
    uint32_t gInput, gOutput;
    explicit RenderTargetDownsampleDescriptorSet(rhi::RenderDevice *device = nullptr);
};

struct FramebufferReinterpretDescriptorSet : DescriptorSetBase {
    uint32_t gInputColor, gInputTLUT, gOutput;
    explicit FramebufferReinterpretDescriptorSet(rhi::RenderDevice *device = nullptr);
};

// Texture memory (one byte per texel) in, RGBA32 float out.
struct TextureDecodeDescriptorSet : DescriptorSetBase {
    uint32_t TMEM, RGBA32;
    explicit TextureDecodeDescriptorSet(rhi::RenderDevice *device = nullptr);
};

}  // namespace DLR
