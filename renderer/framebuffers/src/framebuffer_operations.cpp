// The set-up and record passes of the framebuffer operations: CPU set-up of
// tile-copy textures and render targets, then the GPU commands of every
// operation, with the copies and reinterpretations batched at the end.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dlr/framebuffers/framebuffer_manager.h"
#include "dlr/gpu_core/texture_desc.h"

namespace DLR {

namespace {

using Layout = rhi::RenderTextureLayout;
using Stage = rhi::RenderBarrierStage;

// Upper bound for tile-copy sides and origins in pixels. It is a multiple of 32, so rounding up a
// clamped side cannot exceed it.
constexpr uint32_t MaxSize = 16384;

// 32 stays 32 and 33 becomes 64. The slack lets a copy grow a little without a new texture.
uint32_t roundUp32(uint32_t v) {
    return (v + 31) & ~31u;
}

// Rounded to the nearest integer, halves away from zero, then clamped.
uint32_t roundClamped(float v, uint32_t lo, uint32_t hi) {
    // Clamping the signed result first turns a negative value into lo before the cast to unsigned.
    // 2.5 becomes 3.
    return uint32_t(std::clamp(std::lround(v), long(lo), long(hi)));
}

// Expects width and height to be set. The texture can be drawn into by a copy and written by the
// reinterpretation shader, and textureCreated asks the record pass to initialise it. Any
// framebuffer over a former texture must already be gone.
void createTileTexture(RenderWorker *worker, TileCopy &copy, bool usesHDR) {
    copy.textureWidth = roundUp32(copy.width);
    copy.textureHeight = roundUp32(copy.height);
    copy.texture = worker->device->createTexture(
        texture2DDesc(copy.textureWidth, copy.textureHeight, RenderTarget::colorBufferFormat(usesHDR),
                      rhi::RenderTextureFlag::RENDER_TARGET | rhi::RenderTextureFlag::STORAGE |
                          rhi::RenderTextureFlag::UNORDERED_ACCESS));
    copy.textureCreated = 1;
}

// Sizes the framebuffer's target of one usage for the scale; true when it
// was (re)created.
bool setupTarget(RenderWorker *worker, const Framebuffer &fb, uint32_t usage, float2 resolutionScale,
                 RenderTargetManager &targetManager, std::unordered_set<RenderTarget *> *resizedTargets) {
    RenderTarget *target = targetManager.get(RenderTargetKey(fb.address, fb.width, fb.siz, usage));
    uint32_t width = 0, height = 0, misalignX = 0;
    RenderTarget::computeScaledSize(fb.width, fb.height, resolutionScale, width, height, misalignX);
    // An unchanged target keeps its contents and its scale. True obliges the caller to refill the
    // target, because recreating it loses the picture.
    if (!target->resize(worker, width, height)) {
        return false;
    }
    target->resolutionScale = resolutionScale;
    // Reported so that the caller can drop cached framebuffers that still refer to the old
    // textures.
    if (resizedTargets != nullptr) {
        resizedTargets->insert(target);
    }
    return true;
}

// One draw from a target's resolved texture into a tile copy. Nothing here is owned. The
// destination points into the tileCopies map, whose elements stay in place, and the record pass
// neither adds nor removes any.
struct TextureCopy {
    rhi::RenderTexture *source;
    TileCopy *destination;
    TextureCopyDescriptorSet *descriptorSet;
    TextureCopyCB constants;
};

// One compute dispatch that rewrites a tile copy's pixels in another size or format. The pointers
// are borrowed in the same way, and each entry has a descriptor set of its own.
struct Reinterpretation {
    TileCopy *source;
    TileCopy *destination;
    FramebufferReinterpretDescriptorSet *descriptorSet;
    FbReinterpretCB constants;
};

// The record pass's lists, per thread so that two managers on two threads
// never share them.
struct RecordLists {
    std::vector<rhi::RenderTexture *> newTextures;
    std::vector<TextureCopy> copies;
    std::vector<RenderTarget *> copySources;
    std::vector<Reinterpretation> reinterpretations;
    std::vector<rhi::RenderTextureBarrier> barriers;

