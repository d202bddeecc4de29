/*
 * Creates the GPU textures of a colour or depth target and records the clears, draws and resolves
 * that fill them. A target gets its textures from resize or a setup method, while framebuffers and
 * descriptor sets are made on first use and dropped together with the textures. Methods that draw
 * into the main texture first move it to a writable layout, and clears and copies end with
 * markForResolve. For a multisampled colour target, resolveTarget then refreshes the
 * single-sampled copy, and downsampleTarget resolves before it shrinks the image in a compute
 * pass. Commands land on the worker's list in call order.
 */
#include "dlr/framebuffers/render_target.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dlr/gpu_core/texture_desc.h"

namespace DLR {

namespace {

std::unique_ptr<rhi::RenderTexture> createTargetTexture(rhi::RenderDevice *device, uint32_t width, uint32_t height,
                                                        const rhi::RenderMultisampling &multisampling,
                                                        rhi::RenderFormat format, rhi::RenderTextureFlags flags,
                                                        const rhi::RenderClearValue &clearValue) {
    rhi::RenderTextureDesc desc = texture2DDesc(width, height, format, flags);
    desc.multisampling = multisampling;
    // The description only points at the clear value, so the caller's object has to stay alive
    // until createTexture returns.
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

// Either texture may be null and is then left out. The colour attachment pointer refers to the
// parameter itself, so the description must not be kept beyond this call.
std::unique_ptr<rhi::RenderFramebuffer> createFramebuffer(rhi::RenderDevice *device, const rhi::RenderTexture *color,
                                                          const rhi::RenderTexture *depth) {
    rhi::RenderFramebufferDesc desc;
    desc.colorAttachments = color != nullptr ? &color : nullptr;
    desc.colorAttachmentsCount = color != nullptr ? 1 : 0;
    desc.depthAttachment = depth;
    return device->createFramebuffer(desc);
}

using Layout = rhi::RenderTextureLayout;
using Stage = rhi::RenderBarrierStage;

// Barriers of one call, kept per thread so that recording does not allocate.
std::vector<rhi::RenderTextureBarrier> &barrierScratch() {
    thread_local std::vector<rhi::RenderTextureBarrier> barriers;
    // Clearing keeps the capacity but drops what an earlier caller on this thread put in. A caller
    // therefore has to record its barriers before anything else asks for the vector again.
    barriers.clear();
    return barriers;
}

void recordBarriers(rhi::RenderCommandList *list, Stage stage, const std::vector<rhi::RenderTextureBarrier> &barriers) {
    list->barriers(stage, nullptr, 0, barriers.data(), uint32_t(barriers.size()));
}

// Goes before the push constants and descriptor sets of a draw, because those are bound against
// the current pipeline layout.
void bindPipeline(rhi::RenderCommandList *list, const ShaderLibrary::Entry &entry) {
    list->setPipeline(entry.pipeline.get());
    list->setGraphicsPipelineLayout(entry.layout.get());
}

void setViewportAndScissor(rhi::RenderCommandList *list, const rhi::RenderViewport &viewport, const rhi::RenderRect &scissor) {
    list->setViewports(&viewport, 1);
    list->setScissors(&scissor, 1);
}

// Viewport and scissor over one rectangle of whole pixels.
void setPixelRect(rhi::RenderCommandList *list, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    const rhi::RenderViewport viewport = {float(x), float(y), float(width), float(height), 0.0f, 1.0f};
    // The viewport takes a size, the scissor its right and bottom edges: x = 8 with width = 16
    // gives a right edge of 24.
    const rhi::RenderRect scissor = {int32_t(x), int32_t(y), int32_t(x + width), int32_t(y + height)};
    setViewportAndScissor(list, viewport, scissor);
}

// Rounds halves away from zero and keeps the result in 1 to 16384, so a scaled size never becomes
// zero: 0.4 gives 1 and 20000 gives 16384.
int32_t clampedRound(float v) {
    return int32_t(std::clamp(std::lround(v), 1L, 16384L));
}

rhi::RenderClearValue colorClearValue(rhi::RenderFormat format) {
    rhi::RenderClearValue value;
    value.format = format;
    // The same default colour that clearColorTarget clears with; keep the two equal so that clears
    // match the value the texture was created for.
    value.color = rhi::RenderColor();
    return value;
}

}  // namespace

// Only takes over the settings. Size and textures come later through resize, setupColor or
// setupDepth.
RenderTarget::RenderTarget(uint32_t addressForName_, uint32_t usage_, const rhi::RenderMultisampling &multisampling_,
                           bool usesHDR_)
    : multisampling(multisampling_), addressForName(addressForName_), usage(usage_), usesHDR(usesHDR_) {}

RenderTarget::~RenderTarget() {
    // Called explicitly so that views, framebuffers and descriptor sets go before the textures,
    // whatever order the members are declared in.
    releaseTextures();
}

// Nudges the horizontal scale so that the scaled width is even, and passes the vertical scale
// through. For width 320 and scale 2.334, 746.88 rounds to 747, becomes 748, and the returned
// scale is 748 / 320 = 2.3375. The width is the divisor and must not be zero.
float2 RenderTarget::adjustResolutionScale(uint32_t width, float2 resolutionScale) {
    int32_t w = clampedRound(resolutionScale.x * float(width));
    if (w & 1) {
        w++;
    }
    return float2(float(w) / float(width), resolutionScale.y);
}

// Besides the scaled size, works out how many pixels the extra width on one side lacks to the next
// multiple of the rounded vertical scale. For 320x240 at scale (4, 3) the size is 1280x720. At the
// vertical scale the width would be 960, so each side has 160 extra pixels; 160 % 3 is 1, and
// misalignX becomes 2.
void RenderTarget::computeScaledSize(uint32_t width, uint32_t height, float2 resolutionScale, uint32_t &scaledWidth,
                                     uint32_t &scaledHeight, uint32_t &misalignX) {
    const int32_t wy = clampedRound(resolutionScale.y * float(width));
    scaledWidth = uint32_t(clampedRound(resolutionScale.x * float(width)));
    scaledHeight = uint32_t(clampedRound(resolutionScale.y * float(height)));
    const int32_t half = std::abs(int32_t(scaledWidth) - wy) / 2;
    // At least 1, since it is used as a divisor below even when the vertical scale rounds to zero.
    const int32_t s = std::max(int32_t(std::lround(resolutionScale.y)), 1);
    // The outer modulo turns a full step into zero: with s = 3 and half = 159, 3 - 0 would
    // otherwise give 3 instead of 0.
    misalignX = uint32_t((s - (half % s)) % s);
}

// Grows the target but never shrinks it; each dimension keeps its larger value, so 640x480 asked
// for 320x960 becomes 640x960. True means that the textures were replaced and their contents lost,
// so framebuffers built elsewhere from the old ones must be dropped too.
bool RenderTarget::resize(RenderWorker *worker, uint32_t newWidth, uint32_t newHeight) {
    if (width >= newWidth && height >= newHeight) {
        return false;
    }
    const uint32_t w = std::max(width, newWidth);
    const uint32_t h = std::max(height, newHeight);
    // Usage 2 selects a depth target; every other value gets a colour target.
    if (usage == 2) {
        setupDepth(worker, w, h);
    } else {
        setupColor(worker, w, h);
    }
    return true;
}

// Replaces whatever the target held before. The new texture starts without the old contents, and
// framebuffers are left for the first method that needs them.
void RenderTarget::setupColor(RenderWorker *worker, uint32_t newWidth, uint32_t newHeight) {
    releaseTextures();
    width = newWidth;
    height = newHeight;
    // Zero marks that no downsampled texture exists for the new size.
    downsampledTextureMultiplier = 0;
    format = colorBufferFormat(usesHDR);

    const rhi::RenderClearValue clearValue = colorClearValue(format);
    texture = createTargetTexture(worker->device, width, height, multisampling, format,
                                  rhi::RenderTextureFlag::RENDER_TARGET, clearValue);
    textureView = createView(texture.get(), format);
    texture->setName("Render Target Color #" + std::to_string(addressForName));

    // Only a multisampled target needs a second, single-sampled texture. Elsewhere a null
    // resolvedTexture is what tells resolveTarget and resolveWithShader that there is none.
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
    // Matches the depth that clearDepthTarget writes; change both together.
    clearValue.depth = 1.0f;
    clearValue.stencil = 0;
    texture = createTargetTexture(worker->device, width, height, multisampling, format,
                                  rhi::RenderTextureFlag::DEPTH_TARGET, clearValue);
    textureView = createView(texture.get(), format);
    texture->setName("Render Target Depth #" + std::to_string(addressForName));
}

void RenderTarget::setupDummy(RenderWorker *worker) {
    setupDummy(worker->device);
}

// Makes a colour attachment to go with the depth texture for pipelines that expect one. It takes
// the target's current size and sample count, because the attachments of one framebuffer have to
// agree, so setupDepth must have run first. An existing dummy is kept until releaseTextures.
void RenderTarget::setupDummy(rhi::RenderDevice *device) {
    if (dummyTexture != nullptr) {
        return;
    }
    rhi::RenderTextureDesc desc = texture2DDesc(width, height, colorBufferFormat(usesHDR), rhi::RenderTextureFlag::RENDER_TARGET);
    desc.multisampling = multisampling;
    desc.committed = true;
    dummyTexture = device->createTexture(desc);
    dummyTexture->setName("Render Target Dummy");
}

// Shares textureFramebuffer with the depth variant. A target holds one kind of texture at a time,
// and releaseTextures clears the framebuffer before the kind or size can change.
void RenderTarget::setupColorFramebuffer(RenderWorker *worker) {
    if (textureFramebuffer == nullptr) {
        textureFramebuffer = createFramebuffer(worker->device, texture.get(), nullptr);
    }
}

void RenderTarget::setupDepthFramebuffer(RenderWorker *worker) {
    if (textureFramebuffer == nullptr) {
        // The dummy must exist before the framebuffer takes its pointer. If the framebuffer is
        // already there, so is the dummy, as both are released together.
        setupDummy(worker);
        textureFramebuffer = createFramebuffer(worker->device, dummyTexture.get(), texture.get());
    }
}

void RenderTarget::setupResolvedFramebuffer(RenderWorker *worker) {
    if (resolvedTextureFramebuffer == nullptr) {
        resolvedTextureFramebuffer = createFramebuffer(worker->device, resolvedTexture.get(), nullptr);
    }
}

// Leaves width, height and format alone; setupColor and setupDepth set them right afterwards.
// Resetting pointers that are still null does nothing, so a first setup can call this too.
void RenderTarget::releaseTextures() {
    // What refers to the textures goes before them.
    targetCopyDescriptorSet.reset();
    textureCopyDescriptorSet.reset();
    textureResolveDescriptorSet.reset();
    downsampleDescriptorSet.reset();
    readbackDescriptorSet.reset();
    textureFramebuffer.reset();
    resolvedTextureFramebuffer.reset();
    textureView.reset();
    resolvedTextureView.reset();
    texture.reset();
    resolvedTexture.reset();
    downsampledTexture.reset();
    dummyTexture.reset();
}

void RenderTarget::clearColorTarget(RenderWorker *worker) {
    setupColorFramebuffer(worker);
    rhi::RenderCommandList *list = worker->commandList.get();
    const rhi::RenderTextureBarrier barrier(texture.get(), Layout::COLOR_WRITE);
    list->barriers(Stage::GRAPHICS, nullptr, 0, &barrier, 1);
    list->setFramebuffer(textureFramebuffer.get());
    list->clearColor(0, rhi::RenderColor());
    // resolveTarget returns early unless the resolved copy is dirty, so whatever writes to the
    // main texture has to mark it.
    markForResolve();
}

void RenderTarget::clearDepthTarget(RenderWorker *worker) {
    setupDepthFramebuffer(worker);
    rhi::RenderCommandList *list = worker->commandList.get();
    const rhi::RenderTextureBarrier barriers[] = {
        {texture.get(), Layout::DEPTH_WRITE},
        {dummyTexture.get(), Layout::COLOR_WRITE},
    };
    // The dummy is bound as the colour attachment of this framebuffer, so it needs its own write
    // layout although only depth is cleared.
    list->barriers(Stage::GRAPHICS, nullptr, 0, barriers, 2);
    list->setFramebuffer(textureFramebuffer.get());
    // Clears depth alone; the D32_FLOAT format has no stencil part.
    list->clearDepth(true, false, 1.0f, 0);
    markForResolve();
}

// Draws a change of native size changeWidth x changeHeight, starting at native row rowStart, into
// the scaled target. The target's format decides between the depth and colour shader, and the
// change's textures are barriered only if they exist.
void RenderTarget::copyFromChanges(RenderWorker *worker, const FramebufferChange &changes, uint32_t changeWidth,
                                   uint32_t changeHeight, uint32_t rowStart, const ShaderLibrary &shaderLibrary) {
    const bool depth = format == depthBufferFormat();
    const ShaderLibrary::Entry &entry = depth ? shaderLibrary.fbChangesDrawDepth : shaderLibrary.fbChangesDrawColor;
    // Has to come before the barriers are gathered, since for depth it creates the dummy texture
    // they refer to.
    if (depth) {
        setupDepthFramebuffer(worker);
    } else {
        setupColorFramebuffer(worker);
    }

    rhi::RenderCommandList *list = worker->commandList.get();
    std::vector<rhi::RenderTextureBarrier> &barriers = barrierScratch();
    barriers.emplace_back(texture.get(), depth ? Layout::DEPTH_WRITE : Layout::COLOR_WRITE);
    if (changes.pixelTexture != nullptr) {
        barriers.emplace_back(changes.pixelTexture.get(), Layout::SHADER_READ);
    }
    if (changes.booleanTexture != nullptr) {
        barriers.emplace_back(changes.booleanTexture.get(), Layout::SHADER_READ);
    }
    if (depth) {
        barriers.emplace_back(dummyTexture.get(), Layout::COLOR_WRITE);
    }
    recordBarriers(list, Stage::GRAPHICS, barriers);
    list->setFramebuffer(textureFramebuffer.get());

    const float sx = resolutionScale.x, sy = resolutionScale.y;
    const float W = float(changeWidth), H = float(changeHeight), R = float(rowStart);
    rhi::RenderViewport viewport;
    // Uses the smaller scale for both axes, which keeps the aspect ratio, and centres the image
    // along the other axis. With scales 4 and 3 and a width of 320, the image is 960 wide inside
    // 1280 and starts at x = 160. With scales 2 and 3 and a height of 240 at row 0, it is 480 high
    // inside 720 and starts at y = 120.
    if (sx > sy) {
        viewport.x = (sx * W) / 2.0f - (sy * W) * 0.5f;
        viewport.y = sy * R;
        viewport.width = sy * W;
        viewport.height = sy * H;
    } else {
        viewport.x = 0.0f;
        viewport.y = sy * R + (sy * H) / 2.0f - (sx * H) * 0.5f;
        viewport.width = sx * W;
        viewport.height = sx * H;
    }
    rhi::RenderRect scissor;
    // Rounds outwards so that partly covered edge pixels are not cut off: a span from 106.67 to
    // 746.67 gives a scissor from 106 to 747.
    scissor.left = int32_t(std::floor(viewport.x));
    scissor.top = int32_t(std::floor(viewport.y));
    scissor.right = int32_t(std::ceil(viewport.x + viewport.width));
    scissor.bottom = int32_t(std::ceil(viewport.y + viewport.height));
    setViewportAndScissor(list, viewport, scissor);

    bindPipeline(list, entry);
    FbChangesDrawCommonCB cb;
    cb.Resolution[0] = changeWidth;
    cb.Resolution[1] = changeHeight;
    list->setGraphicsPushConstants(0, &cb);
    list->setGraphicsDescriptorSet(changes.drawDescriptorSet->get(), 0);
    // No vertex data is bound; the vertex shader has to make the single triangle by itself, and
    // viewport and scissor limit where it lands.
    list->setVertexBuffers(0, nullptr, 0, nullptr);
    list->drawInstanced(3, 1, 0, 0);
    markForResolve();
}

// Converts between colour and depth by drawing the source into a rectangle given in this target's
// pixels. If both are of the same kind, it returns without recording anything.
void RenderTarget::copyFromTarget(RenderWorker *worker, RenderTarget &source, uint32_t x, uint32_t y,
                                  uint32_t copyWidth, uint32_t copyHeight, const ShaderLibrary &shaderLibrary) {
    const rhi::RenderFormat colorFormat = colorBufferFormat(usesHDR);
    const bool sourceMultisampled = source.multisampling.sampleCount > 1;
    const ShaderLibrary::Entry *entry = nullptr;
    Layout layout;
    bool toDepth = false;
    // Each side is compared with the colour format of its own HDR setting, since the two targets
    // may differ in it. The sample count of the source picks the shader variant, because a
    // multisampled texture is read through a different shader type.
    if (format == colorFormat && source.format == depthBufferFormat()) {
        setupColorFramebuffer(worker);
        layout = Layout::COLOR_WRITE;
        entry = sourceMultisampled ? &shaderLibrary.depthToColorCopyMS : &shaderLibrary.depthToColorCopy;
    } else if (format == depthBufferFormat() && source.format == colorBufferFormat(source.usesHDR)) {
        setupDepthFramebuffer(worker);
        layout = Layout::DEPTH_WRITE;
        entry = sourceMultisampled ? &shaderLibrary.colorToDepthCopyMS : &shaderLibrary.colorToDepthCopy;
        toDepth = true;
    } else {
        return;
    }

    // Cached on the source, because it describes only the source texture. It can serve many
    // destinations and is dropped when the source releases its textures.
    if (source.targetCopyDescriptorSet == nullptr) {
        source.targetCopyDescriptorSet = std::make_unique<RenderTargetCopyDescriptorSet>(worker->device);
        source.targetCopyDescriptorSet->setTexture(source.targetCopyDescriptorSet->gInput, source.texture.get(),
                                                   Layout::SHADER_READ, source.textureView.get());
    }

    rhi::RenderCommandList *list = worker->commandList.get();
    std::vector<rhi::RenderTextureBarrier> &barriers = barrierScratch();
    barriers.emplace_back(texture.get(), layout);
    barriers.emplace_back(source.texture.get(), Layout::SHADER_READ);
    if (toDepth) {
        barriers.emplace_back(dummyTexture.get(), Layout::COLOR_WRITE);
    }
    recordBarriers(list, Stage::GRAPHICS, barriers);

    list->setFramebuffer(textureFramebuffer.get());
    setPixelRect(list, x, y, copyWidth, copyHeight);
    bindPipeline(list, *entry);
    list->setGraphicsDescriptorSet(source.targetCopyDescriptorSet->get(), 0);
    RenderTargetCopyCB cb;
    cb.usesHDR = usesHDR ? 1 : 0;
    list->setGraphicsPushConstants(0, &cb);
    list->setVertexBuffers(0, nullptr, 0, nullptr);
    list->drawInstanced(3, 1, 0, 0);
    markForResolve();
}

// Refreshes the single-sampled copy if something was drawn since the last resolve. Without
// multisampling there is no resolved texture and this does nothing, so it can be called freely
// before reading.
void RenderTarget::resolveTarget(RenderWorker *worker, const ShaderLibrary &shaderLibrary) {
    if (!resolvedTextureDirty || resolvedTexture == nullptr) {
        return;
    }
    rhi::RenderCommandList *list = worker->commandList.get();
    // A fixed-function resolve needs the resolve layouts; the shader path instead samples the
    // multisampled texture and draws into the resolved one, hence the different barriers.
    if (shaderLibrary.hardwareResolve) {
        const rhi::RenderTextureBarrier barriers[] = {
            {texture.get(), Layout::RESOLVE_SOURCE},
            {resolvedTexture.get(), Layout::RESOLVE_DEST},
        };
        list->barriers(Stage::COPY, nullptr, 0, barriers, 2);
        list->resolveTexture(resolvedTexture.get(), texture.get());
    } else {
        const rhi::RenderTextureBarrier barriers[] = {
            {texture.get(), Layout::SHADER_READ},
            {resolvedTexture.get(), Layout::COLOR_WRITE},
        };
        list->barriers(Stage::GRAPHICS, nullptr, 0, barriers, 2);
        if (textureResolveDescriptorSet == nullptr) {
            textureResolveDescriptorSet = std::make_unique<TextureCopyDescriptorSet>(worker->device);
            textureResolveDescriptorSet->setTexture(textureResolveDescriptorSet->gInput, texture.get(),
                                                    Layout::SHADER_READ, textureView.get());
        }
        resolveWithShader(worker, *textureResolveDescriptorSet, 0, 0, width, height, shaderLibrary);
    }
    resolvedTextureDirty = false;
}

// Resolves the multisampled source straight into this target's main texture, over the area both
// share: 640x480 into 800x400 covers 640x400. This target must be single-sampled, as
// resolveWithShader picks the main texture only when there is no resolvedTexture.
void RenderTarget::resolveFromTarget(RenderWorker *worker, RenderTarget &source, const ShaderLibrary &shaderLibrary) {
    rhi::RenderCommandList *list = worker->commandList.get();
    const uint32_t regionWidth = std::min(source.width, width);
    const uint32_t regionHeight = std::min(source.height, height);
    // Resolving a region needs the device's resolve modes as well, unlike the whole-texture
    // resolve in resolveTarget.
    if (shaderLibrary.hardwareResolve && worker->device->getCapabilities().resolveModes) {
        const rhi::RenderTextureBarrier barriers[] = {
            {source.texture.get(), Layout::RESOLVE_SOURCE},
            {texture.get(), Layout::RESOLVE_DEST},
        };
        list->barriers(Stage::COPY, nullptr, 0, barriers, 2);
        const rhi::RenderRect region = {0, 0, int32_t(regionWidth), int32_t(regionHeight)};
        list->resolveTextureRegion(texture.get(), 0, 0, source.texture.get(), &region, rhi::RenderResolveMode::AVERAGE);
    } else {
        const rhi::RenderTextureBarrier barriers[] = {
            {source.texture.get(), Layout::SHADER_READ},
            {texture.get(), Layout::COLOR_WRITE},
        };
        list->barriers(Stage::GRAPHICS, nullptr, 0, barriers, 2);
        if (source.textureResolveDescriptorSet == nullptr) {
            source.textureResolveDescriptorSet = std::make_unique<TextureCopyDescriptorSet>(worker->device);
            source.textureResolveDescriptorSet->setTexture(source.textureResolveDescriptorSet->gInput,
                                                           source.texture.get(), Layout::SHADER_READ,
                                                           source.textureView.get());
        }
        resolveWithShader(worker, *source.textureResolveDescriptorSet, 0, 0, regionWidth, regionHeight, shaderLibrary);
    }
    // The pixels keep the layout of the source, so its scale and alignment come along;
    // downsampleTarget would otherwise work with the wrong factors.
    resolutionScale = source.resolutionScale;
    downsampleMultiplier = source.downsampleMultiplier;
    misalignX = source.misalignX;
    invMisalignX = source.invMisalignX;
}

// Draws into resolvedTexture if there is one, else into the main texture. It records no barriers:
// the caller must already have made the input readable and that destination writable.
void RenderTarget::resolveWithShader(RenderWorker *worker, TextureCopyDescriptorSet &descriptorSet, uint32_t x,
                                     uint32_t y, uint32_t w, uint32_t h, const ShaderLibrary &shaderLibrary) {
    rhi::RenderCommandList *list = worker->commandList.get();
    if (resolvedTexture != nullptr) {
        setupResolvedFramebuffer(worker);
        list->setFramebuffer(resolvedTextureFramebuffer.get());
    } else {
        setupColorFramebuffer(worker);
        list->setFramebuffer(textureFramebuffer.get());
    }
    bindPipeline(list, shaderLibrary.textureResolve);
    list->setVertexBuffers(0, nullptr, 0, nullptr);
    setPixelRect(list, x, y, w, h);
    list->setGraphicsDescriptorSet(descriptorSet.get(), 0);
    TextureCopyCB cb;
    // Offset and scale are passed in pixels, not as normalised coordinates.
    cb.uvScroll[0] = float(x);
    cb.uvScroll[1] = float(y);
    cb.uvScale[0] = float(w);
    cb.uvScale[1] = float(h);
    list->setGraphicsPushConstants(0, &cb);
    list->drawInstanced(3, 1, 0, 0);
}

// Produces a copy reduced by downsampleMultiplier. The resolve comes first so that the filter
// reads current pixels.
void RenderTarget::downsampleTarget(RenderWorker *worker, const ShaderLibrary &shaderLibrary) {
    resolveTarget(worker, shaderLibrary);
    const uint32_t m = std::max(downsampleMultiplier, 1u);
    // The output size depends on the multiplier, so a change discards the texture. The raw value
    // is compared and stored, not the one raised to 1 in m.
    if (downsampleMultiplier != downsampledTextureMultiplier) {
        downsampledTexture.reset();
        downsampledTextureMultiplier = 0;
    }
    // Integer division drops a remainder, and the lower bound keeps tiny targets valid: 1280 with
    // m = 4 gives 320, and 2 with m = 4 gives 1 rather than 0.
    const uint32_t outWidth = std::max(width / m, 1u);
    const uint32_t outHeight = std::max(height / m, 1u);
    if (downsampledTexture == nullptr) {
        downsampledTexture = worker->device->createTexture(
            texture2DDesc(outWidth, outHeight, colorBufferFormat(usesHDR),
                          rhi::RenderTextureFlag::STORAGE | rhi::RenderTextureFlag::UNORDERED_ACCESS));
        downsampledTexture->setName("Render Target Downsampled");
        downsampledTextureMultiplier = downsampleMultiplier;
    }
    if (downsampleDescriptorSet == nullptr) {
        downsampleDescriptorSet = std::make_unique<RenderTargetDownsampleDescriptorSet>(worker->device);
    }
    // Written on every call, because the set outlives a downsampled texture that was replaced
    // after a multiplier change.
    downsampleDescriptorSet->setTexture(downsampleDescriptorSet->gInput, getResolvedTexture(), Layout::SHADER_READ);
    downsampleDescriptorSet->setTexture(downsampleDescriptorSet->gOutput, downsampledTexture.get(), Layout::GENERAL);

    rhi::RenderCommandList *list = worker->commandList.get();
    const rhi::RenderTextureBarrier barriers[] = {
        {getResolvedTexture(), Layout::SHADER_READ},
        {downsampledTexture.get(), Layout::GENERAL},
    };
    list->barriers(Stage::COMPUTE, nullptr, 0, barriers, 2);
    list->setPipeline(shaderLibrary.boxFilter.pipeline.get());
    list->setComputePipelineLayout(shaderLibrary.boxFilter.layout.get());
    BoxFilterCB cb;
    cb.Resolution[0] = int32_t(width);
    cb.Resolution[1] = int32_t(height);
    cb.ResolutionScale[0] = cb.ResolutionScale[1] = int32_t(m);
    cb.Misalignment[0] = invMisalignX;
    // Alignment is corrected horizontally only.
    cb.Misalignment[1] = 0;
    list->setComputePushConstants(0, &cb);
    list->setComputeDescriptorSet(downsampleDescriptorSet->get(), 0);
    // One group per 8 output pixels, rounded up so that the edge is covered: 320 gives 40 groups
    // and 322 gives 41.
    list->dispatch(std::max((outWidth + 7) / 8, 1u), std::max((outHeight + 7) / 8, 1u), 1);
}

rhi::RenderFormat RenderTarget::colorBufferFormat(bool usesHDR) {
    return colorTargetFormat(usesHDR);
}

// Also serves as the test for a depth target, by comparison with format, so it must differ from
// both colour formats.
rhi::RenderFormat RenderTarget::depthBufferFormat() {
    return rhi::RenderFormat::D32_FLOAT;
}

}  // namespace DLR
