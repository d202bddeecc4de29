// Triangles of the geometry processor: indices into the workload's vertices,
// the draw call's counts and the framebuffer pair's drawn areas.
#include <algorithm>
#include <cmath>

#include "dlr/display_lists/rsp.h"
#include "dlr/display_lists/state.h"
#include "saturate.h"

namespace DLR {

// Turns vertex slots into triangles of the current draw call and tracks which parts of the
// framebuffer they may touch. drawIndexedTri maps slots to workload indices, brings projection and
// draw state up to date, appends the indices and then widens the framebuffer pair's areas. It
// relies on processVertices having filled vertexIndices and the screen positions. The depth test
// commands send single-point triangles down the same path with a special mode set around them.
FixedRect clipRatioRect(const RSPViewport &viewport, const int16_t (&ratios)[4]) {
    return viewport.getClipRatioRect(ratios);
}

// With raw set, a, b and c are workload indices rather than vertex buffer slots.
void RSP::drawIndexedTri(uint32_t a, uint32_t b, uint32_t c, bool raw) {
    const uint32_t gm = geometryMode();
    if ((gm & cullBothMask) == cullBothMask) {
        return;
    }
    // Slots from command bits beyond the buffer draw nothing.
    if (!raw && (a >= VertexCount || b >= VertexCount || c >= VertexCount)) {
        return;
    }
    Workload &w = state->workload();
    uint32_t indices[3] = {a, b, c};
    if (!raw) {
        for (uint32_t &index : indices) {
            const uint32_t slot = index;
            index = vertexIndices[slot];
        }
    }
    for (uint32_t index : indices) {
        if (index >= w.worldIndices.size()) {
            return;  // no such vertex in this workload
        }
    }

    state->rdp->checkFramebufferPair();
    const uint32_t type = getProjectionType();
    // Runs after checkFramebufferPair, since the match is made against the current pair. The flush
    // closes the triangles of the old projection before a new one is added.
    if (!w.framebufferPairs[w.currentFramebufferPairIndex()].matchesLastProjection(viewProjIndex, type)) {
        state->flush();
        addProjection(type);
    }
    DrawCall &call = state->drawCall;
    if (call.textureOn != textureOn || call.textureTile != textureTile || call.textureLevels != textureLevels) {
        call.textureOn = textureOn;
        call.textureTile = textureTile;
        call.textureLevels = textureLevels;
        state->updateDrawStatusAttribute(DrawAttribute::Texture);
    }
    if (state->flushOnStateChange()) {
        state->updateDrawCall();
    }

    const bool frontCulling = (gm & cullBothMask) == cullFrontMask;
    if (frontCulling) {
        // Swapping two corners reverses the winding, so one facing test below serves both cull
        // modes.
        std::swap(indices[0], indices[2]);
    }
    if (!raw) {
        const uint32_t slots[3] = {frontCulling ? c : a, b, frontCulling ? a : c};
        for (uint32_t slot : slots) {
            // Tells modifyVertex that a triangle refers to this vertex, so it must change a copy.
            // Raw indices have no slot to mark.
            usedVertexBits.set(slot);
        }
    }
    for (uint32_t index : indices) {
        state->rdp->updateTileCoordinateBounds(w.tcFloats[size_t(index) * 2], w.tcFloats[size_t(index) * 2 + 1]);
        w.faceIndices.push_back(index);
        call.minWorldMatrix = std::min(call.minWorldMatrix, w.worldIndices[index]);
        call.maxWorldMatrix = std::max(call.maxWorldMatrix, w.worldIndices[index]);
    }

    bool facing = true;
    if ((gm & cullBothMask) != 0) {
        const float4 &p = w.posScreen[indices[0]], &q = w.posScreen[indices[1]], &r = w.posScreen[indices[2]];
        // Points (0,0), (0,10), (10,0) give 100 and face the viewer; the opposite order gives
        // -100. The result limits only the tracked areas, as the indices are already stored.
        const float cross = (q.y - p.y) * (r.x - p.x) - (r.y - p.y) * (q.x - p.x);
        facing = cross >= 0.0f;  // false for NaN
    }
    const FixedRect &scissor = state->rdp->scissorRect();
    if (facing && !scissor.isNull()) {
        FramebufferPair &pair = w.framebufferPairs[w.currentFramebufferPairIndex()];
        pair.scissorRect.merge(scissor);
        FixedRect area;
        for (uint32_t index : indices) {
            const float4 &pos = w.posScreen[index];
            // Areas are in quarter pixels, with the far edges rounded up to whole pixels: x = 10.3
            // gives 41 on the left and 44 on the right.
            area.ulx = std::min(area.ulx, saturatedTrunc(double(pos.x) * 4.0));
            area.uly = std::min(area.uly, saturatedTrunc(double(pos.y) * 4.0));
            area.lrx = std::max(area.lrx, saturatedTrunc(std::ceil(double(pos.x)) * 4.0));
            area.lry = std::max(area.lry, saturatedTrunc(std::ceil(double(pos.y)) * 4.0));
        }
        const FixedRect clip = clipRatioRect(viewportStack[viewportStackSize - 1], clipRatios);
        const FixedRect drawn = clip.intersection(scissor.intersection(area));
        if (!drawn.isNull()) {
            pair.drawColorArea.merge(drawn);
            if ((otherMode().L & 0x20) != 0) {
                pair.drawDepthArea.merge(drawn);
            }
        }
    }
    call.triangleCount++;
}

void RSP::vertexTestZ(uint32_t slot) {
    if (slot >= VertexCount) {
        return;
    }
    vertexTestZMode = 1;
    // The workload index is kept for endVertexTestZ, because the slot may be loaded with another
    // vertex in between.
    vertexTestZIndex = vertexIndices[slot];
    // Announced before and after the triangle, so that the mode applies to this triangle and not
    // to its neighbors.
    state->updateDrawStatusAttribute(DrawAttribute::Extended);
    drawIndexedTri(slot, slot, slot, false);
    vertexTestZMode = 0;
    state->updateDrawStatusAttribute(DrawAttribute::Extended);
}

void RSP::endVertexTestZ() {
    vertexTestZMode = 2;
    state->updateDrawStatusAttribute(DrawAttribute::Extended);
    drawIndexedTri(vertexTestZIndex, vertexTestZIndex, vertexTestZIndex, true);
    vertexTestZMode = 0;
    state->updateDrawStatusAttribute(DrawAttribute::Extended);
}

}  // namespace DLR
