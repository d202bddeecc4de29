// Fill and texture rectangles and raw display-processor triangles: draw calls
// of their own in the current framebuffer pair.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dlr/display_lists/rdp.h"
#include "dlr/display_lists/state.h"
#include "saturate.h"

namespace DLR {

namespace {

bool copyOrFill(const OtherMode &mode) {
    // Cycle types 2 and 3 are the copy and fill modes.
    return mode.cycleType() >= 2;
}

// ((v << 7) + pixels * 4 * step) >> 7, in texels (10.5 to float).
float stepped(int32_t v, int32_t pixels, int32_t step) {
    // v has 5 fraction bits and step has 10. Shifting v by 7 and multiplying the pixels by 4
    // brings both to 12, and the shift back leaves 5. From v 0, 16 pixels at step 0x400 give 65536
    // >> 7 = 512, or 16 texels. The cast to unsigned keeps the left shift defined for a negative
    // v.
    return float((int32_t(uint32_t(v) << 7) + pixels * 4 * step) >> 7) / 32.0f;
}

// Makes the last projection of the pair one of this type at transform 0.
void useProjection(FramebufferPair &pair, uint32_t type) {
    if (!pair.matchesLastProjection(0, type)) {
        pair.addProjection(0, type);
    }
}

}  // namespace

void RDP::checkFramebufferPair() {
    if (!colorImageChanged && !depthImageChanged) {
        return;
    }
    // The order is fixed: the call in progress is flushed while the old pair is still current,
    // that pair is submitted, and then the new one is added. Callers must look up the current pair
    // after this method, not before.
    state->flush();
    state->submitFramebufferPair(colorImageChanged ? FramebufferPair::FlushReason::ColorImageChanged
                                                   : FramebufferPair::FlushReason::DepthImageChanged);
    state->workload().addFramebufferPair(colorImage.address, colorImage.fmt, colorImage.siz, colorImage.width,
                                         depthImageAddress);
    // The flags are cleared last because the flush reason above is chosen from them. They may have
    // been set by a new image or by a load that read from the pair.
    colorImageChanged = false;
    depthImageChanged = false;
    state->updateDrawStatusAttribute(DrawAttribute::FramebufferPair);
}

void RDP::updateTileCoordinateBounds(float s, float t) {
    const DrawCall &call = state->drawCall;
    if (call.tileCount == 0) {
        return;
    }
    Workload &w = state->workload();
    const int32_t ls = saturatedTrunc(s), lt = saturatedTrunc(t);
    // The upper bound is rounded up and the lower one truncated, so a coordinate of 3.25 widens
    // the bounds to 3 and 4.
    const int32_t hs = saturatedTrunc(std::ceil(s)), ht = saturatedTrunc(std::ceil(t));
    // The second condition stops the loop at the end of drawTiles when the call names more tiles
    // than are stored.
    for (uint32_t i = 0; i < call.tileCount && call.tileIndex + i < w.drawTiles.size(); i++) {
        DrawTile &tile = w.drawTiles[call.tileIndex + i];
        tile.minTexcoord[0] = std::min(tile.minTexcoord[0], ls);
        tile.minTexcoord[1] = std::min(tile.minTexcoord[1], lt);
        tile.maxTexcoord[0] = std::max(tile.maxTexcoord[0], hs);
        tile.maxTexcoord[1] = std::max(tile.maxTexcoord[1], ht);
    }
}

void RDP::fillRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) {
    fillRectWithAlign(ulx, uly, lrx, lry, rectAlign);
}

void RDP::fillRectWithAlign(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, const ExtendedAlignment &align) {
    if (lrx < ulx || lry < uly) {
        return;
    }
    if (copyOrFill(otherMode)) {
        // Coordinates are in quarter pixels, and in these modes the lower right pixel belongs to
        // the rectangle. An lrx of 1276, pixel 319, becomes 1279, so that column is covered.
        // drawRect rounds the upper left corner down to match.
        lrx |= 3;
        lry |= 3;
    }
    drawRect(ulx, uly, lrx, lry, 0, 0, 0, 0, false, align);
}

void RDP::texRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t, int16_t dsdx,
                  int16_t dtdy, bool flip) {
    texRectWithAlign(ulx, uly, lrx, lry, tile, s, t, dsdx, dtdy, flip, rectAlign);
}