    // The barrier list is not cleared here, because recordBarriers empties it after each batch.
    void clear() {
        newTextures.clear();
        copies.clear();
        copySources.clear();
        reinterpretations.clear();
    }
};

// The vectors keep their capacity between calls, but their pointers are stale once a record pass
// has returned, so each pass clears them before use.
RecordLists &recordLists() {
    thread_local RecordLists lists;
    return lists;
}

// Issues the collected transitions as one batch and leaves the vector ready for the next.
void recordBarriers(rhi::RenderCommandList *list, Stage stage, std::vector<rhi::RenderTextureBarrier> &barriers) {
    list->barriers(stage, nullptr, 0, barriers.data(), uint32_t(barriers.size()));
    barriers.clear();
}

// Inserts nothing for an unknown id, unlike the map's index operator that the setup pass uses.
TileCopy *findCopy(std::unordered_map<uint64_t, TileCopy> &copies, uint64_t id) {
    auto it = copies.find(id);
    return it != copies.end() ? &it->second : nullptr;
}

}  // namespace

// Creates textures and sizes targets without recording the copies. Operations are handled in
// order, and a reinterpretation takes its size and dither state from its source, so the source's
// operation has to come earlier in the list or in a former call.
void FramebufferManager::setupOperations(RenderWorker *worker, const std::vector<FramebufferOperation> &operations,
                                         float2 resolutionScale, RenderTargetManager &targetManager,
                                         std::unordered_set<RenderTarget *> *resizedTargets) {
    for (const FramebufferOperation &operation : operations) {
        switch (operation.type) {
        case FramebufferOperation::Type::CreateTileCopy: {
            const FramebufferOperation::CreateTileCopy &op = operation.createTileCopy;
            TileCopy &c = tileCopies[op.tileCopyId];
            Framebuffer *fb = find(op.address);
            // The framebuffer may have been discarded since the operation was queued. The entry
            // stays in the map, and its skip flag makes the record pass and dependent
            // reinterpretations leave it alone.
            if (fb == nullptr) {
                c.skip = 1;
                break;
            }
            const FramebufferReadRange &range = op.readRange;
            const float sx = resolutionScale.x, sy = resolutionScale.y;
            // Differences are taken in 64 bits, so reversed edges give a negative number that
            // clamps to 1 and do not wrap. At scale 2, edges 10 and 74 give a width of 128 and an
            // origin of 20.
            c.width = roundClamped(sx * float(int64_t(range.right) - int64_t(range.left)), 1, MaxSize);
            c.height = roundClamped(sy * float(int64_t(range.bottom) - int64_t(range.top)), 1, MaxSize);
            c.left = roundClamped(sx * float(range.left), 0, MaxSize);
            c.top = roundClamped(sy * float(range.top), 0, MaxSize);
            c.id = op.tileCopyId;
            c.address = op.address;
            // A plain copy is addressed without scaling, shifting or masking of its texels; only
            // reinterpretations bring their own values.
            c.ulScaleS = c.ulScaleT = 1;
            c.texelShiftS = c.texelShiftT = 0;
            c.texelMaskS = c.texelMaskT = 0xFFFFFFFFu;
            // The dither offset is the copy's origin in the target, and it is handed on to the
            // copies reinterpreted from this one.
            c.ditherOffset[0] = c.left;
            c.ditherOffset[1] = c.top;
            c.ditherPattern = range.ditherPattern;
            // Entries outlive a frame, so flags left by an earlier use must not reach the record
            // pass.
            c.colorTargetCreated = c.depthTargetCreated = c.skip = 0;
            // Too small in either direction drops both objects, the framebuffer first because it
            // refers to the texture. A 128 x 64 texture asked for 100 x 80 is replaced by one of
            // 128 x 96.
            if (c.textureWidth < c.width || c.textureHeight < c.height) {
                c.framebuffer.reset();
                c.texture.reset();
            }
            if (c.texture == nullptr) {
                createTileTexture(worker, c, targetManager.usesHDR);
            }
            // Also missing when the texture under this id was made for a reinterpretation, which
            // needs no framebuffer.
            if (c.framebuffer == nullptr) {
                const rhi::RenderTexture *attachment = c.texture.get();
                rhi::RenderFramebufferDesc desc;
                desc.colorAttachments = &attachment;
                desc.colorAttachmentsCount = 1;
                c.framebuffer = worker->device->createFramebuffer(desc);
            }
            // The colour target is needed even when the framebuffer was last drawn as depth,
            // because copies are taken from colour and depth is converted into it first. The two
            // flags tell the record pass which target lost its contents.
            c.colorTargetCreated = setupTarget(worker, *fb, 1, resolutionScale, targetManager, resizedTargets);
            if (fb->usedAsDepth) {
                c.depthTargetCreated = setupTarget(worker, *fb, 2, resolutionScale, targetManager, resizedTargets);
            }
            break;
        }
        case FramebufferOperation::Type::ReinterpretTile: {
            const FramebufferOperation::ReinterpretTile &op = operation.reinterpretTile;
            // An unknown source ends the operation before the destination gets an entry.
            TileCopy *s = findCopy(tileCopies, op.sourceId);
            if (s == nullptr) {
                break;
            }
            if (s->texture == nullptr) {
                s->skip = 1;
                break;
            }
            uint32_t w = s->width, h = s->height;
            float sampleScale = 1.0f;
            // The row keeps its byte length while the pixel size changes. From siz 1 to siz 2, 64
            // pixels become 32 with a sample scale of 2; from siz 2 to siz 0 they become 256 with
            // a scale of 0.25.
            if (op.destinationSiz > op.sourceSiz) {
                const uint32_t shift = op.destinationSiz - op.sourceSiz;
                w >>= shift;
                sampleScale = float(1u << shift);
            } else if (op.destinationSiz < op.sourceSiz) {
                const uint32_t shift = op.sourceSiz - op.destinationSiz;
                // Shifted in 64 bits so that the limit applies to the true width and not to a
                // wrapped one.
                w = uint32_t(std::min<uint64_t>(uint64_t(w) << shift, MaxSize));
                sampleScale = 1.0f / float(1u << shift);
            }
            // A one-pixel source read with a larger pixel size would shift down to zero, which is
            // no valid texture size.
            w = std::clamp(w, 1u, MaxSize);
            h = std::clamp(h, 1u, MaxSize);

            // The source stays skipped: a copy whose framebuffer was
            // discarded this frame holds an older picture, and so would the
            // destination.
            TileCopy &d = tileCopies[op.destinationId];
            // Adding the destination to the map does not move the source, so s stays valid below.
            d.id = op.destinationId;
            d.ulScaleS = op.ulScaleS;
            d.ulScaleT = op.ulScaleT;
            d.texelShiftS = op.texelShiftS;
            d.texelShiftT = op.texelShiftT;
            d.texelMaskS = op.texelMaskS;
            d.texelMaskT = op.texelMaskT;
            d.width = w;
            d.height = h;
            d.sampleScale = sampleScale;
            // The pattern continues from the source's position in the framebuffer instead of
            // restarting at the tile's corner.
            d.ditherOffset[0] = s->ditherOffset[0];
            d.ditherOffset[1] = s->ditherOffset[1];
            d.ditherPattern = s->ditherPattern;
            d.skip = s->skip;
            // The same growth rule as for plain copies, except that no framebuffer is made again,
            // since a compute shader writes this texture.
            if (d.textureWidth < w || d.textureHeight < h) {
                d.framebuffer.reset();
                d.texture.reset();
            }
            if (d.texture == nullptr) {
                createTileTexture(worker, d, targetManager.usesHDR);
            }
            break;
        }
        default: break;
        }
    }
}

// Runs after setupOperations with the same operations. The loop records work on the render targets
// at once but only collects copies and reinterpretations, which follow in two batches. A copy
// therefore sees its target as the whole list leaves it, including later changes. No barrier
// separates the reinterpretations, so none may depend on another's output from the same list.
void FramebufferManager::recordOperations(RenderWorker *worker, FramebufferChangePool &pool,
                                          const RAMSnapshot *ramSnapshot, const ShaderLibrary &shaderLibrary,
                                          PaletteTextures *textureCache,
                                          const std::vector<FramebufferOperation> &operations,
                                          RenderTargetManager &targetManager, uint32_t snapshotId,
                                          uint64_t textureUseStamp) {
    rhi::RenderCommandList *list = worker->commandList.get();
    RecordLists &lists = recordLists();
    lists.clear();

    // Loads a recreated target of the framebuffer from the snapshot.
    auto reload = [&](RenderTarget &target, Framebuffer &fb, uint32_t usage) {
        // Clearing first gives defined contents to rows that the snapshot does not cover, or to
        // the whole target when there is no snapshot.
        if (usage == 2) {
            target.clearDepthTarget(worker);
        } else {
            target.clearColorTarget(worker);
        }
        if (ramSnapshot == nullptr) {
            return;
        }
        // The upload takes its change from the manager's own pool, not from the pool parameter,
        // which serves only to look up queued changes.
        FramebufferChange *change = fb.copyRAMSnapshotToChangePool(worker, *ramSnapshot, changePool, usage,
                                                                   fb.lastWriteFormat, snapshotId, 0, fb.height,
                                                                   shaderLibrary);
        if (change != nullptr) {
            target.copyFromChanges(worker, *change, fb.width, fb.height, 0, shaderLibrary);
        }
    };

    for (const FramebufferOperation &operation : operations) {
        switch (operation.type) {
        case FramebufferOperation::Type::WriteChanges: {
            const FramebufferOperation::WriteChanges &op = operation.writeChanges;
            Framebuffer *fb = find(op.address);
            // Usage 0 means that neither target is known to hold the latest picture, so there is
            // no target to patch.
            if (fb == nullptr || fb->lastWriteUsage == 0) {
                break;
            }
            const FramebufferChange *change = pool.find(op.changeId);
            if (change == nullptr) {
                break;
            }
            // The change goes to the target written last, colour or depth, because that one holds
            // the current picture.
            RenderTarget *target =
                targetManager.get(RenderTargetKey(fb->address, fb->width, fb->siz, uint32_t(fb->lastWriteUsage)));
            if (!target->isEmpty()) {
                target->copyFromChanges(worker, *change, fb->width, fb->height, 0, shaderLibrary);
            }
            break;
        }
        case FramebufferOperation::Type::CreateTileCopy: {
            const FramebufferOperation::CreateTileCopy &op = operation.createTileCopy;
            TileCopy *c = findCopy(tileCopies, op.tileCopyId);
            Framebuffer *fb = find(op.address);
            if (c == nullptr || c->skip || c->texture == nullptr || fb == nullptr) {
                break;
            }
            RenderTarget *t = targetManager.get(RenderTargetKey(fb->address, fb->width, fb->siz, 1));
            // Setup reports a recreation only to the operation that caused it, so several copies
            // of one framebuffer reload it once. This must precede the conversion and the resolve,
            // which build on the contents.
            if (c->colorTargetCreated) {
                reload(*t, *fb, 1);
            }
            // The newest picture is in the depth target, so the modified area is converted into
            // the colour target before anything is copied from it.
            if (fb->lastWriteUsage == 2) {
                RenderTarget *d = targetManager.get(RenderTargetKey(fb->address, fb->width, fb->siz, 2));
                if (c->depthTargetCreated) {
                    reload(*d, *fb, 2);
                }
                const FixedRect &area = fb->modifiedArea;
                const int32_t left = std::max(area.left(false), 0);
                const int32_t top = std::max(area.top(false), 0);
                const int32_t width = area.width(false, true);
                const int32_t height = area.height(false, true);
                if (width > 0 && height > 0) {
                    t->copyFromTarget(worker, *d, uint32_t(left), uint32_t(top), uint32_t(width), uint32_t(height),
                                      shaderLibrary);
                }
                // Clears the last usage too, so a second copy of this framebuffer in the list does
                // not convert again.
                fb->resetModifiedArea();
            }
            // The copy samples the resolved texture, which may be older than the multisampled one.
            t->resolveTarget(worker, shaderLibrary);
            // Several copies can share one target, but its texture should get a single transition
            // in the batch.
            if (std::find(lists.copySources.begin(), lists.copySources.end(), t) == lists.copySources.end()) {
                lists.copySources.push_back(t);
            }

            // Cuts the area at the target's edge: an origin of 600 and a width of 100 in a
            // 640-pixel target leave 40 pixels.
            const uint32_t right = std::min(t->width, c->left + c->width);
            const uint32_t bottom = std::min(t->height, c->top + c->height);
            // Done before the test for an empty area, so that a new texture is initialised even if
            // nothing is copied into it. Resetting the flag keeps it from being listed twice.
            if (c->textureCreated) {
                lists.newTextures.push_back(c->texture.get());
                c->textureCreated = 0;
            }
            // Filled once and then kept with the target, so later copies reuse the binding.
            if (t->textureCopyDescriptorSet == nullptr) {
                t->textureCopyDescriptorSet = std::make_unique<TextureCopyDescriptorSet>(worker->device);
                t->textureCopyDescriptorSet->setTexture(t->textureCopyDescriptorSet->gInput, t->getResolvedTexture(),
                                                        Layout::SHADER_READ, t->getResolvedTextureView());
            }
            // A copy that starts outside the target has nothing to copy.
            if (right <= c->left || bottom <= c->top) {
                break;
            }
            TextureCopy copy = {t->getResolvedTexture(), c, t->textureCopyDescriptorSet.get(), {}};
            // Origin and size are in target pixels. The size also becomes the viewport of the
            // draw, so one target pixel maps to one pixel of the copy.
            copy.constants.uvScroll[0] = float(c->left);
            copy.constants.uvScroll[1] = float(c->top);
            copy.constants.uvScale[0] = float(right - c->left);
            copy.constants.uvScale[1] = float(bottom - c->top);
            lists.copies.push_back(copy);
            break;
        }
        case FramebufferOperation::Type::ReinterpretTile: {
            const FramebufferOperation::ReinterpretTile &op = operation.reinterpretTile;
            TileCopy *s = findCopy(tileCopies, op.sourceId);
            TileCopy *d = findCopy(tileCopies, op.destinationId);
            // The destination inherited the source's skip flag during setup, so testing the source
            // covers both.
            if (s == nullptr || s->skip || s->texture == nullptr || d == nullptr || d->texture == nullptr) {
                break;
            }
            Reinterpretation r = {s, d, nullptr, {}};
            FbReinterpretCB &cb = r.constants;
            cb.resolution[0] = d->width;
            cb.resolution[1] = d->height;
            cb.sampleScale = d->sampleScale;
            cb.srcSiz = op.sourceSiz;
            cb.srcFmt = op.sourceFmt;
            cb.dstSiz = op.destinationSiz;
            cb.dstFmt = op.destinationFmt;
            // Zero stands for no palette, so the palette type is stored one higher: type 0 becomes
            // 1.
            cb.tlutFormat = op.tlutHash != 0 ? op.tlutType + 1 : 0;
            cb.ditherPattern = d->ditherPattern;
            // Adding the destination id gives copies made at the same timestamp different seeds.
            cb.ditherRandomSeed = uint32_t(writeTimestamp + op.destinationId);
            cb.ditherOffset[0] = d->ditherOffset[0];
            cb.ditherOffset[1] = d->ditherOffset[1];
            cb.usesHDR = shaderLibrary.usesHDR ? 1 : 0;
            if (d->textureCreated) {
                lists.newTextures.push_back(d->texture.get());
                d->textureCreated = 0;
            }

            // The pool grows when all its sets are in use. A set cannot be shared between entries,
            // because the dispatches are recorded only after the loop and would all see the last
            // textures written into it.
            if (reinterpretDescriptorSetIndex >= reinterpretDescriptorSets.size()) {
                reinterpretDescriptorSets.push_back(std::make_unique<FramebufferReinterpretDescriptorSet>(worker->device));
            }
            FramebufferReinterpretDescriptorSet &set = *reinterpretDescriptorSets[reinterpretDescriptorSetIndex++];
            set.setTexture(set.gInputColor, s->texture.get(), Layout::SHADER_READ);
            set.setTexture(set.gOutput, d->texture.get(), Layout::GENERAL);
            // Without the palette in the cache the dummy is bound, never what
            // an earlier use of the pooled set left there.
            const rhi::RenderTexture *palette = nullptr;
            if (op.tlutHash != 0 && textureCache != nullptr) {
                palette = textureCache->usePaletteTexture(op.tlutHash, textureUseStamp);
            }
            if (palette == nullptr) {
                // Created on the first need and kept by the manager. Its transition is recorded
                // only here, since it stays in the readable layout from then on.
                if (dummyTLUTTexture == nullptr) {
                    rhi::RenderTextureDesc desc = texture2DDesc(4, 1, rhi::RenderFormat::R8_UINT, rhi::RenderTextureFlag::NONE);
                    desc.dimension = rhi::RenderTextureDimension::TEXTURE_1D;
                    dummyTLUTTexture = worker->device->createTexture(desc);
                    const rhi::RenderTextureBarrier barrier(dummyTLUTTexture.get(), Layout::SHADER_READ);
                    list->barriers(Stage::COMPUTE, nullptr, 0, &barrier, 1);
                }
                palette = dummyTLUTTexture.get();
            }
            set.setTexture(set.gInputTLUT, palette, Layout::SHADER_READ);
            r.descriptorSet = &set;
            lists.reinterpretations.push_back(r);
            break;
        }
        default: break;
        }
    }

    std::vector<rhi::RenderTextureBarrier> &barriers = lists.barriers;
    // A new texture has undefined contents. It is moved to a writable layout and discarded, which
    // declares that nothing in it needs preserving, before any copy or dispatch uses it.
    if (!lists.newTextures.empty()) {
        for (rhi::RenderTexture *texture : lists.newTextures) {
            barriers.emplace_back(texture, Layout::COLOR_WRITE);
        }
        recordBarriers(list, Stage::GRAPHICS, barriers);
        for (rhi::RenderTexture *texture : lists.newTextures) {
            list->discardTexture(texture);
        }
    }

    if (!lists.copies.empty()) {
        for (const TextureCopy &copy : lists.copies) {
            barriers.emplace_back(copy.destination->texture.get(), Layout::COLOR_WRITE);
        }
        // Sources become readable in the same batch that makes the destinations writable, so the
        // draws need no barriers between them.
        for (RenderTarget *source : lists.copySources) {
            barriers.emplace_back(source->getResolvedTexture(), Layout::SHADER_READ);
        }
        recordBarriers(list, Stage::GRAPHICS, barriers);
        list->setPipeline(shaderLibrary.textureCopy.pipeline.get());
        list->setGraphicsPipelineLayout(shaderLibrary.textureCopy.layout.get());
        // No vertex data is bound; each copy is a single draw of three vertices.
        list->setVertexBuffers(0, nullptr, 0, nullptr);
        const TextureCopyDescriptorSet *bound = nullptr;
        for (const TextureCopy &copy : lists.copies) {
            list->setFramebuffer(copy.destination->framebuffer.get());
            // The viewport covers only the valid part, so the padding up to the next multiple of
            // 32 is not drawn. Both sizes are whole numbers, and lround merely converts them.
            const float w = copy.constants.uvScale[0], h = copy.constants.uvScale[1];
            const rhi::RenderViewport viewport = {0.0f, 0.0f, w, h, 0.0f, 1.0f};
            const rhi::RenderRect scissor = {0, 0, int32_t(std::lround(w)), int32_t(std::lround(h))};
            list->setViewports(&viewport, 1);
            list->setScissors(&scissor, 1);
            // Consecutive copies from one target share its descriptor set, so it is bound again
            // only when the target changes.
            if (copy.descriptorSet != bound) {
                list->setGraphicsDescriptorSet(copy.descriptorSet->get(), 0);
                bound = copy.descriptorSet;
            }
            list->setGraphicsPushConstants(0, &copy.constants);
            list->drawInstanced(3, 1, 0, 0);
        }
        // Reinterpretations and later draws both sample these textures, hence the barrier for
        // graphics and compute together.
        for (const TextureCopy &copy : lists.copies) {
            barriers.emplace_back(copy.destination->texture.get(), Layout::SHADER_READ);
        }
        recordBarriers(list, Stage::GRAPHICS_AND_COMPUTE, barriers);
    }

    if (!lists.reinterpretations.empty()) {
        // The compute shader writes its output through the general layout, which matches the
        // layout given when the descriptor was filled.
        for (const Reinterpretation &r : lists.reinterpretations) {
            barriers.emplace_back(r.destination->texture.get(), Layout::GENERAL);
        }
        // Sources are read in the layout their descriptors name, also one
        // whose copy drew nothing in this list.
        for (const Reinterpretation &r : lists.reinterpretations) {
            rhi::RenderTexture *source = r.source->texture.get();
            const auto end = barriers.end();
            // A texture already in the batch gets no second transition, so two reinterpretations
            // of one source list it once.
            if (std::find_if(barriers.begin(), end, [source](const auto &b) { return b.texture == source; }) == end) {
                barriers.emplace_back(source, Layout::SHADER_READ);
            }
        }
        recordBarriers(list, Stage::COMPUTE, barriers);
        list->setPipeline(shaderLibrary.fbReinterpret.pipeline.get());
        list->setComputePipelineLayout(shaderLibrary.fbReinterpret.layout.get());
        for (const Reinterpretation &r : lists.reinterpretations) {
            list->setComputeDescriptorSet(r.descriptorSet->get(), 0);
            list->setComputePushConstants(0, &r.constants);
            // Rounds up to whole groups of 8 x 8 pixels: a width of 100 needs 13 groups, which
            // span 104.
            list->dispatch((r.constants.resolution[0] + 7) / 8, (r.constants.resolution[1] + 7) / 8, 1);
        }
        // Leaves the results in the layout in which later draws and dispatches read them.
        for (const Reinterpretation &r : lists.reinterpretations) {
            barriers.emplace_back(r.destination->texture.get(), Layout::SHADER_READ);
        }
        recordBarriers(list, Stage::GRAPHICS_AND_COMPUTE, barriers);
    }
}

// Carries out a list of operations in one call, recording into the worker's command list without
// submitting it. Setup has to finish for the whole list before recording starts, because recording
// relies on the textures, sizes and creation flags it leaves behind. Targets recreated on the way
// are added to resizedTargets when a set is given; the set is not cleared.
void FramebufferManager::performOperations(RenderWorker *worker, FramebufferChangePool &pool,
                                           const RAMSnapshot *ramSnapshot, const ShaderLibrary &shaderLibrary,
                                           PaletteTextures *textureCache,
                                           const std::vector<FramebufferOperation> &operations,
                                           RenderTargetManager &targetManager, float2 resolutionScale,
                                           uint32_t snapshotId, uint64_t textureUseStamp,
                                           std::unordered_set<RenderTarget *> *resizedTargets) {
    resetDescriptorSetPool();
    setupOperations(worker, operations, resolutionScale, targetManager, resizedTargets);
    recordOperations(worker, pool, ramSnapshot, shaderLibrary, textureCache, operations, targetManager, snapshotId,
                     textureUseStamp);
}

}  // namespace DLR
