// The debugger window: pause and views, statistics and recolouring, the
// video registers, warnings, the display lists' side tables and the tree of
// framebuffer pairs, projections and draw calls.
#include <SDL_scancode.h>
#include <imgui.h>

#include <cinttypes>
#include <mutex>

#include "dlr/common/records.h"
#include "dlr/display_lists/debugger_state.h"
#include "dlr/display_lists/mode_text.h"
#include "dlr/display_lists/transform_math.h"
#include "dlr/framebuffers/framebuffer_manager.h"
#include "dlr/textures/texture_cache.h"
#include "dlr/display_lists/draw_call_key.h"

namespace DLR {

namespace {

// Dear ImGui 1.86 indexes its key state by the SDL back end's scancodes.
constexpr int PauseKey = SDL_SCANCODE_F4;

using CallIndices = DebuggerInspector::CallIndices;

// What the tree hands on to the details of an open call.
struct CallPanels {
    // These are references to draw's arguments, so the struct must not outlive that call. Writes
    // to newPresetKey and createPreset reach draw's caller directly.
    const FramebufferManager &framebufferManager;
    TextureCache &textureCache;
    DrawCallKey &newPresetKey;
    bool &createPreset;
};

// Bounds-checked access for indices that come from the workload. It gives null past the end, and
// the pointer holds only until the vector is changed.
template <typename T>
const T *at(const std::vector<T> &values, size_t index) {
    return index < values.size() ? &values[index] : nullptr;
}

// Both strings pass through "%s", so a percent sign in them is printed and not read as a format.
void besideText(const char *label, const char *value) {
    ImGui::Text("%s", label);
    ImGui::SameLine();
    ImGui::Text("%s", value);
}

// Every call of the projection takes the hovered-call colour.
void highlightProjection(const DebuggerInspector &debugger, Workload &workload, uint32_t p, uint32_t j) {
    const Projection &projection = workload.framebufferPairs[p].projections[j];
    for (uint32_t c = 0; c < callCount(projection); c++) {
        debugger.highlightDrawCall(workload, {p, j, c});
    }
}

void highlightPair(const DebuggerInspector &debugger, Workload &workload, uint32_t p) {
    for (uint32_t j = 0; j < projectionCount(workload.framebufferPairs[p]); j++) {
        highlightProjection(debugger, workload, p, j);
    }
}

// A range lies within one projection; only the call index advances. With callIndex 5 and callCount
// 3, calls 5, 6 and 7 are coloured.
void highlightRange(const DebuggerInspector &debugger, Workload &workload, const DrawCallRange &range) {
    for (uint32_t c = 0; c < range.callCount; c++) {
        debugger.highlightDrawCall(workload, {range.framebufferPairIndex, range.projectionIndex, range.callIndex + c});
    }
}

// The view colour of a call, or 0.
uint32_t viewColor(const DebuggerInspector &debugger, const Workload &workload, const Projection &projection,
                   const DrawCall &call) {
    // The sampler view comes first, so with both views on the transform groups aren't shown. The
    // result is written to the call even when it is 0, which removes the colour of an earlier
    // frame.
    if (debugger.viewNativeSamplers) {
        uint32_t native = 0;
        for (uint32_t t = 0; t < call.tileCount; t++) {
            // A tile index past the end counts as not native, but the total passed on is still the
            // call's full tileCount.
            const RDPTile *tile = at(workload.rdpTiles, size_t(call.tileIndex) + t);
            native += (tile != nullptr && tile->nativeSampler != 0) ? 1 : 0;
        }
        return nativeSamplerHighlight(native, call.tileCount);
    }
    if (debugger.viewTransformGroups && projection.usesIndexedTriangles()) {
        const uint32_t *groupIndex = at(workload.worldGroupIndices, call.minWorldMatrix);
        // The lookup takes two steps: the call's lowest world matrix gives a group index, and that
        // gives the group. If either is out of range, the call gets no colour.
        const TransformGroup *group = groupIndex != nullptr ? at(workload.transformGroups, *groupIndex) : nullptr;
        if (group != nullptr) {
            return transformGroupHighlight(group->id, call.minWorldMatrix);
        }
    }
    return 0;
}

// The mask keeps the index within the four names, so callers can pass the whole status word. A
// status of 0x311E ends in binary 10 and gives 16_BIT.
const char *viTypeName(uint32_t type) {
    static constexpr const char *Names[] = {"BLANK", "RESERVED", "16_BIT", "TYPE_32_BIT"};
    return Names[type & 3];
}

// The caller shifts the mode down to bit 0, and the mask drops whatever lies above it. A status of
// 0x311E, shifted by 8, is 0x31 and gives index 1, RESAMP_FETCH_IF_NEEDED.
const char *viAntiAliasName(uint32_t mode) {
    static constexpr const char *Names[] = {"RESAMP_ALWAYS_FETCH", "RESAMP_FETCH_IF_NEEDED", "RESAMP_ONLY", "Unknown"};
    return Names[mode & 3];
}

// Splits one packed register, and serves both the burst and the V burst. For 0x03E52239 the lines
// read 57, 34, 5 and 62.
void burstLines(uint32_t value) {
    ImGui::Indent();
    ImGui::Text("H Sync Width: %u", value & 0xFF);
    ImGui::Text("Color Width: %u", (value >> 8) & 0xFF);
    ImGui::Text("V Sync Width: %u", (value >> 16) & 0xF);
    ImGui::Text("Color Start: %u", (value >> 20) & 0x3FF);
    ImGui::Unindent();
}

// first and second are used as format strings, so each must hold exactly one %u. The caller does
// the shifting and masking.
void twoFields(const char *title, const char *first, uint32_t a, const char *second, uint32_t b) {
    ImGui::Text("%s", title);
    ImGui::Indent();
    ImGui::Text(first, a);
    ImGui::Text(second, b);
    ImGui::Unindent();
}

// Both formats need one %f. The low 12 bits are the divisor of the scale and the bits from 16 up
// are the offset in 1024ths: 0x02000200 gives a scale of 2.0 and an offset of 0.5.
void transformLines(const char *title, const char *scale, const char *offset, uint32_t value) {
    ImGui::Text("%s", title);
    ImGui::Indent();
    // A scale field of 0 gives the division's infinity.
    ImGui::Text(scale, 1024.0f / float(value & 0xFFF));
    ImGui::Text(offset, float((value >> 16) & 0xFFF) / 1024.0f);
    ImGui::Unindent();
}

// Shows the registers as read, with packed ones split into their fields. Every Indent must have
// its Unindent, or the rest of the window would be shifted to the right.
void viLines(const VI &vi) {
    ImGui::Indent();
    const uint32_t s = vi.status;
    ImGui::Text("Status:");
    ImGui::Indent();
    besideText("Type:", viTypeName(s));
    ImGui::Text("Gamma Dither Enable: %u", (s >> 2) & 1);
    ImGui::Text("Gamma Correction Enable: %u", (s >> 3) & 1);
    ImGui::Text("Divot Enable: %u", (s >> 4) & 1);
    ImGui::Text("V Bus Clock Enable: %u", (s >> 5) & 1);
    ImGui::Text("Serrate: %u", (s >> 6) & 1);
    ImGui::Text("Test Mode: %u", (s >> 7) & 1);
    besideText("Anti-Aliasing Mode:", viAntiAliasName(s >> 8));
    ImGui::Text("Reserved: %u", (s >> 10) & 1);
    ImGui::Text("Diagnostics: %u", (s >> 11) & 1);
    ImGui::Text("Pixel Advance: %u", (s >> 12) & 0xF);
    ImGui::Text("Dither Filter: %u", (s >> 16) & 1);
    ImGui::Unindent();
    ImGui::Text("Origin: %u / 0x%X", vi.origin, vi.origin);
    ImGui::Text("Width: %u", vi.width);
    ImGui::Text("Intr: %u", vi.intr);
    ImGui::Text("V Current Line: %u", vi.vCurrentLine);
    ImGui::Text("Burst:");
    burstLines(vi.burst);
    ImGui::Text("V Sync: %u", vi.vSync);
    // Here the first value shown lies in the low half of the register, while the leap and region
    // lines below take their first value from the high half. 0x00150C15 shows 3093 and 21.
    twoFields("H Sync:", "H Sync: %u", vi.hSync & 0xFFF, "Leap: %u", (vi.hSync >> 16) & 0x1F);
    twoFields("Leap:", "Leap A: %u", (vi.leap >> 16) & 0xFFF, "Leap B: %u", vi.leap & 0xFFF);
    // Start is in the high half and end in the low half, 10 bits each: 0x006C02EC gives 108 and
    // 748.
    twoFields("H Region:", "H Start: %u", (vi.hRegion >> 16) & 0x3FF, "H End: %u", vi.hRegion & 0x3FF);
    twoFields("V Region:", "V Start: %u", (vi.vRegion >> 16) & 0x3FF, "V End: %u", vi.vRegion & 0x3FF);
    ImGui::Text("V Burst:");
    burstLines(vi.vBurst);
    transformLines("X Transform:", "X Scale: %f", "X Offset: %f", vi.xTransform);
    transformLines("Y Transform:", "Y Scale: %f", "Y Offset: %f", vi.yTransform);
    ImGui::Unindent();
}

// The default also covers values outside the named reasons, so the returned pointer can't be null.
// The strings are literals and need no owner.
const char *flushReasonLine(FramebufferPair::FlushReason reason) {
    switch (reason) {
    case FramebufferPair::FlushReason::SamplingFromColorImage:
        return "The next framebuffer pair samples from this color image.";
    case FramebufferPair::FlushReason::SamplingFromDepthImage:
        return "The next framebuffer pair samples from this depth image.";
    case FramebufferPair::FlushReason::ColorImageChanged:
        return "The color image was changed.";
    case FramebufferPair::FlushReason::DepthImageChanged:
        return "The depth image was changed.";
    case FramebufferPair::FlushReason::ProcessedAllDisplayLists:
        return "All display lists were processed.";
    default:
        return "No valid reason provided.";
    }
}

// The format must hold four %d, filled in the order left, top, right, bottom. The coordinates are
// printed as stored, without any scaling.
void rectLine(const char *format, const FixedRect &rect) {
    ImGui::Text(format, rect.ulx, rect.uly, rect.lrx, rect.lry);
}

// The type decides which member of the operation is read. A new type needs its own case here, or
// it shows as Unknown.
void operationContent(const FramebufferOperation &operation) {
    switch (operation.type) {
    case FramebufferOperation::Type::WriteChanges:
        // Puts the type's name beside the tree node's label, so it must come before any other
        // widget of the open node. The other cases do the same.
        ImGui::SameLine();
        ImGui::Text("WriteChanges");
        ImGui::Text("Address: 0x%08X", operation.writeChanges.address);
        // The cast makes the argument match %llu, since the 64-bit integer types differ between
        // platforms.
        ImGui::Text("Tile ID: %llu", (unsigned long long)operation.writeChanges.changeId);
        break;
    case FramebufferOperation::Type::CreateTileCopy: {
        const FramebufferOperation::CreateTileCopy &copy = operation.createTileCopy;
        ImGui::SameLine();
        ImGui::Text("CreateTileCopy");
        ImGui::Text("Address (Operation): 0x%08X", copy.address);
        ImGui::Text("Tile ID: %llu", (unsigned long long)copy.tileCopyId);
        ImGui::Text("Address (Tile): 0x%08X", copy.readRange.address);
        ImGui::Text("Left: %u", copy.readRange.left);
        ImGui::Text("Top: %u", copy.readRange.top);
        ImGui::Text("Right: %u", copy.readRange.right);
        ImGui::Text("Bottom: %u", copy.readRange.bottom);
        drawPixelSize("Pixel Size:", copy.readRange.siz);
        drawImageFormat("Pixel Format:", copy.readRange.fmt);
        break;
    }
    case FramebufferOperation::Type::ReinterpretTile: {
        const FramebufferOperation::ReinterpretTile &r = operation.reinterpretTile;
        ImGui::SameLine();
        ImGui::Text("ReinterpretTile");
        ImGui::Text("Source Tile ID: %llu", (unsigned long long)r.sourceId);
        drawPixelSize("Source Pixel Size:", r.sourceSiz);
        drawImageFormat("Source Pixel Format:", r.sourceFmt);
        ImGui::Text("Destination Tile ID: %llu", (unsigned long long)r.destinationId);
        drawPixelSize("Destination Pixel Size:", r.destinationSiz);
        drawImageFormat("Destination Pixel Format:", r.destinationFmt);
        ImGui::Text("UL Scale S: %d", int(r.ulScaleS));
        ImGui::Text("UL Scale T: %d", int(r.ulScaleT));
        ImGui::Text("Texel Shift: %u %u", r.texelShiftS, r.texelShiftT);
        ImGui::Text("Texel Mask: 0x%X 0x%X", r.texelMaskS, r.texelMaskT);
        ImGui::Text("TLUT Hash: 0x%016llx", (unsigned long long)r.tlutHash);
        break;
    }
    default:
        ImGui::SameLine();
        ImGui::Text("Unknown");
        break;
    }
}

// An empty list draws nothing at all. Otherwise the node's state is kept in a variable so that the
// edge text can be placed beside the label even when the node is closed.
void operationList(int scope, const char *edge, const std::vector<FramebufferOperation> &operations) {
    if (operations.empty()) {
        return;
    }
    // The start and end lists of a pair use the same label. The scope number, 0 or 1, gives each
    // its own ID, so that they open and close separately.
    ImGui::PushID(scope);
    const bool open = ImGui::TreeNode("Framebuffer Operations");
    ImGui::SameLine();
    ImGui::Text("%s", edge);
    if (open) {
        for (size_t i = 0; i < operations.size(); i++) {
            const std::string label = "Operation #" + std::to_string(i);
            if (ImGui::TreeNode(label.c_str())) {
                operationContent(operations[i]);
                ImGui::TreePop();
            }
        }
        ImGui::TreePop();
    }
    ImGui::PopID();
}

// Draws one projection's header and, when it is open, its scissor, matrices and calls. Indices
// must be valid for the workload, as the projection is fetched without a check; drawPairTree's
// loops see to that.
void drawProjection(DebuggerInspector &debugger, Workload &workload, uint32_t p, uint32_t j, bool pairHovered,
                    const CallPanels &panels) {
    Projection &projection = workload.framebufferPairs[p].projections[j];
    ImGui::PushID(int(j));
    // While a focus is pending, the header on the way to the selected call is opened and the
    // others are closed. Without a focus, the user's own choice stands.
    if (debugger.focusPending) {
        ImGui::SetNextItemOpen(debugger.selectedCall.framebufferPairIndex == p && debugger.selectedCall.projectionIndex == j);
    }
    const bool open = ImGui::CollapsingHeader(DebuggerInspector::projectionLabel(workload, p, j).c_str());
    // IsItemHovered refers to the last widget, so the test must directly follow the header. A
    // hovered pair colours its projections through pairHovered.
    if (ImGui::IsItemHovered() || pairHovered) {
        highlightProjection(debugger, workload, p, j);
    }
    if (open) {
        ImGui::Indent();
        rectLine("Scissor: %d %d %d %d", projection.scissorRect);
        ImGui::NewLine();
        if (projection.usesIndexedTriangles()) {
            const uint32_t t = projection.transformIndex;
            // A transform index past the end shows a default viewport instead of stopping the
            // panel. The matrices and the group below fall back in the same way.
            const RSPViewport viewport = at(workload.rspViewports, t) != nullptr ? workload.rspViewports[t] : RSPViewport();
            int16_t ratios[4] = {};
            for (int k = 0; k < 4; k++) {
                // Four ratios are stored for each transform, so transform 3 uses entries 12 to 15.
                // Missing entries are shown as 0.
                const int16_t *ratio = at(workload.viewportClipRatios, size_t(t) * 4 + k);
                ratios[k] = ratio != nullptr ? *ratio : 0;
            }
            ImGui::Text("Viewport Scale: %f %f %f", viewport.scale[0], viewport.scale[1], viewport.scale[2]);
            ImGui::Text("Viewport Translate: %f %f %f", viewport.translate[0], viewport.translate[1],
                        viewport.translate[2]);
            ImGui::Text("Viewport Clip Ratios: %d %d %d %d", ratios[0], ratios[1], ratios[2], ratios[3]);
            rectLine("Viewport Rect: %d %d %d %d", viewport.getClipRatioRect(ratios));
            ImGui::NewLine();
            const uint32_t *groupIndex = at(workload.transformGroupIndices, t);
            const TransformGroup *group = groupIndex != nullptr ? at(workload.transformGroups, *groupIndex) : nullptr;
            DebuggerInspector::transformGroupLine("Matrix group:", group != nullptr ? *group : TransformGroup());
            const float4x4 *view = at(workload.viewTransforms, t);
            DebuggerInspector::matrixLines("View (estimate):", view != nullptr ? *view : float4x4());
            ImGui::NewLine();
            const float4x4 *projectionMatrix = at(workload.projTransforms, t);
            DebuggerInspector::matrixLines("Projection (estimate):",
                                           projectionMatrix != nullptr ? *projectionMatrix : float4x4());
            ImGui::NewLine();
            const float4x4 *merged = at(workload.viewProjTransforms, t);
            DebuggerInspector::matrixLines("Merged projection (RSP):", merged != nullptr ? *merged : float4x4());
            ImGui::NewLine();
            ImGui::NewLine();
        }
        for (uint32_t c = 0; c < callCount(projection); c++) {
            ImGui::PushID(int(c));
            const bool selected = debugger.selectedCall == CallIndices{p, j, c};
            // Opens the selected call and closes its siblings, in the same way as the headers
            // above it. This has to be set before the header is drawn.
            if (debugger.focusPending) {
                ImGui::SetNextItemOpen(selected);
            }
            const std::string label = "Call #" + std::to_string(c);
            const bool callOpen = ImGui::CollapsingHeader(label.c_str());
            if (debugger.focusPending && selected) {
                // Scrolls the header just drawn to the top of the view. It must come before the
                // details, since the scroll uses the current position in the layout.
                ImGui::SetScrollHereY(0.0f);
            }
            if (ImGui::IsItemHovered()) {
                debugger.highlightDrawCall(workload, {p, j, c});
            }
            if (callOpen) {
                ImGui::Indent();
                // The details of an open call may fill in the preset key and flag, which are
                // passed on as references from draw.
                debugger.drawCallDetails(workload, p, j, c, panels.framebufferManager, panels.textureCache,
                                         panels.newPresetKey, panels.createPreset);
                ImGui::Unindent();
            }
            ImGui::PopID();
        }
        ImGui::Unindent();
    }
    ImGui::PopID();
}

// Walks the pairs and hands each open one's projections to drawProjection. A closed pair's
// projections aren't visited, so a focus has to open the pair first for the selected call to be
// reached.
void drawPairTree(DebuggerInspector &debugger, Workload &workload, const CallPanels &panels) {
    const uint32_t pairs = pairCount(workload);
    for (uint32_t p = 0; p < pairs; p++) {
        FramebufferPair &pair = workload.framebufferPairs[p];
        ImGui::PushID(int(p));
        if (debugger.focusPending) {
            ImGui::SetNextItemOpen(debugger.selectedCall.framebufferPairIndex == p);
        }
        const bool pairOpen = ImGui::CollapsingHeader(DebuggerInspector::framebufferPairLabel(p).c_str());
        const bool pairHovered = ImGui::IsItemHovered();
        // Colours the calls from here because drawProjection runs only for an open pair. The
        // colours last since draw has already written the view colours for this frame.
        if (pairHovered) {
            highlightPair(debugger, workload, p);
        }
        if (pairOpen) {
            ImGui::Indent();
            ImGui::Text("Display List Address: 0x%08X", pair.displayListAddress);
            ImGui::Text("Display List Counter: %llu", (unsigned long long)pair.displayListCounter);
            besideText("Flush Reason:", flushReasonLine(pair.flushReason));
            ImGui::NewLine();
            ImGui::Text("Color:");
            ImGui::Indent();
            ImGui::Text("Address: %u / 0x%X", pair.colorAddress, pair.colorAddress);
            drawImageFormat("Color format:", pair.colorFormat);
            drawPixelSize("Pixel size:", pair.colorSiz);
            ImGui::Text("Width: %u", uint32_t(pair.colorWidth));
            ImGui::Unindent();
            ImGui::Text("Depth:");
            ImGui::Indent();
            ImGui::Text("Address: %u / 0x%X", pair.depthAddress, pair.depthAddress);
            ImGui::Text("Read: %d", int(pair.depthRead));
            ImGui::Text("Write: %d", int(pair.depthWrite));
            ImGui::Unindent();
            rectLine("Draw Color Area: %d %d %d %d", pair.drawColorArea);
            rectLine("Draw Depth Area: %d %d %d %d", pair.drawDepthArea);
            ImGui::Unindent();
            ImGui::NewLine();
            // The numbers 0 and 1 are the ID scopes of the two lists and must differ.
            operationList(0, "(Start)", pair.startOperations);
            operationList(1, "(End)", pair.endOperations);

            ImGui::Indent();
            for (uint32_t j = 0; j < projectionCount(pair); j++) {
                drawProjection(debugger, workload, p, j, pairHovered, panels);
            }
            ImGui::Unindent();
        }
        ImGui::PopID();
    }
}

}  // namespace

// Starts the free camera from a projection of the workload. All checks come before the first
// write, so a bad index or a missing matrix leaves the camera unchanged.
void DebuggerInspector::setCameraFromProjection(const Workload &workload, uint32_t pairIndex, uint32_t projectionIndex) {
    if (pairIndex >= workload.framebufferPairs.size() ||
        projectionIndex >= workload.framebufferPairs[pairIndex].projections.size()) {
        return;
    }
    const uint32_t t = workload.framebufferPairs[pairIndex].projections[projectionIndex].transformIndex;
    const float4x4 *view = at(workload.viewTransforms, t);
    const float4x4 *projection = at(workload.projTransforms, t);
    if (view == nullptr || projection == nullptr) {
        return;
    }
    camera.enabled = true;
    camera.spareWord = 0;
    camera.viewMatrix = *view;
    // The inverse, the planes and the field of view are derived from the two matrices, so they
    // must be set together with them. Changing one matrix alone would leave the camera
    // inconsistent.
    camera.invViewMatrix = inverse4x4(*view);
    camera.projMatrix = *projection;
    camera.nearPlane = projectionNearPlane(*projection);
    camera.farPlane = projectionFarPlane(*projection);
    camera.fieldOfView = projectionFieldOfView(*projection);
}

// The order matters: controls first, then the pass that writes the view colours, then the sections
// whose hovering colours calls over them, and the tree last. Selections made in the warnings thus
// reach the tree in the same frame.
void DebuggerInspector::draw(const VI &vi, Workload &workload, FramebufferManager &framebufferManager,
                             TextureCache &textureCache, DrawCallKey &newPresetKey, bool &createPreset) {
    // Held until draw returns, so a dialog callback on another thread can't change the results
    // halfway through a frame.
    std::scoped_lock dialogLock(fileDialogResults->mutex);
    // Reset on every call, so a true value after draw means that a panel asked for a preset in
    // this frame.
    createPreset = false;
    const CallPanels panels{framebufferManager, textureCache, newPresetKey, createPreset};
    const uint32_t pairs = pairCount(workload);

    ImGui::BeginChild("##debugger", ImVec2(0.0f, 0.0f), false);

    // Only while this tab is drawn does F4 reach the pause.
    if (ImGui::Button(paused ? "Resume (F4)" : "Pause (F4)") | ImGui::IsKeyPressed(PauseKey, true)) {
        // The single | evaluates both sides, so the key is read even in a frame in which the
        // button was clicked. Both in one frame still flip the state once.
        paused = !paused;
    }

    // This is -1 for a workload without pairs, which is also the value for viewing none. With 3
    // pairs the slider runs from -1 to 2.
    const int lastPair = int(pairs) - 1;
    ImGui::SliderInt("View Framebuffer", &viewFramebufferIndex, -1, lastPair, "%d");
    // An index kept from a frame with more pairs is pulled back: 4 becomes 2 when 3 pairs are
    // left.
    viewFramebufferIndex = std::min(viewFramebufferIndex, lastPair);
    ImGui::SameLine();
    ImGui::BeginDisabled(viewFramebufferIndex < 0);
    ImGui::Checkbox("View Depth Buffer", &viewDepthBuffer);
    ImGui::EndDisabled();

    const int frameCalls = int(workload.drawCallCounter);
    ImGui::SliderInt("View Draw Call", &viewDrawCallIndex, -1, frameCalls, "%d");
    // The upper end is the call count itself, not the count less one, and the stored index is
    // limited to it when a frame has fewer calls.
    viewDrawCallIndex = std::min(viewDrawCallIndex, frameCalls);
    ImGui::SliderFloat("Interpolation Weight", &interpolationWeight, 0.0f, 1.0f, "%.3f");
    ImGui::Checkbox("View Transform Groups", &viewTransformGroups);
    ImGui::Checkbox("View Native Samplers", &viewNativeSamplers);
    ImGui::NewLine();

    // Statistics, and the view colours of every call but the hovered one.
    uint32_t drawCalls = 0, triangles = 0, synchronizations = 0;
    for (uint32_t p = 0; p < pairs; p++) {
        FramebufferPair &pair = workload.framebufferPairs[p];
        // The address is written only for the viewed pair. With the index at -1 no pair matches
        // and the former address stays.
        if (int32_t(p) == viewFramebufferIndex) {
            viewedImageAddress = viewDepthBuffer ? pair.depthAddress : pair.colorAddress;
        }
        // The last pair counts even if it resets nothing. Of 4 pairs where only the second has the
        // mark, the total is 2; the last pair is counted once even if it is marked too.
        if (pair.resetsTrackedRanges != 0 || p + 1 == pairs) {
            synchronizations++;
        }
        for (uint32_t j = 0; j < projectionCount(pair); j++) {
            Projection &projection = pair.projections[j];
            drawCalls += projection.drawCallCount;
            for (uint32_t c = 0; c < callCount(projection); c++) {
                DrawCall &call = projection.drawCalls[c];
                triangles += call.triangleCount;
                // The popup has given this call its hover colour, which the assignment below would
                // overwrite. Its triangles are counted before the skip.
                if (hoveredCall.has_value() && *hoveredCall == CallIndices{p, j, c}) {
                    continue;
                }
                call.highlightColor = viewColor(*this, workload, projection, call);
            }
        }
    }
    ImGui::Text("Frame stats");
    ImGui::Text("Draw calls: %u", drawCalls);
    ImGui::Text("Triangles: %u", triangles);
    ImGui::Text("Framebuffer Pairs: %u", pairs);
    ImGui::Text("RDRAM Synchronizations: %u", synchronizations);
    ImGui::NewLine();

    // True only in the frame in which the box is switched on, so the camera is set up once and
    // isn't reset while it is in use.
    if (ImGui::Checkbox("Free Camera Enabled", &camera.enabled) && camera.enabled) {
        // The last pair with a perspective projection wins.
        for (uint32_t p = 0; p < pairs; p++) {
            const FramebufferPair &pair = workload.framebufferPairs[p];
            for (uint32_t j = 0; j < projectionCount(pair); j++) {
                if (pair.projections[j].type == Projection::Perspective) {
                    setCameraFromProjection(workload, p, j);
                    // Leaves the inner loop only. The first perspective projection of each pair is
                    // tried, and a later pair overwrites what an earlier one set.
                    break;
                }
            }
        }
    }

    if (ImGui::CollapsingHeader("VI")) {
        viLines(vi);
    }

    if (!workload.warnings.empty() && ImGui::CollapsingHeader("Warnings")) {
        for (size_t i = 0; i < workload.warnings.size(); i++) {
            const Message &warning = workload.warnings[i];
            // Warnings may have the same text, which would otherwise give two entries the same ID.
            ImGui::PushID(int(i));
            if (ImGui::Selectable(warning.message.c_str())) {
                // May set focusPending, which the pair tree further down uses before this frame
                // ends.
                selectWarning(workload, warning);
            }
            ImGui::PopID();
        }
    }

    if (!workload.drawCallRanges.empty()) {
        const bool open = ImGui::CollapsingHeader("S2D Commands");
        // Tested before the open check, so hovering the closed header colours the calls of all
        // commands.
        if (ImGui::IsItemHovered()) {
            for (const DrawCallRange &range : workload.drawCallRanges) {
                highlightRange(*this, workload, range);
            }
        }
        if (open) {
            for (size_t i = 0; i < workload.drawCallRanges.size(); i++) {
                const DrawCallRange &range = workload.drawCallRanges[i];
                ImGui::PushID(int(i));
                const std::string label = "Command #" + std::to_string(i);
                const bool commandOpen = ImGui::CollapsingHeader(label.c_str());
                if (ImGui::IsItemHovered()) {
                    highlightRange(*this, workload, range);
                }
                if (commandOpen) {
                    // The panel's buttons and popups have fixed names, and the ID pushed above
                    // keeps those of different commands apart.
                    textureReplacementPanel(textureCache, range.textureHash, ReplacementShift::Auto);
                }
                ImGui::PopID();
            }
        }
    }

    if (!workload.rspFog.empty() && ImGui::CollapsingHeader("Fog")) {
        for (size_t i = 0; i < workload.rspFog.size(); i++) {
            ImGui::Text("Fog #%zu: Mul %f Offset %f", i, workload.rspFog[i].mul, workload.rspFog[i].offset);
        }
    }
    if (!workload.rspLights.empty() && ImGui::CollapsingHeader("Lights")) {
        for (size_t i = 0; i < workload.rspLights.size(); i++) {
            const RSPLight &l = workload.rspLights[i];
            ImGui::Text("Light #%zu: DirPos %f %f %f COL %f %f %f COLC %f %f %f KC %u KL %u KQ %u", i, l.posDir[0],
                        l.posDir[1], l.posDir[2], l.col[0], l.col[1], l.col[2], l.colc[0], l.colc[1], l.colc[2], l.kc,
                        l.kl, l.kq);
        }
    }
    if (!workload.rspLookAt.empty() && ImGui::CollapsingHeader("LookAt")) {
        for (size_t i = 0; i < workload.rspLookAt.size(); i++) {
            const RSPLookAt &l = workload.rspLookAt[i];
            ImGui::Text("LookAt #%zu: X %f %f %f Y %f %f %f", i, l.x[0], l.x[1], l.x[2], l.y[0], l.y[1], l.y[2]);
        }
    }
    if (workload.modifyPosUints.size() >= 2 && ImGui::CollapsingHeader("Modify")) {
        // Entries come in pairs of a word and its value, and a leftover single entry is skipped.
        // The word's lowest bit selects Z or XY and the rest is the number shown: 13 gives Modify
        // Z and #6.
        for (size_t i = 0; i + 1 < workload.modifyPosUints.size(); i += 2) {
            const uint32_t word = workload.modifyPosUints[i];
            ImGui::Text("%s", (word & 1) != 0 ? "Modify Z" : "Modify XY");
            ImGui::SameLine();
            ImGui::Text("#%u: %u (Raw value)", word >> 1, workload.modifyPosUints[i + 1]);
        }
    }

    ImGui::NewLine();
    drawPairTree(*this, workload, panels);

    ImGui::EndChild();
    // The tree has used the focus by now. Clearing it limits the forced opening and scrolling to
    // one frame, after which the user can open and close headers freely.
    focusPending = false;
}

// Turns a clicked warning into a selection and asks the tree to show it. The tree itself isn't
// touched here; it reacts to focusPending when it is drawn.
void DebuggerInspector::selectWarning(const Workload &workload, const Message &warning) {
    // This kind carries the place of the call itself, so no search is needed. It names no load or
    // tile, so both highlights are cleared.
    if (warning.kind == 2) {
        selectedCall = {warning.framebufferPairIndex, warning.projectionIndex, warning.callIndex};
        highlightedLoadOperation = -1;
        highlightedTile = -1;
        focusPending = true;
        return;
    }
    if (warning.kind != 0 && warning.kind != 1) {
        return;
    }
    // Load warnings name their operation, tile warnings their tile; the last
    // call whose range holds it wins.
    const bool load = warning.kind == 0;
    const uint32_t value = load ? warning.loadIndex : warning.framebufferPairIndex;
    bool found = false;
    for (uint32_t p = 0; p < pairCount(workload); p++) {
        const FramebufferPair &pair = workload.framebufferPairs[p];
        for (uint32_t j = 0; j < projectionCount(pair); j++) {
            const Projection &projection = pair.projections[j];
            for (uint32_t c = 0; c < callCount(projection); c++) {
                const DrawCall &call = projection.drawCalls[c];
                // Start and count are widened to signed 64 bits, so their sum can't overflow and
                // the comparison with the unsigned value is exact.
                const int64_t start = load ? int64_t(call.loadIndex) : int64_t(call.tileIndex);
                const int64_t count = load ? int64_t(call.loadCount) : int64_t(call.tileCount);
                // The end is exclusive: a start of 10 with a count of 3 holds 10 to 12. A call
                // with a count of 0 holds nothing and can't match.
                if (int64_t(value) >= start && int64_t(value) < start + count) {
                    selectedCall = {p, j, c};
                    found = true;
                }
            }
        }
    }
    // When no call holds the value, the selection and highlights stay as they were and no focus is
    // requested.
    if (found) {
        (load ? highlightedLoadOperation : highlightedTile) = int32_t(value);
        focusPending = true;
    }
}

}  // namespace DLR