void RDP::texRectWithAlign(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                           int16_t dsdx, int16_t dtdy, bool flip, const ExtendedAlignment &align) {
    DrawCall &call = state->drawCall;
    // The attribute is marked only when one of the three values changes, so rectangles with the
    // same tile do not force new texture state.
    if (!call.textureOn || call.textureTile != tile || call.textureLevels != 1) {
        call.textureOn = 1;
        call.textureTile = tile;
        call.textureLevels = 1;
        state->updateDrawStatusAttribute(DrawAttribute::Texture);
    }
    if (otherMode.cycleType() == 2) {
        lrx |= 3;
        lry |= 3;
        // In copy mode the horizontal step is given for four pixels, so 0x1000 becomes 0x400, one
        // texel per pixel. dtdy is a step per line and stays.
        dsdx = int16_t(dsdx >> 2);
    }
    drawRect(ulx, uly, lrx, lry, s, t, dsdx, dtdy, flip, align);
}

void RDP::drawRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, int16_t s, int16_t t, int16_t dsdx, int16_t dtdy,
                   bool flip, const ExtendedAlignment &a) {
    if (copyOrFill(otherMode)) {
        ulx &= ~3;
        uly &= ~3;
    }
    ulx += a.ulxOffset;
    uly += a.ulyOffset;
    lrx += a.lrxOffset;
    lry += a.lryOffset;
    const FixedRect &scissor = scissorRect();
    const bool fixLR = state->context.enhancementConfig != nullptr ? state->context.enhancementConfig->rect.fixLRWithScissor
                                                                     : EnhancementConfiguration().rect.fixLRWithScissor;
    if (!scissor.isNull() && fixLR) {
        // An edge within 4 quarter pixels, one pixel, of the scissor is moved onto it: lrx 1276
        // with a scissor of 1280 becomes 1280. The second condition keeps the left edge to the
        // left of the result, and the 64-bit difference cannot overflow.
        if (std::abs(int64_t(scissor.lrx) - lrx) <= 4 && ulx < scissor.lrx) {
            lrx = scissor.lrx;
        }
        if (std::abs(int64_t(scissor.lry) - lry) <= 4 && uly < scissor.lry) {
            lry = scissor.lry;
        }
    }
    const FixedRect rect(applyOrigin(ulx, a.leftOrigin), uly, applyOrigin(lrx, a.rightOrigin), lry);
    // An empty rectangle leaves before the pair is checked, so it neither submits a pair nor
    // flushes a call.
    if (rect.isEmpty()) {
        return;
    }

    checkFramebufferPair();
    // The flush is unconditional because the call holds one rect and one pair of steps; two
    // rectangles cannot share it.
    state->flush();
    Workload &w = state->workload();
    FramebufferPair &pair = w.framebufferPairs[w.currentFramebufferPairIndex()];
    useProjection(pair, Projection::Rectangle);
    FixedRect visible;
    if (!scissor.isNull()) {
        pair.scissorRect.merge(scissor);
        // Only the part inside the scissor counts as drawn. checkLoadOverlapsFramebufferPair tests
        // loads against these areas, so too small an area would hide a read of freshly drawn
        // pixels.
        visible = scissor.intersection(rect);
        if (!visible.isNull()) {
            pair.drawColorArea.merge(visible);
            if ((otherMode.L & 0x20) != 0) {
                pair.drawDepthArea.merge(visible);
            }
        }
    }

    const bool changed = state->flushOnStateChange();
    DrawCall &call = state->drawCall;
    call.minWorldMatrix = 0;
    call.maxWorldMatrix = 0;
    call.rect = rect;
    call.rectDsdx = dsdx;
    call.rectDtdy = dtdy;
    call.rectLeftOrigin = a.leftOrigin;
    call.rectRightOrigin = a.rightOrigin;
    call.rectAspectMode = rectExtensionMode;
    call.scissorAspectMode = scissorExtensionMode;
    // The state is applied after the rectangle fields above are set, so updateDrawCall finds them
    // in place.
    if (changed) {
        state->updateDrawCall();
    }

    // These are two triangles over the whole -1 to 1 square, in the order top left, top right,
    // bottom left, then bottom right, top right, bottom left. The real position is in call.rect.
    static const float quad[6][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, -1}};
    for (const auto &corner : quad) {
        w.rectPositions.insert(w.rectPositions.end(), {corner[0], corner[1], 0.0f, 1.0f});
        w.rectColors.insert(w.rectColors.end(), {0.0f, 0.0f, 0.0f, 0.0f});
    }
    const int32_t width = rect.width(true, true);
    const int32_t height = rect.height(true, true);
    // A top edge that is not on a whole pixel moves t on by one line's step: dtdy 0x400 gives 32 /
    // 32 = 1 texel.
    const float tOff = (uly & 3) != 0 ? float(dtdy >> 5) / 32.0f : 0.0f;
    const float s0 = float(s) / 32.0f;
    const float t0 = float(t) / 32.0f + tOff;
    const float s1 = stepped(s, flip ? height : width, dsdx);
    const float t1 = stepped(t, flip ? width : height, dtdy) + tOff;
    // p belongs to the top right corner and q to the bottom left. With flip, s runs down the
    // rectangle and t across it, so the two trade coordinates. The insert below must follow the
    // corner order of quad.
    float p[2] = {s1, t0}, q[2] = {s0, t1};
    if (flip) {
        p[0] = s0, p[1] = t1, q[0] = s1, q[1] = t0;
    }
    w.rectTexcoords.insert(w.rectTexcoords.end(), {s0, t0, p[0], p[1], q[0], q[1], s1, t1, p[0], p[1], q[0], q[1]});
    call.triangleCount += 2;

    if (scissor.isNull() || scissor.fullyContains(rect)) {
        updateTileCoordinateBounds(s0, t0);
        updateTileCoordinateBounds(s1, t1);
    } else if (!visible.isNull()) {
        // For a clipped rectangle the bounds cover just the visible part, measured in pixels from
        // the rectangle's corner. If 8 columns are cut off at the left, dl is 8 and at step 0x400
        // s starts 8 texels later. With nothing visible the bounds stay unchanged.
        const int32_t dl = visible.left(true) - rect.left(true), dt = visible.top(true) - rect.top(true);
        const int32_t dr = visible.right(true) - rect.left(true), db = visible.bottom(true) - rect.top(true);
        updateTileCoordinateBounds(stepped(s, flip ? dt : dl, dsdx), stepped(t, flip ? dl : dt, dtdy) + tOff);
        updateTileCoordinateBounds(stepped(s, flip ? db : dr, dsdx), stepped(t, flip ? dr : db, dtdy) + tOff);
    }
}

