// The full sync: the finished workload's checks, shader descriptions,
// materials and lights, its uploads, render to RAM and the hand-over; and
// the state's set-up with the application's objects.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <unordered_set>

#include "dlr/display_lists/interpreter.h"
#include "dlr/display_lists/render_params.h"
#include "dlr/display_lists/state.h"
#include "dlr/frame/draw_data_uploads.h"
#include "dlr/gpu_core/multisampling.h"
#include "dlr/gpu_core/raster_shader_cache.h"
#include "dlr/gpu_core/shader_library.h"
#include "dlr/textures/texture_cache.h"

namespace DLR {

namespace {

// 0, 1, 2, 3 for 1, 2, 4, 8 samples; other counts keep the index.
void setSampleCountIndex(uint32_t sampleCount, uint32_t &index) {
    switch (sampleCount) {
        case 1: index = 0; break;
        case 2: index = 1; break;
        case 4: index = 2; break;
        case 8: index = 3; break;
        default: break;
    }
}

// Text beyond 511 characters is cut off. What a, b and c hold depends on the caller: the tile
// checks pass a tile index in a and zeros, the blender check passes pair, projection and call.
void addMessage(Workload &w, uint32_t kind, uint32_t a, uint32_t b, uint32_t c, const char *format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Message message;
    message.kind = kind;
    message.message = text;
    message.framebufferPairIndex = a;
    message.projectionIndex = b;
    message.callIndex = c;
    w.warnings.push_back(std::move(message));
}

// Shifts 0 to 10 divide by a power of two and 11 to 15 multiply: 1 gives 0.5, 11 gives 32 and 15
// gives 2.
float shiftScale(uint8_t shift) {
    shift &= 0xF;
    return shift <= 10 ? 1.0f / float(1u << shift) : float(1u << (16 - shift));
}

// The texels of one axis the call can reach, narrowed by clamp and mask.
void sampledSpan(int32_t minimum, int32_t maximum, uint8_t shift, uint16_t low, uint16_t high, uint8_t mode,
                 uint8_t mask, int32_t &spanLow, int32_t &spanHigh) {
    // A minimum above the maximum means no coordinates bound the call, so the span starts
    // unlimited. The high end still comes out finite, because a mask of 0 forces the clamp step
    // and any other mask reaches the mask step.
    if (minimum > maximum) {
        spanHigh = INT32_MAX;
        spanLow = INT32_MIN;
    } else {
        const float scale = shiftScale(shift);
        // low and high count quarter texels, while the span is in whole texels relative to the
        // tile's left or top edge. With shift 1, low 8 and coordinates 0 to 11, the origin is 2
        // and the span runs from 0 - 2 = -2 to 6 - 2 = 4.
        const int32_t origin = int32_t(low / 4u);
        spanHigh = int32_t(std::ceil(double(maximum) * scale)) - origin;
        spanLow = int32_t(std::trunc(double(minimum) * scale)) - origin;
    }
    // Without a mask there is no wrapping, so the tile clamps even when the clamp bit is off. The
    // difference is rounded up to whole texels: 5 quarter texels give 2.
    if ((mode & 2) != 0 || mask == 0) {
        spanLow = std::max(spanLow, 0);
        spanHigh = std::min(spanHigh, (int32_t(high) - int32_t(low) + 3) >> 2);
    }
    if (mask != 0) {
        // A mask of 5 repeats every 32 texels. The cap of 30 keeps the shift inside a positive
        // int32_t. A span that starts below zero wraps round to the far end, so the whole period
        // counts as reached.
        const int32_t size = int32_t(1) << std::min<uint8_t>(mask, 30);
        spanHigh = spanLow < 0 ? size : std::min(spanHigh, size);
    }
}

bool samplesBeyondTMEM(const DrawTile &tile) {
    const TileDescriptor &d = tile.tile;
    const bool rgba32 = d.siz == 3 && d.fmt == 0;
    // 32-bit RGBA texels are split over the two halves of TMEM and a palette occupies the upper
    // half, so either leaves 2048 bytes. For the same reason siz is capped at 2 below: a 32-bit
    // texel takes two bytes in each half.
    const uint64_t limit = (rgba32 || tile.tlutMode != 0) ? 2048 : 4096;
    const uint64_t height = tile.sampleHeight > 0 ? tile.sampleHeight - 1 : 0;
    const uint64_t reach = uint64_t(d.line) * 8 * height + ((uint64_t(tile.sampleWidth) << std::min<uint8_t>(d.siz, 2)) >> 1);
    return reach > limit;
}

}  // namespace

// Takes the application's objects, any of which may be null: each part is built only if what it
// needs is there. hasGPU later tells whether the set is complete enough to render.
void State::setup(const StateContext &newContext) {
    context = newContext;
    rhi::RenderDevice *device = context.device;
    if (device != nullptr) {
        vertexTransformPass = std::make_unique<VertexTransformPass>(device);
        renderFramebufferManager = std::make_unique<RenderFramebufferManager>(device);
    }
    if (context.framebufferGraphicsWorker != nullptr && context.shaderLibrary != nullptr) {
        framebufferRenderer = std::make_unique<FramebufferRenderer>(context.framebufferGraphicsWorker, context.shaderLibrary);
    }
    // The cache serves as the texture lookup unless the application supplied its own.
    if (context.textureCache != nullptr && context.textureLookup == nullptr) {
        context.textureLookup = context.textureCache;
    }
    const uint32_t samples = context.userConfig != nullptr ? context.userConfig->msaaSampleCount() : 1;
    const bool sampleLocations = device != nullptr && device->getCapabilities().sampleLocations;
    renderTargetManager.setMultisampling(createMultisampling(samples, sampleLocations));
    if (context.shaderLibrary != nullptr) {
        renderTargetManager.setUsesHDR(context.shaderLibrary->usesHDR);
    }
    setSampleCountIndex(samples, sampleCountIndex);
}

// Rebuilds what depends on the sample count after the setting changed. Targets made with the old
// count can't be mixed with new ones, so framebuffers, render targets and the dummy targets are
// dropped. The framebuffers go first, as they are built on the render targets.
void State::updateMultisampling() {
    const uint32_t samples = context.userConfig != nullptr ? context.userConfig->msaaSampleCount() : 1;
    const bool sampleLocations = context.device != nullptr && context.device->getCapabilities().sampleLocations;
    if (renderFramebufferManager != nullptr) {
        renderFramebufferManager->destroyAll();
    }
    renderTargetManager.destroyAll();
    renderTargetManager.setMultisampling(createMultisampling(samples, sampleLocations));
    dummyRenderTarget.reset();
    if (framebufferRenderer != nullptr) {
        framebufferRenderer->resetDummyTargets();
    }
    // finishCallRecords puts this index into the settings for the render flags, so it must follow
    // the count the render targets were given.
    setSampleCountIndex(samples, sampleCountIndex);
}

// The single condition for GPU work in fullSync. When it is false the workload is still checked,
// stamped and queued, but nothing is uploaded or drawn there. The code behind it uses these
// pointers without testing them again.
bool State::hasGPU() const {
    return context.device != nullptr && context.framebufferGraphicsWorker != nullptr && context.shaderLibrary != nullptr &&
           context.bufferUploaders[0] != nullptr && context.bufferUploaders[1] != nullptr &&
           context.bufferUploaders[2] != nullptr && context.rasterShaderCache != nullptr &&
           context.textureCache != nullptr && framebufferRenderer != nullptr && vertexTransformPass != nullptr &&
           renderFramebufferManager != nullptr;
}

// Appends the waiting changes behind the pair's own, in the order they came, and empties the lists
// so that no change is attached to two pairs.
void State::attachPendingFramebufferChanges(FramebufferPair &pair) {
    pair.startOperations.insert(pair.startOperations.end(), pendingOperations.begin(), pendingOperations.end());
    pair.discardedFramebuffers.insert(pair.discardedFramebuffers.end(), pendingDiscards.begin(), pendingDiscards.end());
    pendingOperations.clear();
    pendingDiscards.clear();
}

// Numbers the workload and copies the debugger's view and camera into it. As these are copies,
// later changes in the debugger don't alter a workload already handed over. presentId is the
// number of the last present stamped before it.
void State::stampWorkload(Workload &w, bool paused) {
    w.workloadId = ++workloadCount;
    w.presentId = presentCount;
    w.paused = paused;
    w.debuggerLastPairIndex = debugger.viewFramebufferIndex;
    w.debuggerLastDrawIndex = debugger.viewDrawCallIndex;
    w.debuggerViewState = debugger.interpolationWeight;
    const FreeCamera &camera = debugger.camera;
    w.freeCameraEnabled = camera.enabled;
    w.freeCameraListIndex = uint32_t(camera.spareWord);
    w.freeCameraView = camera.viewMatrix;
    w.freeCameraProj = camera.projMatrix;
}

// workloadId names the latest stamped workload, which is why fullSync stamps its workload before
// it presents early.
void State::stampPresent(PresentRecord &present, bool paused) {
    present.presentId = ++presentCount;
    present.workloadId = workloadCount;
    present.paused = paused;
    // The debugger's viewed framebuffer is shown instead of the VI's.
    present.overrideAddress = debugger.viewedImageAddress;
    // The address is copied in either case. A negative view index means that no framebuffer is
    // being viewed and the address is not to be used.
    present.hasOverride = debugger.viewFramebufferIndex >= 0;
}

// Extended settings last for one workload: fullSync copies what it needs from them and calls this
// at its end.
void State::resetExtendedState() {
    extended = ExtendedState();
}

void State::advanceFramebufferRendererFrame() {
    if (framebufferRenderer != nullptr) {
        framebufferRenderer->advanceFrame(fullSyncCount);
    }
}

void State::setExtendedOpcode(uint8_t opcode) {
    if (context.interpreter != nullptr) {
        context.interpreter->extendedOpcode = opcode;
    }
}

// Run at the end of each full sync, so an extended opcode does not carry over into the next
// workload.
void State::clearExtendedOpcode() {
    setExtendedOpcode(0);
}

// Settles for each valid tile whether it keeps its tile copy and whether it exceeds TMEM. It must
// run before finishCallRecords, which builds the render flags from these tiles and reads
// fromTileCopy.
void State::checkTextureTiles(Workload &w, bool developerMode) {
    for (uint32_t i = 0; i < w.drawTiles.size(); i++) {
        DrawTile &tile = w.drawTiles[i];
        if (tile.valid == 0) {
            continue;
        }
        const TileDescriptor &d = tile.tile;
        if (developerMode) {
            // The clamp applies with its mode bit set or with no mask, the same condition as in
            // sampledSpan. These two messages change nothing in the tile.
            if (((d.cms & 2) != 0 || d.masks == 0) && d.uls > d.lrs) {
                addMessage(w, 1, i, 0, 0,
                           "Texture tile #%u: The tile uses horizontal clamp, but the left coordinate is a higher value "
                           "than the right coordinate. Only one column of pixels can be used.",
                           i);
            }
            if (((d.cmt & 2) != 0 || d.maskt == 0) && d.ult > d.lrt) {
                addMessage(w, 1, i, 0, 0,
                           "Texture tile #%u: The tile uses vertical clamp, but the top coordinate is a higher value "
                           "than the bottom coordinate. Only one row of pixels can be used.",
                           i);
            }
        }
        // The spans matter only to the two flags decided below, so tiles with neither set are
        // done.
        if (tile.fromTileCopy == 0 && tile.exceedsTMEM == 0) {
            continue;
        }
        int32_t sLow, sHigh, tLow, tHigh;
        sampledSpan(tile.minTexcoord[0], tile.maxTexcoord[0], d.shifts, d.uls, d.lrs, d.cms, d.masks, sLow, sHigh);
        sampledSpan(tile.minTexcoord[1], tile.maxTexcoord[1], d.shiftt, d.ult, d.lrt, d.cmt, d.maskt, tLow, tHigh);
        // A copy that covers the span is sampled instead of TMEM, so the TMEM limit no longer
        // matters. Otherwise the tile falls back to TMEM and exceedsTMEM keeps its value: a copy
        // 64 texels wide is given up when the span ends at 70.
        if (tile.fromTileCopy != 0) {
            if (sHigh <= int32_t(tile.copyWidth) && tHigh <= int32_t(tile.copyHeight)) {
                tile.exceedsTMEM = 0;
            } else {
                tile.fromTileCopy = 0;
            }
        }
        // Sizes above 4096 stem from big masks or clamp coordinates rather than from what is
        // drawn. They are replaced by the ends of the spans before the check is repeated: a width
        // of 8192 whose coordinates end at 32 becomes 32 and may then fit.
        if (tile.exceedsTMEM != 0 && (tile.sampleWidth > 4096 || tile.sampleHeight > 4096)) {
            tile.sampleWidth = uint16_t(sHigh);
            tile.sampleHeight = uint16_t(tHigh);
            tile.exceedsTMEM = samplesBeyondTMEM(tile) ? 1 : 0;
        }
        if (developerMode && tile.exceedsTMEM != 0) {
            addMessage(w, 1, i, 0, 0,
                       "Texture tile #%u: The tile can sample more bytes than what TMEM can hold due to using a big "
                       "mask or big clamp coordinates. Unable to provide a fast path for texture sampling.",
                       i);
        }
    }
}

// Completes each draw call's shader description, submits it to the shader cache, and sets its
// place in the index or rectangle data. It also finds the pairs that depend on earlier ones.
void State::finishCallRecords(Workload &w, bool developerMode) {
    RenderFlagSettings settings;
    if (context.userConfig != nullptr) {
        settings.threePointFiltering = context.userConfig->threePointFiltering;
        settings.upscale2D = context.userConfig->upscale2D;
    }
    settings.scaleLOD = context.enhancementConfig != nullptr && context.enhancementConfig->textures.scaleLOD;
    settings.usesHDR = context.shaderLibrary != nullptr && context.shaderLibrary->usesHDR;
    settings.sampleCountIndex = sampleCountIndex;
    // The per-call arrays are indexed by uid.
    w.rdpParams.resize(w.drawCallCounter);
    w.renderParams.resize(w.drawCallCounter);
    uint32_t faceStart = uint32_t(w.dataRange(DrawData::FaceIndices).begin);
    // Rectangle positions take four values per vertex, so the division turns the range's start
    // into a vertex number. Both cursors advance by three per triangle and rely on visiting the
    // calls in the order their data was added: two rectangle calls of two triangles each start 6
    // vertices apart.
    uint32_t rectStart = uint32_t(w.dataRange(DrawData::RectPositions).begin / 4);
    for (uint32_t p = 0; p < w.framebufferPairCount; p++) {
        FramebufferPair &pair = w.framebufferPairs[p];
        for (uint32_t j = 0; j < pair.projectionCount; j++) {
            Projection &projection = pair.projections[j];
            for (uint32_t c = 0; c < projection.drawCallCount; c++) {
                DrawCall &call = projection.drawCalls[c];
                const BlenderAnalysis blender =
                    analyzeBlender(uint64_t(call.otherMode.H) << 32 | call.otherMode.L);
                if (developerMode && !blender.standard && blender.fastPathClass == 0) {
                    addMessage(w, 2, p, j, c,
                               "Unable to provide a fast rendering path for blender with non-standard behavior. The "
                               "render mode might not be intentional.");
                }
                call.renderParams.ccL = uint32_t(call.colorCombiner);
                call.renderParams.ccH = uint32_t(call.colorCombiner >> 32);
                call.renderParams.omL = call.otherMode.L;
                call.renderParams.omH = call.otherMode.H;
                call.renderParams.flags = renderParamFlags(call, projection.type, w.rdpTiles.data(), w.drawTiles.data(),
                                                           blender.fastPathClass, settings);
                // Cycle type 3 is fill mode, which gets no raster shader. The submission has to
                // follow the lines above, since it passes on the finished parameters, flags
                // included.
                if (context.rasterShaderCache != nullptr && call.otherMode.cycleType() != 3) {
                    context.rasterShaderCache->submit(call.renderParams);
                }
                if (call.uid < w.drawCallCounter) {
                    w.rdpParams[call.uid] = call.rdpParams;
                    w.renderParams[call.uid] = call.renderParams;
                }
                // Defaults for each call. A matching preset in finishMaterials may still switch
                // interpolation off.
                call.interpolationEnabled = true;
                call.highlightColor = 0;
                for (uint32_t t = 0; t < call.tileCount; t++) {
                    const DrawTile &tile = w.drawTiles[call.tileIndex + t];
                    // Such a tile reads framebuffer memory without a copy to sample from, so the
                    // pair needs the results of the pairs before it. checkTextureTiles may just
                    // have cleared fromTileCopy, which brings a tile into this case.
                    if (tile.valid != 0 && tile.readsFramebuffer != 0 && tile.fromTileCopy == 0) {
                        pair.needsEarlierPairs = 1;
                    }
                }
                if (projection.usesIndexedTriangles()) {
                    call.faceIndicesStart = faceStart;
                    faceStart += 3 * call.triangleCount;
                } else {
                    call.rectVertexStart = rectStart;
                    rectStart += 3 * call.triangleCount;
                }
            }
        }
    }
}

// Gathers the scene's lights and gives each draw call its material: defaults first, then
// adjustments from the render mode, then the matching presets.
void State::finishMaterials(Workload &w) {
    const std::map<std::string, PresetLights> &lightPresets = lightsPresets.presetMap;
    // Lights of enabled presets join the scene whether or not a draw call refers to them. Both the
    // preset and the single light must be enabled.
    for (const auto &[name, preset] : lightPresets) {
        if (!preset.enabled) {
            continue;
        }
        for (const auto &[lightName, light] : preset.lights) {
            if (light.enabled) {
                w.sceneLights.push_back(light.light);
            }
        }
    }
    w.materials.resize(w.drawCallCounter);
    for (uint32_t p = 0; p < w.framebufferPairCount; p++) {
        FramebufferPair &pair = w.framebufferPairs[p];
        for (uint32_t j = 0; j < pair.projectionCount; j++) {
            Projection &projection = pair.projections[j];
            for (uint32_t c = 0; c < projection.drawCallCount; c++) {
                DrawCall &call = projection.drawCalls[c];
                DrawMaterial &material = call.material;
                material = DrawMaterial();
                material.rspLightDiffuseMix = rspLightDiffuseMixEnabled ? rspLightDiffuseMix : 0.0f;
                const uint32_t omL = call.otherMode.L;
                // Both depth mode bits set mean a decal, which lies on another surface and needs a
                // bias to be told apart from it. The 0x30 bits are depth compare and depth update:
                // a call with neither is usually flat, such as a 2D overlay, so it lights itself
                // fully and joins no light group.
                const bool decal = (omL & 0xC00) == 0xC00;
                if (decal) {
                    material.depthOrderBias = material.depthDecalBias = 0.02f;
                } else if ((omL & 0x30) == 0) {
                    material.selfLight[0] = material.selfLight[1] = material.selfLight[2] = 1.0f;
                    material.lightGroupMaskBits = 0;
                }
                const DrawCallKey key(call, w.drawTiles);
                // Several presets can match one call. They are applied in the order found, so for
                // interpolation the last match decides.
                for (uint32_t index : drawCallPresets.findMaterialIndex(key, materialPresets)) {
                    const PresetMaterial *preset = &drawCallPresets.materialPresets[index];
                    applyMaterialPreset(*preset, material);
                    call.interpolationEnabled = preset->interpolationEnabled;
                    auto lights = preset->lightPresetName.empty() ? lightPresets.end()
                                                                  : lightPresets.find(preset->lightPresetName);
                    // With an empty or unknown light preset name the material changes above stay
                    // and just the lights are left out. The light preset's own enabled flag is not
                    // asked here: it governs the scene-wide lights gathered at the top.
                    if (lights == lightPresets.end()) {
                        continue;
                    }
                    float4 translation;
                    // The lights are placed relative to the object drawn: row 3 of its world
                    // matrix holds the translation. An index past the end leaves the vector as
                    // constructed.
                    if (call.maxWorldMatrix < w.worldTransforms.size()) {
                        const float4x4 &world = w.worldTransforms[call.maxWorldMatrix];
                        translation = world.rows[3];
                    }
                    for (const auto &[lightName, light] : lights->second.lights) {
                        if (light.enabled) {
                            w.sceneLights.push_back(adaptPresetLight(light.light, *preset, translation,
                                                                     call.rdpParams.primColor, call.rdpParams.envColor));
                        }
                    }
                }
                if (call.uid < w.materials.size()) {
                    w.materials[call.uid] = material;
                }
            }
            // Estimated lights go to the projection and not to sceneLights, and only for
            // perspective projections.
            if (projection.type == Projection::Perspective && estimateLights) {
                projection.lights.push(
                    projection.lightAccumulator.estimateLight(estimatedLightIntensity, estimatedLightDistance));
            }
        }
    }
}

// Queues a workload that just fills a 320x240 area at the address. The mode 3 << 20 selects fill
// cycles, and the rectangle is in quarter pixels: 1280 / 4 = 320 and 960 / 4 = 240. fullSync
// restarts the timer itself, so the final end closes that second run.
void State::sendDummyWorkload(uint32_t address) {
    displayListCpuTimer.start();
    rdp->setColorImage(0, 2, 320, address);
    rdp->setOtherMode(3u << 20, 0);
    rdp->fillRect(0, 0, 1280, 960);
    fullSync();
    displayListCpuTimer.end();
}

// Closes the current workload, hands it to the queue and begins the next one. The draw in progress
// and the open framebuffer pair are finished first, so that the checks and uploads see the
// complete workload. With rendering to RAM the pairs are drawn here; otherwise this part only
// uploads and the workload thread draws.
void State::fullSync() {
    flush();
    submitFramebufferPair(FramebufferPair::FlushReason::ProcessedAllDisplayLists);
    Workload &w = workload();
    // Pending changes need a pair to carry them, so a workload without any gets one for the
    // current images. That also keeps the index of the last pair from wrapping below zero.
    if (hasPendingFramebufferChanges()) {
        if (w.framebufferPairCount == 0) {
            w.addFramebufferPair(rdp->colorImage.address, rdp->colorImage.fmt, rdp->colorImage.siz,
                                 rdp->colorImage.width, rdp->depthImageAddress);
        }
        attachPendingFramebufferChanges(w.framebufferPairs[w.framebufferPairCount - 1]);
    }
    // Copied now because resetExtendedState clears both values at the end.
    w.ditherNoiseStrength = extended.workloadScalar;
    w.texcoordPeriod = extended.texcoordPeriod;
    const bool toRAM = rendersToRAM();
    const bool developerMode = context.userConfig != nullptr && context.userConfig->developerMode;

    checkTextureTiles(w, developerMode);
    finishCallRecords(w, developerMode);
    w.gpuTiles.resize(w.drawTiles.size());
    // The uploads below take their begin and end from these ranges, so this must come before them.
    w.updateDataRanges();

    const bool gpu = hasGPU();
    RenderWorker *worker = context.framebufferGraphicsWorker;
    if (gpu) {
        const bool raytracing = context.device->getCapabilities().raytracing;
        context.bufferUploaders[0]->submit(worker, toBufferUploads(w.drawDataUploads(raytracing), w.gpuBuffers));
        w.ensureProcessBuffers(context.device);
        const DataRange &viewProj = w.dataRange(DrawData::ViewProjTransforms);
        const DataRange &world = w.dataRange(DrawData::WorldTransforms);
        // The two matrix arrays go through the second uploader, apart from the draw data. Each
        // element is 64 bytes: 16 floats of 4 bytes.
        std::vector<BufferUpload> transforms(2);
        transforms[0] = {w.viewProjTransforms.data(), viewProj.begin, viewProj.end, 64, rhi::RenderBufferFlag::STORAGE,
                         {}, &w.gpuBuffer(Destination::ViewProjTransforms)};
        transforms[1] = {w.worldTransforms.data(), world.begin, world.end, 64, rhi::RenderBufferFlag::STORAGE,
                         {}, &w.gpuBuffer(Destination::WorldTransforms)};
        context.bufferUploaders[1]->submit(worker, transforms);
        if (toRAM) {
            w.resetVertexProcessRanges();
            vertexTransformPass->prepare({worker, &w, &w.gpuBuffers, &w.processBuffers, 0.0f, 1.0f});
        }
    }
    // Comes after the uploads have read the ranges, and runs without a GPU as well.
    w.markDataUploaded();
    if (gpu) {
        context.rasterShaderCache->getUberShader()->waitForPipelineCreation();
        if (toRAM) {
            renderFramebufferPairs(w);
        } else {
            // The cursors carry over from one pair to the next, so the pairs have to be set up in
            // their order.
            uint32_t loadCursor = 0, tileCursor = 0;
            for (uint32_t p = 0; p < w.framebufferPairCount; p++) {
                setupPairTextures(w, p, loadCursor, tileCursor);
            }
            {
                // Both uploaders go through each phase together: barriers, copies, then barriers
                // again. The inner braces end the execution before the wait for texture uploads.
                RenderWorkerExecution execution(worker);
                for (BufferUploader *uploader : {context.bufferUploaders[0], context.bufferUploaders[1]}) {
                    uploader->recordBarriersBeforeCopy(worker);
                }
                for (BufferUploader *uploader : {context.bufferUploaders[0], context.bufferUploaders[1]}) {
                    uploader->recordCopies(worker);
                }
                for (BufferUploader *uploader : {context.bufferUploaders[0], context.bufferUploaders[1]}) {
                    uploader->recordBarriersAfterCopy(worker);
                }
                context.bufferUploaders[0]->waitForIdle();
                context.bufferUploaders[1]->waitForIdle();
            }
            context.textureCache->waitForUploads();
        }
        evictedHashes.clear();
        // The tracker must drop evicted hashes too, or it would go on counting textures as
        // uploaded that the cache no longer holds.
        if (context.textureCache->evict(fullSyncCount, evictedHashes) && !evictedHashes.empty()) {
            textureUploadTracker.forgetHashes(evictedHashes);
        }
        if (toRAM) {
            framebufferRenderer->unlockTextureCache();
            // Rendering has changed RAM, so the hashes are taken again afterwards. Otherwise the
            // renderer's own pixels would look like writes by the CPU.
            framebufferManager.rehashRAM(rdram);
            advanceFramebufferRendererFrame();
            ramCheckPending = true;
        } else {
            // Guest memory keeps what it held while the workload thread draws
            // the images: that is what the next screen update compares with,
            // so that only the CPU's later writes count as its drawing.
            framebufferManager.rehashRAM(rdram);
        }
    }

    w.gameRate = gameRate();
    const VI &currentVI = viHistory.current().vi;
    if (currentVI.isVisible()) {
        w.viewRect = currentVI.viewRect();
    }
    displayListCpuTimer.log();
    screenUpdateCpuTimer.log();
    screenUpdateCpuTimer.reset();
    // Read before the cursor advances, so it names the slot of the workload being finished.
    syncWorkloadCursor = context.workloadQueue->writeCursor();
    // Inspecting comes before the stamp, so that debugger changes made there still reach this
    // workload.
    if (developerMode) {
        inspect();
    }

    finishMaterials(w);
    stampWorkload(w, false);

    // What the early present needs of the workload, taken before it is
    // handed over.
    struct Candidate {
        uint32_t address;
        uint16_t width;
        uint8_t siz;
    };
    // Kept per thread to reuse its memory, and therefore emptied on each call.
    thread_local std::vector<Candidate> candidates;
    candidates.clear();
    const bool earlyPresent = context.presentQueue != nullptr && !context.presentQueue->presentFromRAM &&
                              context.enhancementConfig != nullptr &&
                              context.enhancementConfig->presentation.mode ==
                                  EnhancementConfiguration::PresentationMode::PresentEarly &&
                              w.framebufferPairCount > 0;
    if (earlyPresent) {
        std::unordered_set<uint32_t> seen;
        // Goes from the newest pair to the oldest, and only the last pair drawn to an address
        // counts, even if it is no candidate itself. For pairs at A, B, A the third and second are
        // examined and the first is skipped.
        for (uint32_t p = w.framebufferPairCount; p-- > 0;) {
            const FramebufferPair &pair = w.framebufferPairs[p];
            if (!seen.insert(pair.colorAddress).second) {
                continue;
            }
            if (pair.isPresentationCandidate()) {
                candidates.push_back({pair.colorAddress, pair.colorWidth, pair.colorSiz});
            }
        }
    }

    // From here the workload belongs to the queue, so w and its pairs are not to be touched. The
    // candidates were copied out for that reason.
    context.workloadQueue->advanceWriteCursor();
    pausedWorkload = nullptr;
    displayListCpuTimer.reset();
    displayListCpuTimer.start();

    // The newest candidate that matches a VI in the history is shown, and both loops stop there:
    // at most one early present per full sync.
    for (const Candidate &candidate : candidates) {
        bool presented = false;
        for (const VIHistory::Entry &entry : viHistory.entries) {
            const VI &vi = entry.vi;
            if (vi.framebufferAddress() == candidate.address && vi.viewRect().x == candidate.width &&
                vi.pixelSize() == candidate.siz) {
                updateScreen(vi, true);
                presented = true;
                break;
            }
        }
        if (presented) {
            break;
        }
    }

    // workload() is called anew because w still names the one handed over. begin receives the
    // count from before the increment.
    workload().begin(fullSyncCount++);
    // The draw call in progress holds no tiles of the new workload: its
    // tile range would name the old one's (a call without tiles would set
    // up tiles of later calls before their loads), so the next draw takes
    // its tiles anew.
    drawCall.tileIndex = 0;
    drawCall.tileCount = 0;
    updateDrawStatusAttribute(DrawAttribute::Texture);
    framebufferManager.nextFrame();
    framebufferManager.resetTracking();
    clearExtendedOpcode();
    resetExtendedState();
    rsp->resetExtended();
    rdp->resetExtensions();
}

}  // namespace DLR
