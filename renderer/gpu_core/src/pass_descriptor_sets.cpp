/*
 * Declares the descriptor layouts of the vertex, copy, video output, downsample, reinterpret and
 * texture decode passes. Each constructor adds its ranges in binding order, keeps the returned
 * indices in members for the later setter calls, and then calls create. Bindings start at 1
 * throughout, and numbers and kinds must agree with the shaders, so a range cannot be moved or
 * retyped here alone.
 */
#include "dlr/gpu_core/pass_descriptor_sets.h"

namespace DLR {

using Kind = rhi::RenderDescriptorRangeType;

VertexTransformDescriptorSet::VertexTransformDescriptorSet(rhi::RenderDevice *device) {
    // The order within these three arrays is the binding order: the twelve formatted inputs take 1
    // to 12, the six structured ones 13 to 18 and the three outputs 19 to 21. An entry inserted in
    // the middle shifts every binding after it.
    uint32_t *formatted[] = {&srcPos,          &srcVel,           &srcTc,           &srcTcVel,
                             &srcCol,          &srcNorm,          &srcViewProjIndices, &srcWorldIndices,
                             &srcFogIndices,   &srcLightIndices,  &srcLightCounts,  &srcLookAtIndices};
    uint32_t *structured[] = {&rspViewportVector, &rspFogVector,       &rspLightVector,
                              &rspLookAtVector,   &viewProjTransforms, &worldTransforms};
    uint32_t *outputs[] = {&dstPos, &dstTc, &dstCol};
    uint32_t binding = 1;
    for (uint32_t *index : formatted) {
        *index = addRange(Kind::FORMATTED_BUFFER, binding++);
    }
    for (uint32_t *index : structured) {
        *index = addRange(Kind::STRUCTURED_BUFFER, binding++);
    }
    for (uint32_t *index : outputs) {
        *index = addRange(Kind::READ_WRITE_STRUCTURED_BUFFER, binding++);
    }
    create(device);
}

// The positions are bound as a read-write buffer, so the pass can change chosen vertices in place
// and leave the rest.
VertexModifyDescriptorSet::VertexModifyDescriptorSet(rhi::RenderDevice *device) {
    srcModifyPos = addRange(Kind::FORMATTED_BUFFER, 1);
    screenPos = addRange(Kind::READ_WRITE_STRUCTURED_BUFFER, 2);
    create(device);
}

// Formatted vertex inputs take bindings 1 to 4, the matrix arrays 5 to 7 and the writable results
// 8 to 10.
WorldTransformDescriptorSet::WorldTransformDescriptorSet(rhi::RenderDevice *device) {
    srcPos = addRange(Kind::FORMATTED_BUFFER, 1);
    srcVel = addRange(Kind::FORMATTED_BUFFER, 2);
    srcNorm = addRange(Kind::FORMATTED_BUFFER, 3);
    srcIndices = addRange(Kind::FORMATTED_BUFFER, 4);
    worldMats = addRange(Kind::STRUCTURED_BUFFER, 5);
    invTWorldMats = addRange(Kind::STRUCTURED_BUFFER, 6);
    prevWorldMats = addRange(Kind::STRUCTURED_BUFFER, 7);
    dstPos = addRange(Kind::READ_WRITE_STRUCTURED_BUFFER, 8);
    dstNorm = addRange(Kind::READ_WRITE_STRUCTURED_BUFFER, 9);
    dstVel = addRange(Kind::READ_WRITE_STRUCTURED_BUFFER, 10);
    create(device);
}

// Reads one face index buffer and writes another, so the source indices stay unchanged.
FramebufferRendererAuxDescriptorSet::FramebufferRendererAuxDescriptorSet(rhi::RenderDevice *device) {
    screenPos = addRange(Kind::STRUCTURED_BUFFER, 1);
    srcFaceIndices = addRange(Kind::STRUCTURED_BUFFER, 2);
    dstFaceIndices = addRange(Kind::READ_WRITE_STRUCTURED_BUFFER, 3);
    create(device);
}

TextureCopyDescriptorSet::TextureCopyDescriptorSet(rhi::RenderDevice *device) {
    gInput = addRange(Kind::TEXTURE, 1);
    create(device);
}

VideoInterfaceDescriptorSet::VideoInterfaceDescriptorSet(const rhi::RenderSampler *sampler, rhi::RenderDevice *device) {
    gInput = addRange(Kind::TEXTURE, 1);
    // The sampler is part of the layout itself, so no member keeps an index for it and it is not
    // set later. A different sampler needs another set.
    addImmutableSampler(2, sampler);
    create(device);
}

RenderTargetCopyDescriptorSet::RenderTargetCopyDescriptorSet(rhi::RenderDevice *device) {
    gInput = addRange(Kind::TEXTURE, 1);
    create(device);
}

RenderTargetDownsampleDescriptorSet::RenderTargetDownsampleDescriptorSet(rhi::RenderDevice *device) {
    gInput = addRange(Kind::TEXTURE, 1);
    gOutput = addRange(Kind::READ_WRITE_TEXTURE, 2);
    create(device);
}

FramebufferReinterpretDescriptorSet::FramebufferReinterpretDescriptorSet(rhi::RenderDevice *device) {
    gInputColor = addRange(Kind::TEXTURE, 1);
    gInputTLUT = addRange(Kind::TEXTURE, 2);
    gOutput = addRange(Kind::READ_WRITE_TEXTURE, 3);
    create(device);
}

// The source is bound as a texture, not as a buffer, and the decoded result goes to a writable
// texture.
TextureDecodeDescriptorSet::TextureDecodeDescriptorSet(rhi::RenderDevice *device) {
    TMEM = addRange(Kind::TEXTURE, 1);
    RGBA32 = addRange(Kind::READ_WRITE_TEXTURE, 2);
    create(device);
}

}  // namespace DLR
