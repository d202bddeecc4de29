#include "dlr/framebuffers/render_target.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "dlr/gpu_core/texture_desc.h"

namespace DLR {

namespace {

std::unique_ptr<rhi::RenderTexture> createTargetTexture(rhi::RenderDevice *device, uint32_t width, uint32_t height,
                                                        const rhi::RenderMultisampling &multisampling,
                                                        rhi::RenderFormat format, rhi::RenderTextureFlags flags,
                                                        const rhi::RenderClearValue &clearValue) {
    rhi::RenderTextureDesc desc = texture2DDesc(width, height, format, flags);
    desc.multisampling = multisampling;
    desc.optimizedClearValue = &clearValue;
    desc.committed = true;
    return device->createTexture(desc);
}

std::unique_ptr<rhi::RenderTextureView> createView(rhi::RenderTexture *texture, rhi::RenderFormat format) {
    rhi::RenderTextureViewDesc desc;
    desc.format = format;
    desc.dimension = rhi::RenderTextureViewDimension::TEXTURE_2D;
    return texture->createTextureView(desc);
}

rhi::RenderClearValue colorClearValue(rhi::RenderFormat format) {
    rhi::RenderClearValue value;
    value.format = format;
    value.color = rhi::RenderColor();
    return value;
}

}  // namespace

RenderTarget::RenderTarget(uint32_t addressForName_, uint32_t usage_, const rhi::RenderMultisampling &multisampling_,
                           bool usesHDR_)
    : multisampling(multisampling_), addressForName(addressForName_), usage(usage_), usesHDR(usesHDR_) {}

RenderTarget::~RenderTarget() {
    releaseTextures();
}

bool RenderTarget::resize(RenderWorker *worker, uint32_t newWidth, uint32_t newHeight) {
    if (width >= newWidth && height >= newHeight) {
        return false;
    }
    const uint32_t w = std::max(width, newWidth);
    const uint32_t h = std::max(height, newHeight);
    if (usage == 2) {
        setupDepth(worker, w, h);
    } else {
        setupColor(worker, w, h);
    }
    return true;
}

void RenderTarget::setupColor(RenderWorker *worker, uint32_t newWidth, uint32_t newHeight) {
    releaseTextures();
    width = newWidth;
    height = newHeight;
    downsampledTextureMultiplier = 0;
    format = colorBufferFormat(usesHDR);

    const rhi::RenderClearValue clearValue = colorClearValue(format);
    texture = createTargetTexture(worker->device, width, height, multisampling, format,
                                  rhi::RenderTextureFlag::RENDER_TARGET, clearValue);
    textureView = createView(texture.get(), format);
    texture->setName("Render Target Color #" + std::to_string(addressForName));

    if (multisampling.sampleCount > 1) {
        resolvedTexture = createTargetTexture(worker->device, width, height, rhi::RenderMultisampling(), format,
                                              rhi::RenderTextureFlag::RENDER_TARGET, clearValue);
        resolvedTextureView = createView(resolvedTexture.get(), format);
        resolvedTexture->setName("Render Target Color Resolved #" + std::to_string(addressForName));
    }
}

void RenderTarget::setupDepth(RenderWorker *worker, uint32_t newWidth, uint32_t newHeight) {
    releaseTextures();
    width = newWidth;
    height = newHeight;
    downsampledTextureMultiplier = 0;
    format = depthBufferFormat();

    rhi::RenderClearValue clearValue;
    clearValue.format = format;
    clearValue.depth = 1.0f;
    clearValue.stencil = 0;
    texture = createTargetTexture(worker->device, width, height, multisampling, format,
                                  rhi::RenderTextureFlag::DEPTH_TARGET, clearValue);
    textureView = createView(texture.get(), format);
    texture->setName("Render Target Depth #" + std::to_string(addressForName));
}

void RenderTarget::releaseTextures() {
    textureView.reset();
    resolvedTextureView.reset();
    texture.reset();
    resolvedTexture.reset();
    readbackDescriptorSet.reset();
}

void RenderTarget::resolveTarget(RenderWorker *worker, const ShaderLibrary &shaderLibrary) {
    if (!resolvedTextureDirty || resolvedTexture == nullptr) {
        return;
    }
    if (!shaderLibrary.hardwareResolve) {
        fprintf(stderr, "RenderTarget: the shader resolve is not available; enable the hardware resolve.\n");
        return;
    }
    const rhi::RenderTextureBarrier barriers[] = {
        {texture.get(), rhi::RenderTextureLayout::RESOLVE_SOURCE},
        {resolvedTexture.get(), rhi::RenderTextureLayout::RESOLVE_DEST},
    };
    worker->commandList->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, barriers, 2);
    worker->commandList->resolveTexture(resolvedTexture.get(), texture.get());
    resolvedTextureDirty = false;
}

rhi::RenderFormat RenderTarget::colorBufferFormat(bool usesHDR) {
    return colorTargetFormat(usesHDR);
}

rhi::RenderFormat RenderTarget::depthBufferFormat() {
    return rhi::RenderFormat::D32_FLOAT;
}

}  // namespace DLR
