/*
 * Prepares what the recorded draws of a frame read: texture slots, descriptor sets, uploaded
 * parameters and the layouts of placeholder textures. A frame goes through startFrame,
 * copyTextureCacheState, setupGPUTiles, uploadBuffers and recordSetup in that order, since each
 * step fills lists that later ones consume. The descriptorIndexing flag splits the work: with it
 * tiles index one large growing texture array, without it they are mapped to a few small slots.
 * Version numbers remembered from earlier frames keep unchanged descriptors from being written
 * again.
 */
#include "dlr/rendering/framebuffer_renderer.h"

#include <cstdio>
#include <mutex>

#include "dlr/framebuffers/render_target.h"
#include "dlr/gpu_core/texture_desc.h"

namespace DLR {

namespace {

using Layout = rhi::RenderTextureLayout;
namespace Flag = rhi::RenderBufferFlag;

// The enumerator's value is the buffer's position in the array, so the two must keep the same
// order.
const BufferUploadTarget &target(const GPUBuffers &buffers, Destination destination) {
    return buffers[static_cast<uint32_t>(destination)];
}

void bindStructured(DescriptorSetBase &set, uint32_t index, const rhi::RenderBuffer *buffer, uint32_t stride) {
    const rhi::RenderBufferStructuredView view{stride, 0};
    set.setBuffer(index, buffer, &view);
}

// Returns the texture and hands its view out through the last parameter. The view refers to the
// texture, so the owner has to release the view first.
std::unique_ptr<rhi::RenderTexture> createDummyTarget(rhi::RenderDevice *device, rhi::RenderFormat format,
                                                      rhi::RenderTextureFlags flags,
                                                      const rhi::RenderMultisampling &multisampling, const char *name,
                                                      std::unique_ptr<rhi::RenderTextureView> &view) {
    rhi::RenderTextureDesc desc = texture2DDesc(4, 4, format, flags);
    desc.multisampling = multisampling;
    desc.committed = true;
    std::unique_ptr<rhi::RenderTexture> texture = device->createTexture(desc);
    texture->setName(name);
    rhi::RenderTextureViewDesc viewDesc;
    viewDesc.format = format;
    viewDesc.dimension = rhi::RenderTextureViewDimension::TEXTURE_2D;
    view = texture->createTextureView(viewDesc);
    return texture;
}

}  // namespace

// The descriptorIndexing capability is read once here and selects the texture path for the
// renderer's whole life.
FramebufferRenderer::FramebufferRenderer(RenderWorker *worker, const ShaderLibrary *shaderLibrary_)
    : shaderLibrary(shaderLibrary_) {
    rhi::RenderDevice *device = worker->device;
    bufferUploader = std::make_unique<BufferUploader>(device);
    descriptorIndexing = device->getCapabilities().descriptorIndexing;
    rasterCommonSet =
        std::make_unique<RasterCommonDescriptorSet>(*shaderLibrary, device->getCapabilities().raytracing, device);
    // Slot number and stride of each vertex stream. The strides of 16, 8 and 16 bytes equal those
    // VertexTransformPass uses for its position, texture coordinate and colour outputs.
    inputSlots[0] = {0, 16, rhi::RenderInputSlotClassification::PER_VERTEX_DATA};
    inputSlots[1] = {1, 8, rhi::RenderInputSlotClassification::PER_VERTEX_DATA};
    inputSlots[2] = {2, 16, rhi::RenderInputSlotClassification::PER_VERTEX_DATA};
}

// The cache lock is given back first, through a stored pointer, so a cache that is still locked
// has to be alive at this point.
FramebufferRenderer::~FramebufferRenderer() {
    unlockTextureCache();
    resetDummyTargets();
    dummyArrayTexture.reset();
    dummyTMEMTexture.reset();
    entries.clear();
    vertexTestZSet.reset();
    tmemArraySet.reset();
    textureArraySet.reset();
    rasterCommonSet.reset();
    bufferUploader.reset();
}

void FramebufferRenderer::startFrame(RenderWorker *worker, bool viewUbershaders, float ditherNoiseStrength,
                                     const rhi::RenderMultisampling &multisampling) {
    // The upload thread may still copy last frame's instances and parameters.
    bufferUploader->waitForIdle();
    instances.clear();
    renderIndices.clear();
    frameParams.viewUbershaders = viewUbershaders ? 1 : 0;
    frameParams.ditherNoiseStrength = ditherNoiseStrength;
    // Only the count goes back to zero; the entries themselves stay in place.
    entryCount = 0;
    smallSlotCount = 0;
    smallSlotsOverflowed = false;
    smallSlots.fill(SmallSlot());
    // Slots are handed out afresh in each frame. What the descriptor arrays really hold is
    // remembered apart from this, in writtenSmallSlots.
    smallSlotOfTexture.clear();
    rhi::RenderDevice *device = worker->device;
    // Bound by updateRasterDescriptorSets in place of any draw buffer that has not been created.
    if (dummyBuffer == nullptr) {
        rhi::RenderBufferDesc desc;
        desc.size = 256;
        desc.heapType = rhi::RenderHeapType::DEFAULT;
        desc.flags = rhi::RenderBufferFlag::STORAGE;
        dummyBuffer = device->createBuffer(desc);
    }
    // The format and sample count are read only when the texture is created. Another multisampling
    // therefore takes effect here only after resetDummyTargets has dropped the old textures.
    if (dummyColorTexture == nullptr) {
        dummyColorTexture = createDummyTarget(device, RenderTarget::colorBufferFormat(shaderLibrary->usesHDR),
                                              rhi::RenderTextureFlag::RENDER_TARGET, multisampling,
                                              "Framebuffer Renderer Color Dummy", dummyColorView);
        // A new texture has no usable layout yet. The cleared flag makes recordSetup record the
        // transition once.
        dummyColorReady = false;
    }
    if (dummyDepthTexture == nullptr) {
        dummyDepthTexture = createDummyTarget(device, rhi::RenderFormat::D32_FLOAT, rhi::RenderTextureFlag::DEPTH_TARGET,
                                              multisampling, "Framebuffer Renderer Depth Dummy", dummyDepthView);
        dummyDepthReady = false;
    }
    // Without descriptor indexing every slot of the small arrays gets a descriptor, and these two
    // textures fill the slots nothing else claims. The second one is 1D because it goes into the
    // TMEM array.
    if (!descriptorIndexing && dummyArrayTexture == nullptr) {
        rhi::RenderTextureDesc desc = texture2DDesc(1, 1, rhi::RenderFormat::R8G8B8A8_UNORM, rhi::RenderTextureFlag::NONE);
        dummyArrayTexture = device->createTexture(desc);
        desc = texture2DDesc(1, 1, rhi::RenderFormat::R8_UINT, rhi::RenderTextureFlag::NONE);
        desc.dimension = rhi::RenderTextureDimension::TEXTURE_1D;
        dummyTMEMTexture = device->createTexture(desc);
        dummyArrayTexturesReady = false;
    }
}

// Views go before the textures they were made from. The next startFrame creates all four objects
// again.
void FramebufferRenderer::resetDummyTargets() {
    dummyColorView.reset();
    dummyDepthView.reset();
    dummyColorTexture.reset();
    dummyDepthTexture.reset();
}

// Takes a snapshot of the texture map, so the rest of the frame works without holding the map's
// mutex. The copied texture pointers do not own anything; the lock count is raised before they are
// copied and stays raised until unlockTextureCache.
void FramebufferRenderer::copyTextureCacheState(TextureCache &textureCache) {
    // One lock per frame: a frame that was never unlocked gives its lock back.
    unlockTextureCache();
    textureCache.incrementLock();
    lockedTextureCache = &textureCache;
    std::lock_guard lock(textureCache.textureMapMutex);
    const TextureMap &map = textureCache.textureMap;
    textureVersions = map.versions;
    textures = map.textures;
    textureReplacements = map.replacements;
    freeTextureIndices = map.freeIndices;
    // Starts at the size of the map and grows as allocateTextureIndex hands out indices past its
    // end.
    textureCount = uint32_t(textures.size());
    textureMapVersion = map.globalVersion;
    replacementsEnabled = map.replacementsEnabled;
    // Both lists belong to the indices of one snapshot, so setupGPUTiles has to run after this
    // call, not before.
    extraTextureDescriptors.clear();
    tileCopyBarriers.clear();
}

// Clearing the pointer makes a second call do nothing, so the count is never lowered twice for one
// lock.
void FramebufferRenderer::unlockTextureCache() {
    if (lockedTextureCache != nullptr) {
        lockedTextureCache->decrementLock();
        lockedTextureCache = nullptr;
    }
}

// Works on the frame's own copy of the free list, so the cache does not see the indices as taken.
// With 10 textures and free indices {3, 7} the calls return 7, 3, 10 and 11, and textureCount ends
// at 12.
uint32_t FramebufferRenderer::allocateTextureIndex() {
    if (!freeTextureIndices.empty()) {
        const uint32_t index = freeTextureIndices.back();
        freeTextureIndices.pop_back();
        return index;
    }
    return textureCount++;
}

// Queues two things for later: the descriptor, written by uploadBuffers, and the transition to a
// readable layout, recorded by recordSetup. Only raw pointers are kept, so the tile copy's texture
// has to live until both are done.
uint32_t FramebufferRenderer::addTileCopyTexture(const TileCopy &tileCopy) {
    const uint32_t slot = allocateTextureIndex();
    extraTextureDescriptors.push_back({tileCopy.texture.get(), slot, nullptr});
    tileCopyBarriers.emplace_back(tileCopy.texture.get(), Layout::SHADER_READ);
    return slot;
}

// Maps a texture index of the large range to one of the few slots. textureSlot is the key for
// finding it again, while index says where the texture is: in textures for Cache, in
// extraTextureDescriptors for Extra. If texture 42 comes first it gets slot 0, the table grows to
// 43 elements, and later calls with 42 return 0 again.
uint32_t FramebufferRenderer::smallSlotFor(SmallSlot::Kind kind, uint32_t textureSlot, uint32_t index) {
    if (textureSlot < smallSlotOfTexture.size() && smallSlotOfTexture[textureSlot] != UINT32_MAX) {
        return smallSlotOfTexture[textureSlot];
    }
    // When the slots run out the texture shares slot 0 with whatever is there. The flag makes
    // setupGPUTiles report it.
    if (smallSlotCount == smallSlots.size()) {
        smallSlotsOverflowed = true;
        return 0;
    }
    if (smallSlotOfTexture.size() <= textureSlot) {
        smallSlotOfTexture.resize(textureSlot + 1, UINT32_MAX);
    }
    const uint32_t slot = smallSlotCount++;
    smallSlotOfTexture[textureSlot] = slot;
    smallSlots[slot].kind = kind;
    smallSlots[slot].index = index;
    // The version lets updateSmallTextureArrays notice that the same index now holds other
    // contents. An index past the snapshot has no version there and gets 0.
    smallSlots[slot].version = kind == SmallSlot::Cache && index < textureVersions.size() ? textureVersions[index] : 0;
    return slot;
}

// The GPU tiles must already be filled in: dimensions are read from them and the higher flag bits
// are kept. A tile that is not valid, or whose tile copy cannot be found, is left exactly as it
// was.
void FramebufferRenderer::setupGPUTiles(const DrawTile *drawTiles, uint32_t count, GPUTile *gpuTiles,
                                        const FramebufferManager &framebufferManager, TextureCache &textureCache,
                                        uint64_t useFrame) {
    for (uint32_t i = 0; i < count; i++) {
        const DrawTile &c = drawTiles[i];
        GPUTile &g = gpuTiles[i];
        if (c.valid == 0) {
            continue;
        }
        if (c.fromTileCopy != 0) {
            const auto found = framebufferManager.tileCopies.find(c.tileCopyId);
            if (found == framebufferManager.tileCopies.end()) {
                continue;
            }
            const TileCopy &t = found->second;
            // Ratio between the stored copy and the size the tile asks for: a copy 640 wide for a
            // copyWidth of 320 gives 2.0. Both copy sizes must be nonzero.
            g.tcScale[0] = float(t.width) / float(c.copyWidth);
            g.tcScale[1] = float(t.height) / float(c.copyHeight);
            g.ulScale[0] = t.ulScaleS != 0 ? g.tcScale[0] : 1.0f;
            g.ulScale[1] = t.ulScaleT != 0 ? g.tcScale[1] : 1.0f;
            g.texelShift[0] = t.texelShiftS;
            g.texelShift[1] = t.texelShiftT;
            g.texelMask[0] = t.texelMaskS;
            g.texelMask[1] = t.texelMaskT;
            g.textureIndex = addTileCopyTexture(t);
            if (!descriptorIndexing) {
                // addTileCopyTexture has just appended this tile's descriptor, so it is the last
                // element. Nothing else may be appended between the two calls.
                const uint32_t extra = uint32_t(extraTextureDescriptors.size() - 1);
                g.textureIndex = smallSlotFor(SmallSlot::Extra, g.textureIndex, extra);
            }
            g.textureDimensions[0] = float(t.textureWidth);
            g.textureDimensions[1] = float(t.textureHeight);
            g.textureDimensions[2] = 1.0f;
            // Replaces the low five bits and keeps the rest. They become 0x7 when reinterpret is
            // zero and 0x6 otherwise.
            g.flags = (g.flags & ~0x1Fu) | (c.reinterpret == 0 ? 1u : 0u) | 0x2u | 0x4u;
            continue;
        }
        float2 scale = {1.0f, 1.0f};
        // The values already in the tile are handed to useTexture as the starting point, and
        // whatever it leaves in them is written back below.
        float3 dimensions = {g.textureDimensions[0], g.textureDimensions[1], g.textureDimensions[2]};
        bool replaced = false, hasMipmaps = false, shiftedByHalf = false;
        uint32_t index = 0;
        textureCache.useTexture(c.tileCopyId, useFrame, index, scale, dimensions, replaced, hasMipmaps, shiftedByHalf);
        // For a cache texture the key and the index are the same number, unlike a tile copy, whose
        // index points into the list of extras.
        g.textureIndex = descriptorIndexing ? index : smallSlotFor(SmallSlot::Cache, index, index);
        g.tcScale[0] = g.ulScale[0] = scale.x;
        g.tcScale[1] = g.ulScale[1] = scale.y;
        g.textureDimensions[0] = dimensions[0];
        g.textureDimensions[1] = dimensions[1];
        g.textureDimensions[2] = dimensions[2];
        g.texelShift[0] = g.texelShift[1] = 0;
        g.texelMask[0] = g.texelMask[1] = 0xFFFFFFFFu;
        // Replaces the low six bits. A replaced texture with mipmaps gives 0x12, while one that is
        // not replaced, exceeds TMEM and is shifted by half gives 0x28. Bit 0x8 is never set
        // together with a replacement.
        g.flags = (g.flags & ~0x3Fu) | (replaced ? 0x2u : 0u) | (!replaced && c.exceedsTMEM != 0 ? 0x8u : 0u) |
                  (hasMipmaps ? 0x10u : 0u) | (shiftedByHalf ? 0x20u : 0u);
    }
    if (smallSlotsOverflowed) {
        fprintf(stderr, "FramebufferRenderer: the frame samples more than %u textures; the rest read slot 0.\n",
                uint32_t(smallSlots.size()));
    }
}

// The uploads hold pointers to renderIndices and frameParams, which the upload thread may still be
// reading after this returns. Neither may change until the uploader is idle again.
void FramebufferRenderer::uploadBuffers(RenderWorker *worker, const GPUBuffers &drawBuffers,
                                        const ProcessBuffers &outputBuffers) {
    std::vector<BufferUpload> uploads(2);
    uploads[0].data = renderIndices.data();
    uploads[0].end = renderIndices.size();
    uploads[0].stride = sizeof(RenderIndices);
    uploads[0].bufferFlags = Flag::STORAGE;
    uploads[0].target = &renderIndicesDestination;
    uploads[1].data = &frameParams;
    uploads[1].end = 1;
    uploads[1].stride = sizeof(FrameParams);
    uploads[1].bufferFlags = Flag::CONSTANT;
    uploads[1].target = &frameParamsDestination;
    bufferUploader->submit(worker, uploads);
    // The descriptor sets take the buffers of the two upload destinations, so they are written
    // after submit has been given those destinations.
    updateRasterDescriptorSets(worker, drawBuffers);
    updateVertexTestZDescriptorSet(worker, drawBuffers, outputBuffers);
}

void FramebufferRenderer::updateRasterDescriptorSets(RenderWorker *worker, const GPUBuffers &drawBuffers) {
    rhi::RenderDevice *device = worker->device;
    if (descriptorIndexing) {
        // One descriptor more than textureCount is required, and a new array is made half as large
        // again to avoid growing each frame: 99 textures give (100 * 3) / 2 = 150. The new set is
        // empty, so the remembered versions are dropped and the textures are written again.
        if (textureArraySet == nullptr || textureArraySet->textureCount < textureCount + 1) {
            textureArraySet = std::make_unique<TextureArrayDescriptorSet>(device, ((textureCount + 1) * 3) / 2, true);
            descriptorVersions.clear();
            descriptorMapVersion = 0;
            descriptorReplacementsEnabled = replacementsEnabled;
        } else if (replacementsEnabled != descriptorReplacementsEnabled) {
            // Switching replacements changes which texture belongs in a slot without the version
            // check below noticing, so the versions are dropped here too.
            descriptorVersions.clear();
            descriptorMapVersion = 0;
            descriptorReplacementsEnabled = replacementsEnabled;
        }
    } else if (textureArraySet == nullptr) {
        const uint32_t size = TextureArrayDescriptorSet::SmallArraySize;
        textureArraySet = std::make_unique<TextureArrayDescriptorSet>(device, size, false);
        tmemArraySet = std::make_unique<TextureArrayDescriptorSet>(device, size, false);
        // An Extra slot with the index UINT32_MAX marks a descriptor as not yet written. No Cache
        // or unused slot compares equal to it, so the first update fills the whole array.
        writtenSmallSlots.fill(SmallSlot{SmallSlot::Extra, UINT32_MAX, 0});
        descriptorReplacementsEnabled = replacementsEnabled;
    }

    RasterCommonDescriptorSet &common = *rasterCommonSet;
    auto drawBuffer = [&](Destination destination) {
        const rhi::RenderBuffer *buffer = target(drawBuffers, destination).gpuBuffer.get();
        return buffer != nullptr ? buffer : dummyBuffer.get();
    };
    common.setBuffer(common.FrParams, frameParamsDestination.gpuBuffer.get(), sizeof(FrameParams), nullptr);
    bindStructured(common, common.instanceRDPParams, drawBuffer(Destination::RdpParams), sizeof(RDPParams));
    bindStructured(common, common.RDPTiles, drawBuffer(Destination::RdpTiles), sizeof(RDPTile));
    bindStructured(common, common.GPUTiles, drawBuffer(Destination::GpuTiles), sizeof(GPUTile));
    bindStructured(common, common.instanceRenderIndices, renderIndicesDestination.gpuBuffer.get(), sizeof(RenderIndices));
    bindStructured(common, common.DynamicRenderParams, drawBuffer(Destination::RenderParams), sizeof(ShaderDescription));

    if (!descriptorIndexing) {
        updateSmallTextureArrays();
        return;
    }
    // Covers the indices handed out past the end of the map as well. New elements start at 0,
    // which stands for nothing written.
    descriptorVersions.resize(textureCount, 0);
    // An unchanged map version means no texture changed, and the scan over all of them is skipped.
    if (descriptorMapVersion != textureMapVersion) {
        for (uint32_t i = 0; i < textureVersions.size(); i++) {
            if (textureVersions[i] == descriptorVersions[i]) {
                continue;
            }
            // Noted before the null check, so an emptied index is not looked at again until its
            // version changes. Its old descriptor stays in the array.
            descriptorVersions[i] = textureVersions[i];
            const Texture *texture = textures[i];
            if (texture == nullptr) {
                continue;
            }
            const Texture *replacement = i < textureReplacements.size() ? textureReplacements[i] : nullptr;
            // An enabled replacement comes first, then the texture itself, then its TMEM data. One
            // array holds all three kinds here, while the small path keeps TMEM textures in an
            // array of their own.
            const rhi::RenderTexture *written = replacementsEnabled && replacement != nullptr ? replacement->texture.get()
                                                : texture->texture != nullptr               ? texture->texture.get()
                                                                                            : texture->tmem.get();
            textureArraySet->setTexture(textureArraySet->gTextures + i, written, Layout::SHADER_READ);
        }
        descriptorMapVersion = textureMapVersion;
    }
    for (const ExtraTextureDescriptor &extra : extraTextureDescriptors) {
        textureArraySet->setTexture(textureArraySet->gTextures + extra.slot, extra.texture, Layout::SHADER_READ, extra.view);
        // The slot came from outside the cache's own bookkeeping and now holds a tile copy.
        // Version 0 makes a later scan write the cache's texture there again once the index is in
        // use.
        if (extra.slot < descriptorVersions.size()) {
            descriptorVersions[extra.slot] = 0;
        }
    }
}

// Goes over all slots, not just those used this frame, so that unused ones get the placeholder
// textures instead of keeping a texture of an earlier frame.
void FramebufferRenderer::updateSmallTextureArrays() {
    if (replacementsEnabled != descriptorReplacementsEnabled) {
        writtenSmallSlots.fill(SmallSlot{SmallSlot::Extra, UINT32_MAX, 0});
        descriptorReplacementsEnabled = replacementsEnabled;
    }
    for (uint32_t s = 0; s < smallSlots.size(); s++) {
        const SmallSlot &slot = smallSlots[s];
        SmallSlot &written = writtenSmallSlots[s];
        // Tile copies may be remade in place: their slots are written every frame.
        if (slot.kind != SmallSlot::Extra && slot.kind == written.kind && slot.index == written.index &&
            slot.version == written.version) {
            continue;
        }
        // Each array needs a texture of its own dimension in every slot. Starting from the
        // placeholders covers a missing texture, a missing TMEM part and an index outside the
        // snapshot.
        const rhi::RenderTexture *texture2D = dummyArrayTexture.get();
        const rhi::RenderTexture *texture1D = dummyTMEMTexture.get();
        const rhi::RenderTextureView *view = nullptr;
        if (slot.kind == SmallSlot::Cache && slot.index < textures.size() && textures[slot.index] != nullptr) {
            const Texture *texture = textures[slot.index];
            const Texture *replacement = slot.index < textureReplacements.size() ? textureReplacements[slot.index] : nullptr;
            if (replacementsEnabled && replacement != nullptr && replacement->texture != nullptr) {
                texture2D = replacement->texture.get();
            } else if (texture->texture != nullptr) {
                texture2D = texture->texture.get();
            }
            // Set apart from the 2D choice, so a replaced texture still offers its TMEM data in
            // the other array.
            if (texture->tmem != nullptr) {
                texture1D = texture->tmem.get();
            }
        } else if (slot.kind == SmallSlot::Extra && slot.index < extraTextureDescriptors.size()) {
            texture2D = extraTextureDescriptors[slot.index].texture;
            view = extraTextureDescriptors[slot.index].view;
        }
        // Both arrays use the same slot number, so the single textureIndex of a tile finds the 2D
        // texture and its TMEM counterpart.
        textureArraySet->setTexture(textureArraySet->gTextures + s, texture2D, Layout::SHADER_READ, view);
        tmemArraySet->setTexture(tmemArraySet->gTextures + s, texture1D, Layout::SHADER_READ);
        written = slot;
    }
}

// Output 0 holds the screen positions written by VertexTransformPass. Output 6 lies behind the six
// outputs of the transform passes and receives the indices.
void FramebufferRenderer::updateVertexTestZDescriptorSet(RenderWorker *worker, const GPUBuffers &drawBuffers,
                                                         const ProcessBuffers &outputBuffers) {
    if (vertexTestZSet == nullptr) {
        vertexTestZSet = std::make_unique<FramebufferRendererAuxDescriptorSet>(worker->device);
    }
    FramebufferRendererAuxDescriptorSet &set = *vertexTestZSet;
    bindStructured(set, set.screenPos, outputBuffers[0].buffer.get(), 16);
    const BufferUploadTarget &faces = target(drawBuffers, Destination::FaceIndices);
    const rhi::RenderBufferStructuredView indexView{4, 0};
    set.setBuffer(set.srcFaceIndices, faces.gpuBuffer.get(), &indexView);
    set.setBuffer(set.dstFaceIndices, outputBuffers[6].buffer.get(), &indexView);
}

// The order carries the data: all copies lie between the barriers before and after them, and the
// transform passes follow because they read what was just copied. The output buffers must be the
// ones the passes were prepared with.
void FramebufferRenderer::recordSetup(RenderWorker *worker, std::vector<BufferUploader *> uploaders,
                                      VertexTransformPass *vertexPass, WorldTransformPass *worldPass,
                                      ProcessBuffers &outputBuffers) {
    rhi::RenderCommandList *list = worker->commandList.get();
    const auto stages = rhi::RenderBarrierStage::GRAPHICS_AND_COMPUTE;
    if (!dummyColorReady) {
        const rhi::RenderTextureBarrier barrier(dummyColorTexture.get(), Layout::SHADER_READ);
        list->barriers(stages, nullptr, 0, &barrier, 1);
        dummyColorReady = true;
    }
    if (!dummyDepthReady) {
        const rhi::RenderTextureBarrier barrier(dummyDepthTexture.get(), Layout::DEPTH_READ);
        list->barriers(stages, nullptr, 0, &barrier, 1);
        dummyDepthReady = true;
    }
    // The null check covers devices with descriptor indexing, where these two textures are never
    // created.
    if (!dummyArrayTexturesReady && dummyArrayTexture != nullptr) {
        const rhi::RenderTextureBarrier barriers[] = {{dummyArrayTexture.get(), Layout::SHADER_READ},
                                                      {dummyTMEMTexture.get(), Layout::SHADER_READ}};
        list->barriers(stages, nullptr, 0, barriers, 2);
        dummyArrayTexturesReady = true;
    }
    // The barriers of all uploaders are recorded before the first copy, so barriers and copies
    // stay in separate runs instead of alternating.
    for (BufferUploader *uploader : uploaders) {
        uploader->recordBarriersBeforeCopy(worker);
    }
    bufferUploader->recordBarriersBeforeCopy(worker);
    for (BufferUploader *uploader : uploaders) {
        uploader->recordCopies(worker);
    }
    bufferUploader->recordCopies(worker);
    for (BufferUploader *uploader : uploaders) {
        uploader->recordBarriersAfterCopy(worker);
    }
    if (vertexPass != nullptr) {
        vertexPass->recordCommandList(worker, *shaderLibrary, outputBuffers);
    }
    if (worldPass != nullptr) {
        worldPass->recordCommandList(worker, *shaderLibrary, outputBuffers);
    }
    // Can wait until after the passes, because neither of them binds the render indices or the
    // frame parameters.
    bufferUploader->recordBarriersAfterCopy(worker);
    // Kept for waitForUploaders, and moved only now that the loops above are done with the list.
    // The uploaders are not owned and must stay alive until that wait.
    extraUploaders = std::move(uploaders);
    // The list is emptied by copyTextureCacheState, not here, so it lasts as long as the snapshot
    // it was built on.
    if (!tileCopyBarriers.empty()) {
        list->barriers(stages, nullptr, 0, tileCopyBarriers.data(), uint32_t(tileCopyBarriers.size()));
    }
}

// After this returns, the memory given to the renderer's own uploader and to those of the last
// recordSetup may be changed again.
void FramebufferRenderer::waitForUploaders() {
    bufferUploader->waitForIdle();
    for (BufferUploader *uploader : extraUploaders) {
        uploader->waitForIdle();
    }
}

// Changes frameParams, which an upload may still be reading, so the uploader should be idle first.
// The argument is ignored.
void FramebufferRenderer::advanceFrame(uint64_t) {
    frameParams.frameCount++;
}

}  // namespace DLR
