/*
 * Marks and labels the parts of a captured workload for a debugger view. Calls are addressed by
 * nested indices (framebuffer pair, projection, draw call), and an index out of range leaves the
 * workload unchanged or falls back to a default label. The highlight functions turn sampler counts
 * and transform groups into packed half-transparent colours.
 */
#include "dlr/display_lists/debugger_state.h"

#include <algorithm>

#include "dlr/display_lists/transform_math.h"
#include "dlr/framebuffers/color_conversions.h"

namespace DLR {

const uint32_t HighlightColors::Hovered = packRGBA8(float4(1.0f, 0.0f, 1.0f, 0.5f));
const uint32_t HighlightColors::AllNativeSamplers = packRGBA8(float4(0.25f, 0.75f, 0.25f, 0.5f));
const uint32_t HighlightColors::SomeNativeSamplers = packRGBA8(float4(0.25f, 0.25f, 0.75f, 0.5f));
const uint32_t HighlightColors::NoNativeSamplers = packRGBA8(float4(0.75f, 0.25f, 0.25f, 0.5f));
const uint32_t HighlightColors::NoTiles = packRGBA8(float4(0.25f, 0.25f, 0.25f, 0.5f));
const uint32_t HighlightColors::GroupZero = packRGBA8(float4(0.25f, 0.25f, 0.25f, 0.5f));

DebuggerInspector::DebuggerInspector() : fileDialogResults(std::make_shared<FileDialogResults>()) {}

// Each index is checked before the level it selects is entered, because the next count is read
// from that level. The colour is stored in the workload's own draw call.
void DebuggerInspector::highlightDrawCall(Workload &workload, const CallIndices &indices) const {
    if (indices.framebufferPairIndex >= pairCount(workload)) {
        return;
    }
    FramebufferPair &pair = workload.framebufferPairs[indices.framebufferPairIndex];
    if (indices.projectionIndex >= projectionCount(pair)) {
        return;
    }
    Projection &projection = pair.projections[indices.projectionIndex];
    if (indices.drawCallIndex >= callCount(projection)) {
        return;
    }
    projection.drawCalls[indices.drawCallIndex].highlightColor = HighlightColors::Hovered;
}

std::string DebuggerInspector::framebufferPairLabel(uint32_t pairIndex) {
    return "Framebuffers #" + std::to_string(pairIndex);
}

std::string DebuggerInspector::projectionLabel(const Workload &workload, uint32_t pairIndex, uint32_t projectionIndex) {
    static constexpr const char *TypeNames[] = {"Unknown", "Perspective", "Orthographic", "Rectangle", "Triangle"};
    uint32_t type = 0;
    if (pairIndex < workload.framebufferPairs.size() &&
        projectionIndex < workload.framebufferPairs[pairIndex].projections.size()) {
        type = workload.framebufferPairs[pairIndex].projections[projectionIndex].type;
    }
    // A type beyond the five names falls back to "Unknown", as does a pair or projection out of
    // range, whose type stays 0.
    const char *name = type < std::size(TypeNames) ? TypeNames[type] : TypeNames[0];
    return std::string(name) + " #" + std::to_string(projectionIndex);
}

// With 2 tiles, 2 native samplers give the All colour, 1 gives Some and 0 gives No. Zero tiles
// must be tested first, since 0 >= 0 would count as All.
uint32_t nativeSamplerHighlight(uint32_t nativeCount, uint32_t tileCount) {
    if (tileCount == 0) {
        return HighlightColors::NoTiles;
    }
    if (nativeCount >= tileCount) {
        return HighlightColors::AllNativeSamplers;
    }
    return nativeCount > 0 ? HighlightColors::SomeNativeSamplers : HighlightColors::NoNativeSamplers;
}

uint32_t transformGroupHighlight(uint32_t groupId, uint16_t minWorldMatrix) {
    if (groupId == 0) {
        return HighlightColors::GroupZero;
    }
    // Group id 0xFFFFFFFF means no group, so the world matrix index seeds the colour instead.
    const bool ungrouped = groupId == 0xFFFFFFFFu;
    uint32_t state = ungrouped ? uint32_t(minWorldMatrix) : groupId;
    const float r1 = randomFloat(state);
    const float r2 = randomFloat(state);
    if (ungrouped) {
        return packRGBA8(float4(0.0f, 0.25f * r2, 0.25f + 0.75f * r1, 0.5f));
    }
    // Grouped calls have no blue and ungrouped ones no red, which keeps the two kinds apart: a
    // draw of 0.5 gives red or blue 0.625.
    return packRGBA8(float4(0.25f + 0.75f * r2, 0.25f * r1, 0.0f, 0.5f));
}

}  // namespace DLR
