/*
 * Draws a frame's workloads into render targets and runs them on the GPU one after another.
 * renderFrame takes the shared locks, runs the interpolation stages the frame needs and hands each
 * workload to renderWorkload. That method walks the framebuffer pairs three times, to fit the
 * targets, to collect draw parameters and to record commands, and calls setupPairTargets anew in
 * each walk. Grouping and matching go through the frame matcher and must come before rendering,
 * which reads their results from the queue's frame matchings.
 */
#include "dlr/app/frame_rendering.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "dlr/framebuffers/texture_cache_palettes.h"
#include "dlr/gpu_core/shader_library.h"
#include "dlr/textures/texture_cache.h"

namespace DLR {

namespace {

// The console's depth format of framebuffer records.
constexpr uint8_t DepthFormat = 5;

// Counts rows from the top of the image, not from the top of the rectangle: one from row 100 to
// row 240 gives 240. A negative bottom gives 0.
uint32_t rowsOf(const FixedRect &rect) {
    return uint32_t(std::max(0, rect.bottom(true)));
}

// A depth address of 0 never counts as shared, so a pair with both addresses 0 is not taken for
// one that draws into its depth image.
bool colorIsDepth(const FramebufferPair &pair) {
    return pair.depthAddress != 0 && pair.colorAddress == pair.depthAddress;
}

}  // namespace

// Needs the queue's external objects to be set already, since the device, worker and shader
// library are used at once.
WorkloadFrameRenderer::WorkloadFrameRenderer(WorkloadQueue &queue_) : queue(queue_) {
    const WorkloadQueue::External &ext = queue.ext;
    rhi::RenderDevice *device = ext.device;
    vertexTransformPass = std::make_unique<VertexTransformPass>(device);
    worldTransformPass = std::make_unique<WorldTransformPass>(device);
    framebufferRenderer = std::make_unique<FramebufferRenderer>(ext.worker, ext.shaderLibrary);
    renderFramebufferManager = std::make_unique<RenderFramebufferManager>(device);
    // Two queries: one timestamp at the start of a workload's commands and one at their end.
    queryPool = device->createQueryPool(2);
    for (InterpolationStage *stage :
         std::initializer_list<InterpolationStage *>{&transformStage, &worldStage, &tileStage, &lookAtStage}) {
        stage->setup(device);
    }
    // Keeps pointers to each workload's own buffers, in ring order as matchFrom expects. They hold
    // as long as the queue's workloads stay in place.
    for (uint32_t c = 0; c < WorkloadQueue::RingSize; c++) {
        deltaTargets[c].velocities = &queue.workloads[c].gpuBuffer(Destination::VelFloats);
        deltaTargets[c].texcoordVelocities = &queue.workloads[c].gpuBuffer(Destination::TcVelFloats);
    }
}

WorkloadFrameRenderer::~WorkloadFrameRenderer() {
    // Device framebuffers go before the targets they bind.
    if (renderFramebufferManager != nullptr) {
        renderFramebufferManager->destroyAll();
    }
}

// Groups a frame made of a single workload. The address of the local cursor serves as a list of
// one, which the matcher copies.
void WorkloadFrameRenderer::groupProjections(uint32_t frameIndex, Workload &, uint32_t cursor) {
    matcher.groupProjections(queue.frameMatchings[frameIndex], queue, &cursor, 1);
}

// The deltas go through the second uploader, the same one that renderWorkload adds to its list
// when the frame's matching reports an upload.
FrameMatchingFlags WorkloadFrameRenderer::matchFrom(uint32_t currentFrameIndex, uint32_t previousFrameIndex, Workload &) {
    return matcher.matchFrom(queue.frameMatchings[currentFrameIndex], queue.ext.worker, queue,
                             queue.frameMatchings[previousFrameIndex], queue.ext.uploaders[1], deltaTargets);
}

void WorkloadFrameRenderer::clearRenderFramebuffers() {
    renderFramebufferManager->destroyAll();
}

// The dummy depth target was made with the old sample settings, so it is dropped and
// renderWorkload creates it again at the next pair without depth. The framebuffers go first
// because they may bind it.
void WorkloadFrameRenderer::updateMultisampling() {
    renderFramebufferManager->destroyAll();
    dummyDepthTarget.reset();
    framebufferRenderer->resetDummyTargets();
}

// Finds the framebuffers and targets of one pair and works out their size and scale, without
// resizing anything. It returns false for a pair with an empty draw area and leaves the result
// blank. It also writes scale and alignment into the targets themselves, so its effect reaches
// beyond the returned record.
bool WorkloadFrameRenderer::setupPairTargets(const WorkloadFrame &frame, Workload &w, uint32_t pairIndex,
                                             PairTargets &t) {
    SharedRenderState &shared = *queue.ext.sharedRenderState;
    const WorkloadConfiguration &configuration = *frame.configuration;
    const FramebufferPair &pair = w.framebufferPairs[pairIndex];
    t = PairTargets();
    float2 scale = configuration.resolutionScale;
    uint32_t downsample = configuration.downsampleMultiplier;
    if (pair.drawColorArea.isEmpty()) {
        return false;
    }
    const uint32_t width = pair.colorWidth;
    const uint32_t height = rowsOf(pair.drawColorArea);

    // Tall images (interlaced or double-height) are drawn at half the scale.
    const uint32_t threshold = w.viewRect.y != 0 ? (3 * w.viewRect.y) / 2 : 360;
    // With a view height of 240 the threshold is 360, so an image of 480 rows at scale 4 is drawn
    // at scale 2. Scales below 2 stay as they are, and neither axis drops under 1.
    if (height >= threshold && scale.y >= 2.0f) {
        scale = {std::max(scale.x / 2.0f, 1.0f), std::max(scale.y / 2.0f, 1.0f)};
        // The downsample factor is halved along with the scale, from 4 to 2 for example, and stops
        // at 1.
        downsample = std::max<uint32_t>(downsample >> 1, 1);
    }

    const bool depthIsColor = colorIsDepth(pair);
    // When colour and depth share an address, the pair draws into the depth framebuffer alone. It
    // is then looked up even if the pair neither reads nor writes depth, and no colour framebuffer
    // is set.
    if (pair.depthRead != 0 || pair.depthWrite != 0 || depthIsColor) {
        t.depthFramebuffer = &shared.framebufferManager.get(depthIsColor ? pair.colorAddress : pair.depthAddress, 2,
                                                            width, height);
        t.depthFramebuffer->usedAsDepth = 1;
    }
    if (!depthIsColor) {
        t.colorFramebuffer = &shared.framebufferManager.get(pair.colorAddress, pair.colorSiz, width, height);
    }

    RenderTargetManager &targets = shared.renderTargetManager;
    if (t.colorFramebuffer != nullptr) {
        const Framebuffer &fb = *t.colorFramebuffer;
        // The last key argument is 1 for colour and 2 for depth, the same values that
        // lastWriteUsage takes when the pair is recorded.
        t.key.colorTargetKey = RenderTargetKey(fb.address, fb.width, fb.siz, 1);
        t.colorTarget = targets.get(t.key.colorTargetKey);
        // While renderFrame's override is in place, the displayed key leads to the frame's own
        // target. The number keeps the device framebuffers of such targets apart, as their
        // address, width and size can be the same.
        if (frame.target != nullptr && t.colorTarget == frame.target) {
            t.key.discriminator = frame.targetNumber;
        }
    }
    scale = RenderTarget::adjustResolutionScale(width, scale);
    RenderTarget::computeScaledSize(width, height, scale, t.scaledWidth, t.scaledHeight, t.misalignment);
    t.targetWidth = t.scaledWidth;
    t.targetHeight = t.scaledHeight;
    if (t.depthFramebuffer != nullptr) {
        const Framebuffer &fb = *t.depthFramebuffer;
        t.key.depthTargetKey = RenderTargetKey(fb.address, fb.width, fb.siz, 2);
        t.depthTarget = targets.get(t.key.depthTargetKey);
        t.depthTarget->resolutionScale = scale;
        // The size is the largest of what this pair needs and what its targets already have. A
        // pair that needs 640x480 and shares a 1280x960 depth target asks for 1280x960 for both,
        // so a smaller pair does not shrink them.
        t.targetWidth = std::max(t.targetWidth, t.depthTarget->width);
        t.targetHeight = std::max(t.targetHeight, t.depthTarget->height);
    }
    if (t.colorTarget != nullptr) {
        t.targetWidth = std::max(t.targetWidth, t.colorTarget->width);
        t.targetHeight = std::max(t.targetHeight, t.colorTarget->height);
    }
    // The colour target carries the scale and alignment values. The depth target does so only for
    // pairs without colour.
    RenderTarget *main = t.colorTarget != nullptr ? t.colorTarget : t.depthTarget;
    if (main != nullptr) {
        main->downsampleMultiplier = downsample;
        main->resolutionScale = scale;
        main->misalignX = int32_t(t.misalignment);
        // This is the rest of the step up to one scaled pixel: a scale of 4 with a misalignment of
        // 1 gives 3. Without misalignment it is 0, not the full scale.
        main->invMisalignX = t.misalignment != 0 ? int32_t(std::lroundf(scale.y)) - int32_t(t.misalignment) : 0;
    }
    t.resolutionScale = scale;
    t.downsampleMultiplier = downsample;
    t.width = width;
    t.height = height;
    return true;
}

// Both locks are held until the last workload has finished on the GPU. Code that needs both must
// take them in this same order, or two threads could block each other.
void WorkloadFrameRenderer::renderFrame(const WorkloadFrame &frame) {
    SharedRenderState &shared = *queue.ext.sharedRenderState;
    std::lock_guard interpolationLock(shared.interpolationMutex);
    // Keeps the present thread's lookups apart from this frame's changes
    // to the framebuffers.
    std::lock_guard framebufferLock(shared.framebufferMutex);
    const uint32_t sampleCount = shared.renderTargetManager.multisampling.sampleCount;
    queue.rendererCpuTimer.start();
    recordingMicroseconds = 0;
    // Marks the start of CPU recording time. renderWorkload adds the time up to each execution and
    // restarts the mark after the wait, so the GPU's time is left out.
    recordingStart = std::chrono::steady_clock::now();

    FrameMatching &current = queue.frameMatchings[frame.currentFrameIndex];
    FrameMatching &previous = queue.frameMatchings[frame.previousFrameIndex];
    InterpolationInput input;
    input.worker = queue.ext.worker;
    input.workloadQueue = &queue;
    input.currentMatch = &current;
    input.previousMatch = &previous;
    input.curFrameWeight = frame.currentWeight;
    input.prevFrameWeight = frame.previousWeight;
    input.aspectRatioScale = frame.configuration->aspectScale;
    bool freeCamera = false;
    for (uint32_t cursor : current.workloadCursors) {
        // One workload with a free camera is enough to run the transform stage for the whole
        // frame.
        freeCamera = freeCamera || queue.workloads[cursor].freeCameraEnabled;
    }
    // The transform stage also runs without a matched previous frame, when the aspect ratio is
    // changed or a free camera is on. The world stage uses the same condition as the world
    // transform pass in renderWorkload, so the two run together or not at all.
    const bool stagesRan[4] = {std::fabs(input.aspectRatioScale - 1.0f) > 1e-6f || previous.matched || freeCamera,
                               previous.matched, frame.matching.tilesChanged, frame.matching.lookAtsChanged};
    // The order must agree with the flags above and with the list in renderWorkload, since all
    // three are read by the same index.
    InterpolationStage *stages[4] = {&transformStage, &worldStage, &tileStage, &lookAtStage};
    for (int i = 0; i < 4; i++) {
        if (stagesRan[i]) {
            stages[i]->interpolate(input);
            stages[i]->upload(input);
        }
    }

    shared.framebufferManager.resetTracking();
    // Without multisampling the pairs draw straight into the frame's target through the override.
    // With it they draw into the regular target, and renderWorkload resolves that into the frame's
    // target after the displayed pair.
    const bool overrideDisplayed = frame.target != nullptr && sampleCount <= 1;
    if (overrideDisplayed) {
        shared.renderTargetManager.setOverride(frame.displayedTargetKey, frame.target);
    }
    for (uint32_t cursor : current.workloadCursors) {
        renderWorkload(frame, cursor, stagesRan);
    }
    if (overrideDisplayed) {
        // Removed while the lock is still held, so that lookups after this frame find the regular
        // target again.
        shared.renderTargetManager.removeOverride(frame.displayedTargetKey);
    }
    framebufferRenderer->advanceFrame(0);
    queue.rendererCpuTimer.end();
    queue.rendererCpuTimer.log();
    queue.rendererCpuTimer.reset();
}

// Fits, records and executes one workload, and returns only when the GPU is done with it. The
// caller must hold the framebuffer lock and have run the interpolation stages, whose uploaders are
// waited for here.
void WorkloadFrameRenderer::renderWorkload(const WorkloadFrame &frame, uint32_t cursor, const bool (&stagesRan)[4]) {
    const WorkloadQueue::External &ext = queue.ext;
    SharedRenderState &shared = *ext.sharedRenderState;
    RenderWorker *worker = ext.worker;
    const ShaderLibrary &library = *ext.shaderLibrary;
    RenderTargetManager &targets = shared.renderTargetManager;
    FramebufferManager &framebuffers = shared.framebufferManager;
    const uint32_t sampleCount = targets.multisampling.sampleCount;
    const FrameMatching &previous = queue.frameMatchings[frame.previousFrameIndex];
    Workload &w = queue.workloads[cursor];

    w.resetVertexProcessRanges();
    vertexTransformPass->prepare({worker, &w, &w.gpuBuffers, &w.processBuffers, frame.previousWeight, frame.currentWeight});
    // Without a matched previous frame the world pass is not prepared, and recordSetup is given
    // null in its place.
    if (previous.matched) {
        w.resetWorldProcessRanges();
        worldTransformPass->prepare({worker, &w, &w.gpuBuffers, &w.processBuffers, frame.currentWeight, frame.previousWeight});
    }

    recreatedTargets.clear();
    targetPairs.clear();
    const uint32_t pairCount = std::min<uint32_t>(w.framebufferPairCount, uint32_t(w.framebufferPairs.size()));
    // A negative debugger index means no limit. Index 2 with 5 pairs handles the first 3, and an
    // index past the end handles them all.
    const uint32_t pairLimit =
        w.debuggerLastPairIndex >= 0 ? std::min<uint32_t>(uint32_t(w.debuggerLastPairIndex) + 1, pairCount) : pairCount;
    pairTargets.assign(pairLimit, PairTargets());

    // Target fitting.
    for (uint32_t i = 0; i < pairLimit; i++) {
        PairTargets &t = pairTargets[i];
        const FramebufferPair &pair = w.framebufferPairs[i];
        if (setupPairTargets(frame, w, i, t)) {
            for (Framebuffer *fb : {t.colorFramebuffer, t.depthFramebuffer}) {
                if (fb != nullptr) {
                    fb->storage.trimCopies();
                }
            }
            // A resize that reports true has made a new texture. Its old contents are gone, so the
            // framebuffer's loaded height goes back to 0 and the device framebuffers that bind the
            // target are dropped further down.
            if (t.colorTarget != nullptr && t.colorTarget->resize(worker, t.targetWidth, t.targetHeight)) {
                recreatedTargets.insert(t.colorTarget);
                t.colorFramebuffer->loadedHeight = 0;
            }
            // A pair without depth still gets a depth attachment. One dummy target serves all such
            // pairs and is created when the first of them turns up.
            if (t.depthFramebuffer == nullptr) {
                if (dummyDepthTarget == nullptr) {
                    dummyDepthTarget = std::make_unique<RenderTarget>(0, 2, targets.multisampling, targets.usesHDR);
                    dummyDepthTarget->setupDepth(worker, t.targetWidth, t.targetHeight);
                    dummyDepthCreations++;
                }
                if (dummyDepthTarget->resize(worker, t.targetWidth, t.targetHeight)) {
                    recreatedTargets.insert(dummyDepthTarget.get());
                }
                if (t.colorTarget != nullptr) {
                    targetPairs.emplace_back(t.colorTarget, dummyDepthTarget.get());
                }
            } else if (t.depthTarget != nullptr) {
                if (t.colorTarget != nullptr) {
                    targetPairs.emplace_back(t.colorTarget, t.depthTarget);
                }
                if (t.depthTarget->resize(worker, t.targetWidth, t.targetHeight)) {
                    recreatedTargets.insert(t.depthTarget);
                    t.depthFramebuffer->loadedHeight = 0;
                }
            }
        }
        // This stands outside the branch above, because a pair that draws nothing can still carry
        // operations. They can add to the set of recreated targets as well.
        framebuffers.setupOperations(worker, pair.startOperations, t.resolutionScale, targets, &recreatedTargets);
        framebuffers.setupOperations(worker, pair.endOperations, t.resolutionScale, targets, &recreatedTargets);
    }
    // A later pair may have enlarged a colour target after an earlier pair had fitted its depth to
    // it. If pair 0 uses colour A with depth D, and pair 1 grows A while using another depth, D
    // catches up only here.
    for (const auto &[color, depth] : targetPairs) {
        if (depth->resize(worker, color->width, color->height)) {
            recreatedTargets.insert(depth);
        }
    }
    // Must come before the next walk asks for device framebuffers, or it could be handed one that
    // still binds a replaced texture.
    for (RenderTarget *target : recreatedTargets) {
        renderFramebufferManager->destroyAllWithRenderTarget(target);
    }

    // This limit counts draw calls over the whole workload, not per pair. A debugger index of 4
    // allows the first 5.
    const uint32_t drawLimit = w.debuggerLastDrawIndex >= 0 ? uint32_t(w.debuggerLastDrawIndex) + 1 : w.drawCallCounter;
    uploaderList.clear();
    TextureCache *textureCache = ext.textureCache;
    for (uint32_t i = 0; i < pairLimit; i++) {
        framebuffers.discardFramebuffers(w.framebufferPairs[i].discardedFramebuffers);
    }
    // The pools can be reused here because the previous workload was waited for at the end of this
    // method, so no running commands still refer to them.
    changePool.reset();
    framebuffers.resetDescriptorSetPool();
    framebufferRenderer->startFrame(worker, queue.ubershadersVisible, w.ditherNoiseStrength, targets.multisampling);

    // The pairs for the framebuffer renderer.
    PairGroup &group = pairGroups[nextPairGroup];
    // The groups are used in turn, and the index wraps to 0 after the last one.
    nextPairGroup = (nextPairGroup + 1) % uint32_t(pairGroups.size());
    group.presetScene = PresetScene();
    uint32_t drawn = 0;
    lastRecordedPairs.clear();
    lastRecordedScenePresets.clear();
    for (uint32_t i = 0; i < pairLimit; i++) {
        PairTargets &t = pairTargets[i];
        const FramebufferPair &pair = w.framebufferPairs[i];
        // Calculated again because the first walk may have enlarged targets that several pairs
        // share. The misalignment read below also sits on the target, where the last pair to use
        // it left its own value.
        if (setupPairTargets(frame, w, i, t)) {
            RenderTarget *depth = t.depthTarget != nullptr ? t.depthTarget : dummyDepthTarget.get();
            FramebufferRenderer::PairParams params;
            params.worker = worker;
            params.framebufferStorage = &renderFramebufferManager->get(t.key, t.colorTarget, depth);
            params.workload = &w;
            params.pairIndex = i;
            params.fbWidth = t.width;
            params.targetWidth = t.targetWidth;
            params.targetHeight = t.targetHeight;
            params.rasterShaderCache = ext.rasterShaderCache;
            params.resolutionScale = {t.resolutionScale.x, t.resolutionScale.y, 1.0f, 1.0f};
            params.sourceAspectRatio = frame.configuration->viAspect;
            params.targetAspectRatio = frame.configuration->targetAspect;
            params.extendedOriginWeight = frame.configuration->extAspectPercentage;
            const RenderTarget *main = t.colorTarget != nullptr ? t.colorTarget : depth;
            params.horizontalMisalignment = float(main->misalignX);
            params.ubershadersOnly = queue.ubershadersOnly;
            params.postBlendNoise = frame.configuration->postBlendNoise;
            params.postBlendNoiseNegative = frame.configuration->postBlendNoiseNegative;
            // With a limit of 10 and 8 calls already counted, a pair of 5 may draw 2. Once the
            // count passes the limit the result is 0, where a plain unsigned subtraction would
            // wrap to a huge number.
            params.maxDrawCalls = std::min(pair.drawCallCount, drawLimit > drawn ? drawLimit - drawn : 0u);
            params.presetScene = group.presetScene;
            framebufferRenderer->addFramebufferPair(params);
            // Remembers which pair each added entry stands for, since skipped pairs leave gaps in
            // the numbering.
            lastRecordedPairs.push_back(i);
            lastRecordedScenePresets.push_back(params.presetScene);
        }
        // Pairs that were skipped count too, because the limit refers to positions in the
        // workload's full run of draw calls.
        drawn += pair.drawCallCount;
    }

    // The cache's lock holds from here to the frame's execution.
    if (textureCache != nullptr) {
        // Takes the lock that unlockTextureCache gives back after the GPU wait. An early return
        // added between the two would leave the cache locked.
        framebufferRenderer->copyTextureCacheState(*textureCache);
    }
    if (!w.gpuTiles.empty() && textureCache != nullptr) {
        // The tile records are filled in before the submit below reads them.
        framebufferRenderer->setupGPUTiles(w.drawTiles.data(), uint32_t(w.drawTiles.size()), w.gpuTiles.data(),
                                           framebuffers, *textureCache, w.id);
        ext.uploaders[2]->submit(worker, {{w.gpuTiles.data(), 0, w.gpuTiles.size(), sizeof(GPUTile),
                                           rhi::RenderBufferFlag::STORAGE, {}, &w.gpuBuffer(Destination::GpuTiles)}});
        uploaderList.push_back(ext.uploaders[2]);
    }
    // The list gathers the uploaders with work for this workload: the tiles, the vertex deltas
    // from matching and the interpolation stages that ran. recordSetup receives it, and
    // waitForUploaders runs before execution.
    if (frame.matching.uploaded) {
        uploaderList.push_back(ext.uploaders[1]);
    }
    const InterpolationStage *stages[4] = {&transformStage, &worldStage, &tileStage, &lookAtStage};
    for (int i = 0; i < 4; i++) {
        if (stagesRan[i]) {
            uploaderList.push_back(stages[i]->uploader.get());
        }
    }

    // Recording.
    rhi::RenderCommandList *list = worker->commandList.get();
    list->begin();
    // Queries have to be reset before they are written again, so this precedes the first
    // timestamp.
    list->resetQueryPool(queryPool.get(), 0, 2);
    list->writeTimestamp(queryPool.get(), 0);
    framebufferRenderer->uploadBuffers(worker, w.gpuBuffers, w.processBuffers);
    framebufferRenderer->recordSetup(worker, uploaderList, vertexTransformPass.get(),
                                     previous.matched ? worldTransformPass.get() : nullptr, w.processBuffers);
    // Lives to the end of the method, because the operations of all pairs use it through a plain
    // pointer. Without a texture cache that pointer is null.
    std::optional<TextureCachePalettes> cachePalettes;
    if (textureCache != nullptr) {
        cachePalettes.emplace(*textureCache);
    }
    PaletteTextures *palettes = cachePalettes ? &*cachePalettes : nullptr;
    const uint32_t snapshotId = uint32_t(w.id);
    uint32_t recordIndex = 0;
    for (uint32_t i = 0; i < pairLimit; i++) {
        PairTargets &t = pairTargets[i];
        const FramebufferPair &pair = w.framebufferPairs[i];
        // Sets this pair's scale and alignment on its target once more. Pairs that share a target
        // overwrite those fields, so after the second walk they hold the last pair's values.
        const bool fitted = setupPairTargets(frame, w, i, t);
        // Start operations are recorded before the pair's draws and end operations after them, so
        // a copy or load happens at the right point among the draws.
        framebuffers.recordOperations(worker, w.changePool, &w.ramSnapshot, library, palettes, pair.startOperations, targets,
                                      snapshotId, w.id);
        if (fitted) {
            auto prepare = [&](Framebuffer &fb, RenderTarget &target, uint32_t usage, uint8_t fmt) {
                return prepareTargetForDrawing(worker, fb, target, usage, fmt, targets, w.ramSnapshot, changePool,
                                               snapshotId, library);
            };
            if (t.colorFramebuffer != nullptr && t.colorTarget != nullptr) {
                prepare(*t.colorFramebuffer, *t.colorTarget, 1, pair.colorFormat);
            }
            bool depthFromRAM = false;
            bool depthWasColor = false;
            if (t.depthFramebuffer != nullptr && t.depthTarget != nullptr) {
                // Read before prepare is given the framebuffer, as the answer must describe its
                // state before this pair.
                depthWasColor = t.depthFramebuffer->lastWriteUsage == 1;
                depthFromRAM = prepare(*t.depthFramebuffer, *t.depthTarget, 2, DepthFormat);
            }
            // The index advances only for fitted pairs, matching the order in which they were
            // added. If pairs 0 and 2 draw and pair 1 does not, they are entries 0 and 1.
            framebufferRenderer->recordFramebuffer(worker, recordIndex++);
            rhi::RenderTextureBarrier barriers[2];
            uint32_t barrierCount = 0;
            for (RenderTarget *target : {t.colorTarget, t.depthTarget}) {
                if (target != nullptr && target->texture != nullptr) {
                    // After its draws each target moves to a layout that shaders can read, so that
                    // later work can sample it. A pair has at most two targets, hence the array of
                    // two.
                    barriers[barrierCount++] = rhi::RenderTextureBarrier(target->texture.get(),
                                                                         rhi::RenderTextureLayout::SHADER_READ);
                }
            }
            list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, barrierCount);
            // The resolve belongs right after the displayed pair, because a later pair may draw
            // over the same colour target. A negative displayed index matches no pair.
            if (sampleCount > 1 && frame.target != nullptr && int32_t(i) == frame.displayedPairIndex &&
                t.colorTarget != nullptr) {
                frame.target->resize(worker, t.colorTarget->width, t.colorTarget->height);
                frame.target->resolveFromTarget(worker, *t.colorTarget, library);
            }

            // Colour and depth of one pair share a single stamp, as they are written by the same
            // draws.
            const uint64_t stamp = framebuffers.nextWriteTimestamp();
            const float2 scale = t.resolutionScale;
            if (t.colorFramebuffer != nullptr) {
                Framebuffer &fb = *t.colorFramebuffer;
                // The drawn area is in the console's pixels and is scaled to match the target's
                // resolution.
                fb.modifiedArea.merge(pair.drawColorArea.scaled(scale.x, scale.y));
                fb.lastWriteUsage = 1;
                fb.lastWriteFormat = pair.colorFormat;
                fb.lastWriteTimestamp = stamp;
            }
            // A pair that draws colour into its depth image has no colour framebuffer, so its
            // colour area is what was written to the depth framebuffer.
            const FixedRect &depthArea = t.colorFramebuffer != nullptr ? pair.drawDepthArea : pair.drawColorArea;
            // A pair that only tests depth leaves this record alone. The depth counts as written
            // when the pair writes it, when it was just loaded from RAM or last held colour, or
            // when it is the pair's only image.
            if (t.depthFramebuffer != nullptr && !depthArea.isNull() &&
                (t.colorFramebuffer == nullptr || depthFromRAM || depthWasColor || pair.depthWrite != 0)) {
                Framebuffer &fb = *t.depthFramebuffer;
                fb.modifiedArea.merge(depthArea.scaled(scale.x, scale.y));
                fb.lastWriteUsage = 2;
                fb.lastWriteFormat = DepthFormat;
                fb.lastWriteTimestamp = stamp;
            }
        }
        framebuffers.recordOperations(worker, w.changePool, &w.ramSnapshot, library, palettes, pair.endOperations, targets,
                                      snapshotId, w.id);
    }
    list->writeTimestamp(queryPool.get(), 1);
    list->end();
    // The recorded commands read the uploaded buffers, so the uploads must be complete before the
    // list is executed.
    framebufferRenderer->waitForUploaders();
    const auto executionStart = std::chrono::steady_clock::now();
    recordingMicroseconds +=
        std::chrono::duration_cast<std::chrono::microseconds>(executionStart - recordingStart).count();
    worker->execute();
    // The wait makes the timestamps readable and lets the next workload reuse the command list and
    // the pools.
    worker->wait();
    queryPool->queryResults();
    const uint64_t *results = queryPool->getResults();
    if (results != nullptr) {
        // A difference of 2,500,000 between the two timestamps is recorded as 2.5.
        queue.rendererGpuTimer.addValue(double(results[1] - results[0]) / 1000000.0);
    }
    if (textureCache != nullptr) {
        // Released only after the wait, so the cache stays locked for as long as the executed
        // draws may use its textures.
        framebufferRenderer->unlockTextureCache();
    }
    // Restarts the recording clock for the next workload of the frame.
    recordingStart = std::chrono::steady_clock::now();
}

}  // namespace DLR
