// Texture set-up of a workload's framebuffer pairs, rendering the pairs on
// the graphics thread with their write-back into RDRAM, and the check for
// framebuffer memory the CPU changed since.
#include <algorithm>
#include <unordered_set>

#include <xxhash.h>

#include "dlr/common/rdram.h"
#include "dlr/display_lists/state.h"
#include "dlr/framebuffers/texture_cache_palettes.h"
#include "dlr/gpu_core/raster_shader_cache.h"
#include "dlr/gpu_core/shader_library.h"
#include "dlr/textures/texture_cache.h"

namespace DLR {

namespace {

// Whole pixels below the 10.2 bottom edge.
uint32_t rowsOf(const FixedRect &rect) {
    // Clamping at zero keeps a negative edge from turning into a huge unsigned row count.
    return uint32_t(std::max(0, rect.bottom(true)));
}

}  // namespace

// Replays the workload's loads in step with its draw calls, so that TMEM holds what a call's tiles
// were loaded with when setupTileTexture reads it. Both cursors belong to the caller and carry
// over from pair to pair. Pairs must therefore be passed in ascending order, or loads and tiles
// would be handled against the wrong TMEM contents.
void State::setupPairTextures(Workload &w, uint32_t pairIndex, uint32_t &loadCursor, uint32_t &tileCursor) {
    FramebufferPair &pair = w.framebufferPairs[pairIndex];
    for (uint32_t j = 0; j < pair.projectionCount; j++) {
        Projection &projection = pair.projections[j];
        for (uint32_t c = 0; c < projection.drawCallCount; c++) {
            const DrawCall &call = projection.drawCalls[c];
            // One past the call's last load, with a negative sum taken as zero and the end capped
            // at the recorded loads. For loadIndex 3 and loadCount 2 the end is 5, so loads up to
            // index 4 that are still outstanding are replayed.
            const uint64_t loadEnd = std::min<uint64_t>(uint64_t(std::max(0, call.loadIndex + call.loadCount)),
                                                        w.loadOperations.size());
            // The cursor never moves back: a call whose loads were already replayed for an earlier
            // call replays nothing.
            while (loadCursor < loadEnd) {
                rdp->replayLoadOperation(w.loadOperations[loadCursor]);
                loadCursor++;
            }
            // Widening tileIndex before the addition keeps the sum from wrapping at 32 bits. The
            // loads above must come first, since the uploads below take their texels from the
            // replayed TMEM.
            const uint64_t tileEnd = std::min<uint64_t>(uint64_t(call.tileIndex) + call.tileCount, w.drawTiles.size());
            while (tileCursor < tileEnd) {
                setupTileTexture(w, tileCursor, pair, call);
                tileCursor++;
            }
        }
    }
}

// Leaves in tile.tileCopyId the id the tile is drawn with. A tile made from a framebuffer copy
// keeps that copy or gets a reinterpreted one, a tile with a known id has that id uploaded, and
// the remaining tiles are uploaded from TMEM. It must run once per tile: a second run on a
// reinterpreted tile would take the new copy as its source.
void State::setupTileTexture(Workload &w, uint32_t tileIndex, FramebufferPair &pair, const DrawCall &call) {
    DrawTile &tile = w.drawTiles[tileIndex];
    if (tile.valid == 0) {
        return;
    }
    TextureCache *cache = context.textureCache;
    const uint64_t frame = fullSyncCount;
    TextureUploadSource source;
    source.tmem = rdp->tmem;
    source.loadOperations = rdp->loadOperationsByTMEM;
    source.rdram = rdram;
    source.rdramSize = zrv::kGuestMemorySize;
    source.dumpPath = &textureDumpPath;
    // With no reinterpretation needed, tileCopyId already names the copy to draw with.
    if (tile.fromTileCopy != 0) {
        if (tile.reinterpret == 0) {
            return;
        }
        // The copy read as another pixel size or format, or through a
        // palette: one reinterpreted copy per distinct record and frame.
        struct Reinterpretation {
            // The record is hashed as raw bytes. Two 64-bit and six 32-bit fields fill 40 bytes
            // without padding; a new field that introduced padding would put indeterminate bytes
            // into the key and make equal records miss each other.
            uint64_t source = 0;
            uint64_t palette = 0;
            uint32_t sourceSiz = 0;
            uint32_t sourceFmt = 0;
            uint32_t ulScaleS = 1;
            uint32_t ulScaleT = 1;
            uint32_t offset = 0;
            int32_t step = -1;
        } record;
        record.source = tile.tileCopyId;
        record.sourceSiz = tile.copySiz;
        record.sourceFmt = tile.copyFmt;
        const TileDescriptor &d = tile.tile;
        const int32_t stepS = call.rectDsdx;
        // Handles a rectangle that skips through a narrower view of the copy in power-of-two steps
        // and starts on a whole texel. With stepS 4096 the power is 4 and the step -4; a uls of 20
        // is texel 5, which gives offset 5 % 4 = 1. Otherwise the record keeps step -1 and offset
        // 0.
        if (d.siz < tile.copySiz && stepS >= 2048 && (stepS & 0x3FF) == 0 && (stepS & (stepS - 1)) == 0 &&
            (d.uls & 3) == 0) {
            const int32_t power = stepS >> 10;
            record.step = -power;
            record.offset = uint32_t(d.uls / 4) % uint32_t(power);
            if (context.enhancementConfig != nullptr && context.enhancementConfig->framebuffer.reinterpretationFixULS) {
                // The shift is positive because d.siz is below copySiz here. With copySiz 2 and
                // siz 0 the limit is 4 texels: a start at texel 5 keeps the scale on, while one at
                // texel 3 turns it off.
                record.ulScaleS = (1u << (tile.copySiz - d.siz)) < uint32_t(d.uls / 4) ? 1 : 0;
            }
        }
        // The upload's result becomes part of the record, so the same copy read through a
        // different palette gets its own entry. Palette data begins at TMEM byte 2048 and 4-bit
        // tiles select theirs in steps of 128 bytes, so palette 3 begins at 2432.
        if (tile.tlutMode != 0 && cache != nullptr) {
            const bool fourBit = d.siz == 0;
            const uint16_t offset = uint16_t(fourBit ? 2048 + d.palette * 128 : 2048);
            const uint16_t bytes = uint16_t(fourBit ? 256 : 2048);
            record.palette = textureUploadTracker.uploadRawTMEM(source, d, cache, frame, offset, bytes,
                                                                tile.sampleWidth, tile.sampleHeight, tile.tlutMode);
        }
        const uint64_t key = XXH3_64bits(&record, sizeof(record));
        // On a hit the conversion has already been queued under this key, so the tile just shares
        // its result.
        auto found = framebufferManager.reinterpretationCache.find(key);
        if (found != framebufferManager.reinterpretationCache.end()) {
            tile.tileCopyId = found->second;
            return;
        }
        const uint64_t copy = framebufferManager.findOrCreateTileCopy(tile.copyWidth, tile.copyHeight);
        // The conversion is only queued here. renderPairs records the start operations ahead of
        // the pair's draws, so the copy is filled before a draw samples it. The source id comes
        // from the record because tile.tileCopyId is replaced below.
        pair.startOperations.push_back(reinterpretTile(record.source, tile.copySiz, tile.copyFmt, copy, d.siz, d.fmt,
                                                       record.ulScaleS != 0, record.ulScaleT != 0, record.offset, 0,
                                                       uint32_t(record.step), 0xFFFFFFFFu, record.palette,
                                                       tile.tlutMode));
        framebufferManager.reinterpretationCache[key] = copy;
        tile.tileCopyId = copy;
        return;
    }
    // An id without fromTileCopy is a texture hash that is already known, so TMEM need not be
    // hashed for it.
    if (tile.tileCopyId != 0) {
        textureUploadTracker.uploadKnownHash(cache, frame, tile.sampleWidth, tile.sampleHeight, tile.tileCopyId);
        return;
    }
    // A tile that exceeds TMEM is uploaded as the raw 4096 bytes from offset 0 instead of as a
    // decoded tile region.
    if (tile.exceedsTMEM != 0) {
        tile.tileCopyId = textureUploadTracker.uploadRawTMEM(source, tile.tile, cache, frame, 0, 4096, tile.sampleWidth,
                                                             tile.sampleHeight, tile.tlutMode);
    } else {
        tile.tileCopyId =
            textureUploadTracker.uploadTMEM(source, tile.tile, cache, frame, tile.sampleWidth, tile.sampleHeight, tile.tlutMode);
    }
}

// Finds the framebuffers and render targets one pair draws to and stores them in pairTargets. It
// returns false for a pair that draws nothing. It can be called again for the same pair, which
// renderPairs does after targets were recreated.
bool State::setupPairFramebuffers(Workload &w, uint32_t pairIndex) {
    PairTargets &targets = pairTargets[pairIndex];
    // Clearing first matters for an empty pair: its null colorTarget is what the loops in
    // renderPairs test to skip it.
    targets = PairTargets();
    const FramebufferPair &pair = w.framebufferPairs[pairIndex];
    if (pair.drawColorArea.isEmpty()) {
        return false;
    }
    RenderWorker *worker = context.framebufferGraphicsWorker;
    const uint32_t height = rowsOf(pair.drawColorArea);
    uint32_t width = pair.colorWidth;
    // For an image of fewer than two rows the drawn right edge also limits the width: a colorWidth
    // of 320 with a right edge of 64 gives 64.
    if (height < 2) {
        width = std::min<uint32_t>(width, uint32_t(std::max(0, pair.drawColorArea.right(true))));
    }
    targets.color = &framebufferManager.get(pair.colorAddress, pair.colorSiz, width, height);
    // Depth takes part only if the pair reads or writes it and the depth area isn't empty. It is
    // requested with the colour image's width and height, and with a pixel size of 2.
    if ((pair.depthRead || pair.depthWrite) && !pair.drawDepthArea.isEmpty()) {
        targets.depth = &framebufferManager.get(pair.depthAddress, 2, width, height);
        targets.depth->usedAsDepth = 1;
    }
    // Usage 1 stands for colour and 2 for depth; as part of the key it separates the two targets
    // that one address can have.
    auto target = [&](Framebuffer &fb, uint32_t usage) {
        RenderTarget *t = renderTargetManager.get(RenderTargetKey(fb.address, fb.width, fb.siz, usage));
        // The size is at least 1 by 1. When resize reports a change, cached render framebuffers
        // that refer to the old target have to go, or they would be used with a stale attachment.
        if (t->resize(worker, std::max(fb.width, 1u), std::max(fb.height, 1u))) {
            renderFramebufferManager->destroyAllWithRenderTarget(t);
            // A recreated target holds none of the framebuffer's rows.
            fb.loadedHeight = 0;
        }
        return t;
    };
    targets.colorTarget = target(*targets.color, 1);
    if (targets.depth != nullptr) {
        targets.depthTarget = target(*targets.depth, 2);
    } else {
        // A pair without depth still gets a depth target: this shared one, created on first use
        // and held by no framebuffer.
        if (dummyRenderTarget == nullptr) {
            dummyRenderTarget = std::make_unique<RenderTarget>(0, 2, renderTargetManager.multisampling, false);
        }
        targets.depthTarget = dummyRenderTarget.get();
    }
    // The depth target matches its colour target's size.
    if (targets.depthTarget->resize(worker, targets.colorTarget->width, targets.colorTarget->height)) {
        renderFramebufferManager->destroyAllWithRenderTarget(targets.depthTarget);
        // The shared target has no framebuffer behind it, so there are no loaded rows to forget.
        if (targets.depth != nullptr) {
            targets.depth->loadedHeight = 0;
        }
    }
    return true;
}

// Sets up targets for the whole workload, then renders the pairs in as few batches as their
// dependencies permit. If pair 3 of five needs earlier pairs, pairs 0 to 2 are rendered first and
// pairs 3 and 4 afterwards.
void State::renderFramebufferPairs(Workload &w) {
    pairTargets.assign(w.framebufferPairCount, PairTargets());
    for (uint32_t p = 0; p < w.framebufferPairCount; p++) {
        setupPairFramebuffers(w, p);
    }
    framebufferChangePool.reset();
    const bool copyWithGPU = context.emulatorConfig == nullptr || context.emulatorConfig->framebuffer.copyWithGPU;
    uint32_t next = 0;
    uint32_t loadCursor = 0, tileCursor = 0;
    bool firstSubmission = true;
    for (uint32_t p = 0; p < w.framebufferPairCount; p++) {
        // With GPU copies switched off, each pair after the first forces a flush, so batches
        // shrink to a single pair. A missing configuration counts as GPU copies on.
        const bool needsEarlier = (!copyWithGPU && p > 0) || w.framebufferPairs[p].needsEarlierPairs != 0;
        if (needsEarlier && p > next) {
            // The flush has to precede this pair's texture set-up, so that the earlier pairs'
            // pixels are back in RDRAM before its loads are replayed and its tiles uploaded.
            renderPairs(w, next, p, firstSubmission);
            next = p;
        }
        setupPairTextures(w, p, loadCursor, tileCursor);
    }
    // Renders what is left after the last flush; an empty workload falls through the range check.
    renderPairs(w, next, w.framebufferPairCount, firstSubmission);
}

// Renders pairs first up to but not including end as one submission. Render targets and uploads
// are prepared first, then the draws and copies are recorded, and finally the CPU moves the copied
// rows into RDRAM. firstSubmission belongs to the caller and turns false once a batch has been
// submitted.
void State::renderPairs(Workload &w, uint32_t first, uint32_t end, bool &firstSubmission) {
    if (first >= end) {
        return;
    }
    RenderWorker *worker = context.framebufferGraphicsWorker;
    const ShaderLibrary &library = *context.shaderLibrary;
    TextureCache &textureCache = *context.textureCache;
    TextureCachePalettes palettes(textureCache);
    const float2 scale = {1.0f, 1.0f};
    for (uint32_t p = first; p < end; p++) {
        FramebufferPair &pair = w.framebufferPairs[p];
        thread_local std::unordered_set<RenderTarget *> recreated;
        recreated.clear();
        // Start and end operations are both set up before anything is recorded, because set-up can
        // recreate render targets and so invalidate the render framebuffers built on them.
        framebufferManager.setupOperations(worker, pair.startOperations, scale, renderTargetManager, &recreated);
        framebufferManager.setupOperations(worker, pair.endOperations, scale, renderTargetManager, &recreated);
        for (RenderTarget *target : recreated) {
            renderFramebufferManager->destroyAllWithRenderTarget(target);
        }
        // Looks the pair's targets up again, since the stored ones predate the recreation. A pair
        // with no colour target drew nothing and needs no second look.
        if (!recreated.empty() && pairTargets[p].colorTarget != nullptr) {
            setupPairFramebuffers(w, p);
        }
    }

    framebufferRenderer->startFrame(worker, false, w.ditherNoiseStrength, renderTargetManager.multisampling);
    framebufferManager.resetDescriptorSetPool();
    const bool postBlendNoise = context.emulatorConfig == nullptr || context.emulatorConfig->dither.postBlendNoise;
    const bool postBlendNoiseNegative =
        context.emulatorConfig != nullptr && context.emulatorConfig->dither.postBlendNoiseNegative;
    thread_local std::vector<uint32_t> drawnPairs;
    drawnPairs.clear();
    for (uint32_t p = first; p < end; p++) {
        const PairTargets &targets = pairTargets[p];
        if (targets.colorTarget == nullptr) {
            continue;
        }
        // Without depth the key uses address 0 and the colour target's width, matching the shared
        // depth target rather than a guest image.
        RenderFramebufferKey key;
        key.colorTargetKey = RenderTargetKey(targets.color->address, targets.color->width, targets.color->siz, 1);
        key.depthTargetKey = targets.depth != nullptr
                                 ? RenderTargetKey(targets.depth->address, targets.depth->width, targets.depth->siz, 2)
                                 : RenderTargetKey(0, targets.colorTarget->width, 2, 2);
        FramebufferRenderer::PairParams params;
        params.worker = worker;
        params.framebufferStorage = &renderFramebufferManager->get(key, targets.colorTarget, targets.depthTarget);
        params.workload = &w;
        params.pairIndex = p;
        params.fbWidth = w.framebufferPairs[p].colorWidth;
        params.targetWidth = targets.colorTarget->width;
        params.targetHeight = targets.colorTarget->height;
        params.rasterShaderCache = context.rasterShaderCache;
        params.resolutionScale = {scale.x, scale.y, 1.0f, 1.0f};
        params.postBlendNoise = postBlendNoise;
        params.postBlendNoiseNegative = postBlendNoiseNegative;
        // The order of these calls fixes the entry numbers used when recording. Skipped pairs add
        // no entry: if pair 1 of three is empty, pairs 0 and 2 become entries 0 and 1.
        framebufferRenderer->addFramebufferPair(params);
        drawnPairs.push_back(p);
    }

    // Textures queued by the set-up must have arrived before the renderer takes its copy of the
    // cache state, or the tiles could not be resolved to them.
    textureCache.waitForUploads();
    framebufferRenderer->copyTextureCacheState(textureCache);
    std::vector<BufferUploader *> uploaders;
    // These two uploaders and the vertex transform pass serve the workload's first batch only;
    // later batches pass a null pass.
    if (firstSubmission) {
        uploaders.push_back(context.bufferUploaders[0]);
        uploaders.push_back(context.bufferUploaders[1]);
    }
    // Done again for every batch, since tiles set up after the previous batch have received their
    // ids only now.
    if (!w.drawTiles.empty()) {
        framebufferRenderer->setupGPUTiles(w.drawTiles.data(), uint32_t(w.drawTiles.size()), w.gpuTiles.data(),
                                           framebufferManager, textureCache, fullSyncCount);
        context.bufferUploaders[2]->submit(worker, {{w.gpuTiles.data(), 0, w.gpuTiles.size(), sizeof(GPUTile),
                                                     rhi::RenderBufferFlag::STORAGE, {},
                                                     &w.gpuBuffer(Destination::GpuTiles)}});
        uploaders.push_back(context.bufferUploaders[2]);
    }
    framebufferRenderer->uploadBuffers(worker, w.gpuBuffers, w.processBuffers);
    {
        // Recording takes place inside this scope. The RDRAM write-back stands after it because it
        // reads what the recorded copies produce.
        RenderWorkerExecution execution(worker);
        framebufferRenderer->recordSetup(worker, uploaders, firstSubmission ? vertexTransformPass.get() : nullptr,
                                         nullptr, w.processBuffers);
        uint32_t entry = 0;
        for (uint32_t p = first; p < end; p++) {
            FramebufferPair &pair = w.framebufferPairs[p];
            // Runs before the pair's draws, which may sample the tile copies that these operations
            // fill.
            framebufferManager.recordOperations(worker, w.changePool, &w.ramSnapshot, library, &palettes,
                                                pair.startOperations, renderTargetManager, uint32_t(w.id),
                                                fullSyncCount);
            const PairTargets &targets = pairTargets[p];
            if (targets.colorTarget != nullptr) {
                // A depth image an earlier pair filled as colour (or the
                // reverse) is copied from that pair's target.
                auto prepare = [&](Framebuffer &fb, RenderTarget &target, uint32_t usage, uint8_t fmt) {
                    return prepareTargetForDrawing(worker, fb, target, usage, fmt, renderTargetManager, w.ramSnapshot,
                                                   framebufferChangePool, uint32_t(w.id), library);
                };
                prepare(*targets.color, *targets.colorTarget, 1, pair.colorFormat);
                bool depthUploaded = false;
                // Read before prepare, which works on the same framebuffer and may change what its
                // last write was.
                const bool depthWasColor = targets.depth != nullptr && targets.depth->isLastWriteDifferent(2);
                if (targets.depth != nullptr) {
                    depthUploaded = prepare(*targets.depth, *targets.depthTarget, 2, 5);
                }
                framebufferRenderer->recordFramebuffer(worker, entry++);
                targets.color->modifiedArea.merge(pair.drawColorArea);
                targets.color->lastWriteUsage = 1;
                // A pair that merely reads depth leaves the depth image's state alone, unless its
                // target was just filled from colour or from RDRAM. In those cases the target
                // holds new depth contents even without a depth write.
                if (targets.depth != nullptr && targets.depth->height > 0 &&
                    (pair.depthWrite || depthWasColor || depthUploaded)) {
                    targets.depth->modifiedArea.merge(pair.drawDepthArea);
                    targets.depth->lastWriteUsage = 2;
                }
                auto copyBack = [&](Framebuffer &fb, RenderTarget &target, const FixedRect &area, uint8_t fmt) {
                    // Rows are clamped to the framebuffer: an area from row 10 to row 250 in an
                    // image of height 240 is copied as rows 10 to 239.
                    const uint32_t rowStart = uint32_t(std::max(0, area.top(false)));
                    const uint32_t rowEnd = std::min(rowsOf(area), fb.height);
                    // An image that leaves the guest memory is not written back.
                    if (rowStart >= rowEnd || fromRDRAM(fb.address, rowEnd * fb.imageRowBytes(fb.width)) == nullptr) {
                        return;
                    }
                    fb.copyRenderTargetToRAM(worker, target, fb.width, rowStart, rowEnd, fmt, ++ramCopyCount, library);
                };
                // Must follow recordFramebuffer, so that the copy picks up this pair's pixels
                // before a later pair draws over them.
                copyBack(*targets.color, *targets.colorTarget, pair.drawColorArea, pair.colorFormat);
                if (targets.depth != nullptr) {
                    copyBack(*targets.depth, *targets.depthTarget, pair.drawDepthArea, 5);
                }
            }
            framebufferManager.recordOperations(worker, w.changePool, &w.ramSnapshot, library, &palettes,
                                                pair.endOperations, renderTargetManager, uint32_t(w.id), fullSyncCount);
        }
        framebufferRenderer->waitForUploaders();
        for (BufferUploader *uploader : uploaders) {
            uploader->waitForIdle();
        }
    }
    renderSubmissionCount++;
    // The caller's next batch sees this and leaves out the first-batch uploaders and the vertex
    // transforms.
    firstSubmission = false;

    // Goes through the pairs in drawing order, so where two of them cover the same memory the
    // later one's pixels remain.
    for (uint32_t p = first; p < end; p++) {
        const PairTargets &targets = pairTargets[p];
        if (targets.colorTarget == nullptr) {
            continue;
        }
        const FramebufferPair &pair = w.framebufferPairs[p];
        auto writeBack = [&](Framebuffer &fb, const FixedRect &area) {
            // The row range and the memory check must stay the same as in copyBack above;
            // otherwise rows would be read for which no copy was recorded.
            const uint32_t rowStart = uint32_t(std::max(0, area.top(false)));
            const uint32_t rowEnd = std::min(rowsOf(area), fb.height);
            uint8_t *image = rowStart < rowEnd ? fromRDRAM(fb.address, rowEnd * fb.imageRowBytes(fb.width)) : nullptr;
            if (image != nullptr) {
                fb.copyRAMRows(image, fb.width, rowStart, rowEnd);
            }
        };
        writeBack(*targets.color, pair.drawColorArea);
        if (targets.depth != nullptr) {
            writeBack(*targets.depth, pair.drawDepthArea);
        }
    }
    // A separate loop, because several pairs can share one framebuffer and its copies must last
    // until the final write-back. Pairs without targets hold null pointers here.
    for (uint32_t p = first; p < end; p++) {
        const PairTargets &targets = pairTargets[p];
        for (Framebuffer *fb : {targets.color, targets.depth}) {
            if (fb != nullptr) {
                fb->storage.trimCopies();
            }
        }
    }
}

// Does its work once per raised ramCheckPending and clears the flag at the end, even when there is
// no worker to upload with.
void State::checkRAMChanges() {
    if (!ramCheckPending) {
        return;
    }
    Workload &w = workload();
    // The snapshot is taken ahead of the hash check and the upload, from the same RDRAM contents
    // they look at.
    framebufferManager.snapshotRAM(w.ramSnapshot, rdram, uint32_t(w.id));
    thread_local std::vector<Framebuffer *> changed;
    framebufferManager.hashTracking(rdram, changed, true);
    changedFramebufferAddresses.clear();
    // Addresses are kept rather than pointers, and are listed even if the upload below is skipped.
    for (const Framebuffer *fb : changed) {
        changedFramebufferAddresses.push_back(fb->address);
    }
    if (!changed.empty() && context.framebufferGraphicsWorker != nullptr && context.shaderLibrary != nullptr) {
        RenderWorkerExecution execution(context.framebufferGraphicsWorker);
        framebufferManager.uploadRAMChanges(context.framebufferGraphicsWorker, changed.data(), uint32_t(changed.size()),
                                            w.changePool, rdram, true, pendingOperations, pendingDiscards,
                                            *context.shaderLibrary);
    }
    // Follows the upload, which is handed the same list, and comes after the last use of the
    // pointers in changed.
    framebufferManager.discardFramebuffers(pendingDiscards);
    ramCheckPending = false;
}

}  // namespace DLR
