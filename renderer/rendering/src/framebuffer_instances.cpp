// A framebuffer pair of a workload as render instances: its entry (the
// framebuffer constants and descriptor sets), the vertex and index views,
// and one instance per draw call placed by the aspect-ratio and
// extended-origin rules.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dlr/framebuffers/color_conversions.h"
#include "dlr/rendering/framebuffer_renderer.h"

namespace DLR {

namespace {

using Layout = rhi::RenderTextureLayout;

constexpr uint16_t NoOrigin = DrawCall::NoOrigin;

// Values at or above NoOrigin all count as unanchored, so the origin arithmetic below sees only
// real anchors.
bool hasOrigin(uint16_t origin) {
    return origin < NoOrigin;
}

// Whether rect reaches from the pair's scissor's left edge to its right.
bool reachesAcross(const FixedRect &rect, const FixedRect &scissor) {
    // Horizontal test only, in the rects' own fixed-point units; edges that coincide count as
    // reaching.
    return rect.ulx <= scissor.ulx && rect.lrx >= scissor.lrx;
}

// write is what the pipeline gets, while update keeps the raw mode bit, which the noise choice in
// addFramebufferPair reads even for copy draws.
struct DepthState {
    bool test, write, coverageAdd, decal, update;
};

// Derives the depth state from the two other-mode words. For omL 0xC30 outside copy mode, compare,
// update and decal are all set, giving test false and write true: a decal draw gets no depth test
// but can still write. Copy mode turns both test and write off.
DepthState depthState(const ShaderDescription &d) {
    const bool copy = ((d.omH >> 20) & 3) == 2;
    const bool compare = (d.omL & 0x10) != 0;
    const bool update = (d.omL & 0x20) != 0;
    const bool decal = ((d.omL >> 10) & 3) == 3;
    return {!copy && compare && !decal, !copy && update, (d.omL & 0x100) != 0, decal, update};
}

}  // namespace

// Each edge is scaled by squeeze around its own origin, then taken to target pixels. With width
// 320, scale.x 4, squeeze 0.75 and no origins, edges 0 and 320 become 40 and 280, then pixels 160
// and 1120: centred. A left origin of 0 at weight 1 keeps the left edge at 0.
rhi::RenderRect FramebufferRenderer::fixedRectToScissor(const FixedRect &rect, float2 scale, uint32_t width,
                                                        float squeeze, float weight, int32_t misalignment,
                                                        uint16_t leftOrigin, uint16_t rightOrigin) {
    if (rect.isNull()) {
        return {0, 0, 0, 0};
    }
    const int32_t half = int32_t(width / 2);
    auto origin = [&](uint16_t value) {
        if (!hasOrigin(value)) {
            return half;
        }
        // Origins count in 1024ths of the width, and weight blends from the centre towards them.
        // Origin 1024 at width 320 gives 160 at weight 0, 240 at weight 0.5 and 320 at weight 1.
        return int32_t(lroundf(float(half) * (1.0f - weight) + float((uint32_t(value) * width) / 1024) * weight));
    };
    const int32_t oLeft = origin(leftOrigin);
    const int32_t oRight = origin(rightOrigin);
    rhi::RenderRect result;
    // Left rounds down and right rounds up, so a partly covered column stays inside the scissor;
    // the vertical edges round to nearest.
    result.left = int32_t(floorf(scale.x * (float(rect.left(true) - oLeft) * squeeze + float(oLeft))));
    result.right = int32_t(ceilf(scale.x * (float(rect.right(true) - oRight) * squeeze + float(oRight))));
    result.top = int32_t(lroundf(scale.y * float(rect.top(true))));
    result.bottom = int32_t(lroundf(scale.y * float(rect.bottom(true))));
    // Anchored edges snap to whole console pixels; a vertical scale below
    // 0.5 still snaps to single target pixels.
    const int32_t s = std::max<int32_t>(1, int32_t(lroundf(scale.y)));
    // With a vertical scale of 3, a left edge of 161 snaps to 159 before the misalignment is taken
    // off. The remainder has the sign of the edge, so negative edges snap towards zero. The
    // minimum of 1 for s also keeps this from dividing by zero.
    if (hasOrigin(leftOrigin)) {
        result.left = result.left - (result.left % s) - misalignment;
    }
    if (hasOrigin(rightOrigin)) {
        result.right = result.right - (result.right % s) - misalignment;
    }
    return result;
}

// The same placement as fixedRectToScissor, kept in floats and with both horizontal edges rounded
// to nearest. Change the two together, or pictures and their scissors drift apart.
rhi::RenderViewport FramebufferRenderer::fixedRectToViewport(const FixedRect &rect, float2 scale, uint32_t width,
                                                             float squeeze, float weight, float misalignment,
                                                             uint16_t leftOrigin, uint16_t rightOrigin) {
    const float half = float(width / 2);
    auto origin = [&](uint16_t value) {
        if (!hasOrigin(value)) {
            return float(width) * 0.5f;
        }
        return half * (1.0f - weight) + float((uint32_t(value) * width) / 1024) * weight;
    };
    const float oLeft = origin(leftOrigin);
    const float oRight = origin(rightOrigin);
    float x0 = roundf(scale.x * ((float(rect.left(true)) - oLeft) * squeeze + oLeft));
    float x1 = roundf(scale.x * ((float(rect.right(true)) - oRight) * squeeze + oRight));
    const float y0 = roundf(scale.y * float(rect.top(true)));
    const float y1 = roundf(scale.y * float(rect.bottom(true)));
    if (hasOrigin(leftOrigin)) {
        // Snaps to a multiple of the unrounded vertical scale, where the scissor version uses a
        // whole-number step.
        x0 = x0 - fmodf(x0, scale.y) - misalignment;
    }
    if (hasOrigin(rightOrigin)) {
        x1 = x1 - fmodf(x1, scale.y) - misalignment;
    }
    return {x0, y0, x1 - x0, y1 - y0, 0.0f, 1.0f};
}

// Intersects the two, first growing the viewport outwards to whole pixels so its partly covered
// border pixels are kept.
rhi::RenderRect FramebufferRenderer::clampScissorToViewport(const rhi::RenderViewport &vp, const rhi::RenderRect &rect) {
    return {std::max(rect.left, int32_t(floorf(vp.x))), std::max(rect.top, int32_t(floorf(vp.y))),
            std::min(rect.right, int32_t(ceilf(vp.x + vp.width))), std::min(rect.bottom, int32_t(ceilf(vp.y + vp.height)))};
}

// Fills one entry and appends to the shared instances and renderIndices lists. The storage must
// have a depth target, which is used without a check, while the colour target may be null. Each
// draw call taken adds exactly one element to both lists, whatever its kind, so that their
// positions keep matching.
void FramebufferRenderer::addFramebufferPair(const PairParams &params) {
    rhi::RenderDevice *device = params.worker->device;
    Workload &workload = *params.workload;
    const FramebufferPair &pair = workload.framebufferPairs[params.pairIndex];
    RenderFramebufferStorage &storage = *params.framebufferStorage;
    const float2 scale = {params.resolutionScale.x, params.resolutionScale.y};
    const float k = params.extendedOriginWeight;

    // 1-2. The entry, its constants and its two framebuffer sets.
    entryCount++;
    // Slots are created on first need and reused afterwards, so everything below must rewrite
    // whatever an earlier use left in the slot.
    while (entries.size() < entryCount) {
        FramebufferEntry entry;
        rhi::RenderBufferDesc desc;
        desc.size = 256;
        desc.heapType = rhi::RenderHeapType::UPLOAD;
        desc.flags = rhi::RenderBufferFlag::CONSTANT;
        entry.paramsBuffer = device->createBuffer(desc);
        entry.depthReadSet = std::make_unique<RasterFramebufferDescriptorSet>(device);
        entry.depthWriteSet = std::make_unique<RasterFramebufferDescriptorSet>(device);
        entries.push_back(std::move(entry));
    }
    // Taken only after the growth loop, since adding entries could move them and leave the
    // reference dangling.
    FramebufferEntry &entry = entries[entryCount - 1];
    FramebufferParams fbParams;
    // The resolution goes to the shaders in console pixels: a 1280 wide target at scale 4 gives
    // 320.
    fbParams.resolution[0] = float(params.targetWidth) / scale.x;
    fbParams.resolution[1] = float(params.targetHeight) / scale.y;
    fbParams.resolutionScale[0] = scale.x;
    fbParams.resolutionScale[1] = scale.y;
    fbParams.horizontalMisalignment = params.horizontalMisalignment;
    std::memcpy(entry.paramsBuffer->map(), &fbParams, sizeof(fbParams));
    entry.paramsBuffer->unmap();
    const RenderTarget *color = storage.colorTarget;
    const RenderTarget *depth = storage.depthTarget;
    // A depth-only pair still needs something bound at the colour slot, hence the dummy.
    const rhi::RenderTexture *colorTexture = color != nullptr ? color->getResolvedTexture() : dummyColorTexture.get();
    const rhi::RenderTextureView *colorView = color != nullptr ? color->getResolvedTextureView() : dummyColorView.get();
    for (RasterFramebufferDescriptorSet *set : {entry.depthReadSet.get(), entry.depthWriteSet.get()}) {
        set->setBuffer(set->FbParams, entry.paramsBuffer.get(), sizeof(FramebufferParams), nullptr);
        set->setTexture(set->gColor, colorTexture, Layout::SHADER_READ, colorView);
    }
    // The two sets differ only here. A depth texture can't be sampled while the same pass writes
    // it, so the depth-writing set binds a dummy and the read set the real depth.
    entry.depthReadSet->setTexture(entry.depthReadSet->gBackgroundDepth, depth->texture.get(), Layout::DEPTH_READ,
                                   depth->textureView.get());
    entry.depthWriteSet->setTexture(entry.depthWriteSet->gBackgroundDepth, dummyDepthTexture.get(), Layout::DEPTH_READ,
                                    dummyDepthView.get());

    // 3. The ubershader's layout and noise pipelines.
    const RasterShaderUber *uber = params.rasterShaderCache->getUberShader();
    // These are borrowed pointers, valid only while the cache's ubershader lives.
    rasterPipelineLayout = uber->pipelineLayout.get();
    postBlendNoiseAddPipeline = uber->postBlendNoiseAddPipeline.get();
    postBlendNoiseSubtractPipeline = uber->postBlendNoiseSubtractPipeline.get();
    postBlendNoiseNegativePipeline = uber->postBlendNoiseNegativePipeline.get();

    // 4. Vertex and index views over the workload's buffers.
    const uint32_t n = uint32_t(workload.worldIndices.size());
    // Bytes per vertex for positions, texture coordinates and colours; the rectangle streams below
    // share them. 100 vertices make views of 1600, 800 and 1600 bytes. The views are members, so
    // they describe the workload of the latest call.
    const uint32_t strides[3] = {16, 8, 16};
    for (uint32_t i = 0; i < 3; i++) {
        triangleVertexViews[i] = {workload.processBuffers[i].buffer.get(), n * strides[i]};
    }
    faceIndexView = {workload.gpuBuffer(Destination::FaceIndices).gpuBuffer.get(),
                     uint32_t(workload.faceIndices.size() * 4), rhi::RenderFormat::R32_UINT};
    // Four values per position: 24 stored values are 6 vertices.
    const uint32_t m = uint32_t(workload.rectPositions.size() / 4);
    const Destination rectStreams[3] = {Destination::RectPositions, Destination::RectTexcoords, Destination::RectColors};
    for (uint32_t i = 0; i < 3; i++) {
        rectVertexViews[i] = {workload.gpuBuffer(rectStreams[i]).gpuBuffer.get(), m * strides[i]};
    }
    const ProcessBuffer &testZ = workload.processBuffers[6];
    testZIndexBuffer = testZ.buffer.get();
    // Covers the whole buffer rather than a count, because the number of filtered indices is only
    // added up in the loop below.
    testZIndexView = {testZIndexBuffer, uint32_t(testZ.capacity), rhi::RenderFormat::R32_UINT};

    // 5.
    entry.groups.clear();
    entry.groupOrder.clear();
    // Only the address is kept, so the storage must outlive the entry's use.
    entry.framebufferStorage = &storage;

    // 6. Aspect: a pair whose scissor has the console's shape is widened to
    // the output's.
    const float r = float(pair.scissorRect.width(false, true)) / float(pair.scissorRect.height(false, true)) /
                    params.sourceAspectRatio;
    // A 320x240 scissor with a 4:3 source gives r = 1; for a 16:9 output aspectScale is then 4/3.
    // A 64x64 scissor gives 0.75 and stays at 1. A zero height gives infinity or NaN, which fails
    // the comparison and also ends at 1.
    const float aspectScale = std::fabs(r - 1.0f) < 0.1f ? params.targetAspectRatio / params.sourceAspectRatio : 1.0f;
    const float W = float(params.fbWidth) * scale.x;
    const float Wy = float(params.fbWidth) * scale.y;
    const float H = float(params.targetHeight);
    entry.viewport = {0.0f, 0.0f, W, H, 0.0f, 1.0f};
    // The margin on each side of the unwidened picture. At width 320 with scales 4 and 3, W is
    // 1280 and Wy 960, so extra is 160.
    const float extra = W / 2.0f - Wy / 2.0f;
    const float misalignment = params.horizontalMisalignment;

    // 7-9.
    std::vector<uint32_t> group;
    uint32_t filteredIndexCount = 0;
    // Holds the position in instances of the open depth-test instance, or UINT32_MAX when none is
    // open. It's an index because appending can move the elements.
    uint32_t openTestZ = UINT32_MAX;
    uint32_t taken = 0;
    for (uint32_t p = 0; p < pair.projectionCount && taken < params.maxDrawCalls; p++) {
        const Projection &projection = pair.projections[p];
        // Skipped projections add no instances and don't count towards maxDrawCalls.
        if (projection.scissorRect.isNull()) {
            continue;
        }
        RenderInstance base;
        base.screenScale = {1.0f, 1.0f};
        // Clip space is 2 units wide, so 1/W and 1/H shift by half a target pixel.
        base.screenOffset = {1.0f / W, -1.0f / H};
        float D = 1.0f / aspectScale;
        const bool indexed = projection.usesIndexedTriangles();
        rhi::RenderViewport pv;
        if (indexed) {
            const uint32_t t = projection.transformIndex;
            const RSPViewport &v = workload.rspViewports[t];
            int16_t ratios[4];
            // Four clip ratios are stored per viewport: transform 2 reads elements 8 to 11.
            std::copy_n(workload.viewportClipRatios.begin() + 4 * t, 4, ratios);
            const uint16_t origin = workload.viewportValues[t];
            const FixedRect viewportRect = v.getClipRatioRect(ratios);
            const FixedRect clip = viewportRect.intersection(projection.scissorRect);
            // An unanchored viewport that spans the pair's scissor and is wider than tall is taken
            // as the full scene and fills the widened output; others keep the console's
            // proportions.
            const bool covers = origin == NoOrigin && !clip.isEmpty() && clip.ulx <= pair.scissorRect.ulx &&
                                clip.lrx >= pair.scissorRect.lrx && clip.width(true, true) > clip.height(true, true);
            if (covers) {
                D = 1.0f;
            } else {
                base.screenScale.x = Wy / W;
                if (hasOrigin(origin)) {
                    // With W 1280, extra 160 and k = 1, origin 0 gives -0.25, which moves a
                    // picture scaled to 0.75 flush left; 512 gives 0 and 1024 gives +0.25, flush
                    // right. At k = 0 it stays centred. The half-pixel shift is added again
                    // because this replaces the base offset.
                    base.screenOffset.x =
                        (float(origin) * extra / 512.0f * k + (1.0f - k) * extra - extra) / (W / 2.0f) + 1.0f / W;
                }
            }
            // Set only for indexed projections, and read only by their scissor clamp.
            pv = fixedRectToViewport(viewportRect, scale, params.fbWidth, D, k, 0.0f, origin, origin);
        }

        for (uint32_t d = 0; d < projection.drawCallCount && taken < params.maxDrawCalls; d++, taken++) {
            const DrawCall &c = projection.drawCalls[d];
            renderIndices.push_back({c.uid, c.faceIndicesStart, c.tileIndex, c.tileCount, c.highlightColor});
            RenderInstance instance = base;
            if (c.otherMode.cycleType() == 3) {
                instance.type = InstanceType::Fill;
                // A highlight colour of 0 means none; any other replaces the fill colour, its
                // first channel serving as the depth.
                if (c.highlightColor != 0) {
                    instance.clearColor = unpackRGBA8(c.highlightColor);
                    instance.clearDepth = instance.clearColor[0];
                } else if (color == nullptr) {
                    // Without a colour target the fill is a depth clear, and the low 16 bits of
                    // the fill colour are the encoded depth.
                    instance.clearDepth = decodeN64Depth(uint16_t(c.fillColor & 0xFFFF));
                } else if (pair.colorSiz == 3) {
                    instance.clearColor = unpackRGBA8(c.fillColor);
                } else {
                    instance.clearColor = unpackRGBA5551Coverage(uint16_t(c.fillColor & 0xFFFF), shaderLibrary->usesHDR);
                }
                // A fill across the whole scissor must cover the widened output too, so it's
                // neither squeezed nor misaligned.
                const bool across = reachesAcross(c.rect, pair.scissorRect);
                instance.clearRect = fixedRectToScissor(c.rect, scale, params.fbWidth, across ? 1.0f : 1.0f / aspectScale,
                                                        k, across ? 0 : int32_t(misalignment), c.rectLeftOrigin,
                                                        c.rectRightOrigin);
            } else if (c.vertexTestZ == 1) {
                instance.type = InstanceType::VertexTestZ;
                instance.testZ.resolutionScale[0] = scale.x;
                instance.testZ.resolutionScale[1] = scale.y;
                instance.testZ.vertexIndex = c.testZVertexIndex;
                // Skips the three indices of this call's own triangle. indexCount starts at 0 and
                // grows with each indexed draw until the group closes: draws of 10 and 5 triangles
                // bring it to 45, and the second starts 30 indices after the first.
                instance.testZ.srcIndexStart = c.faceIndicesStart + 3;
                instance.testZ.dstIndexStart = filteredIndexCount;
                instance.testZ.indexCount = 0;
                openTestZ = uint32_t(instances.size());
            } else if (c.vertexTestZ == 2) {
                instance.type = InstanceType::None;
                openTestZ = UINT32_MAX;
            } else {
                instance.shaderDescription = c.renderParams;
                const RasterShader *specialized =
                    params.ubershadersOnly ? nullptr : params.rasterShaderCache->getSpecializedShader(c.renderParams);
                const DepthState depthMode = depthState(c.renderParams);
                // Falls back to the ubershader's pipeline for this depth state while no
                // specialized one is available.
                instance.pipeline = specialized != nullptr && specialized->pipeline != nullptr
                                        ? specialized->pipeline.get()
                                        : uber->getPipeline(depthMode.test, depthMode.write, depthMode.coverageAdd);
                instance.triangleCount = c.triangleCount;
                const bool groupOpen = openTestZ != UINT32_MAX;
                instance.flags = groupOpen ? UseTestZIndices : 0;
                float squeeze = 1.0f;
                float drawMisalignment = 0.0f;
                if (indexed) {
                    instance.type = InstanceType::Triangles;
                    instance.start = groupOpen ? filteredIndexCount : c.faceIndicesStart;
                    squeeze = D;
                } else if (projection.type == Projection::Rectangle) {
                    instance.type = InstanceType::Rectangles;
                    instance.start = c.rectVertexStart;
                    bool fromTileCopy = false;
                    for (uint32_t t = 0; t < c.tileCount && c.tileIndex + t < workload.drawTiles.size(); t++) {
                        fromTileCopy = fromTileCopy || workload.drawTiles[c.tileIndex + t].fromTileCopy != 0;
                    }
                    const bool unanchored = !hasOrigin(c.rectLeftOrigin) && !hasOrigin(c.rectRightOrigin) &&
                                            reachesAcross(c.rect, pair.scissorRect);
                    // Aspect mode 2 always squeezes and mode 1 always stretches. Otherwise a
                    // rectangle stretches if a tile comes from a tile copy, or if it's unanchored
                    // and spans the scissor.
                    if ((fromTileCopy || unanchored || c.rectAspectMode == 1) && c.rectAspectMode != 2) {
                        squeeze = 1.0f;
                    } else {
                        squeeze = 1.0f / aspectScale;
                        drawMisalignment = misalignment;
                    }
                    const rhi::RenderViewport rv = fixedRectToViewport(c.rect, scale, params.fbWidth, squeeze, k,
                                                                       drawMisalignment, c.rectLeftOrigin,
                                                                       c.rectRightOrigin);
                    // Maps a full-screen quad onto the viewport. With W 1280, a viewport at x 0
                    // and 320 wide gives scale 0.25 and offset -0.75, so it covers -1 to -0.5. The
                    // vertical terms are reversed because clip space points up.
                    instance.screenScale = {rv.width / W, rv.height / H};
                    instance.screenOffset = {(rv.width / 2.0f + rv.x - W / 2.0f) / (W / 2.0f) + 1.0f / W,
                                             (H / 2.0f - (rv.height / 2.0f + rv.y)) / (H / 2.0f) - 1.0f / H};
                    if (params.postBlendNoise) {
                        // Needs dither mode 2 with both depth compare and depth update off. The
                        // negative flag follows its own setting, whether or not noise is set.
                        const bool noise = ((c.renderParams.omH >> 6) & 3) == 2 && !depthMode.update &&
                                           (c.renderParams.omL & 0x10) == 0;
                        instance.flags |= (noise ? PostBlendNoise : 0) |
                                          (params.postBlendNoiseNegative ? PostBlendNoiseNegative : 0);
                    }
                } else {
                    instance.type = InstanceType::RawTriangles;
                    instance.start = c.rectVertexStart;
                    squeeze = 1.0f / aspectScale;
                }
                // Overrides the scissor alone; the rectangle's own placement was fixed above.
                if (c.scissorAspectMode == 1) {
                    squeeze = 1.0f;
                    drawMisalignment = 0.0f;
                } else if (c.scissorAspectMode == 2) {
                    squeeze = 1.0f / aspectScale;
                    drawMisalignment = misalignment;
                }
                instance.scissor = fixedRectToScissor(c.scissorRect, scale, params.fbWidth, squeeze, k,
                                                      int32_t(drawMisalignment), c.scissorLeftOrigin,
                                                      c.scissorRightOrigin);
                if (indexed) {
                    instance.scissor = clampScissorToViewport(pv, instance.scissor);
                    if (groupOpen) {
                        // The group's instance was appended earlier, so its count is patched here,
                        // and filteredIndexCount moves on to the next draw's start.
                        instances[openTestZ].testZ.indexCount += 3 * c.triangleCount;
                        filteredIndexCount += 3 * c.triangleCount;
                    }
                }
            }
            // Must come before the append, while the size still equals the new instance's
            // position.
            group.push_back(uint32_t(instances.size()));
            instances.push_back(instance);
        }
    }

    // 10.
    if (!group.empty()) {
        entry.groupOrder.push_back(uint32_t(entry.groups.size()));
        entry.groups.push_back(std::move(group));
    }
}

}  // namespace DLR
