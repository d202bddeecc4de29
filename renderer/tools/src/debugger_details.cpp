// Everything the renderer recorded for one draw call, as the debugger shows
// it under the call's header.
#include <imgui.h>

#include <algorithm>

#include "dlr/display_lists/debugger_state.h"
#include "dlr/display_lists/draw_call_key.h"
#include "dlr/display_lists/mode_text.h"
#include "dlr/frame/draw_attributes.h"
#include "dlr/framebuffers/color_conversions.h"
#include "dlr/framebuffers/framebuffer_manager.h"
#include "dlr/textures/texture_cache.h"

namespace DLR {

namespace {

// Draws one recorded draw call as Dear ImGui text, tree nodes and buttons, rebuilding everything
// from the workload on each call and storing no copy of it. Control enters at drawCallDetails,
// which checks its three indices, fetches the call and then walks from its attributes and geometry
// through its loads and tiles to its render modes and colors. A draw call holds start positions
// and counts into the workload's flat arrays, and the helpers resolve these through a lookup that
// gives null when the requested run does not fit. Callers decide what null means: stop the list,
// skip the row or show a default value. A pending focus, shared by the load and tile loops,
// decides which of their nodes are open.
template <typename T>
const T *at(const std::vector<T> &values, uint64_t index, uint64_t count = 1) {
    // The whole run of count values has to fit, not just its first one. With 9 floats stored,
    // index 6 and count 3 end at 9 and pass, while index 9 would end at 12 and gives null. The sum
    // is 64-bit, so 32-bit indices widened by the callers cannot wrap past the test.
    return index + count <= values.size() ? &values[index] : nullptr;
}

// A node forced open exactly at the highlighted index while a focus is
// pending; that one scrolls to the top of the region.
bool focusedTreeNode(bool focusPending, int64_t index, int32_t highlighted, const char *id, const char *format,
                     uint32_t number) {
    // A negative highlighted value matches no entry, because the callers pass indices of zero or
    // more. While a focus is pending, that closes every node of the list.
    const bool focused = focusPending && index == highlighted;
    if (focusPending) {
        // Set only while a focus is pending, since it overrides what the user opened or closed by
        // hand. The siblings get false, so they collapse around the focused node.
        ImGui::SetNextItemOpen(focused);
    }
    // The id is kept apart from the label, so a different number in the label does not reset the
    // node's open state.
    const bool open = ImGui::TreeNode(id, format, number);
    if (focused) {
        // Has to come after TreeNode, because the scroll target is taken from the item just laid
        // out; 0.0 puts it at the top edge.
        ImGui::SetScrollHereY(0.0f);
    }
    // When this is true the caller has to call TreePop, and when it is false it must not.
    return open;
}

// The raw values count quarters of a texel, so each is shown as stored and then multiplied by
// 0.25: a raw 124 reads 31.00.
void tileCoordinates(const TileDescriptor &tile) {
    ImGui::Text("Upper left S %u (%0.2f)", unsigned(tile.uls), tile.uls * 0.25f);
    ImGui::Text("Upper left T %u (%0.2f)", unsigned(tile.ult), tile.ult * 0.25f);
    ImGui::Text("Lower right S %u (%0.2f)", unsigned(tile.lrs), tile.lrs * 0.25f);
    ImGui::Text("Lower right T %u (%0.2f)", unsigned(tile.lrt), tile.lrt * 0.25f);
}

// Used for the tile of a load operation and for the tile a call samples, so a line added here
// shows up in both places.
void tileLayout(const TileDescriptor &tile) {
    drawImageFormat("Color format:", tile.fmt);
    drawPixelSize("Pixel size:", tile.siz);
    ImGui::Text("Line %u", unsigned(tile.line));
    ImGui::Text("TMEM %u", unsigned(tile.tmem));
    ImGui::Text("Palette %u", unsigned(tile.palette));
}

void tileAddressing(const TileDescriptor &tile) {
    drawTileAddressing("Addressing S", tile.cms);
    drawTileAddressing("Addressing T", tile.cmt);
    ImGui::Text("Mask S %u", unsigned(tile.masks));
    ImGui::Text("Mask T %u", unsigned(tile.maskt));
    ImGui::Text("Shift S %u", unsigned(tile.shifts));
    ImGui::Text("Shift T %u", unsigned(tile.shiftt));
    tileCoordinates(tile);
}

void loadOperationContent(const LoadOperation &load) {
    ImGui::TextUnformatted("Texture");
    ImGui::Indent();
    ImGui::Text("Address: 0x%08X", load.texture.address);
    drawImageFormat("Color format:", load.texture.fmt);
    drawPixelSize("Pixel size:", load.texture.siz);
    ImGui::Text("Width: %u", unsigned(load.texture.width));
    ImGui::Unindent();

    ImGui::TextUnformatted("Tile");
    ImGui::Indent();
    tileAddressing(load.tile);
    tileLayout(load.tile);
    ImGui::Unindent();

    ImGui::TextUnformatted("Operation");
    ImGui::Indent();
    ImGui::TextUnformatted("Type:");
    // Indexed directly by load.type, so the order of the strings has to follow the values of the
    // load types.
    static constexpr const char *Kinds[] = {"Tile", "Block", "TLUT"};
    // A type outside the table leaves "Type:" without a name and skips the coordinates, whose
    // meaning depends on the type.
    if (load.type < std::size(Kinds)) {
        ImGui::SameLine();
        ImGui::TextUnformatted(Kinds[load.type]);
        ImGui::Text("Tile #%u", unsigned(load.tileIndex));
        ImGui::Text("Upper left S %u (%0.2f)", unsigned(load.uls), load.uls * 0.25f);
        ImGui::Text("Upper left T %u (%0.2f)", unsigned(load.ult), load.ult * 0.25f);
        ImGui::Text("Lower right S %u (%0.2f)", unsigned(load.lrs), load.lrs * 0.25f);
        // A block load keeps DXT, its per-line step, in the field that otherwise holds the lower
        // right T, so it is printed raw and not scaled by 0.25.
        if (load.type == LoadOperation::Block) {
            ImGui::Text("DXT %u", unsigned(load.lrt));
        } else {
            ImGui::Text("Lower right T %u (%0.2f)", unsigned(load.lrt), load.lrt * 0.25f);
        }
    }
    ImGui::Unindent();
}

// Used for the lowest and the highest matrix index of a call. A missing address reads as 0 and a
// missing group or transform as a default-constructed one, so zeros here can also mean that
// nothing was recorded.
void matrixGroupLines(const char *prefix, const Workload &w, uint16_t matrix) {
    const std::string label = std::string(prefix) + " matrix";
    const uint32_t *segmented = at(w.worldMatrixSegmentedAddresses, matrix);
    const uint32_t *physical = at(w.worldMatrixAddresses, matrix);
    ImGui::Text("%s segmented address: 0x%08X", label.c_str(), segmented != nullptr ? *segmented : 0u);
    ImGui::Text("%s physical address: 0x%08X", label.c_str(), physical != nullptr ? *physical : 0u);
    const uint32_t *groupIndex = at(w.worldGroupIndices, matrix);
    // Two steps: the matrix index gives a group index, and that gives the group. Either lookup can
    // fail, and the second is tried only after the first succeeded.
    const TransformGroup *group = groupIndex != nullptr ? at(w.transformGroups, *groupIndex) : nullptr;
    DebuggerInspector::transformGroupLine((label + " group:").c_str(),
                                          group != nullptr ? *group : TransformGroup());
    const float4x4 *transform = at(w.worldTransforms, matrix);
    DebuggerInspector::matrixLines((label + ":").c_str(), transform != nullptr ? *transform : float4x4());
}

void vertexContents(const Workload &w, const DrawCall &call) {
    // Three indices per triangle: a start of 30 with 2 triangles covers 30 to 35. The 64-bit sum
    // keeps a large start or count from wrapping to a small end.
    const uint64_t end = uint64_t(call.faceIndicesStart) + 3ull * call.triangleCount;
    for (uint64_t m = call.faceIndicesStart; m < end; m++) {
        const uint32_t *index = at(w.faceIndices, m);
        // Past the end of the index array every later position is missing too, so the list stops
        // here.
        if (index == nullptr) {
            break;
        }
        const uint32_t i = *index;
        // Each array has its own stride per vertex. Vertex 5 reads position floats 15 to 17,
        // texture coordinate floats 10 and 11, and normal/color bytes 20 to 23.
        const float *pos = at(w.posFloats, 3ull * i, 3);
        const float *tc = at(w.tcFloats, 2ull * i, 2);
        const uint8_t *nc = at(w.normColBytes, 4ull * i, 4);
        const float4 *tf = at(w.posTransformed, i);
        const float4 *scr = at(w.posScreen, i);
        const uint16_t *viewProj = at(w.viewProjIndices, i), *world = at(w.worldIndices, i);
        const uint16_t *fog = at(w.fogIndices, i), *light = at(w.lightIndices, i), *lookAt = at(w.lookAtIndices, i);
        const uint8_t *lights = at(w.lightCounts, i);
        if (pos == nullptr || tc == nullptr || nc == nullptr || tf == nullptr || scr == nullptr || viewProj == nullptr ||
            world == nullptr || fog == nullptr || light == nullptr || lookAt == nullptr || lights == nullptr) {
            // Indices need not ascend, so one vertex without complete data says nothing about the
            // next; only its row is left out.
            continue;
        }
        // The number after # is the position in the index array, and INDEX is the vertex it refers
        // to. LIGHT shows the light index, then the light count.
        ImGui::Text("#%u: INDEX %u POS %0.2f %0.2f %0.2f TC %0.2f %0.2f NORM/COL %u %u %u %u VIEWPROJ %u WORLD %u "
                    "FOG %u LIGHT %u/%u LOOKAT %u POS_TF %0.2f %0.2f %0.2f %0.2f POS_SCR %0.2f %0.2f %0.4f",
                    unsigned(m), i, pos[0], pos[1], pos[2], tc[0], tc[1], unsigned(nc[0]), unsigned(nc[1]),
                    unsigned(nc[2]), unsigned(nc[3]), unsigned(*viewProj), unsigned(*world), unsigned(*fog),
                    unsigned(*light), unsigned(*lights), unsigned(*lookAt), tf->x, tf->y, tf->z, tf->w, scr->x,
                    scr->y, scr->z);
    }
}

// These vertices lie one after another without an index array. With a start of 6 and one triangle,
// m runs from 6 to 8, and vertex 6 reads position and color floats 24 to 27 and texture
// coordinates 12 and 13.
void triangleContents(const Workload &w, const DrawCall &call) {
    const uint64_t end = uint64_t(call.rectVertexStart) + 3ull * call.triangleCount;
    for (uint64_t m = call.rectVertexStart; m < end; m++) {
        const float *pos = at(w.rectPositions, 4 * m, 4);
        const float *tc = at(w.rectTexcoords, 2 * m, 2);
        const float *col = at(w.rectColors, 4 * m, 4);
        if (pos == nullptr || tc == nullptr || col == nullptr) {
            // Unlike in the indexed list, the offsets only grow with m, so once one array has run
            // out no later row can be complete.
            break;
        }
        ImGui::Text("#%u: POS %0.3f %0.3f %0.3f %0.3f TC %0.3f %0.3f COL %0.3f %0.3f %0.3f %0.3f", unsigned(m),
                    pos[0], pos[1], pos[2], pos[3], tc[0], tc[1], col[0], col[1], col[2], col[3]);
    }
}

void colorLine(const char *label, const float4 &c) {
    ImGui::Text("%s: %f %f %f %f", label, c.x, c.y, c.z, c.w);
}

}  // namespace

void DebuggerInspector::transformGroupLine(const char *label, const TransformGroup &group) {
    ImGui::TextUnformatted(label);
    ImGui::Indent();
    ImGui::TextUnformatted(group.toString().c_str());
    ImGui::Unindent();
}

void DebuggerInspector::matrixLines(const char *label, const float4x4 &matrix) {
    ImGui::TextUnformatted(label);
    ImGui::Indent();
    for (const float4 &row : matrix.rows) {
        ImGui::Text("%f %f %f %f", row.x, row.y, row.z, row.w);
    }
    ImGui::Unindent();
}

// The two reference parameters are written only when the button is pressed. createPreset is never
// set to false here, so clearing it is up to the caller.
void DebuggerInspector::drawCallDetails(const Workload &w, uint32_t pairIndex, uint32_t projectionIndex,
                                        uint32_t callIndex, const FramebufferManager &framebufferManager,
                                        TextureCache &textureCache, DrawCallKey &newPresetKey, bool &createPreset) {
    // The order matters: each test relies on the one before it to make its own vector access
    // valid. A stale selection draws nothing.
    if (pairIndex >= w.framebufferPairs.size() ||
        projectionIndex >= w.framebufferPairs[pairIndex].projections.size() ||
        callIndex >= w.framebufferPairs[pairIndex].projections[projectionIndex].drawCalls.size()) {
        return;
    }
    const FramebufferPair &pair = w.framebufferPairs[pairIndex];
    const Projection &projection = pair.projections[projectionIndex];
    const DrawCall &call = projection.drawCalls[callIndex];

    if (ImGui::Button("Create draw call mod")) {
        newPresetKey = DrawCallKey(call, w.drawTiles);
        createPreset = true;
    }

    if (call.status != 0) {
        ImGui::TextUnformatted("Draw Attributes Changed");
        ImGui::Indent();
        // Bit n of the status stands for attribute n, so a status of 5 lists attributes 0 and 2.
        // Bits from 28 up print no name.
        for (uint32_t a = 0; a < 28; a++) {
            if ((call.status >> a) & 1) {
                ImGui::TextUnformatted(drawAttributeName(a));
            }
        }
        ImGui::Unindent();
    }

    if (projection.type == Projection::Rectangle) {
        ImGui::NewLine();
        const FixedRect &r = call.rect;
        // Raw corners first, then the same values in whole pixels: 40 reads 10.00.
        ImGui::Text("Rect: %d %d %d %d (%0.2f %0.2f %0.2f %0.2f)", r.ulx, r.uly, r.lrx, r.lry, r.ulx * 0.25f,
                    r.uly * 0.25f, r.lrx * 0.25f, r.lry * 0.25f);
        // The steps have ten fraction bits, so 1024 reads 1.000000. The casts show the raw value
        // as its unsigned 32-bit pattern: -1024 prints as 4294966272, with -1.000000 beside it.
        ImGui::Text("Dsdx: %u (%0.6f)", uint32_t(int32_t(call.rectDsdx)), call.rectDsdx / 1024.0f);
        ImGui::Text("Dtdy: %u (%0.6f)", uint32_t(int32_t(call.rectDtdy)), call.rectDtdy / 1024.0f);
    }

    ImGui::NewLine();
    ImGui::Text("Triangle count: %u", call.triangleCount);

    // Selects which vertex arrays the call's triangles are read from. Model matrices belong to the
    // indexed path only.
    if (projection.usesIndexedTriangles()) {
        ImGui::Text("Face Indices Start: %u", call.faceIndicesStart);
        if (ImGui::TreeNode("Vertex contents")) {
            vertexContents(w, call);
            ImGui::TreePop();
        }
        if (ImGui::TreeNode("Min/Max model matrix", "Min/Max model matrix: %u/%u", unsigned(call.minWorldMatrix),
                            unsigned(call.maxWorldMatrix))) {
            matrixGroupLines("Min", w, call.minWorldMatrix);
            matrixGroupLines("Max", w, call.maxWorldMatrix);
            ImGui::TreePop();
        }
        ImGui::NewLine();
    } else if (ImGui::TreeNode("Triangle contents")) {
        triangleContents(w, call);
        ImGui::TreePop();
    }

    for (int32_t m = 0; m < call.loadCount; m++) {
        const int64_t index = int64_t(call.loadIndex) + m;
        // A negative index is rejected before the cast, which would otherwise turn it into a huge
        // unsigned one.
        const LoadOperation *load = index >= 0 ? at(w.loadOperations, uint64_t(index)) : nullptr;
        if (load == nullptr) {
            break;
        }
        // All these nodes share one id string, so the loop counter is what tells them apart. The
        // break above comes before the push, which keeps PushID and PopID balanced.
        ImGui::PushID(m);
        // Focus compares the index in the whole workload, while the label counts within the call:
        // with a loadIndex of 12, highlighting 14 opens the node labelled #2.
        if (focusedTreeNode(focusPending, index, highlightedLoadOperation, "Load operation", "Load operation #%d:",
                            uint32_t(m))) {
            ImGui::Indent();
            loadOperationContent(*load);
            ImGui::Unindent();
            ImGui::TreePop();
        }
        ImGui::PopID();
    }

    for (uint32_t m = 0; m < call.tileCount; m++) {
        const uint64_t index = uint64_t(call.tileIndex) + m;
        const DrawTile *tile = at(w.drawTiles, index);
        if (tile == nullptr) {
            break;
        }
        ImGui::PushID(int(m));
        if (focusedTreeNode(focusPending, int64_t(index), highlightedTile, "Texture tile", "Texture tile #%d:", m)) {
            ImGui::Indent();
            tileAddressing(tile->tile);
            tileLayout(tile->tile);
            ImGui::Text("Sample Width %u", unsigned(tile->sampleWidth));
            ImGui::Text("Sample Height %u", unsigned(tile->sampleHeight));
            // The range is shown only when it is ordered on both axes; an inverted one is left
            // out.
            if (tile->minTexcoord[0] <= tile->maxTexcoord[0] && tile->minTexcoord[1] <= tile->maxTexcoord[1]) {
                ImGui::Text("Min Texcoord: %d %d", tile->minTexcoord[0], tile->minTexcoord[1]);
                ImGui::Text("Max Texcoord: %d %d", tile->maxTexcoord[0], tile->maxTexcoord[1]);
            }
            // The same tileCopyId field serves both branches: here it is the key of a tile copy,
            // below it is what the replacement panel gets.
            if (tile->fromTileCopy != 0) {
                const auto found = framebufferManager.tileCopies.find(tile->tileCopyId);
                // A workload can name a copy that the manager does not hold; the tile then shows
                // no copy details.
                if (found != framebufferManager.tileCopies.end()) {
                    const TileCopy &copy = found->second;
                    if (ImGui::TreeNode("Tile Copy", "Tile Copy ID %llu", (unsigned long long)tile->tileCopyId)) {
                        ImGui::Text("Address %u / 0x%X", copy.address, copy.address);
                        ImGui::Text("Left %u", copy.left);
                        ImGui::Text("Top %u", copy.top);
                        ImGui::Text("Width %u", copy.width);
                        ImGui::Text("Height %u", copy.height);
                        ImGui::TreePop();
                    }
                }
            } else {
                const bool copyCycle = call.otherMode.cycleType() == 2;
                // The filter sits in bits 12 and 13 of the high mode word, and zero means point
                // sampling. An H of 0x2000 gives 2, so the shift is Auto unless the call runs in
                // copy cycle.
                const bool pointFilter = ((call.otherMode.H >> 12) & 3) == 0;
                textureReplacementPanel(textureCache, tile->tileCopyId,
                                        copyCycle || pointFilter ? ReplacementShift::None : ReplacementShift::Auto);
            }
            dumpTileButtons(*tile, call, w, textureCache);
            // Only a warning: the dump buttons above are drawn either way.
            if (tile->exceedsTMEM != 0) {
                ImGui::TextUnformatted(
                    "Tile parameters are misconfigured. A replacement texture can't be dumped accurately to PNG.");
            }
            ImGui::Unindent();
            ImGui::TreePop();
        }
        ImGui::PopID();
    }

    // The low half of the 64-bit combiner is the first word and the high half the second:
    // 0x0000000200000001 gives w0 = 1 and w1 = 2.
    const auto w0 = uint32_t(call.colorCombiner), w1 = uint32_t(call.colorCombiner >> 32);
    if (ImGui::TreeNode("Combine", "Combine: %u %u", w0, w1)) {
        // Both cycles are printed whatever the call's cycle type, so the second formula may not
        // take part in the drawing.
        for (uint32_t cycle = 0; cycle < 2; cycle++) {
            ImGui::Text("Cycle #%u:", cycle);
            ImGui::Indent();
            ImGui::Text("Color: %s", colorCombinerFormula(w0, w1, cycle).c_str());
            ImGui::Text("Alpha: %s", alphaCombinerFormula(w0, w1, cycle).c_str());
            ImGui::Unindent();
        }
        ImGui::TreePop();
    }
    if (ImGui::TreeNode("Other mode low", "Other mode low: %u", call.otherMode.L)) {
        // Describing the low word takes the high word as well, so both are passed.
        drawTextLines(otherModeLowLines(call.otherMode.L, call.otherMode.H));
        ImGui::TreePop();
    }
    if (ImGui::TreeNode("Other mode high", "Other mode high: %u", call.otherMode.H)) {
        drawTextLines(otherModeHighLines(call.otherMode.H));
        ImGui::TreePop();
    }
    if (ImGui::TreeNode("Geometry mode", "Geometry mode: %u", call.geometryMode)) {
        // The masks for culling both faces and for smooth shading are taken from the call, so
        // their bits are not fixed here.
        drawTextLines(geometryModeLines(call.geometryMode, call.cullBothMask, call.smoothShadingMask));
        ImGui::TreePop();
    }

    const RDPParams &p = call.rdpParams;
    colorLine("Prim color", p.primColor);
    ImGui::Text("Prim LOD (Frac/Min): %f %f", p.primLOD[0], p.primLOD[1]);
    ImGui::Text("Prim depth (Z/DZ): %f %f", p.primDepth[0], p.primDepth[1]);
    colorLine("Env color", p.envColor);
    colorLine("Fog color", p.fogColor);
    // The fill color is read in the format of the pair's color image: size 3 means 32-bit RGBA8,
    // and other sizes use the low 16 bits as RGBA5551. In the second case 0xFFFF0001 unpacks
    // 0x0001, black with alpha set.
    colorLine("Fill color", pair.colorSiz == 3 ? unpackRGBA8(call.fillColor)
                                               : unpackRGBA5551(uint16_t(call.fillColor & 0xFFFF)));
    colorLine("Blend color", p.blendColor);
    ImGui::Text("Convert K: %d %d %d %d %d %d", p.convertK[0], p.convertK[1], p.convertK[2], p.convertK[3],
                p.convertK[4], p.convertK[5]);
    ImGui::Text("Key center: %f %f %f", p.keyCenter[0], p.keyCenter[1], p.keyCenter[2]);
    ImGui::Text("Key scale: %f %f %f", p.keyScale[0], p.keyScale[1], p.keyScale[2]);
    const FixedRect &s = call.scissorRect;
    // Printed raw, unlike the rectangle above: 1280 here corresponds to 320.00 there.
    ImGui::Text("Scissor: %d %d %d %d", s.ulx, s.uly, s.lrx, s.lry);
    ImGui::Text("Scissor Mode: %u", unsigned(call.scissorMode));

    dumpShaderButtons(call);
}

}  // namespace DLR