void RDP::drawTriangles(uint32_t count, const float *positions, const float *texcoords, const float *colors, uint8_t tile,
                        uint8_t levelsMinusOne) {
    DrawCall &call = state->drawCall;
    const uint8_t levels = uint8_t(levelsMinusOne + 1);
    if (!call.textureOn || call.textureTile != tile || call.textureLevels != levels) {
        call.textureOn = 1;
        call.textureTile = tile;
        call.textureLevels = levels;
        state->updateDrawStatusAttribute(DrawAttribute::Texture);
    }
    checkFramebufferPair();
    Workload &w = state->workload();
    FramebufferPair &pair = w.framebufferPairs[w.currentFramebufferPairIndex()];
    // Unlike rectangles, raw triangles flush only when the projection type changes, so a run of
    // them can share one draw call.
    if (!pair.matchesLastProjection(0, Projection::Triangle)) {
        state->flush();
        pair.addProjection(0, Projection::Triangle);
    }
    const bool changed = state->flushOnStateChange();
    call.minWorldMatrix = 0;
    call.maxWorldMatrix = 0;
    if (changed) {
        state->updateDrawCall();
    }
    // A triangle takes three vertices of 4 position, 2 texture and 4 colour floats, so the
    // caller's arrays must hold 12, 6 and 12 floats for each triangle. They go into the same
    // arrays as the rectangles, which must grow by the same number of vertices.
    w.rectPositions.insert(w.rectPositions.end(), positions, positions + 12 * size_t(count));
    w.rectTexcoords.insert(w.rectTexcoords.end(), texcoords, texcoords + 6 * size_t(count));
    w.rectColors.insert(w.rectColors.end(), colors, colors + 12 * size_t(count));
    call.triangleCount += count;

    const FixedRect &scissor = scissorRect();
    if (scissor.isNull()) {
        return;
    }
    pair.scissorRect.merge(scissor);
    FixedRect bounds;
    for (uint32_t v = 0; v < 3 * count; v++) {
        const double x = positions[4 * v], y = positions[4 * v + 1];
        // Positions are in pixels and the bounds in quarter pixels. The lower bounds keep the
        // fraction and the upper ones go to the next whole pixel: x 10.3 gives 41 and 44.
        bounds.ulx = std::min(bounds.ulx, saturatedTrunc(x * 4.0));
        bounds.uly = std::min(bounds.uly, saturatedTrunc(y * 4.0));
        bounds.lrx = std::max(bounds.lrx, saturatedTrunc(std::ceil(x) * 4.0));
        bounds.lry = std::max(bounds.lry, saturatedTrunc(std::ceil(y) * 4.0));
    }
    const FixedRect visible = scissor.intersection(bounds);
    if (!visible.isNull()) {
        pair.drawColorArea.merge(visible);
        if ((otherMode.L & 0x20) != 0) {
            pair.drawDepthArea.merge(visible);
        }
    }
}

}  // namespace DLR
