/*
 * Collects what display lists draw into a workload and describes the parts of its arrays that
 * still have to be uploaded. A workload holds framebuffer pairs, a pair holds projections and a
 * projection holds draw calls; a call added to a pair goes to its last projection, so that
 * projection must exist first. Projections and draw calls are counted apart from their vectors,
 * which lets a reset reuse slots and storage. For uploads, updateDataRanges comes first, then
 * drawDataUploads, then markDataUploaded, after which the next round carries just what was
 * appended since.
 */
#include "dlr/frame/frame_records.h"

#include <algorithm>
#include <cmath>

namespace DLR {

namespace {

using Format = rhi::RenderFormat;
namespace Flag = rhi::RenderBufferFlag;

// Works because 256 is a power of two: 1 gives 256, 256 stays 256 and 0 stays 0.
uint64_t roundUp256(uint64_t n) {
    return (n + 255) & ~uint64_t(255);
}

// round(v), saturated to the int32 range; NaN gives 0.
int32_t saturatedRound(float v) {
    // Done in double because a float cannot hold 2147483647 exactly; the upper clamp would round
    // up to 2147483648 and overflow the cast.
    const double r = std::round(double(v));
    if (std::isnan(r)) {
        return 0;
    }
    return int32_t(std::clamp(r, -2147483648.0, 2147483647.0));
}

}  // namespace

// The count, not records.size(), tells how many lights are live. The vector grows only when the
// count passes it, so older slots are overwritten first.
void LightList::push(const LightRecord &light) {
    count++;
    if (records.size() < count) {
        records.resize(count);
    }
    records[count - 1] = light;
}

namespace {

float lightColor(const uint8_t (&light)[16], int channel) {
    return float(light[channel]) / 255.0f;
}

}  // namespace

// Merges lights that share a direction into one entry. Each colour is weighted by its own squared
// length, so bright lights dominate the average that estimateLight later forms as colorSum /
// weight. Pure red (1, 0, 0) has weight 1 and white has weight 3; together they give (4, 3, 3) / 4
// = (1, 0.75, 0.75).
void LightAccumulator::addDirectionalLight(const uint8_t (&light)[16]) {
    const float r = lightColor(light, 0), g = lightColor(light, 1), b = lightColor(light, 2);
    const float w = r * r + g * g + b * b;
    // Direction bytes are signed: 127 becomes 1.0 and 0x81 becomes -1.0.
    const float4 direction(float(int8_t(light[8])) / 127.0f, float(int8_t(light[9])) / 127.0f,
                           float(int8_t(light[10])) / 127.0f, 0.0f);
    for (DirectionalLight &entry : directionalLights) {
        // Exact float comparison is enough here, since equal direction bytes give equal quotients.
        if (entry.direction.x == direction.x && entry.direction.y == direction.y && entry.direction.z == direction.z) {
            entry.colorSum.x += w * r;
            entry.colorSum.y += w * g;
            entry.colorSum.z += w * b;
            entry.weight += w;
            return;
        }
    }
    directionalLights.push_back({direction, float4(w * r, w * g, w * b, 0.0f), w});
}

void LightAccumulator::addLight(const uint8_t (&light)[16], bool positional) {
    if (!positional) {
        addDirectionalLight(light);
    }
}

void LightAccumulator::addAmbientLight(const uint8_t (&light)[16]) {
    ambientSum.x += lightColor(light, 0);
    ambientSum.y += lightColor(light, 1);
    ambientSum.z += lightColor(light, 2);
    ambientCount++;
}

void LightAccumulator::reset() {
    directionalLights.clear();
    pointLights.clear();
    ambientSum = float4();
    ambientCount = 0;
}

// Builds one light from the directional entry with the greatest weight, or from a fixed direction
// and warm colour when there is none. The ambient sum plays no part.
LightRecord LightAccumulator::estimateLight(float intensity, float distance) const {
    const DirectionalLight *best = nullptr;
    for (const DirectionalLight &entry : directionalLights) {
        // Black lights have weight 0 and are passed over, which also keeps the divisions by weight
        // below away from zero. On a tie the earlier entry wins.
        if (entry.weight > 0.0f && (best == nullptr || entry.weight > best->weight)) {
            best = &entry;
        }
    }
    float d[3] = {0.5f, 1.0f, 0.0f};
    float c[3] = {0.8f, 0.7f, 0.6f};
    if (best != nullptr) {
        d[0] = best->direction.x;
        d[1] = best->direction.y;
        d[2] = best->direction.z;
        c[0] = best->colorSum.x / best->weight;
        c[1] = best->colorSum.y / best->weight;
        c[2] = best->colorSum.z / best->weight;
    }
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    LightRecord light;
    for (int i = 0; i < 3; i++) {
        // The position lies at the given distance from the origin along the direction, while the
        // stored direction keeps its original length. The fallback (0.5, 1, 0) at distance 1000
        // gives a position of about (447, 894, 0).
        light.position[i] = d[i] / length * distance;
        light.direction[i] = d[i];
        light.color[i] = c[i] * intensity;
        light.secondColor[i] = c[i] * intensity * 0.5f;
    }
    light.attenuation = 1e11f;
    light.range = distance * 0.01f;
    light.factors[0] = light.factors[1] = 1.0f;
    light.word16 = 0;
    light.word17 = 1.0f;
    light.word18 = 0;
    light.word19 = 1;
    return light;
}

// Gives the clip rectangle in quarter pixels. With translate 160, scale 160 and horizontal ratios
// 1 and -1, the edges are 160 - 160 = 0 and 160 + 160 = 320, stored as 0 and 1280.
FixedRect RSPViewport::getClipRatioRect(const int16_t (&ratios)[4]) const {
    const float *s = scale;
    const float *t = translate;
    auto edge = [](float v) { return saturatedRound(v * 4.0f); };
    const int32_t x1 = edge(t[0] - float(ratios[0]) * s[0]);
    const int32_t y1 = edge(t[1] - float(ratios[1]) * s[1]);
    const int32_t x2 = edge(t[0] - float(ratios[2]) * s[0]);
    const int32_t y2 = edge(t[1] - float(ratios[3]) * s[1]);
    // A negative scale or swapped ratios exchange the two edges, so they are sorted before the
    // rectangle is built.
    return FixedRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// Leaves the drawCalls vector as it is; with the count at 0 its old elements are stale slots that
// addDrawCall overwrites.
void Projection::reset() {
    type = None;
    transformIndex = 0;
    drawCallCount = 0;
    lights.reset();
    lightAccumulator.reset();
    ownLightCount = NoLightCount;
    scissorRect.reset();
    flag = 0;
}

// Stores the call in the next slot and widens the projection's scissor bounds to take in the
// call's own, unless that is null.
void Projection::addDrawCall(const DrawCall &call) {
    drawCallCount++;
    if (drawCalls.size() < drawCallCount) {
        drawCalls.resize(drawCallCount);
    }
    drawCalls[drawCallCount - 1] = call;
    if (!call.scissorRect.isNull()) {
        scissorRect.merge(call.scissorRect);
    }
}

// Clears what was gathered from draws but leaves the colour and depth image fields alone;
// addFramebufferPair assigns those right after calling this. Old projections stay in the vector as
// reusable slots.
void FramebufferPair::reset() {
    flags = 0;
    displayListAddress = 0;
    displayListCounter = 0;
    projectionCount = 0;
    drawCallCount = 0;
    depthRead = 0;
    depthWrite = 0;
    resetsTrackedRanges = 0;
    // Starts set because addDrawCall can only clear it: the first call that is not a fill
    // rectangle turns it off until the next reset.
    fillOnly = 1;
    needsEarlierPairs = 0;
    for (uint32_t &count : ditherCounts) {
        count = 0;
    }
    scissorRect.reset();
    drawColorArea.reset();
    drawDepthArea.reset();
    flushReason = FlushReason::None;
    discardedFramebuffers.clear();
    startOperations.clear();
    endOperations.clear();
}

// Opens a projection and returns its index. Growing the vector can move the projections, so keep
// the index rather than a reference across calls.
uint32_t FramebufferPair::addProjection(uint32_t transformIndex, uint32_t type) {
    projectionCount++;
    if (projections.size() < projectionCount) {
        projections.resize(projectionCount);
    }
    Projection &projection = projections[projectionCount - 1];
    // The slot may still hold a projection from before the pair's last reset.
    projection.reset();
    projection.type = type;
    projection.transformIndex = transformIndex;
    return projectionCount - 1;
}

// Compares with the last projection only; an equal one further back does not count, and an empty
// pair matches nothing.
bool FramebufferPair::matchesLastProjection(uint32_t transformIndex, uint32_t type) const {
    if (projectionCount == 0) {
        return false;
    }
    const Projection &last = projections[projectionCount - 1];
    return last.transformIndex == transformIndex && last.type == type;
}

// Needs at least one projection: with a count of 0 the index would wrap around. Besides storing
// the call, it keeps the pair's summary up to date, where the depth flags stay set once any call
// sets them.
void FramebufferPair::addDrawCall(const DrawCall &call) {
    Projection &projection = projections[projectionCount - 1];
    projection.addDrawCall(call);
    depthRead |= (call.otherMode.L & 0x10) != 0;
    depthWrite |= (call.otherMode.L & 0x20) != 0;
    fillOnly = fillOnly && projection.type == Projection::Rectangle && call.otherMode.cycleType() == 3;
    drawCallCount++;
    // The two-bit dither field gives an index from 0 to 3, so this counts the draws per dither
    // pattern.
    ditherCounts[(call.otherMode.H >> 6) & 3]++;
}

// Returns false only for a pair whose single draw is a rectangle that paints the blend colour over
// what is there. For example, a one-cycle rectangle with otherMode.L = 0x0C844000 has force blend
// set and selectors a = 3, m = 2, b = 1, so the pair is rejected. A second draw of any kind makes
// it a candidate again.
bool FramebufferPair::isPresentationCandidate() const {
    if (drawCallCount != 1) {
        return true;
    }
    // A blender cycle that reads A = 0, M = blend colour, B = memory alpha.
    auto paintsBlendColor = [](uint32_t L, int cycle) {
        // In each selector pair the first cycle's bits sit two above the second cycle's.
        const uint32_t a = (L >> (cycle == 0 ? 26 : 24)) & 3;
        const uint32_t m = (L >> (cycle == 0 ? 22 : 20)) & 3;
        const uint32_t b = (L >> (cycle == 0 ? 18 : 16)) & 3;
        return a == 3 && m == 2 && b == 1;
    };
    for (uint32_t p = 0; p < projectionCount; p++) {
        const Projection &projection = projections[p];
        if (projection.type != Projection::Rectangle || projection.drawCallCount == 0) {
            continue;
        }
        // The pair has one draw in total, so the first call of a projection that is not empty is
        // that draw.
        const DrawCall &call = projection.drawCalls[0];
        const bool forceBlend = (call.otherMode.L & 0x4000) != 0;
        const uint32_t cycleType = call.otherMode.cycleType();
        bool paints = false;
        if (cycleType == 1) {
            // In two-cycle mode the first blender cycle counts without force blend, but the second
            // needs it.
            paints = paintsBlendColor(call.otherMode.L, 0) || (forceBlend && paintsBlendColor(call.otherMode.L, 1));
        } else if (cycleType == 0) {
            paints = forceBlend && paintsBlendColor(call.otherMode.L, 0);
        }
        if (paints) {
            return false;
        }
    }
    return true;
}

const char *flushReasonText(FramebufferPair::FlushReason reason) {
    using R = FramebufferPair::FlushReason;
    switch (reason) {
        case R::SamplingFromColorImage: return "The next framebuffer pair samples from this color image.";
        case R::SamplingFromDepthImage: return "The next framebuffer pair samples from this depth image.";
        case R::ColorImageChanged: return "The color image was changed.";
        case R::DepthImageChanged: return "The depth image was changed.";
        case R::ProcessedAllDisplayLists: return "All display lists were processed.";
        default: return "No valid reason provided.";
    }
}

// A new workload needs the index 0 defaults too, so it goes through the same reset as a reused
// one.
Workload::Workload() {
    reset();
}

// The id is set last because reset zeroes it.
void Workload::begin(uint64_t frameId) {
    reset();
    id = frameId;
}

// Returns the workload to its starting state: arrays emptied, then entry 0 of the viewport,
// transform and group arrays filled with defaults. Anything appended later therefore starts at
// index 1, and index 0 is valid before the display list loads a matrix or viewport. The process
// buffers themselves are kept for reuse.
void Workload::reset() {
    scale = 1.0f;
    id = 0;
    framebufferPairCount = 0;
    submittedPairCount = 0;
    drawCallCounter = 0;
    testZIndexCount = 0;
    workloadId = 0;
    presentId = 0;
    paused = false;
    ditherNoiseStrength = 1.0f;
    gameRate = 0;
    viewRect = uint2();
    accumulatedVertexCount = 0;
    warnings.clear();
    drawCallRanges.clear();
    callGroups.clear();
    loadOperations.clear();
    sceneLights.clear();
    transformIdMap.clear();
    unmatchedTransforms.clear();

    changePool.reset();
    ramSnapshot.clear();
    transformIndexByAddress.clear();
    transformsByAddress.clear();

    // Slot 0 exists although the pair count is 0; the first addFramebufferPair takes it over.
    framebufferPairs.resize(1);
    framebufferPairs[0].reset();

    posFloats.clear();
    velFloats.clear();
    tcFloats.clear();
    tcVelFloats.clear();
    normColBytes.clear();
    viewProjIndices.clear();
    worldIndices.clear();
    fogIndices.clear();
    lightIndices.clear();
    lightCounts.clear();
    lookAtIndices.clear();
    faceIndices.clear();
    modifyPosUints.clear();
    posTransformed.clear();
    posScreen.clear();
    rdpParams.clear();
    materials.clear();
    renderParams.clear();
    for (auto *transforms : {&viewTransforms, &projTransforms, &viewProjTransforms, &interpolatedViewTransforms,
                             &interpolatedProjTransforms, &interpolatedViewProjTransforms, &prevViewTransforms,
                             &prevProjTransforms, &prevViewProjTransforms, &worldTransforms, &prevWorldTransforms,
                             &invTWorldTransforms, &interpolatedWorldTransforms}) {
        transforms->clear();
    }
    rdpTiles.clear();
    interpolatedRdpTiles.clear();
    gpuTiles.clear();
    drawTiles.clear();
    rspViewports.clear();
    viewportClipRatios.clear();
    viewportValues.clear();
    rspFog.clear();
    rspLights.clear();
    rspLookAt.clear();
    interpolatedRspLookAt.clear();
    rectPositions.clear();
    rectTexcoords.clear();
    rectColors.clear();
    transformGroups.clear();
    // These arrays run alongside the defaults pushed below, so they also begin with an entry, and
    // its value 0 refers to the default group and to no address.
    for (auto *indices : {&worldGroupIndices, &transformGroupIndices, &worldMatrixSegmentedAddresses,
                          &worldMatrixAddresses, &worldVertexStarts}) {
        indices->clear();
        indices->push_back(0);
    }

    // The defaults every transform index 0 refers to.
    RSPViewport viewport;
    viewport.scale[0] = viewport.scale[1] = viewport.scale[2] = 1.0f;
    rspViewports.push_back(viewport);
    // Four ratios belong to each viewport, in the order getClipRatioRect reads them.
    viewportClipRatios.insert(viewportClipRatios.end(), {1, 1, -1, -1});
    viewportValues.push_back(0);
    viewTransforms.push_back(float4x4::identity());
    projTransforms.push_back(float4x4::identity());
    viewProjTransforms.push_back(float4x4::identity());
    worldTransforms.push_back(float4x4::identity());
    transformGroups.push_back(TransformGroup::defaults());

    // The arrays start over, so the upload ranges must as well; a leftover begin would skip the
    // new elements below it.
    dataRanges = {};
    for (uint32_t i = 0; i < 6; i++) {
        processBuffers[i].processed = 0;
    }
}

// Starts a pair for the given colour and depth images. If the last pair is still empty it is
// overwritten, so switching images several times without drawing leaves one pair. Returns true
// when the pair count grew and false when the last pair was reused. Growth can move the pairs and
// invalidate references to them.
bool Workload::addFramebufferPair(uint32_t colorAddress, uint8_t colorFormat, uint8_t colorSiz, uint16_t colorWidth,
                                  uint32_t depthAddress) {
    // The count is tested first, so the last pair is not looked up when there is none.
    const bool append = framebufferPairCount == 0 || !framebufferPairs[framebufferPairCount - 1].isEmpty();
    if (append) {
        framebufferPairCount++;
        if (framebufferPairs.size() < framebufferPairCount) {
            framebufferPairs.resize(framebufferPairCount);
        }
    }
    FramebufferPair &pair = framebufferPairs[framebufferPairCount - 1];
    pair.reset();
    pair.colorAddress = colorAddress;
    pair.colorFormat = colorFormat;
    pair.colorSiz = colorSiz;
    pair.colorWidth = colorWidth;
    pair.depthAddress = depthAddress;
    return append;
}

// Moves the end of each range to the current array size, in elements rather than bytes, and leaves
// begin where the last upload stopped. If 300 position floats were uploaded and 60 more appended,
// the range becomes 300 to 360. The list must keep the order of the range indices.
void Workload::updateDataRanges() {
    const size_t counts[DataRangeCount] = {
        posFloats.size(), velFloats.size(), tcFloats.size(), tcVelFloats.size(), normColBytes.size(),
        viewProjIndices.size(), worldIndices.size(), fogIndices.size(), lightIndices.size(), lightCounts.size(),
        lookAtIndices.size(), faceIndices.size(), modifyPosUints.size(), rdpParams.size(), materials.size(),
        renderParams.size(), viewProjTransforms.size(), worldTransforms.size(), rdpTiles.size(), gpuTiles.size(),
        drawTiles.size(), rspViewports.size(), rspFog.size(), rspLights.size(), rspLookAt.size(),
        0 /* load operations */, rectPositions.size(), rectTexcoords.size(), rectColors.size(),
    };
    for (uint32_t i = 0; i < DataRangeCount; i++) {
        dataRanges[i].end = counts[i];
    }
}

// Describes one upload per row for the arrays listed here; materials, transforms, GPU tiles and
// draw tiles have ranges but no row. The descriptions point straight into the vectors, so nothing
// may be appended or cleared until they have been used.
std::vector<DrawDataUpload> Workload::drawDataUploads(bool raytracing) const {
    const auto formatted = Flag::FORMATTED;
    const auto formattedStorage = Flag::FORMATTED | Flag::STORAGE;
    const uint32_t indexUsage = Flag::INDEX | Flag::STORAGE | (raytracing ? Flag::ACCELERATION_STRUCTURE_INPUT : 0u);
    struct Row {
        DrawData array;
        const void *data;
        uint32_t stride;
        uint32_t usage;
        Format first, second;
    };
    // Row order matters: the row number becomes the destination, so the targets given to
    // toBufferUploads must follow it. Strides are bytes per element, and the two formats are the
    // typed views, with UNKNOWN for none.
    const Row rows[UploadCount] = {
        {DrawData::PosFloats, posFloats.data(), 4, formatted, Format::R32_FLOAT, Format::UNKNOWN},
        {DrawData::VelFloats, velFloats.data(), 4, formatted, Format::R32_FLOAT, Format::UNKNOWN},
        {DrawData::TcFloats, tcFloats.data(), 4, formatted, Format::R32_FLOAT, Format::UNKNOWN},
        {DrawData::TcVelFloats, tcVelFloats.data(), 4, formatted, Format::R32_FLOAT, Format::UNKNOWN},
        {DrawData::NormColBytes, normColBytes.data(), 1, formattedStorage, Format::R8_UINT, Format::R8_SINT},
        {DrawData::ViewProjIndices, viewProjIndices.data(), 2, formattedStorage, Format::R16_UINT, Format::UNKNOWN},
        {DrawData::WorldIndices, worldIndices.data(), 2, formattedStorage, Format::R16_UINT, Format::UNKNOWN},
        {DrawData::FogIndices, fogIndices.data(), 2, formattedStorage, Format::R16_UINT, Format::UNKNOWN},
        {DrawData::LightIndices, lightIndices.data(), 2, formattedStorage, Format::R16_UINT, Format::UNKNOWN},
        {DrawData::LightCounts, lightCounts.data(), 1, formattedStorage, Format::R8_UINT, Format::UNKNOWN},
        {DrawData::LookAtIndices, lookAtIndices.data(), 2, formattedStorage, Format::R16_UINT, Format::UNKNOWN},
        {DrawData::FaceIndices, faceIndices.data(), 4, indexUsage, Format::UNKNOWN, Format::UNKNOWN},
        {DrawData::ModifyPosUints, modifyPosUints.data(), 4, formatted, Format::R32_UINT, Format::UNKNOWN},
        {DrawData::RdpParams, rdpParams.data(), sizeof(RDPParams), Flag::STORAGE, Format::UNKNOWN, Format::UNKNOWN},
        {DrawData::RenderParams, renderParams.data(), sizeof(ShaderDescription), Flag::STORAGE, Format::UNKNOWN,
         Format::UNKNOWN},
        {DrawData::RdpTiles, rdpTiles.data(), sizeof(RDPTile), Flag::STORAGE, Format::UNKNOWN, Format::UNKNOWN},
        {DrawData::RspViewports, rspViewports.data(), sizeof(RSPViewport), Flag::STORAGE, Format::UNKNOWN, Format::UNKNOWN},
        {DrawData::RspFog, rspFog.data(), sizeof(RSPFog), Flag::STORAGE, Format::UNKNOWN, Format::UNKNOWN},
        {DrawData::RspLights, rspLights.data(), sizeof(RSPLight), Flag::STORAGE, Format::UNKNOWN, Format::UNKNOWN},
        {DrawData::RspLookAt, rspLookAt.data(), sizeof(RSPLookAt), Flag::STORAGE, Format::UNKNOWN, Format::UNKNOWN},
        {DrawData::RectPositions, rectPositions.data(), 4, Flag::VERTEX, Format::UNKNOWN, Format::UNKNOWN},
        {DrawData::RectTexcoords, rectTexcoords.data(), 4, Flag::VERTEX, Format::UNKNOWN, Format::UNKNOWN},
        {DrawData::RectColors, rectColors.data(), 4, Flag::VERTEX, Format::UNKNOWN, Format::UNKNOWN},
    };
    std::vector<DrawDataUpload> uploads;
    uploads.reserve(UploadCount);
    for (uint32_t i = 0; i < UploadCount; i++) {
        const Row &row = rows[i];
        DrawDataUpload upload;
        upload.array = row.array;
        upload.data = row.data;
        // Ranges are only as fresh as the last updateDataRanges call, while data points to the
        // start of the array, not to the start of the range.
        upload.range = dataRange(row.array);
        upload.stride = row.stride;
        upload.usage = row.usage;
        upload.viewFormats[0] = row.first;
        upload.viewFormats[1] = row.second;
        upload.destination = i;
        uploads.push_back(upload);
    }
    return uploads;
}

// Makes the GPU buffers for processed vertices large enough for the current vertex count, which is
// the size of worldIndices, and for the test-Z indices. Buffers that are large enough are kept
// together with their progress.
void Workload::ensureProcessBuffers(rhi::RenderDevice *device) {
    const uint64_t n = worldIndices.size();
    // Screen positions, screen texture coordinates, colours; world positions,
    // normals and velocities; test-Z indices.
    const uint64_t needs[ProcessBufferCount] = {16 * n, 8 * n, 16 * n, 16 * n, 16 * n, 16 * n, 4 * uint64_t(testZIndexCount)};
    const bool raytracing = device->getCapabilities().raytracing;
    for (uint32_t i = 0; i < ProcessBufferCount; i++) {
        ProcessBuffer &process = processBuffers[i];
        if (process.buffer != nullptr && process.capacity >= needs[i]) {
            continue;
        }
        // Vulkan has no empty buffers.
        if (needs[i] == 0) {
            // A slot that has never been needed stays without a buffer.
            continue;
        }
        rhi::RenderBufferDesc desc;
        // Half as much again is reserved so that slow growth does not recreate the buffer each
        // time. For 1000 vertices at 16 bytes, 16000 becomes 24000 and then 24064, enough for 1504
        // vertices.
        desc.size = roundUp256(needs[i] * 3 / 2);
        desc.heapType = rhi::RenderHeapType::DEFAULT;
        desc.flags = Flag::STORAGE | Flag::UNORDERED_ACCESS;
        // The three screen-space buffers are also bound as vertex buffers, world positions can
        // feed acceleration structures, and the test-Z buffer is an index buffer.
        if (i < 3) {
            desc.flags |= Flag::VERTEX;
        } else if (i == 3 && raytracing) {
            desc.flags |= Flag::ACCELERATION_STRUCTURE_INPUT;
        } else if (i == 6) {
            desc.flags |= Flag::INDEX;
        }
        process.buffer = device->createBuffer(desc);
        process.capacity = desc.size;
        // The new buffer holds none of the earlier results, so processing must start again from
        // the first vertex.
        process.processed = 0;
    }
}

// Empties each range by moving begin up to end. Call it only after the uploads have been built,
// since an emptied range would leave its new elements out.
void Workload::markDataUploaded() {
    for (DataRange &range : dataRanges) {
        range.begin = range.end;
    }
}

// Restarts the screen positions, texture coordinates and colours from the first vertex without
// giving up their buffers.
void Workload::resetVertexProcessRanges() {
    for (uint32_t i = 0; i < 3; i++) {
        processBuffers[i].processed = 0;
    }
}

// Does the same for world positions, normals and velocities, so either set can be redone without
// the other.
void Workload::resetWorldProcessRanges() {
    for (uint32_t i = 3; i < 6; i++) {
        processBuffers[i].processed = 0;
    }
}

}  // namespace DLR
